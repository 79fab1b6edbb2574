// The media room's long actions on real files: the sound of a video or a
// scene to a wave file, and turned copies of photos.
#include <gtest/gtest.h>

#include <QImage>

#include <cwchar>
#include <filesystem>
#include <string>

#include "host_sdk/core/files.h"
#include "test_support/files/temp_folder.h"
#include "host_sdk/media/frame_time.h"
#include "test_support/media/media_fixtures.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "rooms/media/media_room.h"
#include "test_support/plugin/room_host.h"

namespace rooms_test {
namespace {

namespace fs = std::filesystem;
using qv::test::TempFolder;

// Watches the progress dialog; presses Cancel the first time it moves when asked to.
class ProgressWatcher : public IModalPresenter {
 public:
  // Every modal request is answered with IDOK, so the threaded job never waits on a person.
  ModalAnswer Present(const ModalRequest&) override { return ModalAnswer::Result(IDOK); }
  // everShown latches once the dialog has been visible. Cancel is pressed only while the dialog is
  // visible, so a case asking to cancel does so at the first visible progress change.
  void ProgressChanged(const CGProgressDlg& dialog) override {
    everShown = everShown || dialog.IsWindowVisible();
    if (cancel && dialog.IsWindowVisible() && target) target->SetCanceled(TRUE);
  }
  // This points at the fixture's dialog; the constructor sets it.
  CGProgressDlg* target = nullptr;
  // Tests set this and reset everShown before each case.
  bool cancel = false;
  bool everShown = false;
};

// Returns 0 for a file shorter than the 44-byte canonical WAV header or one that does not start
// with "RIFF". Otherwise it reads the little-endian 32-bit data size at offset 40. For example,
// bytes 00 EE 02 00 give 0x0002EE00 = 192000, which is one second at 48000 frames of 4 bytes.
std::uint32_t DataBytes(const fs::path& wave) {
  const std::string bytes = TempFolder::Read(wave);
  if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0) return 0;
  std::uint32_t v = 0;
  // The loop runs from byte 43 down to byte 40, so each shift leaves the lower address in the
  // lower bits.
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[40 + i]);
  return v;
}

// A length and out point of 75 frames match the 75-frame clip the fixture writes. The in point
// stays at its default.
VIDEOENTITY* VideoOf(const fs::path& file) {
  auto* video = new VIDEOENTITY();
  video->m_nRoomKind = ROOM_KIND_MEDIA;
  video->m_nMediaKind = 1;
  video->m_strFileName = FromPath(file);
  video->m_llLength = 75;
  video->m_llOutPoint = 75;
  CopyEditObjectName(video->m_szName, L"clip");
  return video;
}

class MediaRoomActionsTest : public ::testing::Test {
 protected:
  // At 25 fps the 75-frame clip lasts three seconds. Only the sound clip carries audio; the silent
  // one uses the default spec.
  MediaRoomActionsTest() : room(host.Make<CMediaRoom>(CMediaRoom::kRoomId, 1456, L"MediaRoom")) {
    SetCurrentFrameRate(25.0);
    host_sdk_media_test::ClipSpec spec;
    spec.frames = 75;  // three seconds
    spec.withAudio = true;
    host_sdk_media_test::WriteClip(sound, spec);
    host_sdk_media_test::WriteClip(silent, host_sdk_media_test::ClipSpec{});
    watcher.target = &dialog;
  }
  // The frame rate is a global setting, so it is set to 29.97 for the tests that follow.
  ~MediaRoomActionsTest() override { SetCurrentFrameRate(29.97); }

  // Members are built in declaration order. The paths need temp, room needs host, and dialog needs
  // host's layout and panel. The presenter is built last, so it is removed first on teardown,
  // while the dialog still exists.
  TempFolder temp;
  fs::path sound = temp / "sound.mp4";
  fs::path silent = temp / "silent.mp4";
  fs::path wave = temp / "out.wav";
  RoomHost host;
  std::unique_ptr<Open<CMediaRoom>> room;
  CGProgressDlg dialog{host.layout.get(), L"", host.Panel(), L"Extract"};
  ProgressWatcher watcher;
  ScopedModalPresenter presenter{&watcher};
};

