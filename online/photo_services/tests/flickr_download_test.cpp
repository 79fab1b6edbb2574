// The download run: photos selected on a scripted search page, resolved by
// request and reply, fetched by the worker from loopback peers and saved
// under names of their own in the dated folder.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <ctime>
#include <thread>

#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/gdi/gdi_qt.h"
#include "host_sdk/net/http_client.h"
#include "test_support/net/loopback_peer.h"
#include "test_support/net/test_authority.h"
#include "online/photo_services/tests/photo_download_test_support.h"

namespace photo_test {
namespace {

using host_sdk::test::LoopbackPeer;
using host_sdk::test::PeerReply;
using host_sdk::test::TestAuthority;

// Encodes a white 200 by 100 image as JPEG at quality 95 using Qt, which needs the GUI application
// that EnsureGuiApplication sets up. The white matters: the stamp check expects no dark pixels
// away from the bottom rows.
std::string WhiteJpeg() {
  host_sdk::EnsureGuiApplication();
  QImage image(200, 100, QImage::Format_RGB32);
  image.fill(Qt::white);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPG", 95);
  return bytes.toStdString();
}

// Every test here drives the download from search.htm with the Download button. The constructor
// routes each /photos/ request on the shared peer to that JPEG.
class FlickrDownloadTest : public PhotoDownloadTest<FlickrDialogTest> {
 protected:
  FlickrDownloadTest() : PhotoDownloadTest(L"search.htm", "Flickr Download", IDC_FLICKR_DOWNLOAD) {
    jpeg = WhiteJpeg();
    peer.Route("GET", "/photos/*", PeerReply(200, jpeg, "image/jpeg"));
  }

  std::string jpeg;
};

TEST_F(FlickrDownloadTest, WorkerSavesEachPhotoUnderASafeUniqueNameAndListsOnlyCompleteFiles) {
  // Each entry gives an id, an address, a title and an owner as the page hands them over, with
  // titles still percent-escaped. The entries cover a repeated title, a title that decodes into
  // separators, the title UnDefined with no owner, a route the peer does not serve and a doubly
  // escaped title.
  photos = {
      {"1", peer.Url("/photos/1.jpg"), "Sunset", "ann"},
      {"2", peer.Url("/photos/2.jpg"), "Sunset", "bob"},
      {"3", peer.Url("/photos/3.jpg"), "..%2F..%2Fetc%2Fpasswd", "eve"},
      {"4", peer.Url("/photos/4.jpg"), "UnDefined", ""},
      {"5", peer.Url("/missing/5.jpg"), "Gone", "carl"},
      {"6", peer.Url("/photos/6.jpg"), "caf%C3%A9%2520", "Jos%C3%A9"},
  };
  presenter.ExpectMessageBox(IDOK);
  EXPECT_EQ(Download(), IDOK);
  // Names follow the list order. The second Sunset gets "(0)", and separators in the third title
  // become underscores. Photo 4 takes its name from its address, photo 5 is absent, and "%2520" is
  // decoded only once, to "%20".
  const std::vector<std::string> expected = {"Sunset.jpg", "Sunset(0).jpg", "_.._etc_passwd.jpg", "4.jpg",
                                             "caf\xC3\xA9%20.jpg"};
  EXPECT_EQ(Names(), expected);
  for (const CString& path : downloaded) {
    const std::filesystem::path file(WideToUtf8(path.View()));
    EXPECT_EQ(file.parent_path(), Folder());
    EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;
  }
  // The failed transfer left nothing; nothing landed outside the folder.
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(temp.Path())) {
    if (entry.is_regular_file() && entry.path().filename() != "service.cfg") {
      ++files;
      EXPECT_EQ(entry.path().parent_path(), Folder()) << entry.path();
    }
  }
  EXPECT_EQ(files, expected.size());
  // All six addresses were requested, the failing one included.
  EXPECT_EQ(peer.RequestCount(), photos.size());

