// The account sign-in of the photo dialog (OAuth 1.0a). The page makes the
// token requests itself and asks the dialog to sign them; the dialog carries
// the tokens between the page and the login browser, which shows the
// service's authorisation page and brings back the verifier.

#include <utility>
#include <vector>

#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "online/photo_services/flickr_dlg.h"

namespace {

// One piece of a form-encoded text: a name (empty for a bare value) and a value.
struct FormPiece {
  CString name;
  CString value;
};

std::vector<FormPiece> SplitForm(const CString& text) {
  std::vector<FormPiece> pieces;
  int start = 0;
  while (start <= text.GetLength()) {
    int amp = text.Find(L'&', start);
    if (amp < 0) amp = text.GetLength();
    const CString piece = text.Mid(start, amp - start);
    if (!piece.IsEmpty()) {
      const int eq = piece.Find(L'=');
      if (eq <= 0)
        pieces.push_back({CString(), eq == 0 ? piece.Mid(1) : piece});
      else
        pieces.push_back({piece.Left(eq), piece.Mid(eq + 1)});
    }
    start = amp + 1;
  }
  return pieces;
}

// Scheme and host (with port) of an address, in small letters; empty when it has none.
CString Origin(const CString& address) {
  const int scheme = address.Find(L"://");
  if (scheme <= 0) return CString();
  int end = address.GetLength();
  for (wchar_t stop : {L'/', L'?', L'#'}) {
    const int at = address.Find(stop, scheme + 3);
    if (at >= 0 && at < end) end = at;
  }
  CString origin = address.Left(end);
  origin.MakeLower();
  return origin;
}

}  // namespace

void FlickrDlg::OnPageOAuthRequestToken(const CString& payload) {
  if (payload.Find(L"oauth_problem=timestamp_refused") >= 0) {
    DumpMessageBox(LoadResString(IDS_FLICKR_TIME_REFUSED), MB_OK);
    return;
  }
  if (!payload.IsEmpty()) {
    const auto pieces = SplitForm(payload);
    if (pieces.empty() || pieces[0].value != L"true") return;
    if (pieces.size() > 1) m_strOAuthToken = pieces[1].value;
    if (pieces.size() > 2) m_strOAuthTokenSecret = pieces[2].value;
  }
  CallPageScript(m_pViewUser, L"setOAuth1Token", {m_strOAuthToken});
  CallPageScript(m_pViewUser, L"setOAuth1Secret", {m_strOAuthTokenSecret});

  GetWindowRect(&m_rcSaved);
  delete m_pLoginBrowser;
  m_pLoginBrowser = nullptr;
  ShowWindow(SW_HIDE);
  ShowMainControls(FALSE);
  MoveWindow(0, 0, 1024, 768);
  m_pLoginBrowser = new CGHtmlCtrl();
  m_pLoginBrowser->CreateFromRect(CRect(0, 0, 1039, 753), this, 1);
  m_pLoginBrowser->Navigate(L"about:blank");
  m_pLoginBrowser->ShowWindow(SW_SHOW);
  m_pLoginBrowser->Navigate(m_config.site + L"/services/oauth/authorize?oauth_token=" + m_strOAuthToken);
  ShowWindow(SW_SHOW);
  SyncViews();
}

int FlickrDlg::ParseOAuthCallback(const CString& address, BOOL* verifierFound) {
  if (verifierFound) *verifierFound = FALSE;
  if (!m_config.site.IsEmpty() && address == m_config.SiteRoot()) return 1;
  // The callback must come back to the service's own site, for the token we asked about.
  if (m_config.site.IsEmpty() || Origin(address) != Origin(m_config.SiteRoot())) return 0;
  const int question = address.Find(L'?');
  if (question < 0 || question + 1 >= address.GetLength()) return 0;
  CString query = address.Mid(question + 1);
  const int hash = query.Find(L'#');
  if (hash >= 0) query = query.Left(hash);
  const auto pieces = SplitForm(query);
  if (pieces.empty()) return 0;
  if (!pieces[0].name.IsEmpty() && pieces[0].name != L"oauth_token") return 0;
  if (pieces[0].value != m_strOAuthToken) return 0;
  if (pieces.size() < 2) return 0;
  if (!pieces[1].name.IsEmpty() && pieces[1].name != L"oauth_verifier") return 0;
  m_strOAuthVerifier = pieces[1].value;
  if (verifierFound) *verifierFound = TRUE;
  return 1;
}

void FlickrDlg::OnLoginNavigate(const CString& address) {
  BOOL verifier = FALSE;
  if (!ParseOAuthCallback(address, &verifier)) return;
  if (!verifier) {
    ShowWindow(SW_HIDE);
    ShowMainControls(TRUE);
    if (m_pLoginBrowser) m_pLoginBrowser->ShowWindow(SW_HIDE);
    MoveWindow(m_rcSaved);
    ShowWindow(SW_SHOW);
    SyncViews();
    return;
  }
  CallPageScript(m_pViewUser, L"setOAuth1Token", {m_strOAuthToken});
  CallPageScript(m_pViewUser, L"setOAuth1Secret", {m_strOAuthTokenSecret});
  CallPageScript(m_pViewUser, L"setOAuthVerifier", {m_strOAuthVerifier});
  CallPageScript(m_pViewUser, L"ExchangeToken");
}

void FlickrDlg::OnPageOAuthAccessToken(const CString& payload) {
  CString token;
  CString secret;
  for (const FormPiece& piece : SplitForm(payload)) {
    if (piece.name == L"oauth_token") token = piece.value;
    if (piece.name == L"oauth_token_secret") secret = piece.value;
  }
  // A refusal ("oauth_problem=...") or half an answer signs nobody in, and the request token is spent.
  const bool granted = !token.IsEmpty() && !secret.IsEmpty();
  m_strOAuthToken = granted ? token : CString();
  m_strOAuthTokenSecret = granted ? secret : CString();
  m_bLoggedIn = granted ? 1 : 0;
  if (m_pLoginBrowser) {
    ShowWindow(SW_HIDE);
    ShowMainControls(TRUE);
    MoveWindow(m_rcSaved);
    m_pLoginBrowser->ShowWindow(SW_HIDE);
    ShowWindow(SW_SHOW);
    SyncViews();
  }
}

void FlickrDlg::SyncViews() {
  // Views lie over the screen: they follow the dialog when it moves, hides or shows.
  for (CPageViewWnd* view : std::initializer_list<CPageViewWnd*>{m_pViewUser, m_pViewContacts, m_pViewSearch,
                                                                 m_pViewTags, m_pViewRegions, m_pViewTerms,
                                                                 m_pViewUserHidden, m_pLoginBrowser}) {
    if (view) view->SyncPlacement();
  }
}

void FlickrDlg::ShowMainControls(BOOL show) {
  ShowCtrl(IDC_FLICKR_STATUS, show);
  for (UINT id = IDC_FLICKR_STEP1_FIRST; id <= IDC_FLICKR_STEP1_LAST; ++id) ShowCtrl(id, show);
  for (UINT id : {IDC_FLICKR_LOGIN, IDC_FLICKR_NEXT, IDC_FLICKR_CLOSE, IDC_FLICKR_HOME, IDC_FLICKR_WITH_ACCOUNT,
                  IDC_FLICKR_WITHOUT_ACCOUNT})
    ShowCtrl(id, show);
}
