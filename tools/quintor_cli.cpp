// quintor-cli: the editing engine from the command line. `stats FILE` loads a file into a text store
// exactly as the editor loads text and reports what the store made of it; `check SCRIPT` compiles a
// language script; `tokens SCRIPT FILE` shows the token values a language gives a file's text;
// `export` saves a file as the editor saves it, as text, RTF or HTML.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

#include "editor/core/line_node.h"
#include "export_document.h"
#include "editor/core/store_view.h"
#include "editor/core/text_store.h"
#include "lang/builtin/builtin_languages.h"
#include "lang/code_memo_parser.h"
#include "lang/parser_stream.h"
#include "lang/scanner.h"
#include "lang/script_compiler.h"
#include "lang/sm_settings.h"
#include "lang/text_stream.h"
#include "platform/file_kind.h"
#include "platform/stream.h"
#include "token_runs.h"

namespace {

// Printed to standard output for --help, -h or help, and to standard error after a missing or
// unknown command.
constexpr const char* kUsage =
    "usage: quintor-cli COMMAND [ARGS]\n"
    "\n"
    "commands:\n"
    "  stats FILE   load FILE into the text engine and print:\n"
    "                 bytes read         the size of the file\n"
    "                 characters stored  after line ends became one CR each and control bytes '.'\n"
    "                 segments           stored segments (lines longer than 2047 characters are cut)\n"
    "                 logical lines      lines as the file has them\n"
    "                 longest segment    characters of the longest segment, its line end excluded\n"
    "  check SCRIPT compile the language script SCRIPT (#include <...> looks in its folder) and\n"
    "               print \"ok\" (exit 0), or the compiler's first error as it reports it (exit 1),\n"
    "               on standard output\n"
    "  compile SCRIPT -o OUT\n"
    "               compile SCRIPT and write the compiled language (a parser stream) to OUT\n"
    "  tokens SCRIPT FILE\n"
    "  tokens --lang html|text|sql FILE\n"
    "               compile SCRIPT (or take the compiled parser stream SCRIPT names, as `compile`\n"
    "               writes it, or the built-in language named by --lang), load FILE as `stats` does (every line end one CR, lines longer\n"
    "               than 2047 characters stored as several), scan the whole text from its start\n"
    "               and print one line per stored line: the tokens of that line, in order, as\n"
    "               VALUE:LENGTH pairs separated by single spaces (VALUE the token value 0..255,\n"
    "               LENGTH its characters on that line). A token that runs over a line end is\n"
    "               split there; the line end itself counts with the line it ends. An empty FILE\n"
    "               prints nothing.\n"
    "  export --lang html|text|sql --format html|rtf|text FILE [-o OUT] [--date DATE]\n"
    "               load FILE into the editor with the built-in language and save it as the\n"
    "               editor saves it: text (CR LF line ends), rtf (Rich Text Format) or html (a\n"
    "               page with the highlighting), to OUT or else to standard output. The html\n"
    "               page's title is FILE as given; its date line is DATE (default: today)\n"
    "  --help       show this text\n"
    "\n"
    "Errors (bad arguments, unreadable files, a script that does not compile for `tokens`) go to\n"
    "standard error and exit with 1.\n";

// Deleter for std::unique_ptr: the file is closed when its owner leaves scope, and fclose's result
// is ignored.
struct TFileClose {
  void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};

using TFilePtr = std::unique_ptr<std::FILE, TFileClose>;

// The file opened for reading, once stat has shown it is a regular file: opening a named pipe would
// wait for a writer, and a device such as /dev/zero never ends. Null with a message in error else.
TFilePtr OpenRegularFile(const char* path, std::string& error) {
  // Zeroed, so no field holds garbage.
  struct stat info {};
  if (::stat(path, &info) != 0) {
    error = std::strerror(errno);
    return nullptr;
  }
  // A non-null reason means the mode is not a regular file; that reason becomes the message, and
  // the file is never opened.
  if (const char* reason = quintor::NotRegularFileReason(info.st_mode)) {
    error = reason;
    return nullptr;
  }
  // Binary mode, so the bytes reach the store as the file holds them.
  TFilePtr file(std::fopen(path, "rb"));
  if (!file) error = std::strerror(errno);
  return file;
}

// Reads the whole file; on failure returns false with a message in error.
bool ReadFile(const char* path, std::string& out, std::string& error) {
  const TFilePtr file = OpenRegularFile(path, error);
  if (!file) return false;
  // Reads in 64 KiB blocks; out grows by each block in turn.
  char buffer[1 << 16];
  for (;;) {
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, file.get());
    // Append first, so the size check below sees the running total, including the last partial
    // block.
    out.append(buffer, n);
    // Offsets in the store are int: refuse what it cannot address rather than wrap around.
    if (out.size() > static_cast<std::size_t>(INT_MAX)) {
      error = "file too large (the limit is 2 GiB - 1 bytes)";
      return false;
    }
    // A short read ends the loop, whether at end of file or on an error; ferror below tells the
    // two apart. A 70000-byte file gives 65536, then 4464 bytes, then stops.
    if (n < sizeof buffer) break;
  }
  // The stream's error flag is set, so the read failed part-way and errno holds its cause.
  if (std::ferror(file.get()) != 0) {
    error = std::strerror(errno);
    return false;
  }
  return true;
}

