#pragma once
// Windows and window messages of the host stand-in.
//
// A window is a C++ object deriving from CWnd; its HWND is a handle from a
// table, so a message to a window that is gone is dropped instead of touching
// freed memory. A window belongs to the thread (and message loop) that created
// it. Dispatch is one virtual WindowProc: a derived class handles its messages
// and passes the rest to its base, the way message maps are searched from the
// derived class up. Called from another thread, the operations that change or
// read a window's state run on its own thread (as a sent message).

#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "host_sdk/core/message_loop.h"
#include "host_sdk/core/types.h"

// ---------------------------------------------------------------------------
// Messages

inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_ENABLE = 0x000A;
inline constexpr UINT WM_SETREDRAW = 0x000B;
inline constexpr UINT WM_SETTEXT = 0x000C;
inline constexpr UINT WM_GETTEXT = 0x000D;
inline constexpr UINT WM_GETTEXTLENGTH = 0x000E;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_ERASEBKGND = 0x0014;
inline constexpr UINT WM_SHOWWINDOW = 0x0018;
inline constexpr UINT WM_CTLCOLOR = 0x0019;
inline constexpr UINT WM_SETCURSOR = 0x0020;
inline constexpr UINT WM_MOUSEACTIVATE = 0x0021;
inline constexpr UINT WM_NOTIFY = 0x004E;
inline constexpr UINT WM_CONTEXTMENU = 0x007B;
inline constexpr UINT WM_NCDESTROY = 0x0082;
inline constexpr UINT WM_NCPAINT = 0x0085;
inline constexpr UINT WM_GETDLGCODE = 0x0087;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_SYSKEYUP = 0x0105;
inline constexpr UINT WM_INITDIALOG = 0x0110;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_HSCROLL = 0x0114;
inline constexpr UINT WM_VSCROLL = 0x0115;
inline constexpr UINT WM_INITMENU = 0x0116;
inline constexpr UINT WM_INITMENUPOPUP = 0x0117;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
inline constexpr UINT WM_MBUTTONDOWN = 0x0207;
inline constexpr UINT WM_MBUTTONUP = 0x0208;
inline constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
inline constexpr UINT WM_MOUSEWHEEL = 0x020A;
inline constexpr UINT WM_ENTERMENULOOP = 0x0211;
inline constexpr UINT WM_EXITMENULOOP = 0x0212;
inline constexpr UINT WM_MOVING = 0x0216;
inline constexpr UINT WM_MOUSEHOVER = 0x02A1;
inline constexpr UINT WM_MOUSELEAVE = 0x02A3;
inline constexpr UINT WM_USER = 0x0400;
inline constexpr UINT WM_APP = 0x8000;

// WM_SIZE wParam.
inline constexpr WPARAM SIZE_RESTORED = 0;
inline constexpr WPARAM SIZE_MINIMIZED = 1;
inline constexpr WPARAM SIZE_MAXIMIZED = 2;

// Mouse message wParam: keys and buttons held.
inline constexpr WPARAM MK_LBUTTON = 0x0001;
inline constexpr WPARAM MK_RBUTTON = 0x0002;
inline constexpr WPARAM MK_SHIFT = 0x0004;
inline constexpr WPARAM MK_CONTROL = 0x0008;
inline constexpr WPARAM MK_MBUTTON = 0x0010;
inline constexpr int WHEEL_DELTA = 120;
constexpr short GET_WHEEL_DELTA_WPARAM(WPARAM wp) { return static_cast<short>(HIWORD(wp)); }

// Virtual keys (letters and digits are their upper-case ASCII codes).
inline constexpr UINT VK_BACK = 0x08;
inline constexpr UINT VK_TAB = 0x09;
inline constexpr UINT VK_RETURN = 0x0D;
inline constexpr UINT VK_SHIFT = 0x10;
inline constexpr UINT VK_CONTROL = 0x11;
inline constexpr UINT VK_MENU = 0x12;
inline constexpr UINT VK_ESCAPE = 0x1B;
inline constexpr UINT VK_SPACE = 0x20;
inline constexpr UINT VK_PRIOR = 0x21;
inline constexpr UINT VK_NEXT = 0x22;
inline constexpr UINT VK_END = 0x23;
inline constexpr UINT VK_HOME = 0x24;
inline constexpr UINT VK_LEFT = 0x25;
inline constexpr UINT VK_UP = 0x26;
inline constexpr UINT VK_RIGHT = 0x27;
inline constexpr UINT VK_DOWN = 0x28;
inline constexpr UINT VK_INSERT = 0x2D;
inline constexpr UINT VK_DELETE = 0x2E;
inline constexpr UINT VK_F1 = 0x70;
inline constexpr UINT VK_F2 = 0x71;
inline constexpr UINT VK_F5 = 0x74;

// Window styles.
inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_MINIMIZE = 0x20000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
inline constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
inline constexpr DWORD WS_MAXIMIZE = 0x01000000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_DLGFRAME = 0x00400000;
inline constexpr DWORD WS_CAPTION = WS_BORDER | WS_DLGFRAME;
inline constexpr DWORD WS_VSCROLL = 0x00200000;
inline constexpr DWORD WS_HSCROLL = 0x00100000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_THICKFRAME = 0x00040000;
inline constexpr DWORD WS_GROUP = 0x00020000;
inline constexpr DWORD WS_TABSTOP = 0x00010000;

