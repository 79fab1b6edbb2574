/*
 * Turns what the dialog's page views report into window messages to their parent dialog. The
 * command table maps address prefixes to messages. OnBeforeNavigate2 matches prefixes without
 * regard to case and sends each match on. Navigations and script calls count as commands only from
 * a page inside the view's page folder. Other web addresses go to the default browser. The free
 * functions set up a new view, call page scripts, read a message's text and tell the user about
 * missing settings or a lost network.
 */
#include "online/photo_services/flickr_html_ctrl.h"

#include "host_sdk/core/opener.h"
#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/core/trace.h"
#include "host_sdk/net/network_state.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "online/photo_services/service_keys.h"

using Payload = PageCommand::Payload;

// The payload kind decides how a command is sent. Text passes a pointer to the CString as WPARAM,
// and only "Sign:" also passes the sending view as LPARAM. SuccessFlag sends the message itself
// for "SUCCESS" and the next message number otherwise, so each failure message must follow its
// success message.
const std::array<PageCommand, 21> kPageCommands = {{
    {L"Sign:", WM_HTMLCMD_SIGN, Payload::Text, true},
    {L"Oauth1:", WM_HTMLCMD_OAUTH1, Payload::Text, false},
    {L"Oauth3:", WM_HTMLCMD_OAUTH3, Payload::Text, false},
    {L"add:", WM_HTMLCMD_ADD, Payload::Text, false},
    {L"Frob:", WM_HTMLCMD_FROB, Payload::Text, false},
    {L"Token:", WM_HTMLCMD_TOKEN, Payload::Text, false},
    {L"Login:", WM_HTMLCMD_LOGIN_SUCCESS, Payload::SuccessFlag, false},
    {L"LogOut:", WM_HTMLCMD_LOGOUT_SUCCESS, Payload::SuccessFlag, false},
    {L"download:", WM_HTMLCMD_DOWNLOAD, Payload::None, false},
    {L"UpdateTotalPageInfo:", WM_HTMLCMD_UPDATE_TOTAL_PAGE_INFO, Payload::Text, false},
    {L"UpdateCurPageInfo:", WM_HTMLCMD_UPDATE_CUR_PAGE_INFO, Payload::Text, false},
    {L"GoSearch:", WM_HTMLCMD_GO_SEARCH, Payload::Text, false},
    {L"GetTitle:", WM_HTMLCMD_GET_TITLE, Payload::Text, false},
    {L"GetPhotoURL:", WM_HTMLCMD_GET_PHOTO_URL, Payload::Text, false},
    {L"GetPhotoUser:", WM_HTMLCMD_GET_PHOTO_USER, Payload::Text, false},
    {L"SearchTag:", WM_HTMLCMD_SEARCH_TAG, Payload::Text, false},
    {L"UpdateCurSelectCount:", WM_HTMLCMD_UPDATE_CUR_SELECT_COUNT, Payload::Text, false},
    {L"EnableUpLevelButton:", WM_HTMLCMD_ENABLE_UP_LEVEL_BUTTON, Payload::Text, false},
    {L"EnableSelectAllButton:", WM_HTMLCMD_ENABLE_SELECT_ALL_BUTTON, Payload::Text, false},
    {L"trace:", WM_HTMLCMD_TRACE, Payload::Text, false},
    {L"Unreachable:", WM_HTMLCMD_UNREACHABLE, Payload::Text, false},
}};

namespace {

bool StartsWithNoCase(const CString& text, const wchar_t* prefix) {
  // Left gives the whole text when it is shorter than the prefix, so the length check rejects it:
  // "Sign" never matches "Sign:".
  const CString head = text.Left(static_cast<int>(std::wcslen(prefix)));
  return head.GetLength() == static_cast<int>(std::wcslen(prefix)) && head.CompareNoCase(prefix) == 0;
}

bool IsWebAddress(const CString& address) {
  return StartsWithNoCase(address, L"http://") || StartsWithNoCase(address, L"https://");
}

}  // namespace