// The one message every command prints for a file it cannot read.
bool ReadOrComplain(const char* path, std::string& bytes) {
  std::string error;
  if (ReadFile(path, bytes, error)) return true;
  std::fprintf(stderr, "quintor-cli: cannot read '%s': %s\n", path, error.c_str());
  return false;
}

int Stats(const char* path) {
  std::string bytes;
  if (!ReadOrComplain(path, bytes)) return 1;

  // The store is built from the raw bytes; Stored() is the character count after line ends became
  // one CR each.
  const quintor::TLoadedText loaded(bytes);
  const quintor::TTextStore& store = loaded.Store();
  const int stored = loaded.Stored();

  // long, while the other counts are int.
  long logical = 0;
  int longest = 0;
  for (const quintor::TLineNode* s = store.FirstSegment(); s != nullptr; s = s->Next) {
    // Only the first segment of a line lacks lfContinuation, so each logical line counts once
    // however many segments it was cut into.
    if ((s->LineFlags & quintor::lfContinuation) == 0) ++logical;
    // The line's CR is left out: a segment "abc\r" of length 4 counts as 3.
    longest = std::max(longest, s->Length() - (s->EndsWithCR() ? 1 : 0));
  }

  std::printf("bytes read:        %zu\n", bytes.size());
  std::printf("characters stored: %d\n", stored);
  std::printf("segments:          %d\n", store.LineCount());
  std::printf("logical lines:     %ld\n", logical);
  std::printf("longest segment:   %d\n", longest);
  return 0;
}

// Compiles the script at path into parser; `#include <...>` looks in the script's folder. Compiler
// errors pass through as exceptions.
void CompileLanguage(const char* path, const std::string& script, quintor::TCodeMemoParser& parser) {
  // "lang.qs" has an empty parent path; "." makes its includes resolve from the working folder.
  std::string folder = std::filesystem::path(path).parent_path().string();
  if (folder.empty()) folder = ".";
  quintor::TReadOnlyMemoryStream stream(script.data(), static_cast<std::int64_t>(script.size()));
  parser.CompileScript(stream, folder);
}

// A compiled parser stream starts with its version word and, after the body length, the compressed
// container's signature.
bool IsParserStream(const std::string& bytes) {
  // At least 10 bytes. Byte 1 is zero and byte 0 is at least the oldest version, so the version
  // word is read low byte first. Bytes 6 to 9 must be the signature, leaving bytes 2 to 5 for the
  // body length.
  return bytes.size() >= 10 && static_cast<unsigned char>(bytes[1]) == 0 &&
         static_cast<unsigned char>(bytes[0]) >= quintor::kOldestParserStreamVersion && bytes.compare(6, 4, "WRZL") == 0;
}

