// The control's window procedure: the edit-box messages, the control's own messages, and what the
// change notification does around them.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "editor/core/memo_fixture.h"
#include "lang/code_memo_parser.h"
#include "platform/messages.h"
#include "platform/virtual_keys.h"

namespace quintor {
namespace {

// Packs a pointer into the LPARAM of messages that carry one.
template <class T>
LPARAM Ptr(T* pointer) {
  return reinterpret_cast<LPARAM>(pointer);
}
// Goes through intptr_t so that negative values such as -1 sign-extend into WPARAM; "caret line"
// queries depend on that.
WPARAM W(int value) { return static_cast<WPARAM>(static_cast<std::intptr_t>(value)); }

// Messages go through Perform, as the window procedure would get them. CountChanges must run
// before the changes counter means anything.
class MessagesTest : public test::MemoTest {
 protected:
  LRESULT Send(UINT msg, WPARAM w = 0, LPARAM l = 0) { return memo.Perform(msg, w, l); }
  int Segments() { return memo.Store().LineCount(); }
  int changes = 0;
  void CountChanges() {
    memo.OnChange = [this](TCustomCodeMemo&) { ++changes; };
  }
};

// ---------------------------------------------------------------------------------------------
// Lines and offsets

struct LineQuery {
  const char* name;
  const char* text;
  UINT msg;
  int wParam;
  int caret;
  LRESULT expected;
};

// One table row per query: load the text, place the caret, and compare the answer.
class LineQueryTest : public MessagesTest, public ::testing::WithParamInterface<LineQuery> {};

TEST_P(LineQueryTest, Answers) {
  const LineQuery& q = GetParam();
  Load(q.text);
  Caret(q.caret);
  EXPECT_EQ(Send(q.msg, W(q.wParam)), q.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LineQueryTest,
    ::testing::Values(
        LineQuery{"CountOfEmptyTextIsOne", "", EM_GETLINECOUNT, 0, 0, 1},
        LineQuery{"CountOfThreeLines", "ab\rcd\ref", EM_GETLINECOUNT, 0, 0, 3},
        LineQuery{"CountAfterFinalBreak", "ab\rcd\r", EM_GETLINECOUNT, 0, 0, 2},
        LineQuery{"IndexOfSecondLine", "ab\rcd\ref", EM_LINEINDEX, 1, 0, 3},
        LineQuery{"IndexPastTheEndIsTextLength", "ab\rcd\ref", EM_LINEINDEX, 5, 0, 8},
        LineQuery{"IndexOfCaretLine", "ab\rcd\ref", EM_LINEINDEX, -1, 7, 6},
        LineQuery{"LengthExcludesTheBreak", "ab\rcdef\rg", EM_LINELENGTH, 4, 0, 4},
        LineQuery{"LengthAtTheBreakItself", "ab\rcdef\rg", EM_LINELENGTH, 2, 0, 2},
        LineQuery{"LengthOfLastLine", "ab\rcdef\rg", EM_LINELENGTH, 8, 0, 1},
        LineQuery{"LengthOnEmptyText", "", EM_LINELENGTH, 0, 0, 0},
        LineQuery{"LineOfOffset", "ab\rcd\ref", EM_LINEFROMCHAR, 4, 0, 1},
        LineQuery{"LineOfCaret", "ab\rcd\ref", EM_LINEFROMCHAR, -1, 7, 2},
        LineQuery{"LineAfterFinalBreak", "ab\rcd\r", EM_LINEFROMCHAR, 6, 0, 2}),
    [](const ::testing::TestParamInfo<LineQuery>& info) { return std::string(info.param.name); });

// The capacity sits in the buffer's first two bytes, as EM_GETLINE expects. The copy stops at the
// capacity and adds neither a NUL nor the break. Lines past the text and -1 copy nothing.
TEST_F(MessagesTest, GetLineCopiesUpToTheCapacityWithoutNul) {
  Load("hello\rworld\r");
  struct Case {
    int line;
    std::uint16_t capacity;
    int expected;
    const char* text;
  };
  for (const Case& c : {Case{0, 3, 3, "hel"}, Case{0, 100, 5, "hello"}, Case{1, 5, 5, "world"}, Case{0, 0, 0, ""},
                        Case{2, 100, 0, ""}, Case{9, 100, 0, ""}, Case{-1, 100, 0, ""}}) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << " capacity " << c.capacity);
    std::array<char, 16> buffer;
    buffer.fill('#');
    // Writes the 16-bit capacity over the first two '#' bytes.
    std::memcpy(buffer.data(), &c.capacity, sizeof c.capacity);
    const LRESULT count = Send(EM_GETLINE, W(c.line), Ptr(buffer.data()));
    EXPECT_EQ(count, c.expected);
    EXPECT_EQ(std::string(buffer.data(), static_cast<std::size_t>(count)), c.text);
    // When nothing is copied, the first byte is set to NUL. Otherwise the byte after the text
    // keeps its '#'.
    if (count < 1) EXPECT_EQ(buffer[0], '\0');
    else EXPECT_EQ(buffer[static_cast<std::size_t>(count)], '#');  // no NUL, no line end
  }
}

// ---------------------------------------------------------------------------------------------
// Window text

TEST_F(MessagesTest, GetTextCopiesWhatFitsAndANul) {
  // Size 6 copies 5 characters and a NUL at index 5, and index 6 is untouched.
  Load("abcdefgh");
  std::array<char, 8> buffer;
  buffer.fill('#');
  EXPECT_EQ(Send(WM_GETTEXT, 6, Ptr(buffer.data())), 5);
  EXPECT_STREQ(buffer.data(), "abcde");
  EXPECT_EQ(buffer[6], '#');

  buffer.fill('#');
  // Size 1 leaves room only for the NUL, so the answer is 0 with buffer[0] cleared. A null buffer
  // also answers 0.
  EXPECT_EQ(Send(WM_GETTEXT, 0, Ptr(buffer.data())), 0);  // size 0: nothing, not even a NUL
  EXPECT_EQ(buffer[0], '#');
  EXPECT_EQ(Send(WM_GETTEXT, 6, 0), 0);
  EXPECT_EQ(Send(WM_GETTEXT, 1, Ptr(buffer.data())), 0);
  EXPECT_EQ(buffer[0], '\0');
}

// Under CRLF style "a\rb" reports 4 characters as "a\r\nb". Under LF style it reports 3, the
// stored CR. Reading the text leaves the selection alone.
TEST_F(MessagesTest, WindowTextFollowsTheLineEndStyleAndKeepsTheSelection) {
  Load("a\rb");
  memo.SetSelection(1, 2);
  struct Case {
    TLineEndStyle style;
    LRESULT length;
    const char* text;
  };
  for (const Case& c : {Case{lsCRLF, 4, "a\r\nb"}, Case{lsLF, 3, "a\rb"}}) {
    memo.SetSelLineStyle(c.style);
    EXPECT_EQ(Send(WM_GETTEXTLENGTH), c.length);
    std::array<char, 16> buffer{};
    EXPECT_EQ(Send(WM_GETTEXT, buffer.size(), Ptr(buffer.data())), c.length);
    EXPECT_STREQ(buffer.data(), c.text);
  }
  EXPECT_EQ(memo.SelAnchor(), 1);
  EXPECT_EQ(memo.SelCaret(), 2);
  Load("");
  EXPECT_EQ(Send(WM_GETTEXTLENGTH), 0);
}

// Returns 1 and normalises the line ends, clearing both history and modified. A null text empties
// the control rather than storing a byte for it.
TEST_F(MessagesTest, SetTextReplacesEverythingAndNoTextEmpties) {
  Load("old text");
  Type("x");
  const char text[] = "one\r\ntwo\nthree";
  EXPECT_EQ(Send(WM_SETTEXT, 0, Ptr(text)), 1);
  EXPECT_EQ(memo.Text(), "one\rtwo\rthree");
  EXPECT_FALSE(memo.CanUndo());
  EXPECT_FALSE(memo.Modified());
  Send(WM_SETTEXT, 0, 0);
  EXPECT_EQ(memo.Text(), "");  // not a '.' for a NUL byte
  EXPECT_EQ(memo.Store().TextLength(), 0);
  memo.CheckInvariants();
}

// ---------------------------------------------------------------------------------------------
// Selection

TEST_F(MessagesTest, SetSelAndGetSel) {
  // Caret -1 selects to the end (20), and 1000 clamps to 20. An anchor after the caret is kept as
  // given: (7, 2) stays (7, 2).
  Load("0123456789abcdefghij");
  struct Case {
    int anchor;
    int caret;
    int wantAnchor;
    int wantCaret;
  };
  for (const Case& c : {Case{0, -1, 0, 20}, Case{7, 2, 7, 2}, Case{5, 1000, 5, 20}, Case{3, 3, 3, 3}}) {
    Send(EM_SETSEL, W(c.anchor), c.caret);
    int anchor = -9;
    int caret = -9;
    Send(EM_GETSEL, reinterpret_cast<WPARAM>(&anchor), Ptr(&caret));
    EXPECT_EQ(anchor, c.wantAnchor) << c.anchor << "," << c.caret;
    EXPECT_EQ(caret, c.wantCaret) << c.anchor << "," << c.caret;
  }
  int caret = -9;
  // A null WPARAM skips the anchor, and only the caret is written.
  Send(EM_GETSEL, 0, Ptr(&caret));  // a missing place is skipped
  EXPECT_EQ(caret, 3);
}

// The pair is {anchor, caret} in both directions. {-1, 0} selects everything, 0..7, and a null
// pair returns 0 and changes nothing.
TEST_F(MessagesTest, SelectionMessageGetsAndSetsBothEnds) {
  Load("abc\rdef");
  int pair[2] = {6, 1};
  Send(SMM_SELECTION, smmSet, Ptr(pair));
  int got[2] = {0, 0};
  Send(SMM_SELECTION, 0, Ptr(got));
  EXPECT_EQ(got[0], 6);
  EXPECT_EQ(got[1], 1);
  int all[2] = {-1, 0};
  Send(SMM_SELECTION, smmSet, Ptr(all));
  EXPECT_EQ(memo.SelStart(), 0);
  EXPECT_EQ(memo.SelEnd(), 7);
  EXPECT_EQ(Send(SMM_SELECTION, smmSet, 0), 0);  // no pair: nothing happens
}

// ---------------------------------------------------------------------------------------------
// Points

TEST_F(MessagesTest, CharFromPosIsMinusOneOutsideTheTextArea) {
  // Cells are 8 by 17 pixels. Points outside the client (x 641, y 171) or in the gutter answer -1.
  // left + 9 is column 9 / 8 = 1 of row 0, offset 1. (left + 1, 17) is row 1, offset 4. A point
  // below the text answers its length, 7.
  Load("abc\rdef");
  const int left = memo.TextLeft();
  struct Case {
    TPoint point;
    LRESULT expected;
  };
  for (const Case& c : {Case{{641, 0}, -1}, Case{{left - 1, 0}, -1}, Case{{0, 5}, -1}, Case{{left + 4, 171}, -1},
                        Case{{left + 8 + 1, 0}, 1}, Case{{left + 1, 17}, 4}, Case{{640, 170}, 7}}) {
    TPoint p = c.point;
    EXPECT_EQ(Send(EM_CHARFROMPOS, 0, Ptr(&p)), c.expected) << p.x << "," << p.y;
  }
  EXPECT_EQ(Send(EM_CHARFROMPOS, 0, 0), -1);
}

// Offset 5 is column 1 of row 1, so the point is (left + 8, 17).
TEST_F(MessagesTest, PosFromCharWritesThePoint) {
  Load("abc\rdef");
  TPoint p{-5, -5};
  Send(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&p), 5);
  EXPECT_EQ(p, (TPoint{memo.TextLeft() + 8, 17}));
  // A null WPARAM writes nothing and answers 0.
  EXPECT_EQ(Send(EM_POSFROMCHAR, 0, 5), 0);  // no place: nothing written
}

