// Places in a benchmark text where a keystroke lands.
#pragma once

#include "editor/core/text_store.h"

namespace quintor::bench {

// A caret inside a word of plain text (between two lower-case letters after the indent) on a line near
// the middle of the text; the middle offset when there is none.
[[nodiscard]] inline int MiddleOfAWord(const TTextStore& store) {
  for (int line = store.LineCount() / 2; line < store.LineCount(); ++line) {
    const TLineLocation at = store.LineByIndex(line);
    const char* chars = at.Segment->Text();
    const int length = at.Segment->Length();
    int i = 0;
    while (i < length && (chars[i] == ' ' || chars[i] == '\t')) ++i;
    if (i + 1 < length && chars[i] >= 'a' && chars[i] <= 'z' && chars[i + 1] >= 'a' && chars[i + 1] <= 'z')
      return at.Start + i + 1;
  }
  return store.TextLength() / 2;
}

}  // namespace quintor::bench
