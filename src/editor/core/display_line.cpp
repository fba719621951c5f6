/*
 * Expands one segment into display columns, turning each TAB into spaces up to the next tab stop.
 * It builds two maps between source characters and display columns, and copies style bytes along
 * when the segment has them. The selection edges, given as text offsets, are turned into display
 * columns of this segment through those maps. Every call clears the buffers and refills them.
 */
#include "editor/core/display_line.h"

#include <algorithm>

namespace quintor {

namespace {

// A selection edge as a display column: every filler column a TAB adds before it moves it right.
int ColumnOfIndex(const TDisplayLine& line, int index) {
  const int count = static_cast<int>(line.CharToColumn.size()) - 1;
  // An edge before the segment's first character is passed through unchanged, so it stays at zero
  // or below.
  if (index <= 0) return index;
  // An edge past the segment's end adds one column per character beyond it. For example, a
  // 5-character segment whose end column is 12 puts index 7 at column 14.
  if (index > count) return line.CharToColumn[static_cast<std::size_t>(count)] + (index - count);
  return line.CharToColumn[static_cast<std::size_t>(index)];
}

}  // namespace

void BuildDisplayLine(TDisplayLine& line, const TLineNode& segment, int selStart, int selEnd, int lineOffset,
                      const TTabStops& tabs) {
  const int length = segment.Length();
  const char* text = segment.Text();
  const std::uint8_t* styles = segment.StyleBytes();
  line.Text.clear();
  line.Styles.clear();
  line.FromTab.clear();
  line.ColumnToChar.clear();
  line.CharToColumn.resize(static_cast<std::size_t>(length) + 1);
  for (int i = 0; i < length; ++i) {
    const int column = static_cast<int>(line.Text.size());
    line.CharToColumn[static_cast<std::size_t>(i)] = column;
    const std::uint8_t style = styles != nullptr ? styles[i] : 0;
    if (text[i] == kTAB) {
      // A TAB always takes at least one column; every column takes the TAB's style byte.
      const int end = std::max(column + 1, tabs.NextTabStop(column));
      for (int c = column; c < end; ++c) {
        line.Text.push_back(' ');
        line.FromTab.push_back(true);
        line.ColumnToChar.push_back(i);
        if (styles != nullptr) line.Styles.push_back(style);
      }
    } else {
      line.Text.push_back(text[i]);
      line.FromTab.push_back(false);
      line.ColumnToChar.push_back(i);
      if (styles != nullptr) line.Styles.push_back(style);
    }
  }
  // The extra end entry is the total display length, so an edge at the segment's end maps past the
  // last column.
  line.CharToColumn[static_cast<std::size_t>(length)] = static_cast<int>(line.Text.size());
  line.SelStartColumn = ColumnOfIndex(line, selStart - lineOffset);
  line.SelEndColumn = ColumnOfIndex(line, selEnd - lineOffset);
}

}  // namespace quintor
