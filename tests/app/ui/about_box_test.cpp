/*
 * Exercises TAboutBox as a real Qt dialog: its caption and labels, the rendered background and
 * logo, link labels that pass their target to an injected opener callback, and the OK and Escape
 * keys. The fixture records each target it is asked to open. Checks that depend on the host run
 * only where they apply: memory only when /proc/meminfo exists, and the system row only on a Linux
 * kernel.
 */
#include "app/ui/about_box.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace quintor {
namespace {

class AboutBoxTest : public testing::Test {
 protected:
  // opened_ is declared before box_, so it is built before the callback can use it and destroyed
  // after the box.
  AboutBoxTest()
      : box_(nullptr, QStringLiteral("1.261"), [this](const std::string& target) { opened_.push_back(target); }) {}

  void ShowBox() {
    box_.show();
    // Grabbing pixels and clicking need the window to be exposed first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box_));
  }

  std::vector<std::string> opened_;
  TAboutBox box_;
};

TEST_F(AboutBoxTest, CaptionAndFacts) {
  EXPECT_EQ(box_.windowTitle(), "About HTMLQuintor");
  EXPECT_EQ(box_.VersionLabel().text(), "v1.261");
  EXPECT_TRUE(box_.VersionLabel().font().bold());
  if (std::filesystem::exists("/proc/meminfo")) {
    // The expected form is comma-grouped thousands with no leading zero, for example "16,384,000
    // KB".
    const QRegularExpression grouped(QStringLiteral("^[1-9][0-9]{0,2}(,[0-9]{3})* KB$"));
    EXPECT_TRUE(grouped.match(box_.MemoryLabel().text()).hasMatch()) << box_.MemoryLabel().text().toStdString();
  }
  if (QSysInfo::kernelType() == "linux") {
    // For example "Linux 6.1 (Build 3)", with an optional ": text" tail inside the parentheses.
    const QRegularExpression row(QStringLiteral("^Linux [0-9]+\\.[0-9]+ \\(Build [0-9]+(: .+)?\\)$"));
    EXPECT_TRUE(row.match(box_.SystemLabel().text()).hasMatch()) << box_.SystemLabel().text().toStdString();
  }
  EXPECT_EQ(box_.HomePageLabel().text(), "https://htmlquintor.example.org/");
  EXPECT_EQ(box_.MailLabel().text(), "htmlquintor@example.org");
}

TEST_F(AboutBoxTest, SilverBackgroundAndTheLogo) {
  ShowBox();
  const QImage image = box_.grab().toImage();
  // A pixel near the corner is expected to be the silver 192, 192, 192.
  EXPECT_EQ(image.pixelColor(2, 2), QColor(192, 192, 192));
  bool logoShown = false;
  for (const QLabel* label : box_.findChildren<QLabel*>()) {
    // The logo is taken to be the label with a 100 by 100 pixmap; if there are several, the last
    // one found decides.
    if (!label->pixmap().isNull() && label->pixmap().size() == QSize(100, 100)) logoShown = label->isVisible();
  }
  EXPECT_TRUE(logoShown);
}

TEST_F(AboutBoxTest, LinksOpenThroughTheShell) {
  ShowBox();
  QTest::mouseClick(&box_.HomePageLabel(), Qt::LeftButton);
  QTest::mouseClick(&box_.MailLabel(), Qt::LeftButton);
  QTest::mouseClick(&box_.HomePageLabel(), Qt::RightButton);
  box_.MailLabel().setFocus();
  QTest::keyClick(&box_.MailLabel(), Qt::Key_Space);
  // The right click opens nothing, while Space on the focused mail label opens it a second time.
  EXPECT_EQ(opened_, (std::vector<std::string>{"https://htmlquintor.example.org/", "mailto:htmlquintor@example.org",
                                               "mailto:htmlquintor@example.org"}));
  EXPECT_TRUE(box_.isVisible());
}

TEST(AboutBox, AFailingShellOpenLeavesTheBoxRunning) {
  int calls = 0;
  // Each call throws, yet after the click the box is still expected to be visible.
  TAboutBox box(nullptr, QStringLiteral("1.261"), [&calls](const std::string&) {
    ++calls;
    throw std::runtime_error("no handler for the address");
  });
  box.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
  QTest::mouseClick(&box.HomePageLabel(), Qt::LeftButton);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(box.isVisible());
}

TEST_F(AboutBoxTest, OkIsDefaultAndEscapeCloses) {
  EXPECT_TRUE(box_.OkButton().isDefault());
  ShowBox();
  QTest::keyClick(&box_, Qt::Key_Escape);
  EXPECT_FALSE(box_.isVisible());
  // Escape rejects the dialog, while Return and a click on OK accept it, and none of them opens a
  // link.
  EXPECT_EQ(box_.result(), QDialog::Rejected);

  ShowBox();
  QTest::keyClick(&box_, Qt::Key_Return);
  EXPECT_FALSE(box_.isVisible());
  EXPECT_EQ(box_.result(), QDialog::Accepted);

  ShowBox();
  QTest::mouseClick(&box_.OkButton(), Qt::LeftButton);
  EXPECT_FALSE(box_.isVisible());
  EXPECT_EQ(box_.result(), QDialog::Accepted);
  EXPECT_TRUE(opened_.empty());
}

}  // namespace
}  // namespace quintor
