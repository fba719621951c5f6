// The compressor: the exact bytes of both container formats, round trips of awkward sizes and contents,
// stream and file modes, Advise's sampling, every error it reports, and damaged or cut containers,
// which must raise the compressor's error without reading, writing or allocating out of bounds.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "lang/compressor.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

namespace quintor {
namespace {

using Bytes = std::string;

// ---- helpers

Bytes Contents(TMemoryStream& s) {
  // Copies every byte the stream holds, from its start and regardless of its current position, so
  // any prefix written before the container is included.
  return Bytes(static_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.GetSize()));
}

// Little-endian four bytes, lowest first: 32768 gives 00 80 00 00. Containers store their declared
// size this way after the four-byte magic, and taking the first two bytes of the result gives a
// block's length field.
Bytes I32(std::uint32_t v) {
  return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF), static_cast<char>(v >> 16 & 0xFF),
          static_cast<char>(v >> 24 & 0xFF)};
}

// Each int is cut to a char, so values are meant to lie in 0..255.
Bytes Hex(std::initializer_list<int> bytes) {
  Bytes out;
  for (int b : bytes) out += static_cast<char>(b);
  return out;
}

// The size a container declares (its int32 at offset 4).
std::int64_t Declared(const Bytes& container) {
  // Assembles the little-endian word and reinterprets it as signed, so a flipped top bit or
  // 0xFFFFFFFF reads as a negative size. The container must hold at least eight bytes, since
  // indexes 4..7 are not checked.
  std::uint32_t raw = 0;
  for (int i = 0; i < 4; ++i) raw |= static_cast<std::uint32_t>(static_cast<unsigned char>(container[4 + i])) << (8 * i);
  return static_cast<std::int32_t>(raw);
}

// Seeded so every run builds the same bytes; only the low byte of each draw is kept.
Bytes Random(std::size_t n, std::uint32_t seed) {
  std::mt19937 engine(seed);
  Bytes out(n, '\0');
  for (char& c : out) c = static_cast<char>(engine() & 0xFF);
  return out;
}

// Lines of markup-like words: repetitive the way source text is.
Bytes TextLike(std::size_t n, std::uint32_t seed) {
  // A CRLF follows about one word in nine, otherwise a space. The final resize cuts the last word,
  // so the result is exactly n bytes.
  static const char* const kWords[] = {"<div", "class=", "\"item\"", "</div>", "the", "of", "and", "<a href=",
                                       "\"index.html\"", "table", "function", "return", "var", "{", "}", "\t"};
  std::mt19937 engine(seed);
  Bytes out;
  while (out.size() < n) {
    out += kWords[engine() % std::size(kWords)];
    out += (engine() % 9 == 0) ? "\r\n" : " ";
  }
  out.resize(n);
  return out;
}

// Stream mode is switched on before the streams are set. The optional written receives the count
// Compress returns, which the tests compare with the container's length.
Bytes CompressBytes(const Bytes& data, int method, std::int64_t* written = nullptr) {
  TReadOnlyMemoryStream in(data.data(), static_cast<std::int64_t>(data.size()));
  TMemoryStream out;
  TCompressor c;
  c.SetStreamMode(true);
  c.SetMethod(method);
  c.SetInputStream(&in);
  c.SetOutputStream(&out);
  const std::int64_t n = c.Compress();
  if (written != nullptr) *written = n;
  return Contents(out);
}

// No method is set: the container's magic alone decides how it is read, which is why one
// compressor can read both formats in turn.
Bytes DecompressBytes(const Bytes& container, std::int64_t* written = nullptr) {
  TReadOnlyMemoryStream in(container.data(), static_cast<std::int64_t>(container.size()));
  TMemoryStream out;
  TCompressor c;
  c.SetStreamMode(true);
  c.SetInputStream(&in);
  c.SetOutputStream(&out);
  const std::int64_t n = c.Decompress();
  if (written != nullptr) *written = n;
  return Contents(out);
}

// The message of the compressor error that f raises; fails the test for anything else.
template <typename F>
std::string ErrorOf(F&& f) {
  // Only the compressor's exception is caught; any other exception leaves this helper and fails
  // the test as unexpected. When nothing is thrown the empty string returned also fails the
  // caller's comparison.
  try {
    f();
  } catch (const ECompressorException& e) {
    return e.what();
  }
  ADD_FAILURE() << "no ECompressorException";
  return {};
}

// A stream over bytes that can be made to fail: its size unknown, its size claimed larger than its bytes
// (reads then come up short), or its writes cut off after a budget.
class TFaultyStream : public TStream {
 public:
  // Each switch below is off at its default: -1 means no claimed size and no write budget.
  explicit TFaultyStream(Bytes bytes = {}) : bytes_(std::move(bytes)) {}
  bool SizeUnknown = false;
  std::int64_t ClaimedSize = -1;
  std::int64_t WriteBudget = -1;

  // Reads are clamped to the bytes really held, and to zero past them, so a larger ClaimedSize
  // lets the position go beyond the data and reads then come up short.
  std::int64_t Read(void* buffer, std::int64_t count) override {
    const auto size = static_cast<std::int64_t>(bytes_.size());
    const std::int64_t n = std::max<std::int64_t>(0, std::min(count, size - position_));
    std::memcpy(buffer, bytes_.data() + position_, static_cast<std::size_t>(n));
    position_ += n;
    return n;
  }
  // Once the budget is spent writes return fewer bytes than asked, down to zero, and the
  // compressor has to notice the short count.
  std::int64_t Write(const void* buffer, std::int64_t count) override {
    std::int64_t n = count;
    if (WriteBudget >= 0) {
      n = std::min(count, WriteBudget);
      WriteBudget -= n;
    }
    bytes_.append(static_cast<const char*>(buffer), static_cast<std::size_t>(n));
    return n;
  }
  // Seeking from the end throws while SizeUnknown is set; the tests expect the compressor to turn
  // this into its failed-to-obtain-size error. Otherwise the claimed size, when set, stands in for
  // the true length in the position arithmetic.
  std::int64_t Seek(std::int64_t offset, int origin) override {
    if (origin == soFromEnd && SizeUnknown) throw EStreamError("no size");
    const std::int64_t size = ClaimedSize >= 0 ? ClaimedSize : static_cast<std::int64_t>(bytes_.size());
    position_ = SeekTarget(offset, origin, position_, size);
    return position_;
  }
  [[nodiscard]] const Bytes& Data() const noexcept { return bytes_; }

