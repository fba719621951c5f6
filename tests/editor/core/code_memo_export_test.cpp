// The RTF and HTML exports and the save-stream forms: what each character becomes, the colour table and
// the run switches, the page's header and line structure, and the mode bits of SMM_SAVESTREAM.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/core/effect_colors.h"
#include "editor/core/export_text.h"
#include "editor/core/load_save_support.h"
#include "editor/core/memo_fixture.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

namespace quintor {
namespace {

// Copies the stream's whole buffer, from Memory up to its size, whatever the stream's position.
std::string Contents(TMemoryStream& stream) {
  return std::string(static_cast<const char*>(stream.Memory()), static_cast<std::size_t>(stream.GetSize()));
}

struct TCharCase {
  unsigned char Char;
  const char* Rtf;
  const char* Html;
};

TEST(ExportCharacters, EachCodeBecomesItsRtfAndHtmlForm) {
  // Codes below 32 become RTF hex escapes, except tab, form feed and CR, which become control
  // words; in HTML only the tab survives, as &nbsp;. From 128 up, RTF uses hex escapes and HTML
  // numeric entities, except that 160 becomes &nbsp;. 127 passes through both unchanged.
  const std::vector<TCharCase> cases = {
      {0, "", ""},
      {'\t', "\\tab ", "&nbsp;"},
      {'\f', "\\page ", ""},
      {'\r', "\\line ", ""},
      {'\n', "\\'0a", ""},
      {1, "\\'01", ""},
      {31, "\\'1f", ""},
      {'\'', "\\'27", "'"},
      {'\\', "\\\\", "\\"},
      {'{', "\\{", "{"},
      {'}', "\\}", "}"},
      {'"', "\"", "&quot;"},
      {'<', "<", "&lt;"},
      {'>', ">", "&gt;"},
      {'&', "&", "&amp;"},
      {' ', " ", " "},
      {'a', "a", "a"},
      {'~', "~", "~"},
      {127, "\x7f", "\x7f"},
      {128, "\\'80", "&#128;"},
      {160, "\\'a0", "&nbsp;"},
      {233, "\\'e9", "&#233;"},
      {255, "\\'ff", "&#255;"},
  };
  for (const TCharCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Char));
    EXPECT_EQ(RtfCharText(c.Char), c.Rtf);
    EXPECT_EQ(HtmlCharText(c.Char), c.Html);
  }
  // Every code has a form, and only the ones listed above are empty.
  int emptyRtf = 0;
  int emptyHtml = 0;
  // In RTF only code 0 vanishes, while HTML drops every code below 32 except tab.
  for (int c = 0; c < 256; ++c) {
    emptyRtf += RtfCharText(static_cast<unsigned char>(c)).empty() ? 1 : 0;
    emptyHtml += HtmlCharText(static_cast<unsigned char>(c)).empty() ? 1 : 0;
  }
  EXPECT_EQ(emptyRtf, 1);
  EXPECT_EQ(emptyHtml, 31);  // 0-8 and 10-31
}

TEST(ExportColors, SystemAndDefaultColoursResolveAsThePainterDrawsThem) {
  EXPECT_EQ(ColorToRGB(0x123456), 0x123456);
  EXPECT_EQ(ColorToRGB(clNone), 0xFFFFFF);  // low 24 bits
  EXPECT_EQ(ColorToRGB(clWindow), 0xFFFFFF);
  EXPECT_EQ(ColorToRGB(clWindowText), 0x000000);
  EXPECT_EQ(ColorToRGB(clHighlight), 0x6A240A);
  // Palette index 5 is the entry clWindow resolves through, as the dark palette's override shows
  // below.
  EXPECT_EQ(ColorToRGB(SystemColor(200)), clBlack);  // an index no palette has
  TSystemPalette dark = DefaultSystemPalette();
  dark[5] = 0x202020;
  EXPECT_EQ(ColorToRGB(clWindow, dark), 0x202020);

  TSM_Settings settings;
  TEffect plain = settings.GetEffect(0);
  plain.Foreground = 0x0000AA;
  plain.Background = clBtnFace;
  settings.SetEffect(0, plain);
  TEffect inherits;
  inherits.Foreground = 0x00FF00;
  inherits.Background = 0x00FF00;
  inherits.ForegroundDefault = true;
  inherits.Defined = 1;
  settings.SetEffect(7, inherits);
  // Effect 7 marks only its foreground as default, so its text colour comes from effect 0 while
  // its own background stays.
  const TEffectColors colors = ResolveEffectColors(settings, 7, DefaultSystemPalette());
  EXPECT_EQ(colors.Text, 0x0000AA);  // effect 0's text colour
  EXPECT_EQ(colors.Back, 0x00FF00);
  // Effect 0 itself marked default falls back to the desktop's window colours.
  plain.ForegroundDefault = true;
  plain.BackgroundDefault = true;
  settings.SetEffect(0, plain);
  // With effect 0 defaulting too, the chain ends at the palette: the window text is black, and
  // effect 0's back is the window colour the dark palette set.
  EXPECT_EQ(ResolveEffectColors(settings, 7, dark).Text, 0x000000);
  EXPECT_EQ(ResolveEffectColors(settings, 0, dark).Back, 0x202020);
}

