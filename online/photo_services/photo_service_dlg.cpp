/*
 * Shared base of the photo and album dialogs. The dialog moves through three steps (sign in,
 * terms, browsing) and keeps the step in m_nStep. Button clicks are routed through the ids_ table,
 * and page commands through OnPhotoPageCommand. The selection stays inside the source pages. A
 * download first collects each selected item through a "DownloadSelectedPhoto" call to its page.
 * It then resolves the address, title and owner of each queued record in turn, by calling a page
 * function and pumping messages until the matching reply flag is set. Finally the download queue
 * saves the records in a dated folder while the progress dialog follows along.
 */
#include "online/photo_services/photo_service_dlg.h"

#include <algorithm>
#include <ctime>
#include <utility>

#include "host_sdk/core/files.h"
#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/core/window.h"
#include "host_sdk/gdi/gdi_qt.h"
#include "host_sdk/net/network_state.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/controls_combo.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "online/photo_services/flickr_dlg.h"

using service_dlg::Num;

// ids_ keeps its own copy of the id table, so a derived dialog may pass a temporary; the paging
// ids also go to ServiceDlg.
PhotoServiceDlg::PhotoServiceDlg(CWnd* parent, UINT templateId, CTessellor* layout, LPCWSTR skinFile,
                                 const PhotoDlgIds& ids)
    : ServiceDlg(parent, templateId, layout, skinFile, ids.paging), ids_(ids) {}

LRESULT PhotoServiceDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Every message number from WM_HTMLCMD_ADD to WM_HTMLCMD_UNREACHABLE counts as a page command
  // and never reaches the base procedure; clicks handled by OnPhotoClick also stop here.
  if (message >= WM_HTMLCMD_ADD && message <= WM_HTMLCMD_UNREACHABLE) return OnPageCommand(message, wParam, lParam);
  if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED && OnPhotoClick(LOWORD(wParam))) return 0;
  return ServiceDlg::WindowProc(message, wParam, lParam);
}

bool PhotoServiceDlg::OnPhotoClick(UINT id) {
  // The two account radios are kept exclusive by hand: clicking either one checks it and clears
  // the other.
  if (id == ids_.withAccount || id == ids_.withoutAccount) {
    SetCheck(ids_.withAccount, id == ids_.withAccount ? 1 : 0);
    SetCheck(ids_.withoutAccount, id == ids_.withoutAccount ? 1 : 0);
    return true;
  }
  // The two up-level buttons share one handler, which picks the page from the id.
  if (id == ids_.upOwn || id == ids_.upSecond) {
    OnUpLevel(id);
    return true;
  }
  using Handler = void (PhotoServiceDlg::*)();
  // The table is built on each click from ids_, so a dialog only has to fill PhotoDlgIds to get
  // these handlers; the first matching id wins.
  const std::pair<UINT, Handler> clicks[] = {
      {ids_.next, &PhotoServiceDlg::OnNextButton},
      {ids_.back, &PhotoServiceDlg::OnBackButton},
      {ids_.close, &PhotoServiceDlg::OnCloseButton},
      {ids_.agree, &PhotoServiceDlg::OnAgreeCheck},
      {ids_.search, &PhotoServiceDlg::OnSearchButton},
      {ids_.paging.next, &PhotoServiceDlg::OnNextPage},
      {ids_.paging.prev, &PhotoServiceDlg::OnPrevPage},
      {ids_.selectAll, &PhotoServiceDlg::OnSelectAll},
      {ids_.home, &PhotoServiceDlg::OnHomeButton},
      {ids_.download, &PhotoServiceDlg::OnDownloadButton},
      {ids_.tabSearch, &PhotoServiceDlg::OnSearchTab},
  };
  for (const auto& [ctrl, handler] : clicks) {
    if (id != ctrl) continue;
    (this->*handler)();
    return true;
  }
  // False lets WindowProc pass the click on to ServiceDlg.
  return false;
}

