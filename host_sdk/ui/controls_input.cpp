/*
 * Stands in for the system's input state for hosted windows. One process-wide InputState behind a
 * mutex holds keys, cursor position and shape, capture, mouse-leave requests, the order of top
 * windows, and posts waiting for a click to end. InputRouter records raw mouse and key events
 * there, picks a target (explicit capture, then the window a press began in, then a hit test from
 * the topmost window down) and sends the message with client coordinates. Posts queued by
 * PostAfterClick go out after a move or button event once no button is held. The lock is released
 * before any message is sent or posted.
 */
#include "host_sdk/ui/controls_input.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <set>

namespace {

struct InputState {
  std::mutex mutex;
  std::array<bool, 256> keys{};
  POINT cursor{};
  HWND capture = nullptr;
  HCURSOR shape = nullptr;
  std::set<HWND> leaveRequests;
  std::vector<HWND> tops;  // bottom to top
  struct Post {
    HWND target;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  std::vector<Post> afterClick;
};

// A function-local static, built on first use.
InputState& State() {
  static InputState state;
  return state;
}

// A cursor handle here is just the shape id as a pointer value; CursorShapeId turns it back and
// reads null as the arrow.
HCURSOR CursorOf(UINT id) { return reinterpret_cast<HCURSOR>(static_cast<std::uintptr_t>(id)); }

// Casting through short keeps negative coordinates: x = -5 packs as 0xFFFB, which GET_X_LPARAM
// reads back as -5.
LPARAM PackPoint(const POINT& p) {
  return MAKELPARAM(static_cast<WORD>(static_cast<short>(p.x)), static_cast<WORD>(static_cast<short>(p.y)));
}

// Callers hold the mutex.
bool AnyButtonHeld(const InputState& state) {
  return state.keys[VK_LBUTTON] || state.keys[VK_RBUTTON] || state.keys[VK_MBUTTON];
}

// The posts that waited for the click to end, once no button is held.
void PostWaitingAfterClick() {
  // The queue is taken whole under the lock and posted in order after the lock is released; while
  // any button is held nothing is posted.
  std::vector<InputState::Post> due;
  {
    std::lock_guard lock(State().mutex);
    if (AnyButtonHeld(State())) return;
    due.swap(State().afterClick);
  }
  for (const InputState::Post& post : due) ::PostMessage(post.target, post.message, post.wParam, post.lParam);
}

// Double-clicks count as presses, so they too start an implicit hold.
bool IsButtonDown(UINT message) {
  return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN ||
         message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK || message == WM_MBUTTONDBLCLK;
}

// Deepest visible child of wnd containing the point (in wnd's client coordinates).
CWnd* DeepestChild(CWnd* wnd, POINT client) {
  // Later children are searched first, so they win where children overlap. A visible child holding
  // the point is descended into; with none, the window itself is the answer. Enabled state is not
  // checked here.
  const std::vector<CWnd*> children = wnd->GetChildren();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    CWnd* child = *it;
    if (!(child->GetStyle() & WS_VISIBLE)) continue;
    CRect r;
    child->GetWindowRect(&r);
    wnd->ScreenToClient(&r);
    if (!r.PtInRect(client)) continue;
    return DeepestChild(child, POINT{client.x - r.left, client.y - r.top});
  }
  return wnd;
}

}  // namespace

short GetKeyState(int virtualKey) {
  // Only the held bit 0x8000 is reported, as a negative short; out-of-range keys read as up.
  if (virtualKey < 0 || virtualKey > 255) return 0;
  std::lock_guard lock(State().mutex);
  return State().keys[static_cast<std::size_t>(virtualKey)] ? static_cast<short>(0x8000) : 0;
}

short GetAsyncKeyState(int virtualKey) { return GetKeyState(virtualKey); }

BOOL GetCursorPos(POINT* point) {
  if (!point) return FALSE;
  std::lock_guard lock(State().mutex);
  *point = State().cursor;
  return TRUE;
}

HWND SetCapture(HWND hwnd) {
  // Returns the previous capture; ReleaseCapture clears it whoever holds it.
  std::lock_guard lock(State().mutex);
  return std::exchange(State().capture, hwnd);
}

BOOL ReleaseCapture() {
  std::lock_guard lock(State().mutex);
  State().capture = nullptr;
  return TRUE;
}

HWND GetCapture() {
  HWND h;
  {
    std::lock_guard lock(State().mutex);
    h = State().capture;
  }
  // A destroyed capturing window reads as no capture, though its handle stays stored.
  return IsWindow(h) ? h : nullptr;
}

HCURSOR LoadCursor(HINSTANCE, UINT id) {
  // Only these five ids keep their shape; any other id gives the hand, and the instance is
  // ignored.
  switch (id) {
    case IDC_ARROW:
    case IDC_IBEAM:
    case IDC_WAIT:
    case IDC_SIZEWE:
    case IDC_HAND:
      return CursorOf(id);
    default:
      return CursorOf(IDC_HAND);
  }
}

