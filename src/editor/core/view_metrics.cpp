#include "editor/core/view_metrics.h"

#include <algorithm>

#include "lang/option_bits.h"

namespace quintor {

void TViewMetrics::MeasureFont() {
  // Measured in bold italic, the widest face a style can ask for: a font is fixed-pitch only when even
  // that face draws i as wide as W.
  const TFontMetrics& metrics = Measurer();
  TFont boldItalic = font_;
  boldItalic.Style = static_cast<std::uint8_t>(boldItalic.Style | fsBold | fsItalic);
  const TTextMetrics tm = metrics.Metrics(boldItalic);
  const int spacing = tm.ExternalLeading + 1;
  const int height = tm.Height > 0 ? tm.Height : 17;
  charWidth_ = tm.AveCharWidth > 0 ? tm.AveCharWidth : 7;
  fixedPitch_ = metrics.TextWidth(boldItalic, "i") == metrics.TextWidth(boldItalic, "W");
  charWidths_.clear();
  fixedCell_ = 8;
  if (fixedPitch_) {
    // The cell is the normal face's: re-read the average width there and take W's width as the cell of
    // every character code the painter looks up.
    const int normalWidth = metrics.Metrics(font_).AveCharWidth;
    if (normalWidth > 0) charWidth_ = normalWidth;
    const int cell = metrics.TextWidth(font_, "W");
    if (cell > 0) fixedCell_ = cell;
    charWidths_.assign(kCharWidthCount, fixedCell_);
  }
  lineHeight_ = height + spacing;
  fontMeasured_ = true;
}

int TViewMetrics::TextLeft(const TSM_Settings& settings) noexcept {
  return (settings.Has(smoShowGutter) ? settings.GutterWidth : 0) + settings.MarginWidth;
}

int TViewMetrics::FitClient(int clientWidth, int clientHeight, int textLeft) noexcept {
  if (!fontMeasured_) {
    visibleColumns_ = 80;
    return 40;
  }
  visibleColumns_ = std::max(0, (clientWidth - textLeft) / charWidth_);
  return std::max(0, clientHeight / lineHeight_);
}

TDisplayLine TViewMetrics::DisplayLineOf(const TLineNode* segment, const TSM_Settings& settings) {
  TDisplayLine line;
  if (segment != nullptr) BuildDisplayLine(line, *segment, 0, 0, 0, settings.Tabs);
  return line;
}

int TViewMetrics::PixelOfColumn(int column, const TLineNode* segment, const TSM_Settings& settings) const {
  if (column < leftColumn_) return -1;
  if (segment == nullptr) return TextLeft(settings);
  return TextLeft(settings) + ColumnOffset(DisplayLineOf(segment, settings), settings, leftColumn_, column);
}

int TViewMetrics::ColumnAtPixel(int x, const TLineNode* segment, const TSM_Settings& settings) const {
  const TCell cell = CellAt(DisplayLineOf(segment, settings), settings, leftColumn_, x - TextLeft(settings));
  return cell.Beyond || !cell.RightHalf ? cell.Column : cell.Column + 1;
}

TFont TViewMetrics::RunFont(const TSM_Settings& settings, int effect) const {
  TFont font = font_;
  font.Style = settings.GetEffect(settings.Has(smoSyntaxHighlight) ? effect : 0).FontStyle;
  return font;
}

int TViewMetrics::RunWidth(const TFont& font, std::string_view text) const {
  if (fixedPitch_) return static_cast<int>(text.size()) * charWidth_;
  const TFontMetrics& metrics = Measurer();
  return metrics.TextWidth(font, text) + metrics.Metrics(font).Overhang;
}

int TViewMetrics::ShownLength(const TDisplayLine& line) noexcept {
  const int length = line.Length();
  return length > 0 && line.Text.back() == kCR ? length - 1 : length;
}

int TViewMetrics::ColumnOffset(const TDisplayLine& line, const TSM_Settings& settings, int first, int column) const {
  const int end = std::min(column, ShownLength(line));
  if (end <= first) return 0;
  if (fixedPitch_) return (end - first) * charWidth_;
  int x = 0;
  // Whole runs up to the one holding the column; of that one, its characters before the column (the
  // overhang belongs to a run's end).
  ForEachRun(line, settings, first, ShownLength(line), [&](const TStyleRun& run) {
    const TFont font = RunFont(settings, run.Effect);
    const std::string_view text(line.Text.data() + run.From, static_cast<std::size_t>(run.Count));
    if (run.From + run.Count <= end) {
      x += RunWidth(font, text);
      return run.From + run.Count < end;
    }
    x += Measurer().TextWidth(font, text.substr(0, static_cast<std::size_t>(end - run.From)));
    return false;
  });
  return x;
}

TViewMetrics::TCell TViewMetrics::CellAt(const TDisplayLine& line, const TSM_Settings& settings, int first,
                                         int dx) const {
  const int length = ShownLength(line);
  if (dx < 0) return TCell{first, false, first >= length};
  const TCell beyond{std::max(length, first), false, true};
  if (fixedPitch_) {
    const int cell = std::max(1, charWidth_);
    const int column = first + dx / cell;
    if (column >= length) return beyond;
    return TCell{column, dx % cell >= cell / 2, false};
  }
  TCell found = beyond;
  int pos = 0;
  ForEachRun(line, settings, first, length, [&](const TStyleRun& run) {
    const TFont font = RunFont(settings, run.Effect);
    const std::string_view text(line.Text.data() + run.From, static_cast<std::size_t>(run.Count));
    const int width = RunWidth(font, text);
    if (dx >= pos + width) {
      pos += width;
      return true;
    }
    // The last character whose left edge is at or before dx: prefix widths grow with the prefix.
    const auto prefix = [&](int k) { return Measurer().TextWidth(font, text.substr(0, static_cast<std::size_t>(k))); };
    int lo = 0;
    int hi = run.Count - 1;
    while (lo < hi) {
      const int mid = (lo + hi + 1) / 2;
      if (pos + prefix(mid) <= dx) lo = mid;
      else hi = mid - 1;
    }
    const int left = pos + prefix(lo);
    // The run's last character reaches to the run's end, overhang and all.
    const int right = lo + 1 < run.Count ? pos + prefix(lo + 1) : pos + width;
    found = TCell{run.From + lo, dx - left >= (right - left) / 2, false};
    return false;
  });
  return found;
}

}  // namespace quintor