// ---------------------------------------------------------------------------------------------
// Change notification

TEST_F(MessagesTest, LockedUpdatesHoldOnChangeUntilUnlocked) {
  // While updates are locked, "x" is inserted at 0 and then "xa" (0..2) becomes "x", giving "xbc"
  // with no OnChange. Unlocking reports once and clears the flags. Unlocking with smmNoRedraw
  // reports nothing.
  Load("abc");
  CountChanges();
  EXPECT_EQ(Send(SMM_LOCKUPDATES), 0);
  Send(SMM_LOCKUPDATES, smmSet, 1);
  EXPECT_EQ(Send(SMM_LOCKUPDATES), 1);
  const char text[] = "x";
  Send(SMM_REPLACESEL, 0, Ptr(text));
  Send(EM_SETSEL, 0, 2);
  Send(EM_REPLACESEL, 0, Ptr(text));
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(memo.Text(), "xbc");
  Send(SMM_LOCKUPDATES, smmSet, 0);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(memo.ChangeFlags(), 0u);
  Send(SMM_LOCKUPDATES, smmSet, 1);
  Send(SMM_LOCKUPDATES, smmSet | smmNoRedraw, 0);  // unlocked quietly: nothing reported yet
  EXPECT_EQ(changes, 1);
}

// With redraw off, edits and an explicit Changed collect flags without firing OnChange. Switching
// it on fires once, invalidates, and marks every segment of this short text for repaint.
TEST_F(MessagesTest, RedrawOffHoldsOnChangeAndSwitchingItOnReportsOnce) {
  Load("abc");
  CountChanges();
  Send(WM_SETREDRAW, 0);
  const char text[] = "xyz";
  Send(SMM_REPLACESEL, 0, Ptr(text));
  memo.SetSelection(1, 2);
  memo.Changed();
  EXPECT_EQ(changes, 0);
  EXPECT_NE(memo.ChangeFlags(), 0u);  // collected, not lost
  const int before = host.Invalidations;
  Send(WM_SETREDRAW, 1);
  EXPECT_EQ(changes, 1);
  EXPECT_GT(host.Invalidations, before);
  for (const TLineNode* s = memo.Store().FirstSegment(); s != nullptr; s = s->Next) EXPECT_NE(s->LineState & lsRepaint, 0u);
}