TEST_F(MediaRoomActionsTest, ExtractsTheSoundOfTheSelectedVideoOrSceneInAThreadedJob) {
  room->Add(VideoOf(sound));
  room->SelectRange(0, 0, FALSE);
  room->ExtractAudio(FromPath(wave), &dialog);
  // 144000 frames is three seconds at 48 kHz. The bound allows 2304 frames short of that, at 4
  // bytes per stereo frame.
  EXPECT_GE(DataBytes(wave), (144000u - 2304u) * 4u) << "about three seconds of 48 kHz stereo";
  EXPECT_FALSE(dialog.IsWindowVisible());
  EXPECT_TRUE(watcher.everShown);
  EXPECT_EQ(room->GetExtractJob(), nullptr);
  // The written wave file is imported as a second item, and the next line checks its kind is 3.
  ASSERT_EQ(room->GetItemCount(FALSE), 2) << "the wave file is imported";
  EXPECT_EQ(dynamic_cast<MEDIAENTITY*>(room->Entities().back())->m_nMediaKind, 3);

  // The scene of frames 25 to 50 at 25 fps: exactly one second.
  fs::remove(wave);
  // Frames 25..50 are 25 frames, which is one second at 25 fps, so exactly 48000 × 4 = 192000 data
  // bytes are expected.
  ASSERT_TRUE(room->AddScene(FromPath(sound), 25, 50, L"scene", nullptr));
  room->SwitchView(CMediaRoom::kSceneView, FromPath(sound));
  // The up-one-level item comes first, then the one scene.
  const int scene = room->GetItemCount(TRUE);
  // With the up-one-level item at list index 0, the count of one scene is also the list index of
  // that scene.
  room->SelectRange(scene, scene, FALSE);
  ASSERT_EQ(room->GetSelectedCount(), 1);
  room->ExtractAudio(FromPath(wave), &dialog);
  EXPECT_EQ(DataBytes(wave), 48000u * 4u);
}

