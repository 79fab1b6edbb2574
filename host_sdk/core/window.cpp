/*
 * Gives every window object a handle from a process-wide table that maps the handle to the object
 * and the message loop of the thread that created it. Each message, query and state change
 * resolves its handle through that table under one mutex. It then either calls the window directly
 * on its own thread or queues a call to that loop and waits for it. Windows form parent/child and
 * owner/owned trees, and destruction walks those trees by handle. Handles are retired before the
 * last notification goes out, so late sends and posts find nothing.
 */
#include "host_sdk/core/window.h"

#include <stdexcept>
#include <thread>
#include <type_traits>
#include <unordered_map>

using host_sdk::MessageLoop;

namespace {

// Links the window object to the loop of its creating thread; cross-thread calls are queued to
// that loop.
struct Entry {
  CWnd* wnd;
  MessageLoop* loop;
};

// Handles are never reused, so a stale handle can only miss.
std::mutex g_tableMutex;
// Guarded by g_tableMutex. An entry exists from handle assignment in CreateEx until DestroyWindow
// retires it.
std::unordered_map<HWND, Entry> g_table;
// Advanced under the table lock by 4 per window, so the first window gets 0x10000 and the second
// 0x10004.
std::uintptr_t g_nextHandle = 0x10000;

// Focus is kept per thread, so windows of different loops keep separate focus; DestroyWindow
// clears it when the focused window goes.
thread_local HWND t_focus = nullptr;

// Assigning and inserting under one lock keeps handles distinct when several threads create
// windows at once.
HWND AddToTable(CWnd* wnd, MessageLoop* loop) {
  std::lock_guard lock(g_tableMutex);
  HWND hwnd = reinterpret_cast<HWND>(g_nextHandle);
  g_nextHandle += 4;
  g_table.emplace(hwnd, Entry{wnd, loop});
  return hwnd;
}

// After this, FromHandle gives null and IsWindow gives FALSE for the handle, including inside
// calls already queued for it.
void RemoveFromTable(HWND hwnd) {
  std::lock_guard lock(g_tableMutex);
  g_table.erase(hwnd);
}

// Runs fn on the thread of the window; 0 when the window is gone by then.
LRESULT CallOnWindowThread(HWND hwnd, std::function<LRESULT()> fn) {
  // Stays null on the owner thread, so fn then runs at the end outside the lock; std::mutex is not
  // recursive, and fn may look up the table again.
  std::shared_ptr<MessageLoop::SentCall> call;
  {
    std::lock_guard lock(g_tableMutex);
    auto it = g_table.find(hwnd);
    if (it == g_table.end()) return 0;
    if (!it->second.loop->IsOwnerThread()) {
      // Queued under the table lock: the loop cannot go away in between.
      call = it->second.loop->QueueCall(
          [hwnd, fn = std::move(fn)]() -> LRESULT { return IsWindow(hwnd) ? fn() : 0; });
    }
  }
  if (!call) return fn();
  return MessageLoop::WaitForCall(call);
}

// Collects handles first, so a loop over them still works when destroying one window removes
// others from the vectors.
std::vector<HWND> Handles(const std::vector<CWnd*>& windows) {
  std::vector<HWND> handles;
  handles.reserve(windows.size());
  for (CWnd* w : windows) handles.push_back(w->m_hWnd);
  return handles;
}

}  // namespace

