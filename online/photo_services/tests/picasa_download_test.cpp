// The album dialog's download run: photos selected on scripted pages,
// resolved by request and reply, fetched from a loopback peer and saved in
// the dated folder under the naming rules.

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>

#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "test_support/net/loopback_peer.h"
#include "online/photo_services/tests/photo_download_test_support.h"
#include "online/photo_services/tests/picasa_test_support.h"

namespace photo_test {
namespace {

using host_sdk::test::LoopbackPeer;
using host_sdk::test::PeerReply;

class PicasaDownloadTest : public PhotoDownloadTest<PicasaDialogTest> {
 protected:
  // The peer serves the same tiny image for any path under /photos/ and for /photo.jpg; any other
  // path, such as /missing/8.jpg, has no route.
  PicasaDownloadTest() : PhotoDownloadTest(L"PicasaSearch.htm", "Picasa Download", IDC_PICASA_DOWNLOAD) {
    peer.Route("GET", "/photos/*", PeerReply(200, TinyGif(), "image/jpeg"));
    peer.Route("GET", "/photo.jpg", PeerReply(200, TinyGif(), "image/jpeg"));
  }
};

TEST_F(PicasaDownloadTest, WorkerNamesPhotosByTitleOrAddressSafelyAndUniquely) {
  const std::string longTitle(300, 'x');
  // Each entry holds an id, an address, a title and an empty field; photo 8 has no route and photo
  // 10 is not http.
  photos = {
      {"1", peer.Url("/photos/1.jpg"), "Beach.JPG", ""},
      {"2", peer.Url("/photos/2.jpg"), "Beach.JPG", ""},
      {"3", peer.Url("/photos/3.jpg"), "Sea%20View", ""},
      {"4", peer.Url("/photos/IMG%201.jpg"), "UnDefined", ""},
      {"5", peer.Url("/photo.jpg"), "", ""},
      {"6", peer.Url("/photos/6.jpg"), "..%2F..%2Fetc%2Fpasswd", ""},
      {"7", peer.Url("/photos/7.jpg"), "%252e%252e", ""},
      {"8", peer.Url("/missing/8.jpg"), "Gone", ""},
      {"9", peer.Url("/photos/9.jpg"), longTitle, ""},
      {"10", "ftp://127.0.0.1/photos/10.jpg", "Elsewhere", ""},
  };
  presenter.ExpectMessageBox(IDOK);
  EXPECT_EQ(Download(), IDOK);
  // Traced from the list: the second Beach.JPG gets (0); an extension in the title ends up as
  // lowercase .jpg; %20 is decoded; "UnDefined" and an empty title fall back to the address's last
  // segment; slashes become underscores; %252e decodes once to %2e; the 300 x's are cut to 120.
  const std::vector<std::string> expected = {
      "Beach.jpg", "Beach(0).jpg",       "Sea View.jpg", "IMG 1.jpg",
      "photo.jpg", "_.._etc_passwd.jpg", "%2e%2e.jpg",   std::string(120, 'x') + ".jpg"};
  EXPECT_EQ(Names(), expected);
  // Everything landed in the dated folder; failed and refused photos left nothing behind.
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(temp.Path())) {
    // The fixture's service.cfg is skipped; every other file must sit directly in Folder().
    if (!entry.is_regular_file() || entry.path().filename() == "service.cfg") continue;
    ++files;
    EXPECT_EQ(entry.path().parent_path(), Folder()) << entry.path();
  }
  EXPECT_EQ(files, expected.size());
  std::ifstream first(Folder() / "Beach.jpg", std::ios::binary);
  // The saved bytes are exactly the peer's body.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(first), {}), TinyGif());
  // The two that failed are told once, at the end of the run.
  ASSERT_EQ(presenter.Seen().size(), 1u);
  // Photos 8 and 10 failed, so one message reports 2 out of 10.
  EXPECT_EQ(presenter.Seen()[0].text, FormatResString(IDS_ONLINE_DOWNLOADS_FAILED, 2, 10));
}

TEST_F(PicasaDownloadTest, WorkerGetsEverySourceFromItsOwnPage) {
  // The fifth field names the page that holds each photo, so each source page has to hand over its
  // own selection.
  photos = {
      {"o1", peer.Url("/photos/own.jpg"), "Own", "", L"Picasa_user.htm"},
      {"f1", peer.Url("/photos/friend.jpg"), "Friend", "", L"picasa_contracts.htm"},
      {"s1", peer.Url("/photos/found.jpg"), "Found", "", L"PicasaSearch.htm"},
  };
  StartAccountService();
  const INT_PTR result = Run([&](PicasaDlg& dialog) {
    ToBrowsingWithAccount(dialog);
    // A count from the own page enables Download; the click runs the whole download before the
    // lambda goes on, and ended is set afterwards.
    pages.First(L"Picasa_user.htm")->Send(L"UpdateCurSelectCount:1");
    Click(dialog, IDC_PICASA_DOWNLOAD);
    ended = true;
  });
  EXPECT_EQ(result, IDOK);
  // Own photos keep their titles too.
  EXPECT_EQ(Names(), (std::vector<std::string>{"Own.jpg", "Friend.jpg", "Found.jpg"}));
  // No photo names the national page, so that page is never asked.
  EXPECT_TRUE(CallsTo(L"National.htm", L"DownloadSelectedPhoto").empty());
}

TEST_F(PicasaDownloadTest, AnEmptySelectionEndsWithoutProgress) {
  // With no photos the run still returns IDOK, and no progress position is ever reported.
  EXPECT_EQ(Download(), IDOK);
  EXPECT_TRUE(downloaded.empty());
  EXPECT_TRUE(presenter.Positions().empty());
}

}  // namespace
}  // namespace photo_test
