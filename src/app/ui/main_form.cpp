#include "app/ui/main_form.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <filesystem>

#include "app/data_folders.h"
#include "app/focus_rule.h"
#include "app/grouped_undo.h"
#include "app/registry_read.h"
#include "app/selection_case.h"
#include "app/ui/about_box.h"
#include "app/ui/document_editor_widget.h"
#include "app/ui/splitter_bar.h"
#include "app/ui/state_report.h"
#include "app/window_title.h"
#include "browser/web_engine_browser.h"
#include "editor/core/caret_control.h"
#include "editor/core/code_memo_hosting.h"
#include "lang/action_codes.h"
#include "lang/builtin/builtin_languages.h"
#include "lang/code_memo_parser.h"
#include "editor/core/code_memo_options.h"
#include "platform/clipboard.h"
#include "platform/hand_over_queue.h"
#include "platform/registry.h"
#include "widgets/code_memo_widget.h"

namespace quintor {

namespace {

constexpr int kHeaderHeight = 24;
constexpr int kTabHeight = 18;
constexpr int kToolBarWidth = 93;
constexpr int kStatusBarHeight = 19;
// An area the splitter drag never squeezes below (the editor area keeps its header row).
constexpr int kMinBrowserHeight = 1;

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Qt reads "[*]" in a caption as the place of the modified mark; "[*][*]" shows it literally.
QString CaptionText(const std::string& text) { return Q(text).replace(QStringLiteral("[*]"), QStringLiteral("[*][*]")); }

std::string FolderOf(const std::string& fileName) {
  return std::filesystem::path(fileName).parent_path().string();
}

}  // namespace

TMainForm::TMainForm(TRegistryStore& store, THandOverQueue& handOver, std::string startupFile,
                     std::string programDataDir, TStateReport& report)
    : store_(store),
      handOver_(handOver),
      report_(report),
      startupFile_(std::move(startupFile)),
      programDataDir_(std::move(programDataDir)) {
  setWindowTitle(kProgramName);
  setMinimumSize(300, 200);
  LoadLanguages();
  BuildAreas();
  BuildStatusBar();
  BuildMenus();
  UpdateDocumentCommands();

  prefs_.ApplyDefaults();
  prefs_.Load(store_);
  ApplyPreferences();
  Guarded("language files", [this] {
    LoadLanguageFiles(LanguageSettings(), UserDataDir(), programDataDir_,
                      [this](const TLanguageFileProblem& problem) { ReportLanguageFile(problem); });
  });

  focusConnection_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    Guarded("focus", [&] { ApplicationFocusChanged(old, now); });
  });
  // Names handed over wait until the start-up step has run and nothing modal is open.
  handOver_.SetWake([this] { QTimer::singleShot(0, this, [this] { DrainHandOvers(); }); });
  report_.Set("pid", static_cast<long long>(QCoreApplication::applicationPid()));
  report_.Set("shown", 0);
  ReportState();
  QTimer::singleShot(0, this, [this] { Guarded("start-up", [this] { DeferredStartup(); }); });
}

TMainForm::~TMainForm() {
  // Destroying the children moves the focus about; this window no longer hears of it.
  disconnect(focusConnection_);
  handOver_.SetWake(nullptr);
  if (browser_ != nullptr) browser_->SetListener(nullptr);
  // The documents go before the languages they use.
  while (tabs_.Count() > 0) tabs_.CloseActiveEntry();
}

TBrowser& TMainForm::Browser() noexcept { return *browser_; }

// ---------------------------------------------------------------------------------------------
// Building

TLanguageSettings TMainForm::LanguageSettings() const {
  return {&parsers_[0]->Settings(), &parsers_[1]->Settings(), &parsers_[2]->Settings()};
}

void TMainForm::ReportLanguageFile(const TLanguageFileProblem& problem) {
  std::string text = "\"" + problem.FileName + "\": " + problem.Reason;
  if (!problem.MovedTo.empty()) text += "\nThe file was moved aside to \"" + problem.MovedTo + "\".";
  ReportError(text);
}

