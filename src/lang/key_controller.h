// The key map of a language: which key sequences run which editor commands, the names of the commands,
// and the matcher that turns key events into commands. Each language's settings own one; every one
// starts as a copy of the process-wide default controller.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lang/key_store.h"
#include "lang/sm_base.h"
#include "platform/types.h"

namespace quintor {

class TKeyboardActionContoller : public TSM_Base {
 public:
  // Receives the controller and the action code of a recognised key sequence.
  using TCommandEvent = std::function<void(TKeyboardActionContoller& sender, int action)>;

  // An entry of the action-name list.
  struct TActionName {
    std::string Name;
    int Code = caNONE;
  };

  TKeyboardActionContoller() = default;

  // Empties the key store and the name list.
  void Clear() noexcept;
  // Binds the sequence first (with its modifiers), then second (none: 0; its modifiers are dropped).
  // Raises EAmbigiousKeyPair when the sequence clashes with a binding already made (what was added
  // before stays), EKeyControllerException for a key without a virtual key or a negative action.
  void AddBinding(TShortCut first, TShortCut second, int action);

  void SetActionName(int code, std::string_view name);
  // The name of the last entry with the code, or empty.
  [[nodiscard]] std::string GetActionName(int code) const;
  [[nodiscard]] const std::vector<TActionName>& ActionNames() const noexcept { return names_; }

  // The first binding of the action in traversal order; false (and both keys 0) when there is none.
  bool FindFirstKeys(int action, TShortCut& first, TShortCut& second);
  // The binding of the action after the one found last.
  bool FindNextKeys(int action, TShortCut& first, TShortCut& second);

  // One key event through the sequence matcher. True when the key was used: the first key of a
  // sequence, or a key that completed one (OnCommand then runs with its action).
  bool ProcessKey(std::uint16_t key, TShiftState shift);

  [[nodiscard]] const TKeyStore& Store() const noexcept { return store_; }
  [[nodiscard]] TKeyStore& Store() noexcept { return store_; }

  // The control with the focus receives the commands; owner identifies it so that it can let go again
  // without removing a handler another control installed since.
  void SetCommandTarget(const void* owner, TCommandEvent handler);
  void ReleaseCommandTarget(const void* owner) noexcept;
  [[nodiscard]] const void* CommandTarget() const noexcept { return commandOwner_; }

  // TSM_Base
  void Assign(const TSM_Base* source) override;
  void SaveToStream(TStream& stream) const override;
  // Reads the whole stream form into a scratch map first: a stream that is short, names impossible
  // counts or holds clashing bindings raises and leaves this map as it was.
  void LoadFromStream(TStream& stream) override;
  [[nodiscard]] std::string ClassName() const override { return "TKeyboardActionContoller"; }

  // Walks the store's invariants; raises std::logic_error naming the first one broken.
  void Check() const { store_.Check(); }

 protected:
  [[nodiscard]] std::unique_ptr<TSM_Base> NewInstance() const override;

 private:
  bool Find(std::optional<TKeyPosition> from, int action, TShortCut& first, TShortCut& second);

  TKeyStore store_;
  std::vector<TActionName> names_;
  std::optional<TKeyPosition> lastFound_;
  TCommandEvent onCommand_;
  const void* commandOwner_ = nullptr;
};

// The default key map: names 0..47 from the command descriptions and the default key table. Built on
// first use, read-only afterwards.
[[nodiscard]] const TKeyboardActionContoller& DefaultKeyController();

// The key words that auto-replace and template texts use in braces ("{return}"), with their virtual
// keys, sorted by word.
[[nodiscard]] const std::vector<std::pair<std::string, int>>& KeyNameList();
// The virtual key of a key word, compared without regard to case; -1 when the word names no key.
[[nodiscard]] int KeyFromName(std::string_view word) noexcept;

}  // namespace quintor
