/*
 * Writes and reads fixed-size little-endian integers, one-byte flags, 256-element sets packed into
 * 32 bytes and length-prefixed strings over a TStream. Each WriteX has a matching ReadX that uses
 * the same byte layout, so a value written by one is read back unchanged by the other. The string
 * readers check the stored length against the bytes left in the stream before they allocate
 * anything.
 */
#include "platform/stream_io.h"

#include <array>
#include <cstddef>
#include <limits>

#include "platform/exceptions.h"

namespace quintor {

namespace {

// Byte i holds bits 8i to 8i+7, least significant first; N=2 with value 0x1234 writes 0x34 then
// 0x12, and higher bits beyond N bytes are dropped.
template <std::size_t N>
void WriteLittle(TStream& stream, std::uint32_t value) {
  std::array<std::uint8_t, N> bytes{};
  for (std::size_t i = 0; i < N; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
  stream.WriteBuffer(bytes.data(), N);
}

template <std::size_t N>
std::uint32_t ReadLittle(TStream& stream) {
  std::array<std::uint8_t, N> bytes{};
  stream.ReadBuffer(bytes.data(), N);
  std::uint32_t value = 0;
  // Reassembles in the same order WriteLittle used, so byte 0 lands in the lowest bits.
  for (std::size_t i = 0; i < N; ++i) value |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
  return value;
}

// Reads count characters, first making sure the stream has them, so that a corrupt length cannot make
// us allocate gigabytes.
std::string ReadChars(TStream& stream, std::int64_t count) {
  // Count is 64-bit here, so a corrupt 32-bit length that reads as negative is caught by the first
  // test rather than turning into a huge size_t.
  if (count < 0 || count > stream.GetSize() - stream.GetPosition()) throw EReadError("Stream read error");
  std::string text(static_cast<std::size_t>(count), '\0');
  stream.ReadBuffer(text.data(), count);
  return text;
}

}  // namespace

void WriteByte(TStream& stream, std::uint8_t value) { stream.WriteBuffer(&value, 1); }

void WriteFlag(TStream& stream, bool value) { WriteByte(stream, value ? 1 : 0); }

void WriteUInt16(TStream& stream, std::uint16_t value) { WriteLittle<2>(stream, value); }

void WriteInt16(TStream& stream, std::int16_t value) {
  // The cast keeps the two's complement bits: -1 becomes 0xFFFF and is written as FF FF, which
  // ReadInt16 casts back to -1.
  WriteLittle<2>(stream, static_cast<std::uint16_t>(value));
}

void WriteUInt32(TStream& stream, std::uint32_t value) { WriteLittle<4>(stream, value); }

void WriteInt32(TStream& stream, std::int32_t value) {
  WriteLittle<4>(stream, static_cast<std::uint32_t>(value));
}

void WriteSet(TStream& stream, const std::bitset<256>& set) {
  std::array<std::uint8_t, 32> bytes{};
  for (std::size_t i = 0; i < 256; ++i) {
    // Element 10, for example, sets bit 2 of byte 1.
    if (set[i]) bytes[i / 8] = static_cast<std::uint8_t>(bytes[i / 8] | (1u << (i % 8)));
  }
  stream.WriteBuffer(bytes.data(), bytes.size());
}

void WriteLongString(TStream& stream, std::string_view text) {
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    throw EWriteError("String too long for a stream");
  }
  WriteInt32(stream, static_cast<std::int32_t>(text.size()));
  stream.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
}

void WriteShortString(TStream& stream, std::string_view text) {
  // substr clamps to the view's size, so text of 255 bytes or fewer passes through whole; the
  // limit counts bytes, not characters.
  text = text.substr(0, 255);
  WriteByte(stream, static_cast<std::uint8_t>(text.size()));
  stream.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
}

std::uint8_t ReadByte(TStream& stream) {
  std::uint8_t value = 0;
  stream.ReadBuffer(&value, 1);
  return value;
}

bool ReadFlag(TStream& stream) { return ReadByte(stream) != 0; }

std::uint16_t ReadUInt16(TStream& stream) { return static_cast<std::uint16_t>(ReadLittle<2>(stream)); }

std::int16_t ReadInt16(TStream& stream) { return static_cast<std::int16_t>(ReadLittle<2>(stream)); }

std::uint32_t ReadUInt32(TStream& stream) { return ReadLittle<4>(stream); }

std::int32_t ReadInt32(TStream& stream) { return static_cast<std::int32_t>(ReadLittle<4>(stream)); }

std::bitset<256> ReadSet(TStream& stream) {
  std::array<std::uint8_t, 32> bytes{};
  stream.ReadBuffer(bytes.data(), bytes.size());
  std::bitset<256> set;
  for (std::size_t i = 0; i < 256; ++i) set[i] = (bytes[i / 8] >> (i % 8)) & 1u;
  return set;
}

// The length is read first and ReadChars then validates it against what remains.
std::string ReadLongString(TStream& stream) { return ReadChars(stream, ReadInt32(stream)); }

std::string ReadShortString(TStream& stream) { return ReadChars(stream, ReadByte(stream)); }

}  // namespace quintor
