// Loading the control's text from streams and files, and saving it back.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <utility>

#include "editor/core/code_memo.h"
#include "editor/core/stream_chunks.h"
#include "platform/exceptions.h"
#include "platform/file_kind.h"
#include "platform/safe_file.h"
#include "platform/string_table.h"

namespace quintor {

namespace {

// The view a load reads through: a store of its own that nobody shows yet. It borrows the control's
// tab stops, and its word-wrap settings once the text is complete (wrapping while chunks still arrive
// would reflow a long line again for every chunk).
class TLoadView : public TStoreView {
 public:
  explicit TLoadView(const TCustomCodeMemo& memo) : memo_(memo) {}
  TViewState& ViewState() noexcept override { return state_; }
  [[nodiscard]] TWrapSettings WrapSettings() const override { return wrap_ ? memo_.WrapSettings() : TWrapSettings{}; }
  [[nodiscard]] const TTabStops* TabStops() const override { return memo_.TabStops(); }
  void WrapNow() noexcept { wrap_ = true; }

 private:
  const TCustomCodeMemo& memo_;
  TViewState state_;
  bool wrap_ = false;
};

class TLoadingFlag {
 public:
  explicit TLoadingFlag(bool& flag) noexcept : flag_(flag) { flag_ = true; }
  ~TLoadingFlag() { flag_ = false; }
  TLoadingFlag(const TLoadingFlag&) = delete;
  TLoadingFlag& operator=(const TLoadingFlag&) = delete;

 private:
  bool& flag_;
};

// Holds the control's update lock (no change reports, one repaint at the end) until released or
// destroyed, also when what runs in between fails.
class TUpdateHold {
 public:
  explicit TUpdateHold(TCustomCodeMemo& memo) : memo_(&memo) { memo.BeginUpdate(); }
  ~TUpdateHold() { Release(); }
  TUpdateHold(const TUpdateHold&) = delete;
  TUpdateHold& operator=(const TUpdateHold&) = delete;
  void Release() {
    if (memo_ != nullptr) std::exchange(memo_, nullptr)->EndUpdate();
  }

 private:
  TCustomCodeMemo* memo_;
};

[[noreturn]] void TooLong(std::int64_t bytes) {
  throw EReadError("The text is too long to load: " + std::to_string(bytes) + " bytes, at most " +
                   std::to_string(TCustomCodeMemo::kMaxTextLength) + " characters fit");
}

}  // namespace

void TCustomCodeMemo::LoadFromStream(TStream& stream) {
  const std::int64_t bytes = RemainingBytes(stream);
  if (bytes > kMaxTextLength) TooLong(bytes);

  // Read everything before touching the control: a stream that fails part-way changes nothing.
  TLoadView loader(*this);
  auto fresh = std::make_unique<TTextStore>();
  fresh->AttachView(&loader);
  {
    TLoadingFlag flag(loading_);
    ReadStreamChunks(stream, bytes, [&](const char* chunk, int length) {
      fresh->InsertText(loader, chunk, length);
    });
    if (WrapSettings().WordWrap) {
      loader.WrapNow();
      fresh->Reflow(loader, -1, -1);
    }
    // Every segment of the new store was made by an insertion or a reflow of fresh text: it carries
    // lsRestyle and no style bytes already, so no walk over a million segments is needed for that.
  }

  ClearLog();
  TUpdateHold hold(*this);
  const int oldLength = store_->TextLength();
  const int newLength = fresh->TextLength();
  if (oldLength > 0) StoreDeleting(0, oldLength);
  if (newLength > 0) StoreInserting(0, newLength);
  store_->SwapContents(*fresh, this);
  fresh->DetachView(&loader);
  fresh.reset();  // the old text goes now: no second copy outlives the load
  view_.FirstChangedLine = store_->FirstSegment();
  if (oldLength > 0) {
    StoreEmptied();
    StoreTextChanged(0, 0);
  }
  if (newLength > 0) StoreTextChanged(0, newLength);
  NoteChange(cfText);
  // The language colours the new text from its first line.
  if (ActiveParserComponent() != nullptr) Perform(SMM_SETTINGSCHANGED);

  SetSelection(0, 0, true);
  SetVirtualCaret(false, 0);
  ScrollCaretIntoView(0);
  hold.Release();
  ClearLog();
  SyncScrollBars();
  Changed();
}

void TCustomCodeMemo::LoadFromFile(const std::string& fileName) {
  struct stat info {};
  if (::stat(fileName.c_str(), &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) throw EFOpenError(FormatStr(4400, {fileName}));
  } else if (const char* reason = NotRegularFileReason(info.st_mode)) {
    throw EFOpenError(FormatStr(4400, {fileName}) + ": " + reason);
  }
  {
    TFileStream file(fileName, fmOpenRead | fmShareDenyNone);
    LoadFromStream(file);
  }
  ClearLog();
  if (Settings().Has(smoTitleAsFilename)) titleFileName_ = fileName;
}

void TCustomCodeMemo::SaveToStream(TStream* stream) {
  if (stream == nullptr) throw EFileSaveError("Bad TStream instance");
  WPARAM format = ssfCRLF;
  switch (SaveFormat) {
    case TSaveFormat::sfTEXT: format = SelLineStyle() == lsCRLF ? ssfCRLF : ssfStoredCR; break;
    case TSaveFormat::sfRTF: format = ssfRTF; break;
    case TSaveFormat::sfHTML: format = ssfHTML; break;
    case TSaveFormat::sfUNIX: format = ssfLF; break;
  }
  const std::int64_t before = stream->GetPosition();
  const int length = store_->TextLength();
  WriteRange(*stream, 0, length, format);
  // Judged by the stream's own position, which the export hooks move as well.
  if (length > 0 && stream->GetPosition() - before < length) throw EFileSaveError("Could not save text to stream");
  ClearLog();
}

void TCustomCodeMemo::SaveToFile(const std::string& fileName) {
  TSafeFileStream file(fileName);
  // The log stays out of the save's reach until the file is in place, so that a failed save leaves
  // the history and Modified as they were.
  std::shared_ptr<TUndoStack> log = store_->SetUndoStack(nullptr);
  try {
    SaveToStream(&file);
    file.Commit();
  } catch (...) {
    store_->SetUndoStack(std::move(log));
    throw;
  }
  if (log) {
    if (UndoAfterSave) log->MarkSaved();
    else log->Clear();
  }
  store_->SetUndoStack(std::move(log));
  if (Settings().Has(smoTitleAsFilename)) titleFileName_ = fileName;
}

void TCustomCodeMemo::InsertStream(TStream& stream) {
  const std::int64_t bytes = RemainingBytes(stream);
  const std::int64_t kept = store_->TextLength() - (SelEnd() - SelStart());
  if (bytes > kMaxTextLength - kept) TooLong(bytes);
  if (bytes == 0) {
    ReplaceSel({});
  } else {
    ReadStreamChunks(stream, bytes, [&](const char* chunk, int length) {
      ReplaceSel(std::string_view(chunk, static_cast<std::size_t>(length)));
    });
  }
  NoteChange(cfCaret);
  Changed();
  SyncScrollBars();
}

}  // namespace quintor
