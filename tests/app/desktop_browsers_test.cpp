/*
 * Exercises how desktop entry files are turned into a list of browsers and then into preference
 * slots. SplitDesktopExec and ParseDesktopEntry each work on one entry's text. FindDesktopBrowsers
 * scans application folders in order, uses the parsed keys to keep or drop each entry, and checks
 * TryExec programs against a search path. ApplicationFolders and SplitSearchPath build those
 * folder lists from base directory values. FillEmptyBrowserSlots then copies the found browsers
 * into free preference slots.
 */
#include "app/desktop_browsers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/desktop_entry.h"
#include "temp_folder.h"

namespace quintor {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;
using test::WriteFile;
using Arguments = std::vector<std::string>;

// Each case pairs an Exec value with its expected arguments, and nullopt means the line is
// rejected. Inside quotes a backslash escapes only ", $, ` and \. A doubled %% becomes one %. Any
// other field code is removed even in the middle of a word, so "--file=%f" leaves "--file=". A
// lone trailing % stays as it is. Tabs and runs of spaces separate arguments, and "" gives an
// empty argument.
TEST(DesktopExec, SplitsByTheEntryQuotingRulesAndDropsFieldCodes) {
  struct Case {
    const char* exec;
    std::optional<Arguments> expected;
  };
  const Case cases[] = {
      {"firefox %u", Arguments{"firefox"}},
      {R"("/opt/My Browser/bin/browser" --new-window %U)", Arguments{"/opt/My Browser/bin/browser", "--new-window"}},
      {R"("/opt/q\"x/b\$in\`\\" -a)", Arguments{R"(/opt/q"x/b$in`\)", "-a"}},
      // A backslash before any other character stays.
      {R"("C:\dir" x\y)", Arguments{R"(C:\dir)", R"(x\y)"}},
      {"env\tFOO=1  browser %f %i %c %k", Arguments{"env", "FOO=1", "browser"}},
      {"browser --format=%%s --file=%f 100%", Arguments{"browser", "--format=%s", "--file=", "100%"}},
      {"  ", Arguments{}},
      {"%U", Arguments{}},
      {R"("" x)", Arguments{"", "x"}},
      {R"("unterminated x)", std::nullopt},
  };
  for (const Case& c : cases) {
    // Labels any failure with the Exec value under test.
    SCOPED_TRACE(c.exec);
    EXPECT_EQ(SplitDesktopExec(c.exec), c.expected);
  }
}

TEST(DesktopEntry, ReadsTheUnlocalisedKeysOfTheEntryGroupOnly) {
  // The input mixes CRLF endings, a comment, a blank line, spaces around '=', a localised key, a
  // repeated Name and a second group, so one parse covers each rule.
  const std::optional<TDesktopEntryKeys> keys = ParseDesktopEntry(
      "# comment\r\n"
      "\r\n"
      "[Desktop Entry]\r\n"
      "Name = Web\\sBrowser\\\\Two\r\n"
      "Name[de]=Netzbetrachter\r\n"
      "Name=Second\r\n"
      "Exec=\"/opt/a b/run\" %u\r\n"
      "Categories=Network;WebBrowser;\r\n"
      "Hidden=True\r\n"
      "Terminal=true\r\n"
      "[Desktop Action new-window]\r\n"
      "Exec=other\r\n");
  ASSERT_TRUE(keys.has_value());
  // The first Name is kept and the later "Name=Second" is ignored. The spaces around '=' are
  // trimmed. "\s" becomes a space and the doubled backslash becomes one. Name[de] is skipped, and
  // nothing after the [Desktop Action] header is read.
  EXPECT_EQ(*keys, (TDesktopEntryKeys{{"Name", "Web Browser\\Two"},
                                      {"Exec", "\"/opt/a b/run\" %u"},
                                      {"Categories", "Network;WebBrowser;"},
                                      {"Hidden", "True"},
                                      {"Terminal", "true"}}));
  // A flag counts only when its value is exactly "true": "True" reads false, and a missing key
  // reads false as well.
  EXPECT_FALSE(DesktopEntryFlag(*keys, "Hidden"));
  EXPECT_TRUE(DesktopEntryFlag(*keys, "Terminal"));
  EXPECT_FALSE(DesktopEntryFlag(*keys, "NoDisplay"));
  // Categories is split on ';' and must match one item whole and with the same case, so neither
  // "Web" nor "webbrowser" counts.
  EXPECT_TRUE(DesktopEntryListHas(*keys, "Categories", "WebBrowser"));
  EXPECT_TRUE(DesktopEntryListHas(*keys, "Categories", "Network"));
  EXPECT_FALSE(DesktopEntryListHas(*keys, "Categories", "Web"));
  EXPECT_FALSE(DesktopEntryListHas(*keys, "Categories", "webbrowser"));

  // A key before the first header, or a first group other than [Desktop Entry], rejects the file,
  // and so does empty input. Comments and blank lines may come first, as the input above shows.
  EXPECT_EQ(ParseDesktopEntry("Name=x\n[Desktop Entry]\nName=y\n"), std::nullopt);
  EXPECT_EQ(ParseDesktopEntry("[Other]\n[Desktop Entry]\nName=y\n"), std::nullopt);
  EXPECT_EQ(ParseDesktopEntry(""), std::nullopt);
}

