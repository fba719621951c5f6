/*
 * Builds and drives the main window: an embedded browser area above a splitter bar, and below it
 * an editor area with a tab row, tool buttons and a panel in which every document editor shares
 * one grid cell. The document tabs object calls back through the view methods here to create
 * editors, mirror its tab changes onto the QTabBar, and refresh the status bar, caption and
 * command states. The constructor builds the widgets and loads the languages and preferences, then
 * schedules the start-up step on the event loop. Handed-over file names and page dialogs wait
 * while the hand-over queue is busy. Most user-triggered bodies run inside Guarded, so their
 * exceptions become error reports instead of escaping into Qt.
 */
#include "app/ui/main_form.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QScreen>
#include <QWindow>
#include <filesystem>

#include "app/backup_files.h"
#include "app/data_folders.h"
#include "app/document_names.h"
#include "app/line_ends.h"
#include "app/focus_rule.h"
#include "app/registry_read.h"
#include "app/ui/close_prompts.h"
#include "app/ui/closing_documents.h"
#include "app/ui/document_editor_widget.h"
#include "app/ui/qtext.h"
#include "app/ui/splitter_bar.h"
#include "app/ui/state_report.h"
#include "app/window_title.h"
#include "browser/web_engine_browser.h"
#include "editor/core/caret_control.h"
#include "editor/core/code_memo_hosting.h"
#include "lang/action_codes.h"
#include "lang/builtin/builtin_languages.h"
#include "lang/code_memo_parser.h"
#include "platform/hand_over_queue.h"
#include "platform/registry.h"
#include "widgets/code_memo_widget.h"

namespace quintor {

namespace {

// Fixed pixel sizes. The header holds the tab row plus the header layout's top and bottom margins
// of 3 each, so 18 + 3 + 3 = 24.
constexpr int kHeaderHeight = 24;
constexpr int kTabHeight = 18;
constexpr int kToolBarWidth = 93;
// The status bar never grows with its font.
constexpr int kStatusBarHeight = 19;

// Qt reads "[*]" in a caption as the place of the modified mark; "[*][*]" shows it literally.
QString CaptionText(const std::string& text) { return QText(text).replace(QStringLiteral("[*]"), QStringLiteral("[*][*]")); }

// Gives the folder part of a path as the open dialog's starting folder. A bare file name gives an
// empty string.
std::string FolderOf(const std::string& fileName) {
  return std::filesystem::path(fileName).parent_path().string();
}

}  // namespace

// The order of steps matters: the prompts and parsers must exist before any editor is made, and
// the menus before the command states and preferences touch their actions.
TMainForm::TMainForm(TRegistryStore& store, THandOverQueue& handOver, std::string startupFile,
                     std::string programDataDir, TStateReport& report)
    : store_(store),
      handOver_(handOver),
      report_(report),
      startupFile_(std::move(startupFile)),
      programDataDir_(std::move(programDataDir)) {
  setWindowTitle(kProgramName);
  setMinimumSize(300, 200);
  // The prompts report their own failures through ReportError, so OnError, once set, also hears
  // them.
  ClosePrompts = std::make_unique<TMessageBoxPrompts>(this, kProgramName, handOver_,
                                                      [this](const std::string& text) { ReportError(text); });
  // The parsers must exist before CreateEditor, which hands all three to every new editor.
  LoadLanguages();
  BuildAreas();
  BuildStatusBar();
  BuildMenus();
  // Needs the areas, the status panels and the menus, since it touches all three and may refresh
  // the status bar.
  UpdateDocumentCommands();

  // Defaults first, so any value the store lacks keeps its default after Load.
  prefs_.ApplyDefaults();
  prefs_.Load(store_);
  ApplyPreferences();
  // Loaded after the preferences and parsers, into the parsers' settings. Each problem file is
  // reported on its own, and the step as a whole is guarded.
  Guarded("language files", [this] {
    LoadLanguageFiles(LanguageSettings(), UserDataDir(), programDataDir_,
                      [this](const TLanguageFileProblem& problem) { ReportLanguageFile(problem); });
  });

  // The connection is kept so the destructor can cut it before the children are destroyed.
  focusConnection_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    Guarded("focus", [&] { ApplicationFocusChanged(old, now); });
  });
  // Names handed over wait until the start-up step has run and nothing modal is open.
  handOver_.SetWake([this] { QTimer::singleShot(0, this, [this] { DrainHandOvers(); }); });
  // "shown" stays 0 until the start-up step has shown the window.
  report_.Set("pid", static_cast<long long>(QCoreApplication::applicationPid()));
  report_.Set("shown", 0);
  ReportState();
  // A zero-delay timer runs only once the event loop turns, so an OnError set after construction
  // still hears the start-up step's failures.
  QTimer::singleShot(0, this, [this] { Guarded("start-up", [this] { DeferredStartup(); }); });
}

