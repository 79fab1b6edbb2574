/*
 * Runs the community room's window: Create builds the result list, the offline page, both
 * community pages and the loading page, and ResizeRoom lays them all out in one centred 584 x 334
 * box. UpdateLoginView shows either the offline page alone or the loading page, then polls the
 * upper page on a 200 ms timer until it loads, fails or runs out of ticks. Category work goes
 * through the CPlaventaQuery worker, which answers by messages. The category list comes first and
 * fills the choosers and the position-to-id table. Then comes one category query, whose result
 * fills the list only if it is still m_nCurrentCategory. m_pStatus, borrowed from the lower page,
 * is shown when a fetch starts and hidden when its answer arrives or there is nothing to query.
 */
#include "online/community/pv_room.h"

#include <algorithm>

#include "host_sdk/core/files.h"
#include "host_sdk/gdi/gdi.h"
#include "host_sdk/net/community_login.h"
#include "host_sdk/net/network_state.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/dialog_wrappers.h"
#include "host_sdk/ui/listview.h"
#include "host_sdk/web/page_view_wnd.h"
#include "library_frame/loading_page.h"
#include "online/community/plaventa_query.h"
#include "online/community/pv_pages.h"

namespace {

constexpr int kUpperPageHeight = 188;
constexpr int kListWidth = 650;
constexpr int kListBottom = 290;
constexpr int kNameColumnWidth = 535;
constexpr UINT IDS_COMMUNITY_COL_NAME = 834;
constexpr wchar_t kOfflinePage[] = L"system/pages/community/offline.html";

void Show(CWnd* wnd, int command) {
  if (wnd) wnd->ShowWindow(command);
}

}  // namespace

CPVRoom::CPVRoom(CWnd* parent, CTessellor* layout, const RECT* rect, UINT id, int mode)
    : CVirtualRoom(parent, layout, rect, id),
      m_nMode(mode),
      m_nContentType(mode == 1 ? kTitles : kPiPObjects) {
  m_nViewMode = 0;
  m_pImageMgr = nullptr;
  EnableHoverTip(TRUE);
}

CPVRoom::~CPVRoom() {
  // The worker reports to this window; it must be gone before the window.
  m_pQuery.reset();
  // Our DestroyWindow stops the loading timer, clears the items and frees the offline and loading
  // pages before the two page objects are released.
  DestroyWindow();
  m_pPageUp.reset();
  m_pPageDown.reset();
}

BOOL CPVRoom::Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                     UINT id, UINT secondId, CTessellor* layout, int reserved) {
  if (!CreateRoomWindow(parent, layout, &rect, 0)) return FALSE;
  // Every child created below uses m_pLayout, so a missing layout falls back to the host's layout
  // manager.
  m_pLayout = layout ? layout : GetLayoutManager();
  if (windowName) SetWindowTextW(windowName);
  if (!CreateList(className, windowName, style, rect, parent, id, secondId, m_pLayout, reserved, TRUE))
    return FALSE;

  m_pList->EnableFadeIn(FALSE);
  BoolReg multiple(HKEY_CURRENT_USER, QNV_REG_PATH(), L"EnableEffectMultSelect");
  // Unless the per-user EnableEffectMultSelect value reads as 1, the list allows only one selected
  // item.
  if (static_cast<BOOL>(multiple) != 1) m_pList->ModifyStyle(0, LVS_SINGLESEL);
  m_pList->ModifyStyle(0, LVS_EDITLABELS);
  m_pList->SetDrawItemCallback(&CVirtualRoom::ItemBitmapCallback, this);
  m_pList->InsertColumn(0, LoadResString(IDS_COMMUNITY_COL_NAME), LVCFMT_LEFT, kNameColumnWidth);

  m_pOfflinePage = std::make_unique<CPVHtmlCtrl>();
  // Created with an empty rectangle; ResizeRoom gives it its place.
  m_pOfflinePage->CreateFromRect(CRect(), this, 0);
  const CString offline = WAGetModulePath() + kOfflinePage;
  // Without the file under the module path the offline page stays blank.
  if (PathFileExists(offline)) m_pOfflinePage->Navigate(offline);

  ShowFolderButton(SW_HIDE, 0);
  if (CTessellor* skin = GetLayout()) skin->ShowSubview(L"ROOM_FOLDERMGR_SUBVIEW", FALSE);

  // Both pages start hidden; ShowPages reveals them only once the embedded page has loaded.
  m_pPageUp = std::make_unique<CPVPageUp>(this, m_pLayout, rect, m_nContentType);
  m_pPageUp->ShowWindow(SW_HIDE);
  m_pPageDown = std::make_unique<CPVPageDown>(this, m_pLayout, rect);
  m_pPageDown->SetContentType(m_nContentType);
  m_pPageDown->ShowWindow(SW_HIDE);
  m_pStatus = m_pPageDown->GetStatusCtrl();

  m_pLoadingPage = std::make_unique<CLibraryLoadingPage>(this, m_pLayout, rect);
  m_pLoadingPage->Animate(FALSE);

  CRect own(rect);
  // Lays out every child now with the creation rectangle, since nothing has been sized yet.
  ResizeRoom(&own);
  m_pList->ModifyStyle(0, LVS_NOSCROLL);
  SetLargeIcons(FALSE);
  return TRUE;
}

