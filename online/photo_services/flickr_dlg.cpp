/*
 * Runs the photo service's download dialog in three steps: sign in, terms, and browsing. The
 * dialog builds its controls from the tables here, creates seven HTML page views and drives them
 * through CallPageScript, while the base class PhotoServiceDlg gets the shared control ids through
 * kIds. Browsing shows one of three sources, own photos, contacts or search, by index 0 to 2.
 * m_nSource holds the shown source, m_sourceCtrls its controls, and layout states place the views.
 * Page commands reach OnPageCommand, and the base handles them first, while control clicks go
 * through WindowProc before falling to the base.
 */
#include "online/photo_services/flickr_dlg.h"

#include <algorithm>

#include "host_sdk/core/files.h"
#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/net/network_state.h"
#include "host_sdk/ui/controls_combo.h"
#include "host_sdk/ui/controls_edit.h"
#include "online/photo_services/request_signer.h"

namespace {

using service_dlg::CtrlSpec;
using service_dlg::Kind;
using service_dlg::Num;

// The dialog template: every control, where it sits and its caption string.
constexpr CtrlSpec kCtrls[] = {
    // step 1
    {IDC_FLICKR_STEP1_FIRST, Kind::Static, {40, 70, 640, 92}, IDS_FLICKR_STEP1_INTRO},
    {10963, Kind::Static, {40, 100, 640, 122}, IDS_FLICKR_STEP1_QUESTION},
    {10964, Kind::Static, {60, 150, 640, 172}, IDS_FLICKR_STEP1_WITH_ACCOUNT},
    {10965, Kind::Static, {60, 250, 640, 272}, IDS_FLICKR_STEP1_WITHOUT_ACCOUNT},
    {10966, Kind::Static, {80, 176, 640, 198}, IDS_FLICKR_STEP1_WITH_ACCOUNT_NOTE},
    {10967, Kind::Static, {80, 276, 640, 298}, IDS_FLICKR_STEP1_WITHOUT_ACCOUNT_NOTE},
    {IDC_FLICKR_STEP1_LAST, Kind::Static, {40, 330, 640, 352}, IDS_FLICKR_STEP1_LICENCE_NOTE},
    {IDC_FLICKR_WITH_ACCOUNT, Kind::Radio, {40, 150, 58, 168}, 0},
    {IDC_FLICKR_WITHOUT_ACCOUNT, Kind::Radio, {40, 250, 58, 268}, 0},
    {IDC_FLICKR_LOGIN, Kind::Button, {80, 204, 200, 230}, IDS_FLICKR_SIGN_IN},
    {IDC_FLICKR_HOME, Kind::Button, {210, 204, 330, 230}, IDS_FLICKR_HOME},
    // step 2
    {IDC_FLICKR_TERMS_TITLE, Kind::Static, {20, 14, 640, 36}, IDS_FLICKR_TERMS_TITLE},
    {IDC_FLICKR_TERMS_TEXT, Kind::Static, {20, 420, 640, 440}, IDS_FLICKR_TERMS_TEXT},
    {IDC_FLICKR_AGREE, Kind::Check, {20, 444, 300, 462}, IDS_DOWNLOAD_AGREE},
    // step 3
    {IDC_FLICKR_SOURCE, Kind::Combo, {20, 56, 200, 80}, 0},
    {IDC_FLICKR_SIZE, Kind::Combo, {470, 446, 658, 468}, 0},
    {IDC_FLICKR_SORT, Kind::Combo, {470, 56, 658, 80}, 0},
    {IDC_FLICKR_SEARCH_TEXT, Kind::Edit, {210, 56, 380, 80}, 0},
    {IDC_FLICKR_SEARCH, Kind::Button, {386, 56, 460, 80}, IDS_FLICKR_SEARCH_BUTTON},
    {IDC_FLICKR_TAB_TAGS, Kind::Check, {20, 86, 140, 106}, IDS_FLICKR_TAB_TAGS},
    {IDC_FLICKR_TAB_REGIONS, Kind::Check, {146, 86, 266, 106}, IDS_FLICKR_TAB_REGIONS},
    {IDC_FLICKR_TAB_SEARCH, Kind::Check, {272, 86, 392, 106}, IDS_FLICKR_TAB_SEARCH},
    {IDC_FLICKR_TAGS_TODAY, Kind::Radio, {20, 108, 38, 122}, 0},
    {IDC_FLICKR_TAGS_TODAY_LABEL, Kind::Static, {40, 108, 200, 122}, IDS_FLICKR_TAGS_TODAY},
    {IDC_FLICKR_TAGS_WEEK, Kind::Radio, {210, 108, 228, 122}, 0},
    {IDC_FLICKR_TAGS_WEEK_LABEL, Kind::Static, {230, 108, 400, 122}, IDS_FLICKR_TAGS_WEEK},
};
// After the region radios, up-level buttons and paging row the base makes.
constexpr CtrlSpec kCtrlsAfterBrowsing[] = {
    {IDC_FLICKR_STATUS, Kind::Static, {20, 478, 320, 500}, 0},
    {IDC_FLICKR_HEADER, Kind::Static, {20, 14, 640, 36}, IDS_FLICKR_CAPTION},
    {IDC_FLICKR_SOURCE_NOTE, Kind::Static, {20, 424, 460, 440}, 0},
    // footer
    {IDC_FLICKR_BACK, Kind::Button, {330, 474, 410, 500}, IDS_FLICKR_BACK},
    {IDC_FLICKR_NEXT, Kind::Button, {420, 474, 500, 500}, IDS_FLICKR_NEXT},
    {IDC_FLICKR_DOWNLOAD, Kind::Button, {420, 474, 500, 500}, IDS_FLICKR_DOWNLOAD},
    {IDC_FLICKR_CLOSE, Kind::Button, {578, 474, 658, 500}, IDS_FLICKR_CLOSE},
};

// OnInitDialog hides all of these in one call; they appear only once browsing starts.
constexpr UINT kStep3Ctrls[] = {IDC_FLICKR_SEARCH_TEXT, IDC_FLICKR_SEARCH, IDC_FLICKR_DOWNLOAD, IDC_FLICKR_NEXT_PAGE,
                                IDC_FLICKR_PREV_PAGE, IDC_FLICKR_SELECT_ALL, IDC_FLICKR_PAGE, IDC_FLICKR_PAGE_TOTAL,
                                IDC_FLICKR_SELECTED, IDC_FLICKR_STATUS, IDC_FLICKR_UP_OWN, IDC_FLICKR_UP_CONTACTS,
                                IDC_FLICKR_SOURCE, IDC_FLICKR_SORT, IDC_FLICKR_TAB_TAGS, IDC_FLICKR_TAB_REGIONS,
                                IDC_FLICKR_TAB_SEARCH, IDC_FLICKR_SOURCE_NOTE};
// ShowTagControls toggles these four: the two hot-tag radios and their labels.
constexpr UINT kTagCtrls[] = {IDC_FLICKR_TAGS_TODAY, IDC_FLICKR_TAGS_WEEK, IDC_FLICKR_TAGS_TODAY_LABEL,
                              IDC_FLICKR_TAGS_WEEK_LABEL};
// The paging row is shown on the search tab and hidden on the tags and regions tabs.
constexpr UINT kPageNavigation[] = {IDC_FLICKR_NEXT_PAGE, IDC_FLICKR_PREV_PAGE, IDC_FLICKR_SELECT_ALL,
                                    IDC_FLICKR_PAGE, IDC_FLICKR_PAGE_TOTAL};
// The arguments of the six region buttons (the last two are not in id order).
constexpr const wchar_t* kRegionArguments[] = {L"0", L"1", L"2", L"3", L"5", L"4"};

// The step-1 controls, handed to the base through kIds. The plain numbers must match the ids of
// the kCtrls entries.
constexpr UINT kSignInCtrls[] = {IDC_FLICKR_LOGIN, IDC_FLICKR_STEP1_FIRST, 10963, 10964, 10965, 10966, 10967,
                                  IDC_FLICKR_STEP1_LAST, IDC_FLICKR_WITH_ACCOUNT, IDC_FLICKR_WITHOUT_ACCOUNT,
                                  IDC_FLICKR_HOME};
// The step-2 controls, also handed to the base through kIds.
constexpr UINT kTermsCtrls[] = {IDC_FLICKR_TERMS_TITLE, IDC_FLICKR_TERMS_TEXT, IDC_FLICKR_AGREE};

// Aggregate initialisation: the values fill the fields of PhotoDlgIds in declaration order, so a
// reordered struct silently swaps ids.
constexpr PhotoDlgIds kIds = {
    {IDC_FLICKR_PAGE, IDC_FLICKR_PAGE_TOTAL, IDC_FLICKR_PREV_PAGE, IDC_FLICKR_NEXT_PAGE},
    IDC_FLICKR_SELECT_ALL,
    IDC_FLICKR_SELECTED,
    IDC_FLICKR_DOWNLOAD,
    IDC_FLICKR_SEARCH_TEXT,
    IDC_FLICKR_UP_OWN,
    IDC_FLICKR_UP_CONTACTS,
    IDC_FLICKR_AGREE,
    IDC_FLICKR_NEXT,
    IDC_FLICKR_BACK,
    IDC_FLICKR_CLOSE,
    IDC_FLICKR_SEARCH,
    IDC_FLICKR_HOME,
    IDC_FLICKR_TAB_SEARCH,
    IDC_FLICKR_WITH_ACCOUNT,
    IDC_FLICKR_WITHOUT_ACCOUNT,
    IDC_FLICKR_HEADER,
    IDC_FLICKR_STATUS,
    kSignInCtrls,
    kTermsCtrls,
    IDC_FLICKR_SOURCE,
    {IDS_FLICKR_SOURCE_OWN, IDS_FLICKR_SOURCE_CONTACTS, IDS_FLICKR_SOURCE_SEARCH},
    IDS_FLICKR_DOWNLOADING,
    L"Flickr Download",
};

}  // namespace

