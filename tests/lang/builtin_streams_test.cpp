// The languages built into the program: each embedded stream loads into a parser that holds exactly
// what compiling its script gives (the language tests check that in detail), and scans the same.
#include "lang/builtin/builtin_languages.h"

#include <gtest/gtest.h>

#include "lang/stream_bytes.h"

#include <string>

#include "lang/code_memo_parser.h"
#include "lang/text_stream.h"
#include "platform/stream.h"

namespace quintor {
namespace {

using test::SavedBytes;

// One case for the parameterized test: the built-in language to load, the script file (relative to
// the languages directory) that should compile to the same parser, and the expected language and
// parser names.
struct TCase {
  TBuiltinLanguage Language;
  const char* Script;
  const char* Name;
  const char* Parser;
};

class BuiltinStreamTest : public ::testing::TestWithParam<TCase> {};

TEST_P(BuiltinStreamTest, EmbeddedStreamHoldsTheCompiledScript) {
  const TCase& c = GetParam();
  TCodeMemoParser embedded;
  LoadBuiltinLanguage(embedded, c.Language);
  EXPECT_EQ(embedded.Name, c.Parser);
  EXPECT_EQ(embedded.Settings().LanguageName, c.Name);
  EXPECT_EQ(embedded.Settings().Options, 0x3FFDBF0u);
  EXPECT_EQ(embedded.Settings().FontCharset, 204);

  // A second parser built by compiling the script. Its saved bytes must equal both the loaded
  // parser's bytes and the embedded stream itself, so the embedded stream has to be regenerated
  // whenever the script or the save format changes.
  TCodeMemoParser compiled;
  compiled.Name = c.Parser;
  compiled.Script = std::string(QUINTOR_LANGUAGES_DIR) + "/" + c.Script;
  compiled.CompileFromScript();
  EXPECT_EQ(SavedBytes(embedded), SavedBytes(compiled));
  const std::string stored(reinterpret_cast<const char*>(BuiltinLanguageStream(c.Language).data()),
                           BuiltinLanguageStream(c.Language).size());
  EXPECT_EQ(SavedBytes(embedded), stored);

  // Both parsers scan the language's own example text from token 0, each on its own stream. Any
  // difference in scanning fails at the first token where they disagree.
  const std::string text = embedded.Settings().ExampleText;
  embedded.ResetToToken(0);
  compiled.ResetToToken(0);
  TTextEdStream a(text);
  TTextEdStream b(text);
  // The loop stops only when stream a reaches its end, so it depends on each GetToken call
  // consuming input.
  while (!a.AtEnd()) {
    int la = 0;
    int lb = 0;
    ASSERT_EQ(embedded.GetToken(nullptr, a, la), compiled.GetToken(nullptr, b, lb));
    ASSERT_EQ(la, lb);
  }
}

// The Parser field names each instance, so parser names must be distinct and usable as test names.
INSTANTIATE_TEST_SUITE_P(
    All, BuiltinStreamTest,
    ::testing::Values(TCase{TBuiltinLanguage::blHtml, "html_js_vbs.script", "HTML / JS / VBS", "HTMLParser"},
                      TCase{TBuiltinLanguage::blPlainText, "plain_text.script", "Plain text", "PlainTextParser"},
                      TCase{TBuiltinLanguage::blSql, "pl_sql.script", "PL/SQL", "SQLParser"}),
    [](const ::testing::TestParamInfo<TCase>& info) { return std::string(info.param.Parser); });

// Checks that SQL's auto-replace templates and its three key tables come back from the embedded
// stream.
TEST(BuiltinSqlTest, AutoReplaceEntriesComeBack) {
  TCodeMemoParser sql;
  LoadBuiltinLanguage(sql, TBuiltinLanguage::blSql);
  std::string text;
  EXPECT_TRUE(sql.Settings().AutoReplace.LookupTemplate("(tm)", text));
  EXPECT_EQ(text, "\x99");
  EXPECT_TRUE(sql.Settings().AutoReplace.LookupTemplate("ndf", text));
  EXPECT_EQ(text, "NO_DATA_FOUND");
  EXPECT_EQ(sql.Settings().KeyTables().size(), 3u);
}

}  // namespace
}  // namespace quintor
