// Incremental re-highlighting: where a run restarts, how far it scans and what it stores, seen through
// the token extents OnTokenSeen reports and the segments' values and flags; lines whose values stay
// the same while the state they end in changes; bound states, containers and the custom-parse skip.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/core/highlight_fixture.h"
#include "lang/builtin/builtin_languages.h"

namespace quintor {
namespace {

using test::CompileLanguage;
using test::FreshStyles;
using test::ScanValues;
using test::SegmentStyles;
using test::TextStyles;
using test::THostedMemo;

// Identifiers (1), plain text (0) and /* comments */ (2) over any number of lines.
constexpr const char* kComments =
    "%%language name = 'Comments'\n"
    "%%words '/*' '' 2\n"
    "%%handlers 2 '[\\x00-\\xFF]' * '*/' 1\n"
    "%%tokens 1 __STD_IDENTIFIER\n";

struct TExtent {
  int Value;
  int Start;
  int End;
};

// What OnTokenSeen heard, run by run (a run opens with -1 and closes with -2).
struct TRecorder {
  explicit TRecorder(TCustomCodeMemo& memo) {
    memo.OnTokenSeen = [this](TCustomCodeMemo&, int& value, int start, int end) {
      if (value == -1) Runs.emplace_back();
      else if (value == -2) ++Ends;
      else if (!Runs.empty()) Runs.back().push_back({value, start, end});
    };
  }
  std::vector<std::vector<TExtent>> Runs;
  int Ends = 0;
};

class RehighlightTest : public ::testing::Test {
 protected:
  RehighlightTest() { CompileLanguage(parser, kComments); }
  void ClearRepaint() {
    for (TLineNode* s = memo.memo.Store().FirstSegment(); s != nullptr; s = s->Next)
      s->LineState = static_cast<std::uint16_t>(s->LineState & ~(lsRepaint | lsRestyle | lsRescan));
  }
  void ExpectFresh() {
    EXPECT_EQ(SegmentStyles(memo.memo), FreshStyles(parser, memo.memo.Text()));
    EXPECT_EQ(TextStyles(memo.memo), ScanValues(parser, memo.memo.Text()));
  }

  TCodeMemoParser parser;
  THostedMemo memo{&parser};
};

TEST_F(RehighlightTest, TypingInsideALineScansToTheLineAfterAndStoresUpToTheEditedLine) {
  memo.Load("aaa bbb\nccc ddd\neee fff\nggg\n");
  ClearRepaint();
  TRecorder seen(memo.memo);
  memo.memo.SetSelection(9, 9, true);
  char key = 'x';
  memo.memo.KeyPress(key);

  ASSERT_EQ(seen.Runs.size(), 1u);
  const std::vector<TExtent>& run = seen.Runs.front();
  ASSERT_FALSE(run.empty());
  // The restart: the line end of the line before (a plain-text anchor run of its own).
  EXPECT_EQ(run.front().Start, 7);
  EXPECT_EQ(run.back().End, memo.LineStart(3));  // through the line after the edited one
  for (std::size_t i = 1; i < run.size(); ++i) EXPECT_EQ(run[i].Start, run[i - 1].End);
  EXPECT_EQ(memo.Line(0)->LineState & lsRepaint, 0u) << "the restart line was confirmed, not changed";
  EXPECT_NE(memo.Line(1)->LineState & lsRepaint, 0u);
  EXPECT_EQ(memo.Line(2)->LineState & lsRepaint, 0u) << "the line after was scanned but not stored";
  EXPECT_EQ(memo.Line(3)->LineState & lsRepaint, 0u);
  EXPECT_GE(seen.Ends, 1);
  ExpectFresh();
}

TEST_F(RehighlightTest, ACommentOpenedAtTheTopRescansToTheEndAndBack) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "word" + std::to_string(i) + " and more\n";
  memo.Load(text);
  const std::string before = TextStyles(memo.memo);
  const int length = memo.memo.Store().TextLength();

  TRecorder seen(memo.memo);
  memo.memo.SetSelection(0, 0, true);
  for (char c : std::string("/*")) {
    char key = c;
    memo.memo.KeyPress(key);
  }
  ASSERT_FALSE(seen.Runs.empty());
  EXPECT_EQ(seen.Runs.back().back().End, length + 2);
  EXPECT_EQ(TextStyles(memo.memo), std::string(static_cast<std::size_t>(length + 2), '\2'));
  ExpectFresh();