TMainForm::~TMainForm() {
  // Destroying the children moves the focus about; this window no longer hears of it.
  disconnect(focusConnection_);
  // Without this the queue could schedule a drain on a destroyed window.
  handOver_.SetWake(nullptr);
  // The browser is a child and outlives this body, so it must stop calling the listener methods
  // here.
  if (browser_ != nullptr) browser_->SetListener(nullptr);
  // The documents go before the languages they use.
  while (tabs_.Count() > 0) tabs_.CloseActiveEntry();
}

// browser_ is created in BuildAreas during construction, so it is non-null for the window's whole
// life.
TBrowser& TMainForm::Browser() noexcept { return *browser_; }

// ---------------------------------------------------------------------------------------------
// Building

TLanguageSettings TMainForm::LanguageSettings() const {
  // The order of the three settings follows the order of parsers_, which LoadLanguages fills as
  // HTML, plain text, SQL.
  return {&parsers_[0]->Settings(), &parsers_[1]->Settings(), &parsers_[2]->Settings()};
}

void TMainForm::ReportLanguageFile(const TLanguageFileProblem& problem) {
  // For example: "a.ini": bad section, then a second line naming the moved-aside file when there
  // is one.
  std::string text = "\"" + problem.FileName + "\": " + problem.Reason;
  if (!problem.MovedTo.empty()) text += "\nThe file was moved aside to \"" + problem.MovedTo + "\".";
  ReportError(text);
}

void TMainForm::LoadLanguages() {
  // The position in this array decides each parser's index in parsers_, and every use by index
  // depends on it.
  const TBuiltinLanguage languages[] = {TBuiltinLanguage::blHtml, TBuiltinLanguage::blPlainText,
                                        TBuiltinLanguage::blSql};
  for (std::size_t i = 0; i < parsers_.size(); ++i) {
    parsers_[i] = std::make_unique<TCodeMemoParser>();
    LoadBuiltinLanguage(*parsers_[i], languages[i]);
    // Each parser starts from its built-in definition and then takes the user's stored changes
    // under the editor key.
    parsers_[i]->RegistryKey = std::string(kEditorKey);
    parsers_[i]->UseRegistry = true;
    try {
      // A failure here affects only this language. The loop goes on to the next one.
      parsers_[i]->LoadFromRegistry(true, {});
    } catch (const std::exception& error) {
      // The language stays as built in; the user's changes are not lost from the store.
      ReportError(error.what());
    }
  }
}

