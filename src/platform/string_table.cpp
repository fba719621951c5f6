/*
 * Keeps a compile-time table of numbered message texts, answers lookups by binary search, and
 * provides a small printf-like formatter whose arguments all arrive as text. FormatText walks the
 * format, copies plain characters, turns "%%" into one '%', and for each conversion parses its
 * flags with ReadConversion and renders the next argument with Convert. FormatStr is LoadStr
 * followed by FormatText. Static assertions enforce the sorted, duplicate-free id order and the
 * header's id range, which LoadStr's lower_bound relies on. Every format error goes through
 * BadFormat, which throws Exception quoting the whole format.
 */
#include "platform/string_table.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iterator>
#include <system_error>

#include "platform/exceptions.h"

namespace quintor {

namespace {

struct TStringEntry {
  int id;
  std::string_view text;
};

// Sorted by id: LoadStr searches it. Numbers without an entry have no text, and LoadStr answers empty.
// The texts are kept byte for byte as the control has always shown them, odd spellings and all, because
// scripts, tests and users match on them.
constexpr TStringEntry kStrings[] = {
    // Language script compiler.
    {4096, "'=' expected"},
    {4097, "'(' expected"},
    {4098, "')' expected"},
    {4099, "',' expected"},
    {4100, "'[' expected"},
    {4101, "']' expected"},
    {4102, "String value expected"},
    {4103, "Script syntax error"},
    {4104, "Expression expected"},
    {4105, "Too many editable styles"},
    {4106, "Value must be 0..255"},
    {4108, "Duplicate entry in %%word table"},
    {4109, "Single character specifier expected"},
    {4110, "Maximum of 4 character specifier allowed"},
    {4112, "Duplicate entry in %%handler table"},
    {4113, "Ambigious start set in %%token table"},
    {4114, "Duplicate %%effect entry"},
    {4115, "Bad font style specifier"},
    {4118, "Key function name cannot be blank"},
    {4119, "Key specification required"},

    // Script lexer and preprocessor.
    {4121, "Recursive expansion of macro '%s'"},
    {4122, "** ERROR near line %d, Column %d: %s"},
    {4123, "#include filename missing terminating %s"},
    {4124, "Unable to open #include file %s%s%s"},
    {4125, "Identifier"},
    {4126, "Unknown"},
    {4127, "Unknown character in input stream: #$%.2x"},

    // Parser components and their settings.
    {4128, "<Custom language>"},
    {4129,
     "%s: DFM file saved by different version of TCodeMemoParser.\n\rRecompile script to update "
     "DFM file.\n\rExpected version was %d read version was %d"},
    {4130, "Range error, value outwith %d .. %d"},
    {4131, "Token value %d re-specified in ContextState"},
    {4132, "Invalid data in registry entry"},
    {4133, "Invalid data in style string"},
    {4134, "Macro name expected after #ifdef"},
    {4135, "#include filename not enclosed in \"...\" or <...>"},
    {4136, "Macro name expected"},

    // Editor command descriptions: 4146 + action code.
    {4146, "Cursor left"},
    {4147, "Cursor right"},
    {4148, "Line start"},
    {4149, "Line end"},
    {4150, "Up one line"},
    {4151, "Down one line"},
    {4152, "Up one page"},
    {4153, "Down one page"},
    {4154, "Move to word before"},
    {4155, "Move to word after"},
    {4156, "Document start"},
    {4157, "Document end"},
    {4158, "Cut to clipboard"},
    {4159, "Copy to clipboard"},
    {4160, "Paste from clipboard"},
    {4161, "Delete character at cursor"},
    {4162, "Delete character before caret"},
    {4163, "Indent selected block"},
    {4164, "Un-indent selected block"},
    {4165, "Toggle insert/overwrite mode"},
    {4166, "Set Bookmark 0"},
    {4167, "Set Bookmark 1"},
    {4168, "Set Bookmark 2"},
    {4169, "Set Bookmark 3"},
    {4170, "Set Bookmark 4"},
    {4171, "Set Bookmark 5"},
    {4172, "Set Bookmark 6"},
    {4173, "Set Bookmark 7"},
    {4174, "Set Bookmark 8"},
    {4175, "Set Bookmark 9"},
    {4176, "Goto Bookmark 0"},
    {4177, "Goto Bookmark 1"},
    {4178, "Goto Bookmark 2"},
    {4179, "Goto Bookmark 3"},
    {4180, "Goto Bookmark 4"},
    {4181, "Goto Bookmark 5"},
    {4182, "Goto Bookmark 6"},
    {4183, "Goto Bookmark 7"},
    {4184, "Goto Bookmark 8"},
    {4185, "Goto Bookmark 9"},
    {4186, "Delete current line"},
    {4187, "Undo"},
    {4188, "Redo"},
    {4189, "Delete previous word"},
    {4190, "Print selection"},
    {4191, "Delete next word"},
    {4192, "Scroll display up one line"},
    {4193, "Scroll display down one line"},

    // Editor control, undo log, tab stops and keywords.
    {4196, "Cannot alloc memory for buffer!!"},
    {4197, "Bookmark index range error"},
    {4198, "Parser index out of range"},
    {4199, "Bad transaction log entry"},
    {4200, "Bad do/undo stack state"},
    {4201, "Stack underflow"},
    {4202, "Duplicate keyword - '%s'"},
    {4203, "Cannot write to a read-only stream"},
    {4204, "=Illegal default tab stop value, must be > 0"},
    {4205, "Tab stop column value expected"},
    {4206, "Tab columns must be in order and unique"},
    {4207, "Tab column must be > 1"},
    {4208, "Too many tab stops - maximum of "},

    // Colour button palette.
    {4209, "Array index out of bounds"},

    // Regular expressions.
    {4246, "No errors detected"},
    {4248, "Invalid parameter"},
    {4251, "Too many sub-expressions"},
    {4252, "Unmatched parenthesis"},
    {4253, "Invalid repeat"},
    {4254, "Nested repeat"},
    {4255, "Invalid range"},
    {4256, "Unmatched bracket"},

    // Auto-replace act keys.
    {4257, "Bad key specifier"},

    // Regular expressions, continued.
    {4258, "Hex digit expected"},
    {4259, "Unexpected end of input"},
    {4260, "' expected"},
    {4261, "Index range error"},
    {4262, "Internal error"},

    // Editor options dialog and key assignment wizard.
    {4296, "Editor Options"},
    {4297, "Options"},
    {4298, "Highlighting"},
    {4299, "Key assignments"},
    {4300, "Print Options"},
    {4301, "Wrap long lines"},
    {4302, "Line numbers"},
    {4303, "Title in header"},
    {4304, "Date in header"},
    {4305, "Page numbers"},
    {4306, "General options"},
    {4307, "Word wrap"},
    {4308, "Override wrapping"},
    {4309, "Auto indent"},
    {4310, "Smart tab"},
    {4311, "Word select"},
    {4312, "Syntax highlight"},
    {4313, "Block indent step size"},
    {4314, "Word wrap column"},
    {4315, "Visible right margin"},
    {4316, "Visible gutter"},
    {4317, "Right margin"},
    {4318, "Gutter width"},
    {4319, "Current language style"},
    {4320, "Element"},
    {4322, "Foreground"},
    {4324, "Background"},
    {4328, "Text attributes"},
    {4329, "Bold"},
    {4330, "Italic"},
    {4331, "Underline"},
    {4333,
     "Press the first key combination until the correct key sequence appears then press the "
     "NEXT button"},
    {4334,
     "If the key sequence requires a 2nd key press then enter the key now. Press the FINISH "
     "button to accept changes"},
    {4335, "Title as filename"},
    {4336, "Block cursor for Overwrite"},
    {4337, "Tab Columns"},
    {4338, "Tab stop"},
    {4339, "Auto correct"},
    {4340, "Code templates"},
    {4341, "Size"},
    {4342, "Code template"},
    {4343, "Smart fill"},
    {4344, "Use tab character"},
    {4345, "Mark wrapped lines"},
    {4346, "Show word-wrap column"},
    {4347, "Use defaults for"},
    {4348, "Commands"},
    {4349, "Uses keys"},
    {4350, "Add"},
    {4351, "Delete"},
    {4352, "Replace"},
    {4353, "With"},
    {4354, "Act key(s)"},
    {4355, "Hotkey"},
    {4356, "Name"},
    {4357, "Description"},
    {4358, "OK"},
    {4359, "Cancel"},
    {4360, "Selected text"},
    {4361, "Left margin"},
    {4362, "Gutter"},
    {4363, "&Other"},
    {4364, "Font"},
    {4365, "Line numbers in gutter"},
    {4366, "Cursor beyond EOL"},
    {4367, "Step"},
    {4368, "Edit"},
    {4369, "Show all chars"},

    // Loading, searching and the options command.
    {4400, "File '%s' cannot be opened for reading"},
    {4401, "Replace this occurence of '%s' with '%s' ?"},
    {4402, "No active parser"},
    {4403, "not found."},
    {4404, "Search string"},
};

// Requiring strictly increasing ids covers both the order and the absence of duplicates; the
// static_assert runs it at compile time.
constexpr bool SortedAndUnique() {
  for (std::size_t i = 1; i < std::size(kStrings); ++i) {
    if (kStrings[i - 1].id >= kStrings[i].id) return false;
  }
  return true;
}
static_assert(SortedAndUnique(), "the string table must be sorted by id without duplicates");
// Because the array is sorted, checking only the first and last entries bounds every id to the
// header's range.
static_assert(kStrings[0].id >= kFirstStringId && kStrings[std::size(kStrings) - 1].id <= kLastStringId);

}  // namespace

namespace {

// The message quotes the entire format, not the particular conversion that failed.
[[noreturn]] void BadFormat(std::string_view format) {
  throw Exception("Format '" + std::string(format) + "' invalid or incompatible with argument");
}

// Arguments arrive as text; the numeric conversions read them back for hex output and zero padding.
bool ParseInteger(std::string_view text, std::int64_t& value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // The whole text must be consumed: "12" and "-12" parse, but "12abc", " 12" and "+12" fail, as
  // does a value beyond the int64 range.
  return ec == std::errc() && ptr == end && !text.empty();
}

// The digits of |value| in base 10 or 16, at least precision of them.
std::string Digits(std::int64_t value, int base, bool upper, std::size_t precision) {
  char buf[24];
  auto magnitude = static_cast<std::uint64_t>(value);
  // Negating in unsigned arithmetic lets INT64_MIN yield 2^63 without signed overflow; the sign
  // itself is added by the caller.
  if (value < 0) magnitude = 0 - magnitude;
  // A 64-bit magnitude needs at most 20 decimal or 16 hex digits.
  char* end = std::to_chars(std::begin(buf), std::end(buf), magnitude, base).ptr;  // 24 bytes always suffice
  std::string out(std::begin(buf), end);
  if (upper) {
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char c) { return c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c; });
  }
  // Precision only pads and never truncates: 7 with precision 3 gives "007", while 1234 with
  // precision 2 stays "1234".
  if (precision != std::string_view::npos && out.size() < precision) {
    out.insert(0, precision - out.size(), '0');
  }
  return out;
}