inline constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
inline constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;
inline constexpr DWORD WS_EX_TOPMOST = 0x00000008;
inline constexpr DWORD WS_EX_ACCEPTFILES = 0x00000010;
inline constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
inline constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
inline constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
inline constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
inline constexpr DWORD WS_EX_STATICEDGE = 0x00020000;
inline constexpr DWORD WS_EX_LAYERED = 0x00080000;
inline constexpr DWORD WS_EX_OVERLAPPEDWINDOW = WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE;

// ShowWindow commands.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_RESTORE = 9;

// GetWindow relations.
inline constexpr UINT GW_HWNDFIRST = 0;
inline constexpr UINT GW_HWNDLAST = 1;
inline constexpr UINT GW_HWNDNEXT = 2;
inline constexpr UINT GW_HWNDPREV = 3;
inline constexpr UINT GW_OWNER = 4;
inline constexpr UINT GW_CHILD = 5;
inline constexpr UINT GW_ENABLEDPOPUP = 6;

// WM_COMMAND notification of a button.
inline constexpr UINT BN_CLICKED = 0;

// Common WM_NOTIFY codes.
inline constexpr UINT NM_FIRST = 0;
inline constexpr UINT NM_CLICK = NM_FIRST - 2;
inline constexpr UINT NM_DBLCLK = NM_FIRST - 3;
inline constexpr UINT NM_RETURN = NM_FIRST - 4;
inline constexpr UINT NM_RCLICK = NM_FIRST - 5;
inline constexpr UINT NM_RDBLCLK = NM_FIRST - 6;
inline constexpr UINT NM_SETFOCUS = NM_FIRST - 7;
inline constexpr UINT NM_KILLFOCUS = NM_FIRST - 8;
inline constexpr UINT NM_CUSTOMDRAW = NM_FIRST - 12;
inline constexpr UINT NM_HOVER = NM_FIRST - 13;

// The header every WM_NOTIFY record starts with; lParam points at it and the
// record lives on the sender's stack for the duration of the send.
struct NMHDR {
  HWND hwndFrom = nullptr;
  UINT_PTR idFrom = 0;
  UINT code = 0;
};

// lParam of WM_CREATE.
struct CREATESTRUCT {
  LPVOID lpCreateParams = nullptr;
  HWND hwndParent = nullptr;
  int cy = 0;
  int cx = 0;
  int y = 0;
  int x = 0;
  DWORD style = 0;
  LPCWSTR lpszName = nullptr;
  LPCWSTR lpszClass = nullptr;
  DWORD dwExStyle = 0;
};

// ---------------------------------------------------------------------------
// Message functions on handles (any thread). On the window's own thread
// SendMessage calls its WindowProc directly, re-entrantly; from another thread
// it waits until the window's thread has handled the message. A handle that
// is not (or no longer) a window gives 0 / FALSE.

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
BOOL IsWindow(HWND hwnd);

class CDC;  // painting comes with the drawing module
class CWnd;

namespace host_sdk::detail {
// Destroys the windows of a loop that is going away (message_loop.cpp).
void DestroyWindowsOf(MessageLoop* loop);
}  // namespace host_sdk::detail

// ---------------------------------------------------------------------------

class CWnd {
 public:
  CWnd();
  // Destroys the window if it still exists. Overrides are gone by then, so a
  // derived class that handles WM_DESTROY destroys its window in its own destructor.
  virtual ~CWnd();
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  // The window's handle; null before Create and after DestroyWindow.
  HWND m_hWnd = nullptr;
  HWND GetSafeHwnd() const { return m_hWnd; }
  // The object of a live window, else null.
  static CWnd* FromHandle(HWND hwnd);

