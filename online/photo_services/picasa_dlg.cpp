/*
 * Album dialog built on the shared photo base. Its controls come from three tables made in order,
 * with the base's browsing row in the middle. It creates six HTML pages: own, friends, search,
 * popular, national and terms. It signs in or goes on without an account, checks its service
 * settings, and then switches between own, friends and search pages through the source combo.
 * Search and region tabs share the search slot, page replies arrive through OnPageCommand, and a
 * token reply marks the sign-in.
 */
#include "online/photo_services/picasa_dlg.h"

#include <algorithm>

#include "host_sdk/core/files.h"
#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/gdi/image_utils.h"
#include "host_sdk/net/network_state.h"
#include "host_sdk/ui/controls_combo.h"

namespace {

using service_dlg::CtrlSpec;
using service_dlg::FolderOf;
using service_dlg::IsFile;
using service_dlg::Kind;
using service_dlg::Num;

// Made before MakeBrowsingControls, so the base's region radios and paging row come after these
// controls and before kCtrlsAfterBrowsing.
constexpr CtrlSpec kCtrls[] = {
    {IDC_PICASA_HEADER, Kind::Static, {20, 14, 640, 36}, IDS_PICASA_CAPTION},
    // step 1
    {16069, Kind::Static, {40, 60, 640, 82}, IDS_PICASA_STEP1_INTRO},
    {16073, Kind::Static, {40, 90, 640, 112}, IDS_PICASA_STEP1_QUESTION},
    {16074, Kind::Static, {60, 116, 640, 136}, IDS_PICASA_STEP1_HINT},
    {IDC_PICASA_WITH_ACCOUNT, Kind::Radio, {40, 140, 58, 158}, 0},
    {16085, Kind::Static, {60, 140, 640, 160}, IDS_PICASA_STEP1_WITH_ACCOUNT},
    {16076, Kind::Static, {80, 166, 200, 186}, IDS_PICASA_ACCOUNT_LABEL},
    {IDC_PICASA_ACCOUNT, Kind::Edit, {210, 166, 460, 188}, 0},
    {16077, Kind::Static, {80, 194, 200, 214}, IDS_PICASA_PASSWORD_LABEL},
    {IDC_PICASA_PASSWORD, Kind::Password, {210, 194, 460, 216}, 0},
    {IDC_PICASA_REMEMBER, Kind::Check, {210, 222, 460, 240}, IDS_PICASA_REMEMBER},
    {16079, Kind::Static, {80, 246, 640, 266}, IDS_PICASA_ACCOUNT_NOTE},
    {IDC_PICASA_HOME, Kind::Button, {480, 166, 600, 190}, IDS_PICASA_HOME},
    {IDC_PICASA_WITHOUT_ACCOUNT, Kind::Radio, {40, 290, 58, 308}, 0},
    {16086, Kind::Static, {60, 290, 640, 310}, IDS_PICASA_STEP1_WITHOUT_ACCOUNT},
    {16088, Kind::Static, {40, 330, 640, 352}, IDS_PICASA_STEP1_LICENCE},
    {16089, Kind::Static, {60, 356, 640, 376}, IDS_PICASA_STEP1_LICENCE_NOTE},
    // step 2
    {16070, Kind::Static, {20, 14, 640, 36}, IDS_PICASA_TERMS_TITLE},
    {16071, Kind::Static, {20, 40, 640, 60}, IDS_PICASA_TERMS_INTRO},
    {16072, Kind::Static, {20, 420, 640, 440}, IDS_PICASA_TERMS_TEXT},
    {IDC_PICASA_AGREE, Kind::Check, {20, 444, 300, 462}, IDS_PICASA_AGREE},
    // step 3
    {IDC_PICASA_SOURCE, Kind::Combo, {20, 56, 200, 80}, 0},
    {IDC_PICASA_TAB_NATIONAL, Kind::Check, {20, 86, 140, 106}, IDS_FLICKR_TAB_REGIONS},
    {IDC_PICASA_TAB_SEARCH, Kind::Check, {146, 86, 266, 106}, IDS_FLICKR_TAB_SEARCH},
    {IDC_PICASA_SEARCH_TEXT, Kind::Edit, {210, 56, 380, 80}, 0},
    {IDC_PICASA_SEARCH, Kind::Button, {386, 56, 460, 80}, IDS_FLICKR_SEARCH_BUTTON},
};
// After the national radios, up-level buttons and paging row the base makes.
constexpr CtrlSpec kCtrlsAfterBrowsing[] = {
    {IDC_PICASA_STATUS, Kind::Static, {20, 484, 320, 504}, 0},
    {16107, Kind::Static, {0, 0, 0, 0}, 0},
    // footer
    {IDC_PICASA_BACK, Kind::Button, {330, 474, 410, 500}, IDS_PICASA_BACK},
    {IDC_PICASA_NEXT, Kind::Button, {420, 474, 500, 500}, IDS_PICASA_NEXT},
    {IDC_PICASA_DOWNLOAD, Kind::Button, {420, 474, 500, 500}, IDS_PICASA_DOWNLOAD},
    {IDC_PICASA_CANCEL, Kind::Button, {578, 474, 658, 500}, IDS_PICASA_CANCEL},
};

// Every control of step 1, shown and hidden together as signInCtrls.
constexpr UINT kLoginCtrls[] = {16069,
                                16074,
                                16073,
                                16086,
                                16085,
                                16089,
                                16088,
                                IDC_PICASA_WITH_ACCOUNT,
                                IDC_PICASA_WITHOUT_ACCOUNT,
                                IDC_PICASA_HOME,
                                IDC_PICASA_ACCOUNT,
                                IDC_PICASA_PASSWORD,
                                16076,
                                16077,
                                IDC_PICASA_REMEMBER,
                                16079};
// The paging controls that OnSearchTab and OnNationalTab show or hide as one group.
constexpr UINT kPageNavigation[] = {IDC_PICASA_NEXT_PAGE, IDC_PICASA_PREV_PAGE, IDC_PICASA_SELECT_ALL,
                                    IDC_PICASA_PAGE, IDC_PICASA_PAGE_TOTAL};

// The terms step's texts and its agree box, passed to the base as termsCtrls.
constexpr UINT kTermsCtrls[] = {16070, 16071, 16072, IDC_PICASA_AGREE};

// Aggregate initialisation is positional, so each entry must stay in PhotoDlgIds field order. The
// last entry names the subfolder that DownloadFolder puts into the path.
constexpr PhotoDlgIds kIds = {
    {IDC_PICASA_PAGE, IDC_PICASA_PAGE_TOTAL, IDC_PICASA_PREV_PAGE, IDC_PICASA_NEXT_PAGE},
    IDC_PICASA_SELECT_ALL,
    IDC_PICASA_SELECTED,
    IDC_PICASA_DOWNLOAD,
    IDC_PICASA_SEARCH_TEXT,
    IDC_PICASA_UP_OWN,
    IDC_PICASA_UP_FRIENDS,
    IDC_PICASA_AGREE,
    IDC_PICASA_NEXT,
    IDC_PICASA_BACK,
    IDC_PICASA_CANCEL,
    IDC_PICASA_SEARCH,
    IDC_PICASA_HOME,
    IDC_PICASA_TAB_SEARCH,
    IDC_PICASA_WITH_ACCOUNT,
    IDC_PICASA_WITHOUT_ACCOUNT,
    IDC_PICASA_HEADER,
    IDC_PICASA_STATUS,
    kLoginCtrls,
    kTermsCtrls,
    IDC_PICASA_SOURCE,
    {IDS_PICASA_SOURCE_OWN, IDS_PICASA_SOURCE_FRIENDS, IDS_PICASA_SOURCE_SEARCH},
    IDS_PICASA_DOWNLOADING,
    L"Picasa Download",
};

}  // namespace