  seen.Runs.clear();
  memo.Replace(0, 2, "");
  ASSERT_FALSE(seen.Runs.empty());
  EXPECT_EQ(seen.Runs.back().back().End, length);
  EXPECT_EQ(TextStyles(memo.memo), before);
}

TEST_F(RehighlightTest, AnAnchorSetOfZeroRestartsAtThePlainTextBeforeAComment) {
  memo.Load("abc = 1\nx /* one\ntwo\nthree */ y\nz\n");
  TRecorder seen(memo.memo);
  memo.Replace(memo.LineStart(2) + 1, memo.LineStart(2) + 1, "w");
  ASSERT_EQ(seen.Runs.size(), 1u);
  // "x" is an identifier; the run of plain text before "/*" is the blank after it.
  EXPECT_EQ(seen.Runs.front().front().Start, memo.LineStart(1) + 1);
  ExpectFresh();
}

TEST_F(RehighlightTest, ALineStartingWithPlainTextIsItsOwnRestart) {
  memo.Load("abc\n def\n ghi\n");
  TRecorder seen(memo.memo);
  memo.Replace(memo.LineStart(2) + 2, memo.LineStart(2) + 2, "x");
  ASSERT_EQ(seen.Runs.size(), 1u);
  EXPECT_EQ(seen.Runs.front().front().Start, memo.LineStart(1));
}

TEST_F(RehighlightTest, AWalkIntoASegmentWithoutValuesRestartsWhereTheStateIsKnown) {
  // No anchor in reach: the walk back meets a segment without values. That segment tells nothing of
  // the state after it, so the run starts further up, where it does (here: the start of the text), and
  // the segment is scanned rather than left as plain text.
  CompileLanguage(parser, std::string(kComments) + "%%language anchor = 9\n");
  memo.Load("ab cd\nef gh\nij kl\n");
  memo.Line(0)->DropStyleBytes();
  TRecorder seen(memo.memo);
  memo.Replace(memo.LineStart(2), memo.LineStart(2), "x");
  ASSERT_EQ(seen.Runs.size(), 1u);
  EXPECT_EQ(seen.Runs.front().front().Start, 0);
  EXPECT_EQ(memo.Line(0)->LineState & (lsRescan | lsRestyle), 0u);
  ExpectFresh();
}

TEST_F(RehighlightTest, ARestartValueThatDoesNotHoldThereIsNotTrusted) {
  // The language restarts at "{" (3), whose context is the plain start states; an unclosed "(" before
  // it means the scan is really in state 6 there, where words are 5, not 1.
  CompileLanguage(parser,
                  "%%language name = 'Nest' anchor = 3\n"
                  "%%words '{' '' 3  '(' '' 4  ')' '' 7\n"
                  "%%tokens 1 __STD_IDENTIFIER  InState 6 ( 5 __STD_IDENTIFIER )\n"
                  "%%states 4 ( +6 )  7 ( -6 )\n");
  memo.Load("( ab\ncd { ef\ngh\nij\n");
  EXPECT_EQ(SegmentStyles(memo.memo)[2], std::string("\5\5\0", 3));
  TRecorder seen(memo.memo);
  memo.Replace(memo.LineStart(2), memo.LineStart(2), "x");
  ExpectFresh();
  // The run began at the "{" as the language asks, but in the state the text really has there (from
  // the state the earlier scan met at the start of its line).
  ASSERT_EQ(seen.Runs.size(), 1u);
  EXPECT_EQ(seen.Runs.front().front().Start, memo.LineStart(1) + 3);
}

TEST_F(RehighlightTest, EqualValuesFromADifferentStateDoNotStopTheRun) {
  // "<td" enters the table-tag state, "<tx" the plain tag state; the empty line between looks the
  // same in both, but "align" takes the colour of the tag it is in.
  TCodeMemoParser html;
  LoadBuiltinLanguage(html, TBuiltinLanguage::blHtml);
  THostedMemo page(&html);
  page.Load("<td\n\nalign=1>\n");
  const std::vector<std::string> before = SegmentStyles(page.memo);
  page.Replace(2, 3, "x");
  const std::vector<std::string> after = SegmentStyles(page.memo);
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[1], before[1]);
  EXPECT_NE(after[2], before[2]);
  EXPECT_EQ(after, FreshStyles(html, page.memo.Text()));
  page.Replace(2, 3, "d");
  EXPECT_EQ(SegmentStyles(page.memo), before);
}

