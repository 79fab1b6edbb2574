#include "host_sdk/web/page_view_wnd.h"

#include <algorithm>
#include <vector>

#include "host_sdk/core/opener.h"

namespace {

// The live page windows; made and destroyed on the GUI thread.
std::vector<CPageViewWnd*>& LiveViews() {
  static std::vector<CPageViewWnd*> views;
  return views;
}

// Whether a view over the window shows, given whether the window itself is shown.
bool Shows(const CWnd& wnd, bool selfShown) {
  if (!selfShown) return false;
  const CWnd* top = &wnd;
  for (const CWnd* parent = wnd.GetParent(); parent; parent = parent->GetParent()) {
    if (!(parent->GetStyle() & WS_VISIBLE)) return false;
    top = parent;
  }
  // A modal dialog disables its owner's top-level window while it runs; the
  // view lies over everything the host draws, the dialog included.
  return top->IsWindowEnabled() != FALSE;
}

}  // namespace

CPageViewWnd::CPageViewWnd() { LiveViews().push_back(this); }

CPageViewWnd::~CPageViewWnd() {
  std::erase(LiveViews(), this);
  if (view_) view_->SetSink(nullptr);
  CWnd::DestroyWindow();
}

void CPageViewWnd::PlaceAll() {
  // A copy: placing a view may run Qt events that destroy another.
  const std::vector<CPageViewWnd*> views = LiveViews();
  for (CPageViewWnd* view : views)
    if (std::find(LiveViews().begin(), LiveViews().end(), view) != LiveViews().end()) view->SyncPlacement();
}

BOOL CPageViewWnd::CreateView(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  if (!view_) {
    view_ = host_sdk::CreatePageView(this);
    view_->SetSink(this);
  }
  const BOOL made = Create(nullptr, nullptr, style | WS_CHILD, rect, parent, id);
  SyncPlacement();
  return made;
}

void CPageViewWnd::Navigate(const CString& pathOrAddress) {
  if (view_) view_->Navigate(pathOrAddress);
}

BOOL CPageViewWnd::CallScript(const CString& function, const std::vector<CString>& arguments) {
  if (!m_hWnd || !view_) return FALSE;
  return view_->CallScript(function, arguments) ? TRUE : FALSE;
}

void CPageViewWnd::SyncPlacement() {
  if (!view_ || !m_hWnd) return;
  CRect rect;
  GetWindowRect(&rect);
  view_->Place(rect, Shows(*this, (GetStyle() & WS_VISIBLE) != 0));
}

LRESULT CPageViewWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
    case WM_MOVE: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      SyncPlacement();
      return result;
    }
    case WM_SHOWWINDOW:
      // The style changes after this message; place the view by the new state.
      if (view_) {
        CRect rect;
        GetWindowRect(&rect);
        view_->Place(rect, Shows(*this, wParam != 0));
      }
      break;
    case WM_DESTROY:
      if (view_) view_->Place(CRect(), false);
      break;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

bool CPageViewWnd::OnBeforeNavigate(const CString&) { return false; }
void CPageViewWnd::OnPageCommand(const CString&, const CString&) {}
void CPageViewWnd::OnNewWindow(const CString&) {}
void CPageViewWnd::OnStatusText(const CString&) {}
void CPageViewWnd::OnLoadFinished(bool) {}

BOOL CGHtmlCtrl::CreateFromRect(const RECT& rect, CWnd* parent, UINT) {
  return CreateView(WS_CHILD | WS_VISIBLE, rect, parent, 0);
}

bool CGHtmlCtrl::OnBeforeNavigate(const CString& address) {
  const CString copy = address;
  if (CWnd* parent = GetParent()) {
    parent->SendMessage(WM_LOGIN_BROWSER_NAVIGATE, reinterpret_cast<WPARAM>(copy.GetString()), 0);
  }
  return false;
}

void CGHtmlCtrl::OnNewWindow(const CString& address) {
  if (IsDefaultBrowserExists(1)) OpenAddress(address);
}
