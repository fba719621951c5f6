/*
 * Maps each built-in language to its compiled parser bytes and its parser name. Loading gives the
 * parser that name, then wraps the bytes in a read-only memory stream and reads the parser from
 * it.
 */
#include "lang/builtin/builtin_languages.h"

#include "lang/code_memo_parser.h"
#include "platform/stream.h"

namespace quintor {

namespace {

constexpr std::uint8_t kHtml[] =
#include "builtin_html.inc"
    ;
constexpr std::uint8_t kPlainText[] =
#include "builtin_plain_text.inc"
    ;
constexpr std::uint8_t kSql[] =
#include "builtin_sql.inc"
    ;

}  // namespace

std::span<const std::uint8_t> BuiltinLanguageStream(TBuiltinLanguage language) noexcept {
  switch (language) {
    case TBuiltinLanguage::blHtml: return kHtml;
    case TBuiltinLanguage::blPlainText: return kPlainText;
    case TBuiltinLanguage::blSql: return kSql;
  }
  // Reached only for a value outside the enum; the empty span holds no stream.
  return {};
}

std::string_view BuiltinParserName(TBuiltinLanguage language) noexcept {
  switch (language) {
    case TBuiltinLanguage::blHtml: return "HTMLParser";
    case TBuiltinLanguage::blPlainText: return "PlainTextParser";
    case TBuiltinLanguage::blSql: return "SQLParser";
  }
  return {};
}

void LoadBuiltinLanguage(TCodeMemoParser& parser, TBuiltinLanguage language) {
  parser.Name = std::string(BuiltinParserName(language));
  const std::span<const std::uint8_t> bytes = BuiltinLanguageStream(language);
  // The stream covers the whole embedded array, from its first byte to its last, and is read from
  // the start.
  TReadOnlyMemoryStream stream(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  parser.LoadFromStream(stream);
}

}  // namespace quintor
