// Key dispatch: a key event goes through the templates, then the key map of the active settings, and a
// recognised sequence runs its command.
#include <initializer_list>

#include "editor/core/code_memo.h"
#include "lang/action_codes.h"
#include "platform/virtual_keys.h"

namespace quintor {

void TCustomCodeMemo::UseSettings(TSM_Settings* settings) noexcept {
  TSM_Settings* next = settings != nullptr ? settings : &ownSettings_;
  if (next == activeSettings_) return;
  const bool wasTarget = KeyController().CommandTarget() == this;
  KeyController().ReleaseCommandTarget(this);
  activeSettings_ = next;
  if (wasTarget) ListenToKeyController();
}

void TCustomCodeMemo::ListenToKeyController() {
  KeyController().SetCommandTarget(this, [this](TKeyboardActionContoller&, int action) { CommandRecognised(action); });
}

void TCustomCodeMemo::CommandRecognised(int action) {
  if (OnCommandRecognised) OnCommandRecognised(*this, action);
  ExecuteCommand(action, 0, commandExtend_);
}

void TCustomCodeMemo::RebuildShiftNeutralKeys() {
  TKeyboardActionContoller& keys = KeyController();
  shiftNeutral_.reset();
  for (int action = caLEFT; action <= caBACKSPACE; ++action) {
    if (action > caDOCEND && action != caBACKSPACE) continue;
    TShortCut first = scNone;
    TShortCut second = scNone;
    for (bool found = keys.FindFirstKeys(action, first, second); found; found = keys.FindNextKeys(action, first, second)) {
      shiftNeutral_.set(first & 0xFF);
    }
  }
}

void TCustomCodeMemo::KeyUp(std::uint16_t& key, TShiftState shift) {
  if (OnKeyUp) OnKeyUp(*this, key, shift);
}

void TCustomCodeMemo::KeyDown(std::uint16_t& key, TShiftState shift) {
  // A new key event: whatever the previous one swallowed, its character has come or will not come.
  keySwallowed_ = false;
  if (OnKeyDown) OnKeyDown(*this, key, shift);
  NoteChange(cfKey);
  if (key == 0) return;
  if (TemplateKeyDown(key, shift)) return;
  commandExtend_ = shift.Contains(TShiftFlag::ssShift);
  TShiftState lookup = shift;
  if (IsShiftNeutralKey(key)) lookup.Exclude(TShiftFlag::ssShift);
  // The control that receives keys has the focus: it is the one the key map's commands go to.
  if (KeyController().CommandTarget() != this) ListenToKeyController();
  if (KeyController().ProcessKey(key, lookup)) {
    key = 0;
    keySwallowed_ = true;
  }
}

}  // namespace quintor