HCURSOR SetCursor(HCURSOR cursor) {
  std::lock_guard lock(State().mutex);
  return std::exchange(State().shape, cursor);
}

HCURSOR GetCursor() {
  std::lock_guard lock(State().mutex);
  return State().shape;
}

UINT CursorShapeId(HCURSOR cursor) {
  return cursor ? static_cast<UINT>(reinterpret_cast<std::uintptr_t>(cursor)) : IDC_ARROW;
}

BOOL TrackMouseEvent(TRACKMOUSEEVENT* request) {
  if (!request || !IsWindow(request->hwndTrack)) return FALSE;
  std::lock_guard lock(State().mutex);
  // Stored in a set, so repeated requests before the leave count once. UpdateHover erases the
  // entry when it sends WM_MOUSELEAVE, so each request yields one leave.
  if (request->dwFlags & TME_LEAVE) State().leaveRequests.insert(request->hwndTrack);
  return TRUE;
}

namespace host_sdk {

void TrackMouseLeave(const CWnd& wnd) {
  TRACKMOUSEEVENT track;
  track.dwFlags = TME_LEAVE;
  track.hwndTrack = wnd.m_hWnd;
  TrackMouseEvent(&track);
}

void RegisterTopWindow(CWnd* wnd) {
  if (!wnd || !wnd->m_hWnd) return;
  std::lock_guard lock(State().mutex);
  auto& tops = State().tops;
  // Dead handles are pruned on each registration. A new window goes on top, and a known one keeps
  // its place.
  std::erase_if(tops, [](HWND h) { return !IsWindow(h); });
  if (std::find(tops.begin(), tops.end(), wnd->m_hWnd) == tops.end()) tops.push_back(wnd->m_hWnd);
}

void BringWindowToTop(CWnd* wnd) {
  if (!wnd || !wnd->m_hWnd) return;
  std::lock_guard lock(State().mutex);
  auto& tops = State().tops;
  // Moves the window to the end, which is the top; an unregistered window is added there.
  std::erase(tops, wnd->m_hWnd);
  tops.push_back(wnd->m_hWnd);
}

std::vector<CWnd*> TopWindows() {
  std::vector<HWND> handles;
  {
    std::lock_guard lock(State().mutex);
    // Copied under the lock and mapped outside it; handles with no CWnd are left out.
    handles = State().tops;
  }
  std::vector<CWnd*> out;
  for (HWND h : handles)
    if (CWnd* w = CWnd::FromHandle(h)) out.push_back(w);
  return out;
}

CWnd* WindowFromScreenPoint(POINT screen) {
  const std::vector<CWnd*> tops = TopWindows();
  // Searches topmost first. The first visible window whose rectangle holds the point is searched
  // for its deepest child, with coordinates measured from its window rectangle's corner.
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
    CWnd* top = *it;
    if (!(top->GetStyle() & WS_VISIBLE)) continue;
    CRect r;
    top->GetWindowRect(&r);
    if (!r.PtInRect(screen)) continue;
    return DeepestChild(top, POINT{screen.x - r.left, screen.y - r.top});
  }
  return nullptr;
}

BOOL IsWindowReachable(const CWnd* wnd) {
  // The window and all its ancestors must be enabled; null gives FALSE.
  for (const CWnd* w = wnd; w; w = w->GetParent())
    if (!w->IsWindowEnabled()) return FALSE;
  return wnd ? TRUE : FALSE;
}

void SetKeyDown(int virtualKey, bool down) {
  if (virtualKey < 0 || virtualKey > 255) return;
  std::lock_guard lock(State().mutex);
  State().keys[static_cast<std::size_t>(virtualKey)] = down;
}

void SetCursorScreenPos(POINT screen) {
  std::lock_guard lock(State().mutex);
  State().cursor = screen;
}

// Clears everything except the top-window list.
void ResetInputState() {
  std::lock_guard lock(State().mutex);
  State().keys.fill(false);
  State().cursor = POINT{};
  State().capture = nullptr;
  State().shape = nullptr;
  State().leaveRequests.clear();
  State().afterClick.clear();
}

// While any button is held, the post waits in the queue that PostWaitingAfterClick empties;
// otherwise it goes at once.
void PostAfterClick(HWND target, UINT message, WPARAM wParam, LPARAM lParam) {
  {
    std::lock_guard lock(State().mutex);
    if (AnyButtonHeld(State())) {
      State().afterClick.push_back({target, message, wParam, lParam});
      return;
    }
  }
  ::PostMessage(target, message, wParam, lParam);
}

// ---------------------------------------------------------------------------

