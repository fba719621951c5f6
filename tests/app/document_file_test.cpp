// A document's file: the line ends it came with are the ones a save writes back, a failed load
// leaves the document as it was, and the extension picks the language.
#include "app/document_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "editor/core/code_memo.h"
#include "platform/exceptions.h"
#include "platform/headless_host.h"

namespace quintor {
namespace {

// Each test gets a scratch folder of its own, a headless host, a memo built on that host, and one
// document that the loop cases reuse one after another.
class DocumentFileTest : public ::testing::Test {
 protected:
  DocumentFileTest() : host(640, 170), memo(host) {
    // The process id keeps test runs in separate processes out of each other's folders; the
    // destructor removes the folder with all it holds.
    dir = std::filesystem::temp_directory_path() / ("quintor_document_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  ~DocumentFileTest() override { std::filesystem::remove_all(dir); }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = (dir / name).string();
    // Binary mode writes the \r and \r\n bytes exactly as given, since a text-mode stream may
    // translate line ends.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static std::string Read(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    // Reads the whole file byte for byte, so the saved line ends can be compared exactly.
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }

  std::filesystem::path dir;
  // host must stay declared before memo: members are built in declaration order, and memo is built
  // on host.
  THeadlessHost host;
  TCustomCodeMemo memo;
  TDocumentFile document;
};

TEST_F(DocumentFileTest, SavingKeepsTheLineEndsTheFileCameWith) {
  struct Case {
    const char* Name;
    const char* Bytes;
    const char* Saved;
  };
  // Saved is Bytes with an X in front, so any change of line end on save would show; "none.txt"
  // has no line end and must gain none.
  for (const Case& c : {Case{"crlf.txt", "ab\r\ncd\r\n", "Xab\r\ncd\r\n"}, Case{"lf.txt", "ab\ncd\n", "Xab\ncd\n"},
                        Case{"cr.txt", "ab\rcd\r", "Xab\rcd\r"}, Case{"none.txt", "ab", "Xab"}}) {
    SCOPED_TRACE(c.Name);
    const std::string path = Write(c.Name, c.Bytes);
    // The same document and memo serve every case, so each Load must also replace the previous
    // case's file name and clear the modified flag.
    document.Load(memo, path);
    EXPECT_EQ(document.FileName(), path);
    EXPECT_FALSE(memo.Modified());
    // Caret at offset 0, so the X goes in front of the first line.
    memo.SetSelection(0, 0, true);
    memo.ReplaceSel("X");
    EXPECT_TRUE(memo.Modified());
    document.Save(memo);
    EXPECT_EQ(Read(path), c.Saved);
    EXPECT_FALSE(memo.Modified());
  }
}

TEST_F(DocumentFileTest, AMissingFileLeavesTheDocumentAlone) {
  const std::string path = Write("kept.txt", "kept\n");
  document.Load(memo, path);
  // The failed Load must leave both the text and the name from the earlier load in place.
  EXPECT_THROW(document.Load(memo, (dir / "missing.txt").string()), EFOpenError);
  // The memo holds the loaded LF line end as \r, so "kept\n" reads back as "kept\r".
  EXPECT_EQ(memo.Text(), "kept\r");
  EXPECT_EQ(document.FileName(), path);
  // Text without a file cannot be saved without a name.
  document.LoadText(memo, "loose");
  EXPECT_THROW(document.Save(memo), std::runtime_error);
}

TEST(BuiltinLanguageForFileNameTest, TheExtensionPicksTheLanguage) {
  struct Case {
    const char* Name;
    TBuiltinLanguage Language;
  };
  // Matching ignores letter case (.HTML, .Sql), and .js, .css and .asp count as HTML. Only the
  // last extension counts, so page.html.bak is plain. "html" with no dot and ".sql" that is only
  // an extension are plain too, and the dot in the folder of "x.sql/readme" does not count.
  for (const Case& c : {Case{"a.htm", TBuiltinLanguage::blHtml}, Case{"a.HTML", TBuiltinLanguage::blHtml},
                        Case{"dir/x.asp", TBuiltinLanguage::blHtml}, Case{"x.js", TBuiltinLanguage::blHtml},
                        Case{"x.css", TBuiltinLanguage::blHtml}, Case{"q.Sql", TBuiltinLanguage::blSql},
                        Case{"readme.txt", TBuiltinLanguage::blPlainText}, Case{"html", TBuiltinLanguage::blPlainText},
                        Case{".sql", TBuiltinLanguage::blPlainText},
                        Case{"x.sql/readme", TBuiltinLanguage::blPlainText},
                        Case{"page.html.bak", TBuiltinLanguage::blPlainText}}) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(BuiltinLanguageForFileName(c.Name), c.Language);
  }
}

}  // namespace
}  // namespace quintor
