/*
 * Runs a two-step sound download dialog: a terms step with an agree box and a Continue button,
 * then a search step whose search and tags page views answer through WM_HTMLCMD_* messages.
 * OnInitDialog builds the controls from kCtrls, sorts them into m_groups (0: terms, 1: search) and
 * creates three page views, starting on the terms step. Continue must find the API key and server
 * set; InitPageScript then loads texts, server and key into the pages and switches to the search
 * step. The filter boxes are mirrored in registry values and pushed to the search page. After each
 * search a timer checks the network and offers a retry.
 */
#include "online/photo_services/freesound_dlg.h"

#include <algorithm>

#include "host_sdk/core/files.h"
#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/net/network_state.h"
#include "host_sdk/ui/menus_dialogs.h"

namespace {

using service_dlg::CtrlSpec;
using service_dlg::Kind;
using service_dlg::Num;

// Each entry is id, kind, rectangle and caption resource (0 for none). Controls of different steps
// share rectangles (both frames; Continue and Download), so only one of each pair may be visible.
// The unnamed ids 11148–11151 are the captions placed just right of the four filter boxes.
constexpr CtrlSpec kCtrls[] = {
    {IDC_FREESOUND_TERMS_FRAME, Kind::Static, {20, 14, 640, 36}, IDS_FREESOUND_CAPTION},
    {IDC_FREESOUND_AGREE, Kind::Check, {20, 444, 300, 462}, IDS_DOWNLOAD_AGREE},
    {IDC_FREESOUND_CONTINUE, Kind::Button, {420, 474, 500, 500}, IDS_FREESOUND_CONTINUE},
    {IDC_FREESOUND_TERMS_NOTE, Kind::Static, {20, 420, 640, 440}, 0},
    {IDC_FREESOUND_SEARCH_FRAME, Kind::Static, {20, 14, 640, 36}, IDS_FREESOUND_CAPTION},
    {IDC_FREESOUND_CLOSE, Kind::Button, {578, 474, 658, 500}, IDS_FREESOUND_CLOSE},
    {IDC_FREESOUND_SEARCH, Kind::Button, {386, 56, 460, 80}, IDS_FLICKR_SEARCH_BUTTON},
    {IDC_FREESOUND_SEARCH_TEXT, Kind::Edit, {20, 56, 380, 80}, 0},
    {IDC_FREESOUND_DOWNLOAD, Kind::Button, {420, 474, 500, 500}, IDS_FREESOUND_DOWNLOAD},
    {IDC_FREESOUND_TAGS_VIEW, Kind::Radio, {470, 56, 560, 80}, IDS_FREESOUND_TAGS},
    {IDC_FREESOUND_SEARCH_VIEW, Kind::Radio, {566, 56, 658, 80}, IDS_FLICKR_TAB_SEARCH},
    {IDC_FREESOUND_NEXT_PAGE, Kind::Button, {164, 446, 204, 468}, IDS_FLICKR_NEXT_PAGE},
    {IDC_FREESOUND_PREV_PAGE, Kind::Button, {20, 446, 60, 468}, IDS_FLICKR_PREV_PAGE},
    {IDC_FREESOUND_SELECT_ALL, Kind::Check, {214, 446, 330, 468}, IDS_FLICKR_SELECT_ALL},
    {IDC_FREESOUND_PAGE, Kind::Edit, {64, 446, 104, 468}, 0},
    {IDC_FREESOUND_PAGE_TOTAL, Kind::Static, {108, 446, 160, 468}, 0},
    {IDC_FREESOUND_SELECTED, Kind::Static, {340, 446, 460, 468}, 0},
    {IDC_FREESOUND_FILTER_TAG, Kind::Check, {20, 88, 38, 106}, 0},
    {IDC_FREESOUND_FILTER_DESC, Kind::Check, {170, 88, 188, 106}, 0},
    {IDC_FREESOUND_FILTER_FILE_NAME, Kind::Check, {320, 88, 338, 106}, 0},
    {IDC_FREESOUND_FILTER_USER_NAME, Kind::Check, {470, 88, 488, 106}, 0},
    {11148, Kind::Static, {40, 88, 160, 106}, IDS_FREESOUND_TAGS},
    {11149, Kind::Static, {190, 88, 310, 106}, IDS_DOWNLOAD_DESCRIPTION},
    {11150, Kind::Static, {340, 88, 460, 106}, IDS_DOWNLOAD_FILE_NAME},
    {11151, Kind::Static, {490, 88, 640, 106}, IDS_DOWNLOAD_OWNER},
};

// The search step's own controls, shown and hidden by the view radios.
constexpr UINT kSearchViewCtrls[] = {IDC_FREESOUND_PAGE,
                                     IDC_FREESOUND_SEARCH_TEXT,
                                     IDC_FREESOUND_SEARCH,
                                     IDC_FREESOUND_FILTER_TAG,
                                     IDC_FREESOUND_FILTER_DESC,
                                     IDC_FREESOUND_FILTER_FILE_NAME,
                                     IDC_FREESOUND_FILTER_USER_NAME,
                                     IDC_FREESOUND_PAGE_TOTAL,
                                     11148,
                                     11149,
                                     11150,
                                     11151,
                                     IDC_FREESOUND_NEXT_PAGE,
                                     IDC_FREESOUND_PREV_PAGE,
                                     IDC_FREESOUND_SELECT_ALL,
                                     IDC_FREESOUND_SELECTED};

// Each filter box: the page function it drives, and how the search page
// starts (the box starts the same, so a filter never stored shows what the
// first search asks).
struct FilterSpec {
  // Box id, matched against WM_COMMAND ids in OnFilter.
  UINT id;
  // Page script function that receives "1" or "0".
  const wchar_t* function;
  // Check state set in OnInitDialog: 1 checked, 0 unchecked.
  int pageStarts;
};
// Only the user-name filter starts unchecked; OnFilter looks up a box by id here, so a box missing
// from this table never reaches the page.
constexpr FilterSpec kFilters[] = {
    {IDC_FREESOUND_FILTER_TAG, L"EnableSearchTag", 1},
    {IDC_FREESOUND_FILTER_DESC, L"EnableSearchDescriptions", 1},
    {IDC_FREESOUND_FILTER_FILE_NAME, L"EnableSearchFilenames", 1},
    {IDC_FREESOUND_FILTER_USER_NAME, L"EnableSearchUserName", 0},
};

}  // namespace

