// The application's preferences and the little state of its last run, as one value object: built with
// every default in force, loaded from the preferences key at start, saved to it when the main window
// closes. Each member carries the name of its registry value. The window applies what was loaded (the
// menu toggles through their commands, the shortcuts to the menu items) and fills Shortcuts from the
// menu again before the save.
//
// Values outside what the window can use are checked here, once, so that no later division or index
// meets them: a value stored with another type reads as missing, and so does an enumeration or a
// percentage out of its range. The few that keep what was stored say so below.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/reopen_list.h"
#include "app/shortcut_settings.h"
#include "app/title_settings.h"
#include "platform/registry.h"

namespace quintor {

// An external browser slot: B<n>BrName and B<n>PathToBr for slot n = 1..4.
struct TBrowserSlot {
  std::string BrName;
  std::string PathToBr;
  friend bool operator==(const TBrowserSlot&, const TBrowserSlot&) = default;
};

struct TPreferences {
  // The largest browser size in ScrollBox mode that is kept; larger stored sizes are cut to it.
  static constexpr std::int32_t kMaxScrollBoxSize = 32767;
  static constexpr std::size_t kBrowserSlots = 4;

  // Editor-area layout, 0 normal, 1 minimised, 2 maximised. Stored as a number of which the low byte
  // counts (the window keeps it in a byte).
  std::int32_t EditorState = 0;
  // The browser area's share of the height, 0..100.
  std::int32_t SplitterPercent = 75;
  // Auto-refresh delay in milliseconds, kept as stored; 0 or less means the timer never fires.
  std::int32_t ARDelay = 1500;
  // Browser size in ScrollBox mode, 1..kMaxScrollBoxSize.
  std::int32_t ScrollBoxWidth = 800;
  std::int32_t ScrollBoxHeight = 600;
  // The language of newly opened documents, 1 web documents, 2 plain text, 3 SQL. Kept as stored, also
  // out of range, so that a close does not overwrite a value this version does not know; the language
  // actually chosen is EffectiveDefParser().
  std::int32_t DefParser = 1;
  bool DelBakFiles = true;
  bool ShowLogo = true;
  bool SimpleImgToBr = false;
  bool DoNotBrNav = false;
  bool VScrollBox = false;
  bool VStatusBar = true;
  bool GroupedUndo = true;
  bool UndoAfterSave = true;
  bool AutoRefresh = false;
  bool WorkOffline = true;
  // The title bar: program name, browser file and editor file shown, and how.
  TTitleSettings Title;
  std::string HTMLDefaultExt = "html";
  std::array<TBrowserSlot, kBrowserSlots> Browsers;
  // The Open Web history (URLHistoryBox), most recent first, at most 21 items (see direct_values.h).
  std::vector<std::string> URLHistory;
  TReopenList ReOpen;
  // What the Shortcuts subkey held at load; the menu's complete list at save.
  std::vector<TShortcutSetting> Shortcuts;

  // Every value back to its default.
  void ApplyDefaults() { *this = TPreferences(); }
  // Reads the key over the values in force: a missing key leaves them all, a missing or unusable value
  // leaves its own. Never raises on what the store holds.
  void Load(TRegistryStore& store);
  // Writes every value above, then the ReOpen subkey afresh, then the shortcuts, as one change on the
  // store's latest version: values this object does not write (those of the other calls in
  // direct_values.h, the language parsers' subkey, anything unknown) stay as they are in the store.
  void Save(TRegistryStore& store) const;

  [[nodiscard]] bool AutoRefreshNever() const noexcept { return ARDelay <= 0; }
  // DefParser when it names a language, else 1 (web documents).
  [[nodiscard]] std::int32_t EffectiveDefParser() const noexcept {
    return DefParser >= 1 && DefParser <= 3 ? DefParser : 1;
  }

  friend bool operator==(const TPreferences&, const TPreferences&) = default;
};

}  // namespace quintor
