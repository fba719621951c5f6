// quintor-view on a real X server: the built-in HTML example text is opened, the screen is captured
// and the pixels of tag, attribute, string, comment and server-page tokens are checked against the
// colours of their effects at the cells the control's metrics predict (at scale 1 and 2); then text is
// typed through the X server and saved with Ctrl+S, and both the screen and the file must show it.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "editor/core/effect_colors.h"
#include "lang/builtin/builtin_languages.h"
#include "lang/code_memo_parser.h"

#ifndef QUINTOR_VIEW_PATH
#error "QUINTOR_VIEW_PATH must name the quintor-view program"
#endif

namespace quintor {
namespace {

using std::chrono::milliseconds;

const TCodeMemoParser& Html() {
  static TCodeMemoParser parser;
  static const bool loaded = (LoadBuiltinLanguage(parser, TBuiltinLanguage::blHtml), true);
  (void)loaded;
  return parser;
}

// Where the control's text cells lie on the screen, as quintor-view reports them once it has painted.
struct TLayout {
  int X = 0, Y = 0;  // the editor's client area, logical pixels on the screen
  double Ratio = 1;  // device pixels per logical pixel
  int TextLeft = 0, CharWidth = 0, LineHeight = 0;
};

bool ReadLayout(const QString& path, TLayout& layout) {
  std::ifstream in(path.toStdString());
  std::map<std::string, double> values;
  std::string key;
  double value = 0;
  while (in >> key >> value) values[key] = value;
  for (const char* name : {"x", "y", "ratio", "textleft", "charwidth", "lineheight"})
    if (values.count(name) == 0) return false;
  layout = TLayout{static_cast<int>(values["x"]), static_cast<int>(values["y"]), values["ratio"],
                   static_cast<int>(values["textleft"]), static_cast<int>(values["charwidth"]),
                   static_cast<int>(values["lineheight"])};
  return layout.CharWidth > 0 && layout.LineHeight > 0;
}

// Runs a program to its end; returns its standard output, fails the test on a non-zero exit.
QByteArray RunTool(const QString& program, const QStringList& args) {
  QProcess process;
  process.start(program, args);
  if (!process.waitForFinished(20000)) {
    ADD_FAILURE() << program.toStdString() << " did not finish";
    process.kill();
    process.waitForFinished();
    return {};
  }
  EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << ": " << process.readAllStandardError().toStdString();
  return process.readAllStandardOutput();
}

QImage Screenshot(const QString& dir) {
  const QString file = dir + "/screen.png";
  QFile::remove(file);
  RunTool("import", {"-window", "root", file});
  QImage image(file);
  EXPECT_FALSE(image.isNull()) << "no screenshot";
  return image.convertToFormat(QImage::Format_RGB32);
}

int Distance(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

QRgb Rgb(TColor color) {  // 0x00BBGGRR
  return qRgb(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
              static_cast<int>((color >> 16) & 0xFF));
}

// The cells of `count` characters from (row, column) in device pixels.
struct TCells {
  int Left, Top, Right, Bottom;
};
TCells CellsOf(const TLayout& layout, int row, int column, int count) {
  const double r = layout.Ratio;
  const double left = layout.X + layout.TextLeft + column * layout.CharWidth;
  const double top = layout.Y + row * layout.LineHeight;
  return TCells{static_cast<int>(std::lround(left * r)), static_cast<int>(std::lround(top * r)),
                static_cast<int>(std::lround((left + count * layout.CharWidth) * r)),
                static_cast<int>(std::lround((top + layout.LineHeight) * r))};
}

// The most frequent colour of the cells (their background) and the pixel that differs most from it
// (the ink: anti-aliased edges are blends of ink and background, the glyphs' cores are the ink).
struct TCellColours {
  QRgb Background = 0;
  QRgb Ink = 0;
  int InkDistance = 0;
};
TCellColours ColoursOf(const QImage& image, const TCells& cells) {
  std::map<QRgb, int> counts;
  for (int y = cells.Top; y < cells.Bottom; ++y)
    for (int x = cells.Left; x < cells.Right; ++x) ++counts[image.pixel(x, y) | 0xFF000000u];
  TCellColours colours;
  int best = -1;
  for (const auto& [rgb, count] : counts)
    if (count > best) best = count, colours.Background = rgb;
  for (const auto& [rgb, count] : counts) {
    const int d = Distance(rgb, colours.Background);
    if (d > colours.InkDistance) colours.InkDistance = d, colours.Ink = rgb;
  }
  return colours;
}

std::string Hex(QRgb rgb) { return QColor(rgb).name().toStdString(); }

// A token of the example text: its place and the token value the HTML language gives it.
struct TToken {
  const char* What;
  int Row, Column, Count;
  int Value;
};
constexpr TToken kTokens[] = {
    {"comment", 0, 0, 16, 12},
    {"table tag <td", 1, 0, 3, 61},
    {"tag p", 1, 5, 1, 4},
    {"anchor tag <a", 1, 7, 2, 51},
    {"anchor attribute href", 1, 10, 4, 50},
    {"attribute value =\"link\"", 1, 15, 5, 7},
    {"image tag <img", 3, 0, 4, 71},
    {"number 15", 3, 23, 2, 1},
    {"style sheet value 24pt's unit", 8, 31, 2, 134},
    {"server page <%asp%>", 3, 26, 7, 104},
};

void ExpectTokenColours(const QImage& image, const TLayout& layout) {
  const TSM_Settings& settings = Html().Settings();
  const TSystemPalette& palette = DefaultSystemPalette();
  const TEffectColors plain = ResolveEffectColors(settings, 0, palette);
  for (const TToken& token : kTokens) {
    SCOPED_TRACE(token.What);
    const TEffectColors want = ResolveEffectColors(settings, settings.GetMap(token.Value), palette);
    const TCellColours got = ColoursOf(image, CellsOf(layout, token.Row, token.Column, token.Count));
    EXPECT_LE(Distance(got.Background, Rgb(want.Back)), 24)
        << "background " << Hex(got.Background) << ", want " << Hex(Rgb(want.Back));
    EXPECT_LE(Distance(got.Ink, Rgb(want.Text)), 60) << "ink " << Hex(got.Ink) << ", want " << Hex(Rgb(want.Text));
    EXPECT_GT(got.InkDistance, 100) << "no glyphs drawn in the cells";
  }
  // "Plain" is drawn in the plain effect: black on white.
  const TCellColours text = ColoursOf(image, CellsOf(layout, 1, 22, 5));
  EXPECT_LE(Distance(text.Ink, Rgb(plain.Text)), 60) << Hex(text.Ink);
}

// quintor-view on a file, stopped when the test ends.
class TViewProcess {
 public:
  TViewProcess(const QString& file, const QString& layout, const QString& scale) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_SCALE_FACTOR", scale);
    env.remove("QT_QPA_PLATFORM");
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QUINTOR_VIEW_PATH, {file, "--geometry", "640x360+0+0", "--layout-out", layout});
  }
  ~TViewProcess() {
    process_.kill();
    process_.waitForFinished(5000);
  }
  [[nodiscard]] bool WaitForLayout(const QString& path, TLayout& layout) {
    for (int i = 0; i < 300; ++i) {
      if (process_.state() == QProcess::NotRunning) return false;
      if (ReadLayout(path, layout)) {
        QThread::msleep(300);  // the first paint reaches the screen
        return true;
      }
      QThread::msleep(100);
    }
    return false;
  }
  [[nodiscard]] qint64 Pid() const { return process_.processId(); }

