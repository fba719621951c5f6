/*
 * Drives TDocumentTabs through a fake view and fake editors that record each call they get, and
 * checks tab order, which editor is visible, where the focus lands and how many editors are freed.
 * FakeView hands out a FakeEditor from CreateEditor and mirrors the tab row in Captions from the
 * insert, remove, move and caption callbacks. It moves the focus between the editors and a browser
 * flag. The fixture links the view back to the tabs before any call, because the focus and status
 * callbacks read the tabs' state. ExpectShown checks after each step that exactly one editor is
 * visible, that both sides agree on the current index, and that the mirrored captions equal
 * Caption of every file name.
 */
#include "app/document_tabs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quintor {
namespace {

// Each editor counts its own destruction into a counter held by the view, so a test can still see
// how many were freed once they are gone. White records the last shade set: true for the focused
// one.
struct FakeEditor : TDocumentEditor {
  explicit FakeEditor(int* destroyed) : Destroyed(destroyed) {}
  // Destroyed points at FakeView::Destroyed. The view outlives every editor because the fixture
  // declares it before the tabs, so it is destroyed after them.
  ~FakeEditor() override { ++*Destroyed; }
  void SetVisible(bool visible) override { Visible = visible; }
  void BringToFront() override { ++Raised; }
  [[nodiscard]] bool HasFocus() const override { return Focused; }
  void SetShade(bool focused) override { White = focused; }

  int* Destroyed;
  bool Visible = false;
  bool Focused = false;
  bool White = false;
  int Raised = 0;
};

// Mirrors the tab row as the window would, and lets the focus land where the tabs send it.
struct FakeView : TDocumentTabsView {
  std::unique_ptr<TDocumentEditor> CreateEditor() override { return std::make_unique<FakeEditor>(&Destroyed); }
  void TabInserted(int index, const std::string& caption) override {
    Captions.insert(Captions.begin() + index, caption);
  }
  void TabRemoved(int index) override { Captions.erase(Captions.begin() + index); }
  void TabMoved(int from, int to) override {
    // Copied before the erase, which would otherwise leave a reference to a removed element.
    // Worked: a,b,c,d with TabMoved(0,2) removes a to give b,c,d, then inserts it at 2 to give
    // b,c,a,d.
    const std::string moving = Captions[static_cast<std::size_t>(from)];
    Captions.erase(Captions.begin() + from);
    Captions.insert(Captions.begin() + to, moving);
  }
  void TabCaptionChanged(int index, const std::string& caption) override {
    Captions[static_cast<std::size_t>(index)] = caption;
  }
  void CurrentTabChanged(int index) override { ShownCurrent = index; }
  void ActiveEditorClosing() override { ++Closing; }
  void UpdateStatusBar(bool forceCaret) override {
    if (forceCaret) ++StatusForced;
    // Records whether a switch is in progress while the status bar updates; SwitchTo must report
    // it during the switch and clear it afterwards.
    if (Tabs->Switching()) SawSwitching = true;
  }
  // The focus is exclusive: Blur clears every editor before the active one is marked. This reads
  // the active entry, so it only applies while one exists.
  void FocusEditor() override {
    Blur();
    EditorOf(*Tabs->Active()).Focused = true;
    BrowserFocused = false;
  }
  void FocusBrowser() override {
    Blur();
    BrowserFocused = true;
  }
  void UpdateDocumentCommands() override { ++DocumentCommands; }
  void UpdateTitle() override { ++Titles; }

  // The downcast holds because every editor in the tabs came from CreateEditor above.
  static FakeEditor& EditorOf(const TEditorEntry& entry) { return static_cast<FakeEditor&>(*entry.Memo); }
  // Tabs must be set before any focus callback, which the fixture's constructor does.
  void Blur() const {
    for (int i = 0; i < Tabs->Count(); ++i) EditorOf(Tabs->Entry(i)).Focused = false;
  }

  TDocumentTabs* Tabs = nullptr;
  std::vector<std::string> Captions;
  int ShownCurrent = -1;
  int Destroyed = 0;
  int Closing = 0;
  int StatusForced = 0;
  int DocumentCommands = 0;
  int Titles = 0;
  // The browser starts with the focus, as it has while no document is shown.
  bool BrowserFocused = true;
  bool SawSwitching = false;
};

class DocumentTabsTest : public testing::Test {
 protected:
  // Linked before any tab call, since UpdateStatusBar and the focus callbacks read Tabs.
  DocumentTabsTest() { view.Tabs = &tabs; }

