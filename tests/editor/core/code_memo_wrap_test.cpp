// Word wrap in the control: the wrap width (window or WrapAtColumn), the lines the override characters
// exempt, the cut of over-long lines with word wrap off, the moments a reflow runs, caret moves over
// display segments, and random editing with wrap on checked against a model of the text.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "editor/core/highlight_fixture.h"
#include "editor/core/memo_fixture.h"
#include "lang/action_codes.h"

namespace quintor {
namespace {

std::vector<std::string> Segments(const TCustomCodeMemo& memo) {
  std::vector<std::string> out;
  for (const TLineNode* s = memo.Store().FirstSegment(); s != nullptr; s = s->Next)
    out.emplace_back(s->Text(), static_cast<std::size_t>(s->Length()));
  return out;
}

std::vector<int> Lengths(const TCustomCodeMemo& memo) {
  std::vector<int> out;
  for (const TLineNode* s = memo.Store().FirstSegment(); s != nullptr; s = s->Next) out.push_back(s->Length());
  return out;
}

// The text split at its line ends, each line with its CR.
std::vector<std::string> LogicalLines(const std::string& text) {
  std::vector<std::string> out(1);
  for (char c : text) {
    out.back() += c;
    if (c == '\r') out.emplace_back();
  }
  if (out.back().empty() && out.size() > 1) out.pop_back();
  return out;
}

bool IsDelimiter(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u <= 32 || u == 160;
}

// Every segment's text up to its trailing blanks stays below the wrap width (a segment that holds
// a single such character excepted), and every segment but a logical line's first is a continuation.
void ExpectWithinWidth(TCustomCodeMemo& memo, const std::string& context) {
  const TWrapSettings wrap = memo.WrapSettings();
  const int width = wrap.Width();
  const TTabStops& tabs = *memo.TabStops();
  bool lineStart = true;
  bool exempt = false;
  for (const TLineNode* s = memo.Store().FirstSegment(); s != nullptr; s = s->Next) {
    ASSERT_EQ((s->LineFlags & lfContinuation) != 0, !lineStart) << context;
    const std::string text(s->Text(), static_cast<std::size_t>(s->Length()));
    const bool first = lineStart;
    if (first) exempt = wrap.WrapOverride && wrap.OverrideChars != nullptr && text[0] != '\r' &&
                        std::string(wrap.OverrideChars).find(text[0]) != std::string::npos;
    lineStart = s->EndsWithCR();
    if (exempt && first && (s->EndsWithCR() || s->Next == nullptr)) continue;  // kept whole
    std::size_t end = text.size();
    while (end > 0 && IsDelimiter(text[end - 1])) --end;
    if (end <= 1) continue;
    int x = 0;
    for (std::size_t i = 0; i < end; ++i) {
      const int column = x / wrap.CharWidth;
      if (text[i] == '\t') {
        const int stop = tabs.NextTabStop(column);
        x += wrap.Metrics != nullptr ? wrap.Metrics->TextWidth(wrap.Font, std::string(static_cast<std::size_t>(stop - column), ' '))
                                     : stop * wrap.CharWidth - x;
      } else {
        x += wrap.Metrics != nullptr ? wrap.Metrics->TextWidth(wrap.Font, std::string(1, text[i])) : wrap.CharWidth;
      }
    }
    ASSERT_LT(x, width) << context << ": segment \"" << text << "\"";
  }
}

// Whatever edits did, the segments are those a reflow of the whole text gives.
void ExpectAsFreshReflow(TCustomCodeMemo& memo, const std::string& context) {
  const std::vector<std::string> before = Segments(memo);
  memo.ReflowText();
  ASSERT_EQ(Segments(memo), before) << context;
}

class WrapTest : public test::MemoTest {
 protected:
  void WrapAt(int column) {
    memo.SetWrapAtColumn(column);
    memo.SetWordWrap(true);
  }
  void Run(int action, bool extend = false) { memo.ExecuteCommand(action, 0, extend); }
};

// ---------------------------------------------------------------------------------------------
// Widths and exempt lines

TEST_F(WrapTest, WrapAtColumnExamples) {
  struct Case {
    const char* name;
    bool override;
    std::string text;
    std::vector<std::string> segments;
  };
  const std::string word30 = "abcdefghijklmnopqrstuvwxyzABCD";
  const std::string longOverride = ">" + std::string(2000, 'x');
  const std::vector<Case> cases = {
      {"ten words", false, "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj",
       {"aaaa bbbb cccc dddd ", "eeee ffff gggg hhhh ", "iiii jjjj"}},
      {"one long word", false, word30, {word30.substr(0, 19), word30.substr(19)}},
      {"override line", true, longOverride + "\raaaa bbbb cccc dddd eeee",
       {longOverride + "\r", "aaaa bbbb cccc dddd ", "eeee"}},
      {"override option off", false, ">" + std::string(40, 'x'),
       {">" + std::string(18, 'x'), std::string(19, 'x'), std::string(3, 'x')}},
  };
  for (const Case& c : cases) {
    for (bool wrapFirst : {true, false}) {
      TCustomCodeMemo fresh(host);
      fresh.MeasureFont();
      if (c.override) fresh.Settings().Options |= smoWrapOverride;
      fresh.SetWrapAtColumn(20);
      if (wrapFirst) fresh.SetWordWrap(true);
      fresh.ReplaceSel(c.text);
      if (!wrapFirst) fresh.SetWordWrap(true);
      EXPECT_EQ(Segments(fresh), c.segments) << c.name << (wrapFirst ? ", typed wrapped" : ", wrapped after");
      ExpectWithinWidth(fresh, c.name);
      fresh.CheckInvariants();
    }
  }
}

TEST_F(WrapTest, ChangingTheOverrideCharactersReflows) {
  memo.Settings().Options |= smoWrapOverride;
  WrapAt(10);
  Load(">" + std::string(30, 'a') + "\r#" + std::string(30, 'b'));
  EXPECT_EQ(Lengths(memo), (std::vector<int>{32, 9, 9, 9, 4}));
  memo.SetWrapOverride("#");
  EXPECT_EQ(Lengths(memo), (std::vector<int>{9, 9, 9, 5, 31}));
  memo.CheckInvariants();
}

TEST_F(WrapTest, TheWindowWidthLessGutterMarginAndScrollBarsIsTheWidth) {
  // 640 pixels less 36 of gutter and margin and two 16-pixel scroll bars: 572, so 71 characters.
  const std::string word(200, 'w');
  Load(word);
  memo.SetWordWrap(true);
  EXPECT_EQ(Lengths(memo), (std::vector<int>{71, 71, 58}));
  host.SetClientSize(320, 170);  // 252 pixels: 31 characters
  memo.Perform(WM_SIZE, 0, 320 | (170 << 16));
  EXPECT_EQ(Lengths(memo), (std::vector<int>{31, 31, 31, 31, 31, 31, 14}));
  host.SetClientSize(40, 170);  // nothing left: 8 pixels, one character per segment
  memo.Perform(WM_SIZE, 0, 40 | (170 << 16));
  EXPECT_EQ(memo.Store().LineCount(), 200);
  memo.CheckInvariants();
}

TEST_F(WrapTest, WrapAtColumnIgnoresResizes) {
  WrapAt(20);
  Load(std::string(100, 'w'));
  const std::vector<int> at20 = Lengths(memo);
  EXPECT_EQ(at20, (std::vector<int>{19, 19, 19, 19, 19, 5}));
  host.SetClientSize(320, 170);
  memo.Perform(WM_SIZE, 0, 320 | (170 << 16));
  EXPECT_EQ(Lengths(memo), at20);
  memo.Perform(SMM_SETTINGSCHANGED);
  EXPECT_EQ(Lengths(memo), at20);
  memo.SetWrapAtColumn(0);  // back to the window: 31 characters at 320 pixels
  EXPECT_EQ(Lengths(memo), (std::vector<int>{31, 31, 31, 7}));
}

TEST_F(WrapTest, AWrapColumnBeyondASegmentIsClamped) {
  WrapAt(60000);
  Load(std::string(5000, 'z'));
  EXPECT_EQ(Lengths(memo), (std::vector<int>{2047, 2047, 906}));
  memo.CheckInvariants();
}

TEST_F(WrapTest, AProportionalFaceIsMeasuredInTheDefaultStyle) {
  host.SetMetrics(std::make_unique<THeadlessProportionalMetrics>());
  memo.MeasureFont();
  ASSERT_FALSE(memo.FixedPitch());
  // Words of 39 pixels (five x and a blank): two fit in 84 pixels; in bold (45) only one does.
  std::string text;
  for (int i = 0; i < 40; ++i) text += "xxxxx ";
  memo.SetWrapAtColumn(12);  // 12 x 7 = 84 pixels
  memo.SetWordWrap(true);
  Load(text);
  ExpectWithinWidth(memo, "regular");
  const int regular = memo.Store().LineCount();
  memo.SetDef_FontStyle(fsBold);  // a pixel more per character: the text is wrapped again
  ExpectWithinWidth(memo, "bold");
  EXPECT_EQ(regular, 20);
  EXPECT_EQ(memo.Store().LineCount(), 40);
  EXPECT_EQ(memo.Text(), text);
  memo.CheckInvariants();
}

// ---------------------------------------------------------------------------------------------
// Word wrap off: only over-long lines are cut

TEST_F(WrapTest, AJoinOfTwo1500CharacterLinesIsCutAtTheWindowWidth) {
  const std::string a(1500, 'a');
  const std::string b(1500, 'b');
  Load(a + "\r" + b);
  ASSERT_EQ(memo.Store().LineCount(), 2);
  memo.SetSelection(1500, 1501, true);
  memo.ReplaceSel("");
  const std::vector<int> lengths = Lengths(memo);
  ASSERT_EQ(lengths.size(), 43u);  // 42 x 71 + 18
  for (std::size_t i = 0; i + 1 < lengths.size(); ++i) EXPECT_EQ(lengths[i], 71) << i;
  EXPECT_EQ(lengths.back(), 18);
  EXPECT_EQ(memo.Text(), a + b);
  EXPECT_EQ(memo.Store().LongestLine(), 71);
  memo.CheckInvariants();
}

// Tab stops decide how wide a TAB is: setting them re-applies the settings and wraps the text again,
// into the segments a control that had those stops from the start makes.
TEST(TabStopsWrapTest, SettingTabStopsReappliesTheSettingsAndWrapsAgain) {
  const std::string text = "a\tb\tc\td\te\tf\tg\th\ri\tj\tk\rxy\tz";
  const auto make = [&](TCustomCodeMemo& m) {
    m.MeasureFont();
    m.SetSelection(-1, 0, true);
    m.ReplaceSel(text);
    m.SetWordWrap(true);
    m.SetWrapAtColumn(20);
  };
  THeadlessHost host(640, 170);
  TCustomCodeMemo memo(host);
  make(memo);
  std::uint32_t reported = 0;
  memo.OnChange = [&](TCustomCodeMemo& m) { reported |= m.ChangeFlags(); };
  const struct {
    const char* name;
    std::function<void(TCustomCodeMemo&)> set;
  } steps[] = {
      {"TabDefault 8", [](TCustomCodeMemo& m) { m.SetTabDefault(8); }},
      {"TabColumns 3 12", [](TCustomCodeMemo& m) { m.SetTabColumns("3 12"); }},
      {"TabDefault 2", [](TCustomCodeMemo& m) { m.SetTabDefault(2); }},
  };
  for (const auto& step : steps) {
    const std::vector<std::string> before = Segments(memo);
    reported = 0;
    step.set(memo);
    EXPECT_NE(reported & cfFont, 0u) << step.name << ": the settings were not re-applied";
    THeadlessHost freshHost(640, 170);
    TCustomCodeMemo fresh(freshHost);
    fresh.SetTabDefault(memo.TabDefault());
    fresh.SetTabColumns(memo.TabColumns());
    make(fresh);
    EXPECT_NE(Segments(fresh), before) << step.name << ": a step that changes no segment proves nothing";
    EXPECT_EQ(Segments(memo), Segments(fresh)) << step.name;
    memo.CheckInvariants();
  }
}

TEST_F(WrapTest, TypingPastASegmentsLimitCutsOnlyThatLine) {
  // The z line is over-long too, already cut when loaded: a reflow of the whole text would join and
  // cut it again, asking the word-break procedure about its characters.
  Load(std::string(2046, 'q') + "\rshort\r" + std::string(3000, 'z') + "\r" + std::string(300, 'r'));
  const TLineLocation first = memo.Store().LineByIndex(0);
  ASSERT_EQ(first.Segment->Length(), 2047);
  const std::vector<std::string> before = Segments(memo);
  std::string asked;
  memo.OnWordBreakProc = [&asked](const char* text, int current, int count, int code) {
    asked += text[0];
    return DefaultWordBreak(text, current, code, count);
  };
  Caret(10);
  Type("x");
  EXPECT_FALSE(asked.empty());
  EXPECT_EQ(asked.find_first_not_of("qx"), std::string::npos) << asked;
  // 2048 characters in 28 segments of 71 and one of 60; the lines below keep their segments.
  const std::vector<std::string> after = Segments(memo);
  ASSERT_EQ(after.size(), before.size() + 28);
  for (std::size_t i = 0; i < 28; ++i) EXPECT_EQ(after[i].size(), 71u);
  EXPECT_EQ(after[28].size(), 60u);
  EXPECT_EQ(std::vector<std::string>(after.begin() + 29, after.end()), std::vector<std::string>(before.begin() + 1, before.end()));
}

// ---------------------------------------------------------------------------------------------
// Turning word wrap on and off

TEST_F(WrapTest, TogglingRestoresTheTextAndItsLogicalLines) {
  memo.Settings().Options |= smoWrapOverride;
  std::string text;
  for (int i = 0; i < 60; ++i) text += "word" + std::to_string(i) + (i % 7 == 3 ? "\t" : " ");
  text += "\r\r>" + std::string(300, '>') + "\r" + std::string(5000, 'L') + "\r" + std::string(2046, 'e') + "\r";
  text += "\xA0\xA0 nbsp\xA0" "blanks" + std::string(200, ' ') + "end\rlast line without break";
  Load(text);
  const std::vector<std::string> lines = LogicalLines(memo.Text());
  ASSERT_EQ(memo.Text(), text);
  std::vector<std::string> firstCycle;
  const std::vector<int> columns = {0, 7, 20, 1, 0};
  for (std::size_t cycle = 0; cycle < columns.size(); ++cycle) {
    const int column = columns[cycle];
    memo.SetWrapAtColumn(column);
    memo.SetWordWrap(true);
    ExpectWithinWidth(memo, "column " + std::to_string(column));
    EXPECT_GT(memo.Store().LineCount(), static_cast<int>(lines.size()));
    memo.SetWordWrap(false);
    memo.CheckInvariants();
    EXPECT_EQ(memo.Text(), text);
    // One segment per logical line, except the one longer than a segment.
    const std::vector<std::string> segments = Segments(memo);
    std::size_t s = 0;
    for (const std::string& line : lines) {
      if (line.size() < 2048) {
        ASSERT_LT(s, segments.size());
        EXPECT_EQ(segments[s], line) << "column " << column;
        ++s;
        continue;
      }
      std::string joined;
      while (joined.size() < line.size() && s < segments.size()) joined += segments[s++];
      EXPECT_EQ(joined, line);
    }
    EXPECT_EQ(s, segments.size());
    // Over-long lines are cut at the wrap width also with word wrap off: the same width, the same cut.
    if (cycle == 0) firstCycle = segments;
    if (cycle + 1 == columns.size()) {
      EXPECT_EQ(segments, firstCycle);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Caret moves over display segments

TEST_F(WrapTest, HomeAndEndStayInTheDisplaySegment) {
  WrapAt(20);
  Load("aaaa bbbb cccc dd     eeee ffff\r" + std::string(30, 'w') + " x");
  // "aaaa bbbb cccc dd     " | "eeee ffff\r" | 19 w | 11 w + " x"
  ASSERT_EQ(Lengths(memo), (std::vector<int>{22, 10, 19, 13}));
  struct Case {
    int caret;
    int action;
    int expected;
  };
  const Case cases[] = {
      {7, caLINEEND, 17},     // before the trailing blanks of a wrapped segment
      {21, caLINEEND, 17},
      {25, caLINEHOME, 22},   // the segment's start, not the logical line's
      {22, caLINEHOME, 22},
      {25, caLINEEND, 31},    // before the CR
      {40, caLINEEND, 50},    // a cut word: before the segment's last character
      {40, caLINEHOME, 32},
      {55, caLINEHOME, 51},
      {55, caLINEEND, 64},    // the last segment ends the text
  };
  for (const Case& c : cases) {
    Caret(c.caret);
    Run(c.action);
    EXPECT_EQ(memo.SelCaret(), c.expected) << "from " << c.caret << " action " << c.action;
  }
}

TEST_F(WrapTest, WordMovesAndLineMovesCrossWrappedSegments) {
  WrapAt(20);
  Load("aaaa bbbb cccc dddd eeee ffff\r" + std::string(30, 'w') + " x");
  ASSERT_EQ(Lengths(memo), (std::vector<int>{20, 10, 19, 13}));
  struct Case {
    int caret;
    int action;
    int expected;
  };
  const Case cases[] = {
      {15, caWORDRIGHT, 20},  // into the next display segment
      {20, caWORDLEFT, 15},   // back out of it
      {22, caWORDLEFT, 20},
      {45, caWORDLEFT, 30},   // to the start of a word cut in two
      {30, caWORDRIGHT, 61},  // over the whole cut word
      {2, caDOWN, 22},        // one display segment down, same column
      {22, caUP, 2},
  };
  for (const Case& c : cases) {
    Caret(c.caret);
    Run(c.action);
    EXPECT_EQ(memo.SelCaret(), c.expected) << "from " << c.caret << " action " << c.action;
  }
}

// ---------------------------------------------------------------------------------------------
// Other places that reflow

TEST_F(WrapTest, BlockIndentIndentsEveryLogicalLineOnceAndReflows) {
  WrapAt(20);
  // Two segments each; indented, a line's first word no longer fits and each line takes three.
  const std::string line = std::string(18, 'a') + " " + std::string(18, 'b');
  const std::string full = "aaaa bbbb cccc ddd ee";
  Load(line + "\r" + full + "\r" + line + "\r" + full);
  const int segmentsBefore = memo.Store().LineCount();
  memo.SetSelection(0, memo.Store().TextLength());
  memo.BlockIndent(2, false);
  EXPECT_EQ(memo.Text(), "  " + line + "\r  " + full + "\r  " + line + "\r  " + full);
  EXPECT_EQ(memo.Store().LineCount(), segmentsBefore + 2);
  ExpectWithinWidth(memo, "indented");
  ExpectAsFreshReflow(memo, "indented");
  memo.Undo();
  EXPECT_EQ(memo.Text(), line + "\r" + full + "\r" + line + "\r" + full);
  ExpectAsFreshReflow(memo, "undone");
  memo.CheckInvariants();
}

TEST_F(WrapTest, BlockUnindentStopsAtTheSelectionsLastLine) {
  WrapAt(20);
  // Three segments each ("  " alone first); unindented, two.
  const std::string line = std::string(18, 'a') + " " + std::string(18, 'b');
  Load("  " + line + "\r  " + line + "\r  keep");
  ASSERT_EQ(memo.Store().LineCount(), 7);
  memo.SetSelection(0, 2 * static_cast<int>(line.size() + 3) - 1);
  memo.BlockUnindent(2);
  EXPECT_EQ(memo.Text(), line + "\r" + line + "\r  keep");
  ExpectAsFreshReflow(memo, "unindented");
  memo.CheckInvariants();
}

TEST_F(WrapTest, APendingReflowRunsWhenTheSettingsAreApplied) {
  Load(std::string(100, 'p'));
  memo.Settings().Options |= smoWordWrap;  // behind the control's back: nothing reflows yet
  memo.Settings().WordWrapColumn = 10;
  EXPECT_EQ(memo.Store().LineCount(), 1);
  memo.RequestReflow();
  memo.Perform(SMM_SETTINGSCHANGED);
  EXPECT_EQ(memo.Store().LineCount(), 12);  // 11 x 9 + 1
  memo.CheckInvariants();
}

TEST_F(WrapTest, TheWordBreakEventReplacesTheDefaultAndIsClamped) {
  std::vector<int> answers = {4, -3, 1 << 30};
  for (int answer : answers) {
    TCustomCodeMemo fresh(host);
    fresh.MeasureFont();
    fresh.OnWordBreakProc = [answer](const char*, int, int, int) { return answer; };
    fresh.SetWrapAtColumn(20);
    fresh.SetWordWrap(true);
    fresh.ReplaceSel(std::string(50, 'k') + "\r" + std::string(3000, 'm'));
    fresh.CheckInvariants();
    EXPECT_EQ(fresh.Text(), std::string(50, 'k') + "\r" + std::string(3000, 'm'));
    const std::vector<int> lengths = Lengths(fresh);
    if (answer == 4) {
      EXPECT_EQ(lengths.front(), 4);
    }
    // A character each, until what is left fits.
    if (answer < 0) {
      EXPECT_EQ(lengths.size(), (51u - 19u + 1u) + (3000u - 19u + 1u));
    }
    if (answer > 4000) {
      EXPECT_EQ(lengths, (std::vector<int>{51, 2047, 953}));  // as much as a segment holds
    }
  }
}

// With a language: the highlighter finishes before a reflow, so the segments a reflow makes carry
// values even while the control holds its updates (and so has not re-highlighted yet).
TEST(WrapHighlightTest, TheHighlighterFinishesBeforeAReflow) {
  TCodeMemoParser parser;
  test::CompileLanguage(parser,
                        "%%language name = 'Comments'\n"
                        "%%words '/*' '' 2\n"
                        "%%handlers 2 '[\\x00-\\xFF]' * '*/' 1\n"
                        "%%tokens 1 __STD_IDENTIFIER\n");
  test::THostedMemo hosted(&parser);
  TCodeMemo& memo = hosted.memo;
  memo.SetWrapAtColumn(20);
  memo.SetWordWrap(true);
  hosted.Load("alpha beta gamma delta epsilon zeta eta theta\riota kappa");
  memo.RehighlightAll();
  // Straight through the store: nothing but the reflow's own hook highlights before the check.
  memo.SetSelection(6, 6, true);
  memo.Store().InsertText(memo, "/* inserted */ ", -1);
  for (const TLineNode* s = memo.Store().FirstSegment(); s != nullptr; s = s->Next)
    EXPECT_TRUE(s->HasStyle()) << std::string(s->Text(), static_cast<std::size_t>(s->Length()));
  memo.Changed();
  EXPECT_EQ(test::TextStyles(memo), test::ScanValues(parser, memo.Text()));
  memo.CheckInvariants();
}

// ---------------------------------------------------------------------------------------------
// Random editing with word wrap on

struct TRandomCase {
  const char* name;
  unsigned seed;
  int wrapColumn;  // 0: the window
  bool override;
  bool proportional;
};

class WrapRandomTest : public test::MemoTest, public ::testing::WithParamInterface<TRandomCase> {};

std::string RandomText(std::mt19937& rng) {
  static const char* const pieces[] = {"word ", "a ", "longerword ", "\r", "\t", "x", " ", "  ", ">quote ",
                                       "abcdefghijklmnopqrstuvwxyz0123456789", "\xA0", "fin\r"};
  std::string out;
  const int count = std::uniform_int_distribution<int>(1, 8)(rng);
  for (int i = 0; i < count; ++i) out += pieces[std::uniform_int_distribution<int>(0, 11)(rng)];
  return out;
}

TEST_P(WrapRandomTest, EditsKeepSegmentsWithinTheWidthAndUndoRestores) {
  const TRandomCase& c = GetParam();
  if (c.proportional) {
    host.SetMetrics(std::make_unique<THeadlessProportionalMetrics>());
    memo.MeasureFont();
  }
  memo.Settings().Options &= ~(smoAutoIndent | smoTabToColumn);
  if (c.override) memo.Settings().Options |= smoWrapOverride;
  std::mt19937 rng(c.seed);
  std::string model;
  for (int i = 0; i < 30; ++i) model += RandomText(rng);
  Load(model);
  const std::string initial = memo.Text();
  model = initial;
  memo.SetWrapAtColumn(c.wrapColumn);
  memo.SetWordWrap(true);
  ExpectWithinWidth(memo, "loaded");

  for (int step = 0; step < 400; ++step) {
    const int length = static_cast<int>(model.size());
    const int op = std::uniform_int_distribution<int>(0, 99)(rng);
    const int at = std::uniform_int_distribution<int>(0, length)(rng);
    std::string what;
    if (op < 40) {
      // Typing at the caret.
      const char key = " abz\r."[std::uniform_int_distribution<int>(0, 5)(rng)];
      Caret(at);
      char pressed = key;
      memo.KeyPress(pressed);
      model.insert(static_cast<std::size_t>(at), 1, key);
      what = "type '" + std::string(1, key) + "' at " + std::to_string(at);
    } else if (op < 65) {
      const int to = std::min(length, at + std::uniform_int_distribution<int>(0, 40)(rng));
      const std::string text = RandomText(rng);
      memo.SetSelection(at, to, true);
      memo.ReplaceSel(text);
      model.replace(static_cast<std::size_t>(at), static_cast<std::size_t>(to - at), text);
      what = "replace " + std::to_string(at) + ".." + std::to_string(to);
    } else if (op < 80) {
      Caret(at);
      memo.ExecuteCommand(op < 72 ? caBACKSPACE : caDELETE, 0, false);
      if (op < 72 && at > 0) model.erase(static_cast<std::size_t>(at - 1), 1);
      if (op >= 72 && at < length) model.erase(static_cast<std::size_t>(at), 1);
      what = std::string(op < 72 ? "backspace" : "delete") + " at " + std::to_string(at);
    } else if (op < 90) {
      memo.Undo();
      model = memo.Text();
      what = "undo";
    } else {
      memo.Redo();
      model = memo.Text();
      what = "redo";
    }
    const std::string context = std::string(c.name) + " step " + std::to_string(step) + ": " + what;
    ASSERT_NO_THROW(memo.CheckInvariants()) << context;
    ASSERT_EQ(memo.Text(), model) << context;
    ExpectWithinWidth(memo, context);
    ExpectAsFreshReflow(memo, context);
    if (HasFatalFailure()) return;
  }
  // One more edit ends what redo could bring back of the steps above.
  memo.SetSelection(0, 0, true);
  memo.ReplaceSel("end\r");
  const std::string final = memo.Text();
  while (memo.CanUndo()) memo.Undo();
  EXPECT_EQ(memo.Text(), initial);
  while (memo.CanRedo()) memo.Redo();
  EXPECT_EQ(memo.Text(), final);
  memo.SetWordWrap(false);
  EXPECT_EQ(memo.Text(), final);
  memo.CheckInvariants();
}

INSTANTIATE_TEST_SUITE_P(Seeds, WrapRandomTest,
                         ::testing::Values(TRandomCase{"window", 11, 0, false, false},
                                           TRandomCase{"column13", 12, 13, false, false},
                                           TRandomCase{"column5override", 13, 5, true, false},
                                           TRandomCase{"proportional", 14, 9, true, true}),
                         [](const ::testing::TestParamInfo<TRandomCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quintor