// The six region radios sit 104 px apart on one row. Both up-level buttons share one rectangle,
// and which one shows depends on the visible source. The paging row runs prev, page edit, total,
// next, select-all and selected count along the bottom.
void PhotoServiceDlg::MakeBrowsingControls() {
  using service_dlg::Kind;
  const service_dlg::CtrlSpec row[] = {
      {11241, Kind::Radio, {20, 108, 120, 128}, 11241},
      {11242, Kind::Radio, {124, 108, 224, 128}, 11242},
      {11243, Kind::Radio, {228, 108, 328, 128}, 11243},
      {11244, Kind::Radio, {332, 108, 432, 128}, 11244},
      {11245, Kind::Radio, {436, 108, 536, 128}, 11245},
      {11246, Kind::Radio, {540, 108, 640, 128}, 11246},
      {ids_.upOwn, Kind::Button, {210, 56, 280, 80}, IDS_FLICKR_UP_LEVEL},
      {ids_.upSecond, Kind::Button, {210, 56, 280, 80}, IDS_FLICKR_UP_LEVEL},
      {ids_.paging.prev, Kind::Button, {20, 446, 60, 468}, IDS_FLICKR_PREV_PAGE},
      {ids_.paging.page, Kind::Edit, {64, 446, 104, 468}, 0},
      {ids_.paging.total, Kind::Static, {108, 446, 160, 468}, 0},
      {ids_.paging.next, Kind::Button, {164, 446, 204, 468}, IDS_FLICKR_NEXT_PAGE},
      {ids_.selectAll, Kind::Check, {214, 446, 330, 468}, IDS_FLICKR_SELECT_ALL},
      {ids_.selected, Kind::Static, {340, 446, 460, 468}, 0},
  };
  MakeControls(row);
}

// ---------------------------------------------------------------------------
// Steps

void PhotoServiceDlg::ShowLoginStep(BOOL show) {
  // The layout state changes only on show; hiding leaves it for the step being shown next.
  if (show) SetLayoutState(0);
  HideBrowsingExtras();
  ShowCtrls(ids_.signInCtrls, show);
  if (show) {
    ShowCtrl(ids_.back, FALSE);
    ShowCtrl(ids_.next, TRUE);
    EnableCtrl(ids_.next, TRUE);
  }
}

// The header strip is hidden while the terms are up, because the terms' own title takes its place.
void PhotoServiceDlg::ShowTermsStep(BOOL show) {
  if (show) SetLayoutState(1);
  if (m_pViewTerms) m_pViewTerms->ShowWindow(show ? SW_SHOW : SW_HIDE);
  ShowCtrls(ids_.termsCtrls, show);
  ShowCtrl(ids_.header, !show);
  HideBrowsingExtras();
  if (show) {
    ShowCtrl(ids_.back, TRUE);
    ShowCtrl(ids_.next, TRUE);
    // Next starts out enabled only if the agree box is already checked, for example when coming
    // back from step 3.
    EnableCtrl(ids_.next, GetCheck(ids_.agree) == BST_CHECKED);
  }
}

// Step 1 goes to 2 only when LeaveSignInStep agrees. Step 2 goes to 3 and starts the network
// watch. In step 3 the button does nothing, and m_nStep does not change.
void PhotoServiceDlg::OnNextButton() {
  if (m_nStep == 1) {
    if (!LeaveSignInStep()) return;
    ShowLoginStep(FALSE);
    ShowTermsStep(TRUE);
  } else if (m_nStep == 2) {
    ShowTermsStep(FALSE);
    StartBrowsing();
    ShowCtrl(ids_.status, TRUE);
    StartNetworkWatch();
  } else {
    return;
  }
  ++m_nStep;
}

// Going back from step 3 stops the network watch and resets m_nTimer to 0, so a tick that is still
// pending is seen as belonging to an ended watch.
void PhotoServiceDlg::OnBackButton() {
  if (m_nStep == 3) {
    LeaveBrowsing();
    if (m_nTimer) KillTimer(m_nTimer);
    m_nTimer = 0;
    ShowTermsStep(TRUE);
    ShowCtrl(ids_.status, FALSE);
  } else if (m_nStep == 2) {
    ShowTermsStep(FALSE);
    ShowLoginStep(TRUE);
    BackToSignIn();
  } else {
    return;
  }
  --m_nStep;
}

