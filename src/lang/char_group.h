// Character groups: sets of 8-bit codes that say what may start a token, make up its body, follow a
// keyword or end a token; the manager that stores each distinct group once under a set id; and the
// character-specifier notation scripts write groups in ("[a-zA-Z_]", "[^\n]", "\s").
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lang/sm_base.h"

namespace quintor {

class TSM_CharGroup : public TSM_Base {
 public:
  TSM_CharGroup() = default;

  void Clear() noexcept;
  void AddRange(std::uint8_t low, std::uint8_t high) noexcept;
  void AddChar(std::uint8_t c) noexcept { AddRange(c, c); }
  // Unions a whole 256-bit member set (bit c of byte c / 8, least significant bit first).
  void AddSet(const std::array<std::uint64_t, 4>& members) noexcept;
  void SetNegated(bool negated) noexcept { negated_ = negated; }
  [[nodiscard]] bool Negated() const noexcept { return negated_; }

  // Membership of c, inverted when the group is negated: one bit test and one exclusive-or.
  [[nodiscard]] bool Contains(std::uint8_t c) const noexcept {
    return (((members_[c >> 6] >> (c & 63)) & 1u) != 0) != negated_;
  }
  // No member bit and no range; the negated flag does not count.
  [[nodiscard]] bool IsEmpty() const noexcept;
  // Same members and the same negated flag.
  [[nodiscard]] bool Equals(const TSM_CharGroup& other) const noexcept;
  [[nodiscard]] const std::array<std::uint64_t, 4>& Members() const noexcept { return members_; }

  // Copies another group directly; any other persistent object goes through the base's stream copy.
  void Assign(const TSM_Base* source) override;

  // Stream form: 32 bytes of members, int32 range count, 1 byte negated, 2 bytes per range. The range
  // list is never filled, so the count written is 0, and a reader rejects any other count with
  // EReadError (leaving the group as it was) rather than trusting a length it cannot use.
  void SaveToStream(TStream& stream) const override;
  void LoadFromStream(TStream& stream) override;
  [[nodiscard]] std::string ClassName() const override { return "TSM_CharGroup"; }

 protected:
  [[nodiscard]] std::unique_ptr<TSM_Base> NewInstance() const override;

 private:
  // bit c of members_[c / 64]
  std::array<std::uint64_t, 4> members_{};
  bool negated_ = false;
};

// Stores each distinct group once; a group's index is its set id.
class TSM_CharGroupManager : public TSM_Base {
 public:
  TSM_CharGroupManager() = default;

  // The id of an equal stored group, or of a new copy stored at the end.
  int Add(const TSM_CharGroup& group);
  // Raises ECodeMemo "Invalid Set ID (%d)" for an id that is not stored.
  [[nodiscard]] const TSM_CharGroup& Get(int id) const;
  [[nodiscard]] int Count() const noexcept { return static_cast<int>(groups_.size()); }
  void Clear() noexcept;

  // int32 count, then the groups; loading re-adds each one, so duplicates collapse. A count that is
  // negative or larger than the rest of the stream could hold raises EReadError before anything is
  // read; any failure leaves the manager empty.
  void SaveToStream(TStream& stream) const override;
  void LoadFromStream(TStream& stream) override;
  [[nodiscard]] std::string ClassName() const override { return "TSM_CharGroupManager"; }

 protected:
  [[nodiscard]] std::unique_ptr<TSM_Base> NewInstance() const override;

 private:
  // invariant: no two stored groups are Equals
  std::vector<std::unique_ptr<TSM_CharGroup>> groups_;
};

// Reads one character specifier from text at the 1-based position into group (cleared first) and
// returns the position just after it. Raises ECodeMemo "Characters not in correct order for range
// specifier" for a range written high to low (the group keeps what came before).
//
// A position below 1 reads from the first character; a position past the end reads nothing and comes
// back unchanged. A backslash that ends the text gives no character (the specifier ends there), "\x"
// without hex digits is code 0, and a "-" that ends the text is the character "-" itself.
int ParseCharSpec(std::string_view text, int position, TSM_CharGroup& group);

}  // namespace quintor