// Every setting is a registry value under the service's key, with its default given here.
FreeSoundDlg::FreeSoundDlg(CTessellor* layout, CWnd* parent)
    : ServiceDlg(parent, IDD_FREESOUND, layout, L"skin_FreeSoundDlg.xml",
                 {IDC_FREESOUND_PAGE, IDC_FREESOUND_PAGE_TOTAL, IDC_FREESOUND_PREV_PAGE, IDC_FREESOUND_NEXT_PAGE}),
      m_regName(HKEY_CURRENT_USER, QNV_REG_PATH_FREESOUND(), L"FreeSoundName", L""),
      m_regRemember(HKEY_CURRENT_USER, QNV_REG_PATH_FREESOUND(), L"RememberAccount", FALSE),
      m_regFilterTag(HKEY_CURRENT_USER, QNV_REG_PATH_FREESOUND(), L"FilterTag", FALSE),
      m_regFilterDesc(HKEY_CURRENT_USER, QNV_REG_PATH_FREESOUND(), L"FilterDesc", FALSE),
      m_regFilterFileName(HKEY_CURRENT_USER, QNV_REG_PATH_FREESOUND(), L"FilterFileName", FALSE),
      m_regFilterUserName(HKEY_CURRENT_USER, QNV_REG_PATH_FREESOUND(), L"FilterUserName", FALSE),
      m_regServerURL(HKEY_CURRENT_USER, QNV_REG_PATH_FREESOUND(), L"FreeSoundServerURL", L""),
      m_pParent(parent),
      m_config(LoadSoundServiceConfig()) {
  // A value that fails to load is reset to its default, so later reads never see stale contents.
  if (!m_regName.Load()) m_regName = CString();
  if (!m_regRemember.Load()) m_regRemember = FALSE;
  // The server comes from the configuration until the user's settings name one.
  if ((!m_regServerURL.Load() || m_regServerURL.Get().IsEmpty()) && !m_config.server.IsEmpty())
    m_regServerURL = m_config.server;
}

