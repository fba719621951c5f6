// The token runs the built-in languages give the sample texts in tests/data/highlight/<language>/, as
// `quintor-cli tokens --lang <language>` prints them, against the expected <input>.tokens beside each
// input. A mismatch writes what the scan gave to <input>.tokens.new; scripts/regen-golden writes all of
// them again with quintor-cli. Every file in a language folder that is not a .tokens or .new file is an
// input, so a new sample needs no change here.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "export_document.h"
#include "lang/builtin/builtin_languages.h"
#include "lang/code_memo_parser.h"
#include "token_runs.h"

namespace quintor {
namespace {

namespace fs = std::filesystem;

struct TSample {
  std::string Language;  // the folder, as `--lang` names it
  fs::path Input;
};

// What a failure names the case by.
void PrintTo(const TSample& sample, std::ostream* out) { *out << sample.Input.string(); }

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Must pick the same files as scripts/regen-golden.
std::vector<TSample> Samples() {
  std::vector<TSample> samples;
  for (const char* language : {"html", "sql", "text"}) {
    const fs::path folder = fs::path(QUINTOR_HIGHLIGHT_DATA) / language;
    if (!fs::is_directory(folder)) continue;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      if (!entry.is_regular_file() || EndsWith(name, ".tokens") || EndsWith(name, ".new")) continue;
      samples.push_back({language, entry.path()});
    }
  }
  std::sort(samples.begin(), samples.end(),
            [](const TSample& a, const TSample& b) { return a.Input < b.Input; });
  return samples;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Each built-in language loaded once.
TCodeMemoParser& Parser(const std::string& language) {
  static std::map<std::string, std::unique_ptr<TCodeMemoParser>> parsers;
  std::unique_ptr<TCodeMemoParser>& slot = parsers[language];
  if (!slot) {
    TBuiltinLanguage builtin{};
    if (!BuiltinLanguageByWord(language, builtin)) throw std::runtime_error("no built-in language " + language);
    slot = std::make_unique<TCodeMemoParser>();
    LoadBuiltinLanguage(*slot, builtin);
  }
  return *slot;
}

// The lines of text as the store splits them: CR LF, LF CR, LF and CR each end one line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\r' && c != '\n') {
      lines.back() += c;
      continue;
    }
    const char pair = c == '\r' ? '\n' : '\r';
    if (i + 1 < text.size() && text[i + 1] == pair) ++i;
    lines.emplace_back();
  }
  return lines;
}

std::string Joined(const std::vector<std::string>& lines, const std::string& lineEnd) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += lineEnd;
    text += lines[i];
  }
  return text;
}

class HighlightGoldenTest : public ::testing::TestWithParam<TSample> {};

TEST_P(HighlightGoldenTest, RunsMatchTheExpectedFile) {
  const TSample& sample = GetParam();
  const std::string got = TokenRuns(Parser(sample.Language), ReadFile(sample.Input));
  const fs::path expectedPath = sample.Input.string() + ".tokens";
  const fs::path newPath = sample.Input.string() + ".tokens.new";
  const bool exists = fs::exists(expectedPath);
  if (exists && ReadFile(expectedPath) == got) {
    fs::remove(newPath);
    return;
  }
  std::ofstream(newPath, std::ios::binary) << got;
  ADD_FAILURE() << (exists ? "the token runs differ from " : "there is no ") << expectedPath.string()
                << "; the scan's runs were written to " << newPath.filename().string()
                << " (scripts/regen-golden writes every expected file again)";
}

// The store keeps every line end as one CR, so the runs of each stored line do not depend on how the
// file ends its lines.
TEST_P(HighlightGoldenTest, LineEndsDoNotChangeTheRuns) {
  const TSample& sample = GetParam();
  const std::vector<std::string> lines = Lines(ReadFile(sample.Input));
  ASSERT_GT(lines.size(), 1u) << "a sample of one line says nothing about line ends";
  TCodeMemoParser& parser = Parser(sample.Language);
  const std::string cr = TokenRuns(parser, Joined(lines, "\r"));
  EXPECT_EQ(TokenRuns(parser, Joined(lines, "\n")), cr) << "LF";
  EXPECT_EQ(TokenRuns(parser, Joined(lines, "\r\n")), cr) << "CR LF";
}

std::string SampleName(const ::testing::TestParamInfo<TSample>& info) {
  std::string name = info.param.Language + "_" + info.param.Input.filename().string();
  for (char& c : name) {
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!alnum) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Samples, HighlightGoldenTest, ::testing::ValuesIn(Samples()), SampleName);

// A missing or emptied data folder would leave the suite above without a case and pass unseen.
TEST(HighlightGoldenDataTest, EveryLanguageHasSamples) {
  const std::vector<TSample> samples = Samples();
  for (const char* language : {"html", "sql", "text"}) {
    EXPECT_TRUE(std::any_of(samples.begin(), samples.end(),
                            [&](const TSample& s) { return s.Language == language; }))
        << "no sample in " << QUINTOR_HIGHLIGHT_DATA << "/" << language;
  }
}

// The example samples are the languages' own example texts (the preview of the settings dialog), whose
// runs the golden files pin down.
TEST(HighlightGoldenDataTest, ExampleSamplesAreTheExampleTexts) {
  for (const char* language : {"html", "sql"}) {
    const fs::path file = fs::path(QUINTOR_HIGHLIGHT_DATA) / language / ("example." + std::string(language));
    EXPECT_EQ(Joined(Lines(ReadFile(file)), "\r"), Parser(language).Settings().ExampleText) << file.string();
  }
}

}  // namespace
}  // namespace quintor
