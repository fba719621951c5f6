// The two edit primitives of the store: inserting characters at a view's caret and deleting its
// selection, with the segment bookkeeping both share.
#include <algorithm>
#include <cassert>
#include <cstring>

#include "editor/core/text_store.h"

namespace quintor {

namespace {
// InsertText splits longer input into runs of at most this many bytes and normalizes each run into
// normBuffer_ before inserting it.
constexpr int kChunk = 8192;
}

// Runs before a segment is freed, so that no view keeps it as its first changed line; heir, which
// may be null, takes its place.
void TTextStore::ForgetSegment(TLineNode* segment, TLineNode* heir) noexcept {
  for (TStoreView* v : views_) {
    TViewState& vs = v->ViewState();
    if (vs.FirstChangedLine == segment) vs.FirstChangedLine = heir;
  }
}

// For a segment reallocated at a new address, this must run before from is freed. Bumping
// editCount_ makes every earlier-stamped top-line cache ignored. The views' first changed line is
// repointed, and the side-data entry, with its track, is rekeyed. Extracting and reinserting the
// map node moves it without a new allocation, which lets this stay noexcept.
void TTextStore::SegmentMoved(TLineNode* from, TLineNode* to) noexcept {
  ++editCount_;
  for (TStoreView* v : views_) {
    TViewState& vs = v->ViewState();
    if (vs.FirstChangedLine == from) vs.FirstChangedLine = to;
  }
  if (to->HasSideData()) {
    auto node = side_.extract(from);
    node.key() = to;
    if (node.mapped().Track) node.mapped().Track->segment_ = to;
    side_.insert(std::move(node));
  }
}

// ORs flags into LineState for up to rows segments starting at line. An out-of-range line does
// nothing, and the walk stops early at the list's end.
void TTextStore::MarkRows(int line, int rows, std::uint32_t flags) noexcept {
  if (line < 0 || line >= lineCount_) return;
  for (TLineNode* s = LineByIndex(line).Segment; s != nullptr && rows > 0; s = s->Next, --rows)
    s->LineState = static_cast<std::uint16_t>(s->LineState | flags);
}

void TTextStore::MarkRestyle(TLineNode* from, int count) noexcept {
  for (TLineNode* s = from; s != nullptr && count > 0; s = s->Next, --count) s->LineState |= lsRestyle;
}

// Replaces removeCount segments from line first with the nodes in added. List links, index,
// histogram, editCount_ and lineCount_ are all updated, but textLength_ is left to the caller. The
// store takes ownership of every added node, and added keeps its size, holding only null pointers
// afterwards. Example: first == lineCount_ with removeCount 0 appends after last_.
void TTextStore::ReplaceLines(int first, int removeCount, std::vector<TNodePtr>& added) {
  assert(first >= 0 && removeCount >= 0 && first + removeCount <= lineCount_);
  const int addCount = static_cast<int>(added.size());
  std::vector<TLineNode*> nodes(added.size());
  std::vector<int> lengths(added.size());
  for (std::size_t i = 0; i < added.size(); ++i) {
    nodes[i] = added[i].get();
    lengths[i] = added[i]->Length();
  }
  // A first past the end has no old segment, so the new nodes go after last_.
  TLineNode* const firstOld = first < lineCount_ ? index_.Node(first) : nullptr;
  // The index is the last thing that may need memory; once it is updated nothing can fail.
  index_.Replace(first, removeCount, nodes.data(), lengths.data(), addCount);
  // Line positions have changed, so every top-line cache stamped before this count becomes stale.
  ++editCount_;

  // Views whose first changed line is among the removed segments move to the first new node, or to
  // null when nothing is added.
  TLineNode* const heir = addCount > 0 ? nodes[0] : nullptr;
  TLineNode* before = firstOld != nullptr ? firstOld->Prev : last_;
  TLineNode* after = firstOld;
  for (int i = 0; i < removeCount; ++i) {
    TLineNode* next = after->Next;
    CountLength(after->Length(), -1);
    ForgetSegment(after, heir);
    if (after->HasSideData()) side_.erase(after);
    TNodeFree{}(after);
    after = next;
  }
  for (TLineNode* n : nodes) {
    n->Prev = before;
    if (before != nullptr) before->Next = n;
    else first_ = n;
    before = n;
    CountLength(n->Length(), +1);
  }
  // added gives up its nodes only after all of them are linked, since the list now frees them.
  for (auto& p : added) (void)p.release();
  if (before != nullptr) before->Next = after;
  else first_ = after;
  if (after != nullptr) after->Prev = before;
  else last_ = before;
  lineCount_ += addCount - removeCount;
}

// ---------------------------------------------------------------------------------------------
// Insertion

int TTextStore::InsertText(TStoreView& view, const char* text, int len) {
  // Null text inserts nothing, and a negative len means the text is NUL-terminated.
  if (text == nullptr) return 0;
  if (len < 0) len = static_cast<int>(std::strlen(text));
  if (len == 0) return 0;
  TViewState& vs = view.ViewState();
  int stored = 0;
  // FastInsert records a segment that grows past kMaxSegmentLength here; resetting it first limits
  // the targeted reflow below to this call's input.
  overlongOffset_ = -1;

  // Each run goes in at the caret, and the caret then moves past it with an empty selection, so
  // the next run follows the previous one.
  auto insertRun = [&](const char* chars, int count) {
    const int at = std::clamp(vs.SelCaret, 0, textLength_);
    InsertSegments(view, chars, count);
    view.StoreTextChanged(at, count);
    vs.SelCaret = at + count;
    vs.SelAnchor = vs.SelCaret;
    stored += count;
  };

  if (len == 1) {
    const char c = NormalizeChar(text[0]);
    insertRun(&c, 1);
  } else {
    char pending = 0;
    int pos = 0;
    while (pos < len) {
      // Example: 20000 bytes go in as 8192, 8192 and 3616, except that a chunk which would end on
      // a CR, when more input follows, ends one byte early.
      int chunk = std::min(kChunk, len - pos);
      // A CR that would end a full chunk starts the next one, so a CR LF pair stays in one chunk.
      if (chunk == kChunk && text[pos + kChunk - 1] == kCR && pos + kChunk < len) chunk = kChunk - 1;
      const int n = NormalizeLineEnds(text + pos, chunk, normBuffer_.data(), pending);
      pos += chunk;
      // A chunk may normalize to nothing, and then no run is inserted.
      if (n > 0) insertRun(normBuffer_.data(), n);
    }
  }

  UpdateLongest();
  if (longestLine_ > kMaxSegmentLength && overlongOffset_ >= 0) {
    // Only the line typed into can have outgrown a segment: cut that one, not the whole text.
    const int line = LocateOffset(overlongOffset_).Line;
    Reflow(view, line, line);
  }
  // A text whose longest line is still too long, or where no single line was recorded, gets every
  // line reflowed.
  if (longestLine_ > kMaxSegmentLength) Reflow(view, -1, -1);
  return stored;
}

// Inserts one character inside an existing segment in place and always returns true. The segment
// is reallocated only when full: the copy takes over links, state and mark fields, but its style
// flag is cleared. It replaces the old node in the list and index before that node is freed.
bool TTextStore::FastInsert(TStoreView& view, const TLineLocation& at, int offset, char c) {
  TLineNode* g = at.Segment;
  const int col = offset - at.Start;
  const int len = g->Length();
  // Example: a full 80-character segment is reallocated with capacity 80 + 1 + max(8, 10) = 91.
  if (len + 1 > g->capacity_) {
    // Grow with some room so that typing on in the same line does not move it again.
    TNodePtr grown = AllocNode(g->Text(), len, len + 1 + std::max(8, len / 8));
    TLineNode* n = grown.release();
    n->Next = g->Next;
    n->Prev = g->Prev;
    n->LineState = g->LineState;
    n->LineFlags = g->LineFlags;
    n->MarkBits = g->MarkBits;
    n->flags_ = static_cast<std::uint8_t>(g->flags_ & ~TLineNode::kHasStyle);
    if (n->Prev != nullptr) n->Prev->Next = n;
    else first_ = n;
    if (n->Next != nullptr) n->Next->Prev = n;
    else last_ = n;
    index_.SetNode(at.Line, n);
    SegmentMoved(g, n);
    TNodeFree{}(g);
    g = n;
  }
  view.StoreInserting(offset, 1);
  char* text = g->Text();
  // Moving len - col + 1 bytes shifts the tail together with its terminator. Example: len 5 and
  // col 2 move 4 bytes.
  std::memmove(text + col + 1, text + col, static_cast<std::size_t>(len - col + 1));  // with the NUL
  text[col] = c;
  // The histogram moves this segment from the bucket for len to the one for len + 1.
  CountLength(len, -1);
  g->length_ = static_cast<std::uint16_t>(len + 1);
  CountLength(len + 1, +1);
  g->DropStyleBytes();
  g->LineState |= lsRepaint | lsRestyle;
  if (c == kTAB) g->LineState |= lsHasTab;
  index_.Resize(at.Line, 1);
  ++editCount_;
  textLength_ += 1;
  // Only remembered here; InsertText cuts the overlong line after all runs are in.
  if (g->Length() > kMaxSegmentLength) overlongOffset_ = offset;

  EditReachesViews(view, offset, 1, g);
  if (view.WrapSettings().WordWrap) Reflow(view, at.Line, at.Line);
  return true;
}

void TTextStore::InsertSegments(TStoreView& view, const char* chars, int count) {
  TViewState& vs = view.ViewState();
  const int offset = std::clamp(vs.SelCaret, 0, textLength_);
  TLineLocation at = LineFromOffset(view, offset);
  // Capping keeps at.Line a valid index whenever a segment was found.
  if (at.Segment != nullptr) at.Line = std::min(at.Line, lineCount_ - 1);

  // The fast path needs one non-CR character and a caret strictly inside an existing segment.
  // Inserting at a segment's end or into an empty store rebuilds segments instead.
  if (count == 1 && chars[0] != kCR && at.Segment != nullptr && offset - at.Start < at.Segment->Length()) {
    FastInsert(view, at, offset, chars[0]);
    return;
  }

  // General path: G's head + the new characters + G's tail, split again into segments.
  TLineNode* g = at.Segment;
  const int col = g != nullptr ? std::clamp(offset - at.Start, 0, g->Length()) : 0;
  std::string& joined = joinBuffer_;
  joined.clear();
  if (g != nullptr) joined.append(g->Text(), static_cast<std::size_t>(col));
  joined.append(chars, static_cast<std::size_t>(count));
  if (g != nullptr) joined.append(g->Text() + col, static_cast<std::size_t>(g->Length() - col));

  std::vector<TNodePtr> pieces;
  const int total = static_cast<int>(joined.size());
  pieces.reserve(static_cast<std::size_t>(total / 40 + 2));
  // Each piece ends just after a CR found within the next kMaxSegment bytes, or else takes up to
  // kMaxSegment + 1 bytes. Example: "ab\rcd" yields "ab\r" and "cd", and "cd" gets no continuation
  // flag because its predecessor ends with CR.
  for (int pos = 0; pos < total;) {
    const void* cr = std::memchr(joined.data() + pos, kCR, static_cast<std::size_t>(std::min(kMaxSegment, total - pos)));
    int take;
    if (cr != nullptr) take = static_cast<int>(static_cast<const char*>(cr) - joined.data()) - pos + 1;
    else take = std::min(kMaxSegment + 1, total - pos);
    TNodePtr piece = AllocNode(joined.data() + pos, take, take);
    piece->LineState |= lsRepaint | lsRestyle;
    piece->LineFlags = (pieces.empty() || pieces.back()->EndsWithCR()) ? 0 : lfContinuation;
    pieces.push_back(std::move(piece));
    pos += take;
  }

  // Everything is allocated: from here on the store changes.
  view.StoreInserting(offset, count);
  // Values taken from g go to the first new piece before ReplaceLines frees g.
  TKeptValues kept = TakeKept(g);
  GiveKept(pieces.front().get(), kept);
  TLineNode* firstNew = pieces.front().get();
  const int newCount = static_cast<int>(pieces.size());
  // In an empty store there is no segment to replace, and the pieces become lines from 0.
  const int line = g != nullptr ? at.Line : 0;
  ReplaceLines(line, g != nullptr ? 1 : 0, pieces);
  textLength_ += count;

  EditReachesViews(view, offset, count, firstNew);
  // Restyling is marked from the first new piece for the visible rows plus two.
  MarkRestyle(firstNew, vs.VisibleRows + 2);
  if (view.WrapSettings().WordWrap) Reflow(view, line, line + newCount - 1);
}

// ---------------------------------------------------------------------------------------------
// Deletion

void TTextStore::EmptyStore(TStoreView& view) {
  // ReplaceLines frees every segment and its side entry, and the counters are then zeroed
  // outright.
  std::vector<TNodePtr> none;
  ReplaceLines(0, lineCount_, none);
  index_.Clear();
  side_.clear();
  std::fill(lengthCount_.begin(), lengthCount_.end(), 0);
  longestBucket_ = 0;
  textLength_ = 0;
  longestLine_ = 0;
  BookmarkColumns.fill(0);
  for (TStoreView* v : views_) {
    TViewState& vs = v->ViewState();
    vs.TopLine = 0;
    vs.TopLineOffset = 0;
    vs.FirstChangedLine = nullptr;
    vs.SelAnchor = 0;
    vs.SelCaret = 0;
    // Other views hear of the change here, and the editing view hears through StoreEmptied and
    // StoreTextChanged below.
    if (v != &view) v->StoreEditedElsewhere(0, 0);
  }
  TViewState& vs = view.ViewState();
  vs.SelAnchor = 0;
  vs.SelCaret = 0;
  vs.FirstChangedLine = nullptr;
  view.StoreEmptied();
  view.StoreTextChanged(0, 0);
}

// Deletes the selection [a, b) by replacing every segment from a's line to b's line with one
// segment. That segment joins a's head to b's tail, or nothing replaces them when both are empty.
// Example: deleting 2..7 from "abc\r" + "defg" keeps head "ab" and tail "g", so the two lines
// become "abg" and textLength_ drops from 8 to 3.
void TTextStore::DeleteRange(TStoreView& view) {
  TViewState& vs = view.ViewState();
  const int a = std::clamp(std::min(vs.SelAnchor, vs.SelCaret), 0, textLength_);
  const int b = std::clamp(std::max(vs.SelAnchor, vs.SelCaret), 0, textLength_);
  if (a >= b || lineCount_ == 0) return;

  const TLineLocation atA = LineFromOffset(view, a);
  const int firstLine = atA.Line;
  TLineNode* g = atA.Segment;
  const int headLen = a - atA.Start;
  int lastLine = lineCount_ - 1;
  const char* tail = nullptr;
  int tailLen = 0;
  // A b at the end of the text has no tail, and the deleted run reaches the last line.
  if (b < textLength_) {
    const TLineLocation atB = LocateOffset(b);
    lastLine = atB.Line;
    tail = atB.Segment->Text() + (b - atB.Start);
    tailLen = atB.Segment->Length() - (b - atB.Start);
  }

  view.StoreDeleting(a, b);

  // A selection covering whole segments from the first to the last line takes the reset path.
  if (headLen + tailLen == 0 && firstLine == 0 && lastLine == lineCount_ - 1) {
    EmptyStore(view);
    return;
  }

  std::vector<TNodePtr> joined;
  if (headLen + tailLen > 0) {
    std::string& buf = joinBuffer_;
    buf.assign(g->Text(), static_cast<std::size_t>(headLen));
    if (tailLen > 0) buf.append(tail, static_cast<std::size_t>(tailLen));
    TNodePtr n = AllocNode(buf.data(), static_cast<int>(buf.size()), static_cast<int>(buf.size()));
    n->LineState |= lsRestyle;
    joined.push_back(std::move(n));
  }

  TKeptValues kept = TakeKept(g);
  if (!joined.empty()) GiveKept(joined.front().get(), kept);
  TLineNode* joint = joined.empty() ? nullptr : joined.front().get();
  ReplaceLines(firstLine, lastLine - firstLine + 1, joined);
  textLength_ -= b - a;

  // The highlighter resumes at the joint (or at the segment that now follows the deleted run).
  const int jointLine = std::min(firstLine, lineCount_ - 1);
  if (joint == nullptr) joint = index_.Node(jointLine);
  EditReachesViews(view, a, -(b - a), joint);

  UpdateLongest();
  // The joint is the only segment that may have grown past what a segment holds.
  if (longestLine_ > kMaxSegmentLength || view.WrapSettings().WordWrap) Reflow(view, jointLine, jointLine);
  if (longestLine_ > kMaxSegmentLength) Reflow(view, -1, -1);

  // The editing view is told last, after reflow has settled the segments.
  view.StoreTextChanged(a, -(b - a));
}

}  // namespace quintor
