// The main window on the offscreen platform with the real browser: the splitter percentage survives a
// start, resizes and a close; the tab row never switches on its own (wheel, clicks go through the tabs'
// rules, a close selects the left neighbour); a caption shows "[*]" in a file name literally; an open
// takes the backup a close without saving restores, through the closing prompts.
#include "app/ui/main_form.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QClipboard>
#include <QMenu>
#include <QApplication>
#include <QTabBar>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>
#include <array>
#include <cerrno>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/backup_files.h"
#include "app/document_closing.h"
#include "app/file_fakes.h"
#include "app/registry_read.h"
#include "app/ui/document_editor_widget.h"
#include "app/ui/state_report.h"
#include "editor/core/code_memo_hosting.h"
#include "platform/hand_over_queue.h"
#include "platform/registry.h"

namespace quintor {
namespace {

// Answers the closing questions from a script and keeps what was asked.
class TScriptedPrompts final : public TClosePrompts {
 public:
  struct TQuestion {
    std::string Text;
    unsigned Buttons;
  };
  std::deque<TPromptAnswer> Answers;
  std::vector<TQuestion> Asked;
  std::vector<std::string> Errors;

  TPromptAnswer Ask(const std::string& text, TPromptIcon, unsigned buttons) override {
    Asked.push_back({text, buttons});
    if (Answers.empty()) {
      ADD_FAILURE() << "unexpected question: " << text;
      return TPromptAnswer::paCancel;
    }
    const TPromptAnswer answer = Answers.front();
    Answers.pop_front();
    return answer;
  }
  void ShowError(const std::string& text) override { Errors.push_back(text); }
};

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class MainFormTest : public ::testing::Test {
 protected:
  MainFormTest() {
    store = std::make_shared<TMemoryRegistryStore>();
    SetCurrentUserRegistry(store);
    dir = std::filesystem::temp_directory_path() / ("quintor_main_form_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "program");
    std::ofstream(dir / "program" / "default.html") << "<p>start</p>\n";
    // The user's data folder of this test, not of the one who runs it.
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  }
  ~MainFormTest() override {
    form.reset();
    SetCurrentUserRegistry(nullptr);
    std::filesystem::remove_all(dir);
  }

  void Start() {
    form = std::make_unique<TMainForm>(*store, handOver, std::string(), (dir / "program").string(), report);
    form->OnError = [this](const std::string& text) { errors.push_back(text); };
    // The start-up step runs on the first turn of the event loop and opens the start-up page.
    QApplication::processEvents();
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(form->Tabs().Count(), 1);
  }
  std::string File(const std::string& name) {
    const std::string path = (dir / name).string();
    std::ofstream(path) << "<p>" << name << "</p>\n";
    return path;
  }
  // The file dated a year back: a save in the same clock tick as the open would otherwise leave the
  // modification time, which tells a saved file from its backup, unchanged.
  std::string WriteFile(const std::string& name, const std::string& bytes) {
    const std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    const std::array<struct timespec, 2> times{timespec{1700000000, 123456789}, timespec{1700000000, 123456789}};
    EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), times.data(), 0), 0);
    return path;
  }
  TScriptedPrompts& ScriptPrompts() {
    auto prompts = std::make_unique<TScriptedPrompts>();
    TScriptedPrompts& script = *prompts;
    form->ClosePrompts = std::move(prompts);
    return script;
  }
  // Types text at the active document's caret.
  void Type(const std::string& text) {
    auto& editor = static_cast<TDocumentEditorWidget&>(*form->Tabs().Active()->Memo);
    editor.Memo().SetSelText(text);
    ASSERT_TRUE(editor.Memo().Modified());
  }
  QTabBar& Tabs() { return *form->findChild<QTabBar*>(); }
  void Run(const char* action) {
    auto* found = form->findChild<QAction*>(QString::fromLatin1(action));
    ASSERT_NE(found, nullptr) << action;
    found->trigger();
  }
  std::int32_t StoredPercent() {
    TRegistry registry(store);
    EXPECT_TRUE(registry.OpenKeyReadOnly(std::string(kPreferencesKey)));
    return registry.ReadInteger("SplitterPercent");
  }

