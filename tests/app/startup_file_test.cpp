#include "app/startup_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "temp_folder.h"

namespace quintor {
namespace {

using test::TempFolder;
using test::WriteFile;

TEST(StartupFile, ArgumentsGiveOneNameMadeAbsolute) {
  TempFolder work;
  WriteFile(work.Path() / "my page.html", "x");
  WriteFile(work.Path() / "a.html", "x");
  WriteFile(work.Path() / "sub" / "two  blanks.html", "x");
  std::filesystem::create_directories(work.Path() / "dir name");
  const std::string dir = work.Path().string();

  struct Case {
    std::vector<std::string> arguments;
    std::string expected;  // relative to the working folder; "" for none
  };
  const std::vector<Case> cases = {
      {{}, ""},
      {{""}, ""},
      {{"a.html"}, "a.html"},
      {{"./sub/../a.html"}, "a.html"},
      {{"missing.html"}, "missing.html"},  // one name is taken as it is; the open reports it
      {{"my", "page.html"}, "my page.html"},
      {{"sub/two", "", "blanks.html"}, "sub/two  blanks.html"},  // an empty argument was a second blank
      {{"a.html", "b.html"}, "a.html"},     // the joined name is no file: the first one
      {{"no", "such.html"}, "no"},
      {{"dir", "name"}, "dir"},             // a folder is not a file to open
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const std::string& a : c.arguments) trace += "[" + a + "]";
    SCOPED_TRACE(trace);
    const std::string expected = c.expected.empty() ? "" : (work.Path() / c.expected).string();
    EXPECT_EQ(StartupFileFromArguments(c.arguments, dir), expected);
  }
}

TEST(StartupFile, AbsoluteNamesStayWhereTheyPoint) {
  TempFolder work;
  TempFolder other;
  WriteFile(other.Path() / "x y.html", "x");
  const std::string absolute = (other.Path() / "x y.html").string();
  const std::string split = absolute.substr(0, absolute.find(' '));
  EXPECT_EQ(StartupFileFromArguments({split, "y.html"}, work.Path().string()), absolute);
  EXPECT_EQ(StartupFileFromArguments({absolute}, work.Path().string()), absolute);
  EXPECT_EQ(AbsoluteFileName("", work.Path().string()), "");
  EXPECT_EQ(AbsoluteFileName("/a/./b/../c.html", work.Path().string()), "/a/c.html");
}

}  // namespace
}  // namespace quintor