// Cancels the download before the window goes, then deletes the views and nulls each pointer so
// that no later check can reach a freed view.
FreeSoundDlg::~FreeSoundDlg() {
  m_download.Cancel();
  CGBaseDlg::DestroyWindow();
  for (CFlickrHtmlCtrl** view : {&m_pViewSearch, &m_pViewTags, &m_pViewTerms}) {
    delete *view;
    *view = nullptr;
  }
}

BOOL FreeSoundDlg::DestroyWindow() {
  // m_nTimer is zeroed as well, so OnTimer ignores any tick that arrives after this.
  if (m_nTimer) KillTimer(m_nTimer);
  m_nTimer = 0;
  return CGBaseDlg::DestroyWindow();
}

BOOL FreeSoundDlg::OnInitDialog() {
  // The base dialog must be initialised before MakeControls creates child controls on it.
  CGBaseDlg::OnInitDialog();
  MakeControls(kCtrls);
  SetBoldFont({IDC_FREESOUND_PAGE_TOTAL, IDC_FREESOUND_TERMS_FRAME, IDC_FREESOUND_SEARCH_FRAME});
  SetCheck(IDC_FREESOUND_AGREE, 0);
  // Continue stays disabled until OnAgreeClicked finds the agree box checked.
  EnableCtrl(IDC_FREESOUND_CONTINUE, FALSE);
  SetCheck(IDC_FREESOUND_TAGS_VIEW, 0);
  SetCheck(IDC_FREESOUND_SEARCH_VIEW, 1);
  for (const FilterSpec& filter : kFilters) SetCheck(filter.id, filter.pageStarts);
  // The page box takes digits only and stays disabled until OnTotalPageInfo reports more than one
  // page.
  if (auto* page = GetDlgItem(IDC_FREESOUND_PAGE)) page->ModifyStyle(0, ES_NUMBER | ES_CENTER);
  SetCtrlText(IDC_FREESOUND_PAGE, L"1");
  EnableCtrl(IDC_FREESOUND_PAGE, FALSE);
  SetCtrlText(IDC_FREESOUND_PAGE_TOTAL, L"/ 1");
  SetCtrlText(IDC_FREESOUND_SELECTED, FormatResString(IDS_FREESOUND_SELECTED_COUNT, 0));

  // m_groups[0] holds the terms step's controls and m_groups[1] the search step's; ShowTermsPage
  // and ShowSearchOptions switch whole groups.
  m_groups[0] = {IDC_FREESOUND_AGREE, IDC_FREESOUND_CONTINUE, IDC_FREESOUND_TERMS_NOTE};
  m_groups[1] = {IDC_FREESOUND_SEARCH,
                 IDC_FREESOUND_SEARCH_TEXT,
                 IDC_FREESOUND_DOWNLOAD,
                 IDC_FREESOUND_SEARCH_VIEW,
                 IDC_FREESOUND_TAGS_VIEW,
                 IDC_FREESOUND_NEXT_PAGE,
                 IDC_FREESOUND_PREV_PAGE,
                 IDC_FREESOUND_SELECT_ALL,
                 IDC_FREESOUND_PAGE,
                 IDC_FREESOUND_PAGE_TOTAL,
                 IDC_FREESOUND_SELECTED,
                 IDC_FREESOUND_FILTER_TAG,
                 IDC_FREESOUND_FILTER_DESC,
                 IDC_FREESOUND_FILTER_FILE_NAME,
                 IDC_FREESOUND_FILTER_USER_NAME,
                 11148,
                 11149,
                 11150,
                 11151};
  // The search step starts hidden; ShowSearchOptions(TRUE) in InitPageScript brings it up.
  for (UINT id : m_groups[1]) ShowCtrl(id, FALSE);

  const CString folder = WAGetModulePath() + L"system/pages/freesound/";
  m_strSearchPage = folder + L"FreeSound_Search.htm";
  m_strTagsPage = folder + L"FreeSound_Tags.htm";
  m_strTermsPage = folder + L"term of use Freesound.htm";
  // The default path built just above is the fallback passed to LocalisedPage.
  m_strTermsPage = service_dlg::LocalisedPage(L"term of use FreeSound.htm", m_strTermsPage);
  struct ViewSpec {
    CFlickrHtmlCtrl** view;
    const CString* page;
    const wchar_t* tag;
  };
  const ViewSpec views[] = {
      {&m_pViewSearch, &m_strSearchPage, L"HTML_RECT"},
      {&m_pViewTags, &m_strTagsPage, L"HTML_TAG_RECT"},
      {&m_pViewTerms, &m_strTermsPage, L"HTML_LEGAL_RECT"},
  };
  // The folder passed is the page's path up to and including its last '/'; for
  // ".../pages/freesound/FreeSound_Search.htm" it is ".../pages/freesound/".
  for (const ViewSpec& spec : views) {
    const CString& page = *spec.page;
    *spec.view = MakePageView(0, page.Left(std::max(page.ReverseFind(L'/'), 0) + 1), page, spec.tag, FALSE);
  }
  // Indexed by group number: HideControlGroup(0) also hides the search view and
  // HideControlGroup(1) the tags view. The terms view is not listed here and is shown and hidden
  // by ShowTermsPage itself.
  m_views = {m_pViewSearch, m_pViewTags};

  UpdatePageButtons();
  SetWindowTextW(LoadResString(IDS_FREESOUND_CAPTION));
  EnableCtrl(IDC_FREESOUND_DOWNLOAD, FALSE);
  // Layout state 1 is the terms step; ShowSearchView sets 2 and ShowTagsView sets 3.
  SetLayoutState(1);
  ShowTermsPage(TRUE);
  ShowSearchOptions(FALSE);
  return TRUE;
}

