// The names of a document's files: the one spelling of a file name that the tabs compare, the name of
// the backup copy taken beside it, and the device and inode that tell two names of one file apart.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace quintor {

// The absolute, lexically normal form of name: relative names are taken from the working folder, "."
// and ".." parts are folded and repeated or trailing slashes dropped. Empty stays empty. Names are
// kept byte for byte (on this system two spellings that differ in letter case are two files); links
// are not followed, so a link and its target keep their own names (FileIdentity tells them apart).
[[nodiscard]] std::string CanonicalFileName(const std::string& name);

// The first free name for the backup of file: the extension gets a "~" after its dot (page.html →
// page.~html), a name without extension ends in ".~", and while a file (or a dangling link) of that
// name exists a "_" goes in before the extension (page_.~html, page__.~html, ...). A leading dot
// names a hidden file, not an extension.
[[nodiscard]] std::string BackupNameFor(const std::string& file);

// What identifies a file whatever name reaches it.
struct TFileIdentity {
  dev_t Device = 0;
  ino_t Inode = 0;
  friend bool operator==(const TFileIdentity&, const TFileIdentity&) = default;
};

// The identity of the file name reaches (links followed); none when it does not exist.
[[nodiscard]] std::optional<TFileIdentity> FileIdentity(const std::string& name);

}  // namespace quintor
