// The built-in recognizers 7..20: what each takes, what it gives back, where it refuses, and that a
// refusal leaves the stream and the length untouched. Also the standard start sets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lang/recognizers.h"
#include "lang/text_stream.h"

namespace quintor {
namespace {

struct TCase {
  int entry;
  std::string text;
  int at;          // where the recognizer is called
  int tokenStart;  // where the token began
  bool matched;
  int taken;       // characters taken on a match
};

std::string Describe(const TCase& c) {
  std::string shown;
  for (char ch : c.text) shown += ch == '\r' ? std::string("\\r") : std::string(1, ch);
  return "entry " + std::to_string(c.entry) + " on \"" + shown + "\" at " + std::to_string(c.at);
}

const std::vector<TCase>& Cases() {
  static const std::vector<TCase> cases = {
      // 7: one element of a single-quoted string body
      {7, "abc", 0, 0, true, 1},
      {7, "''x", 0, 0, true, 2},
      {7, "'x", 0, 0, false, 0},
      {7, "'", 0, 0, false, 0},
      {7, "\rx", 0, 0, false, 0},
      {7, "", 0, 0, false, 0},
      // 8: URL run, a final "." given back
      {8, "http://a.b/c?d=1&e#f_g|h~i@j\\k. x", 0, 0, true, 30},
      {8, "a.. x", 0, 0, true, 2},
      {8, ".", 0, 0, false, 0},
      {8, " x", 0, 0, false, 0},
      {8, "a,b", 0, 0, true, 1},
      // 9: rest of the line, only for a token at a line start
      {9, "abc\rdef", 0, 0, true, 3},
      {9, "abc\rdef", 4, 4, true, 3},
      {9, "abc\rdef", 5, 4, true, 2},
      {9, "abc\rdef", 1, 1, false, 0},
      {9, "abc\rdef", 2, 1, false, 0},
      {9, "\rabc", 0, 0, true, 0},
      // 10: identifier
      {10, "_a1 x", 0, 0, true, 3},
      {10, "Zz9_", 0, 0, true, 4},
      {10, "1a", 0, 0, false, 0},
      {10, "", 0, 0, false, 0},
      // 11: number or floating point
      {11, "123", 0, 0, true, 3},
      {11, "1.5", 0, 0, true, 3},
      {11, "5.x", 0, 0, true, 1},
      {11, "5.", 0, 0, true, 1},
      {11, ".5", 0, 0, false, 0},
      {11, "12.34.56", 0, 0, true, 5},
      {11, "1.5e10;", 0, 0, true, 6},
      {11, "1e+5x", 0, 0, true, 4},
      {11, "2E-", 0, 0, true, 3},
      {11, "5.e3", 0, 0, true, 1},
      // 12: Pascal string
      {12, "'abc'x", 0, 0, true, 5},
      {12, "'a''b'x", 0, 0, true, 6},
      {12, "'abc\rx'", 0, 0, true, 4},
      {12, "'abc", 0, 0, true, 4},
      {12, "'''", 0, 0, true, 3},
      {12, "", 0, 0, true, 0},
      // 13: C string with escapes
      {13, "\"ab\"x", 0, 0, true, 4},
      {13, "\"a\\\"b\"x", 0, 0, true, 6},
      {13, "\"ab\\\rcd\"x", 0, 0, true, 8},
      {13, "\"ab\rcd\"", 0, 0, true, 3},
      {13, "\"ab", 0, 0, true, 3},
      {13, "\"a\\", 0, 0, true, 3},
      {13, "\"a'b\"", 0, 0, true, 5},
      // 14 and 20: the same with single quotes
      {14, "'a\\'b'x", 0, 0, true, 6},
      {14, "'a\"b'", 0, 0, true, 5},
      {20, "'a\\'b'x", 0, 0, true, 6},
      {20, "'ab\rc'", 0, 0, true, 3},
      // 15: signed number or floating point
      {15, "-5.x", 0, 0, true, 2},
      {15, "-55.x", 0, 0, true, 3},
      {15, "+7", 0, 0, true, 2},
      {15, "5", 0, 0, true, 1},
      {15, "+x", 0, 0, false, 0},
      {15, "-", 0, 0, false, 0},
      {15, ".5", 0, 0, false, 0},
      // 16: digits
      {16, "123a", 0, 0, true, 3},
      {16, "a1", 0, 0, false, 0},
      {16, "1.5", 0, 0, true, 1},
      // 17: mail address
      {17, "joe.b@example.com. x", 0, 0, true, 17},
      {17, "a@b", 0, 0, true, 3},
      {17, "~x-y_z@q", 0, 0, true, 8},
      {17, "joe.example", 0, 0, false, 0},
      {17, "x y@z", 0, 0, false, 0},
      {17, "", 0, 0, false, 0},
      // 18: HTML string, no escapes; a line end is taken and ends it
      {18, "\"ab\"x", 0, 0, true, 4},
      {18, "\"a\\\"b", 0, 0, true, 4},
      {18, "\"ab\rcd", 0, 0, true, 4},
      {18, "\"ab", 0, 0, true, 3},
      // 19: script line comment
      {19, "// abc\rx", 0, 0, true, 6},
      {19, "// a -->", 0, 0, true, 5},
      {19, "// a --->", 0, 0, true, 6},
      {19, "// a -> b", 0, 0, true, 9},
      {19, "// a -- b\r", 0, 0, true, 9},
      {19, "//--", 0, 0, true, 4},
      {19, "-->", 0, 0, true, 0},
      {19, "\r", 0, 0, true, 0},
      // no such entries
      {6, "abc", 0, 0, false, 0},
      {21, "abc", 0, 0, false, 0},
      {-1, "abc", 0, 0, false, 0},
  };
  return cases;
}

TEST(RecognizerTest, EachEntryTakesExactlyWhatItAccepts) {
  for (const TCase& c : Cases()) {
    TTextEdStream stream(c.text);
    stream.SetCharPosition(c.at);
    int length = 5;  // a token's length so far: the recognizer adds to it
    const bool matched = RunRecognizer(c.entry, stream, length, c.tokenStart);
    EXPECT_EQ(matched, c.matched) << Describe(c);
    const int taken = c.matched ? c.taken : 0;
    EXPECT_EQ(stream.CharPosition(), c.at + taken) << Describe(c);
    EXPECT_EQ(length, 5 + taken) << Describe(c);
  }
}

TEST(RecognizerTest, IndexNamesTheEntrySevenHigher) {
  // Index 3 is the identifier (entry 10), index 12 the line comment (entry 19).
  TTextEdStream identifier("abc def");
  int length = 0;
  EXPECT_TRUE(RunRecognizerIndex(3, identifier, length, 0));
  EXPECT_EQ(length, 3);
  TTextEdStream comment("// x\ry");
  length = 0;
  EXPECT_TRUE(RunRecognizerIndex(12, comment, length, 0));
  EXPECT_EQ(length, 4);
  // Index 0 is entry 7, not entry 0.
  TTextEdStream quote("''");
  length = 0;
  EXPECT_TRUE(RunRecognizerIndex(0, quote, length, 0));
  EXPECT_EQ(length, 2);
  for (int index : {-1, 14, 19, 1000}) {
    TTextEdStream text("abc");
    length = 0;
    EXPECT_FALSE(RunRecognizerIndex(index, text, length, 0)) << index;
    EXPECT_EQ(text.CharPosition(), 0);
  }
}

// Every code, one at a time: the URL run (8) and the mail run (17) accept exactly their characters.
TEST(RecognizerTest, UrlAndMailCharacterSetsAreExact) {
  std::string url = "#&-./0123456789:=?@ABCDEFGHIJKLMNOPQRSTUVWXYZ\\_abcdefghijklmnopqrstuvwxyz|~";
  std::string mail = "-.0123456789@ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz~";
  for (int code = 0; code < 256; ++code) {
    const char c = static_cast<char>(code);
    // Followed by a character neither run takes, so the run is one character long.
    const std::string text = std::string(1, c) + " ";
    const bool inUrl = url.find(c) != std::string::npos && c != '.';  // a lone "." is given back
    TTextEdStream s1(text);
    int length = 0;
    EXPECT_EQ(RunRecognizer(8, s1, length, 0), inUrl) << "code " << code;
    EXPECT_EQ(length, inUrl ? 1 : 0) << "code " << code;

    // The mail run needs an at sign; put one after the character.
    const std::string address = std::string(1, c) + "@x ";
    const bool inMail = mail.find(c) != std::string::npos;
    TTextEdStream s2(address);
    length = 0;
    const bool matched = RunRecognizer(17, s2, length, 0);
    if (c == '@') {
      EXPECT_TRUE(matched);
      EXPECT_EQ(length, 3);
    } else {
      EXPECT_EQ(matched, inMail) << "code " << code;
      EXPECT_EQ(length, inMail ? 3 : 0) << "code " << code;
    }
  }
}

TEST(RecognizerTest, StandardStartSets) {
  const std::vector<std::pair<int, std::string>> expected = {
      {10, "ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz"},
      {11, ".0123456789"},
      {12, "'"},
      {13, "\""},
      {14, "'"},
      {15, "+-.0123456789"},
      {16, "0123456789"},
      {17, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"},
      {18, "\""},
      {19, "/"},
      {20, "'"},
  };
  for (const auto& [number, members] : expected) {
    const auto bits = StandardStartSet(number);
    for (int code = 0; code < 256; ++code) {
      const bool in = ((bits[static_cast<std::size_t>(code >> 6)] >> (code & 63)) & 1u) != 0;
      EXPECT_EQ(in, members.find(static_cast<char>(code)) != std::string::npos) << number << " code " << code;
    }
  }
  for (int number : {7, 9, 21, -3}) {
    const auto bits = StandardStartSet(number);
    EXPECT_EQ(bits[0] | bits[1] | bits[2] | bits[3], 0u) << number;
  }
  EXPECT_TRUE(IsStandardTokenNumber(10));
  EXPECT_TRUE(IsStandardTokenNumber(20));
  EXPECT_FALSE(IsStandardTokenNumber(9));
  EXPECT_FALSE(IsStandardTokenNumber(21));
}

// The string recognizers take the first character as the opening quote whatever it is, and stop at
// the end of a text that holds code 0 like any other character.
TEST(RecognizerTest, StringsTreatCodeZeroAsText) {
  const std::string text("\"a\0b\"c", 6);
  TTextEdStream stream(text);
  int length = 0;
  EXPECT_TRUE(RunRecognizer(13, stream, length, 0));
  EXPECT_EQ(length, 5);
  TTextEdStream other("xab'c");
  length = 0;
  EXPECT_TRUE(RunRecognizer(12, other, length, 0));
  EXPECT_EQ(length, 4);
}

}  // namespace
}  // namespace quintor