  // Opens each name in turn, as the Open command would.
  void Open(std::initializer_list<const char*> names) {
    // FindOrCreateEntry returns true only when it made a new tab, so each name here must be new. A
    // failed ASSERT returns from this helper only, not from the calling test.
    for (const char* name : names) ASSERT_TRUE(tabs.FindOrCreateEntry(name)) << name;
  }
  // The file names in tab order, without folders, for short expectations.
  std::vector<std::string> Order() const {
    std::vector<std::string> names;
    // substr(3) drops the three-character folder part such as "/d/", so "/d/a" becomes "a".
    for (int i = 0; i < tabs.Count(); ++i) names.push_back(tabs.Entry(i).FileName.substr(3));
    return names;
  }
  FakeEditor& Editor(int index) const { return FakeView::EditorOf(tabs.Entry(index)); }
  // Exactly the current tab's editor is visible, the active document is that tab's, the row agrees.
  void ExpectShown(int index) const {
    ASSERT_EQ(tabs.Current(), index);
    EXPECT_EQ(view.ShownCurrent, index);
    EXPECT_EQ(tabs.Active(), &tabs.Entry(index));
    for (int i = 0; i < tabs.Count(); ++i) EXPECT_EQ(Editor(i).Visible, i == index) << "tab " << i;
    // The mirrored row equals captions computed fresh from the entries only if every insert,
    // remove, move and rename callback carried the right index.
    EXPECT_EQ(view.Captions, Captions());
  }
  std::vector<std::string> Captions() const {
    std::vector<std::string> captions;
    for (int i = 0; i < tabs.Count(); ++i) captions.push_back(TDocumentTabs::Caption(tabs.Entry(i).FileName));
    return captions;
  }

