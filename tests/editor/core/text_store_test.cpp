// Behaviour of the segment store: normalisation, chunking, splitting, deletion, lookups, columns.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "editor/core/test_view.h"
#include "editor/core/text_store.h"
#include "platform/exceptions.h"
#include "platform/string_table.h"

namespace quintor {
namespace {

// Attaches the single view once. Insert and Delete run Check after every edit, so a broken
// invariant fails at the step that caused it.
class StoreFixture : public ::testing::Test {
 protected:
  StoreFixture() { store.AttachView(&view); }

  // An at of -1 appends at the end. The return value is the number of bytes stored after
  // normalisation.
  int Insert(const std::string& text, int at = -1) {
    if (at < 0) at = store.TextLength();
    view.Select(at, at);
    const int n = store.InsertText(view, text.data(), static_cast<int>(text.size()));
    store.Check();
    return n;
  }
  void Delete(int a, int b) {
    view.Select(a, b);
    store.DeleteRange(view);
    store.Check();
  }
  std::vector<int> SegmentLengths() const {
    std::vector<int> lengths;
    for (TLineNode* s = store.FirstSegment(); s != nullptr; s = s->Next) lengths.push_back(s->Length());
    return lengths;
  }
  std::vector<bool> Continuations() const {
    std::vector<bool> flags;
    for (TLineNode* s = store.FirstSegment(); s != nullptr; s = s->Next)
      flags.push_back((s->LineFlags & lfContinuation) != 0);
    return flags;
  }

