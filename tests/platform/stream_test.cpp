/*
 * Tests the byte streams: growable memory streams, read-only streams laid over a caller's buffer,
 * file streams, and the little-endian read and write helpers that work on any stream. A replaced
 * global operator new records the largest allocation. The corrupt-input test resets that record
 * before each read, which shows that a bad length field never causes an allocation of that size.
 * TempDir gives each file test its own directory and removes it in its destructor. ReadFile and
 * Contents read back what was written without using the stream's own read path.
 */
#include "platform/stream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <bitset>
#include <new>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/exceptions.h"
#include "platform/stream_io.h"

// The largest single allocation since the last reset, so that a test can show that a corrupt length in the
// input costs no allocation of that size.
namespace {
// Written by the replaced operator new below for every request it serves, including those from
// gtest and the standard library, so it only means something between a reset and the check that
// follows.
std::size_t largest_allocation = 0;
}  // namespace

// Replaces the global allocator for the whole test binary; the size is recorded before allocating,
// so a request that then fails with bad_alloc still counts.
void* operator new(std::size_t size) {
  largest_allocation = std::max(largest_allocation, size);
  // malloc(0) may return null, which would be taken as failure, so a zero-byte request asks for
  // one byte to get a distinct non-null block.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// Out of line, or g++ inlines the free into callers that got the block from new and warns of a mismatch.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
// The sized form ignores the size, since a malloc-backed block is freed by its pointer alone.
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace quintor {
namespace {

// Copies GetSize() bytes from Memory() whatever the stream's position, so it checks what was
// stored rather than what a read would return.
std::string Contents(TMemoryStream& s) {
  return std::string(static_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.GetSize()));
}

// A fresh directory per test, removed afterwards.
class TempDir {
 public:
  // mkdtemp replaces the trailing XXXXXX in place inside pattern's buffer and creates the
  // directory, so each test gets a name no other run holds.
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quintor-stream-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  // The error_code overload makes a failed removal silent instead of throwing from a destructor.
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  // Not copyable, so no two objects remove the same directory.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  // File("") yields the directory's own path, which the open-error test uses as a name that is not
  // a file.
  [[nodiscard]] std::string File(const char* name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Binary mode keeps line ends such as \r\n unchanged; a file that cannot be opened reads back as
// an empty string.
std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// ---- memory streams

TEST(MemoryStream, WriteGrowsAndReadReturnsWhatWasWritten) {
  TMemoryStream s;
  s.WriteBuffer("hello", 5);
  s.WriteBuffer(" world", 6);
  EXPECT_EQ(s.GetSize(), 11);
  EXPECT_EQ(s.GetPosition(), 11);
  s.SetPosition(0);
  char buf[16] = {};
  EXPECT_EQ(s.Read(buf, 100), 11);  // a long request returns what is there
  EXPECT_EQ(std::string(buf, 11), "hello world");
  // At the end Read returns 0 rather than throwing; ReadBuffer is the call that treats a short
  // read as an error.
  EXPECT_EQ(s.Read(buf, 1), 0);
}

TEST(MemoryStream, OverwriteInTheMiddleKeepsTheSize) {
  TMemoryStream s;
  s.WriteBuffer("abcdef", 6);
  // From the end of 6 bytes, -4 lands at position 2, so the write covers bytes 2 and 3 and leaves
  // the position at 4.
  s.Seek(-4, soFromEnd);
  s.WriteBuffer("XY", 2);
  EXPECT_EQ(Contents(s), "abXYef");
  EXPECT_EQ(s.GetPosition(), 4);
}

TEST(MemoryStream, PositionPastTheEnd) {
  TMemoryStream s;
  s.WriteBuffer("ab", 2);
  EXPECT_EQ(s.Seek(3, soFromCurrent), 5);  // allowed, the size is unchanged
  EXPECT_EQ(s.GetSize(), 2);
  char c = 0;
  EXPECT_EQ(s.Read(&c, 1), 0);
  s.WriteBuffer("z", 1);  // writing there fills the gap with zero bytes
  // Bytes 2 to 4 are the zero-filled gap, 'z' lands at position 5, and the size becomes 6.
  EXPECT_EQ(Contents(s), std::string("ab\0\0\0z", 6));
}

TEST(MemoryStream, SeekOriginsAndBadSeeks) {
  TMemoryStream s;
  s.WriteBuffer("0123456789", 10);
  EXPECT_EQ(s.Seek(2, soFromBeginning), 2);
  EXPECT_EQ(s.Seek(3, soFromCurrent), 5);
  EXPECT_EQ(s.Seek(-1, soFromEnd), 9);
  // A negative absolute position and an origin other than the three known ones both throw.
  EXPECT_THROW(s.Seek(-1, soFromBeginning), EStreamError);
  EXPECT_THROW(s.Seek(0, 3), EStreamError);
  EXPECT_EQ(s.GetPosition(), 9);  // a refused seek leaves the position alone
}

TEST(MemoryStream, SetSizeAndClear) {
  TMemoryStream s;
  s.WriteBuffer("abcdef", 6);
  s.SetSize(3);
  EXPECT_EQ(s.GetPosition(), 3);  // moved back to the new end
  EXPECT_EQ(Contents(s), "abc");
  s.SetPosition(1);
  // Growing from 3 to 5 pads with zero bytes and keeps position 1, which is still inside the
  // stream, unlike the shrink above that pulled the position back from 6 to 3.
  s.SetSize(5);
  EXPECT_EQ(s.GetPosition(), 1);
  EXPECT_EQ(Contents(s), std::string("abc\0\0", 5));
  EXPECT_THROW(s.SetSize(-1), EStreamError);
  s.Clear();
  EXPECT_EQ(s.GetSize(), 0);
  EXPECT_EQ(s.GetPosition(), 0);
  // After Clear the stream holds no buffer at all, so Memory() is null rather than an empty block.
  EXPECT_EQ(s.Memory(), nullptr);
}

TEST(MemoryStream, ShortReadAndNegativeCounts) {
  TMemoryStream s;
  s.WriteBuffer("abc", 3);
  s.SetPosition(1);
  char buf[4];
  // From position 1 only 2 of the 3 bytes remain; ReadBuffer throws on the short read where Read
  // would return 2.
  EXPECT_THROW(s.ReadBuffer(buf, 3), EReadError);
  // Negative counts are treated as nothing to do, and the size stays 3.
  EXPECT_EQ(s.Read(buf, -1), 0);
  EXPECT_EQ(s.Write(buf, -1), 0);
  EXPECT_EQ(s.GetSize(), 3);
}

TEST(MemoryStream, CopyFromWholeSourceOrFromItsPosition) {
  TMemoryStream source;
  source.WriteBuffer("0123456789", 10);
  source.SetPosition(7);

  TMemoryStream all;
  EXPECT_EQ(all.CopyFrom(source, 0), 10);  // 0: from the source's start, whatever its position
  EXPECT_EQ(Contents(all), "0123456789");

  source.SetPosition(4);
  TMemoryStream part;
  // A nonzero count copies from the source's current position, here bytes 4 to 6, and advances the
  // source to 7.
  EXPECT_EQ(part.CopyFrom(source, 3), 3);
  EXPECT_EQ(Contents(part), "456");
  EXPECT_EQ(source.GetPosition(), 7);

  TMemoryStream too_much;
  // The source is now at 7 with 3 bytes left, so asking for 4 throws.
  EXPECT_THROW(too_much.CopyFrom(source, 4), EReadError);
}

TEST(MemoryStream, CopyFromLargerThanOneChunk) {
  TMemoryStream source;
  std::string data(200000, '\0');
  // Adding i / 300 keeps the pattern from repeating every 256 bytes, so a block copied to the
  // wrong offset shows up as a mismatch.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + i / 300);
  source.WriteBuffer(data.data(), static_cast<std::int64_t>(data.size()));
  TMemoryStream copy;
  copy.CopyFrom(source, 0);
  EXPECT_EQ(Contents(copy), data);
}

TEST(MemoryStream, LoadFromStreamReplacesTheContent) {
  TMemoryStream source;
  source.WriteBuffer("new", 3);
  TMemoryStream s;
  s.WriteBuffer("old content", 11);
  // After its write the source sits at 3, its end, yet all of it is loaded, so LoadFromStream
  // reads the source from its start.
  s.LoadFromStream(source);
  EXPECT_EQ(Contents(s), "new");
  EXPECT_EQ(s.GetPosition(), 0);
}

TEST(ReadOnlyMemoryStream, ReadsTheCallersBufferAndRefusesWrites) {
  const char text[] = "borrowed";
  // The stream points into text without copying it, so text must outlive s.
  TReadOnlyMemoryStream s(text, 8);
  EXPECT_EQ(s.Memory(), text);  // laid over the buffer, not a copy
  s.SetPosition(3);
  char buf[8] = {};
  s.ReadBuffer(buf, 5);
  EXPECT_EQ(std::string(buf, 5), "rowed");
  try {
    // The message is string table entry 4203, the same text the table test checks.
    s.Write("x", 1);
    FAIL() << "Write succeeded";
  } catch (const EStreamError& e) {
    EXPECT_STREQ(e.what(), "Cannot write to a read-only stream");
  }
  EXPECT_THROW(s.WriteBuffer("x", 1), EStreamError);
  // SetSize is refused as well, and the buffer and the size stay as they were.
  EXPECT_THROW(s.SetSize(2), EStreamError);
  EXPECT_EQ(std::string(text), "borrowed");
  EXPECT_EQ(s.GetSize(), 8);
}

// ---- file streams

TEST(FileStream, CreateWriteReopenAndRead) {
  TempDir dir;
  std::string name = dir.File("a.bin");
  {
    // fmCreate creates or truncates the file; the enclosing block closes it before ReadFile looks
    // at the bytes.
    TFileStream f(name, fmCreate);
    f.WriteBuffer("line one\r\n", 10);
    EXPECT_EQ(f.GetSize(), 10);
  }
  EXPECT_EQ(ReadFile(name), "line one\r\n");
  {
    TFileStream f(name, fmOpenReadWrite);
    f.Seek(5, soFromBeginning);
    f.WriteBuffer("ONE", 3);
    // After the write the position is 8, and SetSize(8) drops the trailing \r\n without moving it.
    f.SetSize(8);
    EXPECT_EQ(f.GetPosition(), 8);
  }
  EXPECT_EQ(ReadFile(name), "line ONE");
  {
    TFileStream f(name, fmOpenRead | fmShareDenyWrite);
    char buf[16] = {};
    EXPECT_EQ(f.Read(buf, 16), 8);
    EXPECT_EQ(std::string(buf, 8), "line ONE");
    // The file was opened for reading only, so a write throws EWriteError.
    EXPECT_THROW(f.WriteBuffer("x", 1), EWriteError);
  }
  {
    TFileStream f(name, fmCreate);  // truncates
    EXPECT_EQ(f.GetSize(), 0);
  }
}

TEST(FileStream, OpenAndCreateErrorsNameTheFileAndTheReason) {
  TempDir dir;
  std::string missing = dir.File("missing.txt");
  try {
    // The message has to carry both the path and the system's text for ENOENT, so it tells which
    // file failed and why.
    TFileStream f(missing, fmOpenRead);
    FAIL() << "opened a missing file";
  } catch (const EFOpenError& e) {
    EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find(std::strerror(ENOENT)), std::string::npos) << e.what();
  }
  std::string in_missing_dir = dir.File("no/such/dir.txt");
  try {
    // Creating fails because the parent directories do not exist, and this is reported as
    // EFCreateError, separate from the open failure above.
    TFileStream f(in_missing_dir, fmCreate);
    FAIL() << "created a file in a missing directory";
  } catch (const EFCreateError& e) {
    EXPECT_NE(std::string(e.what()).find(in_missing_dir), std::string::npos) << e.what();
  }
  EXPECT_THROW(TFileStream(dir.File(""), fmOpenRead), EFOpenError);  // a directory is no file
}

TEST(FileStream, DescriptorIsNotInherited) {
  TempDir dir;
  TFileStream f(dir.File("x"), fmCreate);
  // FD_CLOEXEC closes the descriptor on exec, so programs started by this process do not inherit
  // the open file.
  EXPECT_NE(::fcntl(f.Handle(), F_GETFD) & FD_CLOEXEC, 0);
}

TEST(MemoryStream, SaveToFileAndLoadFromFile) {
  TempDir dir;
  std::string name = dir.File("m.bin");
  TMemoryStream s;
  // The explicit length 3 keeps the embedded zero byte, which a C-string length would cut off.
  s.WriteBuffer("a\0b", 3);
  s.SaveToFile(name);
  EXPECT_EQ(ReadFile(name), std::string("a\0b", 3));
  TMemoryStream back;
  back.LoadFromFile(name);
  EXPECT_EQ(Contents(back), std::string("a\0b", 3));
  // Loading a file that does not exist throws EFOpenError.
  EXPECT_THROW(back.LoadFromFile(dir.File("none")), EFOpenError);
}

// ---- binary stream forms

TEST(StreamIo, LittleEndianLayout) {
  TMemoryStream s;
  WriteByte(s, 0xAB);
  WriteFlag(s, true);
  WriteFlag(s, false);
  WriteUInt16(s, 0x1234);
  WriteInt16(s, -2);
  WriteUInt32(s, 0x89ABCDEF);
  WriteInt32(s, -1);
  WriteShortString(s, "hi");
  WriteLongString(s, "abc");
  // Flags take one byte each, and integers are little-endian, so 0x1234 is stored as 34 12 and -2
  // as FE FF. A short string has a one-byte length and a long string a four-byte one:
  // 1+1+1+2+2+4+4+3+7 = 25 bytes.
  const std::string expected(
      "\xAB\x01\x00"
      "\x34\x12\xFE\xFF"
      "\xEF\xCD\xAB\x89\xFF\xFF\xFF\xFF"
      "\x02hi"
      "\x03\x00\x00\x00"
      "abc",
      25);
  EXPECT_EQ(Contents(s), expected);

  s.SetPosition(0);
  EXPECT_EQ(ReadByte(s), 0xAB);
  EXPECT_TRUE(ReadFlag(s));
  EXPECT_FALSE(ReadFlag(s));
  EXPECT_EQ(ReadUInt16(s), 0x1234);
  EXPECT_EQ(ReadInt16(s), -2);
  EXPECT_EQ(ReadUInt32(s), 0x89ABCDEFu);
  EXPECT_EQ(ReadInt32(s), -1);
  EXPECT_EQ(ReadShortString(s), "hi");
  EXPECT_EQ(ReadLongString(s), "abc");
  // All 25 bytes have been read, so even a one-byte read throws EReadError.
  EXPECT_THROW((void)ReadByte(s), EReadError);
}

TEST(StreamIo, AnyNonZeroFlagByteIsTrue) {
  const unsigned char bytes[] = {0x00, 0x01, 0x02, 0x80, 0xFF};
  TReadOnlyMemoryStream s(bytes, sizeof bytes);
  EXPECT_FALSE(ReadFlag(s));
  // Bytes 0x01 through 0xFF all read as true, not only the 0x01 that WriteFlag produces.
  for (int i = 1; i < 5; ++i) EXPECT_TRUE(ReadFlag(s)) << i;
}

TEST(StreamIo, SetIsThirtyTwoBytesWithBitIOfByteIOver8) {
  std::bitset<256> set;
  // Bit i goes to byte i / 8 at bit i % 8: bit 9 is bit 1 of byte 1, giving 0x02, and bit 255 is
  // bit 7 of byte 31, giving 0x80.
  set.set(0).set(9).set(255);
  TMemoryStream s;
  WriteSet(s, set);
  ASSERT_EQ(s.GetSize(), 32);
  const auto* bytes = static_cast<const unsigned char*>(s.Memory());
  EXPECT_EQ(bytes[0], 0x01);
  EXPECT_EQ(bytes[1], 0x02);
  EXPECT_EQ(bytes[31], 0x80);
  for (int i = 2; i < 31; ++i) EXPECT_EQ(bytes[i], 0) << i;
  s.SetPosition(0);
  EXPECT_EQ(ReadSet(s), set);
}

TEST(StreamIo, ShortStringIsCutAt255) {
  TMemoryStream s;
  // The length has to fit in one byte, so 300 characters are cut to 255 and the stream holds 1 +
  // 255 = 256 bytes.
  WriteShortString(s, std::string(300, 'x'));
  EXPECT_EQ(s.GetSize(), 256);
  s.SetPosition(0);
  EXPECT_EQ(ReadShortString(s), std::string(255, 'x'));
}

// Truncated or hostile input: every reader fails cleanly, and a huge length costs no huge allocation.
TEST(StreamIo, TruncatedAndCorruptInputRaisesReadError) {
  using Reader = void (*)(TStream&);
  // Captureless lambdas convert to plain function pointers, so every case can hold its reader in
  // one field type.
  const Reader read_long = [](TStream& s) { (void)ReadLongString(s); };
  const Reader read_short = [](TStream& s) { (void)ReadShortString(s); };
  struct Case {
    std::string bytes;
    Reader read;
    const char* what;
  };
  // 0x7FFFFFFF is the largest positive 32-bit length and 0xFFFFFFFF read as signed is -1; for
  // these to pass, a reader has to check a length against what the stream holds before allocating
  // for it.
  const Case cases[] = {
      {"", read_long, "empty"},
      {std::string("\x05\x00\x00\x00" "abc", 7), read_long, "long string shorter than its length"},
      {std::string("\xFF\xFF\xFF\x7F", 4), read_long, "long string of 2 GB"},
      {std::string("\xFF\xFF\xFF\xFF", 4), read_long, "negative long string length"},
      {std::string("\x04" "ab", 3), read_short, "short string shorter than its length"},
      {std::string(31, '\0'), [](TStream& s) { (void)ReadSet(s); }, "set of 31 bytes"},
      {std::string(1, '\0'), [](TStream& s) { (void)ReadUInt16(s); }, "16-bit value of one byte"},
      {std::string(3, '\0'), [](TStream& s) { (void)ReadInt32(s); }, "32-bit value of three bytes"},
  };
  for (const Case& c : cases) {
    TReadOnlyMemoryStream s(c.bytes.data(), static_cast<std::int64_t>(c.bytes.size()));
    // Reset after the stream is built, so only allocations made during the read count.
    largest_allocation = 0;
    EXPECT_THROW(c.read(s), EReadError) << c.what;
    // 4096 bytes is far below the 2 GB length, so passing shows that no buffer was sized from it.
    EXPECT_LT(largest_allocation, 4096u) << c.what;
  }
}

}  // namespace
}  // namespace quintor
