// The panel's download and installation of community templates, through the
// real libLibrary.so, from a community peer on 127.0.0.1.

#include <chrono>
#include <filesystem>
#include <thread>

#include "test_support/plugin/library_panel_fixture.h"
#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/core/template_folders.h"
#include "host_sdk/net/community_login.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/storage/title_template.h"
#include "host_sdk/ui/dialog_wrappers.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "online/community/plaventa_query.h"
#include "online/community/tests/support/community_peer.h"
#include "online/community/tests/support/package_writer.h"

namespace community_test {
namespace {

namespace fs = std::filesystem;
using K = PackageEntry::Kind;

// The files of a template as the rooms read it, below prefix.
std::vector<PackageEntry> TitleTemplate(const std::string& prefix, const std::string& alias,
                                        const std::string& key = "") {
  return {{prefix + "TitleTemplate.xml", K::kFile,
           "<?xml version=\"1.0\"?><TEMPLATE_MGR VERSION=\"1.0\"><TEMPLATE_LIST><TEMPLATE ALIAS=\"" + alias +
               "\" CATEGORY=\"Captions\" ASPECTRATIO=\"16:9\" VERSION=\"10.0\" TEMPLATEKEY=\"" +
               (key.empty() ? "key-" + alias : key) + "\" THUMBNAME=\"Thumb.png\"/></TEMPLATE_LIST></TEMPLATE_MGR>"},
          {prefix + "Title.xml", K::kFile, "<TITLE/>"},
          {prefix + "Thumb.png", K::kFile, "png"}};
}
std::vector<PackageEntry> ObjectTemplate(const std::string& prefix, const std::string& alias, int pipType) {
  return {{prefix + "objectTemplate.xml", K::kFile,
           "<?xml version=\"1.0\"?><TEMPLATE_MGR VERSION=\"1.0\"><TEMPLATE_LIST><TEMPLATE FILENAME=\"Object.png\" "
           "SCRIPTNAME=\"Script.xml\" THUMBNAME=\"Thumb.png\" ALIAS=\"" +
               alias + "\" CATEGORY=\"Weather\" ASPECTRATIO=\"16:9\" VERSION=\"10.0\" TEMPLATEKEY=\"key-" + alias +
               "\" PIPTYPE=\"" + std::to_string(pipType) + "\"/></TEMPLATE_LIST></TEMPLATE_MGR>"},
          {prefix + "Script.xml", K::kFile, "<PIP_SCRIPT/>"},
          {prefix + "Object.png", K::kFile, "png"},
          {prefix + "Thumb.png", K::kFile, "png"}};
}

class TemplateDownloadTest : public library_test::PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    SetDefaultSetting(&defaults_);
    ASSERT_NE(CreateInitialized(), nullptr);
    library_->SetTitleTemplate(&titles_);
    CPlaventaQuery query(nullptr, 0, 1);
    downloads_ = fs::path(WideToUtf8(query.GetTagFolder().View())) / "DownloadTemp";
    base_ = fs::path(WideToUtf8(WAGetDownloadedTemplateBase(TRUE).View()));
  }
  void TearDown() override {
    PanelTest::TearDown();
    SetDefaultSetting(nullptr);
  }
  // Serves a package written from the entries at /files/<name>.
  std::string Serve(const std::string& name, const std::vector<PackageEntry>& entries) {
    const fs::path local = Write(name, entries);
    community_.SetFile("/files/" + name, PeerReply{200, ReadAll(local), "application/zip"});
    return community_.peer.Url("/files/" + name);
  }
  fs::path Write(const std::string& name, const std::vector<PackageEntry>& entries) {
    const fs::path local = scratch_.path() / name;
    EXPECT_EQ(WritePackage(local, entries), "");
    return local;
  }
  ENTITY* Download(const std::string& address) {
    return library_->DownloadPVFile(CString(Utf8ToWide(address)), L"Downloading template");
  }
  std::set<std::string> Tree(const fs::path& root) const {
    std::set<std::string> names;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
      names.insert(fs::relative(it->path(), root).generic_string());
    return names;
  }
  // The names a room lists once it has loaded.
  std::set<std::wstring> Names(int room) {
    library_->StartBackgroundLoading();
    library_->ShowRoom(room);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (library_->GetItemCount(FALSE, room) == 0 && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::yield();
      host_.Advance(50);
    }
    std::set<std::wstring> names;
    for (int i = 0; i < library_->GetItemCount(FALSE, room); ++i) {
      ENTITY* entity = nullptr;
      if (library_->GetEntity(i, &entity, room, FALSE) && entity) names.insert(entity->m_szName);
    }
    return names;
  }

