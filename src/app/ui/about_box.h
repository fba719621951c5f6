// The about box: the logo, the program's version, the machine it runs on, and the home page and mail
// address, which open through the desktop's shell.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <string>

class QLabel;
class QPushButton;

namespace quintor {

class TAboutBox : public QDialog {
 public:
  // Opens a URL or "mailto:" address with the desktop's handler for it.
  using TShellOpen = std::function<void(const std::string& target)>;

  TAboutBox(QWidget* parent, const QString& version, TShellOpen shellOpen);

  // Creates the box, shows it modally and destroys it when it closes.
  static void Show(QWidget* parent, const QString& version, TShellOpen shellOpen);

  [[nodiscard]] QLabel& VersionLabel() const noexcept { return *version_; }
  [[nodiscard]] QLabel& SystemLabel() const noexcept { return *system_; }
  [[nodiscard]] QLabel& MemoryLabel() const noexcept { return *memory_; }
  [[nodiscard]] QLabel& HomePageLabel() const noexcept { return *homePage_; }
  [[nodiscard]] QLabel& MailLabel() const noexcept { return *mail_; }
  [[nodiscard]] QPushButton& OkButton() const noexcept { return *ok_; }

 private:
  void Open(const std::string& target) const;

  TShellOpen shellOpen_;
  QLabel* version_ = nullptr;
  QLabel* system_ = nullptr;
  QLabel* memory_ = nullptr;
  QLabel* homePage_ = nullptr;
  QLabel* mail_ = nullptr;
  QPushButton* ok_ = nullptr;
};

}  // namespace quintor