CFlickrHtmlCtrl::CFlickrHtmlCtrl(int passKeys) : m_bPassKeys(passKeys) {}

CFlickrHtmlCtrl::~CFlickrHtmlCtrl() { CWnd::DestroyWindow(); }

BOOL CFlickrHtmlCtrl::OnBeforeNavigate2(const CString& address) {
  if (address.IsEmpty()) return FALSE;
  // The loop does not stop at the first match; TRUE is returned when any prefix matched, even if
  // there was no parent to send it to.
  BOOL matched = FALSE;
  for (const PageCommand& command : kPageCommands) {
    if (!StartsWithNoCase(address, command.prefix)) continue;
    matched = TRUE;
    // The text lives only while the message is sent; handlers copy it.
    const CString payload = address.Mid(static_cast<int>(std::wcslen(command.prefix)));
    CWnd* parent = GetParent();
    if (!parent) continue;
    switch (command.payload) {
      case Payload::Text:
        parent->SendMessage(command.message, reinterpret_cast<WPARAM>(&payload),
                            command.senderAsLParam ? reinterpret_cast<LPARAM>(this) : 0);
        break;
      case Payload::None:
        parent->SendMessage(command.message, 0, 0);
        break;
      case Payload::SuccessFlag:
        // For example, "Login:success" sends WM_HTMLCMD_LOGIN_SUCCESS, while "Login:failed" or
        // "Login:" sends WM_HTMLCMD_LOGIN_SUCCESS + 1.
        parent->SendMessage(payload.CompareNoCase(L"SUCCESS") == 0 ? command.message : command.message + 1, 0, 0);
        break;
    }
  }
  return matched;
}

BOOL CFlickrHtmlCtrl::PreTranslateMessage(MSG* msg) {
  // With m_bPassKeys zero, these keyboard, cursor and menu messages return FALSE before the base
  // class can pre-translate them.
  if (!m_bPassKeys && msg) {
    switch (msg->message) {
      case WM_SETCURSOR:
      case WM_CONTEXTMENU:
      case WM_GETDLGCODE:
      case WM_KEYDOWN:
      case WM_KEYUP:
      case WM_CHAR:
      case WM_INITMENU:
      case WM_INITMENUPOPUP:
      case WM_ENTERMENULOOP:
        return FALSE;
      default:
        break;
    }
  }
  return CPageViewWnd::PreTranslateMessage(msg);
}

LRESULT CFlickrHtmlCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MOUSEACTIVATE) {
    // A right click neither activates the view nor reaches it; any other click activates the view.
    if (HIWORD(lParam) == WM_RBUTTONDOWN) return MA_NOACTIVATEANDEAT;
    return MA_ACTIVATE;
  }
  return CPageViewWnd::WindowProc(message, wParam, lParam);
}

void CFlickrHtmlCtrl::SetPageFolder(const CString& folder) {
  // IsOwnPage checks addresses against this stored folder, so it must be set before page commands
  // are accepted.
  pageFolder_ = folder;
  if (GetView()) GetView()->SetFileFolder(folder);
}

void CFlickrHtmlCtrl::LimitConnections(const std::vector<CString>& addresses) {
  if (GetView()) GetView()->LimitConnections(addresses);
}

bool CFlickrHtmlCtrl::IsOwnPage(const CString& address) const {
  return host_sdk::IsFileAddressInside(address, pageFolder_);
}

bool CFlickrHtmlCtrl::OnBeforeNavigate(const CString& address) {
  bool isCommand = false;
  // An address with any command prefix is always cancelled, whether or not it came from our own
  // page and was acted on.
  for (const PageCommand& command : kPageCommands) isCommand = isCommand || StartsWithNoCase(address, command.prefix);
  if (isCommand) {
    // A command as a navigation counts only from our own page.
    const CString current = GetView() ? GetView()->GetAddress() : CString();
    if (IsOwnPage(current)) OnBeforeNavigate2(address);
    return true;
  }
  // Only our own pages and about:blank may load in the view. A web address opens in the default
  // browser when there is one, and anything else is dropped.
  if (IsOwnPage(address) || address == L"about:blank") return false;
  if (IsWebAddress(address) && IsDefaultBrowserExists(1)) OpenAddress(address);
  return true;
}