  qv::test::TempFolder scratch_;
  CommunityPeer community_;
  CDefaultSetting defaults_;
  CTitleTemplate titles_;
  fs::path downloads_;
  fs::path base_;
};

// The template lands in the downloaded root of its kind, wherever the
// package keeps it, the entity handed back is the one added, and a new
// panel lists it again.
TEST_F(TemplateDownloadTest, ADownloadedTemplateIsInstalledForGood) {
  struct Case {
    const char* name;
    int page;
    std::vector<PackageEntry> entries;
    int room;
    const char* alias;
    const char* installed;  // below the downloaded-templates base
  };
  const Case cases[] = {
      {"title in a sub-folder", kRoomCommunityB, TitleTemplate("Glow/", "Glow"), kRoomTitles, "Glow",
       "QNV Downloads/Titles/Glow/TitleTemplate.xml"},
      {"particles at the root", kRoomCommunityA, ObjectTemplate("", "Rain", 4), kRoomParticles, "Rain",
       "QNV Downloads/PiP Type 4/rain-pack/objectTemplate.xml"},
      {"object two folders down", kRoomCommunityA, ObjectTemplate("pack/Frame/", "Frame", 3), kRoomPiPObjects,
       "Frame", "QNV Downloads/PiP Type 3/Frame/objectTemplate.xml"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = c.room == kRoomParticles ? "rain-pack.zip" : std::string(c.alias) + ".zip";
    const std::string address = Serve(file, c.entries);
    library_->ShowRoom(c.page);
    ENTITY* entity = Download(address);
    ASSERT_NE(entity, nullptr) << testing::PrintToString(Tree(base_));
    EXPECT_EQ(std::wstring(entity->m_szName), Utf8ToWide(c.alias));
    EXPECT_EQ(library_->GetLastDownload(), entity);
    EXPECT_TRUE(fs::is_regular_file(base_ / c.installed)) << (base_ / c.installed);
    // Nothing of the package stays behind.
    EXPECT_EQ(Tree(downloads_), std::set<std::string>{});
  }
  Release();
  ASSERT_NE(CreateInitialized(), nullptr);
  CTitleTemplate fresh;
  library_->SetTitleTemplate(&fresh);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(Names(c.room).count(Utf8ToWide(c.alias))) << "gone after a restart";
  }
  Release();
}

// The host asks for the last download after deleting it: the panel
// no longer hands out the freed template.
TEST_F(TemplateDownloadTest, ADeletedDownloadIsNoLongerTheLastDownload) {
  const std::string address = Serve("Glow.zip", TitleTemplate("Glow/", "Glow"));
  library_->ShowRoom(kRoomCommunityB);
  ENTITY* entity = Download(address);
  ASSERT_NE(entity, nullptr);
  ASSERT_EQ(library_->GetLastDownload(), entity);

  library_->ShowRoom(kRoomTitles);
  host_.Pump();
  int at = -1;
  for (int i = 0; i < library_->GetItemCount(TRUE, kRoomTitles) && at < 0; ++i) {
    ENTITY* listed = nullptr;
    // By name: the title room may list the download under an entity of its own.
    if (library_->GetEntity(i, &listed, kRoomTitles, TRUE) && listed && std::wstring(listed->m_szName) == L"Glow")
      at = i;
  }
  ASSERT_GE(at, 0) << "the download is not listed in the title room";
  library_->SelectRange(at, at, FALSE, kRoomTitles, FALSE);
  library_->DeleteSelected(kRoomTitles, 1);
  host_.Pump();
  EXPECT_FALSE(fs::exists(base_ / "QNV Downloads/Titles/Glow")) << "the delete did not happen";

  ENTITY* last = library_->GetLastDownload();
  // Reading it shows a freed one under the address sanitizer.
  EXPECT_EQ(last ? std::wstring(last->m_szName) : std::wstring(), L"");
  EXPECT_EQ(last, nullptr);
}

