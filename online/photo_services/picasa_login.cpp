// The album dialog's own sign-in: one form post over https that answers with
// a token on a line "Auth=...". The pages get the token and make their own
// requests with it.

#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/core/trace.h"
#include "host_sdk/core/window.h"
#include "host_sdk/net/http_client.h"
#include "host_sdk/net/url_encode.h"
#include "online/photo_services/picasa_dlg.h"

namespace {

constexpr const char* kAgent = "Cinevold";
constexpr std::size_t kBodyLimit = 1039;

std::string FormEncode(const std::string& text) {
  const CStringA encoded = CURLEncode::URLEncode(CStringA(text.c_str()));
  return std::string(encoded.GetString(), static_cast<std::size_t>(encoded.GetLength()));
}

}  // namespace

// The token: the rest of the first "Auth=" line, which must end in a line feed.
static bool TokenOfReply(const std::string& reply, std::string* token) {
  const auto at = reply.find("Auth=");
  if (at == std::string::npos) return false;
  const auto start = at + 5;
  const auto end = reply.find('\n', start);
  if (end == std::string::npos) return false;
  *token = reply.substr(start, end - start);
  return true;
}

int PicasaDlg::GoogleClientLogin(const std::string& account, const std::string& password) {
  m_strAccount = CString(Utf8ToWide(account));
  m_authToken.clear();
  m_bSignInUnreachable = false;
  // The password travels only to a verified https peer.
  const std::string service = WideToUtf8(m_config.accounts.View());
  if (service.rfind("https://", 0) != 0) {
    ddumpf(L"PicasaDlg: no https sign-in service is configured");
    return 0;
  }
  const std::string body =
      "Email=" + FormEncode(account) + "&Passwd=" + FormEncode(password) + "&service=lh2&source=" + kAgent;
  if (body.size() > kBodyLimit) return 0;

  host_sdk::HttpRequest request;
  request.method = "POST";
  request.url = service + "/accounts/ClientLogin";
  request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}, {"User-Agent", kAgent}};
  request.body = body;
  request.maxBodyBytes = 64 * 1024;
  // The form carries the password: a redirection would repost it to wherever the reply points.
  request.maxRedirects = 0;
  // The dialog stays drawn while the service answers; its sign-in controls are off meanwhile.
  request.progress = [](std::uint64_t, std::uint64_t) {
    GetWndHelper()->PumpMessage(L"PicasaDlg::GoogleClientLogin");
  };
  const host_sdk::HttpResult result = host_sdk::HttpFetch(request);
  if (result.error != host_sdk::HttpError::None) {
    ddumpf(L"PicasaDlg: sign-in failed: %S", result.errorText);
    // No answer at all is not a wrong password.
    m_bSignInUnreachable = result.error == host_sdk::HttpError::Connect ||
                           result.error == host_sdk::HttpError::TimedOut || result.error == host_sdk::HttpError::Tls;
    return 0;
  }
  std::string token;
  if (!TokenOfReply(result.body, &token) || token.empty()) return 0;
  m_authToken = token;
  return 1;
}

void PicasaDlg::OnSignIn() {
  if (signingIn_) return;
  signingIn_ = true;
  const CString account = CtrlText(IDC_PICASA_ACCOUNT);
  const CString password = CtrlText(IDC_PICASA_PASSWORD);
  m_regAccount = account;
  // The password is kept only for a user who asked to be remembered.
  if (GetCheck(IDC_PICASA_REMEMBER) == BST_CHECKED)
    m_regPassword = password;
  else
    m_regPassword.Delete();
  EnableLoginControls(FALSE);
  // A failed sign-in leaves no signed-in state behind: the pages never get a stale or empty token.
  m_bLoggedIn = GoogleClientLogin(WideToUtf8(account.View()), WideToUtf8(password.View()));
  EnableLoginControls(TRUE);
  signingIn_ = false;
}

void PicasaDlg::EnableLoginControls(BOOL enable) {
  for (UINT id :
       {IDC_PICASA_CANCEL, IDC_PICASA_REMEMBER, IDC_PICASA_ACCOUNT, IDC_PICASA_PASSWORD, IDC_PICASA_NEXT})
    EnableCtrl(id, enable);
}

void PicasaDlg::OnRememberCheck() {
  const BOOL remember = GetCheck(IDC_PICASA_REMEMBER) == BST_CHECKED ? TRUE : FALSE;
  m_regRemember = remember;
  if (!remember) m_regPassword.Delete();
}
