#include "app/language_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>

#include "lang/auto_replace.h"
#include "lang/code_templates.h"
#include "lang/sm_settings.h"
#include "platform/exceptions.h"
#include "platform/safe_file.h"
#include "platform/stream.h"

namespace quintor {

namespace fs = std::filesystem;

namespace {

enum class TFileKind : std::uint8_t { fkTemplates, fkAutoReplace };

std::string FileName(const std::string& folder, std::string_view stem, TFileKind kind) {
  return (fs::path(folder) / (std::string(stem) + (kind == TFileKind::fkTemplates ? ".tpl" : ".atr"))).string();
}

// Nothing at all under that name: the file is simply not there. Anything else that stands there is
// a file to read, and a failure to read it is reported.
bool Missing(const std::string& fileName) {
  struct stat info {};
  return ::lstat(fileName.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

void LoadAutoReplace(TAutoReplace& table, const std::string& fileName) {
  TMemoryStream content;
  content.LoadFromFile(fileName);
  // Read into a scratch table: only a whole file, and nothing after the table, replaces what is in use.
  TAutoReplace scratch;
  scratch.LoadFromStream(content);
  if (content.GetPosition() != content.GetSize()) throw EReadError("Unexpected data after the auto-replace table");
  table.Assign(&scratch);
}

void LoadFile(TSM_Settings& settings, TFileKind kind, const std::string& fileName) {
  if (kind == TFileKind::fkTemplates) {
    settings.CodeTemplates.LoadTemplateFile(fileName);
  } else {
    LoadAutoReplace(settings.AutoReplace, fileName);
  }
}

void SaveFile(const TSM_Settings& settings, TFileKind kind, const std::string& fileName) {
  if (kind == TFileKind::fkTemplates) {
    settings.CodeTemplates.SaveTemplateFile(fileName);
    return;
  }
  TSafeFileStream out(fileName);
  settings.AutoReplace.SaveToStream(out);
  out.Commit();
}

// Reads one file; false when it was there but could not be used (reported, and set aside when movable).
bool TryLoad(TSM_Settings& settings, TFileKind kind, const std::string& fileName, bool movable,
             const TLanguageFileReport& report) {
  try {
    LoadFile(settings, kind, fileName);
    return true;
  } catch (const std::exception& e) {
    TLanguageFileProblem problem{fileName, e.what(), {}};
    if (movable) {
      const std::string aside = fileName + ".damaged";
      if (std::rename(fileName.c_str(), aside.c_str()) == 0) {
        problem.MovedTo = aside;
      } else {
        problem.Reason += std::string(". It could not be moved aside: ") + std::strerror(errno);
      }
    }
    if (report) report(problem);
    return false;
  }
}

}  // namespace

void LoadLanguageFiles(const TLanguageSettings& languages, const std::string& userDir, const std::string& programDir,
                       const TLanguageFileReport& report) {
  for (std::size_t n = 0; n < kLanguageCount; ++n) {
    if (languages[n] == nullptr) continue;
    for (const TFileKind kind : {TFileKind::fkTemplates, TFileKind::fkAutoReplace}) {
      const std::string user = FileName(userDir, kLanguageFileStems[n], kind);
      if (!Missing(user) && TryLoad(*languages[n], kind, user, true, report)) continue;
      // The user's file is missing or was set aside: the program's copy is what a next start would read.
      if (programDir.empty()) continue;
      const std::string program = FileName(programDir, kLanguageFileStems[n], kind);
      if (!Missing(program)) (void)TryLoad(*languages[n], kind, program, false, report);
    }
  }
}

void SaveLanguageFiles(const TLanguageSettings& languages, const std::string& userDir,
                       const TLanguageFileReport& report) {
  for (std::size_t n = 0; n < kLanguageCount; ++n) {
    if (languages[n] == nullptr) continue;
    for (const TFileKind kind : {TFileKind::fkTemplates, TFileKind::fkAutoReplace}) {
      const std::string fileName = FileName(userDir, kLanguageFileStems[n], kind);
      try {
        SaveFile(*languages[n], kind, fileName);
      } catch (const std::exception& e) {
        if (report) report(TLanguageFileProblem{fileName, e.what(), {}});
      }
    }
  }
}

}  // namespace quintor
