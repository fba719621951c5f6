// The browser on Qt WebEngine, offscreen, against pages written into a temporary folder: navigation by
// name and URL, title, location, ready state, the history commands (a fragment step loads nothing, yet
// changes them), refresh of a changed file, and Offline, which a loopback server proves: no connection
// while offline, every request when not.
#include "browser/web_engine_browser.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

#include "browser/loopback_server.h"
#include "browser/offline_interceptor.h"
#include "browser/recording_listener.h"

namespace quintor {
namespace {

// Thirty seconds, in milliseconds, for every wait in this file.
constexpr int kTimeout = 30000;

std::string Std(const QString& text) { return text.toStdString(); }

// Counts the dialogs it is asked to run, and refuses them.
class TRefusingHook final : public TScriptDialogHook {
 public:
  // The dialog itself is never called. ScriptDialogsGoThroughTheHook expects the page to see
  // confirm as false and prompt as null.
  bool RunScriptDialog(const std::function<bool()>&) override {
    ++asked;
    return false;
  }
  int asked = 0;
};

}  // namespace

// QtTest runs the private slots in the order written, all against one shared browser, so state
// carries over from test to test. NotificationsThatThrowDoNotEndTheProgram loads the "first
// page.html" that NavigatesByNameAndUrl wrote, and each test starts from the history the one
// before it left.
class WebEngineBrowserTest : public QObject {
  Q_OBJECT

 private:
  // Truncates, so writing a name again replaces the page, which RefreshShowsTheFileAsItIsNow
  // needs. Returns the full path, or an empty string if the file could not be opened or fully
  // written.
  QString Write(const QString& name, const QByteArray& html) {
    const QString path = dir_.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(html) != html.size()) return {};
    return path;
  }
  // Navigates and waits for the document to complete; false also when the ready state read complete
  // before the document did.
  bool Load(const QString& text) {
    // Only a DocumentComplete after this point counts, not one left over from an earlier load.
    const int before = listener_.completed;
    browser_->Navigate(Std(text), Std(dir_.path()));
    bool early = false;
    const bool done = QTest::qWaitFor(
        [&] {
          if (listener_.completed > before) return true;
          // Once set, early stays set. A single poll that reads Complete before the new
          // notification arrives fails Load, even if the document completes afterwards.
          early = early || browser_->ReadyState() == TReadyState::Complete;
          return false;
        },
        kTimeout);
    return done && !early;
  }
  // For steps not begun through Load, such as GoBack and Refresh. The caller takes the count
  // before the step.
  bool WaitComplete(int before) {
    return QTest::qWaitFor([&] { return listener_.completed > before; }, kTimeout);
  }

  QTemporaryDir dir_;
  test::TRecordingListener listener_;
  std::unique_ptr<QWidget> window_;
  TWebEngineBrowser* browser_ = nullptr;  // owned by window_
  QLineEdit* editor_ = nullptr;           // stands in for the editor beside the browser

