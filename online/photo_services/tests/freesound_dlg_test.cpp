// The sound dialog: the terms step, the filters kept in the settings store,
// the pages' set-up, and the download run against a loopback peer with a
// dropped connection, a network loss and a cancel.

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <thread>

#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/net/http_client.h"
#include "test_support/net/loopback_peer.h"
#include "test_support/net/socket_peers.h"
#include "online/photo_services/freesound_dlg.h"
#include "online/photo_services/tests/photo_test_support.h"
#include "test_support/display/dialog_checks.h"

namespace photo_test {
namespace {

using test_display::ExpectCaptionsReadOnTheSkin;
using test_display::ExpectShownControlsFitAndKeepApart;
using host_sdk::test::LoopbackPeer;
using host_sdk::test::PeerReply;

// A sound as the service delivers it: a wave file's head, then the samples.
std::string Wav(const std::string& samples) { return "RIFF\x24\x10\x10\x10WAVEfmt " + samples; }

class FreeSoundTest : public DownloadDialogTest<FreeSoundDlg, IDC_FREESOUND_CLOSE> {
 protected:
  FreeSoundTest() {
    const auto file = temp.Path() / "service.cfg";
    std::ofstream(file)
        << "sound_api_key = 00112233445566778899aabbccddeeff\nsound_server = sounds.invalid\n";
    ::setenv("QV_PHOTO_SERVICE_CONFIG", file.c_str(), 1);
    downloads = temp.Path() / "media";
    std::filesystem::create_directories(downloads);
    defaults.SetDefaultFolder(CString(Utf8ToWide(downloads.string() + "/")));
    // The network as the worker and the GUI thread both see it.
    host_sdk::SetNetworkProbe([this] { return up.load(); });
  }

  static void Continue(FreeSoundDlg& dialog) {
    Click(dialog, IDC_FREESOUND_AGREE);
    Click(dialog, IDC_FREESOUND_CONTINUE);
  }

  // The page reports the sounds (oldest first) and asks for the download.
  INT_PTR Download(const std::vector<std::string>& items) {
    return Run([&](FreeSoundDlg& dialog) {
      Continue(dialog);
      host_sdk::ScriptedPage* search = pages.First(L"FreeSound_Search.htm");
      for (const std::string& item : items) search->Send(CString(L"add:") + CString(Utf8ToWide(item)));
      search->Send(L"download:");
      ended = true;
    });
  }

  std::size_t Requests(const std::string& path) const {
    std::size_t n = 0;
    for (const auto& request : peer.Requests()) n += request.path == path;
    return n;
  }

  std::string Item(const std::string& path, const std::string& name, std::size_t size) const {
    return peer.Url(path) + "|" + name + "|" + std::to_string(size);
  }

