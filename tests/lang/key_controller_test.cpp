// The key map: bindings and their clashes, traversal, the two-key matcher, the stream form, and the
// process-wide default map.
#include "lang/key_controller.h"

#include <gtest/gtest.h>

#include "lang/stream_bytes.h"

#include <string>
#include <vector>

#include "lang/action_codes.h"
#include "platform/exceptions.h"
#include "platform/stream.h"
#include "platform/stream_io.h"
#include "platform/virtual_keys.h"

namespace quintor {
namespace {

// Sets the Ctrl modifier bit on a virtual key code, so Ctrl(VK_K) is the first key of the Ctrl+K
// sequences.
constexpr TShortCut Ctrl(int key) { return static_cast<TShortCut>(scCtrl | key); }
// Casts a bare key code with no modifier bits; 0 as a second key means a one-key binding
// throughout these tests.
constexpr TShortCut Key(int key) { return static_cast<TShortCut>(key); }

// Gives every action code from 0 to kActionCount - 1 the name "a" followed by its number, so clash
// messages can be predicted as "a17", "a40" and so on.
void NameAll(TKeyboardActionContoller& c) {
  for (int code = 0; code < kActionCount; ++code) c.SetActionName(code, "a" + std::to_string(code));
}

using test::LoadBytes;
using test::SavedBytes;

// Each case binds the keys in before, then adds clash, which must throw EAmbigiousKeyPair, leave
// the bindings unchanged and leave Check passing.
TEST(KeyControllerTest, ClashingBindingsRaiseAndKeepWhatWasAdded) {
  struct Case {
    const char* what;
    std::vector<TKeyBinding> before;
    TKeyBinding clash;
    int reported;  // the action already bound that the message names
  };
  const std::vector<Case> cases = {
      {"one key where sequences start", {{Ctrl(VK_K), Key(VK_I), 17}}, {Ctrl(VK_K), 0, 5}, 17},
      {"sequence on a key bound alone", {{Ctrl(VK_Y), 0, 40}}, {Ctrl(VK_Y), Key(VK_I), 17}, 40},
      {"same one key twice", {{Key(VK_LEFT), 0, 0}}, {Key(VK_LEFT), 0, 1}, 0},
      {"same sequence twice", {{Ctrl(VK_K), Key(VK_I), 17}}, {Ctrl(VK_K), Key(VK_I), 18}, 17},
      {"second key's modifiers are dropped", {{Ctrl(VK_K), Key(VK_I), 17}}, {Ctrl(VK_K), Ctrl(VK_I), 18}, 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TKeyboardActionContoller keys;
    NameAll(keys);
    for (const TKeyBinding& b : c.before) keys.AddBinding(b.First, b.Second, b.Action);
    // A copy of the bindings taken before the failing add, compared after it to show that a
    // rejected binding adds nothing.
    const std::vector<TKeyBinding> kept = keys.Store().Bindings();
    try {
      keys.AddBinding(c.clash.First, c.clash.Second, c.clash.Action);
      ADD_FAILURE() << "no error";
    } catch (const EAmbigiousKeyPair& e) {
      // The message names the action being added first and the one already bound second, separated
      // by CR LF, so reported must be the action from before.
      const std::string expected = "Duplicate key sequence definition for\r\n\"a" + std::to_string(c.clash.Action) +
                                   "\" and \"a" + std::to_string(c.reported) + "\"";
      EXPECT_EQ(std::string(e.what()), expected);
    }
    EXPECT_EQ(keys.Store().Bindings(), kept);
    // Check is expected not to throw after the rejected add.
    keys.Check();
  }
  // An error of the key-map family, itself a control error.
  TKeyboardActionContoller keys;
  // The same one-key binding added again must raise both the key-map exception and its base
  // ECodeMemo.
  keys.AddBinding(Key(VK_LEFT), 0, 0);
  EXPECT_THROW(keys.AddBinding(Key(VK_LEFT), 0, 0), EKeyControllerException);
  EXPECT_THROW(keys.AddBinding(Key(VK_LEFT), 0, 0), ECodeMemo);
  // A shortcut holding only the Ctrl bit has no key code, and the next line uses a negative action
  // code; both must be refused.
  EXPECT_THROW(keys.AddBinding(scCtrl, 0, 3), EKeyControllerException);  // no key
  EXPECT_THROW(keys.AddBinding(Key(VK_F1), 0, -1), EKeyControllerException);
}

// Names are kept one per action code, and FindFirstKeys/FindNextKeys walk every binding of one
// action.
TEST(KeyControllerTest, NamesAndFindingTheKeysOfAnAction) {
  TKeyboardActionContoller keys;
  keys.SetActionName(3, "x");
  keys.SetActionName(4, "y");
  keys.SetActionName(3, "z");  // replaces the entry for 3
  EXPECT_EQ(keys.GetActionName(3), "z");
  EXPECT_EQ(keys.ActionNames().size(), 2u);
  // An action code that was never named gives an empty string, not an error.
  EXPECT_EQ(keys.GetActionName(9), "");

  keys.AddBinding(Key(VK_HOME), 0, 2);
  keys.AddBinding(Ctrl(VK_K), Key(VK_B), 2);
  keys.AddBinding(Key(VK_END), 0, 3);
  keys.AddBinding(Ctrl(VK_Q), Key(VK_S), 2);
  // Bound to action 9, so the walk for action 2 must skip it even though it sits in the same
  // Ctrl+K list.
  keys.AddBinding(Ctrl(VK_K), Key(VK_C), 9);
  keys.AddBinding(Key(VK_F2), 0, 2);
  // Both start at 1 so that the checks after the loop show the walk writing 0 into them once it
  // runs out.
  TShortCut first = 1;
  TShortCut second = 1;
  std::vector<std::pair<TShortCut, TShortCut>> found;
  for (bool ok = keys.FindFirstKeys(2, first, second); ok; ok = keys.FindNextKeys(2, first, second)) {
    found.emplace_back(first, second);
  }
  // One-key bindings of the first level in order, then the sequences list by list.
  const std::vector<std::pair<TShortCut, TShortCut>> expected = {
      {Key(VK_HOME), 0}, {Key(VK_F2), 0}, {Ctrl(VK_K), Key(VK_B)}, {Ctrl(VK_Q), Key(VK_S)}};
  EXPECT_EQ(found, expected);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 0);
  // Action 7 has no binding, so both the first and the next lookup report false.
  EXPECT_FALSE(keys.FindFirstKeys(7, first, second));
  EXPECT_FALSE(keys.FindNextKeys(7, first, second));
}

// The callback records each action it is given, so ran lists, in order, the actions ProcessKey
// ran.
TEST(KeyControllerTest, ProcessKeyMatchesOneAndTwoKeySequences) {
  TKeyboardActionContoller keys;
  keys.AddBinding(Key(VK_LEFT), 0, caLEFT);
  keys.AddBinding(Ctrl(VK_K), Key(VK_I), caBLOCKIND);
  keys.AddBinding(static_cast<TShortCut>(scShift | scCtrl | VK_Z), 0, caREDO);
  std::vector<int> ran;
  keys.SetCommandTarget(&ran, [&ran](TKeyboardActionContoller&, int action) { ran.push_back(action); });
  const TShiftState none;
  const TShiftState ctrl(TShiftFlag::ssCtrl);
  TShiftState shiftCtrl(TShiftFlag::ssCtrl);
  shiftCtrl |= TShiftFlag::ssShift;

  EXPECT_TRUE(keys.ProcessKey(VK_LEFT, none));
  // Shift+Left was never bound, so it matches nothing and ProcessKey returns false.
  EXPECT_FALSE(keys.ProcessKey(VK_LEFT, TShiftFlag::ssShift));  // modifiers are part of a first key
  EXPECT_TRUE(keys.ProcessKey(VK_Z, shiftCtrl));
  // Ctrl+K waits; the second key matches with or without modifiers, after a bare modifier key.
  EXPECT_TRUE(keys.ProcessKey(VK_K, ctrl));
  EXPECT_EQ(keys.Store().PendingFirstKey(), Ctrl(VK_K));
  // The Ctrl key itself, pressed while a second key is awaited, is not used but keeps the matcher
  // waiting.
  EXPECT_FALSE(keys.ProcessKey(VK_CONTROL, ctrl));
  EXPECT_TRUE(keys.Store().AwaitingSecondKey());
  EXPECT_TRUE(keys.ProcessKey(VK_I, ctrl));
  EXPECT_FALSE(keys.Store().AwaitingSecondKey());
  // Ctrl+K then an unbound key: the matcher resets and the key is not used; Left after it works again.
  EXPECT_TRUE(keys.ProcessKey(VK_K, ctrl));
  // X completes no sequence after Ctrl+K, so ProcessKey returns false and the pending first key is
  // dropped.
  EXPECT_FALSE(keys.ProcessKey(VK_X, none));
  EXPECT_FALSE(keys.Store().AwaitingSecondKey());
  EXPECT_TRUE(keys.ProcessKey(VK_LEFT, none));
  EXPECT_EQ(ran, (std::vector<int>{caLEFT, caREDO, caBLOCKIND, caLEFT}));
  // MatchedAction holds the action of the last successful match, here the final Left.
  EXPECT_EQ(keys.Store().MatchedAction(), caLEFT);

  // A released target no longer hears commands; a release by someone else changes nothing.
  int other = 0;
  // Releasing with a pointer that is not the current target leaves the target in place.
  keys.ReleaseCommandTarget(&other);
  EXPECT_EQ(keys.CommandTarget(), &ran);
  keys.ReleaseCommandTarget(&ran);
  // The key still matches and ProcessKey reports true, but with no target the callback is not
  // called, so ran stays at 4 entries.
  EXPECT_TRUE(keys.ProcessKey(VK_LEFT, none));
  EXPECT_EQ(ran.size(), 4u);
}

// The process-wide map must pass Check, name 48 actions and hold the listed bindings.
TEST(KeyControllerTest, DefaultMapHoldsTheTableAndTheDescriptions) {
  const TKeyboardActionContoller& keys = DefaultKeyController();
  keys.Check();
  EXPECT_EQ(keys.GetActionName(caLEFT), "Cursor left");
  EXPECT_EQ(keys.GetActionName(caSCROLLDOWN), "Scroll display down one line");
  EXPECT_EQ(keys.ActionNames().size(), 48u);
  const std::vector<TKeyBinding> all = keys.Store().Bindings();
  const auto has = [&all](TShortCut first, TShortCut second, int action) {
    return std::find(all.begin(), all.end(), TKeyBinding{first, second, action}) != all.end();
  };
  EXPECT_TRUE(has(Ctrl(VK_K), Key(VK_I), caBLOCKIND));
  EXPECT_TRUE(has(Ctrl(VK_K), Key(VK_U), caBLOCKUND));
  // The bookmark actions are consecutive codes, so caGOTOBOOKMARK0 + 9 is the tenth, bound to
  // Ctrl+Q then 9.
  EXPECT_TRUE(has(Ctrl(VK_Q), Key(VK_9), caGOTOBOOKMARK0 + 9));
  EXPECT_TRUE(has(static_cast<TShortCut>(scShift | scCtrl | VK_Z), 0, caREDO));
  EXPECT_TRUE(has(Ctrl(VK_BACK), 0, caDELPREVWORD));
  EXPECT_TRUE(has(Key(VK_NEXT), 0, caPAGEDOWN));
  // Every action has at least one binding; Ctrl+Backspace and Ctrl+Delete were added first.
  for (int code = 0; code < kActionCount; ++code) {
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [code](const TKeyBinding& b) { return b.Action == code; })) << code;
  }
  // The first level keeps bindings in the order they were added, so its first two entries show
  // which bindings were added first.
  EXPECT_EQ(keys.Store().FirstLevel()[0].Key, Ctrl(VK_BACK));
  EXPECT_EQ(keys.Store().FirstLevel()[1].Key, Ctrl(VK_DELETE));
}