// The three holders read account, password and remember flag from the user's registry key, and the
// service addresses come from LoadAlbumServiceConfig.
PicasaDlg::PicasaDlg(CTessellor* layout, CWnd* parent)
    : PhotoServiceDlg(parent, IDD_PICASA, layout, L"skin_PicasaDlg.xml", kIds),
      m_regAccount(HKEY_CURRENT_USER, QNV_REG_PATH_FREESOUND(), L"PicasaName", L""),
      m_regPassword(HKEY_CURRENT_USER, QNV_REG_PATH_FREESOUND(), L"PicasaPassWord", L""),
      m_regRemember(HKEY_CURRENT_USER, QNV_REG_PATH_FREESOUND(), L"PicasaRememberAccount", FALSE),
      m_config(LoadAlbumServiceConfig()) {
  // Missing values read as the holders' defaults; nothing is written here.
  m_regAccount.Load();
  // Missing values keep the holders' defaults: an empty account and password, and remember off.
  m_regPassword.Load();
  m_regRemember.Load();
}

// The download queue is told to cancel before the window is destroyed and the pages are deleted.
PicasaDlg::~PicasaDlg() {
  m_download.Cancel();
  CGBaseDlg::DestroyWindow();
  // The dialog owns all six pages, including the terms page that is not in m_views. Each pointer
  // is nulled after its delete.
  for (CFlickrHtmlCtrl** view :
       {&m_pViewFriends, &m_pViewSearch, &m_pViewPopular, &m_pViewNational, &m_pViewUser, &m_pViewTerms}) {
    delete *view;
    *view = nullptr;
  }
}