  std::filesystem::path downloads;
  std::atomic<bool> up{true};
  LoopbackPeer peer;
};

TEST_F(FreeSoundTest, TermsFirstThenThePagesAreSetUpAndFiltersAreKept) {
  auto store = host_sdk::CurrentSettingsStore();
  const CString key = QNV_REG_PATH_FREESOUND();
  store->SetDword(HKEY_CURRENT_USER, key, L"FilterDesc", 1);
  const INT_PTR result = Run([&](FreeSoundDlg& dialog) {
    host_sdk::ScriptedPage* search = pages.First(L"FreeSound_Search.htm");
    EXPECT_TRUE(pages.First(L"term of use Freesound.htm")->Visible());
    ExpectAgreeGates(dialog, IDC_FREESOUND_AGREE, IDC_FREESOUND_CONTINUE);
    EXPECT_TRUE(search->CallsOf(L"SetAPIKey").empty());
    // The pages read their files from their folder and loaded unable to
    // connect anywhere; once the terms are accepted, they reach the server.
    for (host_sdk::ScriptedPage* page : pages.Pages()) {
      SCOPED_TRACE(WideToUtf8(page->FileName().View()));
      EXPECT_EQ(WideToUtf8(page->FileFolder().View()),
                WideToUtf8(WAGetModulePath().View()) + "system/pages/freesound/");
      EXPECT_EQ(page->ConnectionLimitAtLoad(), std::optional(std::vector<CString>{}));
    }
    Continue(dialog);
    for (const wchar_t* file : {L"FreeSound_Search.htm", L"FreeSound_Tags.htm"})
      EXPECT_EQ(pages.First(file)->ConnectionLimit(),
                std::optional(std::vector<CString>{L"https://sounds.invalid"}))
          << WideToUtf8(file);
    EXPECT_TRUE(search->Visible());
    EXPECT_FALSE(pages.First(L"term of use Freesound.htm")->Visible());
    // Key and server come from the configuration; both pages ask the service with the key.
    EXPECT_EQ(search->CallsOf(L"SetAPIKey").at(0).arguments,
              std::vector<CString>{L"00112233445566778899aabbccddeeff"});
    EXPECT_EQ(search->CallsOf(L"SetServerURL").at(0).arguments, std::vector<CString>{L"sounds.invalid"});
    EXPECT_EQ(pages.First(L"FreeSound_Tags.htm")->CallsOf(L"SetAPIKey").at(0).arguments,
              std::vector<CString>{L"00112233445566778899aabbccddeeff"});
    EXPECT_EQ(search->CallsOf(L"setTextPlay").at(0).arguments,
              std::vector<CString>{LoadResString(IDS_FREESOUND_PLAY)});
    // The stored filter was applied; those never stored were left alone and
    // show how the page starts: tags, descriptions and file names searched.
    EXPECT_EQ(search->CallsOf(L"EnableSearchDescriptions").at(0).arguments, std::vector<CString>{L"1"});
    EXPECT_TRUE(search->CallsOf(L"EnableSearchTag").empty());
    EXPECT_TRUE(Checked(dialog, IDC_FREESOUND_FILTER_TAG));
    EXPECT_TRUE(Checked(dialog, IDC_FREESOUND_FILTER_FILE_NAME));
    EXPECT_FALSE(Checked(dialog, IDC_FREESOUND_FILTER_USER_NAME));
    Click(dialog, IDC_FREESOUND_FILTER_TAG);
    EXPECT_EQ(search->CallsOf(L"EnableSearchTag").at(0).arguments, std::vector<CString>{L"0"});
    Click(dialog, IDC_FREESOUND_FILTER_DESC);
    EXPECT_EQ(search->CallsOf(L"EnableSearchDescriptions").back().arguments, std::vector<CString>{L"0"});

    // Searching, paging and selecting.
    Click(dialog, IDC_FREESOUND_SEARCH);
    EXPECT_TRUE(search->CallsOf(L"FreeSoundSearch").empty());
    EXPECT_EQ(dialog.m_nTimer, 0u);
    Type(dialog, IDC_FREESOUND_SEARCH_TEXT, L"rain");
    PressEnter(dialog, IDC_FREESOUND_SEARCH_TEXT);
    EXPECT_EQ(search->CallsOf(L"FreeSoundSearch").at(0).arguments, std::vector<CString>{L"rain"});
    EXPECT_NE(dialog.m_nTimer, 0u);
    search->Send(L"UpdateTotalPageInfo:1");
    search->Send(L"UpdateCurPageInfo:1");
    EXPECT_FALSE(Enabled(dialog, IDC_FREESOUND_PAGE));
    EXPECT_FALSE(Enabled(dialog, IDC_FREESOUND_NEXT_PAGE));
    EXPECT_FALSE(Enabled(dialog, IDC_FREESOUND_PREV_PAGE));
    search->Send(L"UpdateTotalPageInfo:4");
    EXPECT_TRUE(Enabled(dialog, IDC_FREESOUND_PAGE));
    EXPECT_TRUE(Enabled(dialog, IDC_FREESOUND_NEXT_PAGE));
    search->Send(L"UpdateCurSelectCount:3");
    EXPECT_TRUE(Enabled(dialog, IDC_FREESOUND_DOWNLOAD));
    EXPECT_EQ(TextOf(dialog, IDC_FREESOUND_SELECTED), FormatResString(IDS_FREESOUND_SELECTED_COUNT, 3));
    search->Send(L"UpdateCurSelectCount:0");
    EXPECT_FALSE(Enabled(dialog, IDC_FREESOUND_DOWNLOAD));

    // A tag of the tags page searches it on the search page.
    Click(dialog, IDC_FREESOUND_TAGS_VIEW);
    host_sdk::ScriptedPage* tags = pages.First(L"FreeSound_Tags.htm");
    EXPECT_TRUE(tags->Visible());
    EXPECT_EQ(tags->CallsOf(L"GetTagList").at(0).arguments, std::vector<CString>{L"0"});
    tags->Send(L"SearchTag:thunder");
    EXPECT_TRUE(search->Visible());
    EXPECT_EQ(search->CallsOf(L"FreeSoundSearch").back().arguments, std::vector<CString>{L"thunder"});
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(store->GetDword(HKEY_CURRENT_USER, key, L"FilterTag"), DWORD{0});
  EXPECT_EQ(store->GetDword(HKEY_CURRENT_USER, key, L"FilterDesc"), DWORD{0});
  EXPECT_FALSE(store->Exists(HKEY_CURRENT_USER, key, L"FilterUserName"));
  EXPECT_FALSE(store->Exists(HKEY_CURRENT_USER, key, L"FreeSoundPassWord"));
}

TEST_F(FreeSoundTest, WorkerRetriesADroppedTransferAndListsOnlyWholeFiles) {
  const std::string body = Wav(std::string(40000, 'r'));
  const std::string tiny = Wav("tiny");
  // The peer's thread reads what the route holds; the test's own strings go
  // without a word to that thread, so the route keeps copies of its own.
  peer.Route("GET", "/sounds/rain.wav", [body, asked = std::make_shared<std::atomic<int>>(0)](const auto&) {
    PeerReply reply(200, body, "audio/wav");
    if ((*asked)++ == 0) reply.dropAfter = 1000;  // the first connection breaks off
    return reply;
  });
  peer.Route("GET", "/sounds/*", PeerReply(200, tiny, "audio/wav"));
  peer.Route("GET", "/gone/*", PeerReply(404, "not here"));
  std::ofstream(downloads / "dup.wav") << "mine";
  presenter.ExpectMessageBox(IDOK);
  const INT_PTR result = Download({
      Item("/sounds/rain.wav", "rain.wav", body.size()), Item("/sounds/dup.wav", "dup.wav", 4),
      Item("/gone/x.wav", "gone.wav", 4), Item("/sounds/esc.wav", "wind%20%2F..%2Fhowl.wav", 4),
      Item("/sounds/short.wav", "short.wav", 99),  // announced larger than it is
  });
  EXPECT_EQ(result, IDOK);
  // Newest first; a taken name gets a number, escapes are decoded once and the name stays in the folder.
  // A sound whose page announced another size is kept as the server sent it whole, fetched once.
  EXPECT_EQ(Names(), (std::vector<std::string>{"short.wav", "wind _.._howl.wav", "dup(0).wav", "rain.wav"}));
  EXPECT_EQ(Requests("/sounds/short.wav"), 1u);
  EXPECT_EQ(std::filesystem::file_size(downloads / "short.wav"), tiny.size());
  EXPECT_EQ(Requests("/sounds/rain.wav"), 2u);
  EXPECT_EQ(std::filesystem::file_size(downloads / "rain.wav"), body.size());
  std::ifstream mine(downloads / "dup.wav");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(mine), {}), "mine");
  EXPECT_FALSE(std::filesystem::exists(downloads / "gone.wav"));
  // The one that failed is told once, at the end of the run.
  ASSERT_EQ(presenter.Seen().size(), 1u);
  EXPECT_EQ(presenter.Seen()[0].text, FormatResString(IDS_ONLINE_DOWNLOADS_FAILED, 1, 5));
}

// A 2xx reply is kept only when it is a sound in a format the service
// delivers; an error page is refused and named at the end of the run.
TEST_F(FreeSoundTest, BodiesThatAreNotSoundsAreRefusedAndNamedInTheSummary) {
  const struct {
    const char* name;
    std::string body;
  } sounds[] = {
      {"rain.wav", Wav("samples")},
      {"wind.aiff", "FORM\x01\x01\x01\x10" "AIFFCOMMsamples"},
      {"sea.flac", "fLaC\x01\x01\x01\x22samples"},
      {"bird.ogg", "OggS\x01\x02samples"},
      {"bell.mp3", "ID3\x03\x01\x01samples"},
      {"frame.mp3", "\xFF\xFB\x90\x64samples"},
      {"error.wav", "<!DOCTYPE html><html><body>Service unavailable</body></html>"},
      {"empty.wav", ""},
  };
  std::vector<std::string> items;
  for (const auto& sound : sounds) {
    peer.Route("GET", std::string("/sounds/") + sound.name, PeerReply(200, sound.body, "audio/wav"));
    items.push_back(Item(std::string("/sounds/") + sound.name, sound.name, sound.body.size()));
  }
  presenter.ExpectMessageBox(IDOK);
  EXPECT_EQ(Download(items), IDOK);
  EXPECT_EQ(Names(), (std::vector<std::string>{"frame.mp3", "bell.mp3", "bird.ogg", "sea.flac", "wind.aiff",
                                               "rain.wav"}));
  EXPECT_FALSE(std::filesystem::exists(downloads / "error.wav"));
  EXPECT_FALSE(std::filesystem::exists(downloads / "empty.wav"));
  ASSERT_EQ(presenter.Seen().size(), 1u);
  EXPECT_EQ(presenter.Seen()[0].text, FormatResString(IDS_ONLINE_DOWNLOADS_FAILED, 2, 8) + L"\n" +
                                          FormatResString(IDS_ONLINE_DOWNLOADS_NOT_CONTENT,
                                                          CString(L"empty.wav, error.wav")));
}

// Peers that keep the connection busy without sending a sound: interim
// replies without end, or a byte of body now and then. Each ends (limits
// shortened for the test) and the run says the service cannot be reached;
// the healthy sound of the same run is kept.
TEST_F(FreeSoundTest, TransfersThatOnlyLookAliveEndAsUnreachable) {
  const host_sdk::HttpPace usual = host_sdk::DefaultHttpPace();
  host_sdk::HttpPace quick;
  quick.idle = std::chrono::milliseconds(300);
  quick.minBytesPerSecond = 100;
  quick.rateWindow = std::chrono::milliseconds(500);
  host_sdk::SetDefaultHttpPace(quick);
  using host_sdk::test::PacedPeer;
  constexpr std::chrono::milliseconds kPace{40};
  PacedPeer interim("", "HTTP/1.1 100 Continue\r\n\r\n", kPace, 250);
  PacedPeer trickle("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\nRIFF\x24\x10\x10\x10WAVE", "x", kPace, 250);
  peer.Route("GET", "/sounds/*", PeerReply(200, Wav("sound"), "audio/wav"));
  presenter.ExpectMessageBox(IDOK);
  const auto start = std::chrono::steady_clock::now();
  const INT_PTR result = Download({interim.Origin() + "/sounds/a.wav|interim.wav|100000",
                                   trickle.Origin() + "/sounds/b.wav|trickle.wav|100000",
                                   Item("/sounds/c.wav", "healthy.wav", 5)});
  host_sdk::SetDefaultHttpPace(usual);
  EXPECT_EQ(result, IDOK);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
  EXPECT_EQ(Names(), std::vector<std::string>{"healthy.wav"});
  EXPECT_FALSE(std::filesystem::exists(downloads / "interim.wav"));
  EXPECT_FALSE(std::filesystem::exists(downloads / "trickle.wav"));
  ASSERT_EQ(presenter.Seen().size(), 1u);
  EXPECT_EQ(presenter.Seen()[0].text,
            FormatResString(IDS_ONLINE_DOWNLOADS_FAILED, 2, 3) + L"\n" + LoadResString(IDS_ONLINE_SERVICE_UNREACHABLE));
}

TEST_F(FreeSoundTest, WorkerRestartedAfterANetworkLossResumesAtTheFirstUnfinishedSound) {
  std::atomic<int> asked{0};
  peer.Route("GET", "/sounds/second.wav", [&](const auto&) {
    PeerReply reply(200, Wav("second"), "audio/wav");
    if (asked++ == 0) reply.hold = PeerReply::Hold::BeforeReply;
    return reply;
  });
  peer.Route("GET", "/sounds/*", PeerReply(200, Wav("sound"), "audio/wav"));
  // The network goes while the second sound hangs; it is back when the user is asked.
  std::thread network([&] {
    if (peer.WaitUntilHeld(1)) up = false;
  });
  presenter.onPresent = [&] { up = true; };
  presenter.ExpectMessageBox(IDRETRY);
  const INT_PTR result =
      Download({Item("/sounds/third.wav", "third.wav", 5), Item("/sounds/second.wav", "second.wav", 6),
                Item("/sounds/first.wav", "first.wav", 5)});
  network.join();
  peer.Release();
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(Names(), (std::vector<std::string>{"first.wav", "second.wav", "third.wav"}));
  EXPECT_EQ(Requests("/sounds/first.wav"), 1u);
  EXPECT_EQ(Requests("/sounds/second.wav"), 2u);
  EXPECT_EQ(Requests("/sounds/third.wav"), 1u);
  EXPECT_FALSE(std::filesystem::exists(downloads / "second(0).wav"));
}

TEST_F(FreeSoundTest, CancelMidRunStopsTheWorkerAndKeepsWhatWasFinished) {
  PeerReply held(200, Wav("second"), "audio/wav");
  held.hold = PeerReply::Hold::BeforeReply;
  peer.Route("GET", "/slow/*", held);
  peer.Route("GET", "/sounds/*", PeerReply(200, Wav("sound"), "audio/wav"));
  std::thread user([&] {
    if (!peer.WaitUntilHeld(1)) return;
    for (CGProgressDlg* progress = presenter.Current(); progress; progress = nullptr) progress->PressCancel();
  });
  const INT_PTR result =
      Download({Item("/sounds/third.wav", "third.wav", 5), Item("/slow/second.wav", "second.wav", 6),
                Item("/sounds/first.wav", "first.wav", 5)});
  user.join();
  peer.Release();
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(Names(), std::vector<std::string>{"first.wav"});
  EXPECT_FALSE(std::filesystem::exists(downloads / "second.wav"));
  EXPECT_EQ(Requests("/sounds/third.wav"), 0u);
}

TEST_F(FreeSoundTest, AnEmptyQueueEndsAtOnceWithoutProgress) {
  EXPECT_EQ(Download({}), IDOK);
  EXPECT_TRUE(downloaded.empty());
  EXPECT_TRUE(presenter.Positions().empty());
}

TEST_F(FreeSoundTest, CaptionsReadOnTheDialogsSkin) {
  Run([](FreeSoundDlg& dialog) {
    ExpectCaptionsReadOnTheSkin(dialog);
    // The terms' check box says what ticking it means.
    CString agree;
    dialog.GetDlgItem(IDC_FREESOUND_AGREE)->GetWindowTextW(agree);
    EXPECT_FALSE(agree.IsEmpty());
  });
}

TEST_F(FreeSoundTest, WithoutKeysTheDialogSaysWhereTheyGo) {
  // No key in the configuration: Continue says which line is missing, in
  // which file, and stays on the terms.
  const auto file = temp.Path() / "nokey.cfg";
  std::ofstream(file) << "sound_server = sounds.invalid\n";
  ::setenv("QV_PHOTO_SERVICE_CONFIG", file.c_str(), 1);
  presenter.ExpectMessageBox(IDOK);
  Run([&](FreeSoundDlg& dialog) {
    Continue(dialog);
    EXPECT_TRUE(pages.First(L"term of use Freesound.htm")->Visible());
    EXPECT_TRUE(pages.First(L"FreeSound_Search.htm")->CallsOf(L"SetAPIKey").empty());
  });
  ASSERT_EQ(presenter.Seen().size(), 1u);
  const CString said = presenter.Seen()[0].text;
  EXPECT_NE(said.Find(L"sound_api_key"), -1);
  EXPECT_EQ(said.Find(L"sound_server"), -1);
  EXPECT_NE(said.Find(CString(Utf8ToWide(file.string()))), -1);
}

TEST_F(FreeSoundTest, EveryStepShowsCaptionedControlsThatKeepApart) {
  Run([](FreeSoundDlg& dialog) {
    ExpectShownControlsFitAndKeepApart(dialog, "terms step",
                                       {IDC_FREESOUND_AGREE, IDC_FREESOUND_CONTINUE, IDC_FREESOUND_CLOSE});
    Continue(dialog);
    ExpectShownControlsFitAndKeepApart(
        dialog, "search view",
        {IDC_FREESOUND_TAGS_VIEW, IDC_FREESOUND_SEARCH_VIEW, IDC_FREESOUND_SEARCH, IDC_FREESOUND_PREV_PAGE,
         IDC_FREESOUND_NEXT_PAGE, IDC_FREESOUND_SELECT_ALL, IDC_FREESOUND_DOWNLOAD, IDC_FREESOUND_CLOSE});
    Click(dialog, IDC_FREESOUND_TAGS_VIEW);
    ExpectShownControlsFitAndKeepApart(
        dialog, "tags view",
        {IDC_FREESOUND_TAGS_VIEW, IDC_FREESOUND_SEARCH_VIEW, IDC_FREESOUND_DOWNLOAD, IDC_FREESOUND_CLOSE});
  });
}

// A search whose request found no service says so instead of listing nothing.
TEST_F(FreeSoundTest, ASearchThatFindsNoServiceIsToldAsUnreachable) {
  presenter.ExpectMessageBox(IDOK);
  Run([&](FreeSoundDlg& dialog) {
    Continue(dialog);
    host_sdk::ScriptedPage* page = pages.First(L"FreeSound_Search.htm");
    ASSERT_NE(page, nullptr);
    ExpectUnreachableClearsPaging(dialog, *page,
                                  {IDC_FREESOUND_PAGE_TOTAL, IDC_FREESOUND_PAGE, IDC_FREESOUND_NEXT_PAGE});
  });
  ASSERT_EQ(presenter.Seen().size(), 1u);
  EXPECT_EQ(presenter.Seen().back().text, LoadResString(IDS_ONLINE_SERVICE_UNREACHABLE));
}

}  // namespace
}  // namespace photo_test
