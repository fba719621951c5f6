/*
 * Checks the string table that maps numeric ids to fixed texts, and the formatters built on it.
 * LoadStr returns a text unformatted, so its % markers stay as stored. FormatStr looks up an id
 * and substitutes string arguments, and FormatText does the same for a format passed in directly.
 * Exception::Res and FromRes build exception messages from the same table, and Res falls back to a
 * numbered message for an id with no text.
 */
#include "platform/string_table.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/exceptions.h"

namespace quintor {
namespace {

// One or more texts from every group of numbers, compared with the exact wording users and scripts see.
TEST(StringTable, TextsAreExact) {
  struct Case {
    int id;
    const char* text;
  };
  // Each text is compared exactly as stored, before any formatting, so %% and %d markers appear as
  // written.
  const Case cases[] = {
      {4096, "'=' expected"},
      {4099, "',' expected"},
      {4108, "Duplicate entry in %%word table"},
      {4113, "Ambigious start set in %%token table"},
      {4122, "** ERROR near line %d, Column %d: %s"},
      {4127, "Unknown character in input stream: #$%.2x"},
      {4128, "<Custom language>"},
      {4129,
       "%s: DFM file saved by different version of TCodeMemoParser.\n\rRecompile script to update DFM file."
       "\n\rExpected version was %d read version was %d"},
      {4130, "Range error, value outwith %d .. %d"},
      {4135, "#include filename not enclosed in \"...\" or <...>"},
      {4136, "Macro name expected"},
      {4146, "Cursor left"},
      {4166, "Set Bookmark 0"},
      {4185, "Goto Bookmark 9"},
      {4193, "Scroll display down one line"},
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
      {4209, "Array index out of bounds"},
      {4246, "No errors detected"},
      {4257, "Bad key specifier"},
      {4260, "' expected"},
      {4262, "Internal error"},
      {4296, "Editor Options"},
      {4301, "Wrap long lines"},
      {4334,
       "If the key sequence requires a 2nd key press then enter the key now. "
       "Press the FINISH button to accept changes"},
      {4354, "Act key(s)"},
      {4362, "Gutter"},
      {4363, "&Other"},
      {4367, "Step"},
      {4369, "Show all chars"},
      {4400, "File '%s' cannot be opened for reading"},
      {4401, "Replace this occurence of '%s' with '%s' ?"},
      {4403, "not found."},
      {4404, "Search string"},
  };
  // The id is printed on failure because many texts look alike.
  for (const Case& c : cases) EXPECT_EQ(LoadStr(c.id), c.text) << "id " << c.id;
}

// Every action code 0..47 has its description at 4146 + code; the dialogs list all of them.
TEST(StringTable, EveryActionCodeHasADescription) {
  // Codes 0 to 47 are ids 4146 to 4193, and 4194 must be empty, so the run neither stops short nor
  // goes on past the last code.
  for (int code = 0; code <= 47; ++code) EXPECT_FALSE(LoadStr(4146 + code).empty()) << "action " << code;
  EXPECT_TRUE(LoadStr(4146 + 48).empty());
  // Code 20 is Set Bookmark 0 at 4166 and code 39 is Goto Bookmark 9 at 4185, so 29 and 30 are
  // where the set entries end and the goto entries begin.
  EXPECT_EQ(LoadStr(4146 + 29), "Set Bookmark 9");
  EXPECT_EQ(LoadStr(4146 + 30), "Goto Bookmark 0");
}

TEST(StringTable, NumbersWithoutTextAnswerEmpty) {
  // Unknown ids, including negative ones and gaps inside the numbered range, give an empty string
  // rather than throwing.
  for (int id : {0, -1, 4095, 4107, 4111, 4117, 4120, 4137, 4247, 4405, 4406, 4407, 100000}) {
    EXPECT_TRUE(LoadStr(id).empty()) << "id " << id;
  }
}

// Order and uniqueness are checked when the table compiles; this finds every entry through the search,
// which would miss some if the order were wrong, and counts the texts the control is known to have.
TEST(StringTable, EveryEntryIsReachable) {
  int found = 0;
  // 185 is the number of ids in this range that have a text, so adding or removing an entry
  // changes it.
  for (int id = kFirstStringId; id <= kLastStringId; ++id) {
    if (!LoadStr(id).empty()) ++found;
  }
  EXPECT_EQ(found, 185);
}

TEST(StringTable, ExceptionResUsesTheTableAndFallsBackToTheNumber) {
  EXPECT_EQ(Exception::Res(4201), "Stack underflow");
  // An id with no text gives "Message " followed by the number, not an empty message.
  EXPECT_EQ(Exception::Res(4405), "Message 4405");
  try {
    // FromRes builds the exception with the table's text as its message.
    throw EStreamError::FromRes(4203);
  } catch (const EStreamError& e) {
    EXPECT_STREQ(e.what(), "Cannot write to a read-only stream");
  }
}

TEST(FormatStr, SubstitutesArgumentsInOrder) {
  // Arguments are strings even for %d, and they are used in the order the markers appear.
  EXPECT_EQ(FormatStr(4122, {"3", "7", "Script syntax error"}),
            "** ERROR near line 3, Column 7: Script syntax error");
  EXPECT_EQ(FormatStr(4401, {"foo", "bar"}), "Replace this occurence of 'foo' with 'bar' ?");
  EXPECT_EQ(FormatStr(4130, {"0", "255"}), "Range error, value outwith 0 .. 255");
  // 4124 is not in the exact-text list above, so its wording is pinned here through formatting.
  EXPECT_EQ(FormatStr(4124, {"<", "inc.h", ">"}), "Unable to open #include file <inc.h>");
  // Even with no arguments, %% collapses to one %.
  EXPECT_EQ(FormatStr(4108, {}), "Duplicate entry in %word table");
  EXPECT_EQ(FormatStr(4201, {}), "Stack underflow");
}

TEST(FormatText, Conversions) {
  struct Case {
    const char* format;
    std::initializer_list<std::string_view> args;
    const char* expected;
  };
  // Numeric conversions parse the argument string: 7 with %.2x gives 07, and -1 with %x prints as
  // the 32-bit value ffffffff. An argument that is not a number, such as abc with %d, is passed
  // through as text.
  const Case cases[] = {
      {"#$%.2x", {"7"}, "#$07"},
      {"#$%.2x", {"255"}, "#$ff"},
      {"%X", {"48879"}, "BEEF"},
      {"%x", {"-1"}, "ffffffff"},
      {"%.3d|%d", {"5", "-12"}, "005|-12"},
      {"%d", {"abc"}, "abc"},
      {"[%5s][%-5s]", {"ab", "cd"}, "[   ab][cd   ]"},
      {"%.2s", {"abcdef"}, "ab"},
      {"100%%", {}, "100%"},
      {"%s", {"%d"}, "%d"},  // an argument is never read as a format
      {"%s", {"a", "unused"}, "a"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatText(c.format, c.args), c.expected) << c.format;
}

TEST(FormatText, BadFormatsRaise) {
  // Too few arguments, an unknown conversion, a % at the end of the format and a non-number for %x
  // each raise Exception.
  EXPECT_THROW((void)FormatText("%s and %s", {"one"}), Exception);
  EXPECT_THROW((void)FormatText("%q", {"x"}), Exception);
  EXPECT_THROW((void)FormatText("ends with %", {"x"}), Exception);
  EXPECT_THROW((void)FormatText("%x", {"zz"}), Exception);
}

}  // namespace
}  // namespace quintor
