// The transaction log of the editor text: a doubly linked stack of small records with a cursor.
// Undo walks the cursor down and replays records in reverse, redo walks it up again, and a push above
// a cursor that is below the top discards the redo chain first.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace quintor {

class TStream;

enum TRecordKind : std::int32_t { rkPosition = 0, rkText = 1, rkStream = 4, rkMarker = 5 };

// The Value of a marker record.
enum : std::int32_t { mvTransaction = 0, mvGroupBegin = 2, mvGroupEnd = 3 };

// Marker A of a replace transaction; markers with A >= kFirstGroupId belong to a group.
constexpr std::int32_t kReplaceTransaction = 1;
constexpr std::int32_t kFirstGroupId = 13;

// Group ids: the command that bracketed its replacements in one group.
enum : std::int32_t {
  gidDragDrop = 13,
  gidTyping = 14,
  gidDelete = 15,
  gidPaste = 16,
  gidCut = 17,
  gidTemplate = 18,
  gidIndent = 19,
  gidUnindent = 20,
  gidDelPrevWord = 21,
  gidDelNextWord = 22,
  gidReplaceAll = 23,
  gidReplaceSel = 24,
  gidAppReplaceAll = 34,
};

// History query codes and results (the application's undo and redo menus).
constexpr int hqReset = 1;           // iterator = Cursor
constexpr int hqUndoGroupId = 4;     // id of the next group below the iterator
constexpr int hqRedoGroupId = 8;     // id of the next group above the iterator
constexpr int hqUndoStep = 16;       // step the iterator down over one group
constexpr int hqRedoStep = 32;       // step the iterator up over one group
constexpr int hqMerge = 0x1000000;   // added to hqUndoStep / hqRedoStep: also step over mergeable neighbours
constexpr int hrReset = 8000;
constexpr int hrUnknownCode = 8001;
constexpr int hrNoGroup = 8002;

// The accounted size of a record: this fixed part plus its text length or stream size.
constexpr std::int64_t kRecordFixedSize = 16;
// What every entry adds to Bytes on top of the size its record was pushed with.
constexpr std::int64_t kEntryOverhead = 16;

// One logged fact. Which fields mean something depends on Kind:
//   rkPosition: A = anchor, B = caret
//   rkText:     Text = the text, or none (kept with its length: any byte, NUL included)
//   rkStream:   Stream = the owned stream
//   rkMarker:   Value = mvTransaction / mvGroupBegin / mvGroupEnd, A = kReplaceTransaction or group id
// Serial is given by the stack that accepts the record; it is never reused within that stack.
struct TUndoRecord {
  std::int32_t Value = 0;
  TRecordKind Kind = rkPosition;
  std::int32_t A = 0;
  std::int32_t B = 0;
  std::optional<std::string> Text;
  std::unique_ptr<TStream> Stream;
  std::uint64_t Serial = 0;

  TUndoRecord();
  ~TUndoRecord();  // out of line: TStream is only declared here
  TUndoRecord(const TUndoRecord&) = delete;
  TUndoRecord& operator=(const TUndoRecord&) = delete;
  TUndoRecord(TUndoRecord&&) = delete;
  TUndoRecord& operator=(TUndoRecord&&) = delete;
};

[[nodiscard]] std::unique_ptr<TUndoRecord> MakePositionRecord(std::int32_t anchor, std::int32_t caret);
[[nodiscard]] std::unique_ptr<TUndoRecord> MakeTextRecord(std::optional<std::string> text);
[[nodiscard]] std::unique_ptr<TUndoRecord> MakeStreamRecord(std::unique_ptr<TStream> stream);
[[nodiscard]] std::unique_ptr<TUndoRecord> MakeMarkerRecord(std::int32_t value, std::int32_t a);
// kRecordFixedSize plus the text length (rkText) or the stream size (rkStream).
[[nodiscard]] std::int64_t RecordSize(const TUndoRecord& record);

struct TStackEntry {
  std::unique_ptr<TUndoRecord> Record;  // never null while the entry is in a stack
  std::int64_t Size = 0;                // as given to Push
  TStackEntry* Prev = nullptr;          // towards First
  TStackEntry* Next = nullptr;          // towards Top
};

