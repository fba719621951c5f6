/*
 * Checks TQtClipboard against the real desktop clipboard of the running application. Text is
 * converted between the document's single-byte code page and Unicode, while RTF and HTML travel
 * under their MIME types. A second TQtClipboard created afterwards shows what another reader gets
 * from the desktop rather than from the first object's own copy. The fixture clears the desktop
 * clipboard before and after each test, so no test sees another's data.
 */
#include "platform/qt/qt_clipboard.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMimeData>
#include <memory>
#include <string>

namespace quintor {
namespace {

class QtClipboardTest : public testing::Test {
 protected:
  void SetUp() override { QGuiApplication::clipboard()->clear(); }
  void TearDown() override { QGuiApplication::clipboard()->clear(); }

  QClipboard& desktop() { return *QGuiApplication::clipboard(); }
  // The object under test, a fresh one for each test.
  TQtClipboard clipboard_;
};

TEST_F(QtClipboardTest, PlainTextTravelsAsUnicodeAndComesBackAsBytes) {
  clipboard_.SetData(kClipboardText, "caf\xE9 \x80");
  // The desktop sees Unicode text.
  EXPECT_EQ(desktop().text(), QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC"));
  EXPECT_TRUE(clipboard_.HasFormat(kClipboardText));
  // The bytes come back exactly after the round trip through Unicode.
  EXPECT_EQ(clipboard_.Data(kClipboardText), std::optional<std::string>("caf\xE9 \x80"));
  // A second object, which did not put the data there, reads it from the desktop through the codec.
  TQtClipboard other;
  EXPECT_EQ(other.Data(kClipboardText), std::optional<std::string>("caf\xE9 \x80"));
}

TEST_F(QtClipboardTest, SecondFormatKeepsTheFirst) {
  clipboard_.SetData(kClipboardText, "x\xE9");
  clipboard_.SetData(kClipboardRTF, "{\\rtf1 x\\'e9}");
  // Setting RTF after text keeps the text, and no HTML is offered.
  EXPECT_TRUE(clipboard_.HasFormat(kClipboardText));
  EXPECT_TRUE(clipboard_.HasFormat(kClipboardRTF));
  EXPECT_FALSE(clipboard_.HasFormat(kClipboardHTML));
  EXPECT_EQ(desktop().text(), QString::fromUtf8("x\xC3\xA9"));
  const QMimeData* data = desktop().mimeData();
  ASSERT_NE(data, nullptr);
  // RTF is offered under text/rtf as the very bytes given.
  EXPECT_EQ(data->data("text/rtf"), QByteArray("{\\rtf1 x\\'e9}"));
  TQtClipboard other;
  EXPECT_EQ(other.Data(kClipboardText), std::optional<std::string>("x\xE9"));
  EXPECT_EQ(other.Data(kClipboardRTF), std::optional<std::string>("{\\rtf1 x\\'e9}"));
}

TEST_F(QtClipboardTest, HtmlIsOfferedAsHtmlTextAndRoundTrips) {
  const std::string html = "<b>na\xEFve</b>";
  clipboard_.SetData(kClipboardHTML, html);
  const QMimeData* data = desktop().mimeData();
  ASSERT_NE(data, nullptr);
  // HTML is offered as MIME html and converted through the codec like plain text.
  ASSERT_TRUE(data->hasHtml());
  EXPECT_EQ(data->html(), QString::fromUtf8("<b>na\xC3\xAFve</b>"));
  EXPECT_EQ(clipboard_.Data(kClipboardHTML), std::optional<std::string>(html));
  TQtClipboard other;
  EXPECT_EQ(other.Data(kClipboardHTML), std::optional<std::string>(html));
}

TEST_F(QtClipboardTest, ClearEmptiesEveryFormat) {
  clipboard_.SetData(kClipboardText, "a");
  clipboard_.SetData(kClipboardRTF, "{\\rtf1 a}");
  clipboard_.Clear();
  // After Clear, none of the three formats exists and each read gives nullopt.
  for (std::string_view format : {kClipboardText, kClipboardRTF, kClipboardHTML}) {
    EXPECT_FALSE(clipboard_.HasFormat(format)) << format;
    EXPECT_EQ(clipboard_.Data(format), std::nullopt) << format;
  }
  EXPECT_TRUE(desktop().text().isEmpty());
}

TEST_F(QtClipboardTest, AnotherProgramsCopyReplacesHeldFormats) {
  clipboard_.SetData(kClipboardText, "old");
  clipboard_.SetData(kClipboardRTF, "{\\rtf1 old}");
  // Someone else copies text: the RTF of our earlier copy must not come back.
  desktop().setText(QString::fromUtf8("new \xE4\xB8\xAD"));
  // A character that has no code-page equivalent reads back as '?'.
  EXPECT_EQ(clipboard_.Data(kClipboardText), std::optional<std::string>("new ?"));
  EXPECT_FALSE(clipboard_.HasFormat(kClipboardRTF));
  clipboard_.SetData(kClipboardHTML, "<i>h</i>");
  // SetData after a foreign copy starts a fresh set: neither the old RTF nor the foreign text
  // remains.
  EXPECT_FALSE(clipboard_.HasFormat(kClipboardRTF));
  EXPECT_FALSE(clipboard_.HasFormat(kClipboardText));
  EXPECT_EQ(clipboard_.Data(kClipboardHTML), std::optional<std::string>("<i>h</i>"));
}

TEST_F(QtClipboardTest, ForeignRtfUnderTheApplicationTypeIsRead) {
  auto data = std::make_unique<QMimeData>();
  // Data under application/rtf also counts as RTF. setMimeData takes ownership, hence the release.
  data->setData("application/rtf", QByteArray("{\\rtf1 z}"));
  desktop().setMimeData(data.release());
  EXPECT_TRUE(clipboard_.HasFormat(kClipboardRTF));
  EXPECT_EQ(clipboard_.Data(kClipboardRTF), std::optional<std::string>("{\\rtf1 z}"));
  EXPECT_FALSE(clipboard_.HasFormat(kClipboardText));
}

}  // namespace
}  // namespace quintor
