// The control's published properties: defaults, range rules, the option set, the frame, focus, font
// measuring and the change notification.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "editor/core/memo_fixture.h"
#include "platform/messages.h"

namespace quintor {
namespace {

using PropertiesTest = test::MemoTest;

// Built without the fixture or a host, so every value here is what construction alone sets. The
// options are read twice, once as the raw flag word answered to SMM_OPTIONS and once as the set
// converted from that same word, so the message and the property must agree.
TEST(NewControlTest, StartsWithThePublishedDefaults) {
  TCustomCodeMemo memo;
  EXPECT_EQ(memo.Width(), 185);
  EXPECT_EQ(memo.Height(), 89);
  EXPECT_EQ(memo.Font().Name, "Courier New");
  EXPECT_EQ(memo.Font().Size, 10);
  EXPECT_EQ(memo.Text(), "");
  EXPECT_EQ(memo.Lines().Count(), 0);
  EXPECT_FALSE(memo.Modified());
  EXPECT_EQ(memo.Perform(SMM_OPTIONS), 0x3FFDBF0);
  EXPECT_EQ(memo.Options(), FlagsToOptions(0x3FFDBF0));
  EXPECT_FALSE(memo.WordWrap());
  // Compared exactly, so the trailing spaces are part of the expected value.
  EXPECT_EQ(memo.Version(), "3.00.39      ");
  EXPECT_EQ(memo.ScrollBars(), TCustomCodeMemo::TScrollStyle::ssBoth);
  EXPECT_EQ(memo.BorderStyle(), TBorderStyle::bsSingle);
  EXPECT_FALSE(memo.FlatScrollBars());
  EXPECT_EQ(memo.FlatScrollBarStyle(), TFlatScrollStyle::fssFLAT);
  EXPECT_EQ(memo.Gutter(), 34);
  EXPECT_EQ(memo.Margin(), 2);
  EXPECT_EQ(memo.RightMargin(), 80);
  EXPECT_EQ(memo.GutterColor(), clBtnFace);
  EXPECT_EQ(memo.MarginColor(), clWhite);
  EXPECT_EQ(memo.def_TextColor(), 0);
  EXPECT_EQ(memo.def_BackColor(), 0xFFFFFF);
  EXPECT_EQ(memo.def_FontStyle(), 0);
  EXPECT_EQ(memo.SelTextColor(), clHighlightText);
  EXPECT_EQ(memo.SelTextBack(), clHighlight);
  EXPECT_TRUE(memo.HideSelection);
  EXPECT_FALSE(memo.ShowFocusLine());
  EXPECT_EQ(memo.HyperCursor, 0);
  EXPECT_TRUE(memo.MonoPrint);
  EXPECT_EQ(memo.ClipCopyFormats, (TSM_ClipFormats{TSM_ClipFormat::smTEXT, TSM_ClipFormat::smRTF}));
  EXPECT_EQ(memo.VisiblePropEdPages.Bits(), 0x1Fu);
  EXPECT_TRUE(memo.WantTab);
  EXPECT_TRUE(memo.WantReturns);
  EXPECT_FALSE(memo.ReadOnly());
  EXPECT_TRUE(memo.InsertMode());
  EXPECT_TRUE(memo.RedrawOn());
  EXPECT_EQ(memo.SaveFormat, TSaveFormat::sfTEXT);
  // One row and column of 8-pixel characters until the font is measured.
  EXPECT_EQ(memo.CharWidth(), 8);
  EXPECT_EQ(memo.VisibleRows(), 1);
  EXPECT_EQ(memo.VisibleColumns(), 1);
  EXPECT_EQ(memo.TopLine(), 0);
  EXPECT_EQ(memo.LeftColumn(), 0);
}

// ---------------------------------------------------------------------------------------------
// Options

TEST(OptionSetTest, EveryOptionHasItsOwnFlagBit) {
  // Pairs each option with the single bit it must map to in the flag word.
  struct Case {
    TCodeMemoOption option;
    std::uint32_t bit;
  };
  using O = TCodeMemoOption;
  // The bits 0x2, 0x4 and 0x8 have no row here; the last check shows that no option owns them.
  const Case cases[] = {
      {O::smoSyntaxHighlight, 0x10},        {O::smoPrintWrap, 0x20},           {O::smoPrintLineNos, 0x40},
      {O::smoPrintFilename, 0x80},          {O::smoPrintDate, 0x100},          {O::smoPrintPageNos, 0x200},
      {O::smoWordWrap, 0x400},              {O::smoAutoIndent, 0x800},         {O::smoTabToColumn, 0x1000},
      {O::smoWrapOverride, 0x2000},         {O::smoWordSelect, 0x4000},        {O::smoShowRMargin, 0x8000},
      {O::smoShowGutter, 0x10000},          {O::smoShowWrapColumn, 0x20000},   {O::smoTitleAsFilename, 0x40000},
      {O::smoProcessDroppedFiles, 0x80000}, {O::smoBlockOverwriteCursor, 0x100000}, {O::smoShowWrapGlyph, 0x200000},
      {O::smoColumnTrack, 0x400000},        {O::smoUseTAB, 0x800000},          {O::smoSmartFill, 0x1000000},
      {O::smoOLEDragSource, 0x2000000},     {O::smoCaretAfterEOL, 0x8000000},  {O::smoLineNumbers, 0x1},
      {O::smoShowAllChars, 0x4000000},
  };
  std::uint32_t all = 0;
  for (const Case& c : cases) {
    // Each conversion is checked in both directions for a one-member set.
    EXPECT_EQ(OptionsToFlags(TCodeMemoOptions{c.option}), c.bit);
    EXPECT_EQ(FlagsToOptions(c.bit), TCodeMemoOptions{c.option});
    // A bit already in the running union would mean two options share it; the failure message
    // prints that bit.
    EXPECT_EQ(all & c.bit, 0u) << c.bit;
    all |= c.bit;
  }
  // The union has to equal kAllOptionFlags, so any option whose bit is not in this table makes the
  // test fail.
  EXPECT_EQ(all, kAllOptionFlags);
  EXPECT_EQ(FlagsToOptions(0x2 | 0x4 | 0x8), TCodeMemoOptions{});  // bits no option owns
}

TEST_F(PropertiesTest, SettingTheOptionSetWritesTheFlagWordAndKeepsForeignBits) {
  // Writes 0x4, a bit no option owns, straight into the settings word, going around SetOptions.
  memo.Settings().Options = kDefaultOptions | 0x4;
  TCodeMemoOptions options = memo.Options();
  options.Exclude(TCodeMemoOption::smoAutoIndent).Include(TCodeMemoOption::smoLineNumbers);
  // SetOptions has to change only the bits that options own. 0x4 must come through untouched, with
  // AutoIndent cleared and LineNumbers set.
  memo.SetOptions(options);
  EXPECT_EQ(memo.Settings().Options, (kDefaultOptions | 0x4 | smoLineNumbers) & ~smoAutoIndent);
}

TEST_F(PropertiesTest, WordWrapPropertyReflowsBothWays) {
  const std::string line(200, 'w');
  // Two lines of 200 characters each, separated by a bare CR.
  Load(line + "\r" + line);
  memo.SetWordWrap(true);
  EXPECT_TRUE(memo.WordWrap());
  const int wrapped = memo.Store().LineCount();
  // Wrapped rows are stored as lines, so wrapping at the client width gives more than the two
  // source lines.
  EXPECT_GT(wrapped, 2);
  memo.SetWrapAtColumn(20);  // a fixed width: the text is wrapped again there
  EXPECT_EQ(memo.Store().LineCount(), 2 * 11);  // 200 characters in rows of 19, cut without blanks
  memo.SetWordWrap(false);
  // Turning wrap off joins the rows back into the two source lines.
  EXPECT_EQ(memo.Store().LineCount(), 2);
  memo.SetWrapAtColumn(30);  // word wrap off: stored, nothing reflows
  EXPECT_EQ(memo.WrapAtColumn(), 30);
  EXPECT_EQ(memo.Store().LineCount(), 2);
  // A negative column is refused and the stored 30 stays.
  memo.SetWrapAtColumn(-1);
  EXPECT_EQ(memo.WrapAtColumn(), 30);
  // Checks that the store is consistent after wrapping and unwrapping.
  memo.CheckInvariants();
}

// ---------------------------------------------------------------------------------------------
// Geometry and colours

TEST_F(PropertiesTest, GutterRangeRules) {
  // A 400-pixel client; 80 is accepted and 81 is refused, which matches a limit of a fifth of the
  // width (400 / 5 = 80).
  host.SetClientSize(400, 170);
  struct Case {
    int value;
    int expected;
  };
  // The order matters: a refused value keeps whatever the previous case left. For example, 81
  // expects 80 only because the case before it set 80, and 34 at the end is accepted again.
  for (const Case& c : {Case{20, 34}, Case{200, 34}, Case{-1, 34}, Case{33, 34}, Case{0, 0}, Case{80, 80},
                        Case{81, 80}, Case{34, 34}}) {
    memo.SetGutter(c.value);
    EXPECT_EQ(memo.Gutter(), c.expected) << c.value;
  }
  // Text starts after the gutter plus the default margin: 34 + 2 = 36.
  EXPECT_EQ(memo.TextLeft(), 34 + 2);
  EXPECT_EQ(memo.Settings().GutterWidth, 34);  // the active settings hold it
}

TEST(GutterWithoutClientAreaTest, MeasuresAgainstTheControlsOwnWidth) {
  TCustomCodeMemo memo;  // shown nowhere: the bounds are what it has
  memo.SetGutter(37);
  EXPECT_EQ(memo.Gutter(), 37);
  // 185 / 5 = 37, so 38 is refused and 37 stays.
  memo.SetGutter(38);  // more than a fifth of 185
  EXPECT_EQ(memo.Gutter(), 37);
  memo.SetBounds(0, 0);  // no width at all: every value is ignored
  memo.SetGutter(0);
  // Even 0, which turns the gutter off when the control has a width, is ignored here.
  EXPECT_EQ(memo.Gutter(), 37);
}

// With the unmeasured 8-pixel character, 9 and -1 are both refused and the default of 2 stays.
TEST_F(PropertiesTest, MarginIsAtMostOneCharacter) {
  for (int value : {9, -1}) {
    memo.SetMargin(value);
    EXPECT_EQ(memo.Margin(), 2) << value;
  }
  memo.SetMargin(8);
  EXPECT_EQ(memo.Margin(), 8);
  // A zero margin is allowed, and the text then starts right at the gutter edge.
  memo.SetMargin(0);
  EXPECT_EQ(memo.TextLeft(), 34);
}

TEST_F(PropertiesTest, ColoursAndDefaultStyleWriteTheActiveSettings) {
  TSM_Settings language;
  // From here on, every setter below writes into language, not into the control's own settings.
  memo.UseSettings(&language);
  memo.SetDef_TextColor(0x123456);
  memo.SetDef_BackColor(0x654321);
  memo.SetDef_FontStyle(fsBold | fsItalic);
  memo.SetSelTextColor(0x111111);
  memo.SetSelTextBack(0x222222);
  memo.SetGutterColor(0x333333);
  memo.SetMarginColor(0x444444);
  memo.SetRightMargin(100);
  // Effect 0 holds the default text colour, background and font style.
  EXPECT_EQ(language.GetEffect(0).Foreground, 0x123456);
  EXPECT_EQ(language.GetEffect(0).Background, 0x654321);
  EXPECT_EQ(language.GetEffect(0).FontStyle, fsBold | fsItalic);
  EXPECT_EQ(language.SelTextColor, 0x111111);
  EXPECT_EQ(language.SelTextBack, 0x222222);
  EXPECT_EQ(language.GutterColor, 0x333333);
  EXPECT_EQ(language.MarginColor, 0x444444);
  EXPECT_EQ(language.RightMargin, 100);
  // Passing nullptr returns the control to its own settings, and the checks below read from those.
  memo.UseSettings(nullptr);
  // The control's own settings were left alone.
  EXPECT_EQ(memo.def_TextColor(), 0);
  EXPECT_EQ(memo.SelTextColor(), clHighlightText);
  EXPECT_EQ(memo.RightMargin(), 80);
}

TEST_F(PropertiesTest, VersionIgnoresWritesAndAboutSharesSettings) {
  // Version is read-only: the write is ignored.
  memo.SetVersion("9.99");
  EXPECT_EQ(memo.Version(), "3.00.39      ");
  // About and SettingsInfo read and write the same value, as each one returns what the other
  // wrote.
  memo.SetAbout("about");
  EXPECT_EQ(memo.SettingsInfo(), "about");
  memo.SetSettingsInfo("settings");
  EXPECT_EQ(memo.About(), "settings");
}

TEST_F(PropertiesTest, ShowFocusLineRepaintsOnlyWhenItChanges) {
  Load("a\rb");
  // Clears the repaint flag on every segment, so the final check can pass only if SetShowFocusLine
  // set the flags again.
  for (TLineNode* s = memo.Store().FirstSegment(); s != nullptr; s = s->Next) s->LineState &= ~lsRepaint;
  const int before = host.Invalidations;
  // The default is already false, so this is not a change and causes no invalidation.
  memo.SetShowFocusLine(false);
  EXPECT_EQ(host.Invalidations, before);
  memo.SetShowFocusLine(true);
  EXPECT_TRUE(memo.ShowFocusLine());
  EXPECT_GT(host.Invalidations, before);
  // Turning the focus line on marks every segment for repaint.
  for (const TLineNode* s = memo.Store().FirstSegment(); s != nullptr; s = s->Next) EXPECT_NE(s->LineState & lsRepaint, 0u);
}

// ---------------------------------------------------------------------------------------------
// The frame

TEST_F(PropertiesTest, FrameChangesRecreateTheWindowAndKeepTheText) {
  Load("hello world");
  // Typing adds an undo step, which must survive the window being recreated.
  Type("!");
  // The anchor is 2 and the caret is 5. Both must still be there after all the recreations.
  memo.SetSelection(2, 5);
  struct Step {
    const char* name;
    std::function<void()> change;
    int recreations;  // after the step
  };
  // The counts add up in order. Three steps leave the count as it was: setting the scroll bars to
  // their current value, changing Ctl3D while there is no border, and changing the flat style
  // while flat bars are off.
  const Step steps[] = {
      {"same scroll bars", [&] { memo.SetScrollBars(TCustomCodeMemo::TScrollStyle::ssBoth); }, 0},
      {"scroll bars", [&] { memo.SetScrollBars(TCustomCodeMemo::TScrollStyle::ssVertical); }, 1},
      {"border", [&] { memo.SetBorderStyle(TBorderStyle::bsNone); }, 2},
      {"3D without border", [&] { memo.SetCtl3D(false); }, 2},
      {"border back", [&] { memo.SetBorderStyle(TBorderStyle::bsSingle); }, 3},
      {"3D with border", [&] { memo.SetCtl3D(true); }, 4},
      {"flat style without flat bars", [&] { memo.SetFlatScrollBarStyle(TFlatScrollStyle::fssEncarta); }, 4},
      {"flat bars", [&] { memo.SetFlatScrollBars(true); }, 5},
      {"flat style", [&] { memo.SetFlatScrollBarStyle(TFlatScrollStyle::fssREGULAR); }, 6},
  };
  // The steps have to run in this order, because each one depends on the frame state the previous
  // steps left.
  for (const Step& step : steps) {
    step.change();
    EXPECT_EQ(host.Recreations, step.recreations) << step.name;
  }
  EXPECT_EQ(memo.ScrollBars(), TCustomCodeMemo::TScrollStyle::ssVertical);
  // The text, the selection and the undo history all come through six window recreations.
  EXPECT_EQ(memo.Text(), "!hello world");
  EXPECT_EQ(memo.SelAnchor(), 2);
  EXPECT_EQ(memo.SelCaret(), 5);
  EXPECT_TRUE(memo.CanUndo());
}

TEST_F(PropertiesTest, FlatScrollBarsOnlyWhereTheHostOffersThem) {
  // The host offers no flat scroll bars, so the request is refused and the window is not
  // recreated.
  host.FlatBars = false;
  memo.SetFlatScrollBars(true);
  EXPECT_FALSE(memo.FlatScrollBars());
  EXPECT_EQ(host.Recreations, 0);
}

// ---------------------------------------------------------------------------------------------
// Change notification

TEST_F(PropertiesTest, ChangedReportsOnceAndOnlyWhenSomethingChanged) {
  int changes = 0;
  memo.OnChange = [&](TCustomCodeMemo&) { ++changes; };
  // Nothing has been noted yet, so OnChange is not called.
  memo.Changed();
  EXPECT_EQ(changes, 0);
  memo.NoteChange(cfScroll);
  memo.BeginUpdate();
  // Inside BeginUpdate the noted change is held back rather than reported.
  memo.Changed();
  EXPECT_EQ(changes, 0);
  memo.EndUpdate();
  memo.Changed();
  EXPECT_EQ(changes, 1);
  // The first report cleared the flags, so a second Changed has nothing to report.
  memo.Changed();
  EXPECT_EQ(changes, 1);
}

TEST_F(PropertiesTest, OnChangeSeesWhatChangedAndMayChangeMore) {
  Load("abcdef");
  memo.Changed();  // what loading left
  std::vector<std::uint32_t> seen;
  memo.OnChange = [&](TCustomCodeMemo& m) {
    seen.push_back(m.ChangeFlags());
    if (seen.size() == 1) m.SetSelection(2, 2);  // reported by a Changed of its own
  };
  memo.NoteChange(cfScroll);
  memo.Changed();
  // ASSERT is used so the indexing below cannot run if there were fewer calls. The nested call saw
  // only cfCaret, which shows cfScroll had already been cleared before the handler ran.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], cfScroll);
  EXPECT_EQ(seen[1], cfCaret);
  EXPECT_EQ(memo.ChangeFlags(), 0u);
}

TEST_F(PropertiesTest, ChangedResumesTheHighlighterAndForgetsTheFirstChangedLine) {
  Load("abc");
  memo.ViewState().FirstChangedLine = memo.Store().FirstSegment();
  // Redraw is off, so Changed keeps the pending state, including FirstChangedLine.
  memo.Perform(WM_SETREDRAW, 0);
  memo.Changed();
  EXPECT_NE(memo.ViewState().FirstChangedLine, nullptr);  // held with the flags
  // Turning redraw back on handles the held change and forgets the line.
  memo.Perform(WM_SETREDRAW, 1);
  EXPECT_EQ(memo.ViewState().FirstChangedLine, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Selection wrappers

TEST_F(PropertiesTest, SelectionPropertiesGoThroughTheMessages) {
  Load("ab\rcd\ref");
  memo.SetSelStart(1);
  // The length is set counting each line end as one character: b, break, c, d, break, e.
  memo.SetSelLength(6);
  EXPECT_EQ(memo.GetSelStart(), 1);
  EXPECT_EQ(memo.GetSelLength(), 8);  // two line ends of two characters each
  EXPECT_EQ(memo.GetSelText(), "b\r\ncd\r\ne");
  memo.SetSelLineStyle(lsLF);
  // With lsLF each line end counts as one character, so the length goes back to 6.
  EXPECT_EQ(memo.GetSelLength(), 6);
  EXPECT_EQ(memo.GetSelText(), "b\rcd\re");
  // Replacing "b…e" with X leaves "a" + "X" + "f".
  memo.SetSelText("X");
  EXPECT_EQ(memo.Text(), "aXf");
  EXPECT_EQ(memo.GetSelText(), "");
  memo.SelectAll();
  EXPECT_EQ(memo.GetSelText(), "aXf");
  // A single Undo restores the original text, showing the replacement was recorded as one step.
  memo.Undo();
  EXPECT_EQ(memo.Text(), "ab\rcd\ref");  // one replacement, one undo step
  // Clear empties the text and also leaves nothing to undo.
  memo.Clear();
  EXPECT_EQ(memo.Text(), "");
  EXPECT_FALSE(memo.CanUndo());
}

// A control whose selection message answers from elsewhere sees its properties follow.
class OffsetSelectionMemo : public TCustomCodeMemo {
 public:
  using TCustomCodeMemo::TCustomCodeMemo;
  // Answers selection queries (smmSet not set) with 99 for both ends; setting the selection and
  // every other message go to the base class.
  LRESULT PerformMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == SMM_SELECTION && (wParam & smmSet) == 0) {
      // lParam points to two ints, and this override writes 99 into both.
      int* pair = reinterpret_cast<int*>(lParam);
      pair[0] = pair[1] = 99;
      return 0;
    }
    return TCustomCodeMemo::PerformMessage(msg, wParam, lParam);
  }
};

TEST(PropertyWrapperTest, PropertiesAskTheWindowProcedure) {
  OffsetSelectionMemo memo;
  // The wrapper reads through PerformMessage, so it sees the overridden 99. Both ends are equal,
  // so the selected text is empty.
  EXPECT_EQ(memo.GetSelStart(), 99);
  EXPECT_EQ(memo.GetSelText(), "");
}

// ---------------------------------------------------------------------------------------------
// Focus

TEST_F(PropertiesTest, FocusMakesTheControlTheTargetOfTheKeyMap) {
  Load("abc");
  // Focus makes this control the command target of its key map and shows the caret.
  memo.Perform(WM_SETFOCUS);
  EXPECT_EQ(memo.KeyController().CommandTarget(), &memo);
  EXPECT_TRUE(host.CaretShown);
  memo.Perform(WM_KILLFOCUS);
  EXPECT_FALSE(host.CaretShown);

  // Two controls on one language: the key map works on whichever got the focus last.
  TSM_Settings language;
  // A second control on its own host, 640 by 170.
  THeadlessHost otherHost(640, 170);
  TCustomCodeMemo other(otherHost);
  memo.UseSettings(&language);
  other.UseSettings(&language);
  // Both controls share the key map through language, so focus decides which one it acts on.
  other.Perform(WM_SETFOCUS);
  EXPECT_EQ(language.Keys.CommandTarget(), &other);
  memo.Visible = false;
  memo.Perform(WM_SETFOCUS);  // hidden: the focus does not take the key map
  EXPECT_EQ(language.Keys.CommandTarget(), &other);
  memo.Visible = true;
  memo.Perform(WM_SETFOCUS);
  EXPECT_EQ(language.Keys.CommandTarget(), &memo);
  // language is a local, destroyed before the fixture's memo, so both controls are detached from
  // it first.
  memo.UseSettings(nullptr);
  other.UseSettings(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Font

// Every character 9 pixels wide, except i in bold italic, which is narrower.
class ItalicIMetrics : public TFontMetrics {
 public:
  // Line height 14 with leading 2. The average width is 10 in bold and 9 otherwise.
  TTextMetrics Metrics(const TFont& font) const override {
    TTextMetrics tm;
    tm.Height = 14;
    tm.AveCharWidth = (font.Style & fsBold) != 0 ? 10 : 9;
    tm.ExternalLeading = 2;
    return tm;
  }
  // "i" in bold italic measures 5 pixels; everything else measures 9 per character.
  int TextWidth(const TFont& font, std::string_view text) const override {
    const bool boldItalic = (font.Style & (fsBold | fsItalic)) == (fsBold | fsItalic);
    return boldItalic && text == "i" ? 5 : 9 * static_cast<int>(text.size());
  }
};

TEST_F(PropertiesTest, FontMeasuringUsesBoldItalicForThePitch) {
  // The fixture's default metrics give a fixed pitch with 8-pixel characters.
  memo.MeasureFont();
  EXPECT_TRUE(memo.FixedPitch());
  EXPECT_EQ(memo.CharWidth(), 8);
  // Line height is the height plus the leading plus one, as the later cases show: 14 + 2 + 1 = 17
  // and 12 + 3 + 1 = 16.
  EXPECT_EQ(memo.LineHeight(), 16 + 1);
  // For a fixed pitch, a table of 301 widths is kept, all equal to the cell width.
  ASSERT_EQ(memo.CharWidths().size(), 301u);
  EXPECT_EQ(memo.CharWidths().front(), 8);
  EXPECT_EQ(memo.CharWidths().back(), 8);

  host.SetMetrics(std::make_unique<ItalicIMetrics>());
  memo.MeasureFont();
  // The narrow bold italic "i" makes the pitch proportional, so the width table is dropped.
  EXPECT_FALSE(memo.FixedPitch());  // fixed in the normal face only
  EXPECT_EQ(memo.CharWidth(), 10);  // the bold italic average
  EXPECT_EQ(memo.LineHeight(), 14 + 2 + 1);
  EXPECT_TRUE(memo.CharWidths().empty());
  EXPECT_EQ(memo.FixedCell(), 8);

  // Judging by the expected values, this gives a cell of 7, a height of 12 and a leading of 3.
  host.SetMetrics(std::make_unique<THeadlessFixedMetrics>(7, 12, 3));
  memo.MeasureFont();
  EXPECT_TRUE(memo.FixedPitch());
  EXPECT_EQ(memo.FixedCell(), 7);
  EXPECT_EQ(memo.LineHeight(), 12 + 3 + 1);
}

TEST_F(PropertiesTest, FontChangeRemeasuresAndTheOwnSettingsTakeTheFont) {
  const std::string line(100, 'x');
  Load(line);
  memo.SetWordWrap(true);
  const int rowsAt8 = memo.Store().LineCount();
  // The metrics are switched before SetFont so that the remeasure done by SetFont uses 16-pixel
  // characters.
  host.SetMetrics(std::make_unique<THeadlessFixedMetrics>(16, 20, 0));
  TFont font = memo.Font();
  font.Name = "Liberation Mono";
  font.Size = 14;
  memo.SetFont(font);
  // With no outside settings in use, the font name and size go into the control's own settings.
  EXPECT_EQ(memo.Settings().FontName, "Liberation Mono");
  EXPECT_EQ(memo.Settings().FontSize, 14);
  EXPECT_EQ(memo.CharWidth(), 16);
  // Doubling the character width from 8 to 16 fits fewer characters per row, so the same 100
  // characters need more rows.
  EXPECT_GT(memo.Store().LineCount(), rowsAt8);  // wider characters: the text wrapped again
  memo.CheckInvariants();
}

// ---------------------------------------------------------------------------------------------
// Destruction

TEST(DestructionTest, TheUndoLogGoesWithTheLastControlOfItsStore) {
  std::shared_ptr<TTextStore> kept;
  {
    TCustomCodeMemo memo;
    // ReplaceSel records an undo step in the store's log.
    memo.ReplaceSel("abc");
    // Holds the store past the control's lifetime.
    kept = memo.SharedStore();
  }
  // After its only control is destroyed, the store still has an undo stack, but that stack is now
  // empty.
  ASSERT_NE(kept->UndoStack(), nullptr);
  EXPECT_FALSE(kept->UndoStack()->CanUndo());

  TCustomCodeMemo first;
  first.ReplaceSel("abc");
  {
    TCustomCodeMemo second;
    std::shared_ptr<TTextStore> store = first.SharedStore();
    // SMM_TEXTSTORE with wParam 1 and a pointer to a shared_ptr makes second show first's store;
    // it answers 1 on success.
    ASSERT_EQ(second.Perform(SMM_TEXTSTORE, 1, reinterpret_cast<LPARAM>(&store)), 1);
  }
  EXPECT_TRUE(first.CanUndo());  // the other control still shows the store and its history
}

}  // namespace
}  // namespace quintor