void CPVRoom::SetContentType(int type) {
  m_nContentType = type;
  if (m_pPageUp) m_pPageUp->SetContentType(type);
  if (m_pPageDown) m_pPageDown->SetContentType(type);
}

CRect CPVRoom::CenterOfflinePage(int width, int height) {
  // For a 800 x 400 room the box is (108, 33, 692, 367); a room narrower or lower than the box
  // gets 0 on that side and the box runs past its edge.
  const int left = width > kCenterWidth ? (width - kCenterWidth) / 2 : 0;
  const int top = height > kCenterHeight ? (height - kCenterHeight) / 2 : 0;
  return CRect(left, top, left + kCenterWidth, top + kCenterHeight);
}

void CPVRoom::ResizeRoom(RECT* rect) {
  if (!rect) return;
  const CRect r(*rect);
  // The room stays where the panel puts it (beside the room buttons); only
  // what is inside it is laid out in its own coordinates.
  CRect placed(r);
  // The base gets a copy so that r keeps the size the box is centred in.
  CVirtualRoom::ResizeRoom(&placed);
  const CRect box = CenterOfflinePage(r.Width(), r.Height());
  Show(m_pScrollBar, SW_HIDE);
  if (m_pOfflinePage) m_pOfflinePage->MoveWindow(box, TRUE);
  if (m_pLoadingPage) m_pLoadingPage->MoveWindowPos(box, TRUE);
  // The upper page takes the top 188 px of the box and the lower page the remaining 146 px.
  if (m_pPageUp)
    m_pPageUp->MoveWindowTo(CRect(box.left, box.top, box.right, box.top + kUpperPageHeight), TRUE);
  if (m_pPageDown)
    m_pPageDown->MoveWindowTo(CRect(box.left, box.top + kUpperPageHeight, box.right, box.bottom), TRUE);
  if (!m_pList) return;
  // The list lies over the lower page, from 188 to 290 px below the box top, 650 px wide from the
  // box's left edge.
  m_pList->MoveWindow(CRect(box.left, box.top + kUpperPageHeight, box.left + kListWidth, box.top + kListBottom),
                      TRUE);
  // The column width is set while the list is in report view, and the earlier view type is put
  // back afterwards; redraw stays off so the switch is not seen.
  m_pList->SetRedraw(FALSE);
  const DWORD style = m_pList->GetStyle();
  m_pList->ModifyStyle(LVS_TYPEMASK, LVS_REPORT);
  m_pList->SetColumnWidth(0, box.Width());
  m_pList->ModifyStyle(LVS_TYPEMASK, style & LVS_TYPEMASK);
  m_pList->SetRedraw(TRUE);
}

void CPVRoom::ShowPages(BOOL loading) {
  if (!m_pPageUp || !m_pPageDown || !m_pLoadingPage || !m_pList) return;
  Show(m_pPageUp.get(), loading ? SW_HIDE : SW_SHOW);
  Show(m_pPageDown.get(), loading ? SW_HIDE : SW_SHOW);
  m_pLoadingPage->Animate(loading);
  Show(m_pLoadingPage.get(), loading ? SW_SHOW : SW_HIDE);
  // The list is only ever hidden here; OnQueryDone shows it once a result arrives while signed in.
  if (loading || !m_bSignedIn) Show(m_pList.get(), SW_HIDE);
}

