/*
 * Presents the control's text as a list of lines by sending it edit-control messages. Reads come
 * from EM_GETLINE into a fixed buffer or from WM_GETTEXT. Each change turns a line index into a
 * character offset with EM_LINEINDEX, selects a range with EM_SETSEL and hands the new text to
 * EM_REPLACESEL, so every line edit goes through the control's own replace path and leaves its
 * selection moved. Whole-text loads and saves go to the control's stream and file methods.
 */
#include "editor/core/code_memo_strings.h"

#include <array>
#include <cstring>

#include "editor/core/code_memo.h"
#include "platform/messages.h"

namespace quintor {

namespace {

// Buffer size for EM_GETLINE; the characters of a longer line beyond this are not returned.
constexpr int kGetLineCapacity = 4096;

// Widened through intptr_t so that a negative value keeps its sign bits in the pointer-sized
// WPARAM.
WPARAM W(int value) noexcept { return static_cast<WPARAM>(static_cast<std::intptr_t>(value)); }
LPARAM L(int value) noexcept { return static_cast<LPARAM>(value); }
LPARAM L(const char* text) noexcept { return reinterpret_cast<LPARAM>(text); }

}  // namespace

// A pair of two different break characters counts as one break, but two equal ones are two: a, LF,
// CR, b, CR, CR, c gives a, CR LF, b, CR LF, CR LF, c.
std::string AdjustLineBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\r' && c != '\n') {
      out += c;
      continue;
    }
    out += "\r\n";
    // The other half of a CR LF or LF CR pair belongs to the same break.
    if (i + 1 < text.size() && (text[i + 1] == '\r' || text[i + 1] == '\n') && text[i + 1] != c) ++i;
  }
  return out;
}

int TCustomCodeMemoStrings::StoredLength() const {
  // The start of the line after the last is the text's length.
  const auto lines = static_cast<int>(memo_.Perform(EM_GETLINECOUNT));
  return static_cast<int>(memo_.Perform(EM_LINEINDEX, W(lines)));
}

void TCustomCodeMemoStrings::ReplaceRange(int start, int end, const std::string& text) const {
  memo_.Perform(EM_SETSEL, W(start), L(end));
  memo_.Perform(EM_REPLACESEL, 0, L(text.c_str()));
}

int TCustomCodeMemoStrings::Count() const {
  const auto lines = static_cast<int>(memo_.Perform(EM_GETLINECOUNT));
  // The control reports one line even for an empty text, so zero is returned only when that line
  // and the whole text are both empty.
  if (lines == 1 && memo_.Perform(EM_LINELENGTH, 0) == 0 && memo_.Perform(WM_GETTEXTLENGTH) == 0) return 0;
  return lines;
}

std::string TCustomCodeMemoStrings::Get(int index) const {
  std::array<char, kGetLineCapacity> buffer{};
  // EM_GETLINE reads the buffer's capacity from its first 16-bit word and returns the count of
  // characters it copied, with no terminator; a negative count gives an empty string.
  const auto capacity = static_cast<std::uint16_t>(kGetLineCapacity);
  std::memcpy(buffer.data(), &capacity, sizeof capacity);
  const auto count = static_cast<int>(memo_.Perform(EM_GETLINE, W(index), reinterpret_cast<LPARAM>(buffer.data())));
  return std::string(buffer.data(), static_cast<std::size_t>(std::max(count, 0)));
}

void TCustomCodeMemoStrings::Put(int index, const std::string& text) {
  if (index < 0 || index >= memo_.Perform(EM_GETLINECOUNT)) return;
  const auto start = static_cast<int>(memo_.Perform(EM_LINEINDEX, W(index)));
  // EM_LINELENGTH is given the line's start offset here, not its index.
  const auto length = static_cast<int>(memo_.Perform(EM_LINELENGTH, W(start)));
  ReplaceRange(start, start + length, text);
}

