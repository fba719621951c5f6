// The languages the program carries inside itself: HTML with scripts and style sheets, plain text and
// PL/SQL, compiled from the scripts in src/lang/languages/ when the program is built and stored as
// compiled parser streams.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace quintor {

class TCodeMemoParser;

enum class TBuiltinLanguage : std::uint8_t { blHtml, blPlainText, blSql };

// The compiled parser stream of a built-in language.
[[nodiscard]] std::span<const std::uint8_t> BuiltinLanguageStream(TBuiltinLanguage language) noexcept;
// The component name the application gives the language's parser: "HTMLParser", "PlainTextParser",
// "SQLParser".
[[nodiscard]] std::string_view BuiltinParserName(TBuiltinLanguage language) noexcept;
// Loads a built-in language into parser (and names the parser after it).
void LoadBuiltinLanguage(TCodeMemoParser& parser, TBuiltinLanguage language);

}  // namespace quintor
