// Which files the editor loads as text: regular files only. Reading a directory fails, a named pipe
// waits for a writer before it opens, and a device such as /dev/zero never ends, so each is refused
// before anything opens it, with a reason a person can act on.
#pragma once

#include <sys/types.h>

namespace quintor {

// The reason a file of this stat mode is not loaded ("it is a directory", "it is a named pipe, not a
// regular file", ...); null for a regular file. Callers use stat, not lstat: a link to a regular file
// loads.
[[nodiscard]] const char* NotRegularFileReason(mode_t mode) noexcept;

}  // namespace quintor
