// Saving the control's text: streams that are missing or too small, the writers over a range, the
// export hooks, and what a save does to the undo log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/core/load_save_support.h"
#include "editor/core/memo_fixture.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

namespace quintor {
namespace {

// Copies the stream's whole buffer, from byte 0 up to its size, whatever the current position is.
// Bytes written before a save are therefore included, as "HEAD" is below.
std::string Contents(TMemoryStream& stream) {
  return std::string(static_cast<const char*>(stream.Memory()), static_cast<std::size_t>(stream.GetSize()));
}

class SaveTest : public test::MemoTest {
 protected:
  // Selects from start to end and replaces that with the text, which logs an undo step and sets
  // Modified. Edit(0, 0, "x") inserts at the very start.
  void Edit(int start, int end, const std::string& text) {
    memo.SetSelection(start, end, true);
    memo.ReplaceSel(text);
  }
};

TEST_F(SaveTest, MissingStreamIsRefused) {
  Load("abc");
  try {
    // A null stream is refused with EFileSaveError before anything is written.
    memo.SaveToStream(nullptr);
    FAIL() << "no error for a missing stream";
  } catch (const EFileSaveError& e) {
    EXPECT_EQ(std::string(e.what()), "Bad TStream instance");
  }
}

// After the edit the text is 100 001 characters, more than the 70 000 bytes this stream is built
// to take.
TEST_F(SaveTest, StreamThatTakesTooLittleRaisesOnceWithoutRepeatingTheText) {
  Load(std::string(100'000, 'q'));
  Edit(0, 0, "x");
  test::TFullStream stream(70'000);
  try {
    memo.SaveToStream(&stream);
    FAIL() << "a short save was reported as success";
  } catch (const EFileSaveError& e) {
    EXPECT_EQ(std::string(e.what()), "Could not save text to stream");
  }
  // The stream holds one start of the text, never the text again behind it.
  EXPECT_EQ(Contents(stream), "x" + std::string(69'999, 'q'));
  // A failed save keeps the history: the text is not saved anywhere.
  EXPECT_TRUE(memo.Modified());
  EXPECT_TRUE(memo.CanUndo());
}

// The save starts at the stream's current position, after the four bytes already written. Each
// stored CR becomes CRLF on the way out, while Text() keeps the CR.
TEST_F(SaveTest, SavingWritesAtThePositionAndClearsTheLog) {
  Load("a\rb");
  Edit(0, 0, "z");
  TMemoryStream stream;
  stream.WriteBuffer("HEAD", 4);
  memo.SaveToStream(&stream);
  EXPECT_EQ(Contents(stream), "HEADza\r\nb");
  EXPECT_FALSE(memo.CanUndo());
  EXPECT_FALSE(memo.Modified());
  EXPECT_EQ(memo.Text(), "za\rb");

  // An empty text saves zero bytes and still counts as a success.
  Load("");
  TMemoryStream empty;
  EXPECT_NO_THROW(memo.SaveToStream(&empty));
  EXPECT_EQ(empty.GetSize(), 0);
}

struct TRangeCase {
  int start;
  int end;
  WPARAM format;
  std::string expected;
};

TEST_F(SaveTest, WriteRangeTranslatesOnlyTheLineEndsInsideTheRange) {
  Load("ab\rcd\ref");
  // The text is 8 characters. Trace {1, 4, ssfCRLF}: characters 1 to 3 are "b\rc", and the one CR
  // inside becomes CRLF. Swapped bounds {4, 1} give the same bytes, {-5, 100} is cut to the whole
  // text, and {3, 3} writes nothing.
  const std::vector<TRangeCase> cases = {
      {1, 4, ssfCRLF, "b\r\nc"},   {0, 3, ssfLF, "ab\n"},        {0, 8, ssfStoredCR, "ab\rcd\ref"},
      {4, 1, ssfCRLF, "b\r\nc"},   {-5, 100, ssfLF, "ab\ncd\nef"}, {3, 3, ssfCRLF, ""},
      {2, 3, ssfCRLF, "\r\n"},     {0, 8, 9, "ab\ncd\nef"},       {0, 8, 16, "ab\rcd\ref"},
  };
  for (const TRangeCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.end) + " format " + std::to_string(c.format));
    TMemoryStream stream;
    // The return value counts bytes written, not characters read: "b\r\nc" gives 4 from 3
    // characters.
    EXPECT_EQ(memo.WriteRange(stream, c.start, c.end, c.format), static_cast<std::int64_t>(c.expected.size()));
    EXPECT_EQ(Contents(stream), c.expected);
  }
}

TEST_F(SaveTest, CutLinesSaveWithoutBreaksBetweenTheirSegments) {
  const std::string line(5000, 'w');
  Load(line + "\r" + line);
  // A 5000-character line is held in more than one segment, so the count passes 2 for a text of
  // two lines.
  ASSERT_GT(memo.Store().LineCount(), 2);
  TMemoryStream stream;
  memo.SaveToStream(&stream);
  EXPECT_EQ(Contents(stream), line + "\r\n" + line);
}

class TExportingMemo : public TCustomCodeMemo {
 public:
  using TCustomCodeMemo::TCustomCodeMemo;
  std::vector<std::pair<int, int>> Ranges;
  std::string Output = "<html>";
  // Records each range asked for and writes Output, so the test decides how many bytes the export
  // leaves.
  void ExportHTML(TStream& stream, int start, int end) override {
    Ranges.emplace_back(start, end);
    stream.WriteBuffer(Output.data(), static_cast<std::int64_t>(Output.size()));
  }
};

TEST(SaveExport, RtfAndHtmlGoToTheExportHooks) {
  TExportingMemo memo;
  memo.ReplaceSel("ab\rc");
  memo.SaveFormat = TSaveFormat::sfHTML;
  TMemoryStream stream;
  memo.SaveToStream(&stream);
  EXPECT_EQ(Contents(stream), "<html>");
  // The hook is asked for the whole text: "ab\rc" is 4 characters, so the range is 0 to 4.
  EXPECT_EQ(memo.Ranges, (std::vector<std::pair<int, int>>{{0, 4}}));

  // An export that leaves fewer bytes than the text has characters is a failed save.
  memo.Output = "<a>";
  // "<a>" is 3 bytes against 4 characters, which is below what a save needs.
  TMemoryStream small;
  EXPECT_THROW(memo.SaveToStream(&small), EFileSaveError);
  // An export the control does not replace is the control's own.
  memo.SaveFormat = TSaveFormat::sfRTF;
  TMemoryStream rtf;
  memo.SaveToStream(&rtf);
  // rfind with position 0 can only match at the start, so this checks that the output begins with
  // the RTF header.
  EXPECT_EQ(Contents(rtf).rfind("{\\rtf1 ", 0), 0u);
}

class SaveFileTest : public SaveTest {
 protected:
  test::TTempDir dir;
};

TEST_F(SaveFileTest, UndoAfterSaveKeepsTheHistoryAndMarksTheSavedPoint) {
  Load("abc");
  Edit(3, 3, "d");
  // With UndoAfterSave set, the save keeps the log and marks the saved point: undo leaves that
  // point (Modified), and redo returns to it.
  memo.UndoAfterSave = true;
  memo.SaveToFile(dir.File("a.txt"));
  EXPECT_EQ(test::ReadWholeFile(dir.File("a.txt")), "abcd");
  EXPECT_FALSE(memo.Modified());
  EXPECT_TRUE(memo.CanUndo());
  memo.Undo();
  EXPECT_TRUE(memo.Modified());
  memo.Redo();
  EXPECT_FALSE(memo.Modified());

  // With it cleared, the save empties the log as SaveToStream did above.
  memo.UndoAfterSave = false;
  Edit(0, 0, "x");
  memo.SaveToFile(dir.File("a.txt"));
  EXPECT_FALSE(memo.CanUndo());
  EXPECT_FALSE(memo.Modified());
  EXPECT_EQ(test::ReadWholeFile(dir.File("a.txt")), "xabcd");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"a.txt"});
}

TEST_F(SaveFileTest, SaveFormatDecidesTheLineEndsOnDisk) {
  Load("a\rb\r");
  memo.SaveFormat = TSaveFormat::sfUNIX;
  memo.SaveToFile(dir.File("unix.txt"));
  EXPECT_EQ(test::ReadWholeFile(dir.File("unix.txt")), "a\nb\n");
  memo.SaveFormat = TSaveFormat::sfTEXT;
  // Under sfTEXT the stored CR ends reach the disk unchanged; setting lsLF on the selection does
  // not change what is written.
  memo.SetSelLineStyle(lsLF);
  memo.SaveToFile(dir.File("cr.txt"));
  EXPECT_EQ(test::ReadWholeFile(dir.File("cr.txt")), "a\rb\r");
}

}  // namespace
}  // namespace quintor
