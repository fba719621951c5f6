// Copy, cut and paste through the host's clipboard, and the cutting of HTML clipboard data down to
// what the user meant to insert.
#include <new>
#include <string>

#include "editor/core/code_memo.h"
#include "editor/core/edit_guards.h"
#include "platform/exceptions.h"
#include "platform/string_table.h"

namespace quintor {

namespace {

constexpr std::string_view kStartFragment = "<!--StartFragment-->";
constexpr std::string_view kEndFragment = "<!--EndFragment-->";

std::string StreamBytes(TMemoryStream& stream) {
  return std::string(static_cast<const char*>(stream.Memory()), static_cast<std::size_t>(stream.GetSize()));
}

}  // namespace

void TCustomCodeMemo::ClipboardCut() { CutSelection(); }
void TCustomCodeMemo::ClipboardCopy() { CopySelection(); }
void TCustomCodeMemo::ClipboardPaste() { PasteText(); }

bool TCustomCodeMemo::ClipboardHasText() const { return host_.Clipboard().HasFormat(kClipboardText); }

void TCustomCodeMemo::CopySelection() {
  TClipboard& clipboard = host_.Clipboard();
  clipboard.Clear();
  if (ClipCopyFormats.Contains(TSM_ClipFormat::smTEXT)) {
    TMemoryStream text;
    // Room for the text with every line end grown to CR LF.
    text.SetSize(static_cast<std::int64_t>(SelEnd() - SelStart()) + store_->LineCount());
    text.SetSize(0);
    WriteRange(text, SelStart(), SelEnd(), ssfCRLF);
    clipboard.SetData(kClipboardText, StreamBytes(text));
  }
  if (ClipCopyFormats.Contains(TSM_ClipFormat::smRTF)) {
    TMemoryStream rtf;
    ExportRTF(rtf, SelStart(), SelEnd());
    clipboard.SetData(kClipboardRTF, StreamBytes(rtf));
  }
}

void TCustomCodeMemo::CutSelection() {
  if (readOnly_) return;
  TUndoGroup undo(*this, gidCut);
  CopySelection();
  ReplaceSel({});
  undo.Close();
}

void TCustomCodeMemo::PasteText() {
  if (readOnly_) return;
  TClipboard& clipboard = host_.Clipboard();
  TSourceTypes types = 0;
  if (clipboard.HasFormat(kClipboardHTML)) types |= stHTML;
  if (clipboard.HasFormat(kClipboardText)) types |= stText;
  if (types == 0) return;
  types |= stClipboard;
  if (OnDataDrop) OnDataDrop(*this, types);
  std::string_view format;
  if ((types & stText) != 0) format = kClipboardText;
  else if ((types & stHTML) != 0) format = kClipboardHTML;
  else return;

  NoteChange(cfText);
  std::string data;
  try {
    data = clipboard.Data(format).value_or(std::string());
  } catch (const std::bad_alloc&) {
    throw ECodeMemo(std::string(LoadStr(4196)));
  }
  // Clipboard text ends at its first NUL, as the desktop's text formats do.
  if (const std::size_t nul = data.find('\0'); nul != std::string::npos) data.resize(nul);
  data = CleanHTMLData(types, std::move(data));

  TRedrawOff quiet(*this);
  TUndoGroup undo(*this, gidPaste);
  TReadOnlyMemoryStream inserted(data.data(), static_cast<std::int64_t>(data.size()));
  Perform(SMM_LOADSTREAM, 0, reinterpret_cast<LPARAM>(static_cast<TStream*>(&inserted)));
  ScrollCaretIntoView(view_.SelCaret);
  undo.Close();
  quiet.Restore();
}

std::string TCustomCodeMemo::CleanHTMLData(TSourceTypes sourceTypes, std::string text) {
  if ((sourceTypes & stHTML) == 0 || (sourceTypes & stInsertAfterFiles) != 0) return text;
  if ((sourceTypes & (stHTMLBody | stHTMLFragment)) == 0) return text;
  // Data without any tag is left whole: there is no markup to start at.
  if (const std::size_t tag = text.find('<'); tag != std::string::npos) text.erase(0, tag);
  if ((sourceTypes & stHTMLBody) != 0) return text;
  const std::size_t start = text.find(kStartFragment);
  if (start == std::string::npos) return text;
  const std::size_t from = start + kStartFragment.size();
  const std::size_t end = text.find(kEndFragment, from);
  // A fragment needs at least one character between its markers.
  if (end == std::string::npos || end == from) return text;
  return text.substr(from, end - from);
}

}  // namespace quintor