TEST_F(TemplateDownloadTest, APackageWithoutATemplateOrWithEscapingNamesInstallsNothing) {
  const std::string empty = Serve("empty.zip", {{"readme.txt", K::kFile, "no template here"}});
  std::vector<PackageEntry> evil = TitleTemplate("Sparkle/", "Sparkle");
  evil.push_back({"../../../escaped.txt", K::kFile, "evil"});
  evil.push_back({"Sparkle/../../escaped2.txt", K::kFile, "evil"});
  const std::string escaping = Serve("evil.zip", evil);
  library_->ShowRoom(kRoomCommunityB);
  ScriptedModalPresenter told;
  ScopedModalPresenter scope(&told);
  for (const std::string& address : {empty, escaping}) {
    SCOPED_TRACE(address);
    told.ExpectMessageBox(IDOK);
    EXPECT_EQ(Download(address), nullptr);
    EXPECT_EQ(library_->GetLastDownload(), nullptr);
  }
  // Each refusal is said once.
  EXPECT_TRUE(told.Failures().empty());
  ASSERT_EQ(told.Seen().size(), 2u);
  for (const ModalRequest& said : told.Seen())
    EXPECT_EQ(said.text.Find(FormatResString(IDS_TEMPLATE_NOT_INSTALLED, CString()).GetString()), 0)
        << WideToUtf8(said.text.View());
  EXPECT_EQ(community_.CountRequests("/files/evil.zip"), 1u);
  EXPECT_EQ(Tree(downloads_), std::set<std::string>{});
  EXPECT_EQ(Tree(base_ / "QNV Downloads/Titles"), std::set<std::string>{});
  for (const fs::path& root : {appData_.path(), scratch_.path()})
    for (const auto& e : fs::recursive_directory_iterator(root))
      EXPECT_EQ(e.path().filename().string().rfind("escaped", 0), std::string::npos) << e.path();
}

// A package that unpacks to far more than a template holds is refused while
// it unpacks, by whichever cap it passes first: the user is told which, and
// nothing of it stays, neither in the download folder nor among the
// templates. Many small files pass no file's cap, only the caps of all files
// together: the one that grows with the package's size, and the fixed one.
TEST_F(TemplateDownloadTest, APackageThatUnpacksFarBeyondATemplateIsRefusedAndSaid) {
  std::vector<PackageEntry> oneFile = TitleTemplate("Bomb/", "Bomb");
  oneFile.push_back({"Bomb/Background.bmp", K::kFile, std::string(40u << 20, '\0')});
  // 6 MB in a package of a few KB, 100 KB a file.
  std::vector<PackageEntry> smallPackage = TitleTemplate("Frames/", "Frames");
  for (int i = 0; i < 60; ++i)
    smallPackage.push_back({"Frames/Frame" + std::to_string(i) + ".bmp", K::kFile, std::string(100u << 10, '\0')});
  // 4 MB that does not pack lets the package unpack to 80 MB by its size,
  // more than the 64 MB any package may; 1 MB a file.
  std::vector<PackageEntry> largePackage = TitleTemplate("Reel/", "Reel");
  largePackage.push_back({"Reel/Back.png", K::kFile, Incompressible(4u << 20)});
  for (int i = 0; i < 70; ++i)
    largePackage.push_back({"Reel/Frame" + std::to_string(i) + ".bmp", K::kFile, std::string(1u << 20, '\0')});
  struct Case {
    const char* name;
    std::vector<PackageEntry> entries;
    const wchar_t* says;
  };
  const Case cases[] = {
      {"one file of 40 MB", oneFile, L"more than a template holds (a file of more than 32 MB)"},
      {"many small files in a small package", smallPackage,
       L"more than a template holds (more than 20 times its own size in all)"},
      {"many small files in a large package", largePackage, L"more than a template holds (more than 64 MB in all)"},
  };
  library_->ShowRoom(kRoomCommunityB);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string address = Serve(std::to_string(&c - cases) + ".zip", c.entries);
    ScriptedModalPresenter told;
    ScopedModalPresenter scope(&told);
    told.ExpectMessageBox(IDOK);
    EXPECT_EQ(Download(address), nullptr);
    EXPECT_TRUE(told.Failures().empty());
    ASSERT_EQ(told.Seen().size(), 1u);
    EXPECT_NE(told.Seen()[0].text.Find(c.says), -1) << WideToUtf8(told.Seen()[0].text.View());
    EXPECT_EQ(library_->GetLastDownload(), nullptr);
    EXPECT_EQ(Tree(downloads_), std::set<std::string>{});
    EXPECT_EQ(Tree(base_ / "QNV Downloads/Titles"), std::set<std::string>{});
  }
  ASSERT_LT(fs::file_size(scratch_.path() / "0.zip"), 1u << 20);
  ASSERT_LT(fs::file_size(scratch_.path() / "1.zip"), 1u << 20);
  ASSERT_GT(fs::file_size(scratch_.path() / "2.zip"), 4u << 20);
}

