// The clipboard as the editor sees it: whole formats of bytes by MIME type. The control puts plain text
// and Rich Text Format on it and takes plain text or HTML from it. The Qt backend maps the formats onto
// the desktop's clipboard; THeadlessClipboard keeps them in memory for tests and tools.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace quintor {

// The formats the editor exchanges: plain text, "Rich Text Format" and "HTML Format".
inline constexpr std::string_view kClipboardText = "text/plain";
inline constexpr std::string_view kClipboardRTF = "text/rtf";
inline constexpr std::string_view kClipboardHTML = "text/html";

class TClipboard {
 public:
  virtual ~TClipboard() = default;

  // Removes every format.
  virtual void Clear() = 0;
  [[nodiscard]] virtual bool HasFormat(std::string_view format) const = 0;
  // The bytes of a format, or nothing when the clipboard does not hold it.
  [[nodiscard]] virtual std::optional<std::string> Data(std::string_view format) const = 0;
  // Puts (or replaces) one format; the others stay.
  virtual void SetData(std::string_view format, std::string bytes) = 0;
};

// A clipboard in memory: what a control without a desktop copies and pastes.
class THeadlessClipboard : public TClipboard {
 public:
  void Clear() override;
  [[nodiscard]] bool HasFormat(std::string_view format) const override;
  [[nodiscard]] std::optional<std::string> Data(std::string_view format) const override;
  void SetData(std::string_view format, std::string bytes) override;

  // How often the clipboard was emptied.
  int Clears = 0;

 private:
  std::map<std::string, std::string, std::less<>> formats_;
};

// The clipboard of a process that has no desktop clipboard: one in-memory clipboard shared by every
// control whose host does not bring its own.
[[nodiscard]] TClipboard& ProcessClipboard() noexcept;

}  // namespace quintor