  std::shared_ptr<TMemoryRegistryStore> store;
  THandOverQueue handOver;
  TStateReport report{std::string()};
  std::unique_ptr<TMainForm> form;
  std::vector<std::string> errors;
  std::filesystem::path dir;
};

TEST_F(MainFormTest, TheSplitterPercentageSurvivesAStartResizesAndAClose) {
  for (const std::int32_t percent : {75, 33, 50}) {
    SCOPED_TRACE(percent);
    {
      TRegistry registry(store);
      ASSERT_TRUE(registry.OpenKey(std::string(kPreferencesKey), true));
      registry.WriteInteger("SplitterPercent", percent);
    }
    Start();
    for (const QSize size : {QSize(300, 200), QSize(317, 251), QSize(1024, 700), QSize(640, 480)}) {
      form->resize(size);
      QApplication::processEvents();
    }
    EXPECT_EQ(form->Preferences().SplitterPercent, percent);
    EXPECT_TRUE(form->close());
    EXPECT_EQ(StoredPercent(), percent);
    form.reset();
  }
}

TEST_F(MainFormTest, SplitterCommandsMeasureThePercentageAgain) {
  Start();
  form->resize(800, 600);
  QApplication::processEvents();
  const std::int32_t before = form->Preferences().SplitterPercent;
  Run("CMDown");
  EXPECT_GT(form->Preferences().SplitterPercent, before);
  Run("CMUp");
  Run("CMUp");
  EXPECT_LT(form->Preferences().SplitterPercent, before);
}

TEST_F(MainFormTest, TheTabRowSwitchesOnlyThroughTheTabsRules) {
  Start();
  form->resize(800, 600);
  ASSERT_TRUE(form->OpenDocument(File("a.html")));
  ASSERT_TRUE(form->OpenDocument(File("b.html")));
  ASSERT_TRUE(form->OpenDocument(File("c.html")));
  QApplication::processEvents();
  // The start-up page is the first tab; each new one goes after the current one.
  ASSERT_EQ(Tabs().count(), 4);
  EXPECT_EQ(Tabs().currentIndex(), 3);

  // The wheel over the tab row changes nothing.
  const QPointF at = Tabs().tabRect(1).center();
  QWheelEvent wheel(at, Tabs().mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(&Tabs(), &wheel);
  EXPECT_EQ(Tabs().currentIndex(), 3);
  EXPECT_EQ(form->Tabs().Current(), 3);

  // A click switches; a click with Shift moves the current tab there.
  QTest::mouseClick(&Tabs(), Qt::LeftButton, Qt::NoModifier, Tabs().tabRect(1).center());
  EXPECT_EQ(form->Tabs().Current(), 1);
  EXPECT_EQ(Tabs().currentIndex(), 1);
  QTest::mouseClick(&Tabs(), Qt::LeftButton, Qt::ShiftModifier, Tabs().tabRect(3).center());
  EXPECT_EQ(form->Tabs().Current(), 3);
  EXPECT_EQ(Tabs().tabText(3), QStringLiteral("a.html"));
  EXPECT_EQ(Tabs().tabText(1), QStringLiteral("b.html"));

  // Closing selects the left neighbour, in the tab row as in the tabs.
  Run("FClose");
  EXPECT_EQ(form->Tabs().Current(), 2);
  EXPECT_EQ(Tabs().currentIndex(), 2);
  EXPECT_EQ(Tabs().tabText(2), QStringLiteral("c.html"));
  EXPECT_EQ(form->Tabs().Active()->FileName, (dir / "c.html").string());
}

TEST_F(MainFormTest, TheEditMenuNamesTheUndoKindAndEnablesSelectionCommands) {
  Start();
  ASSERT_TRUE(form->OpenDocument(File("e.html")));
  auto* undo = form->findChild<QAction*>(QStringLiteral("EUndo"));
  auto* cut = form->findChild<QAction*>(QStringLiteral("ECut"));
  auto* indent = form->findChild<QAction*>(QStringLiteral("EIndent"));
  ASSERT_NE(undo, nullptr);
  ASSERT_NE(cut, nullptr);
  ASSERT_NE(indent, nullptr);
  QMenu* menu = nullptr;
  for (QMenu* candidate : form->findChildren<QMenu*>())
    if (candidate->actions().contains(undo)) menu = candidate;
  ASSERT_NE(menu, nullptr);

  QWidget* editor = QApplication::focusWidget();
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor, "ab");
  emit menu->aboutToShow();
  EXPECT_EQ(undo->text(), QStringLiteral("&Undo Typing"));
  EXPECT_TRUE(undo->isEnabled());
  EXPECT_FALSE(cut->isEnabled());
  EXPECT_FALSE(indent->isEnabled());

  Run("ESelectAll");
  emit menu->aboutToShow();
  EXPECT_TRUE(cut->isEnabled());
  EXPECT_TRUE(indent->isEnabled());
  // Only the ASCII letters of the selection change case.
  Run("ECUpper");
  Run("ESelectAll");
  Run("ECopy");
  EXPECT_EQ(QApplication::clipboard()->text().left(10), QStringLiteral("AB<P>E.HTM"));
}

