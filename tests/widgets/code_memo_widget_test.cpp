// The editor widget on a real QApplication (offscreen platform): keys, mouse, wheel and scroll bars
// reach the control, the desktop clipboard carries copy and paste, and what the widget shows is the
// painted text with the caret on top.
#include "widgets/code_memo_widget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPaintEvent>
#include <QScrollBar>
#include <QStyleHints>
#include <QTest>
#include <QWheelEvent>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "editor/core/effect_colors.h"
#include "editor/view/line_draw_data.h"
#include "platform/exceptions.h"

namespace quintor {
namespace {

using TScrollStyle = TCustomCodeMemo::TScrollStyle;

std::string Lines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

// An editor beside a line edit in one window, the editor focused, with text loaded as a document.
class CodeMemoWidgetTest : public ::testing::Test {
 protected:
  CodeMemoWidgetTest() : editor(&window), other(&window) {
    window.resize(700, 460);
    editor.setGeometry(0, 0, 640, 400);
    other.setGeometry(0, 420, 200, 30);
    window.show();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    editor.setFocus();
    QApplication::processEvents();
  }

  TCodeMemo& Memo() { return editor.Memo(); }
  QWidget* Viewport() { return editor.viewport(); }
  void Load(const std::string& text) {
    TReadOnlyMemoryStream stream(text.data(), static_cast<std::int64_t>(text.size()));
    editor.Memo().LoadFromStream(stream);
    QApplication::processEvents();
  }
  [[nodiscard]] int LineStart(int line) { return Memo().Store().LineByIndex(line).Start; }
  // The middle of the left half of a character cell, in viewport pixels: a press there lands before
  // that character.
  QPoint CellPoint(int line, int column) {
    return {Memo().TextLeft() + (column - Memo().LeftColumn()) * Memo().CharWidth() + Memo().CharWidth() / 4,
            (line - Memo().TopLine()) * Memo().LineHeight() + Memo().LineHeight() / 2};
  }
  QImage Shown() { return Viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
  void Wheel(int angle) {
    const QPointF at(50, 50);
    QWheelEvent wheel(at, Viewport()->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(Viewport(), &wheel);
  }

  QWidget window;
  TCodeMemoWidget editor;
  QLineEdit other;
};

// ---------------------------------------------------------------------------------------------
// Keys

TEST_F(CodeMemoWidgetTest, TypedKeysEditTheTextAndTabStaysInTheEditor) {
  ASSERT_TRUE(editor.hasFocus());
  Load("");
  QTest::keyClicks(&editor, "hello");
  EXPECT_EQ(Memo().Text(), "hello");
  QTest::keyClick(&editor, Qt::Key_Backspace);
  QTest::keyClick(&editor, Qt::Key_Return);
  QTest::keyClicks(&editor, "x");
  EXPECT_EQ(Memo().Text(), "hell\rx");
  // A character outside ASCII, from a key with no virtual key, arrives as its byte in the document's
  // code page.
  QKeyEvent accented(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(0x00E9)));
  QApplication::sendEvent(&editor, &accented);
  EXPECT_EQ(Memo().Text(), "hell\rx\xE9");

  // Tab is the editor's key, not a move to the line edit.
  const int before = static_cast<int>(Memo().Text().size());
  QTest::keyClick(&editor, Qt::Key_Tab);
  EXPECT_TRUE(editor.hasFocus());
  EXPECT_GT(static_cast<int>(Memo().Text().size()), before);
}

// Records the areas the viewport is asked to paint.
class TPaintAreas : public QObject {
 public:
  explicit TPaintAreas(QWidget* viewport) { viewport->installEventFilter(this); }
  std::vector<QRect> Areas;

 protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() == QEvent::Paint) Areas.push_back(static_cast<QPaintEvent*>(event)->rect());
    return false;
  }
};

TEST_F(CodeMemoWidgetTest, AKeystrokeBringsOnlyItsRowToTheScreen) {
  Load(Lines(20));
  Memo().SetSelection(LineStart(3) + 2, LineStart(3) + 2);
  QApplication::processEvents();
  TPaintAreas painted(Viewport());
  QTest::keyClick(&editor, Qt::Key_Q);
  QApplication::processEvents();
  QApplication::processEvents();
  ASSERT_EQ(Memo().Store().LineByIndex(3).Segment->Text()[2], 'q');
  ASSERT_FALSE(painted.Areas.empty());
  const int rowTop = 3 * Memo().LineHeight();
  for (const QRect& area : painted.Areas) {
    EXPECT_GE(area.top(), rowTop);
    EXPECT_LE(area.bottom(), rowTop + Memo().LineHeight() - 1);
  }
  // What reached the screen is what the buffer holds (right of the caret, which the buffer lacks).
  const QImage shown = Shown();
  const QImage buffer = editor.BackBuffer().convertToFormat(QImage::Format_RGB32);
  const QRect row(Memo().TextLeft() + 5 * Memo().CharWidth(), rowTop, 200, Memo().LineHeight());
  EXPECT_TRUE(shown.copy(row) == buffer.copy(row));
}

TEST_F(CodeMemoWidgetTest, AnEditMadeWhileALineIsDrawnIsShownWithoutAnotherEvent) {
  Load(Lines(5));
  bool edited = false;
  Memo().OnDrawLine = [&](TCustomCodeMemo& memo, TLineDrawData&) {
    if (edited) return;
    edited = true;
    memo.SetSelection(0, 0);
    memo.ReplaceSel("Z");
  };
  editor.RepaintAll();
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  ASSERT_TRUE(edited);
  EXPECT_EQ(Memo().Store().LineByIndex(0).Segment->Text()[0], 'Z');
  // The paint the edit cut short is done over again on its own.
  EXPECT_FALSE(editor.Painter().RepaintPending());
  EXPECT_GE(editor.Painter().LastPaint().LinesDrawn, 5);
  Memo().OnDrawLine = nullptr;
}

TEST_F(CodeMemoWidgetTest, CommandKeysTypeNothing) {
  Load("abc\ndef\n");
  // Ctrl+Y deletes the line; the character Qt reports with it is not typed.
  QTest::keyClick(&editor, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(Memo().Text(), "def\r");
  // A Ctrl key with no binding does nothing at all.
  QTest::keyClick(&editor, Qt::Key_B, Qt::ControlModifier);
  EXPECT_EQ(Memo().Text(), "def\r");
  // Ctrl+Z brings the line back.
  QTest::keyClick(&editor, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Memo().Text(), "abc\rdef\r");
}

TEST_F(CodeMemoWidgetTest, ShiftWithArrowsSelects) {
  Load("abcdef\nghijkl\nmnopqr\n");
  QTest::keyClick(&editor, Qt::Key_Right);
  QTest::keyClick(&editor, Qt::Key_Right, Qt::ShiftModifier);
  QTest::keyClick(&editor, Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(Memo().SelAnchor(), 1);
  EXPECT_EQ(Memo().SelCaret(), 3);
  QTest::keyClick(&editor, Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(Memo().SelAnchor(), 1);
  EXPECT_EQ(Memo().SelCaret(), LineStart(1) + 3);
  EXPECT_EQ(Memo().SelText(), "bcdef\r\nghi");
  // An arrow without Shift collapses it again.
  QTest::keyClick(&editor, Qt::Key_Left);
  EXPECT_EQ(Memo().SelAnchor(), Memo().SelCaret());
}

TEST_F(CodeMemoWidgetTest, CtrlKIIndentsTheSelectedLines) {
  Load("one\ntwo\nthree\n");
  QTest::keyClick(&editor, Qt::Key_Down, Qt::ShiftModifier);
  QTest::keyClick(&editor, Qt::Key_Right, Qt::ShiftModifier);
  QTest::keyClick(&editor, Qt::Key_K, Qt::ControlModifier);
  QTest::keyClick(&editor, Qt::Key_I);
  const std::string text = Memo().Text();
  // The first two lines moved right by the same indent; the third is untouched and no 'i' was typed.
  const std::size_t indent = text.find("one");
  ASSERT_NE(indent, std::string::npos);
  ASSERT_GT(indent, 0U);
  const std::string blank = text.substr(0, indent);
  EXPECT_EQ(blank.find_first_not_of(" \t"), std::string::npos) << blank;
  EXPECT_EQ(text, blank + "one\r" + blank + "two\rthree\r");

  // And Ctrl+K U takes it back.
  QTest::keyClick(&editor, Qt::Key_K, Qt::ControlModifier);
  QTest::keyClick(&editor, Qt::Key_U);
  EXPECT_EQ(Memo().Text(), "one\rtwo\rthree\r");
}

TEST_F(CodeMemoWidgetTest, FocusComesAndGoesWithTheCaret) {
  Load("abc\n");
  EXPECT_TRUE(editor.Host().Focused());
  QApplication::processEvents();
  (void)Shown();
  EXPECT_TRUE(editor.Host().Caret().Shown);
  other.setFocus();
  QApplication::processEvents();
  EXPECT_FALSE(editor.Host().Caret().Shown);
  // A press in the text brings the focus back.
  QTest::mouseClick(Viewport(), Qt::LeftButton, {}, CellPoint(0, 2));
  EXPECT_TRUE(editor.hasFocus());
  EXPECT_EQ(Memo().SelCaret(), 2);
}

// ---------------------------------------------------------------------------------------------
// Mouse

TEST_F(CodeMemoWidgetTest, PressMoveReleaseSelectsBetweenThePoints) {
  Load("alpha beta gamma\nsecond line\nthird\n");
  other.setFocus();
  QTest::mousePress(Viewport(), Qt::LeftButton, {}, CellPoint(0, 2));
  EXPECT_TRUE(editor.hasFocus());
  QTest::mouseMove(Viewport(), CellPoint(1, 4));
  QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, CellPoint(1, 4));
  EXPECT_EQ(Memo().SelAnchor(), 2);
  EXPECT_EQ(Memo().SelCaret(), LineStart(1) + 4);
  EXPECT_FALSE(Memo().MouseSelecting());
  // A move after the release changes nothing.
  QTest::mouseMove(Viewport(), CellPoint(2, 1));
  EXPECT_EQ(Memo().SelCaret(), LineStart(1) + 4);
}

TEST_F(CodeMemoWidgetTest, ShiftClickExtendsTheSelection) {
  Load("alpha beta gamma\nsecond line\n");
  QTest::mouseClick(Viewport(), Qt::LeftButton, {}, CellPoint(0, 3));
  // Far enough apart in time not to count as a double click.
  QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
  QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::ShiftModifier, CellPoint(1, 2));
  EXPECT_EQ(Memo().SelStart(), 3);
  EXPECT_EQ(Memo().SelEnd(), LineStart(1) + 2);
}

TEST_F(CodeMemoWidgetTest, DoubleClickSelectsAWordAndTripleClickTheLine) {
  Load("alpha beta gamma\nsecond line\n");
  const QPoint beta = CellPoint(0, 7);
  // What Qt delivers for a double click: press, release, double-click, release.
  QTest::mousePress(Viewport(), Qt::LeftButton, {}, beta);
  QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, beta);
  QTest::mouseDClick(Viewport(), Qt::LeftButton, {}, beta);
  QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, beta);
  EXPECT_EQ(Memo().SelText(), "beta");
  // A third quick press on the same line takes the whole line with its line break.
  QTest::mousePress(Viewport(), Qt::LeftButton, {}, beta);
  QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, beta);
  EXPECT_EQ(Memo().SelStart(), 0);
  EXPECT_EQ(Memo().SelEnd(), LineStart(1));
}

