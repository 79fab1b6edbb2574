// Deleting media items with their files and adding scenes, through the real
// libLibrary.so: every road the user or the host takes to file deletion
// keeps disc files, files another item still reads (whatever the path) and
// the program's own pictures; the file handed to the host is the one the
// user imported.

#include <fcntl.h>
#include <unistd.h>

#include <QImage>

#include <algorithm>
#include <filesystem>
#include <string>

#include "test_support/plugin/library_panel_fixture.h"
#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/media/media_name.h"
#include "host_sdk/media/scene_manager.h"
#include "test_support/media/media_fixtures.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/controls_combo.h"
#include "host_sdk/ui/dialog_wrappers.h"
#include "host_sdk/ui/list_ctrl.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "library_frame/library_entity.h"
#include "library_panel/command_ids.h"
#include "rooms/media/media_room.h"

namespace library_test {
namespace {

namespace fs = std::filesystem;
using host_sdk_media_test::ClipSpec;
using host_sdk_media_test::WriteClip;

class LibraryMediaDeleteTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    wasAllowed_ = GetDefaultSetting()->allowFileDeletion;
    GetDefaultSetting()->allowFileDeletion = TRUE;
    ASSERT_NE(CreateInitialized(), nullptr);
    library_->ShowRoom(kRoomMedia);
    host_.MainWindow().SetMessageCapture(CMediaRoom::kFileDeletedMessage, [](WPARAM, LPARAM lParam) {
      return std::any(std::wstring(reinterpret_cast<const CString*>(lParam)->GetString()));
    });
  }

  void TearDown() override {
    EXPECT_TRUE(presenter_.Failures().empty());
    EXPECT_EQ(presenter_.Pending(), 0u);
    PanelTest::TearDown();
    GetDefaultSetting()->allowFileDeletion = wasAllowed_;
    SetModulePath(CString());
  }

  fs::path Clip(const fs::path& path, const ClipSpec& spec = ClipSpec{}) {
    fs::create_directories(path.parent_path());
    WriteClip(path, spec);
    return path;
  }

