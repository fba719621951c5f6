// The editor widget on Qt's offscreen platform with the built-in HTML language, on the 50 MB
// benchmark document (and its first megabyte): a full repaint of a 60-row view, and the cycle a
// keystroke makes — the key event, the re-highlight, the incremental paint into the back buffer and
// the viewport's paint — with everything Qt does around it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QScrollBar>

#include <algorithm>
#include <memory>
#include <string_view>

#include "corpus.h"
#include "text_positions.h"
#include "platform/stream.h"
#include "widgets/code_memo_widget.h"

namespace quintor::bench {
namespace {

constexpr int kRows = 60;

struct TWidgetView {
  TCodeMemoWidget Widget;
  int Caret = 0;

  explicit TWidgetView(std::string_view text) {
    Widget.SetLanguage(TBuiltinLanguage::blHtml);
    TCodeMemo& memo = Widget.Memo();
    TReadOnlyMemoryStream stream(text.data(), static_cast<std::int64_t>(text.size()));
    memo.LoadFromStream(stream);
    memo.RehighlightAll();
    const int frame = Widget.height() - Widget.viewport()->height();
    Widget.resize(1000, kRows * memo.LineHeight() + frame + Widget.horizontalScrollBar()->sizeHint().height());
    Widget.show();
    Widget.setFocus();
    Caret = MiddleOfAWord(Widget.Memo().Store());
    memo.SetSelection(Caret, Caret);
    memo.ScrollCaretIntoView(Caret);
    QCoreApplication::processEvents();
    Widget.viewport()->repaint();
  }
};

TWidgetView& View(bool small) { return MadeFromBenchDocument<TWidgetView>(small); }

// Runs what the event loop has queued: the buffer paint, then the viewport paint it asks for.
void Settle() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::sendPostedEvents();
}

void BM_WidgetFullRepaint(benchmark::State& state) {
  TWidgetView& view = View(state.range(0) == 1);
  int lines = kRows;
  for (auto _ : state) {
    view.Widget.RepaintAll();
    Settle();
    lines = std::min(lines, view.Widget.Painter().LastPaint().LinesDrawn);
  }
  state.counters["lines"] = lines;
  if (lines < kRows) state.SkipWithError("a repaint did not draw every row");
}
BENCHMARK(BM_WidgetFullRepaint)->ArgName("MB")->Arg(50)->Arg(1)->Unit(benchmark::kMicrosecond);

// One iteration: a key press event for a letter inside a word, then what the event loop does with it:
// the queued paint of the changed rows into the back buffer and the viewport's paint of that band. Every
// 64 keys the typed letters are taken out again outside the timing.
void BM_WidgetKeystrokeToRepaint(benchmark::State& state) {
  TWidgetView& view = View(state.range(0) == 1);
  TCodeMemo& memo = view.Widget.Memo();
  memo.SetSelection(view.Caret, view.Caret);
  view.Widget.viewport()->repaint();
  int typed = 0;
  for (auto _ : state) {
    const QChar letter(static_cast<char16_t>(u'a' + typed % 26));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A + typed % 26, Qt::NoModifier, QString(letter));
    QCoreApplication::sendEvent(&view.Widget, &press);
    Settle();
    if (++typed % 64 == 0) {
      state.PauseTiming();
      memo.SetSelection(view.Caret, view.Caret + 64, true);
      memo.ReplaceSel("");
      memo.ClearLog();
      memo.SetSelection(view.Caret, view.Caret);
      view.Widget.viewport()->repaint();
      state.ResumeTiming();
    }
  }
  if (memo.Store().TextLength() <= 0) state.SkipWithError("no text");
  state.counters["lines_drawn"] = view.Widget.Painter().LastPaint().LinesDrawn;
}
BENCHMARK(BM_WidgetKeystrokeToRepaint)->ArgName("MB")->Arg(50)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(6400);

}  // namespace
}  // namespace quintor::bench

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