TEST_F(CodeMemoWidgetTest, DraggingBelowTheViewScrollsWhileTheButtonIsDown) {
  Load(Lines(200));
  QTest::mousePress(Viewport(), Qt::LeftButton, {}, CellPoint(0, 1));
  QTest::mouseMove(Viewport(), QPoint(CellPoint(0, 1).x(), Viewport()->height() + 20));
  QTest::qWait(400);
  const int scrolled = Memo().TopLine();
  EXPECT_GT(scrolled, 0);
  EXPECT_GT(Memo().SelCaret(), LineStart(Memo().VisibleRows()));
  QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, QPoint(CellPoint(0, 1).x(), Viewport()->height() + 20));
  EXPECT_FALSE(Memo().Autoscrolling());
  QTest::qWait(200);
  EXPECT_EQ(Memo().TopLine(), scrolled);
  EXPECT_EQ(editor.Host().ActiveTimers(), 0U);
}

TEST_F(CodeMemoWidgetTest, ThePointerShapeFollowsWhatLiesUnderIt) {
  Load("alpha\n");
  ASSERT_GT(Memo().TextLeft(), 2);
  QTest::mouseMove(Viewport(), CellPoint(0, 1));
  EXPECT_EQ(Viewport()->cursor().shape(), Qt::IBeamCursor);
  QTest::mouseMove(Viewport(), QPoint(1, 5));
  EXPECT_EQ(Viewport()->cursor().shape(), Qt::ArrowCursor);
}

