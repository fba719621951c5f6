// The splash window: shown while the main window is being made, which takes long enough to leave the
// user without a sign of life. A borderless silver window of 282 x 136 with the logo, the program's name,
// its version and "Loading...".
#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace quintor {

class TSplashForm : public QWidget {
 public:
  explicit TSplashForm(QWidget* parent = nullptr);

  // The version label reads "v" followed by version.
  void SetVersion(const QString& version);
  // Shows the window centred on the screen and paints it before returning: the caller goes on with
  // long work that runs no event loop. Waits a bounded time for the window system to map the window and
  // handles nothing of the user's meanwhile.
  void ShowNow();

  [[nodiscard]] const QLabel& CaptionLabel() const noexcept { return *caption_; }
  [[nodiscard]] const QLabel& VersionLabel() const noexcept { return *version_; }

  static constexpr int kWidth = 282;
  static constexpr int kHeight = 136;

 private:
  void CentreOnScreen();

  QLabel* caption_ = nullptr;
  QLabel* version_ = nullptr;
};

}  // namespace quintor