// ---------------------------------------------------------------------------

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Only the pointer is taken under the lock. WindowProc runs after it is released so that
  // handlers can send further messages.
  CWnd* direct = nullptr;
  {
    std::lock_guard lock(g_tableMutex);
    auto it = g_table.find(hwnd);
    if (it == g_table.end()) return 0;
    if (it->second.loop->IsOwnerThread()) direct = it->second.wnd;
  }
  if (direct) return direct->WindowProc(message, wParam, lParam);
  // On the owner thread the handle is resolved again, because the window may be destroyed before
  // the queued call runs.
  return CallOnWindowThread(hwnd, [hwnd, message, wParam, lParam]() -> LRESULT {
    CWnd* wnd = CWnd::FromHandle(hwnd);
    return wnd ? wnd->WindowProc(message, wParam, lParam) : 0;
  });
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // An unknown handle gives FALSE and queues nothing. A message queued for a window that is later
  // destroyed is dropped by DispatchMessage, because FromHandle fails.
  std::lock_guard lock(g_tableMutex);
  auto it = g_table.find(hwnd);
  if (it == g_table.end()) return FALSE;
  MSG msg;
  msg.hwnd = hwnd;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  it->second.loop->Post(msg);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) {
  std::lock_guard lock(g_tableMutex);
  return g_table.count(hwnd) ? TRUE : FALSE;
}

// Runs only on the target's own thread. It offers the message to the target first and then to each
// parent, for example [button, dialog]; any TRUE swallows it with result 0.
LRESULT DispatchMessage(const MSG* msg) {
  if (!msg) return 0;
  CWnd* target = CWnd::FromHandle(msg->hwnd);
  if (!target || !target->IsOnOwnerThread()) return 0;
  MSG copy = *msg;
  // Handles, not pointers: a PreTranslateMessage may destroy windows on the way.
  std::vector<HWND> chain;
  for (CWnd* w = target; w; w = w->parent_) chain.push_back(w->m_hWnd);
  for (HWND h : chain) {
    CWnd* w = CWnd::FromHandle(h);
    if (w && w->PreTranslateMessage(&copy)) return 0;
  }
  // The target is looked up again from the copy, so a PreTranslateMessage may retarget copy.hwnd
  // or destroy the original target.
  target = CWnd::FromHandle(copy.hwnd);
  return target ? target->WindowProc(copy.message, copy.wParam, copy.lParam) : 0;
}

namespace host_sdk::detail {

// Destroying top-level windows first lets DestroyWindow take down their children and owned windows
// through the tree. Handles are gathered under the lock and destroyed after it, because
// DestroyWindow locks the table again.
void DestroyWindowsOf(MessageLoop* loop) {
  std::vector<HWND> tops;
  {
    std::lock_guard lock(g_tableMutex);
    for (const auto& [hwnd, entry] : g_table)
      if (entry.loop == loop && !entry.wnd->parent_ && !entry.wnd->owner_) tops.push_back(hwnd);
  }
  for (HWND h : tops)
    if (CWnd* w = CWnd::FromHandle(h)) w->DestroyWindow();
  // Whatever an odd tree left behind.
  std::vector<HWND> rest;
  {
    std::lock_guard lock(g_tableMutex);
    for (const auto& [hwnd, entry] : g_table)
      if (entry.loop == loop) rest.push_back(hwnd);
  }
  for (HWND h : rest)
    if (CWnd* w = CWnd::FromHandle(h)) w->DestroyWindow();
}

}  // namespace host_sdk::detail

// ---------------------------------------------------------------------------

template <class F>
auto CWnd::OnOwner(F f) const -> decltype(f()) {
  using R = decltype(f());
  // Covers windows without a loop too, because IsOnOwnerThread is true then. Otherwise f and
  // result are captured by reference while the caller waits on the queued call; if the window is
  // gone, result stays value-initialized (0, null or empty).
  if (IsOnOwnerThread()) return f();
  if constexpr (std::is_void_v<R>) {
    CallOnWindowThread(m_hWnd, [&f]() -> LRESULT {
      f();
      return 0;
    });
  } else {
    R result{};
    CallOnWindowThread(m_hWnd, [&f, &result]() -> LRESULT {
      result = f();
      return 0;
    });
    return result;
  }
}

CWnd::CWnd() = default;

CWnd::~CWnd() {
  // By this point the call reaches only CWnd's own DestroyWindow and WindowProc.
  if (m_hWnd) DestroyWindow();
}

CWnd* CWnd::FromHandle(HWND hwnd) {
  std::lock_guard lock(g_tableMutex);
  auto it = g_table.find(hwnd);
  return it == g_table.end() ? nullptr : it->second.wnd;
}

