// The settings string: a compact text form of a language's options, geometry, colours, fonts, tabs and
// effects, as the registry keeps a user's changes ("Tolvix6:OPT#8#67099632#GWD#2#34#...#END#").
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "lang/option_bits.h"
#include "lang/sm_settings.h"
#include "platform/ascii.h"
#include "platform/exceptions.h"
#include "platform/string_table.h"

namespace quintor {

namespace {

constexpr int kInvalidStyleString = 4133;
constexpr std::string_view kPrefix = "Tolvix";
constexpr std::string_view kCurrentHeader = "Tolvix6:";
constexpr int kMaxEffectsWritten = 255;

// Every parse failure, whatever its cause, raises the one exception built from
// kInvalidStyleString.
[[noreturn]] void Invalid() { throw ECodeMemo::FromRes(kInvalidStyleString); }

// Writes one field as tag#length#value, with the length counted in bytes so a value may itself
// hold '#'; e.g. tag OPT with value 67099632 gives OPT#8#67099632.
void Append(std::string& out, std::string_view tag, std::string_view value) {
  out += tag;
  out += '#';
  out += std::to_string(value.size());
  out += '#';
  out += value;
}

std::string Flag(bool on) { return on ? "1" : "0"; }

// A reader over the string with the number and field rules both layouts share.
class TReader {
 public:
  // at is the offset of the next character to read; the methods only ever move it forward.
  explicit TReader(std::string_view text, std::size_t at) : text_(text), at_(at) {}

  [[nodiscard]] bool AtEnd() const noexcept { return at_ >= text_.size(); }
  // Gives NUL past the end, so callers can test a character without checking AtEnd first.
  [[nodiscard]] char Peek() const noexcept { return AtEnd() ? '\0' : text_[at_]; }
  bool Skip(char c) noexcept {
    if (Peek() != c) return false;
    ++at_;
    return true;
  }
  void Expect(char c) {
    if (!Skip(c)) Invalid();
  }
  // A decimal integer with an optional minus sign (system colours are negative); 32-bit.
  std::int64_t Number() {
    const std::size_t from = at_;
    if (Peek() == '-') ++at_;
    while (IsAsciiDigit(Peek())) ++at_;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text_.data() + from, text_.data() + at_, value);
    if (error != std::errc() || end != text_.data() + at_ || value < INT32_MIN || value > UINT32_MAX) Invalid();
    return value;
  }
  // A number field ended by a comma; an empty field gives fallback.
  std::int64_t Field(std::int64_t fallback) {
    // A comma straight away means the field is empty; e.g. ",5," gives fallback and leaves "5,"
    // for the next Field.
    if (Skip(',')) return fallback;
    const std::int64_t value = Number();
    Expect(',');
    return value;
  }
  std::string_view Take(std::int64_t count) {
    // Compares count with what remains, not at_ + count, so a huge count cannot wrap around; a
    // negative count throws.
    if (count < 0 || static_cast<std::uint64_t>(count) > text_.size() - at_) Invalid();
    const std::string_view taken = text_.substr(at_, static_cast<std::size_t>(count));
    at_ += static_cast<std::size_t>(count);
    return taken;
  }
  // A text field: its length, a comma, that many characters, a comma.
  std::string_view TextField() {
    const std::int64_t length = Number();
    Expect(',');
    const std::string_view value = Take(length);
    Expect(',');
    return value;
  }
  std::string_view Tag() {
    const std::size_t from = at_;
    while (IsAsciiAlnum(Peek())) ++at_;
    // Consumes the whole run of letters and digits but returns at most its first four characters.
    return text_.substr(from, std::min<std::size_t>(at_ - from, 4));
  }

 private:
  std::string_view text_;
  std::size_t at_;
};

// Keeps the low 32 bits as a signed int: 4294967295 becomes -1 and -5 stays -5, so any value
// Number accepts fits without overflow.
int ToInt(std::int64_t value) { return static_cast<int>(static_cast<std::int32_t>(static_cast<std::uint32_t>(value))); }

}  // namespace

