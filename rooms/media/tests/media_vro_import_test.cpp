// DVD-VR recordings in the media room, through the libav engine: one item
// per segment, their posters and scenes, and what the room lets the user do
// with the recording's file.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <filesystem>
#include <string>
#include <vector>

#include "host_sdk/core/message_loop.h"
#include "host_sdk/core/files.h"
#include "test_support/files/temp_folder.h"
#include "host_sdk/gdi/image_mgr.h"
#include "host_sdk/media/frame_time.h"
#include "host_sdk/media/media_name.h"
#include "host_sdk/media/media_obj_wrapper.h"
#include "host_sdk/media/scene_manager.h"
#include "test_support/media/media_fixtures.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "rooms/media/media_room.h"
#include "rooms/media/media_vro_import.h"
#include "test_support/plugin/room_host.h"

namespace rooms_test {
namespace {

namespace fs = std::filesystem;
using host_sdk_media_test::ClipSpec;
using host_sdk_media_test::ClipStream;
using host_sdk_media_test::Picture;

// Colours packed as 0xRRGGBB, the layout Near unpacks; each poster's centre pixel is checked
// against one of them.
constexpr unsigned kRed = 0xD02020;
constexpr unsigned kBlue = 0x2020D0;

CString Name(const fs::path& path) { return CString(Utf8ToWide(path.string()).c_str()); }

ClipSpec Solid(unsigned rgb, int frames, ClipStream size = ClipStream{}) {
  return host_sdk_media_test::SolidClip(rgb, frames, size);
}

// Each test gets its own files: scene stores and deletions change them.
class Recordings {
 public:
  // x.VRO holds two segments: 25 red frames at the default stream size, then 30 blue frames at
  // 720×576. one.VRO holds a single segment, movie.VRO is an MP4 under a .VRO name and words.VRO
  // is plain text, which gives the import test its refusals.
  Recordings() {
    // A red 4:3 recording, then a blue PAL 16:9 one, each with its own clock.
    host_sdk_media_test::WriteDvdVrRecording(Path("x.VRO"), {Solid(kRed, 25), Solid(kBlue, 30, ClipStream{720, 576, 64, 45})});
    host_sdk_media_test::WriteDvdVrRecording(Path("one.VRO"), {Solid(kBlue, 20)});
    host_sdk_media_test::WriteClip(Path("movie.VRO"), ClipSpec{});  // MP4 inside
    qv::test::TempFolder::Write(Path("words.VRO"), "not a recording\n");
  }
  // Names a file in the folder whether or not it exists, so files["gone.VRO"] gives a missing
  // path.
  CString operator[](const char* name) const { return Name(folder_.path() / name); }
  fs::path Path(const char* name) const { return folder_.path() / name; }

 private:
  qv::test::TempFolder folder_;
};

// Posters are made on the room's thumbnail worker; the test waits for it.
class VroRoom : public CMediaRoom {
 public:
  using CMediaRoom::CMediaRoom;
  // Runs this thread's message loop until the room reports no thumbnail work pending, since each
  // poster lands only once its reply is handled here.
  void WaitForPosters() {
    // The posters come back to this thread's loop, one hop each.
    host_sdk::MessageLoop::Current()->RunUntil([this] { return !IsThumbnailWorkPending(); });
  }
};

class MediaRoomVroWorkerTest : public ::testing::Test {
 protected:
  // The process-wide frame rate is set before the room is made, so imported segments are measured
  // at 25 fps. images is declared before room and so outlives it, because the room is given its
  // address.
  MediaRoomVroWorkerTest() {
    SetCurrentFrameRate(25.0);
    room = host.Make<VroRoom>(1451, 1456, L"MediaRoom");
    room->SetImageManager(&images);
  }
  // The room is destroyed first, so it is gone before the frame rate is put back to 29.97.
  ~MediaRoomVroWorkerTest() override {
    room.reset();
    SetCurrentFrameRate(29.97);
  }
  // Keeps the room's entity order and drops any entity that is not a VIDEOENTITY.
  std::vector<VIDEOENTITY*> Videos() {
    std::vector<VIDEOENTITY*> videos;
    for (ENTITY* entity : room->Entities())
      if (auto* video = dynamic_cast<VIDEOENTITY*>(entity)) videos.push_back(video);
    return videos;
  }
  QImage Poster(const ENTITY* entity) { return images.GetImage(entity->m_ImageInfo); }
  // The entity's row in the shown list, or -1 when it is not shown.
  int ListIndex(const ENTITY* entity) {
    for (std::size_t i = 0; i < room->Shown().size(); ++i)
      if (room->Shown()[i] == entity) return static_cast<int>(i);
    return -1;
  }
  // Clears the selection, then selects the single row that holds the entity, which must be shown.
  void SelectOnly(const ENTITY* entity) {
    room->DeselectAll();
    const int index = ListIndex(entity);
    ASSERT_GE(index, 0);
    room->SelectRange(index, index, TRUE);
  }

