/*
 * Holds a language's settings. The constructor and Reset give every field its default. The setters
 * check their ranges before storing. Attach and Detach count the controls that use the settings,
 * and the effect fonts exist only while at least one is attached. AddKeyTable commits a keyword
 * table only once the keywords built from all tables succeed. The keywords object is refilled in
 * place and never replaced, so a scanner holding a pointer to it stays valid.
 */
#include "lang/sm_settings.h"

#include <algorithm>

#include "lang/char_group.h"
#include "lang/option_bits.h"
#include "platform/exceptions.h"
#include "platform/string_table.h"

namespace quintor {

namespace {
// A string-table id, used through LoadStr, for the default language name.
constexpr int kCustomLanguageName = 4128;
constexpr TShortCut kDefaultTemplateHotKey = scCtrl | 'J';
}

// The constructor goes through Reset, so the defaults are set in one place.
TSM_Settings::TSM_Settings() { Reset(); }

TSM_Settings::~TSM_Settings() = default;

void TSM_Settings::Reset() {
  LanguageName = std::string(LoadStr(kCustomLanguageName));
  ExampleText.clear();
  WrapOverride = ">|:";
  FontCharset = kDefaultCharset;
  Options = kDefaultOptions;
  MarginWidth = 2;
  RightMargin = 80;
  WordWrapColumn = 0;
  GutterWidth = 34;
  IndentStep = 1;
  MarginColor = clWhite;
  GutterColor = clBtnFace;
  SelTextColor = clHighlightText;
  SelTextBack = clHighlight;
  MarginColorDefault = SelTextColorDefault = SelTextBackDefault = GutterColorDefault = false;
  FontName = "Courier New";
  FontSize = 10;
  GutterFont = TGutterFont{};
  Tabs = TTabStops{};
  Keys.Assign(&DefaultKeyController());
  AutoReplace.Clear();
  CodeTemplates.Clear();
  CodeTemplates.SetHotKey(kDefaultTemplateHotKey);
  // Only effect 0 stays defined, and the zeroed style map sends every token value to it. For
  // example, GetMap(7) gives 0 until a script maps value 7.
  effects_.fill(TEffect{});
  effects_[0].Defined = 1;
  styleMap_.fill(0);
  editableStyles_.fill(TEditableStyle{});
  // The keywords object is cleared rather than replaced, keeping its address for KeyTableKeywords.
  keyTables_.clear();
  keyTableKeywords_.Clear();
}

std::unique_ptr<TSM_Base> TSM_Settings::NewInstance() const { return std::make_unique<TSM_Settings>(); }

// The index must be 0..255, and at() raises std::out_of_range otherwise.
void TSM_Settings::SetEffect(int index, const TEffect& effect) { effects_.at(static_cast<std::size_t>(index)) = effect; }

void TSM_Settings::SetMap(int value, int effectIndex) {
  // The effect index is stored as a byte, so it is limited to 0..255. A token value outside the
  // map is caught by at().
  if (effectIndex < 0 || effectIndex > 255) throw ECodeMemo(FormatStr(4130, {"0", "255"}));
  styleMap_.at(static_cast<std::size_t>(value)) = static_cast<std::uint8_t>(effectIndex);
}

const TEditableStyle& TSM_Settings::GetEditableStyle(int slot) const {
  // Slots are 1-based: slot 1 is editableStyles_[0], and 0 or 51 raise the range error.
  if (slot < 1 || slot > kEditableStyleSlots) throw ECodeMemo(FormatStr(4130, {"1", "50"}));
  return editableStyles_[static_cast<std::size_t>(slot - 1)];
}

void TSM_Settings::SetEditableStyle(int slot, std::string_view name, int effectIndex) {
  if (slot < 1 || slot > kEditableStyleSlots) throw ECodeMemo(FormatStr(4130, {"1", "50"}));
  TEditableStyle& style = editableStyles_[static_cast<std::size_t>(slot - 1)];
  // Names are cut to 25 characters. An empty name turns the slot back into a free one.
  style.Name = std::string(name.substr(0, kMaxEditableStyleName));
  style.EffectIndex = effectIndex;
}

int TSM_Settings::FirstFreeEditableStyle() const noexcept {
  for (int slot = 0; slot < kEditableStyleSlots; ++slot) {
    if (editableStyles_[static_cast<std::size_t>(slot)].Name.empty()) return slot + 1;
  }
  return 0;
}

void TSM_Settings::Attach(const void* control) {
  // Null and already-attached controls are ignored, so each control counts once. Only the first
  // attach builds the fonts.
  if (control == nullptr || std::find(attached_.begin(), attached_.end(), control) != attached_.end()) return;
  if (attached_.empty()) MakeFonts();
  attached_.push_back(control);
}

void TSM_Settings::Detach(const void* control) {
  const auto found = std::find(attached_.begin(), attached_.end(), control);
  if (found == attached_.end()) return;
  attached_.erase(found);
  // A control that was never attached changes nothing. The last detach frees every font.
  if (attached_.empty()) fonts_.clear();
}

const TFont* TSM_Settings::EffectFont(int index) const noexcept {
  // Null when no control is attached (fonts_ is empty), for an index out of range, or for an
  // undefined effect.
  if (index < 0 || static_cast<std::size_t>(index) >= fonts_.size()) return nullptr;
  return fonts_[static_cast<std::size_t>(index)].get();
}

void TSM_Settings::RefreshFonts() {
  if (!attached_.empty()) MakeFonts();
}

void TSM_Settings::MakeFonts() {
  fonts_.clear();
  // One slot per effect, so fonts_ can be indexed like effects_.
  fonts_.resize(effects_.size());
  for (std::size_t i = 0; i < effects_.size(); ++i) {
    const TEffect& effect = effects_[i];
    if (effect.Defined == 0) continue;
    // Every font shares FontName and FontSize and takes its style and colour from its effect.
    fonts_[i] = std::make_unique<TFont>(TFont{FontName, FontSize, effect.FontStyle, effect.Foreground});
  }
}

bool TSM_Settings::HasHotspots() const noexcept {
  return std::any_of(effects_.begin(), effects_.end(), [](const TEffect& e) { return e.Hotspot; });
}

void TSM_Settings::AddKeyTable(const TStateSet& states, std::string_view terminator, bool caseSensitive,
                               std::vector<std::pair<std::string, int>> words) {
  TKeyTable table;
  // A table with no states applies to state 0.
  table.States = states.Empty() ? TStateSet::Of({0}) : states;
  table.Terminator = std::string(terminator);
  table.CaseSensitive = caseSensitive;
  table.Words = std::move(words);
  // The change is made on a copy, so a raise before the swap leaves keyTables_ untouched.
  std::vector<TKeyTable> next = keyTables_;
  // Only the first table that shares a state is checked. A new {1,2} replaces an existing {1,2}
  // but raises against {2,3}.
  const auto overlapping = std::find_if(next.begin(), next.end(), [&table](const TKeyTable& t) { return t.States.Intersects(table.States); });
  if (overlapping != next.end()) {
    if (!(overlapping->States == table.States)) throw EKeywords("Ambigious key table state definition");
    *overlapping = std::move(table);
  } else {
    // The limit applies only to a new slot. Replacing a table works even with 20 tables declared.
    if (static_cast<int>(next.size()) >= kMaxKeyTables) throw ECodeMemo("Too many keyword tables declared");
    next.push_back(std::move(table));
  }
  // Build the new keywords first: a table whose words clash leaves the settings as they were.
  std::swap(next, keyTables_);
  try {
    RebuildKeyTableKeywords();
  } catch (...) {
    // The old tables are restored, and their keywords are rebuilt because the failed rebuild had
    // already cleared them.
    std::swap(next, keyTables_);
    RebuildKeyTableKeywords();
    throw;
  }
}

void TSM_Settings::RebuildKeyTableKeywords() {
  // Rebuilt in place: whoever scans with these keywords keeps the same object and its active states.
  const TStateSet active = keyTableKeywords_.ActiveStates();
  keyTableKeywords_.Clear();
  keyTableKeywords_.SetActiveStates(active);
  for (const TKeyTable& table : keyTables_) {
    TSM_CharGroup terminator;
    if (table.Terminator.empty()) {
      // An empty terminator lets any character 0..255 follow a word.
      terminator.AddRange(0, 255);
    } else {
      // An invalid specifier raises here, and AddKeyTable then rolls back.
      ParseCharSpec(table.Terminator, 1, terminator);
    }
    for (const auto& [word, value] : table.Words) {
      // Empty words are skipped rather than added.
      if (word.empty()) continue;
      keyTableKeywords_.Add(word, table.CaseSensitive, value, table.States, terminator);
    }
  }
}

}  // namespace quintor
