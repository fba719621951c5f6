// A set of scanner states 0..255 (also used for sets of token values): 32 bytes, bit s of byte s / 8,
// least significant bit first, in the stream forms.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace quintor {

class TStream;

class TStateSet {
 public:
  constexpr TStateSet() noexcept = default;

  [[nodiscard]] constexpr bool Has(int s) const noexcept {
    return ((words_[static_cast<unsigned>(s) >> 6 & 3] >> (static_cast<unsigned>(s) & 63)) & 1u) != 0;
  }
  constexpr void Include(int s) noexcept { words_[static_cast<unsigned>(s) >> 6 & 3] |= std::uint64_t{1} << (static_cast<unsigned>(s) & 63); }
  constexpr void Exclude(int s) noexcept { words_[static_cast<unsigned>(s) >> 6 & 3] &= ~(std::uint64_t{1} << (static_cast<unsigned>(s) & 63)); }
  [[nodiscard]] constexpr bool Empty() const noexcept { return (words_[0] | words_[1] | words_[2] | words_[3]) == 0; }
  [[nodiscard]] constexpr bool Intersects(const TStateSet& o) const noexcept {
    return ((words_[0] & o.words_[0]) | (words_[1] & o.words_[1]) | (words_[2] & o.words_[2]) | (words_[3] & o.words_[3])) != 0;
  }
  constexpr TStateSet& operator|=(const TStateSet& o) noexcept {
    for (int i = 0; i < 4; ++i) words_[i] |= o.words_[i];
    return *this;
  }
  constexpr TStateSet& operator&=(const TStateSet& o) noexcept {
    for (int i = 0; i < 4; ++i) words_[i] &= o.words_[i];
    return *this;
  }
  // Removes the members of o.
  constexpr TStateSet& operator-=(const TStateSet& o) noexcept {
    for (int i = 0; i < 4; ++i) words_[i] &= ~o.words_[i];
    return *this;
  }
  friend constexpr TStateSet operator|(TStateSet a, const TStateSet& b) noexcept { return a |= b; }
  friend constexpr TStateSet operator&(TStateSet a, const TStateSet& b) noexcept { return a &= b; }
  friend constexpr TStateSet operator-(TStateSet a, const TStateSet& b) noexcept { return a -= b; }
  friend constexpr bool operator==(const TStateSet& a, const TStateSet& b) noexcept {
    return ((a.words_[0] ^ b.words_[0]) | (a.words_[1] ^ b.words_[1]) | (a.words_[2] ^ b.words_[2]) |
            (a.words_[3] ^ b.words_[3])) == 0;
  }
  // A 64-bit digest for caches keyed by state sets: equal sets have equal digests.
  [[nodiscard]] constexpr std::uint64_t Hash() const noexcept {
    std::uint64_t h = words_[0] * 0x9E3779B97F4A7C15ull;
    h = (h ^ (h >> 29) ^ words_[1]) * 0xBF58476D1CE4E5B9ull;
    h = (h ^ (h >> 31) ^ words_[2]) * 0x94D049BB133111EBull;
    h = (h ^ (h >> 29) ^ words_[3]) * 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 32);
  }
  // The lowest member, or -1 when empty. Inline: the scanner asks it on every change of states.
  [[nodiscard]] constexpr int Lowest() const noexcept {
    for (int i = 0; i < 4; ++i) {
      const std::uint64_t word = words_[static_cast<std::size_t>(i)];
      if (word != 0) return i * 64 + std::countr_zero(word);
    }
    return -1;
  }
  [[nodiscard]] static constexpr TStateSet Of(std::initializer_list<int> members) noexcept {
    TStateSet s;
    for (int m : members) s.Include(m);
    return s;
  }

  // The 32-byte stream form.
  void SaveToStream(TStream& stream) const;
  void LoadFromStream(TStream& stream);

 private:
  std::array<std::uint64_t, 4> words_{};
};

}  // namespace quintor
