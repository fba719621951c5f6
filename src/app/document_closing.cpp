#include "app/document_closing.h"

#include <utility>

namespace quintor {

namespace {

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

// Clears the Close All flags on every way out of it.
class TClosingAllScope {
 public:
  TClosingAllScope(bool& closingAll, bool& noToAll) noexcept : closingAll_(closingAll), noToAll_(noToAll) {
    closingAll_ = true;
  }
  ~TClosingAllScope() {
    closingAll_ = false;
    noToAll_ = false;
  }
  TClosingAllScope(const TClosingAllScope&) = delete;
  TClosingAllScope& operator=(const TClosingAllScope&) = delete;

 private:
  bool& closingAll_;
  bool& noToAll_;
};

}  // namespace

bool TDocumentCloser::SaveDocument(bool closing, bool force) {
  TClosingDocument* document = documents_.Active();
  if (document == nullptr || !(document->Modified() || force)) return true;
  const unsigned buttons = closing || closingAll_ ? pbYes | pbNo | pbCancel : pbYes | pbNo;
  while (!document->Write()) {
    const TPromptAnswer answer = prompts_.Ask(
        "File " + Quoted(document->FileName()) + " cannot be saved now.\rDo you want to try again?",
        TPromptIcon::piError, buttons);
    if (answer == TPromptAnswer::paYes) continue;
    // A close goes ahead only with the text on disk; giving up there keeps the document open.
    if (answer == TPromptAnswer::paNo && !closing) return true;
    return false;
  }
  return true;
}

bool TDocumentCloser::AskSaveChanges() {
  TClosingDocument* document = documents_.Active();
  if (document == nullptr) return true;
  const std::string name = document->FileName();
  std::string message = "File " + Quoted(name) + " has been modified in memory.";
  bool missing = false;
  if (!document->Modified()) {
    // Unchanged since the open when it still matches the backup taken then. The size counts as well as
    // the time: a save within the file system's clock tick after the open leaves the time as it was.
    const TFileStamp file = FileStamp(name);
    if (file.Age != -1 && file == FileStamp(document->BackupName())) return true;
    missing = file.Age == -1;
    message = "File " + Quoted(name) + (missing ? " has been deleted on disk." : " has been modified on disk.");
  }
  if (noToAll_) {
    restoreFromBackup_ = true;
    return true;
  }
  unsigned buttons = pbYes | pbNo | pbCancel;
  const bool offerNoToAll = closingAll_ && documents_.Count() >= 2;
  if (offerNoToAll) buttons |= pbNoToAll;
  switch (prompts_.Ask(message + "\rSave changes?", TPromptIcon::piConfirmation, buttons)) {
    case TPromptAnswer::paYes:
      // A file deleted on disk is written back even though the text did not change.
      return SaveDocument(true, missing);
    case TPromptAnswer::paNo:
      restoreFromBackup_ = true;
      return true;
    case TPromptAnswer::paNoToAll:
      // Only the button itself restores every file; an answer that was not offered cancels.
      if (!offerNoToAll) return false;
      restoreFromBackup_ = true;
      noToAll_ = true;
      return true;
    case TPromptAnswer::paCancel:
    case TPromptAnswer::paClosed:
      break;
  }
  return false;
}

bool TDocumentCloser::FinishBackup() {
  TClosingDocument* document = documents_.Active();
  const bool restore = std::exchange(restoreFromBackup_, false);
  if (document == nullptr) return true;
  TFinishRequest request{document->FileName(), document->BackupName(), document->Known(), restore, DelBakFiles, false};
  TFinishResult result = quintor::FinishBackup(request, ops_);
  if (result.Outcome == TFinishOutcome::foChangedOnDisk) {
    switch (prompts_.Ask(result.Message, TPromptIcon::piWarning, pbYes | pbNo | pbCancel)) {
      case TPromptAnswer::paYes: request.RestoreOverChanges = true; break;
      case TPromptAnswer::paNo: request.Restore = false; break;  // the other program's file stays
      default: return false;
    }
    result = quintor::FinishBackup(request, ops_);
  }
  switch (result.Outcome) {
    case TFinishOutcome::foKept:
    case TFinishOutcome::foRestored: return true;
    case TFinishOutcome::foBackupMissing:
      // Nothing left to restore from: the file stays as it is and the document may go.
      prompts_.ShowError(result.Message);
      return true;
    case TFinishOutcome::foChangedOnDisk:
    case TFinishOutcome::foFailed: break;
  }
  prompts_.ShowError(result.Message);
  return false;
}

bool TDocumentCloser::CloseDocument() {
  if (documents_.Active() == nullptr) return true;
  if (!AskSaveChanges()) return false;
  if (!FinishBackup()) return false;
  documents_.CloseActive();
  return true;
}

bool TDocumentCloser::CloseAllDocuments() {
  const TClosingAllScope scope(closingAll_, noToAll_);
  while (documents_.Active() != nullptr)
    if (!CloseDocument()) return false;
  return true;
}

}  // namespace quintor