// The language at path: a parser stream, or a script to compile.
void LoadLanguage(const char* path, const std::string& bytes, quintor::TCodeMemoParser& parser) {
  // Anything that fails the test is compiled as script text, so a damaged stream is reported by
  // the compiler.
  if (IsParserStream(bytes)) {
    quintor::TReadOnlyMemoryStream stream(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    parser.LoadFromStream(stream);
  } else {
    CompileLanguage(path, bytes, parser);
  }
}

int Compile(const char* scriptPath, const char* outPath) {
  std::string script;
  if (!ReadOrComplain(scriptPath, script)) return 1;
  quintor::TCodeMemoParser parser;
  // The stem names the language: "lang/html.qs" gives "html".
  parser.Name = std::filesystem::path(scriptPath).stem().string();
  // Compiler errors become a message on standard error and exit 1; nothing is written to OUT then.
  try {
    CompileLanguage(scriptPath, script, parser);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quintor-cli: %s: %s\n", scriptPath, e.what());
    return 1;
  }
  quintor::TMemoryStream compiled;
  // Serialised into memory first, so OUT is opened only after compiling and saving have succeeded.
  parser.SaveToStream(compiled);
  std::unique_ptr<std::FILE, TFileClose> out(std::fopen(outPath, "wb"));
  // A failed fopen and a short fwrite both report errno.
  if (!out || std::fwrite(compiled.Memory(), 1, static_cast<std::size_t>(compiled.GetSize()), out.get()) !=
                  static_cast<std::size_t>(compiled.GetSize())) {
    std::fprintf(stderr, "quintor-cli: %s: %s\n", outPath, std::strerror(errno));
    return 1;
  }
  return 0;
}

// Compile errors go to standard output, as the usage text promises, while an unreadable script
// goes to standard error.
int Check(const char* scriptPath) {
  std::string script;
  if (!ReadOrComplain(scriptPath, script)) return 1;
  quintor::TCodeMemoParser parser;
  try {
    // Only the first error is reported, as the exception that ends compiling.
    CompileLanguage(scriptPath, script, parser);
  } catch (const std::exception& e) {
    std::printf("%s\n", e.what());
    return 1;
  }
  std::puts("ok");
  return 0;
}

// The built-in language a --lang word names.
bool BuiltinByWord(std::string_view word, quintor::TBuiltinLanguage& language) {
  if (word == "html") language = quintor::TBuiltinLanguage::blHtml;
  else if (word == "text") language = quintor::TBuiltinLanguage::blPlainText;
  else if (word == "sql") language = quintor::TBuiltinLanguage::blSql;
  else return false;
  return true;
}

// FILE is read before the language, so an unreadable FILE is reported even when the language is
// also bad.
int Tokens(const char* languageArg, bool builtin, const char* filePath) {
  std::string bytes;
  if (!ReadOrComplain(filePath, bytes)) return 1;
  // One parser, filled by whichever of the two branches runs.
  auto parser = std::make_unique<quintor::TCodeMemoParser>();
  if (builtin) {
    quintor::TBuiltinLanguage language{};
    if (!BuiltinByWord(languageArg, language)) {
      std::fprintf(stderr, "quintor-cli: unknown language '%s' (html, text or sql)\n", languageArg);
      return 1;
    }
    // Loaded here only after the word has been checked against the three known languages.
    quintor::LoadBuiltinLanguage(*parser, language);
  } else {
    std::string script;
    if (!ReadOrComplain(languageArg, script)) return 1;
    try {
      // Takes a compiled parser stream or script source, whichever the file's bytes look like.
      LoadLanguage(languageArg, script, *parser);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "quintor-cli: %s: %s\n", languageArg, e.what());
      return 1;
    }
  }

  // Every stored line gives one output line; an empty FILE gives an empty string and prints
  // nothing.
  const std::string runs = quintor::TokenRuns(*parser, bytes);
  std::fputs(runs.c_str(), stdout);
  return 0;
}

// HasDate tells an explicit --date, even an empty one, from no --date at all.
struct TExportArgs {
  std::string Language;
  std::string Format;
  std::string File;
  std::string Out;
  std::string Date;
  bool HasDate = false;
};

// Parses the arguments after `export`; false with a message on standard error when they are wrong.
bool ParseExportArgs(int argc, char** argv, TExportArgs& args) {
  // Starts at 2 to skip the program name and "export". Options may come in any order, and a
  // repeated option keeps its last value.
  for (int i = 2; i < argc; ++i) {
    const std::string_view arg = argv[i];
    std::string* value = nullptr;
    if (arg == "--lang") value = &args.Language;
    else if (arg == "--format") value = &args.Format;
    else if (arg == "-o") value = &args.Out;
    else if (arg == "--date") value = &args.Date, args.HasDate = true;
    if (value != nullptr) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "quintor-cli: export: %s needs a value\n", argv[i]);
        return false;
      }
      *value = argv[++i];
    } else if (!arg.empty() && arg[0] == '-') {
      std::fprintf(stderr, "quintor-cli: export: unknown option '%s'\n", argv[i]);
      return false;
    } else if (args.File.empty()) {
      args.File = argv[i];
    } else {
      std::fputs("quintor-cli: export takes one FILE\n", stderr);
      return false;
    }
  }
  // Checked after the loop, so the order of the arguments does not matter.
  if (args.Language.empty() || args.Format.empty() || args.File.empty()) {
    std::fputs("quintor-cli: export takes --lang html|text|sql, --format html|rtf|text and a FILE\n", stderr);
    return false;
  }
  return true;
}