// The settings are read once at construction. Values that are missing stay empty and surface
// through MissingSettings when the user signs in or leaves step 1.
FlickrDlg::FlickrDlg(CTessellor* layout, CWnd* parent)
    : PhotoServiceDlg(parent, IDD_FLICKR, layout, L"skin_FlickrDlg.xml", kIds), m_config(LoadFlickrConfig()) {
  // -1 means no source is shown: HideSource ignores it, and SwitchSourceView treats any index as a
  // change.
  m_nSource = -1;
}

FlickrDlg::~FlickrDlg() {
  // The download is stopped first so that no transfer outlives the dialog it reports to.
  m_download.Cancel();
  // The window goes before the page views it hosts are deleted.
  CGBaseDlg::DestroyWindow();
  for (CFlickrHtmlCtrl** view : {&m_pViewUser, &m_pViewContacts, &m_pViewSearch, &m_pViewTags, &m_pViewRegions,
                                 &m_pViewTerms, &m_pViewUserHidden}) {
    // Each pointer is cleared after deletion so that later null checks on the views hold.
    delete *view;
    *view = nullptr;
  }
  delete m_pLoginBrowser;
  m_pLoginBrowser = nullptr;
}

BOOL FlickrDlg::OnInitDialog() {
  CGBaseDlg::OnInitDialog();
  // Controls are made in three batches in this order, with the browsing controls of the base
  // between the two tables.
  MakeControls(kCtrls);
  MakeBrowsingControls();
  MakeControls(kCtrlsAfterBrowsing);
  SetCheck(IDC_FLICKR_WITH_ACCOUNT, BST_CHECKED);
  // The casts guard against a control of another type; the box is then left unfilled.
  if (auto* size = dynamic_cast<CGComboBox*>(GetDlgItem(IDC_FLICKR_SIZE))) {
    // One entry per string id from first to last, so those ids must be contiguous. The selected
    // index is what OnDownloadSizeChange later passes to the pages.
    for (UINT id = IDS_FLICKR_SIZE_FIRST; id <= IDS_FLICKR_SIZE_LAST; ++id) size->AddString(LoadResString(id));
    size->SetCurSel(5);
  }
  if (auto* sort = dynamic_cast<CGComboBox*>(GetDlgItem(IDC_FLICKR_SORT))) {
    // The entry order fixes the index that OnSortChange passes to SetSortMethod.
    for (UINT id : {IDS_FLICKR_SORT_RELEVANT, IDS_FLICKR_SORT_RECENT, IDS_FLICKR_SORT_INTERESTING})
      sort->AddString(LoadResString(id));
    sort->SetCurSel(0);
  }
  SetBoldFont({IDC_FLICKR_PAGE_TOTAL, 10962u, 10963u, 10964u, 10965u, IDC_FLICKR_TERMS_TITLE, IDC_FLICKR_HEADER});
  // The page box takes at most three characters, digits only, centred.
  if (auto* page = dynamic_cast<CEdit*>(GetDlgItem(IDC_FLICKR_PAGE))) page->LimitText(3);
  if (auto* page = GetDlgItem(IDC_FLICKR_PAGE)) page->ModifyStyle(0, ES_NUMBER | ES_CENTER);
  EnableCtrl(IDC_FLICKR_DOWNLOAD, FALSE);
  EnableCtrl(IDC_FLICKR_UP_OWN, FALSE);
  EnableCtrl(IDC_FLICKR_UP_CONTACTS, FALSE);
  // Search is the default tab and today the default hot-tag period; OnTagsTab reads the week radio
  // to choose.
  SetCheck(IDC_FLICKR_TAB_SEARCH, BST_CHECKED);
  SetCheck(IDC_FLICKR_TAGS_TODAY, BST_CHECKED);

  // Everything of steps 2 and 3 starts hidden.
  ShowCtrls(kStep3Ctrls, FALSE);
  ShowTagControls(FALSE);
  ShowRegionRadios(FALSE);
  for (UINT id : {IDC_FLICKR_TERMS_TITLE, IDC_FLICKR_TERMS_TEXT, IDC_FLICKR_AGREE}) ShowCtrl(id, FALSE);
  SetCtrlText(IDC_FLICKR_SELECTED, FormatResString(IDS_DOWNLOAD_SELECTED_COUNT, 0));

  // The controls shared by the own and contacts sources.
  const UINT common[] = {IDC_FLICKR_DOWNLOAD, IDC_FLICKR_SOURCE,    IDC_FLICKR_NEXT_PAGE, IDC_FLICKR_PREV_PAGE,
                         IDC_FLICKR_BACK,     IDC_FLICKR_SELECT_ALL, IDC_FLICKR_PAGE,     IDC_FLICKR_PAGE_TOTAL,
                         IDC_FLICKR_SELECTED};
  // m_sourceCtrls[i] is what SwitchSourceView shows and HideSource hides for source i: 0 own, 1
  // contacts, 2 search.
  m_sourceCtrls[0].assign(std::begin(common), std::end(common));
  m_sourceCtrls[0].insert(m_sourceCtrls[0].end(), {IDC_FLICKR_UP_OWN, IDC_FLICKR_SOURCE_NOTE});
  m_sourceCtrls[1].assign(std::begin(common), std::end(common));
  m_sourceCtrls[1].insert(m_sourceCtrls[1].end(), {IDC_FLICKR_UP_CONTACTS, IDC_FLICKR_SOURCE_NOTE});
  // Search has its own set: search box and button, tabs and sort, but no up-level buttons.
  m_sourceCtrls[2] = {IDC_FLICKR_SEARCH,   IDC_FLICKR_SEARCH_TEXT, IDC_FLICKR_DOWNLOAD,   IDC_FLICKR_NEXT_PAGE,
                      IDC_FLICKR_PREV_PAGE, IDC_FLICKR_SELECT_ALL, IDC_FLICKR_PAGE,       IDC_FLICKR_PAGE_TOTAL,
                      IDC_FLICKR_BACK,      IDC_FLICKR_SOURCE,     IDC_FLICKR_TAB_TAGS,   IDC_FLICKR_TAB_REGIONS,
                      IDC_FLICKR_TAB_SEARCH, IDC_FLICKR_SELECTED,  IDC_FLICKR_SORT,       IDC_FLICKR_SOURCE_NOTE};

  // The pages ship with the host, beside its skins.
  m_strPageFolder = WAGetModulePath() + L"system/pages/flickr/";
  // A full path to the terms page; the folder it lives in is taken from it below.
  const CString terms =
      service_dlg::LocalisedPage(L"term of use Flickr.htm", m_strPageFolder + L"term of use Flickr.htm");

  // state is the layout state applied before the view is made, so the view takes the rect its tag
  // has in that state. passKeys is passed as the first argument of MakePageView.
  struct ViewSpec {
    CFlickrHtmlCtrl** view;
    const wchar_t* page;
    const wchar_t* tag;
    int state;
    int passKeys;
  };
  // The terms view alone has no page name and uses the terms path. user.htm is loaded twice, once
  // into a hidden view with its own tag and state.
  const ViewSpec views[] = {
      {&m_pViewUser, L"user.htm", L"HTML_RECT_SET", 3, 0},
      {&m_pViewContacts, L"contracts.htm", L"HTML_RECT_SET", 3, 0},
      {&m_pViewSearch, L"search.htm", L"HTML_RECT", 2, 0},
      {&m_pViewTags, L"popular.htm", L"HTML_RECT_POPULAR", 2, 0},
      {&m_pViewRegions, L"National.htm", L"HTML_RECT_POPULAR", 4, 0},
      {&m_pViewTerms, nullptr, L"HTML_RECT_TERM_OF_USE", 1, 1},
      {&m_pViewUserHidden, L"user.htm", L"HTML_RECT", 2, 0},
  };
  for (const ViewSpec& spec : views) {
    // Each view's rect is the one its layout state places.
    if (GetLayout()) CGBaseWnd::SetLayoutState(spec.state);
    // For the terms view the folder is the path up to and including its last '/'.
    const CString folder = spec.page ? m_strPageFolder : terms.Left(std::max(terms.ReverseFind(L'/'), 0) + 1);
    *spec.view = MakePageView(spec.passKeys, folder, spec.page ? m_strPageFolder + spec.page : terms, spec.tag, TRUE);
  }
  // Runs once the views exist, on the three views that list photos.
  for (CFlickrHtmlCtrl* view : {m_pViewUser, m_pViewSearch, m_pViewContacts}) CallPageScript(view, L"updateTableWH");

  ShowLoginStep(TRUE);
  ShowTermsStep(FALSE);
  SetWindowTextW(LoadResString(IDS_FLICKR_CAPTION));
  UpdatePageButtons();
  return TRUE;
}

