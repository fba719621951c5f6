// Character groups: the specifier notation, membership with negation, the manager's set ids, and the
// stream forms of a group and of a manager, whole and damaged.
#include "lang/char_group.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/exceptions.h"
#include "platform/stream.h"

namespace quintor {
namespace {

// The codes a group's member set holds, ascending (negation not applied).
std::vector<int> Members(const TSM_CharGroup& g) {
  std::vector<int> codes;
  for (int c = 0; c < 256; ++c) {
    if (((g.Members()[static_cast<std::size_t>(c) / 64] >> (c % 64)) & 1u) != 0) codes.push_back(c);
  }
  return codes;
}

// The codes of the characters, ascending.
std::vector<int> Codes(std::string_view chars) {
  std::vector<int> codes;
  for (char c : chars) codes.push_back(static_cast<unsigned char>(c));
  std::sort(codes.begin(), codes.end());
  return codes;
}

std::vector<int> Span(int low, int high) {
  std::vector<int> codes;
  for (int c = low; c <= high; ++c) codes.push_back(c);
  return codes;
}

std::vector<int> Merge(std::vector<std::vector<int>> parts) {
  std::vector<int> all;
  for (int c = 0; c < 256; ++c) {
    for (const auto& p : parts) {
      if (std::find(p.begin(), p.end(), c) != p.end()) {
        all.push_back(c);
        break;
      }
    }
  }
  return all;
}

std::string Bytes(const TSM_Base& object) {
  TMemoryStream s;
  object.SaveToStream(s);
  return std::string(static_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.GetSize()));
}

template <typename T>
void LoadBytes(T& object, const std::string& bytes) {
  TReadOnlyMemoryStream s(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  object.LoadFromStream(s);
}

std::string Le32(std::uint32_t v) {
  return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF), static_cast<char>((v >> 16) & 0xFF),
                     static_cast<char>(v >> 24)};
}