void TMainForm::BuildAreas() {
  central_ = new QWidget(this);
  setCentralWidget(central_);
  // The central widget's resizes re-run the layout of the areas, in eventFilter.
  central_->installEventFilter(this);

  browserArea_ = new QStackedWidget(central_);
  // The area itself never takes the focus. The placeholder page is added first, so it shows until
  // NavigateBrowser switches pages.
  browserArea_->setFocusPolicy(Qt::NoFocus);
  browserPlaceholder_ = new QLabel(QStringLiteral("Double Click to \"Open Web...\""), browserArea_);
  browserPlaceholder_->setAlignment(Qt::AlignCenter);
  browserArea_->addWidget(browserPlaceholder_);
  browser_ = new TWebEngineBrowser(browserArea_);
  browserArea_->addWidget(browser_);
  // Page events reach this window through the TBrowserListener methods below. The script dialog
  // hook routes page dialogs through RunScriptDialog.
  browser_->SetListener(this);
  browser_->SetScriptDialogHook(this);

  splitter_ = new TSplitterBar(central_);
  // Drags are routed through Guarded, so a layout failure is reported instead of escaping the
  // mouse handler.
  splitter_->OnDrag = [this](int top) { Guarded("splitter", [&] { SplitterDragged(top); }); };

  editorArea_ = new QFrame(central_);
  editorArea_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  auto* areaLayout = new QVBoxLayout(editorArea_);
  areaLayout->setContentsMargins(1, 1, 1, 1);
  areaLayout->setSpacing(0);

  header_ = new QWidget(editorArea_);
  header_->setFixedHeight(kHeaderHeight);
  auto* headerLayout = new QHBoxLayout(header_);
  headerLayout->setContentsMargins(2, 3, 2, 3);
  headerLayout->setSpacing(0);
  tabBar_ = new QTabBar(header_);
  tabBar_->setFocusPolicy(Qt::NoFocus);
  tabBar_->setFixedHeight(kTabHeight);
  tabBar_->setDrawBase(false);
  tabBar_->setExpanding(false);
  tabBar_->setUsesScrollButtons(true);
  // When a tab is removed, the tab to its left becomes current in the bar. The tabs object still
  // sets the current index itself through CurrentTabChanged.
  tabBar_->setSelectionBehaviorOnRemove(QTabBar::SelectLeftTab);
  // The filter takes the tab bar's clicks and wheel, so only the tabs object decides switches.
  tabBar_->installEventFilter(this);
  headerLayout->addWidget(tabBar_, 1);

  auto* tools = new QWidget(header_);
  tools->setFixedWidth(kToolBarWidth);
  auto* toolsLayout = new QHBoxLayout(tools);
  toolsLayout->setContentsMargins(0, 0, 0, 0);
  toolsLayout->setSpacing(1);
  // Makes one small auto-raised button that never takes the focus, so a click leaves the focus in
  // the editor or browser. Each click runs its action under Guarded.
  const auto tool = [&](const char* name, const QString& hint, QStyle::StandardPixmap icon, auto run) {
    auto* button = new QToolButton(tools);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(hint);
    button->setIcon(style()->standardIcon(icon));
    button->setIconSize(QSize(9, 9));
    button->setFixedSize(16, 15);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QToolButton::clicked, this, [this, run] { Guarded("tool button", run); });
    toolsLayout->addWidget(button);
    return button;
  };
  toBrowserButton_ = tool("ToBrowserButton", QStringLiteral("to Browser"), QStyle::SP_ArrowUp, [this] { ToBrowser(); });
  toEditorButton_ = tool("ToEditorButton", QStringLiteral("to Editor"), QStyle::SP_ArrowDown, [] {});
  toolsLayout->addSpacing(4);
  minButton_ = tool("MinToolButton", QStringLiteral("Minimize"), QStyle::SP_TitleBarMinButton, [this] { EditorMinimise(); });
  maxButton_ = tool("MaxToolButton", QStringLiteral("Maximize"), QStyle::SP_TitleBarMaxButton, [this] { EditorMaximise(); });
  toolsLayout->addSpacing(4);
  closeButton_ = tool("CloseButton", QStringLiteral("Close"), QStyle::SP_TitleBarCloseButton,
                      [this] { CloseActiveDocument(); });
  // These start disabled. UpdateDocumentCommands enables To Browser and Close once a document is
  // active; To Editor waits for DocumentComplete.
  toBrowserButton_->setEnabled(false);
  toEditorButton_->setEnabled(false);
  closeButton_->setEnabled(false);
  headerLayout->addWidget(tools);
  areaLayout->addWidget(header_);

  // A grid with every editor and the placeholder in cell 0,0. They overlap, and the one shown is
  // the one not hidden.
  documentPanel_ = new QWidget(editorArea_);
  auto* panelLayout = new QGridLayout(documentPanel_);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  documentPlaceholder_ = new QLabel(QStringLiteral("Double Click to \"Open Text...\""), documentPanel_);
  documentPlaceholder_->setAlignment(Qt::AlignCenter);
  // A double click on the placeholder opens the file dialog, in eventFilter.
  documentPlaceholder_->installEventFilter(this);
  panelLayout->addWidget(documentPlaceholder_, 0, 0);
  areaLayout->addWidget(documentPanel_, 1);
}

void TMainForm::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setFixedHeight(kStatusBarHeight);
  bar->setSizeGripEnabled(false);
  // A width of 0 means no fixed width and a stretch of 1, so that panel takes the rest of the bar;
  // the others keep their fixed widths with stretch 0.
  const int widths[] = {70, 55, 55, 0};
  for (std::size_t i = 0; i < panels_.size(); ++i) {
    panels_[i] = new QLabel(bar);
    panels_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    if (widths[i] > 0) panels_[i]->setFixedWidth(widths[i]);
    if (i == TStatusPanels::kCaret) panels_[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bar->addWidget(panels_[i], widths[i] > 0 ? 0 : 1);
  }
  // Shown until the first status update writes the insert-mode text.
  panels_[TStatusPanels::kInsertMode]->setText(QStringLiteral("Insert"));
}

void TMainForm::ApplyPreferences() {
  browser_->SetOffline(prefs_.WorkOffline);
  // The check is read back from the browser rather than from the preference, so it shows the state
  // the browser actually took.
  offlineAction_->setChecked(browser_->Offline());
  groupedUndoAction_->setChecked(prefs_.GroupedUndo);
  statusBar()->setVisible(prefs_.VStatusBar);
  statusBarAction_->setChecked(prefs_.VStatusBar);
  // The tooltip is built from the stored split percentage.
  splitter_->setToolTip(QText(SplitterHint(prefs_.SplitterPercent)));
  // The state is restored by the start-up step through the commands, from the normal layout.
}

