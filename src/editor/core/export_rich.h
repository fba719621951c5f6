// The Rich Text Format and HTML exports: free functions over a text store and the settings that colour
// it, so that anything holding the two (the control, a tool, a test) can export without a window.
#pragma once

#include <string>

#include "editor/core/export_text.h"
#include "editor/core/text_store.h"
#include "lang/sm_settings.h"
#include "platform/canvas.h"
#include "platform/stream.h"
#include "platform/system_colors.h"

namespace quintor {

// What an export reads. The style bytes of the range must be current (the exports do not scan); the
// font gives the name (and, for RTF, the size) the document is written in.
struct TExportSource {
  const TTextStore& Store;
  const TSM_Settings& Settings;
  const TSystemPalette& Palette;
  const TFont& Font;
  TExportRange Range;
};

// The page's head: its title and the text of its Date line.
struct THtmlPageInfo {
  std::string Title;
  std::string Date;
};

// Rich Text Format of the range with the effects' colours and font styles. A stream that takes less
// than it is given raises EWriteError.
void WriteRtf(TStream& stream, const TExportSource& source);
// An HTML page whose preformatted body shows the range with the effects' colours and font styles.
// A stream that takes less than it is given raises EWriteError.
void WriteHtml(TStream& stream, const TExportSource& source, const THtmlPageInfo& page);

}  // namespace quintor
