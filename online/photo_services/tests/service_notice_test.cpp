// What the photo and album dialogs say when they cannot ask their service:
// without keys or addresses, and with the network down or the service silent.

#include <gtest/gtest.h>

#include <fstream>

#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "test_support/net/loopback_peer.h"
#include "online/photo_services/tests/photo_test_support.h"
#include "online/photo_services/tests/picasa_test_support.h"

namespace photo_test {
namespace {

void WriteEmptyConfig(const std::filesystem::path& folder) {
  const auto file = folder / "empty.cfg";
  std::ofstream(file) << "# no keys\n";
  ::setenv("QV_PHOTO_SERVICE_CONFIG", file.c_str(), 1);
}

CString Said(const RecordingPresenter& presenter) {
  return presenter.Seen().empty() ? CString() : presenter.Seen().back().text;
}

using FlickrNoticeTest = FlickrDialogTest;

TEST_F(FlickrNoticeTest, WithoutKeysTheDialogSaysWhereTheyGo) {
  WriteEmptyConfig(temp.Path());
  presenter.ExpectMessageBox(IDOK);
  presenter.ExpectMessageBox(IDOK);
  Run([&](FlickrDlg& dialog) {
    Click(dialog, IDC_FLICKR_LOGIN);
    EXPECT_TRUE(CallsTo(L"user.htm", L"FlickrLogin").empty());
    Click(dialog, IDC_FLICKR_WITHOUT_ACCOUNT);
    Click(dialog, IDC_FLICKR_NEXT);
    EXPECT_EQ(dialog.m_nStep, 1);
  });
  ASSERT_EQ(presenter.Seen().size(), 2u);
  for (const auto& seen : presenter.Seen()) EXPECT_EQ(seen.text, LoadResString(IDS_ONLINE_SERVICE_KEYS_NEEDED));
  EXPECT_NE(LoadResString(IDS_ONLINE_SERVICE_KEYS_NEEDED).Find(L"QV_PHOTO_SERVICE_CONFIG"), -1);
}

TEST_F(FlickrNoticeTest, OfflineSignInSaysTheServiceCannotBeReached) {
  presenter.ExpectMessageBox(IDOK);
  Run([&](FlickrDlg& dialog) {
    networkUp = false;
    Click(dialog, IDC_FLICKR_LOGIN);
    EXPECT_TRUE(CallsTo(L"user.htm", L"FlickrLogin").empty());
    EXPECT_EQ(dialog.m_pLoginBrowser, nullptr);
  });
  ASSERT_EQ(presenter.Seen().size(), 1u);
  EXPECT_EQ(Said(presenter), LoadResString(IDS_ONLINE_SERVICE_UNREACHABLE));
}

using PicasaNoticeTest = PicasaDialogTest;

TEST_F(PicasaNoticeTest, ASilentOrMissingServiceIsNotCalledAWrongPassword) {
  // Nothing listens on the sign-in address: the service cannot be reached.
  std::string address;
  {
    host_sdk::test::LoopbackPeer gone;
    address = "https://" + gone.HostPort();
  }
  WriteAlbumConfig(address);
  presenter.ExpectMessageBox(IDOK);
  presenter.ExpectMessageBox(IDOK);
  presenter.ExpectMessageBox(IDOK);
  Run([&](PicasaDlg& dialog) {
    Type(dialog, IDC_PICASA_ACCOUNT, L"ann@example.org");
    Type(dialog, IDC_PICASA_PASSWORD, L"secret");
    Click(dialog, IDC_PICASA_NEXT);
    EXPECT_EQ(dialog.m_nStep, 1);
    EXPECT_EQ(Said(presenter), LoadResString(IDS_ONLINE_SERVICE_UNREACHABLE));
    networkUp = false;
    Click(dialog, IDC_PICASA_NEXT);
    EXPECT_EQ(dialog.m_nStep, 1);
    EXPECT_EQ(Said(presenter), LoadResString(IDS_ONLINE_SERVICE_UNREACHABLE));
    networkUp = true;
    dialog.m_config.feed.Empty();
    Click(dialog, IDC_PICASA_WITHOUT_ACCOUNT);
    Click(dialog, IDC_PICASA_NEXT);
    EXPECT_EQ(dialog.m_nStep, 1);
    EXPECT_EQ(Said(presenter), LoadResString(IDS_ONLINE_SERVICE_KEYS_NEEDED));
  });
  EXPECT_EQ(presenter.Seen().size(), 3u);
}

// A page whose request found no service (refused, closed, an error status)
// says "Unreachable:"; the dialog tells the user once and numbers no pages.
TEST_F(FlickrNoticeTest, APageThatFindsNoServiceIsToldAsUnreachable) {
  struct Case {
    const char* name;
    const wchar_t* page;
    bool browsing;
  };
  const Case cases[] = {{"sign-in", L"user.htm", false}, {"search", L"search.htm", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    presenter.Reset();
    presenter.ExpectMessageBox(IDOK);
    Run([&](FlickrDlg& dialog) {
      if (c.browsing) {
        ToSearchWithoutAccount(dialog);
        host_sdk::ScriptedPage* page = pages.First(c.page);
        ASSERT_NE(page, nullptr);
        ExpectUnreachableClearsPaging(dialog, *page,
                                      {IDC_FLICKR_PAGE_TOTAL, IDC_FLICKR_PAGE, IDC_FLICKR_NEXT_PAGE});
        EXPECT_FALSE(Enabled(dialog, IDC_FLICKR_PREV_PAGE));
      } else {
        Click(dialog, IDC_FLICKR_LOGIN);
        ASSERT_EQ(CallsTo(c.page, L"FlickrLogin").size(), 1u);
        pages.First(c.page)->Send(L"Unreachable:");
        EXPECT_EQ(dialog.m_bLoggedIn, 0);
      }
    });
    ASSERT_EQ(presenter.Seen().size(), 1u);
    EXPECT_EQ(Said(presenter), LoadResString(IDS_ONLINE_SERVICE_UNREACHABLE));
  }
}

TEST_F(PicasaNoticeTest, ASearchThatFindsNoServiceIsToldAsUnreachable) {
  presenter.ExpectMessageBox(IDOK);
  Run([&](PicasaDlg& dialog) {
    ToSearchWithoutAccount(dialog);
    host_sdk::ScriptedPage* page = pages.First(L"PicasaSearch.htm");
    ASSERT_NE(page, nullptr);
    ExpectUnreachableClearsPaging(dialog, *page,
                                  {IDC_PICASA_PAGE_TOTAL, IDC_PICASA_PAGE, IDC_PICASA_NEXT_PAGE});
  });
  ASSERT_EQ(presenter.Seen().size(), 1u);
  EXPECT_EQ(Said(presenter), LoadResString(IDS_ONLINE_SERVICE_UNREACHABLE));
}

}  // namespace
}  // namespace photo_test
