// The control's exports: the free exporters over its store and active settings, after the whole text
// was scanned so that every style byte they read is current.
#include <ctime>
#include <string>

#include "editor/core/code_memo.h"
#include "editor/core/export_rich.h"

namespace quintor {

namespace {

std::string Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[32];
  const std::size_t n = std::strftime(buffer, sizeof buffer, "%Y-%m-%d", &local);
  return std::string(buffer, n);
}

TExportSource ScannedSource(TCustomCodeMemo& memo, const TSystemPalette& palette, int start, int end) {
  memo.RehighlightAll();
  const TTextStore& store = *memo.SharedStore();
  return TExportSource{store, memo.Settings(), palette, memo.Font(), ClampExportRange(start, end, store.TextLength())};
}

}  // namespace

void TCustomCodeMemo::ExportRTF(TStream& stream, int start, int end) {
  WriteRtf(stream, ScannedSource(*this, host_.SystemColors(), start, end));
}

void TCustomCodeMemo::ExportHTML(TStream& stream, int start, int end) {
  const TExportSource source = ScannedSource(*this, host_.SystemColors(), start, end);
  WriteHtml(stream, source, THtmlPageInfo{DocumentTitle(), ExportDate ? ExportDate() : Today()});
}

}  // namespace quintor
