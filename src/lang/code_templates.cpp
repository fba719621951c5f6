#include "lang/code_templates.h"

#include <cstdint>
#include <string_view>

#include "platform/exceptions.h"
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

}  // namespace quintor
