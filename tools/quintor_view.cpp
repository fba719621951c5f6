// quintor-view: one file in the editor widget, in a window of its own. The file's extension picks the
// language unless --lang names one; Ctrl+S writes the file back (through a temporary file, so a failed
// save leaves the old one). --example shows the HTML language's example text instead of a file.
#include <sys/stat.h>

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QKeySequence>
#include <QMainWindow>
#include <QMessageBox>
#include <QShortcut>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/document_file.h"
#include "export_document.h"
#include "lang/code_memo_parser.h"
#include "platform/file_kind.h"
#include "widgets/code_memo_widget.h"

namespace {

using quintor::TBuiltinLanguage;
using quintor::TCodeMemoWidget;
using quintor::TDocumentFile;

// Printed to standard output for --help, and to standard error after the message of each bad use.
constexpr const char* kUsage =
    "usage: quintor-view FILE [--lang html|text|sql] [--geometry WxH[+X+Y]] [--font-size N]\n"
    "       quintor-view --example [--geometry WxH[+X+Y]] [--font-size N]\n"
    "\n"
    "  FILE            the file to show and edit; Ctrl+S saves it back\n"
    "  --lang WORD     the language: html, text or sql (default: by the extension, html for .htm,\n"
    "                  .html, .asp, .js and .css, sql for .sql, text for anything else)\n"
    "  --example       the HTML language's example text, not saved anywhere\n"
    "  --geometry G    the window's size and place, as 800x600+0+0 (default 800x600)\n"
    "  --font-size N   the editor font's size in points (1..96)\n"
    "  --layout-out F  once the editor has painted, write where its text cells lie on the screen to F\n"
    "                  (lines \"KEY VALUE\": x, y of the text area in logical pixels, ratio of device\n"
    "                  to logical pixels, textleft, charwidth, lineheight), for scripted screenshots\n"
    "  --help          show this text\n"
    "\n"
    "A missing or unreadable FILE or a bad option is reported on standard error with exit code 2.\n";

// Returned for a bad option, a file that cannot be opened and a load that throws; --help returns 0
// instead.
constexpr int kExitBadUse = 2;

// With no +X+Y part, Place stays empty and the window keeps the place the system gives it; a set
// Place holds the signed left and top.
struct TGeometry {
  int Width = 800;
  int Height = 600;
  std::optional<std::pair<int, int>> Place;
};

// FontSize 0 keeps the editor's own font, an empty LayoutOut writes no report, and an empty
// Language means the file's extension chooses.
struct TOptions {
  std::string File;
  bool Example = false;
  std::optional<TBuiltinLanguage> Language;
  TGeometry Geometry;
  int FontSize = 0;
  std::string LayoutOut;
};

// A whole decimal number within [low, high].
bool ParseNumber(const std::string& text, int low, int high, int& value) {
  // At most six digits keeps result at or below 999999, so the int cannot overflow before the
  // range check; a sign or an empty text is refused.
  if (text.empty() || text.size() > 6) return false;
  int result = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    result = result * 10 + (c - '0');
  }
  // On any failure value is left as it was.
  if (result < low || result > high) return false;
  value = result;
  return true;
}

// WxH or WxH+X+Y (X and Y may be negative with '-' in place of '+').
bool ParseGeometry(const std::string& text, TGeometry& geometry) {
  // Example "800x600+10-20": x is 3 and sign is 7, so the width is "800" and the height is "600";
  // second is 10, so left is "10" and top is "20", and Place becomes (10, -20).
  const std::size_t x = text.find('x');
  if (x == std::string::npos) return false;
  const std::size_t sign = text.find_first_of("+-", x + 1);
  TGeometry parsed;
  if (!ParseNumber(text.substr(0, x), 1, 100000, parsed.Width)) return false;
  if (!ParseNumber(text.substr(x + 1, sign == std::string::npos ? std::string::npos : sign - x - 1), 1, 100000,
                   parsed.Height))
    return false;
  if (sign != std::string::npos) {
    const std::size_t second = text.find_first_of("+-", sign + 1);
    // A single offset such as "800x600+10" is refused: both X and Y are needed.
    if (second == std::string::npos) return false;
    int left = 0;
    int top = 0;
    if (!ParseNumber(text.substr(sign + 1, second - sign - 1), 0, 100000, left)) return false;
    if (!ParseNumber(text.substr(second + 1), 0, 100000, top)) return false;
    parsed.Place = std::make_pair(text[sign] == '-' ? -left : left, text[second] == '-' ? -top : top);
  }
  // Assigned only after every part has parsed, so a bad geometry leaves the caller's defaults.
  geometry = parsed;
  return true;
}

int BadUse(const std::string& message) {
  std::cerr << "quintor-view: " << message << "\n" << kUsage;
  return kExitBadUse;
}