// api is not checked, since parsing falls back to the site when it is missing.
std::vector<UINT> FlickrDlg::MissingSettings() const {
  std::vector<UINT> missing;
  if (m_config.apiKey.IsEmpty()) missing.push_back(IDS_FLICKR_SETTING_API_KEY);
  if (m_config.sharedSecret.IsEmpty()) missing.push_back(IDS_FLICKR_SETTING_SECRET);
  if (m_config.site.IsEmpty()) missing.push_back(IDS_FLICKR_SETTING_SITE);
  return missing;
}

// A null view is ignored. The keys go first, and the connection limit is set before the page is
// told the addresses.
void FlickrDlg::InitPageScript(CFlickrHtmlCtrl* view) {
  if (!view) return;
  CallPageScript(view, L"SetAPIKey", {m_config.apiKey});
  CallPageScript(view, L"SetSecret", {m_config.sharedSecret});
  // Our pages learn where the service is from the same configuration as the
  // keys, and may connect there and nowhere else.
  view->LimitConnections({m_config.api, m_config.site});
  CallPageScript(view, L"SetServiceAddress", {m_config.api, m_config.site});
  CallPageScript(view, L"SetSkinPath", {GetSkinFolder() + L"Flickr/web/"});
  CallPageScript(view, L"updateBKImage");
}

