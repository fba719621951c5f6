/*
 * Stores the set as 32 bytes: byte b holds bits 8*(b%8) onward of word b/8, so the stream form is
 * the same on any host byte order.
 */
#include "lang/state_set.h"

#include "platform/stream.h"

namespace quintor {

void TStateSet::SaveToStream(TStream& stream) const {
  std::uint8_t bytes[32];
  for (int b = 0; b < 32; ++b) bytes[b] = static_cast<std::uint8_t>(words_[static_cast<std::size_t>(b / 8)] >> (8 * (b % 8)));
  stream.WriteBuffer(bytes, 32);
}

void TStateSet::LoadFromStream(TStream& stream) {
  std::uint8_t bytes[32];
  stream.ReadBuffer(bytes, 32);
  // Cleared first, because the loop below only ORs bytes in.
  words_ = {};
  for (int b = 0; b < 32; ++b) words_[static_cast<std::size_t>(b / 8)] |= std::uint64_t{bytes[b]} << (8 * (b % 8));
}

}  // namespace quintor
