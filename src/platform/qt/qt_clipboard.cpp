/*
 * Mirrors the editor's clipboard formats onto the desktop clipboard. SetData records bytes per
 * format in held_, and Publish rebuilds one QMimeData from every held format, stamping it with a
 * fresh random token under a private format. Owned compares that token with what the clipboard
 * currently shows. While they match, HasFormat and Data answer from held_ byte for byte. Otherwise
 * they read the foreign QMimeData through ForeignData, which takes text and HTML as Qt's decoded
 * text and RTF under either of two MIME names.
 */
#include "platform/qt/qt_clipboard.h"

#include <QGuiApplication>
#include <QMimeData>
#include <QUuid>
#include <cstddef>
#include <memory>

#include "platform/text_codec.h"

namespace quintor {
namespace {

// A private format that marks data put there by a TQtClipboard, with that object's current token.
constexpr auto kOwnerFormat = "application/x-quintor-clipboard-owner";

// Decodes code-page bytes through the text codec into Unicode.
QString ToQString(std::string_view bytes) {
  const std::u16string text = BytesToUnicode(bytes);
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// Encodes the QString's UTF-16 code units back into code-page bytes; size() counts those same
// units.
std::string ToBytes(const QString& text) {
  return UnicodeToBytes(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                            static_cast<std::size_t>(text.size())));
}

QByteArray ToByteArray(std::string_view bytes) {
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

}  // namespace

TQtClipboard::TQtClipboard(QClipboard::Mode mode) : TQtClipboard(*QGuiApplication::clipboard(), mode) {}

TQtClipboard::TQtClipboard(QClipboard& clipboard, QClipboard::Mode mode) : clipboard_(clipboard), mode_(mode) {}

bool TQtClipboard::Owned() const {
  // An empty token means nothing has been published since construction or Clear, so nothing counts
  // as owned even if some data carries the owner format.
  if (token_.isEmpty()) return false;
  const QMimeData* data = clipboard_.mimeData(mode_);
  return data != nullptr && data->hasFormat(kOwnerFormat) && data->data(kOwnerFormat) == token_.toUtf8();
}

void TQtClipboard::Clear() {
  held_.clear();
  token_.clear();
  clipboard_.clear(mode_);
}

bool TQtClipboard::HasFormat(std::string_view format) const {
  // The transparent comparator lets the string_view be looked up without building a std::string.
  if (Owned()) return held_.find(format) != held_.end();
  const QMimeData* data = clipboard_.mimeData(mode_);
  if (data == nullptr) return false;
  if (format == kClipboardText) return data->hasText();
  if (format == kClipboardHTML) return data->hasHtml();
  // RTF is accepted under either of the two MIME names programs use for it.
  if (format == kClipboardRTF) return data->hasFormat("text/rtf") || data->hasFormat("application/rtf");
  return data->hasFormat(QString::fromUtf8(format.data(), static_cast<qsizetype>(format.size())));
}

std::optional<std::string> TQtClipboard::Data(std::string_view format) const {
  if (Owned()) {
    const auto it = held_.find(format);
    if (it == held_.end()) return std::nullopt;
    return it->second;
  }
  const QMimeData* data = clipboard_.mimeData(mode_);
  if (data == nullptr) return std::nullopt;
  return ForeignData(*data, format);
}

std::optional<std::string> TQtClipboard::ForeignData(const QMimeData& data, std::string_view format) const {
  if (format == kClipboardText) {
    if (!data.hasText()) return std::nullopt;
    return ToBytes(data.text());
  }
  if (format == kClipboardHTML) {
    if (!data.hasHtml()) return std::nullopt;
    return ToBytes(data.html());
  }
  QString mime = QString::fromUtf8(format.data(), static_cast<qsizetype>(format.size()));
  // If the asked-for MIME name is absent but application/rtf is offered, those bytes are returned
  // instead.
  if (format == kClipboardRTF && !data.hasFormat(mime) && data.hasFormat("application/rtf")) mime = "application/rtf";
  if (!data.hasFormat(mime)) return std::nullopt;
  const QByteArray bytes = data.data(mime);
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void TQtClipboard::SetData(std::string_view format, std::string bytes) {
  // Formats held from an earlier copy that someone else's copy has since replaced are not ours to
  // offer again.
  if (!Owned()) held_.clear();
  // Replaces an earlier copy of the same format and keeps the other held formats.
  held_.insert_or_assign(std::string(format), std::move(bytes));
  // Each call republishes every held format, so copying several formats sets the clipboard once
  // per format, each time with a new token.
  Publish();
}

void TQtClipboard::Publish() {
  auto data = std::make_unique<QMimeData>();
  for (const auto& [format, bytes] : held_) {
    if (format == kClipboardText) {
      data->setText(ToQString(bytes));
    } else if (format == kClipboardHTML) {
      // Other programs read text/html as Unicode text; raw code-page bytes would garble every accented
      // letter, so the HTML is offered decoded.
      data->setHtml(ToQString(bytes));
    } else {
      data->setData(QString::fromStdString(format), ToByteArray(bytes));
    }
  }
  // A new token on every publish, so data stamped with an earlier token no longer counts as owned.
  token_ = QUuid::createUuid().toString();
  data->setData(kOwnerFormat, token_.toUtf8());
  // The clipboard takes ownership of the data.
  clipboard_.setMimeData(data.release(), mode_);
}

}  // namespace quintor