TEST(RehighlightBoundTest, BoundStatesKeepTheRunGoingPastUnchangedLines) {
  // "{" (3) opens a block (state 5) and is the language's restart point; the values do not show the
  // state.
  const std::string blocks =
      "%%language name = 'Blocks' anchor = 3\n"
      "%%words '{' '' 3  '}' '' 4\n"
      "%%tokens 1 __STD_IDENTIFIER\n"
      "%%states 3 ( +5 )  4 ( -5 )\n";
  const std::string text = "{\na\nb\nc\n}\nd\ne\n";
  auto lastEnd = [&text](const std::string& script) {
    TCodeMemoParser parser;
    CompileLanguage(parser, script);
    THostedMemo memo(&parser);
    memo.Load(text);
    TRecorder seen(memo.memo);
    memo.Replace(memo.LineStart(1), memo.LineStart(1), "x");
    EXPECT_EQ(SegmentStyles(memo.memo), FreshStyles(parser, memo.memo.Text()));
    return seen.Runs.at(0).back().End - 1;  // the text was one longer than before
  };
  // Without bound states the run stops at the end of the line below the edit; with state 5 bound it
  // goes on while the block is open and stops at the end of the line that closes it.
  EXPECT_EQ(lastEnd(blocks), 6);
  EXPECT_EQ(lastEnd(blocks + "%%language boundstates = 5\n"), 10);
}

TEST(RehighlightContainerTest, AContainerKeepsItsValueUnderPlainTextInside) {
  TCodeMemoParser parser;
  CompileLanguage(parser,
                  "%%language name = 'Boxes'\n"
                  "%%tokens\n"
                  "  1 __STD_IDENTIFIER\n"
                  "  7 '<' '[^>]' * '>' 1\n"
                  "  InState 5 ( 8 __STD_IDENTIFIER )\n"
                  "%%containers 7 ( +5 )\n");
  THostedMemo memo(&parser);
  memo.Load("a <b c> d\nx <y\nz> w\n");
  EXPECT_EQ(TextStyles(memo.memo), std::string("\1\0\7\10\7\10\7\0\1\0"
                                                "\1\0\7\10\7"
                                                "\10\7\0\1\0",
                                                20));
  memo.Replace(4, 4, "q");
  EXPECT_EQ(SegmentStyles(memo.memo), FreshStyles(parser, memo.memo.Text()));
  memo.Replace(memo.LineStart(1) + 2, memo.LineStart(1) + 3, "");
  EXPECT_EQ(SegmentStyles(memo.memo), FreshStyles(parser, memo.memo.Text()));
}

TEST(RehighlightCustomTest, ALanguageThatNeedsItsCustomRoutineIsNotScannedWithoutIt) {
  TCodeMemoParser parser;
  CompileLanguage(parser,
                  "%%language name = 'Custom'\n"
                  "%%tokens\n"
                  "  1 __STD_IDENTIFIER\n"
                  "  9 '#' match(1)\n");
  THostedMemo memo(&parser);
  memo.Load("ab #cd\nef\n");
  // The run's first segment is closed as it was (zeros for none) and nothing else is touched.
  EXPECT_EQ(SegmentStyles(memo.memo), (std::vector<std::string>{std::string(7, '\0'), "<none>"}));

  parser.OnCustomParse = [](int, TCustomEdStream& stream, int& length, int& value) {
    stream.Advance();
    ++length;
    value = 9;
    return true;
  };
  memo.memo.SetDesignMode(true);
  memo.memo.RehighlightAll();
  EXPECT_EQ(SegmentStyles(memo.memo)[1], "<none>");
  memo.memo.SetDesignMode(false);
  memo.memo.RehighlightAll();
  EXPECT_EQ(TextStyles(memo.memo), std::string("\1\1\0\11\11\1\0\1\1\0", 10));
}