// "ab<CR>c{d" with four effects: bold red, italic-underline in the default text colour on the system
// highlight colour, plain red (sharing the colour-table entry), and plain text.
class ExportTest : public test::MemoTest {
 protected:
  ExportTest() {
    TSM_Settings& s = memo.Settings();
    TEffect bold;
    bold.FontStyle = fsBold;
    bold.Foreground = 0x0000FF;
    bold.Defined = 1;
    s.SetEffect(1, bold);
    TEffect marked;
    marked.FontStyle = fsItalic | fsUnderline;
    marked.Foreground = clBlack;
    marked.Background = clHighlight;
    marked.Defined = 1;
    s.SetEffect(2, marked);
    TEffect red;
    red.Foreground = 0x0000FF;
    red.Defined = 1;
    s.SetEffect(3, red);
    s.SetMap(1, 1);
    s.SetMap(2, 2);
    s.SetMap(3, 3);
    // A fixed date string keeps the HTML head comparable; HtmlHead expects CONTENT="D".
    memo.ExportDate = [] { return std::string("D"); };
  }
  void LoadStyled() {
    Load("ab\rc{d");
    // One style per character from offset 0: a is bold red, b is marked, the CR is plain, c and {
    // are red, and d is plain. SetStyles returns how many it stored.
    const std::uint8_t styles[] = {1, 2, 0, 3, 3, 0};
    ASSERT_EQ(memo.SetStyles(0, 1, styles, sizeof styles), 6);
  }
  std::string Export(WPARAM format, int start, int end) {
    TMemoryStream stream;
    memo.SetSelection(start, end, true);
    // The stream is cast to the base TStream* before it becomes an LPARAM, so the receiver gets a
    // base-class pointer. The format travels in WPARAM.
    memo.Perform(SMM_SAVESTREAM, format, reinterpret_cast<LPARAM>(static_cast<TStream*>(&stream)));
    return Contents(stream);
  }
  static std::string HtmlHead(const std::string& title) {
    // Every page begins with this head. Only the title varies, and the date comes from ExportDate.
    return "<HTML><HEAD>\r\n"
           "<META NAME=\"Generator\" CONTENT=\"TCustomCodeMemo - https://htmlquintor.example.org/\">\r\n"
           "<TITLE>" + title + "</TITLE>\r\n"
           "<META NAME=\"Date\" CONTENT=\"D\">\r\n"
           "</HEAD>\r\n";
  }
};

TEST_F(ExportTest, RtfSharesColoursAndSwitchesStylesOnlyWhereTheyChange) {
  LoadStyled();
  // The colour table holds 0 black and 1 white as the default text and back, 2 red (shared by
  // effects 1 and 3), and 3 the highlight colour. 0x0000FF is red because the low byte holds red,
  // just as 0x6A240A gives red 10 and blue 106.
  const std::string head =
      "{\\rtf1 \\deff1{\\fonttbl {\\f1 \\fnil\\fcharset0 Courier New;}}\r\n"
      "{\\colortbl\\red0\\green0\\blue0;\\red255\\green255\\blue255;\\red255\\green0\\blue0;\\red10\\green36\\blue106;}\r\n"
      "{\\f1\\fs20\\cf0\\cb1 ";
  // A switch is written only where a property changes. Between c and { nothing changes, so none
  // appears. The plain CR closes italic, underline and the highlight before \line, and each line
  // ends with CRLF in the file.
  EXPECT_EQ(Export(ssfRTF, 0, 6), head +
                                      "\\b1 \\cf2 a\\b0 \\i1 \\ul1 \\cf0 \\cb3 b\\i0 \\ul0 \\cb1 \\line \r\n"
                                      "\\cf2 c\\{\\cf0 d\r\n"
                                      "}}");
  // A selection ending inside a line stops there; one starting inside a run starts with its switches.
  EXPECT_EQ(Export(ssfRTF, 4, 1), head +
                                      "\\i1 \\ul1 \\cb3 b\\i0 \\ul0 \\cb1 \\line \r\n"
                                      "\\cf2 c\r\n"
                                      "}}");
  // An empty selection still writes the header and the closing braces.
  EXPECT_EQ(Export(ssfRTF, 2, 2), head + "}}");
}