bool CWnd::IsOnOwnerThread() const {
  // A window that does not exist has no thread; operations on it do nothing.
  return !loop_ || loop_->IsOwnerThread();
}

BOOL CWnd::Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                  LPVOID createParam) {
  return CreateEx(0, className, windowName, style, rect, parent, id, createParam);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id, LPVOID createParam) {
  // A second Create on a live window fails. The parent must be live and on the calling thread's
  // loop, and WS_CHILD requires a parent.
  if (m_hWnd) return FALSE;
  MessageLoop* loop = MessageLoop::Current();
  if (!loop) throw std::logic_error("windows are created on a thread with a message loop");
  if (parent && (!parent->m_hWnd || parent->loop_ != loop)) return FALSE;
  if ((style & WS_CHILD) && !parent) return FALSE;

  style_ = style;
  exStyle_ = exStyle;
  id_ = static_cast<int>(id);
  text_ = windowName ? windowName : L"";
  rect_ = CRect(rect);
  dirty_.SetRectEmpty();
  redraw_ = true;
  loop_ = loop;
  // A WS_CHILD window joins the parent's children_; any other window with a parent joins its
  // owned_ list.
  if (style & WS_CHILD) {
    parent_ = parent;
    parent->children_.push_back(this);
  } else if (parent) {
    owner_ = parent;
    parent->owned_.push_back(this);
  }
  // State and tree links are set before the handle exists, so the WM_CREATE handler sees a
  // complete window.
  const HWND self = AddToTable(this, loop);
  m_hWnd = self;

  CREATESTRUCT cs;
  cs.lpCreateParams = createParam;
  cs.hwndParent = parent ? parent->m_hWnd : nullptr;
  cs.x = rect_.left;
  cs.y = rect_.top;
  cs.cx = rect_.Width();
  cs.cy = rect_.Height();
  cs.style = style;
  cs.lpszName = text_.GetString();
  cs.lpszClass = className;
  cs.dwExStyle = exStyle;
  // A handler returning -1 refuses the window, which is destroyed at once and the call fails.
  if (SendMessage(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow();
    return FALSE;
  }
  // Checked by the local handle, because a WM_CREATE, WM_SIZE or WM_MOVE handler may destroy the
  // window, and PostNcDestroy may delete the object.
  if (!IsWindow(self)) return FALSE;
  SendMessage(WM_SIZE, SIZE_RESTORED,
              MAKELPARAM(static_cast<WORD>(rect_.Width()), static_cast<WORD>(rect_.Height())));
  SendMessage(WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(rect_.left), static_cast<WORD>(rect_.top)));
  if (!IsWindow(self)) return FALSE;
  Invalidate();
  return TRUE;
}

BOOL CWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  // From another thread, the destruction runs on the owner thread. The result is FALSE if the
  // window is gone by the time the call runs there.
  if (!IsOnOwnerThread()) return OnOwner([this] { return DestroyWindow(); });
  // Stops re-entry, for example a WM_DESTROY handler or a child destroying this window again.
  if (destroying_) return FALSE;
  destroying_ = true;
  const HWND self = m_hWnd;

  // Sent while the handle is still in the table, so the handler can still query and message the
  // window.
  WindowProc(WM_DESTROY, 0, 0);
  // By handle: a WM_DESTROY handler may delete other windows.
  for (HWND h : Handles(children_))
    if (CWnd* w = FromHandle(h)) w->DestroyWindow();
  for (HWND h : Handles(owned_))
    if (CWnd* w = FromHandle(h)) w->DestroyWindow();

  // Timers, focus and the table entry go before WM_NCDESTROY, so that handler already sees
  // IsWindow FALSE for the handle.
  loop_->KillTimers(self);
  if (t_focus == self) t_focus = nullptr;
  RemoveFromTable(self);
  DetachFromTree();
  m_hWnd = nullptr;
  WindowProc(WM_NCDESTROY, 0, 0);
  // After this, IsOnOwnerThread is true, so calls on the dead object run inline and find m_hWnd
  // null.
  loop_ = nullptr;
  destroying_ = false;
  // Nothing touches members after this call.
  PostNcDestroy();  // may delete this
  return TRUE;
}