// ---------------------------------------------------------------------------------------------
// Errors

void TMainForm::Guarded(const char* what, const std::function<void()>& body) noexcept {
  // Declared noexcept. ReportError swallows its own failures, so nothing thrown here can leave
  // this function.
  try {
    body();
  } catch (const std::exception& error) {
    ReportError(error.what());
  } catch (...) {
    // Only for non-standard exceptions: the text names the guarded step, for example "Unexpected
    // failure in focus".
    ReportError(std::string("Unexpected failure in ") + what);
  }
}

void TMainForm::ReportError(const std::string& text) {
  try {
    // A set handler replaces the message box entirely.
    if (OnError) {
      OnError(text);
      return;
    }
    // While the box is modal, handed-over names and page dialogs wait.
    THandOverQueue::TBusyScope busy(handOver_);
    // Before the window is shown, the box has no parent, so it does not attach to an invisible
    // window.
    QMessageBox::critical(isVisible() ? this : nullptr, kProgramName, QText(text));
  } catch (...) {
    // Nothing more can be said; the program goes on.
  }
}

// ---------------------------------------------------------------------------------------------
// Start-up and close

void TMainForm::DeferredStartup() {
  // Until this step ends, names handed over wait.
  THandOverQueue::TBusyScope busy(handOver_);
  // A size to come back to when the user restores the window; the window itself starts maximised.
  resize(QGuiApplication::primaryScreen()->availableGeometry().size() * 3 / 4);
  // Maximised on top of the size just set, so restoring returns to three quarters of the available
  // screen area.
  setWindowState(windowState() | Qt::WindowMaximized);
  show();
  // From here on, report listeners see the window as shown.
  shown_ = true;
  report_.Set("shown", 1);
  // The sequence opens the command-line file, or calls back for the start-up document built from
  // the user and program data folders.
  sequence_.RunDeferredStartup(startupFile_, [this] { return StartupDocument(UserDataDir(), programDataDir_); });
}

void TMainForm::DrainHandOvers() {
  Guarded("hand-over", [this] {
    // Each queued name is opened in arrival order through OpenHandedOver, and the whole drain is
    // guarded.
    handOver_.Drain([this](const std::string& name) { OpenHandedOver(name); });
  });
}

void TMainForm::OpenHandedOver(const std::string& fileName) {
  // The mailbox a later copy also writes is emptied; the name itself came over the channel.
  (void)TakeParamStr1(store_);
  // A minimised window comes back maximised. Otherwise its state is left alone.
  if (isMinimized()) showMaximized();
  raise();
  if (QWindow* window = windowHandle()) window->requestActivate();
  // The tabs' rules apply as for any open, so an already open file is switched to.
  sequence_.OpenHandedOver(fileName);
}

void TMainForm::closeEvent(QCloseEvent* event) {
  // A close refused by the sequence, or one that threw, leaves the window open.
  bool allowed = false;
  Guarded("close", [&] { allowed = sequence_.CloseRequest(); });
  if (!allowed) {
    event->ignore();
    return;
  }
  // Once here the close goes ahead: the entry's callback runs before the preferences are saved.
  closeCommitted_ = true;
  if (OnCloseCommitted) OnCloseCommitted();
  Guarded("save preferences", [this] {
    // The layout is always stored as 0. The start-up step rebuilds any other state through the
    // commands.
    prefs_.EditorState = 0;
    prefs_.VStatusBar = statusBar()->isVisible();
    prefs_.WorkOffline = browser_->Offline();
    prefs_.Save(store_);
  });
  // Guarded apart from the preferences, so a failed preference save does not stop the language
  // files from being written.
  Guarded("language files", [this] {
    SaveLanguageFiles(LanguageSettings(), UserDataDir(),
                      [this](const TLanguageFileProblem& problem) { ReportLanguageFile(problem); });
  });
  event->accept();
}

// ---------------------------------------------------------------------------------------------
// Documents

TDocumentEditorWidget* TMainForm::ActiveEditor() const {
  TEditorEntry* entry = tabs_.Active();
  // The cast relies on every entry's Memo being made by CreateEditor, which always builds a
  // TDocumentEditorWidget.
  return entry != nullptr ? static_cast<TDocumentEditorWidget*>(entry->Memo.get()) : nullptr;
}

TCodeMemo* TMainForm::ActiveMemo() const {
  TDocumentEditorWidget* editor = ActiveEditor();
  return editor != nullptr ? &editor->Memo() : nullptr;
}