TEST(CharSpecTest, SpecifiersGiveTheirGroupsAndEndWhereTheyShould) {
  struct Case {
    const char* text;
    int position;
    std::vector<int> members;
    bool negated;
    int next;  // the position returned
  };
  const std::vector<Case> cases = {
      {"a", 1, Codes("a"), false, 2},
      {"ab", 1, Codes("a"), false, 2},  // one character, the rest is the caller's
      {"a-z", 1, Span('a', 'z'), false, 4},
      {"a-a", 1, Codes("a"), false, 4},
      {"[a-zA-Z_]", 1, Merge({Span('a', 'z'), Span('A', 'Z'), Codes("_")}), false, 10},
      {"[a-c", 1, Span('a', 'c'), false, 5},  // no closing bracket: the text's end ends it
      {"[^\\n]", 1, {13}, true, 6},
      {"[^]", 1, {}, true, 4},
      {"[]", 1, {}, false, 3},
      {"[]]", 1, {}, false, 3},  // ends at the first "]", one character over
      {"]", 1, Codes("]"), false, 2},
      {"\\]", 1, Codes("]"), false, 3},
      {"\\[", 1, {}, false, 3},  // an escaped "[" outside brackets ends the specifier, adding nothing
      {"[\\[\\]]", 1, Codes("[]"), false, 7},
      {"[a\\]b]", 1, Codes("ab]"), false, 7},
      {"[\\-a]", 1, Codes("-a"), false, 6},
      {"[\\^a]", 1, Codes("^a"), false, 6},
      {"^", 1, Codes("^"), false, 2},
      {"[a[^b]", 1, Codes("ab"), true, 7},  // a further "[" inside is no character, but "^" after it negates
      {"[+-]", 1, Span('+', ']'), false, 5},  // "-" takes the "]" as the range's high end
      {"a-", 1, Codes("a-"), false, 3},
      {"\\", 1, {}, false, 2},  // a backslash that ends the text gives nothing
      {"\\b", 1, {8}, false, 3},
      {"\\B", 1, {8}, false, 3},
      {"\\t", 1, {9}, false, 3},
      {"\\T", 1, {9}, false, 3},
      {"\\r", 1, {10}, false, 3},
      {"\\R", 1, {10}, false, 3},
      {"\\n", 1, {13}, false, 3},
      {"\\N", 1, {13}, false, 3},
      {"\\e", 1, {27}, false, 3},
      {"\\E", 1, {27}, false, 3},
      {"\\s", 1, {32}, false, 3},
      {"\\S", 1, {32}, false, 3},
      {"\\101", 1, {65}, false, 5},
      {"\\1018", 1, {65}, false, 5},  // octal stops at the first non-octal digit
      {"\\777", 1, {255}, false, 5},
      {"\\0", 1, {0}, false, 3},
      {"\\8", 1, Codes("8"), false, 3},
      {"\\x41", 1, {65}, false, 5},
      {"\\X7a", 1, Codes("z"), false, 5},
      {"\\x4142", 1, {0x42}, false, 7},
      {"\\u0041", 1, {0x41}, false, 7},
      {"\\U1ff", 1, {0xFF}, false, 6},
      {"\\x", 1, {0}, false, 3},
      {"\\xg", 1, {0}, false, 3},
      {"\\q", 1, Codes("q"), false, 3},
      {"\\\\", 1, Codes("\\"), false, 3},
      {"\\x41-\\x43", 1, Span('A', 'C'), false, 10},
      {"[\\t-\\n]", 1, Span(9, 13), false, 8},
      {"xx[ab]", 3, Codes("ab"), false, 7},
      {"ab", 0, Codes("a"), false, 2},  // a position below 1 reads from the first character
      {"a", 5, {}, false, 5},          // past the end nothing is read
      {"", 1, {}, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TSM_CharGroup g;
    g.AddChar('Q');
    g.SetNegated(!c.negated);  // ParseCharSpec clears what was there
    EXPECT_EQ(ParseCharSpec(c.text, c.position, g), c.next);
    EXPECT_EQ(Members(g), c.members);
    EXPECT_EQ(g.Negated(), c.negated);
  }
}

TEST(CharSpecTest, RangeWrittenHighToLowRaisesAndKeepsWhatCameBefore) {
  struct Case {
    const char* text;
    std::vector<int> kept;
  };
  const std::vector<Case> cases = {
      {"z-a", {}},
      {"\\x5A-\\x41", {}},
      {"[ac-b]", Codes("a")},
      {"[a-]", {}},  // "]" (93) is below "a" (97)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TSM_CharGroup g;
    try {
      (void)ParseCharSpec(c.text, 1, g);
      ADD_FAILURE() << "no error";
    } catch (const ECodeMemo& e) {
      EXPECT_STREQ(e.what(), "Characters not in correct order for range specifier");
    }
    EXPECT_EQ(Members(g), c.kept);
  }
}

TEST(CharGroupTest, MembershipNegationAndEmptiness) {
  TSM_CharGroup g;
  EXPECT_TRUE(g.IsEmpty());
  g.SetNegated(true);
  EXPECT_TRUE(g.IsEmpty());  // the negated flag does not make a group non-empty
  EXPECT_TRUE(g.Contains('x'));
  g.SetNegated(false);
  g.AddRange(0, 255);
  for (int c = 0; c < 256; ++c) ASSERT_TRUE(g.Contains(static_cast<std::uint8_t>(c))) << c;
  g.Clear();
  EXPECT_TRUE(g.IsEmpty());
  EXPECT_FALSE(g.Negated());

  ASSERT_EQ(ParseCharSpec("[^a-z]", 1, g), 7);
  EXPECT_FALSE(g.IsEmpty());
  EXPECT_FALSE(g.Contains('a'));
  EXPECT_FALSE(g.Contains('z'));
  EXPECT_TRUE(g.Contains('A'));
  EXPECT_TRUE(g.Contains(0));
  EXPECT_TRUE(g.Contains(255));

  TSM_CharGroup set;
  set.AddSet({std::uint64_t{1} << 48, 0, 0, std::uint64_t{1} << 63});  // '0' and 255
  set.AddSet({std::uint64_t{1} << 49, 0, 0, 0});
  EXPECT_EQ(Members(set), (std::vector<int>{'0', '1', 255}));
}

TEST(CharGroupTest, EqualityCoversMembersAndNegation) {
  TSM_CharGroup a;
  TSM_CharGroup b;
  EXPECT_TRUE(a.Equals(b));
  a.AddChar('x');
  EXPECT_FALSE(a.Equals(b));
  b.AddChar('x');
  EXPECT_TRUE(a.Equals(b));
  b.SetNegated(true);
  EXPECT_FALSE(a.Equals(b));
  a.AddChar(200);
  b.SetNegated(false);
  EXPECT_FALSE(a.Equals(b));
}

TEST(CharGroupTest, StreamFormByteForByte) {
  TSM_CharGroup g;
  g.AddChar(0);
  g.AddChar(9);
  g.AddChar('A');
  g.AddChar(255);
  g.SetNegated(true);
  std::string expected(32, '\0');
  expected[0] = '\x01';   // code 0
  expected[1] = '\x02';   // code 9
  expected[8] = '\x02';   // code 65
  expected[31] = '\x80';  // code 255
  expected += Le32(0) + std::string(1, '\x01');
  EXPECT_EQ(Bytes(g), expected);

  TSM_CharGroup back;
  LoadBytes(back, expected);
  EXPECT_TRUE(back.Equals(g));
  // Any non-zero flag byte is true.
  std::string flagTwo = expected;
  flagTwo.back() = '\x02';
  LoadBytes(back, flagTwo);
  EXPECT_TRUE(back.Negated());

  const auto copy = g.Clone();
  ASSERT_NE(dynamic_cast<TSM_CharGroup*>(copy.get()), nullptr);
  EXPECT_TRUE(dynamic_cast<TSM_CharGroup&>(*copy).Equals(g));
}

TEST(CharGroupTest, DamagedGroupStreamsRaiseAndLeaveTheGroupAsItWas) {
  TSM_CharGroup source;
  source.AddRange('a', 'f');
  const std::string good = Bytes(source);
  TSM_CharGroup before;
  before.AddChar('#');

  for (std::uint32_t ranges : {1u, 0xFFFFFFFFu, 0x7FFFFFFFu}) {
    SCOPED_TRACE(ranges);
    std::string bad = good;
    bad.replace(32, 4, Le32(ranges));
    bad += std::string(16, 'x');  // something for a reader that trusted the count to chew on
    TSM_CharGroup g;
    g.AddChar('#');
    EXPECT_THROW(LoadBytes(g, bad), EReadError);
    EXPECT_TRUE(g.Equals(before));
  }
  for (std::size_t n = 0; n < good.size(); ++n) {
    SCOPED_TRACE(n);
    TSM_CharGroup g;
    g.AddChar('#');
    EXPECT_THROW(LoadBytes(g, good.substr(0, n)), EReadError);
    EXPECT_TRUE(g.Equals(before));
  }
}

TEST(CharGroupManagerTest, EqualGroupsShareOneId) {
  TSM_CharGroupManager m;
  TSM_CharGroup letters;
  (void)ParseCharSpec("[a-z]", 1, letters);
  TSM_CharGroup notLetters;
  (void)ParseCharSpec("[^a-z]", 1, notLetters);
  TSM_CharGroup empty;

  EXPECT_EQ(m.Add(empty), 0);
  EXPECT_EQ(m.Add(letters), 1);
  EXPECT_EQ(m.Add(notLetters), 2);  // same members, negated: another group
  EXPECT_EQ(m.Add(letters), 1);
  TSM_CharGroup lettersAgain;
  (void)ParseCharSpec("a-z", 1, lettersAgain);
  EXPECT_EQ(m.Add(lettersAgain), 1);
  EXPECT_EQ(m.Count(), 3);

  // The manager keeps its own copy.
  letters.AddChar('_');
  EXPECT_FALSE(m.Get(1).Contains('_'));
  EXPECT_EQ(m.Add(letters), 3);

  // Many distinct groups: ids keep counting past the growth steps.
  for (int c = 0; c < 40; ++c) {
    TSM_CharGroup one;
    one.AddChar(static_cast<std::uint8_t>(128 + c));
    EXPECT_EQ(m.Add(one), 4 + c);
  }
  EXPECT_TRUE(m.Get(4 + 39).Contains(128 + 39));

  m.Clear();
  EXPECT_EQ(m.Count(), 0);
  EXPECT_EQ(m.Add(letters), 0);
}

TEST(CharGroupManagerTest, UnknownSetIdRaises) {
  TSM_CharGroupManager m;
  (void)m.Add(TSM_CharGroup{});
  for (int id : {1, -1, 5, 1 << 30}) {
    SCOPED_TRACE(id);
    try {
      (void)m.Get(id);
      ADD_FAILURE() << "no error";
    } catch (const ECodeMemo& e) {
      EXPECT_EQ(std::string(e.what()), "Invalid Set ID (" + std::to_string(id) + ")");
    }
  }
  EXPECT_EQ(m.Count(), 1);
}

class CharGroupManagerStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TSM_CharGroup g;
    (void)m_.Add(g);
    (void)ParseCharSpec("[^_a-zA-Z0-9]", 1, g);
    (void)m_.Add(g);
    (void)ParseCharSpec("\\n", 1, g);
    (void)m_.Add(g);
    good_ = Bytes(m_);
  }

  TSM_CharGroupManager m_;
  std::string good_;
};

