#include "editor/core/stream_chunks.h"

#include <algorithm>
#include <array>

#include "editor/core/line_node.h"

namespace quintor {

std::int64_t RemainingBytes(TStream& stream) {
  const std::int64_t position = stream.GetPosition();
  const std::int64_t size = stream.GetSize();
  return std::max<std::int64_t>(0, size - position);
}

bool EndsInOpenLineEnd(const char* bytes, int count) noexcept {
  auto isBreak = [](char c) { return c == kCR || c == kLF; };
  if (count <= 0 || !isBreak(bytes[count - 1])) return false;
  int run = count - 1;
  while (run > 0 && isBreak(bytes[run - 1])) --run;
  // The pairing rule of NormalizeLineEnds: a break byte after a different, unpaired one completes it.
  char open = 0;
  for (int i = run; i < count; ++i) open = (open != 0 && open != bytes[i]) ? 0 : bytes[i];
  return open != 0;
}

void ReadStreamChunks(TStream& stream, std::int64_t count, const std::function<void(const char*, int)>& sink) {
  std::array<char, kStreamChunk + 1> buffer{};
  std::int64_t left = count;
  int carried = 0;  // bytes at the buffer's start held back from the previous chunk
  while (carried > 0 || left > 0) {
    int have = carried;
    while (have < kStreamChunk && left > 0) {
      const std::int64_t want = std::min<std::int64_t>(kStreamChunk - have, left);
      const std::int64_t got = std::min(stream.Read(buffer.data() + have, want), want);
      if (got <= 0) {
        left = 0;  // the stream ended before its size said: what it gave is the text
        break;
      }
      have += static_cast<int>(got);
      left -= got;
    }
    int take = have;
    if (left > 0 && EndsInOpenLineEnd(buffer.data(), have)) take = have - 1;
    const char held = buffer[static_cast<std::size_t>(take)];
    sink(buffer.data(), take);
    carried = have - take;
    if (carried > 0) buffer[0] = held;
  }
}

}  // namespace quintor
