// The commands and messages the control hands to the services it holds, and what they do without one.
#include "editor/core/code_memo.h"

namespace quintor {

namespace {

constexpr LRESULT kNotFound = -1;

}  // namespace

LRESULT TCustomCodeMemo::Find(WPARAM flags, const char* pattern) {
  return services_.Search != nullptr ? services_.Search->Find(*this, flags, pattern) : kNotFound;
}

void TCustomCodeMemo::FindDialog(WPARAM flags) {
  if (services_.Search != nullptr) services_.Search->ShowFindDialog(*this, flags);
}

void TCustomCodeMemo::ToggleBookmark(int index) {
  if (services_.Bookmarks != nullptr) services_.Bookmarks->ToggleBookmark(*this, index);
}

void TCustomCodeMemo::GotoBookmark(int index) {
  if (services_.Bookmarks != nullptr) services_.Bookmarks->GotoBookmark(*this, index);
}

void TCustomCodeMemo::PrintSelection() {
  if (services_.Print != nullptr) services_.Print->PrintSelection(*this);
}

bool TCustomCodeMemo::TemplateKeyDown(std::uint16_t& key, TShiftState shift) {
  return services_.TemplateKeys != nullptr && services_.TemplateKeys->KeyDown(*this, key, shift);
}

}  // namespace quintor