// Fills options from the arguments; returns an exit code when the program should stop (0 for --help).
std::optional<int> ParseArguments(const std::vector<std::string>& args, TOptions& options) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    std::string value;
    bool hasValue = false;
    // Only "--" options split at '=', so "--font-size=12" and "--font-size 12" mean the same.
    if (arg.rfind("--", 0) == 0) {
      if (const std::size_t eq = arg.find('='); eq != std::string::npos) {
        value = arg.substr(eq + 1);
        arg.resize(eq);
        hasValue = true;
      }
    }
    // Uses the '=' value when there is one; otherwise it takes the next argument and advances i
    // past it, so that value is never read as a file or an option.
    const auto take = [&]() -> bool {
      if (hasValue) return true;
      if (i + 1 >= args.size()) return false;
      value = args[++i];
      return true;
    };
    // Stops at once with exit code 0; later arguments are not checked.
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (arg == "--example") {
      options.Example = true;
    } else if (arg == "--lang") {
      TBuiltinLanguage language{};
      if (!take()) return BadUse("--lang needs a value");
      if (!quintor::BuiltinLanguageByWord(value, language)) return BadUse("unknown language '" + value + "'");
      options.Language = language;
    } else if (arg == "--geometry") {
      if (!take()) return BadUse("--geometry needs a value");
      if (!ParseGeometry(value, options.Geometry)) return BadUse("bad geometry '" + value + "'");
    } else if (arg == "--font-size") {
      if (!take()) return BadUse("--font-size needs a value");
      if (!ParseNumber(value, 1, 96, options.FontSize)) return BadUse("bad font size '" + value + "'");
    } else if (arg == "--layout-out") {
      if (!take() || value.empty()) return BadUse("--layout-out needs a file");
      options.LayoutOut = value;
    } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
      return BadUse("unknown option '" + args[i] + "'");
    } else {
      if (!options.File.empty()) return BadUse("only one FILE can be shown");
      options.File = arg;
    }
  }
  // These checks run after the loop, so options may come in any order.
  if (options.Example && !options.File.empty()) return BadUse("--example shows no FILE");
  if (!options.Example && options.File.empty()) return BadUse("no FILE given");
  // "--lang html" together with --example is accepted.
  if (options.Example && options.Language && *options.Language != TBuiltinLanguage::blHtml)
    return BadUse("--example is the HTML language's");
  return std::nullopt;
}

// Before any window: the file can be read. Returns a message when it cannot.
std::optional<std::string> UnreadableFile(const std::string& file) {
  // Checked before QApplication exists, so each problem is reported without a window: first stat,
  // then the rule on non-regular files, then a real open for reading.
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return "cannot open '" + file + "': " + std::strerror(errno);
  if (const char* reason = quintor::NotRegularFileReason(info.st_mode)) return "cannot open '" + file + "': " + reason;
  std::ifstream stream(file, std::ios::binary);
  if (!stream) return "cannot open '" + file + "': " + std::strerror(errno);
  return std::nullopt;
}

// The window: the editor and the title that says which file and whether it has unsaved changes.
class TViewWindow : public QMainWindow {
 public:
  // OnChange runs on every edit and refreshes the title, so the modified marker follows the memo's
  // Modified flag.
  explicit TViewWindow(const QString& title) : title_(title) {
    setCentralWidget(&editor_);
    editor_.Memo().OnChange = [this](quintor::TCustomCodeMemo& /*sender*/) { UpdateTitle(); };
    UpdateTitle();
  }
  ~TViewWindow() override { takeCentralWidget(); }
  TViewWindow(const TViewWindow&) = delete;
  TViewWindow& operator=(const TViewWindow&) = delete;

  [[nodiscard]] TCodeMemoWidget& Editor() noexcept { return editor_; }
  [[nodiscard]] TDocumentFile& Document() noexcept { return document_; }

  // The example has no file name, so Ctrl+S only beeps. A failed save is shown on standard error
  // and in a dialog; the title is refreshed either way.
  void Save() {
    if (document_.FileName().empty()) {
      editor_.Host().Beep();
      return;
    }
    try {
      document_.Save(editor_.Memo());
    } catch (const std::exception& e) {
      std::cerr << "quintor-view: " << e.what() << "\n";
      QMessageBox::critical(this, QStringLiteral("quintor-view"), QString::fromStdString(e.what()));
    }
    UpdateTitle();
  }

  // Qt shows '*' at the "[*]" placeholder only while the window is marked modified; the example is
  // never marked.
  void UpdateTitle() {
    setWindowTitle(title_ + QStringLiteral("[*]"));
    setWindowModified(!document_.FileName().empty() && editor_.Memo().Modified());
  }