 private:
  Bytes bytes_;
  std::int64_t position_ = 0;
};

// mkdtemp fills in the XXXXXX in place and creates the directory. The destructor removes the whole
// tree and ignores failures; copying is deleted so only one object removes the directory.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quintor-compressor-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  // Only joins the name; the file need not exist.
  [[nodiscard]] std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// The temporary stream is flushed and closed at the end of the statement, so the file is complete
// before anything reads it.
void WriteFile(const std::string& name, const Bytes& data) {
  std::ofstream(name, std::ios::binary) << data;
}

// A missing file yields an empty result rather than an error.
Bytes ReadFile(const std::string& name) {
  std::ifstream f(name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), {});
}

// ---- the exact formats

TEST(CompressorFormat, KHContainersAreByteExact) {
  // Eight runs of 4095 give 32760 bytes; the literal and the copy of 7 add 8 more, exactly 32768,
  // one full block.
  const Bytes runOf8Full = [] {
    Bytes block = Hex({0x40, 0xFF, 0x40});
    for (int i = 0; i < 8; ++i) block += Hex({0x00, 0x0F, 0xEF, 0x00});  // runs of 4095 zero bytes
    block += Hex({0x00, 0x00, 0x14});  // a literal 0, then a copy of 7 at distance 1
    return block;
  }();
  // Each case fixes the whole container, so any change in block layout, item coding or header
  // shows up as a byte difference.
  const struct {
    const char* name;
    Bytes input;
    Bytes container;
  } cases[] = {
      {"empty: one empty stored block", "", "WRZL" + I32(0) + Hex({0x01, 0x00, 0x80})},
      {"one byte: stored, compressing would grow it", "A", "WRZL" + I32(1) + Hex({0x02, 0x00, 0x80, 'A'})},
      {"15 equal bytes: a literal and a copy of 14 at distance 1", Bytes(15, 'x'),
       "WRZL" + I32(15) + Hex({0x06, 0x00, 0x40, 0x40, 0x00, 'x', 0x00, 0x1B})},
      {"100 equal bytes: one run item", Bytes(100, 'x'),
       "WRZL" + I32(100) + Hex({0x07, 0x00, 0x40, 0x80, 0x00, 0x00, 0x00, 0x54, 'x'})},
      {"32768 bytes: a full block, then an empty one", Bytes(32768, '\0'),
       "WRZL" + I32(32768) + I32(static_cast<std::uint32_t>(runOf8Full.size())).substr(0, 2) + runOf8Full +
           Hex({0x01, 0x00, 0x80})},
  };
  // Checks the exact bytes, that the returned count equals the container's length, and that
  // decompressing gives the input back.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::int64_t written = 0;
    EXPECT_EQ(CompressBytes(c.input, TCompressor::cmKH, &written), c.container);
    EXPECT_EQ(written, static_cast<std::int64_t>(c.container.size()));
    EXPECT_EQ(DecompressBytes(c.container), c.input);
  }
}

TEST(CompressorFormat, AControlWordIsReservedOnlyForAnItemThatFollows) {
  // 15 literals and a run are 16 items: one control word, nothing reserved after it. A 17th item (a
  // literal) gets a second control word in front of it, padded with zero bits.
  const Bytes letters = "abcdefghijklmno";
  // 15 letters plus 100 'z' make 115 bytes, the size declared below; adding '!' gives 116.
  const Bytes sixteen = letters + Bytes(100, 'z');
  EXPECT_EQ(CompressBytes(sixteen, TCompressor::cmKH),
            "WRZL" + I32(115) + Hex({0x16, 0x00, 0x40, 0x00, 0x01}) + letters + Hex({0x00, 0x00, 0x54, 'z'}));
  EXPECT_EQ(CompressBytes(sixteen + "!", TCompressor::cmKH),
            "WRZL" + I32(116) + Hex({0x19, 0x00, 0x40, 0x00, 0x01}) + letters +
                Hex({0x00, 0x00, 0x54, 'z', 0x00, 0x00, '!'}));
  // The padded second control word must still decode to the same 116 bytes.
  EXPECT_EQ(DecompressBytes(CompressBytes(sixteen + "!", TCompressor::cmKH)), sixteen + "!");
}

// The coder remembers one position per hash slot, so two triples that share a slot hide each other:
// which copies it finds, and so its bytes, depend on the hash function itself.
unsigned TripleHash(const Bytes& t) {
  // The result is masked to 12 bits, so there are 4096 slots, numbered 0 to 4095.
  const auto b = [&t](int i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(t[static_cast<std::size_t>(i)])); };
  return ((((b(0) * 16) ^ b(1)) * 16 ^ b(2)) * 40543U) >> 4 & 0x0FFF;
}

