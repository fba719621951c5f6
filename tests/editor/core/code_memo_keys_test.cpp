// The control driven by key events as a user drives it: each key goes down (KeyDown with a virtual key
// and shift state) and, when the control did not use it as a command, produces its character
// (KeyPress), the way the host delivers keys.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "editor/core/memo_fixture.h"
#include "lang/action_codes.h"
#include "platform/virtual_keys.h"

namespace quintor {
namespace {

const TShiftState kNone;
const TShiftState kShift(TShiftFlag::ssShift);
const TShiftState kCtrl(TShiftFlag::ssCtrl);
TShiftState ShiftCtrl() {
  TShiftState s(TShiftFlag::ssShift);
  s |= TShiftFlag::ssCtrl;
  return s;
}

class KeysTest : public test::MemoTest {
 protected:
  // One key event; ch is the character the key produces (0: none, as for arrows and function keys).
  // The character follows its key also when the key ran a command, as a window system queues it: the
  // control itself must drop it.
  void Press(int vk, TShiftState shift = kNone, char ch = 0) {
    auto key = static_cast<std::uint16_t>(vk);
    memo.KeyDown(key, shift);
    if (ch != 0) memo.KeyPress(ch);
    memo.CheckInvariants();
  }
  // Typing characters: letters go down as their virtual keys, the rest as a key without a binding.
  void Keys(const std::string& text) {
    for (char c : text) {
      const bool letter = c >= 'a' && c <= 'z';
      const bool upper = c >= 'A' && c <= 'Z';
      if (c == '\r') Press(VK_RETURN, kNone, '\r');
      else if (c == '\t') Press(VK_TAB, kNone, '\t');
      else if (c == ' ') Press(VK_SPACE, kNone, ' ');
      else Press(letter ? c - 'a' + 'A' : upper ? c : VK_OEM_1, upper ? kShift : kNone, c);
    }
  }
  std::pair<int, int> Sel() const { return {memo.SelAnchor(), memo.SelCaret()}; }
};

TEST_F(KeysTest, ShiftedMovesExtendAndPlainMovesCollapse) {
  Load("0123456789\rabc");
  Caret(3);
  Press(VK_RIGHT, kShift);
  Press(VK_RIGHT, kShift);
  EXPECT_EQ(Sel(), std::make_pair(3, 5));
  Press(VK_RIGHT);
  EXPECT_EQ(Sel(), std::make_pair(6, 6));
  memo.SetSelection(3, 5);
  Press(VK_LEFT);
  EXPECT_EQ(Sel(), std::make_pair(4, 4));
  Press(VK_END, kShift);
  EXPECT_EQ(Sel(), std::make_pair(4, 10));
  Press(VK_HOME, ShiftCtrl());  // Shift+Ctrl+Home: Ctrl+Home's binding, extending
  EXPECT_EQ(Sel(), std::make_pair(4, 0));
  Press(VK_DOWN, kShift);
  EXPECT_EQ(Sel(), std::make_pair(4, 11));
  Press(VK_RIGHT, ShiftCtrl());
  EXPECT_EQ(Sel(), std::make_pair(4, 14));
}

TEST_F(KeysTest, TypingInsertAndOverwriteThroughKeys) {
  Load("abc");
  Caret(1);
  Keys("XY");
  EXPECT_EQ(memo.Text(), "aXYbc");
  Press(VK_INSERT);
  EXPECT_FALSE(memo.InsertMode());
  Keys("zz");
  EXPECT_EQ(memo.Text(), "aXYzz");
  Keys("q");  // overwrite does not swallow the end of the text
  EXPECT_EQ(memo.Text(), "aXYzzq");
  Press(VK_INSERT);
  EXPECT_TRUE(memo.InsertMode());
}

TEST_F(KeysTest, EnterAutoIndentsAndTabReachesTheColumnAbove) {
  Load("    if (x) y;");
  Caret(13);
  Keys("\r");
  EXPECT_EQ(memo.Text(), "    if (x) y;\r\t");  // smart fill: a TAB reaches column 4
  Keys("a\tb");  // Tab goes to the next word column of the line above: "(x)" at column 7
  EXPECT_EQ(memo.Text(), "    if (x) y;\r\ta  b");
}

TEST_F(KeysTest, TwoKeySequencesAndTheCharacterOfAUsedKey) {
  Load("one\rtwo\rthree");
  memo.SetSelection(0, 5);
  // Ctrl+K produces a control character; Ctrl+K then I indents the two lines.
  Press(VK_K, kCtrl, '\x0B');
  Press(VK_I, kCtrl, '\x09');
  EXPECT_EQ(memo.Text(), " one\r two\rthree");
  Press(VK_K, kCtrl, '\x0B');
  Press(VK_U, kNone, 'u');  // the second key without Ctrl works as well, and its 'u' is not typed
  EXPECT_EQ(memo.Text(), "one\rtwo\rthree");
  Press(VK_Z, kCtrl, '\x1A');
  EXPECT_EQ(memo.Text(), " one\r two\rthree");
  Press(VK_Z, ShiftCtrl(), '\x1A');
  EXPECT_EQ(memo.Text(), "one\rtwo\rthree");

  // Ctrl+K followed by a key it does not continue with: the matcher resets and the key types.
  Caret(0);
  Press(VK_K, kCtrl, '\x0B');
  Keys("x");
  EXPECT_EQ(memo.Text(), "xone\rtwo\rthree");
  // Shift pressed on its own between the two keys does not break a sequence.
  memo.SetSelection(0, 1);
  Press(VK_K, kCtrl);
  Press(VK_SHIFT, kShift);
  Press(VK_I, kShift, 'I');
  EXPECT_EQ(memo.Text(), " xone\rtwo\rthree");
}

TEST_F(KeysTest, AKeyUsedAsACommandDoesNotSwallowTheNextKeysCharacter) {
  Load("word");
  Caret(4);
  Press(VK_LEFT, kCtrl);  // a command key that produces no character
  EXPECT_EQ(memo.SelCaret(), 0);
  Keys("a");
  EXPECT_EQ(memo.Text(), "aword");
}

TEST_F(KeysTest, WordDeletesDeleteLineAndUndoByKey) {
  Load("foo bar baz\rnext line");
  Caret(11);
  Press(VK_BACK, kCtrl);
  EXPECT_EQ(memo.Text(), "foo bar \rnext line");
  Caret(0);
  Press(VK_DELETE, kCtrl);
  EXPECT_EQ(memo.Text(), "bar \rnext line");
  Press(VK_Y, kCtrl, '\x19');
  EXPECT_EQ(memo.Text(), "next line");
  Press(VK_BACK, kShift, '\b');  // Shift does not change Backspace's binding: an empty delete step
  EXPECT_EQ(memo.Text(), "next line");
  Press(VK_Z, kCtrl);
  EXPECT_EQ(memo.Text(), "next line");
  Press(VK_Z, kCtrl);
  Press(VK_Z, kCtrl);
  Press(VK_Z, kCtrl);
  EXPECT_EQ(memo.Text(), "foo bar baz\rnext line");
}

TEST_F(KeysTest, ReadOnlyKeysMoveButDoNotEdit) {
  Load("abc def");
  memo.SetReadOnly(true);
  Caret(0);
  Press(VK_DELETE);
  Press(VK_BACK, kNone, '\b');
  Press(VK_Y, kCtrl);
  Keys("x\r");
  Press(VK_DELETE, kCtrl);  // selects over the word, deletes nothing
  EXPECT_EQ(memo.Text(), "abc def");
  EXPECT_EQ(Sel(), std::make_pair(0, 4));
  Press(VK_RIGHT, ShiftCtrl());
  EXPECT_EQ(Sel(), std::make_pair(0, 7));
}

TEST_F(KeysTest, CommandRecognisedMayChangeOrCancelTheAction) {
  Load("abc");
  Caret(1);
  std::vector<int> seen;
  memo.OnCommandRecognised = [&seen](TCustomCodeMemo&, int& action) {
    seen.push_back(action);
    if (action == caRIGHT) action = -1;
    if (action == caLEFT) action = caDOCEND;
  };
  Press(VK_RIGHT);
  EXPECT_EQ(memo.SelCaret(), 1);
  Press(VK_LEFT);
  EXPECT_EQ(memo.SelCaret(), 3);
  EXPECT_EQ(seen, (std::vector<int>{caRIGHT, caLEFT}));
  // OnKeyDown sees the key first and may take it away.
  memo.OnKeyDown = [](TCustomCodeMemo&, std::uint16_t& key, TShiftState) {
    if (key == VK_HOME) key = 0;
  };
  Press(VK_HOME);
  EXPECT_EQ(memo.SelCaret(), 3);
}

TEST_F(KeysTest, ShiftNeutralKeysFollowTheMovementBindings) {
  Load("abcdef");
  Caret(3);
  EXPECT_TRUE(memo.IsShiftNeutralKey(VK_LEFT));
  EXPECT_FALSE(memo.IsShiftNeutralKey(VK_F5));
  memo.KeyController().AddBinding(VK_F5, 0, caLEFT);
  Press(VK_F5, kShift);  // not neutral yet: Shift+F5 is not bound
  EXPECT_EQ(Sel(), std::make_pair(3, 3));
  memo.RebuildShiftNeutralKeys();
  EXPECT_TRUE(memo.IsShiftNeutralKey(VK_F5));
  EXPECT_TRUE(memo.IsShiftNeutralKey(VK_BACK));
  EXPECT_FALSE(memo.IsShiftNeutralKey(VK_DELETE));
  Press(VK_F5, kShift);
  EXPECT_EQ(Sel(), std::make_pair(3, 2));
}

TEST_F(KeysTest, ASettingsObjectTakesOverTheKeyMap) {
  Load("abc");
  Caret(1);
  TSM_Settings language;
  language.Keys.Clear();
  language.Keys.AddBinding(VK_F2, 0, caDOCEND);
  memo.UseSettings(&language);
  Press(VK_RIGHT);  // no longer bound
  EXPECT_EQ(memo.SelCaret(), 1);
  Press(VK_F2);
  EXPECT_EQ(memo.SelCaret(), 3);
  memo.UseSettings(nullptr);
  EXPECT_EQ(language.Keys.CommandTarget(), nullptr);
  Press(VK_HOME);
  EXPECT_EQ(memo.SelCaret(), 0);
}

// Thousands of random keys, with the store's invariants checked after each; undoing everything
// afterwards gives the original text back.
class RandomKeysTest : public KeysTest, public ::testing::WithParamInterface<unsigned> {};

TEST_P(RandomKeysTest, InvariantsHoldAndUndoRestoresTheText) {
  std::string original;
  for (int i = 0; i < 40; ++i) original += (i % 3 == 0 ? "\t" : "  ") + std::string("line ") + std::to_string(i) + " some words\r";
  Load(original);
  std::mt19937 rng(GetParam());
  struct Stroke {
    int vk;
    TShiftState shift;
    char ch;
  };
  const std::vector<Stroke> strokes = {
      {VK_LEFT, kNone, 0},     {VK_RIGHT, kShift, 0},   {VK_UP, kNone, 0},         {VK_DOWN, kShift, 0},
      {VK_HOME, kNone, 0},     {VK_END, kShift, 0},     {VK_PRIOR, kNone, 0},      {VK_NEXT, kNone, 0},
      {VK_LEFT, kCtrl, 0},     {VK_RIGHT, ShiftCtrl(), 0}, {VK_RETURN, kNone, '\r'}, {VK_TAB, kNone, '\t'},
      {VK_BACK, kNone, '\b'},  {VK_DELETE, kNone, 0},   {VK_BACK, kCtrl, 0},       {VK_DELETE, kCtrl, 0},
      {VK_Y, kCtrl, '\x19'},   {VK_Z, kCtrl, '\x1A'},   {VK_Z, ShiftCtrl(), '\x1A'}, {VK_INSERT, kNone, 0},
      {VK_A, kNone, 'a'},      {VK_B, kShift, 'B'},     {VK_SPACE, kNone, ' '},    {VK_K, kCtrl, '\x0B'},
      {VK_I, kNone, 'i'},      {VK_U, kNone, 'u'},      {VK_UP, kCtrl, 0},         {VK_DOWN, kCtrl, 0},
      {VK_HOME, ShiftCtrl(), 0}, {VK_END, kCtrl, 0},
  };
  std::uniform_int_distribution<std::size_t> pick(0, strokes.size() - 1);
  for (int i = 0; i < 3000; ++i) {
    const Stroke& s = strokes[pick(rng)];
    Press(s.vk, s.shift, s.ch);
  }
  EXPECT_NE(memo.Text(), original);
  // Undo everything; the text is back and undoing further changes nothing.
  for (int guard = 0; memo.CanUndo() && guard < 100000; ++guard) {
    memo.Undo();
    memo.CheckInvariants();
  }
  EXPECT_FALSE(memo.CanUndo());
  EXPECT_EQ(memo.Text(), original);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomKeysTest, ::testing::Values(1u, 2u, 3u, 42u),
                         [](const ::testing::TestParamInfo<unsigned>& info) {
                           return "Seed" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace quintor
