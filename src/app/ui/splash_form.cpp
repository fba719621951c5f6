/*
 * Builds the splash window once in the constructor, placing the panel, logo and labels at fixed
 * pixel positions inside the fixed 282 x 136 size. SetVersion fills in the version label
 * afterwards. ShowNow centres the window, waits for it to be exposed and paints it at once, so it
 * shows even though the caller then keeps the event loop from running.
 */
#include "app/ui/splash_form.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QThread>
#include <QWindow>

#include "app/about_facts.h"
#include "app/ui/program_pictures.h"

namespace quintor {
namespace {

// Fonts are sized in pixels to match the label rectangles, which are also given in pixels.
QLabel* AddLabel(QWidget* parent, const QString& text, const QRect& place, int pixelSize, bool bold,
                 bool italic = false) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  font.setItalic(italic);
  label->setFont(font);
  label->setGeometry(place);
  return label;
}

// The program's name as large as it fits beside the logo, whatever font the desktop gives.
void FitText(QLabel& label, int largestPixelSize) {
  QFont font = label.font();
  // Steps down one pixel at a time and stops at the first size whose advance fits the label's
  // width. If none fits, the loop ends with size 9 set, the smallest it tried.
  for (int size = largestPixelSize; size > 8; --size) {
    font.setPixelSize(size);
    if (QFontMetrics(font).horizontalAdvance(label.text()) <= label.width()) break;
  }
  label.setFont(font);
}

}  // namespace

TSplashForm::TSplashForm(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
  setWindowTitle(QStringLiteral("HTMLQuintor"));
  setFixedSize(kWidth, kHeight);
  UseProgramBackground(*this);

  auto* panel = new QFrame(this);
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel->setLineWidth(2);
  panel->setGeometry(rect());

  auto* logo = new QLabel(panel);
  logo->setPixmap(ProgramLogo());
  // Right-aligned with a 12-pixel margin: x = 282 - 12 - 100 = 170.
  logo->setGeometry(kWidth - 12 - 100, 12, 100, 100);

  caption_ = AddLabel(panel, QStringLiteral("HTMLQuintor"), {12, 12, 154, 30}, 22, true);
  FitText(*caption_, 22);
  UseCaptionColour(*caption_);
  version_ = AddLabel(panel, QStringLiteral("v"), {14, 46, 152, 18}, 13, true);
  AddLabel(panel, QStringLiteral("Loading..."), {14, 70, 152, 18}, 13, true, true);
  AddLabel(panel, QString::fromUtf8(kOwnerLine.data(), static_cast<qsizetype>(kOwnerLine.size())),
           {14, 114, 256, 14}, 10, false);
}

void TSplashForm::SetVersion(const QString& version) { version_->setText(QStringLiteral("v") + version); }

void TSplashForm::CentreOnScreen() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  // Centres the window within the available area, which leaves out panels and docks. For an area
  // of 1920 x 1040 at the origin, the window goes to (819, 452). With no primary screen the window
  // stays where it is.
  move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
}

void TSplashForm::ShowNow() {
  CentreOnScreen();
  show();
  // A window that is not mapped yet cannot be painted on the screen: wait for the window system's word,
  // taking no input and no socket traffic meanwhile (those wait for the main window).
  constexpr int kMapWaitMs = 1000;
  constexpr QEventLoop::ProcessEventsFlags kPaintOnly =
      QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers;
  QElapsedTimer waited;
  waited.start();
  const QWindow* window = windowHandle();
  // The wait is bounded to one second. Each pass handles up to 10 ms of events and then sleeps 5
  // ms.
  while (window && !window->isExposed() && waited.elapsed() < kMapWaitMs) {
    QCoreApplication::processEvents(kPaintOnly, 10);
    QThread::msleep(5);
  }
  // repaint paints at once, unlike update, and the processEvents that follows lets the painted
  // window reach the screen.
  repaint();
  QCoreApplication::processEvents(kPaintOnly);
}

}  // namespace quintor