// ---------------------------------------------------------------------------------------------
// Wheel and scroll bars

TEST_F(CodeMemoWidgetTest, WheelScrollsByTheDesktopsLinesPerNotch) {
  Load(Lines(200));
  const int lines = QGuiApplication::styleHints()->wheelScrollLines();
  ASSERT_GT(lines, 0);
  Wheel(-120);
  EXPECT_EQ(Memo().TopLine(), lines);
  // Halves of a notch add up to one.
  Wheel(-60);
  EXPECT_EQ(Memo().TopLine(), lines);
  Wheel(-60);
  EXPECT_EQ(Memo().TopLine(), 2 * lines);
  Wheel(240);
  EXPECT_EQ(Memo().TopLine(), 0);
  EXPECT_EQ(editor.verticalScrollBar()->value(), 0);
}

TEST_F(CodeMemoWidgetTest, KeyReleasesAndTheWheelReachTheControlsEvents) {
  std::vector<int> released;
  Memo().OnKeyUp = [&](TCustomCodeMemo&, std::uint16_t& key, TShiftState) { released.push_back(key); };
  QTest::keyClick(&editor, Qt::Key_A);
  EXPECT_EQ(released, (std::vector<int>{'A'}));

  Load(Lines(100));
  int wheels = 0;
  Memo().OnMouseWheel = [&](TCustomCodeMemo&, TShiftState, int delta, TPoint at, bool& handled) {
    EXPECT_EQ(delta, -120);
    EXPECT_EQ(at, (TPoint{50, 50}));
    ++wheels;
    handled = true;
  };
  Wheel(-120);
  EXPECT_EQ(wheels, 1);
  EXPECT_EQ(Memo().TopLine(), 0);  // the handler took the wheel: no scrolling
  Memo().OnMouseWheel = nullptr;
  Wheel(-120);
  EXPECT_EQ(Memo().TopLine(), QGuiApplication::styleHints()->wheelScrollLines());
}

TEST_F(CodeMemoWidgetTest, ScrollBarsShowTheViewAndScrollIt) {
  Load(Lines(100) + std::string(300, 'w') + "\n");
  QScrollBar* vertical = editor.verticalScrollBar();
  const int rows = Memo().VisibleRows();
  ASSERT_GT(rows, 2);
  EXPECT_EQ(Memo().Store().LineCount(), 101);
  // The last line reaches the bottom at the bar's maximum.
  EXPECT_EQ(vertical->maximum(), Memo().Store().LineCount() - rows + 1);
  EXPECT_EQ(vertical->pageStep(), rows);
  EXPECT_TRUE(vertical->isEnabled());

  vertical->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(Memo().TopLine(), 1);
  vertical->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(Memo().TopLine(), 1 + Viewport()->height() / Memo().LineHeight());
  EXPECT_EQ(vertical->value(), Memo().TopLine());
  // Dragging the thumb.
  vertical->setSliderPosition(40);
  EXPECT_EQ(Memo().TopLine(), 40);
  EXPECT_EQ(vertical->value(), 40);
  vertical->triggerAction(QAbstractSlider::SliderToMinimum);
  EXPECT_EQ(Memo().TopLine(), 0);

  // The control scrolling by itself moves the bar.
  QTest::keyClick(&editor, Qt::Key_End, Qt::ControlModifier);
  EXPECT_GT(Memo().TopLine(), 0);
  EXPECT_EQ(vertical->value(), std::min(Memo().TopLine(), vertical->maximum()));

  QScrollBar* horizontal = editor.horizontalScrollBar();
  editor.horizontalScrollBar()->setSliderPosition(5);
  EXPECT_EQ(Memo().LeftColumn(), 5);
  horizontal->triggerAction(QAbstractSlider::SliderSingleStepSub);
  EXPECT_EQ(Memo().LeftColumn(), 4);
}

TEST_F(CodeMemoWidgetTest, ShortTextGreysTheBarsOut) {
  Load("short\n");
  EXPECT_TRUE(editor.verticalScrollBar()->isVisible());
  EXPECT_FALSE(editor.verticalScrollBar()->isEnabled());
  EXPECT_FALSE(editor.horizontalScrollBar()->isEnabled());
}