 private:
  QProcess process_;
};

class ViewE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs an X server (run under xvfb-run)";
    file = dir.path() + "/example.html";
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    const std::string& example = Html().Settings().ExampleText;
    out.write(example.data(), static_cast<qint64>(example.size()));
  }
  QTemporaryDir dir;
  QString file;
};

TEST_F(ViewE2E, TokensShowInTheirEffectColoursWhereTheMetricsPutThem) {
  for (const char* scale : {"1", "2"}) {
    SCOPED_TRACE(std::string("QT_SCALE_FACTOR=") + scale);
    const QString layoutFile = dir.path() + "/layout-" + scale + ".txt";
    TViewProcess view(file, layoutFile, scale);
    TLayout layout;
    ASSERT_TRUE(view.WaitForLayout(layoutFile, layout)) << "quintor-view did not come up";
    EXPECT_DOUBLE_EQ(layout.Ratio, std::stod(scale));
    ExpectTokenColours(Screenshot(dir.path()), layout);
  }
}

TEST_F(ViewE2E, TypedTextIsShownAndSaved) {
  const QString layoutFile = dir.path() + "/layout.txt";
  TViewProcess view(file, layoutFile, "1");
  TLayout layout;
  ASSERT_TRUE(view.WaitForLayout(layoutFile, layout)) << "quintor-view did not come up";
  const QByteArray windows = RunTool("xdotool", {"search", "--sync", "--onlyvisible", "--pid", QString::number(view.Pid())});
  const QString window = QString::fromLatin1(windows).split('\n', Qt::SkipEmptyParts).value(0);
  ASSERT_FALSE(window.isEmpty());
  RunTool("xdotool", {"windowfocus", "--sync", window});
  RunTool("xdotool", {"type", "--delay", "30", "Quintor "});
  RunTool("xdotool", {"key", "ctrl+s"});

  const std::string want = "Quintor " + Html().Settings().ExampleText.substr(0, 16);
  std::string saved;
  for (int i = 0; i < 100 && saved.rfind(want, 0) != 0; ++i) {
    QThread::msleep(100);
    QFile in(file);
    if (in.open(QIODevice::ReadOnly)) saved = in.read(static_cast<qint64>(want.size())).toStdString();
  }
  EXPECT_EQ(saved, want);

  const QImage image = Screenshot(dir.path());
  // The typed word is plain text, the comment now starts 8 columns further right (its first cell is
  // left out: the caret stands there).
  const TCellColours typed = ColoursOf(image, CellsOf(layout, 0, 0, 7));
  EXPECT_LE(Distance(typed.Ink, qRgb(0, 0, 0)), 60) << Hex(typed.Ink);
  EXPECT_GT(typed.InkDistance, 100);
  const TSM_Settings& settings = Html().Settings();
  const TEffectColors comment = ResolveEffectColors(settings, settings.GetMap(12), DefaultSystemPalette());
  const TCellColours shifted = ColoursOf(image, CellsOf(layout, 0, 9, 15));
  EXPECT_LE(Distance(shifted.Ink, Rgb(comment.Text)), 60) << Hex(shifted.Ink);
}

}  // namespace
}  // namespace quintor