std::unique_ptr<TDocumentEditor> TMainForm::CreateEditor() {
  // Every editor gets the three shared parsers and starts with the preferred default language.
  auto editor = std::make_unique<TDocumentEditorWidget>(documentPanel_, *parsers_[0], *parsers_[1], *parsers_[2],
                                                        prefs_.EffectiveDefParser());
  static_cast<QGridLayout*>(documentPanel_->layout())->addWidget(&editor->Widget(), 0, 0);
  TDocumentEditorWidget* raw = editor.get();
  // Capturing the raw pointer is enough: the callbacks live inside the editor they point to.
  raw->OnChange = [this, raw] { Guarded("change", [&] { EditorChanged(*raw); }); };
  raw->OnFocus = [this, raw] { Guarded("focus", [&] { EditorFocusChanged(*raw); }); };
  raw->OnCommand = [this](int& action) {
    // Undo and redo from the keyboard go through the menu's commands, so grouped undo applies to them.
    if (action == caUNDO) {
      // Setting the action to -1 stops the editor's own handling. The timer runs Undo after the
      // key event has returned, through the menu command's path.
      action = -1;
      QTimer::singleShot(0, this, [this] { Guarded("undo", [this] { Undo(); }); });
    } else if (action == caREDO) {
      action = -1;
      QTimer::singleShot(0, this, [this] { Guarded("redo", [this] { Redo(); }); });
    }
  };
  raw->Widget().setContextMenuPolicy(Qt::CustomContextMenu);
  connect(&raw->Widget(), &QWidget::customContextMenuRequested, this,
          [this, raw](const QPoint& at) { Guarded("editor menu", [&] { ShowEditorMenu(*raw, at); }); });
  // The first paint of the active editor updates the report, so the measures in ReportState are
  // taken from a painted view.
  raw->OnFirstPaint = [this, raw] {
    if (raw == ActiveEditor()) ReportState();
  };
  return editor;
}

bool TMainForm::OpenDocument(const std::string& fileName) {
  const std::string name = CanonicalFileName(fileName);
  // An empty canonical name means the path could not be resolved. Nothing is opened.
  if (name.empty()) return false;
  // False here means the file already had an entry, which the tabs made current, so the call still
  // succeeds.
  if (!tabs_.FindOrCreateEntry(name)) return true;
  TEditorEntry& entry = *tabs_.Active();
  TDocumentEditorWidget& editor = *ActiveEditor();
  try {
    editor.LoadFile(name);  // sets the save format from the file's line ends
  } catch (const std::exception& failure) {
    // A failed load removes the tab just created, so no empty document stays behind.
    tabs_.CloseActiveEntry();
    ReportError(failure.what());
    return false;
  }
  // Records the file's age and stamp as loaded, for later comparison with what is on disk.
  entry.FileAge = FileAge(name);
  editor.Known = FileStamp(name);
  const std::string lineEndWarning = LineEndWarning(name, editor.LineEnds());
  // A line-end warning is only reported; the document stays open.
  if (!lineEndWarning.empty()) ReportError(lineEndWarning);
  // The copy a close restores when the user declines to save; without it the document still opens.
  entry.BackupName = BackupNameFor(name);
  try {
    TakeBackup(name, entry.BackupName);
  } catch (const std::exception& failure) {
    ReportError(std::string("No backup of the file could be taken, so closing without saving cannot undo "
                            "the saves made meanwhile.\n") +
                failure.what());
  }
  // The caret panel is forced, so it shows the new document's position even if the caret did not
  // move.
  UpdateStatusBar(true);
  UpdateTitle();
  ReportState();
  return true;
}

void TMainForm::OpenWithDialog() {
  // Handed-over names wait while the dialog is open.
  THandOverQueue::TBusyScope busy(handOver_);
  const QString folder = tabs_.Active() != nullptr ? QText(FolderOf(tabs_.Active()->FileName)) : QString();
  const QStringList names = QFileDialog::getOpenFileNames(this, QStringLiteral("Open"), folder);
  // Each chosen file opens in turn. A failure is reported and the rest still open.
  for (const QString& name : names) OpenDocument(name.toStdString());
}

void TMainForm::WriteDocument(TEditorEntry& entry) {
  // If SaveFile throws, the age and stamp below keep the values of the previous write.
  static_cast<TDocumentEditorWidget&>(*entry.Memo).SaveFile();
  // What this program wrote is what a later restore may replace and the disk check compares with.
  entry.FileAge = FileAge(entry.FileName);
  static_cast<TDocumentEditorWidget&>(*entry.Memo).Known = FileStamp(entry.FileName);
}

void TMainForm::SaveActiveDocument() {
  // Without an active document this does nothing.
  if (TEditorEntry* entry = tabs_.Active()) {
    WriteDocument(*entry);
    UpdateStatusBar(false);
  }
}

