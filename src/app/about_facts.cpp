/*
 * Turns the kernel facts the toolkit reports into the numbers and labels the about box shows, and
 * reads the total memory from a meminfo file. SystemFactsFrom fills a TSystemFacts that
 * OperatingSystemLabel then formats; MemoryText and ReadMemTotalKb do the same for memory.
 */
#include "app/about_facts.h"

#include <charconv>
#include <fstream>
#include <utility>

namespace quintor {
namespace {

// Reads a run of digits at the front of text into value; false (value untouched) when there is none or
// it does not fit.
template <typename T>
bool TakeNumber(std::string_view& text, T& value) {
  if (text.empty() || text.front() < '0' || text.front() > '9') return false;
  T read{};
  // from_chars stops at the first non-digit, so "0-18" reads 0; a number too big for T gives an
  // error, leaving value as it was.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), read);
  if (error != std::errc{}) return false;
  value = read;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return true;
}

std::string_view TrimBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  // An all-blank text returns an empty view, so a blank unit never equals "kB".
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

}  // namespace

TSystemFacts SystemFactsFrom(std::string_view kernelType, std::string_view kernelVersion, std::string productName) {
  TSystemFacts facts;
  // Only the leading dotted numbers count: "6.1.0-18-amd64" is 6, 1, 0.
  int* parts[] = {&facts.Major, &facts.Minor, &facts.Build};
  std::string_view rest = kernelVersion;
  // Stops at the first missing dot or number, and the parts after it keep 0: "6.1" gives 6, 1, 0
  // and "6" gives 6, 0, 0.
  for (std::size_t i = 0; i < std::size(parts); ++i) {
    if (i > 0) {
      if (rest.empty() || rest.front() != '.') break;
      rest.remove_prefix(1);
    }
    if (!TakeNumber(rest, *parts[i])) break;
  }
  if (kernelType == "linux") {
    facts.Kind = TSystemFacts::TKind::kWithBuild;
    facts.Name = "Linux";
    facts.ServicePack = std::move(productName);
  } else {
    facts.Kind = TSystemFacts::TKind::kOther;
    facts.Name = kernelType.empty() ? "unknown" : std::string(kernelType);
    // The label never shows Build for the other kind, so any third number read above is dropped.
    facts.Build = 0;
  }
  return facts;
}

std::string OperatingSystemLabel(const TSystemFacts& facts) {
  std::string label = facts.Name + ' ' + std::to_string(facts.Major) + '.' + std::to_string(facts.Minor);
  if (facts.Kind == TSystemFacts::TKind::kOther) return label;
  label += " (Build " + std::to_string(facts.Build);
  if (!facts.ServicePack.empty()) label += ": " + facts.ServicePack;
  return label + ')';
}

std::string MemoryText(std::uint64_t kilobytes) {
  // Zero gives no digits at all, so the result is just " KB".
  std::string digits = kilobytes == 0 ? std::string() : std::to_string(kilobytes);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // The comma goes before digit i when the digits left are a multiple of three: "1234" gets one
    // at i = 1, giving "1,234".
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped + " KB";
}

std::optional<std::uint64_t> ReadMemTotalKb(const std::string& path) {
  std::ifstream in(path);
  constexpr std::string_view kKey = "MemTotal:";
  for (std::string line; std::getline(in, line);) {
    std::string_view rest = line;
    // Only the first MemTotal line counts; if it is malformed, the result is none without looking
    // further.
    if (!rest.starts_with(kKey)) continue;
    rest = TrimBlanks(rest.substr(kKey.size()));
    std::uint64_t kilobytes = 0;
    if (!TakeNumber(rest, kilobytes)) return std::nullopt;
    if (TrimBlanks(rest) != "kB") return std::nullopt;
    return kilobytes;
  }
  return std::nullopt;
}

}  // namespace quintor
