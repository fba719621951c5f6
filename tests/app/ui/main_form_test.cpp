// The main window on the offscreen platform with the real browser: the splitter percentage survives a
// start, resizes and a close; the tab row never switches on its own (wheel, clicks go through the tabs'
// rules, a close selects the left neighbour); a caption shows "[*]" in a file name literally.
#include "app/ui/main_form.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QClipboard>
#include <QMenu>
#include <QApplication>
#include <QTabBar>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/registry_read.h"
#include "app/ui/state_report.h"
#include "platform/hand_over_queue.h"
#include "platform/registry.h"

namespace quintor {
namespace {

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

}  // namespace
}  // namespace quintor

int main(int argc, char** argv) {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
