// Closing documents: the save prompt, saving with its retry question, the end of the backup cycle
// (the file restored when the user declined to save) and Close All with No to All. The documents and
// the message boxes are reached through small interfaces, so that every answer can be scripted.
#pragma once

#include <cstdint>
#include <string>

#include "app/backup_files.h"
#include "platform/safe_file.h"

namespace quintor {

enum class TPromptIcon : std::uint8_t { piConfirmation, piWarning, piError };

enum class TPromptAnswer : std::uint8_t {
  paYes,
  paNo,
  paCancel,
  paNoToAll,
  paClosed,  // the box went away without an answer (closed by the window manager)
};

// Buttons of a question, or-ed together.
enum TPromptButton : unsigned { pbYes = 1, pbNo = 2, pbCancel = 4, pbNoToAll = 8 };

class TClosePrompts {
 public:
  virtual ~TClosePrompts() = default;
  virtual TPromptAnswer Ask(const std::string& text, TPromptIcon icon, unsigned buttons) = 0;
  virtual void ShowError(const std::string& text) = 0;
};

// An open document as closing sees it.
class TClosingDocument {
 public:
  virtual ~TClosingDocument() = default;
  [[nodiscard]] virtual bool Modified() const = 0;
  [[nodiscard]] virtual std::string FileName() const = 0;
  [[nodiscard]] virtual std::string BackupName() const = 0;
  // The file as this program last loaded or wrote it.
  [[nodiscard]] virtual TFileStamp Known() const = 0;
  // Writes the text to the file; false when it could not (the document and the file are unchanged).
  virtual bool Write() = 0;
};

// The open documents: the active one is the current tab's.
class TClosingDocuments {
 public:
  virtual ~TClosingDocuments() = default;
  // Null with no document.
  [[nodiscard]] virtual TClosingDocument* Active() = 0;
  [[nodiscard]] virtual int Count() const = 0;
  // Takes the active document out without asking; its left neighbour becomes active.
  virtual void CloseActive() = 0;
};

class TDocumentCloser {
 public:
  TDocumentCloser(TClosingDocuments& documents, TClosePrompts& prompts, TFileOps& ops = CurrentFileOps())
      : documents_(documents), prompts_(prompts), ops_(ops) {}
  TDocumentCloser(const TDocumentCloser&) = delete;
  TDocumentCloser& operator=(const TDocumentCloser&) = delete;

  // Removes a document's backup when its cycle ends; otherwise the backups stay beside the files.
  bool DelBakFiles = true;

  // Writes the active document when it is modified, asking to try again after each failure. Outside
  // a close, No gives up (true) and Cancel answers false; while closing, a document that could not be
  // written stays open: No and Cancel alike answer false. With force the file is written even when
  // the text is not modified (the user asked to save a file deleted on disk).
  bool SaveDocument(bool closing = false, bool force = false);
  // The prompt before the active document goes away or takes a new name; false when the user
  // cancelled, or when the save the user asked for failed.
  bool AskSaveChanges();
  // Ends the active document's backup cycle as AskSaveChanges decided; false when the document must
  // stay open (the user cancelled over another program's change, or the restore failed and was
  // reported; the backup stays in both cases).
  bool FinishBackup();
  // False when the document stays open.
  bool CloseDocument();
  // Closes every document, the current one first; false when one stays open (the rest stay too).
  bool CloseAllDocuments();

  [[nodiscard]] bool RestoreFromBackup() const noexcept { return restoreFromBackup_; }
  [[nodiscard]] bool ClosingAll() const noexcept { return closingAll_; }
  [[nodiscard]] bool NoToAll() const noexcept { return noToAll_; }

 private:
  TClosingDocuments& documents_;
  TClosePrompts& prompts_;
  TFileOps& ops_;
  bool restoreFromBackup_ = false;  // from the prompt to the next FinishBackup
  bool closingAll_ = false;         // for one Close All
  bool noToAll_ = false;            // for one Close All
};

}  // namespace quintor
