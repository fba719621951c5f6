// Undo and redo through real replacements in the control: texts, selections and Modified must come
// back exactly.
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "editor/core/code_memo.h"
#include "editor/core/memo_fixture.h"
#include "platform/exceptions.h"
#include "platform/string_table.h"

namespace quintor {
namespace {

class CountingHost : public TControlHost {
 public:
  int Beeps = 0;
  void Beep() override { ++Beeps; }
};

class MemoFixture : public ::testing::Test {
 protected:
  void Type(char c) {
    memo.BeginGroup(gidTyping);
    memo.ReplaceSel(std::string(1, c));
    memo.EndGroup(gidTyping);
    memo.CheckInvariants();
  }
  void Replace(int anchor, int caret, const std::string& text) {
    memo.SetSelection(anchor, caret);
    memo.ReplaceSel(text);
    memo.CheckInvariants();
  }

  CountingHost host;
  TCustomCodeMemo memo{host};
};

TEST_F(MemoFixture, EachTypedCharacterIsItsOwnGroup) {
  Type('a');
  Type('b');
  Type('c');
  EXPECT_EQ(memo.Text(), "abc");
  memo.Undo();
  EXPECT_EQ(memo.Text(), "ab");
  EXPECT_EQ(memo.SelCaret(), 2);
  memo.Redo();
  EXPECT_EQ(memo.Text(), "abc");
}

TEST_F(MemoFixture, MergedHistoryStepCoversAllTypedCharacters) {
  Type('a');
  Type('b');
  Type('c');
  THistoryValue out;
  EXPECT_EQ(memo.HistoryQuery(hqReset, out), hrReset);
  EXPECT_EQ(memo.HistoryQuery(hqUndoStep + hqMerge, out), gidTyping);
  ASSERT_NE(out.Entry, nullptr);
  memo.UndoToEntry(out.Entry);
  EXPECT_EQ(memo.Text(), "");
  EXPECT_FALSE(memo.CanUndo());
  EXPECT_TRUE(memo.CanRedo());
  memo.CheckInvariants();
}

TEST_F(MemoFixture, TypingAfterUndoingEverythingDiscardsTheRedoChain) {
  Type('a');
  Type('b');
  memo.Undo();
  memo.Undo();
  EXPECT_FALSE(memo.Modified());
  Type('x');
  EXPECT_EQ(memo.Store().UndoStack()->Count(), 12);
  EXPECT_TRUE(memo.Modified());
  EXPECT_FALSE(memo.CanRedo());
  memo.Undo();
  EXPECT_EQ(memo.Text(), "");
  EXPECT_FALSE(memo.Modified());
}

TEST_F(MemoFixture, SavedPointSurvivesUndoAndRedo) {
  Replace(0, 0, "hello");
  memo.Store().UndoStack()->MarkSaved();
  EXPECT_FALSE(memo.Modified());
  memo.Undo();
  EXPECT_TRUE(memo.Modified());
  memo.Redo();
  EXPECT_FALSE(memo.Modified());
}

TEST_F(MemoFixture, ANewChangeAfterUndoingTheSavedStateReadsModified) {
  // The freed saved-point record's memory is likely reused by the next record; Modified must not
  // mistake the new record for the saved one.
  Replace(0, 0, "a");
  Replace(1, 1, "b");
  memo.Store().UndoStack()->MarkSaved();
  memo.Undo();
  Replace(1, 1, "c");
  EXPECT_EQ(memo.Text(), "ac");
  EXPECT_TRUE(memo.Modified());
}

TEST_F(MemoFixture, ClearingModifiedEmptiesTheLog) {
  Replace(0, 0, "abc");
  memo.SetModified(true);
  EXPECT_TRUE(memo.CanUndo());
  memo.SetModified(false);
  EXPECT_FALSE(memo.CanUndo());
  EXPECT_FALSE(memo.CanRedo());
  EXPECT_FALSE(memo.Modified());
}

TEST_F(MemoFixture, UndoingADeletionSelectsTheDeletedTextAgain) {
  Replace(0, 0, "one two\r\nthree");
  Replace(8, 3, "");
  EXPECT_EQ(memo.Text(), "onethree");
  memo.Undo();
  EXPECT_EQ(memo.Text(), "one two\rthree");
  EXPECT_EQ(memo.SelAnchor(), 8);
  EXPECT_EQ(memo.SelCaret(), 3);
  memo.Redo();
  EXPECT_EQ(memo.Text(), "onethree");
  EXPECT_EQ(memo.SelCaret(), 3);
}

TEST_F(MemoFixture, TextsWithNulBytesReplayWithTheirLength) {
  Replace(0, 0, std::string("a\0b\0c", 5));
  EXPECT_EQ(memo.Text(), "a.b.c");
  Replace(1, 4, std::string("\0\0", 2));
  EXPECT_EQ(memo.Text(), "a..c");
  memo.Undo();
  EXPECT_EQ(memo.Text(), "a.b.c");
  memo.Redo();
  EXPECT_EQ(memo.Text(), "a..c");
}

TEST_F(MemoFixture, TransactionMisuseRaisesAndClearsTheLog) {
  Replace(0, 0, "abc");
  memo.BeginReplace(std::string_view("x"));
  try {
    memo.BeginReplace(std::string_view("y"));
    ADD_FAILURE() << "second BeginReplace accepted";
  } catch (const ECodeMemo& e) {
    EXPECT_EQ(std::string(e.what()), std::string(LoadStr(4199)));
  }
  EXPECT_FALSE(memo.CanUndo());
  EXPECT_EQ(host.Beeps, 1);
  EXPECT_THROW(memo.EndReplace(), ECodeMemo);
  EXPECT_EQ(host.Beeps, 2);
  // The control still edits and logs normally afterwards.
  Replace(3, 3, "d");
  memo.Undo();
  EXPECT_EQ(memo.Text(), "abc");
}

TEST_F(MemoFixture, NothingIsLoggedWithoutAnUndoStack) {
  auto stack = memo.Store().SetUndoStack(nullptr);
  Replace(0, 0, "abc");
  memo.Undo();
  EXPECT_EQ(memo.Text(), "abc");
  EXPECT_FALSE(memo.Modified());
  memo.Store().SetUndoStack(std::move(stack));
}

TEST_F(MemoFixture, LoggedIndentRunsUndoAsOneGroup) {
  Replace(0, 0, "a\rb\r");
  memo.BeginGroup(gidIndent);
  memo.IndentBuffer = "  ";
  for (int line : {0, 1}) {
    const int start = memo.Store().LineByIndex(line).Start;
    memo.SetSelection(start, start);
    memo.DisableLogging();
    memo.ReplaceSel("  ");
    memo.EnableLogging();
    memo.LogInsertedRun(start, 2);
  }
  memo.EndGroup(gidIndent);
  EXPECT_EQ(memo.Text(), "  a\r  b\r");
  memo.Undo();
  EXPECT_EQ(memo.Text(), "a\rb\r");
  memo.Redo();
  EXPECT_EQ(memo.Text(), "  a\r  b\r");
}

// A random walk of edits, then of undo and redo, must reproduce every earlier state exactly.
struct Snapshot {
  std::string text;
  int anchor;
  int caret;
  bool modified;
};

// Undo and redo in a control on a host with a small client area.
class MemoUndoTest : public test::MemoTest {};

// A change far from where the view stands: undo and redo bring it into view, with the scroll bar.
TEST_F(MemoUndoTest, UndoAndRedoScrollTheChangeIntoView) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + "\r";
  Load(text);
  const int far = memo.Store().LineByIndex(150).Start;
  Caret(far);
  Type("x");
  const auto visible = [&] {
    const int line = memo.Store().LocateOffset(memo.SelCaret()).Line;
    return line >= memo.TopLine() && line < memo.TopLine() + memo.VisibleRows();
  };
  ASSERT_TRUE(visible());
  int changes = 0;
  memo.OnChange = [&](TCustomCodeMemo&) { ++changes; };