TEST_F(CharGroupManagerStreamTest, RoundTripAndCollapsingDuplicates) {
  ASSERT_EQ(good_.size(), 4u + 3 * 37u);
  EXPECT_EQ(good_.substr(0, 4), Le32(3));
  EXPECT_EQ(good_.substr(4 + 37, 37), Bytes(m_.Get(1)));

  TSM_CharGroupManager back;
  LoadBytes(back, good_);
  EXPECT_EQ(Bytes(back), good_);

  // A stream that holds one group twice loads it once; later ids close up.
  const std::string dup = Le32(4) + good_.substr(4, 37) + good_.substr(4 + 37, 37) + good_.substr(4 + 37, 37) +
                          good_.substr(4 + 74, 37);
  LoadBytes(back, dup);
  EXPECT_EQ(back.Count(), 3);
  EXPECT_EQ(Bytes(back), good_);

  const auto copy = m_.Clone();
  EXPECT_EQ(Bytes(*copy), good_);
}

TEST_F(CharGroupManagerStreamTest, DamagedStreamsRaiseAndLeaveTheManagerEmpty) {
  std::vector<std::string> bad;
  bad.push_back(Le32(0x7FFFFFFF) + good_.substr(4));  // a count no stream of this size can hold
  bad.push_back(Le32(0xFFFFFFFF) + good_.substr(4));  // negative
  bad.push_back(Le32(4) + good_.substr(4));           // one group short
  std::string ranged = good_;
  ranged.replace(4 + 37 + 32, 4, Le32(2));
  bad.push_back(ranged + std::string(4, 'r'));
  for (std::size_t n = 0; n < good_.size(); ++n) bad.push_back(good_.substr(0, n));

  for (std::size_t i = 0; i < bad.size(); ++i) {
    SCOPED_TRACE(i);
    TSM_CharGroupManager m;
    (void)m.Add(TSM_CharGroup{});
    EXPECT_THROW(LoadBytes(m, bad[i]), EReadError);
    EXPECT_EQ(m.Count(), 0);
  }
}

}  // namespace
}  // namespace quintor
