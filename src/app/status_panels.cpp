/*
 * Fills the status panel texts from the active editor's report. Insert mode and the modified mark
 * are written on every call, and the caret text only on a caret move or a forced write. The call
 * also says whether the auto-refresh timer should restart.
 */
#include "app/status_panels.h"

#include <cstdio>

namespace quintor {

std::string TStatusPanels::CaretText(std::int32_t line, std::int32_t column) {
  char buffer[32];
  const int length = std::snprintf(buffer, sizeof buffer, "%4d:%4d ", static_cast<int>(line), static_cast<int>(column));
  return std::string(buffer, static_cast<std::size_t>(length));
}

bool TStatusPanels::Update(const std::optional<TEditorStatus>& editor, const TStatusChange& change) {
  // With no editor, three panels are emptied, but the browser text stays and a pending forced
  // caret write carries over to the next editor.
  if (!editor) {
    texts_[kCaret].clear();
    texts_[kModified].clear();
    texts_[kInsertMode].clear();
    return false;
  }
  texts_[kInsertMode] = editor->InsertMode ? "Insert" : "Overwrite";
  if (forceCaret_ || change.CaretMoved) {
    texts_[kCaret] = CaretText(editor->Line, editor->Column);
    forceCaret_ = false;
  }
  texts_[kModified] = editor->Modified ? " Modified" : "";
  // A restart needs all four: a text change, auto-refresh on, the browser finished and a positive
  // delay.
  return change.TextChanged && change.AutoRefresh && change.BrowserComplete && change.ARDelay > 0;
}

}  // namespace quintor
