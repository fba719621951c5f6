/*
 * Implements the stream hierarchy. TStream builds position, size, exact reads and writes, and
 * copying out of each subclass's Read, Write and Seek. TCustomMemoryStream reads from a block it
 * points at, and TMemoryStream owns that block in a vector and points the base at it again after
 * every resize. TFileStream passes each call to a POSIX descriptor. Failures raise the stream
 * exception that fits the operation, with the file name and the system's reason when a file is
 * involved.
 */
#include "platform/stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "platform/exceptions.h"

namespace quintor {

namespace {

std::string Quoted(const std::string& file_name) { return "\"" + file_name + "\""; }

std::string Reason(int error) { return std::strerror(error); }

}  // namespace

// ---- TStream

void TStream::SetSize(std::int64_t) { throw EStreamError("Stream size cannot be changed"); }

// Example: at position 10 of a 20-byte stream, offset -4 from soFromCurrent gives 6, while -11
// gives -1, which raises; a sum beyond the 64-bit range also raises. Targets past size are
// allowed.
std::int64_t TStream::SeekTarget(std::int64_t offset, int origin, std::int64_t current, std::int64_t size) {
  std::int64_t base = 0;
  switch (origin) {
    case soFromBeginning: base = 0; break;
    case soFromCurrent: base = current; break;
    case soFromEnd: base = size; break;
    default: throw EStreamError("Invalid stream seek origin " + std::to_string(origin));
  }
  std::int64_t target = 0;
  if (__builtin_add_overflow(base, offset, &target) || target < 0) {
    throw EStreamError("Invalid stream position");
  }
  return target;
}

std::int64_t TStream::GetPosition() { return Seek(0, soFromCurrent); }

void TStream::SetPosition(std::int64_t position) { Seek(position, soFromBeginning); }

// Seeks to the end and back, so the caller's position is left unchanged.
std::int64_t TStream::GetSize() {
  std::int64_t position = Seek(0, soFromCurrent);
  std::int64_t size = Seek(0, soFromEnd);
  Seek(position, soFromBeginning);
  return size;
}

void TStream::ReadBuffer(void* buffer, std::int64_t count) {
  // A zero count never calls Read, so a null buffer is accepted with it; a short read, such as one
  // that reaches the end of a file, raises.
  if (count < 0 || (count != 0 && Read(buffer, count) != count)) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, std::int64_t count) {
  if (count < 0 || (count != 0 && Write(buffer, count) != count)) throw EWriteError("Stream write error");
}

std::int64_t TStream::CopyFrom(TStream& source, std::int64_t count) {
  if (count < 0) throw EStreamError("Invalid stream copy count");
  // A count of 0 rewinds the source and copies all of it, so an empty source copies nothing and
  // returns 0.
  if (count == 0) {
    source.SetPosition(0);
    count = source.GetSize();
  }
  constexpr std::int64_t kChunk = 64 * 1024;
  // The buffer holds at most 64 KiB: 100000 bytes move as 65536 and then 34464.
  std::vector<std::byte> chunk(static_cast<std::size_t>(std::min(count, kChunk)));
  for (std::int64_t left = count; left > 0;) {
    std::int64_t n = std::min(left, kChunk);
    source.ReadBuffer(chunk.data(), n);
    WriteBuffer(chunk.data(), n);
    left -= n;
  }
  return count;
}

// ---- TCustomMemoryStream

void TCustomMemoryStream::SetPointer(const void* memory, std::int64_t size) noexcept {
  memory_ = static_cast<const std::byte*>(memory);
  size_ = size;
}

std::int64_t TCustomMemoryStream::Read(void* buffer, std::int64_t count) {
  // A position at or past the end gives 0 bytes rather than an error.
  if (count <= 0 || position_ >= size_) return 0;
  std::int64_t n = std::min(count, size_ - position_);
  std::memcpy(buffer, memory_ + position_, static_cast<std::size_t>(n));
  position_ += n;
  return n;
}

std::int64_t TCustomMemoryStream::Seek(std::int64_t offset, int origin) {
  position_ = SeekTarget(offset, origin, position_, size_);
  return position_;
}

void TCustomMemoryStream::SaveToStream(TStream& stream) const { stream.WriteBuffer(memory_, size_); }

void TCustomMemoryStream::SaveToFile(const std::string& file_name) const {
  TFileStream file(file_name, fmCreate);
  SaveToStream(file);
}

// ---- TMemoryStream

void TMemoryStream::Resize(std::int64_t new_size) {
  if (new_size < 0) throw EStreamError("Invalid stream size");
  // Checked first so that an impossible size raises EOutOfMemory instead of the vector's own
  // length error.
  if (static_cast<std::uint64_t>(new_size) > buffer_.max_size()) throw EOutOfMemory("Out of memory");
  buffer_.resize(static_cast<std::size_t>(new_size));
  // resize may move the data, so the base's pointer is refreshed every time.
  SetPointer(buffer_.data(), new_size);
}

std::int64_t TMemoryStream::Write(const void* buffer, std::int64_t count) {
  if (count <= 0) return 0;
  std::int64_t position = Position();
  // Keeps position + count from overflowing before the end is computed.
  if (count > std::numeric_limits<std::int64_t>::max() - position) throw EStreamError("Invalid stream size");
  std::int64_t end = position + count;
  // Writing past the end grows the buffer first: at position 10 of a 4-byte stream, 3 bytes make
  // it 13 bytes long, with bytes 4 to 9 set to zero.
  if (end > Size()) Resize(end);
  std::memcpy(buffer_.data() + position, buffer, static_cast<std::size_t>(count));
  SetPositionUnchecked(end);
  return count;
}

void TMemoryStream::SetSize(std::int64_t new_size) {
  Resize(new_size);
  if (Position() > new_size) SetPositionUnchecked(new_size);
}

void TMemoryStream::Clear() {
  // Swapping with an empty vector gives the memory back, which clear() or resize(0) would keep as
  // capacity.
  std::vector<std::byte>().swap(buffer_);
  SetPointer(nullptr, 0);
  SetPositionUnchecked(0);
}

void TMemoryStream::LoadFromStream(TStream& stream) {
  stream.SetPosition(0);
  std::int64_t count = stream.GetSize();
  // The size is set before the read so that the bytes land directly in buffer_; with a count of 0,
  // ReadBuffer touches nothing.
  SetSize(count);
  stream.ReadBuffer(buffer_.data(), count);
  SetPositionUnchecked(0);
}

void TMemoryStream::LoadFromFile(const std::string& file_name) {
  TFileStream file(file_name, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(file);
}

// ---- TReadOnlyMemoryStream

std::int64_t TReadOnlyMemoryStream::Write(const void*, std::int64_t) { throw EStreamError::FromRes(4203); }

void TReadOnlyMemoryStream::SetSize(std::int64_t) { throw EStreamError::FromRes(4203); }

// ---- TFileStream

TFileStream::TFileStream(const std::string& file_name, std::uint16_t mode) : file_name_(file_name) {
  // fmCreate must be tested first, because its low four bits are 0, the same as fmOpenRead.
  if (mode == fmCreate) {
    fd_ = ::open(file_name.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) throw EFCreateError("Cannot create file " + Quoted(file_name) + ". " + Reason(errno));
    return;
  }
  int flags = O_CLOEXEC;
  // Only the low four bits choose the access; the share bits above them are dropped.
  switch (mode & 0x000F) {
    case fmOpenRead: flags |= O_RDONLY; break;
    case fmOpenWrite: flags |= O_WRONLY; break;
    case fmOpenReadWrite: flags |= O_RDWR; break;
    default: throw EFOpenError("Cannot open file " + Quoted(file_name) + ". Invalid open mode");
  }
  fd_ = ::open(file_name.c_str(), flags);
  if (fd_ < 0) throw EFOpenError("Cannot open file " + Quoted(file_name) + ". " + Reason(errno));
  // A directory opens for reading on POSIX but is no stream; refuse it here rather than fail on Read.
  struct stat info {};
  if (::fstat(fd_, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd_);
    throw EFOpenError("Cannot open file " + Quoted(file_name) + ". " + Reason(EISDIR));
  }
}

TFileStream::~TFileStream() { ::close(fd_); }

std::int64_t TFileStream::Read(void* buffer, std::int64_t count) {
  std::int64_t done = 0;
  auto* out = static_cast<std::byte*>(buffer);
  while (done < count) {
    ssize_t n = ::read(fd_, out + done, static_cast<std::size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw EReadError("Cannot read file " + Quoted(file_name_) + ". " + Reason(errno));
    // End of file returns a short count, which ReadBuffer turns into EReadError.
    if (n == 0) break;
    done += n;
  }
  return done;
}

std::int64_t TFileStream::Write(const void* buffer, std::int64_t count) {
  std::int64_t done = 0;
  const auto* in = static_cast<const std::byte*>(buffer);
  while (done < count) {
    ssize_t n = ::write(fd_, in + done, static_cast<std::size_t>(count - done));
    // An interrupted call moved nothing and is retried.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw EWriteError("Cannot write file " + Quoted(file_name_) + ". " + Reason(errno));
    done += n;
  }
  return done;
}

int FileSeekWhence(int origin) {
  switch (origin) {
    case soFromBeginning: return SEEK_SET;
    case soFromCurrent: return SEEK_CUR;
    case soFromEnd: return SEEK_END;
    default: throw EStreamError("Invalid stream seek origin " + std::to_string(origin));
  }
}

std::int64_t TFileStream::Seek(std::int64_t offset, int origin) {
  const int whence = FileSeekWhence(origin);
  off_t position = ::lseek(fd_, static_cast<off_t>(offset), whence);
  // When lseek fails, for example because the resulting offset would be negative, the system's
  // reason goes into the EStreamError.
  if (position < 0) throw EStreamError("Cannot seek in file " + Quoted(file_name_) + ". " + Reason(errno));
  return position;
}

void TFileStream::SetSize(std::int64_t new_size) {
  if (new_size < 0) throw EStreamError("Invalid stream size");
  std::int64_t position = GetPosition();
  if (::ftruncate(fd_, static_cast<off_t>(new_size)) != 0) {
    throw EStreamError("Cannot set the size of file " + Quoted(file_name_) + ". " + Reason(errno));
  }
  // ftruncate leaves the descriptor's offset alone, so an offset left past the new end is moved
  // back to it.
  if (position > new_size) SetPosition(new_size);
}

}  // namespace quintor
