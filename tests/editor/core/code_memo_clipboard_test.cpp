// Copy, cut and paste through the host's clipboard: the formats copy puts there, which format paste
// takes, the cutting of HTML data, undo groups and the read-only control.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/core/memo_fixture.h"
#include "lang/action_codes.h"
#include "platform/messages.h"

namespace quintor {
namespace {

// Fixture whose controls use the headless host's clipboard, so each test can seed formats directly
// and read back what the control put there.
class ClipboardTest : public test::MemoTest {
 protected:
  THeadlessClipboard& Clip() { return host.Clipboard(); }
  std::string ClipData(std::string_view format) { return Clip().Data(format).value_or("<none>"); }
};

TEST_F(ClipboardTest, CopyPutsCrLfTextAndRtfOfTheSelection) {
  Load("one\rtwo\rthree");
  Clip().SetData(kClipboardHTML, "<b>old</b>");
  // Offsets 1 to 9 of "one\rtwo\rthree" select "ne\rtwo\rt"; each lone CR becomes CR LF in the
  // text format.
  memo.SetSelection(1, 9, true);
  memo.Perform(WM_COPY);
  EXPECT_EQ(ClipData(kClipboardText), "ne\r\ntwo\r\nt");
  const std::string rtf = ClipData(kClipboardRTF);
  EXPECT_EQ(rtf.rfind("{\\rtf1 \\deff1", 0), 0u);
  EXPECT_NE(rtf.find("ne\\line \r\ntwo\\line \r\nt\r\n}}"), std::string::npos) << rtf;
  // The HTML seeded before the copy must be gone, which shows the clipboard was emptied before the
  // text and RTF were added.
  EXPECT_FALSE(Clip().HasFormat(kClipboardHTML));  // emptied before the new formats went on
  EXPECT_EQ(memo.Text(), "one\rtwo\rthree");
  EXPECT_EQ(memo.Perform(EM_CANPASTE, CF_TEXT), 1);

  // Narrowing the copy formats to text alone keeps RTF off the clipboard.
  memo.ClipCopyFormats = TSM_ClipFormats{TSM_ClipFormat::smTEXT};
  memo.Perform(WM_COPY);
  EXPECT_TRUE(Clip().HasFormat(kClipboardText));
  EXPECT_FALSE(Clip().HasFormat(kClipboardRTF));

  // With no format chosen, copy only empties the clipboard.
  memo.ClipCopyFormats = TSM_ClipFormats{};
  // Clears counts every emptying of the clipboard, so one more clear with no formats added proves
  // copy still empties it.
  const int clears = Clip().Clears;
  memo.Perform(WM_COPY);
  EXPECT_EQ(Clip().Clears, clears + 1);
  EXPECT_FALSE(Clip().HasFormat(kClipboardText));
  EXPECT_FALSE(Clip().HasFormat(kClipboardRTF));
  EXPECT_EQ(memo.Perform(EM_CANPASTE, CF_TEXT), 0);
}

TEST_F(ClipboardTest, CutIsOneUndoStepAndReadOnlyBlocksIt) {
  // Offsets 6 to 11 select "beta " (b at 6, the space at 10); one undo must restore both the text
  // and that selection and leave nothing more to undo.
  Load("alpha beta gamma");
  memo.SetSelection(6, 11, true);
  memo.Perform(WM_CUT);
  EXPECT_EQ(memo.Text(), "alpha gamma");
  EXPECT_EQ(ClipData(kClipboardText), "beta ");
  EXPECT_EQ(memo.SelCaret(), 6);
  memo.Undo();
  EXPECT_EQ(memo.Text(), "alpha beta gamma");
  EXPECT_EQ(memo.SelStart(), 6);
  EXPECT_EQ(memo.SelEnd(), 11);
  EXPECT_FALSE(memo.CanUndo());
  memo.Redo();
  EXPECT_EQ(memo.Text(), "alpha gamma");

  memo.SetReadOnly(true);
  // The clipboard is emptied first, so finding no text afterwards shows that the read-only cut
  // copied nothing, whether sent as WM_CUT or run as caCUT.
  Clip().Clear();
  memo.SetSelection(0, 5, true);
  memo.Perform(WM_CUT);
  EXPECT_EQ(memo.Text(), "alpha gamma");
  EXPECT_FALSE(Clip().HasFormat(kClipboardText));
  memo.ExecuteCommand(caCUT, 0, false);
  EXPECT_EQ(memo.Text(), "alpha gamma");
}

// The cut command of the key map and WM_CUT end alike: the change reported, the caret in view, the
// scroll bars matching the shorter text, the control repainted.
TEST_F(ClipboardTest, CutByKeyEndsAsWmCutDoes) {
  std::string text;
  for (int i = 0; i < 60; ++i) text += "line " + std::to_string(i) + "\r";
  for (const bool byKey : {false, true}) {
    SCOPED_TRACE(byKey ? "caCUT" : "WM_CUT");
    Load(text);
    const int from = memo.Store().LineByIndex(40).Start;
    const int to = memo.Store().LineByIndex(50).Start;
    memo.SetSelection(from, to, true);
    memo.ScrollTo(0, 0, true);
    std::vector<std::uint32_t> reported;
    // Each change notification is recorded, so a cut that reports twice or not at all fails the
    // size check below.
    memo.OnChange = [&](TCustomCodeMemo& sender) { reported.push_back(sender.ChangeFlags()); };
    const int invalidations = host.Invalidations;
    if (byKey) memo.ExecuteCommand(caCUT, 0, false);
    else memo.Perform(WM_CUT);
    memo.OnChange = nullptr;
    EXPECT_EQ(memo.Store().LineCount(), 50);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NE(reported[0] & cfText, 0u);
    const int line = memo.Store().LocateOffset(memo.SelCaret()).Line;
    EXPECT_EQ(line, 40);
    EXPECT_GE(line, memo.TopLine());
    EXPECT_LT(line, memo.TopLine() + memo.VisibleRows());
    // The vertical scroll bar's maximum must follow the shorter text, and its position must match
    // the top line after the scroll.
    EXPECT_EQ(host.ScrollBars[TScrollBarKind::sbVertical].Max, 50);
    EXPECT_EQ(host.ScrollBars[TScrollBarKind::sbVertical].Pos, memo.TopLine());
    EXPECT_GT(host.Invalidations, invalidations);
  }
}

TEST_F(ClipboardTest, PasteInsertsPlainTextAsOneUndoStep) {
  Load("head tail");
  // The 18 bytes hold a NUL at index 12; paste stops there and turns CR LF into CR, so "tail" (5
  // to 9) becomes the 9 characters "new\rlines" and the caret ends at 5 + 9 = 14.
  Clip().SetData(kClipboardText, std::string("new\r\nlines\0ignored", 18));
  Clip().SetData(kClipboardHTML, "<b>html</b>");
  std::vector<TSourceTypes> offered;
  // The handler sees every format on offer; HTML is offered next to text even though plain text is
  // what gets inserted.
  memo.OnDataDrop = [&](TCustomCodeMemo&, std::uint16_t& types) { offered.push_back(types); };
  memo.SetSelection(5, 9, true);
  memo.Perform(WM_PASTE);
  EXPECT_EQ(memo.Text(), "head new\rlines");  // up to the first NUL
  EXPECT_EQ(offered, (std::vector<TSourceTypes>{stHTML | stText | stClipboard}));
  EXPECT_EQ(memo.SelCaret(), 14);
  // Paste must leave redrawing switched back on.
  EXPECT_TRUE(memo.RedrawOn());
  memo.Undo();
  EXPECT_EQ(memo.Text(), "head tail");
  EXPECT_FALSE(memo.CanUndo());

  memo.SetReadOnly(true);
  memo.Perform(WM_PASTE);
  EXPECT_EQ(memo.Text(), "head tail");
  EXPECT_EQ(offered.size(), 1u);  // a read-only control does not even look
}

TEST_F(ClipboardTest, PasteTakesHtmlOnlyWhenTheHandlerDropsThePlainText) {
  Load("");
  const std::string html = "Version:0.9\r\n<html><body><!--StartFragment--><b>bold</b><!--EndFragment--></body></html>";
  Clip().SetData(kClipboardText, "plain");
  Clip().SetData(kClipboardHTML, html);
  // Dropping the text bit and asking for the fragment makes paste take the HTML, cut down to what
  // lies between the fragment markers.
  memo.OnDataDrop = [](TCustomCodeMemo&, std::uint16_t& types) {
    types = static_cast<std::uint16_t>((types & ~stText) | stHTMLFragment);
  };
  memo.Perform(WM_PASTE);
  EXPECT_EQ(memo.Text(), "<b>bold</b>");

  // Nothing to take: neither format, or the handler took both away.
  memo.OnDataDrop = [](TCustomCodeMemo&, std::uint16_t& types) { types = 0; };
  memo.Perform(WM_PASTE);
  EXPECT_EQ(memo.Text(), "<b>bold</b>");
  // With an empty clipboard the handler is never called and EM_CANPASTE reports 0.
  Clip().Clear();
  bool asked = false;
  memo.OnDataDrop = [&](TCustomCodeMemo&, std::uint16_t&) { asked = true; };
  memo.Perform(WM_PASTE);
  EXPECT_FALSE(asked);
  EXPECT_EQ(memo.Perform(EM_CANPASTE, CF_TEXT), 0);
}

struct TCleanCase {
  const char* Name;
  TSourceTypes Types;
  std::string Data;
  std::string Expected;
};

// The cases show the rules: the fragment needs both markers with the end after the start,
// otherwise the data is cut from its first tag; data without any tag stays whole, and text-only or
// after-files data is never cut.
TEST(CleanHTMLData, CutsHtmlToItsBodyOrFragmentOnlyWhenAsked) {
  const std::string marked = "Version:1.0\r\nStartHTML:x\r\n<html><!--StartFragment-->mid<!--EndFragment--></html>";
  const std::string empty = "pre <p><!--StartFragment--><!--EndFragment-->post";
  const std::vector<TCleanCase> cases = {
      {"fragment", stHTML | stHTMLFragment, marked, "mid"},
      {"body wins over fragment", stHTML | stHTMLBody | stHTMLFragment, marked,
       "<html><!--StartFragment-->mid<!--EndFragment--></html>"},
      {"no markers", stHTML | stHTMLFragment, "junk<p>x</p>", "<p>x</p>"},
      {"end marker right after start", stHTML | stHTMLFragment, empty, "<p><!--StartFragment--><!--EndFragment-->post"},
      {"end marker only before start", stHTML | stHTMLFragment, "x<!--EndFragment--><!--StartFragment-->abc",
       "<!--EndFragment--><!--StartFragment-->abc"},
      {"start marker only", stHTML | stHTMLFragment, "<a><!--StartFragment-->abc", "<a><!--StartFragment-->abc"},
      {"no tag at all", stHTML | stHTMLBody, "just text", "just text"},
      {"not HTML", stText | stHTMLFragment, marked, marked},
      {"inserted after files", stHTML | stHTMLFragment | stInsertAfterFiles, marked, marked},
      {"no cut asked", stHTML, marked, marked},
  };
  for (const TCleanCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(TCustomCodeMemo::CleanHTMLData(c.Types, c.Data), c.Expected);
  }
}

// Two controls without a host of their own meet on the process clipboard; it is emptied at the end
// so no other test finds "shared" there.
TEST(ClipboardHosts, ControlsWithoutAHostOfTheirOwnShareTheProcessClipboard) {
  TCustomCodeMemo first;
  TCustomCodeMemo second;
  first.ReplaceSel("shared");
  first.SelectAll();
  first.CopyToClipboard();
  EXPECT_EQ(ProcessClipboard().Data(kClipboardText).value_or(""), "shared");
  second.PasteFromClipboard();
  EXPECT_EQ(second.Text(), "shared");
  ProcessClipboard().Clear();
}

}  // namespace
}  // namespace quintor
