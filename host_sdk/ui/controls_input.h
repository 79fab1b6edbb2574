#pragma once
// Input state of the GUI thread and the routing of mouse and keyboard input to
// windows: which keys are down, where the cursor is, which window captured the
// mouse, which cursor shape is asked for, and the top-level windows in their
// stacking order. The demo host feeds real input through an InputRouter; tests
// feed the same router, or send messages to a control directly.

#include <vector>

#include "host_sdk/core/types.h"
#include "host_sdk/core/window.h"

// --- keyboard: the high bit of the answer is set while the key is down.
inline constexpr UINT VK_LBUTTON = 0x01;
inline constexpr UINT VK_RBUTTON = 0x02;
inline constexpr UINT VK_MBUTTON = 0x04;
short GetKeyState(int virtualKey);
short GetAsyncKeyState(int virtualKey);

// --- cursor position in screen coordinates.
BOOL GetCursorPos(POINT* point);

// --- mouse capture: the captured window gets every mouse message.
HWND SetCapture(HWND hwnd);  // returns the window that had it
BOOL ReleaseCapture();
HWND GetCapture();

// --- cursor shapes by the host's ids.
inline constexpr UINT IDC_ARROW = 32512;
inline constexpr UINT IDC_IBEAM = 32513;
inline constexpr UINT IDC_WAIT = 32514;
inline constexpr UINT IDC_SIZEWE = 32644;
inline constexpr UINT IDC_HAND = 32649;
// The cursor of a shape id; the host's own cursor resources map to the hand.
HCURSOR LoadCursor(HINSTANCE instance, UINT id);
// Asks for a cursor shape until the next mouse move; returns the previous one.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// The shape id of a cursor handle (IDC_ARROW for null).
UINT CursorShapeId(HCURSOR cursor);

// Mouse hover tracking as the host offers it: a window asks to hear when the
// mouse leaves it (WM_MOUSELEAVE), sent by the router.
inline constexpr DWORD TME_LEAVE = 0x00000002;
struct TRACKMOUSEEVENT {
  DWORD cbSize = sizeof(TRACKMOUSEEVENT);
  DWORD dwFlags = 0;
  HWND hwndTrack = nullptr;
  DWORD dwHoverTime = 0;
};
BOOL TrackMouseEvent(TRACKMOUSEEVENT* request);

namespace host_sdk {

// Asks for WM_MOUSELEAVE when the mouse next leaves the window.
void TrackMouseLeave(const CWnd& wnd);

// --- top-level windows in stacking order (bottom first). Windows register
// themselves when they are created as top-level windows; the demo host paints
// and hit-tests them in this order.
void RegisterTopWindow(CWnd* wnd);
// Moves a registered window to the top of the stack.
void BringWindowToTop(CWnd* wnd);
// Live registered windows, bottom to top.
std::vector<CWnd*> TopWindows();

// Posts the message once no mouse button is held, at once when none is. A
// question asked while the user's click is under way takes the rest of that
// click from the window clicked; asked after it, the click lands first.
void PostAfterClick(HWND target, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

// The deepest visible window at a screen point, searching the top-level
// windows from the top and their children from the top; null over nothing.
CWnd* WindowFromScreenPoint(POINT screen);
// TRUE when the window and all its parents are enabled.
BOOL IsWindowReachable(const CWnd* wnd);

// Turns host input into window messages on the GUI thread. The window a
// button went down in keeps the mouse until the last button is up; a capture
// lasts only while a button is held (a move without buttons ends it, as the
// button may have come up in a menu the press opened).
class InputRouter {
 public:
  // Mouse events carry screen coordinates and the MK_ flags of the buttons
  // and keys held (which also update the key state).
  void MouseMove(POINT screen, WPARAM keys);
  // WM_LBUTTONDOWN ... WM_MBUTTONDBLCLK; a button down gives the target the
  // mouse until the last button is up.
  void MouseButton(UINT message, POINT screen, WPARAM keys);
  // Delta in WHEEL_DELTA units to the window under the point.
  void MouseWheel(POINT screen, int delta, WPARAM keys);
  // The pointer left the host's surface.
  void MouseLeft();
  // WM_KEYDOWN / WM_KEYUP to the focus window; keeps the key state.
  void Key(UINT message, UINT virtualKey);
  // WM_CHAR to the focus window.
  void Char(wchar_t ch);

  // The window that last got a mouse message (null after it went away).
  CWnd* HoverWindow() const;

 private:
  CWnd* Target(POINT screen) const;
  void Deliver(CWnd* target, UINT message, POINT screen, WPARAM keys);
  void UpdateHover(CWnd* now);

  HWND hover_ = nullptr;
  HWND implicitCapture_ = nullptr;
};

// The host side of the input state.
void SetKeyDown(int virtualKey, bool down);
void SetCursorScreenPos(POINT screen);
// Forgets keys, capture, hover requests, the cursor shape and the posts
// waiting for a click to end (tests start clean).
void ResetInputState();

}  // namespace host_sdk