// smmNoRedraw inserts "Z" silently, and EM_REPLACESEL notifies. A null text deletes "ZZ" (0..2),
// which the undo and redo messages then reverse and repeat.
TEST_F(MessagesTest, ReplaceSelNotifiesUnlessAskedNotTo) {
  Load("abc");
  CountChanges();
  const char text[] = "Z";
  Send(SMM_REPLACESEL, smmNoRedraw, Ptr(text));
  EXPECT_EQ(memo.Text(), "Zabc");
  EXPECT_EQ(changes, 0);
  Send(EM_REPLACESEL, 0, Ptr(text));
  EXPECT_EQ(memo.Text(), "ZZabc");
  EXPECT_EQ(changes, 1);
  Send(EM_SETSEL, 0, 2);
  Send(SMM_REPLACESEL, 0, 0);  // no text: a deletion
  EXPECT_EQ(memo.Text(), "abc");
  EXPECT_TRUE(Send(EM_CANUNDO));
  Send(EM_UNDO);
  EXPECT_EQ(memo.Text(), "ZZabc");
  EXPECT_TRUE(Send(SMM_CANREDO));
  Send(SMM_REDO);
  EXPECT_EQ(memo.Text(), "abc");
}

// Setting modified to true keeps the history, while setting it to false clears both the flag and
// the undo history.
TEST_F(MessagesTest, ModifiedAndUndoBuffer) {
  Load("abc");
  EXPECT_EQ(Send(EM_GETMODIFY), 0);
  Type("x");
  EXPECT_EQ(Send(EM_GETMODIFY), 1);
  EXPECT_EQ(Send(SMM_MODIFIED), 1);
  Send(SMM_MODIFIED, smmSet, 1);  // true changes nothing
  EXPECT_TRUE(memo.CanUndo());
  Send(SMM_MODIFIED, smmSet, 0);  // false forgets the history
  EXPECT_EQ(Send(EM_GETMODIFY), 0);
  EXPECT_EQ(Send(EM_CANUNDO), 0);
  Type("y");
  Send(EM_EMPTYUNDOBUFFER);
  EXPECT_EQ(Send(EM_CANUNDO), 0);
}

// ---------------------------------------------------------------------------------------------
// Scrolling

TEST_F(MessagesTest, TopLineAndLeftColumnMessages) {
  // Sixty lines of 100 characters leave room to scroll both ways. EM_LINESCROLL 3, -2 moves the
  // left column from 7 to 10 and the top line from 12 to 10. A top line of 1000 clamps to the last
  // segment.
  std::string text;
  for (int i = 0; i < 60; ++i) text += std::string(100, 'a') + "\r";
  Load(text);
  Send(SMM_TOPLINE, smmSet, 12);
  EXPECT_EQ(Send(SMM_TOPLINE), 12);
  EXPECT_EQ(Send(EM_GETFIRSTVISIBLELINE), 12);
  Send(SMM_LEFTCOLUMN, smmSet, 7);
  EXPECT_EQ(Send(SMM_LEFTCOLUMN), 7);
  Send(EM_LINESCROLL, 3, -2);
  EXPECT_EQ(memo.LeftColumn(), 10);
  EXPECT_EQ(memo.TopLine(), 10);
  Send(SMM_TOPLINE, smmSet, 1000);
  EXPECT_EQ(memo.TopLine(), Segments() - 1);
  // The vertical bar's bottom request takes its thumb like thumb tracking.
  Send(WM_VSCROLL, MakeWParam(SB_BOTTOM, 5));
  EXPECT_EQ(memo.TopLine(), 5);
  Send(WM_HSCROLL, MakeWParam(SB_THUMBTRACK, 20));
  EXPECT_EQ(memo.LeftColumn(), 20);
}

TEST_F(MessagesTest, ScrollCaretBringsTheCaretBack) {
  std::string text;
  for (int i = 0; i < 60; ++i) text += "line\r";
  Load(text);
  Caret(memo.Store().LineByIndex(40).Start);
  Send(SMM_TOPLINE, smmSet, 0);
  EXPECT_EQ(memo.TopLine(), 0);
  Send(EM_SCROLLCARET);
  EXPECT_LE(memo.TopLine(), 40);
  EXPECT_GT(memo.TopLine() + memo.VisibleRows(), 40);
}

