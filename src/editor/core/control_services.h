// Services the editor control offers through its commands and messages but does not provide itself:
// searching, the find dialog, numbered bookmarks, printing the selection and code templates. Whoever
// provides one (the application, a test) sets it on the control; the control does not own it, and it
// must outlive the control or be unset first. An unset service makes its command a no-op with the
// result named at each operation.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace quintor {

class TCustomCodeMemo;

class TSearchService {
 public:
  virtual ~TSearchService() = default;
  // SMM_FIND: searches memo for pattern (null: the last one) with the search flags; -1 when nothing
  // is found (also the answer when no search service is set).
  [[nodiscard]] virtual LRESULT Find(TCustomCodeMemo& memo, WPARAM flags, const char* pattern) = 0;
  // SMM_FINDDIALOG: shows the find and replace dialog with the search flags (unset: nothing shown).
  virtual void ShowFindDialog(TCustomCodeMemo& memo, WPARAM flags) = 0;
};

class TBookmarkService {
 public:
  virtual ~TBookmarkService() = default;
  // caSETBOOKMARK0..9 and caGOTOBOOKMARK0..9 with index 0..9 (unset: the commands do nothing).
  virtual void ToggleBookmark(TCustomCodeMemo& memo, int index) = 0;
  virtual void GotoBookmark(TCustomCodeMemo& memo, int index) = 0;
};

class TPrintService {
 public:
  virtual ~TPrintService() = default;
  // caPRINTSEL: prints the lines the selection touches (unset: the command does nothing).
  virtual void PrintSelection(TCustomCodeMemo& memo) = 0;
};

class TTemplateKeyService {
 public:
  virtual ~TTemplateKeyService() = default;
  // Sees each key before the key map does; true when it used the key, which then goes no further
  // (unset: every key goes on to the key map).
  virtual bool KeyDown(TCustomCodeMemo& memo, std::uint16_t& key, TShiftState shift) = 0;
};

// The services a control holds; null for an unset one.
struct TControlServices {
  TSearchService* Search = nullptr;
  TBookmarkService* Bookmarks = nullptr;
  TPrintService* Print = nullptr;
  TTemplateKeyService* TemplateKeys = nullptr;
};

}  // namespace quintor
