// quintor-view on a real X server: the built-in HTML example text is opened, the screen is captured
// and the pixels of tag, attribute, string, comment and server-page tokens are checked against the
// colours of their effects at the cells the control's metrics predict (at scale 1 and 2); then text is
// typed through the X server and saved with Ctrl+S, and both the screen and the file must show it.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "editor/core/effect_colors.h"
#include "html_example.h"
#include "screen_cells.h"

#ifndef QUINTOR_VIEW_PATH
#error "QUINTOR_VIEW_PATH must name the quintor-view program"
#endif

namespace quintor::e2e {
namespace {

using std::chrono::milliseconds;

// The layout quintor-view writes once it has painted, one "name value" pair a line.
bool ReadLayout(const QString& path, TCellLayout& layout) {
  std::ifstream in(path.toStdString());
  std::map<std::string, double> values;
  std::string key;
  double value = 0;
  while (in >> key >> value) values[key] = value;
  for (const char* name : {"x", "y", "ratio", "textleft", "charwidth", "lineheight"})
    if (values.count(name) == 0) return false;
  layout = TCellLayout{static_cast<int>(values["x"]), static_cast<int>(values["y"]), values["ratio"],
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
  [[nodiscard]] bool WaitForLayout(const QString& path, TCellLayout& layout) {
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
    TCellLayout layout;
    ASSERT_TRUE(view.WaitForLayout(layoutFile, layout)) << "quintor-view did not come up";
    EXPECT_DOUBLE_EQ(layout.Ratio, std::stod(scale));
    ExpectExampleColours(Screenshot(dir.path()), layout, TCaretCell::ccHidden);
  }
}

TEST_F(ViewE2E, TypedTextIsShownAndSaved) {
  const QString layoutFile = dir.path() + "/layout.txt";
  TViewProcess view(file, layoutFile, "1");
  TCellLayout layout;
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
  const TEffectColors comment = ResolveEffectColors(settings, settings.GetMap(kCommentValue), DefaultSystemPalette());
  const TCellColours shifted = ColoursOf(image, CellsOf(layout, 0, 9, 15));
  EXPECT_LE(Distance(shifted.Ink, Rgb(comment.Text)), 60) << Hex(shifted.Ink);
}

}  // namespace
}  // namespace quintor::e2e