// ---------------------------------------------------------------------------
// Steps and views

void FreeSoundDlg::ShowControlGroup(int group) {
  // Shows the group's controls only; the page views are shown by ShowTermsPage, ShowSearchView and
  // ShowTagsView.
  for (UINT id : m_groups[group]) ShowCtrl(id, TRUE);
}

void FreeSoundDlg::HideControlGroup(int group) {
  // The bounds check lets a group with no view in m_views still hide its controls.
  if (static_cast<std::size_t>(group) < m_views.size() && m_views[group]) m_views[group]->ShowWindow(SW_HIDE);
  for (UINT id : m_groups[group]) ShowCtrl(id, FALSE);
}

void FreeSoundDlg::ShowTermsPage(BOOL show) {
  ShowCtrl(IDC_FREESOUND_TERMS_FRAME, show);
  if (m_pViewTerms) m_pViewTerms->ShowWindow(show ? SW_SHOW : SW_HIDE);
  if (show)
    ShowControlGroup(0);
  else
    HideControlGroup(0);
}

// Called with TRUE only after Continue, so stored filters reach the search page once its scripts
// are set up.
void FreeSoundDlg::ShowSearchOptions(BOOL show) {
  ShowCtrl(IDC_FREESOUND_SEARCH_FRAME, show);
  if (!show) {
    HideControlGroup(1);
    return;
  }
  ShowControlGroup(1);
  // Stored filters are applied to the page; a filter never stored is left alone.
  for (const FilterSpec& filter : kFilters) {
    BoolReg* value = FilterValue(filter.id);
    // A filter never stored keeps the state OnInitDialog gave it, which is also the page's
    // starting state.
    if (!value || !value->Load()) continue;
    SetCheck(filter.id, *value == 1 ? 1 : 0);
    // OnFilter sends the value to the page and writes it back to the registry unchanged.
    OnFilter(filter.id);
  }
}

// Returns string resource ids for the settings that are empty; an empty list lets Continue
// proceed.
std::vector<UINT> FreeSoundDlg::MissingSettings() const {
  std::vector<UINT> missing;
  if (m_config.apiKey.IsEmpty()) missing.push_back(IDS_FREESOUND_SETTING_KEY);
  if (m_regServerURL.Get().IsEmpty()) missing.push_back(IDS_FREESOUND_SETTING_SERVER);
  return missing;
}