// The restyle marks are cleared and pending changes flushed first, so any mark seen afterwards
// comes from WM_SIZE. At 320 by 85 there are (320 - 36) / 8 = 35 columns and 85 / 17 = 5 rows. The
// narrower width makes more wrapped segments.
TEST_F(MessagesTest, SizeRecomputesTheViewAndRewrapsAtTheNewWidth) {
  Load(std::string(150, 'x') + "\rshort");
  memo.SetWordWrap(true);
  const int before = Segments();
  for (TLineNode* s = memo.Store().FirstSegment(); s != nullptr; s = s->Next) s->LineState &= ~lsRestyle;
  memo.Changed();
  host.SetClientSize(320, 85);
  Send(WM_SIZE, 0, 320 | (85 << 16));
  EXPECT_EQ(memo.VisibleColumns(), (320 - 36) / 8);
  EXPECT_EQ(memo.VisibleRows(), 85 / 17);
  EXPECT_GT(Segments(), before);
  for (const TLineNode* s = memo.Store().FirstSegment(); s != nullptr; s = s->Next) EXPECT_NE(s->LineState & lsRestyle, 0u);
  EXPECT_NE(memo.ChangeFlags() & cfView, 0u);
  memo.CheckInvariants();
}

// Repainting everything marks what is on screen, never the whole text: on a large document a resize
// or a paint must not cost a pass over every segment.
class RepaintAllTest : public MessagesTest {
 protected:
  // 200000 lines of "l\r", two bytes each, hence the reserve of twice kLines.
  static constexpr int kLines = 200000;
  void SetUp() override {
    std::string text;
    text.reserve(kLines * 2);
    for (int i = 0; i < kLines; ++i) text += "l\r";
    Load(text);
    ASSERT_EQ(Segments(), kLines);
  }
  // Clears both repaint and restyle bits, so the marks a later message sets are the only ones
  // left.
  static void ClearMarks(TTextStore& store) {
    for (TLineNode* s = store.FirstSegment(); s != nullptr; s = s->Next)
      s->LineState = static_cast<std::uint16_t>(s->LineState & ~(lsRepaint | lsRestyle));
  }
  // Indices of the segments that carry a repaint or restyle mark.
  static std::vector<int> Marked(const TTextStore& store) {
    std::vector<int> marked;
    int index = 0;
    for (const TLineNode* s = store.FirstSegment(); s != nullptr; s = s->Next, ++index)
      if ((s->LineState & (lsRepaint | lsRestyle)) != 0) marked.push_back(index);
    return marked;
  }
};

