/*
 * Two skinned child pages of the community room. When signed in, CPVPageUp shows a caption, a site
 * link, three category choosers and an embedded page whose address BuildEmbeddedPageUrl builds
 * with the token; signed out, it shows only the embedded page, at another rectangle. CPVPageDown
 * swaps the signed-in search field and button for the sign-in and site buttons. Both pages report
 * to the room through SendMessage with their kPageId in wparam, and the embedded CPVHtmlCtrl
 * forwards each navigation to its parent as WM_HTML_NAVIGATE, where an address containing
 * plaventasignout clears the login state.
 */
#include "online/community/pv_pages.h"

#include "host_sdk/core/opener.h"
#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/net/community_addresses.h"
#include "host_sdk/net/community_login.h"
#include "host_sdk/net/url_encode.h"
#include "host_sdk/storage/languages.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/controls_combo.h"
#include "host_sdk/ui/controls_edit.h"
#include "host_sdk/ui/controls_static.h"
#include "host_sdk/ui/skin.h"

namespace {

constexpr DWORD kPageStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
// Chooser notification codes tested in CPVPageUp::OnCommand.
constexpr UINT kCommandFaceClicked = 1025;
constexpr UINT kCommandSelChange = 1;
constexpr WPARAM kEnterKey = 13;

// Content type 2 has no module word, caption, search kind or page address; each of these helpers
// returns an empty value for it.
const wchar_t* ModuleWord(int contentType) {
  switch (contentType) {
    case 0:
      return L"PIP";
    case 1:
      return L"Title";
    case 3:
      return L"Particle";
    default:
      return L"";
  }
}

UINT CaptionString(int contentType) {
  switch (contentType) {
    case 0:
      return IDS_COMMUNITY_CAPTION_PIP;
    case 1:
      return IDS_COMMUNITY_CAPTION_TITLES;
    case 3:
      return IDS_COMMUNITY_CAPTION_PARTICLES;
    default:
      return 0;
  }
}

// -1: the content type has no search.
int SearchKind(int contentType) {
  switch (contentType) {
    case 0:
      return 1;
    case 1:
      return 0;
    case 3:
      return 2;
    default:
      return -1;
  }
}

CString CommunityPageAddress(int contentType, BOOL wide) {
  switch (contentType) {
    case 0:
      return CPVURLMgr::GetPiPPageAddress(wide);
    case 1:
      return CPVURLMgr::GetTitlePageAddress(wide);
    case 3:
      return CPVURLMgr::GetParticlePageAddress(wide);
    default:
      return CString();
  }
}

// The host's edition, as the service wants it in the embedded page's address.
CString VersionTypeText() { return StringReg(HKEY_LOCAL_MACHINE, REG_PATH(), L"VersionType"); }

// A value as it goes into a query: an account name may hold '&', '#' or '+'.
CString QueryValue(const CString& value) {
  // Encoded as UTF-8 and converted back, so non-ASCII names become percent escapes.
  return CString(Utf8ToWide(CURLEncode::URLEncode(CStringA(WideToUtf8(value.View()))).Str()));
}

void Show(CWnd* wnd, bool show) {
  // Accepts null, so a control the skin did not provide is skipped.
  if (wnd) wnd->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

}  // namespace

// ---------------------------------------------------------------------------

bool CPVHtmlCtrl::OnBeforeNavigate(const CString& address) {
  // Resets the load state for the new page. The address is passed as a pointer that is valid only
  // during the synchronous SendMessage, and the receiver copies it.
  m_nReadyState = 0;
  m_bNavigateError = FALSE;
  const CString copy = address;
  if (CWnd* parent = GetParent())
    parent->SendMessage(WM_HTML_NAVIGATE, reinterpret_cast<WPARAM>(copy.GetString()), 0);
  return false;
}

void CPVHtmlCtrl::OnLoadFinished(bool ok) {
  // A failed load also counts as complete, so IsPageLoaded is true after a failure and callers
  // must also check IsNavigateError.
  m_nReadyState = kReadyComplete;
  m_bNavigateError = ok ? FALSE : TRUE;
}

void CPVHtmlCtrl::Load(const CString& address) {
  m_nReadyState = 0;
  // An empty address would load a blank page that counts as loaded.
  m_bNavigateError = address.IsEmpty() ? TRUE : FALSE;
  // With an empty address the ready state stays 0, so IsPageLoaded stays FALSE.
  if (!address.IsEmpty()) Navigate(address);
}

// ---------------------------------------------------------------------------

CPVPageUp::CPVPageUp(CWnd* room, CTessellor* layout, const RECT& rect, int contentType)
    : m_pRoom(room), m_nContentType(contentType) {
  // The skin must exist before InitControls looks up its controls.
  CreateSkinned(layout, L"skin_Library_PVPage_Up.xml", room, kPageId, rect, kPageStyle);
  InitControls();
}

CPVPageUp::~CPVPageUp() {
  // The embedded page is destroyed first, while this page's window still exists.
  m_pInfoPage.reset();
  DestroyCtrl();
  DestroyWindow();
}

void CPVPageUp::InitControls() {
  m_pBanner = GetCtrl(kBannerId);
  m_pLabel = GetCtrl(kLabelId);
  m_pCaption = GetCtrl<CGStatic>(kCaptionId);
  m_pLink = GetCtrl<CGStatic>(kLinkId);
  if (m_pLink) {
    m_pLink->SetHandCursor(TRUE);
    m_pLink->SetWindowTextW(LoadResString(IDS_COMMUNITY_SITE_LINK));
  }
  // The rectangles are read before the embedded page is created at the signed-out rectangle.
  ReadInformationRects();
  m_pInfoPage = std::make_unique<CPVHtmlCtrl>();
  m_pInfoPage->CreateFromRect(m_rcInfoSignedOut, this, 1);
  Show(m_pBanner, true);
  // ShowInformation does nothing unless all three choosers and the other controls were found.
  for (int i = 0; i < 3; ++i) m_pChooser[i] = GetCtrl<CGComboBox>(kChooserIds[i]);
  ShowInformation(m_bSignedIn);
}

void CPVPageUp::ReadInformationRects() {
  if (CTessellor* skin = GetLayout()) {
    skin->GetRectTag(L"IDC_PVROOM_HTMLCTRL_INFORMATION_LOGOUT", m_rcInfoSignedOut);
    skin->GetRectTag(L"IDC_PVROOM_HTMLCTRL_INFORMATION_LOGIN", m_rcInfoSignedIn);
  }
}

void CPVPageUp::MoveWindowTo(const RECT& rect, BOOL repaint) {
  SetConstParentRect(rect);
  MoveWindowPos(rect, repaint);
  // The skin's rectangles follow the page's edges: read at its first size,
  // the page would reach far outside the page.
  ReadInformationRects();
  // Keeps the embedded page at the rectangle that matches the current login state.
  if (m_pInfoPage) m_pInfoPage->MoveWindow(m_bSignedIn ? m_rcInfoSignedIn : m_rcInfoSignedOut, repaint);
}

void CPVPageUp::NotifyParent(UINT message, LPARAM lParam) {
  // wparam is always kPageId, so the room can tell which page sent the message.
  if (m_pRoom && m_pRoom->GetSafeHwnd()) m_pRoom->SendMessage(message, kPageId, lParam);
}

void CPVPageUp::SetLoginState(BOOL signedIn, const CString& token) {
  m_bSignedIn = signedIn;
  m_strToken = token;
  // The token is kept for the embedded page's address.
  ShowInformation(signedIn);
}

void CPVPageUp::ShowInformation(BOOL signedIn) {
  if (!m_pCaption || !m_pLabel || !m_pLink || !m_pInfoPage || !m_pChooser[0] || !m_pChooser[1] ||
      !m_pChooser[2])
    return;
  if (signedIn) {
    const UINT caption = CaptionString(m_nContentType);
    m_pCaption->SetWindowTextW(caption ? LoadResString(caption) : CString());
    Show(m_pCaption, true);
    Show(m_pLabel, true);
    Show(m_pLink, true);
    m_pInfoPage->MoveWindow(m_rcInfoSignedIn, TRUE);
    // Each call reloads the embedded page: with the token when signed in, with an empty token when
    // signed out.
    m_pInfoPage->Load(BuildEmbeddedPageUrl(m_strToken));
    Show(m_pInfoPage.get(), true);
    for (CGComboBox* chooser : m_pChooser) Show(chooser, true);
  } else {
    Show(m_pLabel, false);
    Show(m_pCaption, false);
    Show(m_pLink, false);
    m_pInfoPage->MoveWindow(m_rcInfoSignedOut, TRUE);
    m_pInfoPage->Load(BuildEmbeddedPageUrl(CString()));
    Show(m_pInfoPage.get(), true);
    for (CGComboBox* chooser : m_pChooser) Show(chooser, false);
  }
}

CString CPVPageUp::BuildEmbeddedPageUrl(const CString& token) const {
  wchar_t language[260] = {};
  CString lang;
  // Falls back to the resource default when the host reports no language.
  if (GetMUICurLangCode(language, 260) < 0)
    lang = LoadResString(IDS_DEFAULT_LANGUAGE_CODE);
  else
    lang = language;
  // The module, language and token each go through QueryValue, followed by the UUID part and the
  // edition.
  CString path = L"/servlet/GetEmbeddedPageForQNV?module=" + QueryValue(ModuleWord(m_nContentType)) +
                 L"&lang=" + QueryValue(lang) + L"&token=" + QueryValue(token);
  path += CPVURLMgr::GetUUIDOrNothing(L'&');
  path += L"&versionType=" + QueryValue(VersionTypeText());
  const CString base = CPVURLMgr::GetServerAddress(CPVURLMgr::SITE_BASE);
  // Without a configured site there is nothing to embed.
  if (base.IsEmpty()) return CString();
  return base + path + L"&versionInfo=" + QueryValue(GetQNVVersion()) + L"&account=" +
         QueryValue(PVLoginData::GetAccount());
}

void CPVPageUp::SetCategories(const std::vector<CString>& names) {
  for (CGComboBox* chooser : m_pChooser) {
    if (!chooser) continue;
    chooser->ResetContent();
    // Every chooser gets the same list of names.
    for (const CString& name : names) chooser->AddString(name);
  }
  for (int i = 0; i < 3; ++i) {
    if (!m_pChooser[i]) continue;
    // Chooser i starts at entry i and only the first is checked; with names A, B, C the choosers
    // show A, B and C.
    m_pChooser[i]->SetCurSel(i);
    m_pChooser[i]->SetCheck(i == 0);
  }
}

// Returns the position in the list, not the category id, taken from the first checked chooser; 0
// when none is checked.
int CPVPageUp::GetSelectedCategory() const {
  for (CGComboBox* chooser : m_pChooser)
    if (chooser && chooser->GetCheck()) return chooser->GetCurSel();
  return 0;
}

BOOL CPVPageUp::IsPageLoaded() const {
  return m_pInfoPage && m_pInfoPage->GetReadyState() == CPVHtmlCtrl::kReadyComplete ? TRUE : FALSE;
}

// With no embedded page, the page counts as failed.
BOOL CPVPageUp::IsNavigateError() const { return m_pInfoPage ? m_pInfoPage->IsNavigateError() : TRUE; }

void CPVPageUp::SelectCategoryCombo(int chooser) {
  for (int i = 0; i < 3; ++i)
    if (m_pChooser[i]) m_pChooser[i]->SetCheck(i == chooser);
  // The room receives the selected position in lParam.
  if (m_pChooser[chooser]) NotifyParent(WM_PV_QUERY_CATEGORY, m_pChooser[chooser]->GetCurSel());
}

LRESULT CPVPageUp::OnLinkClicked() {
  // The address depends on the project's aspect; for type 2 it is empty and nothing opens.
  const CString address = CommunityPageAddress(m_nContentType, GetDefaultSetting()->IsProject16x9());
  if (!address.IsEmpty() && IsDefaultBrowserExists(1)) OpenAddress(address);
  return 0;
}

BOOL CPVPageUp::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  for (int i = 0; i < 3; ++i) {
    if (id != kChooserIds[i] || !m_pChooser[i]) continue;
    if (code == kCommandFaceClicked) {
      // Clicking the face of the checked chooser does nothing; clicking another one checks it and
      // queries its selection.
      if (!m_pChooser[i]->GetCheck()) SelectCategoryCombo(i);
      return TRUE;
    }
    if (code == kCommandSelChange) {
      // A selection change always queries, and the chooser that changed becomes the checked one.
      SelectCategoryCombo(i);
      return TRUE;
    }
  }
  return CGBaseWnd::OnCommand(wParam, lParam);
}

