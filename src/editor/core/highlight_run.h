// One run of the control's highlighter (see code_memo_rehighlight.cpp): private to the editing core,
// shared by the file that finds where a run restarts and the file that runs it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "editor/core/code_memo.h"
#include "editor/core/ed_stream.h"
#include "lang/code_memo_parser.h"

namespace quintor {

// A segment's end state while a token runs on past its end: never equal to a state digest, so no later
// run stops there on the strength of it (a run never stops inside a token either).
inline constexpr std::uint32_t kEndInsideToken = 1;
// The end state of every segment under a parser that reports no state of its own.
inline constexpr std::uint32_t kStatelessEnd = 2;

// 32 bits of the scanner's digest, clear of the values reserved above.
[[nodiscard]] inline std::uint32_t FoldDigest(std::uint64_t digest) noexcept {
  const auto folded = static_cast<std::uint32_t>(digest ^ (digest >> 32));
  return folded <= kStatelessEnd ? folded + 3 : folded;
}

struct TCustomCodeMemo::THighlighter {
  explicit THighlighter(TCustomCodeMemo& memo) noexcept : Stream(&memo) {}

  // A state the scanner was in at a line end, under the end state digest it gave there.
  struct TKnownState {
    std::uint32_t EndState = TLineNode::kUnknownEndState;
    TStateSet States;
  };
  static constexpr std::size_t kKnownStates = 64;

  // The plain states (no stack, no container) met at line ends, by digest: a run restarts in one of
  // them where a language's restart values cannot say which state holds. Direct-mapped and only a
  // hint: a restored state is checked against the digest it is to reproduce.
  [[nodiscard]] const TStateSet* Known(std::uint32_t endState) const noexcept {
    const TKnownState& entry = known_[endState % kKnownStates];
    return entry.EndState == endState ? &entry.States : nullptr;
  }
  void Remember(std::uint32_t endState, const TStateSet& states) noexcept {
    TKnownState& entry = known_[endState % kKnownStates];
    entry.EndState = endState;
    entry.States = states;
  }

  TEdStream Stream;
  std::vector<std::uint8_t> Values;  // the current segment's new values

 private:
  std::array<TKnownState, kKnownStates> known_{};
};

// One run of the highlighter. The run keeps a *current segment*: its old values (the comparison base,
// read in place), its new values (in the control's work buffer) and the column where the next token's
// values go. invariant: while scanning, the stream's position is segStart_ + col_.
class TCustomCodeMemo::THighlightRun {
 public:
  THighlightRun(TCustomCodeMemo& memo, TCustomCodeMemoParser& parser)
      : memo_(memo),
        parser_(parser),
        language_(dynamic_cast<TCodeMemoParser*>(&parser)),
        scanner_(language_ != nullptr ? &language_->Scanner() : nullptr),
        client_(memo.ParserClient()) {
    if (scanner_ != nullptr) {
      anchors_ = scanner_->Tables().AnchorSet;
      bound_ = scanner_->Tables().BoundStates;
    } else {
      anchors_ = TStateSet::Of({0});
    }
    if (!memo.highlighter_) memo.highlighter_.reset(std::make_unique<THighlighter>(memo).release());
  }

  void Run(TLineNode* firstChanged);
  // The start (-1) and end (-2) of a run as OnTokenSeen hears them.
  static void TokenSeenMarker(TCustomCodeMemo& memo, int marker);

 private:
  enum class TStep : std::uint8_t { kGoOn, kStopped };

  // Where the run restarts, and the token value it restarts after.
  struct TRestart {
    TLineNode* Segment = nullptr;
    int SegmentStart = 0;
    int Column = 0;
    int Counter = 0;
    int Value = 0;
    bool Prepared = false;  // the scanner is in the restart's state already (no reset)
  };
  // The restart point and value of the language's anchors, made exact (see MakeExact).
  [[nodiscard]] TRestart FindRestart(TLineNode* first, int firstStart);
  // A restart value promises the scanner's state after a token of that value, which malformed text
  // can break (a "<" inside a tag left open, say): restarting with it there would colour the unchanged
  // text after it wrongly. So the scanner is put into a state known to hold at the nearest segment
  // start before the restart (the digest stored with the segment before it says which state that is)
  // and scans silently from there to the restart point, where the run then begins in the true state;
  // where no token of the true scan ends at the restart point, the run begins at that segment start.
  void MakeExact(TRestart& restart);
  // Puts the scanner into the states of the restart value (or, for a value of -1, the known states of
  // endState) and tells whether that reproduces endState.
  [[nodiscard]] bool Reproduces(std::uint32_t endState, int value);
  // Scans silently from the stream's position; true when a token ends exactly at target (outside any
  // container), false when one runs past it.
  [[nodiscard]] bool ScanUpTo(int target);
  [[nodiscard]] int SegmentStart(TLineNode* target) const;

  // Scans until the run stops or the text ends; true when a segment is still open.
  bool Scan();
  [[nodiscard]] std::uint8_t NextToken(int& length);
  void TokenSeen(std::uint8_t& value, int start, int end);

  // Writes value over the next length characters, running the end-of-line step for every segment
  // completed; kStopped when the run stopped there.
  TStep Write(std::uint8_t value, int length);
  // The end-of-line step for the current segment, left characters of the current token still to go.
  TStep EndOfLine(int left);
  [[nodiscard]] bool GoesOn(int left);
  void Open(TLineNode* segment, int segmentStart);
  void Store(TLineNode* segment, std::uint32_t endState);
  [[nodiscard]] bool Inside() const noexcept { return scanner_ != nullptr && scanner_->InsideContainer(); }
  [[nodiscard]] std::uint32_t EndState() const noexcept {
    return scanner_ != nullptr ? FoldDigest(scanner_->StateDigest()) : kStatelessEnd;
  }
  [[nodiscard]] THighlighter& Highlighter() noexcept { return *memo_.highlighter_; }
  [[nodiscard]] TEdStream& Stream() noexcept { return memo_.highlighter_->Stream; }
  [[nodiscard]] std::uint8_t* Values() noexcept { return memo_.highlighter_->Values.data(); }

  TCustomCodeMemo& memo_;
  TCustomCodeMemoParser& parser_;
  TCodeMemoParser* language_;
  TScanner* scanner_;  // scanned directly when there is one: no virtual call per token
  TParserClient* client_;
  TStateSet anchors_;
  TStateSet bound_;

  TLineNode* segment_ = nullptr;  // the current segment; null once the run has stopped
  int segStart_ = 0;
  int col_ = 0;
  int counter_ = 0;  // segments after the first changed line (negative before it)
  const std::uint8_t* base_ = nullptr;  // the current segment's old values, or null
  bool containerMode_ = false;
};

}  // namespace quintor