void FreeSoundDlg::OnAgreeClicked() {
  EnableCtrl(IDC_FREESOUND_CONTINUE, GetCheck(IDC_FREESOUND_AGREE) == 1);
}

void FreeSoundDlg::InitPageScript() {
  const struct {
    const wchar_t* function;
    UINT text;
  } tips[] = {
      {L"setToolTipsFileName", IDS_MEDIA_COL_NAME},
      {L"setToolTipsFileSize", IDS_MEDIA_COL_SIZE},
      {L"setToolTipsFileDuration", IDS_MEDIA_COL_DURATION},
      {L"setToolTipsFileDescription", IDS_DOWNLOAD_DESCRIPTION},
      {L"setToolTipsFileUserName", IDS_DOWNLOAD_OWNER},
      {L"setToolTipsFileTags", IDS_FREESOUND_TAGS},
      {L"setTextSearchNothing", IDS_FREESOUND_NOTHING_FOUND},
      {L"setTextPlay", IDS_FREESOUND_PLAY},
      {L"setTextStop", IDS_FREESOUND_STOP},
      {L"setTextLicense", IDS_FREESOUND_LICENSE},
  };
  // Only the search page gets the tooltip and message texts; the tags page gets just skin, server
  // and key below.
  for (const auto& tip : tips) CallPageScript(m_pViewSearch, tip.function, {LoadResString(tip.text)});
  const CString skin = GetSkinFolder() + L"Flickr/web/";
  const CString server = m_regServerURL.Get();
  // The pages take a bare host name for the service's https address.
  const CString serverBase = server.Find(L"://") >= 0 ? server : L"https://" + server;
  for (CFlickrHtmlCtrl* view : {m_pViewSearch, m_pViewTags})
    if (view) view->LimitConnections({serverBase});
  CallPageScript(m_pViewSearch, L"SetSkinPath", {skin});
  CallPageScript(m_pViewSearch, L"updateBKImage");
  CallPageScript(m_pViewSearch, L"SetServerURL", {server});
  CallPageScript(m_pViewSearch, L"SetAPIKey", {m_config.apiKey});
  CallPageScript(m_pViewTags, L"SetSkinPath", {skin});
  CallPageScript(m_pViewTags, L"updateBKImage");
  CallPageScript(m_pViewTags, L"SetServerURL", {server});
  // The tags page asks the same service, which wants the key on every request.
  CallPageScript(m_pViewTags, L"SetAPIKey", {m_config.apiKey});
  // The step switches only after both pages are configured, so the first visible search page
  // already has its server and key.
  ShowTermsPage(FALSE);
  ShowSearchOptions(TRUE);
  ShowSearchView();
}

void FreeSoundDlg::ShowSearchView() {
  SetLayoutState(2);
  for (UINT id : kSearchViewCtrls) ShowCtrl(id, TRUE);
  if (m_pViewSearch) m_pViewSearch->ShowWindow(SW_SHOW);
  if (m_pViewTags) m_pViewTags->ShowWindow(SW_HIDE);
}

void FreeSoundDlg::ShowTagsView() {
  SetLayoutState(3);
  for (UINT id : kSearchViewCtrls) ShowCtrl(id, FALSE);
  if (m_pViewSearch) m_pViewSearch->ShowWindow(SW_HIDE);
  if (m_pViewTags) m_pViewTags->ShowWindow(SW_SHOW);
  // Each switch to the tags view asks the tags page for its list again, passing "0".
  CallPageScript(m_pViewTags, L"GetTagList", {L"0"});
}

void FreeSoundDlg::StartNetworkWatch() {
  // Only one network timer runs at a time; a new search restarts the wait instead of adding a
  // timer.
  if (m_nTimer) KillTimer(m_nTimer);
  m_nTimer = SetTimer(kFreeSoundNetworkTimer, service_dlg::kNetworkTimerMs);
}

void FreeSoundDlg::OnSearch() {
  const CString text = CtrlText(IDC_FREESOUND_SEARCH_TEXT);
  // An empty search box or a missing search view sends nothing and starts no timer.
  if (text.IsEmpty() || !m_pViewSearch) return;
  CallPageScript(m_pViewSearch, L"FreeSoundSearch", {text});
  StartNetworkWatch();
}