// Saving must give exactly the expected bytes, and loading saved bytes into a fresh controller
// must save them again unchanged.
TEST(KeyControllerTest, StreamFormRoundTripsByteForByte) {
  TKeyboardActionContoller keys;
  keys.SetActionName(7, "seven");
  keys.AddBinding(Key(VK_F5), 0, 7);
  keys.AddBinding(Ctrl(VK_K), Key(VK_P), 44);
  const std::string bytes = SavedBytes(keys);
  // Little-endian: 1 name {7, "seven"}, 2 bindings in traversal order.
  const std::string expected = std::string("\x01\0\0\0\x07\0\0\0\x05seven\x02\0\0\0", 18) +
                               std::string("\x74\0\0\0\x07\0\0\0", 8) + std::string("\x4B\x40\x50\0\x2C\0\0\0", 8);
  EXPECT_EQ(bytes, expected);

  // The default map, loaded into a fresh controller and saved again, gives the same bytes; so does a
  // reload of that.
  const std::string defaults = SavedBytes(DefaultKeyController());
  TKeyboardActionContoller copy;
  LoadBytes(copy, defaults);
  EXPECT_EQ(SavedBytes(copy), defaults);
  copy.Check();
  // Clone returns a base pointer; the dynamic_cast to a reference throws std::bad_cast if the copy
  // is of another type.
  auto clone = DefaultKeyController().Clone();
  EXPECT_EQ(SavedBytes(dynamic_cast<TKeyboardActionContoller&>(*clone)), defaults);
}