// Both inputs have the same shape and length and differ only in the middle triple's slot, so the
// difference in output comes from the hash alone.
TEST(CompressorFormat, CopiesAreFoundThroughTheSpecifiedHash) {
  const Bytes abc = "abc";
  // The triples that straddle "abc" and t in "abc" t "abc" must stay out of the slot, or they would
  // take it themselves.
  const auto bridgesClear = [&abc](const Bytes& t) {
    // For t = "XYZ" the four boundary triples are "bcX", "cXY", "YZa" and "Zab"; if any shared the
    // slot of "abc" it would overwrite the slot before the second "abc" looks it up.
    for (const Bytes& bridge : {abc.substr(1) + t.substr(0, 1), abc.substr(2) + t.substr(0, 2), t.substr(1) + "a",
                                t.substr(2) + "ab"}) {
      if (TripleHash(bridge) == TripleHash(abc)) return false;
    }
    return true;
  };
  // The loops try all 26^3 = 17576 capital triples, keeping the first of each kind.
  Bytes sharing;  // a triple of capitals in the same slot as "abc"
  Bytes apart;    // one in another slot
  for (char x = 'A'; x <= 'Z'; ++x) {
    for (char y = 'A'; y <= 'Z'; ++y) {
      for (char z = 'A'; z <= 'Z'; ++z) {
        const Bytes t{x, y, z};
        if (!bridgesClear(t)) continue;
        Bytes& pick = TripleHash(t) == TripleHash(abc) ? sharing : apart;
        if (pick.empty()) pick = t;
      }
    }
  }
  // Without a triple of each kind the byte comparisons below could not be set up.
  ASSERT_FALSE(sharing.empty());
  ASSERT_FALSE(apart.empty());
  // 3 + 3 + 3 + 20 = 29 bytes, the size declared in both containers.
  const Bytes tail(20, '-');
  // The second "abc" finds the slot taken by the other triple: nine literals, then the run.
  EXPECT_EQ(CompressBytes(abc + sharing + abc + tail, TCompressor::cmKH),
            "WRZL" + I32(29) + Hex({0x10, 0x00, 0x40, 0x00, 0x40}) + abc + sharing + abc + Hex({0x00, 0x00, 0x04, '-'}));
  // With a triple in another slot, the second "abc" is a copy of 3 at distance 6.
  EXPECT_EQ(CompressBytes(abc + apart + abc + tail, TCompressor::cmKH),
            "WRZL" + I32(29) + Hex({0x0F, 0x00, 0x40, 0x03, 0x00}) + abc + apart +
                Hex({0x00, 0x60, 0x00, 0x00, 0x04, '-'}));
}

// 70000 = 32768 + 32768 + 4464: random bytes cannot shrink, so each block is stored as is.
TEST(CompressorFormat, RandomDataIsStoredBlockByBlock) {
  const Bytes input = Random(70000, 7);
  const Bytes container = CompressBytes(input, TCompressor::cmKH);
  // Three blocks, each 0x80 and its bytes unchanged: 32768, 32768, 4464.
  ASSERT_EQ(container.size(), 8 + 3 * 3 + input.size());
  std::size_t at = 8;
  std::size_t from = 0;
  for (std::size_t n : {32768U, 32768U, 4464U}) {
    // The length field is n + 1 because it counts the flag byte in front of the stored bytes, as
    // KHBlock below does.
    EXPECT_EQ(static_cast<unsigned char>(container[at]) | static_cast<unsigned char>(container[at + 1]) << 8, n + 1);
    EXPECT_EQ(static_cast<unsigned char>(container[at + 2]), TCompressor::kStoredBlock);
    EXPECT_EQ(container.substr(at + 3, n), input.substr(from, n));
    at += 3 + n;
    from += n;
  }
}

TEST(CompressorFormat, LZHContainersAreByteExact) {
  // Worked by hand from the initial Huffman tree (314 leaves of count 1, node k's parent 314 + k / 2):
  // 'A' is leaf 65, code 111001101; a 60-byte match is symbol 313, code 11000101, and the ring's
  // initial spaces give it distance 60, position 59: upper part 0 (code 000), lower bits 111011.
  const struct {
    const char* name;
    Bytes input;
    Bytes container;
  } cases[] = {
      {"empty: no bits at all", "", "!HZL" + I32(0)},
      {"one literal", "A", "!HZL" + I32(1) + Hex({0xE6, 0x80})},
      {"one match against the initial spaces", Bytes(60, ' '), "!HZL" + I32(60) + Hex({0xC5, 0x1D, 0x80})},
  };
  // The same checks as for KH: exact bytes, then decompression back to the input.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CompressBytes(c.input, TCompressor::cmLZH), c.container);
    EXPECT_EQ(DecompressBytes(c.container), c.input);
  }
}

// Any value other than the two named ones writes an LZH container, including 0, negatives and
// large values.
TEST(CompressorFormat, EveryMethodValueButKHAndAdviseMeansLZH) {
  for (int method : {0, 3, -1, 99}) {
    EXPECT_EQ(CompressBytes("A", method).substr(0, 4), "!HZL") << method;
  }
}

// ---- round trips

struct TRoundTrip {
  const char* name;
  Bytes data;
};

std::vector<TRoundTrip> RoundTripInputs() {
  Bytes allBytes;
  for (int i = 0; i < 256; ++i) allBytes += static_cast<char>(i);
  // Lengths are 1 + (i * 397 % 9000): i = 1 gives 398 bytes of value 37, i = 11 gives 4368, longer
  // than the 4111 a single run item can state, so some runs must be split.
  Bytes runs;
  for (int i = 0; i < 40; ++i) runs += Bytes(static_cast<std::size_t>(1 + i * 397 % 9000), static_cast<char>(i * 37));
  // Sizes sit on either side of the 32768-byte block, a run exceeds one run item, and leading
  // spaces meet the LZH ring's initial spaces.
  return {
      {"empty", ""},
      {"one byte", "\xFF"},
      {"two bytes", "ab"},
      {"every byte value", allBytes},
      {"exactly one block", TextLike(32768, 1)},
      {"one block and one byte", TextLike(32769, 2)},
      {"exactly two blocks", TextLike(65536, 3)},
      {"random", Random(100000, 4)},
      {"long runs", runs},
      {"a run longer than a run item", Bytes(20000, 'z')},
      {"text", TextLike(300000, 5)},
      {"spaces then text", Bytes(5000, ' ') + TextLike(5000, 6)},
  };
}