// Fills the tooltips of a page's file name, description and owner columns from resource texts.
void PhotoServiceDlg::SetTips(CFlickrHtmlCtrl* view) {
  CallPageScript(view, L"setToolTipsFileName", {LoadResString(IDS_DOWNLOAD_FILE_NAME)});
  CallPageScript(view, L"setToolTipsFileDescription", {LoadResString(IDS_DOWNLOAD_DESCRIPTION)});
  CallPageScript(view, L"setToolTipsFileUserName", {LoadResString(IDS_DOWNLOAD_OWNER)});
}

void PhotoServiceDlg::OnAgreeCheck() { EnableCtrl(ids_.next, GetCheck(ids_.agree) == BST_CHECKED); }

// Stops the watch before ending with 0, so the panel's IDOK branch copies nothing.
void PhotoServiceDlg::OnCloseButton() {
  if (m_nTimer) KillTimer(m_nTimer);
  m_nTimer = 0;
  EndDialog(0);
}

void PhotoServiceDlg::OnHomeButton() {
  // The user page is set up again before it is sent home.
  InitPageScript(m_pViewUser);
  CallPageScript(m_pViewUser, L"GoToHome");
}

// With an account, all three source names are listed in sourceNames order. Without one, only the
// search name is listed, so entry 0 then means search.
void PhotoServiceDlg::FillSourceCombo(int accountMode) {
  auto* combo = dynamic_cast<CGComboBox*>(GetDlgItem(static_cast<int>(ids_.source)));
  if (!combo) return;
  combo->ResetContent();
  if (accountMode) {
    for (UINT id : ids_.sourceNames) combo->AddString(LoadResString(id));
  } else {
    combo->AddString(LoadResString(ids_.sourceNames[2]));
  }
  combo->SetCurSel(0);
}

// ---------------------------------------------------------------------------
// Paging and selection

CFlickrHtmlCtrl* PhotoServiceDlg::SourcePage(int source) const {
  // Any number outside 0 to 2 gives null, which callers such as CollectSelectedPhotos skip.
  switch (source) {
    case 0:
      return m_pViewUser;
    case 1:
      return SecondSourcePage();
    case 2:
      return m_pViewSearch;
    default:
      return nullptr;
  }
}

// Checks own, then search, then the second source, and returns the first page that has a window
// and the WS_VISIBLE style. It returns null when none is visible.
CFlickrHtmlCtrl* PhotoServiceDlg::VisiblePage() const {
  for (int source : {0, 2, 1}) {
    CFlickrHtmlCtrl* view = SourcePage(source);
    if (view && view->GetSafeHwnd() && (view->GetStyle() & WS_VISIBLE)) return view;
  }
  return nullptr;
}

void PhotoServiceDlg::OnNextPage() { CallPageScript(VisiblePage(), L"OnButtonNext"); }
void PhotoServiceDlg::OnPrevPage() { CallPageScript(VisiblePage(), L"OnButtonPrev"); }
void PhotoServiceDlg::GoToPage(int page) { CallPageScript(VisiblePage(), L"GoToPage", {Num(page)}); }

// The checkbox state has already changed by the time the click arrives, so its new state decides
// whether the page selects or clears all.
void PhotoServiceDlg::OnSelectAll() {
  const bool checked = GetCheck(ids_.selectAll) == BST_CHECKED;
  SetCheck(ids_.selectAll, checked ? BST_CHECKED : BST_UNCHECKED);
  CallPageScript(VisiblePage(), checked ? L"SelectedAllPhoto" : L"UnSelectedAllPhoto");
}

void PhotoServiceDlg::OnUpLevel(UINT id) {
  CallPageScript(id == ids_.upOwn ? m_pViewUser : SourcePage(1), L"GoUpLevel");
}