// Each bad stream must raise and leave both the bindings and the matcher state of the controller
// as they were before the load.
TEST(KeyControllerTest, DamagedStreamsAreRejectedAndTheOldMapStays) {
  TKeyboardActionContoller keys;
  keys.Assign(&DefaultKeyController());
  const std::string before = SavedBytes(keys);
  keys.ProcessKey(VK_K, TShiftFlag::ssCtrl);  // matcher state survives a failed load

  std::string small;
  {
    TKeyboardActionContoller source;
    source.SetActionName(1, "right");
    source.AddBinding(Key(VK_RIGHT), 0, 1);
    source.AddBinding(Ctrl(VK_K), Key(VK_I), 17);
    small = SavedBytes(source);
  }
  // Every truncation of a good stream.
  for (std::size_t cut = 0; cut < small.size(); ++cut) {
    SCOPED_TRACE(cut);
    EXPECT_THROW(LoadBytes(keys, small.substr(0, cut)), EStreamError);
    EXPECT_EQ(SavedBytes(keys), before);
  }
  // Builds a stream header: the name count, then the binding count only when there are no names,
  // followed by tail; the name-count cases therefore stop before any binding count.
  const auto stream = [](std::int32_t names, std::int32_t bindings, const std::string& tail) {
    TMemoryStream s;
    WriteInt32(s, names);
    if (names == 0) WriteInt32(s, bindings);
    const std::string head(static_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.GetSize()));
    return head + tail;
  };
  const std::vector<std::pair<const char*, std::string>> bad = {
      {"negative name count", stream(-1, 0, "")},
      {"huge name count", stream(0x7FFFFFFF, 0, std::string(64, 'x'))},
      {"negative binding count", stream(0, -5, "")},
      {"huge binding count", stream(0, 0x10000000, std::string(64, '\0'))},
      {"binding without a key", stream(0, 1, std::string("\0\0\0\0\x01\0\0\0", 8))},
      {"clashing bindings", stream(0, 2, std::string("\x25\0\0\0\0\0\0\0\x25\0\0\0\x01\0\0\0", 16))},
  };
  for (const auto& [what, bytes] : bad) {
    SCOPED_TRACE(what);
    // Exception is caught here because the cases fail in different ways, some in reading and some
    // in adding a binding.
    EXPECT_THROW(LoadBytes(keys, bytes), Exception) << what;
    EXPECT_EQ(SavedBytes(keys), before);
  }
  EXPECT_TRUE(keys.Store().AwaitingSecondKey());
  // A good stream replaces the map and resets the matcher.
  LoadBytes(keys, small);
  EXPECT_EQ(SavedBytes(keys), small);
  EXPECT_FALSE(keys.Store().AwaitingSecondKey());
}

