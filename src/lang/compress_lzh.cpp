// LZH: LZSS over a 4096-byte ring (look-ahead 60, matches of 3..60 bytes) whose literals and match
// lengths share one adaptive Huffman code of 314 symbols; match positions are coded as distance - 1,
// the upper 6 bits with a fixed prefix code and the lower 6 bits plain. Bits run most significant first;
// the last byte is padded with zero bits. The bit stream carries no end mark: the reader stops at the
// size the container declares.
#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <string_view>

#include "lang/compressor.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

namespace quintor {

namespace {

constexpr std::string_view kSizeMismatch =
    "Compressor (LZH decompression) : Original and compressed sizes do not match !";
constexpr std::string_view kReadSuffix = " (LZH)";
constexpr std::string_view kNoTables = "LZH : Cannot get memory for dictionary tables";

constexpr int kRing = 4096;                      // ring buffer size; a power of two
constexpr int kLookAhead = 60;                   // longest match
constexpr int kThreshold = 2;                    // a match must be longer than this
constexpr int kSpaces = kRing - kLookAhead;      // the ring starts with this many spaces
constexpr int kNil = kRing;                      // "no node" in the match trees
constexpr int kSymbols = 256 - kThreshold + kLookAhead;  // 256 literals and 58 match lengths
constexpr int kNodes = kSymbols * 2 - 1;         // Huffman tree nodes
constexpr int kRoot = kNodes - 1;
constexpr unsigned kMaxFreq = 0x8000;            // the root's count that triggers a rebuild

// The fixed prefix code of a position's upper 6 bits: 1 code of 3 bits, 3 of 4, 8 of 5, 12 of 6,
// 24 of 7 and 16 of 8, assigned in canonical order. The decoder looks codes up by their first 8 bits.
struct TPositionCodes {
  std::array<std::uint8_t, 64> Code{};         // left-aligned in 8 bits
  std::array<std::uint8_t, 64> Length{};
  std::array<std::uint8_t, 256> Upper{};       // by the next 8 bits of the stream
  std::array<std::uint8_t, 256> UpperLength{};
};

constexpr TPositionCodes MakePositionCodes() {
  TPositionCodes t;
  constexpr int kCodesOfLength[9] = {0, 0, 0, 1, 3, 8, 12, 24, 16};
  unsigned code = 0;
  int value = 0;
  for (int length = 3; length <= 8; ++length) {
    for (int n = 0; n < kCodesOfLength[length]; ++n, ++value, ++code) {
      const unsigned first = code << (8 - length);
      t.Code[value] = static_cast<std::uint8_t>(first);
      t.Length[value] = static_cast<std::uint8_t>(length);
      for (unsigned rest = 0; rest < 1U << (8 - length); ++rest) {
        t.Upper[first | rest] = static_cast<std::uint8_t>(value);
        t.UpperLength[first | rest] = static_cast<std::uint8_t>(length);
      }
    }
    code <<= 1;
  }
  return t;
}

constexpr TPositionCodes kPositionCodes = MakePositionCodes();
static_assert(kPositionCodes.Code[1] == 0x20 && kPositionCodes.Code[11] == 0x88 && kPositionCodes.Code[63] == 0xFF);

// The adaptive Huffman tree. Nodes are kept in order of count (the sibling property); node k's
// children are son[k] and son[k] + 1, and a son value of kNodes or more names leaf symbol son - kNodes.
class THuffman {
 public:
  void Start() noexcept {
    for (int i = 0; i < kSymbols; ++i) {
      freq_[i] = 1;
      son_[i] = i + kNodes;
      prnt_[i + kNodes] = i;
    }
    for (int i = 0, j = kSymbols; j <= kRoot; i += 2, ++j) {
      freq_[j] = freq_[i] + freq_[i + 1];
      son_[j] = i;
      prnt_[i] = prnt_[i + 1] = j;
    }
    freq_[kNodes] = 0xFFFF;  // a sentinel above every count
    prnt_[kRoot] = 0;
  }

  // Calls put(bit) for each bit of the symbol's code, from the root down.
  template <typename TPut>
  void Encode(int symbol, TPut&& put) {
    // The depth is bounded by the counts (at most 0x8000 at the root), far below kNodes.
    std::array<std::uint8_t, kNodes> path;
    int depth = 0;
    int k = prnt_[symbol + kNodes];
    do {
      path[depth++] = static_cast<std::uint8_t>(k & 1);  // an odd node is the second child
    } while ((k = prnt_[k]) != kRoot);
    while (depth > 0) put(path[--depth]);
    Update(symbol);
  }

