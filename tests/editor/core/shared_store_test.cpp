// Several views of one store: each keeps its own selection and top line, edits reach all of them, the
// store and its undo log live as long as anyone holds them, and a view can move to another store.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "editor/core/code_memo.h"
#include "editor/core/test_view.h"
#include "editor/core/text_store.h"
#include "editor/core/undo_stack.h"
#include "platform/headless_host.h"

namespace quintor {
namespace {

LPARAM Place(std::shared_ptr<TTextStore>& store) { return reinterpret_cast<LPARAM>(&store); }
LPARAM Place(std::shared_ptr<TUndoStack>& stack) { return reinterpret_cast<LPARAM>(&stack); }

std::string Lines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "line " + std::to_string(i) + "\r";
  return text;
}

class SharedStoreTest : public ::testing::Test {
 protected:
  SharedStoreTest() : hostA(640, 170), hostB(640, 170), a(std::make_unique<TCustomCodeMemo>(hostA)), b(hostB) {
    a->MeasureFont();
    b.MeasureFont();
  }

  void Share() {
    std::shared_ptr<TTextStore> store;
    ASSERT_EQ(a->Perform(SMM_TEXTSTORE, 0, Place(store)), 1);
    ASSERT_EQ(b.Perform(SMM_TEXTSTORE, 1, Place(store)), 1);
  }
  static void Replace(TCustomCodeMemo& memo, int start, int end, const std::string& text) {
    memo.SetSelection(start, end, true);
    memo.ReplaceSel(text);
  }
  void CheckBoth() {
    if (a) a->CheckInvariants();
    b.CheckInvariants();
  }

