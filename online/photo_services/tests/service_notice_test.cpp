// What the download dialogs say when they cannot ask their service: without
// keys or addresses, and with the network down or the service silent.

#include <gtest/gtest.h>

#include <fstream>

#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "library_frame/online_download_dialogs.h"
#include "online/photo_services/freesound_dlg.h"
#include "online/photo_services/online_dialogs_panel.h"
#include "online/photo_services/tests/photo_test_support.h"
#include "online/photo_services/tests/picasa_test_support.h"
#include "test_support/net/loopback_peer.h"

namespace photo_test {
namespace {

void WriteEmptyConfig(const std::filesystem::path& folder) {
  // The file holds only a comment, so every key any service reads is missing.
  const auto file = folder / "empty.cfg";
  std::ofstream(file) << "# no keys\n";
  ::setenv("QV_PHOTO_SERVICE_CONFIG", file.c_str(), 1);
}

// The last box's text, or an empty string when none was shown, so a Find on it returns -1 instead
// of reading an empty list.
CString Said(const RecordingPresenter& presenter) {
  return presenter.Seen().empty() ? CString() : presenter.Seen().back().text;
}

using FlickrNoticeTest = FlickrDialogTest;

TEST_F(FlickrNoticeTest, WithoutKeysTheDialogSaysWhereTheyGo) {
  WriteEmptyConfig(temp.Path());
  // Two answers are queued: one for the login click and one for Next without an account. Both
  // boxes must name api_key and the file's path, and the dialog stays on step 1.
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
  for (const auto& seen : presenter.Seen()) {
    EXPECT_NE(seen.text.Find(L"api_key"), -1);
    EXPECT_NE(seen.text.Find(CString(Utf8ToWide((temp.Path() / "empty.cfg").string()))), -1);
  }
}

// Each dialog, opened as the panel's online menu opens it, names its own
// service and the lines its configuration lacks, and no other service's;
// the lines it has are not asked for. Where they go: the file named.
TEST_F(FlickrNoticeTest, EachDialogNamesItsServiceAndTheLinesItLacks) {
  // The install lets FindOnlineDownloadDialog below open each dialog through its menu command.
  InstallOnlineDownloadDialogs();
  struct Case {
    const char* name;
    UINT command;
    std::vector<UINT> clicks;  // to the step that needs the service
    const char* config;
    std::vector<const wchar_t*> named;
    std::vector<const wchar_t*> unnamed;
  };
  // Each config holds lines for other services plus a few of its own. In the album case,
  // album_accounts is missing but only album_feed is named, because the no-account path needs only
  // the feed.
  const Case cases[] = {
      {"photo",
       kOnlinePhotoDownloadCommand,
       {IDC_FLICKR_WITHOUT_ACCOUNT, IDC_FLICKR_NEXT},
       "site = https://photos.invalid\nsound_api_key = 00112233445566778899aabbccddeeff\n",
       {L"Flickr", L"api_key", L"shared_secret"},
       {L"Picasa", L"FreeSound", L"site =", L"sound_", L"album_"}},
      {"album",
       kOnlineAlbumDownloadCommand,
       {IDC_PICASA_WITHOUT_ACCOUNT, IDC_PICASA_NEXT},
       "api_key = 0123456789abcdef0123456789abcdef\nshared_secret = 0123456789abcdef\nsite = "
       "https://p.invalid\n",
       {L"Picasa", L"album_feed"},
       {L"Flickr", L"FreeSound", L"api_key", L"album_accounts", L"sound_"}},
      {"sound",
       kOnlineSoundDownloadCommand,
       {IDC_FREESOUND_AGREE, IDC_FREESOUND_CONTINUE},
       "sound_server = sounds.invalid\napi_key = 0123456789abcdef0123456789abcdef\n",
       {L"FreeSound", L"sound_api_key"},
       {L"Flickr", L"Picasa", L"sound_server", L"album_", L"shared_secret"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    presenter.Reset();
    const auto file = temp.Path() / (std::string(c.name) + ".cfg");
    std::ofstream(file) << c.config;
    ::setenv("QV_PHOTO_SERVICE_CONFIG", file.c_str(), 1);
    presenter.ExpectMessageBox(IDOK);
    // The hook runs once the modal dialog shows: it clicks through to the step that needs the
    // service, then ends with cancel so that the call below returns.
    host_sdk::SetModalDialogHook([&](CGBaseDlg& dialog) {
      for (UINT id : c.clicks) Click(dialog, id);
      dialog.EndDialog(IDCANCEL);
    });
    std::vector<CString> downloaded;
    FindOnlineDownloadDialog(c.command)(&layout, &host.MainWindow(), &downloaded);
    // The hook is cleared so that the next dialog opened is not driven by this case's clicks.
    host_sdk::SetModalDialogHook(nullptr);
    ASSERT_EQ(presenter.Seen().size(), 1u);
    CString said = Said(presenter);
    const CString path(Utf8ToWide(file.string()));
    EXPECT_NE(said.Find(path), -1) << "does not say where the lines go";
    // The path is removed before the word checks, since the temporary folder's name could contain
    // one of the checked words.
    said.Replace(path, L"");  // the test's folder has a name of its own
    for (const wchar_t* word : c.named)
      EXPECT_NE(said.Find(word), -1) << "does not name " << WideToUtf8(word);
    for (const wchar_t* word : c.unnamed) EXPECT_EQ(said.Find(word), -1) << "names " << WideToUtf8(word);
  }
}

// Where the lines go when no file is named, or the named one cannot be read.
TEST_F(FlickrNoticeTest, WithoutAReadableSettingsFileTheNoticeSaysHowToNameOne) {
  struct Case {
    const char* name;
    bool named;
  };
  const Case cases[] = {{"no file named", false}, {"named file missing", true}};
  // The parent folder does not exist either, so the named file cannot be read.
  const std::filesystem::path missing = temp.Path() / "nowhere" / "service.cfg";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    presenter.Reset();
    if (c.named)
      ::setenv("QV_PHOTO_SERVICE_CONFIG", missing.c_str(), 1);
    else
      ::unsetenv("QV_PHOTO_SERVICE_CONFIG");
    presenter.ExpectMessageBox(IDOK);
    Run([&](FlickrDlg& dialog) {
      Click(dialog, IDC_FLICKR_WITHOUT_ACCOUNT);
      Click(dialog, IDC_FLICKR_NEXT);
    });
    ASSERT_EQ(presenter.Seen().size(), 1u);
    const CString said = Said(presenter);
    EXPECT_NE(said.Find(L"site"), -1);
    // The path appears only when a file was named; otherwise the notice names the environment
    // variable instead.
    EXPECT_EQ(said.Find(CString(Utf8ToWide(missing.string()))) != -1, c.named);
    if (!c.named) {
      EXPECT_NE(said.Find(L"QV_PHOTO_SERVICE_CONFIG"), -1);
    }
  }
}

TEST_F(FlickrNoticeTest, OfflineSignInSaysTheServiceCannotBeReached) {
  presenter.ExpectMessageBox(IDOK);
  Run([&](FlickrDlg& dialog) {
    networkUp = false;
    Click(dialog, IDC_FLICKR_LOGIN);
    EXPECT_TRUE(CallsTo(L"user.htm", L"FlickrLogin").empty());
    // Offline, no login browser is created and the page gets no FlickrLogin call; one box says the
    // service is unreachable.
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
    // The peer is destroyed when this block ends, so nothing answers at its address.
    host_sdk::test::LoopbackPeer gone;
    address = "https://" + gone.HostPort();
  }
  WriteAlbumConfig(address);
  presenter.ExpectMessageBox(IDOK);
  presenter.ExpectMessageBox(IDOK);
  // Three boxes are expected: unreachable on the first Next, unreachable again with the network
  // down, and the missing album_feed notice.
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
    // With an empty feed, the no-account path stops on step 1 with a notice that names album_feed.
    dialog.m_config.feed.Empty();
    Click(dialog, IDC_PICASA_WITHOUT_ACCOUNT);
    Click(dialog, IDC_PICASA_NEXT);
    EXPECT_EQ(dialog.m_nStep, 1);
    EXPECT_NE(Said(presenter).Find(L"album_feed"), -1);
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
        // The helper sends the failure and checks that the listed paging controls are cleared;
        // Flickr's previous-page button is checked separately.
        ExpectUnreachableClearsPaging(dialog, *page,
                                      {IDC_FLICKR_PAGE_TOTAL, IDC_FLICKR_PAGE, IDC_FLICKR_NEXT_PAGE});
        EXPECT_FALSE(Enabled(dialog, IDC_FLICKR_PREV_PAGE));
      } else {
        Click(dialog, IDC_FLICKR_LOGIN);
        ASSERT_EQ(CallsTo(c.page, L"FlickrLogin").size(), 1u);
        // On the sign-in path, a page reporting "Unreachable:" leaves the dialog signed out.
        pages.First(c.page)->Send(L"Unreachable:");
        EXPECT_EQ(dialog.m_bLoggedIn, 0);
      }
    });
    // Each case expects exactly one box, because presenter is reset at the start of every case.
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
    // The Picasa search page must clear the same paging controls and give a single unreachable
    // notice.
    ExpectUnreachableClearsPaging(dialog, *page,
                                  {IDC_PICASA_PAGE_TOTAL, IDC_PICASA_PAGE, IDC_PICASA_NEXT_PAGE});
  });
  ASSERT_EQ(presenter.Seen().size(), 1u);
  EXPECT_EQ(Said(presenter), LoadResString(IDS_ONLINE_SERVICE_UNREACHABLE));
}

}  // namespace
}  // namespace photo_test
