// Byte streams: the abstract stream, memory streams (owning and borrowed) and file streams.
// Positions and sizes are 64-bit byte counts. A stream position may lie past the end: reading there gives
// nothing and writing there extends the stream (memory streams fill the gap with zero bytes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quintor {

// Seek origins.
constexpr int soFromBeginning = 0;
constexpr int soFromCurrent = 1;
constexpr int soFromEnd = 2;

class TStream {
 public:
  TStream() = default;
  virtual ~TStream() = default;
  TStream(const TStream&) = delete;
  TStream& operator=(const TStream&) = delete;
  TStream(TStream&&) = delete;
  TStream& operator=(TStream&&) = delete;

  // Read and Write move up to count bytes and return how many moved; a negative count moves none.
  virtual std::int64_t Read(void* buffer, std::int64_t count) = 0;
  virtual std::int64_t Write(const void* buffer, std::int64_t count) = 0;
  // Returns the new position. A target before the start or an unknown origin raises EStreamError.
  virtual std::int64_t Seek(std::int64_t offset, int origin) = 0;
  // The base stream cannot change its size and says so with EStreamError.
  virtual void SetSize(std::int64_t new_size);

  [[nodiscard]] std::int64_t GetPosition();
  void SetPosition(std::int64_t position);
  [[nodiscard]] std::int64_t GetSize();

  // Exactly count bytes or an exception: EReadError / EWriteError.
  void ReadBuffer(void* buffer, std::int64_t count);
  void WriteBuffer(const void* buffer, std::int64_t count);
  // Copies count bytes from the source's position; count 0 copies the whole source from its start.
  // Returns the number of bytes copied.
  std::int64_t CopyFrom(TStream& source, std::int64_t count);

 protected:
  // The target of a seek, checked: raises EStreamError for an unknown origin or a negative result.
  static std::int64_t SeekTarget(std::int64_t offset, int origin, std::int64_t current, std::int64_t size);
};

// A stream over one block of memory that someone else provides (set by the derived class).
class TCustomMemoryStream : public TStream {
 public:
  std::int64_t Read(void* buffer, std::int64_t count) override;
  std::int64_t Seek(std::int64_t offset, int origin) override;

  [[nodiscard]] const void* Memory() const noexcept { return memory_; }
  void SaveToStream(TStream& stream) const;
  void SaveToFile(const std::string& file_name) const;

 protected:
  void SetPointer(const void* memory, std::int64_t size) noexcept;
  [[nodiscard]] std::int64_t Position() const noexcept { return position_; }
  void SetPositionUnchecked(std::int64_t position) noexcept { position_ = position; }
  [[nodiscard]] std::int64_t Size() const noexcept { return size_; }

 private:
  const std::byte* memory_ = nullptr;  // size_ bytes, not owned here
  std::int64_t size_ = 0;
  std::int64_t position_ = 0;  // invariant: position_ >= 0 (may exceed size_)
};

// A memory stream that owns a growable buffer.
class TMemoryStream : public TCustomMemoryStream {
 public:
  TMemoryStream() = default;

  std::int64_t Write(const void* buffer, std::int64_t count) override;
  // Growing fills with zero bytes; shrinking below the position moves the position to the new end.
  void SetSize(std::int64_t new_size) override;

  using TCustomMemoryStream::Memory;
  [[nodiscard]] void* Memory() noexcept { return buffer_.data(); }

  // Empties the stream and releases its memory.
  void Clear();
  // Replaces the content with the whole of the other stream (read from its start); position 0 afterwards.
  void LoadFromStream(TStream& stream);
  void LoadFromFile(const std::string& file_name);

 private:
  void Resize(std::int64_t new_size);

  std::vector<std::byte> buffer_;  // invariant: the base's memory and size describe buffer_
};

// A read-only stream laid over a caller's buffer, which must outlive it; never copies or frees it.
class TReadOnlyMemoryStream : public TCustomMemoryStream {
 public:
  TReadOnlyMemoryStream(const void* memory, std::int64_t size) noexcept { SetPointer(memory, size); }

  // Both raise EStreamError with message 4203.
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  void SetSize(std::int64_t new_size) override;
};

// File open modes. The share bits are accepted for compatibility and ignored: POSIX has no share locks.
constexpr std::uint16_t fmOpenRead = 0x0000;
constexpr std::uint16_t fmOpenWrite = 0x0001;
constexpr std::uint16_t fmOpenReadWrite = 0x0002;
constexpr std::uint16_t fmShareExclusive = 0x0010;
constexpr std::uint16_t fmShareDenyWrite = 0x0020;
constexpr std::uint16_t fmShareDenyNone = 0x0040;
constexpr std::uint16_t fmCreate = 0xFF00;  // create or truncate, open for reading and writing

// A stream over an open file. Failing to open raises EFOpenError, failing to create EFCreateError; both
// messages name the file and the system's reason.
// The lseek origin of a stream seek origin; an unknown origin raises EStreamError.
[[nodiscard]] int FileSeekWhence(int origin);

class TFileStream : public TStream {
 public:
  TFileStream(const std::string& file_name, std::uint16_t mode);
  ~TFileStream() override;

  std::int64_t Read(void* buffer, std::int64_t count) override;
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  std::int64_t Seek(std::int64_t offset, int origin) override;
  // The position stays unless it lay past the new end; then it moves to the end.
  void SetSize(std::int64_t new_size) override;

  [[nodiscard]] const std::string& FileName() const noexcept { return file_name_; }
  [[nodiscard]] int Handle() const noexcept { return fd_; }

 private:
  std::string file_name_;
  int fd_ = -1;  // invariant: an open descriptor for the object's whole life
};

}  // namespace quintor
