// Cutting a stream into the chunks the control inserts: at most 8192 bytes each, and never ending in
// the first half of a line-end pair while more bytes follow, so that CR LF (or LF CR) arriving across
// a chunk boundary still makes one line break.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/stream.h"

namespace quintor {

constexpr int kStreamChunk = 8192;

// Bytes from the stream's position to its end (0 when the position lies past the end).
[[nodiscard]] std::int64_t RemainingBytes(TStream& stream);

// Whether the last of count bytes is a CR or LF that the following byte could complete to one break:
// it is not itself the second half of a pair. The run of line-end bytes is read from its start, which
// lies inside these bytes.
[[nodiscard]] bool EndsInOpenLineEnd(const char* bytes, int count) noexcept;

// Reads up to count bytes from the stream and hands them to sink in chunks as above; only bytes the
// stream delivered are handed on, and a stream that runs dry early ends the reading. Exceptions of the
// stream and of sink propagate.
void ReadStreamChunks(TStream& stream, std::int64_t count, const std::function<void(const char*, int)>& sink);

}  // namespace quintor