// Unlinks both directions, so neither a former parent or owner nor a leftover child or owned
// window keeps a pointer to this object.
void CWnd::DetachFromTree() {
  if (parent_) std::erase(parent_->children_, this);
  if (owner_) std::erase(owner_->owned_, this);
  parent_ = nullptr;
  owner_ = nullptr;
  for (CWnd* c : children_) c->parent_ = nullptr;
  for (CWnd* o : owned_) o->owner_ = nullptr;
  children_.clear();
  owned_.clear();
}

// A handled WM_COMMAND returns 0 and a handled WM_NOTIFY returns the value OnNotify stored;
// everything else goes to DefWindowProc.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    if (OnCommand(wParam, lParam)) return 0;
  } else if (message == WM_NOTIFY) {
    LRESULT result = 0;
    if (OnNotify(wParam, lParam, &result)) return result;
  }
  return DefWindowProc(message, wParam, lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETTEXT:
      // A null lParam clears the text.
      text_ = lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"";
      Invalidate();
      return TRUE;
    case WM_GETTEXTLENGTH:
      return text_.GetLength();
    case WM_GETTEXT: {
      auto* buffer = reinterpret_cast<LPWSTR>(lParam);
      const int max = static_cast<int>(wParam);
      if (!buffer || max <= 0) return 0;
      // With text "Hello" and wParam 4, n is 3: it copies "Hel" plus a terminator and returns 3.
      const int n = std::min(text_.GetLength(), max - 1);
      std::copy_n(text_.GetString(), n, buffer);
      buffer[n] = 0;
      return n;
    }
    case WM_SETREDRAW:
      redraw_ = wParam != 0;
      return 0;
    case WM_CLOSE:
      DestroyWindow();
      return 0;
    default:
      return 0;
  }
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CWnd::OnCommand(WPARAM, LPARAM) { return FALSE; }

BOOL CWnd::OnNotify(WPARAM, LPARAM, LRESULT*) { return FALSE; }

void CWnd::OnPaint(CDC&) {}

void CWnd::PostNcDestroy() {}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::PostMessage(m_hWnd, message, wParam, lParam);
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs, std::nullptr_t) {
  return OnOwner([&]() -> UINT_PTR {
    if (!m_hWnd) return 0;
    // Checked on the owner thread, so a window destroyed while the call waited gives 0.
    loop_->SetTimer(m_hWnd, id, elapseMs);
    return id;
  });
}

BOOL CWnd::KillTimer(UINT_PTR id) {
  return OnOwner([&]() -> BOOL { return m_hWnd && loop_->KillTimer(m_hWnd, id) ? TRUE : FALSE; });
}

int CWnd::GetDlgCtrlID() const {
  return OnOwner([this] { return id_; });
}

int CWnd::SetDlgCtrlID(int id) {
  return OnOwner([&] { return std::exchange(id_, id); });
}

CWnd* CWnd::GetParent() const {
  return OnOwner([this] { return parent_; });
}

CWnd* CWnd::GetOwner() const {
  return OnOwner([this] { return owner_; });
}

CWnd* CWnd::GetDlgItem(int id) const {
  return OnOwner([&]() -> CWnd* {
    for (CWnd* c : children_)
      if (c->id_ == id) return c;
    return nullptr;
  });
}