// Every input goes through both methods; ASSERT_GE keeps the header checks within the container.
TEST(CompressorRoundTrip, BothMethodsGiveBackEveryByte) {
  for (int method : {TCompressor::cmKH, TCompressor::cmLZH}) {
    for (const TRoundTrip& r : RoundTripInputs()) {
      SCOPED_TRACE(std::string(r.name) + (method == TCompressor::cmKH ? " KH" : " LZH"));
      std::int64_t packedSize = 0;
      const Bytes container = CompressBytes(r.data, method, &packedSize);
      ASSERT_EQ(packedSize, static_cast<std::int64_t>(container.size()));
      ASSERT_GE(container.size(), 8U);
      EXPECT_EQ(container.substr(4, 4), I32(static_cast<std::uint32_t>(r.data.size())));
      std::int64_t unpackedSize = -1;
      const Bytes back = DecompressBytes(container, &unpackedSize);
      EXPECT_EQ(unpackedSize, static_cast<std::int64_t>(r.data.size()));
      // EXPECT_TRUE rather than EXPECT_EQ keeps a failure from printing hundreds of kilobytes of
      // data.
      EXPECT_TRUE(back == r.data) << "the round trip changed the data";
    }
  }
}

// Repetitive text must fall below 60 % of its size with KH and 40 % with LZH.
TEST(CompressorRoundTrip, CompressibleInputShrinks) {
  const Bytes text = TextLike(200000, 9);
  EXPECT_LT(CompressBytes(text, TCompressor::cmKH).size(), text.size() * 6 / 10);
  EXPECT_LT(CompressBytes(text, TCompressor::cmLZH).size(), text.size() * 4 / 10);
  // 50000 random bytes make two KH blocks, 32768 and 17232, so the container is 8 + 2 * 3 + 50000
  // = 50014 bytes.
  const Bytes random = Random(50000, 9);
  // Stored blocks cost 3 bytes each; LZH spends at most a little over 9 bits per random byte.
  EXPECT_EQ(CompressBytes(random, TCompressor::cmKH).size(), 8 + 2 * 3 + random.size());
  EXPECT_LT(CompressBytes(random, TCompressor::cmLZH).size(), random.size() * 115 / 100);
}

// ---- stream mode

TEST(CompressorStreams, StreamsAreUsedFromTheirPositionsAndLeftAfterTheContainer) {
  // The input is read from position 6, past "PREFIX", to its end, and the container is appended
  // after "HEAD", so its size is the returned count plus 4.
  for (int method : {TCompressor::cmKH, TCompressor::cmLZH}) {
    SCOPED_TRACE(method);
    const Bytes data = TextLike(40000, 11);
    TMemoryStream in;
    in.WriteBuffer("PREFIX", 6);
    in.WriteBuffer(data.data(), static_cast<std::int64_t>(data.size()));
    in.SetPosition(6);
    TMemoryStream packed;
    packed.WriteBuffer("HEAD", 4);
    TCompressor c;
    c.SetStreamMode(true);
    c.SetMethod(method);
    c.SetInputStream(&in);
    c.SetOutputStream(&packed);
    const std::int64_t packedSize = c.Compress();
    EXPECT_EQ(in.GetPosition(), in.GetSize());
    EXPECT_EQ(packed.GetSize(), 4 + packedSize);
    packed.WriteBuffer("TRAILER", 7);  // something stored after the container

    // Reading starts at the container, and the output keeps its leading "X"; the trailer after the
    // container must stay unread.
    packed.SetPosition(4);
    TMemoryStream out;
    out.WriteBuffer("X", 1);
    c.SetInputStream(&packed);
    c.SetOutputStream(&out);
    EXPECT_EQ(c.Decompress(), static_cast<std::int64_t>(data.size()));
    EXPECT_EQ(Contents(out), "X" + data);
    // The reader stops right after the container, even though LZH reads ahead in blocks.
    EXPECT_EQ(packed.GetPosition(), 4 + packedSize);
  }
}

// Two containers of different methods are written back to back; each Decompress must stop exactly
// at its container's end for the second to start on the second magic.
TEST(CompressorStreams, TwoContainersInOneStreamReadBackInTurn) {
  TMemoryStream packed;
  const Bytes first = TextLike(1000, 12);
  const Bytes second = Random(1000, 12);
  TCompressor c;
  c.SetStreamMode(true);
  c.SetOutputStream(&packed);
  TReadOnlyMemoryStream in1(first.data(), 1000);
  c.SetInputStream(&in1);
  c.SetMethod(TCompressor::cmLZH);
  c.Compress();
  TReadOnlyMemoryStream in2(second.data(), 1000);
  c.SetInputStream(&in2);
  c.SetMethod(TCompressor::cmKH);
  c.Compress();

  // The same compressor, with no method set, reads the LZH container and then the KH one.
  packed.SetPosition(0);
  c.SetInputStream(&packed);
  TMemoryStream out1;
  c.SetOutputStream(&out1);
  c.Decompress();
  TMemoryStream out2;
  c.SetOutputStream(&out2);
  c.Decompress();
  EXPECT_EQ(Contents(out1), first);
  EXPECT_EQ(Contents(out2), second);
}

// ---- file mode

