// A document loaded into a control with no window and a built-in language, ready to be saved in any of
// the control's save formats: what `quintor-cli export` and the export tests run.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "editor/core/code_memo_hosting.h"
#include "lang/builtin/builtin_languages.h"
#include "lang/code_memo_parser.h"

namespace quintor {

class TExportedDocument {
 public:
  // The control with the language; sfTEXT saves with CR LF line ends.
  TExportedDocument(TBuiltinLanguage language, TSaveFormat format);
  ~TExportedDocument();
  TExportedDocument(const TExportedDocument&) = delete;
  TExportedDocument& operator=(const TExportedDocument&) = delete;

  // Loads the file as the editor opens one (its name becomes the document title).
  void Load(const std::string& fileName) { memo_.LoadFromFile(fileName); }
  // The date the HTML form writes (today's when unset).
  void SetDate(std::string date);
  // The whole text in the format, as the editor's save writes it.
  [[nodiscard]] std::string Save();
  void SaveToFile(const std::string& fileName) { memo_.SaveToFile(fileName); }
  [[nodiscard]] TCodeMemo& Memo() noexcept { return memo_; }

 private:
  std::unique_ptr<TCodeMemoParser> parser_;  // outlives the control that uses it
  TCodeMemo memo_;
};

// The built-in language a --lang word names (html, text, sql); false for any other word.
[[nodiscard]] bool BuiltinLanguageByWord(const std::string& word, TBuiltinLanguage& language);
// The save format a --format word names (html, rtf, text); false for any other word.
[[nodiscard]] bool SaveFormatByWord(const std::string& word, TSaveFormat& format);

}  // namespace quintor
