// The caret as applications count it: lines and columns from 1 (a status bar, the record of where a
// file was last left). A thin object over one control's selection and scroll position.
#pragma once

#include "platform/types.h"

namespace quintor {

class TCustomCodeMemo;

class TSM_CaretControl {
 public:
  explicit TSM_CaretControl(TCustomCodeMemo& memo) noexcept : memo_(memo) {}
  TSM_CaretControl(const TSM_CaretControl&) = delete;
  TSM_CaretControl& operator=(const TSM_CaretControl&) = delete;

  // The caret's segment; one past the last segment on the empty line after a final line end.
  [[nodiscard]] int CaretLine() const;
  // The caret's character in its segment; at the end of the text after a final line end 1.
  [[nodiscard]] int CaretColumn() const;
  // The caret's display column (TABs expanded; in virtual space the virtual column).
  [[nodiscard]] int CaretDisplayColumn() const;
  // (CaretDisplayColumn, CaretLine).
  [[nodiscard]] TPoint CaretPos() const;
  // Collapses the selection on character n of the caret's segment, never past its last character.
  void SetCaretColumn(int n);
  // Moves the caret to segment n, near its present display column; a line past the end goes to the
  // end of the text (after a final line end) or to the start of the last line.
  void SetCaretLine(int n);
  [[nodiscard]] int FirstVisibleLine() const;
  void SetFirstVisibleLine(int n);

 private:
  TCustomCodeMemo& memo_;
};

}  // namespace quintor
