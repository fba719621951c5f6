// A fresh folder per test holding a registry file, removed afterwards, and reading that file back.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace quintor::test {

class TempRegistryDir {
 public:
  // mkdtemp fills in the X's in place inside the string's buffer; if no folder could be made, the
  // constructor throws.
  TempRegistryDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quintor-prefs-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  // Errors from the removal go into ec instead of throwing out of the destructor.
  ~TempRegistryDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  // Copying is disabled so the folder is removed exactly once.
  TempRegistryDir(const TempRegistryDir&) = delete;
  TempRegistryDir& operator=(const TempRegistryDir&) = delete;

  [[nodiscard]] const std::filesystem::path& Path() const noexcept { return path_; }
  // The path of the registry file inside the htmlquintor subfolder; the constructor creates
  // neither the folder nor the file.
  [[nodiscard]] std::string RegistryFile() const { return (path_ / "htmlquintor" / "registry.reg").string(); }
  // Gives an empty string while the registry file does not exist.
  [[nodiscard]] std::string FileText() const {
    std::ifstream in(RegistryFile(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Creates the htmlquintor folder first; unlike WriteFile, it does not check the stream after
  // writing.
  void WriteFileText(const std::string& text) const {
    std::filesystem::create_directories(std::filesystem::path(RegistryFile()).parent_path());
    std::ofstream out(RegistryFile(), std::ios::binary | std::ios::trunc);
    out << text;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace quintor::test
