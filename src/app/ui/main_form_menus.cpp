// The main window's menus and the commands behind them that act on the active document, the browser
// or the desktop.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QStackedWidget>

#include "app/grouped_undo.h"
#include "app/selection_case.h"
#include "app/ui/about_box.h"
#include "app/ui/document_editor_widget.h"
#include "app/ui/main_form.h"
#include "app/ui/qtext.h"
#include "browser/web_engine_browser.h"
#include "editor/core/code_memo_hosting.h"
#include "editor/core/code_memo_options.h"
#include "lang/action_codes.h"
#include "platform/clipboard.h"
#include "platform/hand_over_queue.h"
#include "widgets/code_memo_widget.h"

namespace quintor {

// Creates an action owned by the window, names it so it can be found by objectName, adds it to
// menu and returns it for callers to keep or group. The name pointer is captured as is and used
// each time the action fires, so it must stay valid as long as the action does. The callers pass
// string literals or static arrays.
QAction* TMainForm::AddAction(QMenu* menu, const char* name, const QString& caption, const QKeySequence& shortcut,
                              std::function<void()> run) {
  auto* action = new QAction(caption, this);
  action->setObjectName(QString::fromLatin1(name));
  action->setShortcut(shortcut);
  // WindowShortcut makes the key work while any widget of this window has the focus.
  action->setShortcutContext(Qt::WindowShortcut);
  // Every command runs through Guarded, labelled with the action's name. run is moved into the
  // connection's lambda.
  connect(action, &QAction::triggered, this, [this, name, run = std::move(run)] { Guarded(name, run); });
  menu->addAction(action);
  return action;
}

void TMainForm::BuildMenus() {
  // The commands this window carries out so far, each under the name the full menu will list it by.
  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  AddAction(file, "FOpen", QStringLiteral("&Open..."), QKeySequence(Qt::CTRL | Qt::Key_O), [this] { OpenWithDialog(); });
  // Actions that need an open document are collected in documentActions_; Open and Exit stay out
  // of it.
  documentActions_ << AddAction(file, "FSave", QStringLiteral("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S),
                                [this] { SaveActiveDocument(); });
  documentActions_ << AddAction(file, "FClose", QStringLiteral("&Close"), QKeySequence(Qt::ALT | Qt::Key_F3),
                                [this] { CloseActiveDocument(); });
  // Slot 1 of the external browsers in the preferences; StartExternalBrowser checks the slot's
  // range.
  documentActions_ << AddAction(file, "FB1BrName", QStringLiteral("(Text) Browser1:"),
                                QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_1), [this] { StartExternalBrowser(1); });
  file->addSeparator();
  AddAction(file, "FExit", QStringLiteral("E&xit"), QKeySequence(Qt::ALT | Qt::Key_X), [this] { close(); });

  editMenu_ = menuBar()->addMenu(QStringLiteral("&Edit"));
  // The undo and redo captions, their enabled states and the items that depend on a selection are
  // recomputed each time the menu opens. This way they describe the active memo at that moment,
  // not at build time.
  connect(editMenu_, &QMenu::aboutToShow, this, [this] { Guarded("Edit menu", [this] { UpdateEditMenu(); }); });
  undoAction_ = AddAction(editMenu_, "EUndo", QStringLiteral("&Undo"), QKeySequence(Qt::ALT | Qt::Key_Backspace),
                          [this] { Undo(); });
  redoAction_ = AddAction(editMenu_, "EReDo", QStringLiteral("&Redo"),
                          QKeySequence(Qt::SHIFT | Qt::ALT | Qt::Key_Backspace), [this] { Redo(); });
  editMenu_->addSeparator();
  // Turns a TCodeMemo member function into a command. The command looks up the active memo when it
  // is triggered, not when the menu is built, and does nothing while no document is open.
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
  // Same, for editor command codes, which run through ExecuteCommand.
  const auto memoAction = [this](int action) {
    return [this, action] {
      if (TCodeMemo* memo = ActiveMemo()) memo->ExecuteCommand(action, 0, false);
    };
  };
  AddAction(editMenu_, "EDeleteLine", QStringLiteral("&Delete Line"), {}, memoAction(caDELETELINE));
  // Items in selectionActions_ are enabled by UpdateEditMenu only while the active memo has a
  // non-empty selection.
  selectionActions_ << AddAction(editMenu_, "EIndent", QStringLiteral("&Indent"), {}, memoAction(caBLOCKIND));
  selectionActions_ << AddAction(editMenu_, "EUndent", QStringLiteral("U&nindent"), {}, memoAction(caBLOCKUND));
  QMenu* selectionCase = editMenu_->addMenu(QStringLiteral("Convert &Selection Case"));
  selectionCase->menuAction()->setObjectName(QStringLiteral("EConvSelCase"));
  // Adding the submenu's own action disables the whole case submenu, not just its items, when
  // nothing is selected.
  selectionActions_ << selectionCase->menuAction();
  AddAction(selectionCase, "ECUpper", QStringLiteral("Selection Case &Upper"), {}, [this] { ConvertSelectionCase(true); });
  AddAction(selectionCase, "ECLower", QStringLiteral("Selection Case &Lower"), {}, [this] { ConvertSelectionCase(false); });

  searchMenu_ = menuBar()->addMenu(QStringLiteral("&Search"));
  searchMenu_->setEnabled(false);

  QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
  statusBarAction_ = AddAction(view, "VStatusbar", QStringLiteral("Status &Bar"), {}, [this] { ToggleStatusBar(); });
  statusBarAction_->setCheckable(true);
  // Starts checked, matching a visible status bar. ToggleStatusBar sets the check again from the
  // bar's new visibility.
  statusBarAction_->setChecked(true);
  AddAction(view, "VRefresh", QStringLiteral("&Refresh"), QKeySequence(Qt::Key_F5), [this] { browser_->Refresh(); });
  offlineAction_ = AddAction(view, "VWorkOffline", QStringLiteral("Work &Offline"), {}, [this] {
    // The check is read back from the browser after the change, rather than taken from the
    // action's own toggled state.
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
      // Works on a copy of the option set: it flips only smoShowAllChars and writes the whole set
      // back.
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
  // These are static so that the name pointers AddAction captures stay valid for the window's
  // life.
  static const char* const kFileNames[] = {"CS1", "CS2", "CS3", "CS4", "CS5", "CS6", "CS7", "CS8", "CS9"};
  for (int n = 1; n <= 9; ++n) {
    // Qt's key codes for the digits are consecutive, so Qt::Key_0 + n gives the digit key. For
    // example, n = 3 yields Key_3 and the shortcut Alt+3.
    QAction* action = AddAction(setFile, kFileNames[n - 1], QStringLiteral("File&%1").arg(n),
                                QKeySequence(Qt::ALT | (Qt::Key_0 + n)), [this, n] { tabs_.SelectFileNumber(n); });
    // Each of the nine actions hooks the submenu's aboutToShow itself. It enables itself only when
    // tabs_ reports file number n as available. The action is the connection's context, so the
    // hook goes away with the action.
    connect(setFile, &QMenu::aboutToShow, action, [this, action, n] { action->setEnabled(tabs_.FileNumberEnabled(n)); });
  }
  QMenu* moveSplitter = shortcuts->addMenu(QStringLiteral("Move&Splitter"));
  // A negative step moves the splitter up. MoveSplitter sets the editor height to editorHeight_ -
  // step, so the editor grows by kSplitterStep and the browser shrinks by the same amount.
  AddAction(moveSplitter, "CMUp", QStringLiteral("Splitter &Up"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Up),
            [this] { MoveSplitter(-kSplitterStep); });
  AddAction(moveSplitter, "CMDown", QStringLiteral("Splitter &Down"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Down),
            [this] { MoveSplitter(kSplitterStep); });
  AddAction(shortcuts, "CStatusBarToClipboard", QStringLiteral("Status Bar &To Clipboard"),
            QKeySequence(Qt::CTRL | Qt::Key_B), [this] {
              // Copies the text of the status bar's browser panel.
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
    // The three items are not an exclusive group: a click toggles only its own check. The parser
    // menu's aboutToShow below resets all three from the active memo.
    parserActions_[i]->setCheckable(true);
  }
  // Parser 1 is shown as checked until a memo reports another.
  parserActions_[0]->setChecked(true);
  connect(parserMenu_, &QMenu::aboutToShow, this, [this] {
    Guarded("Parser menu", [this] {
      if (TCodeMemo* memo = ActiveMemo()) {
        const int active = memo->ActiveParser();
        // A parser number outside 1 to 3 leaves the checks as they were.
        if (active >= 1 && active <= 3)
          for (int i = 0; i < 3; ++i) parserActions_[i]->setChecked(i + 1 == active);
      }
    });
  });
  // Syncs the word-wrap check with the active memo each time the Options menu opens. Without a
  // memo, the check keeps its last state.
  connect(options, &QMenu::aboutToShow, this, [this] {
    Guarded("Options menu", [this] {
      if (TCodeMemo* memo = ActiveMemo()) wordWrapAction_->setChecked(memo->WordWrap());
    });
  });
  wordWrapAction_->setCheckable(true);
  // Qt toggles the check before triggered fires, so the handler stores the new state in
  // prefs_.GroupedUndo, which Undo and Redo pass on.
  groupedUndoAction_ = AddAction(options, "OGroupedUndo", QStringLiteral("Grou&ped undo"), {},
                                 [this] { prefs_.GroupedUndo = groupedUndoAction_->isChecked(); });
  groupedUndoAction_->setCheckable(true);
  documentActions_ << parserMenu_->menuAction() << groupedUndoAction_;

  QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
  AddAction(help, "HAbout", QStringLiteral("&About HTMLQuintor..."), {}, [this] { ShowAbout(); });
}

// With no active memo nothing happens. Otherwise the parser change is bracketed by BeginUpdate and
// EndUpdate on the memo's lines. Then the active editor's shade is reapplied according to whether
// it has the focus, and the status bar is refreshed.
void TMainForm::ChooseLanguage(int parser) {
  TCodeMemo* memo = ActiveMemo();
  if (memo == nullptr) return;
  memo->Lines().BeginUpdate();
  memo->SetActiveParser(parser);
  memo->Lines().EndUpdate();
  ActiveEditor()->SetShade(ActiveEditor()->HasFocus());
  UpdateStatusBar(true);
}

// prefs_.GroupedUndo is read at each call, so flipping the Options item affects the very next
// undo. Without an open document nothing happens.
void TMainForm::Undo() {
  if (TCodeMemo* memo = ActiveMemo()) UndoCommand(*memo, prefs_.GroupedUndo);
}

void TMainForm::Redo() {
  if (TCodeMemo* memo = ActiveMemo()) RedoCommand(*memo, prefs_.GroupedUndo);
}

// Without an active memo, the captions fall back to plain Undo and Redo and both items are
// disabled. With a memo, the captions come from UndoCaption and RedoCaption, and each item is
// enabled only when HasUndoGroup or HasRedoGroup holds.
void TMainForm::UpdateEditMenu() {
  TCodeMemo* memo = ActiveMemo();
  undoAction_->setText(memo != nullptr ? QText(UndoCaption(*memo)) : QStringLiteral("&Undo"));
  redoAction_->setText(memo != nullptr ? QText(RedoCaption(*memo)) : QStringLiteral("&Redo"));
  undoAction_->setEnabled(memo != nullptr && HasUndoGroup(*memo));
  redoAction_->setEnabled(memo != nullptr && HasRedoGroup(*memo));
  UpdateClipboardActions();
  const bool selected = memo != nullptr && memo->SelLength() > 0;
  for (QAction* action : selectionActions_) action->setEnabled(selected);
}

// Cut and Copy need a non-empty selection. Paste needs an active memo and text on the clipboard,
// as seen through the editor's host. This is called both for the Edit menu and before the editor's
// context menu, because both show these same actions.
void TMainForm::UpdateClipboardActions() {
  TCodeMemo* memo = ActiveMemo();
  const bool selected = memo != nullptr && memo->SelLength() > 0;
  cutAction_->setEnabled(selected);
  copyAction_->setEnabled(selected);
  pasteAction_->setEnabled(memo != nullptr && ActiveEditor()->Widget().Host().Clipboard().HasFormat(kClipboardText));
}

// Nothing changes when no document is open or the selection is empty. Otherwise the selected text
// is replaced by its converted form from AsciiCase.
void TMainForm::ConvertSelectionCase(bool upper) {
  TCodeMemo* memo = ActiveMemo();
  if (memo == nullptr || memo->SelLength() == 0) return;
  memo->ReplaceSel(AsciiCase(memo->SelText(), upper));
}

// Requests from any editor other than the active one are ignored. The menu reuses the Edit menu's
// clipboard actions, so their enabled states are refreshed first.
void TMainForm::ShowEditorMenu(TDocumentEditorWidget& editor, const QPoint& at) {
  if (&editor != ActiveEditor()) return;
  UpdateClipboardActions();
  QMenu menu(this);
  menu.addActions({cutAction_, copyAction_, pasteAction_, selectAllAction_});
  // The busy scope on handOver_ spans the nested event loop of menu.exec and ends when the menu
  // closes.
  THandOverQueue::TBusyScope busy(handOver_);
  // at is given in the viewport's coordinates and is mapped to screen coordinates for exec.
  menu.exec(editor.Widget().viewport()->mapToGlobal(at));
}

void TMainForm::ToBrowser() {
  // Does nothing when there is no active tab.
  if (tabs_.Active() != nullptr) NavigateBrowser(tabs_.Active()->FileName);
}

// Slots run from 1 to TPreferences::kBrowserSlots, and slot 1 reads Browsers[0]. An out-of-range
// slot, no active tab or an empty program path does nothing.
void TMainForm::StartExternalBrowser(int slot) {
  if (tabs_.Active() == nullptr || slot < 1 || slot > static_cast<int>(TPreferences::kBrowserSlots)) return;
  // The preferences the window holds were read at start; the program may have been set up since.
  TPreferences current = prefs_;
  // The preferences are reloaded into a copy, so the window's own prefs_ are left unchanged.
  current.Load(store_);
  const std::string& program = current.Browsers[static_cast<std::size_t>(slot - 1)].PathToBr;
  if (program.empty()) return;
  // The program starts detached, with the active file's name as its single argument. A failed
  // start is reported with the program's path.
  if (!QProcess::startDetached(QText(program), {QText(tabs_.Active()->FileName)}))
    ReportError("Cannot start \"" + program + "\"");
}

void TMainForm::ShellOpen(const std::string& target) {
  // The desktop's own handler for the address; one argument, no shell.
  if (!QProcess::startDetached(QStringLiteral("xdg-open"), {QText(target)}))
    ReportError("Cannot open \"" + target + "\": xdg-open did not start");
}

void TMainForm::ShowAbout() {
  // The busy scope stays on handOver_ while the about box runs. Links in the box are opened
  // through ShellOpen.
  THandOverQueue::TBusyScope busy(handOver_);
  TAboutBox::Show(this, QString::fromLatin1(kVersion), [this](const std::string& target) { ShellOpen(target); });
}

// Moves the focus between the active editor and the browser. With no document open, nothing
// happens.
void TMainForm::ChangeFocus() {
  TDocumentEditorWidget* editor = ActiveEditor();
  if (editor == nullptr) return;
  if (editor->HasFocus())
    FocusBrowser();
  else
    FocusEditor();
}

}  // namespace quintor