void PhotoServiceDlg::OnEditKey(UINT id, UINT key) {
  // Only Enter (13) acts: in the search box it starts a search, in the page box it jumps to the
  // typed number.
  if (key != 13) return;
  if (id == ids_.searchText) OnSearchButton();
  if (id == ids_.paging.page) GoToPage(_wtoi(CtrlText(ids_.paging.page)));
}

// Counts are kept for each source and summed; an m_nSource outside 0 to 2 is booked as search. For
// example, 3 selected on the own page and 2 in search give a total of 5, which enables Download.
void PhotoServiceDlg::OnPageSelectCount(const CString& payload) {
  const int source = m_nSource >= 0 && m_nSource <= 2 ? m_nSource : 2;
  m_nSelected[source] = _wtoi(payload);
  m_nSelectedTotal = m_nSelected[0] + m_nSelected[1] + m_nSelected[2];
  EnableCtrl(ids_.download, m_nSelectedTotal > 0);
  SetCtrlText(ids_.selected, FormatResString(IDS_DOWNLOAD_SELECTED_COUNT, m_nSelectedTotal));
}

void PhotoServiceDlg::StartNetworkWatch() {
  // m_nTimer keeps the id that SetTimer returns, and a nonzero value marks a running watch.
  m_nTimer = SetTimer(service_dlg::kNetworkTimer, service_dlg::kNetworkTimerMs);
}

void PhotoServiceDlg::OnTimer(UINT_PTR id) {
  // The timer fires once per arming. It is killed here and armed again only while the network is
  // up.
  KillTimer(id);
  if (IsNetworkAlive()) {
    StartNetworkWatch();
    return;
  }
  // Either answer ends the watch until the next search starts it.
  m_nTimer = 0;
  PromptNetworkRetry();
}

bool PhotoServiceDlg::OnPhotoPageCommand(UINT message, WPARAM wParam, const CString& payload) {
  // The GET_ replies fill m_current and raise the flag that WaitForReply is polling. A reply with
  // wParam 0 is taken as handled but changes nothing.
  switch (message) {
    case WM_HTMLCMD_ADD:
      m_current.m_strItemID = payload;
      m_current.m_nSourceView = m_nCollectSource;
      {
        // The record is tagged with the 1-based source that CollectSelectedPhotos set, so it can
        // later be sent back to the page it came from.
        std::lock_guard lock(m_lockQueue);
        m_queue.push_back(m_current);
      }
      return true;
    case WM_HTMLCMD_GET_PHOTO_URL:
      if (!wParam) return true;
      m_current.m_strURL = payload;
      m_bGotURL = 1;
      return true;
    case WM_HTMLCMD_GET_TITLE:
      if (!wParam) return true;
      m_current.m_strTitle = UrlDecodePercent(payload);
      m_bGotTitle = 1;
      return true;
    case WM_HTMLCMD_GET_PHOTO_USER:
      if (!wParam) return true;
      m_current.m_strUser = UrlDecodePercent(payload);
      m_bGotUser = 1;
      return true;
    case WM_HTMLCMD_UPDATE_TOTAL_PAGE_INFO:
      // A new page total clears the select-all box, since the new page starts without a selection.
      SetCheck(ids_.selectAll, 0);
      OnTotalPageInfo(payload);
      return true;
    case WM_HTMLCMD_UPDATE_CUR_PAGE_INFO:
      OnCurPageInfo(payload);
      return true;
    case WM_HTMLCMD_UPDATE_CUR_SELECT_COUNT:
      OnPageSelectCount(payload);
      return true;
    case WM_HTMLCMD_ENABLE_SELECT_ALL_BUTTON:
      // The button state follows the payload "1" or anything else, and is changed only while some
      // source page is visible.
      for (int source : {0, 1, 2}) {
        CFlickrHtmlCtrl* view = SourcePage(source);
        if (view && view->IsWindowVisible()) EnableCtrl(ids_.selectAll, payload == L"1");
      }
      return true;
    case WM_HTMLCMD_ENABLE_UP_LEVEL_BUTTON:
      // An up-level reply is applied only to the button of whichever owner page is visible.
      if (!wParam) return true;
      if (m_pViewUser && m_pViewUser->IsWindowVisible()) EnableCtrl(ids_.upOwn, payload == L"1");
      if (SourcePage(1) && SourcePage(1)->IsWindowVisible()) EnableCtrl(ids_.upSecond, payload == L"1");
      return true;
    case WM_HTMLCMD_UNREACHABLE:
      OnPageUnreachable();
      return true;
    case WM_HTMLCMD_GO_SEARCH:
      OnPageGoSearch(payload);
      return true;
    case WM_HTMLCMD_SEARCH_TAG:
      OnPageSearchTag(payload);
      return true;
    case WM_HTMLCMD_STATUS_TEXT:
      OnPageStatusText(payload);
      return true;
    default:
      return false;
  }
}

