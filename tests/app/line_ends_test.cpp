// A file's line ends: the form a save writes back, and what a load changes that the next save keeps
// (mixed line ends, LF CR pairs, control bytes), judged by the load's own pairing rule.
#include "app/line_ends.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <string_view>

#include "app/document_file.h"
#include "editor/core/code_memo.h"
#include "platform/headless_host.h"
#include "temp_folder.h"

namespace quintor {
namespace {

// One byte sequence and the report expected from scanning it. ExpectReport derives the expected
// SaveChangesBytes from Mixed, ReversedPairs and ControlBytes.
struct TLineEndCase {
  const char* Name;
  std::string_view Bytes;
  TLineEndForm Form;
  bool HasLineEnd;
  bool Mixed;
  bool ReversedPairs;
  bool ControlBytes;
};

constexpr TLineEndForm kLF = TLineEndForm::leLF;
constexpr TLineEndForm kCRLF = TLineEndForm::leCRLF;
constexpr TLineEndForm kCR = TLineEndForm::leCR;
using namespace std::string_view_literals;

// The form is that of the first line end, and kLF when there is none. For example, "a\nb\r\nc\r"
// starts with LF, so its form is kLF and it is mixed. "\n\r" counts as one reversed LF pair, not
// as mixed. Tabs and bytes of 0x80 and above are not control bytes, but NUL and ESC are. The "sv"
// suffix keeps the NUL inside the view.
const TLineEndCase kCases[] = {
    {"Empty", "", kLF, false, false, false, false},
    {"NoLineEnd", "text", kLF, false, false, false, false},
    {"LF", "a\nb\n", kLF, true, false, false, false},
    {"CRLF", "a\r\nb\r\n", kCRLF, true, false, false, false},
    {"CR", "a\rb\r", kCR, true, false, false, false},
    {"EmptyLinesLF", "\n\n\n", kLF, true, false, false, false},
    {"EmptyLinesCRLF", "\r\n\r\n", kCRLF, true, false, false, false},
    {"EmptyLinesCR", "\r\r\r", kCR, true, false, false, false},
    {"FinalCRAlone", "a\r\nb\r", kCRLF, true, true, false, false},
    {"MixedFirstLF", "a\nb\r\nc\r", kLF, true, true, false, false},
    {"MixedFirstCRLF", "a\r\nb\n", kCRLF, true, true, false, false},
    // CR CR LF is a CR break and then a CR LF break.
    {"CRThenCRLF", "a\r\r\nb", kCR, true, true, false, false},
    {"LFCRPairs", "a\n\rb\n\r", kLF, true, false, true, false},
    {"TabKept", "a\tb\n", kLF, true, false, false, false},
    {"ControlByte", "a\x01" "b\n", kLF, true, false, false, true},
    {"Nul", "a\0b"sv, kLF, false, false, false, true},
    {"Escape", "\x1b[0m", kLF, false, false, false, true},
    {"HighBytesKept", "caf\xc3\xa9\n", kLF, true, false, false, false},
};

class LineEndScannerTest : public ::testing::TestWithParam<TLineEndCase> {};

// Every field is checked, including that SaveChangesBytes is true exactly when one of the three
// changes is present.
void ExpectReport(const TLineEndReport& report, const TLineEndCase& c) {
  EXPECT_EQ(report.Form, c.Form);
  EXPECT_EQ(report.HasLineEnd, c.HasLineEnd);
  EXPECT_EQ(report.Mixed, c.Mixed);
  EXPECT_EQ(report.ReversedPairs, c.ReversedPairs);
  EXPECT_EQ(report.ControlBytes, c.ControlBytes);
  EXPECT_EQ(report.SaveChangesBytes(), c.Mixed || c.ReversedPairs || c.ControlBytes);
}

TEST_P(LineEndScannerTest, ReportsTheFileInOnePieceInSinglesAndOnDisk) {
  const TLineEndCase& c = GetParam();
  TLineEndScanner whole;
  whole.Feed(c.Bytes);
  ExpectReport(whole.Finish(), c);

  // Pairs split between pieces pair all the same.
  TLineEndScanner singles;
  // One byte per Feed call splits every CR LF pair across two calls, so pairing must carry over
  // between calls.
  for (const char byte : c.Bytes) singles.Feed(std::string_view(&byte, 1));
  ExpectReport(singles.Finish(), c);

  test::TempFolder folder;
  const auto path = folder.Path() / "file.txt";
  // Building the string from the view keeps any NUL byte, because the view carries its own length.
  test::WriteFile(path, std::string(c.Bytes));
  ExpectReport(ScanLineEnds(path.string()), c);
}

INSTANTIATE_TEST_SUITE_P(Bytes, LineEndScannerTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TLineEndCase>& info) { return info.param.Name; });

TEST(ScanLineEndsTest, APairAcrossTheReadBufferStaysOnePair) {
  test::TempFolder folder;
  const auto path = folder.Path() / "long.txt";
  // The CR lands at offset 65535 and its LF at 65536, so a 64 KiB read buffer would split them.
  // The report must still say CRLF and not mixed.
  test::WriteFile(path, std::string(65535, 'x') + "\r\n" + std::string(100, 'y') + "\r\n");
  const TLineEndReport report = ScanLineEnds(path.string());
  EXPECT_EQ(report.Form, TLineEndForm::leCRLF);
  EXPECT_FALSE(report.Mixed);
}

TEST(ScanLineEndsTest, WhatIsNotARegularFileIsNotRead) {
  test::TempFolder folder;
  const auto fifo = folder.Path() / "pipe";
  // Creates a named pipe with owner read and write permission.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A pipe without a writer would block the read; it reports no line end instead.
  EXPECT_FALSE(ScanLineEnds(fifo.string()).HasLineEnd);
  // A directory and a missing path also report no line end rather than failing.
  EXPECT_FALSE(ScanLineEnds(folder.Path().string()).HasLineEnd);
  EXPECT_FALSE(ScanLineEnds((folder.Path() / "missing").string()).HasLineEnd);
}

TEST(LineEndWarningTest, NamesWhatTheSaveWillChange) {
  TLineEndReport clean;
  // A default report asks for no warning, so the text is empty.
  EXPECT_EQ(LineEndWarning("/d/a.txt", clean), "");
  TLineEndReport mixed;
  mixed.Form = TLineEndForm::leCRLF;
  mixed.Mixed = true;
  // The two sentences are separated by a CR, and the form is spelled out as "CR LF".
  EXPECT_EQ(LineEndWarning("/d/a.txt", mixed),
            "File \"/d/a.txt\" has mixed line ends.\rSaving will change them: every line end is written as CR LF.");
  TLineEndReport control;
  control.ControlBytes = true;
  EXPECT_EQ(LineEndWarning("/d/a.txt", control),
            "File \"/d/a.txt\" holds control characters shown as \".\".\rSaving will change them: each control "
            "character as \".\".");
  // Reversed pairs are worded as mixed line ends. Form was never set on this report, so the
  // default, LF, is named.
  control.ReversedPairs = true;
  EXPECT_EQ(LineEndWarning("/d/a.txt", control),
            "File \"/d/a.txt\" has mixed line ends and holds control characters shown as \".\".\rSaving will change "
            "them: every line end is written as LF, each control character as \".\".");
}

// What the warning promises is what the save writes.
TEST(LineEndSaveTest, AMixedFileIsSavedInTheFormOfItsFirstLineEnd) {
  struct Case {
    const char* Bytes;
    const char* Saved;
  };
  // For example, "a\n\rb\x02" starts with LF: the reversed pair is saved as one LF and the control
  // byte as ".".
  for (const Case& c : {Case{"a\r\nb\nc\rd", "a\r\nb\r\nc\r\nd"}, Case{"a\nb\r\nc\rd", "a\nb\nc\nd"},
                        Case{"a\rb\r\nc\nd", "a\rb\rc\rd"}, Case{"a\n\rb\x02", "a\nb."}}) {
    SCOPED_TRACE(c.Bytes);
    test::TempFolder folder;
    const auto path = folder.Path() / "mixed.txt";
    test::WriteFile(path, c.Bytes);
    THeadlessHost host(640, 170);
    TCustomCodeMemo memo(host);
    TDocumentFile document;
    document.Load(memo, path.string());
    // The load's own report agrees that each of these saves changes bytes.
    EXPECT_TRUE(document.LineEnds().SaveChangesBytes());
    document.Save(memo);
    EXPECT_EQ(test::ReadFile(path), c.Saved);
  }
}

}  // namespace
}  // namespace quintor