CWnd* CWnd::GetWindow(UINT relation) const {
  return OnOwner([&]() -> CWnd* {
    if (!m_hWnd) return nullptr;
    switch (relation) {
      case GW_CHILD:
        return children_.empty() ? nullptr : children_.front();
      case GW_OWNER:
        return owner_;
      case GW_ENABLEDPOPUP:
        for (CWnd* o : owned_) {
          const DWORD s = o->style_;
          if ((s & WS_VISIBLE) && !(s & WS_DISABLED)) return o;
        }
        return nullptr;
      case GW_HWNDFIRST:
      case GW_HWNDLAST:
      case GW_HWNDNEXT:
      case GW_HWNDPREV: {
        if (!parent_) return nullptr;
        const auto& siblings = parent_->children_;
        auto it = std::find(siblings.begin(), siblings.end(), this);
        // this is always found in siblings, because CreateEx adds a child to parent_->children_
        // and DetachFromTree removes it when parent_ is cleared. The front is the bottom sibling.
        if (relation == GW_HWNDFIRST) return siblings.front();
        if (relation == GW_HWNDLAST) return siblings.back();
        if (relation == GW_HWNDNEXT) return it + 1 == siblings.end() ? nullptr : *(it + 1);
        return it == siblings.begin() ? nullptr : *(it - 1);
      }
      default:
        return nullptr;
    }
  });
}

std::vector<CWnd*> CWnd::GetChildren() const {
  return OnOwner([this] { return children_; });
}

BOOL CWnd::SetWindowTextW(LPCWSTR text) {
  if (!m_hWnd) return FALSE;
  // Goes through SendMessage so that an override of WindowProc sees WM_SETTEXT. DefWindowProc
  // answers TRUE, and a window gone meanwhile gives 0.
  return SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

void CWnd::GetWindowTextW(CString& text) const {
  text = OnOwner([this] { return text_; });
}

int CWnd::GetWindowTextW(LPWSTR buffer, int maxCount) const {
  if (!buffer || maxCount <= 0) return 0;
  // The text is copied on the owner thread and truncated here the same way as WM_GETTEXT.
  CString text;
  GetWindowTextW(text);
  const int n = std::min(text.GetLength(), maxCount - 1);
  std::copy_n(text.GetString(), n, buffer);
  buffer[n] = 0;
  return n;
}

int CWnd::GetWindowTextLength() const {
  return OnOwner([this] { return text_.GetLength(); });
}

// Reads the atomic directly from any thread, without OnOwner.
DWORD CWnd::GetStyle() const { return style_; }

DWORD CWnd::GetExStyle() const { return exStyle_; }

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT) {
  return OnOwner([&]() -> BOOL {
    if (!m_hWnd) return FALSE;
    // For example, a style of WS_VISIBLE|WS_DISABLED with remove WS_DISABLED and add 0 leaves
    // WS_VISIBLE. No message is sent and nothing is invalidated.
    style_ = (style_ & ~remove) | add;
    return TRUE;
  });
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT) {
  return OnOwner([&]() -> BOOL {
    if (!m_hWnd) return FALSE;
    exStyle_ = (exStyle_ & ~remove) | add;
    return TRUE;
  });
}