BOOL PicasaDlg::OnInitDialog() {
  CGBaseDlg::OnInitDialog();
  MakeControls(kCtrls);
  MakeBrowsingControls();
  MakeControls(kCtrlsAfterBrowsing);
  // The remember box and the stored account and password are used only when the saved flag is
  // exactly 1.
  SetCheck(IDC_PICASA_REMEMBER, m_regRemember == 1 ? BST_CHECKED : BST_UNCHECKED);
  for (UINT id : {IDC_PICASA_UP_OWN, IDC_PICASA_UP_FRIENDS}) {
    EnableCtrl(id, FALSE);
    ShowCtrl(id, FALSE);
  }
  SetCtrlText(IDC_PICASA_SELECTED, FormatResString(IDS_DOWNLOAD_SELECTED_COUNT, 0));
  SetCtrlText(IDC_PICASA_STATUS, CString());
  ShowCtrl(IDC_PICASA_STATUS, FALSE);
  // The status width is cached for OnPageStatusText, which trims status texts to fit it.
  if (CWnd* status = GetDlgItem(IDC_PICASA_STATUS)) {
    CRect rect;
    status->GetWindowRect(&rect);
    m_nStatusWidth = rect.right - rect.left;
  }
  SetCheck(IDC_PICASA_WITH_ACCOUNT, BST_CHECKED);
  if (m_regRemember == 1) {
    SetCtrlText(IDC_PICASA_ACCOUNT, m_regAccount.Get());
    SetCtrlText(IDC_PICASA_PASSWORD, m_regPassword.Get());
  }
  if (auto* page = GetDlgItem(IDC_PICASA_PAGE)) page->ModifyStyle(0, ES_NUMBER | ES_CENTER);

  // These ids are made bold; 16069, 16073, 16085 and 16088 are step 1 texts, and 16070 and 16071
  // are the terms' title and intro.
  SetBoldFont({16069u, 16073u, 16085u, 16088u, 16070u, 16071u, IDC_PICASA_PAGE_TOTAL, IDC_PICASA_HEADER});

  for (UINT id :
       {16072u, 16070u, 16071u, IDC_PICASA_SEARCH, IDC_PICASA_SEARCH_TEXT, IDC_PICASA_DOWNLOAD,
        IDC_PICASA_SELECTED, IDC_PICASA_AGREE, IDC_PICASA_TAB_NATIONAL, IDC_PICASA_TAB_SEARCH, 16107u})
    ShowCtrl(id, FALSE);
  ShowPageNavigation(FALSE);
  ShowNationalRadios(FALSE);
  EnableCtrl(IDC_PICASA_DOWNLOAD, FALSE);

  // The controls each source shows: own uses UP_OWN, friends uses UP_FRIENDS, and search adds its
  // box, button and tabs. ShowSourceItems and HideSourceItems switch these lists.
  m_sourceItems[0] = {IDC_PICASA_DOWNLOAD, IDC_PICASA_SOURCE,     IDC_PICASA_NEXT_PAGE, IDC_PICASA_PREV_PAGE,
                      IDC_PICASA_BACK,     IDC_PICASA_SELECT_ALL, IDC_PICASA_PAGE,      IDC_PICASA_PAGE_TOTAL,
                      IDC_PICASA_SELECTED, IDC_PICASA_UP_OWN};
  m_sourceItems[1] = {IDC_PICASA_DOWNLOAD,  IDC_PICASA_BACK,       IDC_PICASA_SOURCE, IDC_PICASA_NEXT_PAGE,
                      IDC_PICASA_PREV_PAGE, IDC_PICASA_SELECT_ALL, IDC_PICASA_PAGE,   IDC_PICASA_PAGE_TOTAL,
                      IDC_PICASA_SELECTED,  IDC_PICASA_UP_FRIENDS};
  m_sourceItems[2] = {IDC_PICASA_SEARCH,    IDC_PICASA_SEARCH_TEXT,  IDC_PICASA_DOWNLOAD,
                      IDC_PICASA_NEXT_PAGE, IDC_PICASA_PREV_PAGE,    IDC_PICASA_SELECT_ALL,
                      IDC_PICASA_PAGE,      IDC_PICASA_PAGE_TOTAL,   IDC_PICASA_BACK,
                      IDC_PICASA_SOURCE,    IDC_PICASA_TAB_NATIONAL, IDC_PICASA_TAB_SEARCH,
                      IDC_PICASA_SELECTED};
  ShowCtrl(IDC_PICASA_SOURCE, FALSE);

  // The pages ship with the host; an installation may keep them one folder up.
  const CString module = WAGetModulePath();
  // The page folder is the module's pages folder. If the friends page is not there, the parent
  // folder is tried instead; the trailing '/' is trimmed so that FolderOf yields the parent.
  m_strPageFolder = module + L"system/pages/picasa/";
  if (!IsFile(m_strPageFolder + L"picasa_contracts.htm")) {
    CString parent = module;
    parent.TrimRight(L'/');
    m_strPageFolder = FolderOf(parent) + L"system/pages/picasa/";
  }
  // The terms page may come in a localised form, and its view is rooted at that file's own folder.
  const CString terms =
      service_dlg::LocalisedPage(L"term of use Picasa.htm", m_strPageFolder + L"term of use Picasa.htm");

  struct ViewSpec {
    CFlickrHtmlCtrl** view;
    const wchar_t* page;
    const wchar_t* tag;
    int passKeys;
  };
  // Only the terms page lets keys through to the page (passKeys 1).
  const ViewSpec views[] = {
      {&m_pViewUser, L"Picasa_user.htm", L"HTML_RECT_SET", 0},
      {&m_pViewFriends, L"picasa_contracts.htm", L"HTML_RECT_SET", 0},
      {&m_pViewSearch, L"PicasaSearch.htm", L"HTML_RECT", 0},
      {&m_pViewPopular, L"popular.htm", L"HTML_RECT_POPULAR", 0},
      {&m_pViewNational, L"National.htm", L"HTML_RECT_POPULAR", 0},
      {&m_pViewTerms, nullptr, L"HTML_RECT_TERM_OF_USE", 1},
  };
  for (const ViewSpec& spec : views) {
    *spec.view = MakePageView(spec.passKeys, spec.page ? m_strPageFolder : FolderOf(terms),
                              spec.page ? m_strPageFolder + spec.page : terms, spec.tag, TRUE);
    // Only views that have a page file go into m_views, in table order: user, friends, search,
    // popular, national. Indices 0 to 2 therefore match the source numbers that ShowSourceItems
    // and HideSourceItems use.
    if (spec.page) m_views.push_back(*spec.view);
  }
  for (CFlickrHtmlCtrl* view : {m_pViewUser, m_pViewSearch, m_pViewFriends})
    CallPageScript(view, L"updateTableWH");

  // The dialog opens at step 1 with the terms hidden.
  ShowLoginStep(TRUE);
  ShowTermsStep(FALSE);
  SetWindowTextW(LoadResString(IDS_PICASA_CAPTION));
  UpdatePageButtons();
  return TRUE;
}

