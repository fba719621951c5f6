// The macro keyword table: named replacement texts (code templates, auto-replace entries) whose names
// the keyword tree can recognise backwards from the caret, the key that triggers them, and the editor
// hook that performs an expansion.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "lang/char_stream.h"
#include "lang/keywords.h"
#include "platform/types.h"

namespace quintor {

// A replacement text as the tables keep it: every line break (CR LF, LF CR, a lone LF or a lone CR)
// becomes one CR, and every other control character except TAB becomes ".".
[[nodiscard]] std::string NormalizeMacroText(std::string_view text);

struct TMacroEntry {
  std::string Name;         // lower case, unless added case-sensitively
  std::string Description;  // empty: none
  std::string Text;         // normalised; empty: none
  bool CaseSensitive = false;
  std::intptr_t Id = 0;     // the value the name carries in the keyword tree
};

// Orders entry names as a case-insensitive sorted string list does (ASCII letters folded, then bytes).
struct TMacroNameLess {
  using is_transparent = void;
  [[nodiscard]] bool operator()(std::string_view a, std::string_view b) const noexcept;
};

// The switches of a table; all on when a table is made (an auto-replace table turns four off).
struct TMacroSwitches {
  bool RecreatePopup = true;   // build the pop-up list anew each time it is shown
  bool SwallowHotKey = true;   // the trigger key is not typed after an expansion
  bool IndentLines = true;     // continuation lines of a text get the column of its first line
  bool CaretMarker = true;     // the first "|" of a text marks where the caret goes
  bool PopupEnabled = true;    // with no name matched, offer the list of all entries
  friend bool operator==(const TMacroSwitches&, const TMacroSwitches&) = default;
};

// What the pop-up list remembers while it is up. The list window itself belongs to the view.
struct TMacroPopupState {
  std::string TypedWord;
  std::string SearchText;        // the incremental search typed into the list
  int WidestDescription = 0;     // pixels
  int WidestName = 0;            // pixels, in bold
  bool SavedHideSelection = false;
};

// invariants (see Check): entries_ is unique by name under TMacroNameLess; byId_ holds exactly the
// entries' ids; the keyword tree holds exactly one word per entry (its name reversed, with the
// entry's case rule and id, valid in state 0, no terminator); every id is below nextId_.
class TMacroKeywords : public TKeywords {
 public:
  using TEntries = std::map<std::string, TMacroEntry, TMacroNameLess>;
  // The editor's expansion: the table, the characters typed before the caret that are to be replaced,
  // and the entry's text.
  using TExpandEvent = std::function<void(TMacroKeywords& table, std::string_view typedWord, std::string_view text)>;

  TMacroKeywords();

  // Adds an entry, or replaces the one whose name is the same (letter case ignored). Without
  // caseSensitive the name is stored lower-case. The text is normalised (NormalizeMacroText); the
  // description ends at a NUL. An empty name is ignored.
  void AddMacro(std::string_view name, std::string_view description, bool caseSensitive, std::string_view text);
  // Removes the entry of that name (letter case ignored) and rebuilds the keyword tree; false when
  // there was none.
  bool DeleteTemplate(std::string_view name);
  // Replaces any entry of that name by a new one.
  void AddTemplate(std::string_view name, std::string_view description, std::string_view text);
  // The text of the entry of that name (letter case ignored); false, and text emptied, when none.
  bool LookupTemplate(std::string_view name, std::string& text) const;
  // Frees every entry and the keyword tree; the table has no entry list afterwards.
  void ClearMacros();
  // A macro table's tree and entries go together: clearing one clears both.
  void Clear() override;

  [[nodiscard]] const TEntries& Entries() const noexcept { return entries_; }
  [[nodiscard]] int Count() const noexcept { return static_cast<int>(entries_.size()); }
  // The entry of that name (letter case ignored), or null.
  [[nodiscard]] const TMacroEntry* FindEntry(std::string_view name) const;
  // The entry whose name carries value in the keyword tree, or null.
  [[nodiscard]] const TMacroEntry* EntryOfValue(std::intptr_t value) const;
  // True once something was added after the table was made or cleared; deleting entries one by one
  // keeps it. A template file is written only for a table that has an entry list.
  [[nodiscard]] bool HasEntryList() const noexcept { return hasEntryList_; }

  // The entry whose name ends at caret in the stream (the longest one, letter case as each entry
  // says), with its length; null when none does. The stream is left on the name's first character
  // after a match.
  [[nodiscard]] const TMacroEntry* MatchBefore(TCustomEdStream& stream, int caret, int& length);

  // The trigger key of a template table (Ctrl+J when made); 0 is none.
  [[nodiscard]] TShortCut HotKey() const noexcept { return hotKey_; }
  void SetHotKey(TShortCut key) noexcept { hotKey_ = key; }
  // For an auto-replace table the same flag switches its act keys.
  [[nodiscard]] bool HotKeyEnabled() const noexcept { return hotKeyEnabled_; }
  void SetHotKeyEnabled(bool enabled) noexcept { hotKeyEnabled_ = enabled; }
  // True when the hot key is enabled and equals key with the Shift, Ctrl and Alt of shift. A key
  // outside 1..255 never matches.
  [[nodiscard]] virtual bool IsHotKey(WORD key, TShiftState shift) const;

  [[nodiscard]] const TMacroSwitches& Switches() const noexcept { return switches_; }
  void SetSwitches(const TMacroSwitches& switches) noexcept { switches_ = switches; }
  [[nodiscard]] TMacroPopupState& PopupState() noexcept { return popup_; }
  [[nodiscard]] const TMacroPopupState& PopupState() const noexcept { return popup_; }

  // The editor that last took the mouse or the focus installs its expansion; owner identifies it so
  // that it can let go again without removing a handler another editor installed since.
  void SetExpansionHandler(const void* owner, TExpandEvent handler);
  void ReleaseExpansionHandler(const void* owner) noexcept;
  [[nodiscard]] const void* ExpansionOwner() const noexcept { return expansionOwner_; }
  [[nodiscard]] bool HasExpansionHandler() const noexcept { return static_cast<bool>(onExpand_); }
  // Runs the installed expansion; false when none is installed.
  bool Expand(std::string_view typedWord, std::string_view text);

  [[nodiscard]] std::string ClassName() const override { return "TMacroKeywords"; }
  void Check() const override;

 protected:
  [[nodiscard]] std::unique_ptr<TSM_Base> NewInstance() const override;

 private:
  void EnterName(const TMacroEntry& entry);
  void RebuildTree();

  TEntries entries_;
  std::unordered_map<std::intptr_t, TEntries::iterator> byId_;
  std::intptr_t nextId_ = 1;
  bool hasEntryList_ = false;
  TShortCut hotKey_;
  bool hotKeyEnabled_ = true;
  TMacroSwitches switches_;
  TMacroPopupState popup_;
  TExpandEvent onExpand_;
  const void* expansionOwner_ = nullptr;
};

}  // namespace quintor