// With the top line at 120000, each message that repaints everything must request a full paint. It
// may mark only rows from the top line to at most VisibleRows + 3 below it, and must not scroll.
TEST_F(RepaintAllTest, MessagesThatRepaintEverythingMarkOnlyTheVisibleRows) {
  Send(SMM_TOPLINE, smmSet, 120000);
  ASSERT_EQ(memo.TopLine(), 120000);
  // The caret on screen, so that messages which scroll it into view leave the top line alone.
  memo.SetSelection(memo.TopLineOffset() + 4, memo.TopLineOffset() + 4, true);
  const struct {
    const char* name;
    UINT msg;
    WPARAM w;
    LPARAM l;
  } cases[] = {
      {"size", WM_SIZE, 0, 640 | (170 << 16)},
      {"paint", WM_PAINT, 0, 0},
      {"erase", WM_ERASEBKGND, 0, 0},
      {"redraw on", WM_SETREDRAW, 1, 0},
      {"showing", CM_SHOWINGCHANGED, 0, 0},
      {"enabled", CM_ENABLEDCHANGED, 0, 0},
      {"focus", WM_SETFOCUS, 0, 0},
      {"unlock", SMM_LOCKUPDATES, smmSet, 0},
      {"settings", SMM_SETTINGSCHANGED, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearMarks(memo.Store());
    (void)memo.TakeRepaintAllRequest();
    const int invalidations = host.Invalidations;
    Send(c.msg, c.w, c.l);
    // The painter is asked to draw every line it shows at its next paint...
    EXPECT_TRUE(memo.TakeRepaintAllRequest());
    // ...and of the text only rows at and just below the top line carry a mark.
    const std::vector<int> marked = Marked(memo.Store());
    ASSERT_FALSE(marked.empty());
    EXPECT_LE(marked.size(), static_cast<std::size_t>(memo.VisibleRows() + 3));
    EXPECT_EQ(memo.TopLine(), 120000);
    EXPECT_EQ(marked.front(), memo.TopLine());
    EXPECT_LT(marked.back(), memo.TopLine() + memo.VisibleRows() + 3);
    // Paint, size and erase need no invalidation, because they already come from a paint or
    // precede one.
    if (c.msg != WM_PAINT && c.msg != WM_SIZE && c.msg != WM_ERASEBKGND) {
      EXPECT_GT(host.Invalidations, invalidations);
    }
  }
}

// The changed line at 150000 lies far below the screen. Its restyle mark must survive the resize,
// which is why the count allows one more than the visible rows.
TEST_F(RepaintAllTest, RestyleKeepsTheHighlightersFirstChangedLineOutOfDate) {
  // The highlighter resumes from its first changed line only while that line is marked out of date;
  // a resize must leave the mark there even far below the screen.
  TLineNode* changed = memo.Store().LineByIndex(150000).Segment;
  ClearMarks(memo.Store());
  Send(SMM_FIRSTCHANGED, smmSet, Ptr(changed));
  Send(WM_SIZE, 0, 640 | (170 << 16));
  EXPECT_NE(changed->LineState & lsRestyle, 0u);
  const std::vector<int> marked = Marked(memo.Store());
  EXPECT_LE(marked.size(), static_cast<std::size_t>(memo.VisibleRows() + 4));
}

// A second control attaches the same store through SMM_TEXTSTORE, passing a pointer to the
// shared_ptr, and gets 1 back. Only the first rows of its own view, which starts at the top, may
// be marked.
TEST_F(RepaintAllTest, AttachingALargeSharedStoreMarksOnlyItsFirstRows) {
  THeadlessHost otherHost(640, 170);
  TCustomCodeMemo other(otherHost);
  std::shared_ptr<TTextStore> store = memo.SharedStore();
  ClearMarks(*store);
  (void)other.TakeRepaintAllRequest();
  ASSERT_EQ(other.Perform(SMM_TEXTSTORE, 1, Ptr(&store)), 1);
  EXPECT_TRUE(other.TakeRepaintAllRequest());
  const std::vector<int> marked = Marked(*store);
  ASSERT_FALSE(marked.empty());
  EXPECT_EQ(marked.front(), 0);
  EXPECT_LE(marked.back(), other.VisibleRows() + 3);
  EXPECT_GT(otherHost.Invalidations, 0);
}

// ---------------------------------------------------------------------------------------------
// Options

TEST_F(MessagesTest, OptionsMessageReflowsBothWaysWhenWordWrapChanges) {
  // Lines wider than the window: 640 pixels less gutter, margin and two scroll bars.
  std::string line;
  // Each long line is 40 × "word " = 200 characters, wider than the window, so wrapping splits it.
  for (int i = 0; i < 40; ++i) line += "word ";
  Load(line + "\r" + line + "\rshort");
  EXPECT_EQ(Segments(), 3);
  const auto options = static_cast<std::uint32_t>(Send(SMM_OPTIONS));
  EXPECT_EQ(options, kDefaultOptions);
  Send(SMM_LEFTCOLUMN, smmSet, 5);
  // Turning wrap on reflows into more segments and resets the left column to 0, because a wrapped
  // view does not scroll sideways.
  Send(SMM_OPTIONS, smmSet, static_cast<LPARAM>(options | smoWordWrap));
  EXPECT_GT(Segments(), 3);
  EXPECT_EQ(memo.LeftColumn(), 0);
  EXPECT_TRUE(memo.Settings().Has(smoWordWrap));
  memo.CheckInvariants();
  Send(SMM_OPTIONS, smmSet, static_cast<LPARAM>(options));
  EXPECT_EQ(Segments(), 3);
  // After unwrapping, the two 200-character lines give LongestLine 201 again, and the text is
  // unchanged.
  EXPECT_EQ(memo.Store().LongestLine(), 201);
  EXPECT_EQ(memo.Text(), line + "\r" + line + "\rshort");
  memo.CheckInvariants();
}

// The host's AcceptsDroppedFiles follows the smoProcessDroppedFiles bit each time the options are
// set.
TEST_F(MessagesTest, OptionsMessageFollowsDroppedFiles) {
  Send(SMM_OPTIONS, smmSet, static_cast<LPARAM>(kDefaultOptions & ~smoProcessDroppedFiles));
  EXPECT_FALSE(host.AcceptsDroppedFiles);
  Send(SMM_OPTIONS, smmSet, static_cast<LPARAM>(kDefaultOptions));
  EXPECT_TRUE(host.AcceptsDroppedFiles);
}

// ---------------------------------------------------------------------------------------------
// Style bytes

TEST_F(MessagesTest, StylesGoInAndOutPerSegmentWithClampedRanges) {
  // Style bytes run one per character, breaks included: 3 + 4 + 1 = 8. Setting them marks every
  // segment for restyling.
  Load("ab\rcde\rf");  // segments of 3, 4 and 1 characters
  const std::vector<std::uint8_t> all = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(Send(SMM_SETSTYLES, 0, Ptr(all.data())), 8);
  std::vector<std::uint8_t> out(8, 0xEE);
  EXPECT_EQ(Send(SMM_GETSTYLES, 0, Ptr(out.data())), 8);
  EXPECT_EQ(out, all);
  for (const TLineNode* s = memo.Store().FirstSegment(); s != nullptr; s = s->Next) EXPECT_NE(s->LineState & lsRestyle, 0u);

  struct Case {
    int first;
    int last;
    int count;
    std::vector<std::uint8_t> bytes;
  };
  // Ranges are segment indices, clamped. {1,99} runs to the last segment (5 bytes), and {-5,0}
  // starts at the first (3 bytes). A reversed range or one past the end gives 0.
  for (const Case& c : {Case{1, 1, 4, {4, 5, 6, 7}}, Case{1, 99, 5, {4, 5, 6, 7, 8}}, Case{-5, 0, 3, {1, 2, 3}},
                        Case{2, 1, 0, {}}, Case{7, 9, 0, {}}}) {
    int range[2] = {c.first, c.last};
    std::vector<std::uint8_t> buffer(10, 0xEE);
    EXPECT_EQ(Send(SMM_GETSTYLES, reinterpret_cast<WPARAM>(range), Ptr(buffer.data())), c.count);
    buffer.resize(static_cast<std::size_t>(c.count));
    EXPECT_EQ(buffer, c.bytes) << c.first << ".." << c.last;
  }
}

TEST_F(MessagesTest, StyleEntryPointsNeverPassTheirBuffers) {
  Load("ab\rcde\rf");
  const std::vector<std::uint8_t> values = {9, 9, 9, 8, 8};
  // Five bytes cover the first segment (3) but not the second (4): the second is left alone.
  EXPECT_EQ(memo.SetStyles(0, 2, values.data(), values.size()), 3);
  std::array<std::uint8_t, 6> out;
  out.fill(0xEE);
  // GetStyles stops at its capacity even inside a segment. Five bytes are the 3 nines and 2 zeros
  // from the unstyled second segment, and the sixth byte keeps 0xEE.
  EXPECT_EQ(memo.GetStyles(0, 2, out.data(), 5), 5);
  EXPECT_EQ(out, (std::array<std::uint8_t, 6>{9, 9, 9, 0, 0, 0xEE}));  // zeros for a segment without
  EXPECT_EQ(memo.GetStyles(0, 2, out.data(), 0), 0);
  EXPECT_EQ(memo.GetStyles(0, 2, nullptr, 10), 0);
}

// Styling segment 0 keeps FirstChangedLine. Styling the last segment clears it and invalidates the
// view.
TEST_F(MessagesTest, StylesReachingTheEndForgetTheFirstChangedLine) {
  Load("ab\rcd");
  memo.ViewState().FirstChangedLine = memo.Store().FirstSegment();
  const std::vector<std::uint8_t> values = {1, 1, 1};
  int first[2] = {0, 0};
  Send(SMM_SETSTYLES, reinterpret_cast<WPARAM>(first), Ptr(values.data()));
  EXPECT_NE(memo.ViewState().FirstChangedLine, nullptr);
  const int before = host.Invalidations;
  int last[2] = {1, 1};
  Send(SMM_SETSTYLES, reinterpret_cast<WPARAM>(last), Ptr(values.data()));
  EXPECT_EQ(memo.ViewState().FirstChangedLine, nullptr);
  EXPECT_GT(host.Invalidations, before);
}

// SMM_FIRSTCHANGED sets the line and answers 0, and asking for it also answers 0, not the pointer.
TEST_F(MessagesTest, FirstChangedLineCanBeSetButNotRead) {
  Load("ab\rcd");
  TLineNode* second = memo.Store().FirstSegment()->Next;
  EXPECT_EQ(Send(SMM_FIRSTCHANGED, smmSet, Ptr(second)), 0);
  EXPECT_EQ(memo.ViewState().FirstChangedLine, second);
  EXPECT_EQ(Send(SMM_FIRSTCHANGED), 0);
}

// ---------------------------------------------------------------------------------------------
// Text through streams and buffers

TEST_F(MessagesTest, GetTextMessageTellsTheSizeFirst) {
  // Selection 1..7 is "b\rcd\re", 6 stored characters or 8 with CR LF. A null buffer gives just
  // the size. GetTextBuf with room for 4 copies 3 characters and a NUL but still returns 8.
  Load("ab\rcd\ref");
  memo.SetSelection(1, 7);
  EXPECT_EQ(Send(SMM_GETTEXT, 1, 0), 8);  // b CR LF c d CR LF e
  EXPECT_EQ(Send(SMM_GETTEXT, 0, 0), 6);
  std::array<char, 12> buffer;
  buffer.fill('#');
  EXPECT_EQ(Send(SMM_GETTEXT, 1, Ptr(buffer.data())), 8);
  EXPECT_STREQ(buffer.data(), "b\r\ncd\r\ne");
  buffer.fill('#');
  EXPECT_EQ(memo.GetTextBuf(buffer.data(), 4, true), 8);  // the whole length, three characters copied
  EXPECT_STREQ(buffer.data(), "b\r\n");
  EXPECT_EQ(buffer[4], '#');
  memo.SetSelection(3, 3);
  // With an empty selection the answer is 0 and the buffer gets only a NUL.
  EXPECT_EQ(Send(SMM_GETTEXT, 1, Ptr(buffer.data())), 0);
  EXPECT_EQ(buffer[0], '\0');
}

TEST_F(MessagesTest, SaveStreamWritesTheSelectionInTheAskedFormat) {
  Load("ab\rcd\ref");
  memo.SetSelection(1, 7);
  struct Case {
    WPARAM format;
    const char* text;
  };
  // The selection written as CR LF, as the stored CR, or as LF. The TStream* cast makes the LPARAM
  // point at the base the handler reads.
  for (const Case& c : {Case{ssfCRLF, "b\r\ncd\r\ne"}, Case{ssfStoredCR, "b\rcd\re"}, Case{ssfLF, "b\ncd\ne"}}) {
    TMemoryStream stream;
    Send(SMM_SAVESTREAM, c.format, Ptr(static_cast<TStream*>(&stream)));
    EXPECT_EQ(std::string(static_cast<const char*>(stream.Memory()), static_cast<std::size_t>(stream.GetSize())), c.text);
  }
  // Without a stream nothing is written and the answer is 0.
  EXPECT_EQ(Send(SMM_SAVESTREAM, ssfCRLF, 0), 0);
}

// "bc" (1..3) gives way to "X\r\nY" normalised, giving "aX\rYd", and OnChange fires.
TEST_F(MessagesTest, LoadStreamInsertsAtTheSelection) {
  Load("abcd");
  CountChanges();
  memo.SetSelection(1, 3);
  const std::string inserted = "X\r\nY";
  TReadOnlyMemoryStream stream(inserted.data(), static_cast<std::int64_t>(inserted.size()));
  Send(SMM_LOADSTREAM, smmSet, Ptr(static_cast<TStream*>(&stream)));
  EXPECT_EQ(memo.Text(), "aX\rYd");
  EXPECT_GE(changes, 1);
  memo.CheckInvariants();
}

// ---------------------------------------------------------------------------------------------
// Small answers

TEST_F(MessagesTest, VersionIsTheSameTextEveryTime) {
  // Both calls must return the same pointer, so the text lives as long as the control's code and
  // is not built per call.
  const auto* first = reinterpret_cast<const char*>(Send(SMM_VERSION));
  const auto* second = reinterpret_cast<const char*>(Send(SMM_VERSION));
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first, "<TCodeMemo>:3.00.39      ");
  EXPECT_EQ(first, second);
}

