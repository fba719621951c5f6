// Reflow: a logical line's segments are joined and split again, at word boundaries within the wrap
// width when word wrap is on, and in any case so that no segment holds more than 2047 characters.
// A fixed-pitch face is not measured at all (every character is one character width); a proportional
// one is measured in runs of up to five characters, and only the run that crosses the width is
// shortened one character at a time.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "editor/core/text_store.h"

namespace quintor {

namespace {

inline bool IsDelimiter(char c) noexcept {
  const auto u = static_cast<unsigned char>(c);
  return u <= 32 || u == 160;
}

// Most a word-break procedure is shown: a break further on is cut back to a segment's size anyway.
constexpr int kBreakWindow = kMaxSegmentLength + 1;
constexpr int kRunLength = 5;
// A join buffer grown past this by one long logical line is given back afterwards.
constexpr std::size_t kJoinBufferKeep = std::size_t{1} << 20;

class TLineMeasure {
 public:
  TLineMeasure(const TWrapSettings& wrap, const TTabStops& tabs) noexcept
      : tabs_(tabs), metrics_(wrap.Metrics), font_(wrap.Font), cell_(std::max(1, wrap.CharWidth)),
        width_(wrap.Width()) {}

  // How many of the limit characters of text fit below the wrap width; at least one.
  [[nodiscard]] int Fit(const char* text, int limit) const {
    int x = 0;
    int n = 0;
    while (n < limit) {
      if (text[n] == kTAB) {
        const int w = TabWidth(x);
        if (w < 0) break;
        x += w;
        ++n;
        continue;
      }
      const TRun run = metrics_ != nullptr ? FitRunMeasured(text, n, limit, x) : FitRunFixed(text, n, limit, x);
      n += run.Count;
      if (!run.Whole) break;
    }
    return std::max(n, 1);
  }

 private:
  // Characters of a run without TABs that fit, and whether the whole run did.
  struct TRun {
    int Count = 0;
    bool Whole = false;
  };

  // Width of a TAB that starts x pixels into the segment, or -1 when it does not fit.
  [[nodiscard]] int TabWidth(int x) const {
    const int column = x / cell_;
    const int stop = tabs_.NextTabStop(column);
    const int w = metrics_ != nullptr ? metrics_->TextWidth(font_, std::string(static_cast<std::size_t>(stop - column), ' '))
                                      : stop * cell_ - x;
    return x + w > width_ ? -1 : w;
  }

  // Fixed pitch: the characters from n up to the next TAB, as many as fit.
  [[nodiscard]] TRun FitRunFixed(const char* text, int n, int limit, int& x) const {
    const void* tab = std::memchr(text + n, kTAB, static_cast<std::size_t>(limit - n));
    const int runEnd = tab != nullptr ? static_cast<int>(static_cast<const char*>(tab) - text) : limit;
    // k characters fit while x + k * cell stays below the width.
    const int room = x < width_ ? (width_ - 1 - x) / cell_ : 0;
    const int take = std::min(runEnd - n, room);
    x += take * cell_;
    return TRun{take, n + take == runEnd};
  }

  // Measured: a few characters from n at a time (no TAB among them), shortened when they cross the width.
  [[nodiscard]] TRun FitRunMeasured(const char* text, int n, int limit, int& x) const {
    int run = 0;
    while (run < kRunLength && n + run < limit && text[n + run] != kTAB) ++run;
    int w = metrics_->TextWidth(font_, std::string_view(text + n, static_cast<std::size_t>(run)));
    if (x + w < width_) {
      x += w;
      return TRun{run, true};
    }
    while (run > 0) {
      --run;
      w = run > 0 ? metrics_->TextWidth(font_, std::string_view(text + n, static_cast<std::size_t>(run))) : 0;
      if (x + w < width_) break;
    }
    return TRun{run, false};
  }