TEST(CompressorFiles, FilesRoundTripAndFailuresNameTheFile) {
  // Without SetStreamMode(true) the compressor works on the named files.
  TempDir dir;
  const std::string plain = dir.File("plain.html");
  const std::string packed = dir.File("plain.cmp");
  const std::string back = dir.File("back.html");
  const Bytes data = TextLike(100000, 13);
  WriteFile(plain, data);
  for (int method : {TCompressor::cmKH, TCompressor::cmLZH}) {
    TCompressor c;
    c.SetMethod(method);
    c.SetInputFile(plain);
    c.SetOutputFile(packed);
    const std::int64_t packedSize = c.Compress();
    // The returned count is the file's size on disk.
    EXPECT_EQ(static_cast<std::int64_t>(std::filesystem::file_size(packed)), packedSize);
    c.SetInputFile(packed);
    c.SetOutputFile(back);
    EXPECT_EQ(c.Decompress(), static_cast<std::int64_t>(data.size()));
    EXPECT_TRUE(ReadFile(back) == data);
  }

  // A missing input gives the same message whether compressing or decompressing.
  TCompressor c;
  c.SetInputFile(dir.File("missing"));
  c.SetOutputFile(back);
  EXPECT_EQ(ErrorOf([&] { c.Compress(); }),
            "Compressor (de)compression : Failed to open input file : " + dir.File("missing"));
  EXPECT_EQ(ErrorOf([&] { c.Decompress(); }),
            "Compressor (de)compression : Failed to open input file : " + dir.File("missing"));

  // The output's directory does not exist, so opening it fails after the input opened.
  c.SetInputFile(plain);
  c.SetOutputFile(dir.File("no/such/dir"));
  EXPECT_EQ(ErrorOf([&] { c.Compress(); }),
            "Compressor (de)compression : Failed to open output file : " + dir.File("no/such/dir"));

  // Plain text has no magic; the message begins with the input's name, and the output file opened
  // for it is removed.
  c.SetOutputFile(back);
  EXPECT_EQ(ErrorOf([&] { c.Decompress(); }),
            plain + " : Compressor decompression : this file has no valid header !");
  EXPECT_FALSE(std::filesystem::exists(back)) << "the partial output stays";
}

// Cutting ten bytes ends the file inside the last block: a read error, and the output file
// removed.
TEST(CompressorFiles, ACutContainerFileFailsAndLeavesNoOutput) {
  TempDir dir;
  const std::string packed = dir.File("cut.cmp");
  const std::string out = dir.File("out");
  const Bytes container = CompressBytes(TextLike(80000, 14), TCompressor::cmKH);
  WriteFile(packed, container.substr(0, container.size() - 10));
  TCompressor c;
  c.SetInputFile(packed);
  c.SetOutputFile(out);
  EXPECT_EQ(ErrorOf([&] { c.Decompress(); }), "Compressor : Error reading from input file : " + packed);
  EXPECT_FALSE(std::filesystem::exists(out));
}

// The output names the input through "." so only a check on the file itself, not on its spelling,
// can see that they are one.
TEST(CompressorFiles, TheInputIsNeverItsOwnOutput) {
  // Creating the output would truncate the input before a byte of it was read.
  TempDir dir;
  const std::string name = dir.File("doc.html");
  const Bytes data = TextLike(5000, 15);
  WriteFile(name, data);
  TCompressor c;
  c.SetInputFile(name);
  c.SetOutputFile(dir.File(".") + "/doc.html");
  EXPECT_EQ(ErrorOf([&] { c.Compress(); }),
            "Compressor (de)compression : Failed to open output file : " + dir.File(".") + "/doc.html");
  EXPECT_TRUE(ReadFile(name) == data);
}

TEST(CompressorFiles, AFileWithoutASizeIsReported) {
  // A pipe has no size. A second descriptor opened for reading and writing keeps its open from blocking.
  TempDir dir;
  const std::string fifo = dir.File("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // O_RDWR on a FIFO does not wait for a writer, so the compressor's own open later returns at
  // once.
  const int keeper = ::open(fifo.c_str(), O_RDWR);
  ASSERT_GE(keeper, 0);
  TCompressor c;
  c.SetInputFile(fifo);
  c.SetOutputFile(dir.File("out"));
  // Compress reports the missing size and leaves no output; Advise reports the same fault with its
  // own text.
  EXPECT_EQ(ErrorOf([&] { c.Compress(); }), "Compressor compression : Failed to obtain the size of : " + fifo);
  EXPECT_FALSE(std::filesystem::exists(dir.File("out")));
  EXPECT_EQ(ErrorOf([&] { c.Advise(); }), "Compressor advise : can not get the size of : " + fifo);
  ::close(keeper);
}

// 20000 random bytes are stored nearly as is, so the output passes the 1000-byte limit set below.
TEST(CompressorFiles, AShortWriteToAFileIsReportedAndThePartialFileDeleted) {
  TempDir dir;
  const std::string plain = dir.File("plain");
  const std::string out = dir.File("out");
  WriteFile(plain, Random(20000, 16));
  // A file size limit makes the write fail with EFBIG instead of a signal.
  struct sigaction ignore {};
  struct sigaction before {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &before), 0);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit limited = saved;
  // Only the soft limit is lowered, so the saved limits can be restored afterwards.
  limited.rlim_cur = 1000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  std::string error;
  {
    // The compressor lives only inside this block, so it is destroyed while the limit still holds.
    TCompressor c;
    c.SetInputFile(plain);
    c.SetOutputFile(out);
    error = ErrorOf([&] { c.Compress(); });
  }
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::sigaction(SIGXFSZ, &before, nullptr);
  // The write failure names the output file, and the partial file is deleted.
  EXPECT_EQ(error, "Compressor : Error writing to output file : " + out);
  EXPECT_FALSE(std::filesystem::exists(out));
}

// ---- Advise

Bytes Blocks(std::initializer_list<bool> compressible) {
  // Each flag adds one 32768-byte block, text when true and random when false, with seeds counting
  // up from 100.
  Bytes out;
  std::uint32_t seed = 100;
  for (bool c : compressible) out += c ? TextLike(32768, seed++) : Random(32768, seed++);
  return out;
}

// Advise must leave the input at position 0 and the method unchanged when the input is large
// enough to sample.
bool AdviseOn(const Bytes& data, int threshold = 40) {
  TReadOnlyMemoryStream in(data.data(), static_cast<std::int64_t>(data.size()));
  TCompressor c;
  c.SetStreamMode(true);
  c.SetMethod(TCompressor::cmAdvise);
  c.SetThreshold(threshold);
  c.SetInputStream(&in);
  const bool kh = c.Advise();
  EXPECT_EQ(in.GetPosition(), 0);
  EXPECT_EQ(c.Method(), TCompressor::cmAdvise);
  return kh;
}

