// Little-endian reading and writing of the binary stream forms of persistent objects.
// Readers raise EReadError when the stream ends early; they treat the bytes as untrusted input.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/stream.h"

namespace quintor {

void WriteByte(TStream& stream, std::uint8_t value);
// A flag is one byte, 1 for true.
void WriteFlag(TStream& stream, bool value);
void WriteUInt16(TStream& stream, std::uint16_t value);
void WriteInt16(TStream& stream, std::int16_t value);
void WriteUInt32(TStream& stream, std::uint32_t value);
void WriteInt32(TStream& stream, std::int32_t value);
// 32 bytes: element i is bit i % 8 of byte i / 8.
void WriteSet(TStream& stream, const std::bitset<256>& set);
// A 32-bit length, then the characters. Raises EWriteError for text longer than a 32-bit length can say.
void WriteLongString(TStream& stream, std::string_view text);
// A 1-byte length, then the characters; like every short string it holds at most 255 characters, so
// longer text is cut there.
void WriteShortString(TStream& stream, std::string_view text);

[[nodiscard]] std::uint8_t ReadByte(TStream& stream);
// Any non-zero byte is true.
[[nodiscard]] bool ReadFlag(TStream& stream);
[[nodiscard]] std::uint16_t ReadUInt16(TStream& stream);
[[nodiscard]] std::int16_t ReadInt16(TStream& stream);
[[nodiscard]] std::uint32_t ReadUInt32(TStream& stream);
[[nodiscard]] std::int32_t ReadInt32(TStream& stream);
[[nodiscard]] std::bitset<256> ReadSet(TStream& stream);
// A negative length or one longer than what is left of the stream raises EReadError before any
// memory is taken for the text.
[[nodiscard]] std::string ReadLongString(TStream& stream);
[[nodiscard]] std::string ReadShortString(TStream& stream);

}  // namespace quintor