// ---------------------------------------------------------------------------
// Control groups

void FlickrDlg::ShowTagControls(BOOL show) { ShowCtrls(kTagCtrls, show); }

void FlickrDlg::ShowRegionRadios(BOOL show) {
  // Relies on the region ids being contiguous from first to last.
  for (UINT id = IDC_FLICKR_REGION_FIRST; id <= IDC_FLICKR_REGION_LAST; ++id) ShowCtrl(id, show);
}

void FlickrDlg::ShowPageNavigation(BOOL show) { ShowCtrls(kPageNavigation, show); }

// The three tabs are check boxes, and callers pass exactly one 1 to keep them exclusive.
void FlickrDlg::SetTabChecks(int tags, int regions, int search) {
  SetCheck(IDC_FLICKR_TAB_TAGS, tags);
  SetCheck(IDC_FLICKR_TAB_REGIONS, regions);
  SetCheck(IDC_FLICKR_TAB_SEARCH, search);
}

CFlickrHtmlCtrl* FlickrDlg::SecondSourcePage() const { return m_pViewContacts; }

// ---------------------------------------------------------------------------
// Steps

void FlickrDlg::HideBrowsingExtras() {
  // Hides the tag row, the region radios and the size box, which SwitchSourceView shows again.
  ShowTagControls(FALSE);
  ShowRegionRadios(FALSE);
  ShowCtrl(IDC_FLICKR_SIZE, FALSE);
}

