// Message numbers an editor control answers: the standard window and edit-box messages (their
// numbers are the ones generic edit-box code sends), the notifications of the component framework,
// and the control's own messages from 0x0C00 up.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

namespace quintor {

// Window messages.
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_SETREDRAW = 0x000B;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_GETDLGCODE = 0x0087;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_DROPFILES = 0x0233;
constexpr UINT WM_CUT = 0x0300;
constexpr UINT WM_COPY = 0x0301;
constexpr UINT WM_PASTE = 0x0302;
constexpr UINT WM_UNDO = 0x0304;
constexpr UINT WM_USER = 0x0400;

// Edit-box messages.
constexpr UINT EM_GETSEL = 0x00B0;
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_LINESCROLL = 0x00B6;
constexpr UINT EM_SCROLLCARET = 0x00B7;
constexpr UINT EM_GETMODIFY = 0x00B8;
constexpr UINT EM_GETLINECOUNT = 0x00BA;
constexpr UINT EM_LINEINDEX = 0x00BB;
constexpr UINT EM_LINELENGTH = 0x00C1;
constexpr UINT EM_REPLACESEL = 0x00C2;
constexpr UINT EM_GETLINE = 0x00C4;
constexpr UINT EM_CANUNDO = 0x00C6;
constexpr UINT EM_UNDO = 0x00C7;
constexpr UINT EM_LINEFROMCHAR = 0x00C9;
constexpr UINT EM_EMPTYUNDOBUFFER = 0x00CD;
constexpr UINT EM_GETFIRSTVISIBLELINE = 0x00CE;
constexpr UINT EM_POSFROMCHAR = 0x00D6;
constexpr UINT EM_CHARFROMPOS = 0x00D7;
constexpr UINT EM_CANPASTE = WM_USER + 50;

// Dialog codes WM_GETDLGCODE answers with.
constexpr LRESULT DLGC_WANTARROWS = 0x0001;
constexpr LRESULT DLGC_WANTTAB = 0x0002;
constexpr LRESULT DLGC_WANTCHARS = 0x0080;

// Scroll requests (low word of WM_HSCROLL / WM_VSCROLL's wParam; the thumb position is the high word).
constexpr int SB_LINEUP = 0;
constexpr int SB_LINEDOWN = 1;
constexpr int SB_PAGEUP = 2;
constexpr int SB_PAGEDOWN = 3;
constexpr int SB_THUMBPOSITION = 4;
constexpr int SB_THUMBTRACK = 5;
constexpr int SB_TOP = 6;
constexpr int SB_BOTTOM = 7;
constexpr int SB_ENDSCROLL = 8;

// Clipboard format numbers EM_CANPASTE is asked about.
constexpr WPARAM CF_TEXT = 1;

// Notifications of the component framework.
constexpr UINT CM_BASE = 0xB000;
constexpr UINT CM_ENABLEDCHANGED = CM_BASE + 12;
constexpr UINT CM_FONTCHANGED = CM_BASE + 14;
constexpr UINT CM_CTL3DCHANGED = CM_BASE + 16;
constexpr UINT CM_TEXTCHANGED = CM_BASE + 18;
constexpr UINT CM_SHOWINGCHANGED = CM_BASE + 25;

// The two 16-bit halves of a message word (a scroll request and its thumb position).
[[nodiscard]] constexpr WORD LoWord(std::uintptr_t value) noexcept { return static_cast<WORD>(value & 0xFFFF); }
[[nodiscard]] constexpr WORD HiWord(std::uintptr_t value) noexcept { return static_cast<WORD>((value >> 16) & 0xFFFF); }
[[nodiscard]] constexpr WPARAM MakeWParam(WORD low, WORD high) noexcept {
  return static_cast<WPARAM>(low) | (static_cast<WPARAM>(high) << 16);
}

// What WM_DROPFILES carries in wParam: the dropped file names and where they were dropped, in client
// coordinates (InClient false: outside the client area, or the shell gave no point).
struct TDropFilesData {
  std::vector<std::string> FileNames;
  TPoint Point;
  bool InClient = false;
};

// The editor control's own messages. Unless a message says otherwise wParam is a flag word: bit 0 set
// means "set" (clear: "get"), bit 1 means "do not redraw or notify".
constexpr WPARAM smmSet = 1;
constexpr WPARAM smmNoRedraw = 2;

constexpr UINT SMM_SELECTION = 0x0C00;
constexpr UINT SMM_OPTIONS = 0x0C01;
constexpr UINT SMM_REPLACESEL = 0x0C02;
constexpr UINT SMM_LOCKUPDATES = 0x0C05;
constexpr UINT SMM_LOADSTREAM = 0x0C06;
constexpr UINT SMM_SAVESTREAM = 0x0C07;
constexpr UINT SMM_MODIFIED = 0x0C08;
constexpr UINT SMM_TOPLINE = 0x0C09;
constexpr UINT SMM_LEFTCOLUMN = 0x0C0A;
constexpr UINT SMM_FIND = 0x0C0B;
constexpr UINT SMM_FINDDIALOG = 0x0C0C;
constexpr UINT SMM_GETTEXT = 0x0C0D;
constexpr UINT SMM_CANREDO = 0x0C0E;
constexpr UINT SMM_REDO = 0x0C0F;
constexpr UINT SMM_BLOCKINDENT = 0x0C10;
constexpr UINT SMM_BLOCKUNINDENT = 0x0C11;
constexpr UINT SMM_SETTINGSCHANGED = 0x0C12;
constexpr UINT SMM_SETSTYLES = 0x0C13;
constexpr UINT SMM_GETSTYLES = 0x0C14;
constexpr UINT SMM_UNDOSTACK = 0x0C15;
constexpr UINT SMM_TEXTSTORE = 0x0C18;
constexpr UINT SMM_FIRSTCHANGED = 0x0C21;
constexpr UINT SMM_VERSION = 0x0C40;

// Formats of SMM_SAVESTREAM (wParam).
constexpr WPARAM ssfStoredCR = 0;
constexpr WPARAM ssfCRLF = 1;
constexpr WPARAM ssfRTF = 2;
constexpr WPARAM ssfHTML = 4;
constexpr WPARAM ssfLF = 8;

}  // namespace quintor