// ---------------------------------------------------------------------------
// Control groups

void PicasaDlg::ShowNationalRadios(BOOL show) { ShowCtrls(kPicasaNationalRadios, show); }
void PicasaDlg::ShowPageNavigation(BOOL show) { ShowCtrls(kPageNavigation, show); }

// ---------------------------------------------------------------------------
// Steps

void PicasaDlg::HideBrowsingExtras() { ShowNationalRadios(FALSE); }
void PicasaDlg::LeaveBrowsing() { HideSourceItems(m_nSource); }
void PicasaDlg::BackToSignIn() { m_bLoggedIn = 0; }

bool PicasaDlg::LeaveSignInStep() {
  // The account radio is read once here and decides both which settings are required and whether a
  // sign-in is made.
  m_bAccountMode = GetCheck(IDC_PICASA_WITH_ACCOUNT) == BST_CHECKED ? 1 : 0;
  std::vector<UINT> missing;
  if (m_config.feed.IsEmpty()) missing.push_back(IDS_PICASA_SETTING_FEED);
  // Only a sign-in asks the accounts service.
  if (m_bAccountMode && m_config.accounts.IsEmpty()) missing.push_back(IDS_PICASA_SETTING_ACCOUNTS);
  // Any missing setting keeps the dialog at step 1; the feed is always required.
  if (!ServiceSettingsPresent(IDS_PICASA_SETTINGS_MISSING, missing)) return false;
  if (m_bAccountMode) {
    if (!ServiceReachable()) return false;
    OnSignIn();
    // Without a token, the message shows whether the service could not be reached or the sign-in
    // was refused.
    if (!m_bLoggedIn) {
      DumpMessageBox(LoadResString(m_bSignInUnreachable ? IDS_ONLINE_SERVICE_UNREACHABLE : IDS_PICASA_SIGN_IN_FAILED),
                     MB_OK);
      return false;
    }
    for (CFlickrHtmlCtrl* view :
         {m_pViewSearch, m_pViewPopular, m_pViewNational, m_pViewFriends, m_pViewUser})
      InitPageScript(view);
  }
  // The public pages are set up in both modes; the own and friends pages only after a sign-in.
  for (CFlickrHtmlCtrl* view : {m_pViewSearch, m_pViewPopular, m_pViewNational}) InitPageScript(view);
  return true;
}

