#pragma once
// What the host's controls share: style bits, notification codes, the private
// messages the skinned controls send their parents, the scroll information
// record, and the helpers that send a control's news to its parent.

#include "host_sdk/core/types.h"
#include "host_sdk/core/window.h"

// ---------------------------------------------------------------------------
// Private messages of the skinned controls (sent to the parent).

// A key went down in a skinned edit: wParam the control id, lParam the key code.
inline constexpr UINT WM_EDIT_KEY = 2125;
// A skinned scroll bar moved: wParam the control id, lParam its window handle.
inline constexpr UINT WM_SCROLLBAR_MOVED = 2425;
// A skinned static was clicked: wParam the control id, lParam its window handle.
inline constexpr UINT WM_STATIC_CLICKED = 2925;

// ---------------------------------------------------------------------------
// Command codes (HIWORD of WM_COMMAND's wParam; lParam is the control's handle).

inline constexpr UINT BN_DOUBLECLICKED = 5;
inline constexpr UINT EN_SETFOCUS = 0x0100;
inline constexpr UINT EN_KILLFOCUS = 0x0200;
inline constexpr UINT EN_CHANGE = 0x0300;
inline constexpr UINT EN_MAXTEXT = 0x0501;
// A time edit refused the text typed into it and shows its value again.
inline constexpr UINT EN_VALUE_REFUSED = 0x0F01;
inline constexpr UINT CBN_SELCHANGE = 1;
// A click on a skinned combo box's face, before its list opens.
inline constexpr UINT CBN_FACECLICKED = 1025;

// ---------------------------------------------------------------------------
// Style bits (the low word is the control's own).

inline constexpr DWORD BS_PUSHBUTTON = 0x0000;
inline constexpr DWORD BS_CHECKBOX = 0x0002;
inline constexpr DWORD BS_AUTOCHECKBOX = 0x0003;
inline constexpr DWORD BS_RADIOBUTTON = 0x0004;
inline constexpr DWORD BS_AUTORADIOBUTTON = 0x0009;
inline constexpr DWORD BS_TYPEMASK = 0x000F;
inline constexpr DWORD BS_LEFT = 0x0100;
inline constexpr DWORD BS_RIGHT = 0x0200;
inline constexpr DWORD BS_CENTER = 0x0300;

inline constexpr int BST_UNCHECKED = 0;
inline constexpr int BST_CHECKED = 1;

inline constexpr DWORD ES_LEFT = 0x0000;
inline constexpr DWORD ES_CENTER = 0x0001;
inline constexpr DWORD ES_RIGHT = 0x0002;
inline constexpr DWORD ES_PASSWORD = 0x0020;
inline constexpr DWORD ES_AUTOHSCROLL = 0x0080;
inline constexpr DWORD ES_READONLY = 0x0800;
inline constexpr DWORD ES_NUMBER = 0x2000;

inline constexpr DWORD SS_LEFT = 0x0000;
inline constexpr DWORD SS_CENTER = 0x0001;
inline constexpr DWORD SS_RIGHT = 0x0002;
inline constexpr DWORD SS_NOTIFY = 0x0100;
inline constexpr DWORD SS_ENDELLIPSIS = 0x4000;

inline constexpr DWORD SBS_HORZ = 0x0000;
inline constexpr DWORD SBS_VERT = 0x0001;
// Skinned scroll bars stand upright unless this bit makes them lie.
inline constexpr DWORD GSBS_HORIZONTAL = 0x0100;

// Combo box answers.
inline constexpr int CB_ERR = -1;

// ---------------------------------------------------------------------------
// Scroll information of a window's own scroll bars.

inline constexpr int SB_HORZ = 0;
inline constexpr int SB_VERT = 1;
inline constexpr UINT SIF_RANGE = 0x0001;
inline constexpr UINT SIF_PAGE = 0x0002;
inline constexpr UINT SIF_POS = 0x0004;
inline constexpr UINT SIF_TRACKPOS = 0x0010;
inline constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

struct SCROLLINFO {
  UINT cbSize = sizeof(SCROLLINFO);
  UINT fMask = 0;
  int nMin = 0;
  int nMax = 0;
  UINT nPage = 0;
  int nPos = 0;
  int nTrackPos = 0;

  friend bool operator==(const SCROLLINFO& a, const SCROLLINFO& b) {
    return a.nMin == b.nMin && a.nMax == b.nMax && a.nPage == b.nPage && a.nPos == b.nPos &&
           a.nTrackPos == b.nTrackPos;
  }
};
using LPSCROLLINFO = SCROLLINFO*;

// ---------------------------------------------------------------------------
// Fonts of controls.

inline constexpr UINT WM_SETFONT = 0x0030;
inline constexpr UINT WM_GETFONT = 0x0031;

// Base of the host's controls: keeps the control's font (WM_SETFONT /
// WM_GETFONT); without one the control draws with the host's standard font.
class CControlWnd : public CWnd {
 public:
  void SetFont(HFONT font, BOOL redraw = TRUE);
  HFONT GetFont() const;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  HFONT font_ = nullptr;
};

// ---------------------------------------------------------------------------
// Telling the parent. Every helper returns what the parent answered; a
// handler may destroy the control, so callers check the handle afterwards.

namespace host_sdk {

// The window a control reports to: its parent, or the owner of a top-level control.
CWnd* NotifyTarget(const CWnd& control);
// Fills the header (handle, id, code) and sends WM_NOTIFY.
LRESULT SendNotify(CWnd& control, NMHDR& header, UINT code);
// WM_COMMAND with the control's id and the code, lParam the control's handle.
LRESULT SendCommand(CWnd& control, UINT code);
// The control's own message with wParam the control id and lParam its handle.
LRESULT SendControlMessage(CWnd& control, UINT message);

}  // namespace host_sdk