  // The owner's name is drawn along the bottom; a photo without owner stays as it came.
  QImage stamped(QString::fromStdString((Folder() / "Sunset.jpg").string()));
  ASSERT_FALSE(stamped.isNull());
  // Counts pixels darker than gray 128 in the bottom 30 rows; the white source has none there, so
  // any dark pixel comes from the stamped owner. Every pixel in row 10 must stay above 200, which
  // keeps the stamp away from the top.
  int dark = 0;
  for (int y = stamped.height() - 30; y < stamped.height(); ++y)
    for (int x = 0; x < stamped.width(); ++x) dark += qGray(stamped.pixel(x, y)) < 128;
  EXPECT_GT(dark, 0);
  for (int x = 0; x < stamped.width(); ++x) EXPECT_GT(qGray(stamped.pixel(x, 10)), 200);
  // With no owner, the saved file must equal the served JPEG byte for byte.
  std::ifstream plain(Folder() / "4.jpg", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(plain), {}), jpeg);

  // Resolution moves the bar to a tenth; each finished file (or failed one) moves it on.
  const std::vector<int> positions = presenter.Positions();
  // The first six values match i * 10 / 6 in integers for i from 0 to 5 (0, 1, 3, 5, 6, 8). Each
  // of the six files then adds 90 / 6 = 15 from 10, giving 25 through 100, the failed file
  // included.
  const std::vector<int> wanted = {0, 1, 3, 5, 6, 8, 25, 40, 55, 70, 85, 100};
  EXPECT_EQ(positions, wanted);
  // The one that failed is told once, at the end of the run.
  ASSERT_EQ(presenter.Seen().size(), 1u);
  // The single closing box reports 1 failure out of 6.
  EXPECT_EQ(presenter.Seen()[0].text, FormatResString(IDS_ONLINE_DOWNLOADS_FAILED, 1, 6));
}

TEST_F(FlickrDownloadTest, LongTitlesInAnyScriptAreCutToAFileNameThatFits) {
  std::string cjk;  // 80 characters, 240 bytes of UTF-8
  for (int i = 0; i < 80; ++i) cjk += "%E6%BC%A2";
  std::string emoji;  // 60 characters, 240 bytes
  for (int i = 0; i < 60; ++i) emoji += "%F0%9F%8C%85";
  photos = {
      {"1", peer.Url("/photos/1.jpg"), cjk, ""},
      {"2", peer.Url("/photos/2.jpg"), cjk, ""},
      {"3", peer.Url("/photos/3.jpg"), emoji, ""},
  };
  EXPECT_EQ(Download(), IDOK);
  ASSERT_EQ(downloaded.size(), photos.size());
  const std::string kanji = "\xE6\xBC\xA2";
  std::string cut;
  while (cut.size() + kanji.size() <= kFileNameBytes) cut += kanji;
  const std::vector<std::string> names = Names();
  EXPECT_EQ(names[0], cut + ".jpg");
  // The repeated title gets "(0)" after the already cut stem.
  EXPECT_EQ(names[1], cut + "(0).jpg");
  // With 4-byte characters, the stem is the largest multiple of 4 not over kFileNameBytes, plus 4
  // bytes for ".jpg".
  EXPECT_EQ(names[2].size(), kFileNameBytes / 4 * 4 + 4);  // whole characters only
  for (const CString& path : downloaded) {
    std::ifstream in(std::filesystem::path(WideToUtf8(path.View())), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), jpeg);
  }
}