// In account mode the own page loads the profile and albums for m_strAccount, and the friends page
// loads the friend list. The region page always loads list 0, to match the first region radio
// checked below.
void PicasaDlg::StartBrowsing() {
  if (m_bAccountMode) {
    CallPageScript(m_pViewUser, L"updateTableWH");
    CallPageScript(m_pViewUser, L"GetUserProfile");
    CallPageScript(m_pViewUser, L"GetAlbum", {m_strAccount});
    SetTips(m_pViewUser);
    CallPageScript(m_pViewFriends, L"updateTableWH");
    CallPageScript(m_pViewFriends, L"GetFriendList", {m_strAccount});
    SetTips(m_pViewFriends);
  }
  CallPageScript(m_pViewSearch, L"updateTableWH");
  SetTips(m_pViewSearch);
  CallPageScript(m_pViewUser, L"updateTableWH");
  SetTips(m_pViewUser);
  SetTips(m_pViewFriends);
  CallPageScript(m_pViewNational, L"GetNationTagList", {L"0"});
  SetTips(m_pViewNational);
  FillSourceCombo(m_bAccountMode);
  for (UINT id : {IDC_PICASA_WITHOUT_ACCOUNT, IDC_PICASA_WITH_ACCOUNT, IDC_PICASA_NEXT})
    ShowCtrl(id, FALSE);
  ShowCtrl(IDC_PICASA_SOURCE, TRUE);
  OnNationalButton(kPicasaNationalRadios[0]);
  // The layout and visible controls follow the combo, or fall back to search when there is no
  // account.
  SwitchSourceView();
}