TEST_F(MessagesTest, DialogCodeWantsTabsOnlyWithWantTab) {
  EXPECT_EQ(Send(WM_GETDLGCODE), 0x83);
  memo.WantTab = false;
  // Clearing WantTab drops only the 0x02 bit from the answer.
  EXPECT_EQ(Send(WM_GETDLGCODE), 0x81);
}

// Answers 1, so the background is never erased, and every segment is marked for restyling. An
// invisible control answers 0.
TEST_F(MessagesTest, EraseBackgroundRestylesAndNeverErases) {
  Load("a\rb");
  EXPECT_EQ(Send(WM_ERASEBKGND), 1);
  for (const TLineNode* s = memo.Store().FirstSegment(); s != nullptr; s = s->Next) EXPECT_NE(s->LineState & lsRestyle, 0u);
  memo.Visible = false;
  EXPECT_EQ(Send(WM_ERASEBKGND), 0);
}

// The selection 0..5 covers both lines. Indent adds two spaces to each, and unindent removes one,
// leaving the empty last line alone.
TEST_F(MessagesTest, BlockMessagesIndentAndUnindent) {
  Load("ab\rcd\r");
  memo.SetSelection(0, 5);
  Send(SMM_BLOCKINDENT, 2, 0);
  EXPECT_EQ(memo.Text(), "  ab\r  cd\r");
  Send(SMM_BLOCKUNINDENT, 1);
  EXPECT_EQ(memo.Text(), " ab\r cd\r");
}

TEST_F(MessagesTest, UnknownMessagesAnswerZero) { EXPECT_EQ(Send(0x7FFF, 1, 2), 0); }

// ---------------------------------------------------------------------------------------------
// Messages served by the clipboard, the exports and the services the control holds

class RecordingMemo : public TCustomCodeMemo {
 public:
  using TCustomCodeMemo::TCustomCodeMemo;
  // Every override records its name, so the test sees which method a message reached.
  // ClipboardHasText always answers true.
  std::vector<std::string> calls;
  bool ClipboardHasText() const override { return true; }
  void ClipboardCut() override { calls.push_back("cut"); }
  void ClipboardCopy() override { calls.push_back("copy"); }
  void ClipboardPaste() override { calls.push_back("paste"); }
  // Records the range the export was given, which for SMM_SAVESTREAM is the selection.
  void ExportRTF(TStream& /*stream*/, int start, int end) override {
    calls.push_back("rtf " + std::to_string(start) + " " + std::to_string(end));
  }
  void ExportHTML(TStream& /*stream*/, int start, int end) override {
    calls.push_back("html " + std::to_string(start) + " " + std::to_string(end));
  }
};