  // Walks down from the root with bits from bit().
  template <typename TBit>
  int Decode(TBit&& bit) {
    int c = son_[kRoot];
    while (c < kNodes) c = son_[c + bit()];
    c -= kNodes;
    Update(c);
    return c;
  }

 private:
  // Halves every count and builds the tree anew from the leaves.
  void Rebuild() noexcept {
    int j = 0;
    for (int i = 0; i < kNodes; ++i) {
      if (son_[i] >= kNodes) {
        freq_[j] = (freq_[i] + 1) / 2;
        son_[j] = son_[i];
        ++j;
      }
    }
    for (int i = 0, n = kSymbols; n < kNodes; i += 2, ++n) {
      const unsigned f = freq_[i] + freq_[i + 1];
      int k = n - 1;
      while (f < freq_[k]) --k;
      ++k;
      std::copy_backward(freq_.begin() + k, freq_.begin() + n, freq_.begin() + n + 1);
      freq_[k] = f;
      std::copy_backward(son_.begin() + k, son_.begin() + n, son_.begin() + n + 1);
      son_[k] = i;
    }
    for (int i = 0; i < kNodes; ++i) {
      const int k = son_[i];
      if (k >= kNodes) {
        prnt_[k] = i;
      } else {
        prnt_[k] = prnt_[k + 1] = i;
      }
    }
  }

  // Counts one more of the symbol and restores the order by swapping nodes up to the root.
  void Update(int symbol) noexcept {
    if (freq_[kRoot] == kMaxFreq) Rebuild();
    int c = prnt_[symbol + kNodes];
    do {
      const unsigned k = ++freq_[c];
      int l = c + 1;
      if (k > freq_[l]) {
        while (k > freq_[++l]) {
        }
        --l;
        freq_[c] = freq_[l];
        freq_[l] = k;

        const int i = son_[c];
        prnt_[i] = l;
        if (i < kNodes) prnt_[i + 1] = l;
        const int j = son_[l];
        son_[l] = i;
        prnt_[j] = c;
        if (j < kNodes) prnt_[j + 1] = c;
        son_[c] = j;
        c = l;
      }
    } while ((c = prnt_[c]) != 0);
  }

  std::array<unsigned, kNodes + 1> freq_{};        // [kNodes] is the sentinel
  std::array<int, kNodes + kSymbols> prnt_{};      // parent of each node; [kNodes + s]: leaf of symbol s
  std::array<int, kNodes> son_{};
};

// The encoder's ring and its match trees: one binary search tree of ring positions per first byte,
// ordered by the kLookAhead bytes at each position.
class TDictionary {
 public:
  // The ring holds kLookAhead - 1 more bytes that mirror its start, so a string never wraps.
  std::array<std::uint8_t, kRing + kLookAhead - 1> Text{};
  int MatchPosition = 0;  // distance - 1 of the longest match the last Insert found
  int MatchLength = 0;

  void Init() noexcept {
    for (int i = kRing + 1; i <= kRing + 256; ++i) rson_[i] = kNil;
    for (int i = 0; i < kRing; ++i) dad_[i] = kNil;
  }

  // Adds the string at r, finding the longest (and among those the nearest) earlier match of it; an
  // equal string of full length is replaced by r.
  void Insert(int r) noexcept {
    int cmp = 1;
    const std::uint8_t* key = &Text[r];
    int p = kRing + 1 + key[0];
    rson_[r] = lson_[r] = kNil;
    MatchLength = 0;
    for (;;) {
      if (cmp >= 0) {
        if (rson_[p] == kNil) {
          rson_[p] = r;
          dad_[r] = p;
          return;
        }
        p = rson_[p];
      } else {
        if (lson_[p] == kNil) {
          lson_[p] = r;
          dad_[r] = p;
          return;
        }
        p = lson_[p];
      }
      int i = 1;
      for (; i < kLookAhead; ++i) {
        if ((cmp = key[i] - Text[p + i]) != 0) break;
      }
      if (i > kThreshold) {
        const int position = ((r - p) & (kRing - 1)) - 1;
        if (i > MatchLength) {
          MatchPosition = position;
          if ((MatchLength = i) >= kLookAhead) break;
        }
        if (i == MatchLength && position < MatchPosition) MatchPosition = position;
      }
    }
    dad_[r] = dad_[p];
    lson_[r] = lson_[p];
    rson_[r] = rson_[p];
    dad_[lson_[p]] = r;
    dad_[rson_[p]] = r;
    if (rson_[dad_[p]] == p) {
      rson_[dad_[p]] = r;
    } else {
      lson_[dad_[p]] = r;
    }
    dad_[p] = kNil;
  }