// One parsed conversion: left-justify flag, minimum width, minimum digits (or maximum characters
// for %s) and the type letter.
struct TConversion {
  bool left = false;
  std::size_t width = 0;
  std::size_t precision = std::string_view::npos;  // none given
  char type = 0;
};

std::size_t ReadNumber(std::string_view format, std::size_t& i) {
  std::size_t n = 0;
  for (; i < format.size() && format[i] >= '0' && format[i] <= '9'; ++i) {
    n = n * 10 + static_cast<std::size_t>(format[i] - '0');
  }
  return n;
}

// Parses "[-][width][.precision]type" at i (just after the '%').
TConversion ReadConversion(std::string_view format, std::size_t& i) {
  TConversion c;
  if (i < format.size() && format[i] == '-') {
    c.left = true;
    ++i;
  }
  c.width = ReadNumber(format, i);
  // A '.' with no digits after it gives precision 0; "%-8.3d" yields left true, width 8, precision
  // 3, type 'd', with i just past the 'd'.
  if (i < format.size() && format[i] == '.') c.precision = ReadNumber(format, ++i);
  // A format that ends right after '%', '-' or digits has no type letter and is rejected.
  if (i >= format.size()) BadFormat(format);
  c.type = format[i++];
  return c;
}

std::string Convert(const TConversion& c, std::string_view arg, std::string_view format) {
  std::int64_t value = 0;
  std::string piece;
  switch (c.type) {
    case 's':
      // "%.3s" of "abcdef" gives "abc"; with no precision, npos keeps the whole argument.
      piece = arg.substr(0, c.precision);
      break;
    case 'd':
    case 'u':
      if (!ParseInteger(arg, value)) {
        piece = arg;  // a caller's text in a numeric slot is shown as it is rather than lost
      } else {
        // The sign goes before the zero padding, so -5 under ".3" becomes "-005"; 'u' takes the
        // same path, so a negative argument still shows its minus.
        if (value < 0) piece = "-";
        piece += Digits(value, 10, false, c.precision);
      }
      break;
    case 'x':
    case 'X':
      if (!ParseInteger(arg, value)) BadFormat(format);
      // For example -1 becomes 4294967295 and prints as "ffffffff".
      if (value < 0) value = static_cast<std::int64_t>(static_cast<std::uint32_t>(value));  // a 32-bit word
      piece = Digits(value, 16, c.type == 'X', c.precision);
      break;
    default:
      BadFormat(format);
  }
  // Width counts the sign and precision zeros too: "%6.3d" of -5 gives "  -005".
  if (piece.size() < c.width) {
    std::size_t pad = c.width - piece.size();
    if (c.left) {
      piece.append(pad, ' ');
    } else {
      piece.insert(0, pad, ' ');
    }
  }
  return piece;
}

}  // namespace

