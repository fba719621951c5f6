/*
 * Reads the "[Desktop Entry]" group of a desktop entry text into a key map, answers flag and list
 * questions on that map, and splits an Exec value into arguments. ParseDesktopEntry walks the text
 * line by line and decodes each value with UnescapeString. UnescapeString keeps a backslash before
 * any character it does not decode, so the quoting escapes are still there when SplitDesktopExec
 * reads the value. SplitDesktopExec groups quoted text, drops lone field codes and strips the rest
 * through ExpandPercents.
 */
#include "app/desktop_entry.h"

#include <algorithm>
#include <utility>

namespace quintor {
namespace {

constexpr std::string_view kBlanks = " \t";
// Inside double quotes of Exec a backslash makes these literal.
constexpr std::string_view kQuotedEscapes = "\"`$\\";

// Returns a view into text, so the result is only valid while text is. All blanks gives an empty
// view, and " a b\t" gives "a b".
std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

std::string UnescapeString(std::string_view value) {
  std::string result;
  result.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    // A backslash as the last character has nothing after it to escape, so it is copied as it
    // stands.
    if (value[i] != '\\' || i + 1 == value.size()) {
      result += value[i];
      continue;
    }
    // The pre-increment consumes the escape letter, so the loop goes on after the pair: "a\sb"
    // becomes "a b".
    switch (value[++i]) {
      case 's': result += ' '; break;
      case 'n': result += '\n'; break;
      case 't': result += '\t'; break;
      case 'r': result += '\r'; break;
      case '\\': result += '\\'; break;
      // Not a string escape (";" in a list, or a quoting escape of Exec): left for the next reader.
      default:
        result += '\\';
        result += value[i];
    }
  }
  return result;
}

bool IsFieldCode(char code) { return std::string_view("fFuUickdDnNvm").find(code) != std::string_view::npos; }

// "%%" as "%", every other field code inside an argument removed.
std::string ExpandPercents(std::string_view argument) {
  std::string result;
  for (std::size_t i = 0; i < argument.size(); ++i) {
    // A '%' at the very end has no code after it and is kept: "50%" stays "50%".
    if (argument[i] != '%' || i + 1 == argument.size()) {
      result += argument[i];
      continue;
    }
    // Any other character after '%' is skipped along with the '%': "--file=%f" becomes "--file="
    // and "100%%" becomes "100%".
    if (argument[++i] == '%') result += '%';
  }
  return result;
}

}  // namespace

std::optional<TDesktopEntryKeys> ParseDesktopEntry(std::string_view text) {
  TDesktopEntryKeys keys;
  bool inEntry = false;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // On the last line without a newline, start goes past text.size(), which ends the loop.
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = Trim(line);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      // The entry group comes first; the groups after it (actions) describe other launches.
      if (inEntry) break;
      if (line != "[Desktop Entry]") return std::nullopt;
      inEntry = true;
      continue;
    }
    if (!inEntry) return std::nullopt;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view key = Trim(line.substr(0, equals));
    // Localised keys such as "Name[de]" are skipped, and so is a line with nothing before '='.
    if (key.empty() || key.find('[') != std::string_view::npos) continue;
    // try_emplace leaves an existing key untouched. The value is trimmed before it is unescaped,
    // so an escaped blank at its edge survives: "Name= \sx " gives " x".
    keys.try_emplace(std::string(key), UnescapeString(Trim(line.substr(equals + 1))));
  }
  // A text of only blanks and comments has no group and gives none.
  if (!inEntry) return std::nullopt;
  return keys;
}

bool DesktopEntryFlag(const TDesktopEntryKeys& keys, std::string_view key) {
  const auto found = keys.find(key);
  return found != keys.end() && found->second == "true";
}

// Walks the list one item at a time and trims each item. For "text/html; text/xml" and item
// "text/xml", the first item fails and ten characters are dropped. The next item, " text/xml",
// matches once trimmed.
bool DesktopEntryListHas(const TDesktopEntryKeys& keys, std::string_view key, std::string_view item) {
  const auto found = keys.find(key);
  if (found == keys.end()) return false;
  std::string_view list = found->second;
  while (!list.empty()) {
    const std::size_t semicolon = std::min(list.find(';'), list.size());
    if (Trim(list.substr(0, semicolon)) == item) return true;
    // std::min keeps remove_prefix inside the view when the last item has no closing ';'.
    list.remove_prefix(std::min(semicolon + 1, list.size()));
  }
  return false;
}

// Works in two passes: the first splits at blanks and resolves quotes, and the second filters the
// field codes.
std::optional<std::vector<std::string>> SplitDesktopExec(std::string_view exec) {
  std::vector<std::string> arguments;
  std::string current;
  bool inArgument = false;
  bool quoted = false;
  for (std::size_t i = 0; i < exec.size(); ++i) {
    const char c = exec[i];
    // Inside quotes, blanks belong to the argument, and a backslash before a character outside
    // kQuotedEscapes stays a literal backslash.
    if (quoted) {
      if (c == '"') {
        quoted = false;
      } else if (c == '\\' && i + 1 < exec.size() && kQuotedEscapes.find(exec[i + 1]) != std::string_view::npos) {
        current += exec[++i];
      } else {
        current += c;
      }
      continue;
    }
    if (c == ' ' || c == '\t') {
      // std::exchange moves the argument out and leaves current empty. A run of blanks adds
      // nothing, because inArgument is already false.
      if (inArgument) arguments.push_back(std::exchange(current, {}));
      inArgument = false;
      continue;
    }
    // A quote starts an argument even when nothing follows it, so "" gives one empty argument.
    // Quotes inside a word join its parts: a"b c"d gives "ab cd".
    inArgument = true;
    if (c == '"') {
      quoted = true;
    } else {
      current += c;
    }
  }
  if (quoted) return std::nullopt;
  if (inArgument) arguments.push_back(std::move(current));

  std::vector<std::string> result;
  for (const std::string& argument : arguments) {
    // Only an argument that is exactly '%' and a field-code letter is dropped. Inside a word,
    // ExpandPercents removes the code instead: "--url=%u" gives "--url=".
    if (argument.size() == 2 && argument[0] == '%' && IsFieldCode(argument[1])) continue;
    result.push_back(ExpandPercents(argument));
  }
  return result;
}

}  // namespace quintor
