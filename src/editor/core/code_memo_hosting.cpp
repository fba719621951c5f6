/*
 * Hosts up to six language parsers for the code editor control and keeps the control's settings in
 * step with whichever slot is active. SetParser is the one path that changes a slot: it detaches
 * the old parser, links the new one through free notification, attaches the control to it and, for
 * the active slot, hands over to SwitchSettings. SwitchSettings moves the control between its own
 * settings and the language's. ParserDestroying and the destructor undo these links from either
 * side, and Loaded repeats the attachment that was held back while the component was being read.
 */
#include "editor/core/code_memo_hosting.h"

#include <cstdio>
#include <vector>

#include "platform/exceptions.h"
#include "platform/string_table.h"

namespace quintor {

namespace {

constexpr int kParserIndexOutOfRange = 4198;
constexpr int kNoActiveParser = 4402;

// The cast gives null for an empty slot and for a parser that is not a TCodeMemoParser, so such
// parsers get no attach or detach calls and lend no settings.
TCodeMemoParser* Language(TCustomCodeMemoParser* parser) noexcept { return dynamic_cast<TCodeMemoParser*>(parser); }

}  // namespace

TCodeMemo::TCodeMemo(TControlHost& host) : TCustomCodeMemo(host) { Settings().Attach(SettingsKey()); }

TCodeMemo::~TCodeMemo() {
  // Set before anything else so that any SwitchSettings reached during teardown stops before
  // attaching settings or repainting.
  closing_ = true;
  // The parsers outlive the control: leave their settings and lists now, while the control is whole.
  Settings().Detach(SettingsKey());
  // Passing null makes UseSettings fall back to the control's own settings, so no language's
  // settings stay in use.
  UseSettings(nullptr);
  for (TCustomCodeMemoParser* parser : slots_) {
    if (TCodeMemoParser* language = Language(parser)) language->DetachControl(this);
  }
  // Emptied after every language has detached, so no slot still points at a parser the control has
  // let go.
  slots_.fill(nullptr);
  CutParserLinks();
}

TCustomCodeMemoParser* TCodeMemo::Parser(int n) const noexcept {
  // Slots are 1-based: n = 6 reads slots_[5], while n = 0 or n = 7 returns null without touching
  // the array.
  return n >= 1 && n <= kParserSlots ? slots_[static_cast<std::size_t>(n - 1)] : nullptr;
}

TCustomCodeMemoParser* TCodeMemo::ActiveParserComponent() const noexcept { return Parser(activeParser_); }

void TCodeMemo::SetParser(int n, TCustomCodeMemoParser* parser) {
  if (n < 1 || n > kParserSlots) return;
  TCustomCodeMemoParser*& slot = slots_[static_cast<std::size_t>(n - 1)];
  // Assigning the parser a slot already holds skips the detach, but the linking and settings steps
  // below still run; SetActiveParser relies on this to re-apply settings.
  if (parser != slot) {
    if (TCodeMemoParser* old = Language(slot)) old->DetachControl(this);
    slot = parser;
  }
  if (parser != nullptr) {
    TCodeMemoParser* language = Language(parser);
    // A parser still being read from stored data is attached when it has been loaded.
    if (language != nullptr && language->Loading) return;
    parser->FreeNotification(this);
    if (language != nullptr) language->AttachControl(this);
  }
  // Only the active slot decides the settings; filling any other slot leaves them as they are.
  if (n == activeParser_) SwitchSettings(parser);
}

void TCodeMemo::SetActiveParser(int index) {
  if (index < 1 || index > kParserSlots) throw ECodeMemo::FromRes(kParserIndexOutOfRange);
  activeParser_ = index;
  // Re-assigning the slot its own parser re-runs the linking and SwitchSettings, which is how
  // ParserChanged refreshes the control.
  SetParser(index, slots_[static_cast<std::size_t>(index - 1)]);
}

void TCodeMemo::SwitchSettings(TCustomCodeMemoParser* parser) {
  TCodeMemoParser* language = Language(parser);
  // The control leaves the old settings before the swap, so it is never counted as attached to two
  // settings at once.
  Settings().Detach(SettingsKey());
  UseSettings(language != nullptr ? &language->Settings() : nullptr);
  // While loading or closing, the settings are swapped but not attached or applied; Loaded
  // attaches them later.
  if (Loading() || componentLoading_ || closing_ || Destroying()) return;
  Settings().Attach(SettingsKey());
  if (Host().Focused()) PlaceCaret();
  // SmmSettingsChanged handles this message and re-reads the font, keys and highlighting from the
  // new settings.
  Perform(SMM_SETTINGSCHANGED);
}

void TCodeMemo::StoreTextChanged(int start, int extent) {
  // Noted before the base class handles it, so the next re-highlight sees the range.
  NoteTextChange(start, extent);
  TCustomCodeMemo::StoreTextChanged(start, extent);
}

void TCodeMemo::StoreEditedElsewhere(int start, int extent) noexcept {
  NoteTextChange(start, extent);
  TCustomCodeMemo::StoreEditedElsewhere(start, extent);
}

void TCodeMemo::ParserDestroying(TCustomCodeMemoParser& parser) {
  for (int n = 1; n <= kParserSlots; ++n) {
    // The loop does not stop at the first match, so a parser placed in several slots is cleared
    // from each of them.
    if (slots_[static_cast<std::size_t>(n - 1)] == &parser) SetParser(n, nullptr);
  }
}

void TCodeMemo::Loaded() {
  // Cleared first, so that settings switched during the attachments below are applied rather than
  // deferred.
  componentLoading_ = false;
  for (TCustomCodeMemoParser* parser : slots_) {
    if (parser == nullptr) continue;
    parser->FreeNotification(this);
    if (TCodeMemoParser* language = Language(parser)) language->AttachControl(this);
  }
  // With no language parser active the control uses its own settings, which SwitchSettings did not
  // attach while loading.
  if (Language(ActiveParserComponent()) == nullptr) Settings().Attach(SettingsKey());
}

bool TCodeMemo::ModifyProperties() {
  TCustomCodeMemoParser* parser = ActiveParserComponent();
  if (parser == nullptr) {
    const std::string text(LoadStr(kNoActiveParser));
    // Without a ShowMessage handler the text goes to standard error instead.
    if (ShowMessage) ShowMessage(text);
    else std::fprintf(stderr, "%s\n", text.c_str());
    return false;
  }
  std::vector<TSM_PropPage> pages;
  // Pages keep this fixed order, filtered by VisiblePropEdPages; with only keys and options
  // visible, the list is {ppOPTIONS, ppKEYS}.
  for (const TSM_PropPage page : {TSM_PropPage::ppOPTIONS, TSM_PropPage::ppHIGHLIGHTING, TSM_PropPage::ppKEYS,
                                  TSM_PropPage::ppAUTOCORRECT, TSM_PropPage::ppTEMPLATES}) {
    if (VisiblePropEdPages.Contains(page)) pages.push_back(page);
  }
  return parser->ModifyProperties(pages);
}

void TCodeMemo::ParserFontChanged() {
  TCodeMemoParser* language = Language(ActiveParserComponent());
  // The preview control never pushes its font into the language.
  if (language == nullptr || PreviewControl) return;
  // At run time, once the parser has refreshed its controls, later font changes come from the
  // language itself and are not copied back.
  if (language->Refreshed() && !DesignMode()) return;
  if (!fontSeen_ && !DesignMode()) {
    // The font the control was created with is not a choice of the user's: it stays out of the language.
    fontSeen_ = true;
    language->FreeNotification(this);
    language->AttachControl(this);
    return;
  }
  TSM_Settings& settings = Settings();
  // The control's font becomes the language's, and RefreshControls passes it to every control of
  // the parser.
  settings.FontName = Font().Name;
  settings.FontSize = Font().Size;
  language->RefreshControls();
}

}  // namespace quintor