// ---------------------------------------------------------------------------
// Download run

bool PhotoServiceDlg::NamedByTitle(const _DownloadInfo& record) const {
  // Titles that are empty, or the literal "undefined" in any case, count as no title, so the
  // record is named by its address.
  return !record.m_strTitle.IsEmpty() && record.m_strTitle.CompareNoCase(L"undefined") != 0;
}

CString PhotoServiceDlg::DownloadFolder() const {
  CString base = GetDefaultSetting() ? GetDefaultSetting()->GetDefaultFolder() : CString();
  // A trailing slash is added unless the base already ends in either kind of separator. An empty
  // base stays empty, which leaves the path relative.
  if (!base.IsEmpty() && base[base.GetLength() - 1] != L'/' && base[base.GetLength() - 1] != L'\\') base += L"/";
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  // tm_year counts from 1900 and tm_mon from 0, hence the +1900 and +1. The date is taken in UTC,
  // so the day folder can differ from the local date near midnight.
  gmtime_r(&now, &utc);
  CString folder;
  folder.Format(L"%sTavrilon/%s/%4d%02d%02d/", base, ids_.downloadFolder, utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday);
  return folder;
}

void PhotoServiceDlg::OnDownloadButton() {
  // The watch is stopped before the run so that no network prompt from the timer interrupts it.
  if (m_nTimer) KillTimer(m_nTimer);
  m_nTimer = 0;
  CollectSelectedPhotos();
  EndDialog(IDOK);
}

void PhotoServiceDlg::CollectSelectedPhotos() {
  // The loop counts 1 to 3 so that m_nCollectSource, and through it each record's m_nSourceView,
  // is 1-based. Pages that have no window are skipped.
  for (int source = 1; source <= 3; ++source) {
    CFlickrHtmlCtrl* view = SourcePage(source - 1);
    if (!view || !view->GetSafeHwnd()) continue;
    m_nCollectSource = source;
    CallPageScript(view, L"DownloadSelectedPhoto");
  }
  OnInsertPhotoURLFinish();
}

void PhotoServiceDlg::WaitForReply(CFlickrHtmlCtrl* view, const CString& function, const CString& argument,
                                   const std::atomic<int>& flag) {
  // A page that lacks the function (not loaded, or not ours) will never answer.
  if (!view || !view->CallScript(function, {argument})) return;
  // The flag is checked again after each pump because the reply may arrive during it. A lost
  // network prompts the user: answer 1 cancels the run, any other answer resends the call.
  while (!flag && !m_bCancel) {
    GetWndHelper()->PumpMessage(L"PhotoServiceDlg::WaitForReply");
    if (flag || m_bCancel) break;
    if (!IsNetworkAlive()) {
      if (PromptNetworkRetry() == 1) {
        m_bCancel = true;
        break;
      }
      // If the resend fails, waiting stops, and the flag stays unset.
      if (!view->CallScript(function, {argument})) break;
    }
  }
}