// Assign takes any TSM_Base pointer but copies only from another key controller; other types and
// nullptr raise.
TEST(KeyControllerTest, AssignAcceptsOnlyKeyControllers) {
  TKeyboardActionContoller keys;
  TSM_Base plain;
  try {
    keys.Assign(&plain);
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    // The message names the source class first and the target class second.
    EXPECT_EQ(std::string(e.what()), "Cannot assign a TSM_Base to a TKeyboardActionContoller");
  }
  EXPECT_THROW(keys.Assign(nullptr), Exception);
  keys.Assign(&DefaultKeyController());
  EXPECT_EQ(SavedBytes(keys), SavedBytes(DefaultKeyController()));
}

// KeyNameList holds 26 sorted entries, and KeyFromName looks words up regardless of letter case.
TEST(KeyNameListTest, SortedWordsWithTheirKeys) {
  const auto& names = KeyNameList();
  EXPECT_EQ(names.size(), 26u);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  const std::vector<std::pair<const char*, int>> cases = {
      {"return", 13}, {"Tab", 9}, {"F12", 123}, {"f1", 112}, {"pagedown", 34}, {"BACKSPACE", 8}, {"space", 32}};
  for (const auto& [word, key] : cases) EXPECT_EQ(KeyFromName(word), key) << word;
  // A word not in the list, and an empty word, both give -1.
  EXPECT_EQ(KeyFromName("f13"), -1);
  EXPECT_EQ(KeyFromName(""), -1);
}

}  // namespace
}  // namespace quintor
