// KH: the input cut into blocks of up to 32768 bytes; each block is stored as it is, or compressed into
// literals, copies from up to 4095 bytes back in the same block, and runs of one byte.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "lang/compressor.h"
#include "platform/exceptions.h"

namespace quintor {

namespace {

constexpr std::string_view kSizeMismatch =
    "Compressor (decompression Compressor/KH) : Original and compressed sizes do not match !";
constexpr std::string_view kReadSuffix = " (Compressor/KH)";

constexpr std::uint16_t kNoPosition = 0xFFFF;  // an empty hash slot: no block position is that large
constexpr std::size_t kMaxDistance = 4095;     // 12 bits
constexpr std::size_t kMinCopy = 3;
constexpr std::size_t kMaxCopy = 18;           // 4 bits of length - 3
constexpr std::size_t kMinRun = 16;
constexpr std::size_t kMaxRun = 4095;          // what the coder writes; a run item can say up to 4111
constexpr std::size_t kItemsPerControlWord = 16;
// A stored block of a full input block; nothing longer is ever written.
constexpr std::size_t kMaxBlockLength = TCompressor::kBlockSize + 1;

unsigned Hash(const std::uint8_t* p) noexcept {
  const std::uint32_t key = ((static_cast<std::uint32_t>(p[0]) << 4 ^ p[1]) << 4) ^ p[2];
  return (key * 40543U) >> 4 & 0x0FFF;
}

// Control words and copy items are stored high byte first.
void PutHighFirst(std::uint8_t* at, std::uint32_t value) noexcept {
  at[0] = static_cast<std::uint8_t>(value >> 8 & 0xFF);
  at[1] = static_cast<std::uint8_t>(value & 0xFF);
}

[[noreturn]] void Corrupt() { throw ECompressorException(std::string(kSizeMismatch)); }

}  // namespace

std::size_t TCompressor::CompressBlockKH(const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                                         THashTable& hash) noexcept {
  hash.fill(kNoPosition);
  out[0] = kCompressedBlock;
  std::size_t control = 1;  // where the current control word goes
  std::size_t y = 3;        // output length so far
  std::uint32_t command = 0;
  std::size_t items = 0;
  std::size_t p = 0;
  // The output may pass n by at most one control word and one run item before the loop sees it, which
  // the I/O buffer's 16 spare bytes hold.
  while (p < n && y <= n) {
    if (items == kItemsPerControlWord) {
      PutHighFirst(out + control, command);
      control = y;
      y += 2;
      items = 0;
      command = 0;
    }
    ++items;
    std::size_t run = 1;
    while (p + run < n && run < kMaxRun && in[p + run] == in[p]) ++run;
    if (run >= kMinRun) {
      const std::size_t extra = run - kMinRun;
      out[y] = 0;
      out[y + 1] = static_cast<std::uint8_t>(extra >> 8);
      out[y + 2] = static_cast<std::uint8_t>(extra & 0xFF);
      out[y + 3] = in[p];
      y += 4;
      p += run;
      command = command << 1 | 1;
      continue;
    }
    // With fewer than three bytes left no copy can be long enough, so those positions need no hash.
    if (n - p >= kMinCopy) {
      const unsigned h = Hash(in + p);
      const std::uint16_t candidate = hash[h];
      hash[h] = static_cast<std::uint16_t>(p);
      if (candidate != kNoPosition && p - candidate <= kMaxDistance) {
        std::size_t length = 0;
        while (length < kMaxCopy && p + length < n && in[candidate + length] == in[p + length]) ++length;
        if (length >= kMinCopy) {
          PutHighFirst(out + y, static_cast<std::uint32_t>((p - candidate) << 4 | (length - kMinCopy)));
          y += 2;
          p += length;
          command = command << 1 | 1;
          continue;
        }
      }
    }
    out[y++] = in[p++];
    command <<= 1;
  }
  PutHighFirst(out + control, command << (kItemsPerControlWord - items));
  if (y > n) {
    out[0] = kStoredBlock;
    std::copy(in, in + n, out + 1);
    return n + 1;
  }
  return y;
}

std::ptrdiff_t TCompressor::ExpandBlockKH(const std::uint8_t* in, std::size_t length, std::uint8_t* out,
                                          std::size_t capacity) noexcept {
  if (length == 0) return -1;
  if (in[0] == kStoredBlock) {
    if (length - 1 > capacity) return -1;
    std::copy(in + 1, in + length, out);
    return static_cast<std::ptrdiff_t>(length - 1);
  }
  if (in[0] != kCompressedBlock || length < 3) return -1;
  std::size_t x = 1;
  std::size_t y = 0;
  std::uint32_t command = 0;
  std::size_t bits = 0;
  while (x < length) {
    if (bits == 0) {
      if (length - x < 2) return -1;
      command = static_cast<std::uint32_t>(in[x]) << 8 | in[x + 1];
      x += 2;
      bits = kItemsPerControlWord;
      continue;
    }
    const bool literal = (command & 0x8000) == 0;
    command = command << 1 & 0xFFFF;
    --bits;
    if (literal) {
      if (y >= capacity) return -1;
      out[y++] = in[x++];
      continue;
    }
    if (length - x < 2) return -1;
    const std::uint32_t key = static_cast<std::uint32_t>(in[x]) << 8 | in[x + 1];
    const std::size_t distance = key >> 4;
    if (distance == 0) {  // a run: 0x00, high, low, byte
      if (length - x < 4) return -1;
      const std::size_t count = (static_cast<std::size_t>(in[x + 1]) << 8 | in[x + 2]) + kMinRun;
      if (count > capacity - y) return -1;
      std::fill(out + y, out + y + count, in[x + 3]);
      y += count;
      x += 4;
    } else {
      const std::size_t count = (key & 0x0F) + kMinCopy;
      // A copy reaches back only into this block's output and never past the room left.
      if (distance > y || count > capacity - y) return -1;
      for (std::size_t i = 0; i < count; ++i) out[y + i] = out[y + i - distance];  // may overlap itself
      y += count;
      x += 2;
    }
  }
  return static_cast<std::ptrdiff_t>(y);
}

void TCompressor::CompressKH(TCompressorIo& io, std::int64_t size) {
  std::int64_t remaining = size;
  std::size_t n = 0;
  // A block follows every full one, so an input of a multiple of 32768 bytes ends with an empty block.
  do {
    n = static_cast<std::size_t>(std::min(remaining, static_cast<std::int64_t>(kBlockSize)));
    io.ReadExact(io.InBuffer(), n, kReadSuffix);
    const std::size_t length = CompressBlockKH(io.InBuffer(), n, io.OutBuffer(), *hash_);
    const std::uint8_t prefix[2] = {static_cast<std::uint8_t>(length & 0xFF), static_cast<std::uint8_t>(length >> 8)};
    io.Write(prefix, 2);
    io.Write(io.OutBuffer(), length);
    remaining -= static_cast<std::int64_t>(n);
  } while (n == kBlockSize);
}

void TCompressor::DecompressKH(TCompressorIo& io, std::int64_t size) {
  if (size < 0) Corrupt();
  std::int64_t total = 0;
  std::ptrdiff_t produced = 0;
  do {
    std::uint8_t prefix[2];
    io.ReadExact(prefix, 2);
    const std::size_t length = static_cast<std::size_t>(prefix[0]) | static_cast<std::size_t>(prefix[1]) << 8;
    if (length == 0 || length > kMaxBlockLength) Corrupt();
    io.ReadExact(io.InBuffer(), length);
    // No block writes past the size the container declares.
    const auto capacity = static_cast<std::size_t>(std::min(size - total, static_cast<std::int64_t>(kBlockSize)));
    produced = ExpandBlockKH(io.InBuffer(), length, io.OutBuffer(), capacity);
    if (produced < 0) Corrupt();
    io.Write(io.OutBuffer(), static_cast<std::size_t>(produced));
    total += produced;
  } while (static_cast<std::size_t>(produced) == kBlockSize);
  if (total != size) Corrupt();
}

}  // namespace quintor
