#include "editor/view/code_painter.h"

#include <algorithm>
#include <span>
#include <string>

#include "editor/core/effect_colors.h"
#include "editor/core/text_store.h"
#include "editor/view/line_draw_data.h"
#include "editor/view/line_glyphs.h"
#include "lang/option_bits.h"

namespace quintor {

namespace {

constexpr int kMaxLineNumberDigits = 7;
constexpr int kZigzagStep = 3;
constexpr int kZigzagHeight = 2;

}  // namespace

TCodePainter::TViewKey TCodePainter::CurrentKey() const {
  const TSM_Settings& settings = memo_.Settings();
  TViewKey key;
  key.TopLineOffset = memo_.TopLineOffset();
  key.LeftColumn = memo_.LeftColumn();
  key.TextLeft = memo_.TextLeft();
  key.CharWidth = memo_.CharWidth();
  key.LineHeight = memo_.LineHeight();
  key.Width = host_.ClientWidth();
  key.Height = host_.ClientHeight();
  key.Gutter = settings.GutterWidth;
  key.Margin = settings.MarginWidth;
  key.RightMargin = settings.RightMargin;
  key.Options = settings.Options;
  key.Enabled = memo_.Enabled;
  key.Focused = host_.Focused();
  key.HideSelection = memo_.HideSelection;
  key.Settings = &settings;
  return key;
}

void TCodePainter::Paint(TCanvas& canvas) {
  const int width = host_.ClientWidth();
  const int height = host_.ClientHeight();
  // A hidden control (outside design mode), one that is printing, loading or going away, or one whose
  // updates are locked shows what it showed: the paint after the change draws it.
  if (memo_.Updating() || width <= 0 || height <= 0) return;
  if ((!memo_.Visible && !memo_.DesignMode()) || memo_.Printing() || memo_.Loading() || memo_.Destroying()) return;
  if (host_.Focused() && !memo_.DesignMode()) host_.DestroyCaret();
  TPaintRequest request;
  request.Area = TRect(0, 0, width, height);
  request.Canvas = &canvas;
  PaintLines(request);
  if (memo_.ShowFocusLine()) DrawFocusLine(canvas);
  memo_.PlaceCaret();
  memo_.SyncScrollBars();
}

void TCodePainter::PaintLines(TPaintRequest& request) {
  request.PageNumber = 1;
  stats_ = TPaintStats{};
  if (request.Canvas == nullptr) return;
  TCanvas& canvas = *request.Canvas;
  TTextStore& store = memo_.Store();
  const TSM_Settings& settings = memo_.Settings();
  const TSystemPalette& palette = Palette();

  // Scrolling, resizing, a new font or options, focus (which shows or hides the selection): the lines
  // already on screen no longer match, so every visible line is drawn again.
  const TViewKey key = CurrentKey();
  if (memo_.TakeRepaintAllRequest()) repaintAll_ = true;
  if (!(key == lastKey_)) {
    repaintAll_ = true;
    lastKey_ = key;
  }

  // The top segment is found through the line index, never by walking from the start of the text.
  TLineLocation top;
  if (memo_.TopLine() < store.LineCount()) top = store.LineByIndex(memo_.TopLine());
  lineHeight_ = std::max(1, memo_.LineHeight());
  const bool everything = repaintAll_;
  if (repaintAll_) {
    // Every row the area shows, the partly visible last one included.
    const int rows = (request.Area.bottom - request.Area.top) / lineHeight_ + 2;
    store.MarkRows(memo_.TopLine(), rows, lsRepaint);
    repaintAll_ = false;
  }

  charWidth_ = std::max(1, memo_.CharWidth());
  spacing_.fill(charWidth_);
  right_ = request.Area.right;
  const int textLeft = request.Area.left + memo_.TextLeft();
  textLeft_ = textLeft;
  showAllChars_ = settings.Has(smoShowAllChars) && !request.Printing;
  if (showAllChars_) tabGlyphWidth_ = GlyphWidth(TShowCharGlyph::scgTab);
  const TEffectColors plain = ResolveEffectColors(settings, 0, palette);
  plainText_ = plain.Text;
  plainBack_ = plain.Back;
  highlightText_ = ColorToRGB(settings.SelTextColorDefault ? clHighlightText : settings.SelTextColor, palette);
  highlightBack_ = ColorToRGB(settings.SelTextBackDefault ? clHighlight : settings.SelTextBack, palette);
  const TColor marginColor = settings.MarginColorDefault ? plainBack_ : ColorToRGB(settings.MarginColor, palette);
  const bool showGutter = settings.GutterWidth > 0 && settings.Has(smoShowGutter);
  const bool showSelection = memo_.SelAnchor() != memo_.SelCaret() && (host_.Focused() || !memo_.HideSelection);
  const int first = memo_.LeftColumn();
  const bool singleLine = store.LineCount() == 1;
  const int clientWidth = request.Area.Width();

  canvas.SetClip(request.Area);
  area_ = request.Area;
  TLineNode* segment = top.Segment;
  int offset = top.Start;
  // Every segment ending in a line break above the top one starts a new text line; the index counts
  // them, so a wrapped text far down needs no walk from its start.
  int lineNumber = 1 + (segment != nullptr ? store.LineBreaksBefore(top.Line) : memo_.TopLine());
  bool firstOfLine = segment == nullptr || segment->Prev == nullptr || segment->Prev->EndsWithCR();
  int pastEnd = request.Area.bottom;
  for (y_ = request.Area.top; y_ < request.Area.bottom; y_ += lineHeight_) {
    x_ = textLeft;
    if (segment != nullptr) ++stats_.SegmentsVisited;
    const bool marked = segment == nullptr || singleLine || (segment->LineState & (lsRepaint | lsRestyle)) != 0;
    // Rows past the end are drawn every time, but they only change on screen where text stood before.
    if (marked && (segment != nullptr || everything || y_ < pastEndTop_)) stats_.NoteDrawn(y_, y_ + lineHeight_);
    if (segment == nullptr) pastEnd = std::min(pastEnd, y_);
    if (marked && showGutter) PaintGutter(canvas, segment, y_, lineNumber, firstOfLine);
    if (settings.MarginWidth > 0)
      canvas.FillRect(TRect(textLeft - settings.MarginWidth, y_, textLeft, y_ + lineHeight_), marginColor);
    if (segment == nullptr) {
      FillToRight(canvas, RunColorsDisabled(plainBack_));
      PaintGuides(canvas, y_);
      continue;
    }
    if (marked) {
      lineEndX_ = showAllChars_ && first == 0 ? x_ : -1;
      blanks_.clear();
      BuildDisplayLine(line_, *segment, memo_.SelStart(), memo_.SelEnd(), offset, settings.Tabs);
      memo_.WidenDisplayExtent(line_.Length());
      const int length = line_.Length();
      const char last = length > 0 ? line_.Text.back() : '\0';
      // The draw count: one past the last column, unless the line ends in a line break or a space.
      const int n = length + ((length > 0 && (last == kCR || last == ' ')) ? 0 : 1);
      bool handled = false;
      if (memo_.OnDrawLine) {
        TLineDrawData data;
        data.Text = line_.Text.c_str();
        data.Canvas = &canvas;
        data.Rect = TRect(textLeft, y_, textLeft + clientWidth, y_ + lineHeight_);
        data.Offset = offset;
        data.FirstColumn = first;
        data.Columns = n;
        const std::uint64_t edits = store.EditCount();
        memo_.OnDrawLine(memo_, data);
        // (A store the control let go of may be freed: compare the address before asking it anything.)
        if (&memo_.Store() != &store || store.EditCount() != edits) {
          // The handler changed the text: the segments this paint holds may be gone. Stop here and
          // draw everything again next time.
          repaintAll_ = true;
          break;
        }
        handled = data.Handled;
      }
      if (!handled) {
        DrawLineText(canvas, *segment, n, showSelection);
        DrawBlanksAndLineEnd(canvas, *segment);
        PaintGuides(canvas, y_);
        ++stats_.LinesDrawn;
      }
    }
    offset += segment->Length();
    // lsRescan stays: it is the highlighter's note that the line still has to be scanned, and a paint
    // that came first must not make it skip the line.
    segment->LineState = static_cast<std::uint16_t>(segment->LineState & ~(lsRepaint | lsRestyle));
    firstOfLine = segment->EndsWithCR();
    if (firstOfLine) ++lineNumber;
    segment = segment->Next;
  }
  canvas.SetClip(TRect());
  if (!request.Printing) pastEndTop_ = pastEnd;
  request.NextY = y_;
}

void TCodePainter::DrawLineText(TCanvas& canvas, const TLineNode& segment, int n, bool showSelection) {
  const int first = memo_.LeftColumn();
  int s = line_.SelStartColumn;
  int e = line_.SelEndColumn;
  if (showSelection && ((s <= 0 && e > 0) || (s >= 0 && s < n))) {
    const bool pastEnd = e >= n;
    s = std::max(s, 0);
    e = std::min(e, n);
    DrawRuns(canvas, segment, first, s, false);
    if (pastEnd) {
      DrawRuns(canvas, segment, s, n - 1, true);
      if (x_ < right_) FillToRight(canvas, RunColors(segment, 0, true).Back);
    } else {
      DrawRuns(canvas, segment, s, e, true);
      DrawRuns(canvas, segment, e, n - 1, false);
      if (x_ < right_) FillToRight(canvas, LineBack(segment));
    }
  } else {
    DrawRuns(canvas, segment, first, n - 1, false);
    if (x_ < right_) FillToRight(canvas, LineBack(segment));
  }
}

TFont TCodePainter::GlyphFont(TShowCharGlyph glyph) const {
  TFont font = memo_.Font();
  font.Style = 0;
  if (glyph != TShowCharGlyph::scgHardBreak) font.Name = kSymbolFace;
  return font;
}

int TCodePainter::GlyphWidth(TShowCharGlyph glyph) const {
  // A quarter of four: a single glyph's extent may be rounded.
  return std::max(1, host_.Metrics().TextWidth(GlyphFont(glyph), std::string(4, ShowCharGlyphByte(glyph))) / 4);
}

int TCodePainter::CharWidthAt(const TFont& font, int column) const {
  if (memo_.FixedPitch()) return charWidth_;
  return host_.Metrics().TextWidth(font, std::string_view(line_.Text.data() + column, 1));
}

void TCodePainter::NoteBlanks(const TFont& font, int from, int count, int left, TColor back) {
  int x = left;
  for (int c = from; c < from + count && x < right_; ++c) {
    const int width = CharWidthAt(font, c);
    const std::size_t column = static_cast<std::size_t>(c);
    if (line_.FromTab[column]) {
      // Once per TAB, over all of its columns, also those scrolled off to the left.
      const int source = line_.ColumnToChar[column];
      const int spanStart = line_.CharToColumn[static_cast<std::size_t>(source)];
      const int spanEnd = line_.CharToColumn[static_cast<std::size_t>(source) + 1];
      if (c == std::max(spanStart, from)) {
        const int spanLeft = x - (c - spanStart) * width;
        const int spanWidth = (spanEnd - spanStart) * width;
        blanks_.push_back(TBlankMark{true, spanLeft + (spanWidth - tabGlyphWidth_) / 2, 0, clNone, {}});
      }
    } else if (line_.Text[column] == ' ') {
      blanks_.push_back(TBlankMark{false, x, width, static_cast<TColor>(back ^ 0xFFFFFF), font});
    }
    x += width;
  }
}

void TCodePainter::DrawBlanksAndLineEnd(TCanvas& canvas, const TLineNode& segment) {
  if (!showAllChars_) return;
  const TRect lineRect(textLeft_, y_, right_, y_ + lineHeight_);
  for (const TBlankMark& blank : blanks_) {
    if (blank.Tab) {
      canvas.XorGlyph(blank.X, y_, lineHeight_, lineRect, TShowCharGlyph::scgTab, GlyphFont(TShowCharGlyph::scgTab));
    } else {
      // The dot sits on the baseline: lifted by a quarter line it marks the middle of the cell.
      const TRect cell(blank.X, y_, std::min(right_, blank.X + blank.Width), y_ + lineHeight_);
      canvas.TextOut(blank.X, y_ - lineHeight_ / 4, cell, blank.Font, blank.Color, clNone, ".", {});
    }
  }
  if (lineEndX_ < 0 || lineEndX_ >= right_) return;
  // A soft end only where a wrap cut the line: the text's last line has no break and goes on nowhere.
  TShowCharGlyph glyph = TShowCharGlyph::scgHardBreak;
  if (!segment.EndsWithCR()) {
    if (!memo_.Settings().Has(smoWordWrap) || segment.Next == nullptr) return;
    glyph = TShowCharGlyph::scgSoftBreak;
  }
  canvas.XorGlyph(lineEndX_, y_, lineHeight_, lineRect, glyph, GlyphFont(glyph));
}

void TCodePainter::DrawDefaultMark(TCanvas& canvas, const TRect& rect) const {
  const int clientWidth = host_.ClientWidth();
  if (rect.left < 0 || rect.left > clientWidth) return;
  const int right = std::min(rect.right, clientWidth);
  TPoint from(rect.left, rect.bottom);
  bool up = true;
  while (from.x < right) {
    // The last stroke stops at the right edge, so the zigzag never reaches past its rectangle.
    const TPoint to(std::min(from.x + kZigzagStep, right), up ? rect.bottom - kZigzagHeight : rect.bottom);
    canvas.Line(from, to, kDefaultMarkColor, false);
    from = to;
    up = !up;
  }
}

void TCodePainter::DrawFocusLine(TCanvas& canvas) {
  const int top = memo_.PointFromOffset(memo_.SelCaret()).y;
  const int height = host_.ClientHeight();
  if (top < 0 || top > height) return;
  const int right = host_.ClientWidth();
  const TColor color = ResolveEffectColors(memo_.Settings(), 0, Palette()).Back ^ 0xFFFFFFu;
  canvas.Line(TPoint(memo_.TextLeft(), top), TPoint(right, top), color, false);
  const int bottom = top + memo_.LineHeight() - 1;
  canvas.Line(TPoint(memo_.TextLeft(), bottom), TPoint(right, bottom), color, false);
  stats_.NoteDrawn(top, bottom + 1);
}

TColor TCodePainter::RunColorsDisabled(TColor back) const {
  return memo_.Enabled || memo_.DesignMode() ? back : kDisabledBack;
}

void TCodePainter::PaintGutter(TCanvas& canvas, const TLineNode* segment, int y, int lineNumber, bool firstOfLine) {
  const TSM_Settings& settings = memo_.Settings();
  const int gutter = settings.GutterWidth;
  const TColor color = ColorToRGB(settings.GutterColorDefault ? SystemColor(0) : settings.GutterColor, Palette());
  const TRect cell(0, y, gutter, y + lineHeight_);
  canvas.FillRect(cell, color);
  if (gutter > 9) canvas.Line(TPoint(gutter - 2, y), TPoint(gutter - 2, y + lineHeight_ - 1), clWhite, false);
  if (segment == nullptr) return;
  TLineGlyphs glyphs;
  glyphs.LineFlags = segment->LineFlags;
  glyphs.MarkBits = segment->MarkBits;
  glyphs.ShowWrapGlyph = settings.Has(smoShowWrapGlyph);
  // The code-break and breakpoint lists, once the control keeps them, name the breakpoint glyph here
  // (and the breakpoint line's colours in RunColors); without them no line is a breakpoint line.
  glyphs.BreakpointGlyph = 0;
  // A glyph never reaches past the gutter (a mark glyph at x = 17 is wider than a narrow gutter).
  canvas.SetClip(TRect(std::max(cell.left, area_.left), std::max(cell.top, area_.top),
                       std::min(cell.right, area_.right), std::min(cell.bottom, area_.bottom)));
  DrawLineGlyphs(canvas, y, lineHeight_, glyphs);
  canvas.SetClip(area_);
  if (!settings.Has(smoLineNumbers) || !firstOfLine) return;
  if (segment->LineFlags != 0 || segment->MarkBits != 0) return;
  std::string digits = std::to_string(lineNumber);
  if (digits.size() > kMaxLineNumberDigits) digits.erase(0, digits.size() - kMaxLineNumberDigits);
  TFont font;
  font.Name = settings.GutterFont.Name;
  font.Size = settings.GutterFont.Size;
  font.Style = settings.GutterFont.Style;
  font.Color = settings.GutterFont.Color;
  const int top = y + (lineHeight_ < 9 ? 0 : (lineHeight_ - 8) / 2);
  canvas.TextOut(2, top, cell, font, ColorToRGB(font.Color, Palette()), clNone, digits, {});
}

void TCodePainter::PaintGuides(TCanvas& canvas, int y) {
  const TSM_Settings& settings = memo_.Settings();
  const int first = memo_.LeftColumn();
  // A guide at a column left of the view, or past its last whole column, is not drawn.
  auto guide = [&](int column, bool dotted) {
    if (first >= column || column - first >= memo_.VisibleColumns()) return;
    const int x = (column - first) * charWidth_ + memo_.TextLeft();
    canvas.Line(TPoint(x, y), TPoint(x, y + lineHeight_ - 1), kGuideColor, dotted);
  };
  if (settings.Has(smoShowRMargin)) guide(settings.RightMargin, false);
  if (settings.Has(smoWordWrap) && settings.Has(smoShowWrapColumn) && settings.WordWrapColumn >= 1)
    guide(settings.WordWrapColumn, true);
}

void TCodePainter::FillToRight(TCanvas& canvas, TColor color) {
  if (x_ >= right_) return;
  canvas.FillRect(TRect(x_, y_, right_, y_ + lineHeight_), color);
  x_ = right_;
}

TCodePainter::TColors TCodePainter::RunColors(const TLineNode& segment, int effectIndex, bool selected) const {
  const TSM_Settings& settings = memo_.Settings();
  const bool highlight = settings.Has(smoSyntaxHighlight);
  const TEffectColors effect = ResolveEffectColors(settings, highlight ? effectIndex : 0, Palette());
  TColors colors{effect.Text, effect.Back};
  if (selected) {
    colors = TColors{highlightText_, highlightBack_};
  } else if (highlight && segment.HasSideData()) {
    const std::int32_t back = memo_.Store().PaintArg1(&segment);
    if (back != -1) {
      colors.Back = ColorToRGB(static_cast<TColor>(back), Palette());
      colors.Text = ColorToRGB(static_cast<TColor>(memo_.Store().PaintArg2(&segment)), Palette());
    }
  }
  colors.Back = RunColorsDisabled(colors.Back);
  return colors;
}

TColor TCodePainter::LineBack(const TLineNode& segment) const { return RunColors(segment, 0, false).Back; }

void TCodePainter::DrawRuns(TCanvas& canvas, const TLineNode& segment, int from, int to, bool selected) {
  from = std::max(from, memo_.LeftColumn());
  to = std::min(to, line_.Length());
  if (x_ >= right_) return;
  TViewMetrics::ForEachRun(line_, memo_.Settings(), from, to, [&](const TStyleRun& run) {
    DrawRun(canvas, segment, run.From, run.Count, run.Effect, selected);
    return x_ < right_;
  });
}

void TCodePainter::DrawRun(TCanvas& canvas, const TLineNode& segment, int from, int count, int effectIndex,
                           bool selected) {
  const TViewMetrics& metrics = memo_.Metrics();
  const TColors colors = RunColors(segment, effectIndex, selected);
  const TFont font = metrics.RunFont(memo_.Settings(), effectIndex);
  const int width =
      metrics.RunWidth(font, std::string_view(line_.Text.data() + from, static_cast<std::size_t>(count)));
  TRect rect(x_, y_, x_ + width, y_ + lineHeight_);
  int output = count;
  if (rect.right > right_) {
    // Only about one and a half widths of what still fits is handed on; the clip does the rest.
    rect.right = right_;
    const int k = (right_ - x_) / charWidth_;
    output = std::min(count, k == 0 ? 1 : 3 * k / 2);
  } else if (static_cast<unsigned char>(line_.Text[static_cast<std::size_t>(from + count - 1)]) < ' ') {
    --output;  // a trailing control character keeps its cell, drawn as background only
  }
  if (showAllChars_) NoteBlanks(font, from, count, x_, colors.Back);
  if (output <= 0) {
    canvas.FillRect(rect, colors.Back);
    x_ = rect.right;
    if (showAllChars_) lineEndX_ = x_;
    return;
  }
  if (!memo_.FixedPitch()) {
    canvas.TextOut(x_, y_, rect, font, colors.Text, colors.Back,
                   std::string_view(line_.Text.data() + from, static_cast<std::size_t>(output)), {});
    x_ = rect.right;
    if (showAllChars_) lineEndX_ = x_;
    return;
  }
  // The advance array covers kSpacingCount characters: longer runs go out in pieces on the same grid.
  int done = 0;
  int px = x_;
  while (done < output && px < rect.right) {
    const int piece = std::min(output - done, kSpacingCount);
    const bool last = done + piece >= output;
    TRect clip(px, rect.top, last ? rect.right : std::min(rect.right, px + piece * charWidth_), rect.bottom);
    canvas.TextOut(px, y_, clip, font, colors.Text, colors.Back,
                   std::string_view(line_.Text.data() + from + done, static_cast<std::size_t>(piece)),
                   std::span<const int>(spacing_.data(), static_cast<std::size_t>(piece)));
    done += piece;
    px = clip.right;
  }
  x_ = rect.right;
  if (showAllChars_) lineEndX_ = x_;
}

}  // namespace quintor