std::string TSM_Settings::GetSettingsString() const {
  // The fields go out in a fixed order, but the reader matches them by tag, not by position.
  std::string out(kCurrentHeader);
  Append(out, "OPT", std::to_string(Options));
  Append(out, "GWD", std::to_string(GutterWidth));
  Append(out, "GCL", std::to_string(GutterColor));
  Append(out, "WRC", std::to_string(WordWrapColumn));
  Append(out, "IDS", std::to_string(IndentStep));
  Append(out, "WRO", WrapOverride);
  Append(out, "FON", FontName);
  Append(out, "FOS", std::to_string(FontSize));
  Append(out, "STC", std::to_string(SelTextColor));
  Append(out, "STB", std::to_string(SelTextBack));
  Append(out, "TBC", Tabs.ColumnsText());
  Append(out, "TBD", std::to_string(Tabs.TabDefault()));
  std::string effects;
  int count = 0;
  // i is the effect's slot, written so the reader can store it at the same index; undefined slots
  // are skipped and are not counted.
  for (std::size_t i = 0; i < effects_.size() && count < kMaxEffectsWritten; ++i) {
    const TEffect& e = effects_[i];
    if (e.Defined == 0) continue;
    ++count;
    effects += std::to_string(i) + ',' + std::to_string(e.Foreground) + ',' + std::to_string(e.Background) + ',';
    if (e.BackgroundDefault) effects += 'X';
    if (e.ForegroundDefault) effects += 'Y';
    if ((e.FontStyle & fsBold) != 0) effects += 'B';
    if ((e.FontStyle & fsItalic) != 0) effects += 'I';
    if ((e.FontStyle & fsUnderline) != 0) effects += 'U';
    effects += ';';
  }
  // With no effects the value is just "0"; otherwise a comma follows the count, as ReadEffects
  // expects.
  Append(out, "EFF", std::to_string(count) + (count > 0 ? "," : "") + effects);
  Append(out, "GDF", Flag(GutterColorDefault));
  Append(out, "MDF", Flag(MarginColorDefault));
  Append(out, "SDF", Flag(SelTextColorDefault));
  Append(out, "BDF", Flag(SelTextBackDefault));
  Append(out, "FOC", std::to_string(FontCharset));
  Append(out, "RMG", std::to_string(RightMargin));
  Append(out, "LNN", GutterFont.Name);
  Append(out, "LNS", std::to_string(GutterFont.Size));
  Append(out, "LNC", std::to_string(GutterFont.Color));
  Append(out, "LNT", std::to_string(GutterFont.Charset));
  std::string styles;
  // The gutter font uses its own letter order, I, B, U, S, and adds strike-out.
  if ((GutterFont.Style & fsItalic) != 0) styles += 'I';
  if ((GutterFont.Style & fsBold) != 0) styles += 'B';
  if ((GutterFont.Style & fsUnderline) != 0) styles += 'U';
  if ((GutterFont.Style & fsStrikeOut) != 0) styles += 'S';
  Append(out, "LNE", styles);
  out += "#END#";
  return out;
}

void TSM_Settings::SetSettingsString(std::string_view text) {
  // A copy takes the string's fields; only a string read to its end replaces these settings.
  TSM_Settings scratch;
  // Parsing starts from a copy, so fields the string leaves out keep this object's current values.
  scratch.Assign(this);
  scratch.ReadSettingsString(text);
  TakeFrom(scratch);
  // Reached only when ReadSettingsString returned; a throw leaves this object unchanged and the
  // callback not called.
  if (OnSettingsString) OnSettingsString();
}

namespace {

// count, then per effect "index,foreground,background,LETTERS;".
void ReadEffects(TReader& in, TSM_Settings& settings) {
  const std::int64_t count = in.Number();
  if (count < 0 || count > 256) Invalid();
  // The comma after the count is present only when effects follow.
  if (count > 0) in.Expect(',');
  for (std::int64_t i = 0; i < count; ++i) {
    const std::int64_t index = in.Number();
    if (index < 0 || index >= 256) Invalid();
    in.Expect(',');
    // Starts from the slot's current effect. The colours, styles and both default flags are then
    // overwritten, so only its other members carry over.
    TEffect e = settings.GetEffect(static_cast<int>(index));
    e.Foreground = ToInt(in.Number());
    in.Expect(',');
    e.Background = ToInt(in.Number());
    in.Expect(',');
    e.FontStyle = 0;
    e.ForegroundDefault = e.BackgroundDefault = false;
    e.Defined = 1;
    for (;;) {
      // An effect that runs out of text before its ';' makes the whole string invalid.
      if (in.AtEnd()) Invalid();
      // Letters are compared in lower case and unknown ones are skipped; e.g. "bXq;" sets bold and
      // the default background.
      const char c = AsciiLower(in.Peek());
      in.Skip(in.Peek());
      if (c == ';') break;
      if (c == 'b') e.FontStyle |= fsBold;
      else if (c == 'i') e.FontStyle |= fsItalic;
      else if (c == 'u') e.FontStyle |= fsUnderline;
      else if (c == 'x') e.BackgroundDefault = true;
      else if (c == 'y') e.ForegroundDefault = true;
    }
    settings.SetEffect(static_cast<int>(index), e);
  }
}

// The value must be a single number and nothing else: "34" gives 34, while "34 " or an empty value
// throws.
std::int64_t NumberOf(std::string_view value) {
  TReader in(value, 0);
  const std::int64_t number = in.Number();
  if (!in.AtEnd()) Invalid();
  return number;
}

}  // namespace

