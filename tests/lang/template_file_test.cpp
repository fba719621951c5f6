// The template file of a language: reading its entries (headers with and without descriptions, texts
// of several lines, empty texts, "[" ending a text) and writing them back only for a table that holds
// an entry list.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "lang/code_templates.h"
#include "platform/exceptions.h"

namespace quintor {
namespace {

namespace fs = std::filesystem;

class TemplateFileTest : public ::testing::Test {
 protected:
  // Each test gets a fresh folder made by mkdtemp, so a file left by one test never reaches the
  // next, and the destructor can remove the whole folder.
  TemplateFileTest() {
    std::string pattern = (fs::temp_directory_path() / "quintor-templates-XXXXXX").string();
    // mkdtemp overwrites the trailing XXXXXX in the buffer itself, which is why the pattern is a
    // mutable string and the folder is taken from it only after the call succeeds.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
  }
  ~TemplateFileTest() override {
    // The error_code overload keeps a failed cleanup from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }

  // Write, Read and the table under test all go through this one path, so they always meet on the
  // same file.
  [[nodiscard]] std::string File() const { return (folder_ / "HTMLParser.tpl").string(); }
  void Write(const std::string& text) const {
    // Binary mode keeps the CR LF bytes exactly as written, and trunc empties the file before each
    // case reuses it.
    std::ofstream out(File(), std::ios::binary | std::ios::trunc);
    out << text;
  }
  [[nodiscard]] std::string Read() const {
    // Read back in binary so the byte-for-byte comparisons see each CR and LF untranslated.
    std::ifstream in(File(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path folder_;
};

// A plain copy of an entry's three strings, so whole expected lists compare with == and failures
// print readably through PrintTo.
struct Entry {
  std::string Name;
  std::string Description;
  std::string Text;
  friend bool operator==(const Entry&, const Entry&) = default;
  friend void PrintTo(const Entry& e, std::ostream* os) {
    *os << "{" << testing::PrintToString(e.Name) << ", " << testing::PrintToString(e.Description) << ", "
        << testing::PrintToString(e.Text) << "}";
  }
};

// Keeps the iteration order of Entries(); the expected lists are written in name order, e.g. "not
// a text line" before "x".
std::vector<Entry> EntriesOf(const TCodeTemplates& table) {
  std::vector<Entry> entries;
  for (const auto& [name, entry] : table.Entries()) entries.push_back({entry.Name, entry.Description, entry.Text});
  return entries;
}

TEST_F(TemplateFileTest, EntriesAreReadFromHeadersAndTheLinesUpToTheNextBracket) {
  struct Case {
    const char* what;
    std::string file;
    std::vector<Entry> expected;
  };
  // A CR LF, lone LF or lone CR inside a text becomes one CR, and the line break that ends the
  // last text line is dropped, e.g. "<table>\r\n  <tr>|</tr>\r\n</table>\r\n" yields "<table>\r
  // <tr>|</tr>\r</table>".
  const std::vector<Case> cases = {
      {"description after a bar, both trimmed",
       "[ table | A whole table ]\r\n<table>\r\n  <tr>|</tr>\r\n</table>\r\n",
       {{"table", "A whole table", "<table>\r  <tr>|</tr>\r</table>"}}},
      {"no description, name lower-cased", "[BR]\r\n<br>\r\n", {{"br", "", "<br>"}}},
      {"empty text: the next header follows at once", "[a | first]\r\n[b | second]\r\nbee\r\n",
       {{"a", "first", ""}, {"b", "second", "bee"}}},
      {"a line starting with [ ends the text", "[x]\r\none\r\n[not a text line\r\ntwo\r\n",
       {{"not a text line", "", "two"}, {"x", "", "one"}}},
      {"a bracket inside a line is text", "[x]\r\na[b]c\r\n", {{"x", "", "a[b]c"}}},
      {"empty lines inside and at the end of a text stay", "[x]\r\n\r\nmid\r\n\r\n\r\n[y]\r\n",
       {{"x", "", "\rmid\r\r"}, {"y", "", ""}}},
      {"last line without a line break", "[x]\r\nend", {{"x", "", "end"}}},
      {"header at the very end", "[x | d]", {{"x", "d", ""}}},
      {"header without closing bracket", "[x | d\r\ntext\r\n", {{"x", "d", "text"}}},
      {"LF and CR files", "[x]\nline 1\nline 2\n[y]\rr1\rr2", {{"x", "", "line 1\rline 2"}, {"y", "", "r1\rr2"}}},
      {"one line break after a header belongs to it", "[x]\n\nsecond\n", {{"x", "", "\rsecond"}}},
      {"anything before the first header is ignored", "notes\r\n\r\n[x]\r\ny\r\n", {{"x", "", "y"}}},
      {"an empty name adds nothing", "[ | nameless]\r\ntext\r\n[k]\r\n", {{"k", "", ""}}},
      {"a later entry of the same name replaces the first", "[x]\r\n1\r\n[X]\r\n2\r\n", {{"x", "", "2"}}},
      {"empty file", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write(c.file);
    TCodeTemplates table;
    // No expected list holds "old", so loading replaces the whole table rather than merging into
    // it, even for an empty file.
    table.AddMacro("old", "", false, "gone");
    table.LoadTemplateFile(File());
    EXPECT_EQ(EntriesOf(table), c.expected);
  }
}

TEST_F(TemplateFileTest, AMissingFileRaisesAndLeavesTheTable) {
  TCodeTemplates table;
  table.AddMacro("keep", "", false, "me");
  try {
    table.LoadTemplateFile(File());
    ADD_FAILURE() << "no error";
  } catch (const EFOpenError& e) {
    // The message quotes the full path that was asked for.
    EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + File() + "\" for reading");
  }
  // A folder where the file should be cannot be read either.
  fs::create_directory(File());
  EXPECT_THROW(table.LoadTemplateFile(File()), EFOpenError);
  // Neither failed load touched the table: only the entry added before the first attempt remains.
  EXPECT_EQ(EntriesOf(table), (std::vector<Entry>{{"keep", "", "me"}}));
}

// Names are written lower-cased and sorted, each header keeps " | " even when the description is
// empty, and each CR in a text is written as CR LF with one more CR LF ending the text; "blank"
// holds a single CR, so it gives two line breaks.
TEST_F(TemplateFileTest, SavedEntriesAreWrittenInNameOrderAndReadBackUnchanged) {
  TCodeTemplates table;
  table.AddMacro("zeta", "Last one", false, "z");
  table.AddMacro("Alpha", "", false, "line 1\nline 2\r\n\tindented|\r\n");
  table.AddMacro("empty", "Nothing in it", false, "");
  table.AddMacro("blank", "", false, "\r\n");
  table.SaveTemplateFile(File());
  EXPECT_EQ(Read(),
            "[alpha | ]\r\nline 1\r\nline 2\r\n\tindented|\r\n\r\n"
            "[blank | ]\r\n\r\n\r\n"
            "[empty | Nothing in it]\r\n"
            "[zeta | Last one]\r\nz\r\n");
  TCodeTemplates loaded;
  loaded.LoadTemplateFile(File());
  // Reading drops one final line break again, so every text, including "blank", comes back as it
  // was stored.
  EXPECT_EQ(EntriesOf(loaded), EntriesOf(table));
}

TEST_F(TemplateFileTest, OnlyATableWithAnEntryListIsWritten) {
  Write("[user | kept]\r\nuser text\r\n");
  TCodeTemplates table;
  table.SaveTemplateFile(File());  // never filled: the file stays
  EXPECT_EQ(Read(), "[user | kept]\r\nuser text\r\n");
  table.AddMacro("a", "", false, "x");
  table.ClearMacros();
  table.SaveTemplateFile(File());  // cleared and not filled again: the file stays
  EXPECT_EQ(Read(), "[user | kept]\r\nuser text\r\n");
  table.AddMacro("a", "", false, "x");
  ASSERT_TRUE(table.DeleteTemplate("a"));
  // Deleting keeps the entry list, so the save writes the list even though it is empty, and the
  // file is truncated rather than removed.
  table.SaveTemplateFile(File());  // every entry deleted one by one: an empty file
  EXPECT_EQ(Read(), "");
  EXPECT_TRUE(fs::exists(File()));
}

TEST_F(TemplateFileTest, LoadingAFileWithoutEntriesLeavesNoEntryList) {
  Write("just notes\r\n");
  TCodeTemplates table;
  table.AddMacro("a", "", false, "x");
  table.LoadTemplateFile(File());
  // A file without any header clears the entries already in the table and leaves it in the same
  // listless state as ClearMacros.
  EXPECT_EQ(table.Count(), 0);
  EXPECT_FALSE(table.HasEntryList());
}

}  // namespace
}  // namespace quintor