TEST_F(FlickrDownloadTest, PhotosAreFetchedWithTheirOwnSchemeAndTrustedCertificatesOnly) {
  // Two authorities are made, and only the first one's PEM is added as the HTTP client's extra CA
  // file. Only the trusted peer's certificate can therefore verify.
  const TestAuthority authority("Loopback Test Authority");
  const TestAuthority stranger("Some Other Authority");
  authority.WritePem(temp.Path() / "authority.pem");
  host_sdk::SetHttpExtraCaFile(temp.Path() / "authority.pem");
  LoopbackPeer trusted(authority.Issue());
  LoopbackPeer untrusted(stranger.Issue());
  trusted.Route("GET", "/photos/*", PeerReply(200, jpeg, "image/jpeg"));
  untrusted.Route("GET", "/photos/*", PeerReply(200, jpeg, "image/jpeg"));
  photos = {
      {"1", trusted.Url("/photos/secure.jpg"), "undefined", ""},
      {"2", untrusted.Url("/photos/forged.jpg"), "undefined", ""},
      {"3", "ftp://127.0.0.1/photos/old.jpg", "undefined", ""},
      {"4", "file:///etc/hostname", "undefined", ""},
  };
  presenter.ExpectMessageBox(IDOK);
  EXPECT_EQ(Download(), IDOK);
  // The extra CA file is reset straight after the run, ahead of any check, so it does not carry
  // into later tests in the process.
  host_sdk::SetHttpExtraCaFile({});
  EXPECT_EQ(Names(), std::vector<std::string>{"secure.jpg"});
  EXPECT_EQ(trusted.RequestCount(), 1u);
}

// A 2xx reply is kept only when it is a picture (JPEG, PNG, GIF); an error
// page sent as a photo is refused and named at the end of the run.
TEST_F(FlickrDownloadTest, BodiesThatAreNotPicturesAreRefusedAndNamedInTheSummary) {
  // The 8 by 8 PNG and TinyGif are real pictures, so they are kept, and they are saved under
  // ".jpg" names, as Logo.jpg and Spinner.jpg show. The HTML body and the empty body are refused.
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  peer.Route("GET", "/png/*", PeerReply(200, png.toStdString(), "image/png"));
  peer.Route("GET", "/gif/*", PeerReply(200, TinyGif(), "image/gif"));
  peer.Route("GET", "/error/*", PeerReply(200, "<!DOCTYPE html><html><body>Try again later</body></html>", "text/html"));
  peer.Route("GET", "/empty/*", PeerReply(200, "", "image/jpeg"));
  photos = {
      {"1", peer.Url("/photos/1.jpg"), "Sunset", ""},  {"2", peer.Url("/png/2.png"), "Logo", ""},
      {"3", peer.Url("/gif/3.gif"), "Spinner", ""},    {"4", peer.Url("/error/html"), "html", ""},
      {"5", peer.Url("/empty/5.jpg"), "Nothing", ""},
  };
  presenter.ExpectMessageBox(IDOK);
  EXPECT_EQ(Download(), IDOK);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Sunset.jpg", "Logo.jpg", "Spinner.jpg"}));
  EXPECT_FALSE(std::filesystem::exists(Folder() / "html.jpg"));
  EXPECT_FALSE(std::filesystem::exists(Folder() / "Nothing.jpg"));
  ASSERT_EQ(presenter.Seen().size(), 1u);
  // The summary says 2 of 5 failed, then gives a line naming the refused files joined by ", ".
  EXPECT_EQ(presenter.Seen()[0].text, FormatResString(IDS_ONLINE_DOWNLOADS_FAILED, 2, 5) + L"\n" +
                                          FormatResString(IDS_ONLINE_DOWNLOADS_NOT_CONTENT,
                                                          CString(L"html.jpg, Nothing.jpg")));
}

TEST_F(FlickrDownloadTest, OwnPhotosKeepTheirFileNamesAndEveryPageIsCollected) {
  photos = {
      {"1", peer.Url("/photos/IMG_0001.jpg"), "Holiday", "me", L"user.htm"},
      {"2", peer.Url("/photos/c.jpg"), "Friend's", "pal", L"contracts.htm"},
      {"3", peer.Url("/photos/s.jpg"), "Found", "them", L"search.htm"},
  };
  // This test uses Run rather than Download() because the selection starts on user.htm in account
  // mode. Each photo carries a fifth field naming the page it belongs to.
  const INT_PTR result = Run([&](FlickrDlg& dialog) {
    ToBrowsingWithAccount(dialog);
    pages.First(L"user.htm")->Send(L"UpdateCurSelectCount:1");
    Click(dialog, IDC_FLICKR_DOWNLOAD);
    ended = true;
    // The hidden copy of the own page is never asked.
    EXPECT_TRUE(pages.Find(L"user.htm").at(1)->CallsOf(L"DownloadSelectedPhoto").empty());
    EXPECT_EQ(pages.Find(L"user.htm").at(0)->CallsOf(L"DownloadSelectedPhoto").size(), 1u);
  });
  EXPECT_EQ(result, IDOK);
  // Own photos keep the file name of their address; the others take their titles.
  EXPECT_EQ(Names(), (std::vector<std::string>{"IMG_0001.jpg", "Friend's.jpg", "Found.jpg"}));
}

