// The lexer's word tree: macro texts and reserved words, case folding, whole-word look-up and the
// longest-match rule with its identifier boundary.
#include "lang/word_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quintor {
namespace {

TEST(WordStoreTest, MacrosAreFoundAsWholeWordsWithoutRegardToCase) {
  TWordStore store;
  store.DefineMacro("clRed", "255");
  store.DefineMacro("cl", "short");
  store.DefineMacro("clRedder", "longer");
  store.DefineMacro("", "ignored");
  store.Check();

  ASSERT_NE(store.FindMacro("CLRED"), nullptr);
  EXPECT_EQ(*store.FindMacro("CLRED"), "255");
  EXPECT_EQ(*store.FindMacro("clred"), "255");
  EXPECT_EQ(*store.FindMacro("Cl"), "short");
  EXPECT_EQ(*store.FindMacro("clredder"), "longer");
  // Prefixes and extensions of stored names are not names.
  EXPECT_FALSE(store.IsDefined("c"));
  EXPECT_FALSE(store.IsDefined("clRe"));
  EXPECT_FALSE(store.IsDefined("clRedde"));
  EXPECT_FALSE(store.IsDefined("clRedderX"));
  EXPECT_FALSE(store.IsDefined(""));

  // Redefining replaces the text, also when the case differs; an empty text is still a definition.
  store.DefineMacro("CLRED", "");
  ASSERT_TRUE(store.IsDefined("clred"));
  EXPECT_EQ(*store.FindMacro("clred"), "");
  store.Check();
}

TEST(WordStoreTest, ReservedWordsAndMacrosDoNotSeeEachOther) {
  TWordStore store;
  store.AddWord("name", 7);
  EXPECT_FALSE(store.IsDefined("name"));  // a reserved word has no macro text
  store.DefineMacro("nam", "x");
  EXPECT_EQ(store.MatchWord("nam").Id, -1);  // a macro has no id
  EXPECT_EQ(store.MatchWord("name").Id, 7);
  store.AddWord("NAME", 9);  // re-adding replaces the id
  EXPECT_EQ(store.MatchWord("name").Id, 9);
  store.Check();
}

TEST(WordStoreTest, MatchWordTakesTheLongestWordThatEndsAtAnIdentifierBoundary) {
  TWordStore store;
  store.AddWord("=", 1);
  store.AddWord("or", 2);
  store.AddWord("%%handler", 3);
  store.AddWord("%%handlers", 4);
  store.AddWord("gutter", 5);
  store.AddWord("guttercolor", 6);
  store.AddWord("%%", 7);
  store.Check();

  struct Case {
    const char* text;
    int id;
    std::size_t length;
  };
  const std::vector<Case> cases = {
      {"==", 1, 1},                 // a symbol may be followed by anything
      {"or 1", 2, 2},
      {"OR(", 2, 2},
      {"order", -1, 0},             // "or" runs on into an identifier
      {"or_", -1, 0},
      {"or2", -1, 0},
      {"%%handlers x", 4, 10},      // the longest word
      {"%%HANDLER ", 3, 9},
      {"%%handlerz", 7, 2},         // only "%%" stands on its own: its last character is no letter
      {"%%handlers2", 7, 2},
      {"guttercolor=", 6, 11},
      {"guttercolo", -1, 0},        // "gutter" runs on, "guttercolor" is not reached
      {"gutter\xA0", 5, 6},         // a byte above 127 is no identifier character
      {"", -1, 0},
      {"x", -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const TWordMatch m = store.MatchWord(c.text);
    EXPECT_EQ(m.Id, c.id);
    EXPECT_EQ(m.Length, c.length);
  }
}

TEST(WordStoreTest, ManyWordsKeepTheTreeConsistent) {
  TWordStore store;
  std::vector<std::string> words;
  for (int i = 0; i < 500; ++i) {
    std::string w = "w" + std::to_string(i * 7919 % 1000);
    if (i % 3 == 0) w = "X" + w;
    words.push_back(w);
    store.AddWord(w, i);
  }
  store.Check();
  for (std::size_t i = 0; i < words.size(); ++i) {
    SCOPED_TRACE(words[i]);
    const TWordMatch m = store.MatchWord(words[i] + " ");
    EXPECT_EQ(m.Id, static_cast<int>(i));
    EXPECT_EQ(m.Length, words[i].size());
  }
}

}  // namespace
}  // namespace quintor
