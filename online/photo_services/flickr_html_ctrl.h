#pragma once
// The page view of the photo and sound download dialogs. The dialog calls
// the page's script functions by name; the page answers with commands
// ("add:123"), which the view turns into messages to its parent dialog. Only
// the dialog's own pages (files in its page folder) may send commands; any
// other navigation leaves the view for the desktop's browser.

#include <array>
#include <vector>

#include "host_sdk/web/page_view_wnd.h"

inline constexpr UINT WM_HTMLCMD_ADD = 2024;
inline constexpr UINT WM_HTMLCMD_DOWNLOAD = 2025;
inline constexpr UINT WM_HTMLCMD_FROB = 2026;
inline constexpr UINT WM_HTMLCMD_TOKEN = 2027;
inline constexpr UINT WM_HTMLCMD_UPDATE_TOTAL_PAGE_INFO = 2028;
inline constexpr UINT WM_HTMLCMD_UPDATE_CUR_PAGE_INFO = 2029;
inline constexpr UINT WM_HTMLCMD_GO_SEARCH = 2030;
inline constexpr UINT WM_HTMLCMD_GET_TITLE = 2031;
inline constexpr UINT WM_HTMLCMD_GET_PHOTO_URL = 2032;
inline constexpr UINT WM_HTMLCMD_SEARCH_TAG = 2033;
inline constexpr UINT WM_HTMLCMD_UPDATE_CUR_SELECT_COUNT = 2034;
inline constexpr UINT WM_HTMLCMD_ENABLE_UP_LEVEL_BUTTON = 2035;
inline constexpr UINT WM_HTMLCMD_LOGIN_SUCCESS = 2035;
inline constexpr UINT WM_HTMLCMD_GET_PHOTO_USER = 2036;
inline constexpr UINT WM_HTMLCMD_LOGIN_FAILED = 2036;
inline constexpr UINT WM_HTMLCMD_STATUS_TEXT = 2037;
inline constexpr UINT WM_HTMLCMD_ENABLE_SELECT_ALL_BUTTON = 2038;
inline constexpr UINT WM_HTMLCMD_LOGOUT_SUCCESS = 2039;
inline constexpr UINT WM_HTMLCMD_LOGOUT_FAILED = 2040;
inline constexpr UINT WM_HTMLCMD_DOCUMENT_DONE = 2041;
inline constexpr UINT WM_HTMLCMD_TRACE = 2042;
inline constexpr UINT WM_HTMLCMD_OAUTH1 = 2043;
inline constexpr UINT WM_HTMLCMD_OAUTH3 = 2044;
inline constexpr UINT WM_HTMLCMD_SIGN = 2045;
// The page's request got no answer it can use (refused, closed, an error status).
inline constexpr UINT WM_HTMLCMD_UNREACHABLE = 2046;

inline constexpr UINT kHtmlViewId = 0xE900;
inline constexpr LRESULT MA_ACTIVATE = 1;
inline constexpr LRESULT MA_NOACTIVATEANDEAT = 4;

// One page command: its prefix and the message it becomes.
struct PageCommand {
  enum class Payload { Text, None, SuccessFlag };
  const wchar_t* prefix;
  UINT message;
  Payload payload;
  bool senderAsLParam;
};

// The commands, in the order they are tested.
extern const std::array<PageCommand, 21> kPageCommands;

class CFlickrHtmlCtrl : public CPageViewWnd {
 public:
  explicit CFlickrHtmlCtrl(int passKeys);
  ~CFlickrHtmlCtrl() override;

  // The folder whose pages may send commands; its pages load local files
  // from it and below only.
  void SetPageFolder(const CString& folder);
  const CString& GetPageFolder() const { return pageFolder_; }
  // The service the pages may connect to; until named, none.
  void LimitConnections(const std::vector<CString>& addresses);

  // Turns a command address into its message to the parent; TRUE when a
  // prefix matched (the navigation is then cancelled).
  BOOL OnBeforeNavigate2(const CString& address);

  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  bool OnBeforeNavigate(const CString& address) override;
  void OnPageCommand(const CString& command, const CString& pageAddress) override;
  void OnNewWindow(const CString& address) override;
  void OnStatusText(const CString& text) override;
  void OnLoadFinished(bool ok) override;

  int m_bPassKeys;

 private:
  bool IsOwnPage(const CString& address) const;
  CString pageFolder_;
};

// Makes the view a hidden child of the dialog with id 0xE900 over rect; the
// borderless flag takes the view's frame styles away.
BOOL CreateHtmlViewInRect(CFlickrHtmlCtrl* view, const RECT& rect, CWnd* parent, BOOL borderless);

// Calls a page function when the view exists; the result is not looked at.
void CallPageScript(CPageViewWnd* view, const CString& function, const std::vector<CString>& arguments = {});

// Asks Retry/Cancel until the network is back (0) or the user gives up (1).
int PromptNetworkRetry();
// What a download dialog says before it asks a service: false, after telling
// the user, when settings are missing (head: the dialog's own text, see
// MissingSettingsNotice) or the network is down.
bool ServiceSettingsPresent(UINT head, const std::vector<UINT>& missing);
bool ServiceReachable();
// Tells the user a page's request found no service; once for a burst of
// failed requests (the flag is set while the message shows).
void TellServiceUnreachable(bool& telling);

// The text a payload message carries (wParam 0: empty).
CString PayloadOf(WPARAM wParam);