// m_nSource is left as it was; StartBrowsing resets it.
void FlickrDlg::LeaveBrowsing() {
  HideSource(m_nSource);
  HideBrowsingExtras();
}

void FlickrDlg::OnLoginButton() {
  // Nothing happens without the settings or a reachable service. Only the own-photos view is
  // prepared, and m_bLoggedIn is set later when a non-empty frob comes back through OnPageCommand.
  if (!ServiceSettingsPresent(IDS_FLICKR_SETTINGS_MISSING, MissingSettings()) || !ServiceReachable()) return;
  InitPageScript(m_pViewUser);
  CallPageScript(m_pViewUser, L"FlickrLogin");
}

bool FlickrDlg::LeaveSignInStep() {
  // The radio is read on each attempt, so going back and switching modes takes effect.
  m_bAccountMode = GetCheck(IDC_FLICKR_WITH_ACCOUNT) == BST_CHECKED ? 1 : 0;
  if (!ServiceSettingsPresent(IDS_FLICKR_SETTINGS_MISSING, MissingSettings())) return false;
  if (m_bAccountMode) {
    // Account mode needs a finished sign-in; returning false keeps the user on step 1.
    if (!m_bLoggedIn) {
      DumpMessageBox(LoadResString(IDS_FLICKR_SIGN_IN_FIRST), MB_OK);
      return false;
    }
    for (CFlickrHtmlCtrl* view : {m_pViewSearch, m_pViewTags, m_pViewRegions, m_pViewContacts, m_pViewUser})
      InitPageScript(view);
    CallPageScript(m_pViewUser, L"SetNotInSetText", {LoadResString(IDS_FLICKR_NOT_IN_SET)});
    CallPageScript(m_pViewUser, L"SetPhotosText", {LoadResString(IDS_FLICKR_PHOTOS)});
  }
  // These three views serve both modes and always get the keys and addresses.
  for (CFlickrHtmlCtrl* view : {m_pViewSearch, m_pViewTags, m_pViewRegions}) InitPageScript(view);
  return true;
}