  void Delete(int p) noexcept {
    if (dad_[p] == kNil) return;
    int q = 0;
    if (rson_[p] == kNil) {
      q = lson_[p];
    } else if (lson_[p] == kNil) {
      q = rson_[p];
    } else {
      q = lson_[p];
      if (rson_[q] != kNil) {
        do {
          q = rson_[q];
        } while (rson_[q] != kNil);
        rson_[dad_[q]] = lson_[q];
        dad_[lson_[q]] = dad_[q];
        lson_[q] = lson_[p];
        dad_[lson_[p]] = q;
      }
      rson_[q] = rson_[p];
      dad_[rson_[p]] = q;
    }
    dad_[q] = dad_[p];
    if (rson_[dad_[p]] == p) {
      rson_[dad_[p]] = q;
    } else {
      lson_[dad_[p]] = q;
    }
    dad_[p] = kNil;
  }

 private:
  // Indices kRing + 1 + c are the roots of the trees for first byte c; kNil (== kRing) is a harmless
  // scratch slot that the updates may write.
  std::array<int, kRing + 257> lson_{};
  std::array<int, kRing + 257> rson_{};
  std::array<int, kRing + 257> dad_{};
};

struct TEncoderTables {
  THuffman Huffman;
  TDictionary Dictionary;
};

struct TDecoderTables {
  THuffman Huffman;
  std::array<std::uint8_t, kRing> Ring{};
};

template <typename T>
std::unique_ptr<T> AllocateTables() {
  try {
    return std::make_unique<T>();
  } catch (const std::bad_alloc&) {
    throw ElzhException(std::string(kNoTables));
  }
}

// Reads exactly the input's declared bytes through the call's input buffer.
class TLzhSource {
 public:
  TLzhSource(TCompressorIo& io, std::int64_t size) noexcept : io_(io), left_(size) {}
  [[nodiscard]] bool More() const noexcept { return pos_ < end_ || left_ > 0; }
  std::uint8_t Get() {
    if (pos_ == end_) {
      end_ = static_cast<std::size_t>(std::min(left_, static_cast<std::int64_t>(TCompressor::kIoBufferSize)));
      io_.ReadExact(io_.InBuffer(), end_, kReadSuffix);
      left_ -= static_cast<std::int64_t>(end_);
      pos_ = 0;
    }
    return io_.InBuffer()[pos_++];
  }

 private:
  TCompressorIo& io_;
  std::int64_t left_;  // bytes not yet read from the stream
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
};

// Gathers bytes in the call's output buffer and writes them out when it is full.
class TLzhSink {
 public:
  explicit TLzhSink(TCompressorIo& io) noexcept : io_(io) {}
  void Put(std::uint8_t byte) {
    if (used_ == TCompressor::kIoBufferSize) Flush();
    io_.OutBuffer()[used_++] = byte;
  }
  void Flush() {
    io_.Write(io_.OutBuffer(), used_);
    used_ = 0;
  }

 private:
  TCompressorIo& io_;
  std::size_t used_ = 0;
};

class TBitWriter {
 public:
  explicit TBitWriter(TLzhSink& sink) noexcept : sink_(sink) {}
  // The low count (at most 24) bits of value, most significant first.
  void Put(std::uint32_t value, int count) {
    bits_ = (bits_ << count | (value & ((1U << count) - 1))) & 0xFFFFFFFFU;
    pending_ += count;
    while (pending_ >= 8) {
      pending_ -= 8;
      sink_.Put(static_cast<std::uint8_t>(bits_ >> pending_ & 0xFF));
    }
    bits_ &= (1U << pending_) - 1;
  }
  // Pads the last byte with zero bits.
  void Finish() {
    if (pending_ > 0) Put(0, 8 - pending_);
  }

 private:
  TLzhSink& sink_;
  std::uint32_t bits_ = 0;  // the low pending_ bits are still to be written
  int pending_ = 0;
};

// Reads bits lazily, a buffer at a time; needing a bit past the end of the input is a short read.
// GiveBack returns the bytes read ahead to the stream, so it ends right after the container.
class TBitReader {
 public:
  explicit TBitReader(TCompressorIo& io) noexcept : io_(io) {}
  int Bit() {
    if (count_ == 0) {
      if (pos_ == end_) {
        end_ = io_.ReadSome(io_.InBuffer(), TCompressor::kIoBufferSize);
        pos_ = 0;
        if (end_ == 0) throw ECompressorException(io_.ReadErrorText());
      }
      byte_ = io_.InBuffer()[pos_++];
      count_ = 8;
    }
    --count_;
    return byte_ >> count_ & 1;
  }
  unsigned Bits(int count) {
    unsigned value = 0;
    for (int i = 0; i < count; ++i) value = value << 1 | static_cast<unsigned>(Bit());
    return value;
  }
  void GiveBack() {
    if (pos_ == end_) return;
    try {
      io_.In().Seek(-static_cast<std::int64_t>(end_ - pos_), soFromCurrent);
    } catch (const EStreamError&) {
      throw ECompressorException(io_.ReadErrorText());
    }
    pos_ = end_;
  }

