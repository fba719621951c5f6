// The settings of a language: everything about it that is not scanning. Its name and example text, the
// editor options it brings, colours, fonts, margins and tab stops, the display effects and the map from
// token values to effects, the styles a user may edit, the keyword tables, and its key map.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lang/auto_replace.h"
#include "lang/code_templates.h"
#include "lang/key_controller.h"
#include "lang/keywords.h"
#include "lang/sm_base.h"
#include "lang/state_set.h"
#include "lang/tab_stops.h"
#include "platform/types.h"

namespace quintor {

// Font style bits of an effect.
constexpr std::uint8_t fsBoldBit = 1;
constexpr std::uint8_t fsItalicBit = 2;
constexpr std::uint8_t fsUnderlineBit = 4;
constexpr std::uint8_t fsStrikeOutBit = 8;

// How text of one style looks.
struct TEffect {
  std::uint8_t FontStyle = 0;  // fs*Bit
  TColor Foreground = clBlack;
  TColor Background = clWhite;
  bool ForegroundDefault = false;  // drawn in the plain-text colour instead
  bool BackgroundDefault = false;  // drawn on the plain-text background instead
  bool Hotspot = false;            // a hyperlink
  std::int32_t Defined = 0;        // 1 once set; only defined effects get a font
  friend bool operator==(const TEffect&, const TEffect&) = default;
};

// A style the options dialog lets the user edit: a name and the effect it edits.
struct TEditableStyle {
  std::string Name;  // empty: a free slot
  int EffectIndex = 0;
};

// A keyword table of a script: words that take a token value in some states.
struct TKeyTable {
  TStateSet States;
  std::string Terminator;  // a character specifier; empty: anything may follow
  bool CaseSensitive = false;
  std::vector<std::pair<std::string, int>> Words;
};

// The gutter font: a platform font description.
struct TGutterFont {
  std::string Name = "MS Sans Serif";
  int Size = 8;
  std::uint8_t Charset = 1;  // DEFAULT_CHARSET
  TColor Color = clWindowText;
  std::uint8_t Style = 0;  // fs*Bit
  friend bool operator==(const TGutterFont&, const TGutterFont&) = default;
};

class TSM_Settings : public TSM_Base {
 public:
  static constexpr int kEditableStyleSlots = 50;
  static constexpr int kMaxEditableStyleName = 25;
  static constexpr int kMaxLanguageName = 35;
  static constexpr int kMaxKeyTables = 20;
  static constexpr std::uint8_t kDefaultCharset = 1;

  TSM_Settings();
  ~TSM_Settings() override;

  // Every field back to its default; the keyword tables are freed.
  void Reset();

  std::string LanguageName;
  std::string ExampleText;
  std::string WrapOverride;
  std::uint8_t FontCharset = kDefaultCharset;
  std::uint32_t Options = 0;
  int MarginWidth = 2;
  int RightMargin = 80;
  int WordWrapColumn = 0;
  int GutterWidth = 34;
  int IndentStep = 1;
  TColor MarginColor = clWhite;
  TColor GutterColor = clBtnFace;
  TColor SelTextColor = clHighlightText;
  TColor SelTextBack = clHighlight;
  bool MarginColorDefault = false;
  bool SelTextColorDefault = false;
  bool SelTextBackDefault = false;
  bool GutterColorDefault = false;
  std::string FontName;
  int FontSize = 10;
  TGutterFont GutterFont;
  // Tab default and tab stop columns.
  TTabStops Tabs;
  // The key map; a copy of the default one after Reset.
  TKeyboardActionContoller Keys;
  TAutoReplace AutoReplace;
  TCodeTemplates CodeTemplates;

  [[nodiscard]] const TEffect& GetEffect(int index) const { return effects_.at(static_cast<std::size_t>(index)); }
  void SetEffect(int index, const TEffect& effect);
  [[nodiscard]] int GetMap(int value) const { return styleMap_.at(static_cast<std::size_t>(value)); }
  void SetMap(int value, int effectIndex);
  // Slots 1..50.
  [[nodiscard]] const TEditableStyle& GetEditableStyle(int slot) const;
  void SetEditableStyle(int slot, std::string_view name, int effectIndex);
  // The first free editable-style slot (1..50), or 0 when all are used.
  [[nodiscard]] int FirstFreeEditableStyle() const noexcept;
  [[nodiscard]] bool HasHotspots() const noexcept;

  // Adds a keyword table (an empty state set means {0}): the first table whose states meet states must
  // have exactly those states and is replaced; else the table takes the next slot. Rebuilds the
  // keyword-table keywords. Raises EKeywords "Ambigious key table state definition" for a partial
  // overlap, ECodeMemo "Too many keyword tables declared" past the last slot, and the keyword errors of
  // the words (duplicates) and of the terminator specifier.
  void AddKeyTable(const TStateSet& states, std::string_view terminator, bool caseSensitive,
                   std::vector<std::pair<std::string, int>> words);
  [[nodiscard]] const std::vector<TKeyTable>& KeyTables() const noexcept { return keyTables_; }
  // The keywords built from the keyword tables; null when there are none.
  [[nodiscard]] TKeywords* KeyTableKeywords() noexcept { return keyTableKeywords_.get(); }

  [[nodiscard]] std::string ClassName() const override { return "TSM_Settings"; }

 protected:
  [[nodiscard]] std::unique_ptr<TSM_Base> NewInstance() const override;

 private:
  void RebuildKeyTableKeywords();

  std::array<TEffect, 256> effects_;
  std::array<std::uint8_t, 256> styleMap_{};
  std::array<TEditableStyle, kEditableStyleSlots> editableStyles_;
  std::vector<TKeyTable> keyTables_;
  std::unique_ptr<TKeywords> keyTableKeywords_;
};

}  // namespace quintor