  static fs::path Picture(const fs::path& path) {
    fs::create_directories(path.parent_path());
    QImage picture(64, 36, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    EXPECT_TRUE(picture.save(QString::fromStdString(path.string())));
    return path;
  }

  MEDIAENTITY* ItemAt(int index) {
    ENTITY* entity = nullptr;
    if (!library_->GetEntity(index, &entity, kRoomMedia, TRUE) || !entity) return nullptr;
    // The plug-in's types are its own: tell them by the room kind, not by RTTI.
    return entity->m_nRoomKind == ROOM_KIND_MEDIA ? static_cast<MEDIAENTITY*>(entity) : nullptr;
  }

  // The list position of the item that holds this name, -1 when none does.
  int IndexOf(const fs::path& file) {
    const CString wanted(file.wstring().c_str());
    for (int i = 0; i < library_->GetItemCount(TRUE, kRoomMedia); ++i)
      if (MEDIAENTITY* item = ItemAt(i); item && DecryptMediaName(item->m_strFileName) == wanted) return i;
    return -1;
  }

  void SelectOnly(int index) {
    library_->SelectRange(-1, -1, FALSE, kRoomMedia, FALSE);
    library_->SelectRange(index, index, TRUE, kRoomMedia, FALSE);
  }

  // Shift+Delete in the room's list, as the list reports the key.
  void ShiftDelete() {
    CVirtualRoom* room = Room(CMediaRoom::kRoomId);
    ASSERT_NE(room, nullptr);
    CListCtrl* list = nullptr;
    for (CWnd* child = room->GetWindow(GW_CHILD); child && !list; child = child->GetWindow(GW_HWNDNEXT))
      list = dynamic_cast<CListCtrl*>(child);
    ASSERT_NE(list, nullptr);
    NMLVKEYDOWN down{};
    down.hdr.hwndFrom = list->GetSafeHwnd();
    down.hdr.idFrom = static_cast<UINT_PTR>(list->GetDlgCtrlID());
    down.hdr.code = LVN_KEYDOWN;
    down.wVKey = VK_DELETE;
    down.flags = LVKF_SHIFT;
    room->SendMessage(WM_NOTIFY, down.hdr.idFrom, reinterpret_cast<LPARAM>(&down));
  }

  enum class Road { kShiftDelete, kCommand, kHostDeleteSelected, kHostRemoveAt };

  // Deletes the listed item with its file the way the road does.
  void Act(Road road, int at) {
    if (road == Road::kHostRemoveAt) {
      library_->ImportEntityIntoRoom(at, kRoomMedia, 1);
      return;
    }
    SelectOnly(at);
    if (road == Road::kShiftDelete) ShiftDelete();
    if (road == Road::kCommand) Command(panel_cmd::kMediaDeleteWithFiles);
    if (road == Road::kHostDeleteSelected) library_->DeleteSelected(kRoomMedia, 1);
  }

  // The files handed to the host for deletion, in order.
  std::vector<std::wstring> HandedOver() {
    std::vector<std::wstring> files;
    for (const test_host::HostMessage& m : host_.MainWindow().Messages(CMediaRoom::kFileDeletedMessage))
      files.push_back(std::any_cast<std::wstring>(m.captured));
    return files;
  }

  std::vector<std::wstring> BoxTexts() const {
    std::vector<std::wstring> texts;
    for (const ModalRequest& r : presenter_.Seen())
      if (r.kind == ModalRequest::Kind::MessageBox) texts.push_back(std::wstring(r.text.GetString()));
    return texts;
  }

  static std::wstring Asked(UINT id, const fs::path& file) {
    CString text;
    text.Format(LoadResString(id).GetString(), file.wstring().c_str());
    return std::wstring(text.GetString());
  }

  qv::test::TempFolder media_;
  ScriptedModalPresenter presenter_;
  ScopedModalPresenter scoped_{&presenter_};
  BOOL wasAllowed_ = FALSE;
};

// A disc file, a file reached through a linked folder while its item by the
// real path stays, and a plain file imported through a symbolic link: only
// the last is asked about, and the link goes, never what it points at.
TEST_F(LibraryMediaDeleteTest, EveryRoadKeepsDiscAndSharedFilesAndDeletesTheLinkTheUserImported) {
  struct Case {
    const char* name;
    Road road;
  };
  const Case roads[] = {{"Shift+Delete", Road::kShiftDelete},
                        {"command 1832", Road::kCommand},
                        {"host DeleteSelected", Road::kHostDeleteSelected},
                        {"host ImportEntityIntoRoom", Road::kHostRemoveAt}};
  ClipSpec disc;
  disc.container = "vob";
  disc.videoCodec = "mpeg2video";
  int round = 0;
  for (const Case& road : roads) {
    SCOPED_TRACE(road.name);
    const fs::path folder = media_.path() / std::to_string(round++);
    const fs::path vob = Clip(folder / "VIDEO_TS" / "VTS_01_1.VOB", disc);
    const fs::path real = Clip(folder / "real" / "shared.mp4");
    fs::create_directory_symlink(folder / "real", folder / "linked");
    const fs::path viaLink = folder / "linked" / "shared.mp4";
    const fs::path original = Clip(folder / "real" / "original.mp4");
    const fs::path link = folder / "alias.mp4";
    fs::create_symlink(original, link);
    ImportFilesToEnd({vob, real, viaLink, link});
    ASSERT_GE(IndexOf(real), 0);
    ASSERT_GE(IndexOf(viaLink), 0) << "one file by two paths is two items";
    presenter_.Reset();
    host_.MainWindow().Clear();

    Act(road.road, IndexOf(vob));
    Act(road.road, IndexOf(viaLink));
    EXPECT_TRUE(BoxTexts().empty()) << "nothing to ask: those files stay";
    EXPECT_TRUE(HandedOver().empty());
    EXPECT_LT(IndexOf(vob), 0) << "the item leaves the library";
    EXPECT_LT(IndexOf(viaLink), 0);
    EXPECT_GE(IndexOf(real), 0);

    const int linked = IndexOf(link);
    EXPECT_GE(linked, 0) << "the item keeps the name the user imported";
    if (linked < 0) {
      library_->DeleteAllItems(kRoomMedia, 0);
      continue;
    }
    presenter_.ExpectMessageBox(IDYES);
    Act(road.road, linked);
    EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{Asked(IDS_DELETE_FILE_CONFIRM, link)});
    EXPECT_EQ(HandedOver(), std::vector<std::wstring>{link.wstring()});
    EXPECT_LT(IndexOf(link), 0);
    library_->DeleteAllItems(kRoomMedia, 0);
  }
}