BOOL CWnd::ShowWindow(int command) {
  return OnOwner([&]() -> BOOL {
    if (!m_hWnd) return FALSE;
    const bool was = (style_ & WS_VISIBLE) != 0;
    // Every command except SW_HIDE shows the window.
    const bool show = command != SW_HIDE;
    if (show != was) {
      const HWND self = m_hWnd;
      // Sent before the flag changes. If the handler destroys the window, the function returns the
      // earlier visibility without touching members.
      SendMessage(WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
      if (!IsWindow(self)) return was ? TRUE : FALSE;
      if (show)
        style_ |= WS_VISIBLE;
      else
        style_ &= ~WS_VISIBLE;
      Invalidate();
      // rect_ is in the parent's client coordinates, so this marks the area the window covers in
      // the parent.
      if (parent_) {
        const CRect r = rect_;
        parent_->InvalidateRect(&r);
      }
    }
    return was ? TRUE : FALSE;
  });
}

BOOL CWnd::IsWindowVisible() const {
  return OnOwner([this]() -> BOOL {
    if (!m_hWnd) return FALSE;
    for (const CWnd* w = this; w; w = w->parent_)
      if (!(w->style_ & WS_VISIBLE)) return FALSE;
    return TRUE;
  });
}

BOOL CWnd::EnableWindow(BOOL enable) {
  return OnOwner([&]() -> BOOL {
    if (!m_hWnd) return FALSE;
    const bool wasDisabled = (style_ & WS_DISABLED) != 0;
    // True only when the state changes, for example disabled with enable TRUE. The flag changes
    // before WM_ENABLE is sent, unlike ShowWindow.
    if (wasDisabled == (enable != FALSE)) {
      if (enable)
        style_ &= ~WS_DISABLED;
      else
        style_ |= WS_DISABLED;
      SendMessage(WM_ENABLE, enable ? TRUE : FALSE, 0);
      Invalidate();
    }
    return wasDisabled ? TRUE : FALSE;
  });
}

BOOL CWnd::IsWindowEnabled() const { return m_hWnd && !(style_ & WS_DISABLED) ? TRUE : FALSE; }

CWnd* CWnd::SetFocus() {
  return OnOwner([this]() -> CWnd* {
    if (!m_hWnd) return nullptr;
    const HWND self = m_hWnd;
    const HWND old = t_focus;
    if (old == self) return this;
    CWnd* oldWnd = FromHandle(old);
    // Set before WM_KILLFOCUS, so the old window's handler already gets this window from GetFocus.
    // A stale old handle gives null in WM_SETFOCUS's wParam.
    t_focus = self;
    if (oldWnd) oldWnd->SendMessage(WM_KILLFOCUS, reinterpret_cast<WPARAM>(self), 0);
    ::SendMessage(self, WM_SETFOCUS, reinterpret_cast<WPARAM>(oldWnd ? old : nullptr), 0);
    return oldWnd;
  });
}

CWnd* CWnd::GetFocus() { return FromHandle(t_focus); }

void CWnd::SetRedraw(BOOL redraw) { SendMessage(WM_SETREDRAW, redraw ? TRUE : FALSE, 0); }

BOOL CWnd::IsRedrawEnabled() const {
  return OnOwner([this]() -> BOOL { return redraw_ ? TRUE : FALSE; });
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
  OnOwner([&] {
    if (!m_hWnd) return;
    const CRect old = rect_;
    rect_ = CRect(x, y, x + width, y + height);
    const bool moved = old.TopLeft() != rect_.TopLeft();
    const bool sized = old.Size() != rect_.Size();
    // Repainting marks both the old and the new area in the parent.
    if (repaint) {
      Invalidate();
      if (parent_) {
        parent_->InvalidateRect(&old);
        const CRect now = rect_;
        parent_->InvalidateRect(&now);
      }
    }
    const HWND self = m_hWnd;
    // Moving (10,10,100,50) to (10,10,120,50) sends only WM_SIZE. IsWindow covers a WM_MOVE
    // handler that destroyed the window.
    if (moved) SendMessage(WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
    if (sized && IsWindow(self))
      SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(width), static_cast<WORD>(height)));
  });
}

void CWnd::MoveWindow(const RECT* rect, BOOL repaint) {
  if (!rect) return;
  MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
}

void CWnd::GetClientRect(RECT* rect) const {
  if (!rect) return;
  *rect = OnOwner([this] { return CRect(0, 0, rect_.Width(), rect_.Height()); });
}

CPoint CWnd::ScreenOffset() const {
  CPoint offset;
  // A top-level window at (100,50) with a child at (10,20) gives the child an offset of (110,70).
  for (const CWnd* w = this; w; w = w->parent_) offset.Offset(w->rect_.left, w->rect_.top);
  return offset;
}

void CWnd::GetWindowRect(RECT* rect) const {
  if (!rect) return;
  *rect = OnOwner([this] {
    CRect r = rect_;
    // Only a parent's offset is added, because a top-level rect_ is already in screen coordinates.
    if (parent_) r.OffsetRect(parent_->ScreenOffset());
    return r;
  });
}