void FlickrDlg::StartBrowsing() {
  // Only account mode hands the tokens to the own-photos and contacts views and loads profile,
  // sets and contacts.
  if (m_bAccountMode) {
    for (CFlickrHtmlCtrl* view : {m_pViewUser, m_pViewContacts}) {
      CallPageScript(view, L"setIsLogin", {L"TRUE"});
      CallPageScript(view, L"setOAuth1Token", {m_strOAuthToken});
      CallPageScript(view, L"setOAuth1Secret", {m_strOAuthTokenSecret});
      CallPageScript(view, L"updateTableWH");
      if (view == m_pViewUser) {
        CallPageScript(view, L"GetUserProfile");
        CallPageScript(view, L"GetPhotoSetList");
      } else {
        CallPageScript(view, L"GetContactListEx");
      }
      SetTips(view);
    }
    CallPageScript(m_pViewSearch, L"GetLicenseInfo");
    SetTips(m_pViewSearch);
  }
  for (CFlickrHtmlCtrl* view : {m_pViewSearch, m_pViewUser, m_pViewContacts}) {
    CallPageScript(view, L"GetLicenseInfo");
    SetTips(view);
  }
  CallPageScript(m_pViewRegions, L"GetNationTagList", {L"0"});
  SetTips(m_pViewRegions);
  FillSourceCombo(m_bAccountMode);
  for (UINT id : {IDC_FLICKR_WITH_ACCOUNT, IDC_FLICKR_WITHOUT_ACCOUNT, IDC_FLICKR_LOGIN, IDC_FLICKR_NEXT})
    ShowCtrl(id, FALSE);
  ShowCtrl(IDC_FLICKR_SOURCE, TRUE);
  // Checks the first region radio and loads its list.
  OnRegionButton(IDC_FLICKR_REGION_FIRST);
  // A new start: the source is shown again from scratch.
  m_nSource = -1;
  SwitchSourceView();
}

void FlickrDlg::HideSource(int source) {
  // -1 and any other index outside 0 to 2 are ignored.
  if (source < 0 || source > 2) return;
  for (UINT id : m_sourceCtrls[source]) ShowCtrl(id, FALSE);
  // The source's view and every view after it in the order own, contacts, search, tags, regions.
  CFlickrHtmlCtrl* order[] = {m_pViewUser, m_pViewContacts, m_pViewSearch, m_pViewTags, m_pViewRegions};
  // Hides the source's view and every later one: source 1 hides contacts, search, tags and regions
  // but leaves own photos.
  for (int i = source; i < 5; ++i) {
    if (order[i]) order[i]->ShowWindow(SW_HIDE);
  }
}

// ---------------------------------------------------------------------------
// Sources and tabs

int FlickrDlg::SourceIndex() const {
  // Without an account the source is always search. No selection (-1) or an index past 2 also
  // gives search.
  if (!m_bAccountMode) return 2;
  auto* combo = dynamic_cast<CGComboBox*>(GetDlgItem(IDC_FLICKR_SOURCE));
  const int index = combo ? combo->GetCurSel() : 2;
  return index < 0 || index > 2 ? 2 : index;
}

void FlickrDlg::SwitchSourceView() {
  const int index = SourceIndex();
  // Hiding and showing happen only when the source changed; the switch below runs every time.
  if (index != m_nSource) {
    HideSource(m_nSource);
    m_nSource = index;
    if (CFlickrHtmlCtrl* view = SourcePage(index)) view->ShowWindow(SW_SHOW);
    for (UINT id : m_sourceCtrls[index]) ShowCtrl(id, TRUE);
  }
  // Own photos refresh the page's select-all and paging info and use layout state 3, contacts only
  // the layout. Search opens the search tab with layout state 2.
  switch (m_nSource) {
    case 0:
      CallPageScript(m_pViewUser, L"UpdateSelectAllButtonStatus");
      CallPageScript(m_pViewUser, L"UpdateCurPageInfo");
      CallPageScript(m_pViewUser, L"UpdateTotalPageInfo");
      SetLayoutState(3);
      break;
    case 1:
      SetLayoutState(3);
      break;
    default:
      OnSearchTab();
      SetLayoutState(2);
      ShowPageNavigation(TRUE);
      break;
  }
  ShowCtrl(IDC_FLICKR_SIZE, TRUE);
}

void FlickrDlg::OnSearchTab() {
  ShowTagControls(FALSE);
  ShowRegionRadios(FALSE);
  SetTabChecks(0, 0, 1);
  ShowCtrl(IDC_FLICKR_SEARCH_TEXT, TRUE);
  ShowCtrl(IDC_FLICKR_SEARCH, TRUE);
  if (m_pViewSearch) m_pViewSearch->ShowWindow(SW_SHOW);
  if (m_pViewTags) m_pViewTags->ShowWindow(SW_HIDE);
  if (m_pViewRegions) m_pViewRegions->ShowWindow(SW_HIDE);
  ShowPageNavigation(TRUE);
  // The search layout is applied here only in step 3 with the search source shown.
  if (m_nStep == 3 && m_nSource == 2) SetLayoutState(2);
}

void FlickrDlg::OnRegionTab() {
  ShowTagControls(FALSE);
  ShowRegionRadios(TRUE);
  SetTabChecks(0, 1, 0);
  ShowCtrl(IDC_FLICKR_SEARCH_TEXT, FALSE);
  ShowCtrl(IDC_FLICKR_SEARCH, FALSE);
  if (m_pViewSearch) m_pViewSearch->ShowWindow(SW_HIDE);
  if (m_pViewTags) m_pViewTags->ShowWindow(SW_HIDE);
  if (m_pViewRegions) m_pViewRegions->ShowWindow(SW_SHOW);
  ShowPageNavigation(FALSE);
  // The region list uses layout state 4, the tags and search lists state 2.
  SetLayoutState(4);
}

