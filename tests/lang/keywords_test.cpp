// Keyword tables: the longest valid match with states and terminators, each word's own case rule,
// backward lookups, Find, duplicates, Clear with the free notification, agreement with a brute-force
// model, and the syntax table's stream form, whole and damaged.
#include "lang/keywords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "lang/text_stream.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

namespace quintor {
namespace {

// ParseCharSpec reads the specifier from position 1 and is expected to return one past its last
// character, so a specifier that is read only in part fails the test.
std::unique_ptr<TSM_CharGroup> Group(std::string_view specifier) {
  auto g = std::make_unique<TSM_CharGroup>();
  EXPECT_EQ(ParseCharSpec(specifier, 1, *g), static_cast<int>(specifier.size()) + 1) << specifier;
  return g;
}

// A default-constructed group is empty, which the tables treat as no terminator condition; it is
// static so the reference stays valid for every Add.
const TSM_CharGroup& NoCondition() {
  static const TSM_CharGroup empty;
  return empty;
}

// What follows a whole word: anything but a letter, digit or underscore (the end of the text too).
const TSM_CharGroup& WordEnd() {
  // Parsed on first use and kept for the whole run, so every caller gets the same group object.
  static const std::unique_ptr<TSM_CharGroup> g = Group("[^_a-zA-Z0-9]");
  return *g;
}

struct TResult {
  // value comes from the matched entry's Value, or -1 when Match returns no entry.
  std::intptr_t value = -1;  // -1: no entry
  int length = 0;
  int start = 0;
  int position = 0;  // the stream's position afterwards
  friend bool operator==(const TResult&, const TResult&) = default;
  friend std::ostream& operator<<(std::ostream& os, const TResult& r) {
    return os << "{value " << r.value << ", length " << r.length << ", start " << r.start << ", position " << r.position << "}";
  }
};

// Runs one Match at position and records the entry's value, the length and start Match wrote, and
// where it left the stream.
TResult MatchAt(TKeywords& k, std::string_view text, int position, bool forward = true, bool caseSensitive = false) {
  TTextEdStream s(text);
  s.SetCharPosition(position);
  TResult r;
  // -7 is written first so that a Match that leaves length or start unset shows up in the
  // comparison.
  r.length = -7;
  r.start = -7;
  const TKeywordEntry* e = k.Match(s, caseSensitive, r.length, r.start, forward);
  r.value = e != nullptr ? e->Value : -1;
  r.position = s.CharPosition();
  return r;
}

struct TMatchCase {
  const char* text;
  int position;
  TResult expected;
};

// Compares each case's full result, so value, length, start and the stream's new position are all
// checked.
void ExpectMatches(TKeywords& k, const std::vector<TMatchCase>& cases, bool forward = true) {
  for (const TMatchCase& c : cases) {
    SCOPED_TRACE(std::string("'") + c.text + "' at " + std::to_string(c.position));
    EXPECT_EQ(MatchAt(k, c.text, c.position, forward), c.expected);
  }
}

// A state set holding only state 0, used as both the entries' states and the active set in most
// tests.
const TStateSet kState0 = TStateSet::Of({0});

// When no word fits, Match still reports length 1 and advances one character, except at the end of
// the text, where the position stays put.
TEST(KeywordsTest, LongestValidWordWinsAndTheTerminatorDecides) {
  TKeywords k;
  k.SetActiveStates(kState0);
  k.Add("in", false, 1, kState0, WordEnd());
  k.Add("int", false, 2, kState0, WordEnd());
  ExpectMatches(k, {
                       {"int x", 0, {2, 3, 0, 3}},
                       {"in x", 0, {1, 2, 0, 2}},
                       {"inx", 0, {-1, 1, 0, 1}},  // no word: one character on
                       {"integer", 0, {-1, 1, 0, 1}},
                       {"in_t", 0, {-1, 1, 0, 1}},
                       {"int", 0, {2, 3, 0, 3}},  // the end of the text reads as code 0, which ends a word
                       {"int(", 0, {2, 3, 0, 3}},
                       {"x int", 2, {2, 3, 2, 5}},
                       {"x", 0, {-1, 1, 0, 1}},
                       {"", 0, {-1, 1, 0, 0}},
                       {"in", 2, {-1, 1, 2, 2}},
                   });

  // An empty terminator imposes nothing, not even at the end; "[^]" is empty too.
  k.Add("i", false, 3, kState0, NoCondition());
  // "[^]" parses to an empty group, so "cd" matches before any character, as "i" does with
  // NoCondition.
  k.Add("cd", false, 4, kState0, *Group("[^]"));
  // A plain terminator group does not hold code 0, so such a word cannot end the text.
  k.Add("ab", false, 5, kState0, *Group("\\s"));
  ExpectMatches(k, {
                       {"inx", 0, {3, 1, 0, 1}},
                       {"i", 0, {3, 1, 0, 1}},
                       {"int x", 0, {2, 3, 0, 3}},
                       {"cdx", 0, {4, 2, 0, 2}},
                       {"cd", 0, {4, 2, 0, 2}},
                       {"ab c", 0, {5, 2, 0, 2}},
                       {"abc", 0, {-1, 1, 0, 1}},
                       {"ab", 0, {-1, 1, 0, 1}},
                   });
  k.Check();
}

// An entry is seen only when its states intersect the active set; the longest seen entry wins, and
// among equally long ones the first added.
TEST(KeywordsTest, ActiveStatesSelectTheEntries) {
  TKeywords k;
  k.Add("for", false, 1, TStateSet::Of({2}), NoCondition());
  k.Add("do", false, 10, TStateSet::Of({1}), NoCondition());
  k.Add("do", false, 11, TStateSet::Of({3}), NoCondition());
  k.Add("end", false, 20, kState0, NoCondition());
  k.Add("endif", false, 21, TStateSet::Of({5}), NoCondition());
  // Check is expected to pass with two entries for "do" in disjoint states.
  k.Check();

  struct Case {
    TStateSet active;
    const char* text;
    std::intptr_t value;
    int length;
  };
  const std::vector<Case> cases = {
      {kState0, "for", -1, 1},  // invisible outside its state
      {TStateSet::Of({2}), "for", 1, 3},
      {TStateSet::Of({0, 2}), "for", 1, 3},
      {TStateSet::Of({1}), "do", 10, 2},
      {TStateSet::Of({3}), "do", 11, 2},
      {TStateSet::Of({1, 3}), "do", 10, 2},  // both valid: the first added
      {kState0, "endif", 20, 3},
      {TStateSet::Of({5}), "endif", 21, 5},
      {TStateSet::Of({0, 5}), "endif", 21, 5},
      {TStateSet::Of({5}), "end", -1, 1},
      {TStateSet{}, "end", -1, 1},
      {TStateSet::Of({255}), "do", -1, 1},
  };
  for (const Case& c : cases) {
    // Lowest names the active set by its smallest state in the trace.
    SCOPED_TRACE(std::string(c.text) + " in state " + std::to_string(c.active.Lowest()));
    k.SetActiveStates(c.active);
    const TResult r = MatchAt(k, c.text, 0);
    EXPECT_EQ(r.value, c.value);
    EXPECT_EQ(r.length, c.length);
    EXPECT_EQ(r.position, c.length);
  }
}

// "SELECT" added insensitively is stored as "select", the same spelling as "Select"; states {0, 1}
// and {1, 4} share state 1, so the add raises.
TEST(KeywordsTest, DuplicatesRaiseAndLeaveTheTableAsItWas) {
  TKeywords k;
  k.Add("Select", false, 1, TStateSet::Of({0, 1}), NoCondition());
  const int groups = k.Groups().Count();
  try {
    k.Add("SELECT", false, 2, TStateSet::Of({1, 4}), WordEnd());
    ADD_FAILURE() << "no error";
  } catch (const EKeywords& e) {
    // The message shows the stored, lower-cased spelling, not the one passed in.
    EXPECT_STREQ(e.what(), "Duplicate keyword - 'select'");
  }
  k.Check();  // the state unions were not widened by the rejected word
  EXPECT_EQ(k.Groups().Count(), groups);
  // State 4 belongs only to the rejected entry, so nothing matches there.
  k.SetActiveStates(TStateSet::Of({4}));
  EXPECT_EQ(MatchAt(k, "select", 0).value, -1);
  k.SetActiveStates(TStateSet::Of({1}));
  EXPECT_EQ(MatchAt(k, "select", 0).value, 1);

  // Disjoint states keep both.
  k.Add("SELECT", false, 3, TStateSet::Of({4}), NoCondition());
  k.SetActiveStates(TStateSet::Of({4}));
  EXPECT_EQ(MatchAt(k, "Select", 0).value, 3);

  // Sensitive words collide only with the same spelling.
  k.Add("Go", true, 5, kState0, NoCondition());
  // The same sensitive spelling in the same states raises; the next add shows that a partial
  // overlap, state 0 of {0, 9}, raises too.
  EXPECT_THROW(k.Add("Go", true, 6, kState0, NoCondition()), ECodeMemo);
  try {
    k.Add("Go", true, 6, TStateSet::Of({0, 9}), NoCondition());
    ADD_FAILURE() << "no error";
  } catch (const EKeywords& e) {
    EXPECT_STREQ(e.what(), "Duplicate keyword - 'Go'");
  }
  // A different exact spelling of a sensitive word is a different stored word, so "GO" does not
  // clash with "Go".
  k.Add("GO", true, 7, kState0, NoCondition());
  // An insensitive "go" and a sensitive "go" are the same stored spelling.
  k.Add("go", true, 8, kState0, NoCondition());
  // An insensitive "GO" is stored as "go", which the sensitive "go" already holds in state 0.
  EXPECT_THROW(k.Add("GO", false, 9, kState0, NoCondition()), EKeywords);
  k.Check();
}

// Insensitive words match any letter case and sensitive ones only their exact spelling, whichever
// flag the table or the Match call carries.
TEST(KeywordsTest, EachWordKeepsTheCaseRuleItWasAddedWith) {
  TKeywords k;
  k.SetActiveStates(kState0);
  k.Add("begin", false, 1, kState0, NoCondition());
  k.Add("End", true, 2, kState0, NoCondition());  // a later sensitive word must not change "begin"
  k.Add("SELECT", true, 3, kState0, NoCondition());
  k.Add("select", false, 4, kState0, NoCondition());
  k.Add("ab", false, 5, kState0, NoCondition());
  k.Add("while", true, 8, kState0, NoCondition());  // folding the text must not reach it
  k.Add("ABC", true, 6, kState0, NoCondition());
  // CaseSensitive reports the flag of the latest Add, true after the sensitive "ABC".
  EXPECT_TRUE(k.CaseSensitive());  // the flag of the last Add
  k.Check();

  // "ABc" finds no sensitive "ABC", so it falls back to the insensitive "ab" with length 2;
  // "xBEGIN" at 1 matches from start 1 to position 6.
  const std::vector<TMatchCase> cases = {
      {"BEGIN", 0, {1, 5, 0, 5}}, {"Begin", 0, {1, 5, 0, 5}}, {"begin", 0, {1, 5, 0, 5}},
      {"End", 0, {2, 3, 0, 3}},   {"END", 0, {-1, 1, 0, 1}},  {"end", 0, {-1, 1, 0, 1}},
      {"SELECT", 0, {3, 6, 0, 6}},  // the exact sensitive spelling wins at equal length
      {"Select", 0, {4, 6, 0, 6}}, {"select", 0, {4, 6, 0, 6}},
      {"ABC", 0, {6, 3, 0, 3}},   {"ABc", 0, {5, 2, 0, 2}},   {"abc", 0, {5, 2, 0, 2}},
      {"Ab", 0, {5, 2, 0, 2}},    {"xBEGIN", 1, {1, 5, 1, 6}},
      {"while", 0, {8, 5, 0, 5}}, {"While", 0, {-1, 1, 0, 1}}, {"WHILE", 0, {-1, 1, 0, 1}},
  };
  // The argument does not override the words' own rules.
  for (bool argument : {false, true}) {
    SCOPED_TRACE(argument);
    for (const TMatchCase& c : cases) {
      SCOPED_TRACE(c.text);
      EXPECT_EQ(MatchAt(k, c.text, c.position, true, argument), c.expected);
    }
  }
  // An insensitive Add turns the table's flag to false, yet "End" keeps its own sensitive rule.
  k.Add("more", false, 7, kState0, NoCondition());
  EXPECT_FALSE(k.CaseSensitive());
  EXPECT_EQ(MatchAt(k, "END", 0).value, -1);
  EXPECT_EQ(MatchAt(k, "End", 0).value, 2);

  // Only ASCII letters fold.
  TKeywords bytes;
  bytes.SetActiveStates(kState0);
  bytes.Add("\xC4x-1", false, 1, kState0, NoCondition());
  EXPECT_EQ(MatchAt(bytes, "\xC4X-1", 0).value, 1);
  EXPECT_EQ(MatchAt(bytes, "\xE4x-1", 0).value, -1);
}

// Matching backward reads characters leftward from the stream, so the stored reversed spelling is
// compared, the terminator is the character before the word, and the stream ends at start minus
// length.
TEST(KeywordsTest, BackwardMatchReadsTheWordEndingAtTheStream) {
  // Words are stored reversed by the tables that look backwards from the caret.
  TKeywords k;
  k.SetActiveStates(kState0);
  k.Add("fi", false, 1, kState0, WordEnd());        // "if"
  k.Add("esle", false, 2, kState0, NoCondition());  // "else"
  k.Add("fiesle", false, 3, kState0, NoCondition());  // "elseif"
  k.Add("DnE", true, 4, kState0, NoCondition());    // "EnD", exact spelling only
  ExpectMatches(k,
                {
                    {"x if", 4, {1, 2, 4, 2}},  // the stream ends on the word's first character
                    {"if", 2, {1, 2, 2, 0}},    // the start of the text reads as code 0, which ends a word
                    {"lif", 3, {-1, 1, 3, 2}},  // "l" before "if" breaks the terminator: one character back
                    {"ELSE", 4, {2, 4, 4, 0}},
                    {"xelse", 5, {2, 4, 5, 1}},
                    {"elseif", 6, {3, 6, 6, 0}},  // the longest
                    {"else if", 4, {2, 4, 4, 0}},
                    {"EnD", 3, {4, 3, 3, 0}},
                    {"END", 3, {-1, 1, 3, 2}},
                    {"ab", 1, {-1, 1, 1, 0}},
                    {"xyz", 0, {-1, 1, 0, 0}},  // nothing before the start
                    {"", 0, {-1, 1, 0, 0}},
                },
                false);
  // No entry is in state 7, so even an exact word finds nothing.
  k.SetActiveStates(TStateSet::Of({7}));
  EXPECT_EQ(MatchAt(k, "else", 4, false).value, -1);
}

// Find takes a whole word and returns its node only when that node holds entries, matched by each
// entry's case rule.
TEST(KeywordsTest, FindLooksUpWholeWordsByTheirCaseRule) {
  TKeywords k;
  k.Add("begin", false, 1, kState0, NoCondition());
  k.Add("beginning", false, 2, kState0, NoCondition());
  k.Add("End", true, 3, kState0, NoCondition());
  struct Case {
    const char* word;
    std::intptr_t value;  // of the node's first entry; -1 for none
  };
  // "beg" is only a prefix of stored words and "beginx" runs past them, so both give null, like
  // the empty word.
  const std::vector<Case> cases = {
      {"begin", 1}, {"BEGIN", 1}, {"BeginNing", 2}, {"beg", -1}, {"beginx", -1}, {"", -1},
      {"End", 3},   {"end", -1},  {"END", -1},      {"E", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    const TKeywords::TNode* node = k.Find(c.word);
    if (c.value < 0) {
      EXPECT_EQ(node, nullptr);
    } else {
      ASSERT_NE(node, nullptr);
      EXPECT_EQ(node->Entries.front().Value, c.value);
    }
  }
}

// Terminator groups are kept once each: index 0 is the empty group present from the start, and an
// equal group parsed again reuses the id of the first.
TEST(KeywordsTest, TerminatorGroupsAreStoredOnceInTheTablesManager) {
  TKeywords k;
  ASSERT_EQ(k.Groups().Count(), 1);
  EXPECT_TRUE(k.Groups().Get(0).IsEmpty());
  k.Add("a", false, 1, kState0, NoCondition());
  k.Add("b", false, 2, kState0, WordEnd());
  k.Add("c", false, 3, kState0, *Group("[^_a-zA-Z0-9]"));
  EXPECT_EQ(k.Find("a")->Entries.front().TerminatorId, 0);
  EXPECT_EQ(k.Find("b")->Entries.front().TerminatorId, 1);
  EXPECT_EQ(k.Find("c")->Entries.front().TerminatorId, 1);
  EXPECT_EQ(k.Groups().Count(), 2);
}

// Clear passes each entry's value to OnFreeValue once and empties the table; destroying a table
// calls no handler.
TEST(KeywordsTest, ClearFreesEachValueOnceAndDestructionLeavesValuesToTheirOwner) {
  std::vector<std::intptr_t> freed;
  TKeywords k;
  k.SetActiveStates(kState0);
  k.OnFreeValue = [&freed](std::intptr_t v) { freed.push_back(v); };
  // Even i gives a sensitive word, so the five words mix both case rules.
  for (int i = 0; i < 5; ++i) k.Add(std::string("w") + std::to_string(i), i % 2 == 0, 100 + i, kState0, WordEnd());
  k.Add("w1", false, 200, TStateSet::Of({3}), NoCondition());
  // The rejected "w0" never enters the table, so 300 must not appear among the freed values.
  EXPECT_THROW(k.Add("w0", false, 300, kState0, NoCondition()), EKeywords);
  k.Clear();
  std::sort(freed.begin(), freed.end());
  EXPECT_EQ(freed, (std::vector<std::intptr_t>{100, 101, 102, 103, 104, 200}));
  // After Clear the tree is empty, only the empty group is left, and CaseSensitive is false again.
  EXPECT_TRUE(k.Nodes().empty());
  EXPECT_EQ(k.Groups().Count(), 1);
  EXPECT_FALSE(k.CaseSensitive());
  EXPECT_EQ(k.ActiveStates(), kState0);
  EXPECT_EQ(MatchAt(k, "w1", 0).value, -1);
  k.Check();
  k.Add("w1", false, 7, kState0, NoCondition());  // no duplicate left behind
  EXPECT_EQ(MatchAt(k, "W1", 0).value, 7);
  k.Check();

  // A handler that raises still finds the table emptied.
  k.OnFreeValue = [](std::intptr_t) { throw std::runtime_error("free failed"); };
  EXPECT_THROW(k.Clear(), std::runtime_error);
  EXPECT_TRUE(k.Nodes().empty());
  k.Check();

  int calls = 0;
  {
    TKeywords owned;
    owned.OnFreeValue = [&calls](std::intptr_t) { ++calls; };
    owned.Add("x", false, 1, kState0, NoCondition());
  }
  // owned went out of scope holding "x", and the handler was never called.
  EXPECT_EQ(calls, 0);
}

// ---------------------------------------------------------------------------------------------------
// Agreement with a model that knows nothing of trees: for each length, longest first, the entries of
// the text's exact spelling in the order added, then the insensitive entries of its lower-cased one.

struct TModelWord {
  // Insensitive words are stored lower-cased, so a lookup compares stored spellings directly.
  std::string stored;  // lower-cased when insensitive
  bool caseSensitive;
  TStateSet states;
  const TSM_CharGroup* terminator;
  std::intptr_t value;
};

// Lowers only A to Z by adding 32, matching the ASCII-only folding of the tables.
std::string Lower(std::string s) {
  for (char& c : s) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
  return s;
}

// Gives the first word in add order whose stored spelling equals the text exactly, then, if the
// text has upper-case letters, the first insensitive word equal to its lowered form. A word counts
// only when its states meet the active set and its terminator is empty or holds next.
const TModelWord* ModelPick(const std::vector<TModelWord>& model, const std::string& spelling, std::uint8_t next,
                            const TStateSet& active) {
  const auto valid = [&](const TModelWord& w) {
    return w.states.Intersects(active) && (w.terminator->IsEmpty() || w.terminator->Contains(next));
  };
  for (const TModelWord& w : model) {
    if (w.stored == spelling && valid(w)) return &w;
  }
  const std::string low = Lower(spelling);
  if (low != spelling) {
    for (const TModelWord& w : model) {
      if (!w.caseSensitive && w.stored == low && valid(w)) return &w;
    }
  }
  return nullptr;
}

// Tries every length from the whole room down to 1. Backward, the text is reversed to compare with
// reversed stored words, and next is the character before the word, or 0 at the start. When
// nothing fits it reports length 1 and one step, kept inside the text.
TResult ModelMatch(const std::vector<TModelWord>& model, const std::string& text, int position, bool forward,
                   const TStateSet& active) {
  const int size = static_cast<int>(text.size());
  const int room = forward ? size - position : position;
  for (int length = room; length >= 1; --length) {
    std::string spelling;
    std::uint8_t next = 0;
    if (forward) {
      spelling = text.substr(static_cast<std::size_t>(position), static_cast<std::size_t>(length));
      if (position + length < size) next = static_cast<std::uint8_t>(text[static_cast<std::size_t>(position + length)]);
    } else {
      spelling = text.substr(static_cast<std::size_t>(position - length), static_cast<std::size_t>(length));
      std::reverse(spelling.begin(), spelling.end());
      if (position - length > 0) next = static_cast<std::uint8_t>(text[static_cast<std::size_t>(position - length - 1)]);
    }
    if (const TModelWord* w = ModelPick(model, spelling, next, active))
      return {w->value, length, position, forward ? position + length : position - length};
  }
  const int after = forward ? std::min(position + 1, size) : std::max(position - 1, 0);
  return {-1, 1, position, after};
}

// The fixed seed makes every run use the same words and texts, so a failure can be replayed.
TEST(KeywordsTest, MatchesAgreeWithABruteForceModel) {
  std::mt19937 random(20240611);
  // Mixed letter case, an underscore and a space exercise the case rules and every terminator in
  // the list below.
  const std::string alphabet = "aAbB_ ";
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const auto randomText = [&](int maxLength) {
    std::string s(static_cast<std::size_t>(pick(maxLength + 1)), ' ');
    for (char& c : s) c = alphabet[static_cast<std::size_t>(pick(static_cast<int>(alphabet.size())))];
    return s;
  };
  // Any subset of states 0 to 2, the empty one included.
  const auto randomStates = [&] {
    TStateSet s;
    for (int st = 0; st < 3; ++st) {
      if (pick(2) == 0) s.Include(st);
    }
    return s;
  };
  // An empty group, two groups read from specifiers, "[^]", which parses to empty as well, and a
  // group of two characters.
  const std::vector<std::unique_ptr<TSM_CharGroup>> terminators = [] {
    std::vector<std::unique_ptr<TSM_CharGroup>> t;
    t.push_back(std::make_unique<TSM_CharGroup>());
    t.push_back(Group("[^a-zA-Z_]"));
    t.push_back(Group("\\s"));
    t.push_back(Group("[^]"));
    t.push_back(Group("[a_]"));
    return t;
  }();

  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    TKeywords k;
    std::vector<TModelWord> model;
    int duplicates = 0;
    for (int i = 0; i < 120; ++i) {
      std::string word = randomText(4);
      // An empty word is skipped; randomText can return one.
      if (word.empty()) continue;
      const bool sensitive = pick(2) == 0;
      const TModelWord w{sensitive ? word : Lower(word), sensitive, randomStates(),
                         terminators[static_cast<std::size_t>(pick(static_cast<int>(terminators.size())))].get(), i};
      // The model's rule for a duplicate: the same stored spelling with overlapping states. The
      // table must raise exactly when this holds.
      const bool clash = std::any_of(model.begin(), model.end(), [&](const TModelWord& m) {
        return m.stored == w.stored && m.states.Intersects(w.states);
      });
      try {
        k.Add(word, sensitive, i, w.states, *w.terminator);
        ASSERT_FALSE(clash) << "'" << word << "' was taken";
        model.push_back(w);
      } catch (const EKeywords&) {
        ASSERT_TRUE(clash) << "'" << word << "' raised";
        ++duplicates;
      }
    }
    ASSERT_NO_THROW(k.Check());
    // Ensures the random words really hit the duplicate path at least once in each round.
    EXPECT_GT(duplicates, 0);

    for (int t = 0; t < 60; ++t) {
      const std::string text = randomText(9);
      const TStateSet active = randomStates();
      k.SetActiveStates(active);
      // Every position, the end of the text included, in both directions.
      for (int p = 0; p <= static_cast<int>(text.size()); ++p) {
        for (bool forward : {true, false}) {
          ASSERT_EQ(MatchAt(k, text, p, forward), ModelMatch(model, text, p, forward, active))
              << "'" << text << "' at " << p << (forward ? " forward" : " backward");
        }
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------------
// TSyntaxKeywords

std::string Le32(std::uint32_t v) {
  // Writes v as four little-endian bytes, the integer form of the stream.
  return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF), static_cast<char>((v >> 16) & 0xFF),
                     static_cast<char>(v >> 24)};
}

// 32 bytes, bit c of byte c / 8.
std::string SetBytes(const std::vector<int>& members) {
  // Sets bit c % 8 of byte c / 8 for each member, giving the 32-byte form of a set of byte values.
  std::string bytes(32, '\0');
  for (int c : members) bytes[static_cast<std::size_t>(c / 8)] = static_cast<char>(bytes[static_cast<std::size_t>(c / 8)] | (1 << (c % 8)));
  return bytes;
}

// Saves object into a memory stream and returns everything written.
std::string Bytes(const TSM_Base& object) {
  TMemoryStream s;
  object.SaveToStream(s);
  return std::string(static_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.GetSize()));
}

// Loads object from a read-only stream over bytes; loading stops wherever the object's reader
// stops.
void LoadBytes(TSM_Base& object, const std::string& bytes) {
  TReadOnlyMemoryStream s(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  object.LoadFromStream(s);
}

// good_ is written out by hand as the expected stream of table_. It holds the case flag, 0 after
// an insensitive last Add, the word count and one record per word: a length byte and the spelling,
// the terminator as a 32-byte set, a 4-byte count and a flag byte, the 32-byte state set and the
// value. A zero byte ends it.
class SyntaxKeywordsStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The terminator [^a-z] appears in good_ as the set of the letters with flag byte 1; the empty
    // terminator of "then" has an empty set and flag byte 0.
    table_.Add("If", false, 7, kState0, *Group("[^a-z]"));
    table_.Add("then", false, 8, TStateSet::Of({0, 9}), NoCondition());
    std::vector<int> letters;
    for (int c = 'a'; c <= 'z'; ++c) letters.push_back(c);
    good_ = Le32(0) + Le32(2) +                                                              //
            "\x02" "If" + SetBytes(letters) + Le32(0) + "\x01" + SetBytes({0}) + Le32(7) +      //
            "\x04" "then" + SetBytes({}) + Le32(0) + std::string(1, '\0') + SetBytes({0, 9}) + Le32(8) +  //
            std::string(1, '\0');
  }

  // A table whose load failed must be empty and whole.
  static void ExpectCleared(const TSyntaxKeywords& k) {
    EXPECT_TRUE(k.Words().empty());
    EXPECT_TRUE(k.Nodes().empty());
    EXPECT_EQ(k.Groups().Count(), 1);
    EXPECT_NO_THROW(k.Check());
  }

  TSyntaxKeywords table_;
  std::string good_;
};

TEST_F(SyntaxKeywordsStreamTest, StreamFormByteForByteAndBack) {
  EXPECT_EQ(Bytes(table_), good_);
  ASSERT_EQ(table_.Words().size(), 2u);
  // Words keeps the spelling given, while matching uses the lower-cased form of this insensitive
  // word.
  EXPECT_EQ(table_.Words()[0].Word, "If");  // the spelling given, though matched in lower case

  TSyntaxKeywords back;
  // A word present before the load must be gone after it.
  back.Add("stale", false, 1, kState0, NoCondition());
  LoadBytes(back, good_);
  back.Check();
  EXPECT_EQ(Bytes(back), good_);
  back.SetActiveStates(TStateSet::Of({9}));
  EXPECT_EQ(MatchAt(back, "THEN", 0).value, 8);
  EXPECT_EQ(MatchAt(back, "stale", 0).value, -1);
  back.SetActiveStates(kState0);
  // '(' is outside a-z and passes the terminator; the 's' of "ifs" is inside it and fails.
  EXPECT_EQ(MatchAt(back, "if(", 0).value, 7);
  EXPECT_EQ(MatchAt(back, "ifs", 0).value, -1);

  // Clone must give a TSyntaxKeywords that saves the same bytes.
  const auto copy = table_.Clone();
  ASSERT_NE(dynamic_cast<TSyntaxKeywords*>(copy.get()), nullptr);
  EXPECT_EQ(Bytes(*copy), good_);

  // Empty tables: count 0 and the end marker; a count below 0 reads the same way.
  TSyntaxKeywords empty;
  EXPECT_EQ(Bytes(empty), Le32(0) + Le32(0) + std::string(1, '\0'));
  // 0xFFFFFFFD read as a signed count is negative and reads as no words; the flag 1 still sets
  // CaseSensitive.
  LoadBytes(back, Le32(1) + Le32(0xFFFFFFFD) + std::string(1, '\0'));
  EXPECT_TRUE(back.Words().empty());
  EXPECT_TRUE(back.CaseSensitive());
}

TEST_F(SyntaxKeywordsStreamTest, MixedCaseRulesSurviveTheStream) {
  TSyntaxKeywords mixed;
  mixed.Add("begin", false, 1, kState0, NoCondition());
  mixed.Add("End", true, 2, kState0, NoCondition());
  const std::string bytes = Bytes(mixed);
  // The table's flag is the last Add's; the word with the other rule carries 0x100 in its value.
  EXPECT_EQ(bytes.substr(0, 4), Le32(1));
  // Offset 8 skips the flag and count, 1 + 5 the length byte and "begin", 37 the terminator and 32
  // the states, reaching the first value: 1 with 0x100 added because "begin" is insensitive while
  // the table flag is sensitive.
  EXPECT_EQ(bytes.substr(8 + 1 + 5 + 37 + 32, 4), Le32(0x101));

  TSyntaxKeywords back;
  LoadBytes(back, bytes);
  back.Check();
  EXPECT_TRUE(back.CaseSensitive());
  back.SetActiveStates(kState0);
  EXPECT_EQ(MatchAt(back, "BEGIN", 0).value, 1);
  EXPECT_EQ(MatchAt(back, "End", 0).value, 2);
  EXPECT_EQ(MatchAt(back, "END", 0).value, -1);
  EXPECT_EQ(Bytes(back), bytes);
}

// Every prefix shorter than good_, the empty one included, must fail with EReadError and leave the
// table cleared, so the stale word is dropped too.
TEST_F(SyntaxKeywordsStreamTest, EveryTruncationRaisesAndLeavesAClearedTable) {
  for (std::size_t n = 0; n < good_.size(); ++n) {
    SCOPED_TRACE(n);
    TSyntaxKeywords k;
    k.Add("stale", false, 1, kState0, NoCondition());
    EXPECT_THROW(LoadBytes(k, good_.substr(0, n)), EReadError);
    ExpectCleared(k);
  }
}

TEST_F(SyntaxKeywordsStreamTest, DamagedStreamsRaiseAndLeaveAClearedTable) {
  // 8 + 3 + 37 + 32 is the offset of the first record's value; 8 + 3 + 32 is the offset of the
  // 4-byte count after the first terminator's set; firstRecord is the whole 76-byte record of
  // "If".
  const std::size_t firstValue = 8 + 3 + 37 + 32;
  const std::size_t firstGroupRanges = 8 + 3 + 32;
  const std::string firstRecord = good_.substr(8, 3 + 37 + 32 + 4);
  const auto with = [&](std::size_t at, const std::string& bytes) {
    std::string s = good_;
    s.replace(at, bytes.size(), bytes);
    return s;
  };
  struct Case {
    const char* what;
    std::string bytes;
    bool readError;  // else a duplicate keyword
  };
  // Every case but the last must fail in reading; two copies of the same record read fine but fail
  // as a duplicate when the second is added.
  const std::vector<Case> cases = {
      {"count beyond the stream", with(4, Le32(0x7FFFFFFF)), true},
      {"count one short of the records", with(4, Le32(1)), true},
      {"count one more than the records", with(4, Le32(3)) + std::string(80, '\0'), true},
      {"value above 255", with(firstValue, Le32(0x200)), true},
      {"negative value", with(firstValue, Le32(0xFFFFFFFF)), true},
      {"terminator with ranges", with(firstGroupRanges, Le32(1)), true},
      {"count 0 without the end marker", Le32(0) + Le32(0) + "\x05", true},
      {"no end marker after the records", good_.substr(0, good_.size() - 1) + "\x03" "abc", true},
      {"the same word twice", Le32(0) + Le32(2) + firstRecord + firstRecord + std::string(1, '\0'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TSyntaxKeywords k;
    k.Add("stale", false, 1, kState0, NoCondition());
    if (c.readError) {
      EXPECT_THROW(LoadBytes(k, c.bytes), EReadError);
    } else {
      EXPECT_THROW(LoadBytes(k, c.bytes), EKeywords);
    }
    ExpectCleared(k);
  }
}

// A word's length is stored in one byte, so 255 characters round-trip, while 256 makes
// SaveToStream raise before anything is written.
TEST(SyntaxKeywordsTest, WordsTooLongForTheLengthByteAreRefusedWhenSaving) {
  TSyntaxKeywords k;
  const std::string longest(255, 'w');
  k.Add(longest, false, 1, kState0, NoCondition());
  TSyntaxKeywords back;
  LoadBytes(back, Bytes(k));
  EXPECT_EQ(back.Words().at(0).Word, longest);

  k.Add(std::string(256, 'x'), false, 2, kState0, NoCondition());
  TMemoryStream out;
  EXPECT_THROW(k.SaveToStream(out), EWriteError);
  EXPECT_EQ(out.GetSize(), 0);  // nothing half-written
}

// Words must list exactly the accepted adds, in order, and agree with the tree.
TEST(SyntaxKeywordsTest, TheListAgreesWithTheTreeAfterEveryKindOfAdd) {
  TSyntaxKeywords k;
  k.Add("Alpha", false, 1, kState0, WordEnd());
  // A duplicate, a value above 255 and a negative value all raise, and none of them is put in
  // Words.
  EXPECT_THROW(k.Add("ALPHA", false, 2, kState0, NoCondition()), EKeywords);  // not listed
  EXPECT_THROW(k.Add("beta", false, 256, kState0, NoCondition()), EKeywords);  // no token value
  EXPECT_THROW(k.Add("beta", false, -1, kState0, NoCondition()), EKeywords);
  k.Add("", false, 3, kState0, NoCondition());  // ignored, and never written as a false end marker
  // The sensitive "ALPHA" is a different stored spelling from "alpha" and lives in state 1, so it
  // is accepted and becomes the second listed word.
  k.Add("ALPHA", true, 4, TStateSet::Of({1}), NoCondition());
  k.Add("beta", false, 255, kState0, NoCondition());
  ASSERT_EQ(k.Words().size(), 3u);
  EXPECT_EQ(k.Words()[1].Word, "ALPHA");
  EXPECT_TRUE(k.Words()[1].Style->CaseSensitive);
  EXPECT_EQ(k.Words()[2].Style->Value, 255);
  k.Check();

  // A table with mixed rules, the largest value and a state other than 0 must survive a save and
  // load byte for byte.
  TSyntaxKeywords back;
  LoadBytes(back, Bytes(k));
  back.Check();
  EXPECT_EQ(Bytes(back), Bytes(k));

  // Clear empties Words as well as the tree.
  k.Clear();
  EXPECT_TRUE(k.Words().empty());
  k.Check();
}

}  // namespace
}  // namespace quintor
