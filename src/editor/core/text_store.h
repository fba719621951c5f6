// The document of an editor control: a doubly linked list of line segments with an index of their
// starts beside it, the counters every view reads, and the per-document objects that travel with the
// text. Every change goes through InsertText and DeleteRange; both keep the invariants that Check()
// walks and report to the calling view. Several views may show one store: each keeps its own selection
// and top-line cache (checked against EditCount()), and an edit through one view moves the others'
// selections and tells them through StoreEditedElsewhere.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "editor/core/line_index.h"
#include "editor/core/line_node.h"
#include "editor/core/line_track.h"
#include "editor/core/store_view.h"
#include "lang/tab_stops.h"

namespace quintor {

class TUndoStack;

enum TLineEndStyle : std::uint8_t { lsCRLF = 0, lsLF = 1 };

struct TLineLocation {
  TLineNode* Segment = nullptr;
  int Line = 0;   // line index (one past the last segment for the empty line after a final CR)
  int Start = 0;  // character offset where Segment starts
};

// Turns input bytes into stored characters: CR LF, LF CR, LF and CR become one CR; TAB and bytes >= 32
// are kept; other control bytes (NUL included) become '.'. pending carries the first half of a line-end
// pair across chunk boundaries (0 when none). Returns the number of characters written to out.
int NormalizeLineEnds(const char* in, int count, char* out, char& pending) noexcept;
// The filter of a single character (LF becomes CR).
[[nodiscard]] char NormalizeChar(char c) noexcept;

// The default word-break procedure of reflow: where a segment may end (code kWbLeft), the next word
// start (kWbRight), or whether the character at p is a delimiter (kWbIsDelimiter: 1 or 0).
constexpr int kWbLeft = 0;
constexpr int kWbRight = 1;
constexpr int kWbIsDelimiter = 2;
int DefaultWordBreak(const char* text, int p, int code, int remaining) noexcept;
int WordBreakLeft(const char* text, int p, int remaining) noexcept;

class TTextStore {
 public:
  TTextStore();
  ~TTextStore();
  TTextStore(const TTextStore&) = delete;
  TTextStore& operator=(const TTextStore&) = delete;

  // --- views ---
  void AttachView(TStoreView* view);
  void DetachView(TStoreView* view) noexcept;
  [[nodiscard]] const std::vector<TStoreView*>& Views() const noexcept { return views_; }

  // --- counters and the list ---
  [[nodiscard]] TLineNode* FirstSegment() const noexcept { return first_; }
  [[nodiscard]] TLineNode* LastSegment() const noexcept { return last_; }
  [[nodiscard]] int LineCount() const noexcept { return lineCount_; }
  [[nodiscard]] int TextLength() const noexcept { return textLength_; }
  [[nodiscard]] int LongestLine() const noexcept { return longestLine_; }
  void SetLongestLine(int value) noexcept { longestLine_ = value; }
  // Grows with every change of the segment list or of any segment's length; a view's top-line cache
  // counts only while it was built in the current count.
  [[nodiscard]] std::uint64_t EditCount() const noexcept { return editCount_; }
  // The top-line cache of the view that queried last, while it is still valid; none otherwise.
  [[nodiscard]] TLineNode* TopLineCache() const noexcept;
  // The view's own top-line cache while it is valid; none otherwise.
  [[nodiscard]] TLineNode* TopLineCache(TStoreView& view) const noexcept;
  // Every view rebuilds its top-line cache on its next query.
  void InvalidateTopLineCache() noexcept { ++editCount_; }
  // The view's TopLine changed: its cache entry is rebuilt (TopLine clamped, TopLineOffset recomputed).
  void RefreshTopLine(TStoreView& view);

  TLineEndStyle LineEndStyle = lsCRLF;
  std::array<std::int16_t, 10> BookmarkColumns{};

  // The undo log is owned jointly by every store (and caller) holding it, so replacing it in one place
  // never frees a log that someone else still uses.
  [[nodiscard]] TUndoStack* UndoStack() const noexcept { return undo_.get(); }
  [[nodiscard]] const std::shared_ptr<TUndoStack>& SharedUndoStack() const noexcept { return undo_; }
  // Replaces (or with none detaches) the undo log; returns the previous one.
  std::shared_ptr<TUndoStack> SetUndoStack(std::shared_ptr<TUndoStack> stack) noexcept;

  // --- queries ---
  // The segment holding offset, through the view's top-line cache (rebuilt when empty).
  TLineLocation LineFromOffset(TStoreView& view, int offset);
  // The same without touching any cache.
  [[nodiscard]] TLineLocation LocateOffset(int offset) const noexcept;
  // Segment of a line index (clamped); Line is the index actually reached.
  [[nodiscard]] TLineLocation LineByIndex(int line) const noexcept;
  // Sets flags in the LineState of rows segments from line (the rows a view shows).
  void MarkRows(int line, int rows, std::uint32_t flags) noexcept;
  // Offset where a line starts (the text length for the line after the last); -1 means the caret's line.
  [[nodiscard]] int LineStart(TStoreView& view, int line);
  // Characters of the segment holding offset, its trailing CR excluded.
  [[nodiscard]] int LineLength(int offset) const noexcept;
  // How many segments before line (0 .. LineCount()) end with a line break: under word wrap, the
  // number of text lines above that display line. Read from the index, never by walking the list.
  [[nodiscard]] int LineBreaksBefore(int line) const noexcept {
    return index_.BreaksBefore(line < 0 ? 0 : (line > lineCount_ ? lineCount_ : line));
  }
  [[nodiscard]] int ColumnOfOffset(int offset) const noexcept;
  [[nodiscard]] static int DisplayColumn(int index, const TLineNode* segment, const TTabStops& tabs) noexcept;
  [[nodiscard]] static int CharIndexAtColumn(int column, const TLineNode* segment, const TTabStops& tabs) noexcept;
  int FindLongestLine() noexcept;

