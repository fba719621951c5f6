// A document's file as its editor holds it: which built-in language the name calls for, and the line
// ends the file came with, which a save writes back. The control keeps one CR per line end whatever
// the file used; this class sets the control's save format from the file's first line end.
#pragma once

#include <string>
#include <string_view>

#include "app/line_ends.h"
#include "lang/builtin/builtin_languages.h"

namespace quintor {

class TCustomCodeMemo;

// HTML for .htm, .html, .asp, .js and .css, SQL for .sql (any case), plain text for anything else.
[[nodiscard]] TBuiltinLanguage BuiltinLanguageForFileName(std::string_view fileName);

// The first line end of a file: "\r\n", "\r", "\n", or empty when it has none (or cannot be read; the
// load that follows reports that).
[[nodiscard]] std::string FirstLineEnd(const std::string& fileName);

class TDocumentFile {
 public:
  // Loads the file into the control; a failure raises and leaves the text and the name as they were.
  void Load(TCustomCodeMemo& memo, const std::string& fileName);
  // Saves to the file last loaded or saved; raises when there is none or the save fails (the old file
  // then stays as it was).
  void Save(TCustomCodeMemo& memo);
  void SaveAs(TCustomCodeMemo& memo, const std::string& fileName);
  // Replaces the text with text that has no file (saved with this system's line ends).
  void LoadText(TCustomCodeMemo& memo, std::string_view text);
  [[nodiscard]] const std::string& FileName() const noexcept { return fileName_; }
  // The line ends of the file last loaded (the whole file read): the form a save writes and what it
  // will not give back.
  [[nodiscard]] const TLineEndReport& LineEnds() const noexcept { return lineEnds_; }

 private:
  std::string fileName_;
  TLineEndReport lineEnds_;
};

}  // namespace quintor
