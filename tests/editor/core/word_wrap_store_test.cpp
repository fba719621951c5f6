// Reflow in the store: measuring (fixed pitch, proportional runs, TAB stops), the word-break
// procedure and what a replacement for it may answer, the limits of a segment, and logical lines of
// many megabytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "editor/core/test_view.h"
#include "editor/core/text_store.h"
#include "platform/canvas.h"

namespace quintor {
namespace {

class WrapStoreTest : public ::testing::Test {
 protected:
  WrapStoreTest() {
    store.AttachView(&view);
    view.State.VisibleRows = 10;
  }
  void Insert(const std::string& text) {
    view.Select(store.TextLength(), store.TextLength());
    store.InsertText(view, text.data(), static_cast<int>(text.size()));
    store.Check();
  }
  void Wrap(bool on) {
    view.Wrap.WordWrap = on;
    store.Reflow(view, -1, -1);
    store.Check();
  }
  [[nodiscard]] std::vector<std::string> Segments() const {
    std::vector<std::string> out;
    for (const TLineNode* s = store.FirstSegment(); s != nullptr; s = s->Next)
      out.emplace_back(s->Text(), static_cast<std::size_t>(s->Length()));
    return out;
  }
  [[nodiscard]] std::vector<int> Lengths() const {
    std::vector<int> out;
    for (const TLineNode* s = store.FirstSegment(); s != nullptr; s = s->Next) out.push_back(s->Length());
    return out;
  }

