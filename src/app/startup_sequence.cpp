/*
 * Runs the start-up opening, files handed over by later copies, and the close request through
 * host_. RunDeferredStartup takes the command-line file, else the last active record, else the
 * start-up document, and restores the view only for the record. CloseRequest saves the active
 * document's record before the closing prompts.
 */
#include "app/startup_sequence.h"

#include <algorithm>
#include <exception>

namespace quintor {

void TStartupSequence::RestoreEditorState() {
  const std::int32_t state = preferences_.EditorState;
  // The commands go from the normal layout; they set the state themselves.
  preferences_.EditorState = 0;
  if (state == 2) {
    host_.EditorMaximise();
  } else if (state == 1) {
    host_.EditorMinimise();
  }
}

std::optional<TLastActiveFile> TStartupSequence::LastActiveRecord() {
  try {
    return ReadLastActiveFile(store_);
  } catch (const std::exception& e) {
    host_.ReportError(e.what());
    return std::nullopt;
  }
}

void TStartupSequence::RunDeferredStartup(const std::string& argumentFile,
                                          const std::function<std::string()>& startupDocument) {
  RestoreEditorState();

  std::string fileName = argumentFile;
  std::optional<TLastActiveFile> restore;
  if (fileName.empty()) {
    restore = LastActiveRecord();
    if (restore) {
      fileName = restore->FileName;
    } else {
      try {
        fileName = startupDocument();
      } catch (const std::exception& e) {
        host_.ReportError(e.what());
        return;
      }
    }
  }
  if (fileName.empty()) return;

  // The view is restored only when the open succeeded and left a document active, and only from
  // the record; a command-line file opens as the host leaves it.
  if (host_.OpenDocument(fileName) && host_.HasActiveDocument()) {
    if (restore) {
      host_.SetWordWrap(restore->WordWrap);
      // Lines and columns count from 1, so a stored 0 or negative value comes back as 1.
      host_.SetTopLine(std::max(restore->TopLine, 1));
      host_.SetCaretLine(std::max(restore->CurY, 1));
      host_.SetCaretColumn(std::max(restore->CurX, 1));
    }
    host_.FocusEditor();
  }
  // The browser follows the chosen name even when the editor failed to open it, unless DoNotBrNav
  // is set.
  if (!preferences_.DoNotBrNav) host_.NavigateBrowser(fileName);
}

void TStartupSequence::OpenHandedOver(const std::string& fileName) {
  if (fileName.empty()) return;
  if (preferences_.DoNotBrNav) {
    (void)host_.OpenDocument(fileName);
    return;
  }
  if (!host_.OpenDocument(fileName)) return;
  const std::optional<TLastActiveFile> active = host_.ActiveDocumentRecord();
  if (!active) return;
  host_.ScrollBrowserAreaHome();
  host_.NavigateBrowser(active->FileName);
}

bool TStartupSequence::CloseRequest() {
  const std::optional<TLastActiveFile> active = host_.ActiveDocumentRecord();
  if (!active) return true;
  try {
    WriteLastActiveFile(store_, *active);
  } catch (const std::exception& e) {
    // Losing the record costs the next start its caret position; keeping the window open over it
    // would cost the user the program.
    host_.ReportError(e.what());
  }
  return host_.CloseAllWithPrompts();
}

}  // namespace quintor