void FlickrDlg::OnTagsTab() {
  ShowTagControls(TRUE);
  ShowRegionRadios(FALSE);
  SetTabChecks(1, 0, 0);
  ShowCtrl(IDC_FLICKR_SEARCH_TEXT, FALSE);
  ShowCtrl(IDC_FLICKR_SEARCH, FALSE);
  if (m_pViewSearch) m_pViewSearch->ShowWindow(SW_HIDE);
  // The region list lies where the tags go.
  if (m_pViewRegions) m_pViewRegions->ShowWindow(SW_HIDE);
  if (m_pViewTags) m_pViewTags->ShowWindow(SW_SHOW);
  ShowPageNavigation(FALSE);
  SetLayoutState(2);
  // Asks for the week list when that radio is checked, else for today's.
  CallPageScript(m_pViewTags, L"GetHotTagList", {GetCheck(IDC_FLICKR_TAGS_WEEK) == BST_CHECKED ? L"1" : L"0"});
}

void FlickrDlg::OnRegionButton(UINT id) {
  // Ids outside the region range are ignored. The offset indexes kRegionArguments, whose six
  // entries must match the six region ids.
  if (id < IDC_FLICKR_REGION_FIRST || id > IDC_FLICKR_REGION_LAST) return;
  for (UINT r = IDC_FLICKR_REGION_FIRST; r <= IDC_FLICKR_REGION_LAST; ++r) SetCheck(r, r == id ? 1 : 0);
  CallPageScript(m_pViewRegions, L"GetNationTagList", {kRegionArguments[id - IDC_FLICKR_REGION_FIRST]});
}

void FlickrDlg::OnHotTagRadio(UINT id) {
  SetCheck(IDC_FLICKR_TAGS_TODAY, id == IDC_FLICKR_TAGS_TODAY ? 1 : 0);
  SetCheck(IDC_FLICKR_TAGS_WEEK, id == IDC_FLICKR_TAGS_WEEK ? 1 : 0);
  // The two radios are kept exclusive by hand before the list is asked for.
  CallPageScript(m_pViewTags, L"GetHotTagList", {id == IDC_FLICKR_TAGS_WEEK ? L"1" : L"0"});
}

void FlickrDlg::OnDownloadSizeChange() {
  auto* combo = dynamic_cast<CGComboBox*>(GetDlgItem(IDC_FLICKR_SIZE));
  // With no combo the index is 0.
  const CString index = Num(combo ? combo->GetCurSel() : 0);
  for (CFlickrHtmlCtrl* view : {m_pViewSearch, m_pViewContacts, m_pViewUser})
    CallPageScript(view, L"SetDownloadSize", {index});
}

void FlickrDlg::Search(const CString& text) {
  if (m_pViewSearch) CallPageScript(m_pViewSearch, L"Search", {text, L"1"});
}

void FlickrDlg::OnSearchButton() {
  const CString text = CtrlText(IDC_FLICKR_SEARCH_TEXT);
  // An empty box does nothing. Otherwise the network watch starts even when offline, but the
  // search runs only online.
  if (text.IsEmpty()) return;
  StartNetworkWatch();
  if (IsNetworkAlive()) Search(text);
}

void FlickrDlg::OnSortChange() {
  auto* combo = dynamic_cast<CGComboBox*>(GetDlgItem(IDC_FLICKR_SORT));
  CallPageScript(m_pViewSearch, L"SetSortMethod", {Num(combo ? combo->GetCurSel() : 0)});
  // A new sort order reruns the search with the text in the box.
  OnSearchButton();
}

void FlickrDlg::OnPageGoSearch(const CString& payload) {
  StartNetworkWatch();
  if (!IsNetworkAlive()) return;
  ShowTagControls(FALSE);
  ShowRegionRadios(FALSE);
  SetCheck(IDC_FLICKR_TAB_TAGS, 0);
  SetCheck(IDC_FLICKR_TAB_SEARCH, 1);
  // The payload is percent-decoded into the box, and the search uses the text read back from the
  // box.
  SetCtrlText(IDC_FLICKR_SEARCH_TEXT, UrlDecodePercent(payload));
  const CString text = CtrlText(IDC_FLICKR_SEARCH_TEXT);
  if (!text.IsEmpty()) Search(text);
}

void FlickrDlg::OnPageSearchTag(const CString& payload) {
  StartNetworkWatch();
  if (!IsNetworkAlive()) return;
  // Tag and region views are closed only when visible, with their own controls.
  if (m_pViewTags && m_pViewTags->IsWindowVisible()) {
    m_pViewTags->ShowWindow(SW_HIDE);
    ShowTagControls(FALSE);
  }
  if (m_pViewRegions && m_pViewRegions->IsWindowVisible()) {
    m_pViewRegions->ShowWindow(SW_HIDE);
    ShowRegionRadios(FALSE);
  }
  SetTabChecks(0, 0, 1);
  ShowCtrl(IDC_FLICKR_SEARCH_TEXT, TRUE);
  ShowCtrl(IDC_FLICKR_SEARCH, TRUE);
  OnSearchTab();
  const CString decoded = UrlDecodePercent(payload);
  // Here the decoded text is searched directly and only then written to the box.
  Search(decoded);
  SetCtrlText(IDC_FLICKR_SEARCH_TEXT, decoded);
}