  TTextStore store;
  test::TTestView view;
};

// Counts the measuring calls and the longest text measured at once.
class TCountingMetrics : public THeadlessProportionalMetrics {
 public:
  [[nodiscard]] int TextWidth(const TFont& font, std::string_view text) const override {
    ++Calls;
    Longest = std::max(Longest, static_cast<int>(text.size()));
    return THeadlessProportionalMetrics::TextWidth(font, text);
  }
  mutable int Calls = 0;
  mutable int Longest = 0;
};

TEST_F(WrapStoreTest, ProportionalTextFillsEachSegmentBelowTheWidthInRunsOfFive) {
  TCountingMetrics metrics;
  view.Wrap.Metrics = &metrics;
  view.Wrap.WidthPixels = 100;
  view.Wrap.CharWidth = 7;
  // No blanks: every segment is cut where the next character would reach the width.
  std::string text;
  const std::string letters = "ilmwAxtWj.r";
  for (int i = 0; i < 400; ++i) text += letters[static_cast<std::size_t>(i * 7 % 11)];
  Insert(text);
  metrics.Calls = 0;
  Wrap(true);
  const std::vector<std::string> segments = Segments();
  ASSERT_GT(segments.size(), 10u);
  std::string joined;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const int width = metrics.THeadlessProportionalMetrics::TextWidth(view.Wrap.Font, segments[i]);
    EXPECT_LT(width, 100) << "segment " << i;
    if (i + 1 < segments.size()) {
      const char next = segments[i + 1][0];
      EXPECT_GE(width + THeadlessProportionalMetrics::CharWidth(static_cast<unsigned char>(next), 0), 100)
          << "segment " << i << " could have taken one more character";
    }
    joined += segments[i];
  }
  EXPECT_EQ(joined, text);
  EXPECT_LE(metrics.Longest, 5);
  // A run of five per step, and a few shortened ones where a segment ends.
  EXPECT_LE(metrics.Calls, static_cast<int>(text.size()) / 5 + 6 * static_cast<int>(segments.size()));
}

TEST_F(WrapStoreTest, TheFaceOfTheSettingsIsTheOneMeasured) {
  THeadlessProportionalMetrics metrics;
  view.Wrap.Metrics = &metrics;
  view.Wrap.WidthPixels = 80;
  Insert(std::string(60, 'x'));
  Wrap(true);
  EXPECT_EQ(Lengths().front(), 11);  // 11 x 7 = 77 < 80
  view.Wrap.Font.Style = fsBold;     // 8 pixels each
  Wrap(true);
  EXPECT_EQ(Lengths().front(), 9);  // 9 x 8 = 72, 10 x 8 = 80 reaches the width
}

TEST_F(WrapStoreTest, TabsTakeTheirStopsAndMayEndExactlyAtTheWidth) {
  struct Case {
    const char* name;
    std::string text;
    int width;
    std::vector<int> stops;  // 1-based, as the text form has them
    std::vector<int> lengths;
  };
  const std::vector<Case> cases = {
      // Characters must stay below the width; a TAB may end on it.
      {"sixteen letters", std::string(16, 'a'), 16, {}, {15, 1}},
      {"tab ends on the width", std::string(15, 'a') + "\tb", 16, {}, {16, 1}},
      // The TAB would pass the width: the segment ends before it, and the break takes the blank along.
      {"tab passes the width", std::string(17, 'a') + "\tb", 19, {}, {18, 1}},
      // Stops at columns 4 and 10 (0-based) instead of every four columns.
      {"tab stops of the table", "ab\tcd\tef gh", 11, {5, 11}, {6, 5}},
      {"tab after the last stop", "a\tb\tc\td", 8, {5, 7}, {6, 1}},
  };
  for (const Case& c : cases) {
    TTextStore fresh;
    test::TTestView v;
    v.Wrap.WordWrap = true;
    v.Wrap.WidthColumns = c.width;
    std::string columns;
    for (int stop : c.stops) columns += std::to_string(stop) + " ";
    if (!columns.empty()) v.Tabs.SetColumnsText(columns);
    fresh.AttachView(&v);
    fresh.InsertText(v, c.text.data(), static_cast<int>(c.text.size()));
    fresh.Check();
    std::vector<int> lengths;
    for (const TLineNode* s = fresh.FirstSegment(); s != nullptr; s = s->Next) lengths.push_back(s->Length());
    EXPECT_EQ(lengths, c.lengths) << c.name;
    fresh.DetachView(&v);
  }
}

TEST(WordBreakTest, DefaultProcedure) {
  struct Case {
    const char* text;
    int p;
    int code;
    int expected;
  };
  const char nbsp[] = "ab\xA0" "cd";
  const Case cases[] = {
      {"aaaa bbbb", 4, kWbLeft, 5},        // on a blank: past the blanks, they stay above
      {"aaaa    bbbb", 5, kWbLeft, 8},     // a run of blanks goes up whole
      {"aaaa bbbb", 7, kWbLeft, 5},        // inside a word: back to its start
      {"abcdefgh", 5, kWbLeft, 5},         // no blank before: the word is cut
      {" abcdefgh", 5, kWbLeft, 5},        // a blank only at the start does not count
      {"aaaa bbbb", 9, kWbLeft, 9},        // at the end
      {nbsp, 4, kWbLeft, 3},               // character 160 is a delimiter
      {"ab\x01" "cd", 4, kWbLeft, 3},      // so is every control character
      {"aaaa bbbb", 1, kWbRight, 5},
      {"aaaa   bbbb", 4, kWbRight, 7},
      {"aaaa", 1, kWbRight, 4},
      {"a b", 1, kWbIsDelimiter, 1},
      {"a b", 0, kWbIsDelimiter, 0},
      {nbsp, 2, kWbIsDelimiter, 1},
      {"a b", 1, 7, 0},
  };
  for (const Case& c : cases) {
    const int length = static_cast<int>(std::string(c.text).size());
    EXPECT_EQ(DefaultWordBreak(c.text, c.p, c.code, length), c.expected) << c.text << " @" << c.p << " code " << c.code;
  }
}

TEST_F(WrapStoreTest, AReplacementProcedureDecidesTheBreak) {
  std::vector<std::pair<int, int>> asked;
  const TWordBreakProc proc = [&asked](const char* text, int current, int count, int code) {
    EXPECT_EQ(code, kWbLeft);
    EXPECT_NE(text, nullptr);
    asked.emplace_back(current, count);
    return 10;
  };
  view.Wrap.WordBreak = &proc;
  view.Wrap.WidthColumns = 20;
  Insert("aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj");
  Wrap(true);
  EXPECT_EQ(Lengths(), (std::vector<int>{10, 10, 10, 19}));  // the last 19 fit
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.front(), (std::pair<int, int>{19, 49}));  // what fits, and what is left of the line
}

