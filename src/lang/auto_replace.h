// The auto-replace table of a language: macro entries whose names are replaced when an act key is
// typed after them, with the act keys written as text (";,:.=()[]\{Return}\{Tab}\{Space}").
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lang/code_templates.h"

namespace quintor {

// The act keys of a new or cleared auto-replace table.
inline constexpr std::string_view kDefaultActKeys = ";,:.=()[]\\{Return}\\{Tab}\\{Space}";

// The act-key codes (key-scan values: virtual key, 0x100 Shift, 0x200 Ctrl, 0x400 Alt) an act-key text
// names, each once, in the order first named. A character stands for the key that types it; "\n" and
// "\r" for Return, "\s" Space, "\t" Tab; "\{name}" for a key of the key-name list (letters and digits
// of name, case ignored; an unknown name adds nothing); "\" before any other character for that
// character's key when it is typed without modifiers, else for 0xFFFF, which matches no key; a "\" at
// the very end for the backslash key. Raises ECodeMemo 4257 "Bad key specifier" for a "\{" without "}".
[[nodiscard]] std::vector<std::uint16_t> ParseActKeys(std::string_view text);

class TAutoReplace : public TCodeTemplates {
 public:
  // Swallowing the trigger, indenting, the caret marker and the pop-up list are off; the act keys are
  // the default ones.
  TAutoReplace();

  // Takes text as the act keys; on ECodeMemo 4257 the previous act keys stay.
  void SetActKeys(std::string_view text);
  [[nodiscard]] const std::string& ActKeyText() const noexcept { return actKeyText_; }
  [[nodiscard]] const std::vector<std::uint16_t>& ActKeys() const noexcept { return actKeys_; }
  // True when the table is enabled (the hot-key-enabled flag), has an act-key text, and key with the
  // Shift, Ctrl and Alt of shift is one of the act keys. A key outside 1..255 never matches.
  [[nodiscard]] bool IsActKey(WORD key, TShiftState shift) const;

  // Clears the entries and puts back the default act keys.
  void Clear() override;

  // The template block, then the act-key text with a length byte. A text longer than 255 characters
  // is cut at the last whole key specifier that fits, so what is written always reads back.
  void SaveToStream(TStream& stream) const override;
  // As the template block, then the act-key text (applied as SetActKeys does). A damaged block or a
  // bad act-key text raises and leaves the table as it was.
  void LoadFromStream(TStream& stream) override;

  [[nodiscard]] std::string ClassName() const override { return "TAutoReplace"; }

 protected:
  // Only another auto-replace table: a template block has no act keys to read.
  [[nodiscard]] bool CanAssignFrom(const TSM_Base& source) const override;
  [[nodiscard]] std::unique_ptr<TSM_Base> NewInstance() const override;

 private:
  std::string actKeyText_;
  std::vector<std::uint16_t> actKeys_;
};

}  // namespace quintor
