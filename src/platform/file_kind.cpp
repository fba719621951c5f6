/*
 * Tests the stat mode against each file kind in turn. A regular file gives null; a kind that
 * matches none of the tests gets the generic reason.
 */
#include "platform/file_kind.h"

#include <sys/stat.h>

namespace quintor {

const char* NotRegularFileReason(mode_t mode) noexcept {
  if (S_ISREG(mode)) return nullptr;
  if (S_ISDIR(mode)) return "it is a directory";
  if (S_ISFIFO(mode)) return "it is a named pipe, not a regular file";
  if (S_ISCHR(mode)) return "it is a character device, not a regular file";
  if (S_ISBLK(mode)) return "it is a block device, not a regular file";
  if (S_ISSOCK(mode)) return "it is a socket, not a regular file";
  return "it is not a regular file";
}

}  // namespace quintor