  TTextStore store;
  test::TTestView view;
};

// An empty store reports LongestLine 1, while a store emptied by deletion reports 0 (see
// DeletingEverythingEmptiesTheStore).
TEST_F(StoreFixture, EmptyStoreAnswersQueriesWithNothing) {
  EXPECT_EQ(store.LineCount(), 0);
  EXPECT_EQ(store.TextLength(), 0);
  EXPECT_EQ(store.LongestLine(), 1);
  EXPECT_EQ(store.LineFromOffset(view, 0).Segment, nullptr);
  EXPECT_EQ(store.LineByIndex(3).Segment, nullptr);
  EXPECT_EQ(store.ColumnOfOffset(5), 0);
  EXPECT_EQ(store.LineLength(0), 0);
  // Inserting nothing, and deleting from an empty store, send no change notification.
  EXPECT_EQ(Insert(""), 0);
  EXPECT_TRUE(view.Changes.empty());
  Delete(0, 10);  // nothing to delete
  EXPECT_TRUE(view.Changes.empty());
  store.Check();
}

struct NormalizeCase {
  const char* name;
  std::string input;
  std::string stored;
  int segments;
};

class Normalization : public StoreFixture, public ::testing::WithParamInterface<NormalizeCase> {};

// The returned count equals the stored length. The segment counts show that a final CR opens no
// empty segment: "\r\r" is 2 segments, and "a\rb\rc\rd" is 4.
TEST_P(Normalization, StoresNormalisedText) {
  const NormalizeCase& c = GetParam();
  EXPECT_EQ(Insert(c.input), static_cast<int>(c.stored.size()));
  EXPECT_EQ(store.GetText(), c.stored);
  EXPECT_EQ(store.LineCount(), c.segments);
}

// In MixedLineEnds, "\r\n", "\n" and "\n\r" each become one CR. In LFLFCR, the second LF pairs
// with the CR. NUL becomes '.' in every position.
INSTANTIATE_TEST_SUITE_P(
    Cases, Normalization,
    ::testing::Values(NormalizeCase{"MixedLineEnds", "a\r\nb\nc\n\rd", "a\rb\rc\rd", 4},
                      NormalizeCase{"LoneCRs", "a\r\rb", "a\r\rb", 3},
                      NormalizeCase{"CRLFCRLF", "\r\n\r\n", "\r\r", 2},
                      NormalizeCase{"LFLFCR", "\n\n\r", "\r\r", 2},
                      NormalizeCase{"ControlBytes", std::string("a\x01\x1f\x0b\x0c", 5), "a....", 1},
                      NormalizeCase{"NulInsideText", std::string("a\0b\0", 4), "a.b.", 1},
                      NormalizeCase{"NulAsLastByte", std::string("ab\0", 3), "ab.", 1},
                      NormalizeCase{"SingleNul", std::string("\0", 1), ".", 1},
                      NormalizeCase{"SingleLF", "\n", "\r", 1},
                      NormalizeCase{"SingleControl", "\x02", ".", 1},
                      NormalizeCase{"HighBytesKept", "\xa0\xff\x80", "\xa0\xff\x80", 1},
                      NormalizeCase{"TabKept", "\tx", "\tx", 1}),
    [](const ::testing::TestParamInfo<NormalizeCase>& info) { return info.param.name; });

// Inserting a TAB into a line without one must set HasTab on that segment.
TEST_F(StoreFixture, TabSetsHasTabAndFastPathKeepsIt) {
  Insert("ab\rcd");
  EXPECT_FALSE(store.FirstSegment()->HasTab());
  Insert("\t", 1);
  EXPECT_TRUE(store.FirstSegment()->HasTab());
  EXPECT_EQ(store.GetText(), "a\tb\rcd");
}

// A line-end pair placed so that it straddles the 8192-byte chunk boundary (or sits just before it).
struct BoundaryCase {
  const char* name;
  int pairAt;  // index of the pair's first byte
  std::string pair;
};

class ChunkBoundary : public StoreFixture, public ::testing::WithParamInterface<BoundaryCase> {};

// The text is pairAt x's, then the pair, then 100 y's. Because the pair stores as one CR, the
// stored length is pairAt + 101. In CRLFAcross, for example, the CR is byte 8191, the last of the
// first chunk, and the LF is byte 8192.
TEST_P(ChunkBoundary, PairIsOneLineBreak) {
  const BoundaryCase& c = GetParam();
  std::string text(static_cast<std::size_t>(c.pairAt), 'x');
  text += c.pair;
  text += std::string(100, 'y');
  const int stored = Insert(text);
  EXPECT_EQ(stored, c.pairAt + 1 + 100);
  const std::string expected = std::string(static_cast<std::size_t>(c.pairAt), 'x') + "\r" + std::string(100, 'y');
  EXPECT_EQ(store.GetText(), expected);
  int breaks = 0;
  for (TLineNode* s = store.FirstSegment(); s != nullptr; s = s->Next) breaks += s->EndsWithCR() ? 1 : 0;
  EXPECT_EQ(breaks, 1);
  // Every chunk was reported; together they cover the text exactly.
  int covered = 0;
  // The per-chunk change reports must be contiguous from offset 0 and sum to the stored length.
  for (auto [start, extent] : view.Changes) {
    EXPECT_EQ(start, covered);
    covered += extent;
  }
  EXPECT_EQ(covered, stored);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChunkBoundary,
                         ::testing::Values(BoundaryCase{"CRLFAcross", 8191, "\r\n"},
                                           BoundaryCase{"LFCRAcross", 8191, "\n\r"},
                                           BoundaryCase{"CRLFBefore", 8190, "\r\n"},
                                           BoundaryCase{"LFCRBefore", 8190, "\n\r"},
                                           BoundaryCase{"CRLFAfter", 8192, "\r\n"},
                                           BoundaryCase{"LFCRAfter", 8192, "\n\r"},
                                           BoundaryCase{"CRLFSecondChunk", 2 * 8192 - 1, "\r\n"},
                                           BoundaryCase{"LFCRSecondChunk", 2 * 8192 - 1, "\n\r"}),
                         [](const ::testing::TestParamInfo<BoundaryCase>& info) { return info.param.name; });

// Two CRs split by the boundary stay two breaks, so the last segment is the second CR alone.
TEST_F(StoreFixture, TwoCRsAtTheBoundaryAreTwoBreaks) {
  std::string text(8191, 'x');
  text += "\r\r";
  Insert(text);
  EXPECT_EQ(store.TextLength(), 8193);
  EXPECT_EQ(store.GetText(), std::string(8191, 'x') + "\r\r");
  EXPECT_EQ(store.LastSegment()->Length(), 1);
}

// 5000 bytes cut into 2047 + 2047 + 906. LongestLine reports the longest segment, not the
// 5000-byte logical line.
TEST_F(StoreFixture, LongLineIsCutIntoMaximalSegments) {
  Insert(std::string(5000, 'a'));
  EXPECT_EQ(SegmentLengths(), (std::vector<int>{2047, 2047, 906}));
  EXPECT_EQ(Continuations(), (std::vector<bool>{false, true, true}));
  EXPECT_EQ(store.LongestLine(), 2047);
}

TEST_F(StoreFixture, TenMegabytesWithoutLineBreak) {
  const std::string text(10 * 1024 * 1024, 'q');
  Insert(text);
  EXPECT_EQ(store.TextLength(), static_cast<int>(text.size()));
  // One line of 10,485,760 bytes needs ceil(n / 2047) segments, computed as (n + 2046) / 2047.
  EXPECT_EQ(store.LineCount(), (static_cast<int>(text.size()) + 2046) / 2047);
  Delete(0, store.TextLength());
  EXPECT_EQ(store.LineCount(), 0);
}

// Clearing LineState and FirstChangedLine and filling style bytes mimics a highlighted line.
// Inserting X at offset 5 (inside "def\r", which starts at 4) must then drop the style bytes, set
// lsRepaint and lsRestyle, point FirstChangedLine at that segment and leave the caret at 6.
TEST_F(StoreFixture, TypingInsideALineChangesOnlyThatSegment) {
  Insert("abc\rdef\r");
  TLineNode* second = store.FirstSegment()->Next;
  second->LineState = 0;
  view.State.FirstChangedLine = nullptr;  // as after highlighting
  std::memset(second->EnsureStyleBytes(), 7, 4);
  Insert("X", 5);
  second = store.FirstSegment()->Next;
  EXPECT_EQ(store.LineCount(), 2);
  EXPECT_EQ(std::string(second->Text()), "dXef\r");
  EXPECT_EQ(second->StyleBytes(), nullptr);
  EXPECT_EQ(second->LineState & (lsRepaint | lsRestyle), lsRepaint | lsRestyle);
  EXPECT_EQ(view.State.FirstChangedLine, second);
  EXPECT_EQ(view.State.SelCaret, 6);
}

TEST_F(StoreFixture, TypingAtTheEndOfTheLastLineTakesTheGeneralPath) {
  Insert("ab");
  Insert("c");
  EXPECT_EQ(store.GetText(), "abc");
  Insert("\r");
  Insert("d");
  EXPECT_EQ(store.GetText(), "abc\rd");
  EXPECT_EQ(store.LineCount(), 2);
}

// 1500 single-byte inserts at offset 2 grow the first line far beyond its first size, and the text
// must stay exact throughout.
TEST_F(StoreFixture, RepeatedTypingInOneLineGrowsItInPlaceOrMovesIt) {
  Insert("start\rend");
  for (int i = 0; i < 1500; ++i) Insert("z", 2);
  EXPECT_EQ(store.GetText(), "st" + std::string(1500, 'z') + "art\rend");
}

// The first segment carries bookmark flags, MarkBits, a line track and paint arguments. After the
// deletion joins three lines, the joined segment keeps them all, and the track points back at it.
// The change is reported as (6, -18), a negative extent of the 18 deleted bytes, and the deletion
// as (6, 24).
TEST_F(StoreFixture, DeletionAcrossThreeLinesKeepsTheFirstSegmentsValues) {
  Insert("first line\rsecond\rthird line\rlast");
  TLineNode* first = store.FirstSegment();
  first->LineFlags |= 0x0005;  // bookmarks 0 and 2
  first->MarkBits = 0x1234;
  auto track = std::make_unique<TLineTrack>();
  TLineTrack* trackPtr = track.get();
  store.AttachLineTrack(first, std::move(track));
  store.SetPaintArgs(first, 11, 22);
  Delete(6, 24);  // "line\rsecond\rthird " -> "first line\rlast"
  EXPECT_EQ(store.GetText(), "first line\rlast");
  TLineNode* joined = store.FirstSegment();
  EXPECT_EQ(std::string(joined->Text()), "first line\r");
  EXPECT_EQ(joined->LineFlags & lfBookmarkMask, 0x0005);
  EXPECT_EQ(joined->MarkBits, 0x1234);
  EXPECT_EQ(store.LineTrack(joined), trackPtr);
  EXPECT_EQ(trackPtr->Segment(), joined);
  EXPECT_EQ(store.PaintArg1(joined), 11);
  EXPECT_EQ(store.PaintArg2(joined), 22);
  EXPECT_EQ(view.Changes.back(), std::make_pair(6, -18));
  EXPECT_EQ(view.Deleting.back(), std::make_pair(6, 24));
}

TEST_F(StoreFixture, DeletingEverythingEmptiesTheStore) {
  Insert("abc\rdef");
  store.BookmarkColumns[3] = 5;
  // The selection is reversed, and the whole text still goes. Bookmark columns reset, StoreEmptied
  // fires once, and the change is reported as (0, 0).
  view.Select(7, 0);
  store.DeleteRange(view);
  store.Check();
  EXPECT_EQ(store.LineCount(), 0);
  EXPECT_EQ(store.TextLength(), 0);
  EXPECT_EQ(store.LongestLine(), 0);
  EXPECT_EQ(store.BookmarkColumns[3], 0);
  EXPECT_EQ(view.Emptied, 1);
  EXPECT_EQ(view.Changes.back(), std::make_pair(0, 0));
  EXPECT_EQ(view.State.SelCaret, 0);
  EXPECT_EQ(view.State.SelAnchor, 0);
}

TEST_F(StoreFixture, DeletingTheLastLinesLeavesTheEarlierOnes) {
  Insert("abc\rdef\rghi");
  Delete(4, 11);
  EXPECT_EQ(store.GetText(), "abc\r");
  EXPECT_EQ(store.LineCount(), 1);
}

// Line lengths include the CR, so the 300 l's measure 301 and "mid line\r" measures 9. After the
// longest line is deleted, the maximum must be recomputed, not kept.
TEST_F(StoreFixture, LongestLineIsExactAfterDeletingTheLongestLine) {
  Insert("short\r" + std::string(300, 'l') + "\rmid line\r");
  EXPECT_EQ(store.LongestLine(), 301);
  Delete(6, 6 + 301);
  EXPECT_EQ(store.LongestLine(), 9);
}

// Deleting the CR joins 1500 + 1500 = 3000 bytes into one line, cut at 2047 with 953 left over.
// With 80 per segment, the same join gives (3000 + 79) / 80 = 38 segments.
TEST_F(StoreFixture, JoiningTwoLongLinesCutsAtTheWidth) {
  Insert(std::string(1500, 'a') + "\r" + std::string(1500, 'b'));
  Delete(1500, 1501);
  EXPECT_EQ(SegmentLengths(), (std::vector<int>{2047, 953}));
  EXPECT_EQ(Continuations(), (std::vector<bool>{false, true}));

  TTextStore narrow;
  test::TTestView v;
  v.Wrap.WidthColumns = 81;  // an 81-column window holds 80 characters per segment
  narrow.AttachView(&v);
  const std::string text = std::string(1500, 'a') + "\r" + std::string(1500, 'b');
  narrow.InsertText(v, text.data(), static_cast<int>(text.size()));
  v.Select(1500, 1501);
  narrow.DeleteRange(v);
  narrow.Check();
  EXPECT_EQ(narrow.LineCount(), (3000 + 79) / 80);
  EXPECT_EQ(narrow.GetText(), std::string(1500, 'a') + std::string(1500, 'b'));
}

// The first segment is full at 2046 bytes plus CR, so one more byte at offset 10 forces another
// cut, and no segment may exceed 2047.
TEST_F(StoreFixture, TypingIntoAFullSegmentCutsAgain) {
  Insert(std::string(2046, 'a') + "\rnext");
  EXPECT_EQ(store.FirstSegment()->Length(), 2047);
  Insert("b", 10);
  EXPECT_EQ(store.TextLength(), 2047 + 4 + 1);
  for (TLineNode* s = store.FirstSegment(); s != nullptr; s = s->Next) EXPECT_LE(s->Length(), 2047);
}

TEST_F(StoreFixture, LineFromOffsetBoundaries) {
  Insert("ab\rcd\r");
  struct {
    int offset, line, start;
  } cases[] = {{-5, 0, 0}, {0, 0, 0}, {2, 0, 0}, {3, 1, 3}, {5, 1, 3}, {6, 2, 3}, {100, 2, 3}};
  for (auto c : cases) {
    const TLineLocation loc = store.LineFromOffset(view, c.offset);
    EXPECT_EQ(loc.Line, c.line) << "offset " << c.offset;
    EXPECT_EQ(loc.Start, c.start) << "offset " << c.offset;
  }
  EXPECT_EQ(store.ColumnOfOffset(6), 0);  // just past the final CR
  EXPECT_EQ(store.ColumnOfOffset(4), 1);
  EXPECT_EQ(store.LineLength(4), 2);
}

// Indexes clamp to the first and last line. LineStart with index 3, one past the last line, gives
// the text length 8. With -1, it gives the start of the caret's line: offset 5 for a caret at 6.
TEST_F(StoreFixture, LineByIndexClampsToBothEnds) {
  Insert("a\rbb\rccc");
  EXPECT_EQ(store.LineByIndex(-3).Line, 0);
  const TLineLocation last = store.LineByIndex(99);
  EXPECT_EQ(last.Line, 2);
  EXPECT_EQ(last.Start, 5);
  EXPECT_EQ(std::string(last.Segment->Text()), "ccc");
  EXPECT_EQ(store.LineStart(view, 1), 2);
  EXPECT_EQ(store.LineStart(view, 3), 8);
  view.Select(6, 6);
  EXPECT_EQ(store.LineStart(view, -1), 5);
}

TEST_F(StoreFixture, TopLineCacheFollowsEditsBeforeIt) {
  for (int i = 0; i < 50; ++i) Insert("line " + std::to_string(i) + "\r");
  view.State.TopLine = 20;
  store.InvalidateTopLineCache();
  store.LineFromOffset(view, 0);
  EXPECT_EQ(view.State.TopLineOffset, store.LineByIndex(20).Start);
  Insert("more\rtext\r", 3);  // before the top line
  store.LineFromOffset(view, 0);
  store.Check();
  EXPECT_EQ(view.State.TopLineOffset, store.LineByIndex(20).Start);
  view.State.TopLine = 1000;  // clamped when rebuilt
  store.InvalidateTopLineCache();
  store.LineFromOffset(view, 0);
  EXPECT_EQ(view.State.TopLine, store.LineCount() - 1);
}

// Attaching the same view twice keeps it once. The delete removes the segment that the other view
// remembers, and Check must still pass, so that remembered pointer cannot be left dangling.
TEST_F(StoreFixture, SecondViewsRememberedLineSurvivesEdits) {
  test::TTestView other;
  store.AttachView(&other);
  store.AttachView(&other);  // attached once only
  EXPECT_EQ(store.Views().size(), 2u);
  Insert("one\rtwo\rthree");
  other.State.FirstChangedLine = store.LineByIndex(1).Segment;
  Delete(2, 9);
  EXPECT_NO_THROW(store.Check());
  Insert("\rnew\r", 1);
  EXPECT_NO_THROW(store.Check());
  store.DetachView(&other);
}

TEST(TabStops, NextTabStopUsesTableThenDefault) {
  TTabStops tabs;
  // Past the last stop, tab stops fall on multiples of the default, so column 12 goes to 16.
  tabs.SetColumnsText("5 11");  // 0-based stops 4 and 10
  tabs.SetTabDefault(8);
  EXPECT_EQ(tabs.NextTabStop(0), 4);
  EXPECT_EQ(tabs.NextTabStop(5), 10);
  EXPECT_EQ(tabs.NextTabStop(12), 16);
  EXPECT_EQ(tabs.ColumnsText(), "5 11");
}

TEST(TabStops, ColumnTextErrorsKeepTheOldTable) {
  struct {
    const char* text;
    int id;
  } cases[] = {{"2 2", 4206}, {"5 3", 4206}, {"1", 4207}, {"x", 4205}, {"3 ;x", 4205}};
  // Each rejected text throws ECodeMemo with the resource message for its id, and the table stays
  // "9".
  for (auto c : cases) {
    TTabStops tabs;
    tabs.SetColumnsText("9");
    try {
      tabs.SetColumnsText(c.text);
      ADD_FAILURE() << c.text << " was accepted";
    } catch (const ECodeMemo& e) {
      EXPECT_EQ(std::string(e.what()), Exception::Res(c.id)) << c.text;
    }
    EXPECT_EQ(tabs.ColumnsText(), "9");
  }
  std::string many;
  for (int i = 2; i <= 34; ++i) many += std::to_string(i) + " ";
  TTabStops tabs;
  try {
    // The stop list runs 2 to 34, which is 33 stops; the message ends with the limit of 32.
    tabs.SetColumnsText(many);
    ADD_FAILURE() << "33 stops accepted";
  } catch (const ECodeMemo& e) {
    EXPECT_EQ(std::string(e.what()), std::string(LoadStr(4208)) + "32");
  }
  // Semicolons and repeated blanks are accepted as separators, and ColumnsText writes them back
  // with single spaces.
  tabs.SetColumnsText("2;3  4");
  EXPECT_EQ(tabs.ColumnsText(), "2 3 4");
  EXPECT_THROW(tabs.SetTabDefault(0), ECodeMemo);
  EXPECT_EQ(tabs.TabDefault(), 4);
  // A width no segment can show is refused as well, so blank filling can never run away.
  try {
    tabs.SetTabDefault(1 << 30);
    ADD_FAILURE() << "huge tab width accepted";
  } catch (const ECodeMemo& e) {
    EXPECT_EQ(std::string(e.what()), "Range error, value outwith 1 .. 2047");
  }
  // 2047 is accepted, so from column 5 the next stop is 2047.
  tabs.SetTabDefault(2047);
  EXPECT_EQ(tabs.NextTabStop(5), 2047);
}

TEST_F(StoreFixture, DisplayColumnsExpandTabs) {
  view.Tabs.SetTabDefault(4);
  Insert("a\tbc\tx\rplain\r");
  const TLineNode* tabbed = store.FirstSegment();
  const TLineNode* plain = tabbed->Next;
  struct {
    int index, column;
  } cases[] = {{0, 0}, {1, 1}, {2, 4}, {4, 6}, {5, 8}, {6, 9}, {7, 9}, {50, 9}};
  // With tabs every 4 in "a\tbc\tx\r", the TAB at index 1 spans columns 1 to 3, so b is at column
  // 4. The second TAB at index 4 starts at column 6, so x is at 8 and the CR at 9. Indexes past
  // the CR stay at 9.
  for (auto c : cases) EXPECT_EQ(TTextStore::DisplayColumn(c.index, tabbed, view.Tabs), c.column) << c.index;
  EXPECT_EQ(TTextStore::CharIndexAtColumn(4, tabbed, view.Tabs), 2);
  EXPECT_EQ(TTextStore::CharIndexAtColumn(3, tabbed, view.Tabs), 2);  // inside the TAB: after it
  EXPECT_EQ(TTextStore::CharIndexAtColumn(99, tabbed, view.Tabs), 6);  // the line end
  EXPECT_EQ(TTextStore::DisplayColumn(3, plain, view.Tabs), 3);
  EXPECT_EQ(TTextStore::DisplayColumn(6, plain, view.Tabs), 6);  // last segment: no successor
  EXPECT_EQ(TTextStore::CharIndexAtColumn(40, plain, view.Tabs), 5);
}

TEST(WordBreak, DefaultProcedure) {
  const char* text = "ab  cd\xa0" "ef";
  const int r = 9;
  // With a length of 9, 0xA0 counts as a delimiter (index 6 gives 1), while 'a' at index 0 does
  // not. An unrecognised code such as 7 returns 0.
  EXPECT_EQ(DefaultWordBreak(text, 2, kWbLeft, r), 4);   // on blanks: after them
  EXPECT_EQ(DefaultWordBreak(text, 5, kWbLeft, r), 4);   // inside a word: its start
  EXPECT_EQ(DefaultWordBreak(text, 1, kWbLeft, r), 1);   // no delimiter before: cut
  EXPECT_EQ(DefaultWordBreak(text, 0, kWbRight, r), 4);
  EXPECT_EQ(DefaultWordBreak(text, 6, kWbIsDelimiter, r), 1);
  EXPECT_EQ(DefaultWordBreak(text, 0, kWbIsDelimiter, r), 0);
  EXPECT_EQ(DefaultWordBreak(text, 0, 7, r), 0);
}

class WrapFixture : public StoreFixture {
 protected:
  WrapFixture() {
    view.Wrap.WordWrap = true;
    view.Wrap.WidthColumns = 20;
  }
};

// The blank that ends a wrapped segment stays on it, so the first segment is 20 bytes. The 49
// bytes split into 20 + 20 + 9.
TEST_F(WrapFixture, WordsWrapAtTheWidthWithTrailingBlanks) {
  Insert("aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj");
  EXPECT_EQ(SegmentLengths(), (std::vector<int>{20, 20, 9}));
  EXPECT_EQ(Continuations(), (std::vector<bool>{false, true, true}));
  EXPECT_EQ(std::string(store.FirstSegment()->Text()), "aaaa bbbb cccc dddd ");
}

// A word wider than the window is cut at 19 characters, one less than the width: 30 = 19 + 11.
TEST_F(WrapFixture, ALongWordIsCutBeforeTheWidth) {
  Insert(std::string(30, 'w'));
  EXPECT_EQ(SegmentLengths(), (std::vector<int>{19, 11}));
}

// With WrapOverride, the line that begins with '>' stays one segment of 102 bytes (101 characters
// plus CR), while the next line still wraps as 19 + 11.
TEST_F(WrapFixture, OverrideCharacterKeepsALineWhole) {
  view.Wrap.WrapOverride = true;
  Insert(">" + std::string(100, 'x') + "\r" + std::string(30, 'y'));
  EXPECT_EQ(SegmentLengths(), (std::vector<int>{102, 19, 11}));
}

TEST_F(WrapFixture, UnwrappingRestoresOneSegmentPerLine) {
  Insert("aaaa bbbb cccc dddd eeee ffff\rshort\r" + std::string(50, 'z'));
  const std::string before = store.GetText();
  EXPECT_GT(store.LineCount(), 3);
  view.Wrap.WordWrap = false;
  // Reflow with -1, -1 here re-cuts the whole text with wrap off. This must give back one segment
  // per logical line with the same bytes.
  store.Reflow(view, -1, -1);
  store.Check();
  EXPECT_EQ(store.LineCount(), 3);
  EXPECT_EQ(store.GetText(), before);
}

TEST_F(StoreFixture, SideDataFollowsASegmentThatMoves) {
  Insert("ab\rcd");
  TLineNode* first = store.FirstSegment();
  store.SetPaintArgs(first, 3, 4);
  // 200 inserts at offset 1 make the first segment outgrow its block. The paint arguments must
  // still be found for the moved segment.
  for (int i = 0; i < 200; ++i) Insert("q", 1);  // the segment outgrows its block and moves
  EXPECT_EQ(store.PaintArg1(store.FirstSegment()), 3);
  EXPECT_EQ(store.PaintArg2(store.FirstSegment()), 4);
  Delete(0, 3);  // the segment is freed; its values go with the joint
  EXPECT_EQ(store.PaintArg1(store.FirstSegment()), 3);
}

}  // namespace
}  // namespace quintor
