// The control's text as a list of lines (its Lines property). It holds nothing but its control and
// works only through the control's window messages, so a control that answers them differently is
// seen differently here too. One line is one segment: with word wrap on, a display line.
#pragma once

#include <string>
#include <string_view>

#include "platform/strings.h"

namespace quintor {

class TCustomCodeMemo;

class TCustomCodeMemoStrings : public TStrings {
 public:
  explicit TCustomCodeMemoStrings(TCustomCodeMemo& memo) noexcept : memo_(memo) {}

  // Lines of the text; an empty text has none.
  [[nodiscard]] int Count() const override;
  // The line's characters without its line end, at most 4096 of them; empty past the end.
  [[nodiscard]] std::string Get(int index) const override;
  // Replaces the line's characters (its line end stays); nothing past the end.
  void Put(int index, const std::string& text) override;
  // Before an existing line, or as a new last line at index Count; nothing for other indexes.
  void Insert(int index, const std::string& text) override;
  // Removes the line with its line end; nothing past the end.
  void Delete(int index) override;
  // Empties the text and its undo log.
  void Clear() override;

  // The whole text (its line ends as the control hands them out).
  [[nodiscard]] std::string GetTextStr() const override;
  // Line breaks become CR LF; a text equal to the present one changes nothing.
  void SetTextStr(std::string_view text) override;

  // Replaces the whole text with the lines of source.
  void AddStrings(const TStrings& source) override;

  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) const override;
  void LoadFromFile(const std::string& file_name) override;
  void SaveToFile(const std::string& file_name) const override;

 protected:
  // Redraw off while updating; back on, the control is shown and painted again.
  void SetUpdateState(bool updating) override;

 private:
  // Stored characters in the text (every line end one character).
  [[nodiscard]] int StoredLength() const;
  void ReplaceRange(int start, int end, const std::string& text) const;

  TCustomCodeMemo& memo_;
};

class TCodeMemoStrings : public TCustomCodeMemoStrings {
 public:
  using TCustomCodeMemoStrings::TCustomCodeMemoStrings;
};

// Every line break of text (CR LF, LF CR, a lone CR or LF) as CR LF.
[[nodiscard]] std::string AdjustLineBreaks(std::string_view text);

}  // namespace quintor