// The host's "remove everything with the files" hands over the user's plain
// files only: neither the disc file nor the pictures shipped with the
// program, and a file of two items once.
TEST_F(LibraryMediaDeleteTest, ClearingWithFilesHandsOverOnlyTheUsersOwnFiles) {
  const fs::path program = media_.path() / "program";
  Picture(program / "Background" / "16_9" / "wide.png");
  Picture(program / "Background" / "4_3" / "narrow.png");
  SetModulePath(CString(program.wstring().c_str()));
  auto folders = [this](int entry) {
    auto* combo = dynamic_cast<CGComboBox*>(library_->GetDlgItem(panel_cmd::kFolderCombo));
    ASSERT_NE(combo, nullptr);
    combo->SetCurSel(entry);
    library_->SendMessage(WM_COMMAND, MAKEWPARAM(panel_cmd::kFolderCombo, CBN_SELCHANGE), 0);
  };
  folders(2);  // the background pictures join the room on the first opening
  RunImportToEnd();
  folders(0);

  ClipSpec disc;
  disc.container = "vob";
  disc.videoCodec = "mpeg2video";
  const fs::path vob = Clip(media_.path() / "VIDEO_TS" / "VTS_01_1.VOB", disc);
  const fs::path plain = Clip(media_.path() / "user" / "plain.mp4");
  fs::create_directory_symlink(media_.path() / "user", media_.path() / "linked");
  ImportFilesToEnd({vob, plain, media_.path() / "linked" / "plain.mp4"});
  ASSERT_GT(library_->GetMediaClipCount(), 3) << "the pictures are in the room";
  host_.MainWindow().Clear();

  library_->DeleteAllItems(kRoomMedia, 1);
  EXPECT_EQ(library_->GetMediaClipCount(), 0);
  EXPECT_EQ(HandedOver(), std::vector<std::wstring>{plain.wstring()});
  EXPECT_TRUE(presenter_.Seen().empty());
}

// The library's own reference to an imported file is no other program: the
// question says "in use" only while someone else holds the file.
TEST_F(LibraryMediaDeleteTest, TheQuestionSaysInUseOnlyWhenSomeoneElseHoldsTheFile) {
  const fs::path clip = Clip(media_.path() / "clip.mp4");
  ImportFilesToEnd({clip});
  ASSERT_GE(IndexOf(clip), 0);
  struct Case {
    const char* name;
    bool otherHolder;
    UINT question;
  };
  const Case cases[] = {{"held by the library alone", false, IDS_DELETE_FILE_CONFIRM},
                        {"another holder's lock", true, IDS_DELETE_LOCKED_FILE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int fd = -1;
    if (c.otherHolder) {
      // An open file of its own with a read lock, as another program holds it.
      fd = ::open(clip.c_str(), O_RDONLY | O_CLOEXEC);
      ASSERT_GE(fd, 0);
      struct flock lock {};
      lock.l_type = F_RDLCK;
      lock.l_whence = SEEK_SET;
      ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lock), 0);
    }
    presenter_.Reset();
    presenter_.ExpectMessageBox(IDNO);
    SelectOnly(IndexOf(clip));
    Command(panel_cmd::kMediaDeleteWithFiles);
    if (fd >= 0) ::close(fd);
    EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{Asked(c.question, clip)});
    EXPECT_GE(IndexOf(clip), 0) << "answered No: the item stays";
  }
}

class LibraryMediaScenesTest : public LibraryMediaDeleteTest {
 protected:
  // The scenes the room lists, as (in, out); empty in the file view.
  std::vector<std::pair<std::int64_t, std::int64_t>> ListedScenes() {
    std::vector<std::pair<std::int64_t, std::int64_t>> scenes;
    // The scene view's count leaves out its up-one-level item: walk the list to its end.
    ENTITY* entity = nullptr;
    for (int i = 0; library_->GetEntity(i, &entity, kRoomMedia, TRUE) && entity; ++i) {
      MEDIAENTITY* item = ItemAt(i);
      if (!item || item->m_nMediaKind != 1) continue;
      auto* video = static_cast<VIDEOENTITY*>(item);
      if (video->m_nSceneState == 2) scenes.emplace_back(video->m_llInPoint, video->m_llOutPoint);
    }
    return scenes;
  }