bool TMainForm::RunCloser(bool all) {
  // A write failure becomes false instead of an exception, and the closer then asks whether to try
  // again.
  TTabsClosingDocuments documents(tabs_, [this](TEditorEntry& entry) {
    try {
      WriteDocument(entry);
      return true;
    } catch (const std::exception&) {
      // The closer asks whether to try again.
      return false;
    }
  });
  TDocumentCloser closer(documents, *ClosePrompts);
  // The closer takes the preference for deleting backups when a document closes.
  closer.DelBakFiles = prefs_.DelBakFiles;
  const bool closed = all ? closer.CloseAllDocuments() : closer.CloseDocument();
  // The report is renewed whether or not every document closed.
  ReportState();
  return closed;
}

void TMainForm::CloseActiveDocument() { (void)RunCloser(false); }

bool TMainForm::CloseAllWithPrompts() { return RunCloser(true); }

void TMainForm::EditorChanged(TDocumentEditorWidget& editor) {
  // Changes in a background editor do not touch the status bar.
  if (&editor == ActiveEditor()) UpdateStatusBar(false);
}

void TMainForm::EditorFocusChanged(TDocumentEditorWidget& editor) {
  // While the tabs are switching, the focus events of editors being hidden or shown leave the
  // shade as it is.
  if (tabs_.Switching()) return;
  editor.SetShade(editor.HasFocus());
}

// ---------------------------------------------------------------------------------------------
// The start-up sequence's requests

void TMainForm::SetWordWrap(bool on) {
  // Like the other start-up requests below, this does nothing without an active document.
  if (TCodeMemo* memo = ActiveMemo()) memo->SetWordWrap(on);
}

void TMainForm::SetTopLine(int line) {
  if (TCodeMemo* memo = ActiveMemo()) TSM_CaretControl(*memo).SetFirstVisibleLine(line);
}

void TMainForm::SetCaretLine(int line) {
  if (TCodeMemo* memo = ActiveMemo()) TSM_CaretControl(*memo).SetCaretLine(line);
}

void TMainForm::SetCaretColumn(int column) {
  if (TCodeMemo* memo = ActiveMemo()) {
    TSM_CaretControl(*memo).SetCaretColumn(column);
    // Only the column request refreshes the status bar, with the caret panel forced.
    UpdateStatusBar(true);
  }
}

void TMainForm::NavigateBrowser(const std::string& fileName) {
  // The placeholder page gives way to the browser before the navigation starts.
  browserArea_->setCurrentWidget(browser_);
  browser_->Navigate(fileName, {});
}

void TMainForm::ScrollBrowserAreaHome() {
  // The browser area scrolls only in the ScrollBox mode, which documents and preview bring; until then
  // the browser fills the area and there is nothing to scroll back.
}

std::optional<TLastActiveFile> TMainForm::ActiveDocumentRecord() const {
  TCodeMemo* memo = ActiveMemo();
  if (memo == nullptr) return std::nullopt;
  TSM_CaretControl caret(*memo);
  // The record holds the file name, word wrap, first visible line, caret column and caret line, in
  // that order.
  return TLastActiveFile{tabs_.Active()->FileName, memo->WordWrap(), caret.FirstVisibleLine(), caret.CaretColumn(),
                         caret.CaretLine()};
}

// ---------------------------------------------------------------------------------------------
// The tabs' view

void TMainForm::TabInserted(int index, const std::string& caption) {
  tabBar_->insertTab(index, QText(caption));
  // The tooltip comes from the tabs' hint for the same index, so the bar and the tabs must agree
  // on indexes.
  tabBar_->setTabToolTip(index, QText(tabs_.HintAt(index)));
}

void TMainForm::TabRemoved(int index) { tabBar_->removeTab(index); }

void TMainForm::TabMoved(int from, int to) { tabBar_->moveTab(from, to); }

void TMainForm::TabCaptionChanged(int index, const std::string& caption) {
  tabBar_->setTabText(index, QText(caption));
  tabBar_->setTabToolTip(index, QText(tabs_.HintAt(index)));
}

void TMainForm::CurrentTabChanged(int index) {
  // The bar's current tab changes only here, on the tabs' word, since the filter swallows clicks.
  tabBar_->setCurrentIndex(index);
  ReportState();
}

void TMainForm::ActiveEditorClosing() {
  // Hidden before removal, so the next active editor in the same grid cell is the one left
  // visible.
  if (TDocumentEditorWidget* editor = ActiveEditor()) editor->Widget().hide();
}

