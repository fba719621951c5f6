// The facts the about box shows, in the box's formats: the program's owner and addresses, the
// operating-system label and the amount of physical memory. No Qt: the box reads the machine's facts from
// the toolkit and hands them over.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quintor {

// Who makes the program and where to reach them, as the splash window and the about box show it.
inline constexpr std::string_view kOwnerLine = "\u00a9 2026 The HTMLQuintor developers";
inline constexpr std::string_view kHomePage = "https://htmlquintor.example.org/";
inline constexpr std::string_view kMailAddress = "htmlquintor@example.org";

// How the operating system is described. The label knows two kinds of system: one with a kernel whose
// version has a build number and a product name beside it, and any other, of which only the name and a
// two-part version are shown.
//
// On Linux: Name is "Linux"; Major.Minor are the kernel's first two version numbers and Build its third
// (the patch level: 6.1.76 gives 6, 1, 76; a missing part is 0); ServicePack is the distribution's product
// name as os-release calls it ("Debian GNU/Linux 12 (bookworm)"), empty when none is known.
// Any other kernel is of the other kind, named by its kernel type ("darwin", "freebsd").
struct TSystemFacts {
  enum class TKind : std::uint8_t { kWithBuild, kOther };
  TKind Kind = TKind::kOther;
  std::string Name;
  int Major = 0;
  int Minor = 0;
  int Build = 0;
  std::string ServicePack;
};

// The facts from what the toolkit reports: kernel type ("linux"), kernel version ("6.1.0-18-amd64") and
// the product name. A version that does not start with a number gives 0 for the parts it lacks.
[[nodiscard]] TSystemFacts SystemFactsFrom(std::string_view kernelType, std::string_view kernelVersion,
                                           std::string productName);

// "Linux 6.1 (Build 76: Debian GNU/Linux 12 (bookworm))", "Linux 6.1 (Build 76)" without a product
// name, "darwin 23.4" for the other kind.
[[nodiscard]] std::string OperatingSystemLabel(const TSystemFacts& facts);

// Kilobytes with "," between groups of three digits and " KB" after: "16,316,412 KB". The pattern has
// only optional digits, so 0 shows no digit at all: " KB".
[[nodiscard]] std::string MemoryText(std::uint64_t kilobytes);

// The MemTotal line of a meminfo file, in kilobytes; none when the file cannot be read or has no such
// line in the kernel's form ("MemTotal:   16316412 kB").
[[nodiscard]] std::optional<std::uint64_t> ReadMemTotalKb(const std::string& path = "/proc/meminfo");

}  // namespace quintor
