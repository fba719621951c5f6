// The HTML export of documents, loaded into a real browser engine: the page's text is the document's
// text, character for character (TAB and code 160 show as no-break spaces, as the export writes them;
// the 8-bit codes as the Windows-1252 characters the editor shows), and the title is the file name.
#include <QApplication>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <QtTest>

#include <fstream>
#include <string>

#include "export_document.h"

namespace {

// Windows-1252 characters of codes 128..159 (the five codes it leaves undefined map to themselves, as
// browsers map them for numeric references).
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The characters the page must show for the document's bytes (line ends as LF).
QString ShownText(const std::string& bytes) {
  QString shown;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c == '\r') {
      shown += QChar(u'\n');
      if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else if (c == '\t' || c == 160) {
      shown += QChar(char16_t(0xA0));
    } else if (c >= 128 && c < 160) {
      shown += QChar(kCp1252High[c - 128]);
    } else {
      shown += QChar(char16_t(c));
    }
  }
  return shown;
}

class ExportBrowserTest : public QObject {
  Q_OBJECT

 private:
  // Loads the HTML export of the file into a page and returns the page's text and title.
  static void Show(const std::string& file, quintor::TBuiltinLanguage language, QString& text, QString& title) {
    quintor::TExportedDocument document(language, quintor::TSaveFormat::sfHTML);
    document.Load(file);
    const std::string html = document.Save();
    QWebEnginePage page;
    QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
    page.setHtml(QString::fromLatin1(html.data(), static_cast<qsizetype>(html.size())), QUrl("about:blank"));
    QVERIFY(loaded.wait(60000));
    QVERIFY(loaded.first().first().toBool());
    QEventLoop loop;
    bool got = false;
    page.toPlainText([&](const QString& result) {
      text = result;
      got = true;
      loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    if (!got) loop.exec();
    QVERIFY(got);
    title = page.title();
  }

  static std::string Write(const QTemporaryDir& dir, const std::string& name, const std::string& bytes) {
    const std::string path = dir.path().toStdString() + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

 private slots:
  void PageShowsTheDocumentsCharacters_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("language");
    std::string printable;
    for (int c = 32; c < 127; ++c) printable += static_cast<char>(c);
    std::string high;
    for (int c = 128; c < 256; ++c) high += static_cast<char>(c);
    std::string longLine;
    for (int i = 0; i < 600; ++i) longLine += "word" + std::to_string(i) + (i % 7 == 0 ? "&amp; " : " ");
    const std::string page =
        "<html><head><title>T &amp; Q</title></head>\n"
        "<body bgcolor=\"white\">\n"
        "\t<p class=\"x\">A &amp; B &lt;tag&gt; \"quoted\" 'single'</p>\n"
        "<!-- comment <b>not bold</b> -->\n"
        "\n"
        "   <script>if (a < b && c > d) { s = \"{\\\\}\"; }</script>\n"
        "<p>" + longLine + "</p>\n"
        "<p>caf\xe9 \xa0nbsp\t\ttabs \x80 \x96 \x99 \xff</p>";
    QTest::newRow("html page") << QByteArray::fromStdString(page) << int(quintor::TBuiltinLanguage::blHtml);
    QTest::newRow("every character")
        << QByteArray::fromStdString(printable + "\n" + high + "\n\t \t\n" + longLine + "\n")
        << int(quintor::TBuiltinLanguage::blPlainText);
    QTest::newRow("sql") << QByteArray("SELECT '<a>' || \"b&c\" FROM t; -- x > y\r\nEND;\r\n")
                         << int(quintor::TBuiltinLanguage::blSql);
  }

  void PageShowsTheDocumentsCharacters() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, language);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string name = "R&D <draft> \"1\".txt";
    const std::string path = Write(dir, name, bytes.toStdString());
    QString text;
    QString title;
    Show(path, static_cast<quintor::TBuiltinLanguage>(language), text, title);
    const QString want = ShownText(bytes.toStdString());
    if (text != want) {
      // The first difference, to see what went wrong.
      qsizetype at = 0;
      while (at < text.size() && at < want.size() && text[at] == want[at]) ++at;
      qWarning() << "first difference at" << at << "page:" << text.mid(at, 40) << "document:" << want.mid(at, 40);
    }
    QCOMPARE(text, want);
    QCOMPARE(title, QString::fromStdString(path));
  }
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  ExportBrowserTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "export_browser_test.moc"