void CPVRoom::UpdateLoginView(BOOL signedIn) {
  if (!m_pPageUp || !m_pPageDown || !m_pList || !m_pLoadingPage || !m_pOfflinePage) return;
  if (!IsNetworkAlive()) {
    ShowOffline();
    return;
  }
  m_bOffline = FALSE;
  Show(m_pOfflinePage.get(), SW_HIDE);
  m_bSignedIn = signedIn;
  ShowPages(TRUE);
  // Restarting the timer with the count at 0 gives each login change a fresh 25 x 200 ms, about 5
  // s, for the embedded page.
  KillTimer(kLoadingTimerId);
  m_nPollCount = 0;
  SetTimer(kLoadingTimerId, kLoadingTickMs);
  // The upper page gets the current token for the embedded page's address; both pages switch their
  // controls to the new state.
  m_pPageUp->SetLoginState(signedIn, PVLoginData::GetToken());
  m_pPageDown->SetLoginState(signedIn);
}

void CPVRoom::ShowOffline() {
  m_bOffline = TRUE;
  Show(m_pPageUp.get(), SW_HIDE);
  Show(m_pPageDown.get(), SW_HIDE);
  Show(m_pList.get(), SW_HIDE);
  if (m_pLoadingPage) m_pLoadingPage->Animate(FALSE);
  Show(m_pLoadingPage.get(), SW_HIDE);
  Show(m_pOfflinePage.get(), SW_SHOW);
}

void CPVRoom::OnLoadingTimer() {
  // The timer fires once per tick and is set again only while waiting, so at most one tick is
  // pending.
  KillTimer(kLoadingTimerId);
  if (!m_pPageUp) return;
  // A page that failed or never came is as good as no network: the offline
  // page replaces it, and the panel hears of it (and leads back).
  const bool failed = m_pPageUp->IsNavigateError() != FALSE;
  // A page that never loads re-arms on ticks 1 to 24 and gives up on the 25th, after about 5 s; an
  // error gives up at once, even before a load is checked.
  if (failed || ++m_nPollCount >= kLoadingTicks) {
    m_nPollCount = 0;
    ShowOffline();
    NotifyParent(WM_PV_PAGE_TIMEOUT, reinterpret_cast<LPARAM>(static_cast<CWnd*>(this)));
    return;
  }
  if (m_pPageUp->IsPageLoaded()) {
    ShowPages(FALSE);
    return;
  }
  SetTimer(kLoadingTimerId, kLoadingTickMs);
}

// 0 for a 16:9 project, 1 otherwise; the worker takes it with the content type.
int CPVRoom::AspectCode() const { return GetDefaultSetting()->IsProject16x9() ? 0 : 1; }

void CPVRoom::InitCategories() {
  const BOOL signedIn = PVLoginData::IsLoggedIn();
  UpdateLoginView(signedIn);
  ClearItems();
  NotifyParent(WM_ROOM_ALWAYS_NOTIFY, 0);
  // The first call creates the worker; later calls retarget the same worker to the current content
  // type.
  if (m_pQuery)
    m_pQuery->SetQueryType(m_nContentType, AspectCode());
  else
    m_pQuery = std::make_unique<CPlaventaQuery>(this, m_nContentType, AspectCode());
  // Signed out, nothing is fetched; the lower page offers sign-in instead.
  if (signedIn) QuerySelectedCategory();
}

void CPVRoom::RefreshOnlineState() {
  const BOOL signedIn = PVLoginData::IsLoggedIn();
  // Unlike InitCategories this neither clears the items nor creates a worker, and it queries
  // before the view is switched.
  if (signedIn && m_pQuery) QuerySelectedCategory();
  UpdateLoginView(signedIn);
}

void CPVRoom::QuerySelectedCategory() {
  if (!m_pPageUp || !m_pQuery) return;
  // The list comes from the worker; the query follows once it is there.
  if (!m_bCategoriesFilled) {
    Show(m_pStatus, SW_SHOW);
    m_pQuery->StartCategories();
    return;
  }
  // A chooser with no selection gives -1, and QueryCategory then only hides the status.
  QueryCategory(CategoryIdAt(m_pPageUp->GetSelectedCategory()));
}