TEST(CompressorAdvise, SamplesTheBlocksAtOneAndTwoThirds) {
  // Six blocks: the samples are blocks 2 and 4 (offsets 65536 and 131072).
  EXPECT_TRUE(AdviseOn(Blocks({false, false, true, false, true, false})));
  // Samples blocks 2 and 4 are random here, so LZH is advised though four of the six blocks are
  // text.
  EXPECT_FALSE(AdviseOn(Blocks({true, true, false, true, false, true})));
  // One compressible sample of the two is not enough: the two are judged together.
  EXPECT_FALSE(AdviseOn(Blocks({false, false, true, false, false, false})));
  // 98304 + 40000 bytes: a third is 46101, rounded down to 32768; two thirds 92202, rounded to 65536.
  const Bytes uneven = Blocks({false, true, true}) + Random(40000, 1);
  // 98304 + 40000 = 138304; a third is 46101, cut down to 32768 (block 1, text), and two thirds
  // 92202, cut to 65536 (block 2, text).
  EXPECT_TRUE(AdviseOn(uneven));
  // The threshold is the share of the samples' size the compressed samples must stay below.
  EXPECT_FALSE(AdviseOn(uneven, 0));
  // Stored samples count with their flag bytes: 2 x 32769 is just above 100 %.
  EXPECT_FALSE(AdviseOn(Blocks({true, true, false, true, false, true}), 100));
  // Random samples are stored: 2 * 32769 = 65538 bytes, just over 65536 at 100 %, but under 66191
  // at 101 %.
  EXPECT_TRUE(AdviseOn(Blocks({true, true, false, true, false, true}), 101));
}

// 98303 is one byte short of three blocks, too small to sample, so LZH is chosen and the method is
// set to it.
TEST(CompressorAdvise, SmallInputsChooseLZHForGood) {
  const Bytes small = TextLike(98303, 17);
  TReadOnlyMemoryStream in(small.data(), static_cast<std::int64_t>(small.size()));
  TMemoryStream out;
  TCompressor c;
  c.SetStreamMode(true);
  c.SetMethod(TCompressor::cmAdvise);
  c.SetInputStream(&in);
  c.SetOutputStream(&out);
  EXPECT_FALSE(c.Advise());
  EXPECT_EQ(c.Method(), TCompressor::cmLZH);
  EXPECT_EQ(in.GetPosition(), 0);
  // Even with Advise requested again, the small input gives an LZH container.
  c.SetMethod(TCompressor::cmAdvise);
  c.Compress();
  EXPECT_EQ(Contents(out).substr(0, 4), "!HZL");
}

// With the default threshold text gets KH and random data LZH, and both decode back.
TEST(CompressorAdvise, CompressWithAdviceUsesTheChosenMethod) {
  const Bytes text = TextLike(200000, 18);
  const Bytes random = Random(200000, 18);
  for (const auto& [data, magic] : {std::pair{text, "WRZL"}, std::pair{random, "!HZL"}}) {
    const Bytes container = CompressBytes(data, TCompressor::cmAdvise);
    EXPECT_EQ(container.substr(0, 4), magic);
    EXPECT_TRUE(DecompressBytes(container) == data);
  }
}

// ---- errors