TEST_F(MainFormTest, AFileNameWithTheModifiedMarkShowsItLiterally) {
  Start();
  ASSERT_TRUE(form->OpenDocument(File("x[*].html")));
  form->show();
  QApplication::processEvents();
  ASSERT_NE(form->windowHandle(), nullptr);
  const QString shown = form->windowHandle()->title();
  EXPECT_TRUE(shown.contains(QStringLiteral("x[*].html"))) << shown.toStdString();
  EXPECT_FALSE(shown.contains(QStringLiteral("[*][*]"))) << shown.toStdString();
}

TEST_F(MainFormTest, AnOpenTakesABackupWithTheFilesBytesAndTime) {
  Start();
  const std::string mixed = WriteFile("page.html", "<p>one</p>\r\n<p>two</p>\n");
  ASSERT_TRUE(form->OpenDocument((dir / "sub" / ".." / "page.html").string()));
  const TEditorEntry& entry = *form->Tabs().Active();
  EXPECT_EQ(entry.FileName, mixed);
  const std::string backup = (dir / "page.~html").string();
  EXPECT_EQ(entry.BackupName, backup);
  EXPECT_EQ(Bytes(backup), "<p>one</p>\r\n<p>two</p>\n");
  EXPECT_EQ(FileAge(backup), FileAge(mixed));
  EXPECT_EQ(entry.FileAge, FileAge(mixed));
  // Mixed line ends: the open says that a save will change them.
  ASSERT_EQ(errors.size(), 1U);
  EXPECT_NE(errors[0].find(mixed), std::string::npos) << errors[0];

  // A file with CR LF throughout opens without a word and is saved with CR LF.
  errors.clear();
  const std::string crlf = WriteFile("crlf.html", "a\r\nb\r\n");
  ASSERT_TRUE(form->OpenDocument(crlf));
  EXPECT_TRUE(errors.empty()) << errors.front();
  Type("x");
  Run("FSave");
  EXPECT_EQ(Bytes(crlf), "xa\r\nb\r\n");
  EXPECT_EQ(form->Tabs().Active()->FileAge, FileAge(crlf));
  EXPECT_EQ(Bytes((dir / "crlf.~html").string()), "a\r\nb\r\n");
}