// A package whose template key is installed brings no second template: the
// download is the installed one, in the same panel and after a restart,
// whatever the package's folder or file is called.
TEST_F(TemplateDownloadTest, ATemplateOfAnInstalledKeyIsNotInstalledAgain) {
  struct Case {
    const char* name;
    int page;
    int room;
    std::vector<PackageEntry> first;
    std::vector<PackageEntry> again;
    const wchar_t* alias;
    const char* root;  // below the downloaded-templates base
    int rootFolders;   // the templates in the root afterwards
  };
  const Case cases[] = {
      {"the same title package", kRoomCommunityB, kRoomTitles, TitleTemplate("Glow/", "Glow"),
       TitleTemplate("Glow/", "Glow"), L"Glow", "QNV Downloads/Titles", 1},
      {"a title of the key in other letters", kRoomCommunityB, kRoomTitles, TitleTemplate("Spark/", "Spark"),
       TitleTemplate("Spark 2/", "Spark", "KEY-SPARK"), L"Spark", "QNV Downloads/Titles", 2},
      {"the same particles package", kRoomCommunityA, kRoomParticles, ObjectTemplate("", "Rain", 4),
       ObjectTemplate("", "Rain", 4), L"Rain", "QNV Downloads/PiP Type 4", 1},
  };
  // How often the room lists the alias, and how many folders the root holds.
  auto listed = [this](int room, const wchar_t* alias) {
    int n = 0;
    for (int i = 0; i < library_->GetItemCount(FALSE, room); ++i) {
      ENTITY* entity = nullptr;
      if (library_->GetEntity(i, &entity, room, FALSE) && entity && std::wstring(entity->m_szName) == alias) ++n;
    }
    return n;
  };
  auto folders = [this](const char* root) {
    int n = 0;
    for (const std::string& name : Tree(base_ / root)) n += name.find('/') == std::string::npos ? 1 : 0;
    return n;
  };
  int at = 0;
  std::vector<std::string> again;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string tag = std::to_string(at++);
    const std::string first = Serve("first" + tag + ".zip", c.first);
    again.push_back(Serve("again" + tag + ".zip", c.again));
    library_->ShowRoom(c.page);
    ENTITY* installed = Download(first);
    ASSERT_NE(installed, nullptr);
    EXPECT_EQ(Download(again.back()), installed);
    EXPECT_EQ(library_->GetLastDownload(), installed);
    EXPECT_EQ(listed(c.room, c.alias), 1);
    EXPECT_EQ(folders(c.root), c.rootFolders) << testing::PrintToString(Tree(base_ / c.root));
    EXPECT_EQ(Tree(downloads_), std::set<std::string>{});
  }
  // A new panel finds the templates on the disk.
  Release();
  ASSERT_NE(CreateInitialized(), nullptr);
  CTitleTemplate fresh;
  library_->SetTitleTemplate(&fresh);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    // Before the template rooms have loaded: the room lists the download once.
    library_->ShowRoom(c.page);
    ENTITY* entity = Download(again[i]);
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(std::wstring(entity->m_szName), c.alias);
    ASSERT_TRUE(Names(c.room).count(c.alias));
    EXPECT_EQ(listed(c.room, c.alias), 1);
  }
  // Nothing more on the disk than before the restart.
  EXPECT_EQ(folders("QNV Downloads/Titles"), 2);
  EXPECT_EQ(folders("QNV Downloads/PiP Type 4"), 1);
  Release();
}

// Two packages of one file name from two addresses: each brings its own.
TEST_F(TemplateDownloadTest, ASecondPackageOfTheSameNameBringsItsOwnTemplate) {
  const fs::path first = Write("a.zip", TitleTemplate("One/", "One"));
  const fs::path second = Write("b.zip", TitleTemplate("Two/", "Two"));
  community_.SetFile("/files/x/pack.zip", PeerReply{200, ReadAll(first), "application/zip"});
  community_.SetFile("/files/y/pack.zip", PeerReply{200, ReadAll(second), "application/zip"});
  library_->ShowRoom(kRoomCommunityB);
  ENTITY* one = Download(community_.peer.Url("/files/x/pack.zip"));
  ENTITY* two = Download(community_.peer.Url("/files/y/pack.zip"));
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(std::wstring(one->m_szName), L"One");
  EXPECT_EQ(std::wstring(two->m_szName), L"Two");
}