TEST_F(MediaRoomActionsTest, ThreadedJobWritesNothingForTwoItemsASilentVideoOrACancel) {
  room->Add(VideoOf(sound));
  room->Add(VideoOf(silent));
  struct Case {
    const char* name;
    int first, last;
    bool cancel;
    bool shown;
  };
  // Two items, or a video without sound, end before the dialog is shown. A cancel happens only
  // after it has appeared.
  const Case cases[] = {
      {"two items selected", 0, 1, false, false},
      {"silent video", 1, 1, false, false},
      {"cancelled as the dialog opens", 0, 0, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    watcher.everShown = false;
    watcher.cancel = c.cancel;
    room->SelectRange(c.first, c.last, FALSE);
    room->ExtractAudio(FromPath(wave), &dialog);
    EXPECT_EQ(watcher.everShown, c.shown);
    EXPECT_FALSE(dialog.IsWindowVisible());
    // Neither the wave file nor a ".part" file is left behind in any case.
    EXPECT_FALSE(fs::exists(wave));
    EXPECT_FALSE(fs::exists(wave.string() + ".part"));
    EXPECT_EQ(room->GetExtractJob(), nullptr);
  }
}

TEST_F(MediaRoomActionsTest, TurnsSelectedPhotosIntoNewFilesInTheDefaultFolder) {
  const fs::path source = temp / "photos" / "hill.png";
  fs::create_directories(source.parent_path());
  // A 40×30 source, so a turned copy shows as 30×40.
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(Qt::green);
  ASSERT_TRUE(picture.save(QString::fromStdString(source.string())));
  auto* photo = new IMAGEENTITY();
  photo->m_nRoomKind = ROOM_KIND_MEDIA;
  photo->m_nMediaKind = 2;
  photo->m_nMediaSubtype = 12;
  photo->m_strFileName = FromPath(source);
  room->Add(photo);
  room->Add(VideoOf(sound));
  const CString saved = GetDefaultSetting()->GetDefaultFolder();
  GetDefaultSetting()->SetDefaultFolder(FromPath(temp.path()) + L"/");
  // Each turn is written on the pool and imported back on the room's loop.
  room->SelectRange(0, 1, FALSE);
  // The photo and the video are selected together; only the photo gives a copy.
  room->RotateSelectedPhotos(1);
  // Pumps the host until the copy has been imported, making three items, or gives up at the limit.
  ASSERT_TRUE(host.host.AdvanceUntil([&] { return room->GetItemCount(FALSE) == 3; }, 10));
  room->SelectRange(0, 1, FALSE);
  // Argument 0 also gives a 30×40 copy, as the check of hill(2) shows.
  room->RotateSelectedPhotos(0);
  ASSERT_TRUE(host.host.AdvanceUntil([&] { return room->GetItemCount(FALSE) == 4; }, 10));
  // The folder is set back before the checks below, so their failures cannot leave it changed.
  GetDefaultSetting()->SetDefaultFolder(saved);
  // The copies get numbered names, (1) and then (2), and the source keeps its name.
  EXPECT_EQ(QImage(QString::fromStdString((temp / "hill(1).png").string())).size(), QSize(30, 40));
  EXPECT_EQ(QImage(QString::fromStdString((temp / "hill(2).png").string())).size(), QSize(30, 40));
  EXPECT_FALSE(fs::exists(temp / "sound(1).mp4")) << "only photos turn";
  ASSERT_EQ(room->GetItemCount(FALSE), 4) << "both copies imported";
  EXPECT_EQ(ToPath(dynamic_cast<MEDIAENTITY*>(room->Entities()[2])->m_strFileName), temp / "hill(1).png");
  // The source image keeps its 40×30 size.
  EXPECT_EQ(QImage(QString::fromStdString(source.string())).size(), QSize(40, 30));
}

TEST_F(MediaRoomActionsTest, HostRecordsImportWithTheirFoldersScenesAndProgress) {
  // The callback lambda captures nothing, so the progress values are gathered in a static that is
  // cleared first.
  static std::vector<int> reported;
  reported.clear();
  room->SetImportProgressCallback([](int progress, const wchar_t*, int) { reported.push_back(progress); }, 7, 100);
  auto* clip = new MEDIA_ROOM_ITEM();
  // Copying at most size - 1 characters leaves the last element for the terminator.
  std::wcsncpy(clip->szFile, FromPath(sound).GetString(), kMediaRoomRecordText - 1);
  std::wcsncpy(clip->szName, L"Holiday", kMediaRoomRecordText - 1);
  clip->pFolderKeys = std::make_unique<wchar_t[][kMediaRoomRecordText]>(1);
  std::wcsncpy(clip->pFolderKeys[0], L"summer", kMediaRoomRecordText - 1);
  clip->nFolderKeyCount = 1;
  clip->pScenes = std::make_unique<MEDIA_ROOM_SCENE[]>(1);
  std::wcsncpy(clip->pScenes[0].szName, L"Beach", kMediaRoomRecordText - 1);
  clip->pScenes[0].llInPoint = 10;
  clip->pScenes[0].llOutPoint = 40;
  clip->nSceneCount = 1;
  auto* skipped = new MEDIA_ROOM_ITEM();
  std::wcsncpy(skipped->szFile, FromPath(silent).GetString(), kMediaRoomRecordText - 1);
  // A record with bImport of 0 is passed over; only clip is expected in the room.
  skipped->bImport = 0;
  MediaRoomItemList records = {clip, skipped};
  room->ImportEntityRecords(&records);
  // The records are freed right after the call. The checks below read only the room's entities.
  for (MEDIA_ROOM_ITEM* r : records) delete r;

  ASSERT_EQ(room->GetItemCount(FALSE), 1) << "only the record marked for import";
  auto* video = dynamic_cast<VIDEOENTITY*>(room->Entities()[0]);
  ASSERT_NE(video, nullptr);
  EXPECT_EQ(CString(video->m_szName), L"Holiday");
  EXPECT_TRUE(video->HasFolderKey(L"summer"));
  ASSERT_EQ(video->m_arrScenes.size(), 1u);
  EXPECT_EQ(video->m_arrScenes[0]->m_llInPoint, 10);
  EXPECT_EQ(video->m_arrScenes[0]->m_llOutPoint, 40);
  // A single progress report of 100 is expected for the one imported record.
  EXPECT_EQ(reported, std::vector<int>{100});
}

TEST_F(MediaRoomActionsTest, ImportsAFileOnceAndRefusesAMissingOne) {
  EXPECT_TRUE(room->ImportEntity(FromPath(sound), nullptr, 0, nullptr, FALSE));
  // A second import of the same file still returns TRUE but adds no entity.
  EXPECT_TRUE(room->ImportEntity(FromPath(sound), nullptr, 0, nullptr, FALSE));
  ASSERT_EQ(room->GetItemCount(FALSE), 1);
  auto* video = dynamic_cast<VIDEOENTITY*>(room->Entities()[0]);
  ASSERT_NE(video, nullptr);
  // The out point is the clip's 75 frames.
  EXPECT_EQ(video->m_llOutPoint, 75);
  // A path that does not exist fails and adds nothing.
  EXPECT_FALSE(room->ImportEntity(FromPath(temp / "gone.mp4"), nullptr, 0, nullptr, FALSE));
  EXPECT_EQ(room->GetItemCount(FALSE), 1);
}

}  // namespace
}  // namespace rooms_test
