/*
 * Builds the modal about box: a logo beside a grid of the name, version, system label, memory
 * total, two link labels and an owner line, with OK below. Each link label calls Open with a
 * target captured at construction. Open hands that target to the caller's shell-open function and
 * logs anything it throws. Show builds the box on the stack and runs it modally.
 */
#include "app/ui/about_box.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QPushButton>
#include <QSysInfo>
#include <QVBoxLayout>

#include <exception>
#include <string_view>
#include <utility>

#include "app/about_facts.h"
#include "app/ui/program_pictures.h"

namespace quintor {
namespace {

// The length is passed explicitly, so the view needs no terminating zero.
QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A label that acts when clicked, or when Space is pressed while it has the focus, drawn as a link.
class TLinkLabel : public QLabel {
 public:
  // TabFocus lets the keyboard reach the label, which the Space handling needs; the link colour
  // goes in the WindowText palette entry.
  TLinkLabel(const QString& text, std::function<void()> onClick, QWidget* parent)
      : QLabel(text, parent), onClick_(std::move(onClick)) {
    QFont font = this->font();
    font.setUnderline(true);
    setFont(font);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 0xc0));
    setPalette(palette);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Only a left-button release inside the label acts, so a press dragged off it does nothing;
    // the base handler runs either way.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) onClick_();
    QLabel::mouseReleaseEvent(event);
  }
  void keyPressEvent(QKeyEvent* event) override {
    // Space acts and is consumed; every other key goes on to QLabel.
    if (event->key() == Qt::Key_Space) {
      onClick_();
      return;
    }
    QLabel::keyPressEvent(event);
  }

 private:
  std::function<void()> onClick_;
};

QString SystemText() {
  const TSystemFacts facts =
      SystemFactsFrom(QSysInfo::kernelType().toStdString(), QSysInfo::kernelVersion().toStdString(),
                      QSysInfo::prettyProductName().toStdString());
  return ToQString(OperatingSystemLabel(facts));
}

QString MemoryValueText() {
  // When the total cannot be read, the label shows "unknown" instead of a number.
  const auto kilobytes = ReadMemTotalKb();
  return kilobytes ? ToQString(MemoryText(*kilobytes)) : QStringLiteral("unknown");
}

}  // namespace

TAboutBox::TAboutBox(QWidget* parent, const QString& version, TShellOpen shellOpen)
    : QDialog(parent), shellOpen_(std::move(shellOpen)) {
  setWindowTitle(QStringLiteral("About HTMLQuintor"));
  UseProgramBackground(*this);

  auto* logo = new QLabel(this);
  logo->setPixmap(ProgramLogo());
  logo->setFixedSize(100, 100);

  auto* caption = new QLabel(QStringLiteral("HTMLQuintor"), this);
  QFont captionFont = caption->font();
  captionFont.setPixelSize(22);
  captionFont.setBold(true);
  caption->setFont(captionFont);
  UseCaptionColour(*caption);

  version_ = new QLabel(QStringLiteral("v") + version, this);
  QFont bold = version_->font();
  bold.setBold(true);
  version_->setFont(bold);

  system_ = new QLabel(SystemText(), this);
  memory_ = new QLabel(MemoryValueText(), this);
  // The lambdas capture these strings by value, so they still hold the targets after the
  // constructor's locals are gone.
  const std::string homePage(kHomePage);
  const std::string mailTo = "mailto:" + std::string(kMailAddress);
  homePage_ = new TLinkLabel(ToQString(kHomePage), [this, homePage] { Open(homePage); }, this);
  mail_ = new TLinkLabel(ToQString(kMailAddress), [this, mailTo] { Open(mailTo); }, this);
  auto* owner = new QLabel(ToQString(kOwnerLine), this);

  ok_ = new QPushButton(QStringLiteral("OK"), this);
  // As the default button, OK is what Enter presses.
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);

  auto* facts = new QGridLayout;
  facts->addWidget(caption, 0, 0, 1, 2);
  facts->addWidget(version_, 1, 0, 1, 2);
  facts->addWidget(system_, 2, 0, 1, 2);
  facts->addWidget(new QLabel(QStringLiteral("Memory Available:"), this), 3, 0);
  facts->addWidget(memory_, 3, 1);
  facts->addWidget(homePage_, 4, 0, 1, 2);
  facts->addWidget(mail_, 5, 0, 1, 2);
  facts->addWidget(owner, 6, 0, 1, 2);
  // Column 1 takes the spare width; only the memory row puts widgets in both columns.
  facts->setColumnStretch(1, 1);

  auto* top = new QHBoxLayout;
  top->addWidget(logo, 0, Qt::AlignTop);
  top->addSpacing(12);
  top->addLayout(facts, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok_);

  auto* whole = new QVBoxLayout(this);
  whole->addLayout(top);
  whole->addSpacing(8);
  whole->addLayout(buttons);
  // The dialog is held at its layout's size hint, so it cannot be resized.
  whole->setSizeConstraint(QLayout::SetFixedSize);
  ok_->setFocus();
}

void TAboutBox::Open(const std::string& target) const {
  // Without a shell-open function, clicking a link does nothing.
  if (!shellOpen_) return;
  // An event handler: what the shell launch throws must not reach the event loop.
  try {
    shellOpen_(target);
  } catch (const std::exception& e) {
    qWarning("Cannot open %s: %s", target.c_str(), e.what());
  } catch (...) {
    qWarning("Cannot open %s.", target.c_str());
  }
}

void TAboutBox::Show(QWidget* parent, const QString& version, TShellOpen shellOpen) {
  // The box is destroyed when exec returns after it closes.
  TAboutBox box(parent, version, std::move(shellOpen));
  box.exec();
}

}  // namespace quintor
