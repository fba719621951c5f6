// Reflow: a logical line's segments are joined and split again, at word boundaries within the wrap
// width when word wrap is on, and in any case so that no segment holds more than 2047 characters.
// Measuring here is in character columns (a fixed pitch); TABs take their tab-stop width.
#include <algorithm>
#include <cstring>

#include "editor/core/text_store.h"

namespace quintor {

namespace {

inline bool IsDelimiter(char c) noexcept {
  const auto u = static_cast<unsigned char>(c);
  return u <= 32 || u == 160;
}

// How many characters from text fit below the wrap width; at least one.
int FitCount(const char* text, int remaining, int width, const TTabStops& tabs) noexcept {
  int x = 0;
  int n = 0;
  while (n < remaining) {
    const int w = text[n] == kTAB ? tabs.NextTabStop(x) - x : 1;
    if (text[n] == kTAB ? x + w > width : x + w >= width) break;
    x += w;
    ++n;
  }
  return std::max(n, 1);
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
  if (keep && parts == 1) {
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

  const int width = std::clamp(wrap.WidthColumns, 1, kMaxSegmentLength + 1);
  const std::uint32_t state = (f->LineState & ~lsHasTab) | lsRepaint;
  std::vector<TNodePtr> pieces;
  const std::size_t length = text.size();
  for (std::size_t pos = 0; pos < length;) {
    const int remaining = static_cast<int>(std::min<std::size_t>(length - pos, 0x7FFFFFFF));
    int n;
    if (keep) {
      n = remaining;
    } else {
      n = FitCount(text.data() + pos, std::min(remaining, kMaxSegmentLength + 1), width, tabs);
      if (n < remaining) n = WordBreakLeft(text.data() + pos, n, remaining);
      n = std::clamp(n, 1, std::min(remaining, kMaxSegmentLength));
    }
    TNodePtr piece = AllocNode(text.data() + pos, n, n);
    piece->LineState |= state;
    piece->LineFlags = pieces.empty() ? f->LineFlags : lfContinuation;
    piece->MarkBits = f->MarkBits;
    if (allStyled) std::memcpy(piece->EnsureStyleBytes(), style.data() + pos, static_cast<std::size_t>(n));
    pieces.push_back(std::move(piece));
    pos += static_cast<std::size_t>(n);
  }

  TKeptValues kept = TakeKept(f);
  const std::int32_t arg1 = kept.Side.PaintArg1;
  const std::int32_t arg2 = kept.Side.PaintArg2;
  GiveKept(pieces.front().get(), kept);
  pieces.front()->LineFlags = f->LineFlags;
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    if (arg1 != -1 || arg2 != -1) SetPaintArgs(pieces[i].get(), arg1, arg2);
  }
  const int produced = static_cast<int>(pieces.size());
  (void)view;
  ReplaceLines(line, parts, pieces);
  return produced;
}

void TTextStore::Reflow(TStoreView& view, int firstLine, int lastLine) {
  if (lineCount_ == 0) return;
  view.StoreBeforeReflow();
  const TWrapSettings wrap = view.WrapSettings();
  const TTabStops& tabs = TabsOf(view);

  int line = firstLine < 0 ? 0 : std::min(firstLine, lineCount_ - 1);
  while (line > 0 && !index_.Node(line - 1)->EndsWithCR()) --line;
  int last = lastLine < 0 ? lineCount_ - 1 : std::clamp(lastLine, line, lineCount_ - 1);
  // Through the end of the logical line that holds last.
  while (last < lineCount_ - 1 && !index_.Node(last)->EndsWithCR()) ++last;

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

  EnsureTopCache(view);
  UpdateLongest();
}

}  // namespace quintor