LRESULT CPVPageUp::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_STATIC_CLICKED:
      // Only clicks from the link are handled here; others fall through to the base.
      if (m_pLink && reinterpret_cast<HWND>(lParam) == m_pLink->GetSafeHwnd()) return OnLinkClicked();
      break;
    case WM_HTML_NAVIGATE:
      if (wParam) {
        CString address(reinterpret_cast<const wchar_t*>(wParam));
        // Lower-cased so the sign-out match ignores case; the message is consumed with 0.
        address.MakeLower();
        if (address.Find(L"plaventasignout") >= 0) PVLoginData::SetLoggedIn(FALSE);
      }
      return 0;
    default:
      break;
  }
  return CGBaseWnd::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------------------

CPVPageDown::CPVPageDown(CWnd* room, CTessellor* layout, const RECT& rect) : m_pRoom(room) {
  // Built the same way as CPVPageUp; InitControls needs the skin's controls.
  CreateSkinned(layout, L"skin_Library_PVPage_Down.xml", room, kPageId, rect, kPageStyle);
  InitControls();
}

CPVPageDown::~CPVPageDown() {
  DestroyCtrl();
  DestroyWindow();
}

void CPVPageDown::InitControls() {
  m_pSignedOut = GetCtrl(kSignedOutId);
  m_pStatus = GetCtrl(kStatusId);
  Show(m_pSignedOut, true);
  m_pLoginButton = GetCtrl(kLoginButtonId);
  m_pSiteButton = GetCtrl(kSiteButtonId);
  if (m_pLoginButton) m_pLoginButton->SetWindowTextW(LoadResString(IDS_COMMUNITY_SIGN_IN));
  if (m_pSiteButton) m_pSiteButton->SetWindowTextW(LoadResString(IDS_COMMUNITY_SITE));
  m_pSearchButton = GetCtrl(kSearchButtonId);
  m_pEdit = GetCtrl<CGEdit>(kSearchEditId);
  if (m_pEdit) m_pEdit->SetHintText(LoadResString(IDS_COMMUNITY_SEARCH_HINT));
  // Starts in the signed-out view.
  ShowLoginView(FALSE);
}

