#include "app/ui/close_prompts.h"

#include <QCloseEvent>
#include <QMessageBox>

#include "app/ui/qtext.h"
#include "platform/hand_over_queue.h"

namespace quintor {

namespace {

// A message box whose close without a button is told apart: the plain box would take it as a click
// on its escape button, which for Yes and No is No and would restore a file nobody declined to save.
class TAnswerBox final : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;
  [[nodiscard]] bool ClosedWithoutAnswer() const noexcept { return closed_; }

 protected:
  void closeEvent(QCloseEvent* event) override {
    if (clickedButton() == nullptr) closed_ = true;
    QDialog::closeEvent(event);
  }

 private:
  bool closed_ = false;
};

QMessageBox::Icon BoxIcon(TPromptIcon icon) {
  switch (icon) {
    case TPromptIcon::piConfirmation: return QMessageBox::Question;
    case TPromptIcon::piWarning: return QMessageBox::Warning;
    case TPromptIcon::piError: return QMessageBox::Critical;
  }
  return QMessageBox::Question;
}

// The texts separate their lines with CR, which a box shows as nothing.
QString BoxText(const std::string& text) {
  QString shown = QText(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return shown;
}

}  // namespace

TPromptAnswer TMessageBoxPrompts::Ask(const std::string& text, TPromptIcon icon, unsigned buttons) {
  QMessageBox::StandardButtons shown;
  if ((buttons & pbYes) != 0) shown |= QMessageBox::Yes;
  if ((buttons & pbNo) != 0) shown |= QMessageBox::No;
  if ((buttons & pbNoToAll) != 0) shown |= QMessageBox::NoToAll;
  if ((buttons & pbCancel) != 0) shown |= QMessageBox::Cancel;
  THandOverQueue::TBusyScope busy(handOver_);
  TAnswerBox box(BoxIcon(icon), QText(title_), BoxText(text), shown, parent_);
  box.setDefaultButton(QMessageBox::Yes);
  box.exec();
  QAbstractButton* clicked = box.clickedButton();
  if (box.ClosedWithoutAnswer() || clicked == nullptr) return TPromptAnswer::paClosed;
  switch (box.standardButton(clicked)) {
    case QMessageBox::Yes: return TPromptAnswer::paYes;
    case QMessageBox::No: return TPromptAnswer::paNo;
    case QMessageBox::NoToAll: return TPromptAnswer::paNoToAll;
    case QMessageBox::Cancel: return TPromptAnswer::paCancel;
    default: return TPromptAnswer::paClosed;
  }
}

}  // namespace quintor
