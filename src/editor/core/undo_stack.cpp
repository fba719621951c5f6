/*
 * Keeps an undo log as a doubly linked list of entries, each owning one record, with a cursor that
 * separates the applied part from the redo chain above it. A push frees the redo chain first,
 * stamps the record with a rising serial and updates count and byte totals. Undo and redo move the
 * cursor and replay one replace transaction, or one whole group, through IUndoReplay. Replay
 * checks the six-record transaction and three-record group shapes and clears the log when they are
 * broken. A separate history iterator walks groups without moving the cursor and restarts whenever
 * entries were removed since it was set.
 */
#include "editor/core/undo_stack.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/exceptions.h"
#include "platform/stream.h"

namespace quintor {

namespace {

constexpr int kBadStackState = 4200;
constexpr int kStackUnderflow = 4201;

[[noreturn]] void ThrowBadState() { throw ECodeMemo::FromRes(kBadStackState); }
[[noreturn]] void ThrowUnderflow() { throw Exception(Exception::Res(kStackUnderflow)); }

// Only markers whose A is at least kFirstGroupId count as group markers, so transaction markers
// never match here.
[[nodiscard]] bool IsGroupMarker(const TStackEntry* e, std::int32_t value) noexcept {
  const TUndoRecord& r = *e->Record;
  return r.Kind == rkMarker && r.Value == value && r.A >= kFirstGroupId;
}

[[nodiscard]] bool IsPosition(const TStackEntry* e) noexcept {
  return e != nullptr && e->Record->Kind == rkPosition;
}

// A null entry or a non-position record never matches; two positions match when both anchor and
// caret are equal.
[[nodiscard]] bool SamePosition(const TStackEntry* a, const TStackEntry* b) noexcept {
  return IsPosition(a) && IsPosition(b) && a->Record->A == b->Record->A && a->Record->B == b->Record->B;
}

// The next group-end marker at or below e.
[[nodiscard]] const TStackEntry* GroupEndAtOrBelow(const TStackEntry* e) noexcept {
  while (e != nullptr && !IsGroupMarker(e, mvGroupEnd)) e = e->Prev;
  return e;
}

// The next group-begin marker at or above e.
[[nodiscard]] const TStackEntry* GroupBeginAtOrAbove(const TStackEntry* e) noexcept {
  while (e != nullptr && !IsGroupMarker(e, mvGroupBegin)) e = e->Next;
  return e;
}

// Stops at null when the list runs out before n steps.
[[nodiscard]] const TStackEntry* Below(const TStackEntry* e, int n) noexcept {
  for (; n > 0 && e != nullptr; --n) e = e->Prev;
  return e;
}

[[nodiscard]] const TStackEntry* Above(const TStackEntry* e, int n) noexcept {
  for (; n > 0 && e != nullptr; --n) e = e->Next;
  return e;
}

}  // namespace

// ---- records ----

TUndoRecord::TUndoRecord() = default;
TUndoRecord::~TUndoRecord() = default;

std::unique_ptr<TUndoRecord> MakePositionRecord(std::int32_t anchor, std::int32_t caret) {
  auto r = std::make_unique<TUndoRecord>();
  r->Kind = rkPosition;
  r->A = anchor;
  r->B = caret;
  return r;
}

std::unique_ptr<TUndoRecord> MakeTextRecord(std::optional<std::string> text) {
  auto r = std::make_unique<TUndoRecord>();
  r->Kind = rkText;
  r->Text = std::move(text);
  return r;
}

std::unique_ptr<TUndoRecord> MakeStreamRecord(std::unique_ptr<TStream> stream) {
  auto r = std::make_unique<TUndoRecord>();
  r->Kind = rkStream;
  r->Stream = std::move(stream);
  return r;
}

std::unique_ptr<TUndoRecord> MakeMarkerRecord(std::int32_t value, std::int32_t a) {
  auto r = std::make_unique<TUndoRecord>();
  r->Kind = rkMarker;
  r->Value = value;
  r->A = a;
  return r;
}

// Example: a text record holding 10 bytes counts kRecordFixedSize + 10, and an empty optional
// counts only the fixed size.
std::int64_t RecordSize(const TUndoRecord& record) {
  std::int64_t size = kRecordFixedSize;
  if (record.Kind == rkText && record.Text) size += static_cast<std::int64_t>(record.Text->size());
  if (record.Kind == rkStream && record.Stream) size += record.Stream->GetSize();
  return size;
}

// ---- TStack ----

TStack::~TStack() { DropAll(); }

// Rejects a null record or a negative size before any state changes.
std::unique_ptr<TStackEntry> TStack::MakeEntry(std::unique_ptr<TUndoRecord> record, std::int64_t size) {
  if (!record) throw std::invalid_argument("undo stack: null record");
  if (size < 0) throw std::invalid_argument("undo stack: negative record size");
  auto entry = std::make_unique<TStackEntry>();
  entry->Record = std::move(record);
  entry->Size = size;
  return entry;
}

void TStack::Link(std::unique_ptr<TStackEntry> entry) noexcept {
  // Everything above Cursor is the redo chain, which a new change makes meaningless.
  while (top_ != cursor_) FreeRecord(std::move(UnlinkTop()->Record));
  // Serials only grow, so Check can require them to rise from First to Top, and Modified can tell
  // records apart even when an address is reused.
  entry->Record->Serial = ++serial_;
  bytes_ += entry->Size + kEntryOverhead;
  TStackEntry* e = entry.release();
  // After the redo chain is freed, a null cursor means the list is empty, so the entry becomes
  // First.
  if (cursor_ == nullptr) {
    first_ = e;
  } else {
    e->Prev = cursor_;
    cursor_->Next = e;
  }
  top_ = cursor_ = e;
  // count_ is the 1-based position of the cursor, 0 when it is null.
  ++count_;
}

// Detaches the top entry, which must exist, and hands it back. count_ drops only when the cursor
// was on that entry, since entries above the cursor are not counted. removals_ lets the history
// iterator notice that an entry it may point at is gone.
std::unique_ptr<TStackEntry> TStack::UnlinkTop() noexcept {
  std::unique_ptr<TStackEntry> e(top_);
  top_ = e->Prev;
  if (top_ != nullptr) {
    top_->Next = nullptr;
  } else {
    first_ = nullptr;
  }
  if (cursor_ == e.get()) {
    cursor_ = top_;
    --count_;
  }
  bytes_ -= e->Size + kEntryOverhead;
  ++removals_;
  e->Prev = nullptr;
  return e;
}

void TStack::Push(std::unique_ptr<TUndoRecord> record, std::int64_t size) {
  Link(MakeEntry(std::move(record), size));
}

// Either every item is linked or none is: validation and allocation happen before the first record
// is moved out of the caller's items.
void TStack::PushAll(std::span<TPending> items) {
  std::vector<std::unique_ptr<TStackEntry>> entries;
  entries.reserve(items.size());
  for (TPending& item : items) {
    if (!item.Record) throw std::invalid_argument("undo stack: null record");
    if (item.Size < 0) throw std::invalid_argument("undo stack: negative record size");
  }
  // Allocation happens here, before any record leaves the caller or any counter changes.
  for (std::size_t i = 0; i < items.size(); ++i) entries.push_back(std::make_unique<TStackEntry>());
  for (std::size_t i = 0; i < items.size(); ++i) {
    entries[i]->Record = std::move(items[i].Record);
    entries[i]->Size = items[i].Size;
    Link(std::move(entries[i]));
  }
}

std::unique_ptr<TUndoRecord> TStack::Pop() {
  if (top_ == nullptr) ThrowUnderflow();
  return std::move(UnlinkTop()->Record);
}

// Undo moves the cursor down one entry and returns the record it left; the entry stays linked so
// redo can reach it.
TUndoRecord& TStack::StepDown() {
  if (cursor_ == nullptr) ThrowUnderflow();
  TUndoRecord& record = *cursor_->Record;
  cursor_ = cursor_->Prev;
  --count_;
  return record;
}

// Redo moves the cursor onto the next entry, which is First when the cursor is null.
TUndoRecord& TStack::StepUp() {
  if (top_ == nullptr || cursor_ == top_) ThrowUnderflow();
  cursor_ = cursor_ == nullptr ? first_ : cursor_->Next;
  ++count_;
  return *cursor_->Record;
}

void TStack::DropAll() noexcept {
  while (top_ != nullptr) FreeRecord(std::move(UnlinkTop()->Record));
}

void TStack::FreeRecord(std::unique_ptr<TUndoRecord> record) noexcept { record.reset(); }

// Walks from First, recomputing positions, serials and the byte total. It then checks that the
// Cursor is in the list at position Count, which is 0 for a null cursor.
void TStack::Check() const {
  auto fail = [](const char* what) { throw std::logic_error(std::string("undo stack: ") + what); };
  if ((first_ == nullptr) != (top_ == nullptr)) fail("First and Top disagree about emptiness");
  if (first_ != nullptr && first_->Prev != nullptr) fail("First has an entry below it");
  std::int64_t bytes = 0;
  std::int32_t position = 0;
  // A null cursor sits at position 0; otherwise the value stays -1 until the walk finds the
  // cursor.
  std::int32_t cursorPosition = cursor_ == nullptr ? 0 : -1;
  std::uint64_t lastSerial = 0;
  const TStackEntry* prev = nullptr;
  for (const TStackEntry* e = first_; e != nullptr; prev = e, e = e->Next) {
    ++position;
    if (e->Prev != prev) fail("Prev does not mirror Next");
    if (!e->Record) fail("entry without a record");
    if (e->Size < 0) fail("negative size");
    if (e->Record->Serial <= lastSerial || e->Record->Serial > serial_) fail("serials out of order");
    lastSerial = e->Record->Serial;
    bytes += e->Size + kEntryOverhead;
    if (e == cursor_) cursorPosition = position;
  }
  if (prev != top_) fail("Top is not the last entry");
  if (cursorPosition < 0) fail("Cursor is not in the list");
  if (count_ != cursorPosition) fail("Count is not the position of Cursor");
  if (bytes != bytes_) fail("Bytes does not match the entries");
}

// ---- TUndoStack ----

TUndoStack::~TUndoStack() { Clear(); }

// Pushes one replace transaction of six records: marker, position before, replaced text, inserted
// text, position after, marker. Sizes are computed first, so PushAll adds all six or none.
void TUndoStack::PushReplace(std::int32_t anchorBefore, std::int32_t caretBefore,
                             std::optional<std::string> replaced, std::optional<std::string> inserted,
                             std::int32_t anchorAfter, std::int32_t caretAfter) {
  std::array<TPending, 6> items;
  items[0].Record = MakeMarkerRecord(mvTransaction, kReplaceTransaction);
  items[1].Record = MakePositionRecord(anchorBefore, caretBefore);
  items[2].Record = MakeTextRecord(std::move(replaced));
  items[3].Record = MakeTextRecord(std::move(inserted));
  items[4].Record = MakePositionRecord(anchorAfter, caretAfter);
  items[5].Record = MakeMarkerRecord(mvTransaction, kReplaceTransaction);
  for (TPending& item : items) item.Size = RecordSize(*item.Record);
  PushAll(items);
}

void TUndoStack::PushGroupBegin(std::int32_t id, std::int32_t anchor, std::int32_t caret) {
  PushGroupTriple(mvGroupBegin, id, anchor, caret);
}

void TUndoStack::PushGroupEnd(std::int32_t id, std::int32_t anchor, std::int32_t caret) {
  PushGroupTriple(mvGroupEnd, id, anchor, caret);
}

// A group boundary is a marker, the selection at that moment, and an identical marker, so replay
// in either direction meets a marker first.
void TUndoStack::PushGroupTriple(std::int32_t value, std::int32_t id, std::int32_t anchor, std::int32_t caret) {
  std::array<TPending, 3> items;
  items[0].Record = MakeMarkerRecord(value, id);
  items[1].Record = MakePositionRecord(anchor, caret);
  items[2].Record = MakeMarkerRecord(value, id);
  for (TPending& item : items) item.Size = RecordSize(*item.Record);
  PushAll(items);
}

// Groups do not nest: while one is open, this pushes nothing and returns false.
bool TUndoStack::BeginGroup(std::int32_t id, std::int32_t anchor, std::int32_t caret) {
  if (groupOpen_) return false;
  PushGroupBegin(id, anchor, caret);
  groupOpen_ = true;
  groupId_ = id;
  return true;
}

// Only the id that opened the group can close it.
bool TUndoStack::EndGroup(std::int32_t id, std::int32_t anchor, std::int32_t caret) {
  if (!groupOpen_ || id != groupId_) return false;
  PushGroupEnd(id, anchor, caret);
  groupOpen_ = false;
  groupId_ = 0;
  return true;
}

void TUndoStack::Clear() {
  DropAll();
  // -1 means no saved point, and Modified then reports any applied entry as a change.
  savedCount_ = -1;
  savedTopSerial_ = 0;
  groupOpen_ = false;
  groupId_ = 0;
  // The history iterator needs nothing here: the removals just made send it back to Cursor on its next use.
}

void TUndoStack::MarkSaved() {
  savedCount_ = Count();
  savedTopSerial_ = Top() == nullptr ? 0 : Top()->Record->Serial;
}

// Example: saved at Count 3 with Top serial 17, one undo gives Count 2 and reports modified.
// Redoing back to Count 3 with serial 17 reports unmodified, but a new push at Count 3 carries a
// new serial and reports modified.
bool TUndoStack::Modified() const noexcept {
  if (savedCount_ < 0) return Count() > 0;
  if (Count() != savedCount_) return true;
  // Serials, not addresses: a record pushed after the saved Top was freed may reuse its address.
  return Count() > 0 && Top()->Record->Serial != savedTopSerial_;
}

// ---- replay ----

const TUndoRecord& TUndoStack::NextMarker(bool down) {
  // The cursor has already moved when the kind check throws.
  const TUndoRecord& r = down ? StepDown() : StepUp();
  if (r.Kind != rkMarker) ThrowBadState();
  return r;
}

const TUndoRecord& TUndoStack::NextOfKind(bool down, TRecordKind kind) {
  const TUndoRecord& r = down ? StepDown() : StepUp();
  if (r.Kind != kind) ThrowBadState();
  return r;
}

void TUndoStack::ClosingMarker(bool down, const TUndoRecord& opening) {
  const TUndoRecord& r = NextMarker(down);
  if (r.A != opening.A || r.Value != opening.Value) ThrowBadState();
}

// A Count of 0 means nothing is applied, so there is nothing to undo.
void TUndoStack::UndoStep(IUndoReplay& target) {
  if (Count() > 0) ReplayStep(target, true);
}

void TUndoStack::RedoStep(IUndoReplay& target) {
  if (CanRedo()) ReplayStep(target, false);
}

void TUndoStack::ReplayStep(IUndoReplay& target, bool undo) {
  // Walking down (undo) meets a group's end markers first and a transaction's records from the top;
  // walking up (redo) meets them in the order they were pushed.
  const std::int32_t entering = undo ? mvGroupEnd : mvGroupBegin;
  const std::int32_t leaving = undo ? mvGroupBegin : mvGroupEnd;
  // ReplayBegin and ReplayEnd bracket the whole step, including one that fails and clears the log.
  target.ReplayBegin();
  try {
    bool inGroup = false;
    std::int32_t group = 0;
    // Outside a group the loop replays one transaction; after entering a group it runs until the
    // matching leaving triple.
    do {
      const TUndoRecord& m = NextMarker(undo);
      if (m.A >= kFirstGroupId && m.Value == entering) {
        // Only the outermost group is recorded, so a group never starts inside another.
        if (inGroup) ThrowBadState();
        inGroup = true;
        group = m.A;
        (void)NextOfKind(undo, rkPosition);
        ClosingMarker(undo, m);
      } else if (m.A >= kFirstGroupId && m.Value == leaving) {
        if (inGroup && m.A != group) ThrowBadState();
        inGroup = false;
        const TUndoRecord& p = NextOfKind(undo, rkPosition);
        ClosingMarker(undo, m);
        // The selection returns to its state at the group's far edge: the begin for undo, the end
        // for redo.
        target.ReplaySelect(p.A, p.B);
      } else if (m.A == kReplaceTransaction && m.Value == mvTransaction) {
        const TUndoRecord& nearPosition = NextOfKind(undo, rkPosition);
        // The text nearer the walk's start is the one the step takes away; it is selected, not read.
        (void)NextOfKind(undo, rkText);
        const TUndoRecord& text = NextOfKind(undo, rkText);  // undo: the replaced text; redo: the inserted one
        const TUndoRecord& farPosition = NextOfKind(undo, rkPosition);
        ClosingMarker(undo, m);
        // Undo meets the after-position first, so before is the far record; redo meets before
        // first.
        const TUndoRecord& before = undo ? farPosition : nearPosition;
        const TUndoRecord& after = undo ? nearPosition : farPosition;
        target.ReplayDisableLogging();
        // Undo selects the inserted text: from the start of the old selection to the end of the new one.
        if (undo) target.ReplaySelect(std::min(before.A, before.B), std::max(after.A, after.B));
        else target.ReplaySelect(before.A, before.B);
        if (inGroup && (group == gidIndent || group == gidUnindent)) target.ReplayForgetFirstChangedLine();
        target.ReplayReplaceSelection(text.Text);
        const TUndoRecord& result = undo ? before : after;
        target.ReplaySelect(result.A, result.B);
      } else {
        ThrowBadState();
      }
      // Inside a group, each replayed part is followed by ReplayHighlight.
      if (inGroup) target.ReplayHighlight();
    } while (inGroup);
  } catch (const std::exception&) {
    // A log that cannot be replayed is worthless; what was already replayed stays in the text.
    Clear();
    target.ReplayBeep();
  }
  target.ReplayEnd(undo);
}

// Undoes until entry itself has been undone, or redoes until Count reaches entry's position.
// Example: with Count 5 and entry at position 3, it undoes while Count is above 3 and, if a step
// lands exactly on 3, undoes once more.
void TUndoStack::UndoToEntry(const TStackEntry* entry, IUndoReplay& target) {
  if (entry == nullptr) return;
  // Positions, not pointers, drive the loops: after a failed step the log is cleared and entry dangles.
  std::int32_t position = 0;
  std::int32_t i = 0;
  for (const TStackEntry* e = First(); e != nullptr; e = e->Next) {
    ++i;
    if (e == entry) {
      position = i;
      break;
    }
  }
  if (position == 0) return;
  if (position <= Count()) {
    while (Count() > position) {
      const std::int32_t before = Count();
      UndoStep(target);
      // A step that leaves Count where it was made no progress, so the loop stops instead of
      // spinning.
      if (Count() >= before) return;
    }
    if (Count() == position) UndoStep(target);
  } else {
    while (Count() < position && CanRedo()) {
      const std::int32_t before = Count();
      RedoStep(target);
      if (Count() <= before) return;
    }
  }
}

// ---- history query ----

void TUndoStack::ValidateIterator() noexcept {
  // Entries were removed since the iterator was set: it may point at freed memory, so restart at Cursor.
  if (iterRemovals_ == Removals()) return;
  iter_ = Cursor();
  // iterAtStart_ is true only when the log is empty.
  iterAtStart_ = Cursor() == nullptr && First() == nullptr;
  iterRemovals_ = Removals();
}

// Moves the iterator below the next group at or below it without replaying anything. It returns
// the group id, or hrNoGroup, and sets out.Entry to the group's upper end marker. With merge,
// lower groups of the same id are folded in when they end at the selection where the upper one
// began.
int TUndoStack::UndoSideStep(bool merge, THistoryValue& out) {
  const TStackEntry* top = GroupEndAtOrBelow(iter_);
  if (top == nullptr) return hrNoGroup;
  const std::int32_t id = top->Record->A;
  for (;;) {
    const TStackEntry* begin = top->Prev;
    while (begin != nullptr && !(IsGroupMarker(begin, mvGroupBegin) && begin->Record->A == id)) {
      begin = begin->Prev;
    }
    const TStackEntry* beginPosition = begin == nullptr ? nullptr : begin->Prev;
    // Below(begin, 3) passes the begin triple's position and lower marker and lands on the entry
    // under the group.
    iter_ = begin == nullptr ? nullptr : Below(begin, 3);
    iterAtStart_ = false;
    out.Entry = top;
    out.GroupId = id;
    if (!merge) break;
    const TStackEntry* next = GroupEndAtOrBelow(iter_);
    if (next == nullptr || next->Record->A != id) break;
    // The lower group ended where the upper one began: one run of the same command.
    if (!SamePosition(next->Prev, beginPosition)) break;
    top = next;
  }
  return id;
}

// The redo counterpart moves the iterator to the top marker of the next group above it, or to Top
// when no end is found, and merges the same way.
int TUndoStack::RedoSideStep(bool merge, THistoryValue& out) {
  if (iter_ == nullptr && First() == nullptr) return hrNoGroup;
  if (iter_ == Top()) return hrNoGroup;
  const TStackEntry* begin = GroupBeginAtOrAbove(iter_ == nullptr ? First() : iter_->Next);
  if (begin == nullptr) return hrNoGroup;
  const std::int32_t id = begin->Record->A;
  for (;;) {
    const TStackEntry* end = begin->Next;
    while (end != nullptr && !(IsGroupMarker(end, mvGroupEnd) && end->Record->A == id)) end = end->Next;
    const TStackEntry* endPosition = end == nullptr ? nullptr : end->Next;
    // Above(end, 2) passes the end triple's position and lands on its upper marker.
    const TStackEntry* top = end == nullptr ? nullptr : Above(end, 2);
    if (top == nullptr) top = Top();
    iter_ = top;
    iterAtStart_ = iter_ == Top();
    out.Entry = top;
    out.GroupId = id;
    if (!merge || iter_ == Top()) break;
    const TStackEntry* next = GroupBeginAtOrAbove(iter_->Next);
    if (next == nullptr || next->Record->A != id) break;
    if (!SamePosition(endPosition, next->Next)) break;
    begin = next;
  }
  return id;
}

// hqReset puts the iterator at the cursor, and every other code first revalidates it. The peeks
// return 1 or 0, the steps return a group id or hrNoGroup, and unknown codes return hrUnknownCode.
int TUndoStack::HistoryQuery(int code, THistoryValue& out) {
  if (code == hqReset) {
    iter_ = Cursor();
    iterAtStart_ = Cursor() == nullptr && First() == nullptr;
    iterRemovals_ = Removals();
    return hrReset;
  }
  ValidateIterator();
  switch (code) {
    case hqUndoGroupId: {
      const TStackEntry* e = GroupEndAtOrBelow(iter_);
      if (e == nullptr) return 0;
      out.GroupId = e->Record->A;
      return 1;
    }
    case hqRedoGroupId: {
      if (iterAtStart_ || (iter_ == nullptr && First() == nullptr) || iter_ == Top()) return 0;
      const TStackEntry* e = GroupBeginAtOrAbove(iter_ == nullptr ? First() : iter_->Next);
      if (e == nullptr) return 0;
      out.GroupId = e->Record->A;
      return 1;
    }
    case hqUndoStep:
      return UndoSideStep(false, out);
    // Adding hqMerge to a step code asks for same-command groups to be merged.
    case hqUndoStep + hqMerge:
      return UndoSideStep(true, out);
    case hqRedoStep:
      return RedoSideStep(false, out);
    case hqRedoStep + hqMerge:
      return RedoSideStep(true, out);
    default:
      return hrUnknownCode;
  }
}

// Adds the saved-point and group-state rules to the base checks, and requires each record to own
// only the payload its kind allows.
void TUndoStack::Check() const {
  TStack::Check();
  auto fail = [](const char* what) { throw std::logic_error(std::string("undo stack: ") + what); };
  if (savedCount_ < -1) fail("SavedCount below -1");
  if (savedCount_ == -1 && savedTopSerial_ != 0) fail("a saved Top without a saved point");
  // A saved serial above the last one handed out cannot have come from MarkSaved.
  if (savedTopSerial_ > LastSerial()) fail("saved Top serial was never handed out");
  if (!groupOpen_ && groupId_ != 0) fail("group id kept without an open group");
  for (const TStackEntry* e = First(); e != nullptr; e = e->Next) {
    const TUndoRecord& r = *e->Record;
    switch (r.Kind) {
      case rkPosition:
      case rkMarker:
        if (r.Text || r.Stream) fail("position or marker record owns a text or stream");
        break;
      case rkText:
        if (r.Stream) fail("text record owns a stream");
        break;
      case rkStream:
        if (r.Text) fail("stream record owns a text");
        break;
      default:
        fail("record of unknown kind");
    }
  }
}

}  // namespace quintor