TEST_F(CodeMemoWidgetTest, TheScrollBarsPropertyChoosesTheBarsShown) {
  struct Case {
    TScrollStyle Style;
    bool Horizontal;
    bool Vertical;
  };
  for (const Case& c : {Case{TScrollStyle::ssNone, false, false}, Case{TScrollStyle::ssHorizontal, true, false},
                        Case{TScrollStyle::ssVertical, false, true}, Case{TScrollStyle::ssBoth, true, true}}) {
    SCOPED_TRACE(static_cast<int>(c.Style));
    Memo().SetScrollBars(c.Style);
    QApplication::processEvents();
    EXPECT_EQ(editor.horizontalScrollBar()->isVisible(), c.Horizontal);
    EXPECT_EQ(editor.verticalScrollBar()->isVisible(), c.Vertical);
    // The view's size follows the bars: the rows the control counts fit the viewport.
    EXPECT_EQ(Memo().VisibleRows(), Viewport()->height() / Memo().LineHeight());
    EXPECT_EQ(Memo().VisibleColumns(), (Viewport()->width() - Memo().TextLeft()) / Memo().CharWidth());
  }
}

TEST(QtScrollRangeTest, TheLastPositionShowsTheLastItemAtTheBottom) {
  struct Case {
    TScrollInfo Info;
    TQtScrollRange Range;
  };
  const Case cases[] = {
      {{0, 100, 20, 5, true}, {0, 81, 20, 5}},
      {{0, 10, 20, 0, false}, {0, 0, 20, 0}},     // a page longer than the text
      {{0, 50, 0, 7, true}, {0, 50, 0, 7}},       // no page: the range as given
      {{0, 100, 20, 95, true}, {0, 81, 20, 81}},  // a position past the last page
      {{0, 0, 0, 0, false}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Info.Max);
    EXPECT_EQ(QtScrollRangeOf(c.Info), c.Range);
  }
}

// ---------------------------------------------------------------------------------------------
// Clipboard