TEST(CompressorErrors, StreamModeErrorsCarryTheirTexts) {
  const Bytes data = TextLike(3000, 19);
  const Bytes kh = CompressBytes(data, TCompressor::cmKH);
  const Bytes lzh = CompressBytes(data, TCompressor::cmLZH);
  // A fresh compressor per call, so no state carries over between the error cases.
  auto compressor = [](TStream* in, TStream* out, int method) {
    auto c = std::make_unique<TCompressor>();
    c->SetStreamMode(true);
    c->SetMethod(method);
    c->SetInputStream(in);
    c->SetOutputStream(out);
    return c;
  };
  TReadOnlyMemoryStream in(data.data(), static_cast<std::int64_t>(data.size()));
  TMemoryStream out;

  // A missing input or output, and one stream given as both, are refused before any work.
  EXPECT_EQ(ErrorOf([&] { compressor(nullptr, &out, 1)->Compress(); }),
            "Compressor (de)compression : Failed to initialize input stream !");
  EXPECT_EQ(ErrorOf([&] { compressor(nullptr, &out, 1)->Decompress(); }),
            "Compressor (de)compression : Failed to initialize input stream !");
  EXPECT_EQ(ErrorOf([&] { compressor(&in, nullptr, 1)->Compress(); }),
            "Compressor (de)compression : Failed to initialize output stream !");
  EXPECT_EQ(ErrorOf([&] { compressor(&out, &out, 1)->Compress(); }),
            "Compressor (de)compression : Failed to initialize output stream !");

  TFaultyStream sizeless(data);
  sizeless.SizeUnknown = true;
  EXPECT_EQ(ErrorOf([&] { compressor(&sizeless, &out, 1)->Compress(); }),
            "Compressor compression : Failed to obtain the size of the input stream !");

  // An input that claims more bytes than it gives.
  for (const auto& [method, text] :
       {std::pair{TCompressor::cmKH, "Compressor : Error reading from input stream ! (Compressor/KH)"},
        std::pair{TCompressor::cmLZH, "Compressor : Error reading from input stream ! (LZH)"}}) {
    // The stream claims 40000 bytes but holds 3000, so reading runs short; the message names the
    // method.
    TFaultyStream shortInput(data);
    shortInput.ClaimedSize = 40000;
    EXPECT_EQ(ErrorOf([&] { compressor(&shortInput, &out, method)->Compress(); }), text);
  }

  // A 100-byte budget stops both compressing and decompressing partway.
  for (int method : {TCompressor::cmKH, TCompressor::cmLZH}) {
    TFaultyStream full;
    full.WriteBudget = 100;
    in.SetPosition(0);
    EXPECT_EQ(ErrorOf([&] { compressor(&in, &full, method)->Compress(); }),
              "Compressor : Error writing to output stream !");
    const Bytes& container = method == TCompressor::cmKH ? kh : lzh;
    TReadOnlyMemoryStream packed(container.data(), static_cast<std::int64_t>(container.size()));
    TFaultyStream fullToo;
    fullToo.WriteBudget = 100;
    EXPECT_EQ(ErrorOf([&] { compressor(&packed, &fullToo, method)->Decompress(); }),
              "Compressor : Error writing to output stream !");
    // A stream that refuses every write.
    TReadOnlyMemoryStream readOnly(data.data(), 1);
    // A read-only memory stream refuses every write, so the first write already fails.
    in.SetPosition(0);
    EXPECT_EQ(ErrorOf([&] { compressor(&in, &readOnly, method)->Compress(); }),
              "Compressor : Error writing to output stream !");
  }

  // Empty, three bytes, a lowercase magic, a wrong last letter, and a magic one byte in: the magic
  // must open the container exactly.
  for (const Bytes& bad : {Bytes(), Bytes("WRZ"), Bytes("wrzl") + I32(0), Bytes("!HZX") + I32(0), Bytes("XWRZL")}) {
    EXPECT_EQ(ErrorOf([&] { DecompressBytes(bad); }),
              "Compressor decompression : input stream contains no valid header !");
  }
  // Losing the last byte leaves the decoder wanting input before the declared size is reached.
  EXPECT_EQ(ErrorOf([&] { DecompressBytes(kh.substr(0, kh.size() - 1)); }),
            "Compressor : Error reading from input stream !");
  EXPECT_EQ(ErrorOf([&] { DecompressBytes(lzh.substr(0, lzh.size() - 1)); }),
            "Compressor : Error reading from input stream !");

  const std::string khMismatch =
      "Compressor (decompression Compressor/KH) : Original and compressed sizes do not match !";
  const std::string lzhMismatch = "Compressor (LZH decompression) : Original and compressed sizes do not match !";
  // One byte short, one byte over, zero, and 0xFFFFFFFF (-1 as int32) all disagree with the 3000
  // bytes the body decodes to.
  for (std::uint32_t size : {2999U, 3001U, 0U, 0xFFFFFFFFU}) {
    EXPECT_EQ(ErrorOf([&] { DecompressBytes(kh.substr(0, 4) + I32(size) + kh.substr(8)); }), khMismatch) << size;
  }
  // The match of 60 spaces runs past a declared size of 59.
  EXPECT_EQ(ErrorOf([&] { DecompressBytes("!HZL" + I32(59) + Hex({0xC5, 0x1D, 0x80})); }), lzhMismatch);
  // An LZH header with no body cannot produce the declared size.
  EXPECT_EQ(ErrorOf([&] { DecompressBytes("!HZL" + I32(0xFFFFFFFFU)); }), lzhMismatch);
}

// With no input stream set, Advise fails on initialisation.
TEST(CompressorErrors, AdviseErrorsCarryTheirTexts) {
  TCompressor c;
  c.SetStreamMode(true);
  EXPECT_EQ(ErrorOf([&] { c.Advise(); }), "Compressor edvise : can not initialize the input stream!");
  TFaultyStream sizeless(Bytes(200000, 'a'));
  sizeless.SizeUnknown = true;
  c.SetInputStream(&sizeless);
  EXPECT_EQ(ErrorOf([&] { c.Advise(); }), "Compressor advise : can not get size of inputstream !");
  TFaultyStream shortInput(Bytes(1000, 'a'));
  shortInput.ClaimedSize = 200000;
  c.SetInputStream(&shortInput);
  EXPECT_EQ(ErrorOf([&] { c.Advise(); }), "Compressor advise : input stream read error !");
  // A failed read still leaves the input at position 0.
  EXPECT_EQ(shortInput.GetPosition(), 0);

  // File mode: a missing input fails Advise directly, and Compress with cmAdvise meets Advise's
  // error first.
  TCompressor files;
  files.SetInputFile("/nonexistent/quintor/file");
  EXPECT_EQ(ErrorOf([&] { files.Advise(); }), "Compressor advise : can open input file : /nonexistent/quintor/file");
  // Compress asks Advise first, so its errors come first.
  files.SetMethod(TCompressor::cmAdvise);
  EXPECT_EQ(ErrorOf([&] { files.Compress(); }), "Compressor advise : can open input file : /nonexistent/quintor/file");
}

// ---- damaged containers

Bytes KHBlock(const Bytes& block) {
  // The two-byte little-endian length counts the whole block, flag included, so blocks above 65535
  // bytes cannot be built this way.
  return Hex({static_cast<int>(block.size() & 0xFF), static_cast<int>(block.size() >> 8)}) + block;
}

