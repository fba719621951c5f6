// The RTF and HTML exports of sample documents in each built-in language against the expected files
// beside them (tests/data/export). A mismatch writes what the export gave to a .new file next to the
// expected one; scripts/regen-golden writes all of them again with quintor-cli.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "export_document.h"

namespace quintor {
namespace {

// The date every expected page carries (quintor-cli export --date).
constexpr const char* kGoldenDate = "2000-01-01";

struct TGoldenCase {
  const char* Sample;
  TBuiltinLanguage Language;
  TSaveFormat Format;
  const char* Extension;
};

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class ExportGoldenTest : public ::testing::TestWithParam<TGoldenCase> {
 protected:
  // The document title is the file name as loaded: load from the data folder so it is the bare name.
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(QUINTOR_EXPORT_DATA);
  }
  void TearDown() override { std::filesystem::current_path(previous_); }

 private:
  std::filesystem::path previous_;
};

TEST_P(ExportGoldenTest, ExportMatchesTheExpectedFile) {
  const TGoldenCase& c = GetParam();
  TExportedDocument document(c.Language, c.Format);
  document.SetDate(kGoldenDate);
  document.Load(c.Sample);
  const std::string got = document.Save();
  const std::string expectedName = std::string(c.Sample) + c.Extension;
  ASSERT_TRUE(std::filesystem::exists(expectedName)) << "missing " << expectedName << " (run scripts/regen-golden)";
  const std::string expected = ReadFile(expectedName);
  if (got != expected) {
    std::ofstream(expectedName + ".new", std::ios::binary) << got;
    ADD_FAILURE() << "the export differs from " << QUINTOR_EXPORT_DATA << "/" << expectedName << "; it was written to "
                  << expectedName << ".new";
  } else {
    std::filesystem::remove(expectedName + ".new");
  }
}

const TGoldenCase kCases[] = {
    {"page.html", TBuiltinLanguage::blHtml, TSaveFormat::sfRTF, ".rtf"},
    {"page.html", TBuiltinLanguage::blHtml, TSaveFormat::sfHTML, ".html"},
    {"query.sql", TBuiltinLanguage::blSql, TSaveFormat::sfRTF, ".rtf"},
    {"query.sql", TBuiltinLanguage::blSql, TSaveFormat::sfHTML, ".html"},
    {"notes.txt", TBuiltinLanguage::blPlainText, TSaveFormat::sfRTF, ".rtf"},
    {"notes.txt", TBuiltinLanguage::blPlainText, TSaveFormat::sfHTML, ".html"},
};

std::string CaseName(const ::testing::TestParamInfo<TGoldenCase>& info) {
  std::string name = std::string(info.param.Sample) + info.param.Extension;
  for (char& ch : name) {
    if (ch == '.') ch = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Samples, ExportGoldenTest, ::testing::ValuesIn(kCases), CaseName);

}  // namespace
}  // namespace quintor
