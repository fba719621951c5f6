// The incremental highlighter against a fresh one: random edits (typing, deleting, pasting, undo and
// redo) on real-looking HTML, SQL and plain-text documents with each built-in language, and after
// every edit the token values of every segment must equal those of a second control that is given the
// same text and highlights it whole.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "editor/core/highlight_fixture.h"
#include "lang/builtin/builtin_languages.h"

namespace quintor {
namespace {

using test::ScanValues;
using test::SegmentStyles;
using test::TextStyles;
using test::THostedMemo;

struct TCorpus {
  std::vector<std::string> Lines;     // whole lines a document is made of
  std::vector<std::string> Snippets;  // what a paste inserts
  std::string Keys;                   // what typing types
};

TCorpus HtmlCorpus() {
  return {{"<html>", "<head>", "  <title>Report 2</title>", "<body bgcolor=\"#FFFFFF\" text=#000000>",
           "<p class=\"intro\">Plain text &amp; more&nbsp;here</p>", "<a href=\"page.html\">the link</a> and",
           "<table border=1 width=\"100%\">", "  <tr><td align=left>cell</td><td>12.5</td></tr>", "</table>",
           "<!-- a comment -->", "<!-- a comment", "   over lines -->", "<img src=\"pic.gif\" width=15 height=20>",
           "<script language=\"JavaScript\">", "  var count = 0x1F;", "  function add(a, b) { return a + b; }",
           "  // a line comment", "  /* a block", "     comment */", "  if (count < 3) { alert(\"hi\"); }",
           "</script>", "<style>", "  h1 { font-size: 24pt; color: red }", "  p.note { margin: -5px }",
           "</style>", "<%= server.value %>", "<cfquery name=\"q\">SELECT 1</cfquery>", "", "\tindented text"},
          {"<!--", "-->", "<script>\nvar a = 'x';\n</script>\n", "<td align=2>", "</a>", "\"", "/*", "*/", "<",
           ">", "<style>\np { color: blue }\n</style>", "<a href=x>", "&#160;", "<%", "%>", "\n\n"},
          "<>/!-=\"' abdtrx{}();:&#\r\t*%.0123"};
}

TCorpus SqlCorpus() {
  return {{"DECLARE", "  c_nr  CONSTANT VARCHAR2(4) := '14';", "  v_book  book%ROWTYPE;", "  total NUMBER := 0;",
           "BEGIN", "  SELECT name, price FROM books WHERE id = 42;", "  -- a line comment",
           "  /* a block", "     comment */", "  UPDATE toad_plan_table SET x = 'it''s' WHERE y > 3.5;",
           "  DELETE FROM commercial;", "EXCEPTION WHEN NO_DATA_FOUND THEN NULL;", "END;", "", "/"},
          {"/*", "*/", "'", "--", "-- note\n", "BEGIN\n  NULL;\nEND;\n", "'text'", "\n", "INTEGER "},
          "'-/*( );,.=<>abcSEL 0123\r\"_"};
}

TCorpus PlainCorpus() {
  return {{"Dear reader,", "", "this is plain text over several lines.", "  indented line", "\ttabbed",
           "last line"},
          {"\n", "\n\n\n", "words and words", "\xFF", "\xFFx\n"},
          "abc \r\r\t.\xFF"};
}

std::string MakeDocument(const TCorpus& corpus, std::mt19937& random, int lines) {
  std::string text;
  std::uniform_int_distribution<std::size_t> pick(0, corpus.Lines.size() - 1);
  for (int i = 0; i < lines; ++i) text += corpus.Lines[pick(random)] + "\n";
  return text;
}

// Printable for a failure message.
std::string Visible(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else out += c;
  }
  return out;
}

struct TLanguageCase {
  const char* Name;
  TBuiltinLanguage Language;
  TCorpus (*Corpus)();
  int WrapColumn = 0;  // word wrap at this column; 0 for none
};

void PrintTo(const TLanguageCase& language, std::ostream* out) { *out << language.Name; }

class DifferentialTest : public ::testing::TestWithParam<TLanguageCase> {};

TEST_P(DifferentialTest, EveryEditLeavesTheValuesOfAFreshHighlight) {
  const TLanguageCase& param = GetParam();
  TCodeMemoParser parser;
  LoadBuiltinLanguage(parser, param.Language);
  const TCorpus corpus = param.Corpus();

  for (std::uint32_t seed = 1; seed <= 6; ++seed) {
    std::mt19937 random(seed);
    THostedMemo memo(&parser);
    // The second control: given the whole text afresh after every edit (new segments, no values),
    // which it then highlights whole.
    THostedMemo reference(&parser);
    if (param.WrapColumn > 0) {
      // The settings are the language's, which both controls share.
      memo.memo.SetWrapAtColumn(param.WrapColumn);
      memo.memo.SetWordWrap(true);
    }
    memo.Load(MakeDocument(corpus, random, 60));
    // The reference itself: a fresh full highlight is a scan of the whole text from its start.
    ASSERT_EQ(TextStyles(memo.memo), ScanValues(parser, memo.memo.Text()));

    std::vector<std::string> log;
    for (int step = 0; step < 200; ++step) {
      const int length = memo.memo.Store().TextLength();
      auto offset = [&random](int limit) { return std::uniform_int_distribution<int>(0, limit)(random); };
      const int op = std::uniform_int_distribution<int>(0, 99)(random);
      std::ostringstream what;
      if (op < 40) {
        const int at = offset(length);
        const char key = corpus.Keys[std::uniform_int_distribution<std::size_t>(0, corpus.Keys.size() - 1)(random)];
        what << "type '" << Visible(std::string(1, key)) << "' at " << at;
        memo.memo.SetSelection(at, at, true);
        char pressed = key;
        memo.memo.KeyPress(pressed);
      } else if (op < 55) {
        const int from = offset(length);
        int to = std::min(length, from + offset(op < 50 ? 12 : 200));
        what << "delete " << from << ".." << to;
        memo.Replace(from, to, "");
      } else if (op < 60) {
        // Whole lines, so that the line below moves up unchanged.
        const int lines = memo.memo.Store().LineCount();
        if (lines < 2) continue;
        const int first = offset(lines - 2);
        const int last = std::min(lines - 1, first + offset(3));
        what << "delete lines " << first << ".." << last;
        memo.Replace(memo.LineStart(first), memo.LineStart(last), "");
      } else if (op < 75) {
        const int at = offset(length);
        const int to = std::min(length, at + (op < 70 ? 0 : offset(30)));
        const std::string& snippet =
            corpus.Snippets[std::uniform_int_distribution<std::size_t>(0, corpus.Snippets.size() - 1)(random)];
        what << "paste \"" << Visible(snippet) << "\" over " << at << ".." << to;
        memo.Replace(at, to, snippet);
      } else if (op < 80) {
        // Block indent and unindent change many lines in one edit.
        const int from = offset(length);
        const int to = std::min(length, from + offset(120));
        what << (op < 78 ? "indent " : "unindent ") << from << ".." << to;
        memo.memo.SetSelection(from, to, true);
        if (op < 78) memo.memo.BlockIndent(2, op % 2 == 0);
        else memo.memo.BlockUnindent(2);
      } else if (op < 90) {
        what << "undo";
        memo.memo.Undo();
      } else {
        what << "redo";
        memo.memo.Redo();
      }
      log.push_back(what.str());
      memo.memo.CheckInvariants();
      const std::string text = memo.memo.Text();
      reference.Load(text);
      reference.memo.RehighlightAll();
      // Word wrap cuts lines where the edit history left them; the values must agree character by
      // character, and every segment must have them.
      const bool wrapped = param.WrapColumn > 0;
      const std::vector<std::string> expected =
          wrapped ? std::vector<std::string>{TextStyles(reference.memo)} : SegmentStyles(reference.memo);
      std::vector<std::string> actual =
          wrapped ? std::vector<std::string>{TextStyles(memo.memo)} : SegmentStyles(memo.memo);
      for (const std::string& segment : SegmentStyles(memo.memo)) {
        if (segment == "<none>") actual.push_back(segment);
      }
      if (actual != expected) {
        std::string history;
        for (std::size_t i = log.size() > 8 ? log.size() - 8 : 0; i < log.size(); ++i) history += log[i] + "\n";
        const std::string mine = TextStyles(memo.memo);
        const std::string fresh = TextStyles(reference.memo);
        std::size_t at = 0;
        while (at < mine.size() && at < fresh.size() && mine[at] == fresh[at]) ++at;
        FAIL() << param.Name << " seed " << seed << " step " << step << ": the values differ from a fresh highlight at "
               << at << " (" << (at < mine.size() ? static_cast<int>(static_cast<unsigned char>(mine[at])) : -1)
               << " instead of " << (at < fresh.size() ? static_cast<int>(static_cast<unsigned char>(fresh[at])) : -1)
               << "; segments without values: " << actual.size() - expected.size() << ")\nlast edits:\n"
               << history << "text:\n"
               << Visible(text);
      }
      if (step % 16 == 0) {
        ASSERT_EQ(TextStyles(reference.memo), ScanValues(parser, text)) << "step " << step;
      }
      // As painting leaves the lines: the flags an edit sets are all that tells the next run.
      for (TLineNode* s = memo.memo.Store().FirstSegment(); s != nullptr; s = s->Next)
        s->LineState = static_cast<std::uint16_t>(s->LineState & ~(lsRepaint | lsRestyle | lsRescan));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BuiltinLanguages, DifferentialTest,
                         ::testing::Values(TLanguageCase{"Html", TBuiltinLanguage::blHtml, HtmlCorpus},
                                           TLanguageCase{"Sql", TBuiltinLanguage::blSql, SqlCorpus},
                                           TLanguageCase{"Plain", TBuiltinLanguage::blPlainText, PlainCorpus},
                                           TLanguageCase{"HtmlWrapped", TBuiltinLanguage::blHtml, HtmlCorpus, 24}),
                         [](const ::testing::TestParamInfo<TLanguageCase>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace quintor
