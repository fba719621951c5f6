// Incremental re-highlighting: the token values of the segments kept in step with edits. A run restarts
// a little before the first changed line (highlight_restart.cpp), scans token by token, writes one value
// per character into the segments, and stops at the first segment after every change whose values come
// out as they were and whose end state is the one they were made with.
#include <algorithm>
#include <cstring>
#include <memory>

#include "editor/core/highlight_run.h"

namespace quintor {

void TCustomCodeMemo::THighlightRun::TokenSeenMarker(TCustomCodeMemo& memo, int marker) {
  if (!memo.OnTokenSeen) return;
  int value = marker;
  memo.OnTokenSeen(memo, value, marker, marker);
}

void TCustomCodeMemo::THighlighterDelete::operator()(THighlighter* highlighter) const noexcept {
  std::default_delete<THighlighter>()(highlighter);
}

void TCustomCodeMemo::THighlightRun::Run(TLineNode* firstChanged) {
  int firstStart = SegmentStart(firstChanged);
  if (memo_.changedFrom_ >= 0 && memo_.changedFrom_ < firstStart) {
    // A later edit changed text above the first changed line.
    const TLineLocation at = memo_.store_->LocateOffset(memo_.changedFrom_);
    if (at.Segment != nullptr) {
      firstChanged = at.Segment;
      firstStart = at.Start;
    }
  }
  TRestart restart = FindRestart(firstChanged, firstStart);
  const bool scans = language_ == nullptr || language_->CanScan(memo_.designMode_);
  if (scans) MakeExact(restart);
  TokenSeenMarker(memo_, -1);
  Stream().AttachSegment(restart.Segment, restart.Column, restart.SegmentStart);
  counter_ = restart.Counter;
  Open(restart.Segment, restart.SegmentStart);
  col_ = restart.Column;
  if (!restart.Prepared) parser_.ResetToToken(restart.Value);
  if (scans && client_ != nullptr && language_ != nullptr) language_->AttachControl(client_);
  const bool open = scans ? Scan() : true;
  if (open && segment_ != nullptr) (void)EndOfLine(0);
  parser_.ResetToToken(restart.Value);
}

bool TCustomCodeMemo::THighlightRun::Scan() {
  TEdStream& stream = Stream();
  while (!stream.AtEnd()) {
    const int start = stream.CharPosition();
    int length = 0;
    std::uint8_t value = NextToken(length);
    if (length <= 0) break;
    if (memo_.OnTokenSeen) TokenSeen(value, start, start + length);

    if (!containerMode_ && Inside()) {
      // A container: its value goes over all of it first, then its text is scanned again from its start
      // with the states it entered, the inner tokens' values laid over the container's.
      TLineNode* const tokenSegment = segment_;
      const int tokenSegStart = segStart_;
      const int tokenCol = col_;
      const int tokenCounter = counter_;
      if (Write(value, length) == TStep::kStopped) return false;
      if (segment_ != nullptr) {
        Store(segment_, TLineNode::kUnknownEndState);
        segment_->LineState |= lsRestyle;
      }
      stream.AttachSegment(tokenSegment, tokenCol, tokenSegStart);
      counter_ = tokenCounter;
      Open(tokenSegment, tokenSegStart);
      col_ = tokenCol;
      containerMode_ = true;
      continue;
    }
    // Plain text inside a container keeps the container's value.
    if (containerMode_ && value == 0) value = Values()[col_];
    if (containerMode_ && !Inside()) containerMode_ = false;
    if (Write(value, length) == TStep::kStopped) return false;
  }
  return segment_ != nullptr;
}

std::uint8_t TCustomCodeMemo::THighlightRun::NextToken(int& length) {
  TEdStream& stream = Stream();
  const int start = stream.CharPosition();
  std::uint8_t value;
  if (scanner_ != nullptr) {
    value = scanner_->GetToken(stream, length);
  } else {
    value = parser_.GetToken(client_, stream, length);
    // What the stream did is what counts: a parser that reports another length than it moved would
    // put the values out of step with the text.
    length = stream.CharPosition() - start;
    if (length < 0) {
      stream.SetCharPosition(start);
      length = 0;
    }
  }
  if (length == 0 && !stream.AtEnd()) {
    // A token must take a character, or the scan would not move.
    stream.Advance();
    length = 1;
  }
  return value;
}

void TCustomCodeMemo::THighlightRun::TokenSeen(std::uint8_t& value, int start, int end) {
  int seen = value;
  memo_.OnTokenSeen(memo_, seen, start, end);
  value = static_cast<std::uint8_t>(seen & 0xFF);
}

TCustomCodeMemo::THighlightRun::TStep TCustomCodeMemo::THighlightRun::Write(std::uint8_t value, int length) {
  int remaining = length;
  while (remaining > 0) {
    const int room = segment_->Length() - col_;
    const int n = std::min(remaining, room);
    std::memset(Values() + col_, value, static_cast<std::size_t>(n));
    col_ += n;
    remaining -= n;
    if (col_ >= segment_->Length() && EndOfLine(remaining) == TStep::kStopped) return TStep::kStopped;
  }
  return TStep::kGoOn;
}

bool TCustomCodeMemo::THighlightRun::GoesOn(int left) {
  if (Inside() || base_ == nullptr) return true;
  const TLineNode* line = segment_;
  if (std::memcmp(base_, Values(), static_cast<std::size_t>(line->Length())) != 0) return true;
  if ((line->LineState & lsRescan) != 0 || counter_ <= 0) return true;
  if (line->Next != nullptr && !line->Next->HasStyle()) return true;
  if (segStart_ + line->Length() < memo_.changedTo_) return true;  // text changed further down
  if (scanner_ != nullptr && scanner_->CurrentStates().Intersects(bound_)) return true;
  // Equal values say nothing of the state the scan leaves the line in: the old values of the lines
  // below were made from the old end state, and are only good if this run ends the line in it too.
  return left == 0 && line->EndState() != EndState();
}

TCustomCodeMemo::THighlightRun::TStep TCustomCodeMemo::THighlightRun::EndOfLine(int left) {
  TLineNode* line = segment_;
  if (!GoesOn(left) && left == 0) {
    // Stopped with nothing left to write: the new values (equal to the old) are dropped.
    segment_ = nullptr;
    return TStep::kStopped;
  }
  // A stop with a token still running on is cancelled once its characters are written further down.
  const std::uint32_t endState = left == 0 ? EndState() : kEndInsideToken;
  // A line the run only confirmed (same text, same values) looks as it did: it is not drawn again.
  const bool looksNew = base_ == nullptr || (line->LineState & (lsRescan | lsRestyle)) != 0 ||
                        std::memcmp(base_, Values(), static_cast<std::size_t>(line->Length())) != 0;
  Store(line, endState);
  if (left == 0 && scanner_ != nullptr && !scanner_->InsideContainer() && scanner_->Stack().Empty())
    Highlighter().Remember(endState, scanner_->CurrentStates());
  line->LineState = static_cast<std::uint16_t>((line->LineState & ~(lsRescan | lsRestyle)) | (looksNew ? lsRepaint : 0));
  if (line->Next == nullptr) {
    segment_ = nullptr;
    return TStep::kStopped;
  }
  ++counter_;
  Open(line->Next, segStart_ + line->Length());
  return TStep::kGoOn;
}

void TCustomCodeMemo::THighlightRun::Open(TLineNode* segment, int segmentStart) {
  segment_ = segment;
  segStart_ = segmentStart;
  col_ = 0;
  const auto length = static_cast<std::size_t>(segment->Length());
  std::vector<std::uint8_t>& values = Highlighter().Values;
  if (values.size() < length) values.resize(std::max(length, values.size() * 2));
  base_ = segment->StyleBytes();
  if (base_ != nullptr) std::memcpy(values.data(), base_, length);
  else std::memset(values.data(), 0, length);
}

void TCustomCodeMemo::THighlightRun::Store(TLineNode* segment, std::uint32_t endState) {
  std::memcpy(segment->EnsureStyleBytes(), Values(), static_cast<std::size_t>(segment->Length()));
  segment->SetEndState(endState);
}

// ---------------------------------------------------------------------------------------------

void TCustomCodeMemo::Rehighlight() {
  // OnTokenSeen may ask for a re-highlight itself: that one is already under way.
  if (highlightRunning_) return;
  struct TRunning {
    TCustomCodeMemo& memo;
    ~TRunning() {
      memo.highlightRunning_ = false;
      memo.view_.FirstChangedLine = nullptr;
      memo.changedFrom_ = memo.changedTo_ = -1;
    }
  } running{*this};
  highlightRunning_ = true;
  TLineNode* const first = view_.FirstChangedLine;
  TCustomCodeMemoParser* const parser = ActiveParserComponent();
  // The flags are not all that says a segment is out of date: a segment without values needs them, and
  // a reflow may put new segments without either flag in the place of changed ones.
  const bool outOfDate = first != nullptr && ((first->LineState & (lsRescan | lsRestyle)) != 0 ||
                                              !first->HasStyle() || changedFrom_ >= 0);
  if (outOfDate && parser != nullptr && !Loading()) THighlightRun(*this, *parser).Run(first);
  view_.FirstChangedLine = nullptr;
  changedFrom_ = changedTo_ = -1;
  THighlightRun::TokenSeenMarker(*this, -2);
}

void TCustomCodeMemo::NoteTextChange(int start, int extent) noexcept {
  // Where an offset of the noted range is after the change.
  auto follow = [start, extent](int offset) {
    if (extent >= 0) return offset >= start ? offset + extent : offset;
    const int end = start - extent;
    return offset >= end ? offset + extent : std::min(offset, start);
  };
  const int changedEnd = start + std::max(extent, 0);
  if (changedFrom_ < 0) {
    changedFrom_ = start;
    changedTo_ = changedEnd;
    return;
  }
  changedFrom_ = std::min(follow(changedFrom_), start);
  changedTo_ = std::max(follow(changedTo_), changedEnd);
}

void TCustomCodeMemo::RehighlightFrom(TLineNode* segment) {
  if (segment == nullptr) return;
  view_.FirstChangedLine = segment;
  segment->LineState |= lsRescan;
  Rehighlight();
}

void TCustomCodeMemo::RehighlightAll() { RehighlightFrom(store_->FirstSegment()); }

}  // namespace quintor
