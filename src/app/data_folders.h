// Where the program finds its data: the user's own folder, which it may write, and the folder the
// program was installed with, which it only reads. The start-up document is copied from the second into
// the first, so that the user can change it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quintor {

// The start-up document's file name in either folder.
inline constexpr const char* kStartupDocumentName = "default.html";

// "<xdgDataHome>/htmlquintor" when xdgDataHome is an absolute path, else "<home>/.local/share/htmlquintor".
// Null or empty arguments count as unset. Raises Exception when neither is usable (no home at all).
// Creates nothing.
[[nodiscard]] std::string UserDataDirFor(const char* xdgDataHome, const char* home);

// UserDataDirFor with $XDG_DATA_HOME and $HOME (the password database's home when $HOME is unset),
// created with every missing folder on the way (mode 0700) when missing. Raises EFCreateError naming the
// folder and the system's reason when it cannot be created.
[[nodiscard]] std::string UserDataDir();

// The first of candidates that holds a start-up document (the caller passes "<exe dir>/../share/
// htmlquintor" and then the source tree's data folder); nullopt when none does.
[[nodiscard]] std::optional<std::string> ProgramDataDir(const std::vector<std::string>& candidates);

// The user's copy of the start-up document: when userDir has none, the program's is copied there first
// (atomically, so a failed copy leaves no half file behind to be opened next time). A copy the user
// already has is never replaced, and nothing is written into programDir. Raises EFOpenError (the
// program's copy cannot be read, or programDir is "") or EFCreateError / EWriteError (the user's copy
// cannot be written), each naming the file and the system's reason.
[[nodiscard]] std::string StartupDocument(const std::string& userDir, const std::string& programDir);

}  // namespace quintor