TEST_F(WrapStoreTest, NonsenseFromTheProcedureIsClampedToWhatASegmentHolds) {
  struct Case {
    const char* name;
    int answer;
    int lineLength;
    std::vector<int> lengths;
  };
  const std::vector<Case> cases = {
      {"negative", -7, 5, {1, 1, 1, 1, 1}},
      {"zero", 0, 3, {1, 1, 1}},
      {"beyond the text", INT_MAX, 5000, {2047, 2047, 906}},
      {"beyond the rest", 4000, 2100, {2047, 53}},
  };
  for (const Case& c : cases) {
    TTextStore fresh;
    test::TTestView v;
    const TWordBreakProc proc = [&c](const char*, int, int, int) { return c.answer; };
    v.Wrap.WordWrap = true;
    v.Wrap.WidthColumns = 2;  // one character fits
    v.Wrap.WordBreak = &proc;
    fresh.AttachView(&v);
    const std::string text(static_cast<std::size_t>(c.lineLength), 'q');
    fresh.InsertText(v, text.data(), static_cast<int>(text.size()));
    fresh.Check();
    std::vector<int> lengths;
    for (const TLineNode* s = fresh.FirstSegment(); s != nullptr; s = s->Next) lengths.push_back(s->Length());
    EXPECT_EQ(lengths, c.lengths) << c.name;
    EXPECT_EQ(fresh.GetText(), text) << c.name;
    fresh.DetachView(&v);
  }
}

TEST_F(WrapStoreTest, AWrapColumnWiderThanASegmentCutsAtWhatASegmentHolds) {
  view.Wrap.WidthColumns = 100000;
  Insert(std::string(5000, 'z'));
  Wrap(true);
  EXPECT_EQ(Lengths(), (std::vector<int>{2047, 2047, 906}));
  view.Wrap.WidthColumns = 20;
  view.Wrap.CharWidth = 8;
  view.Wrap.WidthPixels = 100000 * 8;
  Wrap(true);
  EXPECT_EQ(Lengths(), (std::vector<int>{2047, 2047, 906}));
}

TEST_F(WrapStoreTest, JoinedValuesGoToEveryPieceAndTheFirstKeepsItsOwn) {
  Insert("aaaa bbbb cccc dddd eeee\rnext");
  TLineNode* first = store.FirstSegment();
  first->LineFlags |= 0x0005;  // bookmarks 0 and 2
  first->MarkBits = 0x0102;
  store.SetPaintArgs(first, 7, 9);
  for (TLineNode* s = first; s != nullptr; s = s->Next) {
    std::uint8_t* bytes = s->EnsureStyleBytes();
    for (int i = 0; i < s->Length(); ++i) bytes[i] = static_cast<std::uint8_t>(i % 7 + 1);
  }
  const std::string styles(reinterpret_cast<const char*>(first->StyleBytes()), 25);
  view.Wrap.WidthColumns = 12;
  Wrap(true);
  ASSERT_EQ(store.LineCount(), 4);
  std::string carried;
  int index = 0;
  for (TLineNode* s = store.FirstSegment(); index < 3; s = s->Next, ++index) {
    ASSERT_TRUE(s->HasStyle());
    carried.append(reinterpret_cast<const char*>(s->StyleBytes()), static_cast<std::size_t>(s->Length()));
    EXPECT_NE(s->LineState & lsRepaint, 0u);
    EXPECT_EQ(s->MarkBits, 0x0102);
    EXPECT_EQ(store.PaintArg1(s), 7);
    EXPECT_EQ(store.PaintArg2(s), 9);
    EXPECT_EQ(s->LineFlags, index == 0 ? 0x0005 : lfContinuation);
  }
  EXPECT_EQ(carried, styles);
  Wrap(false);
  ASSERT_EQ(store.LineCount(), 2);
  EXPECT_EQ(store.FirstSegment()->LineFlags, 0x0005);
  EXPECT_EQ(store.FirstSegment()->MarkBits, 0x0102);
  ASSERT_TRUE(store.FirstSegment()->HasStyle());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(store.FirstSegment()->StyleBytes()), 25), styles);
}