void CPVPageDown::MoveWindowTo(const RECT& rect, BOOL repaint) {
  SetConstParentRect(rect);
  MoveWindowPos(rect, repaint);
}

void CPVPageDown::NotifyParent(UINT message, LPARAM lParam) {
  if (m_pRoom && m_pRoom->GetSafeHwnd()) m_pRoom->SendMessage(message, kPageId, lParam);
}

void CPVPageDown::SetLoginState(BOOL signedIn) {
  m_bSignedIn = signedIn;
  ShowLoginView(signedIn);
}

void CPVPageDown::ShowLoginView(BOOL signedIn) {
  if (CTessellor* skin = GetLayout()) {
    // The skin's subviews are swapped along with the individual controls.
    skin->ShowSubview(L"PVROOM_LOGIN_BOTTOM", signedIn);
    skin->ShowSubview(L"PVROOM_LOGOUT_BOTTOM", !signedIn);
  }
  Invalidate();
  Show(m_pSignedOut, !signedIn);
  Show(m_pLoginButton, !signedIn);
  Show(m_pSiteButton, !signedIn);
  Show(m_pSearchButton, signedIn);
  Show(m_pEdit, signedIn);
  // The status is hidden on sign-out, and signing in leaves it as it was.
  if (!signedIn) Show(m_pStatus, false);
}