TEST_F(FlickrDownloadTest, NothingSelectedEndsWithoutProgress) {
  // With no photos set, nothing is resolved, no progress position is reported and no file is
  // saved.
  EXPECT_EQ(Download(), IDOK);
  EXPECT_TRUE(downloaded.empty());
  EXPECT_TRUE(presenter.Positions().empty());
}

TEST_F(FlickrDownloadTest, NetworkLostWhileAPageAnswersAsksAndAsksThePageAgain) {
  photos = {
      {"1", peer.Url("/photos/a.jpg"), "A", ""},
      {"2", peer.Url("/photos/b.jpg"), "B", ""},
  };
  // The first question about photo 2 gets no answer: the network went down.
  int asked = 0;
  // Replaces the page's GetPhotoUrl reply. The first request for photo 2 turns the network off and
  // sends nothing; every later request answers with the photo's address.
  pages.On(L"search.htm", L"GetPhotoUrl", [&](host_sdk::ScriptedPage& p, const std::vector<CString>& args) {
    if (args[0] == L"2" && asked++ == 0) {
      networkUp = false;
      return;
    }
    p.Send(L"GetPhotoURL:" + Wide(photos[args[0] == L"1" ? 0 : 1].url));
  });
  // Showing the retry box turns the network back on, so the IDRETRY answer leads to a second
  // request and both files are saved.
  presenter.onPresent = [&] { networkUp = true; };
  presenter.ExpectMessageBox(IDRETRY);
  EXPECT_EQ(Download(), IDOK);
  // asked counts only the requests for photo 2: the silent first one and the retried second one.
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(Names(), (std::vector<std::string>{"A.jpg", "B.jpg"}));

  // Given up instead, the run ends before anything is fetched.
  asked = 0;
  presenter.onPresent = nullptr;
  presenter.ExpectMessageBox(IDCANCEL);
  EXPECT_EQ(Download(), IDOK);
  EXPECT_TRUE(downloaded.empty());
  // RequestCount is still 2 from the first run, so the cancelled run fetched nothing.
  EXPECT_EQ(peer.RequestCount(), 2u);
}

TEST_F(FlickrDownloadTest, CancelStopsTheWorkerAndKeepsWhatWasFinished) {
  // The /slow/ route holds its reply until Release. WaitUntilHeld(1) returns once one request is
  // waiting there, or false if none arrives.
  PeerReply held(200, jpeg, "image/jpeg");
  held.hold = PeerReply::Hold::BeforeReply;
  peer.Route("GET", "/slow/*", held);
  photos = {
      {"1", peer.Url("/photos/first.jpg"), "First", ""},
      {"2", peer.Url("/slow/second.jpg"), "Second", ""},
      {"3", peer.Url("/photos/third.jpg"), "Third", ""},
  };
  // The user presses Cancel while the second transfer hangs.
  std::thread user([&] {
    if (!peer.WaitUntilHeld(1)) return;
    // The loop body runs at most once: it presses Cancel on the current progress dialog if there
    // is one. Release afterwards lets the held transfer end.
    for (CGProgressDlg* progress = presenter.Current(); progress; progress = nullptr) progress->PressCancel();
    peer.Release();
  });
  EXPECT_EQ(Download(), IDOK);
  user.join();
  // First finished before the cancel and stays. The held Second and the never started Third leave
  // no file.
  EXPECT_EQ(Names(), std::vector<std::string>{"First.jpg"});
  EXPECT_FALSE(std::filesystem::exists(Folder() / "Second.jpg"));
  EXPECT_FALSE(std::filesystem::exists(Folder() / "Third.jpg"));
}