// Hides the page of the given source and every page after it in m_views. For source 1 that means
// friends, search, popular and national, but not own. It then hides that source's controls;
// numbers outside 0 to 2 do nothing.
void PicasaDlg::HideSourceItems(int source) {
  if (source < 0 || source > 2) return;
  for (std::size_t i = static_cast<std::size_t>(source); i < m_views.size(); ++i) {
    if (m_views[i]) m_views[i]->ShowWindow(SW_HIDE);
  }
  for (UINT id : m_sourceItems[source]) ShowCtrl(id, FALSE);
}

// Shows only the source's own page (m_views index = source) and its controls.
void PicasaDlg::ShowSourceItems(int source) {
  if (source < 0 || source > 2) return;
  if (static_cast<std::size_t>(source) < m_views.size() && m_views[source])
    m_views[source]->ShowWindow(SW_SHOW);
  for (UINT id : m_sourceItems[source]) ShowCtrl(id, TRUE);
}

// ---------------------------------------------------------------------------
// Browsing

void PicasaDlg::InitPageScript(CFlickrHtmlCtrl* view) {
  // The skin folder, background, allowed connection and feed address are set on every page; a null
  // view is skipped.
  if (!view) return;
  CallPageScript(view, L"SetSkinPath", {GetSkinFolder() + L"Flickr/web/"});
  CallPageScript(view, L"updateBKImage");
  view->LimitConnections({m_config.feed});
  CallPageScript(view, L"SetFeedAddress", {m_config.feed});
  // Only a token that was really received goes to a page.
  if (m_bLoggedIn && !m_authToken.empty())
    CallPageScript(view, L"SetAuthString", {CString(Utf8ToWide(m_authToken))});
}

CFlickrHtmlCtrl* PicasaDlg::SecondSourcePage() const { return m_pViewFriends; }

// The combo decides the source only in account mode. A selection outside 0 to 2, such as -1 when
// nothing is selected, falls back to search. For example, with the friends entry selected the
// source is 1 and the layout state 3.
void PicasaDlg::SwitchSourceView() {
  int source = 2;
  if (m_bAccountMode) {
    auto* combo = dynamic_cast<CGComboBox*>(GetDlgItem(IDC_PICASA_SOURCE));
    source = combo ? combo->GetCurSel() : 2;
    if (source < 0 || source > 2) source = 2;
  }
  // The old source's items are hidden only when the source really changes, then the new source is
  // shown and its page is asked to resend its button state and page info.
  if (source != m_nSource) HideSourceItems(m_nSource);
  m_nSource = source;
  ShowSourceItems(source);
  CFlickrHtmlCtrl* page = SourcePage(source);
  CallPageScript(page, L"UpdateSelectAllButtonStatus");
  CallPageScript(page, L"UpdateCurPageInfo");
  CallPageScript(page, L"UpdateTotalPageInfo");
  // Search always opens on its search tab with the paging row, whatever tab was showing before.
  if (source == 2) {
    SetCheck(IDC_PICASA_TAB_SEARCH, 1);
    SetCheck(IDC_PICASA_TAB_NATIONAL, 0);
    OnSearchTab();
    SetLayoutState(2);
    ShowPageNavigation(TRUE);
  } else {
    SetLayoutState(3);
  }
}

