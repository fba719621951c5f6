// Walks every invariant of the store; tests call it after each edit.
#include <stdexcept>
#include <string>
#include <unordered_set>

#include "editor/core/text_store.h"

namespace quintor {

namespace {
// Every failed check ends here, so a test sees the first broken invariant as a std::logic_error
// whose message starts with "text store: " and, inside the walk, ends with the line where it
// stopped.
[[noreturn]] void Fail(const std::string& what) { throw std::logic_error("text store: " + what); }
}  // namespace

// Walks the segment list once from first_, recomputing the segment count, running offset, line
// breaks before each segment, the longest length and the length histogram. Each is compared with
// the links, the index and the cached totals. The walk also records every live segment in seen,
// which the closing checks use to prove that no view still names a freed segment.
void TTextStore::Check() const {
  std::unordered_set<const TLineNode*> seen;
  int count = 0;
  int offset = 0;
  int longest = 0;
  int breaks = 0;
  std::vector<int> histogram(kLengthBuckets, 0);
  const TLineNode* prev = nullptr;
  if (first_ != nullptr && first_->Prev != nullptr) Fail("first segment has a predecessor");
  for (const TLineNode* s = first_; s != nullptr; prev = s, s = s->Next) {
    const std::string at = " at line " + std::to_string(count);
    if (s->Prev != prev) Fail("broken back link" + at);
    // The index needs an entry for each segment, naming this exact segment at this position, so
    // the check catches both a short index and one that is out of order.
    if (count >= index_.Count() || index_.Node(count) != s) Fail("index names another segment" + at);
    if (index_.Start(count) != offset) Fail("index start " + std::to_string(index_.Start(count)) + " != " + std::to_string(offset) + at);
    if (index_.BreaksBefore(count) != breaks)
      Fail("index counts " + std::to_string(index_.BreaksBefore(count)) + " line breaks before, not " + std::to_string(breaks) + at);
    const int len = s->Length();
    if (len < 1) Fail("empty segment" + at);
    if (len > kMaxSegmentLength) Fail("segment of " + std::to_string(len) + " characters" + at);
    if (len > s->capacity_) Fail("length beyond capacity" + at);
    const char* text = s->Text();
    if (text[len] != '\0') Fail("text not terminated" + at);
    bool tab = false;
    for (int i = 0; i < len; ++i) {
      if (text[i] == kLF) Fail("LF stored" + at);
      if (text[i] == kCR && i != len - 1) Fail("CR inside a segment" + at);
      if (text[i] == kTAB) tab = true;
      if (static_cast<unsigned char>(text[i]) < 32 && text[i] != kTAB && text[i] != kCR) Fail("control byte stored" + at);
    }
    if (tab && !s->HasTab()) Fail("TAB without lsHasTab" + at);
    // A segment continues its predecessor's line exactly when that predecessor does not end with
    // CR, so the first segment must never carry lfContinuation.
    const bool continuation = prev != nullptr && !prev->EndsWithCR();
    if (continuation != ((s->LineFlags & lfContinuation) != 0)) Fail("lfContinuation wrong" + at);
    if (s->HasSideData() != (side_.count(s) != 0)) Fail("side data flag disagrees" + at);
    if (s->HasSideData() && side_.at(s).Track && side_.at(s).Track->Segment() != s) Fail("line track points elsewhere" + at);
    seen.insert(s);
    // Lengths of kLengthBuckets - 1 or more all count in the last bucket, so the histogram has a
    // fixed size however long a segment gets.
    ++histogram[static_cast<std::size_t>(std::min(len, kLengthBuckets - 1))];
    longest = std::max(longest, len);
    offset += len;
    if (s->EndsWithCR()) ++breaks;
    ++count;
  }
  // After the loop prev is the final segment, or null for an empty list, and last_ must be that
  // same pointer.
  if (prev != last_) Fail("last segment is not the list's end");
  if (count != lineCount_) Fail("LineCount " + std::to_string(lineCount_) + " != " + std::to_string(count));
  if (index_.Count() != count) Fail("index holds " + std::to_string(index_.Count()) + " lines");
  if (offset != textLength_) Fail("TextLength " + std::to_string(textLength_) + " != " + std::to_string(offset));
  if (index_.Start(count) != offset) Fail("index end != text length");
  if (index_.BreaksBefore(count) != breaks) Fail("index line-break total out of date");
  if (histogram != lengthCount_) Fail("length histogram out of date");
  // longestLine_ is compared only when segments exist, so an empty store is not held to any
  // particular value there.
  if (count > 0 && longest != longestLine_) Fail("LongestLine " + std::to_string(longestLine_) + " != " + std::to_string(longest));
  // The loop already proved that each flagged segment has an entry, so a map larger than the set
  // of live segments must hold keys for segments no longer in the list.
  if (side_.size() > seen.size()) Fail("side data for freed segments");
  for (TStoreView* v : views_) {
    const TViewState& vs = v->ViewState();
    if (vs.FirstChangedLine != nullptr && seen.count(vs.FirstChangedLine) == 0) Fail("remembered changed line was freed");
    // A cache from an older edit count is ignored by every query; only a current one must be right.
    if (vs.TopLineCache == nullptr || vs.TopLineStamp != editCount_) continue;
    if (seen.count(vs.TopLineCache) == 0) Fail("top-line cache names a freed segment");
    if (vs.TopLine < 0 || vs.TopLine >= count || index_.Node(vs.TopLine) != vs.TopLineCache ||
        index_.Start(vs.TopLine) != vs.TopLineOffset)
      Fail("top-line cache disagrees with TopLine/TopLineOffset");
  }
  // The store's own remembered cache follows the views' rule: it matters only while its stamp
  // equals editCount_.
  if (lastCache_ != nullptr && lastCacheStamp_ == editCount_ && seen.count(lastCache_) == 0)
    Fail("last top-line cache names a freed segment");
}

}  // namespace quintor