// Arguments, language, format and the file's kind are all checked before any control is built.
int Export(int argc, char** argv) {
  TExportArgs args;
  if (!ParseExportArgs(argc, argv, args)) return 1;
  quintor::TBuiltinLanguage language{};
  if (!quintor::BuiltinLanguageByWord(args.Language, language)) {
    std::fprintf(stderr, "quintor-cli: unknown language '%s' (html, text or sql)\n", args.Language.c_str());
    return 1;
  }
  quintor::TSaveFormat format{};
  if (!quintor::SaveFormatByWord(args.Format, format)) {
    std::fprintf(stderr, "quintor-cli: unknown format '%s' (html, rtf or text)\n", args.Format.c_str());
    return 1;
  }
  // The same checks and messages as the other commands before the editor sees the file.
  if (std::string error; !OpenRegularFile(args.File.c_str(), error)) {
    std::fprintf(stderr, "quintor-cli: cannot read '%s': %s\n", args.File.c_str(), error.c_str());
    return 1;
  }

  quintor::TExportedDocument document(language, format);
  // Without --date the hook keeps whatever default the control has.
  if (args.HasDate) document.SetDate(args.Date);
  document.Load(args.File);
  // With -o the document writes OUT itself, and nothing goes to standard output.
  if (!args.Out.empty()) {
    document.SaveToFile(args.Out);
    return 0;
  }
  const std::string bytes = document.Save();
  // The flush brings out a buffered write error before the exit code is chosen.
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "quintor-cli: cannot write to standard output: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // No argument at all gives an empty command, which falls through to the "no command given"
  // message.
  const std::string_view command = argc > 1 ? argv[1] : "";
  if (command == "--help" || command == "-h" || command == "help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (command == "stats") {
    if (argc != 3) {
      std::fputs("quintor-cli: stats takes one FILE\n", stderr);
      return 1;
    }
    // Each command runs under a catch, so any exception it throws becomes a message and exit 1.
    try {
      return Stats(argv[2]);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "quintor-cli: %s\n", e.what());
      return 1;
    }
  }
  if (command == "check") {
    if (argc != 3) {
      std::fputs("quintor-cli: check takes one SCRIPT\n", stderr);
      return 1;
    }
    try {
      return Check(argv[2]);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "quintor-cli: %s\n", e.what());
      return 1;
    }
  }
  if (command == "compile") {
    // Exactly "compile SCRIPT -o OUT": five arguments, with -o in the fourth place.
    if (argc != 5 || std::string_view(argv[3]) != "-o") {
      std::fputs("quintor-cli: compile takes a SCRIPT, -o and an OUT file\n", stderr);
      return 1;
    }
    try {
      return Compile(argv[2], argv[4]);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "quintor-cli: %s\n", e.what());
      return 1;
    }
  }
  if (command == "tokens") {
    // The built-in form needs exactly five arguments with --lang second, as in "tokens --lang html
    // f". Any four arguments are taken as SCRIPT and FILE.
    const bool builtin = argc == 5 && std::string_view(argv[2]) == "--lang";
    if (argc != 4 && !builtin) {
      std::fputs("quintor-cli: tokens takes a SCRIPT (or --lang html|text|sql) and a FILE\n", stderr);
      return 1;
    }
    try {
      return builtin ? Tokens(argv[3], true, argv[4]) : Tokens(argv[2], false, argv[3]);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "quintor-cli: %s\n", e.what());
      return 1;
    }
  }
  if (command == "export") {
    try {
      return Export(argc, argv);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "quintor-cli: %s\n", e.what());
      return 1;
    }
  }
  // The usage text then goes to standard error, after the message.
  if (command.empty()) std::fputs("quintor-cli: no command given\n\n", stderr);
  else std::fprintf(stderr, "quintor-cli: unknown command '%s'\n\n", argv[1]);
  std::fputs(kUsage, stderr);
  return 1;
}