// Comes from a tag clicked on the tags page: the radios and views switch to search as if the user
// had clicked, then the tag becomes the search text.
void FreeSoundDlg::OnSearchTag(const CString& tag) {
  SetCheck(IDC_FREESOUND_SEARCH_VIEW, 1);
  SetCheck(IDC_FREESOUND_TAGS_VIEW, 0);
  ShowSearchView();
  SetCtrlText(IDC_FREESOUND_SEARCH_TEXT, tag);
  OnSearch();
}

void FreeSoundDlg::OnTimer(UINT_PTR id) {
  // Ticks from other timers, or any tick after the timer was cleared, are ignored.
  if (!m_nTimer || id != m_nTimer) return;
  KillTimer(id);
  // The timer is killed on every tick and re-armed while the network is up, so it keeps checking
  // at the same interval.
  if (IsNetworkAlive()) {
    m_nTimer = SetTimer(kFreeSoundNetworkTimer, service_dlg::kNetworkTimerMs);
    return;
  }
  // Retry (0) clears the timer and runs the search again, which starts a new watch; Cancel (1)
  // leaves the timer stopped.
  if (PromptNetworkRetry() == 0) {
    m_nTimer = 0;
    OnSearch();
  }
}

// ---------------------------------------------------------------------------
// Paging and selection

void FreeSoundDlg::OnTotalPageInfo(const CString& payload) {
  // A payload that is not a number reads as 0 and keeps the page box disabled; the base class then
  // handles the rest of the page info.
  EnableCtrl(IDC_FREESOUND_PAGE, _wtoi(payload) > 1);
  ServiceDlg::OnTotalPageInfo(payload);
}

void FreeSoundDlg::OnEditKey(UINT id, UINT key) {
  // 13 is the Enter key; other keys are left to the edit box.
  if (key != 13) return;
  if (id == IDC_FREESOUND_SEARCH_TEXT) OnSearch();
  // Empty or non-numeric page text reads as 0 and is still sent to GoToPage.
  if (id == IDC_FREESOUND_PAGE && m_pViewSearch)
    CallPageScript(m_pViewSearch, L"GoToPage", {Num(_wtoi(CtrlText(IDC_FREESOUND_PAGE)))});
}

void FreeSoundDlg::OnNextPage() { CallPageScript(m_pViewSearch, L"OnButtonNext"); }
void FreeSoundDlg::OnPrevPage() { CallPageScript(m_pViewSearch, L"OnButtonPrev"); }

void FreeSoundDlg::OnSelectCount(const CString& payload) {
  const int count = _wtoi(payload);
  SetCtrlText(IDC_FREESOUND_SELECTED, FormatResString(IDS_FREESOUND_SELECTED_COUNT, count));
  // Download is enabled only for a positive count; an empty or non-numeric payload reads as 0 and
  // disables it.
  EnableCtrl(IDC_FREESOUND_DOWNLOAD, count > 0);
}

void FreeSoundDlg::OnSelectAll() {
  // Any state other than 1 counts as unchecked, and the box is set to match what the page is told.
  const int checked = GetCheck(IDC_FREESOUND_SELECT_ALL) == 1 ? 1 : 0;
  SetCheck(IDC_FREESOUND_SELECT_ALL, checked);
  CallPageScript(m_pViewSearch, checked ? L"SelectedAll" : L"UnSelectedAll");
}

BoolReg* FreeSoundDlg::FilterValue(UINT id) {
  // Returns nullptr for ids that are not filter boxes, so callers skip storing.
  switch (id) {
    case IDC_FREESOUND_FILTER_TAG:
      return &m_regFilterTag;
    case IDC_FREESOUND_FILTER_DESC:
      return &m_regFilterDesc;
    case IDC_FREESOUND_FILTER_FILE_NAME:
      return &m_regFilterFileName;
    case IDC_FREESOUND_FILTER_USER_NAME:
      return &m_regFilterUserName;
    default:
      return nullptr;
  }
}

