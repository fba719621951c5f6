// A disk that fills up part-way, for the file-operation fakes of the tests: writes go through the
// system until a number of bytes has gone out, the write that crosses the limit is cut short first,
// and every write after it fails with the error given.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "platform/safe_file.h"

namespace quintor::test {

// Writes through the system call of `ops` (not its override); `written` counts what went out. With no
// limit it only counts.
inline ssize_t WriteWithinLimit(TFileOps& ops, int fd, const void* data, std::size_t count, bool limited,
                                std::int64_t limit, int error, std::int64_t& written) {
  if (limited) {
    const std::int64_t room = limit - written;
    if (room <= 0) {
      errno = error;
      return -1;
    }
    count = std::min<std::size_t>(count, static_cast<std::size_t>(room));
  }
  const ssize_t n = ops.TFileOps::Write(fd, data, count);
  if (n > 0) written += n;
  return n;
}

}  // namespace quintor::test
