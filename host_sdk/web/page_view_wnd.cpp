#include "host_sdk/web/page_view_wnd.h"

#include "host_sdk/core/opener.h"

CPageViewWnd::~CPageViewWnd() {
  if (view_) view_->SetSink(nullptr);
  CWnd::DestroyWindow();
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
  view_->Place(rect, IsWindowVisible() != FALSE);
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
        const CWnd* parent = GetParent();
        view_->Place(rect, wParam != 0 && (!parent || parent->IsWindowVisible()));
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