TEST_F(WrapStoreTest, AMeasuringFailureLeavesAConsistentStore) {
  struct TFailing : THeadlessProportionalMetrics {
    [[nodiscard]] int TextWidth(const TFont& font, std::string_view text) const override {
      if (++calls > 40) throw std::runtime_error("measuring failed");
      return THeadlessProportionalMetrics::TextWidth(font, text);
    }
    mutable int calls = 0;
  } metrics;
  std::string text;
  for (int i = 0; i < 30; ++i) text += "word" + std::to_string(i) + (i % 5 == 4 ? "\r" : " ");
  Insert(text);
  view.Wrap.Metrics = &metrics;
  view.Wrap.WidthPixels = 60;
  view.Wrap.WordWrap = true;
  EXPECT_THROW(store.Reflow(view, -1, -1), std::runtime_error);
  store.Check();
  EXPECT_EQ(store.GetText(), text);
  EXPECT_NE(store.TopLineCache(view), nullptr);
}

// A logical line of many megabytes: joined in a buffer of its real size, cut into segments of at most
// 2047 characters, and rebuilt the other way, without a pass per segment over the rest of the line.
TEST_F(WrapStoreTest, ATwentyMegabyteLineWrapsAndUnwraps) {
  std::string text;
  text.reserve(20u << 20);
  for (int i = 0; text.size() < (20u << 20); ++i) text += (i % 9 == 0 ? "\t" : "") + std::string("w") + std::to_string(i) + ' ';
  text += "\rtail";
  Insert(text);
  const int logical = 2;
  view.Wrap.WidthColumns = 80;
  Wrap(true);
  EXPECT_GT(store.LineCount(), (20 << 20) / 80);
  for (const TLineNode* s = store.FirstSegment(); s != nullptr; s = s->Next) ASSERT_LE(s->Length(), 82);
  EXPECT_EQ(store.GetText(), text);
  // Unwrapped in a window wider than a segment: the line is cut only where a segment is full.
  view.Wrap.WidthColumns = 4096;
  Wrap(false);
  EXPECT_EQ(store.GetText(), text);
  int lineEnds = 0;
  for (const TLineNode* s = store.FirstSegment(); s != nullptr; s = s->Next) lineEnds += s->EndsWithCR() ? 1 : 0;
  EXPECT_EQ(lineEnds + 1, logical);
  EXPECT_LE(store.LineCount(), (20 << 20) / 1900);  // TABs take a few columns more than a character
  EXPECT_LE(store.LongestLine(), 2047);
}

TEST_F(WrapStoreTest, ATwentyMegabyteRunOfBlanksIsCutInsideTheRun) {
  const std::string text(20u << 20, ' ');
  Insert(text);
  view.Wrap.WidthColumns = 80;
  Wrap(true);
  const std::vector<int> lengths = Lengths();
  ASSERT_FALSE(lengths.empty());
  for (std::size_t i = 0; i + 1 < lengths.size(); ++i) ASSERT_EQ(lengths[i], 2047) << i;
  EXPECT_EQ(store.TextLength(), static_cast<int>(text.size()));
  Wrap(false);
  EXPECT_EQ(store.TextLength(), static_cast<int>(text.size()));
  EXPECT_EQ(store.LongestLine(), 2047);
}

}  // namespace
}  // namespace quintor
