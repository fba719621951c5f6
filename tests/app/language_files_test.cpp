/*
 * Tests loading and saving the per-language template (.tpl) and auto-replace (.atr) files for
 * three language settings. Each file is looked for in a user folder first and then in a program
 * folder. The fixture makes both folders under a temporary root and collects every reported
 * problem in a vector, so loading or saving never stops early. The tests check which folder a file
 * comes from, that damaged user files are renamed with a ".damaged" suffix while program files
 * stay in place, and that a save writes only into the user folder. They also check that a refused
 * rename keeps the old contents and is reported.
 */
#include "app/language_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "lang/sm_settings.h"
#include "platform/safe_file.h"
#include "platform/stream.h"
#include "temp_folder.h"

namespace quintor {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempFolder;
using test::WriteFile;

// The stream form of an auto-replace table with one entry and the given act keys.
std::string AutoReplaceBytes(const std::string& name, const std::string& text, const std::string& actKeys) {
  // Saves a one-entry table through a memory stream so a test can put the exact bytes of a saved
  // .atr file on disk, or compare a saved file against them.
  TAutoReplace table;
  table.AddMacro(name, "", false, text);
  table.SetActKeys(actKeys);
  TMemoryStream s;
  table.SaveToStream(s);
  // The length comes from GetSize, so zero bytes inside the stream survive in the string.
  return std::string(static_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.GetSize()));
}

std::string Lookup(const TMacroKeywords& table, const std::string& name) {
  std::string text;
  // "(none)" marks a missing entry, so a failed lookup cannot be mistaken for an entry whose text
  // is empty.
  return table.LookupTemplate(name, text) ? text : "(none)";
}