  VIDEOENTITY* Video(const fs::path& file) {
    const int at = IndexOf(file);
    MEDIAENTITY* item = at < 0 ? nullptr : ItemAt(at);
    return item && item->m_nMediaKind == 1 ? static_cast<VIDEOENTITY*>(item) : nullptr;
  }
};

// Scenes the dialog finds twice become one scene, and the room shows them.
TEST_F(LibraryMediaScenesTest, DetectedScenesAreAddedOnceAndShownInTheSceneView) {
  ClipSpec spec;
  spec.frames = 50;
  const fs::path clip = Clip(media_.path() / "clip.mp4", spec);
  ImportFilesToEnd({clip});
  VIDEOENTITY* video = Video(clip);
  ASSERT_NE(video, nullptr);
  ASSERT_GE(video->m_llOutPoint, 30);
  SelectOnly(IndexOf(clip));
  const std::vector<SCENCE_CLIP> found = {{L"first", 0, 20}, {L"first again", 0, 20}, {L"second", 20, 30}};
  presenter_.Expect(ModalRequest::Kind::Dialog, CSceneDetectDlgWrapper::MakeAnswer(IDOK, found),
                    L"CSceneDetectDlgWrapper");
  Command(panel_cmd::kDetectScenesMenu);
  RunImportToEnd();
  const std::vector<std::pair<std::int64_t, std::int64_t>> expected = {{0, 20}, {20, 30}};
  EXPECT_EQ(ListedScenes(), expected) << "one scene per range, in the scene view";
  ENTITY* listed = nullptr;
  for (int i = 0; library_->GetEntity(i, &listed, kRoomMedia, TRUE) && listed; ++i) {
    MEDIAENTITY* item = ItemAt(i);
    EXPECT_FALSE(item && item->m_nMediaKind == 1 && static_cast<VIDEOENTITY*>(item)->m_nSceneState == 1)
        << "the scene view lists scenes, not the file";
  }
}

// With a scene of the video selected in the scene view, the panel's scene
// detection button is greyed, and the same command sent by the host (the
// button's and the item menu's) is refused as well: no dialog opens, and the
// video keeps its scenes.
TEST_F(LibraryMediaScenesTest, SceneDetectionIsRefusedWhileAScenesSelected) {
  ClipSpec spec;
  spec.frames = 50;
  const fs::path clip = Clip(media_.path() / "clip.mp4", spec);
  ImportFilesToEnd({clip});
  SelectOnly(IndexOf(clip));
  const std::vector<SCENCE_CLIP> found = {{L"first", 0, 20}, {L"second", 20, 30}};
  presenter_.Expect(ModalRequest::Kind::Dialog, CSceneDetectDlgWrapper::MakeAnswer(IDOK, found),
                    L"CSceneDetectDlgWrapper");
  Command(panel_cmd::kDetectScenesMenu);
  RunImportToEnd();
  const std::vector<std::pair<std::int64_t, std::int64_t>> scenes = {{0, 20}, {20, 30}};
  ASSERT_EQ(ListedScenes(), scenes);
  int sceneAt = -1;
  ENTITY* listed = nullptr;
  for (int i = 0; sceneAt < 0 && library_->GetEntity(i, &listed, kRoomMedia, TRUE) && listed; ++i)
    if (MEDIAENTITY* item = ItemAt(i);
        item && item->m_nMediaKind == 1 && static_cast<VIDEOENTITY*>(item)->m_nSceneState == 2)
      sceneAt = i;
  ASSERT_GE(sceneAt, 0);

  for (UINT command : {panel_cmd::kDetectScenes, panel_cmd::kDetectScenesMenu}) {
    SCOPED_TRACE(command == panel_cmd::kDetectScenes ? "the button's command" : "the item menu's command");
    presenter_.Reset();
    SelectOnly(sceneAt);
    library_->UpdateCommands();
    CWnd* button = library_->GetDlgItem(static_cast<int>(panel_cmd::kDetectScenes));
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->IsWindowEnabled()) << "the button is offered here";
    // Were the dialog to open, it would find a scene.
    presenter_.Expect(ModalRequest::Kind::Dialog,
                      CSceneDetectDlgWrapper::MakeAnswer(IDOK, {{L"third", 5, 15}}), L"CSceneDetectDlgWrapper");
    Command(command);
    RunImportToEnd();
    EXPECT_EQ(presenter_.Pending(), 1u) << "the dialog opened";
    EXPECT_EQ(ListedScenes(), scenes) << "the video's scenes changed";
  }
  presenter_.Reset();
}

