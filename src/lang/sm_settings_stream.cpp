// The stream form of language settings, as the compiled parser stream and Assign carry it.
#include <algorithm>
#include <string>
#include <utility>

#include "lang/sm_settings.h"
#include "platform/exceptions.h"
#include "platform/stream.h"
#include "platform/stream_io.h"
#include "platform/string_table.h"

namespace quintor {

namespace {

// Every structural check of the stream form raises EReadError with this prefix.
[[noreturn]] void Damaged(const char* what) { throw EReadError(std::string("Invalid settings data: ") + what); }

// A count read from the stream: not negative, at most limit, and no more entries than the bytes left can
// hold at entrySize bytes each.
int ReadCount(TStream& stream, int limit, std::int64_t entrySize, const char* what) {
  // The bytes left limit the count, so a damaged count cannot make a loop run far past the end of
  // the stream. With 30 bytes left and entrySize 2, a count of 16 is rejected.
  const std::int32_t count = ReadInt32(stream);
  const std::int64_t left = stream.GetSize() - stream.GetPosition();
  if (count < 0 || count > limit || count > left / entrySize) Damaged(what);
  return count;
}

}  // namespace

// The form follows this object's StreamVersion, so a version of 50 or below leaves out the gutter
// font.
void TSM_Settings::SaveToStream(TStream& stream) const { WriteTo(stream, StreamVersion); }

void TSM_Settings::Assign(const TSM_Base* source) {
  // A null source and a source of another class both fail the cast. The message then names "nil"
  // or the source's class.
  const auto* other = dynamic_cast<const TSM_Settings*>(source);
  if (other == nullptr) {
    throw ECodeMemo(FormatText("Cannot assign a %s to %s",
                               {source == nullptr ? std::string("nil") : source->ClassName(), ClassName()}));
  }
  if (other == this) return;
  TMemoryStream buffer;
  // The copy always goes through the current version, so the gutter font comes along whatever
  // StreamVersion either object has. This object's own StreamVersion is left unchanged.
  other->WriteTo(buffer, kCurrentStreamVersion);
  buffer.SetPosition(0);
  // The read goes into a scratch object first, so a raise while reading leaves this object as it
  // was.
  TSM_Settings scratch;
  scratch.StreamVersion = kCurrentStreamVersion;
  scratch.ReadFrom(buffer);
  TakeFrom(scratch);
}

void TSM_Settings::WriteTo(TStream& stream, int version) const {
  WriteLongString(stream, ExampleText);
  WriteLongString(stream, LanguageName);
  WriteLongString(stream, WrapOverride);
  // The order of these values must match the reads at the top of ReadFrom.
  for (int value : {static_cast<int>(Options), MarginWidth, RightMargin, WordWrapColumn, GutterWidth, IndentStep,
                    static_cast<int>(MarginColor), static_cast<int>(GutterColor), static_cast<int>(SelTextColor),
                    static_cast<int>(SelTextBack), Tabs.TabDefault()}) {
    WriteInt32(stream, value);
  }
  // Effects, the style map and the editable styles are all written sparsely: a count, then only
  // the entries in use. Effects and map entries carry their index byte.
  const auto defined = std::count_if(effects_.begin(), effects_.end(), [](const TEffect& e) { return e.Defined != 0; });
  WriteInt32(stream, static_cast<std::int32_t>(defined));
  for (std::size_t i = 0; i < effects_.size(); ++i) {
    const TEffect& e = effects_[i];
    if (e.Defined == 0) continue;
    WriteByte(stream, static_cast<std::uint8_t>(i));
    WriteByte(stream, e.FontStyle);
    WriteInt32(stream, e.Foreground);
    WriteInt32(stream, e.Background);
    WriteFlag(stream, e.ForegroundDefault);
    WriteFlag(stream, e.BackgroundDefault);
    WriteFlag(stream, e.Hotspot);
    WriteInt32(stream, e.Defined);
  }
  const auto mapped = std::count_if(styleMap_.begin(), styleMap_.end(), [](std::uint8_t m) { return m != 0; });
  WriteInt32(stream, static_cast<std::int32_t>(mapped));
  for (std::size_t v = 0; v < styleMap_.size(); ++v) {
    if (styleMap_[v] == 0) continue;
    WriteByte(stream, static_cast<std::uint8_t>(v));
    WriteByte(stream, styleMap_[v]);
  }
  const auto used = std::count_if(editableStyles_.begin(), editableStyles_.end(), [](const TEditableStyle& e) { return !e.Name.empty(); });
  WriteInt32(stream, static_cast<std::int32_t>(used));
  // Styles are written in slot order without their slot numbers. ReadFrom puts them into slots 1,
  // 2, 3 and so on.
  for (const TEditableStyle& style : editableStyles_) {
    if (style.Name.empty()) continue;
    WriteLongString(stream, style.Name);
    WriteByte(stream, static_cast<std::uint8_t>(style.EffectIndex));
  }
  // ReadFrom reads exactly TTabStops::kMaxStops values at this point.
  for (int column : Tabs.Table()) WriteInt32(stream, column);
  WriteLongString(stream, FontName);
  WriteInt32(stream, FontSize);
  WriteByte(stream, FontCharset);
  WriteFlag(stream, MarginColorDefault);
  WriteFlag(stream, SelTextColorDefault);
  WriteFlag(stream, SelTextBackDefault);
  WriteFlag(stream, GutterColorDefault);
  WriteInt32(stream, static_cast<std::int32_t>(keyTables_.size()));
  for (const TKeyTable& table : keyTables_) {
    table.States.SaveToStream(stream);
    WriteLongString(stream, table.Terminator);
    WriteInt32(stream, table.CaseSensitive ? 1 : 0);
    WriteInt32(stream, static_cast<std::int32_t>(table.Words.size()));
    for (const auto& [word, value] : table.Words) {
      WriteLongString(stream, word);
      WriteInt32(stream, value);
    }
  }
  AutoReplace.SaveToStream(stream);
  CodeTemplates.SaveToStream(stream);
  Keys.SaveToStream(stream);
  // The gutter font is appended only after version 50, so a stream of an older version ends with
  // the key map.
  if (version > 50) {
    WriteLongString(stream, GutterFont.Name);
    WriteInt32(stream, GutterFont.Size);
    WriteByte(stream, GutterFont.Charset);
    WriteInt32(stream, GutterFont.Color);
    WriteByte(stream, GutterFont.Style);
  }
}

void TSM_Settings::LoadFromStream(TStream& stream) {
  TSM_Settings scratch;
  // The scratch object reads with this object's version, so older streams skip the gutter font,
  // which then keeps its default.
  scratch.StreamVersion = StreamVersion;
  scratch.ReadFrom(stream);
  TakeFrom(scratch);
}

void TSM_Settings::ReadFrom(TStream& stream) {
  ExampleText = ReadLongString(stream);
  LanguageName = ReadLongString(stream);
  WrapOverride = ReadLongString(stream);
  Options = ReadUInt32(stream);
  MarginWidth = ReadInt32(stream);
  RightMargin = ReadInt32(stream);
  WordWrapColumn = ReadInt32(stream);
  GutterWidth = ReadInt32(stream);
  IndentStep = ReadInt32(stream);
  MarginColor = ReadInt32(stream);
  GutterColor = ReadInt32(stream);
  SelTextColor = ReadInt32(stream);
  SelTextBack = ReadInt32(stream);
  Tabs.SetTabDefault(ReadInt32(stream));

  // 15 and the other entry sizes passed below are the minimum byte counts per entry that the
  // bytes-left check uses.
  const int effects = ReadCount(stream, 256, 15, "effect count");
  for (int i = 0; i < effects; ++i) {
    TEffect e;
    const std::uint8_t index = ReadByte(stream);
    e.FontStyle = ReadByte(stream);
    e.Foreground = ReadInt32(stream);
    e.Background = ReadInt32(stream);
    e.ForegroundDefault = ReadFlag(stream);
    e.BackgroundDefault = ReadFlag(stream);
    e.Hotspot = ReadFlag(stream);
    e.Defined = ReadInt32(stream);
    // The index is a byte, so it always lands inside the 256 effects. A repeated index overwrites
    // the earlier entry.
    effects_[index] = e;
  }
  const int mapped = ReadCount(stream, 256, 2, "style map count");
  for (int i = 0; i < mapped; ++i) {
    const std::uint8_t value = ReadByte(stream);
    styleMap_[value] = ReadByte(stream);
  }
  const int styles = ReadCount(stream, kEditableStyleSlots, 5, "editable style count");
  for (int slot = 1; slot <= styles; ++slot) {
    const std::string name = ReadLongString(stream);
    // SetEditableStyle cuts the name to 25 characters.
    SetEditableStyle(slot, name, ReadByte(stream));
  }
  std::string columns;
  for (int i = 0; i < TTabStops::kMaxStops; ++i) {
    const std::int32_t column = ReadInt32(stream);
    // Negative values mark unused stops and are skipped.
    if (column < 0) continue;
    if (column >= TTabStops::kMaxTabDefault * 64) Damaged("tab column");
    // Stored columns are 0-based, and the text is 1-based: a stored 3 becomes "4 ".
    columns += std::to_string(column + 1) + ' ';
  }
  Tabs.SetColumnsText(columns);
  FontName = ReadLongString(stream);
  FontSize = ReadInt32(stream);
  FontCharset = ReadByte(stream);
  MarginColorDefault = ReadFlag(stream);
  SelTextColorDefault = ReadFlag(stream);
  SelTextBackDefault = ReadFlag(stream);
  GutterColorDefault = ReadFlag(stream);

  // 32 + 4 + 4 + 4 bytes is the smallest entry for a keyword table.
  const int tables = ReadCount(stream, kMaxKeyTables, 32 + 4 + 4 + 4, "keyword table count");
  for (int t = 0; t < tables; ++t) {
    TStateSet states;
    states.LoadFromStream(stream);
    const std::string terminator = ReadLongString(stream);
    const bool caseSensitive = ReadInt32(stream) != 0;
    const int count = ReadCount(stream, 1 << 24, 8, "keyword count");
    std::vector<std::pair<std::string, int>> words;
    words.reserve(static_cast<std::size_t>(count));
    for (int w = 0; w < count; ++w) {
      std::string word = ReadLongString(stream);
      const std::int32_t value = ReadInt32(stream);
      // Keyword values must fit the 0..255 style map.
      if (value < 0 || value > 255) Damaged("keyword value");
      words.emplace_back(std::move(word), value);
    }
    // Going through AddKeyTable applies its checks on overlapping states and duplicate words. A
    // failure raises out of the scratch read.
    AddKeyTable(states, terminator, caseSensitive, std::move(words));
  }
  AutoReplace.LoadFromStream(stream);
  CodeTemplates.LoadFromStream(stream);
  Keys.LoadFromStream(stream);
  if (StreamVersion > 50) {
    GutterFont.Name = ReadLongString(stream);
    GutterFont.Size = ReadInt32(stream);
    GutterFont.Charset = ReadByte(stream);
    GutterFont.Color = ReadInt32(stream);
    GutterFont.Style = ReadByte(stream);
  }
}

void TSM_Settings::TakeFrom(TSM_Settings& other) {
  // The strings are swapped rather than copied, since the scratch object is thrown away
  // afterwards.
  std::swap(LanguageName, other.LanguageName);
  std::swap(ExampleText, other.ExampleText);
  std::swap(WrapOverride, other.WrapOverride);
  FontCharset = other.FontCharset;
  Options = other.Options;
  MarginWidth = other.MarginWidth;
  RightMargin = other.RightMargin;
  WordWrapColumn = other.WordWrapColumn;
  GutterWidth = other.GutterWidth;
  IndentStep = other.IndentStep;
  MarginColor = other.MarginColor;
  GutterColor = other.GutterColor;
  SelTextColor = other.SelTextColor;
  SelTextBack = other.SelTextBack;
  MarginColorDefault = other.MarginColorDefault;
  SelTextColorDefault = other.SelTextColorDefault;
  SelTextBackDefault = other.SelTextBackDefault;
  GutterColorDefault = other.GutterColorDefault;
  std::swap(FontName, other.FontName);
  FontSize = other.FontSize;
  std::swap(GutterFont, other.GutterFont);
  Tabs = other.Tabs;
  // The key map, auto-replace and templates are copied by Assign into this object's own members.
  Keys.Assign(&other.Keys);
  AutoReplace.Assign(&other.AutoReplace);
  CodeTemplates.Assign(&other.CodeTemplates);
  effects_ = other.effects_;
  styleMap_ = other.styleMap_;
  std::swap(editableStyles_, other.editableStyles_);
  // The tables are swapped, but the keywords object is only rebuilt, so pointers a scanner holds
  // to it stay valid. attached_ is never taken from the scratch object.
  std::swap(keyTables_, other.keyTables_);
  RebuildKeyTableKeywords();
  // The controls using these settings stay attached; their fonts follow the new settings.
  RefreshFonts();
}

}  // namespace quintor