namespace {

// Each mouse message's flags overwrite the stored Shift, Ctrl and button state, so GetKeyState
// follows the last mouse event.
void KeysFromFlags(WPARAM keys) {
  SetKeyDown(static_cast<int>(VK_SHIFT), (keys & MK_SHIFT) != 0);
  SetKeyDown(static_cast<int>(VK_CONTROL), (keys & MK_CONTROL) != 0);
  SetKeyDown(static_cast<int>(VK_LBUTTON), (keys & MK_LBUTTON) != 0);
  SetKeyDown(static_cast<int>(VK_RBUTTON), (keys & MK_RBUTTON) != 0);
  SetKeyDown(static_cast<int>(VK_MBUTTON), (keys & MK_MBUTTON) != 0);
}

}  // namespace

CWnd* InputRouter::HoverWindow() const { return CWnd::FromHandle(hover_); }

CWnd* InputRouter::Target(POINT screen) const {
  // An explicit capture takes precedence, then the window the current press began in, then
  // whatever lies under the point.
  if (HWND c = GetCapture()) return CWnd::FromHandle(c);
  if (CWnd* held = CWnd::FromHandle(implicitCapture_)) return held;
  return WindowFromScreenPoint(screen);
}

void InputRouter::UpdateHover(CWnd* now) {
  const HWND next = now ? now->m_hWnd : nullptr;
  if (next == hover_) return;
  // WM_MOUSELEAVE goes only to the window just left, and only if it asked through TrackMouseEvent;
  // the request is then used up.
  const HWND left = std::exchange(hover_, next);
  bool asked = false;
  {
    std::lock_guard lock(State().mutex);
    asked = State().leaveRequests.erase(left) > 0;
  }
  if (asked) ::SendMessage(left, WM_MOUSELEAVE, 0, 0);
}

void InputRouter::Deliver(CWnd* target, UINT message, POINT screen, WPARAM keys) {
  // A disabled window, or one under a disabled ancestor, swallows the message; nothing goes to its
  // parent instead.
  if (!target || !IsWindowReachable(target)) return;
  POINT client = screen;
  target->ScreenToClient(&client);
  ::SendMessage(target->m_hWnd, message, keys, PackPoint(client));
}

void InputRouter::MouseMove(POINT screen, WPARAM keys) {
  KeysFromFlags(keys);
  SetCursorScreenPos(screen);
  if (!(keys & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON))) {
    // A button that came up elsewhere (in a menu the press opened) ends any hold.
    implicitCapture_ = nullptr;
    if (GetCapture()) ReleaseCapture();
  }
  UpdateHover(WindowFromScreenPoint(screen));
  // The shape resets before delivery, so a window that sets no cursor shows the arrow.
  SetCursor(nullptr);
  Deliver(Target(screen), WM_MOUSEMOVE, screen, keys);
  PostWaitingAfterClick();
}

void InputRouter::MouseButton(UINT message, POINT screen, WPARAM keys) {
  KeysFromFlags(keys);
  SetCursorScreenPos(screen);
  UpdateHover(WindowFromScreenPoint(screen));
  CWnd* target = Target(screen);
  // Only the first press sets the hold, so later presses of other buttons go to the same window.
  // The release is delivered there before the hold ends once no button remains down.
  if (IsButtonDown(message) && target && !implicitCapture_) implicitCapture_ = target->m_hWnd;
  Deliver(target, message, screen, keys);
  if (!(keys & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) && !IsButtonDown(message)) implicitCapture_ = nullptr;
  // The click is over once its last button came up in the window it began in.
  PostWaitingAfterClick();
}

void InputRouter::MouseWheel(POINT screen, int delta, WPARAM keys) {
  KeysFromFlags(keys);
  SetCursorScreenPos(screen);
  // The wheel neither updates hover nor flushes waiting posts.
  CWnd* target = Target(screen);
  if (!target || !IsWindowReachable(target)) return;
  // As on the host, the wheel's lParam holds screen coordinates.
  ::SendMessage(target->m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<WORD>(keys), static_cast<WORD>(delta)),
                PackPoint(screen));
}

void InputRouter::MouseLeft() { UpdateHover(nullptr); }

void InputRouter::Key(UINT message, UINT virtualKey) {
  // Key state changes before delivery, so the handler's GetKeyState already sees the key. The
  // message goes to the focus only if it is reachable, with a repeat count of 1.
  if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) SetKeyDown(static_cast<int>(virtualKey), true);
  if (message == WM_KEYUP || message == WM_SYSKEYUP) SetKeyDown(static_cast<int>(virtualKey), false);
  CWnd* focus = CWnd::GetFocus();
  if (!focus || !IsWindowReachable(focus)) return;
  ::SendMessage(focus->m_hWnd, message, virtualKey, 1);
}

void InputRouter::Char(wchar_t ch) {
  // Characters change no key state.
  CWnd* focus = CWnd::GetFocus();
  if (!focus || !IsWindowReachable(focus)) return;
  ::SendMessage(focus->m_hWnd, WM_CHAR, static_cast<WPARAM>(ch), 1);
}

}  // namespace host_sdk