// Records what reaches each service and answers as a search that finds at offset 42.
class TRecordingServices : public TSearchService,
                           public TBookmarkService,
                           public TPrintService,
                           public TTemplateKeyService {
 public:
  // Keeps a reference to the caller's vector, which must outlive this object.
  explicit TRecordingServices(std::vector<std::string>& calls) : calls_(calls) {}
  LRESULT Find(TCustomCodeMemo& /*memo*/, WPARAM flags, const char* pattern) override {
    calls_.push_back("find " + std::to_string(flags) + " " + pattern);
    return 42;
  }
  void ShowFindDialog(TCustomCodeMemo& /*memo*/, WPARAM flags) override {
    calls_.push_back("dialog " + std::to_string(flags));
  }
  void ToggleBookmark(TCustomCodeMemo& /*memo*/, int index) override {
    calls_.push_back("toggle " + std::to_string(index));
  }
  void GotoBookmark(TCustomCodeMemo& /*memo*/, int index) override { calls_.push_back("goto " + std::to_string(index)); }
  void PrintSelection(TCustomCodeMemo& memo) override {
    calls_.push_back("print " + std::to_string(memo.SelStart()) + " " + std::to_string(memo.SelLength()));
  }
  // Returning true means the key was used. Delete therefore never reaches the key map while this
  // service is set.
  bool KeyDown(TCustomCodeMemo& /*memo*/, std::uint16_t& key, TShiftState /*shift*/) override {
    calls_.push_back("key " + std::to_string(key));
    return key == VK_DELETE;  // used here, so the key map's Delete never sees it
  }

 private:
  std::vector<std::string>& calls_;
};

// run drives every service path once. Without services, find answers -1, the dialog 0, and
// bookmarks, print and a bare KeyDown of 'Q' change nothing. KeyDown alone types no character.
TEST(MessagesDispatchTest, ServicesAreReachedWithTheirArgumentsAndUnsetOnesDoNothing) {
  THeadlessHost host(640, 170);
  TCustomCodeMemo memo(host);
  memo.ReplaceSel("abcdef");
  memo.SetSelection(1, 4);
  const char pattern[] = "needle";
  const auto run = [&memo, &pattern] {
    std::vector<LRESULT> results;
    results.push_back(memo.Perform(SMM_FIND, 5, reinterpret_cast<LPARAM>(pattern)));
    results.push_back(memo.Perform(SMM_FINDDIALOG, 3));
    memo.ExecuteCommand(caSETBOOKMARK0 + 4, 0, false);
    memo.ExecuteCommand(caGOTOBOOKMARK0 + 9, 0, false);
    memo.ExecuteCommand(caPRINTSEL, 0, false);
    std::uint16_t key = 'Q';
    memo.KeyDown(key, TShiftState{});
    return results;
  };

  // Unset: not found, nothing shown, and the text and selection as they were.
  EXPECT_EQ(run(), (std::vector<LRESULT>{-1, 0}));
  EXPECT_EQ(memo.Text(), "abcdef");
  EXPECT_EQ(memo.SelStart(), 1);
  EXPECT_EQ(memo.SelLength(), 3);

  std::vector<std::string> calls;
  TRecordingServices services(calls);
  memo.SetSearchService(&services);
  memo.SetBookmarkService(&services);
  memo.SetPrintService(&services);
  memo.SetTemplateKeyService(&services);
  // With services set, find answers the service's 42, and each call arrives with its arguments:
  // bookmark 4 and 9, and print with selection start 1 and length 3.
  EXPECT_EQ(run(), (std::vector<LRESULT>{42, 0}));
  std::uint16_t del = VK_DELETE;
  memo.KeyDown(del, TShiftState{});
  EXPECT_EQ(memo.Text(), "abcdef");
  EXPECT_EQ(calls, (std::vector<std::string>{"find 5 needle", "dialog 3", "toggle 4", "goto 9", "print 1 3",
                                             "key " + std::to_string('Q'), "key " + std::to_string(VK_DELETE)}));
  // Without a template service the key goes on to the key map.
  memo.SetTemplateKeyService(nullptr);
  del = VK_DELETE;
  memo.KeyDown(del, TShiftState{});
  // Without the template service, the key map's Delete removes the selection 1..4, "bcd".
  EXPECT_EQ(memo.Text(), "aef");
}

// EM_CANPASTE answers 1 for CF_TEXT or 0 and 0 for format 2. SMM_SAVESTREAM in RTF or HTML calls
// the export with the selection's start and end, 1 and 3.
TEST(MessagesDispatchTest, ClipboardAndExportMessagesAreReachedThroughTheirMethods) {
  THeadlessHost host(640, 170);
  RecordingMemo memo(host);
  EXPECT_EQ(memo.Perform(EM_CANPASTE, CF_TEXT), 1);
  EXPECT_EQ(memo.Perform(EM_CANPASTE, 0), 1);
  EXPECT_EQ(memo.Perform(EM_CANPASTE, 2), 0);
  memo.Perform(WM_CUT);
  memo.Perform(WM_COPY);
  memo.Perform(WM_PASTE);
  memo.ReplaceSel("abc");
  memo.SetSelection(1, 3);
  TMemoryStream stream;
  memo.Perform(SMM_SAVESTREAM, ssfRTF, reinterpret_cast<LPARAM>(static_cast<TStream*>(&stream)));
  memo.Perform(SMM_SAVESTREAM, ssfHTML, reinterpret_cast<LPARAM>(static_cast<TStream*>(&stream)));
  EXPECT_EQ(memo.calls, (std::vector<std::string>{"cut", "copy", "paste", "rtf 1 3", "html 1 3"}));
  TCustomCodeMemo plain(host);
  // A plain control on the headless host answers 0.
  EXPECT_EQ(plain.Perform(EM_CANPASTE, CF_TEXT), 0);  // no clipboard without a host that has one
}