std::string FormatText(std::string_view format, std::initializer_list<std::string_view> args) {
  std::string out;
  out.reserve(format.size());
  auto next_arg = args.begin();
  // i is advanced inside the loop, past the character at 502 and by ReadConversion past a whole
  // conversion.
  for (std::size_t i = 0; i < format.size();) {
    char c = format[i++];
    if (c != '%') {
      out += c;
    } else if (i < format.size() && format[i] == '%') {
      out += '%';
      ++i;
    } else {
      TConversion conversion = ReadConversion(format, i);
      // Each conversion consumes one argument in order; arguments left over after the last
      // conversion are ignored.
      if (next_arg == args.end()) BadFormat(format);
      out += Convert(conversion, *next_arg++, format);
    }
  }
  return out;
}

std::string FormatStr(int id, std::initializer_list<std::string_view> args) {
  // An id with no text gives an empty format and therefore an empty result, whatever the
  // arguments.
  return FormatText(LoadStr(id), args);
}

std::string_view LoadStr(int id) noexcept {
  // Binary search is valid only because the static_assert guarantees the ids are sorted.
  const auto* it = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                                    [](const TStringEntry& e, int key) { return e.id < key; });
  // The returned view points at string literals with static storage, so it stays valid for the
  // whole program.
  if (it == std::end(kStrings) || it->id != id) return {};
  return it->text;
}

}  // namespace quintor