TEST_F(ExportTest, RtfOfTextWithoutStylesWritesItsCharactersOnly) {
  Load("x\t'{\\}\r\xe9");
  TFont font = memo.Font();
  // RTF sizes are in half points, so size 12 shows as \fs24, while the default gives \fs20.
  font.Size = 12;
  memo.SetFont(font);
  const std::string rtf = Export(ssfRTF, 0, 100);
  EXPECT_NE(rtf.find("{\\f1\\fs24\\cf0\\cb1 x\\tab \\'27\\{\\\\\\}\\line \r\n\\'e9\r\n}}"), std::string::npos) << rtf;
}

TEST_F(ExportTest, HtmlPageShowsRunsAndBreaksOnlyAtLineEnds) {
  LoadStyled();
  const std::string body =
      "<BODY TEXT=\"#000000\" BGCOLOR=\"#ffffff\">\r\n"
      "<PRE>\r\n<FONT FACE=\"Courier New\">";
  // Each colour change closes the open FONT and opens a new one, and the bold, italic and
  // underline tags open and close as the style changes. The plain CR becomes a CRLF in the page,
  // after b's closing tags.
  EXPECT_EQ(Export(ssfHTML, 0, 6), HtmlHead("") + body +
                                       "</FONT><FONT COLOR=\"#ff0000\"><B>a</FONT><FONT COLOR=\"#000000\"></B><I><U>b"
                                       "</I></U>\r\n"
                                       "</FONT><FONT COLOR=\"#ff0000\">c{</FONT><FONT COLOR=\"#000000\">d"
                                       "</PRE></FONT></BODY></HTML>\r\n");
  // A selection starting at b writes b's tags right after the page's FONT, with no colour switch,
  // since b's black is the page's text colour.
  EXPECT_EQ(Export(ssfHTML, 1, 4), HtmlHead("") + body +
                                       "<I><U>b</I></U>\r\n"
                                       "</FONT><FONT COLOR=\"#ff0000\">c"
                                       "</PRE></FONT></BODY></HTML>\r\n");
}

TEST_F(ExportTest, HtmlEscapesTextTitleAndFontNameAlike) {
  test::TTempDir dir;
  const std::string name = dir.File("R&D <\"draft\">.html");
  // The tab and byte 160 both become &nbsp;, and byte 233 becomes &#233;, as the character table
  // above gives.
  test::WriteWholeFile(name, "a&b <c> \"d\"\t\xa0\xe9");
  memo.LoadFromFile(name);
  ASSERT_EQ(memo.TitleFileName(), name);
  TFont font = memo.Font();
  font.Name = "Mono & <Sans>";
  memo.SetFont(font);
  const std::string html = Export(ssfHTML, 0, 100);
  // The title is the file's full path, escaped the same way as the text.
  std::string title = dir.Path() + "/R&amp;D &lt;&quot;draft&quot;&gt;.html";
  EXPECT_NE(html.find("<TITLE>" + title + "</TITLE>"), std::string::npos) << html;
  EXPECT_NE(html.find("<FONT FACE=\"Mono &amp; &lt;Sans&gt;\">"), std::string::npos) << html;
  EXPECT_NE(html.find("<PRE>\r\n<FONT FACE=\"Mono &amp; &lt;Sans&gt;\">a&amp;b &lt;c&gt; &quot;d&quot;&nbsp;&nbsp;&#233;</PRE>"),
            std::string::npos)
      << html;
}