TEST_F(RehighlightTest, TokenSeenMayChangeValuesAndHearsEveryRunEnd) {
  memo.memo.OnTokenSeen = [](TCustomCodeMemo&, int& value, int, int) {
    if (value == 1) value = 0x142;  // only the low byte counts
  };
  memo.Load("ab cd\n");
  EXPECT_EQ(TextStyles(memo.memo), std::string("\x42\x42\0\x42\x42\0", 6));

  // Without a parser nothing is scanned, but the end of the run is still reported.
  THostedMemo bare;
  TRecorder seen(bare.memo);
  bare.Load("ab\n");
  EXPECT_TRUE(seen.Runs.empty());
  EXPECT_GE(seen.Ends, 1);
  EXPECT_EQ(SegmentStyles(bare.memo), std::vector<std::string>{"<none>"});
}

TEST_F(RehighlightTest, ExceptionsFromTokenSeenPropagateAndLeaveNoRunOpen) {
  memo.Load("ab cd\nef\n");
  memo.memo.OnTokenSeen = [](TCustomCodeMemo&, int& value, int, int) {
    if (value >= 0) throw std::runtime_error("handler failed");
  };
  EXPECT_THROW(memo.memo.RehighlightAll(), std::runtime_error);
  EXPECT_EQ(memo.memo.ViewState().FirstChangedLine, nullptr);
  memo.memo.OnTokenSeen = nullptr;
  memo.Line(0)->DropStyleBytes();
  memo.memo.RehighlightAll();  // a later run works as usual
  ExpectFresh();
}

TEST_F(RehighlightTest, DeletingACommentOpenerLineRescansTheLinesBelowIt) {
  memo.Load("/*\nab cd\n*/ ef\n");
  EXPECT_EQ(SegmentStyles(memo.memo)[1], std::string(6, '\2'));
  ClearRepaint();  // as painting leaves the lines
  memo.Replace(0, 3, "");
  ExpectFresh();
  EXPECT_EQ(SegmentStyles(memo.memo)[0], std::string("\1\1\0\1\1\0", 6));
}

TEST_F(RehighlightTest, ALineMarkedForRescanOrFollowedByALineWithoutValuesKeepsTheRunGoing) {
  memo.Load("ab\ncd\nef\ngh\nij\nkl\n");
  TRecorder seen(memo.memo);
  memo.Line(2)->LineState |= lsRescan;
  memo.Line(3)->LineState |= lsRescan;
  memo.memo.RehighlightFrom(memo.Line(1));
  ASSERT_EQ(seen.Runs.size(), 1u);
  EXPECT_EQ(seen.Runs.back().back().End, memo.LineStart(5));  // through the line after the marked ones
  EXPECT_EQ(memo.Line(3)->LineState & lsRescan, 0u);

  memo.Line(4)->DropStyleBytes();
  memo.Replace(memo.LineStart(2), memo.LineStart(2), "x");
  ExpectFresh();
}

TEST_F(RehighlightTest, SeveralEditsBeforeARunAreAllCovered) {
  // Two edits reach the store before the next run, the second above the first: the run starts at the
  // second although the first changed line is the first one's.
  memo.Load("ab\ncd\nef\ngh\nij\nkl\nmn\n");
  auto insert = [this](int at, const char* text) {
    memo.memo.SetSelection(at, at, true);
    memo.memo.Store().InsertText(memo.memo, text, -1);
  };
  insert(memo.LineStart(5) + 1, "x");
  insert(memo.LineStart(1), "/*");
  memo.memo.Rehighlight();
  ExpectFresh();
  EXPECT_EQ(SegmentStyles(memo.memo)[6], std::string(3, '\2'));
}

TEST_F(RehighlightTest, RehighlightFromAndAllNeedASegment) {
  TRecorder seen(memo.memo);
  memo.memo.RehighlightFrom(nullptr);
  memo.memo.RehighlightAll();  // empty text
  EXPECT_TRUE(seen.Runs.empty());
  EXPECT_EQ(seen.Ends, 0);
  memo.Load("ab\ncd\n");
  seen.Runs.clear();
  memo.memo.RehighlightFrom(memo.Line(1));
  ASSERT_EQ(seen.Runs.size(), 1u);
  EXPECT_EQ(seen.Runs.front().front().Start, 2);  // the line end before it: an anchor of its own
  EXPECT_EQ(memo.Line(1)->LineState & lsRescan, 0u);
}

}  // namespace
}  // namespace quintor