// Reads the host's insert request each time a modal shows, then lets the
// script answer.
class InsertRequestProbe : public IModalPresenter {
 public:
  InsertRequestProbe(IModalPresenter& script, CLibrary& library) : script_(script), library_(library) {}
  ModalAnswer Present(const ModalRequest& request) override {
    seen.push_back(library_.IsInsertRequestActive());
    return script_.Present(request);
  }
  std::vector<int> seen;

 private:
  IModalPresenter& script_;
  CLibrary& library_;
};

// The host hears the scene dialog open with the video's name and sees the
// insert request while the dialog (and the scene import it starts) lasts;
// both end whatever the dialog answered.
TEST_F(LibraryMediaScenesTest, TheSceneDialogHoldsTheInsertRequestUntilItsWorkEnds) {
  ClipSpec spec;
  spec.frames = 50;
  const fs::path clip = Clip(media_.path() / "clip.mp4", spec);
  ImportFilesToEnd({clip});
  struct Case {
    const char* name;
    INT_PTR result;
    std::vector<SCENCE_CLIP> found;
  };
  const Case cases[] = {
      {"cancelled", IDCANCEL, {}},
      {"no scenes found", IDOK, {}},
      {"scenes found", IDOK, {{L"first", 0, 20}, {L"second", 20, 30}}},
  };
  const std::vector<UINT> sceneCodes = {panel_event::kScenesListed, panel_event::kSceneDialogOpening,
                                        panel_event::kSceneDialogShown, panel_event::kSceneDetectionEnded};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SelectOnly(IndexOf(clip));
    host_.MainWindow().Clear();
    InsertRequestProbe probe(presenter_, *library_);
    ScopedModalPresenter scoped(&probe);
    presenter_.Expect(ModalRequest::Kind::Dialog, CSceneDetectDlgWrapper::MakeAnswer(c.result, c.found),
                      L"CSceneDetectDlgWrapper");
    Command(panel_cmd::kDetectScenesMenu);
    if (!c.found.empty()) RunImportToEnd();
    EXPECT_EQ(probe.seen, std::vector<int>{1});
    EXPECT_EQ(library_->IsInsertRequestActive(), 0);
    std::vector<UINT> codes;
    for (UINT code : Codes())
      if (std::find(sceneCodes.begin(), sceneCodes.end(), code) != sceneCodes.end()) codes.push_back(code);
    EXPECT_EQ(codes, sceneCodes);
    const std::vector<Event> opening = EventsOf(panel_event::kSceneDialogOpening);
    ASSERT_EQ(opening.size(), 1u);
    EXPECT_EQ(opening[0].text, clip.wstring());
  }
  EXPECT_EQ(ListedScenes().size(), 2u);
}

// Marks the clip does not reach make no scene beyond its end.
TEST_F(LibraryMediaScenesTest, MarksBeyondTheClipMakeNoSceneOutsideIt) {
  ClipSpec spec;
  spec.frames = 50;
  const fs::path clip = Clip(media_.path() / "marked.mp4", spec);
  ImportFilesToEnd({clip});
  VIDEOENTITY* video = Video(clip);
  ASSERT_NE(video, nullptr);
  const std::int64_t end = video->m_llOutPoint;
  ASSERT_GT(end, 30);
  {
    SceneManager store(CString(clip.wstring().c_str()));
    store.AddCustomScene(10, 0);
    store.AddCustomScene(30, 0);
    store.AddCustomScene(end + 350, 0);
    ASSERT_TRUE(store.WriteToRV());
  }
  // The marks are read when the clip's scenes are first opened; an import
  // that looks for scenes finds them.
  library_->DeleteAllItems(kRoomMedia, 0);
  const BOOL was = GetDefaultSetting()->useHostFileDialog;
  GetDefaultSetting()->useHostFileDialog = TRUE;
  ImportFilesToEnd({clip});
  GetDefaultSetting()->useHostFileDialog = was;
  SelectOnly(IndexOf(clip));
  Command(panel_cmd::kMediaShowScenes);
  // 30 to the far mark would leave the clip: refused like any such scene.
  const std::vector<std::pair<std::int64_t, std::int64_t>> expected = {{10, 30}};
  EXPECT_EQ(ListedScenes(), expected);
}

}  // namespace
}  // namespace library_test