// The search tab shows the search box and its page and hides both region pages.
void PicasaDlg::OnSearchTab() {
  ShowNationalRadios(FALSE);
  SetCheck(IDC_PICASA_TAB_NATIONAL, 0);
  SetCheck(IDC_PICASA_TAB_SEARCH, 1);
  ShowCtrl(IDC_PICASA_SEARCH_TEXT, TRUE);
  ShowCtrl(IDC_PICASA_SEARCH, TRUE);
  if (m_pViewSearch) m_pViewSearch->ShowWindow(SW_SHOW);
  if (m_pViewPopular) m_pViewPopular->ShowWindow(SW_HIDE);
  if (m_pViewNational) m_pViewNational->ShowWindow(SW_HIDE);
  ShowPageNavigation(TRUE);
}

// The region tab hides the search box, search page and paging, and shows the national page.
void PicasaDlg::OnNationalTab() {
  ShowNationalRadios(TRUE);
  SetCheck(IDC_PICASA_TAB_NATIONAL, 1);
  SetCheck(IDC_PICASA_TAB_SEARCH, 0);
  ShowCtrl(IDC_PICASA_SEARCH_TEXT, FALSE);
  ShowCtrl(IDC_PICASA_SEARCH, FALSE);
  if (m_pViewSearch) m_pViewSearch->ShowWindow(SW_HIDE);
  if (m_pViewPopular) m_pViewPopular->ShowWindow(SW_HIDE);
  if (m_pViewNational) m_pViewNational->ShowWindow(SW_SHOW);
  ShowPageNavigation(FALSE);
}

void PicasaDlg::OnNationalButton(UINT id) {
  // The radio's index 0 to 5 is the list number sent to the national page. An id that is not one
  // of the radios does nothing.
  for (int i = 0; i < 6; ++i) {
    if (kPicasaNationalRadios[i] != id) continue;
    for (UINT other : kPicasaNationalRadios) SetCheck(other, other == id ? 1 : 0);
    CallPageScript(m_pViewNational, L"GetNationTagList", {Num(i)});
    return;
  }
}

// Empty text is ignored. The watch is armed even when the network is already down, so its first
// tick can prompt the user.
void PicasaDlg::OnSearchButton() {
  const CString text = CtrlText(IDC_PICASA_SEARCH_TEXT);
  if (text.IsEmpty()) return;
  StartNetworkWatch();
  if (IsNetworkAlive() && m_pViewSearch) {
    CallPageScript(m_pViewSearch, L"updateTableWH");
    CallPageScript(m_pViewSearch, L"SearchTag", {text});
  }
}

// The search text comes percent-encoded from a page. It is decoded into the box, and the box's
// text is then the one searched, with "1" as the second argument.
void PicasaDlg::OnPageGoSearch(const CString& payload) {
  StartNetworkWatch();
  if (!IsNetworkAlive()) return;
  ShowNationalRadios(FALSE);
  SetCheck(IDC_PICASA_TAB_SEARCH, 1);
  SetCtrlText(IDC_PICASA_SEARCH_TEXT, UrlDecodePercent(payload));
  const CString text = CtrlText(IDC_PICASA_SEARCH_TEXT);
  if (!text.IsEmpty()) CallPageScript(m_pViewSearch, L"SearchTag", {text, L"1"});
}

