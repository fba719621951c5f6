/*
 * Tests an undo log, TUndoStack, from outside through its replay interface. FakeEditor edits a
 * std::string with an anchor/caret selection and counts each replay callback. Session logs each
 * edit as BeginGroup, then LogReplace, then EndGroup, and calls Check after every step. OpenStack
 * exposes the protected StepDown/StepUp and records the serial of every record handed to
 * FreeRecord. The tests cover record layout and byte accounting, undo/redo round trips, the saved
 * point, the history query iterator with merging, UndoToEntry, broken logs, allocation failure
 * injected through the replaced global new, and random sequences checked against a model of
 * before/after states.
 */
#include "editor/core/undo_stack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/exceptions.h"
#include "platform/stream.h"

// Fault injection for the allocation tests: when armed, the n-th allocation from now throws bad_alloc.
namespace {
// Only a positive value is decremented, so negative values also disable failures. The allocation
// test sets it right before the guarded call and resets it right after, so gtest's own allocations
// are never affected.
long g_failCountdown = 0;  // 0: never fail
}  // namespace

// g++ takes the malloc/free pairing inside these replacements for a new/free mismatch once they inline.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  // With the countdown at n, the first n-1 allocations succeed and the n-th throws, leaving the
  // counter at 0 so later allocations succeed. For example, n=3: the counter goes 2, then 1, then
  // reaches 0 and that third call throws.
  if (g_failCountdown > 0 && --g_failCountdown == 0) throw std::bad_alloc();
  // malloc(0) may return null, so a zero-byte request asks for one byte; operator new must return
  // a non-null pointer or throw.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// Array new goes through the scalar operator, so array allocations also count toward the failure
// countdown.
void* operator new[](std::size_t size) { return ::operator new(size); }
// Every delete form releases with free, matching the malloc in operator new; the sized forms
// ignore the size.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace quintor {
namespace {

// ---- a std::string editor that replays, and a control-like driver that logs its edits ----

struct TState {
  // Text may hold NUL bytes; Anchor and Caret are byte offsets into it, and Anchor may exceed
  // Caret for a backward selection.
  std::string Text;
  std::int32_t Anchor = 0;
  std::int32_t Caret = 0;
  friend bool operator==(const TState&, const TState&) = default;
};

// Lets gtest print a failing TState comparison as the quoted text plus [anchor,caret].
std::ostream& operator<<(std::ostream& os, const TState& s) {
  return os << '"' << s.Text << "\" [" << s.Anchor << ',' << s.Caret << ']';
}

// Counts each replay callback for the tests to check. Locked checks that ReplayBegin and ReplayEnd
// pair up. Logging tracks whether the stack has switched logging off for the current pass.
class FakeEditor : public IUndoReplay {
 public:
  TState S;
  int Begins = 0;
  int Ends = 0;
  int Beeps = 0;
  int Disables = 0;
  int Highlights = 0;
  int Forgets = 0;
  int Replacements = 0;
  // True between ReplayBegin and ReplayEnd; a nested begin, or an end without a begin, fails the
  // running test through EXPECT rather than aborting it.
  bool Locked = false;
  bool Logging = true;
  // The afterUndo argument of each ReplayEnd, in call order, so tests can tell undo passes (true)
  // from redo passes (false).
  std::vector<bool> EndFlags;

  void ReplayBegin() override {
    EXPECT_FALSE(Locked) << "nested ReplayBegin";
    Locked = true;
    ++Begins;
  }
  void ReplayEnd(bool afterUndo) override {
    EXPECT_TRUE(Locked) << "ReplayEnd without ReplayBegin";
    Locked = false;
    // ReplayEnd turns Logging back on, so every pass must call ReplayDisableLogging again; the
    // tests count those calls per pass.
    Logging = true;
    ++Ends;
    EndFlags.push_back(afterUndo);
  }
  void ReplayDisableLogging() override {
    EXPECT_TRUE(Locked);
    Logging = false;
    ++Disables;
  }
  void ReplaySelect(std::int32_t anchor, std::int32_t caret) override {
    const auto size = static_cast<std::int32_t>(S.Text.size());
    // An out-of-range selection is reported, then clamped so the string calls in ReplaceSelection
    // stay within bounds and the test can go on.
    EXPECT_TRUE(anchor >= 0 && anchor <= size && caret >= 0 && caret <= size)
        << "selection " << anchor << ',' << caret << " outside a text of " << size;
    S.Anchor = std::clamp(anchor, 0, size);
    S.Caret = std::clamp(caret, 0, size);
  }
  void ReplayReplaceSelection(const std::optional<std::string>& text) override {
    // A replayed replacement must come after ReplayDisableLogging in the same pass; otherwise the
    // replay would itself be logged.
    EXPECT_FALSE(Logging) << "replacement replayed while logging";
    ++Replacements;
    ReplaceSelection(text);
  }
  void ReplayForgetFirstChangedLine() override { ++Forgets; }
  void ReplayHighlight() override { ++Highlights; }
  void ReplayBeep() override { ++Beeps; }

  // Replaces the ordered range [min, max) and collapses the selection to just after the new text.
  // For example, "hello" with anchor 4, caret 1 and "XY" gives "hXYo" with both ends at 3. nullopt
  // deletes.
  void ReplaceSelection(const std::optional<std::string>& text) {
    const std::int32_t s = std::min(S.Anchor, S.Caret);
    const std::int32_t e = std::max(S.Anchor, S.Caret);
    // std::string keeps its length, so NUL bytes in the inserted text survive.
    const std::string t = text.value_or(std::string());
    S.Text.replace(static_cast<std::size_t>(s), static_cast<std::size_t>(e - s), t);
    S.Anchor = S.Caret = s + static_cast<std::int32_t>(t.size());
  }
};

// Logs edits as the control does: ReplaceSel inside BeginGroup/EndGroup, one replace transaction each.
class Session {
 public:
  TUndoStack Stack;
  FakeEditor Ed;

  // The selection starts at 0,0 regardless of the text.
  explicit Session(std::string text = {}) { Ed.S.Text = std::move(text); }

