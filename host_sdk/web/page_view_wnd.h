#pragma once
// Windows that hold a page view: CPageViewWnd places its view over its own
// rectangle and follows its visibility; CGHtmlCtrl is the host's browser
// window, which reports every address it visits to its parent.

#include <memory>
#include <vector>

#include "host_sdk/core/window.h"
#include "host_sdk/web/page_view.h"

// Sent by CGHtmlCtrl to its parent for every address its main frame goes to;
// wParam points at the address (a null-terminated wide string) during the send.
inline constexpr UINT WM_LOGIN_BROWSER_NAVIGATE = 12034;

class CPageViewWnd : public CWnd, public host_sdk::IPageViewSink {
 public:
  CPageViewWnd();
  ~CPageViewWnd() override;

  // Creates the window as a child of parent and makes its view.
  BOOL CreateView(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  host_sdk::IPageView* GetView() const { return view_.get(); }
  void Navigate(const CString& pathOrAddress);
  // Calls a page function; FALSE without a window or when the page lacks it.
  BOOL CallScript(const CString& function, const std::vector<CString>& arguments = {});
  // Puts the view over the window's screen rectangle, shown while the window
  // and all its parents are visible and no modal dialog holds its top-level
  // window disabled.
  void SyncPlacement();
  // Places every page view of the process as its window stands now. A view
  // lies over the host's drawing and hears nothing when a parent of its
  // window is hidden, moved or disabled, so the host calls this after each
  // pass that may have changed windows (a view must not outlive its room
  // on the screen, nor cover a dialog).
  static void PlaceAll();

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  bool OnBeforeNavigate(const CString& address) override;
  void OnPageCommand(const CString& command, const CString& pageAddress) override;
  void OnNewWindow(const CString& address) override;
  void OnStatusText(const CString& text) override;
  void OnLoadFinished(bool ok) override;

 private:
  std::unique_ptr<host_sdk::IPageView> view_;
};

class CGHtmlCtrl : public CPageViewWnd {
 public:
  // A child window of parent over rect, shown; flags are the host's and unused.
  BOOL CreateFromRect(const RECT& rect, CWnd* parent, UINT flags = 0);
  // Lets the navigation go on after telling the parent (12034).
  bool OnBeforeNavigate(const CString& address) override;
  // New windows open in the desktop's browser (http and https only).
  void OnNewWindow(const CString& address) override;
};
