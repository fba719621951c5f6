// The control's Lines: a list of lines that works through the control's messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/core/code_memo_strings.h"
#include "editor/core/memo_fixture.h"
#include "platform/messages.h"

namespace quintor {
namespace {

class LinesTest : public test::MemoTest {
 protected:
  // memo.Lines() is a TStrings view whose calls go through the control. All() reads it by Count
  // and Get, the way a list user would.
  TStrings& lines() { return memo.Lines(); }
  std::vector<std::string> All() {
    std::vector<std::string> out;
    for (int i = 0; i < lines().Count(); ++i) out.push_back(lines().Get(i));
    return out;
  }
};

TEST_F(LinesTest, CountAndGet) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  };
  // A final CR adds no empty line: "a\r" has one line and "one\r\rthree\r" has three. "\r" alone
  // is one empty line, and "" has none.
  for (const Case& c : {Case{"", {}}, Case{"a", {"a"}}, Case{"a\r", {"a"}}, Case{"\r", {""}},
                        Case{"one\rtwo", {"one", "two"}}, Case{"one\r\rthree\r", {"one", "", "three"}}}) {
    Load(c.text);
    EXPECT_EQ(All(), c.lines) << testing::PrintToString(std::string(c.text));
  }
  // Indexes outside 0..Count-1 read as an empty string rather than raising.
  EXPECT_EQ(lines().Get(7), "");
  EXPECT_EQ(lines().Get(-1), "");
}

TEST_F(LinesTest, PutReplacesTheCharactersAndKeepsTheLineEnd) {
  Load("one\rtwo\rthree");
  lines().Put(1, "2");
  lines().Put(2, "3");
  // With three lines, index 3 and index -1 are out of range and change nothing.
  lines().Put(3, "past the end");
  lines().Put(-1, "before the start");
  // Only the characters are replaced: "two\r" becomes "2\r", and "three", which has no CR, becomes
  // "3" without gaining one.
  EXPECT_EQ(memo.Text(), "one\r2\r3");
  memo.CheckInvariants();
}

TEST_F(LinesTest, InsertBeforeALineOrAsTheNewLastLine) {
  struct Case {
    const char* name;
    const char* text;
    int index;
    const char* expected;
  };
  // Index Count adds a new last line. After "a\rb" a CR goes before x; after "a\rb\r" the CR goes
  // after it; in empty text x gets its own CR. Index -1, or any index above Count, changes
  // nothing.
  for (const Case& c : {Case{"first", "a\rb", 0, "x\ra\rb"}, Case{"middle", "a\rb", 1, "a\rx\rb"},
                        Case{"end without line end", "a\rb", 2, "a\rb\rx"},
                        Case{"end with line end", "a\rb\r", 2, "a\rb\rx\r"}, Case{"into empty text", "", 0, "x\r"},
                        Case{"negative", "a\rb", -1, "a\rb"}, Case{"past the end", "a\rb", 3, "a\rb"}}) {
    Load(c.text);
    lines().Insert(c.index, "x");
    EXPECT_EQ(memo.Text(), c.expected) << c.name;
    memo.CheckInvariants();
  }
}

TEST_F(LinesTest, AddAppendsLines) {
  Load("");
  lines().Add("one");
  lines().Add("two");
  // On empty text each added line brings its own CR, yet Count stays 2 because a final CR makes no
  // line.
  EXPECT_EQ(memo.Text(), "one\rtwo\r");
  EXPECT_EQ(All(), (std::vector<std::string>{"one", "two"}));
}

TEST_F(LinesTest, DeleteRemovesTheLineWithItsEnd) {
  struct Case {
    const char* text;
    int index;
    const char* expected;
  };
  for (const Case& c : {Case{"a\rb\rc", 1, "a\rc"}, Case{"a\rb\rc", 0, "b\rc"}, Case{"a\rb\rc", 2, "a\rb\r"},
                        Case{"a\rb\r", 1, "a\r"}, Case{"a\rb", 5, "a\rb"}, Case{"a\rb", -1, "a\rb"}}) {
    Load(c.text);
    lines().Delete(c.index);
    EXPECT_EQ(memo.Text(), c.expected) << c.text << " delete " << c.index;
  }
}

