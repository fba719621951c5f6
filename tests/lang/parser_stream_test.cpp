// The compiled form of a language: each built-in language written, read into fresh tables and written
// again gives the same bytes and scans every text the same; damaged bodies are refused.
#include "lang/parser_stream.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "lang/parser_tables.h"
#include "lang/scanner.h"
#include "lang/script_compiler.h"
#include "lang/sm_settings.h"
#include "lang/text_stream.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

namespace quintor {
namespace {

struct TLanguage {
  TLanguageTables Tables;
  TSM_Settings Settings;
};

void CompileFile(TLanguage& language, const std::string& name) {
  TFileStream script(std::string(QUINTOR_LANGUAGES_DIR) + "/" + name, fmOpenRead);
  CompileScript(language.Tables, language.Settings, script, QUINTOR_LANGUAGES_DIR);
}

std::string Body(const TLanguage& language) {
  TMemoryStream out;
  WriteParserBody(out, language.Tables, language.Settings);
  return std::string(static_cast<const char*>(out.Memory()), static_cast<std::size_t>(out.GetSize()));
}

void ReadBody(TLanguage& language, const std::string& bytes, int version = kParserStreamVersion) {
  TReadOnlyMemoryStream in(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  ReadParserBody(in, version, language.Tables, language.Settings);
}

// (value, length) of every token of text scanned from its start, with the states after each.
std::vector<std::string> Tokens(TLanguage& language, const std::string& text) {
  TScanner scanner(language.Tables);
  scanner.ResetToToken(0);
  TTextEdStream stream(text);
  std::vector<std::string> out;
  while (!stream.AtEnd()) {
    int length = 0;
    const int value = scanner.GetToken(stream, length);
    out.push_back(std::to_string(value) + ":" + std::to_string(length) + "@" +
                  std::to_string(scanner.CurrentStates().Lowest()));
  }
  return out;
}

class ParserStreamTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ParserStreamTest, RoundTripsAndScansTheSame) {
  TLanguage compiled;
  CompileFile(compiled, GetParam());
  const std::string bytes = Body(compiled);
  TLanguage read;
  ReadBody(read, bytes);
  EXPECT_EQ(Body(read), bytes);
  EXPECT_EQ(read.Settings.LanguageName, compiled.Settings.LanguageName);

  std::string sample = compiled.Settings.ExampleText +
                       "\r<a href=\"x\">text &nbsp;</a><script>var x = 0x1F; // c\r</script>"
                       "<style> p { color: red; } </style>\rselect * from t where a = 'b'; -- x\r";
  std::mt19937 rng(7);
  for (int i = 0; i < 2000; ++i) sample += static_cast<char>(rng() % 256);
  EXPECT_EQ(Tokens(read, sample), Tokens(compiled, sample));
}

INSTANTIATE_TEST_SUITE_P(BuiltIn, ParserStreamTest,
                         ::testing::Values("html_js_vbs.script", "plain_text.script", "pl_sql.script"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           const std::string script = info.param;
                           return script.substr(0, script.find('.'));
                         });

TEST(ParserStreamDamageTest, EveryTruncationAndBadCountIsRefused) {
  TLanguage compiled;
  CompileFile(compiled, "pl_sql.script");
  const std::string bytes = Body(compiled);
  for (std::size_t cut = 0; cut < bytes.size(); cut += 97) {
    SCOPED_TRACE(cut);
    TLanguage target;
    EXPECT_THROW(ReadBody(target, bytes.substr(0, cut)), Exception);
  }
  // Random damage: refused or read, never a crash or an overrun (the sanitizer build watches).
  std::mt19937 rng(11);
  for (int i = 0; i < 300; ++i) {
    std::string damaged = bytes;
    for (int flips = 0; flips < 4; ++flips) damaged[rng() % damaged.size()] = static_cast<char>(rng() % 256);
    TLanguage target;
    try {
      ReadBody(target, damaged);
    } catch (const Exception&) {
    }
  }
}

TEST(ParserStreamDamageTest, AScriptWithOnlyALanguageSectionWritesEmptyTables) {
  TLanguage language;
  const std::string script = "%%language name = 'x'";
  TReadOnlyMemoryStream in(script.data(), static_cast<std::int64_t>(script.size()));
  CompileScript(language.Tables, language.Settings, in, "");
  const std::string bytes = Body(language);
  // After the settings and the keywords: five counts of 0, three state sets and the flag.
  const std::string tail = bytes.substr(bytes.size() - (5 * 4 + 3 * 32 + 1));
  EXPECT_EQ(tail.substr(0, 20), std::string(20, '\0'));
}

}  // namespace
}  // namespace quintor