void TMainForm::UpdateStatusBar(bool forceCaret) {
  // Forcing makes the caret panel rewrite even when the memo reports no caret move.
  if (forceCaret) status_.ForceCaret();
  std::optional<TEditorStatus> editor;
  TStatusChange change;
  if (TCodeMemo* memo = ActiveMemo()) {
    const TPoint caret = TSM_CaretControl(*memo).CaretPos();
    editor = TEditorStatus{memo->InsertMode(), memo->Modified(), caret.y, caret.x};
    // The memo's change flags tell the status panels whether the caret moved or the text changed.
    const std::uint32_t flags = memo->ChangeFlags();
    change.CaretMoved = (flags & cfCaret) != 0;
    change.TextChanged = (flags & cfText) != 0;
  }
  change.AutoRefresh = prefs_.AutoRefresh;
  change.BrowserComplete = browser_->ReadyState() == TReadyState::Complete;
  change.ARDelay = prefs_.ARDelay;
  status_.Update(editor, change);
  // Only the panels before the browser's are written here. The browser panel changes only through
  // StatusTextChange.
  for (std::size_t i = 0; i < TStatusPanels::kBrowser; ++i)
    panels_[i]->setText(QText(status_.Text(static_cast<TStatusPanels::Panel>(i))));
}

void TMainForm::FocusEditor() {
  if (TDocumentEditorWidget* editor = ActiveEditor()) {
    QWidget& widget = editor->Widget();
    // A hidden or disabled editor is left alone; KeepFocus then falls back to the browser.
    if (widget.isVisible() && widget.isEnabled()) widget.setFocus(Qt::OtherFocusReason);
  }
}

void TMainForm::FocusBrowser() {
  // Only when the browser area is visible and showing the browser, not its placeholder.
  if (browserArea_->isVisible() && browserArea_->currentWidget() == browser_) browser_->setFocus(Qt::OtherFocusReason);
}

void TMainForm::UpdateDocumentCommands() {
  const bool active = tabs_.Active() != nullptr;
  editMenu_->setEnabled(active);
  searchMenu_->setEnabled(active);
  toBrowserButton_->setEnabled(active);
  closeButton_->setEnabled(active);
  for (QAction* action : documentActions_) action->setEnabled(active);
  // The placeholder shows only with no active document, and the status bar is then refreshed to
  // its empty state.
  documentPlaceholder_->setVisible(!active);
  if (!active) UpdateStatusBar(false);
}

void TMainForm::UpdateTitle() {
  TTitleInputs inputs;
  inputs.ProgramName = kProgramName;
  inputs.Version = kVersion;
  inputs.BrowserHoldsDocument = browser_->HoldsDocument();
  inputs.BrowserTitle = browserTitle_;
  inputs.BrowserLocation = browser_->LocationURL();
  if (tabs_.Active() != nullptr) inputs.EditorFileName = tabs_.Active()->FileName;
  // The caption is built from the title preference and the active file's name, or the browser's
  // title and location.
  const std::string title = WindowTitle(prefs_.Title, inputs);
  // The escape keeps a literal "[*]" in a file name from turning into Qt's modified mark.
  setWindowTitle(CaptionText(title));
  // The report gets the title as built, before the escape.
  report_.Set("title", title);
}

// ---------------------------------------------------------------------------------------------
// The browser's notifications

void TMainForm::TitleChange(const std::string& title) {
  // Kept so later caption rebuilds, for example on a tab switch, still show the page title.
  browserTitle_ = title;
  UpdateTitle();
}

void TMainForm::StatusTextChange(const std::string& text) {
  // The status panels keep the text, and the panel shows it at once.
  status_.SetBrowserStatus(text);
  panels_[TStatusPanels::kBrowser]->setText(QText(text));
}

void TMainForm::CommandStateChange(TBrowserCommand, bool) {}

void TMainForm::DocumentComplete() {
  // To Editor stays enabled from the first completed page on.
  toEditorButton_->setEnabled(true);
  UpdateTitle();
}

void TMainForm::FocusLost() {
  // The focus has left the browser. The rule decides from where it went, and whether a popup is
  // open, if it must be taken back.
  const TFocusPlace to = PlaceOf(QApplication::focusWidget());
  if (TakesFocusBack(TFocusPlace::Browser, to, QApplication::activePopupWidget() != nullptr)) KeepFocus();
}

void TMainForm::KeepFocus() {
  FocusEditor();
  TDocumentEditorWidget* editor = ActiveEditor();
  // If the editor could not take the focus, or there is no editor, the browser gets it.
  if (editor == nullptr || !editor->HasFocus()) FocusBrowser();
}