void CPVPageDown::OnSearch() {
  if (!m_pEdit) return;
  CString text;
  m_pEdit->GetWindowTextW(text);
  // Empty text, or a content type without search, opens nothing.
  if (text.IsEmpty()) return;
  const int kind = SearchKind(m_nContentType);
  if (kind < 0) return;
  const CString address = CPVURLMgr::GetSearchAddress(text, kind, GetDefaultSetting()->IsProject16x9());
  if (!address.IsEmpty() && IsDefaultBrowserExists(1)) OpenAddress(address);
}

void CPVPageDown::OnOpenSite() {
  if (IsDefaultBrowserExists(1)) OpenAddress(CPVURLMgr::GetHomeAddress());
}

BOOL CPVPageDown::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case kSearchButtonId:
        OnSearch();
        return TRUE;
      case kSiteButtonId:
        OnOpenSite();
        return TRUE;
      case kLoginButtonId:
        // The sign-in button only asks the room to show its login.
        NotifyParent(WM_PV_SHOW_LOGIN, 0);
        return TRUE;
      default:
        break;
    }
  }
  return CGBaseWnd::OnCommand(wParam, lParam);
}

LRESULT CPVPageDown::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_EDIT_KEY) {
    if (wParam == kSearchEditId && lParam == kEnterKey) OnSearch();
    // Every WM_EDIT_KEY is consumed; only Enter from the search field starts a search.
    return 1;
  }
  return CGBaseWnd::WindowProc(message, wParam, lParam);
}
