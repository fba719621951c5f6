/*
 * Picks a built-in language from a file name's extension, finds a file's first line end, and keeps
 * a document's file name and line-end report beside its TCustomCodeMemo. Load lets the control
 * read the file, then scans its line ends and applies their form to the control. LoadText does the
 * same for text without a file, using the default report. Save and SaveAs write through the
 * control and record the name only once the write has returned.
 */
#include "app/document_file.h"

#include <array>
#include <fstream>
#include <stdexcept>

#include "app/line_ends.h"
#include "editor/core/code_memo.h"
#include "platform/ascii.h"
#include "platform/stream.h"

namespace quintor {

namespace {

// The extension comes only from the last path part, and a dot at its start names a hidden file.
// "/a.b/README" and "/x/.bashrc" give "", and "Page.HTML" gives "html".
std::string LowerExtension(std::string_view fileName) {
  const std::size_t slash = fileName.find_last_of('/');
  const std::string_view base = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
  const std::size_t dot = base.find_last_of('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  std::string extension(base.substr(dot + 1));
  for (char& c : extension) c = AsciiLower(c);
  return extension;
}

}  // namespace

TBuiltinLanguage BuiltinLanguageForFileName(std::string_view fileName) {
  const std::string extension = LowerExtension(fileName);
  // Only exact extensions match: "shtml" is plain text.
  for (const char* html : {"htm", "html", "asp", "js", "css"})
    if (extension == html) return TBuiltinLanguage::blHtml;
  if (extension == "sql") return TBuiltinLanguage::blSql;
  return TBuiltinLanguage::blPlainText;
}

// Reads in 4096-byte chunks. afterCR carries over between chunks, so a CR at the end of one chunk
// and an LF at the start of the next still give "\r\n".
std::string FirstLineEnd(const std::string& fileName) {
  std::ifstream file(fileName, std::ios::binary);
  std::array<char, 4096> chunk{};
  bool afterCR = false;
  while (file) {
    file.read(chunk.data(), chunk.size());
    const auto count = static_cast<std::size_t>(file.gcount());
    for (std::size_t i = 0; i < count; ++i) {
      if (afterCR) return chunk[i] == '\n' ? "\r\n" : "\r";
      if (chunk[i] == '\n') return "\n";
      if (chunk[i] == '\r') afterCR = true;
    }
  }
  // A CR as the very last byte gives "\r".
  return afterCR ? "\r" : "";
}

void TDocumentFile::Load(TCustomCodeMemo& memo, const std::string& fileName) {
  memo.LoadFromFile(fileName);  // first: it refuses what is not a regular file before anything reads it
  lineEnds_ = ScanLineEnds(fileName);
  fileName_ = fileName;
  ApplyLineEndForm(memo, lineEnds_.Form);
}

void TDocumentFile::Save(TCustomCodeMemo& memo) {
  // A document whose text came from LoadText has an empty name and ends here.
  if (fileName_.empty()) throw std::runtime_error("The document has no file to be saved to");
  SaveAs(memo, fileName_);
}

void TDocumentFile::SaveAs(TCustomCodeMemo& memo, const std::string& fileName) {
  memo.SaveToFile(fileName);
  // When SaveToFile throws, this line is not reached and the old name stays.
  fileName_ = fileName;
}

void TDocumentFile::LoadText(TCustomCodeMemo& memo, std::string_view text) {
  TReadOnlyMemoryStream stream(text.data(), static_cast<std::int64_t>(text.size()));
  memo.LoadFromStream(stream);
  fileName_.clear();
  // A default report is applied, so the control gets that report's form.
  lineEnds_ = {};
  ApplyLineEndForm(memo, lineEnds_.Form);
}

}  // namespace quintor
