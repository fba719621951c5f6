// The backup copy taken beside a document's file when it is opened, and what becomes of it when the
// document is closed or saved under another name: the file restored from it (when the user declined
// to save) and the copy removed or kept. Writes pass through TFileOps so that tests can make them fail.
#pragma once

#include <cstdint>
#include <string>

#include "platform/safe_file.h"

namespace quintor {

// The file's modification time in nanoseconds since the epoch (links followed); -1 for a missing file.
[[nodiscard]] std::int64_t FileAge(const std::string& name);

// A file as this program last loaded or wrote it; another program's change moves either value.
struct TFileStamp {
  std::int64_t Size = -1;
  std::int64_t Age = -1;  // as FileAge; -1 with Size -1 for a missing file
  friend bool operator==(const TFileStamp&, const TFileStamp&) = default;
};

[[nodiscard]] TFileStamp FileStamp(const std::string& name);

// Copies source to backup (an existing backup is overwritten, a link in its place is not followed)
// with the source's permission bits and its access and modification times to the nanosecond, so
// that the backup and an untouched file compare equal. Raises EFOpenError when the source cannot be
// read and EWriteError when the backup cannot be written (a read-only folder, a full disk), naming
// the file and the system's reason; a partly written backup is removed.
void TakeBackup(const std::string& source, const std::string& backup, TFileOps& ops = CurrentFileOps());

struct TFinishRequest {
  std::string FileName;
  std::string BackupName;
  // The file as this program last loaded or wrote it.
  TFileStamp Known;
  // The user declined to save: the file goes back to the backup's bytes.
  bool Restore = false;
  bool DelBakFiles = true;
  // The user was told another program changed the file since and still wants it restored.
  bool RestoreOverChanges = false;
};

enum class TFinishOutcome : std::uint8_t {
  foKept,           // no restore asked; the backup removed under DelBakFiles, else kept
  foRestored,       // the file has the backup's bytes; the backup removed under DelBakFiles, else kept
  foBackupMissing,  // nothing changed; Message is the error to show
  foChangedOnDisk,  // nothing changed; Message is the question to ask before restoring over it
  foFailed,         // Message names the file and the system's reason; the backup is kept
};

struct TFinishResult {
  TFinishOutcome Outcome = TFinishOutcome::foKept;
  std::string Message;
};

// Ends a document's backup cycle (before the document is closed or takes a new name).
//
// A restore replaces the file atomically: under DelBakFiles the backup is renamed over it, otherwise
// a copy of the backup made beside it is. A file that is a symbolic link, or has more than one hard
// link, is written in place instead, so that the link and the other names keep reaching the
// restored file. A restore happens only when the file on disk is still the one Known describes (or
// missing): when another program changed it the caller must ask first.
[[nodiscard]] TFinishResult FinishBackup(const TFinishRequest& request, TFileOps& ops = CurrentFileOps());

}  // namespace quintor
