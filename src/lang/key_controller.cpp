/*
 * The key map's operations: binding key sequences to actions in the store, naming actions, finding
 * bindings by action, feeding key events to the store's matcher and passing completed sequences to
 * one command handler, and saving and loading the map in a binary stream form. Find records the
 * last hit in lastFound_, so FindNextKeys carries on after whatever FindFirstKeys or the previous
 * FindNextKeys returned; Clear and LoadFromStream reset it. LoadFromStream fills a scratch
 * controller and moves its store and names in only after every read and binding succeeded.
 * DefaultKeyController and KeyNameList build their process-wide tables once, on first call.
 */
#include "lang/key_controller.h"

#include <algorithm>
#include <memory>

#include "lang/action_codes.h"
#include "platform/ascii.h"
#include "platform/exceptions.h"
#include "platform/stream.h"
#include "platform/stream_io.h"
#include "platform/string_table.h"
#include "platform/virtual_keys.h"

namespace quintor {

namespace {

// Size of one name entry without its characters, and of one binding, in the stream form.
constexpr std::int64_t kNameEntryMinSize = 4 + 1;
// A binding in the stream is two 16-bit keys and a 32-bit action, matching what SaveToStream
// writes.
constexpr std::int64_t kBindingSize = 2 + 2 + 4;

[[noreturn]] void BadStream(std::string_view what) {
  throw EReadError(FormatText("Invalid key binding data: %s", {what}));
}

std::int64_t Remaining(TStream& stream) { return stream.GetSize() - stream.GetPosition(); }

}  // namespace

void TKeyboardActionContoller::Clear() noexcept {
  store_.Clear();
  names_.clear();
  lastFound_.reset();
}

void TKeyboardActionContoller::AddBinding(TShortCut first, TShortCut second, int action) {
  // A key that is only modifiers counts as no key; second may be scNone for a one-key binding, but
  // if present it must name a key too.
  if (WithoutModifiers(first) == scNone || (second != scNone && WithoutModifiers(second) == scNone)) {
    throw EKeyControllerException("A key binding needs a key");
  }
  if (action < 0) throw EKeyControllerException("A key binding needs an action");
  // A clash comes back as a result rather than an exception; its action names the other side in
  // the message.
  const TKeyStore::TAddResult result = store_.Add(first, second, action);
  if (!result.Added) {
    throw EAmbigiousKeyPair(FormatText("Duplicate key sequence definition for\r\n\"%s\" and \"%s\"",
                                       {GetActionName(action), GetActionName(result.ConflictingAction)}));
  }
}

void TKeyboardActionContoller::SetActionName(int code, std::string_view name) {
  // Dropping earlier entries with this code keeps one name per code, and the new name goes to the
  // end.
  std::erase_if(names_, [code](const TActionName& entry) { return entry.Code == code; });
  names_.push_back(TActionName{std::string(name), code});
}

std::string TKeyboardActionContoller::GetActionName(int code) const {
  for (auto it = names_.rbegin(); it != names_.rend(); ++it) {
    if (it->Code == code) return it->Name;
  }
  return {};
}

bool TKeyboardActionContoller::Find(std::optional<TKeyPosition> from, int action, TShortCut& first,
                                    TShortCut& second) {
  // An empty position ends the walk, for an empty store or after the last binding.
  for (auto p = from; p; p = store_.Next(*p)) {
    const TKeyBinding binding = store_.At(*p);
    if (binding.Action == action) {
      first = binding.First;
      second = binding.Second;
      // A hit records its position so FindNextKeys resumes after it; a miss clears it, so the next
      // FindNextKeys fails at once.
      lastFound_ = p;
      return true;
    }
  }
  first = second = scNone;
  lastFound_.reset();
  return false;
}

bool TKeyboardActionContoller::FindFirstKeys(int action, TShortCut& first, TShortCut& second) {
  return Find(store_.First(), action, first, second);
}

bool TKeyboardActionContoller::FindNextKeys(int action, TShortCut& first, TShortCut& second) {
  if (!lastFound_) {
    first = second = scNone;
    return false;
  }
  return Find(store_.Next(*lastFound_), action, first, second);
}

bool TKeyboardActionContoller::ProcessKey(std::uint16_t key, TShiftState shift) {
  // kmFirstKey means the key was taken as the start of a sequence, so it is consumed without
  // running a command.
  switch (store_.Match(ShortCut(key, shift))) {
    case TKeyMatch::kmNotBound:
      return false;
    case TKeyMatch::kmFirstKey:
      return true;
    case TKeyMatch::kmCommand:
      if (onCommand_) {
        // The handler may replace the controller's target; run a copy.
        const TCommandEvent handler = onCommand_;
        handler(*this, store_.MatchedAction());
      }
      return true;
  }
  // Reached only for a match value outside the three cases.
  return false;
}

void TKeyboardActionContoller::SetCommandTarget(const void* owner, TCommandEvent handler) {
  commandOwner_ = owner;
  onCommand_ = std::move(handler);
}

void TKeyboardActionContoller::ReleaseCommandTarget(const void* owner) noexcept {
  // A control that has already lost the target to another one cannot remove the newer handler.
  if (commandOwner_ != owner) return;
  commandOwner_ = nullptr;
  onCommand_ = nullptr;
}

std::unique_ptr<TSM_Base> TKeyboardActionContoller::NewInstance() const {
  return std::make_unique<TKeyboardActionContoller>();
}

void TKeyboardActionContoller::Assign(const TSM_Base* source) {
  // Only another controller is accepted; a null source is reported as "nil". The copying itself is
  // TSM_Base::Assign.
  if (dynamic_cast<const TKeyboardActionContoller*>(source) == nullptr) {
    throw Exception(FormatText("Cannot assign a %s to a %s",
                               {source == nullptr ? std::string("nil") : source->ClassName(), ClassName()}));
  }
  TSM_Base::Assign(source);
}

void TKeyboardActionContoller::SaveToStream(TStream& stream) const {
  // Written as the name count, each code and name, the binding count, then each binding in store
  // order; LoadFromStream reads the same order.
  WriteInt32(stream, static_cast<std::int32_t>(names_.size()));
  for (const TActionName& entry : names_) {
    WriteInt32(stream, entry.Code);
    WriteShortString(stream, entry.Name);
  }
  WriteInt32(stream, store_.Count());
  for (auto p = store_.First(); p; p = store_.Next(*p)) {
    const TKeyBinding binding = store_.At(*p);
    WriteUInt16(stream, binding.First);
    WriteUInt16(stream, binding.Second);
    WriteInt32(stream, binding.Action);
  }
}

void TKeyboardActionContoller::LoadFromStream(TStream& stream) {
  TKeyboardActionContoller scratch;
  const std::int32_t nameCount = ReadInt32(stream);
  // A count needing more bytes than remain is rejected before reserving: with 50 bytes left, at
  // most 10 names (50 / 5) pass; with 50 left for bindings, at most 6 (50 / 8).
  if (nameCount < 0 || nameCount > Remaining(stream) / kNameEntryMinSize) BadStream("impossible name count");
  scratch.names_.reserve(static_cast<std::size_t>(nameCount));
  for (std::int32_t i = 0; i < nameCount; ++i) {
    const std::int32_t code = ReadInt32(stream);
    scratch.SetActionName(code, ReadShortString(stream));
  }
  const std::int32_t bindingCount = ReadInt32(stream);
  if (bindingCount < 0 || bindingCount > Remaining(stream) / kBindingSize) BadStream("impossible binding count");
  for (std::int32_t i = 0; i < bindingCount; ++i) {
    const TShortCut first = ReadUInt16(stream);
    const TShortCut second = ReadUInt16(stream);
    const std::int32_t action = ReadInt32(stream);
    // Clashing or keyless bindings raise here, while this controller is still untouched.
    scratch.AddBinding(first, second, action);
  }
  // Everything was read: the new map replaces the old one; the command target stays.
  store_ = std::move(scratch.store_);
  store_.ResetMatcher();
  names_ = std::move(scratch.names_);
  // Positions into the replaced store no longer mean anything.
  lastFound_.reset();
}

// ---------------------------------------------------------------------------------------------
// Process-wide tables

const TKeyboardActionContoller& DefaultKeyController() {
  // A clash in the default table would raise out of the first call.
  static const std::unique_ptr<TKeyboardActionContoller> controller = [] {
    auto made = std::make_unique<TKeyboardActionContoller>();
    for (int code = 0; code < kActionCount; ++code) made->SetActionName(code, ActionDescription(code));
    for (const TDefaultKeyBinding& entry : DefaultKeyTable()) made->AddBinding(entry.First, entry.Second, entry.Action);
    return made;
  }();
  return *controller;
}

const std::vector<std::pair<std::string, int>>& KeyNameList() {
  static const std::vector<std::pair<std::string, int>> names = [] {
    std::vector<std::pair<std::string, int>> list = {
        {"backspace", VK_BACK}, {"delete", VK_DELETE}, {"down", VK_DOWN},      {"end", VK_END},
        {"home", VK_HOME},      {"insert", VK_INSERT}, {"left", VK_LEFT},      {"pagedown", VK_NEXT},
        {"pageup", VK_PRIOR},   {"return", VK_RETURN}, {"right", VK_RIGHT},    {"space", VK_SPACE},
        {"up", VK_UP},          {"tab", VK_TAB},
    };
    for (int n = 1; n <= 12; ++n) list.emplace_back("f" + std::to_string(n), VK_F1 + n - 1);
    // Pairs sort by word first, so the list is in word order.
    std::sort(list.begin(), list.end());
    return list;
  }();
  return names;
}

int KeyFromName(std::string_view word) noexcept {
  // A linear search; the first matching word in sorted order wins.
  for (const auto& [name, key] : KeyNameList()) {
    if (AsciiSameText(name, word)) return key;
  }
  return -1;
}

}  // namespace quintor
