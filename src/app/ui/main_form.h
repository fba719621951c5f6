// The application's main window: the embedded browser above, the open documents below in a row of file
// tabs, a status bar at the bottom. The decisions live in the headless classes of src/app (the tabs, the
// layouts, the caption, the status texts, the preferences); this window measures, shows and routes
// the user's commands to them.
#pragma once

#include <QMainWindow>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/direct_values.h"
#include "app/document_closing.h"
#include "app/document_tabs.h"
#include "app/editor_area_layout.h"
#include "app/focus_rule.h"
#include "app/language_files.h"
#include "app/preferences.h"
#include "app/startup_sequence.h"
#include "app/status_panels.h"
#include "browser/browser.h"

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace quintor {

class TCodeMemo;
class TCodeMemoParser;
class TCodeMemoWidget;
class TDocumentEditorWidget;
class TRegistryStore;
class TSplitterBar;
class TStateReport;
class THandOverQueue;
class TWebEngineBrowser;

class TMainForm : public QMainWindow,
                  public TDocumentTabsView,
                  public TBrowserListener,
                  public TScriptDialogHook,
                  public TStartupHost {
 public:
  static constexpr const char* kProgramName = "HTMLQuintor";
  static constexpr const char* kVersion = "1.261";

  // `handOver` holds the names later copies send; the window opens them when it is idle. The start-up
  // file is the one the command line named (empty: none); `programDataDir` the folder of the program's
  // own data (the start-up page, the languages' template files), empty when none was found. Throws
  // EBrowserUnavailable when the embedded browser cannot start.
  TMainForm(TRegistryStore& store, THandOverQueue& handOver, std::string startupFile, std::string programDataDir,
            TStateReport& report);
  ~TMainForm() override;
  TMainForm(const TMainForm&) = delete;
  TMainForm& operator=(const TMainForm&) = delete;

  // Set by the program entry: called once the close is committed (the channel stops listening).
  std::function<void()> OnCloseCommitted;
  // Where failures are told; unset, a message box shows them. Set before the first turn of the event
  // loop to hear the start-up step's.
  std::function<void(const std::string& text)> OnError;
  // The questions of closing documents: message boxes unless replaced (before use).
  std::unique_ptr<TClosePrompts> ClosePrompts;

  // A name a later copy handed over: the window comes to the front and the file opens.
  void OpenHandedOver(const std::string& fileName);

  [[nodiscard]] TDocumentTabs& Tabs() noexcept { return tabs_; }
  [[nodiscard]] TBrowser& Browser() noexcept;
  [[nodiscard]] const TPreferences& Preferences() const noexcept { return prefs_; }

  // TDocumentTabsView
  std::unique_ptr<TDocumentEditor> CreateEditor() override;
  void TabInserted(int index, const std::string& caption) override;
  void TabRemoved(int index) override;
  void TabMoved(int from, int to) override;
  void TabCaptionChanged(int index, const std::string& caption) override;
  void CurrentTabChanged(int index) override;
  void ActiveEditorClosing() override;
  void UpdateStatusBar(bool forceCaret) override;
  void FocusEditor() override;
  void FocusBrowser() override;
  void UpdateDocumentCommands() override;
  void UpdateTitle() override;

  // TBrowserListener
  void TitleChange(const std::string& title) override;
  void StatusTextChange(const std::string& text) override;
  void CommandStateChange(TBrowserCommand command, bool enabled) override;
  void DocumentComplete() override;
  void FocusLost() override;
  void BrowserError(const std::string& message) override;

  // TScriptDialogHook
  bool RunScriptDialog(const std::function<bool()>& dialog) override;

  // TStartupHost (FocusEditor above serves both)
  void EditorMaximise() override;
  void EditorMinimise() override;
  // Opens a file as a document (or switches to it); false when it could not be opened (reported).
  bool OpenDocument(const std::string& fileName) override;
  [[nodiscard]] bool HasActiveDocument() const override { return tabs_.Active() != nullptr; }
  void SetWordWrap(bool on) override;
  void SetTopLine(int line) override;
  void SetCaretLine(int line) override;
  void SetCaretColumn(int column) override;
  void NavigateBrowser(const std::string& fileName) override;
  void ScrollBrowserAreaHome() override;
  [[nodiscard]] std::optional<TLastActiveFile> ActiveDocumentRecord() const override;
  bool CloseAllWithPrompts() override;
  void ReportError(const std::string& text) override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Building the window.
  void BuildAreas();
  void BuildStatusBar();
  void BuildMenus();
  QAction* AddAction(QMenu* menu, const char* name, const QString& caption, const QKeySequence& shortcut,
                     std::function<void()> run);
  void LoadLanguages();
  void ApplyPreferences();

  // Runs a command's body: what the engine throws is reported and the program goes on.
  void Guarded(const char* what, const std::function<void()>& body) noexcept;
  void ReportLanguageFile(const TLanguageFileProblem& problem);
  [[nodiscard]] TLanguageSettings LanguageSettings() const;

  // The start-up step that runs once the window exists and the event loop turns.
  void DeferredStartup();
  void DrainHandOvers();

  // Layout of the areas above the status bar.
  [[nodiscard]] int AvailableHeight() const;
  [[nodiscard]] int HeaderHeight() const;
  void ApplyHeights(const TAreaHeights& heights);
  void Relayout();
  void RecomputePercent();
  void SplitterDragged(int dy);
  void SwitchLayout(TEditorState target);
  void ShowLayoutButtons();
  void MoveSplitter(int step);
  void ToggleStatusBar();

  // Documents.
  [[nodiscard]] TDocumentEditorWidget* ActiveEditor() const;
  [[nodiscard]] TCodeMemo* ActiveMemo() const;
  void EditorChanged(TDocumentEditorWidget& editor);
  void EditorFocusChanged(TDocumentEditorWidget& editor);
  void ApplicationFocusChanged(QWidget* old, QWidget* now);
  [[nodiscard]] TFocusPlace PlaceOf(QWidget* widget) const;
  // Gives the focus to the active editor, or to the browser when the editor cannot take it.
  void KeepFocus();
  void CloseActiveDocument();
  // Runs one close command with the documents and the prompts; false when a document stayed open.
  bool RunCloser(bool all);
  // Writes the entry's text to its file and renews what the entry knows of the file; raises on failure.
  void WriteDocument(TEditorEntry& entry);
  void SaveActiveDocument();
  void OpenWithDialog();
  void ChangeFocus();
  void ChooseLanguage(int parser);
  void Undo();
  void Redo();
  void UpdateEditMenu();
  void UpdateClipboardActions();
  void ConvertSelectionCase(bool upper);
  void ShowEditorMenu(TDocumentEditorWidget& editor, const QPoint& at);
  void ToBrowser();
  void StartExternalBrowser(int slot);
  void ShowAbout();
  void ShellOpen(const std::string& target);
  void ReportState();

  TRegistryStore& store_;
  THandOverQueue& handOver_;
  TStateReport& report_;
  std::string startupFile_;
  std::string programDataDir_;
  TPreferences prefs_;
  TStartupSequence sequence_{*this, prefs_, store_};
  TStatusPanels status_;

  // The three languages every document shares; they outlive the documents (declared first).
  std::array<std::unique_ptr<TCodeMemoParser>, 3> parsers_;
  TDocumentTabs tabs_{*this};

  // Areas (children of the window).
  QWidget* central_ = nullptr;
  QStackedWidget* browserArea_ = nullptr;
  QLabel* browserPlaceholder_ = nullptr;
  TWebEngineBrowser* browser_ = nullptr;
  TSplitterBar* splitter_ = nullptr;
  QFrame* editorArea_ = nullptr;
  QWidget* header_ = nullptr;
  QTabBar* tabBar_ = nullptr;
  QWidget* documentPanel_ = nullptr;
  QLabel* documentPlaceholder_ = nullptr;
  std::array<QLabel*, TStatusPanels::kCount> panels_{};
  QToolButton* toBrowserButton_ = nullptr;
  QToolButton* toEditorButton_ = nullptr;
  QToolButton* minButton_ = nullptr;
  QToolButton* maxButton_ = nullptr;
  QToolButton* closeButton_ = nullptr;

  // The heights of the two areas in the normal layout as last applied.
  int browserHeight_ = 0;
  int editorHeight_ = 0;
  bool editorHadFocus_ = false;
  bool shown_ = false;
  bool closeCommitted_ = false;
  std::string browserTitle_;

  QMenu* editMenu_ = nullptr;
  QMenu* searchMenu_ = nullptr;
  QMenu* parserMenu_ = nullptr;
  QAction* undoAction_ = nullptr;
  QAction* redoAction_ = nullptr;
  QAction* cutAction_ = nullptr;
  QAction* copyAction_ = nullptr;
  QAction* pasteAction_ = nullptr;
  QAction* selectAllAction_ = nullptr;
  // Enabled only while the active editor has a selection: Indent, Unindent, Convert Selection Case.
  QList<QAction*> selectionActions_;
  QAction* statusBarAction_ = nullptr;
  QAction* groupedUndoAction_ = nullptr;
  QAction* offlineAction_ = nullptr;
  QAction* wordWrapAction_ = nullptr;
  std::array<QAction*, 3> parserActions_{};
  QList<QAction*> documentActions_;
  QMetaObject::Connection focusConnection_;
};

}  // namespace quintor
