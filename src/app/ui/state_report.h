// What the main window shows, written to a file for the programs that drive it from outside (the
// end-to-end tests and the start-up benchmarks), when HTMLQUINTOR_STATE_FILE names one. Lines
// "key value"; the file is replaced whole (written beside and renamed), at most once per turn of the
// event loop, so a reader never sees half of it.
#pragma once

#include <QObject>
#include <map>
#include <string>

namespace quintor {

class TStateReport : public QObject {
 public:
  // An empty name turns the report off: every call is then nearly free.
  explicit TStateReport(std::string fileName, QObject* parent = nullptr);
  [[nodiscard]] static std::string FileNameFromEnvironment();

  [[nodiscard]] bool Enabled() const noexcept { return !fileName_.empty(); }
  void Set(const std::string& key, const std::string& value);
  void Set(const std::string& key, long long value) { Set(key, std::to_string(value)); }
  // Removes every key that starts with prefix (the tab lines before they are written again).
  void ErasePrefix(const std::string& prefix);

 private:
  void Flush();

  std::string fileName_;
  std::map<std::string, std::string> values_;
  bool queued_ = false;
};

}  // namespace quintor