// Builds a minimal application entry that passes the browser filter. Any extra keys are appended
// after the Categories line.
std::string Entry(const std::string& name, const std::string& exec, const std::string& extra = "") {
  return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec +
         "\nCategories=Network;WebBrowser;\n" + extra;
}

TEST(DesktopBrowsers, FindsTheBrowserEntriesWithTheUserOverridingTheSystem) {
  TempFolder temp;
  const fs::path user = temp.Path() / "home/applications";
  const fs::path system = temp.Path() / "usr/share/applications";
  const fs::path local = temp.Path() / "usr/local/share/applications";
  const fs::path bin = temp.Path() / "bin";
  WriteFile(bin / "fakebrowser", "#!/bin/sh\n");
  // Only fakebrowser gets execute permission. notexecutable is given none, so a TryExec naming it
  // fails.
  fs::permissions(bin / "fakebrowser", fs::perms::owner_all);
  WriteFile(bin / "notexecutable", "");

  // The user's Hidden firefox.desktop shares its id with the system's, so it hides the system
  // entry as well and neither one appears.
  WriteFile(user / "firefox.desktop", Entry("Firefox", "firefox %u", "Hidden=true\n"));
  WriteFile(user / "mine.desktop", Entry("My Browser", R"("/opt/My Browser/run" --private %u)"));
  WriteFile(system / "firefox.desktop", Entry("Firefox", "firefox %u"));
  WriteFile(system / "chromium.desktop", Entry("Chromium", "/usr/bin/chromium %U"));
  WriteFile(system / "vendor/epiphany.desktop", Entry("Web", "epiphany %U"));
  WriteFile(system / "editor.desktop",
            "[Desktop Entry]\nType=Application\nName=Editor\nExec=ed %f\nCategories=TextEditor;\n");
  WriteFile(system / "lynx.desktop", Entry("Lynx", "lynx %u", "Terminal=true\n"));
  WriteFile(system / "helper.desktop", Entry("Helper", "helper %u", "NoDisplay=true\n"));
  WriteFile(system / "link.desktop", "[Desktop Entry]\nType=Link\nName=Site\nURL=http://x/\nCategories=WebBrowser;\n");
  WriteFile(system / "noname.desktop", Entry("", "noname %u"));
  WriteFile(system / "noexec.desktop", Entry("No Exec", "%u"));
  WriteFile(system / "badquote.desktop", Entry("Bad", "\"/opt/x %u"));
  WriteFile(system / "gone.desktop", Entry("Gone", "gone %u", "TryExec=no-such-browser\n"));
  WriteFile(system / "nox.desktop", Entry("No X", "nox %u", "TryExec=notexecutable\n"));
  WriteFile(system / "found.desktop", Entry("Found", "wrapper --x %u", "TryExec=fakebrowser\n"));
  WriteFile(system / "abs.desktop",
            Entry("Absolute", "wrapper %u", "TryExec=" + (bin / "fakebrowser").string() + "\n"));
  WriteFile(system / "readme.txt", Entry("Not An Entry", "x"));
  // A named pipe with a .desktop name must be skipped, because opening it for reading would block
  // until a writer appears.
  ASSERT_EQ(::mkfifo((system / "fifo.desktop").c_str(), 0600), 0);
  WriteFile(local / "chromium.desktop", Entry("Chromium Local", "/usr/local/bin/chromium %U"));
  WriteFile(local / "other.desktop", Entry("Other", "other"));

  // The local folder listed after the system one here: the system's chromium wins.
  const std::vector<TDesktopBrowser> found =
      FindDesktopBrowsers({user, temp.Path() / "missing/applications", system, local}, {temp.Path() / "empty", bin});
  // Folders come in the given order and ids are sorted within each folder. Editor, Lynx, Helper,
  // Site, the empty name, the Exec made only of a field code, the unterminated quote, the missing
  // TryExec, the non-executable TryExec and readme.txt are all left out. A file in a subfolder
  // gets its id with '-' in place of the path separator. The program is the first Exec argument.
  const std::vector<TDesktopBrowser> expected{
      {"mine.desktop", "My Browser", "/opt/My Browser/run"},
      {"abs.desktop", "Absolute", (bin / "fakebrowser").string()},
      {"chromium.desktop", "Chromium", "/usr/bin/chromium"},
      {"found.desktop", "Found", "fakebrowser"},
      {"vendor-epiphany.desktop", "Web", "epiphany"},
      {"other.desktop", "Other", "other"},
  };
  EXPECT_EQ(found, expected);
}