TEST(PhotoNamesTest, EscapesAreDecodedOnceAsUtf8) {
  // Each escape is decoded only once, so "%2541" gives "%41". A lone '%' and a bad escape such as
  // "%zz" stay as written, and lowercase hex is accepted.
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"a%20b", L"a b"},       {L"caf%C3%A9", L"caf\u00e9"}, {L"%2541", L"%41"},
      {L"100%", L"100%"},       {L"%zz%4", L"%zz%4"},        {L"%e2%82%ac", L"\u20ac"},
      {L"plain", L"plain"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(UrlDecodePercent(in), out) << WideToUtf8(in);
}

TEST(PhotoNamesTest, PageTextsBecomeNamesThatStayInTheirFolder) {
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"../../x", L"_.._x"}, {L"a/b\\c", L"a_b_c"}, {L"..", L""},     {L" name ", L"name"},
      {L"tab\there", L"tab_here"}, {L"c:evil", L"c_evil"}, {L"ok.jpg", L"ok.jpg"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(SanitiseFileName(in), out) << WideToUtf8(in);
  EXPECT_EQ(SanitiseFileName(CString(std::wstring(300, L'x'))).GetLength(), 120);
  // Cut by bytes, on whole characters, keeping a short extension.
  const struct {
    std::wstring in;
    std::wstring out;
  } cut[] = {
      {std::wstring(100, L'\u00e9'), std::wstring(100, L'\u00e9')},
      {std::wstring(101, L'\u00e9'), std::wstring(100, L'\u00e9')},
      {std::wstring(90, L'\u6f22') + L".wav", std::wstring(65, L'\u6f22') + L".wav"},
      {std::wstring(70, L'\u6f22') + L".not an extension", std::wstring(66, L'\u6f22')},
      {std::wstring(66, L'\u6f22') + L" . " + std::wstring(10, L'\u6f22'), std::wstring(66, L'\u6f22')},
  };
  for (const auto& c : cut) EXPECT_EQ(SanitiseFileName(CString(c.in)), CString(c.out)) << WideToUtf8(c.in);
}

TEST(PhotoNamesTest, UniqueNamesAreCreatedExclusivelyAndNeverThroughLinks) {
  TempFolder temp;
  const std::filesystem::path folder = temp.Path();
  const CString wanted = CString(Utf8ToWide((folder / "Sunset.jpg").string()));
  CString path;
  // A return of 1 means the name was created as an empty file, so a second call for the same name
  // gets "(0)".
  ASSERT_EQ(MakeUniqueDownloadPath(wanted, path), 1);
  EXPECT_EQ(path, wanted);
  EXPECT_EQ(std::filesystem::file_size(folder / "Sunset.jpg"), 0u);
  ASSERT_EQ(MakeUniqueDownloadPath(wanted, path), 1);
  EXPECT_EQ(std::filesystem::path(WideToUtf8(path.View())).filename(), "Sunset(0).jpg");

  // A link at the next name is taken as taken, and what it points at is left alone.
  std::ofstream(folder / "target.txt") << "keep";
  std::filesystem::create_symlink(folder / "target.txt", folder / "Sunset(1).jpg");
  ASSERT_EQ(MakeUniqueDownloadPath(wanted, path), 1);
  EXPECT_EQ(std::filesystem::path(WideToUtf8(path.View())).filename(), "Sunset(2).jpg");
  std::ifstream kept(folder / "target.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep");

  // With "(3)" to "(99)" also made, no name is free. The call returns 0 rather than trying
  // "(100)".
  for (int i = 3; i < 100; ++i) std::ofstream(folder / ("Sunset(" + std::to_string(i) + ").jpg"));
  EXPECT_EQ(MakeUniqueDownloadPath(wanted, path), 0);
}

}  // namespace
}  // namespace photo_test
