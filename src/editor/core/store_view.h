// What a text store needs from each editor view attached to it: the view's selection and position
// cache, and the notifications an edit makes. The store never knows more of its views than this.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/canvas.h"

namespace quintor {

class TLineNode;
class TTabStops;

// Per-view state the store reads and updates. Several views may share one store; each has its own.
struct TViewState {
  int SelAnchor = 0;
  int SelCaret = 0;
  int TopLine = 0;        // line index of the first visible segment
  int TopLineOffset = 0;  // character offset where that segment starts
  TLineNode* FirstChangedLine = nullptr;  // where the highlighter resumes; none when nothing changed
  int VisibleRows = 0;
  // The segment at TopLine. A hint only: it counts while TopLineStamp equals the store's EditCount(),
  // and a query through the store rebuilds it otherwise (the segment may have been freed since).
  TLineNode* TopLineCache = nullptr;
  std::uint64_t TopLineStamp = 0;
};

// The word-break procedure a reflow asks where a segment may end: (text, current position, characters
// available, code) -> position. Code 0 asks for the break at or before the position (see
// DefaultWordBreak in text_store.h).
using TWordBreakProc = std::function<int(const char* text, int current, int count, int code)>;

// How over-long logical lines are cut and how word wrap measures. A segment holds the characters
// whose widths, added up from its start, stay below the wrap width.
struct TWrapSettings {
  bool WordWrap = false;
  bool WrapOverride = false;        // lines starting with an override character are never wrapped
  const char* OverrideChars = ">|:";
  int WidthColumns = 2048;          // wrap width in character widths, used while WidthPixels is 0
  int WidthPixels = 0;              // wrap width in pixels; 0: WidthColumns character widths
  int CharWidth = 1;                // pixels of one character with a fixed pitch
  // Text extents of Font for a proportional face; none measures every character as CharWidth.
  const TFontMetrics* Metrics = nullptr;
  TFont Font;
  // Replaces the default word break when set; what it returns is clamped to what a segment holds.
  const TWordBreakProc* WordBreak = nullptr;

  [[nodiscard]] int Width() const noexcept {
    const int cell = CharWidth > 0 ? CharWidth : 1;
    if (WidthPixels > 0) return WidthPixels;
    // Wider than a segment can hold is no different from as wide as that.
    const int columns = WidthColumns < 1 ? 1 : (WidthColumns > 2048 ? 2048 : WidthColumns);
    return columns * cell;
  }
};

class TStoreView {
 public:
  virtual ~TStoreView() = default;
  virtual TViewState& ViewState() noexcept = 0;

  // Before the segments change: bookmarks and marks learn of an insertion or a deletion.
  virtual void StoreInserting(int /*offset*/, int /*count*/) {}
  virtual void StoreDeleting(int /*start*/, int /*end*/) {}
  // After the segments changed: OnTextChange and the breakpoint shift (extent < 0 for a deletion).
  virtual void StoreTextChanged(int /*start*/, int /*extent*/) {}
  // The whole text was deleted: numbered bookmarks are cleared; OnTextChange(0, 0) follows.
  virtual void StoreEmptied() {}
  // A reflow is about to run: the highlighter finishes so that style bytes are current.
  virtual void StoreBeforeReflow() {}
  // Another view sharing the store changed its text (extent < 0 for a deletion, 0 when the whole text
  // was replaced). The store has already moved this view's selection; the view repaints. Called in the
  // middle of the other view's edit, which cannot be undone half way: it must not fail.
  virtual void StoreEditedElsewhere(int /*start*/, int /*extent*/) noexcept {}

  [[nodiscard]] virtual TWrapSettings WrapSettings() const { return {}; }
  // The tab stops column mapping and wrapping measure with; none means the defaults.
  [[nodiscard]] virtual const TTabStops* TabStops() const { return nullptr; }
};

}  // namespace quintor