 private slots:
  // The browser sits in a layout above a line edit. addWidget makes the window its parent, so
  // window_ deletes it and browser_ only points at it. The window is shown and exposed before any
  // navigation, and the listener is set last.
  void initTestCase() {
    QVERIFY(dir_.isValid());
    QCOMPARE(TWebEngineBrowser::WhyUnavailable(), std::string());
    window_ = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window_.get());
    auto browser = std::make_unique<TWebEngineBrowser>();
    browser_ = browser.get();
    layout->addWidget(browser.release());
    editor_ = new QLineEdit;
    layout->addWidget(editor_);
    window_->resize(640, 480);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    browser_->SetListener(&listener_);
  }

  void cleanupTestCase() {
    // Detached before the window goes, so tearing the browser down sends nothing to the listener.
    browser_->SetListener(nullptr);
    window_.reset();
  }

  void NavigatesByNameAndUrl() {
    // This must be the first test to navigate, since it checks a browser that has never held a
    // document.
    QVERIFY(!browser_->HoldsDocument());
    QCOMPARE(browser_->ReadyState(), TReadyState::Uninitialized);
    QCOMPARE(browser_->LocationURL(), std::string());

    const QString path = Write("first page.html", "<html><head><title>First</title></head><body>1</body></html>");
    QVERIFY(!path.isEmpty());
    // A relative name is taken against the given folder.
    QVERIFY(Load("first page.html"));
    QCOMPARE(listener_.Title(), std::string("First"));
    QVERIFY(browser_->HoldsDocument());
    QCOMPARE(browser_->ReadyState(), TReadyState::Complete);
    QCOMPARE(browser_->LocationURL(), "file://" + Std(dir_.path()) + "/first%20page.html");

    const QString second = Write("second.html", "<html><head><title>Second</title></head></html>");
    // Three forms of one file: an absolute path, a file URL and a "./" name. Loading the first
    // page before each form ensures the title "Second" comes from this load and not the previous
    // one.
    for (const QString& text : {second, QUrl::fromLocalFile(second).toString(), QStringLiteral("./second.html")}) {
      QVERIFY(Load("first page.html"));
      QVERIFY2(Load(text), qPrintable(text));
      QCOMPARE(listener_.Title(), std::string("Second"));
      QCOMPARE(browser_->LocationURL(), "file://" + Std(second));
    }
  }

  void HistoryCommandsFollowEveryStep() {
    Write("a.html", "<html><head><title>A</title></head><body><p id=part>a</p></body></html>");
    Write("b.html", "<html><head><title>B</title></head><body>b</body></html>");
    const std::string a = "file://" + Std(dir_.filePath("a.html"));
    QVERIFY(Load("a.html"));
    QVERIFY(Load("b.html"));
    // Command states come as notifications, so they are waited for rather than read at once.
    QTRY_VERIFY_WITH_TIMEOUT(listener_.back, kTimeout);
    QVERIFY(!listener_.forward);

    int before = listener_.completed;
    browser_->GoBack();
    // GoBack sets Loading before it returns, so the state can be read right away.
    QCOMPARE(browser_->ReadyState(), TReadyState::Loading);
    QVERIFY(WaitComplete(before));
    QCOMPARE(browser_->LocationURL(), a);
    QTRY_VERIFY_WITH_TIMEOUT(listener_.forward, kTimeout);

    // A fragment step loads nothing but drops the forward entry; stepping back over it brings one again.
    // (As a name, "a.html#part" would be a file of that name: the fragment goes with a URL.)
    browser_->Navigate(a + "#part", "");
    // A fragment step completes no document, so the location and the command state are waited for
    // instead of using WaitComplete.
    QTRY_COMPARE_WITH_TIMEOUT(browser_->LocationURL(), a + "#part", kTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(!listener_.forward, kTimeout);
    QVERIFY(listener_.back);
    browser_->GoBack();
    QTRY_COMPARE_WITH_TIMEOUT(browser_->LocationURL(), a, kTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(listener_.forward, kTimeout);
    browser_->GoForward();
    QTRY_COMPARE_WITH_TIMEOUT(browser_->LocationURL(), a + "#part", kTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(!listener_.forward, kTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(browser_->ReadyState(), TReadyState::Complete, kTimeout);
    // A step the page's script pushes drops the forward entry as well.
    browser_->GoBack();
    QTRY_VERIFY_WITH_TIMEOUT(listener_.forward, kTimeout);
    // (A page of a local file may push an entry only for its own URL.)
    browser_->page()->runJavaScript(QStringLiteral("history.pushState({}, '')"));
    // pushState with no URL adds an entry for the current one. That is why the location still
    // reads a, while the forward entry is gone.
    QTRY_VERIFY_WITH_TIMEOUT(!listener_.forward, kTimeout);
    QCOMPARE(browser_->LocationURL(), a);
    QVERIFY(listener_.back);

    // Only changes are sent: each command's notifications alternate.
    bool seen[3] = {false, false, false};
    // Both arrays are indexed by the digit after "command ". seen marks a command as heard and
    // last holds its latest state. Two "command 1 on" in a row fail, with that event as the
    // message.
    bool last[3] = {false, false, false};
    for (const std::string& event : listener_.events) {
      if (event.rfind("command ", 0) != 0) continue;
      const int command = event[8] - '0';
      const bool on = event.ends_with(" on");
      QVERIFY2(!seen[command] || last[command] != on, event.c_str());
      seen[command] = true;
      last[command] = on;
    }
    // events holds everything since initTestCase, so this covers the earlier tests' steps as well.
    QVERIFY(seen[1] && seen[2]);
  }

  void RefreshShowsTheFileAsItIsNow() {
    Write("changing.html", "<html><head><title>Before</title></head></html>");
    QVERIFY(Load("changing.html"));
    QCOMPARE(listener_.Title(), std::string("Before"));
    // Same name, new content: only a reload that reads the disk again can bring the title "After".
    Write("changing.html", "<html><head><title>After</title></head></html>");
    const int before = listener_.completed;
    browser_->Refresh();
    QVERIFY(WaitComplete(before));
    // The title is waited for on its own rather than assumed at completion.
    QTRY_COMPARE_WITH_TIMEOUT(listener_.Title(), std::string("After"), kTimeout);
  }

  void AStrayUrlChangeDoesNotCompleteANavigation() {
    Write("here.html", "<html><head><title>Here</title></head></html>");
    Write("there.html", "<html><head><title>There</title></head></html>");
    QVERIFY(Load("here.html"));
    const int before = listener_.completed;
    // While this load is pending, the page's URL signal is emitted by hand with the URL of the
    // page being left.
    browser_->Navigate("there.html", Std(dir_.path()));
    // The late URL signal of an earlier step, or of the page's own script, arrives while the load is
    // pending: the new document is not complete until it has loaded.
    emit browser_->page()->urlChanged(QUrl::fromLocalFile(dir_.filePath("here.html")));
    // Still Loading: the stray URL neither completes the navigation nor ends the wait. The
    // completion that follows brings the new title.
    QCOMPARE(browser_->ReadyState(), TReadyState::Loading);
    QVERIFY(WaitComplete(before));
    QCOMPARE(listener_.Title(), std::string("There"));
  }

  void StatusTextFollowsTheHoveredLink() {
    // With no margin and a 400-pixel block, the point (20, 20) lies on the link.
    Write("link.html",
          "<html><body style='margin:0'><a href='target.html' style='display:block;height:400px'>go</a>"
          "</body></html>");
    QVERIFY(Load("link.html"));
    // Cleared so that only status texts from this hover are searched.
    listener_.events.clear();
    // Mouse events go to the focus proxy when the browser has one, otherwise to the browser
    // itself.
    QWidget* surface = browser_->focusProxy() ? browser_->focusProxy() : browser_;
    QTest::mouseMove(surface, QPoint(20, 20));
    const std::string hovered = "status file://" + Std(dir_.path()) + "/target.html";
    QTRY_VERIFY_WITH_TIMEOUT(
        std::find(listener_.events.begin(), listener_.events.end(), hovered) != listener_.events.end(), kTimeout);
  }

  void NotificationsThatThrowDoNotEndTheProgram() {
    // Each notification throws; the browser reports it and goes on.
    class TThrowingListener final : public TBrowserListener {
     public:
      void TitleChange(const std::string&) override { throw std::runtime_error("title"); }
      void StatusTextChange(const std::string&) override { throw std::runtime_error("status"); }
      void CommandStateChange(TBrowserCommand, bool) override { throw std::runtime_error("command"); }
      void DocumentComplete() override {
        // Counted before throwing, so the test can see the completion was delivered even though
        // the call threw.
        ++completed;
        throw std::runtime_error("complete");
      }
      void FocusLost() override { throw std::runtime_error("focus"); }
      void BrowserError(const std::string&) override { throw std::runtime_error("error"); }
      int completed = 0;
    } throwing;
    Write("thrown.html", "<html><head><title>Thrown</title></head></html>");
    browser_->SetListener(&throwing);
    browser_->Navigate("thrown.html", Std(dir_.path()));
    QTRY_VERIFY_WITH_TIMEOUT(throwing.completed == 1, kTimeout);
    browser_->SetListener(&listener_);
    // The browser still works and delivers to the next listener.
    QVERIFY(Load("first page.html"));
    QCOMPARE(listener_.Title(), std::string("First"));
  }

  void FocusStaysWhereTheUserPutIt() {
    // Keyboard focus is given only within the active window, so the window is activated first.
    QApplication::setActiveWindow(window_.get());
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    browser_->setFocus();
    // Focus may land on a child of the browser rather than on the browser itself.
    QTRY_VERIFY_WITH_TIMEOUT(
        browser_->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == browser_, kTimeout);
    listener_.events.clear();
    editor_->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(editor_->hasFocus(), kTimeout);
    // Moving focus to the editor gives exactly one notification.
    QCOMPARE(listener_.events, std::vector<std::string>{"focus lost"});

    // A refresh (a navigation) leaves the keyboard with the editor.
    const int before = listener_.completed;
    browser_->Refresh();
    QVERIFY(WaitComplete(before));
    QTest::qWait(200);  // let a focus move, if there were one, arrive
    QVERIFY(editor_->hasFocus());
  }

  // Each row pairs a URL with the answer TOfflineInterceptor::IsLocal must give. File, data, qrc,
  // about and blobs with a file origin count as local. Web schemes, a blob of a web origin and a
  // scheme in capitals do not.
  void LocalUrlsAreTheOnesAllowedOffline_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("local");
    QTest::newRow("file") << "file:///tmp/a.html" << true;
    QTest::newRow("data") << "data:text/html,x" << true;
    QTest::newRow("qrc") << "qrc:/a.html" << true;
    QTest::newRow("about") << "about:blank" << true;
    QTest::newRow("blob of a file page") << "blob:null/0d6c3c5e-41d2-4c8a-9d2e-1f2d1f0e9a1b" << true;
    QTest::newRow("blob of a file origin") << "blob:file:///0d6c3c5e" << true;
    QTest::newRow("blob of a web page") << "blob:http://example.org/0d6c3c5e" << false;
    QTest::newRow("http") << "http://127.0.0.1/" << false;
    QTest::newRow("https") << "https://example.org/" << false;
    QTest::newRow("ws") << "ws://127.0.0.1/" << false;
    QTest::newRow("wss") << "wss://example.org/" << false;
    QTest::newRow("ftp") << "ftp://example.org/" << false;
    QTest::newRow("upper-case scheme") << "HTTP://example.org/" << false;
  }
  void LocalUrlsAreTheOnesAllowedOffline() {
    QFETCH(QString, url);
    QFETCH(bool, local);
    QCOMPARE(TOfflineInterceptor::IsLocal(QUrl(url)), local);
  }

  void OfflineRefusesEveryRemoteRequest_data() {
    QTest::addColumn<bool>("offline");
    QTest::newRow("offline") << true;
    QTest::newRow("online (the control)") << false;
  }
  void OfflineRefusesEveryRemoteRequest() {
    QFETCH(bool, offline);
    // The server runs on the test's own thread, so it answers only while the waits below run the
    // event loop.
    test::TLoopbackServer server;
    QVERIFY(server.Listening());
    // Set before any load, so the remote page is requested in the chosen mode.
    browser_->SetOffline(offline);
    QCOMPARE(browser_->Offline(), offline);

    // The load completes in both rows; only online does it bring the server's page.
    QVERIFY(Load(server.Url("http", "/page")));
    QCOMPARE(listener_.Title() == "Remote page", !offline);

    // A local page asks for more: a fetch and a WebSocket. The title says when both have ended.
    const QByteArray probe =
        "<html><head><title>probe</title><script>\n"
        "let ended = 0;\n"
        "function end(what) { document.title += ' ' + what; if (++ended == 2) document.title += ' done'; }\n"
        "fetch('" +
        server.Url("http", "/fetch").toLatin1() +
        "', {mode: 'no-cors'})\n"
        "  .then(() => end('fetched'), () => end('fetch failed'));\n"
        "const socket = new WebSocket('" +
        server.Url("ws", "/socket").toLatin1() +
        "');\n"
        "socket.onopen = () => end('socket open');\n"
        "socket.onerror = () => end('socket failed');\n"
        "</script></head><body>probe</body></html>";
    const QString name = offline ? "probe-offline.html" : "probe-online.html";
    Write(name, probe);
    QVERIFY(Load(name));
    // Each handler appends its word, and the second one to finish adds " done", for example "probe
    // fetched socket failed done".
    QTRY_VERIFY_WITH_TIMEOUT(listener_.Title().ends_with(" done"), kTimeout);
    // The socket fails in both rows: online the server answers the handshake with 403, and offline
    // the request never reaches it.
    QVERIFY(listener_.Title().find("socket failed") != std::string::npos);
    if (offline) {
      QVERIFY(listener_.Title().find("fetch failed") != std::string::npos);
      // Offline, the server saw no connection at all, not even for the first page.
      QCOMPARE(server.Requests(), QStringList());
      QCOMPARE(server.Connections(), 0);
    } else {
      QVERIFY(listener_.Title().find("fetched") != std::string::npos);
      // Online, every request reaches the server. This shows the offline row's silence does not
      // come from a broken server.
      QTRY_VERIFY_WITH_TIMEOUT(server.Requests().contains("GET /socket"), kTimeout);
      QVERIFY(server.Requests().contains("GET /page"));
      QVERIFY(server.Requests().contains("GET /fetch"));
    }
  }

  void DownloadIsCancelledAndReported() {
    Write("download.html",
          "<html><body><a id=file download='saved.txt' href='data:text/plain,hello'>save</a>"
          "<script>document.getElementById('file').click();</script></body></html>");
    // Cleared so that the one error counted is this page's.
    listener_.errors.clear();
    QVERIFY(Load("download.html"));
    // The page's script clicks the download link on load. The browser must refuse the download and
    // report one error containing "refused".
    QTRY_COMPARE_WITH_TIMEOUT(listener_.errors.size(), std::size_t{1}, kTimeout);
    QVERIFY(listener_.errors.front().find("refused") != std::string::npos);
  }

  void ScriptDialogsGoThroughTheHook() {
    TRefusingHook hook;
    browser_->SetScriptDialogHook(&hook);
    Write("dialogs.html",
          "<html><head><script>\n"
          "alert('hello');\n"
          "const confirmed = confirm('Sure?');\n"
          "const answer = prompt('Name?', 'default');\n"
          "document.title = (confirmed ? 'confirmed' : 'refused') + ' ' + (answer === null ? 'no answer' : answer);\n"
          "</script></head></html>");
    QVERIFY(Load("dialogs.html"));
    QTRY_COMPARE_WITH_TIMEOUT(listener_.Title(), std::string("refused no answer"), kTimeout);
    // alert, confirm and prompt each went through the hook once.
    QCOMPARE(hook.asked, 3);
    // Cleared before the local hook goes out of scope.
    browser_->SetScriptDialogHook(nullptr);
  }
};

}  // namespace quintor

int main(int argc, char** argv) {
  // Qt WebEngine needs shared OpenGL contexts, and this attribute takes effect only if set before
  // the application object exists.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  quintor::WebEngineBrowserTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "web_engine_browser_test.moc"