void CFlickrHtmlCtrl::OnPageCommand(const CString& command, const CString& pageAddress) {
  // The page's address comes with the script call and is checked in the same way as a navigation.
  if (!IsOwnPage(pageAddress)) {
    ddumpf(L"page command refused: the page is not one of ours");
    return;
  }
  OnBeforeNavigate2(command);
}

void CFlickrHtmlCtrl::OnNewWindow(const CString& address) {
  if (IsDefaultBrowserExists(1)) OpenAddress(address);
}

void CFlickrHtmlCtrl::OnStatusText(const CString& text) {
  // The parent reads this copy through PayloadOf, and it lives until SendMessage returns.
  const CString copy = text;
  if (CWnd* parent = GetParent()) parent->SendMessage(WM_HTMLCMD_STATUS_TEXT, reinterpret_cast<WPARAM>(&copy), 0);
}

void CFlickrHtmlCtrl::OnLoadFinished(bool) {
  if (CWnd* parent = GetParent()) parent->SendMessage(WM_HTMLCMD_DOCUMENT_DONE, 0, reinterpret_cast<LPARAM>(this));
}

BOOL CreateHtmlViewInRect(CFlickrHtmlCtrl* view, const RECT& rect, CWnd* parent, BOOL borderless) {
  if (!view || !parent) return FALSE;
  // WS_CHILD without WS_VISIBLE, so the view starts hidden until the dialog shows it.
  const BOOL made = view->CreateView(WS_CHILD, rect, parent, kHtmlViewId);
  // Before any page loads: its files from its folder, and no connection
  // until the dialog names the service.
  if (host_sdk::IPageView* page = view->GetView()) {
    page->SetFileFolder(view->GetPageFolder());
    page->LimitConnections({});
  }
  if (made && borderless) {
    view->ModifyStyleEx(WS_EX_STATICEDGE | WS_EX_OVERLAPPEDWINDOW | WS_EX_DLGMODALFRAME, 0);
    view->ModifyStyle(WS_CAPTION, 0);
  }
  return made;
}

void CallPageScript(CPageViewWnd* view, const CString& function, const std::vector<CString>& arguments) {
  if (!view || !view->GetSafeHwnd()) return;
  view->CallScript(function, arguments);
}

int PromptNetworkRetry() {
  // Asks again after every retry while the network is still down; returns 1 on cancel and 0 once
  // the network is back.
  for (;;) {
    const int answer = DumpMessageBox(LoadResString(IDS_NETWORK_LOST_RETRY), MB_RETRYCANCEL);
    if (answer == IDCANCEL) return 1;
    if (IsNetworkAlive()) return 0;
  }
}

// wParam must be zero or point to a CString that outlives the call, as the senders above ensure.
CString PayloadOf(WPARAM wParam) {
  if (wParam == 0) return CString();
  return *reinterpret_cast<const CString*>(wParam);
}

bool ServiceSettingsPresent(UINT head, const std::vector<UINT>& missing) {
  if (missing.empty()) return true;
  DumpMessageBox(MissingSettingsNotice(head, missing), MB_OK);
  return false;
}

bool ServiceReachable() {
  if (IsNetworkAlive()) return true;
  DumpMessageBox(LoadResString(IDS_ONLINE_SERVICE_UNREACHABLE), MB_OK);
  return false;
}

void TellServiceUnreachable(bool& telling) {
  // While the box is open, a nested call returns at once, so the user sees only one notice at a
  // time.
  if (telling) return;
  telling = true;
  DumpMessageBox(LoadResString(IDS_ONLINE_SERVICE_UNREACHABLE), MB_OK);
  telling = false;
}