  Recordings files;
  RoomHost host;
  CImageMgr images;
  std::unique_ptr<Open<VroRoom>> room;
};

// Each channel may differ from the matching byte of rgb by up to the tolerance, 18 by default.
bool Near(const QColor& c, unsigned rgb, int tolerance = 18) {
  return std::abs(c.red() - static_cast<int>((rgb >> 16) & 0xFF)) <= tolerance &&
         std::abs(c.green() - static_cast<int>((rgb >> 8) & 0xFF)) <= tolerance &&
         std::abs(c.blue() - static_cast<int>(rgb & 0xFF)) <= tolerance;
}

// At 25 fps the 25 red frames span 0 to 25 and the 30 blue ones span 25 to 55, with durations of
// 10,000,000 and 12,000,000 for 1 s and 1.2 s. A poster 160 wide is 120 high at 4:3 and 90 high at
// 16:9. The second item's name gains " (1)", and each file name encodes the recording together
// with the segment's index.
TEST_F(MediaRoomVroWorkerTest, EachSegmentBecomesAnItemWithItsOwnPlacePictureAndPoster) {
  ASSERT_TRUE(room->ImportEntity(files["x.VRO"].GetString(), L"Holiday", 0, nullptr, FALSE));
  struct Expected {
    const char* name;
    int index;
    std::int64_t in, out;
    int width, height, aspectX, aspectY;
    std::int64_t duration;
    unsigned colour;
    int posterHeight;
  };
  const Expected expected[] = {
      {"Holiday", 0, 0, 25, 320, 240, 4, 3, 10'000'000, kRed, 120},
      {"Holiday (1)", 1, 25, 55, 720, 576, 16, 9, 12'000'000, kBlue, 90},
  };
  room->WaitForPosters();
  const std::vector<VIDEOENTITY*> videos = Videos();
  ASSERT_EQ(videos.size(), std::size(expected));
  for (std::size_t i = 0; i < videos.size(); ++i) {
    const Expected& e = expected[i];
    const VIDEOENTITY* video = videos[i];
    SCOPED_TRACE(e.name);
    EXPECT_EQ(WideToUtf8(video->m_szName), e.name);
    EXPECT_EQ(video->m_strFileName, EncryptMediaName(files["x.VRO"], e.index));
    EXPECT_EQ(video->m_nMediaSubtype, MEDIA_FORMAT_DVD_VR);
    EXPECT_EQ(video->m_nProgramIndex, 0);
    EXPECT_EQ(video->m_llInPoint, e.in);
    EXPECT_EQ(video->m_llOutPoint, e.out);
    EXPECT_EQ(video->m_llLength, e.out - e.in);
    EXPECT_EQ(video->m_llSoundLength, e.out - e.in);
    EXPECT_EQ(video->m_nWidth, e.width);
    EXPECT_EQ(video->m_nHeight, e.height);
    EXPECT_EQ(video->m_nInfo16, 25);
    EXPECT_EQ(video->m_nDisplayAspectX, e.aspectX);
    EXPECT_EQ(video->m_nDisplayAspectY, e.aspectY);
    EXPECT_EQ(video->m_llDuration, e.duration);
    const QImage poster = Poster(video);
    ASSERT_FALSE(poster.isNull());
    EXPECT_EQ(poster.size(), QSize(160, e.posterHeight));
    EXPECT_TRUE(Near(poster.pixelColor(poster.width() / 2, poster.height() / 2), e.colour));
  }
  // The file again, whole or by segment: it is there already.
  ASSERT_TRUE(room->ImportEntity(files["x.VRO"].GetString(), L"Holiday", 0, nullptr, FALSE));
  // Importing the recording again, or one of its segments by encoded name, still succeeds but adds
  // no item, so the count stays 2.
  ASSERT_TRUE(room->ImportVroFile(EncryptMediaName(files["x.VRO"], 1).GetString(), nullptr, 0, nullptr, FALSE));
  EXPECT_EQ(room->GetItemCount(FALSE), 2);
  // The look-up by file tells the segments apart (asked with no program).
  EXPECT_EQ(room->FindVideoByFile(files["x.VRO"].GetString(), -1, 1), videos[1]);
  EXPECT_EQ(room->FindVideoByFile(files["x.VRO"].GetString(), -1, 0), videos[0]);
}

TEST_F(MediaRoomVroWorkerTest, WhatAnImportOfARecordingAdds) {
  struct Case {
    const char* what;
    CString mediaName;
    BOOL result;
    std::vector<CString> added;  // file names of the new items
  };
  // An encoded name imports only that segment, and index 2 is past the two segments of x.VRO.
  const Case cases[] = {
      {"one segment by its index", EncryptMediaName(files["x.VRO"], 1), TRUE, {EncryptMediaName(files["x.VRO"], 1)}},
      {"a recording of one segment", files["one.VRO"], TRUE, {EncryptMediaName(files["one.VRO"], 0)}},
      {"an index past the last segment", EncryptMediaName(files["x.VRO"], 2), FALSE, {}},
      {"a .VRO that is no program stream", files["movie.VRO"], FALSE, {}},
      {"a .VRO the engine cannot read", files["words.VRO"], FALSE, {}},
      {"a missing .VRO", files["gone.VRO"], FALSE, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from an empty room, so Videos() holds only that case's items.
    ASSERT_TRUE(room->ClearMedia(FALSE));
    // A file that is gone is told of, as one that cannot be read.
    ScriptedModalPresenter presenter;
    ScopedModalPresenter scoped{&presenter};
    // Only the missing file brings up a message box, which is answered with IDOK; every other case
    // must show none.
    const bool gone = c.mediaName == files["gone.VRO"];
    if (gone) presenter.ExpectMessageBox(IDOK);
    EXPECT_EQ(room->ImportVroFile(c.mediaName.GetString(), nullptr, 0, nullptr, FALSE), c.result);
    EXPECT_TRUE(presenter.Failures().empty());
    EXPECT_EQ(presenter.Seen().size(), gone ? 1u : 0u);
    std::vector<CString> added;
    for (VIDEOENTITY* video : Videos()) added.push_back(video->m_strFileName);
    EXPECT_EQ(added, c.added);
    // An item named by index takes the display name as it is.
    if (!c.added.empty()) {
      // The display name is the file name of the decoded path, for example x.VRO for a segment of
      // x.VRO, with no " (n)" suffix.
      EXPECT_EQ(CString(Videos()[0]->m_szName), FromPath(ToPath(DecryptMediaName(c.mediaName)).filename()));
    }
  }
  // The VRO road is for ".VRO" files only.
  EXPECT_FALSE(room->ImportVroFile(files["x.VRO"].Left(files["x.VRO"].GetLength() - 4).GetString(), nullptr, 0, nullptr, FALSE));
}

// Segment 0 covers frames 0 to 25 and segment 1 covers 25 to 55. So marks 5 and 10 give 5–10 and
// 10–25, and marks 30 and 40 give 30–40 and 40–55. The first range starts at the first mark, not
// at the segment's start, and the last range ends at the segment's out point.
TEST_F(MediaRoomVroWorkerTest, ASegmentsScenesComeFromTheMarksWithinIt) {
  // Marks at 5 and 10 lie in the first recording, 30 and 40 in the second.
  SceneManager store(files["x.VRO"]);
  for (std::int64_t mark : {5, 10, 30, 40}) ASSERT_TRUE(store.AddCustomScene(mark, 0));
  ASSERT_TRUE(store.WriteToRV());
  ASSERT_TRUE(room->ImportEntity(files["x.VRO"].GetString(), nullptr, 0, nullptr, TRUE));
  room->WaitForPosters();
  const std::vector<VIDEOENTITY*> videos = Videos();
  ASSERT_EQ(videos.size(), 2u);
  struct Case {
    const char* what;
    VIDEOENTITY* video;
    std::vector<std::pair<std::int64_t, std::int64_t>> scenes;
  };
  const Case cases[] = {
      {"first segment", videos[0], {{5, 10}, {10, 25}}},
      {"second segment", videos[1], {{30, 40}, {40, 55}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Until the scene view is opened the scenes are only flagged as pending; m_arrScenes is filled
    // once SetMediaView opens that view.
    EXPECT_EQ(c.video->m_bCustomScenesPending, 1);
    ASSERT_TRUE(room->SetMediaView(CMediaRoom::kSceneView, c.video));
    std::vector<std::pair<std::int64_t, std::int64_t>> scenes;
    for (const VIDEOENTITY* scene : c.video->m_arrScenes) scenes.emplace_back(scene->m_llInPoint, scene->m_llOutPoint);
    EXPECT_EQ(scenes, c.scenes);
    ASSERT_TRUE(room->SetMediaView(CMediaRoom::kFileView, nullptr));
  }
  // A scene of the second segment shows the second recording; one outside the segment is refused.
  VIDEOENTITY* second = videos[1];
  // 20 to 30 starts before the segment's in point of 25 and 50 to 56 passes its out point of 55,
  // so both are refused; 26 to 55 lies inside the segment.
  EXPECT_FALSE(room->AddScene(second->m_strFileName, 20, 30, L"across", nullptr));
  EXPECT_FALSE(room->AddScene(second->m_strFileName, 50, 56, L"past the end", nullptr));
  ASSERT_TRUE(room->AddScene(second->m_strFileName, 26, 55, L"blue", nullptr));
  // The new scene's poster is blue, so its frames are taken from the second recording in the file.
  const QImage poster = Poster(second->m_arrScenes.back());
  ASSERT_FALSE(poster.isNull());
  EXPECT_TRUE(Near(poster.pixelColor(poster.width() / 2, poster.height() / 2), kBlue));
}

TEST_F(MediaRoomVroWorkerTest, ARecordingsFileIsNeitherShownNorDeletedFromTheMenuOrKeys) {
  // allowFileDeletion is global, so the test saves it and sets it back at the end.
  CDefaultSetting* setting = GetDefaultSetting();
  const BOOL was = setting->allowFileDeletion;
  setting->allowFileDeletion = TRUE;
  ASSERT_TRUE(room->ImportEntity(files["x.VRO"].GetString(), nullptr, 0, nullptr, FALSE));
  ASSERT_TRUE(room->ImportEntity(files["one.VRO"].GetString(), nullptr, 0, nullptr, FALSE));
  room->WaitForPosters();
  const std::vector<VIDEOENTITY*> videos = Videos();
  ASSERT_EQ(videos.size(), 3u);
  struct Case {
    const char* what;
    VIDEOENTITY* selected;
    bool fileCommands;  // 16852 and 1832 enabled
  };
  // A segment of a two-segment recording has both commands greyed, while the only segment of
  // one.VRO leaves them enabled.
  const Case cases[] = {
      {"a segment of a recording of two", videos[1], false},
      {"the only segment of a recording", videos[2], true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SelectOnly(c.selected);
    std::unique_ptr<CGMenu> menu = room->BuildContextMenu();
    ASSERT_NE(menu, nullptr);
    for (UINT id : {16852u, 1832u})
      EXPECT_EQ((menu->GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED) == 0, c.fileCommands) << id;
  }
  // Shift+Delete takes the item, never the recording's file.
  SelectOnly(videos[2]);
  // With deletion allowed and Shift held, the item count drops from 3 to 2, yet one.VRO stays on
  // disk.
  room->OnKeyDown(VK_DELETE, true, false);
  EXPECT_EQ(room->GetItemCount(FALSE), 2);
  EXPECT_TRUE(fs::exists(files.Path("one.VRO")));
  setting->allowFileDeletion = was;
}

TEST_F(MediaRoomVroWorkerTest, SegmentsComeBackFromTheHostsRecords) {
  ASSERT_TRUE(room->ImportEntity(files["x.VRO"].GetString(), L"Holiday", 0, nullptr, FALSE));
  ASSERT_TRUE(room->AddScene(EncryptMediaName(files["x.VRO"], 1), 30, 50, L"middle", nullptr));
  room->WaitForPosters();
  // The records are handed to the caller, which deletes each one at the end of the test.
  MediaRoomItemList records;
  room->ExportEntityRecords(&records);
  ASSERT_EQ(records.size(), 2u);

  // The second room has its own image manager, so the posters it shows have to be made into
  // otherImages from the files.
  CImageMgr otherImages;
  auto other = host.Make<VroRoom>(1451, 1456, L"MediaRoom");
  other->SetImageManager(&otherImages);
  other->ImportEntityRecords(&records);
  other->WaitForPosters();
  ASSERT_EQ(other->Entities().size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const auto* before = static_cast<const VIDEOENTITY*>(room->Entities()[i]);
    const auto* after = dynamic_cast<const VIDEOENTITY*>(other->Entities()[i]);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->m_strFileName, before->m_strFileName);
    EXPECT_EQ(after->m_llInPoint, before->m_llInPoint);
    EXPECT_EQ(after->m_llOutPoint, before->m_llOutPoint);
    EXPECT_EQ(after->m_nWidth, before->m_nWidth);
    EXPECT_EQ(after->m_nProgramIndex, 0);
    EXPECT_EQ(after->m_llDuration, before->m_llDuration);
    const QImage poster = otherImages.GetImage(after->m_ImageInfo);
    ASSERT_FALSE(poster.isNull());
    EXPECT_TRUE(Near(poster.pixelColor(poster.width() / 2, poster.height() / 2), i == 0 ? kRed : kBlue));
  }
  const auto* second = static_cast<const VIDEOENTITY*>(other->Entities()[1]);
  // The scene added from 30 to 50 on the second segment travels with that segment's record.
  ASSERT_EQ(second->m_arrScenes.size(), 1u);
  EXPECT_EQ(second->m_arrScenes[0]->m_llInPoint, 30);
  for (MEDIA_ROOM_ITEM* record : records) delete record;
}

// At 25 fps the times are in 100 ns units: 10,000,000 is 25 frames and 22,000,000 is 55. So a
// segment from 10,000,000 to 22,000,000 runs from 25 to 55, a length of 30. A base of 100 moves it
// to 125 and 155, and an end before the start leaves the out point equal to the in point with
// length 0.
TEST(VroSegmentTest, ASegmentsPlaceAndLengthFromItsInformation) {
  SetCurrentFrameRate(25.0);
  struct Case {
    const char* what;
    std::int64_t firstPts, startTime, endTime, base;
    std::int64_t in, out, length;
  };
  const Case cases[] = {
      {"first segment", 45'000, 0, 10'000'000, 0, 0, 25, 25},
      {"a later segment", 45'000, 10'000'000, 22'000'000, 0, 25, 55, 30},
      {"a base frame moves it", 45'000, 10'000'000, 22'000'000, 100, 125, 155, 30},
      {"an end before the start gives no length", 45'000, 10'000'000, 6'000'000, 0, 25, 25, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VRO_CACHE_INFO info{};
    info.cbSize = sizeof info;
    info.llFirstPts = c.firstPts;
    info.llStartTime = c.startTime;
    info.llEndTime = c.endTime;
    info.nWidth = 704;
    info.nHeight = 480;
    info.nFrameRateNum = 30000;
    info.nAspectX = 16;
    info.nAspectY = 9;
    VIDEOENTITY video;
    // A program index of 3 is set so the test can show that ApplyVroSegment resets it to 0.
    video.m_nProgramIndex = 3;
    ApplyVroSegment(video, info, c.base);
    EXPECT_EQ(video.m_llInPoint, c.in);
    EXPECT_EQ(video.m_llOutPoint, c.out);
    EXPECT_EQ(video.m_llLength, c.length);
    EXPECT_EQ(video.m_llSoundLength, c.length);
    EXPECT_EQ(video.m_nWidth, 704);
    EXPECT_EQ(video.m_nHeight, 480);
    // m_nInfo16 takes the frame-rate numerator as given, while the aspect only has to keep the
    // 16:9 proportion.
    EXPECT_EQ(video.m_nInfo16, 30000);
    EXPECT_EQ(video.m_nDisplayAspectX * 9, video.m_nDisplayAspectY * 16);
    EXPECT_EQ(video.m_nProgramIndex, 0);
  }
  SetCurrentFrameRate(29.97);
}

}  // namespace
}  // namespace rooms_test