// Files dropped in the client arrive with their point, while a drop outside gives (-1, -1). With
// smoProcessDroppedFiles off the handler is not called.
TEST_F(MessagesTest, DroppedFilesReachTheHandlerWithThePoint) {
  std::vector<std::string> seen;
  TPoint at;
  memo.OnFilesDropped = [&](TCustomCodeMemo&, TStrings& files, TPoint point) {
    seen.clear();
    for (int i = 0; i < files.Count(); ++i) seen.push_back(files.Get(i));
    at = point;
  };
  TDropFilesData drop;
  drop.FileNames = {"/tmp/a.html", "/tmp/b.txt"};
  drop.Point = {40, 20};
  drop.InClient = true;
  Send(WM_DROPFILES, reinterpret_cast<WPARAM>(&drop));
  EXPECT_EQ(seen, drop.FileNames);
  EXPECT_EQ(at, (TPoint{40, 20}));
  drop.InClient = false;
  Send(WM_DROPFILES, reinterpret_cast<WPARAM>(&drop));
  EXPECT_EQ(at, (TPoint{-1, -1}));
  seen.clear();
  memo.Settings().Options &= ~smoProcessDroppedFiles;
  Send(WM_DROPFILES, reinterpret_cast<WPARAM>(&drop));
  EXPECT_TRUE(seen.empty());
}

// A double-click on the gutter leaves the selection empty. In the text, x = left + 60 is column 60
// / 8 = 7 inside "beta", which selects 6..10 and records host.Ticks.
TEST_F(MessagesTest, DoubleClickRightOfTheGutterSelectsTheWord) {
  Load("alpha beta");
  Caret(7);
  host.Ticks = 1234;
  TPoint inGutter{10, 0};
  Send(WM_LBUTTONDBLCLK, 0, Ptr(&inGutter));
  EXPECT_EQ(memo.SelStart(), memo.SelEnd());
  // The message follows the press it completes, which counted the click.
  TPoint inText{memo.TextLeft() + 60, 0};
  memo.MouseDown(TCustomCodeMemo::TMouseButton::mbLeft, {}, inText.x, inText.y);
  Send(WM_LBUTTONDBLCLK, 0, Ptr(&inText));
  EXPECT_EQ(memo.SelStart(), 6);
  EXPECT_EQ(memo.SelEnd(), 10);
  EXPECT_EQ(memo.LastDoubleClick(), 1234u);
}

// ---------------------------------------------------------------------------------------------
// Re-applying the settings after another language takes over

// Colours every character 7, except z, which it colours 9 when told to.
class LetterParser : public TCustomCodeMemoParser {
 public:
  explicit LetterParser(bool zIsNine) : zIsNine_(zIsNine) {}
  // Consumes exactly one character per call, so every character gets its own style byte.
  std::uint8_t GetToken(TParserClient* /*control*/, TCustomEdStream& stream, int& length) override {
    const char c = stream.PeekChar();
    stream.Advance();
    length = 1;
    return zIsNine_ && c == 'z' ? 9 : 7;
  }
  void ResetToToken(int /*value*/) override {}
  bool ModifyProperties(const std::vector<TSM_PropPage>& /*pages*/) override { return false; }

 private:
  bool zIsNine_;
};

class LanguageMemo : public TCustomCodeMemo {
 public:
  using TCustomCodeMemo::TCustomCodeMemo;
  TCustomCodeMemoParser* Parser = nullptr;
  // The memo's active parser is whatever Parser holds at the time.
  TCustomCodeMemoParser* ActiveParserComponent() const noexcept override { return Parser; }
};

// "aaa\rbbb\rccc\rzzz" is 15 characters. The first language colours all 15 with 7, and the second
// differs only on the last line, bytes 12 to 14.
TEST(SettingsChangedTest, AnotherLanguageRescansTheWholeText) {
  THeadlessHost host(640, 170);
  LetterParser first(false);
  LetterParser second(true);
  TSM_Settings firstSettings;
  TSM_Settings secondSettings;
  LanguageMemo memo(host);
  memo.ReplaceSel("aaa\rbbb\rccc\rzzz");
  auto styles = [&memo] {
    std::vector<std::uint8_t> now(15, 0);
    memo.Perform(SMM_GETSTYLES, 0, reinterpret_cast<LPARAM>(now.data()));
    return now;
  };

  memo.Parser = &first;
  memo.UseSettings(&firstSettings);
  memo.Perform(SMM_SETTINGSCHANGED);
  EXPECT_EQ(styles(), std::vector<std::uint8_t>(15, 7));
  // The second language agrees with the first on every line but the last: a re-highlight that stops
  // at the first line that comes out as it was would never reach it.
  memo.Parser = &second;
  memo.UseSettings(&secondSettings);
  memo.Perform(SMM_SETTINGSCHANGED);
  const std::vector<std::uint8_t> now = styles();
  EXPECT_EQ(std::vector<std::uint8_t>(now.begin() + 12, now.end()), (std::vector<std::uint8_t>{9, 9, 9}));
  // Detaches the control from secondSettings before the test's settings objects are destroyed.
  memo.UseSettings(nullptr);
}

// SMM_SETTINGSCHANGED copies the settings' font name and size onto the control, fires OnChange and
// leaves no flags pending.
TEST_F(MessagesTest, SettingsChangedTakesTheSettingsFontAndReportsAFontChange) {
  Load("abc");
  CountChanges();
  memo.Settings().FontName = "Liberation Mono";
  memo.Settings().FontSize = 12;
  Send(SMM_SETTINGSCHANGED);
  EXPECT_EQ(memo.Font().Name, "Liberation Mono");
  EXPECT_EQ(memo.Font().Size, 12);
  EXPECT_GE(changes, 1);
  EXPECT_EQ(memo.ChangeFlags(), 0u);
}

// The options change directly, with no message of their own. SMM_SETTINGSCHANGED must still wrap
// the two 150-character lines and later unwrap them back to 2 segments.
TEST_F(MessagesTest, SettingsChangedRunsAReflowTheWrapNeeds) {
  std::string line(150, 'x');
  Load(line + "\r" + line);
  memo.Settings().Options |= smoWordWrap;  // changed behind the control's back
  Send(SMM_SETTINGSCHANGED);
  EXPECT_GT(Segments(), 2);
  memo.Settings().Options &= ~smoWordWrap;
  Send(SMM_SETTINGSCHANGED);
  EXPECT_EQ(Segments(), 2);
  memo.CheckInvariants();
}

}  // namespace
}  // namespace quintor