void TSM_Settings::ReadSettingsString(std::string_view text) {
  // Needs the prefix plus at least one more character, the layout digit.
  if (text.substr(0, kPrefix.size()) != kPrefix || text.size() <= kPrefix.size()) Invalid();
  const char layout = text[kPrefix.size()];
  if (layout < '1' || layout > '9') Invalid();
  // Reading starts at offset 8, just past a header the size of kCurrentHeader such as "Tolvix6:";
  // a shorter text starts at its end.
  TReader in(text, std::min<std::size_t>(text.size(), 8));

  // Layouts 5 to 9 are tagged. This loop leaves only by return or throw, so the comma form below
  // is read only for layouts 1 to 4.
  if (layout >= '5') {
    for (;;) {
      const std::string_view tag = in.Tag();
      // A missing tag, or one not followed by '#', ends the read and keeps every field already
      // set.
      if (tag.empty() || !in.Skip('#')) return;
      const std::int64_t length = in.Number();
      in.Expect('#');
      // Take bounds the value by its declared length, so the next tag starts right after it.
      const std::string_view value = in.Take(length);
      // Tags may come in any order or repeat; a later one overwrites an earlier one.
      if (tag == "OPT") Options = static_cast<std::uint32_t>(NumberOf(value));
      else if (tag == "GWD") GutterWidth = ToInt(NumberOf(value));
      else if (tag == "GCL") GutterColor = ToInt(NumberOf(value));
      else if (tag == "WRC") WordWrapColumn = ToInt(NumberOf(value));
      else if (tag == "IDS") IndentStep = ToInt(NumberOf(value));
      else if (tag == "WRO") WrapOverride = std::string(value);
      else if (tag == "FON") FontName = std::string(value);
      else if (tag == "FOS") FontSize = ToInt(NumberOf(value));
      else if (tag == "STC") SelTextColor = ToInt(NumberOf(value));
      else if (tag == "STB") SelTextBack = ToInt(NumberOf(value));
      else if (tag == "TBC") Tabs.SetColumnsText(std::string(value));
      else if (tag == "TBD") Tabs.SetTabDefault(ToInt(NumberOf(value)));
      else if (tag == "EFF") {
        // The effect list is parsed from its own value alone, so it cannot read past its length.
        TReader effects(value, 0);
        ReadEffects(effects, *this);
      } else if (tag == "GDF") GutterColorDefault = NumberOf(value) != 0;
      else if (tag == "MDF") MarginColorDefault = NumberOf(value) != 0;
      else if (tag == "SDF") SelTextColorDefault = NumberOf(value) != 0;
      else if (tag == "BDF") SelTextBackDefault = NumberOf(value) != 0;
      else if (tag == "FOC") FontCharset = static_cast<std::uint8_t>(NumberOf(value));
      else if (tag == "RMG") RightMargin = ToInt(NumberOf(value));
      else if (tag == "LNN") GutterFont.Name = std::string(value);
      else if (tag == "LNS") GutterFont.Size = ToInt(NumberOf(value));
      else if (tag == "LNC") GutterFont.Color = ToInt(NumberOf(value));
      else if (tag == "LNT") GutterFont.Charset = static_cast<std::uint8_t>(NumberOf(value));
      else if (tag == "LNE") {
        // Cleared first, so an empty value means no styles; letters are case-insensitive and
        // unknown ones are ignored.
        GutterFont.Style = 0;
        for (char c : value) {
          switch (AsciiUpper(c)) {
            case 'I': GutterFont.Style |= fsItalic; break;
            case 'B': GutterFont.Style |= fsBold; break;
            case 'U': GutterFont.Style |= fsUnderline; break;
            case 'S': GutterFont.Style |= fsStrikeOut; break;
            default: break;
          }
        }
      } else {
        return;  // an unknown tag (END among them) ends the string
      }
    }
  }

  // The older layouts: comma-separated fields, a text as its length and its characters.
  Options = static_cast<std::uint32_t>(in.Field(kDefaultOptions));
  // An empty field takes the fallback; e.g. "8,,0,1,0,," gives Options 8, GutterWidth 34,
  // WordWrapColumn 0, IndentStep 1 and an empty WrapOverride.
  GutterWidth = ToInt(in.Field(34));
  WordWrapColumn = ToInt(in.Field(0));
  IndentStep = ToInt(in.Field(1));
  // A text field gives its length before its characters, so the text may contain commas.
  WrapOverride = std::string(in.TextField());
  // Layout 1 has no font, selection or tab fields, so these are reset to fixed values rather than
  // kept.
  if (layout == '1') {
    FontName = "Courier New";
    FontSize = 10;
    FontCharset = kDefaultCharset;
    SelTextColor = clHighlightText;
    SelTextBack = clHighlight;
    Tabs = TTabStops{};
  } else {
    FontName = std::string(in.TextField());
    FontSize = ToInt(in.Field(10));
    // Layout 2 stops after the font size, so the selection colours keep their current values.
    if (layout >= '3') {
      SelTextColor = ToInt(in.Field(clHighlightText));
      SelTextBack = ToInt(in.Field(clHighlight));
    }
    // Only layout 4 carries tab stops; earlier layouts leave Tabs as it was.
    if (layout == '4') {
      Tabs.SetColumnsText(std::string(in.TextField()));
      Tabs.SetTabDefault(ToInt(in.Field(4)));
    }
  }
  // The effect list closes every comma layout, in the same count-then-effects form as the EFF
  // value.
  ReadEffects(in, *this);
}

}  // namespace quintor
