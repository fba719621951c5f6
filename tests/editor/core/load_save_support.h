// Helpers for the loading and saving tests: a scratch folder, whole-file reads and writes, streams that
// misbehave in the ways real ones do, and file operations that fail on request.
#pragma once

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "editor/core/text_store.h"
#include "platform/exceptions.h"
#include "platform/safe_file.h"
#include "platform/write_limit.h"
#include "platform/stream.h"

namespace quintor::test {

// A fresh folder under the test's temporary directory, removed with everything in it.
class TTempDir {
 public:
  TTempDir() {
    std::string pattern = ::testing::TempDir() + "quintor-ls-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TTempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  [[nodiscard]] std::string File(const std::string& name) const { return path_ + "/" + name; }
  [[nodiscard]] const std::string& Path() const noexcept { return path_; }
  // Names of the folder's entries, sorted.
  [[nodiscard]] std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::string path_;
};

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The stored form of bytes when normalised in one piece: what any chunking must reproduce.
inline std::string Normalised(const std::string& bytes) {
  std::string out(bytes.size() + 1, '\0');
  char pending = 0;
  const int n = NormalizeLineEnds(bytes.data(), static_cast<int>(bytes.size()), out.data(), pending);
  out.resize(static_cast<std::size_t>(n));
  return out;
}

// A readable stream over bytes that can stop short, deliver in small pieces, claim a size other than
// what it holds, or throw once a given number of bytes has been read.
class TTrickyStream : public TStream {
 public:
  explicit TTrickyStream(std::string bytes) : bytes_(std::move(bytes)), claimedSize_(static_cast<std::int64_t>(bytes_.size())) {}

  std::int64_t ClaimedSize() const noexcept { return claimedSize_; }
  void ClaimSize(std::int64_t size) noexcept { claimedSize_ = size; }
  void DeliverAtMost(std::int64_t piece) noexcept { piece_ = piece; }
  void ThrowAfter(std::int64_t bytes) noexcept { throwAfter_ = bytes; }
  [[nodiscard]] int Reads() const noexcept { return reads_; }

  std::int64_t Read(void* buffer, std::int64_t count) override {
    ++reads_;
    if (throwAfter_ >= 0 && position_ >= throwAfter_) throw EReadError("the device went away");
    std::int64_t n = std::min<std::int64_t>(count, static_cast<std::int64_t>(bytes_.size()) - position_);
    if (piece_ > 0) n = std::min(n, piece_);
    if (throwAfter_ >= 0) n = std::min(n, throwAfter_ - position_);
    if (n <= 0) return 0;
    std::memcpy(buffer, bytes_.data() + position_, static_cast<std::size_t>(n));
    position_ += n;
    return n;
  }
  std::int64_t Write(const void*, std::int64_t) override { return 0; }
  std::int64_t Seek(std::int64_t offset, int origin) override {
    position_ = SeekTarget(offset, origin, position_, claimedSize_);
    return position_;
  }

 private:
  std::string bytes_;
  std::int64_t claimedSize_;
  std::int64_t position_ = 0;
  std::int64_t piece_ = 0;
  std::int64_t throwAfter_ = -1;
  int reads_ = 0;
};

// A stream that says it is larger than 32-bit offsets reach, without holding the bytes: reads give 'x'.
class THugeStream : public TStream {
 public:
  explicit THugeStream(std::int64_t size) : size_(size) {}
  [[nodiscard]] int Reads() const noexcept { return reads_; }
  std::int64_t Read(void* buffer, std::int64_t count) override {
    ++reads_;
    const std::int64_t n = std::clamp<std::int64_t>(size_ - position_, 0, count);
    std::memset(buffer, 'x', static_cast<std::size_t>(n));
    position_ += n;
    return n;
  }
  std::int64_t Write(const void*, std::int64_t) override { return 0; }
  std::int64_t Seek(std::int64_t offset, int origin) override {
    position_ = SeekTarget(offset, origin, position_, size_);
    return position_;
  }

 private:
  std::int64_t size_;
  std::int64_t position_ = 0;
  int reads_ = 0;
};

// A memory stream that takes at most capacity bytes in all; later writes take part or nothing.
class TFullStream : public TMemoryStream {
 public:
  explicit TFullStream(std::int64_t capacity) : capacity_(capacity) {}
  std::int64_t Write(const void* buffer, std::int64_t count) override {
    const std::int64_t room = std::max<std::int64_t>(0, capacity_ - GetSize());
    return TMemoryStream::Write(buffer, std::min(count, room));
  }

 private:
  std::int64_t capacity_;
};

// The system's file operations with failures on request.
class TFaultyFileOps : public TFileOps {
 public:
  std::int64_t FailWritesAfter = -1;  // bytes that may still be written before writes fail
  int WriteError = EIO;
  bool FailFsync = false;
  bool FailRename = false;
  bool RefuseNewFiles = false;  // opens with O_EXCL (temporary files) fail with EACCES
  std::int64_t Written = 0;
  int Renames = 0;

  int Open(const std::string& path, int flags, mode_t mode) override {
    if (RefuseNewFiles && (flags & O_EXCL) != 0) {
      errno = EACCES;
      return -1;
    }
    return TFileOps::Open(path, flags, mode);
  }
  ssize_t Write(int fd, const void* data, std::size_t count) override {
    return WriteWithinLimit(*this, fd, data, count, FailWritesAfter >= 0, FailWritesAfter, WriteError, Written);
  }
  int Fsync(int fd) override {
    if (FailFsync) {
      errno = EIO;
      return -1;
    }
    return TFileOps::Fsync(fd);
  }
  int Rename(const std::string& from, const std::string& to) override {
    ++Renames;
    if (FailRename) {
      errno = EXDEV;
      return -1;
    }
    return TFileOps::Rename(from, to);
  }
};

}  // namespace quintor::test
