/*
 * Tests the line-list base TStrings and the concrete TStringList, which can be kept sorted. The
 * tests cover splitting text at every kind of line break and joining it with CR LF, and nested
 * update blocks that reach SetUpdateState only at the outermost level. They also cover change
 * notices through OnChange, index errors, sorted insertion under each duplicate rule and case
 * setting, and loading and saving through streams and files. RecordingStrings supplies only the
 * abstract operations, so the base class's Put, Add, IndexOf, Text, SetText and Assign are
 * exercised through those alone.
 */
#include "platform/strings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/exceptions.h"
#include "platform/stream.h"

namespace quintor {
namespace {

// Reads through Count and Get only, so it works for any TStrings.
std::vector<std::string> Lines(const TStrings& s) {
  std::vector<std::string> out;
  for (int i = 0; i < s.Count(); ++i) out.push_back(s.Get(i));
  return out;
}

// Uses Add, so on a sorted list the lines end up in sorted order rather than in the order given.
void Fill(TStringList& list, std::initializer_list<const char*> lines) {
  for (const char* line : lines) list.Add(line);
}

// A TStrings that implements only the abstract operations, as the editor's line view does, and records
// the update-state calls; it shows that the base class's own operations work through those alone.
class RecordingStrings : public TStrings {
 public:
  [[nodiscard]] int Count() const override { return static_cast<int>(lines.size()); }
  [[nodiscard]] std::string Get(int index) const override {
    // at() makes a bad index throw std::out_of_range instead of reading past the vector.
    return lines.at(static_cast<std::size_t>(index));
  }
  void Insert(int index, const std::string& text) override { lines.insert(lines.begin() + index, text); }
  void Delete(int index) override { lines.erase(lines.begin() + index); }
  void Clear() override { lines.clear(); }

  std::vector<std::string> lines;
  // One entry per SetUpdateState call: true when a block is entered and false when it is left.
  std::vector<bool> states;

 protected:
  void SetUpdateState(bool updating) override { states.push_back(updating); }
};

// ---- text

TEST(Strings, SetTextSplitsAtEveryKindOfLineBreak) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  };
  // A break at the end of the text ends the last line without starting a new one, so \r\n is one
  // empty line, and in a\r\r\n the lone CR ends a while the CR LF ends an empty line.
  const std::vector<Case> cases = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\rc\r\nd", {"a", "b", "c", "d"}},
      {"a\n\rb", {"a", "", "b"}},  // LF CR is two breaks, CR LF only one
      {"\r\n", {""}},
      {"a\r\n\r\n", {"a", ""}},
      {"a\r\r\n", {"a", ""}},
  };
  for (const Case& c : cases) {
    TStringList list;
    list.SetText(c.text);
    EXPECT_EQ(Lines(list), c.lines) << "text " << testing::PrintToString(std::string(c.text));
  }
}

TEST(Strings, TextEndsEveryLineWithCrLfAndRoundTrips) {
  TStringList list;
  Fill(list, {"one", "", "three", ""});
  // Every line, the last included, gets \r\n, and since a final break starts no new line, SetText
  // of this text gives back the same four lines.
  EXPECT_EQ(list.Text(), "one\r\n\r\nthree\r\n\r\n");
  TStringList back;
  back.SetText(list.Text());
  EXPECT_EQ(Lines(back), Lines(list));
  EXPECT_EQ(TStringList().Text(), "");
}

TEST(Strings, BaseOperationsWorkThroughTheAbstractOnes) {
  RecordingStrings s;
  s.SetText("x\ny\nz");
  EXPECT_EQ(s.lines, (std::vector<std::string>{"x", "y", "z"}));
  s.Put(1, "Y");
  EXPECT_EQ(s.lines, (std::vector<std::string>{"x", "Y", "z"}));
  // On an unsorted list Add appends and returns the new index, which is the old count, 3.
  EXPECT_EQ(s.Add("w"), 3);
  EXPECT_EQ(s.IndexOf("y"), 1);  // case-insensitive by default
  EXPECT_EQ(s.IndexOf("q"), -1);
  EXPECT_EQ(s.Text(), "x\r\nY\r\nz\r\nw\r\n");
}

// ---- update blocks

TEST(Strings, OnlyTheOutermostUpdateBlockReachesSetUpdateState) {
  RecordingStrings s;
  // The update depth counts nested blocks; SetUpdateState(true) runs on the step from 0 to 1 and
  // false on the step back to 0.
  s.BeginUpdate();
  s.BeginUpdate();
  s.EndUpdate();
  EXPECT_EQ(s.states, std::vector<bool>{true});
  s.EndUpdate();
  EXPECT_EQ(s.states, (std::vector<bool>{true, false}));
  s.EndUpdate();  // unbalanced: ignored, the next pair still works
  s.BeginUpdate();
  s.EndUpdate();
  EXPECT_EQ(s.states, (std::vector<bool>{true, false, true, false}));
}

