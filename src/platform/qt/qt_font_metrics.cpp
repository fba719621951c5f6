/*
 * Turns editor fonts into Qt fonts and measures them. QtFontOf puts a metric-compatible face ahead
 * of a few known desktop names, applies size and style bits, and turns kerning off. EntryOf keeps
 * a program-wide cache of at most kCachedFonts entries, each holding QFontMetrics and a
 * whole-pixel advance for every one of the 256 byte values. CharWidths, Metrics and TextWidth all
 * read from that cache, so a run's width is always the sum of its bytes' table entries.
 */
#include "platform/qt/qt_font_metrics.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <string>

#include "platform/text_codec.h"

namespace quintor {

namespace {

struct TSubstitute {
  const char* Name;
  const char* Face;
  QFont::StyleHint Hint;
};

// Metric-compatible faces; fontconfig knows the same pairs, the explicit list keeps the choice when it
// does not.
constexpr TSubstitute kSubstitutes[] = {
    {"Courier New", "Liberation Mono", QFont::Monospace},
    {"MS Sans Serif", "Liberation Sans", QFont::SansSerif},
};

}  // namespace

QFont QtFontOf(const TFont& font) {
  QFont result;
  const QString name = QString::fromStdString(font.Name);
  // Names match case-insensitively; the requested name stays second in the family list as a
  // fallback face.
  const auto it = std::find_if(std::begin(kSubstitutes), std::end(kSubstitutes), [&](const TSubstitute& s) {
    return name.compare(QLatin1String(s.Name), Qt::CaseInsensitive) == 0;
  });
  if (it != std::end(kSubstitutes)) {
    result.setFamilies(QStringList{QString::fromLatin1(it->Face), name});
    result.setStyleHint(it->Hint);
    if (it->Hint == QFont::Monospace) result.setFixedPitch(true);
  } else {
    result.setFamilies(QStringList{name});
  }
  // Sizes below one point are raised to one.
  result.setPointSize(std::max(1, font.Size));
  result.setBold((font.Style & fsBold) != 0);
  result.setItalic((font.Style & fsItalic) != 0);
  result.setUnderline((font.Style & fsUnderline) != 0);
  result.setStrikeOut((font.Style & fsStrikeOut) != 0);
  // Kerning would make a run narrower than the sum of its characters, which the column grid assumes.
  result.setKerning(false);
  return result;
}

QString QtStringOfBytes(std::string_view bytes) {
  const std::u16string text = BytesToUnicode(bytes);
  // QChar and char16_t are both one UTF-16 code unit, so the buffer is reinterpreted directly.
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

const TQtFontMetrics::TEntry& TQtFontMetrics::EntryOf(const TFont& font) {
  static std::vector<TEntry> cache;
  // Font metrics must not outlive the application that made them.
  static const bool cleared = (qAddPostRoutine([] { cache.clear(); }), true);
  (void)cleared;
  const auto it = std::find_if(cache.begin(), cache.end(), [&](const TEntry& e) {
    // The colour does not change the shapes.
    return e.Font.Name == font.Name && e.Font.Size == font.Size && e.Font.Style == font.Style;
  });
  if (it != cache.end()) return *it;
  // A full cache drops the oldest-inserted entry, not the least recently used; erasing or
  // push_back can move entries, so references returned earlier die on any miss.
  if (cache.size() >= kCachedFonts) cache.erase(cache.begin());
  QFontMetrics metrics(QtFontOf(font));
  TCharWidths widths{};
  for (int b = 0; b < 256; ++b) {
    // Each byte is decoded to its Unicode character and measured alone; horizontalAdvance gives
    // whole pixels.
    widths[static_cast<std::size_t>(b)] = metrics.horizontalAdvance(QChar(ByteToUnicode(static_cast<unsigned char>(b))));
  }
  cache.push_back(TEntry{font, metrics, widths});
  return cache.back();
}

const TQtFontMetrics::TCharWidths& TQtFontMetrics::CharWidths(const TFont& font) const { return EntryOf(font).Widths; }

TTextMetrics TQtFontMetrics::Metrics(const TFont& font) const {
  const QFontMetrics& m = EntryOf(font).Metrics;
  TTextMetrics result;
  // Height leaves the leading out; it is reported separately and never below zero.
  result.Height = m.ascent() + m.descent();
  result.AveCharWidth = m.averageCharWidth();
  result.ExternalLeading = std::max(0, m.leading());
  result.Overhang = 0;
  return result;
}

int TQtFontMetrics::TextWidth(const TFont& font, std::string_view text) const {
  const TCharWidths& widths = CharWidths(font);
  int width = 0;
  // The unsigned char cast makes bytes above 127 index 128 to 255 instead of going negative.
  for (const char c : text) width += widths[static_cast<unsigned char>(c)];
  return width;
}

}  // namespace quintor