void CWnd::ClientToScreen(POINT* point) const {
  if (!point) return;
  const CPoint offset = OnOwner([this] { return ScreenOffset(); });
  // Using the offsets above, client point (5,5) of that child becomes (115,75).
  point->x += offset.x;
  point->y += offset.y;
}

void CWnd::ClientToScreen(RECT* rect) const {
  if (!rect) return;
  const CPoint offset = OnOwner([this] { return ScreenOffset(); });
  CRect r(*rect);
  r.OffsetRect(offset);
  *rect = r;
}

void CWnd::ScreenToClient(POINT* point) const {
  if (!point) return;
  const CPoint offset = OnOwner([this] { return ScreenOffset(); });
  point->x -= offset.x;
  point->y -= offset.y;
}

void CWnd::ScreenToClient(RECT* rect) const {
  if (!rect) return;
  const CPoint offset = OnOwner([this] { return ScreenOffset(); });
  CRect r(*rect);
  r.OffsetRect(-offset.x, -offset.y);
  *rect = r;
}

void CWnd::Invalidate(BOOL erase) { InvalidateRect(nullptr, erase); }

void CWnd::InvalidateRect(const RECT* rect, BOOL) {
  OnOwner([&] {
    if (!m_hWnd) return;
    const CRect client(0, 0, rect_.Width(), rect_.Height());
    CRect add;
    // The request is clipped to the client area, and no overlap changes nothing. The dirty area
    // grows to the bounding box: (0,0,10,10) plus (20,20,30,30) gives (0,0,30,30).
    if (!add.IntersectRect(rect ? CRect(*rect) : client, client)) return;
    if (dirty_.IsRectEmpty())
      dirty_ = add;
    else
      dirty_.UnionRect(CRect(dirty_), add);
  });
}

void CWnd::ValidateRect(const RECT* rect) {
  OnOwner([&] {
    if (!rect) {
      dirty_.SetRectEmpty();
      return;
    }
    // Only a rectangle that covers all of the dirty part clears it.
    CRect both;
    // For dirty (0,0,30,30), validating (0,0,10,10) leaves it unchanged; only a null rect or a
    // full cover empties it.
    both.IntersectRect(CRect(*rect), dirty_);
    if (both == dirty_) dirty_.SetRectEmpty();
  });
}

BOOL CWnd::GetUpdateRect(RECT* rect, BOOL) const {
  const CRect dirty = OnOwner([this] { return dirty_; });
  if (rect) *rect = dirty;
  return dirty.IsRectEmpty() ? FALSE : TRUE;
}

// ---------------------------------------------------------------------------

void CWndHelper::RegisterWnd(CWnd* wnd, DWORD flags) {
  // Keyed by handle, so a window without a handle cannot be registered. Registering again replaces
  // the flags.
  if (!wnd || !wnd->m_hWnd) return;
  std::lock_guard lock(mutex_);
  registered_[wnd->m_hWnd] = flags;
}

void CWndHelper::UnregisterWnd(CWnd* wnd) {
  if (!wnd) return;
  std::lock_guard lock(mutex_);
  registered_.erase(wnd->m_hWnd);
}

DWORD CWndHelper::GetRegisteredFlags(const CWnd* wnd) const {
  // IsWindow takes the table lock and releases it before mutex_ is taken, so the two locks are
  // never held together. Entries for retired handles read as 0.
  if (!wnd || !IsWindow(wnd->m_hWnd)) return 0;
  std::lock_guard lock(mutex_);
  auto it = registered_.find(wnd->m_hWnd);
  return it == registered_.end() ? 0 : it->second;
}

void CWndHelper::PumpMessage(LPCWSTR) {
  MessageLoop* loop = MessageLoop::Current();
  // Callers poll a worker with one pass after another; let the worker run.
  if (!loop || !loop->PumpPending()) std::this_thread::yield();
}

CWndHelper* GetWndHelper() {
  // A function-local static, created on the first call with thread-safe initialization, so every
  // caller shares one helper.
  static CWndHelper helper;
  return &helper;
}