  // --- life
  // Child windows (WS_CHILD) need a parent; a top-level window with a parent
  // is owned by it. Sends WM_CREATE (returning -1 refuses the window), then
  // WM_SIZE and WM_MOVE. Throws std::logic_error on a thread without a message loop.
  virtual BOOL Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                      UINT id, LPVOID createParam = nullptr);
  virtual BOOL CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect,
                        CWnd* parent, UINT id, LPVOID createParam = nullptr);
  // WM_DESTROY to the window, then its children and owned windows are
  // destroyed, its timers killed, its handle retired, WM_NCDESTROY and PostNcDestroy.
  virtual BOOL DestroyWindow();

  // --- messages
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // Stores text and redraw state, closes on WM_CLOSE; 0 for the rest.
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // Sees posted messages for this window and its children before they are
  // dispatched; TRUE swallows the message.
  virtual BOOL PreTranslateMessage(MSG* msg);
  // Called by WindowProc for WM_COMMAND and WM_NOTIFY; TRUE when handled.
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
  virtual void OnPaint(CDC& dc);
  // Last call after the handle is retired; an object that owns itself may delete itself here.
  virtual void PostNcDestroy();

  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

  // --- timers: (window, id); WM_TIMER carries the id in wParam.
  // Returns id, or 0 without a window. Setting a running id restarts it.
  UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs, std::nullptr_t timerProc = nullptr);
  BOOL KillTimer(UINT_PTR id);

  // --- tree
  int GetDlgCtrlID() const;
  int SetDlgCtrlID(int id);  // returns the previous id
  CWnd* GetParent() const;
  CWnd* GetOwner() const;
  // The first direct child with the id, else null.
  CWnd* GetDlgItem(int id) const;
  // GW_CHILD, GW_HWNDNEXT/PREV/FIRST/LAST among siblings, GW_OWNER, and
  // GW_ENABLEDPOPUP: the first enabled, visible window owned by this one
  // (null when there is none).
  CWnd* GetWindow(UINT relation) const;
  // Direct children, bottom to top.
  std::vector<CWnd*> GetChildren() const;

  // --- text and style
  BOOL SetWindowTextW(LPCWSTR text);
  BOOL SetWindowText(LPCWSTR text) { return SetWindowTextW(text); }
  void GetWindowTextW(CString& text) const;
  void GetWindowText(CString& text) const { GetWindowTextW(text); }
  // Copies at most maxCount - 1 characters and a terminator; returns the count copied.
  int GetWindowTextW(LPWSTR buffer, int maxCount) const;
  int GetWindowText(LPWSTR buffer, int maxCount) const { return GetWindowTextW(buffer, maxCount); }
  int GetWindowTextLength() const;
  DWORD GetStyle() const;
  DWORD GetExStyle() const;
  // TRUE when the window exists.
  BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
  BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);

  // --- state
  // Returns nonzero when the window was visible before.
  BOOL ShowWindow(int command);
  // The window and all its parents are visible.
  BOOL IsWindowVisible() const;
  // Returns nonzero when the window was disabled before.
  BOOL EnableWindow(BOOL enable = TRUE);
  BOOL IsWindowEnabled() const;
  // Returns the window that had the focus on this thread, or null.
  CWnd* SetFocus();
  static CWnd* GetFocus();
  void SetRedraw(BOOL redraw = TRUE);
  BOOL IsRedrawEnabled() const;

  // --- geometry: a child's rectangle is in its parent's client coordinates,
  // a top-level window's in screen coordinates; the client area is the whole window.
  void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
  void MoveWindow(const RECT* rect, BOOL repaint = TRUE);
  void MoveWindow(const RECT& rect, BOOL repaint = TRUE) { MoveWindow(&rect, repaint); }
  void GetClientRect(RECT* rect) const;
  void GetWindowRect(RECT* rect) const;  // screen coordinates
  void ClientToScreen(POINT* point) const;
  void ClientToScreen(RECT* rect) const;
  void ScreenToClient(POINT* point) const;
  void ScreenToClient(RECT* rect) const;

  // --- painting state: what needs repainting, in client coordinates.
  void Invalidate(BOOL erase = TRUE);
  void InvalidateRect(const RECT* rect, BOOL erase = TRUE);
  void InvalidateRect(const RECT& rect, BOOL erase = TRUE) { InvalidateRect(&rect, erase); }
  void ValidateRect(const RECT* rect = nullptr);
  // TRUE when part of the window awaits repainting.
  BOOL GetUpdateRect(RECT* rect, BOOL erase = FALSE) const;

  bool IsOnOwnerThread() const;

 private:
  friend LRESULT DispatchMessage(const MSG* msg);
  friend void host_sdk::detail::DestroyWindowsOf(host_sdk::MessageLoop* loop);
  template <class F>
  auto OnOwner(F f) const -> decltype(f());
  CPoint ScreenOffset() const;
  void DetachFromTree();

  // Read from any thread (IsWindowEnabled from a worker); changed on the window's thread.
  std::atomic<DWORD> style_{0};
  std::atomic<DWORD> exStyle_{0};
  int id_ = 0;
  CString text_;
  CRect rect_;
  CRect dirty_;
  bool redraw_ = true;
  bool destroying_ = false;
  CWnd* parent_ = nullptr;  // child windows
  CWnd* owner_ = nullptr;   // top-level windows created with a parent
  std::vector<CWnd*> children_;
  std::vector<CWnd*> owned_;
  host_sdk::MessageLoop* loop_ = nullptr;
};

// ---------------------------------------------------------------------------
// The host's window helper: registers the plug-in's top windows and runs the
// message pump while the GUI thread waits for something.

class CWndHelper {
 public:
  void RegisterWnd(CWnd* wnd, DWORD flags);
  void UnregisterWnd(CWnd* wnd);
  // The flags a live window was registered with, 0 when it is not registered.
  DWORD GetRegisteredFlags(const CWnd* wnd) const;
  // One pass of message processing on the calling thread (see
  // MessageLoop::PumpPending); traceLabel names the waiting code. Returns
  // after the pending messages are handled; nothing on a thread without a loop.
  void PumpMessage(LPCWSTR traceLabel = nullptr);

 private:
  mutable std::mutex mutex_;
  std::map<HWND, DWORD> registered_;
};

CWndHelper* GetWndHelper();
