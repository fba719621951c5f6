/*
 * Checks the facts an about box shows: SystemFactsFrom turns a kernel type, a release string and a
 * product name into a TSystemFacts, OperatingSystemLabel formats one as a single line, MemoryText
 * groups a kilobyte count with commas, and ReadMemTotalKb picks the MemTotal value out of a
 * meminfo-style file. The table tests run every row under a SCOPED_TRACE, so a failing row names
 * itself. The MemInfoFile fixture writes each row to a temporary file of its own and removes that
 * file after the test.
 */
#include "app/about_facts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>

#include <unistd.h>

namespace quintor {
namespace {

TEST(AboutFacts, SystemFactsFromKernel) {
  struct Case {
    const char* type;
    const char* version;
    const char* product;
    TSystemFacts::TKind kind;
    const char* name;
    int major, minor, build;
    const char* servicePack;
  };
  using K = TSystemFacts::TKind;
  // The "linux" type gives kWithBuild, the name "Linux" and the product as ServicePack. Any other
  // type keeps its own string as Name, and an empty type becomes "unknown".
  const Case cases[] = {
      {"linux", "6.1.0-18-amd64", "Debian GNU/Linux 12 (bookworm)", K::kWithBuild, "Linux", 6, 1, 0,
       "Debian GNU/Linux 12 (bookworm)"},
      {"linux", "6.1.76", "", K::kWithBuild, "Linux", 6, 1, 76, ""},
      {"linux", "5.15.153.1-microsoft-standard-WSL2", "Ubuntu 22.04", K::kWithBuild, "Linux", 5, 15, 153,
       "Ubuntu 22.04"},
      {"linux", "4.19", "x", K::kWithBuild, "Linux", 4, 19, 0, "x"},
      {"linux", "6.8-rc3", "x", K::kWithBuild, "Linux", 6, 8, 0, "x"},
      {"linux", "", "x", K::kWithBuild, "Linux", 0, 0, 0, "x"},
      {"linux", "-1.2.3", "x", K::kWithBuild, "Linux", 0, 0, 0, "x"},
      // A part too large for an int stops the reading there; what came before stays.
      {"linux", "6.99999999999.3", "x", K::kWithBuild, "Linux", 6, 0, 0, "x"},
      // Another kernel is of the other kind: no build number, no product name.
      {"darwin", "23.4.0", "macOS Sonoma (14.4)", K::kOther, "darwin", 23, 4, 0, ""},
      {"", "", "", K::kOther, "unknown", 0, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.version);
    const TSystemFacts facts = SystemFactsFrom(c.type, c.version, c.product);
    EXPECT_EQ(facts.Kind, c.kind);
    EXPECT_EQ(facts.Name, c.name);
    EXPECT_EQ(facts.Major, c.major);
    EXPECT_EQ(facts.Minor, c.minor);
    EXPECT_EQ(facts.Build, c.build);
    EXPECT_EQ(facts.ServicePack, c.servicePack);
  }
}

// The label is "Name Major.Minor". For kWithBuild it adds " (Build N)", and ": product" inside the
// brackets when the product is not empty.
TEST(AboutFacts, OperatingSystemLabelRows) {
  using K = TSystemFacts::TKind;
  EXPECT_EQ(OperatingSystemLabel({K::kWithBuild, "Linux", 6, 1, 76, "Debian GNU/Linux 12 (bookworm)"}),
            "Linux 6.1 (Build 76: Debian GNU/Linux 12 (bookworm))");
  EXPECT_EQ(OperatingSystemLabel({K::kWithBuild, "Linux", 6, 1, 0, ""}), "Linux 6.1 (Build 0)");
  // The other kind never shows a build or a product name, even when given one.
  EXPECT_EQ(OperatingSystemLabel({K::kOther, "darwin", 23, 4, 9, "macOS"}), "darwin 23.4");
  // The numbers are printed as given, with no range check, so -1 and the largest int appear
  // unchanged.
  EXPECT_EQ(OperatingSystemLabel({K::kWithBuild, "Linux", -1, 12345, 2147483647, "x"}),
            "Linux -1.12345 (Build 2147483647: x)");
}

TEST(AboutFacts, MemoryTextGroupsThousands) {
  // The result puts a comma before every third digit from the right and ends in " KB". Zero prints
  // no digits at all, and even the largest 64-bit value is grouped.
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, " KB"},  // the pattern's digits are all optional
      {1, "1 KB"},
      {999, "999 KB"},
      {1000, "1,000 KB"},
      {12345, "12,345 KB"},
      {999999, "999,999 KB"},
      {1000000, "1,000,000 KB"},
      {16316412, "16,316,412 KB"},
      {18446744073709551615ull, "18,446,744,073,709,551,615 KB"},
  };
  for (const auto& [kilobytes, text] : cases) EXPECT_EQ(MemoryText(kilobytes), text) << kilobytes;
}

class MemInfoFile : public testing::Test {
 protected:
  void TearDown() override { std::filesystem::remove(path_); }

  // Binary mode keeps "\r\n" rows unchanged. The temporary stream is flushed and closed at the end
  // of the statement, so the file is complete before its path is returned and read.
  std::string Write(const std::string& contents) {
    std::ofstream(path_, std::ios::binary) << contents;
    return path_.string();
  }

  // One file per process and test: ctest runs the cases of this file side by side.
  std::filesystem::path path_ = std::filesystem::temp_directory_path() /
                                ("quintor_meminfo_" + std::to_string(::getpid()) + "_" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
};

TEST_F(MemInfoFile, ReadsTheMemTotalLine) {
  // The MemTotal line may come anywhere and may be set off by spaces or a tab. It may end in CRLF
  // or have no line break at all. The name must match exactly, the unit must be "kB", and the
  // number must be a non-negative decimal that fits. Any other line gives nullopt.
  const std::pair<const char*, std::optional<std::uint64_t>> cases[] = {
      {"MemTotal:       16316412 kB\nMemFree:         1000 kB\n", 16316412},
      {"MemFree:         1000 kB\nMemTotal:  2048 kB\n", 2048},
      {"MemTotal:\t512 kB\r\n", 512},
      {"MemTotal: 0 kB\n", 0},
      {"MemTotal: 2048 kB", 2048},  // no line break at the end
      {"MemFree:         1000 kB\n", std::nullopt},
      {"MemTotalX: 5 kB\nMemTotal: 7 kB\n", 7},  // a longer name is another value
      {"MemTotal: 2048 MB\n", std::nullopt},
      {"MemTotal: 2048\n", std::nullopt},
      {"MemTotal: lots kB\n", std::nullopt},
      {"MemTotal: -5 kB\n", std::nullopt},
      {"MemTotal: 99999999999999999999999 kB\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [contents, expected] : cases) {
    SCOPED_TRACE(contents);
    EXPECT_EQ(ReadMemTotalKb(Write(contents)), expected);
  }
}

// Nothing was written to path_, so the file does not exist.
TEST_F(MemInfoFile, MissingFileGivesNone) { EXPECT_EQ(ReadMemTotalKb(path_.string()), std::nullopt); }

TEST(AboutFacts, ThisMachineHasMemTotal) {
  if (!std::filesystem::exists("/proc/meminfo")) GTEST_SKIP() << "no /proc/meminfo here";
  // This overload takes no argument and reads the machine's real /proc/meminfo.
  const auto kilobytes = ReadMemTotalKb();
  ASSERT_TRUE(kilobytes.has_value());
  EXPECT_GT(*kilobytes, 0u);
}

}  // namespace
}  // namespace quintor