 protected:
  // Asks only when a file is shown and it has unsaved changes; otherwise the window closes at
  // once.
  void closeEvent(QCloseEvent* event) override {
    if (document_.FileName().empty() || !editor_.Memo().Modified()) {
      event->accept();
      return;
    }
    const auto answer = QMessageBox::question(
        this, QStringLiteral("quintor-view"), QStringLiteral("Save the changes to %1?").arg(title_),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    if (answer == QMessageBox::Save) {
      Save();
      // Still modified after Save means the save failed, so the window stays open and the edits
      // are kept.
      if (editor_.Memo().Modified()) {
        event->ignore();
        return;
      }
    }
    // Discard closes without saving; Cancel keeps the window open.
    if (answer == QMessageBox::Cancel) event->ignore();
    else event->accept();
  }

 private:
  // Owned here: the destructor takes it back from the main window, which would delete it otherwise.
  TCodeMemoWidget editor_;
  TDocumentFile document_;
  QString title_;
};

// Writes where the editor's text cells lie on the screen once its viewport has painted: what a script
// needs to find tokens in a screenshot. The file appears whole (written aside, then renamed).
class TLayoutReport : public QObject {
 public:
  // Watches the viewport's events, so it must be created before the first paint to report it.
  TLayoutReport(TCodeMemoWidget& editor, std::string file) : editor_(editor), file_(std::move(file)) {
    editor_.viewport()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // written_ makes the report a one-time thing. The zero-delay timer defers Write until this
    // paint has been handled, and returning false lets the paint go through.
    if (!written_ && event->type() == QEvent::Paint && watched == editor_.viewport()) {
      written_ = true;
      QTimer::singleShot(0, this, [this] { Write(); });
    }
    return false;
  }

 private:
  void Write() {
    // Global screen coordinates of the viewport's top-left corner, in logical pixels.
    const QPoint origin = editor_.viewport()->mapToGlobal(QPoint(0, 0));
    const quintor::TCustomCodeMemo& memo = editor_.Memo();
    const std::string aside = file_ + ".part";
    {
      std::ofstream out(aside, std::ios::trunc);
      out << "x " << origin.x() << "\ny " << origin.y() << "\nratio " << editor_.viewport()->devicePixelRatioF()
          << "\ntextleft " << memo.TextLeft() << "\ncharwidth " << memo.CharWidth() << "\nlineheight "
          << memo.LineHeight() << "\n";
      if (!out) std::cerr << "quintor-view: cannot write '" << aside << "'\n";
    }
    // Renaming the finished ".part" file over the target means a reader never sees a half-written
    // report.
    if (std::rename(aside.c_str(), file_.c_str()) != 0)
      std::cerr << "quintor-view: cannot write '" << file_ << "': " << std::strerror(errno) << "\n";
  }

  TCodeMemoWidget& editor_;
  std::string file_;
  bool written_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  // The program's name is left out; args holds only the user's arguments.
  const std::vector<std::string> args(argv + 1, argv + argc);
  TOptions options;
  // A value in stop is the exit code: 0 for --help, 2 for a bad use.
  if (const std::optional<int> stop = ParseArguments(args, options)) return *stop;
  if (!options.Example) {
    if (const std::optional<std::string> problem = UnreadableFile(options.File)) {
      std::cerr << "quintor-view: " << *problem << "\n";
      return kExitBadUse;
    }
  }

  // Qt sees only the program's name: the options above are this program's, and a Qt option of the
  // same name (-geometry) must not apply a second time.
  int qtArgc = 1;
  QApplication app(qtArgc, argv);

  // The file's name without its directory becomes the title and appears in the save prompt.
  const QString title = options.Example ? QStringLiteral("HTML example")
                                        : QFileInfo(QString::fromStdString(options.File)).fileName();
  TViewWindow window(title);
  TCodeMemoWidget& editor = window.Editor();
  try {
    if (options.Example) {
      editor.SetLanguage(TBuiltinLanguage::blHtml);
      // SetLanguage must come first: the example text is read from the parser that SetLanguage
      // installs.
      window.Document().LoadText(editor.Memo(), editor.LanguageParser()->Settings().ExampleText);
    } else {
      // --lang wins; otherwise the file name picks the language before the text is loaded.
      editor.SetLanguage(options.Language.value_or(quintor::BuiltinLanguageForFileName(options.File)));
      window.Document().Load(editor.Memo(), options.File);
    }
    // The current font is copied so only its size changes.
    if (options.FontSize > 0) {
      quintor::TFont font = editor.Memo().Font();
      font.Size = options.FontSize;
      editor.Memo().SetFont(font);
    }
  } catch (const std::exception& e) {
    std::cerr << "quintor-view: cannot load '" << options.File << "': " << e.what() << "\n";
    return kExitBadUse;
  }
  // The constructor set the title before any file was loaded; it is refreshed now that the
  // document has its file name.
  window.UpdateTitle();

  // Parented to the window, so Ctrl+S acts only while that window is active; it is a local that
  // lives until exec returns.
  QShortcut save(QKeySequence::Save, &window);
  QObject::connect(&save, &QShortcut::activated, &window, [&window] { window.Save(); });

  window.resize(options.Geometry.Width, options.Geometry.Height);
  if (options.Geometry.Place) window.move(options.Geometry.Place->first, options.Geometry.Place->second);
  // Declared after window, so it is destroyed first, while the editor it watches still exists.
  std::optional<TLayoutReport> layout;
  if (!options.LayoutOut.empty()) layout.emplace(editor, options.LayoutOut);
  window.show();
  // Gives the editor keyboard focus, so typing goes to the text as soon as the window appears.
  editor.setFocus();
  return QApplication::exec();
}