// The list and its cursor. Invariants (Check walks them):
//   First, Top both none, or First->Prev and Top->Next none and Next/Prev mirror each other;
//   Cursor is none or an entry of the list; Count = position of Cursor counted from First (0 for none);
//   Bytes = sum over entries of (Size + kEntryOverhead);
//   serials strictly increase from First to Top.
class TStack {
 public:
  TStack() = default;
  virtual ~TStack();
  TStack(const TStack&) = delete;
  TStack& operator=(const TStack&) = delete;
  TStack(TStack&&) = delete;
  TStack& operator=(TStack&&) = delete;

  // Discards the entries above Cursor (handing their records to FreeRecord), then links the record
  // above Cursor and makes it Top and Cursor. The entry is allocated before anything changes.
  virtual void Push(std::unique_ptr<TUndoRecord> record, std::int64_t size);
  // Removes Top and returns its record; Exception 4201 on an empty stack. Cursor and Count follow
  // only when Cursor was Top, so Count stays the position of Cursor.
  virtual std::unique_ptr<TUndoRecord> Pop();

  [[nodiscard]] const TStackEntry* First() const noexcept { return first_; }
  [[nodiscard]] const TStackEntry* Top() const noexcept { return top_; }
  [[nodiscard]] const TStackEntry* Cursor() const noexcept { return cursor_; }
  [[nodiscard]] std::int32_t Count() const noexcept { return count_; }
  [[nodiscard]] std::int64_t Bytes() const noexcept { return bytes_; }

  // Throws std::logic_error naming the first broken invariant.
  virtual void Check() const;

 protected:
  struct TPending {
    std::unique_ptr<TUndoRecord> Record;
    std::int64_t Size = 0;
  };
  // Pushes all records or none: every entry is allocated before the first one is linked.
  void PushAll(std::span<TPending> items);

  // Returns Cursor's record and moves Cursor down; Exception 4201 when Cursor is none.
  TUndoRecord& StepDown();
  // Moves Cursor up (to First when none) and returns its record; Exception 4201 when nothing is above.
  TUndoRecord& StepUp();

  // Frees every record, top down, through FreeRecord.
  void DropAll() noexcept;
  // Receives every record the stack drops (redo chain, DropAll); the default just frees it.
  virtual void FreeRecord(std::unique_ptr<TUndoRecord> record) noexcept;

  // Grows whenever an entry leaves the list, so holders of entry pointers can tell theirs may be stale.
  [[nodiscard]] std::uint64_t Removals() const noexcept { return removals_; }
  [[nodiscard]] std::uint64_t LastSerial() const noexcept { return serial_; }

 private:
  [[nodiscard]] static std::unique_ptr<TStackEntry> MakeEntry(std::unique_ptr<TUndoRecord> record,
                                                              std::int64_t size);
  void Link(std::unique_ptr<TStackEntry> entry) noexcept;
  std::unique_ptr<TStackEntry> UnlinkTop() noexcept;

  // The list owns its entries: each was released from a unique_ptr by Link and is taken back by UnlinkTop.
  TStackEntry* first_ = nullptr;
  TStackEntry* top_ = nullptr;
  TStackEntry* cursor_ = nullptr;
  std::int32_t count_ = 0;
  std::int64_t bytes_ = 0;
  std::uint64_t serial_ = 0;  // last serial handed out; 0 is never a record's serial
  std::uint64_t removals_ = 0;
};

// What replay needs from the editor control. During one call of UndoStep/RedoStep the target must not
// push to or clear the stack (logging is disabled while replaying).
class IUndoReplay {
 public:
  virtual ~IUndoReplay() = default;
  virtual void ReplayBegin() = 0;               // lock screen updates
  virtual void ReplayEnd(bool afterUndo) = 0;   // enable logging, highlighter if afterUndo, caret into view,
                                                // unlock, notify
  virtual void ReplayDisableLogging() = 0;      // disable logging and set the replaying flag
  virtual void ReplaySelect(std::int32_t anchor, std::int32_t caret) = 0;          // without redraw
  virtual void ReplayReplaceSelection(const std::optional<std::string>& text) = 0;  // no log, no redraw
  virtual void ReplayForgetFirstChangedLine() = 0;  // inside gidIndent / gidUnindent groups
  virtual void ReplayHighlight() = 0;               // between passes inside a group
  virtual void ReplayBeep() = 0;
};