void FlickrDlg::OnPageStatusText(const CString& payload) {
  // Status text is dropped while the dialog is hidden.
  if (!IsWindowVisible()) return;
  if (m_nStep == 3) {
    // In step 3 it goes to the status line if that is visible. In other steps the payload is
    // ignored and the caption is reset.
    if (CWnd* status = GetDlgItem(IDC_FLICKR_STATUS); status && status->IsWindowVisible())
      status->SetWindowTextW(payload);
  } else {
    SetWindowTextW(LoadResString(IDS_FLICKR_CAPTION));
  }
}

// ---------------------------------------------------------------------------
// Messages

LRESULT FlickrDlg::OnPageCommand(UINT message, WPARAM wParam, LPARAM lParam) {
  // Login:/LogOut: share numbers with payload messages but carry none.
  if (wParam == 0 && message != WM_HTMLCMD_DOWNLOAD && message != WM_HTMLCMD_DOCUMENT_DONE) return 0;
  // The base's photo-page handler goes first; a command it takes is not seen below.
  const CString payload = PayloadOf(wParam);
  if (OnPhotoPageCommand(message, wParam, payload)) return 0;
  switch (message) {
    case WM_HTMLCMD_FROB:
      m_strFrob = payload;
      // Any frob is stored, but only a non-empty one marks the user signed in, and an empty one
      // does not clear it.
      if (!payload.IsEmpty()) m_bLoggedIn = 1;
      break;
    case WM_HTMLCMD_OAUTH1:
      OnPageOAuthRequestToken(payload);
      break;
    case WM_HTMLCMD_OAUTH3:
      OnPageOAuthAccessToken(payload);
      break;
    case WM_HTMLCMD_SIGN:
      // lParam is taken as the view that asked; OnPageSign answers only one of this dialog's own
      // views.
      OnPageSign(payload, reinterpret_cast<CFlickrHtmlCtrl*>(lParam));
      break;
    default:
      break;
  }
  return 0;
}

void FlickrDlg::OnPageSign(const CString& payload, CFlickrHtmlCtrl* view) {
  CString signature;
  // When signing fails, no reply is sent.
  if (!SignPagePayload(payload, &signature)) return;
  // Only one of our own views may be answered.
  for (CFlickrHtmlCtrl* own : {m_pViewUser, m_pViewContacts, m_pViewSearch, m_pViewTags, m_pViewRegions,
                               m_pViewTerms, m_pViewUserHidden}) {
    // A null or unknown view gets no signature.
    if (own && own == view) {
      CallPageScript(view, L"setSign", {signature});
      return;
    }
  }
}

LRESULT FlickrDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LOGIN_BROWSER_NAVIGATE:
      // wParam points to the navigated address as a wide string; a null one is ignored.
      if (wParam) OnLoginNavigate(CString(reinterpret_cast<const wchar_t*>(wParam)));
      return 0;
    case WM_COMMAND: {
      const UINT id = LOWORD(wParam);
      const UINT code = HIWORD(wParam);
      if (id == IDC_FLICKR_SOURCE || id == IDC_FLICKR_SIZE || id == IDC_FLICKR_SORT) {
        // Other notifications from the three combos are swallowed here without reaching the base.
        if (code != CBN_SELCHANGE) return 0;
        if (id == IDC_FLICKR_SOURCE) OnSourceChange();
        if (id == IDC_FLICKR_SIZE) OnDownloadSizeChange();
        if (id == IDC_FLICKR_SORT) OnSortChange();
        return 0;
      }
      // Commands that are not clicks go to the base.
      if (code != BN_CLICKED) break;
      switch (id) {
        case IDC_FLICKR_LOGIN: OnLoginButton(); return 0;
        case IDC_FLICKR_TAB_TAGS: OnTagsTab(); return 0;
        case IDC_FLICKR_TAB_REGIONS: OnRegionTab(); return 0;
        case IDC_FLICKR_TAGS_TODAY:
        case IDC_FLICKR_TAGS_WEEK: OnHotTagRadio(id); return 0;
        default:
          // Region buttons have no case of their own and are matched by their id range.
          if (id >= IDC_FLICKR_REGION_FIRST && id <= IDC_FLICKR_REGION_LAST) {
            OnRegionButton(id);
            return 0;
          }
          break;
      }
      break;
    }
    default:
      break;
  }
  // Everything not handled above, including clicks on the shared controls, goes to the base
  // dialog.
  return PhotoServiceDlg::WindowProc(message, wParam, lParam);
}