TEST(Strings, SetTextAndAssignAreOneUpdateBlock) {
  RecordingStrings s;
  // SetText does its clearing and inserting inside one block, so SetUpdateState sees one true and
  // one false however many lines are set.
  s.SetText("a\nb\nc");
  EXPECT_EQ(s.states, (std::vector<bool>{true, false}));
  TStringList source;
  Fill(source, {"p", "q"});
  s.states.clear();
  // Assign replaces the lines of s with those of source inside one block.
  s.Assign(source);
  EXPECT_EQ(s.lines, (std::vector<std::string>{"p", "q"}));
  EXPECT_EQ(s.states, (std::vector<bool>{true, false}));
}

TEST(StringList, OnChangeFiresPerChangeOrOncePerUpdateBlock) {
  TStringList list;
  int changes = 0;
  // The handler receives the list that changed, so one handler can serve several lists.
  list.OnChange = [&](TStringList& sender) {
    EXPECT_EQ(&sender, &list);
    ++changes;
  };
  list.Add("a");
  list.Insert(0, "b");
  list.Put(0, "c");
  list.Delete(0);
  // Outside a block, each of the four changes fires once.
  EXPECT_EQ(changes, 4);
  list.SetText("x\ny\nz");
  // SetText sets three lines but fires once, when its update block ends.
  EXPECT_EQ(changes, 5);
  list.BeginUpdate();
  list.EndUpdate();
  EXPECT_EQ(changes, 5);  // nothing changed inside
  // An out-of-range Delete throws before changing anything, so no notice fires.
  EXPECT_THROW(list.Delete(7), EStringListError);
  EXPECT_EQ(changes, 5);
}

// ---- indexes

TEST(StringList, IndexErrorsNameTheIndex) {
  TStringList list;
  Fill(list, {"a", "b"});
  struct Case {
    const char* what;
    void (*op)(TStringList&);
    const char* message;
  };
  // Each message carries the bad index in parentheses, negative ones included.
  const Case cases[] = {
      {"Get(2)", [](TStringList& l) { (void)l.Get(2); }, "List index out of bounds (2)"},
      {"Get(-1)", [](TStringList& l) { (void)l.Get(-1); }, "List index out of bounds (-1)"},
      {"Put(2)", [](TStringList& l) { l.Put(2, "x"); }, "List index out of bounds (2)"},
      {"Insert(3)", [](TStringList& l) { l.Insert(3, "x"); }, "List index out of bounds (3)"},
      {"Delete(2)", [](TStringList& l) { l.Delete(2); }, "List index out of bounds (2)"},
  };
  for (const Case& c : cases) {
    try {
      c.op(list);
      ADD_FAILURE() << c.what << " did not raise";
    } catch (const EStringListError& e) {
      EXPECT_STREQ(e.what(), c.message) << c.what;
    }
  }
  list.Insert(2, "c");  // Count itself is a valid insert position
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"a", "b", "c"}));
}

// ---- sorting

TEST(StringList, SortedAddKeepsOrderAndHandlesDuplicates) {
  struct Case {
    TDuplicates duplicates;
    std::vector<std::string> expected;
  };
  // Both cases add BANANA to apple, Banana, cherry, comparing without case: dupIgnore returns the
  // index of the existing Banana, 1, and adds nothing, while dupAccept inserts the new line at 1,
  // before its equal.
  const Case cases[] = {
      {TDuplicates::dupIgnore, {"apple", "Banana", "cherry"}},
      {TDuplicates::dupAccept, {"apple", "BANANA", "Banana", "cherry"}},  // before its equals
  };
  for (const Case& c : cases) {
    TStringList list;
    list.SetSorted(true);
    list.SetDuplicates(c.duplicates);
    Fill(list, {"cherry", "Banana", "apple"});
    int index = list.Add("BANANA");
    EXPECT_EQ(index, 1);  // the existing line's index, or where the duplicate went
    EXPECT_EQ(Lines(list), c.expected);
  }
  TStringList strict;
  strict.SetSorted(true);
  strict.SetDuplicates(TDuplicates::dupError);
  Fill(strict, {"b", "a"});
  // With dupError, A equals a when case is ignored, so Add throws and the list is unchanged.
  EXPECT_THROW(strict.Add("A"), EStringListError);
  EXPECT_EQ(Lines(strict), (std::vector<std::string>{"a", "b"}));
}