void TMainForm::LoadLanguages() {
  const TBuiltinLanguage languages[] = {TBuiltinLanguage::blHtml, TBuiltinLanguage::blPlainText,
                                        TBuiltinLanguage::blSql};
  for (std::size_t i = 0; i < parsers_.size(); ++i) {
    parsers_[i] = std::make_unique<TCodeMemoParser>();
    LoadBuiltinLanguage(*parsers_[i], languages[i]);
    parsers_[i]->RegistryKey = std::string(kEditorKey);
    parsers_[i]->UseRegistry = true;
    try {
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
  central_->installEventFilter(this);

  browserArea_ = new QStackedWidget(central_);
  browserArea_->setFocusPolicy(Qt::NoFocus);
  browserPlaceholder_ = new QLabel(QStringLiteral("Double Click to \"Open Web...\""), browserArea_);
  browserPlaceholder_->setAlignment(Qt::AlignCenter);
  browserArea_->addWidget(browserPlaceholder_);
  browser_ = new TWebEngineBrowser(browserArea_);
  browserArea_->addWidget(browser_);
  browser_->SetListener(this);
  browser_->SetScriptDialogHook(this);

  splitter_ = new TSplitterBar(central_);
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
  tabBar_->setSelectionBehaviorOnRemove(QTabBar::SelectLeftTab);
  tabBar_->installEventFilter(this);
  headerLayout->addWidget(tabBar_, 1);

  auto* tools = new QWidget(header_);
  tools->setFixedWidth(kToolBarWidth);
  auto* toolsLayout = new QHBoxLayout(tools);
  toolsLayout->setContentsMargins(0, 0, 0, 0);
  toolsLayout->setSpacing(1);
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
  toBrowserButton_->setEnabled(false);
  toEditorButton_->setEnabled(false);
  closeButton_->setEnabled(false);
  headerLayout->addWidget(tools);
  areaLayout->addWidget(header_);

  documentPanel_ = new QWidget(editorArea_);
  auto* panelLayout = new QGridLayout(documentPanel_);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  documentPlaceholder_ = new QLabel(QStringLiteral("Double Click to \"Open Text...\""), documentPanel_);
  documentPlaceholder_->setAlignment(Qt::AlignCenter);
  documentPlaceholder_->installEventFilter(this);
  panelLayout->addWidget(documentPlaceholder_, 0, 0);
  areaLayout->addWidget(documentPanel_, 1);
}

void TMainForm::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setFixedHeight(kStatusBarHeight);
  bar->setSizeGripEnabled(false);
  const int widths[] = {70, 55, 55, 0};
  for (std::size_t i = 0; i < panels_.size(); ++i) {
    panels_[i] = new QLabel(bar);
    panels_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    if (widths[i] > 0) panels_[i]->setFixedWidth(widths[i]);
    if (i == TStatusPanels::kCaret) panels_[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bar->addWidget(panels_[i], widths[i] > 0 ? 0 : 1);
  }
  panels_[TStatusPanels::kInsertMode]->setText(QStringLiteral("Insert"));
}

QAction* TMainForm::AddAction(QMenu* menu, const char* name, const QString& caption, const QKeySequence& shortcut,
                              std::function<void()> run) {
  auto* action = new QAction(caption, this);
  action->setObjectName(QString::fromLatin1(name));
  action->setShortcut(shortcut);
  action->setShortcutContext(Qt::WindowShortcut);
  connect(action, &QAction::triggered, this, [this, name, run = std::move(run)] { Guarded(name, run); });
  menu->addAction(action);
  return action;
}

void TMainForm::BuildMenus() {
  // The commands this window carries out so far, each under the name the full menu will list it by.
  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  AddAction(file, "FOpen", QStringLiteral("&Open..."), QKeySequence(Qt::CTRL | Qt::Key_O), [this] { OpenWithDialog(); });
  documentActions_ << AddAction(file, "FSave", QStringLiteral("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S),
                                [this] { SaveActiveDocument(); });
  documentActions_ << AddAction(file, "FClose", QStringLiteral("&Close"), QKeySequence(Qt::ALT | Qt::Key_F3),
                                [this] { CloseActiveDocument(); });
  documentActions_ << AddAction(file, "FB1BrName", QStringLiteral("(Text) Browser1:"),
                                QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_1), [this] { StartExternalBrowser(1); });
  file->addSeparator();
  AddAction(file, "FExit", QStringLiteral("E&xit"), QKeySequence(Qt::ALT | Qt::Key_X), [this] { close(); });

  editMenu_ = menuBar()->addMenu(QStringLiteral("&Edit"));
  connect(editMenu_, &QMenu::aboutToShow, this, [this] { Guarded("Edit menu", [this] { UpdateEditMenu(); }); });
  undoAction_ = AddAction(editMenu_, "EUndo", QStringLiteral("&Undo"), QKeySequence(Qt::ALT | Qt::Key_Backspace),
                          [this] { Undo(); });
  redoAction_ = AddAction(editMenu_, "EReDo", QStringLiteral("&Redo"),
                          QKeySequence(Qt::SHIFT | Qt::ALT | Qt::Key_Backspace), [this] { Redo(); });
  editMenu_->addSeparator();
  const auto memoCommand = [this](void (TCodeMemo::*command)()) {
    return [this, command] {
      if (TCodeMemo* memo = ActiveMemo()) (memo->*command)();
    };
  };
  cutAction_ = AddAction(editMenu_, "ECut", QStringLiteral("Cu&t"), QKeySequence(Qt::SHIFT | Qt::Key_Delete),
                         memoCommand(&TCodeMemo::CutToClipboard));
  copyAction_ = AddAction(editMenu_, "ECopy", QStringLiteral("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_Insert),
                          memoCommand(&TCodeMemo::CopyToClipboard));
  pasteAction_ = AddAction(editMenu_, "EPaste", QStringLiteral("&Paste"), QKeySequence(Qt::SHIFT | Qt::Key_Insert),
                           memoCommand(&TCodeMemo::PasteFromClipboard));
  selectAllAction_ = AddAction(editMenu_, "ESelectAll", QStringLiteral("Se&lect All"),
                               QKeySequence(Qt::CTRL | Qt::Key_A), memoCommand(&TCodeMemo::SelectAll));
  editMenu_->addSeparator();
  const auto memoAction = [this](int action) {
    return [this, action] {
      if (TCodeMemo* memo = ActiveMemo()) memo->ExecuteCommand(action, 0, false);
    };
  };
  AddAction(editMenu_, "EDeleteLine", QStringLiteral("&Delete Line"), {}, memoAction(caDELETELINE));
  selectionActions_ << AddAction(editMenu_, "EIndent", QStringLiteral("&Indent"), {}, memoAction(caBLOCKIND));
  selectionActions_ << AddAction(editMenu_, "EUndent", QStringLiteral("U&nindent"), {}, memoAction(caBLOCKUND));
  QMenu* selectionCase = editMenu_->addMenu(QStringLiteral("Convert &Selection Case"));
  selectionCase->menuAction()->setObjectName(QStringLiteral("EConvSelCase"));
  selectionActions_ << selectionCase->menuAction();
  AddAction(selectionCase, "ECUpper", QStringLiteral("Selection Case &Upper"), {}, [this] { ConvertSelectionCase(true); });
  AddAction(selectionCase, "ECLower", QStringLiteral("Selection Case &Lower"), {}, [this] { ConvertSelectionCase(false); });

  searchMenu_ = menuBar()->addMenu(QStringLiteral("&Search"));
  searchMenu_->setEnabled(false);

  QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
  statusBarAction_ = AddAction(view, "VStatusbar", QStringLiteral("Status &Bar"), {}, [this] { ToggleStatusBar(); });
  statusBarAction_->setCheckable(true);
  statusBarAction_->setChecked(true);
  AddAction(view, "VRefresh", QStringLiteral("&Refresh"), QKeySequence(Qt::Key_F5), [this] { browser_->Refresh(); });
  offlineAction_ = AddAction(view, "VWorkOffline", QStringLiteral("Work &Offline"), {}, [this] {
    browser_->SetOffline(!browser_->Offline());
    offlineAction_->setChecked(browser_->Offline());
  });
  offlineAction_->setCheckable(true);
  AddAction(view, "VChangeFocus", QStringLiteral("&Change Focus"), QKeySequence(Qt::CTRL | Qt::Key_QuoteLeft),
            [this] { ChangeFocus(); });

  QMenu* shortcuts = menuBar()->addMenu(QStringLiteral("S&hortcuts"));
  wordWrapAction_ = AddAction(shortcuts, "OWordWrap", QStringLiteral("Word&Wrap"), QKeySequence(Qt::Key_F2), [this] {
    if (TCodeMemo* memo = ActiveMemo()) {
      memo->SetWordWrap(!memo->WordWrap());
      UpdateStatusBar(true);
    }
  });
  documentActions_ << wordWrapAction_;
  documentActions_ << AddAction(shortcuts, "OShowAllChars", QStringLiteral("S&howAllChars"), {}, [this] {
    if (TCodeMemo* memo = ActiveMemo()) {
      TCodeMemoOptions options = memo->Options();
      if (options.Contains(TCodeMemoOption::smoShowAllChars))
        options.Exclude(TCodeMemoOption::smoShowAllChars);
      else
        options.Include(TCodeMemoOption::smoShowAllChars);
      memo->SetOptions(options);
    }
  });
  documentActions_ << AddAction(shortcuts, "CtoBrowserToolButton", QStringLiteral("To &Browser"),
                                QKeySequence(Qt::Key_F3), [this] { ToBrowser(); });
  AddAction(shortcuts, "CMinToolButton", QStringLiteral("Mi&nToolButton"), QKeySequence(Qt::Key_F11),
            [this] { EditorMinimise(); });
  AddAction(shortcuts, "CMaxToolButton", QStringLiteral("Ma&xToolButton"), QKeySequence(Qt::Key_F12),
            [this] { EditorMaximise(); });
  QMenu* moveFile = shortcuts->addMenu(QStringLiteral("&MoveFile"));
  AddAction(moveFile, "CMFilePrev", QStringLiteral("MoveFile: &Prev"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F6),
            [this] { tabs_.MoveCurrentLeft(); });
  AddAction(moveFile, "CMFileNext", QStringLiteral("MoveFile: &Next"), QKeySequence(Qt::CTRL | Qt::Key_F6),
            [this] { tabs_.MoveCurrentRight(); });
  QMenu* setFile = shortcuts->addMenu(QStringLiteral("Set&File"));
  AddAction(setFile, "CSPrev", QStringLiteral("File: &Prev"), QKeySequence(Qt::SHIFT | Qt::Key_F6),
            [this] { tabs_.SelectPrevious(); });
  AddAction(setFile, "CSNext", QStringLiteral("File: &Next"), QKeySequence(Qt::Key_F6), [this] { tabs_.SelectNext(); });
  static const char* const kFileNames[] = {"CS1", "CS2", "CS3", "CS4", "CS5", "CS6", "CS7", "CS8", "CS9"};
  for (int n = 1; n <= 9; ++n) {
    QAction* action = AddAction(setFile, kFileNames[n - 1], QStringLiteral("File&%1").arg(n),
                                QKeySequence(Qt::ALT | (Qt::Key_0 + n)), [this, n] { tabs_.SelectFileNumber(n); });
    connect(setFile, &QMenu::aboutToShow, action, [this, action, n] { action->setEnabled(tabs_.FileNumberEnabled(n)); });
  }
  QMenu* moveSplitter = shortcuts->addMenu(QStringLiteral("Move&Splitter"));
  AddAction(moveSplitter, "CMUp", QStringLiteral("Splitter &Up"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Up),
            [this] { MoveSplitter(-kSplitterStep); });
  AddAction(moveSplitter, "CMDown", QStringLiteral("Splitter &Down"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Down),
            [this] { MoveSplitter(kSplitterStep); });
  AddAction(shortcuts, "CStatusBarToClipboard", QStringLiteral("Status Bar &To Clipboard"),
            QKeySequence(Qt::CTRL | Qt::Key_B), [this] {
              QApplication::clipboard()->setText(panels_[TStatusPanels::kBrowser]->text());
            });

  QMenu* options = menuBar()->addMenu(QStringLiteral("&Options"));
  parserMenu_ = options->addMenu(QStringLiteral("Pa&rser"));
  static const char* const kParserNames[] = {"OP1WebDocuments", "OP2Plaintext", "OP3SQL"};
  const QString parserCaptions[] = {QStringLiteral("Parser&1: Web Documents"), QStringLiteral("Parser&2: Plain text"),
                                    QStringLiteral("Parser&3: SQL")};
  for (int i = 0; i < 3; ++i) {
    // The item's name carries the language's number as its third character.
    const int parser = kParserNames[i][2] - '0';
    parserActions_[i] = AddAction(parserMenu_, kParserNames[i], parserCaptions[i], {}, [this, parser] {
      ChooseLanguage(parser);
    });
    parserActions_[i]->setCheckable(true);
  }
  parserActions_[0]->setChecked(true);
  connect(parserMenu_, &QMenu::aboutToShow, this, [this] {
    Guarded("Parser menu", [this] {
      if (TCodeMemo* memo = ActiveMemo()) {
        const int active = memo->ActiveParser();
        if (active >= 1 && active <= 3)
          for (int i = 0; i < 3; ++i) parserActions_[i]->setChecked(i + 1 == active);
      }
    });
  });
  connect(options, &QMenu::aboutToShow, this, [this] {
    Guarded("Options menu", [this] {
      if (TCodeMemo* memo = ActiveMemo()) wordWrapAction_->setChecked(memo->WordWrap());
    });
  });
  wordWrapAction_->setCheckable(true);
  groupedUndoAction_ = AddAction(options, "OGroupedUndo", QStringLiteral("Grou&ped undo"), {},
                                 [this] { prefs_.GroupedUndo = groupedUndoAction_->isChecked(); });
  groupedUndoAction_->setCheckable(true);
  documentActions_ << parserMenu_->menuAction() << groupedUndoAction_;

  QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
  AddAction(help, "HAbout", QStringLiteral("&About HTMLQuintor..."), {}, [this] { ShowAbout(); });
}

void TMainForm::ApplyPreferences() {
  browser_->SetOffline(prefs_.WorkOffline);
  offlineAction_->setChecked(browser_->Offline());
  groupedUndoAction_->setChecked(prefs_.GroupedUndo);
  statusBar()->setVisible(prefs_.VStatusBar);
  statusBarAction_->setChecked(prefs_.VStatusBar);
  splitter_->setToolTip(Q(SplitterHint(prefs_.SplitterPercent)));
  // The state is restored by the start-up step through the commands, from the normal layout.
}

// ---------------------------------------------------------------------------------------------
// Errors

void TMainForm::Guarded(const char* what, const std::function<void()>& body) noexcept {
  try {
    body();
  } catch (const std::exception& error) {
    ReportError(error.what());
  } catch (...) {
    ReportError(std::string("Unexpected failure in ") + what);
  }
}

void TMainForm::ReportError(const std::string& text) {
  try {
    if (OnError) {
      OnError(text);
      return;
    }
    THandOverQueue::TBusyScope busy(handOver_);
    QMessageBox::critical(isVisible() ? this : nullptr, kProgramName, Q(text));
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
  setWindowState(windowState() | Qt::WindowMaximized);
  show();
  shown_ = true;
  report_.Set("shown", 1);
  sequence_.RunDeferredStartup(startupFile_, [this] { return StartupDocument(UserDataDir(), programDataDir_); });
}

void TMainForm::DrainHandOvers() {
  Guarded("hand-over", [this] {
    handOver_.Drain([this](const std::string& name) { OpenHandedOver(name); });
  });
}

void TMainForm::OpenHandedOver(const std::string& fileName) {
  // The mailbox a later copy also writes is emptied; the name itself came over the channel.
  (void)TakeParamStr1(store_);
  if (isMinimized()) showMaximized();
  raise();
  if (QWindow* window = windowHandle()) window->requestActivate();
  sequence_.OpenHandedOver(fileName);
}

void TMainForm::closeEvent(QCloseEvent* event) {
  bool allowed = false;
  Guarded("close", [&] { allowed = sequence_.CloseRequest(); });
  if (!allowed) {
    event->ignore();
    return;
  }
  closeCommitted_ = true;
  if (OnCloseCommitted) OnCloseCommitted();
  Guarded("save preferences", [this] {
    prefs_.EditorState = 0;
    prefs_.VStatusBar = statusBar()->isVisible();
    prefs_.WorkOffline = browser_->Offline();
    prefs_.Save(store_);
  });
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
  return entry != nullptr ? static_cast<TDocumentEditorWidget*>(entry->Memo.get()) : nullptr;
}

TCodeMemo* TMainForm::ActiveMemo() const {
  TDocumentEditorWidget* editor = ActiveEditor();
  return editor != nullptr ? &editor->Memo() : nullptr;
}

std::unique_ptr<TDocumentEditor> TMainForm::CreateEditor() {
  auto editor = std::make_unique<TDocumentEditorWidget>(documentPanel_, *parsers_[0], *parsers_[1], *parsers_[2],
                                                        prefs_.EffectiveDefParser());
  static_cast<QGridLayout*>(documentPanel_->layout())->addWidget(&editor->Widget(), 0, 0);
  TDocumentEditorWidget* raw = editor.get();
  raw->OnChange = [this, raw] { Guarded("change", [&] { EditorChanged(*raw); }); };
  raw->OnFocus = [this, raw] { Guarded("focus", [&] { EditorFocusChanged(*raw); }); };
  raw->OnCommand = [this](int& action) {
    // Undo and redo from the keyboard go through the menu's commands, so grouped undo applies to them.
    if (action == caUNDO) {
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
  raw->OnFirstPaint = [this, raw] {
    if (raw == ActiveEditor()) ReportState();
  };
  return editor;
}

bool TMainForm::OpenDocument(const std::string& fileName) {
  std::error_code error;
  std::string name = std::filesystem::weakly_canonical(std::filesystem::absolute(fileName), error).string();
  if (error) name = fileName;
  if (!tabs_.FindOrCreateEntry(name)) return true;
  try {
    ActiveEditor()->LoadFile(name);
    UpdateStatusBar(true);
    UpdateTitle();
    ReportState();
    return true;
  } catch (const std::exception& failure) {
    tabs_.CloseActiveEntry();
    ReportError(failure.what());
    return false;
  }
}

void TMainForm::OpenWithDialog() {
  THandOverQueue::TBusyScope busy(handOver_);
  const QString folder = tabs_.Active() != nullptr ? Q(FolderOf(tabs_.Active()->FileName)) : QString();
  const QStringList names = QFileDialog::getOpenFileNames(this, QStringLiteral("Open"), folder);
  for (const QString& name : names) OpenDocument(name.toStdString());
}

void TMainForm::SaveActiveDocument() {
  if (TDocumentEditorWidget* editor = ActiveEditor()) {
    editor->SaveFile();
    UpdateStatusBar(false);
  }
}

bool TMainForm::CanCloseDocument(TEditorEntry& entry) {
  auto& editor = static_cast<TDocumentEditorWidget&>(*entry.Memo);
  if (!editor.Memo().Modified()) return true;
  THandOverQueue::TBusyScope busy(handOver_);
  const auto answer = QMessageBox::question(
      this, kProgramName, QStringLiteral("Save changes to \"%1\"?").arg(Q(entry.FileName)),
      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
  if (answer == QMessageBox::Cancel) return false;
  if (answer == QMessageBox::Yes) editor.SaveFile();
  return true;
}

void TMainForm::CloseActiveDocument() {
  TEditorEntry* entry = tabs_.Active();
  if (entry == nullptr || !CanCloseDocument(*entry)) return;
  tabs_.CloseActiveEntry();
  ReportState();
}

bool TMainForm::CloseAllWithPrompts() {
  while (tabs_.Active() != nullptr) {
    if (!CanCloseDocument(*tabs_.Active())) return false;
    tabs_.CloseActiveEntry();
  }
  ReportState();
  return true;
}

void TMainForm::EditorChanged(TDocumentEditorWidget& editor) {
  if (&editor == ActiveEditor()) UpdateStatusBar(false);
}

void TMainForm::EditorFocusChanged(TDocumentEditorWidget& editor) {
  if (tabs_.Switching()) return;
  editor.SetShade(editor.HasFocus());
}

void TMainForm::ChooseLanguage(int parser) {
  TCodeMemo* memo = ActiveMemo();
  if (memo == nullptr) return;
  memo->Lines().BeginUpdate();
  memo->SetActiveParser(parser);
  memo->Lines().EndUpdate();
  ActiveEditor()->SetShade(ActiveEditor()->HasFocus());
  UpdateStatusBar(true);
}

void TMainForm::Undo() {
  if (TCodeMemo* memo = ActiveMemo()) UndoCommand(*memo, prefs_.GroupedUndo);
}

void TMainForm::Redo() {
  if (TCodeMemo* memo = ActiveMemo()) RedoCommand(*memo, prefs_.GroupedUndo);
}

void TMainForm::UpdateEditMenu() {
  TCodeMemo* memo = ActiveMemo();
  undoAction_->setText(memo != nullptr ? Q(UndoCaption(*memo)) : QStringLiteral("&Undo"));
  redoAction_->setText(memo != nullptr ? Q(RedoCaption(*memo)) : QStringLiteral("&Redo"));
  undoAction_->setEnabled(memo != nullptr && HasUndoGroup(*memo));
  redoAction_->setEnabled(memo != nullptr && HasRedoGroup(*memo));
  UpdateClipboardActions();
  const bool selected = memo != nullptr && memo->SelLength() > 0;
  for (QAction* action : selectionActions_) action->setEnabled(selected);
}

void TMainForm::UpdateClipboardActions() {
  TCodeMemo* memo = ActiveMemo();
  const bool selected = memo != nullptr && memo->SelLength() > 0;
  cutAction_->setEnabled(selected);
  copyAction_->setEnabled(selected);
  pasteAction_->setEnabled(memo != nullptr && ActiveEditor()->Widget().Host().Clipboard().HasFormat(kClipboardText));
}

void TMainForm::ConvertSelectionCase(bool upper) {
  TCodeMemo* memo = ActiveMemo();
  if (memo == nullptr || memo->SelLength() == 0) return;
  memo->ReplaceSel(AsciiCase(memo->SelText(), upper));
}

void TMainForm::ShowEditorMenu(TDocumentEditorWidget& editor, const QPoint& at) {
  if (&editor != ActiveEditor()) return;
  UpdateClipboardActions();
  QMenu menu(this);
  menu.addActions({cutAction_, copyAction_, pasteAction_, selectAllAction_});
  THandOverQueue::TBusyScope busy(handOver_);
  menu.exec(editor.Widget().viewport()->mapToGlobal(at));
}

// ---------------------------------------------------------------------------------------------
// The start-up sequence's requests

void TMainForm::SetWordWrap(bool on) {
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
    UpdateStatusBar(true);
  }
}

void TMainForm::NavigateBrowser(const std::string& fileName) {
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
  return TLastActiveFile{tabs_.Active()->FileName, memo->WordWrap(), caret.FirstVisibleLine(), caret.CaretColumn(),
                         caret.CaretLine()};
}

void TMainForm::ToBrowser() {
  if (tabs_.Active() != nullptr) NavigateBrowser(tabs_.Active()->FileName);
}

void TMainForm::StartExternalBrowser(int slot) {
  if (tabs_.Active() == nullptr || slot < 1 || slot > static_cast<int>(TPreferences::kBrowserSlots)) return;
  // The preferences the window holds were read at start; the program may have been set up since.
  TPreferences current = prefs_;
  current.Load(store_);
  const std::string& program = current.Browsers[static_cast<std::size_t>(slot - 1)].PathToBr;
  if (program.empty()) return;
  if (!QProcess::startDetached(Q(program), {Q(tabs_.Active()->FileName)}))
    ReportError("Cannot start \"" + program + "\"");
}

void TMainForm::ShellOpen(const std::string& target) {
  // The desktop's own handler for the address; one argument, no shell.
  if (!QProcess::startDetached(QStringLiteral("xdg-open"), {Q(target)}))
    ReportError("Cannot open \"" + target + "\": xdg-open did not start");
}

void TMainForm::ShowAbout() {
  THandOverQueue::TBusyScope busy(handOver_);
  TAboutBox::Show(this, QString::fromLatin1(kVersion), [this](const std::string& target) { ShellOpen(target); });
}

// ---------------------------------------------------------------------------------------------
// The tabs' view

void TMainForm::TabInserted(int index, const std::string& caption) {
  tabBar_->insertTab(index, Q(caption));
  tabBar_->setTabToolTip(index, Q(tabs_.HintAt(index)));
}

void TMainForm::TabRemoved(int index) { tabBar_->removeTab(index); }

void TMainForm::TabMoved(int from, int to) { tabBar_->moveTab(from, to); }

void TMainForm::TabCaptionChanged(int index, const std::string& caption) {
  tabBar_->setTabText(index, Q(caption));
  tabBar_->setTabToolTip(index, Q(tabs_.HintAt(index)));
}

void TMainForm::CurrentTabChanged(int index) {
  tabBar_->setCurrentIndex(index);
  ReportState();
}

void TMainForm::ActiveEditorClosing() {
  if (TDocumentEditorWidget* editor = ActiveEditor()) editor->Widget().hide();
}

void TMainForm::UpdateStatusBar(bool forceCaret) {
  if (forceCaret) status_.ForceCaret();
  std::optional<TEditorStatus> editor;
  TStatusChange change;
  if (TCodeMemo* memo = ActiveMemo()) {
    const TPoint caret = TSM_CaretControl(*memo).CaretPos();
    editor = TEditorStatus{memo->InsertMode(), memo->Modified(), caret.y, caret.x};
    const std::uint32_t flags = memo->ChangeFlags();
    change.CaretMoved = (flags & cfCaret) != 0;
    change.TextChanged = (flags & cfText) != 0;
  }
  change.AutoRefresh = prefs_.AutoRefresh;
  change.BrowserComplete = browser_->ReadyState() == TReadyState::Complete;
  change.ARDelay = prefs_.ARDelay;
  status_.Update(editor, change);
  for (std::size_t i = 0; i < TStatusPanels::kBrowser; ++i)
    panels_[i]->setText(Q(status_.Text(static_cast<TStatusPanels::Panel>(i))));
}

void TMainForm::FocusEditor() {
  if (TDocumentEditorWidget* editor = ActiveEditor()) {
    QWidget& widget = editor->Widget();
    if (widget.isVisible() && widget.isEnabled()) widget.setFocus(Qt::OtherFocusReason);
  }
}

void TMainForm::FocusBrowser() {
  if (browserArea_->isVisible() && browserArea_->currentWidget() == browser_) browser_->setFocus(Qt::OtherFocusReason);
}

void TMainForm::UpdateDocumentCommands() {
  const bool active = tabs_.Active() != nullptr;
  editMenu_->setEnabled(active);
  searchMenu_->setEnabled(active);
  toBrowserButton_->setEnabled(active);
  closeButton_->setEnabled(active);
  for (QAction* action : documentActions_) action->setEnabled(active);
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
  const std::string title = WindowTitle(prefs_.Title, inputs);
  setWindowTitle(CaptionText(title));
  report_.Set("title", title);
}

// ---------------------------------------------------------------------------------------------
// The browser's notifications

void TMainForm::TitleChange(const std::string& title) {
  browserTitle_ = title;
  UpdateTitle();
}

void TMainForm::StatusTextChange(const std::string& text) {
  status_.SetBrowserStatus(text);
  panels_[TStatusPanels::kBrowser]->setText(Q(text));
}

void TMainForm::CommandStateChange(TBrowserCommand, bool) {}

void TMainForm::DocumentComplete() {
  toEditorButton_->setEnabled(true);
  UpdateTitle();
}

void TMainForm::FocusLost() {
  const TFocusPlace to = PlaceOf(QApplication::focusWidget());
  if (TakesFocusBack(TFocusPlace::Browser, to, QApplication::activePopupWidget() != nullptr)) KeepFocus();
}

void TMainForm::KeepFocus() {
  FocusEditor();
  TDocumentEditorWidget* editor = ActiveEditor();
  if (editor == nullptr || !editor->HasFocus()) FocusBrowser();
}

TFocusPlace TMainForm::PlaceOf(QWidget* widget) const {
  if (widget == nullptr) return TFocusPlace::None;
  if (widget->window() != this) return TFocusPlace::OtherWindow;
  if (widget == browser_ || browser_->isAncestorOf(widget)) return TFocusPlace::Browser;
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
  if (TakesFocusBack(PlaceOf(old), PlaceOf(now), QApplication::activePopupWidget() != nullptr)) KeepFocus();
}

void TMainForm::ChangeFocus() {
  TDocumentEditorWidget* editor = ActiveEditor();
  if (editor == nullptr) return;
  if (editor->HasFocus())
    FocusBrowser();
  else
    FocusEditor();
}

// ---------------------------------------------------------------------------------------------
// Layout

int TMainForm::AvailableHeight() const { return central_->height(); }

int TMainForm::HeaderHeight() const { return header_->y() + header_->height(); }

void TMainForm::ApplyHeights(const TAreaHeights& heights) {
  const int width = central_->width();
  const int available = AvailableHeight();
  browserArea_->setVisible(heights.BrowserVisible);
  splitter_->setVisible(heights.SplitterVisible);
  const int editorTop = available - heights.Editor;
  editorArea_->setGeometry(0, editorTop, width, heights.Editor);
  if (heights.SplitterVisible) splitter_->setGeometry(0, editorTop - kSplitterHeight, width, kSplitterHeight);
  if (heights.BrowserVisible) browserArea_->setGeometry(0, 0, width, heights.Browser);
  browserHeight_ = heights.Browser;
  editorHeight_ = heights.Editor;
}

void TMainForm::Relayout() {
  const auto state = static_cast<TEditorState>(prefs_.EditorState);
  ApplyHeights(LayoutAreas(state, AvailableHeight(), prefs_.SplitterPercent, HeaderHeight()));
  // The percentage is what the user chose; a relayout applies it and never measures it back, so a
  // resize (the window growing to maximised at start, a small intermediate size) cannot wear it down.
  splitter_->setToolTip(Q(SplitterHint(prefs_.SplitterPercent)));
}

void TMainForm::RecomputePercent() {
  prefs_.SplitterPercent = SplitterPercentOf(browserHeight_, editorHeight_, prefs_.SplitterPercent);
  splitter_->setToolTip(Q(SplitterHint(prefs_.SplitterPercent)));
}

void TMainForm::SplitterDragged(int top) {
  if (prefs_.EditorState != 0) return;
  const int available = AvailableHeight();
  const int lowest = available - HeaderHeight() - kSplitterHeight;
  const int splitterTop = std::clamp(top, kMinBrowserHeight, std::max(kMinBrowserHeight, lowest));
  TAreaHeights heights;
  heights.Browser = splitterTop;
  heights.Editor = std::max(0, available - splitterTop - kSplitterHeight);
  ApplyHeights(heights);
  RecomputePercent();
}

void TMainForm::MoveSplitter(int step) {
  const auto state = static_cast<TEditorState>(prefs_.EditorState);
  if (step < 0 ? !CanMoveSplitterUp(state, browserHeight_) : !CanMoveSplitterDown(state, editorHeight_)) return;
  TAreaHeights heights;
  heights.Editor = editorHeight_ - step;
  heights.Browser = AvailableHeight() - heights.Editor - kSplitterHeight;
  ApplyHeights(heights);
  RecomputePercent();
}

void TMainForm::EditorMaximise() { SwitchLayout(TEditorState::Maximised); }

void TMainForm::EditorMinimise() { SwitchLayout(TEditorState::Minimised); }

void TMainForm::SwitchLayout(TEditorState target) {
  const auto state = static_cast<TEditorState>(prefs_.EditorState);
  if (state == target) {
    // The same command again restores the normal layout, with the focus where it was then.
    prefs_.EditorState = 0;
    if (editorHadFocus_)
      FocusEditor();
    else
      FocusBrowser();
    Relayout();
  } else {
    if (state == TEditorState::Normal) editorHadFocus_ = ActiveEditor() != nullptr && ActiveEditor()->HasFocus();
    prefs_.EditorState = static_cast<std::int32_t>(target);
    if (target == TEditorState::Maximised) FocusEditor();
    ApplyHeights(LayoutAreas(target, AvailableHeight(), prefs_.SplitterPercent, HeaderHeight()));
    if (target == TEditorState::Minimised) FocusBrowser();
  }
  ShowLayoutButtons();
}

void TMainForm::ShowLayoutButtons() {
  // Each button shows what a click on it does in the layout now in force.
  const auto show = [this](QToolButton* button, bool restores, const QString& hint, QStyle::StandardPixmap icon) {
    button->setToolTip(restores ? QStringLiteral("Restore") : hint);
    button->setIcon(style()->standardIcon(restores ? QStyle::SP_TitleBarNormalButton : icon));
  };
  show(minButton_, prefs_.EditorState == 1, QStringLiteral("Minimize"), QStyle::SP_TitleBarMinButton);
  show(maxButton_, prefs_.EditorState == 2, QStringLiteral("Maximize"), QStyle::SP_TitleBarMaxButton);
}

void TMainForm::ToggleStatusBar() {
  const bool visible = !statusBar()->isVisible();
  statusBar()->setVisible(visible);
  statusBarAction_->setChecked(visible);
  prefs_.VStatusBar = visible;
}

void TMainForm::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  ReportState();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  bool handled = false;
  Guarded("event", [&] {
    if (watched == central_ && event->type() == QEvent::Resize) {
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
          const int index = tabBar_->tabAt(mouse->position().toPoint());
          if (mouse->button() == Qt::LeftButton && index >= 0) {
            if (mouse->modifiers() & Qt::ShiftModifier)
              tabs_.MoveCurrentTo(index);
            else
              tabs_.SwitchTo(index);
          }
          handled = true;
          return;
        }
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
  return handled || QMainWindow::eventFilter(watched, event);
}

void TMainForm::ReportState() {
  if (!report_.Enabled()) return;
  report_.ErasePrefix("tab");
  report_.Set("tabs", tabs_.Count());
  for (int i = 0; i < tabs_.Count(); ++i) report_.Set("tab" + std::to_string(i), tabs_.Entry(i).FileName);
  report_.Set("current", tabs_.Current());
  TDocumentEditorWidget* editor = ActiveEditor();
  report_.Set("painted", editor != nullptr && editor->Painted() ? 1 : 0);
  if (editor != nullptr) {
    QWidget* viewport = editor->Widget().viewport();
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