  memo.ScrollTo(0, 0, true);
  changes = 0;
  memo.Undo();
  EXPECT_EQ(memo.Text(), text);
  EXPECT_TRUE(visible()) << "top line " << memo.TopLine();
  EXPECT_EQ(host.ScrollBars[TScrollBarKind::sbVertical].Pos, memo.TopLine());
  EXPECT_EQ(changes, 1);

  memo.ScrollTo(0, 0, true);
  memo.Redo();
  EXPECT_EQ(memo.Text().substr(static_cast<std::size_t>(far), 1), "x");
  EXPECT_TRUE(visible()) << "top line " << memo.TopLine();
  EXPECT_EQ(host.ScrollBars[TScrollBarKind::sbVertical].Pos, memo.TopLine());
}

// Test builds check the store and the log after every edit, undo and redo: a segment that lost its
// TAB flag (a fault an edit could leave behind) is reported by the next edit of a small text.
TEST_F(MemoUndoTest, EditsUndoAndRedoCheckTheStoreInTestBuilds) {
#ifndef QUINTOR_CHECKS
  GTEST_SKIP() << "built without QUINTOR_CHECKS";
#else
  const auto breakTabFlag = [this] { memo.Store().FirstSegment()->LineState &= ~lsHasTab; };
  Load("a\tb\rc");
  Caret(5);
  Type("x");
  breakTabFlag();
  EXPECT_THROW(memo.ReplaceSel("y"), std::logic_error);

  Load("a\tb\rc");
  Caret(5);
  Type("x");
  breakTabFlag();
  EXPECT_THROW(memo.Undo(), std::logic_error);

  Load("a\tb\rc");
  Caret(5);
  Type("x");
  memo.Undo();
  breakTabFlag();
  EXPECT_THROW(memo.Redo(), std::logic_error);

  // Above the size the checks cover, nothing is walked.
  Load("a\tb\r" + std::string(TCustomCodeMemo::kCheckedTextLength, 'c'));
  breakTabFlag();
  Caret(5);
  EXPECT_NO_THROW(memo.ReplaceSel("y"));
#endif
}

class UndoWalk : public ::testing::TestWithParam<unsigned> {};

TEST_P(UndoWalk, ReproducesEveryEarlierState) {
  std::mt19937 rng(GetParam());
  TCustomCodeMemo memo;
  auto snap = [&] { return Snapshot{memo.Text(), memo.SelAnchor(), memo.SelCaret(), memo.Modified()}; };
  static const char* const kTexts[] = {"", "x", "\r\n", "word ", "\t", "line\rline\n", "\n\r", "\x01", "z"};
  std::vector<Snapshot> states{snap()};
  std::vector<std::pair<int, int>> selectedBefore{{0, 0}};  // the selection each edit replaced
  const int saveAt = std::uniform_int_distribution<int>(5, 60)(rng);
  for (int step = 0; step < 120; ++step) {
    const int len = static_cast<int>(memo.Text().size());
    const int a = std::uniform_int_distribution<int>(0, len)(rng);
    const int c = std::uniform_int_distribution<int>(std::max(0, a - 20), std::min(len, a + 20))(rng);
    std::string text = kTexts[std::uniform_int_distribution<int>(0, 8)(rng)];
    if (step % 17 == 0) text = std::string(3000, 'L') + "\r\n";  // long lines cut into segments
    memo.SetSelection(a, c);
    selectedBefore.emplace_back(memo.SelAnchor(), memo.SelCaret());
    const bool grouped = step % 3 == 0;
    if (grouped) memo.BeginGroup(gidTyping);
    memo.ReplaceSel(text);
    if (grouped) memo.EndGroup(gidTyping);
    memo.CheckInvariants();
    if (step == saveAt) memo.Store().UndoStack()->MarkSaved();
    states.push_back(snap());
  }
  // Saved state is unmodified; after that point the snapshots were taken with the old flag, fix them.
  for (std::size_t i = 0; i < states.size(); ++i) states[i].modified = (i != static_cast<std::size_t>(saveAt) + 1);

  int at = static_cast<int>(states.size()) - 1;
  for (int step = 0; step < 600; ++step) {
    const bool undo = std::uniform_int_distribution<int>(0, 1)(rng) == 1;
    if (undo && at > 0) {
      memo.Undo();
      --at;
    } else if (!undo && at < static_cast<int>(states.size()) - 1) {
      memo.Redo();
      ++at;
    } else {
      continue;
    }
    memo.CheckInvariants();
    const Snapshot& want = states[static_cast<std::size_t>(at)];
    ASSERT_EQ(memo.Text(), want.text) << "step " << step << " state " << at;
    ASSERT_EQ(memo.Modified(), want.modified) << "step " << step << " state " << at;
    if (undo) {
      // Undo puts back the selection that the undone replacement had replaced.
      ASSERT_EQ(std::make_pair(memo.SelAnchor(), memo.SelCaret()), selectedBefore[static_cast<std::size_t>(at) + 1])
          << "step " << step;
      continue;
    }
    ASSERT_EQ(memo.SelAnchor(), want.anchor) << "step " << step;
    ASSERT_EQ(memo.SelCaret(), want.caret) << "step " << step;
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, UndoWalk, ::testing::Values(11u, 12u, 13u, 14u),
                         [](const ::testing::TestParamInfo<unsigned>& info) {
                           return "Seed" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace quintor