  FakeView view;
  // Declared after view, so the view exists when the tabs take it and is destroyed after the tabs,
  // whose editors write into it as they are freed.
  TDocumentTabs tabs{view};
};

using Names = std::vector<std::string>;

// With b current at 1, switching to 0 and opening c puts c at 1, right of a, and pushes b to 2;
// the new editor is raised once.
TEST_F(DocumentTabsTest, NewTabsGoRightAfterTheCurrentOne) {
  Open({"/d/a", "/d/b"});
  EXPECT_EQ(Order(), (Names{"a", "b"}));
  ExpectShown(1);
  tabs.SwitchTo(0);
  Open({"/d/c"});
  EXPECT_EQ(Order(), (Names{"a", "c", "b"}));
  ExpectShown(1);
  EXPECT_EQ(Editor(1).Raised, 1);
  // Only the first document turns the document commands on.
  EXPECT_EQ(view.DocumentCommands, 1);
}

TEST_F(DocumentTabsTest, OpeningAnOpenFileSwitchesToItAndCreatesNothing) {
  Open({"/d/a", "/d/b", "/d/c"});
  // Opening a again switches from 2 to 0, records 2 as the previous tab and returns false because
  // nothing was created.
  EXPECT_FALSE(tabs.FindOrCreateEntry("/d/a"));
  ExpectShown(0);
  EXPECT_EQ(tabs.PreviousTab(), 2);
  // The active document again: nothing moves.
  const int titles = view.Titles;
  EXPECT_FALSE(tabs.FindOrCreateEntry("/d/a"));
  ExpectShown(0);
  EXPECT_EQ(view.Titles, titles);
  // Names compare exactly.
  EXPECT_TRUE(tabs.FindOrCreateEntry("/d/A"));
  EXPECT_EQ(tabs.Count(), 4);
  EXPECT_EQ(view.Destroyed, 0);
}

TEST_F(DocumentTabsTest, SwitchKeepsTheFocusWhereItWas) {
  Open({"/d/a", "/d/b"});
  EXPECT_TRUE(view.BrowserFocused);
  view.FocusEditor();
  // The editor had the focus before the switch, so the newly shown editor takes it and gets the
  // focused shade.
  tabs.SwitchTo(0);
  EXPECT_EQ(tabs.PreviousTab(), 1);
  ExpectShown(0);
  EXPECT_TRUE(Editor(0).Focused);
  EXPECT_TRUE(Editor(0).White);
  EXPECT_FALSE(view.BrowserFocused);
  EXPECT_TRUE(view.SawSwitching);
  EXPECT_FALSE(tabs.Switching());

  view.FocusBrowser();
  // With the browser focused, the switch leaves the focus there and the new editor stays unshaded.
  tabs.SwitchTo(1);
  ExpectShown(1);
  EXPECT_FALSE(Editor(1).Focused);
  EXPECT_FALSE(Editor(1).White);
  EXPECT_TRUE(view.BrowserFocused);
}

// Switching to the current index, or to any index outside 0 to Count-1, is ignored and neither
// refreshes the title nor forces the status bar.
TEST_F(DocumentTabsTest, SwitchToTheCurrentTabDoesNothing) {
  Open({"/d/a", "/d/b"});
  const int titles = view.Titles;
  const int status = view.StatusForced;
  tabs.SwitchTo(1);
  tabs.SwitchTo(7);
  tabs.SwitchTo(-1);
  ExpectShown(1);
  EXPECT_EQ(view.Titles, titles);
  EXPECT_EQ(view.StatusForced, status);
}

// Step points at a member function of TDocumentTabs and is called as (tabs.*Step)(), so one test
// covers both directions.
struct StepCase {
  const char* Name;
  void (TDocumentTabs::*Step)();
  int From;
  int ExpectedCurrent;
};

class DocumentTabsStepTest : public DocumentTabsTest, public testing::WithParamInterface<StepCase> {};

TEST_P(DocumentTabsStepTest, PreviousAndNextWrapRound) {
  Open({"/d/a", "/d/b", "/d/c"});
  tabs.SwitchTo(GetParam().From);
  (tabs.*GetParam().Step)();
  EXPECT_EQ(Order(), (Names{"a", "b", "c"}));
  ExpectShown(GetParam().ExpectedCurrent);
  // A step records the tab it left as PreviousTab and never reorders the tabs; with three tabs,
  // Previous from 0 wraps to 2.
  EXPECT_EQ(tabs.PreviousTab(), GetParam().From);
}

INSTANTIATE_TEST_SUITE_P(Cases, DocumentTabsStepTest,
                         testing::Values(StepCase{"PrevFromMiddle", &TDocumentTabs::SelectPrevious, 1, 0},
                                         StepCase{"PrevFromFirst", &TDocumentTabs::SelectPrevious, 0, 2},
                                         StepCase{"NextFromMiddle", &TDocumentTabs::SelectNext, 1, 2},
                                         StepCase{"NextFromLast", &TDocumentTabs::SelectNext, 2, 0}),
                         [](const testing::TestParamInfo<StepCase>& info) { return std::string(info.param.Name); });

struct MoveCase {
  const char* Name;
  int From;
  int Click;  // -1: MoveFile Prev, -2: MoveFile Next, else a Shift+click on that tab
  Names ExpectedOrder;
  int ExpectedCurrent;
};

class DocumentTabsMoveTest : public DocumentTabsTest, public testing::WithParamInterface<MoveCase> {};

TEST_P(DocumentTabsMoveTest, TheCurrentDocumentMovesAndStaysCurrent) {
  const MoveCase& c = GetParam();
  Open({"/d/a", "/d/b", "/d/c", "/d/d"});
  tabs.SwitchTo(c.From);
  // The moved entry is compared by address, so a move must keep each entry at the same address.
  TEditorEntry* const moving = tabs.Active();
  if (c.Click == -1)
    tabs.MoveCurrentLeft();
  else if (c.Click == -2)
    tabs.MoveCurrentRight();
  else
    tabs.MoveCurrentTo(c.Click);
  EXPECT_EQ(Order(), c.ExpectedOrder);
  EXPECT_EQ(tabs.Active(), moving);
  ExpectShown(c.ExpectedCurrent);
  // The next switch hides the moved editor, not the one that took its old place.
  tabs.SwitchTo(c.ExpectedCurrent == 0 ? 1 : 0);
  for (int i = 0; i < tabs.Count(); ++i) EXPECT_EQ(Editor(i).Visible, i == tabs.Current()) << "tab " << i;
}

// A move takes the current tab out and reinserts it: LeftFromFirstGoesToEnd turns a,b,c,d into
// b,c,d,a with current 3, and a Shift+click on tab 1 from 3 turns it into a,d,b,c.
INSTANTIATE_TEST_SUITE_P(
    Cases, DocumentTabsMoveTest,
    testing::Values(MoveCase{"ShiftClickRight", 0, 2, {"b", "c", "a", "d"}, 2},
                    MoveCase{"ShiftClickLeft", 3, 1, {"a", "d", "b", "c"}, 1},
                    MoveCase{"ShiftClickOwnTab", 1, 1, {"a", "b", "c", "d"}, 1},
                    MoveCase{"LeftFromMiddle", 2, -1, {"a", "c", "b", "d"}, 1},
                    MoveCase{"LeftFromFirstGoesToEnd", 0, -1, {"b", "c", "d", "a"}, 3},
                    MoveCase{"RightFromMiddle", 1, -2, {"a", "c", "b", "d"}, 2},
                    MoveCase{"RightFromLastGoesToStart", 3, -2, {"d", "a", "b", "c"}, 0}),
    [](const testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.Name); });

