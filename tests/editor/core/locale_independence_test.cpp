// The engine reads text bytes the same way whatever C library locale the application runs in (a Qt
// application takes it from the environment). Each case runs in the "C" locale, then in a UTF-8 and a
// Latin-1 locale, on inputs that hold every byte from 128 to 255, and must give the same answer; under
// Latin-1, <cctype> calls a letter what "C" does not, and upper-cases it.
#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "editor/core/code_memo_hosting.h"
#include "lang/auto_replace.h"
#include "lang/builtin/builtin_languages.h"
#include "lang/code_memo_parser.h"
#include "lang/key_controller.h"
#include "lang/scanner.h"
#include "lang/sm_settings.h"
#include "lang/text_stream.h"
#include "platform/ascii.h"
#include "platform/exceptions.h"
#include "platform/shortcut_text.h"
#include "platform/stream.h"

#ifndef QUINTOR_LANGUAGES_DIR
#error "QUINTOR_LANGUAGES_DIR must name the folder of the language scripts"
#endif

namespace quintor {
namespace {

// Sets the process locale for its lifetime and puts the previous one back.
class TLocaleScope {
 public:
  TLocaleScope() : previous_(std::setlocale(LC_ALL, nullptr)) {}
  ~TLocaleScope() { std::setlocale(LC_ALL, previous_.c_str()); }
  TLocaleScope(const TLocaleScope&) = delete;
  TLocaleScope& operator=(const TLocaleScope&) = delete;
  [[nodiscard]] bool Set(const char* name) { return std::setlocale(LC_ALL, name) != nullptr; }