  void Select(std::int32_t anchor, std::int32_t caret) {
    Ed.S.Anchor = anchor;
    Ed.S.Caret = caret;
  }
  // BeginGroup returns true only when it opened the outermost group, so EndGroup runs only for a
  // group this call opened. Inside an outer group, this call's group adds no records.
  void Replace(std::optional<std::string> text, std::int32_t gid = gidReplaceSel) {
    const bool opened = Stack.BeginGroup(gid, Ed.S.Anchor, Ed.S.Caret);
    LogReplace(std::move(text));
    // EndGroup gets the selection after the edit; the layout test expects it in the position
    // record of the group-end triple.
    if (opened) Stack.EndGroup(gid, Ed.S.Anchor, Ed.S.Caret);
    Stack.Check();
  }
  // Each Type call is its own gidTyping group of twelve records, so three calls give 36.
  void Type(char c) { Replace(std::string(1, c), gidTyping); }
  // Copies the replaced bytes before ReplaceSelection overwrites them. An empty selection logs
  // nullopt rather than an empty string. It then pushes the selections before and after, plus both
  // texts, as one replace transaction.
  void LogReplace(std::optional<std::string> text) {
    const TState before = Ed.S;
    const std::int32_t s = std::min(before.Anchor, before.Caret);
    const std::int32_t e = std::max(before.Anchor, before.Caret);
    std::optional<std::string> replaced;
    // substr counts bytes, so a NUL inside the selection is kept in the logged text.
    if (s < e) replaced = before.Text.substr(static_cast<std::size_t>(s), static_cast<std::size_t>(e - s));
    Ed.ReplaceSelection(text);
    Stack.PushReplace(before.Anchor, before.Caret, std::move(replaced), std::move(text), Ed.S.Anchor, Ed.S.Caret);
  }
  void Undo() {
    Stack.UndoStep(Ed);
    Stack.Check();
  }
  void Redo() {
    Stack.RedoStep(Ed);
    Stack.Check();
  }
};

// Exposes the protected steps so tests can move the cursor without replaying and watch dropped records.
class OpenStack : public TUndoStack {
 public:
  using TStack::StepDown;
  using TStack::StepUp;
  // Serials in the order FreeRecord received them; tests use this to see which records a push or
  // Clear dropped, and in what order.
  std::vector<std::uint64_t> Freed;

  // Clearing here, while OpenStack is still the dynamic type, routes every remaining record
  // through the FreeRecord override. Virtual calls made from the base destructor would reach only
  // the base version.
  ~OpenStack() override { Clear(); }