// Structural faults give the size-mismatch message; only a stream ending where more bytes are
// needed gives the read error.
TEST(CompressorDamage, MalformedKHBlocksAreRejectedBeforeTheyWrite) {
  const std::string mismatch =
      "Compressor (decompression Compressor/KH) : Original and compressed sizes do not match !";
  const std::string shortRead = "Compressor : Error reading from input stream !";
  const Bytes fullStored = Hex({0x80}) + Bytes(32768, 'q');
  const struct {
    const char* name;
    Bytes container;
    std::string error;
  } cases[] = {
      // The sizes fit exactly, so only the distance gives these two away.
      {"a copy reaching before the block", "WRZL" + I32(5) + KHBlock(Hex({0x40, 0x40, 0x00, 'a', 0x00, 0x21})),
       mismatch},
      {"a copy reaching into the previous block",
       "WRZL" + I32(32779) + KHBlock(fullStored) + KHBlock(Hex({0x40, 0x40, 0x00, 'a', 0x00, 0x27})), mismatch},
      {"a run past the declared size", "WRZL" + I32(20) + KHBlock(Hex({0x40, 0x80, 0x00, 0x00, 0x00, 0x05, 'r'})),
       mismatch},
      {"a run past the block size",
       "WRZL" + I32(40000) + KHBlock(Hex({0x40, 0x80, 0x00}) + [] {
         // 9 * 4111 = 36999 bytes, past the 32768 a block may hold.
         Bytes runs;
         for (int i = 0; i < 9; ++i) runs += Hex({0x00, 0x0F, 0xFF, 'r'});  // 9 x 4111 > 32768
         return runs;
       }()),
       mismatch},
      {"a stored block larger than the declared size", "WRZL" + I32(2) + KHBlock(Hex({0x80, 'a', 'b', 'c'})),
       mismatch},
      {"a literal past the declared size", "WRZL" + I32(1) + KHBlock(Hex({0x40, 0x00, 0x00, 'a', 'b'})), mismatch},
      {"a block length of 0", "WRZL" + I32(1) + Hex({0x00, 0x00}), mismatch},
      {"a block longer than any block", "WRZL" + I32(1) + Hex({0x02, 0x80}) + Bytes(32770, 'x'), mismatch},
      {"an unknown block flag", "WRZL" + I32(1) + KHBlock(Hex({0x41, 'a'})), mismatch},
      {"a compressed block without a control word", "WRZL" + I32(0) + KHBlock(Hex({0x40, 0x00})), mismatch},
      {"a copy item cut in half", "WRZL" + I32(1) + KHBlock(Hex({0x40, 0x40, 0x00, 'a', 0x00})), mismatch},
      {"a run item cut short", "WRZL" + I32(20) + KHBlock(Hex({0x40, 0x80, 0x00, 0x00, 0x00, 0x05})), mismatch},
      {"a second control word cut in half",
       "WRZL" + I32(16) + KHBlock(Hex({0x40, 0x00, 0x00}) + Bytes(16, 'a') + Hex({0x00})), mismatch},
      {"a full block declared as the whole, then nothing", "WRZL" + I32(32768) + KHBlock(fullStored), shortRead},
      {"a short block before the declared end", "WRZL" + I32(40000) + KHBlock(Hex({0x80, 'a'})), mismatch},
      {"a block length cut in half", "WRZL" + I32(1) + Hex({0x02}), shortRead},
      {"a huge declared size and a tiny block", "WRZL" + I32(0x7FFFFFFF) + KHBlock(Hex({0x80, 'a'})), mismatch},
  };
  // Each container is decoded by a fresh compressor.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TReadOnlyMemoryStream in(c.container.data(), static_cast<std::int64_t>(c.container.size()));
    TMemoryStream out;
    TCompressor comp;
    comp.SetStreamMode(true);
    comp.SetInputStream(&in);
    comp.SetOutputStream(&out);
    EXPECT_EQ(ErrorOf([&] { comp.Decompress(); }), c.error);
    // Whatever was written before the fault lies within the declared size.
    EXPECT_LE(out.GetSize(), std::max<std::int64_t>(0, Declared(c.container)));
  }
  // A copy of exactly the bytes already produced is fine: the item may overlap its own output.
  EXPECT_EQ(DecompressBytes("WRZL" + I32(4) + KHBlock(Hex({0x40, 0x40, 0x00, 'a', 0x00, 0x10}))), "aaaa");
  // The largest run an item can state decodes in full.
  EXPECT_EQ(DecompressBytes("WRZL" + I32(4111) + KHBlock(Hex({0x40, 0x80, 0x00, 0x00, 0x0F, 0xFF, 'r'}))),
            Bytes(4111, 'r'));
}

// Six inputs times two methods: twelve small containers, including the empty one of each.
std::vector<Bytes> SmallContainers() {
  std::vector<Bytes> out;
  for (int method : {TCompressor::cmKH, TCompressor::cmLZH}) {
    for (const Bytes& data : {Bytes(), Bytes("A"), Bytes(100, 'x'), TextLike(600, 20), Random(300, 20),
                              Bytes(60, ' ') + TextLike(200, 21)}) {
      out.push_back(CompressBytes(data, method));
    }
  }
  return out;
}

// Every prefix, from zero bytes up to one short of the whole, must throw the compressor's
// exception.
TEST(CompressorDamage, EveryTruncationRaisesTheCompressorError) {
  for (const Bytes& container : SmallContainers()) {
    for (std::size_t n = 0; n < container.size(); ++n) {
      SCOPED_TRACE(container.substr(0, 4) + " cut to " + std::to_string(n) + " of " + std::to_string(container.size()));
      EXPECT_THROW(DecompressBytes(container.substr(0, n)), ECompressorException);
    }
  }
}

// Each bit of every small container is flipped once; damaged magics or structure must throw,
// anything else must decode to exactly the declared size.
TEST(CompressorDamage, BitFlipsEitherFailCleanlyOrGiveTheDeclaredSize) {
  int failed = 0;
  int decoded = 0;
  for (const Bytes& container : SmallContainers()) {
    for (std::size_t bit = 0; bit < container.size() * 8; ++bit) {
      Bytes damaged = container;
      damaged[bit / 8] = static_cast<char>(damaged[bit / 8] ^ (1 << (bit % 8)));
      // The size is read after the flip, so a flip in the size field must either fail or decode to
      // the new size.
      const std::int64_t declared = Declared(damaged);
      try {
        std::int64_t written = -1;
        const Bytes out = DecompressBytes(damaged, &written);
        EXPECT_EQ(written, declared);
        EXPECT_EQ(static_cast<std::int64_t>(out.size()), written);
        ++decoded;
      } catch (const ECompressorException&) {
        ++failed;
      }
    }
  }
  // Both outcomes occur: a flipped literal still decodes, a flipped flag or size does not.
  EXPECT_GT(failed, 0);
  EXPECT_GT(decoded, 0);
}

}  // namespace
}  // namespace quintor
