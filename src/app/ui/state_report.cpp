/*
 * Keeps the last value of each key and writes them all to fileName_ as "key value" lines, in key
 * order. Set queues a single zero-delay Flush only when a value is new or changed, so many changes
 * in one event-loop turn cost one write. Flush writes a ".new" file and renames it over the
 * report.
 */
#include "app/ui/state_report.h"

#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace quintor {

TStateReport::TStateReport(std::string fileName, QObject* parent) : QObject(parent), fileName_(std::move(fileName)) {}

std::string TStateReport::FileNameFromEnvironment() {
  const char* name = std::getenv("HTMLQUINTOR_STATE_FILE");
  return name != nullptr ? std::string(name) : std::string();
}

void TStateReport::Set(const std::string& key, const std::string& value) {
  if (!Enabled()) return;
  auto [it, inserted] = values_.try_emplace(key, value);
  if (!inserted) {
    if (it->second == value) return;
    it->second = value;
  }
  if (!queued_) {
    queued_ = true;
    QTimer::singleShot(0, this, [this] { Flush(); });
  }
}

// Removes every key that starts with prefix, walking from the first key not below it. It queues no
// flush, so the file changes only at the next flush a Set queues.
void TStateReport::ErasePrefix(const std::string& prefix) {
  for (auto it = values_.lower_bound(prefix); it != values_.end() && it->first.starts_with(prefix);)
    it = values_.erase(it);
}

void TStateReport::Flush() {
  queued_ = false;
  const std::string temp = fileName_ + ".new";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    for (const auto& [key, value] : values_) out << key << ' ' << value << '\n';
    if (!out) return;  // a report for tests: a full disk loses a report, never the program
  }
  std::rename(temp.c_str(), fileName_.c_str());
}

}  // namespace quintor