 private:
  std::string previous_;
};

std::string HighBytes() {
  std::string bytes;
  for (int b = 128; b <= 255; ++b) bytes += static_cast<char>(b);
  return bytes;
}

// What a case gives, as text that compares whole: results, and the messages of what it raised.
using TOutcome = std::vector<std::string>;

template <class Run>
std::string Caught(Run&& run) {
  try {
    return run();
  } catch (const std::exception& e) {
    return std::string("raised: ") + e.what();
  }
}

// The token runs a built-in language gives text, scanned from its start.
std::string Tokens(TBuiltinLanguage language, const std::string& text) {
  TCodeMemoParser parser;
  LoadBuiltinLanguage(parser, language);
  TScanner& scanner = parser.Scanner();
  scanner.ResetToToken(-1);
  TTextEdStream stream(text);
  std::string out;
  while (!stream.AtEnd()) {
    int length = 0;
    const int value = scanner.GetToken(stream, length);
    if (length < 1) return out + " stuck";
    out += std::to_string(value) + ':' + std::to_string(length) + ' ';
  }
  return out;
}

// Keywords in mixed case next to every high byte: a keyword a high byte ends is still the keyword, and a
// high byte that the locale calls a letter must not join or split a word.
TOutcome KeywordScans() {
  TOutcome out;
  std::string sql;
  std::string html;
  for (const char b : HighBytes()) {
    sql += std::string("SeLeCt") + b + " x FrOm" + b + "t wHeRe " + b + "BEGIN\r";
    html += std::string("<TaBlE bOrDeR=") + b + "><sCrIpT lAnGuAgE=VBScript>If " + b + "tHeN Dim" + b +
            " x</ScRiPt></tAbLe" + b + ">\r";
  }
  out.push_back(Tokens(TBuiltinLanguage::blSql, sql));
  out.push_back(Tokens(TBuiltinLanguage::blHtml, html));
  out.push_back(Tokens(TBuiltinLanguage::blPlainText, html));
  return out;
}

// Key names both ways: every shortcut printed and read back, and names with a high byte in them.
TOutcome KeyNames() {
  TOutcome out;
  std::string printed;
  for (int shortcut = 0; shortcut <= 0xFFFF; ++shortcut) {
    const std::string text = ShortCutToText(static_cast<TShortCut>(shortcut));
    if (!text.empty()) printed += text + '=' + std::to_string(TextToShortCut(text)) + ' ';
  }
  out.push_back(printed);
  for (const char b : HighBytes()) {
    const std::string high(1, b);
    for (const std::string& name : {high, "Ctrl+" + high, "Tab" + high, high + "Tab", "pgup" + high, "f1" + high}) {
      out.push_back(Caught([&] { return std::to_string(TextToShortCut(name)); }));
      out.push_back(std::to_string(KeyFromName(name)));
    }
  }
  return out;
}

// Act keys with a high byte alone, escaped, and inside a key name; and the control's word characters,
// which decide what an auto-replace entry's name may be made of.
TOutcome AutoReplaceRules() {
  TOutcome out;
  for (const char b : HighBytes()) {
    const std::string high(1, b);
    for (const std::string& text : {high, "\\" + high, "\\{Tab" + high + "}", "\\{" + high + "Space}"}) {
      out.push_back(Caught([&] {
        std::string codes;
        for (const std::uint16_t code : ParseActKeys(text)) codes += std::to_string(code) + ',';
        return codes;
      }));
    }
  }
  TCodeMemo memo;
  std::string word;
  for (int c = 0; c <= 255; ++c) {
    word += memo.CharStartsWord(static_cast<char>(c)) ? 'S' : '-';
    word += memo.CharIsInWord(static_cast<char>(c)) ? 'W' : '-';
  }
  out.push_back(word);
  return out;
}

// Settings strings with high bytes where tags, numbers and style letters stand.
TOutcome SettingsStrings() {
  TOutcome out;
  for (const char b : HighBytes()) {
    const std::string high(1, b);
    for (const std::string& text : {
             "Tolvix6:OPT#1#5" + high + high + high + "#x#END#",
             "Tolvix6:LNE#3#i" + high + "b#END#",
             "Tolvix6:EFF#12#1,3,4,XYb" + high + ";#END#",
             "Tolvix6:GWD#2#1" + high + "#END#",
             "Tolvix4:1,2,3,4,1," + high + ",",
         }) {
      out.push_back(Caught([&] {
        TSM_Settings settings;
        settings.SetSettingsString(text);
        return settings.GetSettingsString();
      }));
    }
  }
  return out;
}

// Each built-in script compiled from source: the compiled stream must not depend on the locale.
TOutcome CompiledScripts() {
  TOutcome out;
  for (const char* script : {"html_js_vbs.script", "plain_text.script", "pl_sql.script"}) {
    TCodeMemoParser parser;
    TFileStream source(std::string(QUINTOR_LANGUAGES_DIR) + "/" + script, fmOpenRead);
    parser.CompileScript(source, QUINTOR_LANGUAGES_DIR);
    TMemoryStream stream;
    parser.SaveToStream(stream);
    out.emplace_back(static_cast<const char*>(stream.Memory()), static_cast<std::size_t>(stream.GetSize()));
  }
  return out;
}

struct TCase {
  const char* Name;
  TOutcome (*Run)();
};

const TCase kCases[] = {
    {"KeywordScans", KeywordScans},
    {"KeyNames", KeyNames},
    {"AutoReplaceRules", AutoReplaceRules},
    {"SettingsStrings", SettingsStrings},
    {"CompiledScripts", CompiledScripts},
};

struct TLocaleParam {
  const char* Locale;
  const char* Label;
};

void PrintTo(const TLocaleParam& param, std::ostream* out) { *out << param.Locale; }

class LocaleIndependence : public ::testing::TestWithParam<TLocaleParam> {};

TEST_P(LocaleIndependence, EveryCaseAnswersAsInTheCLocale) {
  const TLocaleParam& param = GetParam();
  std::vector<TOutcome> expected;
  {
    TLocaleScope scope;
    ASSERT_TRUE(scope.Set("C"));
    for (const TCase& c : kCases) expected.push_back(c.Run());
  }
  TLocaleScope scope;
  if (!scope.Set(param.Locale)) {
    const std::string reason = std::string("the locale ") + param.Locale +
                               " is not installed (generate it with localedef, as scripts/setup does)";
    const char* ci = std::getenv("CI");
    if (ci != nullptr && std::string_view(ci) == "true") FAIL() << reason;
    GTEST_SKIP() << reason;
  }
  for (std::size_t i = 0; i < std::size(kCases); ++i) {
    const TOutcome got = kCases[i].Run();
    ASSERT_EQ(got.size(), expected[i].size()) << kCases[i].Name;
    // One report a case: how many answers differ, and the first of them.
    std::size_t differing = 0;
    std::size_t first = got.size();
    for (std::size_t k = 0; k < got.size(); ++k) {
      if (got[k] == expected[i][k]) continue;
      if (differing++ == 0) first = k;
    }
    if (differing > 0) {
      ADD_FAILURE() << kCases[i].Name << ": " << differing << " of " << got.size() << " answers differ in "
                    << param.Locale << "; answer " << first << " is\n  " << got[first] << "\nin the C locale\n  "
                    << expected[i][first];
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Locales, LocaleIndependence,
                         ::testing::Values(TLocaleParam{"C.UTF-8", "Utf8"}, TLocaleParam{"en_US.ISO-8859-1", "Latin1"}),
                         [](const ::testing::TestParamInfo<TLocaleParam>& info) { return std::string(info.param.Label); });

// The helpers answer as <cctype> does in the "C" locale for every byte.
TEST(AsciiHelpers, MatchCctypeInTheCLocale) {
  TLocaleScope scope;
  ASSERT_TRUE(scope.Set("C"));
  for (int b = 0; b <= 255; ++b) {
    const char c = static_cast<char>(b);
    EXPECT_EQ(IsAsciiAlpha(c), std::isalpha(b) != 0) << b;
    EXPECT_EQ(IsAsciiDigit(c), std::isdigit(b) != 0) << b;
    EXPECT_EQ(IsAsciiAlnum(c), std::isalnum(b) != 0) << b;
    EXPECT_EQ(IsAsciiXDigit(c), std::isxdigit(b) != 0) << b;
    EXPECT_EQ(IsAsciiSpace(c), std::isspace(b) != 0) << b;
    EXPECT_EQ(IsAsciiUpper(c), std::isupper(b) != 0) << b;
    EXPECT_EQ(IsAsciiLower(c), std::islower(b) != 0) << b;
    EXPECT_EQ(AsciiUpper(c), static_cast<char>(std::toupper(b))) << b;
    EXPECT_EQ(AsciiLower(c), static_cast<char>(std::tolower(b))) << b;
  }
  EXPECT_TRUE(AsciiSameText("PgUp", "pGuP"));
  EXPECT_FALSE(AsciiSameText("\xC9", "\xE9"));
  EXPECT_FALSE(AsciiSameText("Tab", "Tabs"));
}

}  // namespace
}  // namespace quintor
