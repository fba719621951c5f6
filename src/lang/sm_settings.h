// The settings of a language: everything about it that is not scanning. Its name and example text, the
// editor options it brings, colours, fonts, margins and tab stops, the display effects and the map from
// token values to effects, the styles a user may edit, the keyword tables, and its key map.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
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
#include "platform/canvas.h"
#include "platform/types.h"

namespace quintor {

// How text of one style looks.
struct TEffect {
  std::uint8_t FontStyle = 0;  // fsBold, fsItalic, fsUnderline, fsStrikeOut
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
  std::uint8_t Style = 0;  // fsBold, fsItalic, fsUnderline, fsStrikeOut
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
  [[nodiscard]] bool Has(std::uint32_t option) const noexcept { return (Options & option) != 0; }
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
  // The keywords built from the keyword tables; null when there are none. The object itself lives as
  // long as the settings, so a scanner may keep pointing at it while tables come and go.
  [[nodiscard]] TKeywords* KeyTableKeywords() noexcept { return keyTables_.empty() ? nullptr : &keyTableKeywords_; }

  // The stream form. Written and read with StreamVersion: versions above 50 carry the gutter font.
  // Reading goes into a scratch object first: a damaged stream raises and leaves these settings as
  // they were.
  static constexpr int kCurrentStreamVersion = 51;
  int StreamVersion = kCurrentStreamVersion;
  void SaveToStream(TStream& stream) const override;
  void LoadFromStream(TStream& stream) override;
  // The stream form as a given stream version writes it.
  void WriteTo(TStream& stream, int version) const;
  // Copies other settings through their stream form (current version); a foreign class raises
  // ECodeMemo "Cannot assign a %s to %s".
  void Assign(const TSM_Base* source) override;

  // The settings string ("Tolvix6:OPT#8#67099632#...#END#"): options, geometry, colours, fonts, tabs
  // and effects. Setting one reads the current layout and the four older ones; a string that is not
  // one raises ECodeMemo 4133 (or the error of the field it carries) and changes nothing.
  [[nodiscard]] std::string GetSettingsString() const;
  void SetSettingsString(std::string_view text);
  // Called after a settings string replaced these settings, so that their owner (a language, or a
  // control for its own settings) has the controls using them re-apply them. Copies do not take it.
  std::function<void()> OnSettingsString;

  // The controls using these settings, each once. The first attach makes the effect fonts, the last
  // detach frees them.
  void Attach(const void* control);
  void Detach(const void* control);
  // The font of a defined effect while controls are attached (the settings' font with the effect's
  // style and colour), else null.
  [[nodiscard]] const TFont* EffectFont(int index) const noexcept;
  // Makes the fonts again after the font or the effects changed (only while attached).
  void RefreshFonts();
  // Fonts are made for the printer rather than the screen.
  bool Printing = false;
  [[nodiscard]] int AttachCount() const noexcept { return static_cast<int>(attached_.size()); }
  [[nodiscard]] const std::vector<const void*>& AttachedControls() const noexcept { return attached_; }

  [[nodiscard]] std::string ClassName() const override { return "TSM_Settings"; }

 protected:
  [[nodiscard]] std::unique_ptr<TSM_Base> NewInstance() const override;

 private:
  void RebuildKeyTableKeywords();
  // Reads the stream form into these settings, which are fresh defaults.
  void ReadFrom(TStream& stream);
  // Reads a settings string into these settings (a copy of the ones it is meant for).
  void ReadSettingsString(std::string_view text);
  // Takes every field of other (after a successful read into it).
  void TakeFrom(TSM_Settings& other);

  std::array<TEffect, 256> effects_;
  std::array<std::uint8_t, 256> styleMap_{};
  std::array<TEditableStyle, kEditableStyleSlots> editableStyles_;
  std::vector<TKeyTable> keyTables_;
  TKeywords keyTableKeywords_;
  std::vector<const void*> attached_;
  std::vector<std::unique_ptr<TFont>> fonts_;  // by effect index while attached; null for undefined effects
  void MakeFonts();
};

}  // namespace quintor