// A tag clicked on a page switches to the search tab, hiding the region page if it was showing,
// and searches the decoded tag.
void PicasaDlg::OnPageSearchTag(const CString& payload) {
  StartNetworkWatch();
  if (!IsNetworkAlive()) return;
  if (m_pViewNational && m_pViewNational->IsWindowVisible()) {
    m_pViewNational->ShowWindow(SW_HIDE);
    ShowNationalRadios(FALSE);
  }
  SetCheck(IDC_PICASA_TAB_NATIONAL, 0);
  SetCheck(IDC_PICASA_TAB_SEARCH, 1);
  ShowCtrl(IDC_PICASA_SEARCH_TEXT, TRUE);
  ShowCtrl(IDC_PICASA_SEARCH, TRUE);
  OnSearchTab();
  const CString decoded = UrlDecodePercent(payload);
  CallPageScript(m_pViewSearch, L"SearchTag", {decoded, L"1"});
  SetCtrlText(IDC_PICASA_SEARCH_TEXT, decoded);
}

void PicasaDlg::OnPageStatusText(const CString& payload) {
  // Status texts are ignored while the dialog is hidden. Outside step 3 only the caption is
  // restored.
  if (!IsWindowVisible()) return;
  if (m_nStep != 3) {
    SetWindowTextW(LoadResString(IDS_PICASA_CAPTION));
    return;
  }
  // Line breaks become spaces, the text is cut at 260 characters and fitted to the cached status
  // width.
  CString text = payload;
  text.Replace(L"\r\n", L" ");
  text.Replace(L'\n', L' ');
  text.Replace(L'\r', L' ');
  text = text.Left(260);
  CWnd* status = GetDlgItem(IDC_PICASA_STATUS);
  if (status && status->IsWindowVisible())
    status->SetWindowTextW(StringFitWidth(text, m_nStatusWidth, FALSE));
}

// ---------------------------------------------------------------------------
// Network watch

void PicasaDlg::OnTimer(UINT_PTR id) {
  // A tick of a watch already ended is not heard.
  if (id != m_nTimer || !m_nTimer) return;
  // Only a tick of the watch that is currently running reaches the base: a zero or outdated id is
  // dropped.
  PhotoServiceDlg::OnTimer(id);
}

// ---------------------------------------------------------------------------
// Messages

LRESULT PicasaDlg::OnPageCommand(UINT message, WPARAM wParam, LPARAM) {
  // The base handles the shared commands first. Of the rest, only the token reply is used, and any
  // non-empty token counts as signed in.
  const CString payload = PayloadOf(wParam);
  if (OnPhotoPageCommand(message, wParam, payload)) return 0;
  switch (message) {
    case WM_HTMLCMD_TOKEN:
      if (!payload.IsEmpty()) m_bLoggedIn = 1;
      break;
    default:
      break;
  }
  return 0;
}

LRESULT PicasaDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: {
      const UINT id = LOWORD(wParam);
      const UINT code = HIWORD(wParam);
      // The source combo takes every notification but acts only on a selection change.
      if (id == IDC_PICASA_SOURCE) {
        if (code == CBN_SELCHANGE) SwitchSourceView();
        return 0;
      }
      if (code != BN_CLICKED) break;
      switch (id) {
        case IDC_PICASA_SIGN_IN:
          OnSignIn();
          return 0;
        case IDC_PICASA_REMEMBER:
          OnRememberCheck();
          return 0;
        case IDC_PICASA_TAB_NATIONAL:
          OnNationalTab();
          return 0;
        default:
          // The six region radios made by the base (11241 to 11246) are handled here, before the
          // base sees the click.
          if (id >= 11241 && id <= 11246) {
            OnNationalButton(id);
            return 0;
          }
          break;
      }
      break;
    }
    default:
      break;
  }
  // Anything not handled above, including non-click commands, goes to the shared photo handling.
  return PhotoServiceDlg::WindowProc(message, wParam, lParam);
}