std::vector<std::string> FilesIn(const fs::path& folder) {
  std::vector<std::string> names;
  // The directory order is not fixed, so the names are sorted before any test compares them with a
  // literal list.
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

class LanguageFilesTest : public ::testing::Test {
 protected:
  LanguageFilesTest() {
    // Both folders exist from the start, even if a test writes nothing into one of them.
    fs::create_directories(user);
    fs::create_directories(program);
  }

  void Load() {
    // The user folder is passed before the program folder, and each problem is appended in the
    // order it is reported.
    LoadLanguageFiles(Languages(), user.string(), program.string(),
                      [this](const TLanguageFileProblem& p) { problems.push_back(p); });
  }
  void Save() {
    SaveLanguageFiles(Languages(), user.string(), [this](const TLanguageFileProblem& p) { problems.push_back(p); });
  }
  // The order html, plain, sql is what makes HTMLParser, PlainTextParser and SQLParser languages
  // 1, 2 and 3 in the expectations.
  TLanguageSettings Languages() { return {&html, &plain, &sql}; }

  // root is declared before user and program because members are initialised in declaration order,
  // and both paths use root.Path().
  TempFolder root;
  fs::path user = root.Path() / "user";
  fs::path program = root.Path() / "program";
  TSM_Settings html, plain, sql;
  std::vector<TLanguageFileProblem> problems;
};

TEST_F(LanguageFilesTest, EachFileComesFromTheUsersFolderElseTheProgramsAndMissingOnesAreSkipped) {
  WriteFile(program / "HTMLParser.tpl", "[tbl | shipped]\r\n<table>\r\n");
  WriteFile(user / "HTMLParser.tpl", "[tbl | mine]\r\n<table border>\r\n");
  WriteFile(program / "PlainTextParser.tpl", "[sig]\r\nRegards\r\n");
  WriteFile(program / "SQLParser.atr", AutoReplaceBytes("selct", "select", ";"));
  WriteFile(user / "PlainTextParser.atr", AutoReplaceBytes("teh", "the", "\\s"));
  // sql has no .tpl in either folder, so this entry shows that a missing file leaves the table as
  // it was.
  sql.CodeTemplates.AddMacro("before", "", false, "stays");
  // A snapshot taken before the load, to show that loading never renames or adds anything in the
  // program folder.
  const auto programBefore = FilesIn(program);

  Load();
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(Lookup(html.CodeTemplates, "tbl"), "<table border>");
  EXPECT_EQ(html.CodeTemplates.FindEntry("tbl")->Description, "mine");
  EXPECT_EQ(Lookup(plain.CodeTemplates, "sig"), "Regards");
  EXPECT_EQ(Lookup(plain.AutoReplace, "teh"), "the");
  EXPECT_EQ(plain.AutoReplace.ActKeyText(), "\\s");
  EXPECT_EQ(Lookup(sql.AutoReplace, "selct"), "select");
  EXPECT_EQ(sql.AutoReplace.ActKeyText(), ";");
  EXPECT_EQ(Lookup(sql.CodeTemplates, "before"), "stays");  // no SQLParser.tpl anywhere
  EXPECT_EQ(html.AutoReplace.Count(), 0);
  EXPECT_EQ(FilesIn(program), programBefore);
}

TEST_F(LanguageFilesTest, ADamagedFileIsReportedSetAsideAndSkippedWithoutStoppingTheRest) {
  WriteFile(user / "HTMLParser.atr", "not a table");
  WriteFile(program / "HTMLParser.atr", AutoReplaceBytes("shipped", "from the program", ";"));
  // A valid table followed by extra bytes also counts as damaged.
  WriteFile(user / "PlainTextParser.atr", AutoReplaceBytes("x", "y", ";") + "trailing");
  fs::create_directories(user / "PlainTextParser.tpl");  // cannot be read as a file
  WriteFile(program / "SQLParser.atr", std::string("\x01\x00\x00\x00", 4));
  WriteFile(program / "SQLParser.tpl", "[proc]\r\nbegin\r\n");
  // Entries present before the load show that a damaged file leaves a table untouched.
  plain.AutoReplace.AddMacro("kept", "", false, "as it was");
  sql.AutoReplace.AddMacro("kept", "", false, "as it was");

  Load();
  // Within one language the .tpl is reported before the .atr, as language 2 shows.
  ASSERT_EQ(problems.size(), 4u);
  // In order: language 1 .atr, language 2 .tpl and .atr, language 3 .atr.
  EXPECT_EQ(problems[0].FileName, (user / "HTMLParser.atr").string());
  EXPECT_EQ(problems[0].MovedTo, (user / "HTMLParser.atr.damaged").string());
  EXPECT_FALSE(problems[0].Reason.empty());
  EXPECT_EQ(problems[1].FileName, (user / "PlainTextParser.tpl").string());
  EXPECT_EQ(problems[1].MovedTo, (user / "PlainTextParser.tpl.damaged").string());
  EXPECT_NE(problems[1].Reason.find("directory"), std::string::npos) << problems[1].Reason;
  EXPECT_EQ(problems[2].FileName, (user / "PlainTextParser.atr").string());
  EXPECT_EQ(problems[3].FileName, (program / "SQLParser.atr").string());
  EXPECT_EQ(problems[3].MovedTo, "");

  // The damaged user file made way for the program's copy; the others kept what they had.
  EXPECT_EQ(Lookup(html.AutoReplace, "shipped"), "from the program");
  EXPECT_EQ(Lookup(plain.AutoReplace, "kept"), "as it was");
  EXPECT_EQ(Lookup(plain.AutoReplace, "x"), "(none)");
  EXPECT_EQ(Lookup(sql.AutoReplace, "kept"), "as it was");
  // The damaged sql .atr does not keep its .tpl from loading.
  EXPECT_EQ(Lookup(sql.CodeTemplates, "proc"), "begin");  // read after the damaged ones
  EXPECT_EQ(ReadFile(user / "HTMLParser.atr.damaged"), "not a table");
  // Only the set-aside copies remain in the user folder: each damaged file was moved, not copied.
  EXPECT_EQ(FilesIn(user), (std::vector<std::string>{"HTMLParser.atr.damaged", "PlainTextParser.atr.damaged",
                                                      "PlainTextParser.tpl.damaged"}));
  EXPECT_EQ(FilesIn(program), (std::vector<std::string>{"HTMLParser.atr", "SQLParser.atr", "SQLParser.tpl"}));

  // The close writes the tables in use; the next start reads them without a word.
  Save();
  // The save adds no problem of its own.
  ASSERT_EQ(problems.size(), 4u);
  TSM_Settings html2, plain2, sql2;
  // Fresh settings objects reload what Save wrote; the problem count stays at 4, so the files
  // written by the close read cleanly.
  LoadLanguageFiles({&html2, &plain2, &sql2}, user.string(), program.string(),
                    [this](const TLanguageFileProblem& p) { problems.push_back(p); });
  EXPECT_EQ(problems.size(), 4u);
  EXPECT_EQ(Lookup(html2.AutoReplace, "shipped"), "from the program");
  EXPECT_EQ(Lookup(plain2.AutoReplace, "kept"), "as it was");
  EXPECT_EQ(Lookup(sql2.CodeTemplates, "proc"), "begin");
}

TEST_F(LanguageFilesTest, TheCloseWritesIntoTheUsersFolderOnlyAndTemplatesOnlyWithAnEntryList) {
  WriteFile(program / "SQLParser.tpl", "[proc]\r\nbegin\r\n");
  WriteFile(user / "PlainTextParser.tpl", "[user's own]\r\nkept\r\n");
  plain.CodeTemplates.AddMacro("x", "", false, "y");
  plain.CodeTemplates.ClearMacros();  // emptied, never filled again: the user's file stays
  html.CodeTemplates.AddMacro("br", "Line break", false, "<br>");
  html.AutoReplace.AddMacro("teh", "", false, "the");
  html.AutoReplace.SetActKeys("\\s");
  sql.CodeTemplates.AddMacro("gone", "", false, "z");
  ASSERT_TRUE(sql.CodeTemplates.DeleteTemplate("gone"));  // an entry list without entries

  Save();
  EXPECT_TRUE(problems.empty());
  // An .atr is written for every language, even for empty tables. A .tpl is written only for html
  // and sql; plain's file is the one written before the save.
  EXPECT_EQ(FilesIn(user), (std::vector<std::string>{"HTMLParser.atr", "HTMLParser.tpl", "PlainTextParser.atr",
                                                      "PlainTextParser.tpl", "SQLParser.atr", "SQLParser.tpl"}));
  // A template is written as "[name | description]", CR LF, the text, CR LF.
  EXPECT_EQ(ReadFile(user / "HTMLParser.tpl"), "[br | Line break]\r\n<br>\r\n");
  EXPECT_EQ(ReadFile(user / "PlainTextParser.tpl"), "[user's own]\r\nkept\r\n");
  EXPECT_EQ(ReadFile(user / "SQLParser.tpl"), "");
  EXPECT_EQ(ReadFile(user / "HTMLParser.atr"), AutoReplaceBytes("teh", "the", "\\s"));
  // The program folder holds only the file written before the save.
  EXPECT_EQ(FilesIn(program), std::vector<std::string>{"SQLParser.tpl"});
  EXPECT_EQ(ReadFile(program / "SQLParser.tpl"), "[proc]\r\nbegin\r\n");
}

// Refuses to rename the temporary file over one target, as a full or read-only disk would.
class RefusingRename : public TFileOps {
 public:
  // target_ is the one destination whose rename fails; renames to any other path go through.
  explicit RefusingRename(std::string target) : target_(std::move(target)) {}
  int Rename(const std::string& from, const std::string& to) override {
    if (to == target_) {
      errno = EROFS;
      return -1;
    }
    return TFileOps::Rename(from, to);
  }

 private:
  std::string target_;
};

TEST_F(LanguageFilesTest, AFileThatCannotBeWrittenKeepsItsContentsAndTheOthersAreWritten) {
  const std::string blocked = (user / "HTMLParser.atr").string();
  WriteFile(blocked, "old contents");
  html.AutoReplace.AddMacro("a", "", false, "b");
  RefusingRename ops(blocked);
  {
    // Save runs while the scope object lives, so its renames go through ops.
    const TFileOpsScope scope(ops);
    Save();
  }
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].FileName, blocked);
  EXPECT_NE(problems[0].Reason.find("Read-only file system"), std::string::npos) << problems[0].Reason;
  // The write goes to a temporary file that is renamed over the target, so a refused rename leaves
  // the old contents in place.
  EXPECT_EQ(ReadFile(blocked), "old contents");
  // No temporary file is left behind, and the two other .atr files are still written. No .tpl
  // appears because no template table was given an entry list.
  EXPECT_EQ(FilesIn(user), (std::vector<std::string>{"HTMLParser.atr", "PlainTextParser.atr", "SQLParser.atr"}));
}

}  // namespace
}  // namespace quintor