LRESULT CPVRoom::OnCategoriesDone() {
  // If the worker cannot hand over its fetched list, the choosers keep what they had and only the
  // status is hidden.
  if (!m_pQuery || !m_pQuery->AdoptFetchedCategories()) {
    Show(m_pStatus, SW_HIDE);
    return 0;
  }
  FillCategories();
  // The query goes on only when the list had ids and the user is still signed in; otherwise the
  // fetch ends here.
  if (m_bCategoriesFilled && m_pPageUp && PVLoginData::IsLoggedIn())
    QueryCategory(CategoryIdAt(m_pPageUp->GetSelectedCategory()));
  else
    Show(m_pStatus, SW_HIDE);
  return 0;
}

int CPVRoom::CategoryIdAt(int position) const {
  if (position < 0 || position >= static_cast<int>(m_categoryIds.size())) return -1;
  return m_categoryIds[static_cast<std::size_t>(position)];
}

void CPVRoom::FillCategories() {
  if (!m_pPageUp || !m_pQuery) return;
  // The service's ids may have gaps: a chooser position stands for the id
  // at that place in ascending order.
  m_categoryIds = m_pQuery->GetCategoryIds();
  std::vector<CString> names;
  CString name;
  // A failed name lookup adds an empty name, so chooser positions stay aligned with m_categoryIds.
  for (int id : m_categoryIds) names.push_back(m_pQuery->LookupCategory(id, name) ? name : CString());
  m_pPageUp->SetCategories(names);
  // An empty id list keeps the flag off, so the next QuerySelectedCategory fetches the categories
  // again.
  m_bCategoriesFilled = m_categoryIds.empty() ? FALSE : TRUE;
}

void CPVRoom::QueryCategory(int category) {
  if (!m_pQuery) return;
  if (category < 0) {
    Show(m_pStatus, SW_HIDE);
    return;
  }
  Show(m_pStatus, SW_SHOW);
  Show(m_pList.get(), SW_HIDE);
  // Recorded so that OnQueryDone can drop the answer of any earlier query still in flight.
  m_nCurrentCategory = category;
  m_pQuery->StartQuery(category);
}

LRESULT CPVRoom::OnQueryCategory(LPARAM index) {
  // A new choice on the upper page empties the list before its query starts.
  ClearItems();
  NotifyParent(WM_ROOM_ALWAYS_NOTIFY, 0);
  if (!m_pQuery) m_pQuery = std::make_unique<CPlaventaQuery>(this, m_nContentType, 1);
  QueryCategory(CategoryIdAt(static_cast<int>(index)));
  return 0;
}

LRESULT CPVRoom::OnQueryDone(WPARAM category) {
  // wParam is the category the answer belongs to; answers to an older choice are dropped.
  if (static_cast<int>(category) != m_nCurrentCategory) return 0;
  m_bQueryDone = TRUE;
  m_nListFilled = FillListFromQuery();
  Show(m_pStatus, SW_HIDE);
  // Signed out by now, the result is kept but the list stays hidden.
  if (PVLoginData::IsLoggedIn() == TRUE) Show(m_pList.get(), SW_SHOW);
  return 0;
}

LRESULT CPVRoom::ShowLoginDialog() {
  CPlaventaLoginPage dialog(m_pLayout, this);
  // Modal: returns only when the login dialog closes.
  dialog.DoModal();
  return 0;
}

BOOL CPVRoom::DestroyWindow() {
  KillTimer(kLoadingTimerId);
  ClearItems();
  m_pOfflinePage.reset();
  m_pLoadingPage.reset();
  return CVirtualRoom::DestroyWindow();
}

LRESULT CPVRoom::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PV_QUERY_DONE:
      return OnQueryDone(wParam);
    case WM_PV_CATEGORIES_DONE:
      return OnCategoriesDone();
    case WM_PV_QUERY_CATEGORY:
      return OnQueryCategory(lParam);
    case WM_PV_SHOW_LOGIN:
      return ShowLoginDialog();
    case WM_TIMER:
      // Other timers go on to the base window procedure.
      if (wParam == kLoadingTimerId) {
        OnLoadingTimer();
        return 0;
      }
      break;
    case WM_DESTROY:
      // The children are freed here as well when the window is destroyed without our
      // DestroyWindow.
      m_pOfflinePage.reset();
      m_pLoadingPage.reset();
      break;
    default:
      break;
  }
  return CVirtualRoom::WindowProc(message, wParam, lParam);
}
