// The editor's clipboard on the desktop's: plain text goes through the text codec to Unicode text,
// RTF as its bytes under text/rtf, HTML as HTML text. While the desktop clipboard still holds what this
// object put there, the formats are read back byte for byte from what was put.
#pragma once

#include <QClipboard>
#include <QString>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clipboard.h"

class QMimeData;

namespace quintor {

class TQtClipboard : public TClipboard {
 public:
  // The clipboard of the running QGuiApplication, in the given mode.
  explicit TQtClipboard(QClipboard::Mode mode = QClipboard::Clipboard);
  TQtClipboard(QClipboard& clipboard, QClipboard::Mode mode);

  void Clear() override;
  [[nodiscard]] bool HasFormat(std::string_view format) const override;
  [[nodiscard]] std::optional<std::string> Data(std::string_view format) const override;
  void SetData(std::string_view format, std::string bytes) override;

 private:
  // True while the desktop clipboard shows the data this object put there last.
  [[nodiscard]] bool Owned() const;
  [[nodiscard]] std::optional<std::string> ForeignData(const QMimeData& data, std::string_view format) const;
  void Publish();

  QClipboard& clipboard_;
  QClipboard::Mode mode_;
  // What this object put on the clipboard, by format; valid while Owned().
  std::map<std::string, std::string, std::less<>> held_;
  // Tells this object's data from anyone else's, even when a new QMimeData reuses an old address.
  QString token_;
};

}  // namespace quintor
