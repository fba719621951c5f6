/*
 * Implements the store's input filters, segment allocation, longest-line bookkeeping, per-segment
 * side data and the read-only queries. Segments are malloc'd blocks with a TLineNode placed at
 * their start and are freed through TNodeFree. Values that outlive a segment live in side_, keyed
 * by segment pointer; the segment's kHasSideData flag says whether an entry exists, and
 * TakeKept/GiveKept move them to a replacement. Queries find lines through index_, while
 * EnsureTopCache rebuilds a view's top-line cache whenever its stamp differs from editCount_.
 */
#include "editor/core/text_store.h"

#include <malloc.h>

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <unordered_set>

#include "editor/core/undo_stack.h"

namespace quintor {

namespace {

// Size of one normalised chunk; normBuffer_ gets one byte more.
constexpr int kChunk = 8192;

// TAB, CR and LF are the only bytes below 32 that are kept as they are.
inline bool IsControlByte(unsigned char c) noexcept { return c < 32 && c != '\t' && c != '\r' && c != '\n'; }

}  // namespace

// Pairs nothing: a lone LF becomes CR and a CR stays CR.
char NormalizeChar(char c) noexcept {
  const auto u = static_cast<unsigned char>(c);
  if (u == '\n') return kCR;
  if (IsControlByte(u)) return '.';
  return c;
}

// Example with pending 0 and input "a", CR, LF, LF: 'a' is written, CR writes a break and becomes
// pending, LF completes that pair and writes nothing, and the last LF writes a second break; the
// result is "a", CR, CR (3) with LF left pending.
int NormalizeLineEnds(const char* in, int count, char* out, char& pending) noexcept {
  int n = 0;
  for (int i = 0; i < count; ++i) {
    const char c = in[i];
    if (c == kCR || c == kLF) {
      // Two equal bytes in a row (CR CR) are two breaks, because pending then equals c.
      if (pending != 0 && pending != c) {
        // Second half of a CR LF or LF CR pair: the break was already written.
        pending = 0;
        continue;
      }
      out[n++] = kCR;
      pending = c;
      continue;
    }
    // Any other byte ends a pending pair, so a later CR or LF starts a new break.
    pending = 0;
    out[n++] = IsControlByte(static_cast<unsigned char>(c)) ? '.' : c;
  }
  return n;
}

// ---------------------------------------------------------------------------------------------
// Segment memory

void TTextStore::TNodeFree::operator()(TLineNode* node) const noexcept {
  // The node was built with placement new in a malloc block, so it is destroyed explicitly before
  // the block is freed.
  node->~TLineNode();
  std::free(node);
}

TTextStore::TNodePtr TTextStore::AllocNode(const char* text, int length, int capacity) {
  assert(length >= 0 && length <= 0xFFFF);
  // Capacity is at least length and at most 0xFFFF, the range of the 16-bit fields.
  capacity = std::clamp(capacity, length, 0xFFFF);
  void* block = std::malloc(TLineNode::BlockSize(capacity));
  if (block == nullptr) throw std::bad_alloc();
  // The allocator's rounding is room the segment may grow into without moving.
  const std::size_t usable = malloc_usable_size(block);
  // Of the usable bytes past the header and one terminating byte, half count as character
  // capacity.
  const std::size_t room = (usable - sizeof(TLineNode) - 1) / 2;
  TNodePtr node(new (block) TLineNode());
  // The recorded capacity can exceed the requested one by the allocator's rounding; it is still
  // held to 16 bits.
  node->capacity_ = static_cast<std::uint16_t>(std::min<std::size_t>(room, 0xFFFF));
  node->length_ = static_cast<std::uint16_t>(length);
  if (length > 0) std::memcpy(node->Text(), text, static_cast<std::size_t>(length));
  node->Text()[length] = '\0';
  // lsHasTab lets DisplayColumn skip the tab walk for segments without TABs.
  if (HasTabIn(text, length)) node->LineState |= lsHasTab;
  return node;
}

bool TTextStore::HasTabIn(const char* text, int length) noexcept {
  return length > 0 && std::memchr(text, kTAB, static_cast<std::size_t>(length)) != nullptr;
}

void TTextStore::CountLength(int length, int delta) noexcept {
  // Every length of 4096 or more falls into bucket 4096.
  const int bucket = std::min(length, kLengthBuckets - 1);
  lengthCount_[static_cast<std::size_t>(bucket)] += delta;
  // Only growth raises longestBucket_ here; a shrink is settled later by UpdateLongest.
  if (delta > 0 && bucket > longestBucket_) longestBucket_ = bucket;
}

void TTextStore::UpdateLongest() noexcept {
  while (longestBucket_ > 0 && lengthCount_[static_cast<std::size_t>(longestBucket_)] == 0) --longestBucket_;
  longestLine_ = longestBucket_;
}

int TTextStore::FindLongestLine() noexcept {
  UpdateLongest();
  // The overflow bucket gives only a lower bound, so the real maximum is taken from the segments'
  // lengths.
  if (longestBucket_ == kLengthBuckets - 1) {
    // Only segments in the overflow bucket need a look at their real length.
    int longest = 0;
    for (TLineNode* s = first_; s != nullptr; s = s->Next) longest = std::max(longest, s->Length());
    longestLine_ = longest;
  }
  return longestLine_;
}

// ---------------------------------------------------------------------------------------------
// Construction, views

TTextStore::TTextStore()
    : undo_(std::make_shared<TUndoStack>()), lengthCount_(kLengthBuckets, 0) {
  // One byte more than a chunk, room for a terminator.
  normBuffer_.resize(kChunk + 1);
}

TTextStore::~TTextStore() {
  TLineNode* s = first_;
  while (s != nullptr) {
    // Next is read before s is freed, since freeing destroys the link.
    TLineNode* next = s->Next;
    TNodeFree{}(s);
    s = next;
  }
  side_.clear();
}

std::shared_ptr<TUndoStack> TTextStore::SetUndoStack(std::shared_ptr<TUndoStack> stack) noexcept {
  // The caller gets back the previous log; passing none detaches the store from any log.
  std::swap(stack, undo_);
  return stack;
}

const TTabStops& TTextStore::TabsOf(const TStoreView& view) const noexcept {
  const TTabStops* tabs = view.TabStops();
  // A view without its own tab stops measures with defaultTabs_.
  return tabs != nullptr ? *tabs : defaultTabs_;
}

// ---------------------------------------------------------------------------------------------
// Side data (paint arguments and line tracks) follows its segment.

std::int32_t TTextStore::PaintArg1(const TLineNode* segment) const noexcept {
  // Without the flag there is no entry in side_, and -1 stands for no value.
  if (!segment->HasSideData()) return -1;
  return side_.at(segment).PaintArg1;
}

std::int32_t TTextStore::PaintArg2(const TLineNode* segment) const noexcept {
  if (!segment->HasSideData()) return -1;
  return side_.at(segment).PaintArg2;
}

void TTextStore::SetPaintArgs(TLineNode* segment, std::int32_t arg1, std::int32_t arg2) {
  // operator[] creates the entry on first use; the flag tells later lookups that it exists.
  TSideData& data = side_[segment];
  segment->flags_ |= TLineNode::kHasSideData;
  data.PaintArg1 = arg1;
  data.PaintArg2 = arg2;
}

TLineTrack* TTextStore::LineTrack(const TLineNode* segment) const noexcept {
  if (!segment->HasSideData()) return nullptr;
  return side_.at(segment).Track.get();
}

void TTextStore::AttachLineTrack(TLineNode* segment, std::unique_ptr<TLineTrack> track) {
  TSideData& data = side_[segment];
  segment->flags_ |= TLineNode::kHasSideData;
  // The track is pointed back at the segment it now belongs to.
  if (track) track->segment_ = segment;
  data.Track = std::move(track);
}

// A null segment gives the defaults: flags 0, paint arguments -1, no track.
TTextStore::TKeptValues TTextStore::TakeKept(TLineNode* segment) {
  TKeptValues kept;
  if (segment == nullptr) return kept;
  kept.LineFlags = segment->LineFlags;
  kept.MarkBits = segment->MarkBits;
  if (segment->HasSideData()) {
    auto it = side_.find(segment);
    kept.Side = std::move(it->second);
    side_.erase(it);
    // The entry is gone from side_, so the flag is cleared to match.
    segment->flags_ &= static_cast<std::uint8_t>(~TLineNode::kHasSideData);
  }
  return kept;
}

void TTextStore::GiveKept(TLineNode* segment, TKeptValues& kept) {
  segment->LineFlags = kept.LineFlags;
  segment->MarkBits = kept.MarkBits;
  // Only values differing from the defaults create an entry, so a segment that inherits nothing
  // stays without the flag.
  if (kept.Side.Track || kept.Side.PaintArg1 != -1 || kept.Side.PaintArg2 != -1) {
    // The moved track is re-pointed at its new segment.
    if (kept.Side.Track) kept.Side.Track->segment_ = segment;
    side_[segment] = std::move(kept.Side);
    segment->flags_ |= TLineNode::kHasSideData;
  }
}

// ---------------------------------------------------------------------------------------------
// Queries

bool TTextStore::EnsureTopCache(TStoreView& view) {
  TViewState& vs = view.ViewState();
  // An empty store puts the view at the top and forgets the store-wide cache; false tells callers
  // there is no segment to locate.
  if (lineCount_ == 0) {
    vs.TopLineCache = nullptr;
    lastCache_ = nullptr;
    vs.TopLine = 0;
    vs.TopLineOffset = 0;
    return false;
  }
  // A stamp from an older edit count means the cached segment may have been freed, so it is
  // rebuilt from the index with TopLine clamped to an existing line.
  if (vs.TopLineCache == nullptr || vs.TopLineStamp != editCount_) {
    vs.TopLine = std::clamp(vs.TopLine, 0, lineCount_ - 1);
    vs.TopLineOffset = index_.Start(vs.TopLine);
    vs.TopLineCache = index_.Node(vs.TopLine);
    vs.TopLineStamp = editCount_;
  }
  // This view's cache becomes the one the parameterless TopLineCache returns.
  lastCache_ = vs.TopLineCache;
  lastCacheStamp_ = vs.TopLineStamp;
  return true;
}

void TTextStore::RefreshTopLine(TStoreView& view) {
  // Clearing the pointer forces a rebuild even when the stamp still matches.
  view.ViewState().TopLineCache = nullptr;
  EnsureTopCache(view);
}

TLineNode* TTextStore::TopLineCache() const noexcept {
  // Any edit since the last query makes this null.
  return lastCacheStamp_ == editCount_ ? lastCache_ : nullptr;
}

TLineNode* TTextStore::TopLineCache(TStoreView& view) const noexcept {
  const TViewState& vs = view.ViewState();
  return vs.TopLineStamp == editCount_ ? vs.TopLineCache : nullptr;
}

TLineLocation TTextStore::LineFromOffset(TStoreView& view, int offset) {
  if (!EnsureTopCache(view)) return {};
  return LocateOffset(offset);
}

TLineLocation TTextStore::LocateOffset(int offset) const noexcept {
  if (lineCount_ == 0) return {};
  const int line = index_.LineOf(offset);
  TLineLocation loc{index_.Node(line), line, index_.Start(line)};
  // At the end of a text ending with CR, Line names the empty line after it while Segment and
  // Start stay on the last segment.
  if (offset >= textLength_ && loc.Segment->EndsWithCR()) loc.Line = line + 1;
  return loc;
}

TLineLocation TTextStore::LineByIndex(int line) const noexcept {
  if (lineCount_ == 0) return {};
  line = std::clamp(line, 0, lineCount_ - 1);
  return {index_.Node(line), line, index_.Start(line)};
}

int TTextStore::LineStart(TStoreView& view, int line) {
  // -1 resolves to the caret's line, which may rebuild the view's cache.
  if (line == -1) line = LineFromOffset(view, view.ViewState().SelCaret).Line;
  // Clamping to lineCount_, not lineCount_ - 1, allows the line after the last.
  line = std::clamp(line, 0, lineCount_);
  return index_.Start(line);
}

int TTextStore::LineLength(int offset) const noexcept {
  const TLineLocation loc = LocateOffset(offset);
  if (loc.Segment == nullptr) return 0;
  // A segment cut by wrapping has no trailing CR, so its whole length counts.
  return loc.Segment->Length() - (loc.Segment->EndsWithCR() ? 1 : 0);
}

int TTextStore::ColumnOfOffset(int offset) const noexcept {
  const TLineLocation loc = LocateOffset(offset);
  if (loc.Segment == nullptr) return 0;
  // At the end after a final CR the caret sits in column 0 of the empty last line.
  if (offset >= textLength_ && loc.Segment->EndsWithCR()) return 0;
  return std::clamp(offset - loc.Start, 0, loc.Segment->Length());
}

namespace {
// Index of the line end a column may reach: before a CR, or before the first character of the next
// segment of a cut line.
int LineEndIndex(const TLineNode* s) noexcept {
  const int len = s->Length();
  // Examples: "abc" followed by CR gives 3, a cut segment "abcd" with a successor gives 3, a last
  // segment "ab" gives 2.
  if (s->EndsWithCR() || s->Next != nullptr) return len > 0 ? len - 1 : 0;
  return len;
}
}  // namespace

int TTextStore::DisplayColumn(int index, const TLineNode* segment, const TTabStops& tabs) noexcept {
  if (segment == nullptr) return 0;
  if (index < 0) index = 0;
  // Without TABs a column equals the character index.
  if (!segment->HasTab()) {
    if (index < segment->Length()) return index;
    // Past the end, only a segment that ends with CR and has a successor stops before its last
    // character.
    return segment->EndsWithCR() && segment->Next != nullptr ? segment->Length() - 1 : segment->Length();
  }
  const int end = index < segment->Length() ? index
                  : (segment->EndsWithCR() && segment->Next != nullptr ? segment->Length() - 1 : segment->Length());
  int column = 0;
  const char* text = segment->Text();
  // A TAB jumps to the next stop of tabs; any other character advances one column.
  for (int i = 0; i < end; ++i) column = text[i] == kTAB ? tabs.NextTabStop(column) : column + 1;
  return column;
}

int TTextStore::CharIndexAtColumn(int column, const TLineNode* segment, const TTabStops& tabs) noexcept {
  if (segment == nullptr) return 0;
  const int end = LineEndIndex(segment);
  const char* text = segment->Text();
  int i = 0;
  int c = 0;
  // Stops at the first index whose column reaches the one asked for, so a column inside a TAB's
  // width gives the index after that TAB.
  while (i < end && c < column) {
    c = text[i] == kTAB ? tabs.NextTabStop(c) : c + 1;
    ++i;
  }
  return i;
}

std::string TTextStore::GetText(int start, int end) const {
  start = std::clamp(start, 0, textLength_);
  // end is clamped to at least start, so a reversed range gives an empty string.
  end = std::clamp(end, start, textLength_);
  std::string out;
  out.reserve(static_cast<std::size_t>(end - start));
  if (start == end) return out;
  TLineLocation loc = LocateOffset(start);
  TLineNode* s = loc.Segment;
  // Only the first segment is entered part way; the following ones are copied from their start.
  int col = start - loc.Start;
  int remaining = end - start;
  // Walks along Next until the requested count is copied or the list ends.
  while (s != nullptr && remaining > 0) {
    const int take = std::min(remaining, s->Length() - col);
    out.append(s->Text() + col, static_cast<std::size_t>(take));
    remaining -= take;
    col = 0;
    s = s->Next;
  }
  return out;
}
}  // namespace quintor