TFocusPlace TMainForm::PlaceOf(QWidget* widget) const {
  if (widget == nullptr) return TFocusPlace::None;
  // The checks run in order. A widget in another top-level window, such as a dialog, counts as
  // another window even if it belongs to this program.
  if (widget->window() != this) return TFocusPlace::OtherWindow;
  if (widget == browser_ || browser_->isAncestorOf(widget)) return TFocusPlace::Browser;
  // Only the active editor counts. A hidden editor's widget falls through to OtherInWindow.
  if (TDocumentEditorWidget* editor = ActiveEditor();
      editor != nullptr && (widget == &editor->Widget() || editor->Widget().isAncestorOf(widget)))
    return TFocusPlace::Editor;
  if (widget == menuBar() || menuBar()->isAncestorOf(widget)) return TFocusPlace::MenuBar;
  return TFocusPlace::OtherInWindow;
}

void TMainForm::BrowserError(const std::string& message) { ReportError(message); }

bool TMainForm::RunScriptDialog(const std::function<bool()>& dialog) {
  // A page's dialog never opens inside another modal step; it is refused instead (read as Cancel).
  if (handOver_.Busy()) return false;
  THandOverQueue::TBusyScope busy(handOver_);
  return dialog();
}

void TMainForm::ApplicationFocusChanged(QWidget* old, QWidget* now) {
  // Runs for every focus change in the application, so PlaceOf must stay cheap.
  if (TakesFocusBack(PlaceOf(old), PlaceOf(now), QApplication::activePopupWidget() != nullptr)) KeepFocus();
}

// ---------------------------------------------------------------------------------------------
// Events

void TMainForm::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // The report's editor coordinates change with the window's size.
  ReportState();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  bool handled = false;
  // A throw inside leaves handled false, so Qt's own handling still runs.
  Guarded("event", [&] {
    if (watched == central_ && event->type() == QEvent::Resize) {
      // State 0 is the normal layout with the splitter's percentage. Other states get their
      // heights computed for the room now available.
      if (prefs_.EditorState == 0)
        Relayout();
      else
        ApplyHeights(LayoutAreas(static_cast<TEditorState>(prefs_.EditorState), AvailableHeight(),
                                 prefs_.SplitterPercent, HeaderHeight()));
      return;
    }
    if (watched == tabBar_) {
      switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
          // The tab row never switches by itself: a click goes through the tabs' rules.
          auto* mouse = static_cast<QMouseEvent*>(event);
          // A position outside any tab gives -1. The press is still swallowed, so it changes
          // nothing.
          const int index = tabBar_->tabAt(mouse->position().toPoint());
          if (mouse->button() == Qt::LeftButton && index >= 0) {
            // A shift-click moves the current document to the clicked position instead of
            // switching to it.
            if (mouse->modifiers() & Qt::ShiftModifier)
              tabs_.MoveCurrentTo(index);
            else
              tabs_.SwitchTo(index);
          }
          handled = true;
          return;
        }
        // The wheel is swallowed, because QTabBar would otherwise switch tabs by itself.
        case QEvent::Wheel:
          handled = true;
          return;
        default:
          return;
      }
    }
    if (watched == documentPlaceholder_ && event->type() == QEvent::MouseButtonDblClick) {
      OpenWithDialog();
      handled = true;
    }
  });
  // Events not handled above go on to the default filter.
  return handled || QMainWindow::eventFilter(watched, event);
}

void TMainForm::ReportState() {
  // Building the report is skipped entirely when no report is wanted.
  if (!report_.Enabled()) return;
  // Clears earlier "tab" keys first. With 3 tabs and then 2, "tab2" would otherwise stay behind.
  report_.ErasePrefix("tab");
  report_.Set("tabs", tabs_.Count());
  for (int i = 0; i < tabs_.Count(); ++i) report_.Set("tab" + std::to_string(i), tabs_.Entry(i).FileName);
  report_.Set("current", tabs_.Current());
  TDocumentEditorWidget* editor = ActiveEditor();
  report_.Set("painted", editor != nullptr && editor->Painted() ? 1 : 0);
  if (editor != nullptr) {
    QWidget* viewport = editor->Widget().viewport();
    // The viewport's top-left corner in screen coordinates, together with the pixel ratio and text
    // measures, lets a reader locate the text on screen.
    const QPoint origin = viewport->mapToGlobal(QPoint(0, 0));
    TCodeMemo& memo = editor->Memo();
    report_.Set("x", origin.x());
    report_.Set("y", origin.y());
    report_.Set("ratio", std::to_string(viewport->devicePixelRatioF()));
    report_.Set("textleft", memo.TextLeft());
    report_.Set("charwidth", memo.CharWidth());
    report_.Set("lineheight", memo.LineHeight());
  }
}

}  // namespace quintor
