#pragma once
// The album dialog test: the dialog runs modally on the test host with
// scripted pages, and the script drives it once it shows.

#include <fstream>
#include <functional>

#include "host_sdk/net/http_client.h"
#include "test_support/net/loopback_peer.h"
#include "test_support/net/test_authority.h"
#include "online/photo_services/picasa_dlg.h"
#include "online/photo_services/tests/photo_test_support.h"

namespace photo_test {

inline int GetCheck(CWnd& dialog, UINT id) {
  auto* button = dynamic_cast<CGButton*>(dialog.GetDlgItem(static_cast<int>(id)));
  return button ? button->GetCheck() : -1;
}

class PicasaDialogTest : public DownloadDialogTest<PicasaDlg, IDC_PICASA_CANCEL> {
 protected:
  PicasaDialogTest() { WriteAlbumConfig("https://accounts.invalid"); }
  // The configuration names where the sign-in and the albums are.
  void WriteAlbumConfig(const std::string& accounts) {
    const auto file = temp.Path() / "service.cfg";
    std::ofstream(file) << "album_accounts = " << accounts << "\nalbum_feed = https://albums.invalid\n";
    ::setenv("QV_PHOTO_SERVICE_CONFIG", file.c_str(), 1);
  }

  // An https sign-in service on 127.0.0.1 that lets everyone in.
  struct AccountService {
    host_sdk::test::TestAuthority authority;
    host_sdk::test::LoopbackPeer peer{authority.Issue()};
  };
  void StartAccountService() {
    accounts = std::make_unique<AccountService>();
    accounts->authority.WritePem(temp.Path() / "ca.pem");
    host_sdk::SetHttpExtraCaFile(temp.Path() / "ca.pem");
    accounts->peer.Route("POST", "/accounts/ClientLogin",
                         host_sdk::test::PeerReply(200, "SID=s\nAuth=tok-9\n"));
    WriteAlbumConfig(accounts->peer.Origin());
  }
  ~PicasaDialogTest() override { host_sdk::SetHttpExtraCaFile({}); }

  // Signs in on step 1 and moves into step 3.
  void ToBrowsingWithAccount(PicasaDlg& dialog) {
    Type(dialog, IDC_PICASA_ACCOUNT, L"ann@example.org");
    Type(dialog, IDC_PICASA_PASSWORD, L"secret");
    Click(dialog, IDC_PICASA_NEXT);
    Click(dialog, IDC_PICASA_AGREE);
    Click(dialog, IDC_PICASA_NEXT);
    ASSERT_EQ(dialog.m_nStep, 3);
  }

  void ToSearchWithoutAccount(PicasaDlg& dialog) {
    Click(dialog, IDC_PICASA_WITHOUT_ACCOUNT);
    Click(dialog, IDC_PICASA_NEXT);
    Click(dialog, IDC_PICASA_AGREE);
    Click(dialog, IDC_PICASA_NEXT);
    ASSERT_EQ(dialog.m_nStep, 3);
  }

  std::unique_ptr<AccountService> accounts;
};

}  // namespace photo_test