// What a history query hands back besides its result: a group id (code 4, 8) or a group's top entry
// (code 16, 32), for UndoToEntry.
struct THistoryValue {
  std::int32_t GroupId = 0;
  const TStackEntry* Entry = nullptr;
};

class TUndoStack : public TStack {
 public:
  TUndoStack() = default;
  ~TUndoStack() override;

  // The six records of a replace transaction.
  void PushReplace(std::int32_t anchorBefore, std::int32_t caretBefore, std::optional<std::string> replaced,
                   std::optional<std::string> inserted, std::int32_t anchorAfter, std::int32_t caretAfter);
  // The triple marker, position, marker (Value mvGroupBegin resp. mvGroupEnd).
  void PushGroupBegin(std::int32_t id, std::int32_t anchor, std::int32_t caret);
  void PushGroupEnd(std::int32_t id, std::int32_t anchor, std::int32_t caret);

  // Only the outermost group is recorded: BeginGroup is ignored while a group is open, EndGroup unless
  // id is the open group's. Both return whether they pushed. The caller ignores BeginGroup while replaying.
  bool BeginGroup(std::int32_t id, std::int32_t anchor, std::int32_t caret);
  bool EndGroup(std::int32_t id, std::int32_t anchor, std::int32_t caret);
  [[nodiscard]] bool GroupOpen() const noexcept { return groupOpen_; }
  [[nodiscard]] std::int32_t OpenGroupId() const noexcept { return groupId_; }

  // Frees every record from the top down; the saved point becomes none and an open group is forgotten
  // (its end triple would otherwise land without a begin).
  void Clear();
  // The text as it is now is the saved text.
  void MarkSaved();
  [[nodiscard]] bool Modified() const noexcept;
  [[nodiscard]] bool CanUndo() const noexcept { return Count() > 0; }
  [[nodiscard]] bool CanRedo() const noexcept { return Cursor() != Top(); }
  [[nodiscard]] std::int32_t SavedCount() const noexcept { return savedCount_; }

  // Walks an iterator of its own; changes nothing in the log. Codes and results: hq* / hr* above.
  int HistoryQuery(int code, THistoryValue& out);

  // Errors met while stepping are caught here: the log is cleared, the target beeps, and ReplayEnd
  // still runs; the text keeps what the steps already did.
  void UndoStep(IUndoReplay& target);
  void RedoStep(IUndoReplay& target);
  // entry at or below Cursor: undo until Cursor is entry, then once more (entry's group is undone too).
  // entry above Cursor: redo until Cursor is entry or nothing is left to redo.
  // An entry that is not in the stack (or none) changes nothing.
  void UndoToEntry(const TStackEntry* entry, IUndoReplay& target);

  void Check() const override;

 private:
  [[nodiscard]] const TUndoRecord& NextMarker(bool down);
  [[nodiscard]] const TUndoRecord& NextOfKind(bool down, TRecordKind kind);
  void ClosingMarker(bool down, const TUndoRecord& opening);
  // One undo (undo) or redo step: a transaction, or a whole group.
  void ReplayStep(IUndoReplay& target, bool undo);
  // A group marker pair (value mvGroupBegin or mvGroupEnd) around the selection at that moment.
  void PushGroupTriple(std::int32_t value, std::int32_t id, std::int32_t anchor, std::int32_t caret);
  void ValidateIterator() noexcept;
  int UndoSideStep(bool merge, THistoryValue& out);
  int RedoSideStep(bool merge, THistoryValue& out);

  std::int32_t savedCount_ = -1;        // -1: no saved point
  std::uint64_t savedTopSerial_ = 0;    // serial of Top when saved; 0: none
  std::int32_t groupId_ = 0;
  bool groupOpen_ = false;
  // History query: where Cursor would be after the groups stepped over so far.
  const TStackEntry* iter_ = nullptr;
  bool iterAtStart_ = false;
  std::uint64_t iterRemovals_ = 0;      // Removals() when iter_ was set
};

}  // namespace quintor