void TCustomCodeMemoStrings::Insert(int index, const std::string& text) {
  const int count = Count();
  if (index < 0 || index > count) return;
  if (index < count) {
    const auto start = static_cast<int>(memo_.Perform(EM_LINEINDEX, W(index)));
    ReplaceRange(start, start, text + "\r\n");
    return;
  }
  // Appending: a text that does not end with a line end gets one before the new line.
  const int end = StoredLength();
  // An empty text counts as ending with a break, so the first appended line gets nothing before
  // it.
  bool endsWithBreak = end == 0;
  if (!endsWithBreak) {
    const auto lines = static_cast<int>(memo_.Perform(EM_GETLINECOUNT));
    const auto lastStart = static_cast<int>(memo_.Perform(EM_LINEINDEX, W(lines - 1)));
    const auto lastLength = static_cast<int>(memo_.Perform(EM_LINELENGTH, W(lastStart)));
    // Characters after the last line's own length are its line end. If there are any, the new line
    // goes after them with CR LF; otherwise a CR goes before the text and nothing after it.
    endsWithBreak = lastStart + lastLength < end;
  }
  ReplaceRange(end, end, endsWithBreak ? text + "\r\n" : "\r" + text);
}

void TCustomCodeMemoStrings::Delete(int index) {
  const auto lines = static_cast<int>(memo_.Perform(EM_GETLINECOUNT));
  if (index < 0 || index >= lines) return;
  const auto start = static_cast<int>(memo_.Perform(EM_LINEINDEX, W(index)));
  // The start of the next line; for the last line the end of the text.
  const auto end = static_cast<int>(memo_.Perform(EM_LINEINDEX, W(index + 1)));
  ReplaceRange(start, end, std::string());
}

void TCustomCodeMemoStrings::Clear() { memo_.Clear(); }

std::string TCustomCodeMemoStrings::GetTextStr() const {
  const auto length = static_cast<int>(memo_.Perform(WM_GETTEXTLENGTH));
  // One more character for the terminator WM_GETTEXT writes; the string is then cut back to the
  // count it reports.
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  const auto copied = static_cast<int>(memo_.Perform(WM_GETTEXT, W(length + 1), reinterpret_cast<LPARAM>(text.data())));
  text.resize(static_cast<std::size_t>(std::max(copied, 0)));
  return text;
}

void TCustomCodeMemoStrings::SetTextStr(std::string_view text) {
  const std::string adjusted = AdjustLineBreaks(text);
  // An equal text sends neither WM_SETTEXT nor CM_TEXTCHANGED.
  if (adjusted == GetTextStr()) return;
  memo_.Perform(WM_SETTEXT, 0, L(adjusted.c_str()));
  memo_.Perform(CM_TEXTCHANGED);
}

void TCustomCodeMemoStrings::AddStrings(const TStrings& source) {
  // The source's text goes through a memory stream, rewound to its start, into the control's
  // LoadFromStream.
  TMemoryStream stream;
  const std::string text = source.GetTextStr();
  stream.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
  stream.SetPosition(0);
  memo_.LoadFromStream(stream);
}

void TCustomCodeMemoStrings::LoadFromStream(TStream& stream) { memo_.LoadFromStream(stream); }
void TCustomCodeMemoStrings::SaveToStream(TStream& stream) const { memo_.SaveToStream(&stream); }
void TCustomCodeMemoStrings::LoadFromFile(const std::string& file_name) { memo_.LoadFromFile(file_name); }
void TCustomCodeMemoStrings::SaveToFile(const std::string& file_name) const { memo_.SaveToFile(file_name); }

void TCustomCodeMemoStrings::SetUpdateState(bool updating) {
  memo_.Perform(WM_SETREDRAW, updating ? 0 : 1);
  if (updating) return;
  memo_.Perform(CM_SHOWINGCHANGED);
  memo_.Perform(WM_PAINT);
}

}  // namespace quintor
