// The system's file operations with a failure on request and a record of the renames and removals,
// for tests that make a backup or a restore fail part-way.
#pragma once

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/safe_file.h"
#include "platform/write_limit.h"

namespace quintor::test {

class TRecordingFileOps : public TFileOps {
 public:
  int OpenError = 0;     // errno for every open, 0 for none
  int WriteError = 0;    // errno once FailWritesAfter bytes went out
  std::int64_t FailWritesAfter = 0;
  int RenameError = 0;
  std::int64_t Written = 0;
  std::vector<std::string> Renamed;  // "from -> to"
  std::vector<std::string> Unlinked;

  int Open(const std::string& path, int flags, mode_t mode) override {
    if (OpenError != 0) {
      errno = OpenError;
      return -1;
    }
    return TFileOps::Open(path, flags, mode);
  }
  ssize_t Write(int fd, const void* data, std::size_t count) override {
    return WriteWithinLimit(*this, fd, data, count, WriteError != 0, FailWritesAfter, WriteError, Written);
  }
  int Rename(const std::string& from, const std::string& to) override {
    Renamed.push_back(from + " -> " + to);
    if (RenameError != 0) {
      errno = RenameError;
      return -1;
    }
    return TFileOps::Rename(from, to);
  }
  int Unlink(const std::string& path) override {
    Unlinked.push_back(path);
    return TFileOps::Unlink(path);
  }
};

}  // namespace quintor::test