 protected:
  // Notes the serial before passing ownership on, so the base class still frees the record.
  void FreeRecord(std::unique_ptr<TUndoRecord> record) noexcept override {
    Freed.push_back(record->Serial);
    TUndoStack::FreeRecord(std::move(record));
  }
};

// The fields the tests compare. Serial is left out, so logs with the same content compare equal
// even when their records are different objects.
struct TRecordView {
  std::int32_t Value;
  TRecordKind Kind;
  std::int32_t A;
  std::int32_t B;
  std::optional<std::string> Text;
  friend bool operator==(const TRecordView&, const TRecordView&) = default;
};

// Walks from First along Next, so element 0 is the oldest record and the last element is Top.
std::vector<TRecordView> Records(const TStack& stack) {
  std::vector<TRecordView> out;
  for (const TStackEntry* e = stack.First(); e != nullptr; e = e->Next) {
    const TUndoRecord& r = *e->Record;
    out.push_back({r.Value, r.Kind, r.A, r.B, r.Text});
  }
  return out;
}

// A 1-based position counted from First. Positions of 1 or less give First; a position past Top
// gives nullptr.
const TStackEntry* EntryAt(const TStack& stack, int position) {
  const TStackEntry* e = stack.First();
  for (int i = 1; i < position && e != nullptr; ++i) e = e->Next;
  return e;
}

// ---- layout and accounting ----

TEST(UndoLog, ReplaceSelInsideItsGroupIsTwelveRecordsInOrder) {
  // Built with an explicit length, so the NUL is part of the text and not a terminator.
  Session s(std::string("ab\0cd", 5));
  s.Select(4, 1);  // backwards selection over "b\0c"
  s.Replace(std::string("X\0Y", 3));
  // The result is "a" + "X\0Y" + "d"; the caret lands after the inserted three bytes: 1 + 3 = 4.
  EXPECT_EQ(s.Ed.S, (TState{std::string("aX\0Yd", 5), 4, 4}));

  // Expected layout, bottom to top. A group-begin triple (marker, position, marker) holds the
  // selection given to BeginGroup, 4,1. Then the six-record transaction: marker, before position,
  // old text, new text, after position, marker. Last, a group-end triple holds the selection given
  // to EndGroup, 4,4.
  const std::vector<TRecordView> expected = {
      {mvGroupBegin, rkMarker, gidReplaceSel, 0, std::nullopt},
      {0, rkPosition, 4, 1, std::nullopt},
      {mvGroupBegin, rkMarker, gidReplaceSel, 0, std::nullopt},
      {mvTransaction, rkMarker, kReplaceTransaction, 0, std::nullopt},
      {0, rkPosition, 4, 1, std::nullopt},
      {0, rkText, 0, 0, std::string("b\0c", 3)},
      {0, rkText, 0, 0, std::string("X\0Y", 3)},
      {0, rkPosition, 4, 4, std::nullopt},
      {mvTransaction, rkMarker, kReplaceTransaction, 0, std::nullopt},
      {mvGroupEnd, rkMarker, gidReplaceSel, 0, std::nullopt},
      {0, rkPosition, 4, 4, std::nullopt},
      {mvGroupEnd, rkMarker, gidReplaceSel, 0, std::nullopt},
  };
  EXPECT_EQ(Records(s.Stack), expected);
  // Count is the position of Cursor; after a fresh edit Cursor is Top, so it equals the number of
  // records.
  EXPECT_EQ(s.Stack.Count(), 12);
  EXPECT_EQ(s.Stack.Cursor(), s.Stack.Top());
  // Twelve records of the fixed size, the two texts' lengths (NULs counted), and the per-entry amount.
  EXPECT_EQ(s.Stack.Bytes(), 12 * (kRecordFixedSize + kEntryOverhead) + 3 + 3);
  EXPECT_FALSE(s.Stack.GroupOpen());
}

TEST(UndoLog, NestedGroupsRecordOnlyTheOutermost) {
  Session s;
  ASSERT_TRUE(s.Stack.BeginGroup(gidPaste, 0, 0));
  // A nested BeginGroup returns false and pushes nothing, so only the outer gidPaste triple is
  // logged.
  EXPECT_FALSE(s.Stack.BeginGroup(gidReplaceSel, 0, 0));
  s.Replace(std::string("hi"));  // its own gidReplaceSel group is swallowed
  // An EndGroup that does not close the outermost group returns false, and the outer group stays
  // open.
  EXPECT_FALSE(s.Stack.EndGroup(gidReplaceSel, 2, 2));
  EXPECT_TRUE(s.Stack.GroupOpen());
  EXPECT_TRUE(s.Stack.EndGroup(gidPaste, 2, 2));
  // 3 records for the begin triple, 6 for the one transaction, 3 for the end triple: 12.
  EXPECT_EQ(s.Stack.Count(), 12);
  for (const TRecordView& r : Records(s.Stack)) {
    // Transaction markers carry kReplaceTransaction in A, so only group markers are checked for
    // the outer id.
    if (r.Kind == rkMarker && r.Value != mvTransaction) {
      EXPECT_EQ(r.A, gidPaste);
    }
  }
  s.Stack.Check();
}

TEST(UndoLog, PushCountsBytesAndPopGivesThemBack) {
  OpenStack st;
  // Push charges the size the caller passes; Bytes adds kEntryOverhead per entry on top of it.
  st.Push(MakeTextRecord(std::string(100, 'x')), 116);
  st.Push(MakeMarkerRecord(mvTransaction, 1), 16);
  EXPECT_EQ(st.Bytes(), 116 + 16 + 2 * kEntryOverhead);
  // RecordSize is computed from the record itself: a marker has only the fixed size, and a text
  // record adds its length.
  EXPECT_EQ(RecordSize(*st.Top()->Record), kRecordFixedSize);
  EXPECT_EQ(RecordSize(*st.First()->Record), kRecordFixedSize + 100);
  st.Check();

  // Pop with Cursor at Top moves Cursor and Count down with it.
  std::unique_ptr<TUndoRecord> r = st.Pop();
  // Pop hands back ownership of Top's record.
  EXPECT_EQ(r->Kind, rkMarker);
  EXPECT_EQ(st.Count(), 1);
  EXPECT_EQ(st.Bytes(), 116 + kEntryOverhead);
  st.Check();

  // Pop of a redo-chain entry leaves Cursor and Count alone (Count is the position of Cursor).
  st.Push(MakeMarkerRecord(mvTransaction, 1), 16);
  (void)st.StepDown();
  // StepDown moved Cursor to position 1; the marker above it is now a redo chain.
  EXPECT_EQ(st.Count(), 1);
  (void)st.Pop();
  EXPECT_EQ(st.Count(), 1);
  // Removing the redo entry made position 1 the Top again, which is where Cursor already was.
  EXPECT_EQ(st.Cursor(), st.Top());
  st.Check();

  (void)st.Pop();
  EXPECT_EQ(st.Count(), 0);
  // Back to zero, so each Pop subtracted both the pushed size and the entry overhead.
  EXPECT_EQ(st.Bytes(), 0);
  EXPECT_EQ(st.First(), nullptr);
  st.Check();
}

TEST(UndoLog, UnderflowIsThePlainExceptionAndWrongRecordsAreRejected) {
  OpenStack st;
  try {
    (void)st.Pop();
    FAIL() << "Pop on an empty stack returned";
  } catch (const ECodeMemo&) {
    FAIL() << "underflow must not be an ECodeMemo";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Stack underflow");
  }
  // With no entries, both stepping directions throw the plain Exception.
  EXPECT_THROW((void)st.StepDown(), Exception);
  EXPECT_THROW((void)st.StepUp(), Exception);
  st.Push(MakeMarkerRecord(mvTransaction, 1), 16);
  EXPECT_THROW((void)st.StepUp(), Exception);  // Cursor is Top
  // StepDown returns the record it moved off; Cursor becomes null and Count drops to 0.
  EXPECT_EQ(st.StepDown().Kind, rkMarker);
  EXPECT_EQ(st.Count(), 0);
  EXPECT_THROW((void)st.StepDown(), Exception);
  // From a null Cursor, StepUp moves to First.
  EXPECT_EQ(st.StepUp().Kind, rkMarker);  // from none to First
  EXPECT_EQ(st.Count(), 1);
  st.Check();

  // A null record and a negative size are both rejected by Push, which throws; Count stays 1.
  EXPECT_THROW(st.Push(nullptr, 16), std::invalid_argument);
  EXPECT_THROW(st.Push(MakeMarkerRecord(0, 1), -1), std::invalid_argument);
  EXPECT_EQ(st.Count(), 1);
  st.Check();
}

TEST(UndoLog, StreamRecordCountsItsSizeAndIsFreedWithTheStack) {
  // RecordSize of a stream record adds the stream's 37 bytes to the fixed size.
  auto stream = std::make_unique<TMemoryStream>();
  const std::string bytes(37, 'q');
  stream->WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  std::unique_ptr<TUndoRecord> r = MakeStreamRecord(std::move(stream));
  EXPECT_EQ(RecordSize(*r), kRecordFixedSize + 37);
  OpenStack st;
  // Measured before the move below, since r is empty afterwards.
  const std::int64_t size = RecordSize(*r);
  st.Push(std::move(r), size);
  EXPECT_EQ(st.Bytes(), kRecordFixedSize + 37 + kEntryOverhead);
  st.Check();
  // Leaving the stream to the stack's destructor: the sanitizer build reports it if it leaks.
}

// ---- undo and redo ----

struct TEditCase {
  const char* Name;
  std::string Text;
  std::int32_t Anchor;
  std::int32_t Caret;
  // nullopt turns the case into a deletion of the selection.
  std::optional<std::string> Insert;
};

TEST(UndoLog, UndoAndRedoRestoreTextAndSelectionExactly) {
  const std::vector<TEditCase> cases = {
      {"insert at caret", "hello", 2, 2, "XY"},
      {"replace forward selection", "hello world", 0, 5, "bye"},
      {"replace backward selection", "hello world", 11, 6, "there!!"},
      {"delete selection", "abcdef", 1, 4, std::nullopt},
      {"delete backward selection", "abcdef", 5, 2, std::nullopt},
      {"replace with text holding NUL", "abc", 0, 3, std::string("\0z\0", 3)},
      {"insert into empty text", "", 0, 0, "new"},
      {"replace everything by nothing", "gone", 0, 4, std::nullopt},
  };
  for (const TEditCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Session s(c.Text);
    s.Select(c.Anchor, c.Caret);
    const TState before = s.Ed.S;
    s.Replace(c.Insert);
    const TState after = s.Ed.S;

    s.Undo();
    EXPECT_EQ(s.Ed.S, before);  // a deletion undoes to the deleted text selected as it was
    // Undoing the only group steps down over all twelve of its records.
    EXPECT_EQ(s.Stack.Count(), 0);
    EXPECT_TRUE(s.Stack.CanRedo());
    s.Redo();
    EXPECT_EQ(s.Ed.S, after);
    EXPECT_FALSE(s.Stack.CanRedo());
    s.Undo();
    EXPECT_EQ(s.Ed.S, before);

    // Three passes (undo, redo, undo), each bracketed by exactly one ReplayBegin/ReplayEnd pair.
    EXPECT_EQ(s.Ed.Begins, 3);
    EXPECT_EQ(s.Ed.Ends, 3);
    // Undo passes end with afterUndo true; the redo pass ends with false.
    EXPECT_EQ(s.Ed.EndFlags, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(s.Ed.Disables, 3);
    EXPECT_EQ(s.Ed.Beeps, 0);
    EXPECT_TRUE(s.Ed.Logging);
  }
}

TEST(UndoLog, NothingToUndoOrRedoDoesNotTouchTheEditor) {
  Session s("x");
  s.Undo();
  s.Redo();
  // Logging an edit never calls the replay interface, so the counters stay at zero.
  s.Type('a');
  s.Redo();  // Cursor is Top
  // Neither empty step opened a replay pass.
  EXPECT_EQ(s.Ed.Begins, 0);
  EXPECT_EQ(s.Ed.Ends, 0);
}

TEST(UndoLog, GroupUndoesAsOneAndHighlightsBetweenPasses) {
  // A block indent: three runs inserted at line starts inside one gidIndent group.
  Session s("one\ntwo\nthree");
  // Selects all thirteen bytes of the text.
  s.Select(0, 13);
  const TState before = s.Ed.S;
  ASSERT_TRUE(s.Stack.BeginGroup(gidIndent, 0, 13));
  // Each insertion of two spaces shifts the later lines by 2: "two" moves from 4 to 6, and "three"
  // from 8 to 10 and then to 12.
  for (std::int32_t lineStart : {0, 6, 12}) {
    s.Select(lineStart, lineStart);
    s.LogReplace(std::string("  "));
  }
  // 19 = 13 + 3 × 2, the whole indented text.
  s.Select(0, 19);
  ASSERT_TRUE(s.Stack.EndGroup(gidIndent, 0, 19));
  const TState after = s.Ed.S;
  EXPECT_EQ(after.Text, "  one\n  two\n  three");
  // Six records for the group-begin and group-end triples, plus six per transaction.
  EXPECT_EQ(s.Stack.Count(), 6 + 3 * 6);

  s.Undo();
  EXPECT_EQ(s.Ed.S, before);
  EXPECT_EQ(s.Ed.Replacements, 3);
  // One ReplayForgetFirstChangedLine per transaction, as replayed inside a gidIndent group.
  EXPECT_EQ(s.Ed.Forgets, 3);
  // Passes: group end, three transactions (highlight after each), group begin (left the group: none).
  EXPECT_EQ(s.Ed.Highlights, 4);
  // The whole group replays in one pass.
  EXPECT_EQ(s.Ed.Begins, 1);

  s.Redo();
  EXPECT_EQ(s.Ed.S, after);
  // The counters accumulate: the redo adds 3 forgets and 4 highlights to the undo's 3 and 4.
  EXPECT_EQ(s.Ed.Forgets, 6);
  EXPECT_EQ(s.Ed.Highlights, 8);

  // Any other group replays without touching the highlighter's first changed line.
  Session t;
  t.Type('a');
  t.Undo();
  t.Redo();
  // The gidTyping group replays without any ReplayForgetFirstChangedLine call.
  EXPECT_EQ(t.Ed.Forgets, 0);
}

TEST(UndoLog, TypingThreeCharactersUndoesOneAtATimeAndANewChangeDropsTheRedoChain) {
  OpenStack st;
  FakeEditor ed;
  // Logs as Session::Replace does, but on an OpenStack so the freed serials can be watched. The
  // replaced text is nullopt because typing starts from a collapsed selection.
  auto type = [&](char c) {
    st.BeginGroup(gidTyping, ed.S.Anchor, ed.S.Caret);
    const TState b = ed.S;
    ed.ReplaceSelection(std::string(1, c));
    st.PushReplace(b.Anchor, b.Caret, std::nullopt, std::string(1, c), ed.S.Anchor, ed.S.Caret);
    st.EndGroup(gidTyping, ed.S.Anchor, ed.S.Caret);
    st.Check();
  };
  type('a');
  type('b');
  type('c');
  // Three groups of twelve records.
  EXPECT_EQ(st.Count(), 36);
  st.UndoStep(ed);
  EXPECT_EQ(ed.S, (TState{"ab", 2, 2}));
  // One UndoStep undoes one whole group: 36 - 12 = 24.
  EXPECT_EQ(st.Count(), 24);
  st.UndoStep(ed);
  st.UndoStep(ed);
  EXPECT_EQ(ed.S, (TState{"", 0, 0}));
  EXPECT_FALSE(st.CanUndo());
  EXPECT_TRUE(st.CanRedo());
  // With no saved point, the log at position 0 counts as unmodified.
  EXPECT_FALSE(st.Modified());
  // Undoing frees nothing; the records stay above Cursor as the redo chain.
  ASSERT_TRUE(st.Freed.empty());
  // First holds the lowest serial of the chain that the next edit will drop.
  const std::uint64_t firstDiscarded = st.First()->Record->Serial;

  // Logging a new edit while Cursor is below Top drops every record above Cursor first.
  type('x');
  EXPECT_EQ(st.Count(), 12);
  EXPECT_FALSE(st.CanRedo());
  EXPECT_TRUE(st.Modified());
  // The discarded chain went through the free callback, from the top down.
  ASSERT_EQ(st.Freed.size(), 36U);
  EXPECT_TRUE(std::is_sorted(st.Freed.rbegin(), st.Freed.rend()));
  EXPECT_EQ(st.Freed.back(), firstDiscarded);
  EXPECT_GT(st.First()->Record->Serial, st.Freed.front());  // serials are never reused
  // The only text bytes are the one "x"; the nullopt replaced text adds nothing.
  EXPECT_EQ(st.Bytes(), 12 * (kRecordFixedSize + kEntryOverhead) + 1);

  st.UndoStep(ed);
  EXPECT_EQ(ed.S.Text, "");
  // Undoing the new edit returns to position 0, which counts as unmodified.
  EXPECT_FALSE(st.Modified());
  st.Check();
}

// ---- saved point ----

TEST(UndoLog, ModifiedFollowsTheSavedPoint) {
  Session s;
  EXPECT_FALSE(s.Stack.Modified());
  s.Type('a');
  EXPECT_TRUE(s.Stack.Modified());  // no saved point: any record counts

  s.Stack.MarkSaved();  // as a save that keeps the undo history
  EXPECT_FALSE(s.Stack.Modified());
  EXPECT_TRUE(s.Stack.CanUndo());
  s.Undo();
  // Cursor below the saved point counts as modified.
  EXPECT_TRUE(s.Stack.Modified());
  s.Redo();
  EXPECT_FALSE(s.Stack.Modified());

  // A new group above the saved point counts as modified.
  s.Type('b');
  EXPECT_TRUE(s.Stack.Modified());
  s.Undo();
  s.Stack.Check();

  // Saved after an undo: the redo chain's Top is the saved Top.
  s.Undo();
  s.Stack.MarkSaved();
  EXPECT_FALSE(s.Stack.Modified());
  s.Redo();
  EXPECT_TRUE(s.Stack.Modified());
  s.Undo();
  EXPECT_FALSE(s.Stack.Modified());
  // Typing drops the redo chain that held the saved Top, so the log is modified.
  s.Type('z');
  EXPECT_TRUE(s.Stack.Modified());
  s.Undo();
  EXPECT_FALSE(s.Stack.Modified());  // the empty text was saved
  s.Stack.Check();
}

TEST(UndoLog, ModifiedAfterSaveUndoAndADifferentChangeOfTheSameShape) {
  // The new records replace the freed ones one for one and the allocator may hand out the same
  // addresses: only the serial of Top tells the new change from the saved one.
  Session s;
  s.Type('a');
  s.Stack.MarkSaved();
  const std::int32_t savedCount = s.Stack.Count();
  s.Undo();
  s.Type('b');
  // Same position as at the save, so Count alone cannot reveal the change.
  EXPECT_EQ(s.Stack.Count(), savedCount);
  EXPECT_TRUE(s.Stack.Modified());
  EXPECT_EQ(s.Ed.S.Text, "b");
  s.Stack.Check();
}

TEST(UndoLog, ClearForgetsRecordsSavedPointAndOpenGroup) {
  OpenStack st;
  FakeEditor ed;
  ed.S = {"q", 1, 1};
  // Pushed directly, without BeginGroup: 3 + 6 + 3 = 12 records.
  st.PushGroupBegin(gidTyping, 0, 0);
  st.PushReplace(0, 0, std::nullopt, std::string("q"), 1, 1);
  st.PushGroupEnd(gidTyping, 1, 1);
  st.MarkSaved();
  // Cursor moves to 0; the twelve records remain as the redo chain.
  st.UndoStep(ed);
  // The open group adds its begin triple of three records.
  ASSERT_TRUE(st.BeginGroup(gidCut, 0, 0));
  st.Clear();
  // Whether the redo chain is dropped by BeginGroup or by Clear, all 12 + 3 = 15 records pass
  // through FreeRecord.
  EXPECT_EQ(st.Freed.size(), 15U);
  EXPECT_FALSE(st.CanUndo());
  EXPECT_FALSE(st.CanRedo());
  EXPECT_FALSE(st.Modified());
  // -1 means there is no saved point.
  EXPECT_EQ(st.SavedCount(), -1);
  EXPECT_EQ(st.Bytes(), 0);
  EXPECT_FALSE(st.GroupOpen());
  EXPECT_FALSE(st.EndGroup(gidCut, 0, 0));  // no orphan group end lands in the fresh log
  EXPECT_EQ(st.Count(), 0);
  st.Check();
  st.PushReplace(0, 0, std::nullopt, std::string("r"), 1, 1);
  // With the saved point gone, any record makes the log modified.
  EXPECT_TRUE(st.Modified());
  st.Check();
}

// ---- history query ----

TEST(UndoHistory, EmptyLogAnswers) {
  struct TCase {
    int Code;
    int Result;
  };
  // On an empty log, reset answers hrReset, group-id queries answer 0, and steps answer hrNoGroup.
  // Other codes answer hrUnknownCode, including hqMerge alone or added to a group-id query.
  const std::vector<TCase> cases = {
      {hqReset, hrReset},
      {hqUndoGroupId, 0},
      {hqRedoGroupId, 0},
      {hqUndoStep, hrNoGroup},
      {hqRedoStep, hrNoGroup},
      {hqUndoStep + hqMerge, hrNoGroup},
      {hqRedoStep + hqMerge, hrNoGroup},
      {2, hrUnknownCode},
      {0, hrUnknownCode},
      {hqUndoGroupId + hqMerge, hrUnknownCode},
      {hqMerge, hrUnknownCode},
  };
  TUndoStack st;
  for (const TCase& c : cases) {
    THistoryValue out;
    EXPECT_EQ(st.HistoryQuery(c.Code, out), c.Result) << "code " << c.Code;
    // No answer ever sets an entry here.
    EXPECT_EQ(out.Entry, nullptr);
  }
  st.Check();
}

// States: "" a ab abXY a, one group each, 12 entries apart.
void BuildMenuSession(Session& s) {
  s.Type('a');
  s.Type('b');
  s.Replace(std::string("XY"), gidPaste);
  // Selects "bXY" in "abXY", which the cut then deletes.
  s.Select(1, 4);
  s.Replace(std::nullopt, gidCut);
  EXPECT_EQ(s.Ed.S, (TState{"a", 1, 1}));
}

TEST(UndoHistory, WalksTheUndoMenuGroupByGroupWithoutTouchingTheText) {
  Session s;
  BuildMenuSession(s);
  const std::int32_t count = s.Stack.Count();
  THistoryValue out;
  // Reset starts the iterator from the log's current position, here Top.
  ASSERT_EQ(s.Stack.HistoryQuery(hqReset, out), hrReset);
  EXPECT_EQ(s.Stack.HistoryQuery(hqRedoGroupId, out), 0);  // iterator at Top: nothing to redo
  std::vector<int> ids;
  std::vector<const TStackEntry*> tops;
  for (;;) {
    // The group-id query answers 1 while a group remains below the iterator, and puts that group's
    // id in out.GroupId. Four groups exist, so it answers 1 four times, then 0.
    ASSERT_EQ(s.Stack.HistoryQuery(hqUndoGroupId, out), ids.size() < 4 ? 1 : 0);
    const std::int32_t next = out.GroupId;
    // UndoStep returns the group id, moves the iterator below the group, and sets out.Entry to the
    // group's top entry.
    const int r = s.Stack.HistoryQuery(hqUndoStep, out);
    if (r == hrNoGroup) break;
    EXPECT_EQ(r, next);
    ids.push_back(r);
    tops.push_back(out.Entry);
    ASSERT_LE(ids.size(), 4U);
  }
  EXPECT_EQ(ids, (std::vector<int>{gidCut, gidPaste, gidTyping, gidTyping}));
  // Each group's top entry: the top end marker, 12 entries apart.
  for (std::size_t i = 0; i < tops.size(); ++i) {
    // With 48 records, the tops sit at 48, 36, 24 and 12.
    EXPECT_EQ(tops[i], EntryAt(s.Stack, count - 12 * static_cast<int>(i)));
  }
  EXPECT_EQ(s.Ed.S.Text, "a");
  EXPECT_EQ(s.Stack.Count(), count);
  // Walking the history is query only; the editor is never called.
  EXPECT_EQ(s.Ed.Begins, 0);
}

TEST(UndoHistory, WalksTheRedoMenuAfterUndoingEverything) {
  Session s;
  BuildMenuSession(s);
  while (s.Stack.CanUndo()) s.Undo();
  EXPECT_EQ(s.Ed.S.Text, "");
  THistoryValue out;
  ASSERT_EQ(s.Stack.HistoryQuery(hqReset, out), hrReset);
  EXPECT_EQ(s.Stack.HistoryQuery(hqUndoGroupId, out), 0);
  std::vector<int> ids;
  for (;;) {
    const int hasNext = s.Stack.HistoryQuery(hqRedoGroupId, out);
    const std::int32_t next = out.GroupId;
    const int r = s.Stack.HistoryQuery(hqRedoStep, out);
    if (r == hrNoGroup) {
      EXPECT_EQ(hasNext, 0);
      break;
    }
    EXPECT_EQ(hasNext, 1);
    EXPECT_EQ(r, next);
    ids.push_back(r);
    // The k-th group from the bottom has its top at 12k.
    EXPECT_EQ(out.Entry, EntryAt(s.Stack, 12 * static_cast<int>(ids.size())));
    ASSERT_LE(ids.size(), 4U);
  }
  EXPECT_EQ(ids, (std::vector<int>{gidTyping, gidTyping, gidPaste, gidCut}));
  EXPECT_EQ(s.Stack.HistoryQuery(hqRedoGroupId, out), 0);
  EXPECT_EQ(s.Ed.S.Text, "");
}

TEST(UndoHistory, MergeStepsOverAdjacentRunsOfTheSameCommand) {
  Session s;
  s.Type('a');
  s.Type('b');
  s.Type('c');
  THistoryValue out;
  s.Stack.HistoryQuery(hqReset, out);
  // The three adjacent typing groups come back as one step.
  EXPECT_EQ(s.Stack.HistoryQuery(hqUndoStep + hqMerge, out), gidTyping);
  EXPECT_EQ(out.Entry, EntryAt(s.Stack, 12));  // the lowest group of the run
  EXPECT_EQ(s.Stack.HistoryQuery(hqUndoStep + hqMerge, out), hrNoGroup);
  s.Stack.HistoryQuery(hqReset, out);
  ASSERT_EQ(s.Stack.HistoryQuery(hqUndoStep + hqMerge, out), gidTyping);
  // UndoToEntry also undoes the group whose top entry it is given, so all three letters go.
  s.Stack.UndoToEntry(out.Entry, s.Ed);
  s.Stack.Check();
  EXPECT_EQ(s.Ed.S, (TState{"", 0, 0}));

  // The redo menu merges the same run the other way.
  s.Stack.HistoryQuery(hqReset, out);
  EXPECT_EQ(s.Stack.HistoryQuery(hqRedoStep + hqMerge, out), gidTyping);
  // On the redo side, the merged step reports the highest group's top, which is Top.
  EXPECT_EQ(out.Entry, s.Stack.Top());
  EXPECT_EQ(s.Stack.HistoryQuery(hqRedoGroupId, out), 0);
  s.Stack.HistoryQuery(hqReset, out);
  ASSERT_EQ(s.Stack.HistoryQuery(hqRedoStep + hqMerge, out), gidTyping);
  // Given an entry above Cursor, UndoToEntry redoes up to it, here the whole chain.
  s.Stack.UndoToEntry(out.Entry, s.Ed);
  EXPECT_EQ(s.Ed.S, (TState{"abc", 3, 3}));
  EXPECT_FALSE(s.Stack.CanRedo());
}

TEST(UndoHistory, MergeStopsAtAnotherCommandOrAMovedCaret) {
  // Typed "ab", caret moved back to 0, typed "c", pasted "P", typed "d": c b a / P / d.
  Session s;
  s.Type('a');
  s.Type('b');
  // Moving the caret logs nothing; the log sees it only as the next group starting at 0.
  s.Select(0, 0);
  s.Type('c');
  s.Replace(std::string("P"), gidPaste);
  s.Type('d');
  // "c" goes in at 0, "P" and "d" after it, and "ab" ends up last.
  EXPECT_EQ(s.Ed.S.Text, "cPdab");

  THistoryValue out;
  s.Stack.HistoryQuery(hqReset, out);
  std::vector<std::pair<int, int>> steps;  // id, position of out.Entry
  for (int r; (r = s.Stack.HistoryQuery(hqUndoStep + hqMerge, out)) != hrNoGroup;) {
    int position = 0;
    // Counts the entries from out.Entry down to First, giving its 1-based position.
    for (const TStackEntry* e = out.Entry; e != nullptr; e = e->Prev) ++position;
    steps.emplace_back(r, position);
    ASSERT_LE(steps.size(), 5U);
  }
  // d alone (a paste lies below), the paste, c alone (the caret moved before it), then a and b merged.
  const std::vector<std::pair<int, int>> expected = {
      {gidTyping, 60}, {gidPaste, 48}, {gidTyping, 36}, {gidTyping, 12}};
  EXPECT_EQ(steps, expected);

  // Redo side of the same log: a+b merge, c alone, paste, d.
  while (s.Stack.CanUndo()) s.Undo();
  s.Stack.HistoryQuery(hqReset, out);
  steps.clear();
  for (int r; (r = s.Stack.HistoryQuery(hqRedoStep + hqMerge, out)) != hrNoGroup;) {
    int position = 0;
    for (const TStackEntry* e = out.Entry; e != nullptr; e = e->Prev) ++position;
    steps.emplace_back(r, position);
    ASSERT_LE(steps.size(), 5U);
  }
  const std::vector<std::pair<int, int>> expectedRedo = {
      {gidTyping, 24}, {gidTyping, 36}, {gidPaste, 48}, {gidTyping, 60}};
  EXPECT_EQ(steps, expectedRedo);
}

TEST(UndoHistory, IteratorRestartsAtCursorAfterEntriesAreFreed) {
  Session s;
  BuildMenuSession(s);
  THistoryValue out;
  s.Stack.HistoryQuery(hqReset, out);
  ASSERT_EQ(s.Stack.HistoryQuery(hqUndoStep, out), gidCut);  // the iterator now is the paste's top entry
  s.Undo();
  s.Undo();
  s.Type('q');  // frees the cut and the paste
  // The iterator pointed into the dropped records; the query starts again from Cursor and finds
  // q's group, now Top.
  EXPECT_EQ(s.Stack.HistoryQuery(hqUndoStep, out), gidTyping);
  EXPECT_EQ(out.Entry, s.Stack.Top());
}

// ---- undo to an entry ----

TEST(UndoHistory, UndoToEntryGoesBothWays) {
  Session s;
  BuildMenuSession(s);
  // Position 24 is the top of the second typing group, so that group and everything above it are
  // undone.
  s.Stack.UndoToEntry(EntryAt(s.Stack, 24), s.Ed);  // top of the second typing group: undone too
  EXPECT_EQ(s.Ed.S, (TState{"a", 1, 1}));
  EXPECT_EQ(s.Stack.Count(), 12);
  // 36 lies above Cursor, so this redoes the second typing group and the paste.
  s.Stack.UndoToEntry(EntryAt(s.Stack, 36), s.Ed);  // redo up to the paste
  EXPECT_EQ(s.Ed.S, (TState{"abXY", 4, 4}));
  EXPECT_EQ(s.Stack.Count(), 36);
  s.Stack.UndoToEntry(s.Stack.Top(), s.Ed);
  EXPECT_EQ(s.Ed.S, (TState{"a", 1, 1}));
  EXPECT_FALSE(s.Stack.CanRedo());
  // Position 1 is in the lowest group, so every group is undone.
  s.Stack.UndoToEntry(EntryAt(s.Stack, 1), s.Ed);  // the bottom entry: everything goes
  EXPECT_EQ(s.Ed.S.Text, "");
  EXPECT_EQ(s.Stack.Count(), 0);
  s.Stack.Check();

  // An entry of another stack, or none, changes nothing.
  Session other;
  other.Type('z');
  const int begins = s.Ed.Begins;
  // An entry from another stack, and a null entry, are both ignored, with no replay pass.
  s.Stack.UndoToEntry(other.Stack.Top(), s.Ed);
  s.Stack.UndoToEntry(nullptr, s.Ed);
  EXPECT_EQ(s.Ed.Begins, begins);
  EXPECT_EQ(s.Stack.Count(), 0);
}

// ---- broken logs ----

using TBuild = void (*)(TUndoStack&);

struct TCorruptCase {
  const char* Name;
  bool UndoFails;  // a half group is only broken from the side that meets its missing half last
  bool RedoFails;
  // Pushes records straight into the stack, bypassing BeginGroup and EndGroup.
  TBuild Build;
};

// The error tests never check Bytes, so these helpers pass a fixed size.
void PushMarker(TUndoStack& st, std::int32_t value, std::int32_t a) { st.Push(MakeMarkerRecord(value, a), 16); }
void PushPosition(TUndoStack& st, std::int32_t anchor, std::int32_t caret) {
  st.Push(MakePositionRecord(anchor, caret), 16);
}
// Charges the record's real size, which includes its text length.
void PushText(TUndoStack& st, std::optional<std::string> t) {
  auto r = MakeTextRecord(std::move(t));
  const std::int64_t size = RecordSize(*r);
  st.Push(std::move(r), size);
}
// A replace transaction inserting "x" at 0, with the closing marker given.
void PushTransactionWithClose(TUndoStack& st, std::int32_t closeValue, std::int32_t closeA) {
  // A well-formed transaction has the same marker at both ends; only the closing one varies here.
  PushMarker(st, mvTransaction, kReplaceTransaction);
  PushPosition(st, 0, 0);
  PushText(st, std::nullopt);
  PushText(st, std::string("x"));
  PushPosition(st, 1, 1);
  PushMarker(st, closeValue, closeA);
}

const std::vector<TCorruptCase>& CorruptLogs() {
  // Built once and shared by both error tests, which filter it with UndoFails and RedoFails.
  static const std::vector<TCorruptCase> cases = {
      {"transaction markers with different A", true, true,
       [](TUndoStack& st) { PushTransactionWithClose(st, mvTransaction, gidTyping); }},
      {"transaction opened by a group marker", true, true,
       [](TUndoStack& st) {
         PushMarker(st, mvGroupBegin, gidTyping);
         PushPosition(st, 0, 0);
         PushText(st, std::nullopt);
         PushText(st, std::string("x"));
         PushPosition(st, 1, 1);
         PushMarker(st, mvTransaction, kReplaceTransaction);
       }},
      {"transaction markers with different Value", true, true,
       [](TUndoStack& st) { PushTransactionWithClose(st, mvGroupEnd, kReplaceTransaction); }},
      {"position where a marker is expected", true, true,
       [](TUndoStack& st) {
         // Anchor 1 in A and Value 0 make the position look like a transaction marker but for its kind.
         PushMarker(st, mvTransaction, kReplaceTransaction);
         PushPosition(st, 0, 0);
         PushText(st, std::nullopt);
         PushText(st, std::string("x"));
         PushPosition(st, 1, 1);
         PushPosition(st, kReplaceTransaction, 0);
       }},
      {"text where a position is expected", true, true,
       [](TUndoStack& st) {
         PushMarker(st, mvTransaction, kReplaceTransaction);
         // Text records sit in both position slots.
         PushText(st, std::nullopt);
         PushText(st, std::nullopt);
         PushText(st, std::string("x"));
         PushText(st, std::nullopt);
         PushMarker(st, mvTransaction, kReplaceTransaction);
       }},
      {"stream where a text is expected", true, true,
       [](TUndoStack& st) {
         PushMarker(st, mvTransaction, kReplaceTransaction);
         PushPosition(st, 0, 0);
         // A stream record sits where the old text belongs.
         st.Push(MakeStreamRecord(std::make_unique<TMemoryStream>()), kRecordFixedSize);
         PushText(st, std::string("x"));
         PushPosition(st, 1, 1);
         PushMarker(st, mvTransaction, kReplaceTransaction);
       }},
      {"marker of unknown id", true, true, [](TUndoStack& st) { PushMarker(st, mvTransaction, 7); }},
      {"group with a truncated triple", true, true,
       [](TUndoStack& st) {
         // Only the position and the upper marker of a group-end triple are present.
         PushPosition(st, 0, 0);
         PushMarker(st, mvGroupEnd, gidTyping);
       }},
      {"group end without its begin", true, false,
       [](TUndoStack& st) {
         PushTransactionWithClose(st, mvTransaction, kReplaceTransaction);
         st.PushGroupEnd(gidTyping, 1, 1);
       }},
      {"group begin without its end", false, true,
       [](TUndoStack& st) {
         st.PushGroupBegin(gidTyping, 0, 0);
         PushTransactionWithClose(st, mvTransaction, kReplaceTransaction);
       }},
      {"group closed by another id", true, true,
       [](TUndoStack& st) {
         st.PushGroupBegin(gidPaste, 0, 0);
         PushTransactionWithClose(st, mvTransaction, kReplaceTransaction);
         st.PushGroupEnd(gidTyping, 1, 1);
       }},
      {"group inside a group", true, true,
       [](TUndoStack& st) {
         st.PushGroupBegin(gidTyping, 0, 0);
         // A stray group end of a different id sits inside the gidTyping group.
         st.PushGroupEnd(gidPaste, 0, 0);
         PushTransactionWithClose(st, mvTransaction, kReplaceTransaction);
         st.PushGroupEnd(gidTyping, 1, 1);
       }},
  };
  return cases;
}

TEST(UndoLogErrors, BrokenLogIsClearedWithABeepWhenUndone) {
  for (const TCorruptCase& c : CorruptLogs()) {
    if (!c.UndoFails) continue;
    SCOPED_TRACE(c.Name);
    TUndoStack st;
    FakeEditor ed;
    // Matches the state after inserting "x" at 0, so the replayed selections are in range.
    ed.S = {"x", 1, 1};
    c.Build(st);
    // Sets a saved point so the test can see that clearing also drops it (SavedCount -1).
    st.MarkSaved();
    st.Check();
    st.UndoStep(ed);
    EXPECT_EQ(ed.Beeps, 1);
    EXPECT_EQ(ed.Begins, 1);
    EXPECT_EQ(ed.Ends, 1);  // the clean-up still runs
    EXPECT_EQ(ed.EndFlags, std::vector<bool>{true});
    EXPECT_TRUE(ed.Logging);
    // The whole log is cleared, not just the broken group.
    EXPECT_EQ(st.Count(), 0);
    EXPECT_EQ(st.First(), nullptr);
    EXPECT_FALSE(st.CanRedo());
    EXPECT_EQ(st.SavedCount(), -1);
    EXPECT_FALSE(st.Modified());
    st.Check();
  }
}

TEST(UndoLogErrors, BrokenLogIsClearedWithABeepWhenRedone) {
  for (const TCorruptCase& c : CorruptLogs()) {
    if (!c.RedoFails) continue;
    SCOPED_TRACE(c.Name);
    OpenStack st;
    FakeEditor ed;
    c.Build(st);
    while (st.Cursor() != nullptr) (void)st.StepDown();
    st.Check();
    st.RedoStep(ed);
    EXPECT_EQ(ed.Beeps, 1);
    EXPECT_EQ(ed.Ends, 1);
    EXPECT_EQ(ed.EndFlags, std::vector<bool>{false});
    EXPECT_EQ(st.First(), nullptr);
    st.Check();
  }
}

TEST(UndoLogErrors, TextKeepsWhatTheStepsDidBeforeTheError) {
  Session s("");
  s.Stack.PushGroupBegin(gidPaste, 0, 0);
  // Pop removes the last marker pushed by PushGroupBegin.
  s.Stack.Pop();  // leaves marker + position: the begin triple lacks its lower marker
  // LogReplace alone opens no group, so these are two plain transactions between the broken begin
  // and the end triple.
  s.LogReplace(std::string("one"));
  s.LogReplace(std::string("two"));
  // 6,6 is the caret after "onetwo".
  s.Stack.PushGroupEnd(gidPaste, 6, 6);
  s.Stack.Check();
  EXPECT_EQ(s.Ed.S.Text, "onetwo");
  s.Undo();
  EXPECT_EQ(s.Ed.S.Text, "");  // both replacements were undone before the broken begin was met
  EXPECT_EQ(s.Ed.Beeps, 1);
  // The log was cleared, leaving neither undo nor redo.
  EXPECT_FALSE(s.Stack.CanUndo());
  EXPECT_FALSE(s.Stack.CanRedo());
}

TEST(UndoLogErrors, ExceptionFromTheEditorClearsTheLog) {
  class ThrowingEditor : public FakeEditor {
   public:
    // Only replacement fails, so the selection replay before it runs normally.
    void ReplayReplaceSelection(const std::optional<std::string>&) override {
      throw EOutOfMemory("no memory for the text");
    }
  };
  Session s;
  s.Type('a');
  ThrowingEditor ed;
  // Starts from the session's state so the replayed selections are in range.
  ed.S = s.Ed.S;
  s.Stack.UndoStep(ed);
  EXPECT_EQ(ed.Beeps, 1);
  // The pass still ends with ReplayEnd after the exception.
  EXPECT_EQ(ed.Ends, 1);
  EXPECT_FALSE(s.Stack.CanUndo());
  s.Stack.Check();
}

// ---- allocation failure ----

TEST(UndoLogErrors, FailedAllocationLeavesTheStackAsItWas) {
  // Every allocation PushReplace makes fails once in turn; each time the stack is unchanged.
  for (long n = 1;; ++n) {
    // A fresh session each round, so n counts allocations from the same starting state.
    Session s;
    s.Type('a');
    s.Type('b');
    // Leaves a twelve-record redo chain that a successful push drops.
    s.Undo();  // a redo chain a push would discard
    const std::vector<TRecordView> before = Records(s.Stack);
    const std::int32_t count = s.Stack.Count();
    const std::int64_t bytes = s.Stack.Bytes();
    const TStackEntry* cursor = s.Stack.Cursor();
    std::optional<std::string> replaced;
    std::optional<std::string> inserted = std::string(64, 'i');  // too long for the small-string buffer
    bool threw = false;
    // Armed just before the call, so only allocations made inside PushReplace are counted.
    g_failCountdown = n;
    try {
      s.Stack.PushReplace(1, 1, std::move(replaced), std::move(inserted), 65, 65);
    } catch (const std::bad_alloc&) {
      threw = true;
    }
    const bool exhausted = g_failCountdown > 0;  // the countdown never reached zero: nothing failed
    // Disarmed before Check and the gtest macros allocate.
    g_failCountdown = 0;
    s.Stack.Check();
    if (exhausted) {
      EXPECT_FALSE(threw);
      // On success, six records are added and the redo chain is gone.
      EXPECT_EQ(s.Stack.Count(), count + 6);
      EXPECT_FALSE(s.Stack.CanRedo());
      EXPECT_GT(n, 6);  // at least the six records and six entries were allocated
      break;
    }
    SCOPED_TRACE(n);
    EXPECT_TRUE(threw);
    // On failure, the records, Count, Bytes, Cursor and redo chain all match the state before the
    // call.
    EXPECT_EQ(Records(s.Stack), before);
    EXPECT_EQ(s.Stack.Count(), count);
    EXPECT_EQ(s.Stack.Bytes(), bytes);
    EXPECT_EQ(s.Stack.Cursor(), cursor);
    EXPECT_TRUE(s.Stack.CanRedo());  // the redo chain survives a push that failed
    ASSERT_LT(n, 100);
  }
}

// ---- random sequences against a model ----

TEST(UndoLogRandom, EditsUndoAndRedoMatchTheStatesTheyPassedThrough) {
  // Undoing edit i gives the text and selection just before it; redoing it, those just after it.
  struct TEdit {
    TState Before;
    TState After;
  };
  // Twenty fixed seeds make every run replay the same sequences.
  for (unsigned seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    Session s("start");
    std::vector<TEdit> edits;
    std::size_t level = 0;  // edits applied
    for (int op = 0; op < 300; ++op) {
      // Out of ten draws: 0–3 edit, 4–6 undo, 7–8 redo, 9 history jump.
      const int kind = pick(10);
      if (kind < 4) {
        const auto size = static_cast<std::int32_t>(s.Ed.S.Text.size());
        // Either end may land anywhere from 0 to the text size, in either order.
        s.Select(pick(size + 1), pick(size + 1));
        std::optional<std::string> text;
        // One draw in four deletes. Otherwise 1 to 4 random bytes are inserted, NUL included,
        // since i runs from pick(4) down to 0.
        if (pick(4) != 0) {
          text = std::string();
          for (int i = pick(4); i >= 0; --i) text->push_back(static_cast<char>(pick(256)));
        }
        const TState before = s.Ed.S;
        s.Replace(text, pick(2) == 0 ? gidReplaceSel : gidTyping);
        // A new edit drops the model's redo side, just as the stack drops its redo chain.
        edits.resize(level);
        edits.push_back({before, s.Ed.S});
        ++level;
      } else if (kind < 7) {
        s.Undo();
        // With nothing applied, the model is unchanged; continue also skips the count checks
        // below.
        if (level == 0) continue;
        --level;
        ASSERT_EQ(s.Ed.S, edits[level].Before) << "after undo, op " << op;
      } else if (kind < 9) {
        s.Redo();
        if (level == edits.size()) continue;
        ++level;
        ASSERT_EQ(s.Ed.S, edits[level - 1].After) << "after redo, op " << op;
      } else {
        // A menu jump: undo or redo a few groups through the history query.
        THistoryValue out;
        s.Stack.HistoryQuery(hqReset, out);
        const bool down = pick(2) == 0;
        const int groups = 1 + pick(3);
        std::size_t stepped = 0;
        // Steps over up to three groups, stopping early when the query runs out.
        for (int i = 0; i < groups; ++i) {
          if (s.Stack.HistoryQuery(down ? hqUndoStep : hqRedoStep, out) == hrNoGroup) break;
          ++stepped;
        }
        if (stepped == 0) continue;
        // out.Entry is the top of the last group stepped over; UndoToEntry undoes or redoes
        // through that group.
        s.Stack.UndoToEntry(out.Entry, s.Ed);
        s.Stack.Check();
        if (down) {
          // Each Replace makes one group and no merge flag is used, so each group stepped over is
          // one model edit.
          level -= stepped;
          ASSERT_EQ(s.Ed.S, edits[level].Before) << "after jump down, op " << op;
        } else {
          level += stepped;
          ASSERT_EQ(s.Ed.S, edits[level - 1].After) << "after jump up, op " << op;
        }
      }
      // Each applied edit is one twelve-record group, deletions included.
      ASSERT_EQ(s.Stack.Count(), static_cast<std::int32_t>(12 * level));
      // Redo is available exactly when the model has edits above its level.
      ASSERT_EQ(s.Stack.CanRedo(), level < edits.size());
    }
    // A valid log never takes the error path that beeps.
    EXPECT_EQ(s.Ed.Beeps, 0);
  }
}

}  // namespace
}  // namespace quintor
