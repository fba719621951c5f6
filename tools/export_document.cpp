/*
 * Builds a windowless control tied to a built-in language's parser and turns its document into
 * saved bytes. The constructor loads the language and hands the parser to the control. SetDate
 * fixes the date hook the save reads. Save writes the whole document into a memory stream and
 * copies it out as a string.
 */
#include "export_document.h"

#include <utility>

#include "platform/stream.h"

namespace quintor {

TExportedDocument::TExportedDocument(TBuiltinLanguage language, TSaveFormat format)
    : parser_(std::make_unique<TCodeMemoParser>()) {
  LoadBuiltinLanguage(*parser_, language);
  memo_.SetParser1(parser_.get());
  memo_.SaveFormat = format;
  memo_.SetSelLineStyle(lsCRLF);
}

// The control lets go of the parser first; as a later member, memo_ is also destroyed before
// parser_.
TExportedDocument::~TExportedDocument() { memo_.SetParser1(nullptr); }

void TExportedDocument::SetDate(std::string date) {
  // The lambda owns the moved string, so the caller's copy need not outlive the document.
  memo_.ExportDate = [date = std::move(date)]() { return date; };
}

std::string TExportedDocument::Save() {
  TMemoryStream stream;
  memo_.SaveToStream(&stream);
  return std::string(static_cast<const char*>(stream.Memory()), static_cast<std::size_t>(stream.GetSize()));
}

bool BuiltinLanguageByWord(const std::string& word, TBuiltinLanguage& language) {
  if (word == "html") language = TBuiltinLanguage::blHtml;
  else if (word == "text") language = TBuiltinLanguage::blPlainText;
  else if (word == "sql") language = TBuiltinLanguage::blSql;
  else return false;
  return true;
}

bool SaveFormatByWord(const std::string& word, TSaveFormat& format) {
  if (word == "html") format = TSaveFormat::sfHTML;
  else if (word == "rtf") format = TSaveFormat::sfRTF;
  else if (word == "text") format = TSaveFormat::sfTEXT;
  else return false;
  return true;
}

}  // namespace quintor
