// Each language's code templates (<name>.tpl, the template file) and auto-replace table (<name>.atr,
// the table's stream form) kept as files of their own beside the preferences. Read at start from the
// user's data folder, else from the program's; written at close into the user's folder only. A damaged
// file is reported and set aside, never a reason not to start.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace quintor {

class TSM_Settings;

inline constexpr std::size_t kLanguageCount = 3;
// The file names' stems of languages 1..3 (web documents, plain text, SQL).
inline constexpr std::array<std::string_view, kLanguageCount> kLanguageFileStems = {"HTMLParser", "PlainTextParser",
                                                                                     "SQLParser"};

// A file that could not be read or written.
struct TLanguageFileProblem {
  std::string FileName;  // full path
  std::string Reason;    // the system's or the reader's message
  std::string MovedTo;   // where a damaged file of the user's was put ("<file>.damaged"); "" when it stayed
};
using TLanguageFileReport = std::function<void(const TLanguageFileProblem& problem)>;

// The settings of languages 1..3 in that order; a null entry is left out.
using TLanguageSettings = std::array<TSM_Settings*, kLanguageCount>;

// For each language in order, its .tpl and then its .atr: read from userDir when the file is there,
// else from programDir ("" for none). A missing file is skipped without a word. A file that cannot be
// read or holds no valid table is reported and skipped, and the table keeps what it had; when it was
// the user's it is renamed to "<file>.damaged" first (replacing an older one) and the program's copy
// is read instead. Nothing is written into programDir.
void LoadLanguageFiles(const TLanguageSettings& languages, const std::string& userDir, const std::string& programDir,
                       const TLanguageFileReport& report);

// For each language in order, into userDir only, each file replaced atomically: the .tpl when the
// template table holds an entry list (a table never filled leaves the user's file as it is), the .atr
// always. A file that cannot be written is reported, keeps its old contents, and the others are
// written all the same.
void SaveLanguageFiles(const TLanguageSettings& languages, const std::string& userDir,
                       const TLanguageFileReport& report);

}  // namespace quintor