void PhotoServiceDlg::OnInsertPhotoURLFinish() {
  std::size_t count = 0;
  {
    std::lock_guard lock(m_lockQueue);
    count = m_queue.size();
  }
  // An empty queue shows no progress dialog at all.
  if (count == 0) return;
  m_pProgress = std::make_unique<CGProgressDlg>(GetLayoutManager(), L"skin_ProgressDlgEx_edit.xml", this,
                                                L"Progress");
  m_pProgress->SetRange(0, 100);
  m_pProgress->ShowWindow(SW_SHOW);

  // Resolving fills the first 10% of the bar and downloading the remaining 90%. With 4 records,
  // resolving the third shows 2*10/4 = 5, and two finished downloads show 10 + 2*90/4 = 55.
  int resolved = 0;
  for (_DownloadInfo& record : m_queue) {
    if (m_bCancel) break;
    m_current = record;
    m_pProgress->SetTitleLabel(LoadResString(ids_.downloading));
    m_pProgress->SetPos(resolved * 10 / static_cast<int>(count));
    CFlickrHtmlCtrl* view =
        record.m_nSourceView >= 1 && record.m_nSourceView <= 3 ? SourcePage(record.m_nSourceView - 1) : nullptr;
    // A record whose source is not 1 to 3 stops resolving, so it and every later record keep the
    // fields they had when queued.
    if (!view) break;
    m_bGotURL = 0;
    m_bGotTitle = 0;
    m_bGotUser = 0;
    // Each step runs only if the one before it was answered. The record takes the resolved fields
    // only when all three replies came and the run was not cancelled, and it keeps its own source
    // number.
    WaitForReply(view, L"GetPhotoUrl", record.m_strItemID, m_bGotURL);
    if (m_bGotURL && !m_bCancel) {
      WaitForReply(view, L"GetPhotoTitle", record.m_strItemID, m_bGotTitle);
      if (m_bGotTitle) {
        if (resolved == 0) m_pProgress->SetMessageText(m_current.m_strTitle);
        WaitForReply(view, L"GetPhotoUser", record.m_strItemID, m_bGotUser);
        if (m_bGotUser && !m_bCancel) {
          const int source = record.m_nSourceView;
          record = m_current;
          record.m_nSourceView = source;
        }
      }
    }
    ++resolved;
  }

  // m_nTotal counts every queued record, including any left unresolved, and serves as the divisor
  // of the bar.
  m_nTotal = static_cast<int>(count);
  // The pool draws owner names; fonts need the GUI application, made here on the GUI thread.
  host_sdk::EnsureGuiApplication();
  const CString folder = DownloadFolder();
  CreateDir(folder);
  std::vector<DownloadItem> items;
  std::vector<CString> labels;
  for (const _DownloadInfo& record : m_queue) {
    const bool titled = NamedByTitle(record);
    // Titled records pass their title for naming, and untitled ones pass null; the label shown
    // follows the same choice.
    items.push_back(MakePhotoItem(record.m_strURL, titled ? &record.m_strTitle : nullptr, record.m_strUser, folder));
    labels.push_back(titled ? record.m_strTitle : record.m_strURL);
  }
  int done = 0;
  DownloadQueue::Hooks hooks;
  hooks.starting = [&](std::size_t i) { m_pProgress->SetMessageText(labels[i]); };
  std::vector<DownloadOutcome> failed;
  hooks.finished = [&](std::size_t, const DownloadOutcome& outcome) {
    if (outcome.end == DownloadEnd::Saved)
      m_listDownloaded.push_back(outcome.path);
    else
      failed.push_back(outcome);
    ++done;
    m_pProgress->SetTitleLabel(LoadResString(ids_.downloading));
    m_pProgress->SetPos(10 + done * 90 / std::max(m_nTotal, 1));
  };
  hooks.cancelRequested = [&] { return m_bCancel || m_pProgress->IsCanceled(); };
  // Run is skipped when resolving was already cancelled; ran is false then, and no summary is
  // shown.
  const bool ran = !m_bCancel && m_download.Run(items, hooks);
  m_pProgress->ShowWindow(SW_HIDE);
  m_pProgress.reset();
  // Said once for the run; a run the user gave up needs no telling.
  if (ran && !failed.empty()) DumpMessageBox(DownloadRunSummary(failed, m_nTotal), MB_OK);
}