 private:
  TCompressorIo& io_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  unsigned byte_ = 0;
  int count_ = 0;  // bits of byte_ not yet read
};

}  // namespace

void TCompressor::CompressLZH(TCompressorIo& io, std::int64_t size) {
  if (size == 0) return;  // no bits at all
  const auto tables = AllocateTables<TEncoderTables>();
  THuffman& huffman = tables->Huffman;
  TDictionary& dict = tables->Dictionary;
  auto& text = dict.Text;
  TLzhSource source(io, size);
  TLzhSink sink(io);
  TBitWriter bits(sink);
  auto putBit = [&bits](int bit) { bits.Put(static_cast<std::uint32_t>(bit), 1); };

  huffman.Start();
  dict.Init();
  int s = 0;
  int r = kSpaces;
  std::fill(text.begin(), text.begin() + r, static_cast<std::uint8_t>(' '));
  int len = 0;
  for (; len < kLookAhead && source.More(); ++len) text[r + len] = source.Get();
  for (int i = 1; i <= kLookAhead; ++i) dict.Insert(r - i);
  dict.Insert(r);
  do {
    // Past the end of the input the look-ahead holds stale bytes: no match may reach them.
    dict.MatchLength = std::min(dict.MatchLength, len);
    if (dict.MatchLength <= kThreshold) {
      dict.MatchLength = 1;
      huffman.Encode(text[r], putBit);
    } else {
      huffman.Encode(255 - kThreshold + dict.MatchLength, putBit);
      const auto position = static_cast<unsigned>(dict.MatchPosition);
      const unsigned upper = position >> 6;
      bits.Put(kPositionCodes.Code[upper] >> (8 - kPositionCodes.Length[upper]), kPositionCodes.Length[upper]);
      bits.Put(position & 0x3F, 6);
    }
    const int last = dict.MatchLength;
    int i = 0;
    for (; i < last && source.More(); ++i) {
      const std::uint8_t c = source.Get();
      dict.Delete(s);
      text[s] = c;
      if (s < kLookAhead - 1) text[s + kRing] = c;
      s = (s + 1) & (kRing - 1);
      r = (r + 1) & (kRing - 1);
      dict.Insert(r);
    }
    for (; i < last; ++i) {
      dict.Delete(s);
      s = (s + 1) & (kRing - 1);
      r = (r + 1) & (kRing - 1);
      if (--len > 0) dict.Insert(r);
    }
  } while (len > 0);
  bits.Finish();
  sink.Flush();
}

void TCompressor::DecompressLZH(TCompressorIo& io, std::int64_t size) {
  if (size < 0) throw ECompressorException(std::string(kSizeMismatch));
  if (size == 0) return;
  const auto tables = AllocateTables<TDecoderTables>();
  THuffman& huffman = tables->Huffman;
  auto& ring = tables->Ring;
  TBitReader reader(io);
  TLzhSink sink(io);
  auto bit = [&reader] { return reader.Bit(); };

  huffman.Start();
  std::fill(ring.begin(), ring.begin() + kSpaces, static_cast<std::uint8_t>(' '));
  int r = kSpaces;
  std::int64_t count = 0;
  while (count < size) {
    const int c = huffman.Decode(bit);
    if (c < 256) {
      sink.Put(static_cast<std::uint8_t>(c));
      ring[r] = static_cast<std::uint8_t>(c);
      r = (r + 1) & (kRing - 1);
      ++count;
      continue;
    }
    // The position: 8 bits find the upper part's code length, then the lower 6 bits complete it.
    unsigned v = reader.Bits(8);
    const unsigned upper = kPositionCodes.Upper[v];
    const int codeLength = kPositionCodes.UpperLength[v];
    v = v << (codeLength - 2) | reader.Bits(codeLength - 2);
    const unsigned position = upper << 6 | (v & 0x3F);
    const int length = c - 255 + kThreshold;
    // A match running past the declared size means the stream does not belong to that size.
    if (length > size - count) throw ECompressorException(std::string(kSizeMismatch));
    int from = (r - static_cast<int>(position) - 1) & (kRing - 1);
    for (int k = 0; k < length; ++k) {
      const std::uint8_t b = ring[from];
      from = (from + 1) & (kRing - 1);
      sink.Put(b);
      ring[r] = b;
      r = (r + 1) & (kRing - 1);
    }
    count += length;
  }
  sink.Flush();
  reader.GiveBack();
}

}  // namespace quintor