TEST_F(ExportTest, HtmlKeepsACutLineOnOneLineOfThePage) {
  const std::string longLine(5000, 'w');
  Load(longLine + "\r\r" + longLine);
  ASSERT_GT(memo.Store().LineCount(), 4);  // each long line is stored as several segments
  const std::string html = Export(ssfHTML, 0, memo.Store().TextLength());
  const std::string pre = "<PRE>\r\n<FONT FACE=\"Courier New\">";
  const std::size_t start = html.find(pre);
  ASSERT_NE(start, std::string::npos);
  // Only real CRs produce CRLF in the page: 5000 w, two breaks for the CR pair, then 5000 w, with
  // no break where a stored segment ends.
  EXPECT_EQ(html.substr(start + pre.size()), longLine + "\r\n\r\n" + longLine + "</PRE></FONT></BODY></HTML>\r\n");
}

TEST_F(ExportTest, RtfAndHtmlResolveSystemColoursAlike) {
  TEffect plain = memo.Settings().GetEffect(0);
  plain.Foreground = clHighlightText;
  plain.Background = clHighlight;
  memo.Settings().SetEffect(0, plain);
  Load("q");
  const std::string rtf = Export(ssfRTF, 0, 1);
  // clHighlightText resolves to white and clHighlight to 0x6A240A. RTF writes the latter as red
  // 10, green 36, blue 106, and HTML as #0a246a, the same colour.
  EXPECT_NE(rtf.find("{\\colortbl\\red255\\green255\\blue255;\\red10\\green36\\blue106;"), std::string::npos) << rtf;
  const std::string html = Export(ssfHTML, 0, 1);
  EXPECT_NE(html.find("<BODY TEXT=\"#ffffff\" BGCOLOR=\"#0a246a\">"), std::string::npos) << html;
}

struct TModeCase {
  WPARAM Mode;
  const char* Starts;
};

TEST_F(ExportTest, SaveStreamModeBitsPickTheFormTheFirstSetBitNames) {
  Load("a\rb");
  // The cases give this precedence: bit 2 (RTF) wins over 4 and 1, bit 4 (HTML) over 8 and 1, and
  // bit 8 (LF) over 1 (CRLF). 16 alone, like 0, keeps the stored CR.
  const std::vector<TModeCase> cases = {
      {0, "a\rb"}, {1, "a\r\nb"}, {8, "a\nb"}, {9, "a\nb"}, {16, "a\rb"},
      {2, "{\\rtf1 "}, {3, "{\\rtf1 "}, {6, "{\\rtf1 "}, {4, "<HTML>"}, {5, "<HTML>"}, {12, "<HTML>"},
  };
  for (const TModeCase& c : cases) {
    SCOPED_TRACE(c.Mode);
    // rfind from position 0 returning 0 means the output starts with the expected text.
    EXPECT_EQ(Export(c.Mode, 0, 3).rfind(c.Starts, 0), 0u);
  }
  // The selection is left as it was.
  EXPECT_EQ(memo.SelAnchor(), 0);
  EXPECT_EQ(memo.SelCaret(), 3);
}

TEST_F(ExportTest, SavingAsRtfOrHtmlWritesTheWholeTextAndFailsLoudlyOnAFullStream) {
  Load("one\rtwo");
  memo.SetSelection(1, 2, true);
  memo.SaveFormat = TSaveFormat::sfRTF;
  TMemoryStream rtf;
  memo.SaveToStream(&rtf);
  // The whole text is written even though the selection covers only 1 to 2, and that selection
  // survives the save.
  EXPECT_NE(Contents(rtf).find("one\\line \r\ntwo\r\n}}"), std::string::npos);
  EXPECT_EQ(memo.SelAnchor(), 1);
  memo.SaveFormat = TSaveFormat::sfHTML;
  TMemoryStream html;
  memo.SaveToStream(&html);
  EXPECT_NE(Contents(html).find("New\">one\r\ntwo</PRE>"), std::string::npos);
  // The export is longer than the text: a stream that takes only part of it must not pass for a save.
  for (TSaveFormat format : {TSaveFormat::sfRTF, TSaveFormat::sfHTML}) {
    memo.SaveFormat = format;
    // The 100 passed here bounds what the stream accepts. The RTF or HTML output, with its header,
    // is longer even for "one\rtwo", so the save must throw.
    test::TFullStream full(100);
    EXPECT_THROW(memo.SaveToStream(&full), EWriteError);
  }
}

}  // namespace
}  // namespace quintor