  const TTabStops& tabs_;
  const TFontMetrics* metrics_;
  const TFont& font_;
  int cell_;
  int width_;
};

// Where the segment that starts at text ends: the characters that fit, moved back to a word boundary
// when more text follows, and never more than a segment holds.
int SegmentEnd(const TLineMeasure& measure, const TWrapSettings& wrap, const char* text, int remaining) {
  const int cap = std::min(remaining, kMaxSegmentLength);
  int n = measure.Fit(text, cap);
  if (n >= remaining) return remaining;
  const int window = std::min(remaining, kBreakWindow);
  const int p = wrap.WordBreak != nullptr && *wrap.WordBreak ? (*wrap.WordBreak)(text, n, window, kWbLeft)
                                                             : WordBreakLeft(text, n, window);
  // A procedure may answer anything: a segment takes at least one character and at most what it holds.
  return std::clamp(p, 1, cap);
}

}  // namespace

int DefaultWordBreak(const char* text, int p, int code, int remaining) noexcept {
  switch (code) {
    case kWbLeft:
      return WordBreakLeft(text, p, remaining);
    case kWbRight:
      while (p < remaining && !IsDelimiter(text[p])) ++p;
      while (p < remaining && IsDelimiter(text[p])) ++p;
      return p;
    case kWbIsDelimiter:
      return p >= 0 && p < remaining && IsDelimiter(text[p]) ? 1 : 0;
    default:
      return 0;
  }
}

int WordBreakLeft(const char* text, int p, int remaining) noexcept {
  if (p >= remaining) return remaining;
  if (p < 0) return 0;
  if (IsDelimiter(text[p])) {
    // Trailing blanks stay at the end of the upper segment.
    while (p < remaining && IsDelimiter(text[p])) ++p;
    return p;
  }
  for (int k = p - 1; k > 0; --k) {
    if (IsDelimiter(text[k])) return k + 1;
  }
  return p;  // one word longer than the width: cut it
}

int TTextStore::ReflowLine(TStoreView& view, int line, const TWrapSettings& wrap, const TTabStops& tabs) {
  (void)view;
  TLineNode* const f = index_.Node(line);
  int parts = 1;
  std::size_t total = static_cast<std::size_t>(f->Length());
  bool allStyled = f->HasStyle();
  for (TLineNode* s = f; !s->EndsWithCR() && s->Next != nullptr; s = s->Next) {
    ++parts;
    total += static_cast<std::size_t>(s->Next->Length());
    allStyled = allStyled && s->Next->HasStyle();
  }
  const bool exempt = wrap.WrapOverride && wrap.OverrideChars != nullptr && f->Length() > 0 &&
                      f->Text()[0] != '\0' && std::strchr(wrap.OverrideChars, f->Text()[0]) != nullptr;
  const bool keep = total <= static_cast<std::size_t>(kMaxSegmentLength) && (!wrap.WordWrap || exempt);
  const TLineMeasure measure(wrap, tabs);
  if (parts == 1 && (keep || SegmentEnd(measure, wrap, f->Text(), f->Length()) == f->Length())) {
    // Already one segment that stays one: nothing to rebuild.
    f->LineState |= lsRepaint;
    return 1;
  }

  // Join in buffers sized by the real text: a logical line may be far longer than a segment.
  std::string& text = joinBuffer_;
  text.clear();
  text.reserve(total);
  std::string style;
  if (allStyled) style.reserve(total);
  TLineNode* s = f;
  for (int i = 0; i < parts; ++i, s = s->Next) {
    text.append(s->Text(), static_cast<std::size_t>(s->Length()));
    if (allStyled) style.append(reinterpret_cast<const char*>(s->StyleBytes()), static_cast<std::size_t>(s->Length()));
  }

  const auto state = static_cast<std::uint16_t>((f->LineState & ~lsHasTab) | lsRepaint);
  std::vector<TNodePtr> pieces;
  const std::size_t length = text.size();
  for (std::size_t pos = 0; pos < length;) {
    const int remaining = static_cast<int>(std::min<std::size_t>(length - pos, 0x7FFFFFFF));
    const int n = keep ? remaining : SegmentEnd(measure, wrap, text.data() + pos, remaining);
    TNodePtr piece = AllocNode(text.data() + pos, n, n);
    piece->LineState |= state;
    piece->LineFlags = pieces.empty() ? f->LineFlags : lfContinuation;
    piece->MarkBits = f->MarkBits;
    if (allStyled) std::memcpy(piece->EnsureStyleBytes(), style.data() + pos, static_cast<std::size_t>(n));
    pieces.push_back(std::move(piece));
    pos += static_cast<std::size_t>(n);
  }
  // Every piece is allocated: from here on nothing fails (the index reserves before it changes).
  TKeptValues kept = TakeKept(f);
  const std::int32_t arg1 = kept.Side.PaintArg1;
  const std::int32_t arg2 = kept.Side.PaintArg2;
  const std::uint16_t flags = f->LineFlags;
  GiveKept(pieces.front().get(), kept);
  pieces.front()->LineFlags = flags;
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    if (arg1 != -1 || arg2 != -1) SetPaintArgs(pieces[i].get(), arg1, arg2);
  }
  const int produced = static_cast<int>(pieces.size());
  ReplaceLines(line, parts, pieces);
  return produced;
}

void TTextStore::Reflow(TStoreView& view, int firstLine, int lastLine) {
  if (lineCount_ == 0) return;
  view.StoreBeforeReflow();
  if (lineCount_ == 0) return;
  const TWrapSettings wrap = view.WrapSettings();
  const TTabStops& tabs = TabsOf(view);

  int line = firstLine < 0 ? 0 : std::min(firstLine, lineCount_ - 1);
  while (line > 0 && !index_.Node(line - 1)->EndsWithCR()) --line;
  int last = lastLine < 0 ? lineCount_ - 1 : std::clamp(lastLine, line, lineCount_ - 1);
  // Through the end of the logical line that holds last.
  while (last < lineCount_ - 1 && !index_.Node(last)->EndsWithCR()) ++last;

  // The caches and counters are put right however the reflow ends: a measuring callback may raise.
  struct TFinish {
    TTextStore& store;
    TStoreView& view;
    ~TFinish() {
      store.EnsureTopCache(view);
      store.UpdateLongest();
      // A join of a long logical line is not worth keeping the room for.
      if (store.joinBuffer_.capacity() > kJoinBufferKeep) std::string().swap(store.joinBuffer_);
    }
  } finish{*this, view};

  int remainingOld = last - line + 1;  // segments of the original range still to reflow
  while (remainingOld > 0 && line < lineCount_) {
    int parts = 1;
    for (TLineNode* s = index_.Node(line); !s->EndsWithCR() && s->Next != nullptr; s = s->Next) ++parts;
    const int produced = ReflowLine(view, line, wrap, tabs);
    remainingOld -= parts;
    line += produced;
  }

  int rows = view.ViewState().VisibleRows;
  for (TLineNode* s = line < lineCount_ ? index_.Node(line) : nullptr; s != nullptr && rows > 0; s = s->Next, --rows)
    s->LineState |= lsRepaint;
}

}  // namespace quintor