  // The characters of [start, end) as stored (one CR per line end).
  [[nodiscard]] std::string GetText(int start, int end) const;
  [[nodiscard]] std::string GetText() const { return GetText(0, textLength_); }

  // --- edits (at the calling view's caret and selection) ---
  // Inserts len bytes (-1: up to the terminating NUL) at the caret, normalised; the caret ends after
  // them. Returns the number of characters stored.
  int InsertText(TStoreView& view, const char* text, int len);
  // Removes the view's selection.
  void DeleteRange(TStoreView& view);

  // Exchanges the text with another store's: segments, counters, per-segment values and numbered
  // bookmark columns. Views, undo log and line-end style stay where they are. Every view of both
  // stores starts over at the top: selection (0, 0), TopLine 0, first changed line = the first segment;
  // views other than except are told through StoreEditedElsewhere(0, 0). Cannot fail.
  void SwapContents(TTextStore& other, const TStoreView* except = nullptr) noexcept;

  // Reflows the logical lines from the one holding firstLine through the one holding lastLine
  // (-1: from the start / to the end). With word wrap off this only cuts segments longer than 2047.
  void Reflow(TStoreView& view, int firstLine, int lastLine);

  // --- per-segment values kept beside the segments ---
  [[nodiscard]] std::int32_t PaintArg1(const TLineNode* segment) const noexcept;
  [[nodiscard]] std::int32_t PaintArg2(const TLineNode* segment) const noexcept;
  void SetPaintArgs(TLineNode* segment, std::int32_t arg1, std::int32_t arg2);
  [[nodiscard]] TLineTrack* LineTrack(const TLineNode* segment) const noexcept;
  void AttachLineTrack(TLineNode* segment, std::unique_ptr<TLineTrack> track);

  // Throws std::logic_error naming the first broken invariant.
  void Check() const;

  [[nodiscard]] std::size_t IndexMemoryBytes() const noexcept { return index_.MemoryBytes(); }

 private:
  struct TSideData {
    std::int32_t PaintArg1 = -1;
    std::int32_t PaintArg2 = -1;
    std::unique_ptr<TLineTrack> Track;
  };
  // What a replaced segment hands on to the first segment that takes its place.
  struct TKeptValues {
    std::uint16_t LineFlags = 0;
    std::uint16_t MarkBits = 0;
    TSideData Side;
  };
  struct TNodeFree {
    void operator()(TLineNode* node) const noexcept;
  };
  using TNodePtr = std::unique_ptr<TLineNode, TNodeFree>;

  static TNodePtr AllocNode(const char* text, int length, int capacity);
  static bool HasTabIn(const char* text, int length) noexcept;

  void InsertSegments(TStoreView& view, const char* text, int count);
  bool FastInsert(TStoreView& view, const TLineLocation& at, int offset, char c);
  TKeptValues TakeKept(TLineNode* segment);
  void GiveKept(TLineNode* segment, TKeptValues& kept);
  // Replaces lines [first, first + removeCount) by the given segments (already filled); frees the old ones.
  void ReplaceLines(int first, int removeCount, std::vector<TNodePtr>& added);
  // A segment is about to be freed: caches forget it; remembered changed lines move to heir.
  void ForgetSegment(TLineNode* segment, TLineNode* heir) noexcept;
  void SegmentMoved(TLineNode* from, TLineNode* to) noexcept;
  void CountLength(int length, int delta) noexcept;
  void UpdateLongest() noexcept;
  void MarkRestyle(TLineNode* from, int count) noexcept;
  void EmptyStore(TStoreView& view);
  int ReflowLine(TStoreView& view, int line, const TWrapSettings& wrap, const TTabStops& tabs);
  [[nodiscard]] const TTabStops& TabsOf(const TStoreView& view) const noexcept;
  bool EnsureTopCache(TStoreView& view);
  // An edit by view inserted (extent > 0) or removed (extent < 0) characters at start: the other views'
  // selections follow the text and they learn of the change; every view without a remembered changed
  // line remembers changed.
  void EditReachesViews(TStoreView& view, int start, int extent, TLineNode* changed) noexcept;
  void ResetViews(const TStoreView* except) noexcept;

  TLineNode* first_ = nullptr;
  TLineNode* last_ = nullptr;
  TLineIndex index_;
  int lineCount_ = 0;
  int textLength_ = 0;
  int longestLine_ = 1;
  std::uint64_t editCount_ = 1;  // a view stamp of 0 never matches
  // The cache of the view that queried last, with the edit count it was built in.
  TLineNode* lastCache_ = nullptr;
  std::uint64_t lastCacheStamp_ = 0;
  std::vector<TStoreView*> views_;
  std::shared_ptr<TUndoStack> undo_;
  std::unordered_map<const TLineNode*, TSideData> side_;
  // How many segments have each length (the last bucket collects longer ones): the longest length is
  // known without walking the list.
  static constexpr int kLengthBuckets = 4097;
  std::vector<int> lengthCount_;
  int longestBucket_ = 0;
  int overlongOffset_ = -1;  // where an insertion made a segment longer than 2047, during InsertText
  std::string normBuffer_;
  std::string joinBuffer_;
  TTabStops defaultTabs_;
};

}  // namespace quintor