TEST_F(TemplateDownloadTest, FailedDownloadOrCancelledSignInEndsWithNothing) {
  // An address outside the service is not fetched at all.
  EXPECT_EQ(Download("http://127.0.0.2:1/files/pack.zip"), nullptr);
  EXPECT_EQ(Download(community_.peer.Url("/files/none.zip")), nullptr);
  EXPECT_EQ(Tree(downloads_), std::set<std::string>{});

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

// The progress dialog's Cancel stops a package that is still arriving.
TEST_F(TemplateDownloadTest, CancelInTheProgressDialogStopsTheDownloadWorker) {
  const fs::path local = Write("slow.zip", TitleTemplate("Slow/", "Slow"));
  PeerReply slow{200, ReadAll(local), "application/zip"};
  slow.hold = PeerReply::Hold::AfterPart;
  slow.partBytes = 10;
  community_.SetFile("/files/slow.zip", slow);
  struct Watch : IModalPresenter {
    ModalAnswer Present(const ModalRequest&) override { return {}; }
    void ProgressChanged(const CGProgressDlg& dialog) override { shown = const_cast<CGProgressDlg*>(&dialog); }
    CGProgressDlg* shown = nullptr;
  } watch;
  ScopedModalPresenter presenter(&watch);
  constexpr UINT kPressCancel = WM_USER + 311;
  host_.MainWindow().OnMessage(kPressCancel, [&](WPARAM, LPARAM) -> LRESULT {
    if (watch.shown) watch.shown->PressCancel();
    return 0;
  });
  // The user presses Cancel once part of the package has come.
  HWND window = host_.MainWindow().GetSafeHwnd();
  std::thread user([&] {
    if (community_.peer.WaitUntilHeld(1)) ::PostMessage(window, kPressCancel, 0, 0);
  });
  library_->ShowRoom(kRoomCommunityB);
  ENTITY* entity = Download(community_.peer.Url("/files/slow.zip"));
  user.join();
  EXPECT_EQ(entity, nullptr);
  ASSERT_NE(watch.shown, nullptr);
  EXPECT_TRUE(watch.shown->IsCanceled());
  EXPECT_FALSE(watch.shown->IsWindowVisible());
  EXPECT_EQ(Tree(downloads_), std::set<std::string>{});
  EXPECT_EQ(Tree(base_ / "QNV Downloads/Titles"), std::set<std::string>{});
}

// "Install Template File" takes a local package the way a download does.
TEST_F(TemplateDownloadTest, InstallTemplateFileCommandInstallsThroughTheSameRoad) {
  const fs::path pack = Write("local.pvt", TitleTemplate("Local/", "Local"));
  const fs::path junk = scratch_.path() / "junk.pvt";
  qv::test::TempFolder::Write(junk, "not a package");
  struct Answers : IModalPresenter {
    ModalAnswer Present(const ModalRequest& request) override {
      seen.push_back(request);
      if (request.kind == ModalRequest::Kind::OpenFile) return ModalAnswer::Files({file});
      return ModalAnswer::Result(IDOK);
    }
    CString file;
    std::vector<ModalRequest> seen;
  } answers;
  ScopedModalPresenter presenter(&answers);
  library_->ShowRoom(kRoomTitles);

  answers.file = CString(Utf8ToWide(pack.string()));
  library_->SendMessage(WM_COMMAND, MAKEWPARAM(11082, 0), 0);
  ASSERT_EQ(answers.seen.size(), 1u) << "no message on success";
  EXPECT_TRUE(fs::is_regular_file(base_ / "QNV Downloads/Titles/Local/TitleTemplate.xml"));
  EXPECT_TRUE(fs::exists(pack)) << "the user's own file stays";
  EXPECT_TRUE(Names(kRoomTitles).count(L"Local"));

  answers.file = CString(Utf8ToWide(junk.string()));
  library_->SendMessage(WM_COMMAND, MAKEWPARAM(11082, 0), 0);
  ASSERT_EQ(answers.seen.size(), 3u);
  EXPECT_EQ(answers.seen[2].kind, ModalRequest::Kind::MessageBox);
  EXPECT_EQ(answers.seen[2].text.Find(LoadResString(IDS_NOT_A_TEMPLATE_PACKAGE)), 0);
}

}  // namespace
}  // namespace community_test