TEST_F(LinesTest, ClearEmptiesTextAndUndoLog) {
  Load("a\rb");
  Type("x");
  // Clear empties the undo log as well as the text.
  lines().Clear();
  EXPECT_EQ(memo.Text(), "");
  EXPECT_EQ(lines().Count(), 0);
  EXPECT_FALSE(memo.CanUndo());
}

TEST_F(LinesTest, TextUsesCrLfAndSettingAnEqualTextChangesNothing) {
  Load("a\rb");
  EXPECT_EQ(lines().GetTextStr(), "a\r\nb");
  int changes = 0;
  memo.OnChange = [&](TCustomCodeMemo&) { ++changes; };
  Type("q");  // a history to lose
  EXPECT_EQ(lines().GetTextStr(), "qa\r\nb");
  changes = 0;
  // Adjusted, this equals GetTextStr's "qa\r\nb", so nothing is set: no OnChange fires, and the
  // typed history and Modified stay.
  lines().SetTextStr("qa\nb");  // the same text once its line break is adjusted
  EXPECT_EQ(changes, 0);
  EXPECT_TRUE(memo.CanUndo());
  EXPECT_TRUE(memo.Modified());

  // A different text replaces everything and clears the log. "\n\r" counts as one break, so
  // "text\n\rend" stores a single CR.
  lines().SetTextStr("new\rtext\n\rend");
  EXPECT_EQ(memo.Text(), "new\rtext\rend");
  EXPECT_FALSE(memo.CanUndo());
}

TEST(AdjustLineBreaksTest, EveryBreakBecomesCrLf) {
  // Trace: the "\n\r" after d is one break, but the "\r\r" after e is two, and each break becomes
  // CRLF.
  EXPECT_EQ(AdjustLineBreaks("a\rb\nc\r\nd\n\re\r\rf"), "a\r\nb\r\nc\r\nd\r\ne\r\n\r\nf");
  EXPECT_EQ(AdjustLineBreaks(""), "");
}

TEST_F(LinesTest, UpdatesHoldTheChangeNotification) {
  Load("a");
  int changes = 0;
  memo.OnChange = [&](TCustomCodeMemo&) { ++changes; };
  // BeginUpdate switches redraw off and holds OnChange; EndUpdate restores redraw and reports the
  // two Adds as one change.
  lines().BeginUpdate();
  EXPECT_FALSE(memo.RedrawOn());
  lines().Add("b");
  lines().Add("c");
  EXPECT_EQ(changes, 0);
  lines().EndUpdate();
  EXPECT_TRUE(memo.RedrawOn());
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(memo.Text(), "a\rb\rc");
}

TEST_F(LinesTest, AssigningLinesReplacesTheText) {
  Load("old\rtext");
  TStringList source;
  source.Add("first");
  source.Add("");
  source.Add("third");
  memo.SetLines(source);
  EXPECT_EQ(All(), (std::vector<std::string>{"first", "", "third"}));
  EXPECT_FALSE(memo.CanUndo());
  lines().AddStrings(source);  // replaces, not appends
  EXPECT_EQ(lines().Count(), 3);
}

TEST_F(LinesTest, StreamsLoadAndSaveTheWholeText) {
  TMemoryStream in;
  const std::string text = "x\r\ny";
  in.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
  // Rewinds so that LoadFromStream reads the stream from its first byte.
  in.SetPosition(0);
  lines().LoadFromStream(in);
  EXPECT_EQ(All(), (std::vector<std::string>{"x", "y"}));
  TMemoryStream out;
  lines().SaveToStream(out);
  // Saving writes CRLF between lines and no line end after the last line.
  EXPECT_EQ(std::string(static_cast<const char*>(out.Memory()), static_cast<std::size_t>(out.GetSize())), "x\r\ny");
}

TEST_F(LinesTest, LinesAreSegmentsWithWordWrap) {
  Load(std::string(100, 'w') + "\rend");
  // With word wrap on, Count and Get go by wrapped segments: the 100-character line splits into
  // several, joining them gives it back, and "end" comes last.
  memo.SetWordWrap(true);
  const int count = lines().Count();
  EXPECT_GT(count, 2);
  EXPECT_EQ(lines().Get(count - 1), "end");
  std::string joined;
  for (int i = 0; i < count - 1; ++i) joined += lines().Get(i);
  EXPECT_EQ(joined, std::string(100, 'w'));
}

}  // namespace
}  // namespace quintor