  THeadlessHost hostA;
  THeadlessHost hostB;
  std::unique_ptr<TCustomCodeMemo> a;
  TCustomCodeMemo b;
};

TEST_F(SharedStoreTest, EditsInOneViewReachTheOtherWhichKeepsItsOwnTopLine) {
  Replace(*a, 0, 0, Lines(100));
  Share();
  ASSERT_EQ(&a->Store(), &b.Store());
  EXPECT_EQ(b.Text(), a->Text());
  EXPECT_EQ(a->Store().Views().size(), 2u);

  b.ScrollTo(0, 40, false);
  a->ScrollTo(0, 0, false);
  const int line50 = b.Store().LineByIndex(50).Start;
  b.SetSelection(line50, line50 + 4, true);
  const int invalidations = hostB.Invalidations;

  Replace(*a, 0, 0, "new\rlines\rhere\r");
  EXPECT_EQ(b.Text(), a->Text());
  EXPECT_EQ(b.SelAnchor(), line50 + 15);
  EXPECT_EQ(b.SelCaret(), line50 + 19);
  EXPECT_GT(hostB.Invalidations, invalidations);
  EXPECT_NE(b.ChangeFlags() & cfText, 0u);
  CheckBoth();

  // Each view asks through its own cache: the same line index, the offset of the current text.
  (void)b.Store().LineFromOffset(b, 0);
  (void)a->Store().LineFromOffset(*a, 0);
  EXPECT_EQ(b.TopLine(), 40);
  EXPECT_EQ(b.TopLineOffset(), b.Store().LineByIndex(40).Start);
  EXPECT_EQ(a->TopLine(), 0);
  EXPECT_EQ(a->TopLineOffset(), 0);
  CheckBoth();

  // Typing in the second view works on the same text.
  Replace(b, b.Store().TextLength(), b.Store().TextLength(), "end");
  EXPECT_EQ(a->Text().substr(a->Text().size() - 3), "end");
  CheckBoth();
}

TEST_F(SharedStoreTest, DeletionsMoveTheOtherSelection) {
  Replace(*a, 0, 0, Lines(10));
  Share();
  b.SetSelection(10, 20, true);
  Replace(*a, 5, 15, "");
  EXPECT_EQ(b.SelAnchor(), 5);
  EXPECT_EQ(b.SelCaret(), 10);

  b.SetSelection(30, 40, true);
  Replace(*a, 0, a->Store().TextLength(), "");
  EXPECT_EQ(b.SelAnchor(), 0);
  EXPECT_EQ(b.SelCaret(), 0);
  CheckBoth();
}

TEST_F(SharedStoreTest, DestroyingOneViewLeavesTheOtherWorking) {
  Replace(*a, 0, 0, Lines(30));
  Share();
  std::weak_ptr<TTextStore> watched = a->SharedStore();
  a.reset();
  ASSERT_FALSE(watched.expired());
  EXPECT_EQ(b.Store().Views().size(), 1u);

  b.ScrollTo(0, 10, false);
  Replace(b, 0, 0, "still here\r");
  EXPECT_EQ(b.Text().substr(0, 11), "still here\r");
  b.Undo();
  EXPECT_EQ(b.Text(), Lines(30));
  CheckBoth();

  // Moving the last view to another store frees the old one.
  std::shared_ptr<TTextStore> other = std::make_shared<TTextStore>();
  ASSERT_EQ(b.TextStoreMessage(1, Place(other)), 1);
  EXPECT_TRUE(watched.expired());
  EXPECT_EQ(other->Views().size(), 1u);
  EXPECT_EQ(b.Text(), "");
  CheckBoth();
}

TEST_F(SharedStoreTest, AttachingAnotherStoreStartsAtItsTop) {
  Replace(*a, 0, 0, Lines(50));
  Replace(b, 0, 0, "short");
  b.ScrollTo(0, 0, false);
  a->ScrollTo(0, 45, false);
  a->SetSelection(300, 310, true);
  std::shared_ptr<TTextStore> store = b.SharedStore();
  ASSERT_EQ(a->TextStoreMessage(1, Place(store)), 1);
  EXPECT_EQ(a->Text(), "short");
  EXPECT_EQ(a->SelAnchor(), 0);
  EXPECT_EQ(a->SelCaret(), 0);
  EXPECT_EQ(a->TopLine(), 0);
  EXPECT_EQ(a->ViewState().FirstChangedLine, nullptr);
  CheckBoth();

  // After moving away, edits in the first store no longer reach the view.
  std::shared_ptr<TTextStore> own = std::make_shared<TTextStore>();
  ASSERT_EQ(a->TextStoreMessage(1, Place(own)), 1);
  Replace(*a, 0, 0, "mine");
  EXPECT_EQ(b.Text(), "short");
  EXPECT_EQ(a->Text(), "mine");
  CheckBoth();
}

TEST_F(SharedStoreTest, StoreMessageRefusesNothingToAttach) {
  Replace(*a, 0, 0, "text");
  EXPECT_EQ(a->TextStoreMessage(0, 0), 0);
  EXPECT_EQ(a->TextStoreMessage(1, 0), 0);
  std::shared_ptr<TTextStore> none;
  EXPECT_EQ(a->TextStoreMessage(1, Place(none)), 0);
  std::shared_ptr<TTextStore> same = a->SharedStore();
  EXPECT_EQ(a->TextStoreMessage(1, Place(same)), 1);
  EXPECT_EQ(a->Text(), "text");
  EXPECT_EQ(a->Store().Views().size(), 1u);
}

TEST_F(SharedStoreTest, LoadingInOneViewStartsTheOtherAtTheTop) {
  Replace(*a, 0, 0, Lines(60));
  Share();
  b.ScrollTo(0, 30, false);
  b.SetSelection(200, 210, true);
  const std::string bytes = "fresh\r\ntext";
  TReadOnlyMemoryStream stream(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  a->LoadFromStream(stream);
  EXPECT_EQ(b.Text(), "fresh\rtext");
  EXPECT_EQ(b.SelAnchor(), 0);
  EXPECT_EQ(b.SelCaret(), 0);
  EXPECT_EQ(b.TopLine(), 0);
  EXPECT_EQ(b.ViewState().FirstChangedLine, b.Store().FirstSegment());
  CheckBoth();
}

TEST_F(SharedStoreTest, SharingTheStoreSharesItsUndoLog) {
  Share();
  Replace(*a, 0, 0, "abc");
  EXPECT_TRUE(b.CanUndo());
  EXPECT_TRUE(b.Modified());
  b.Undo();
  EXPECT_EQ(a->Text(), "");
  CheckBoth();
}

TEST_F(SharedStoreTest, UndoStackMessageGetsSetsAndDetachesTheLog) {
  Replace(*a, 0, 0, "one");
  std::shared_ptr<TUndoStack> held;
  const LRESULT raw = a->Perform(SMM_UNDOSTACK, 0, Place(held));
  EXPECT_EQ(raw, reinterpret_cast<LRESULT>(a->Store().UndoStack()));
  EXPECT_EQ(held.get(), a->Store().UndoStack());
  EXPECT_EQ(a->UndoStackMessage(0, 0), raw);
  const std::int32_t oldCount = held->Count();

  // A new log takes the following edits; the old one lives on with whoever holds it.
  std::shared_ptr<TUndoStack> fresh = std::make_shared<TUndoStack>();
  EXPECT_EQ(a->UndoStackMessage(1, Place(fresh)), 1);
  EXPECT_EQ(a->Store().UndoStack(), fresh.get());
  Replace(*a, 3, 3, " two");
  EXPECT_GT(fresh->Count(), 0);
  EXPECT_EQ(held->Count(), oldCount);
  held->Check();

  // Detached: nothing is logged and nothing is modified.
  EXPECT_EQ(a->UndoStackMessage(1 | 2, 0), 1);
  EXPECT_EQ(a->UndoStackMessage(0, 0), 0);
  Replace(*a, 0, 0, "x");
  EXPECT_FALSE(a->CanUndo());
  EXPECT_FALSE(a->Modified());
  a->CheckInvariants();
}

// Two views of one store at the level of the store: each view's cache is checked against the edit
// count, so a cache naming a segment an edit freed is never used.
TEST(StoreViews, EachViewKeepsItsOwnTopLineCache) {
  TTextStore store;
  test::TTestView first;
  test::TTestView second;
  store.AttachView(&first);
  store.AttachView(&second);
  const std::string text = Lines(100);
  first.Select(0, 0);
  store.InsertText(first, text.data(), static_cast<int>(text.size()));

  first.State.TopLine = 20;
  second.State.TopLine = 40;
  (void)store.LineFromOffset(first, 0);
  (void)store.LineFromOffset(second, 0);
  EXPECT_EQ(first.State.TopLineOffset, store.LineByIndex(20).Start);
  EXPECT_EQ(second.State.TopLineOffset, store.LineByIndex(40).Start);
  EXPECT_EQ(store.TopLineCache(), store.LineByIndex(40).Segment);
  EXPECT_EQ(store.TopLineCache(first), store.LineByIndex(20).Segment);

  // Delete lines 30..50 through the first view: the second view's cached segment is freed.
  first.State.FirstChangedLine = nullptr;
  second.State.FirstChangedLine = nullptr;
  first.Select(store.LineByIndex(30).Start, store.LineByIndex(50).Start);
  store.DeleteRange(first);
  EXPECT_EQ(store.TopLineCache(), nullptr);  // stale for everyone until asked again
  EXPECT_EQ(store.TopLineCache(second), nullptr);
  store.Check();
  (void)store.LineFromOffset(second, 0);
  EXPECT_EQ(second.State.TopLine, 40);
  EXPECT_EQ(second.State.TopLineOffset, store.LineByIndex(40).Start);
  EXPECT_EQ(second.State.TopLineCache, store.LineByIndex(40).Segment);
  (void)store.LineFromOffset(first, 0);
  EXPECT_EQ(first.State.TopLineOffset, store.LineByIndex(20).Start);
  store.Check();

  // Both views remember where highlighting resumes.
  EXPECT_EQ(first.State.FirstChangedLine, store.LineByIndex(30).Segment);
  EXPECT_EQ(second.State.FirstChangedLine, store.LineByIndex(30).Segment);
  EXPECT_EQ(second.Changes.size(), 0u);  // OnTextChange belongs to the view that edited
  store.DetachView(&second);
  store.DetachView(&first);
}

TEST(StoreViews, SwapContentsExchangesTheTextAndKeepsTheViews) {
  TTextStore left;
  TTextStore right;
  test::TTestView lv;
  test::TTestView rv;
  left.AttachView(&lv);
  right.AttachView(&rv);
  left.InsertText(lv, "left\rtext", 9);
  right.InsertText(rv, std::string(5000, 'r').data(), 5000);
  left.BookmarkColumns[3] = 7;
  auto leftLog = left.SharedUndoStack();

  left.SwapContents(right);
  EXPECT_EQ(left.GetText(), std::string(5000, 'r'));
  EXPECT_EQ(right.GetText(), "left\rtext");
  EXPECT_EQ(left.LongestLine(), 2047);
  EXPECT_EQ(right.BookmarkColumns[3], 7);
  EXPECT_EQ(left.BookmarkColumns[3], 0);
  EXPECT_EQ(left.SharedUndoStack(), leftLog);
  EXPECT_EQ(left.Views(), std::vector<TStoreView*>{&lv});
  EXPECT_EQ(lv.State.SelCaret, 0);
  EXPECT_EQ(lv.State.FirstChangedLine, left.FirstSegment());
  EXPECT_EQ(rv.State.FirstChangedLine, right.FirstSegment());
  left.Check();
  right.Check();
  lv.Select(5000, 5000);
  left.InsertText(lv, "!", 1);
  EXPECT_EQ(left.TextLength(), 5001);
  left.Check();
  left.DetachView(&lv);
  right.DetachView(&rv);
}

}  // namespace
}  // namespace quintor
