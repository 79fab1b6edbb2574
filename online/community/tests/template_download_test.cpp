// The panel's download of a community template, through the real
// libLibrary.so, from a community peer on 127.0.0.1.

#include <filesystem>

#include "host/tests/library_panel_fixture.h"
#include "host_sdk/net/community_login.h"
#include "host_sdk/ui/dialog_wrappers.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "online/community/plaventa_query.h"
#include "online/community/tests/support/community_peer.h"
#include "online/community/tests/support/package_writer.h"

namespace community_test {
namespace {

namespace fs = std::filesystem;
using K = PackageEntry::Kind;

class TemplateDownloadTest : public library_test::PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    ASSERT_NE(CreateInitialized(), nullptr);
    CPlaventaQuery query(nullptr, 0, 1);
    downloads_ = fs::path(WideToUtf8(query.GetTagFolder().View())) / "DownloadTemp";
  }
  // Serves a package written from the entries at /files/<name>.
  std::string Serve(const std::string& name, const std::vector<PackageEntry>& entries) {
    const fs::path local = scratch_.path() / name;
    EXPECT_EQ(WritePackage(local, entries), "");
    community_.SetFile("/files/" + name, PeerReply{200, ReadAll(local), "application/zip"});
    return community_.peer.Url("/files/" + name);
  }
  ENTITY* Download(const std::string& address) {
    return library_->DownloadPVFile(CString(Utf8ToWide(address)), L"Downloading template");
  }
  std::set<std::string> Tree() const {
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(downloads_.parent_path()))
      names.insert(fs::relative(e.path(), downloads_.parent_path()).generic_string());
    return names;
  }

  host_sdk::test::TempFolder scratch_;
  CommunityPeer community_;
  fs::path downloads_;
};

TEST_F(TemplateDownloadTest, PackageIsFetchedAndUnpackedOnAWorkerIntoItsPrivateFolder) {
  const std::string address =
      Serve("pack.zip", {{"Sparkle/", K::kFolder}, {"Sparkle/template.xml", K::kFile, "<template/>"}});
  library_->ShowRoom(kRoomCommunityB);
  // No template room reads folders yet, so no template comes back.
  EXPECT_EQ(Download(address), nullptr);
  EXPECT_EQ(community_.CountRequests("/files/pack.zip"), 1u);
  EXPECT_EQ(ReadAll(downloads_ / "pack_unpacked" / "Sparkle" / "template.xml"), "<template/>");
  EXPECT_EQ(library_->GetLastDownload(), nullptr);
}

TEST_F(TemplateDownloadTest, PackageWhoseNamesTryToEscapeIsRefusedWholeByTheWorker) {
  const std::string address = Serve("evil.zip", {{"Sparkle/template.xml", K::kFile, "<template/>"},
                                                 {"../../../escaped.txt", K::kFile, "evil"},
                                                 {"Sparkle/../../escaped2.txt", K::kFile, "evil"}});
  library_->ShowRoom(kRoomCommunityA);
  EXPECT_EQ(Download(address), nullptr);
  EXPECT_EQ(community_.CountRequests("/files/evil.zip"), 1u);
  // Only the package itself is left; nothing landed beside or above it.
  EXPECT_EQ(Tree(), (std::set<std::string>{"DownloadTemp", "DownloadTemp/evil.zip"}));
  for (const fs::path& root : {appData_.path(), scratch_.path()})
    for (const auto& e : fs::recursive_directory_iterator(root))
      EXPECT_EQ(e.path().filename().string().rfind("escaped", 0), std::string::npos) << e.path();
}

TEST_F(TemplateDownloadTest, FailedDownloadOrCancelledSignInEndsWithNothing) {
  // An address outside the service is not fetched at all.
  EXPECT_EQ(Download("http://127.0.0.2:1/files/pack.zip"), nullptr);
  EXPECT_EQ(Download(community_.peer.Url("/files/none.zip")), nullptr);
  EXPECT_FALSE(fs::exists(downloads_ / "none_unpacked"));

  PVLoginData::SetLoggedIn(FALSE);
  struct Cancel : IModalPresenter {
    ModalAnswer Present(const ModalRequest&) override {
      return CPlaventaLoginPage::MakeAnswer(IDCANCEL, CString());
    }
  } cancel;
  ScopedModalPresenter presenter(&cancel);
  const std::string address = Serve("pack.zip", {{"a.txt", K::kFile, "a"}});
  EXPECT_EQ(Download(address), nullptr);
  EXPECT_EQ(community_.CountRequests("/files/pack.zip"), 0u);
}

}  // namespace
}  // namespace community_test