void FreeSoundDlg::OnFilter(UINT id) {
  // Without a search view nothing is sent and nothing is stored.
  if (!m_pViewSearch) return;
  const int checked = GetCheck(id) == 1 ? 1 : 0;
  for (const FilterSpec& filter : kFilters) {
    if (filter.id == id) CallPageScript(m_pViewSearch, filter.function, {checked ? L"1" : L"0"});
  }
  // The registry mirrors what was last sent to the page, which ShowSearchOptions replays next
  // time.
  if (BoolReg* value = FilterValue(id)) *value = checked;
}

void FreeSoundDlg::OnDownloadSelected() {
  // Stops the network watch so a retry prompt cannot interrupt the download that the page starts.
  if (m_nTimer) KillTimer(m_nTimer);
  CallPageScript(m_pViewSearch, L"DownloadSelectedSound");
}

// ---------------------------------------------------------------------------
// Messages

LRESULT FreeSoundDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_HTMLCMD_ADD:
      // A command with no payload (wParam 0) adds nothing.
      if (wParam) OnAddItem(PayloadOf(wParam));
      return 0;
    case WM_HTMLCMD_DOWNLOAD:
      OnDownloadCommand();
      return 0;
    case WM_HTMLCMD_SEARCH_TAG:
      OnSearchTag(PayloadOf(wParam));
      return 0;
    case WM_HTMLCMD_UPDATE_TOTAL_PAGE_INFO:
      OnTotalPageInfo(PayloadOf(wParam));
      return 0;
    case WM_HTMLCMD_UPDATE_CUR_PAGE_INFO:
      OnCurPageInfo(PayloadOf(wParam));
      return 0;
    case WM_HTMLCMD_UNREACHABLE:
      OnPageUnreachable();
      return 0;
    case WM_HTMLCMD_UPDATE_CUR_SELECT_COUNT:
      OnSelectCount(PayloadOf(wParam));
      return 0;
    case WM_COMMAND: {
      // Only button clicks are handled here; other notifications, such as edit changes, go on to
      // ServiceDlg.
      if (HIWORD(wParam) != BN_CLICKED) break;
      const UINT id = LOWORD(wParam);
      switch (id) {
        case IDC_FREESOUND_CONTINUE:
          // When settings are missing the user has been told, and the dialog stays on the terms
          // step.
          if (!ServiceSettingsPresent(IDS_FREESOUND_SETTINGS_MISSING, MissingSettings())) return 0;
          InitPageScript();
          return 0;
        case IDC_FREESOUND_CLOSE:
          // Ends the dialog with result 0.
          EndDialog(0);
          return 0;
        case IDC_FREESOUND_SEARCH:
          OnSearch();
          return 0;
        case IDC_FREESOUND_DOWNLOAD:
          OnDownloadSelected();
          return 0;
        case IDC_FREESOUND_SELECT_ALL:
          OnSelectAll();
          return 0;
        case IDC_FREESOUND_AGREE:
          OnAgreeClicked();
          return 0;
        case IDC_FREESOUND_NEXT_PAGE:
          OnNextPage();
          return 0;
        case IDC_FREESOUND_PREV_PAGE:
          OnPrevPage();
          return 0;
        case IDC_FREESOUND_SEARCH_VIEW:
          // Both radios are set explicitly so their checks always match the view shown.
          SetCheck(IDC_FREESOUND_SEARCH_VIEW, 1);
          SetCheck(IDC_FREESOUND_TAGS_VIEW, 0);
          ShowSearchView();
          return 0;
        case IDC_FREESOUND_TAGS_VIEW:
          SetCheck(IDC_FREESOUND_SEARCH_VIEW, 0);
          SetCheck(IDC_FREESOUND_TAGS_VIEW, 1);
          ShowTagsView();
          return 0;
        case IDC_FREESOUND_FILTER_TAG:
        case IDC_FREESOUND_FILTER_DESC:
        case IDC_FREESOUND_FILTER_FILE_NAME:
        case IDC_FREESOUND_FILTER_USER_NAME:
          OnFilter(id);
          return 0;
        default:
          break;
      }
      break;
    }
    default:
      break;
  }
  // Messages not handled above, and button clicks on other ids, go to ServiceDlg::WindowProc.
  return ServiceDlg::WindowProc(message, wParam, lParam);
}