TEST_F(MainFormTest, WhenNoBackupCanBeTakenTheOpenSaysSoAndTheDocumentStillOpens) {
  Start();
  const std::string page = WriteFile("full.html", "<p>a disk that fills up</p>\n");
  test::TRecordingFileOps full;
  full.WriteError = ENOSPC;
  full.FailWritesAfter = 4;
  {
    const TFileOpsScope scope(full);
    ASSERT_TRUE(form->OpenDocument(page));
  }
  ASSERT_EQ(errors.size(), 1U);
  EXPECT_NE(errors[0].find("backup"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("full.~html"), std::string::npos) << errors[0];
  EXPECT_FALSE(std::filesystem::exists(dir / "full.~html"));
  EXPECT_EQ(form->Tabs().Active()->FileName, page);
  EXPECT_EQ(Bytes(page), "<p>a disk that fills up</p>\n");
}

TEST_F(MainFormTest, ClosingWithoutSavingPutsTheOpenedFileBackAndRemovesTheBackup) {
  Start();
  TScriptedPrompts& prompts = ScriptPrompts();
  const std::string page = WriteFile("page.html", "<p>opened</p>\n");
  ASSERT_TRUE(form->OpenDocument(page));
  const std::int64_t openedAge = FileAge(page);
  Type("saved ");
  Run("FSave");
  ASSERT_EQ(Bytes(page), "saved <p>opened</p>\n");

  prompts.Answers = {TPromptAnswer::paNo};
  Run("FClose");
  ASSERT_EQ(prompts.Asked.size(), 1U);
  EXPECT_EQ(prompts.Asked[0].Text, "File \"" + page + "\" has been modified on disk.\rSave changes?");
  EXPECT_EQ(prompts.Asked[0].Buttons, pbYes | pbNo | pbCancel);
  EXPECT_EQ(Bytes(page), "<p>opened</p>\n");
  EXPECT_EQ(FileAge(page), openedAge);
  EXPECT_FALSE(std::filesystem::exists(dir / "page.~html"));
  EXPECT_EQ(form->Tabs().Count(), 1);
  EXPECT_TRUE(prompts.Errors.empty()) << prompts.Errors.front();
  EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(MainFormTest, ClosingTheWindowWithNoToAllRestoresEveryDocument) {
  Start();
  TScriptedPrompts& prompts = ScriptPrompts();
  const std::string a = WriteFile("a.html", "<p>a</p>\n");
  const std::string b = WriteFile("b.html", "<p>b</p>\n");
  ASSERT_TRUE(form->OpenDocument(a));
  Type("edited ");
  Run("FSave");
  ASSERT_TRUE(form->OpenDocument(b));
  Type("edited ");
  Run("FSave");
  Type("and more ");  // modified in memory as well
  ASSERT_NE(Bytes(a), "<p>a</p>\n");
  ASSERT_NE(Bytes(b), "<p>b</p>\n");

  prompts.Answers = {TPromptAnswer::paNoToAll};
  EXPECT_TRUE(form->close());
  // One question, on the current document, with No to All offered; the rest follow the answer.
  ASSERT_EQ(prompts.Asked.size(), 1U);
  EXPECT_NE(prompts.Asked[0].Text.find(b), std::string::npos) << prompts.Asked[0].Text;
  EXPECT_EQ(prompts.Asked[0].Buttons, pbYes | pbNo | pbCancel | pbNoToAll);
  EXPECT_EQ(Bytes(a), "<p>a</p>\n");
  EXPECT_EQ(Bytes(b), "<p>b</p>\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "a.~html"));
  EXPECT_FALSE(std::filesystem::exists(dir / "b.~html"));
  EXPECT_EQ(form->Tabs().Count(), 0);
}

TEST_F(MainFormTest, CancelKeepsTheWindowItsDocumentsAndTheBackup) {
  Start();
  TScriptedPrompts& prompts = ScriptPrompts();
  const std::string page = WriteFile("kept.html", "<p>kept</p>\n");
  ASSERT_TRUE(form->OpenDocument(page));
  Type("saved ");
  Run("FSave");

  for (const TPromptAnswer answer : {TPromptAnswer::paCancel, TPromptAnswer::paClosed}) {
    prompts.Answers = {answer};
    EXPECT_FALSE(form->close());
    EXPECT_EQ(form->Tabs().Count(), 2);
    EXPECT_EQ(form->Tabs().Active()->FileName, page);
    EXPECT_EQ(Bytes(page), "saved <p>kept</p>\n");
    EXPECT_EQ(Bytes((dir / "kept.~html").string()), "<p>kept</p>\n");
  }
  EXPECT_EQ(prompts.Asked.size(), 2U);
}

}  // namespace
}  // namespace quintor

int main(int argc, char** argv) {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