TEST(DesktopBrowsers, TheFoldersComeFromTheBaseDirectoryVariables) {
  using Folders = std::vector<fs::path>;
  // The user folder comes first, then each base folder in order, each with "applications"
  // appended.
  EXPECT_EQ(ApplicationFolders("/h/data", "/a:/b/share", "/home/u"),
            (Folders{"/h/data/applications", "/a/applications", "/b/share/applications"}));
  // When the user value is null, the folder falls back to home plus .local/share. When the base
  // list is null it falls back to /usr/local/share and /usr/share.
  EXPECT_EQ(ApplicationFolders(nullptr, nullptr, "/home/u"),
            (Folders{"/home/u/.local/share/applications", "/usr/local/share/applications", "/usr/share/applications"}));
  // With no home and no user value, the user folder is dropped altogether.
  EXPECT_EQ(ApplicationFolders("", "", nullptr),
            (Folders{"/usr/local/share/applications", "/usr/share/applications"}));
  // A relative user value is dropped rather than replaced by the home default. Relative and empty
  // items in the list are skipped.
  EXPECT_EQ(ApplicationFolders("relative", "::rel:/ok:", "/home/u"), (Folders{"/ok/applications"}));
  EXPECT_EQ(SplitSearchPath(":/usr/bin::/bin:"), (Folders{"/usr/bin", "/bin"}));
}

// Trace: A takes slot 0. Chromium is skipped because slot 1 already lists its program. Stale takes
// slot 2. B takes slot 3, whose empty name makes it count as empty even though it holds "/stale".
// C finds no slot left. The call returns the three slots it filled.
TEST(DesktopBrowsers, OnlyEmptySlotsAreFilledInOrderWithoutRepeatingAListedProgram) {
  std::array<TBrowserSlot, TPreferences::kBrowserSlots> slots{
      TBrowserSlot{}, TBrowserSlot{"Mine", "/usr/bin/chromium"}, TBrowserSlot{}, TBrowserSlot{"", "/stale"}};
  const std::vector<TDesktopBrowser> browsers{
      {"chromium.desktop", "Chromium", "/usr/bin/chromium"},
      {"a.desktop", "A", "a"},
      {"stale.desktop", "Stale", "/stale"},
      {"b.desktop", "B", "b"},
      {"c.desktop", "C", "c"},
  };
  EXPECT_EQ(FillEmptyBrowserSlots(slots, browsers), 3U);
  const std::array<TBrowserSlot, TPreferences::kBrowserSlots> expected{
      TBrowserSlot{"A", "a"}, TBrowserSlot{"Mine", "/usr/bin/chromium"}, TBrowserSlot{"Stale", "/stale"},
      TBrowserSlot{"B", "b"}};
  EXPECT_EQ(slots, expected);

  // A second pass finds every slot full and changes nothing. An empty browser list leaves empty
  // slots empty.
  EXPECT_EQ(FillEmptyBrowserSlots(slots, browsers), 0U);
  EXPECT_EQ(slots, expected);
  std::array<TBrowserSlot, TPreferences::kBrowserSlots> empty{};
  EXPECT_EQ(FillEmptyBrowserSlots(empty, {}), 0U);
  EXPECT_EQ(empty, (std::array<TBrowserSlot, TPreferences::kBrowserSlots>{}));
}

}  // namespace
}  // namespace quintor