TEST_F(DocumentTabsTest, ClosingSelectsTheLeftNeighbour) {
  Open({"/d/a", "/d/b", "/d/c"});
  tabs.SwitchTo(1);
  view.FocusEditor();
  // Closing b at 1 shows a at 0, frees one editor, tells the view once and clears PreviousTab to
  // -1.
  tabs.CloseActiveEntry();
  EXPECT_EQ(Order(), (Names{"a", "c"}));
  ExpectShown(0);
  EXPECT_EQ(view.Destroyed, 1);
  EXPECT_EQ(view.Closing, 1);
  // The focus follows from the closed editor to the one now shown.
  EXPECT_TRUE(Editor(0).Focused);
  EXPECT_EQ(tabs.PreviousTab(), -1);

  tabs.SwitchTo(1);
  // Closing c at 1 again falls back to its left neighbour, a at 0.
  tabs.CloseActiveEntry();
  EXPECT_EQ(Order(), (Names{"a"}));
  ExpectShown(0);
}

TEST_F(DocumentTabsTest, ClosingTheFirstOfThreeMakesTheNewFirstCurrent) {
  Open({"/d/a", "/d/b", "/d/c"});
  tabs.SwitchTo(0);
  // Asking for the open file again leaves PreviousTab at the current index, 0.
  EXPECT_FALSE(tabs.FindOrCreateEntry("/d/a"));
  ASSERT_EQ(tabs.PreviousTab(), 0);
  tabs.CloseActiveEntry();
  EXPECT_EQ(Order(), (Names{"b", "c"}));
  // PreviousTab is cleared, so the tab now at index 0 is shown though index 0 was current before.
  ExpectShown(0);
  EXPECT_TRUE(view.BrowserFocused);
}

// Closing the only tab sets both current indexes to -1, updates the document commands and the
// title one more time each, and hands the focus to the browser.
TEST_F(DocumentTabsTest, ClosingTheLastTabLeavesNoDocument) {
  Open({"/d/a"});
  view.FocusEditor();
  const int commands = view.DocumentCommands;
  const int titles = view.Titles;
  tabs.CloseActiveEntry();
  EXPECT_EQ(tabs.Count(), 0);
  EXPECT_EQ(tabs.Current(), -1);
  EXPECT_EQ(view.ShownCurrent, -1);
  EXPECT_EQ(tabs.Active(), nullptr);
  EXPECT_TRUE(view.BrowserFocused);
  EXPECT_EQ(view.DocumentCommands, commands + 1);
  EXPECT_EQ(view.Titles, titles + 1);
  EXPECT_EQ(view.Destroyed, 1);
  // With nothing active, closing again changes nothing.
  tabs.CloseActiveEntry();
  EXPECT_EQ(view.Closing, 1);
  // A new document after that is tab 0 again.
  Open({"/d/b"});
  ExpectShown(0);
  EXPECT_EQ(view.DocumentCommands, commands + 2);
}

// Numbers count from 1: with four tabs, 5 is out of range and 0 is ignored, so both keep tab 3,
// while 2 selects index 1.
TEST_F(DocumentTabsTest, SelectFileNumberCountsFromOne) {
  Open({"/d/a", "/d/b", "/d/c", "/d/d"});
  tabs.SelectFileNumber(5);
  ExpectShown(3);
  EXPECT_FALSE(tabs.FileNumberEnabled(5));
  EXPECT_TRUE(tabs.FileNumberEnabled(4));
  tabs.SelectFileNumber(0);
  ExpectShown(3);
  tabs.SelectFileNumber(2);
  ExpectShown(1);
}

TEST_F(DocumentTabsTest, CaptionsShowAmpersandsLiterally) {
  // Each & is doubled so the row shows it literally. The folder part, with its & in "R&D", is
  // dropped, and a name ending in / gives an empty caption.
  EXPECT_EQ(TDocumentTabs::Caption("/site/R&D/a&b&&c.html"), "a&&b&&&&c.html");
  EXPECT_EQ(TDocumentTabs::Caption("plain.txt"), "plain.txt");
  EXPECT_EQ(TDocumentTabs::Caption("/folder/"), "");

  Open({"/d/x&y.html", "/d/b"});
  EXPECT_EQ(view.Captions, (Names{"x&&y.html", "b"}));
  // The name is changed directly on the entry; RenameActiveTab then sends the new caption to the
  // row and refreshes the title once.
  tabs.Active()->FileName = "/e/P&Q.html";
  const int titles = view.Titles;
  tabs.RenameActiveTab();
  EXPECT_EQ(view.Captions, (Names{"x&&y.html", "P&&Q.html"}));
  EXPECT_EQ(view.Titles, titles + 1);
  // A hint is the full file name without doubling, and an index outside the two tabs gives an
  // empty string.
  EXPECT_EQ(tabs.HintAt(1), "/e/P&Q.html");
  EXPECT_EQ(tabs.HintAt(2), "");
  EXPECT_EQ(tabs.HintAt(-1), "");
}

}  // namespace
}  // namespace quintor