TEST(StringList, FindGivesTheFirstEqualLineOrTheInsertPosition) {
  TStringList list;
  list.SetSorted(true);
  list.SetDuplicates(TDuplicates::dupAccept);
  Fill(list, {"b", "d", "d", "d", "f"});
  int index = -1;
  // The three d lines sit at 1 to 3, and Find returns the first of them, 1.
  EXPECT_TRUE(list.Find("D", index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(list.Find("e", index));
  // On a miss the index is where the line would go: e goes before f at 4, a at 0, and z at 5,
  // which is Count.
  EXPECT_EQ(index, 4);
  EXPECT_FALSE(list.Find("a", index));
  EXPECT_EQ(index, 0);
  EXPECT_FALSE(list.Find("z", index));
  EXPECT_EQ(index, 5);
  EXPECT_EQ(list.IndexOf("f"), 4);
  EXPECT_EQ(list.IndexOf("c"), -1);
}

TEST(StringList, CaseSensitivityDecidesEqualityAndOrder) {
  TStringList list;
  Fill(list, {"b", "B", "a", "A"});
  // Comparison ignores case by default, so IndexOf("B") stops at b, index 0.
  EXPECT_FALSE(list.CaseSensitive());
  EXPECT_EQ(list.IndexOf("B"), 0);
  list.SetCaseSensitive(true);
  EXPECT_EQ(list.IndexOf("B"), 1);
  list.SetSorted(true);
  // Case-sensitive order is byte order, so every uppercase letter sorts before every lowercase
  // one.
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"A", "B", "a", "b"}));
  list.SetCaseSensitive(false);  // re-sorts; equal lines keep their order
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"A", "a", "B", "b"}));
  int index = -1;
  EXPECT_TRUE(list.Find("b", index));
  // Find gives 2, the first of B and b, which are equal when case is ignored.
  EXPECT_EQ(index, 2);
}

TEST(StringList, BytesAboveAsciiCompareUnsigned) {
  TStringList list;
  list.SetSorted(true);
  Fill(list, {"\xE9t\xE9", "zoo", "abc"});
  // Bytes compare as unsigned, so 0xE9 sorts after z at 0x7A, not before a as a signed char would.
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"abc", "zoo", "\xE9t\xE9"}));
}

TEST(StringList, SortedListRefusesPositionalChanges) {
  TStringList list;
  list.SetSorted(true);
  Fill(list, {"a", "c"});
  // Placing a line at a chosen index could break the order, so Insert and Put throw on a sorted
  // list.
  EXPECT_THROW(list.Insert(0, "z"), EStringListError);
  EXPECT_THROW(list.Put(0, "z"), EStringListError);
  list.SetSorted(false);
  list.Insert(0, "z");
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"z", "a", "c"}));
}

TEST(StringList, AddStringsToItselfCopiesEachLineOnce) {
  TStringList list;
  Fill(list, {"a", "b"});
  // Only the two lines present at the call are appended, not the ones added while copying.
  list.AddStrings(list);
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"a", "b", "a", "b"}));
  // Assigning a list to itself leaves its four lines in place.
  list.Assign(list);
  EXPECT_EQ(list.Count(), 4);
}

// ---- streams and files

TEST(Strings, StreamLoadReadsFromThePositionAndSaveWritesTheText) {
  TMemoryStream stream;
  stream.WriteBuffer("skip|one\ntwo", 12);
  stream.SetPosition(5);
  TStringList list;
  // Loading starts at the stream's position, 5, past "skip|", unlike
  // TMemoryStream::LoadFromStream, which reads its source from the start.
  list.LoadFromStream(stream);
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"one", "two"}));

  TMemoryStream out;
  list.SaveToStream(out);
  // Saving ends every line with \r\n, so two three-letter lines become 10 bytes.
  EXPECT_EQ(std::string(static_cast<const char*>(out.Memory()), 10), "one\r\ntwo\r\n");
  EXPECT_EQ(out.GetSize(), 10);
}

TEST(Strings, FileRoundTripAndMissingFile) {
  auto dir = std::filesystem::temp_directory_path();
  // The process id keeps test runs that happen at the same time from sharing the file.
  auto name = (dir / ("quintor-strings-" + std::to_string(::getpid()))).string();
  TStringList list;
  // A leading tab and a final empty line both have to survive the round trip.
  Fill(list, {"alpha", "\tbeta", ""});
  list.SaveToFile(name);
  TStringList back;
  back.LoadFromFile(name);
  std::filesystem::remove(name);
  EXPECT_EQ(Lines(back), Lines(list));
  // The file was removed above, so this load fails.
  EXPECT_THROW(back.LoadFromFile(name), EFOpenError);
  EXPECT_EQ(back.Count(), 3);  // a failed load changes nothing
}

}  // namespace
}  // namespace quintor
