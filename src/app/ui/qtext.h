// Texts of the application, kept as UTF-8 std::string, shown through Qt.
#pragma once

#include <QString>
#include <string>

namespace quintor {

[[nodiscard]] inline QString QText(const std::string& text) { return QString::fromStdString(text); }

}  // namespace quintor