TEST_F(CodeMemoWidgetTest, CopyAndPasteGoThroughTheDesktopClipboard) {
  Load("alpha beta gamma\n");
  QClipboard* clipboard = QGuiApplication::clipboard();
  Memo().SetSelection(6, 10);
  QTest::keyClick(&editor, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(clipboard->text(), QStringLiteral("beta"));
  EXPECT_EQ(Memo().Text(), "alpha beta gamma\r");

  // Text another program put there.
  clipboard->setText(QStringLiteral("XY\u00E9"));
  Memo().SetSelection(0, 0);
  QTest::keyClick(&editor, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Memo().Text(), "XY\xE9" "alpha beta gamma\r");
  EXPECT_EQ(Memo().SelCaret(), 3);
}

// ---------------------------------------------------------------------------------------------
// Painting

bool Near(QRgb pixel, TColor color, int tolerance) {
  return std::abs(qRed(pixel) - (color & 0xFF)) <= tolerance &&
         std::abs(qGreen(pixel) - ((color >> 8) & 0xFF)) <= tolerance &&
         std::abs(qBlue(pixel) - ((color >> 16) & 0xFF)) <= tolerance;
}

// The device pixel of a viewport point in an image of the viewport (the screen may scale).
QPoint Device(const QImage& image, QPoint logical) {
  const qreal ratio = image.devicePixelRatio();
  return {qRound(logical.x() * ratio), qRound(logical.y() * ratio)};
}

// Whether a pixel of the character cell at (row, column) on screen has the colour.
bool CellHasColor(const QImage& image, const TCodeMemo& memo, int row, int column, TColor color) {
  const int left = memo.TextLeft() + (column - memo.LeftColumn()) * memo.CharWidth();
  const int top = row * memo.LineHeight();
  const QPoint from = Device(image, QPoint(left, top));
  const QPoint to = Device(image, QPoint(left + memo.CharWidth(), top + memo.LineHeight()));
  for (int y = from.y(); y < to.y(); ++y)
    for (int x = from.x(); x < to.x(); ++x)
      if (image.valid(x, y) && Near(image.pixel(x, y), color, 24)) return true;
  return false;
}

class CodeMemoWidgetPaintTest : public CodeMemoWidgetTest {
 protected:
  CodeMemoWidgetPaintTest() { editor.SetLanguage(TBuiltinLanguage::blHtml); }
  // The colour the language gives the character at offset.
  TColor ColorAt(int offset) {
    const TLineLocation at = Memo().Store().LocateOffset(offset);
    const std::uint8_t* styles = at.Segment->StyleBytes();
    EXPECT_NE(styles, nullptr);
    if (styles == nullptr) return clBlack;
    const int effect = Memo().Settings().GetMap(styles[offset - at.Start]);
    return ResolveEffectColors(Memo().Settings(), effect, editor.Host().SystemColors()).Text;
  }
};

TEST_F(CodeMemoWidgetPaintTest, ATagShowsInItsColourWhereTheMetricsPutIt) {
  Load("plain <b>bold</b>\n");
  const TColor tag = ColorAt(7);    // the b of <b>
  const TColor plain = ColorAt(1);  // the l of plain
  ASSERT_NE(tag, plain);
  const QImage image = Shown();
  EXPECT_TRUE(CellHasColor(image, Memo(), 0, 7, tag));
  EXPECT_FALSE(CellHasColor(image, Memo(), 0, 1, tag));
  EXPECT_TRUE(CellHasColor(image, Memo(), 0, 1, plain));
  // Where there is no text, the plain background.
  const TColor back = ResolveEffectColors(Memo().Settings(), 0, editor.Host().SystemColors()).Back;
  EXPECT_TRUE(Near(image.pixel(Device(image, QPoint(Viewport()->width() - 5, Viewport()->height() - 5))), back, 0));
}

TEST_F(CodeMemoWidgetPaintTest, AnotherLanguageRecoloursTheText) {
  Load("plain <b>bold</b>\n");
  const TColor tag = ColorAt(7);
  ASSERT_TRUE(CellHasColor(Shown(), Memo(), 0, 7, tag));
  editor.SetLanguage(TBuiltinLanguage::blPlainText);
  EXPECT_EQ(editor.Language(), TBuiltinLanguage::blPlainText);
  // The text stays; plain text draws the tag in its one colour.
  EXPECT_EQ(Memo().Text(), "plain <b>bold</b>\r");
  const QImage image = Shown();
  EXPECT_FALSE(CellHasColor(image, Memo(), 0, 7, tag));
  EXPECT_TRUE(CellHasColor(image, Memo(), 0, 7, ColorAt(7)));
}

TEST_F(CodeMemoWidgetPaintTest, AnEditRedrawsOnlyItsLineAndTheScreenFollows) {
  Load("<p>one</p>\n<p>two</p>\n");
  (void)Shown();
  Memo().SetSelection(0, 0);
  QTest::keyClicks(&editor, "x ");
  const QImage image = Shown();
  EXPECT_LE(editor.Painter().LastPaint().LinesDrawn, 2);
  // The tag moved two cells right on the first line and stayed on the second.
  const TColor tag = ColorAt(3);
  EXPECT_FALSE(CellHasColor(image, Memo(), 0, 1, tag));
  EXPECT_TRUE(CellHasColor(image, Memo(), 0, 3, tag));
  EXPECT_TRUE(CellHasColor(image, Memo(), 1, 1, tag));
}

TEST_F(CodeMemoWidgetPaintTest, GrowingTheWidgetDrawsTheLinesThatComeIntoView) {
  Load(Lines(20) + "<b>last</b>\n");
  editor.resize(640, 3 * Memo().LineHeight() + 40);
  QApplication::processEvents();
  (void)Shown();
  const int rows = Memo().VisibleRows();
  EXPECT_EQ(rows, Viewport()->height() / Memo().LineHeight());
  editor.resize(640, 400);
  QApplication::processEvents();
  EXPECT_GT(Memo().VisibleRows(), rows);
  const QImage image = Shown();
  // The back buffer has the screen's pixels, not the viewport's logical ones.
  EXPECT_EQ(editor.BackBuffer().devicePixelRatio(), Viewport()->devicePixelRatioF());
  EXPECT_EQ(editor.BackBuffer().size(), Viewport()->size() * Viewport()->devicePixelRatioF());
  EXPECT_TRUE(CellHasColor(image, Memo(), 20, 1, ColorAt(LineStart(20) + 1)));
}

TEST_F(CodeMemoWidgetPaintTest, AHiddenEditorGivesItsBufferBackAndShowsWhatChangedMeanwhile) {
  Load("plain text\n");
  (void)Shown();
  const TColor plain = ColorAt(1);
  ASSERT_FALSE(editor.BackBuffer().isNull());
  editor.hide();
  QApplication::processEvents();
  EXPECT_TRUE(editor.BackBuffer().isNull());
  // An edit while hidden draws nothing; the first paint after showing draws it.
  Memo().SetSelection(0, 0);
  Memo().ReplaceSel("<b>x</b> ");
  editor.show();
  editor.setFocus();
  QApplication::processEvents();
  const QImage image = Shown();
  EXPECT_FALSE(editor.BackBuffer().isNull());
  const TColor tag = ColorAt(1);
  ASSERT_NE(tag, plain);
  // The tag where "plain" stood, and "plain" moved nine cells right.
  EXPECT_TRUE(CellHasColor(image, Memo(), 0, 1, tag));
  EXPECT_FALSE(CellHasColor(image, Memo(), 0, 1, plain));
  EXPECT_TRUE(CellHasColor(image, Memo(), 0, 10, plain));
}

TEST_F(CodeMemoWidgetPaintTest, TheCaretInvertsItsCellOnlyWhileFocused) {
  Load("plain text\n");
  Memo().SetSelection(3, 3);
  QApplication::processEvents();
  QImage image = Shown();
  const QImage& buffer = editor.BackBuffer();
  const TCaretState caret = editor.Host().Caret();
  ASSERT_TRUE(caret.Shown);
  EXPECT_EQ(caret.Pos.x, Memo().TextLeft() + 3 * Memo().CharWidth());
  EXPECT_EQ(caret.Pos.y, 0);
  EXPECT_EQ(caret.Width, 2);
  EXPECT_EQ(caret.Height, Memo().LineHeight());
  const QPoint inside = Device(image, QPoint(caret.Pos.x, caret.Pos.y + 2));
  const QRgb under = buffer.pixel(inside);
  EXPECT_EQ(image.pixel(inside), qRgb(255 - qRed(under), 255 - qGreen(under), 255 - qBlue(under)));
  const QPoint beside = Device(image, QPoint(caret.Pos.x + caret.Width + 1, caret.Pos.y + 2));
  EXPECT_EQ(image.pixel(beside), buffer.pixel(beside));

  // Overwrite mode shows a block as wide as the character.
  QTest::keyClick(&editor, Qt::Key_Insert);
  image = Shown();
  EXPECT_EQ(editor.Host().Caret().Width, Memo().CharWidth());

  other.setFocus();
  QApplication::processEvents();
  image = Shown();
  EXPECT_EQ(image.pixel(inside), editor.BackBuffer().pixel(inside));
}

// ---------------------------------------------------------------------------------------------
// Host services

TEST_F(CodeMemoWidgetTest, ATimerMayStopItselfFromItsOwnTick) {
  TQtControlHost& host = editor.Host();
  int ticks = 0;
  int id = 0;
  id = host.StartTimer(1, [&] {
    ++ticks;
    host.StopTimer(id);
  });
  EXPECT_GT(id, 0);
  int other = 0;
  const int second = host.StartTimer(1, [&] { ++other; });
  EXPECT_NE(second, id);
  QTest::qWait(60);
  EXPECT_EQ(ticks, 1);
  EXPECT_GT(other, 1);
  host.StopTimer(second);
  EXPECT_EQ(host.ActiveTimers(), 0U);
  EXPECT_EQ(host.StartTimer(1, nullptr), 0);
}

TEST(SystemPaletteOfTest, NamedColoursComeFromThePalette) {
  QPalette palette;
  palette.setColor(QPalette::Active, QPalette::Base, QColor(0x10, 0x20, 0x30));
  palette.setColor(QPalette::Active, QPalette::Text, QColor(0x40, 0x50, 0x60));
  palette.setColor(QPalette::Active, QPalette::Highlight, QColor(0x70, 0x80, 0x90));
  palette.setColor(QPalette::Active, QPalette::Button, QColor(0xA0, 0xB0, 0xC0));
  const TSystemPalette colors = SystemPaletteOf(palette);
  EXPECT_EQ(ColorToRGB(clWindow, colors), 0x302010);
  EXPECT_EQ(ColorToRGB(clWindowText, colors), 0x605040);
  EXPECT_EQ(ColorToRGB(clHighlight, colors), 0x908070);
  EXPECT_EQ(ColorToRGB(clBtnFace, colors), 0xC0B0A0);
}

}  // namespace
}  // namespace quintor

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  // A caret that does not blink, so that what a grab shows does not depend on the moment.
  QGuiApplication::styleHints()->setCursorFlashTime(0);
  return RUN_ALL_TESTS();
}
