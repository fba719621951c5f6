#include "lang/code_templates.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/exceptions.h"
#include "platform/safe_file.h"
#include "platform/shortcut_text.h"
#include "platform/stream.h"
#include "platform/stream_io.h"
#include "platform/string_table.h"

namespace quintor {

namespace {

// The fewest bytes one entry takes: two empty short strings and an empty long string.
constexpr std::int64_t kEntryMinSize = 1 + 1 + 4;

[[noreturn]] void BadStream(std::string_view what) {
  throw EReadError(FormatText("Invalid template data: %s", {what}));
}

std::int64_t Remaining(TStream& stream) {
  const std::int64_t left = stream.GetSize() - stream.GetPosition();
  return left > 0 ? left : 0;
}

bool IsLineBreak(char c) noexcept { return c == '\r' || c == '\n'; }

// Past one line break at pos (CR LF, LF CR, CR or LF); pos itself when none starts there.
std::size_t SkipLineBreak(std::string_view text, std::size_t pos) noexcept {
  if (pos >= text.size() || !IsLineBreak(text[pos])) return pos;
  const char first = text[pos++];
  if (pos < text.size() && IsLineBreak(text[pos]) && text[pos] != first) ++pos;
  return pos;
}

std::string_view Trimmed(std::string_view text) noexcept {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

struct TFileEntry {
  std::string_view Name;
  std::string_view Description;
  std::string_view Text;  // with its own line breaks; the table normalises them
};

std::vector<TFileEntry> ParseTemplateFile(std::string_view file) {
  std::vector<TFileEntry> entries;
  std::size_t pos = file.find('[');
  while (pos != std::string_view::npos) {
    TFileEntry entry;
    const std::size_t nameStart = pos + 1;
    pos = file.find_first_of("\r\n]|", nameStart);
    if (pos == std::string_view::npos) pos = file.size();
    entry.Name = Trimmed(file.substr(nameStart, pos - nameStart));
    if (pos < file.size() && file[pos] == '|') {
      const std::size_t descriptionStart = pos + 1;
      pos = file.find_first_of("\r\n]", descriptionStart);
      if (pos == std::string_view::npos) pos = file.size();
      entry.Description = Trimmed(file.substr(descriptionStart, pos - descriptionStart));
    }
    if (pos < file.size() && file[pos] == ']') ++pos;
    pos = SkipLineBreak(file, pos);
    // The text runs to the next line that starts with "[", the line right after the header included.
    const std::size_t textStart = pos;
    std::size_t textEnd = file.size();
    std::size_t next = std::string_view::npos;
    for (std::size_t line = textStart; line < file.size();) {
      if (file[line] == '[') {
        next = line;
        textEnd = line;
        break;
      }
      const std::size_t end = file.find_first_of("\r\n", line);
      if (end == std::string_view::npos) break;
      line = SkipLineBreak(file, end);
    }
    // The line break that ends the last line is no part of the text.
    std::string_view text = file.substr(textStart, textEnd - textStart);
    if (!text.empty() && IsLineBreak(text.back())) {
      const char last = text.back();
      text.remove_suffix(1);
      if (!text.empty() && IsLineBreak(text.back()) && text.back() != last) text.remove_suffix(1);
    }
    entry.Text = text;
    entries.push_back(entry);
    pos = next;
  }
  return entries;
}

}  // namespace

std::unique_ptr<TSM_Base> TCodeTemplates::NewInstance() const { return std::make_unique<TCodeTemplates>(); }

bool TCodeTemplates::CanAssignFrom(const TSM_Base& source) const {
  return dynamic_cast<const TCodeTemplates*>(&source) != nullptr;
}

void TCodeTemplates::AssignTemplates(const TSM_Base* source) {
  if (source == nullptr || !CanAssignFrom(*source)) {
    throw ECodeMemo(FormatText("Cannot assign %s to %s",
                               {source == nullptr ? std::string("nil") : source->ClassName(), ClassName()}));
  }
  TSM_Base::Assign(source);
}

TCodeTemplates::TBlock TCodeTemplates::ReadBlock(TStream& stream) {
  TBlock block;
  const std::int32_t count = ReadInt32(stream);
  if (count < 0 || count > Remaining(stream) / kEntryMinSize) BadStream("impossible entry count");
  for (std::int32_t i = 0; i < count; ++i) {
    TBlock::TRecord record;
    record.Name = ReadShortString(stream);
    record.Description = ReadShortString(stream);
    record.Text = ReadLongString(stream);
    block.Entries.push_back(std::move(record));
  }
  block.HotKey = TextToShortCut(ReadLongString(stream));
  block.HotKeyEnabled = ReadInt32(stream) != 0;
  return block;
}

void TCodeTemplates::WriteBlock(TStream& stream) const {
  WriteInt32(stream, static_cast<std::int32_t>(Entries().size()));
  for (const auto& [name, entry] : Entries()) {
    WriteShortString(stream, entry.Name);
    WriteShortString(stream, entry.Description);
    WriteLongString(stream, entry.Text);
  }
  WriteLongString(stream, ShortCutToText(HotKey()));
  WriteInt32(stream, HotKeyEnabled() ? 1 : 0);
}

void TCodeTemplates::ApplyBlock(const TBlock& block) {
  ClearMacros();
  for (const TBlock::TRecord& record : block.Entries) AddMacro(record.Name, record.Description, false, record.Text);
  SetHotKey(block.HotKey);
  SetHotKeyEnabled(block.HotKeyEnabled);
}

void TCodeTemplates::SaveToStream(TStream& stream) const { WriteBlock(stream); }

void TCodeTemplates::LoadFromStream(TStream& stream) { ApplyBlock(ReadBlock(stream)); }

void TCodeTemplates::LoadTemplateFile(const std::string& fileName) {
  struct stat info {};
  if (::stat(fileName.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
    throw EFOpenError(FormatText("Cannot open file \"%s\" for reading", {fileName}));
  }
  // The whole file is read before the table changes, so that a failed read leaves it as it was.
  TMemoryStream content;
  content.LoadFromFile(fileName);
  const std::string_view file(static_cast<const char*>(content.Memory()), static_cast<std::size_t>(content.GetSize()));
  const std::vector<TFileEntry> entries = ParseTemplateFile(file);
  ClearMacros();
  for (const TFileEntry& entry : entries) AddMacro(entry.Name, entry.Description, false, entry.Text);
}

void TCodeTemplates::SaveTemplateFile(const std::string& fileName) const {
  // A table that was cleared and never filled again is not the user's list: the file keeps its own.
  if (!HasEntryList()) return;
  std::string file;
  for (const auto& [name, entry] : Entries()) {
    file += "[" + entry.Name + " | " + entry.Description + "]\r\n";
    // The stored text has single CRs for line breaks; an empty text has no lines at all.
    for (std::size_t start = 0; !entry.Text.empty() && start <= entry.Text.size();) {
      std::size_t end = entry.Text.find('\r', start);
      if (end == std::string::npos) end = entry.Text.size();
      file.append(entry.Text, start, end - start);
      file += "\r\n";
      start = end + 1;
    }
  }
  TSafeFileStream out(fileName);
  out.WriteBuffer(file.data(), static_cast<std::int64_t>(file.size()));
  out.Commit();
}

}  // namespace quintor
