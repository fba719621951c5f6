// The decisions of the main window's first moments and its last: the deferred start-up step (which file
// opens, with which view state), a file handed over by a second copy, and the close request. The window
// carries them out through TStartupHost; nothing here needs a display.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/direct_values.h"
#include "app/preferences.h"
#include "platform/registry.h"

namespace quintor {

// What the sequence asks of the main window.
class TStartupHost {
 public:
  TStartupHost() = default;
  virtual ~TStartupHost() = default;
  TStartupHost(const TStartupHost&) = delete;
  TStartupHost& operator=(const TStartupHost&) = delete;

  // The editor-area layout commands (each sets EditorState itself).
  virtual void EditorMaximise() = 0;
  virtual void EditorMinimise() = 0;
  // The document open operation: reports its own failures; true when the file is open and its
  // document active (also when it was open already).
  virtual bool OpenDocument(const std::string& fileName) = 0;
  [[nodiscard]] virtual bool HasActiveDocument() const = 0;
  // The active document's view state, set one by one in the order the sequence calls them (word wrap
  // changes the lines the others count). Lines and columns count from 1.
  virtual void SetWordWrap(bool on) = 0;
  virtual void SetTopLine(int line) = 0;
  virtual void SetCaretLine(int line) = 0;
  virtual void SetCaretColumn(int column) = 0;
  virtual void FocusEditor() = 0;
  // Shows the file in the embedded browser.
  virtual void NavigateBrowser(const std::string& fileName) = 0;
  // Scrolls the browser area back to its top-left corner.
  virtual void ScrollBrowserAreaHome() = 0;
  // The active document's file name, word wrap, top line and caret; nullopt when none is active.
  [[nodiscard]] virtual std::optional<TLastActiveFile> ActiveDocumentRecord() const = 0;
  // Closes every document, asking about unsaved changes; true when all are closed.
  virtual bool CloseAllWithPrompts() = 0;
  // A failure the sequence met and went on after (the window shows it).
  virtual void ReportError(const std::string& message) = 0;
};

class TStartupSequence {
 public:
  // preferences: the loaded preferences (EditorState is changed by the start-up step); store: where the
  // last-active-file record is read and written. Both must outlive the sequence.
  TStartupSequence(TStartupHost& host, TPreferences& preferences, TRegistryStore& store) noexcept
      : host_(host), preferences_(preferences), store_(store) {}

  // The step posted at the end of the main window's creation:
  // 1. EditorState 2 → 0 and EditorMaximise; 1 → 0 and EditorMinimise (any other value becomes 0).
  // 2. The file: argumentFile when not "" (the start-up file from the arguments), without state
  //    restore; else the last-active-file record when the store holds all five values, with restore;
  //    else startupDocument() (called only then; a failure is reported and nothing is opened).
  // 3. Open it; when it opened and a document is active: with restore, word wrap, top line, caret
  //    line, caret column (each at least 1); then the editor takes the focus.
  // 4. Unless DoNotBrNav, the browser shows the file, also when the open failed.
  void RunDeferredStartup(const std::string& argumentFile, const std::function<std::string()>& startupDocument);

  // A name a second copy handed over (already absolute); "" opens nothing (the caller raises the
  // window all the same). With DoNotBrNav only the editor opens it; otherwise, when it opened, the
  // browser area scrolls home and the browser shows the now active document's file.
  void OpenHandedOver(const std::string& fileName);

  // The main window's close request: true when it may close. With a document active, its record is
  // written to the store first (it stays written when the user cancels a prompt; a failed write is
  // reported and does not keep the window open), then every document is closed with prompts.
  [[nodiscard]] bool CloseRequest();

 private:
  void RestoreEditorState();
  [[nodiscard]] std::optional<TLastActiveFile> LastActiveRecord();

  TStartupHost& host_;
  TPreferences& preferences_;
  TRegistryStore& store_;
};

}  // namespace quintor
