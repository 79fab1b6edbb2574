/*
 * Tests the import helpers one layer below the room. GetMediaImportRoute picks a route from the
 * file extension, and RawPhotoOutputName plans where a converted raw photo goes. BuildMediaEntity
 * turns a media name into a typed entity, or refuses it. Generated files in a TempFolder go
 * through the real MediaObjWrapper, while FakeMediaObject tables supply values that real files
 * cannot easily hold, such as a length one frame short of a second or a zero height.
 */
#include "rooms/media/media_import.h"

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <string>

#include "host_sdk/core/files.h"
#include "host_sdk/core/resource_ids.h"
#include "test_support/files/temp_folder.h"
#include "host_sdk/media/frame_time.h"
#include "host_sdk/media/media_obj_wrapper.h"
#include "host_sdk/media/raw_photo.h"
#include "host_sdk/media/scene_manager.h"
#include "host_sdk/media/tests/support/fake_media_object.h"
#include "test_support/media/media_fixtures.h"
#include "host_sdk/storage/settings.h"

namespace {

namespace fs = std::filesystem;
using qv::test::TempFolder;
using host_sdk_media_test::ClipSpec;
using host_sdk_media_test::FakeMediaObject;
using host_sdk_media_test::WriteClip;

// Only the last extension counts, and case is ignored. So "archive.vro.bak" and a name with no
// extension fall to kGeneral, and ".ts" stays general rather than DVD-VR.
TEST(MediaImportRoute, ChosenByTheExtensionWithoutRegardToCase) {
  struct Case {
    const char* path;
    MediaImportRoute route;
  };
  const Case cases[] = {
      {"/d/VR_MOVIE.VRO", MediaImportRoute::kDvdVr},     {"/d/movie.vro", MediaImportRoute::kDvdVr},
      {"/d/show.dvr-ms", MediaImportRoute::kTvRecording}, {"/d/SHOW.WTV", MediaImportRoute::kTvRecording},
      {"/d/dsc_0001.NEF", MediaImportRoute::kRawPhoto},   {"/d/a.arw", MediaImportRoute::kRawPhoto},
      {"/d/clip.ts", MediaImportRoute::kGeneral},         {"/d/clip.mp4", MediaImportRoute::kGeneral},
      {"/d/photo.jpg", MediaImportRoute::kGeneral},       {"/d/no extension", MediaImportRoute::kGeneral},
      {"/d/archive.vro.bak", MediaImportRoute::kGeneral},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetMediaImportRoute(CString(Utf8ToWide(c.path).c_str())), c.route) << c.path;
  }
}

// The folder joins the same way with or without a trailing slash, and the raw extension becomes
// ".jpg". If that name exists, " (2)" is inserted before the extension, then " (3)" once " (2)" is
// taken too.
TEST(MediaImportRoute, RawOutputIsJoinedIntoTheFolderAndNeverOverwritesAJpeg) {
  TempFolder temp;
  const CString withSlash = FromPath(temp.path()) + L"/";
  const CString withoutSlash = FromPath(temp.path());
  const CString raw = L"/cards/DCIM/IMG_0042.CR2";
  EXPECT_EQ(ToPath(RawPhotoOutputName(withSlash, raw)), temp / "IMG_0042.jpg");
  EXPECT_EQ(ToPath(RawPhotoOutputName(withoutSlash, raw)), temp / "IMG_0042.jpg");
  TempFolder::Write(temp / "IMG_0042.jpg", "taken");
  EXPECT_EQ(ToPath(RawPhotoOutputName(withoutSlash, raw)), temp / "IMG_0042 (2).jpg");
  TempFolder::Write(temp / "IMG_0042 (2).jpg", "taken");
  EXPECT_EQ(ToPath(RawPhotoOutputName(withoutSlash, raw)), temp / "IMG_0042 (3).jpg");

  // What is not a raw picture is refused and leaves nothing behind.
  auto converter = host_sdk::CreateRawPhotoConverter();
  ASSERT_NE(converter, nullptr);
  // A genuine JPEG copied to a ".nef" name must come back as kNotRaw. Neither the output nor its
  // ".part" file may be left on disk.
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(picture.save(QString::fromStdString((temp / "fake.jpg").string()), "JPEG"));
  fs::copy_file(temp / "fake.jpg", temp / "fake.nef");
  EXPECT_EQ(converter->ExportImage(FromPath(temp / "fake.nef"), FromPath(temp / "out.jpg"), FALSE),
            host_sdk::RawExport::kNotRaw);
  EXPECT_FALSE(fs::exists(temp / "out.jpg"));
  EXPECT_FALSE(fs::exists(temp / "out.jpg.part"));
}

// Real files through the real engine.
class BuildMediaEntityTest : public ::testing::Test {
 protected:
  // The image format follows the name's extension. A failed save is only an EXPECT, so the path is
  // still returned and the later Build reports the refusal.
  fs::path Photo(const char* name, int w, int h) {
    QImage picture(w, h, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    const fs::path path = temp_ / name;
    EXPECT_TRUE(picture.save(QString::fromStdString(path.string())));
    return path;
  }
  // The folder key and withScenes go through MediaEntitySource. The reason pointer may stay null
  // when the caller does not check it.
  std::unique_ptr<MEDIAENTITY> Build(const fs::path& path, const CString& folder = CString(),
                                     BOOL withScenes = FALSE, UINT* reason = nullptr) {
    MediaEntitySource source;
    source.mediaName = FromPath(path);
    source.folderKey = folder;
    source.withScenes = withScenes;
    return BuildMediaEntity(engine_, source, reason);
  }

  TempFolder temp_;
  MediaObjWrapper engine_;
};

// The aspect class is set only when the photo has a folder key: 1920x1080 gives 2 and 1600x1200
// gives 1. Without a folder it stays 0 for either shape. A 1x50 picture is refused outright.
TEST_F(BuildMediaEntityTest, PhotosGetTheirAspectClassOnlyInAFolder) {
  struct Case {
    const char* name;
    int w, h;
    const wchar_t* folder;
    bool accepted;
    int aspectClass;
  };
  const Case cases[] = {
      {"wide in a folder", 1920, 1080, L"trip", true, 2},
      {"four by three in a folder", 1600, 1200, L"trip", true, 1},
      {"wide without a folder", 1920, 1080, L"", true, 0},
      {"four by three without a folder", 1600, 1200, L"", true, 0},
      {"one pixel wide", 1, 50, L"", false, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own file name (p0.png, p1.png, and so on), so no case reads a picture
    // written by another.
    const fs::path path = Photo(("p" + std::to_string(n++) + ".png").c_str(), c.w, c.h);
    const auto entity = Build(path, c.folder);
    ASSERT_EQ(entity != nullptr, c.accepted);
    if (!entity) continue;
    auto* photo = dynamic_cast<IMAGEENTITY*>(entity.get());
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->m_nRoomKind, ROOM_KIND_MEDIA);
    // Photos carry media kind 2, and the display name is the bare file name.
    EXPECT_EQ(photo->m_nMediaKind, 2);
    EXPECT_EQ(photo->m_nWidth, c.w);
    EXPECT_EQ(photo->m_nAspectClass, c.aspectClass);
    EXPECT_EQ(photo->HasFolderKey(c.folder), c.folder[0] != 0);
    EXPECT_EQ(CString(photo->m_szName), FromPath(path.filename()));
  }
}

TEST_F(BuildMediaEntityTest, VideosCarryTheirLengthSoundAndPendingScenes) {
  ClipSpec withSound;
  withSound.withAudio = true;
  const fs::path sound = temp_ / "sound.mp4";
  WriteClip(sound, withSound);
  const fs::path silent = temp_ / "silent.mp4";
  WriteClip(silent, ClipSpec{});
  {
    SceneManager marks(FromPath(silent));
    ASSERT_TRUE(marks.AddCustomScene(5, 0));
    ASSERT_TRUE(marks.WriteToRV());
  }
  struct Case {
    const char* name;
    fs::path path;
    BOOL withScenes;
    bool sound;
    bool scenesPending;
  };
  const Case cases[] = {
      {"with sound", sound, TRUE, true, false},
      {"silent, marks not asked for", silent, FALSE, false, false},
      {"silent with marks", silent, TRUE, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto entity = Build(c.path, CString(), c.withScenes);
    auto* video = dynamic_cast<VIDEOENTITY*>(entity.get());
    ASSERT_NE(video, nullptr);
    EXPECT_GT(video->m_llLength, 0);
    // A new video spans its whole length, from in point 0 to out point m_llLength. Its sound
    // length equals the video length only when the clip has an audio stream, and is 0 otherwise.
    EXPECT_EQ(video->m_llOutPoint, video->m_llLength);
    EXPECT_EQ(video->m_llInPoint, 0);
    EXPECT_EQ(video->m_llSoundLength, c.sound ? video->m_llLength : 0);
    // Scenes are marked pending only when withScenes is TRUE and saved marks exist. The silent
    // clip with FALSE stays unmarked even though its marks are on disk.
    EXPECT_EQ(video->m_bCustomScenesPending != 0, c.scenesPending);
    EXPECT_EQ(video->m_nWidth, 320);
    EXPECT_EQ(video->m_strFileName, FromPath(c.path));
  }
  // Text behind a ".mp4" name is not a clip, so no entity is built.
  TempFolder::Write(temp_ / "text.mp4", "not a clip");
  EXPECT_EQ(Build(temp_ / "text.mp4"), nullptr);
}

// What real files cannot easily be made to say, told by a table engine.
TEST(BuildMediaEntity, RefusesShortH264ZeroHeightAndHostRefusedFiles) {
  // The host setting refuses only the MP3 audio subtype. It is installed globally and cleared at
  // the end, and no ASSERT in between can skip that reset.
  struct RefusingHost : IBasicSetting {
    BOOL IsAudioSubTypeSupport(int subtype) const override { return subtype != AUDIO_SUBTYPE_MP3; }
  } host;
  SetIBasicSetting(&host);
  FakeMediaObject engine;
  const std::int64_t second = GetOneSecondFrameCount();
  // Camera recordings (H.264 in a transport stream) must last a second; any other H.264 file need not.
  auto shortVideo = host_sdk_media_test::FakeVideo(1280, 720, 10'000'000, MEDIA_FORMAT_TRANSPORT_STREAM);
  shortVideo.items[MO_INFOTYPE_VIDEOSUBTYPE] = VIDEO_SUBTYPE_AVCHD;
  // The limit sits exactly at one second: second - 1 frames is refused and second frames is
  // accepted. The same short length in an MP4 passes, because only AVCHD in a transport stream is
  // checked.
  shortVideo.items[MO_INFOTYPE_LENGTH] = second - 1;
  auto oneSecond = shortVideo;
  oneSecond.items[MO_INFOTYPE_LENGTH] = second;
  auto shortMp4 = host_sdk_media_test::FakeVideo(1280, 720, 10'000'000);
  shortMp4.items[MO_INFOTYPE_LENGTH] = second - 1;
  auto noHeight = host_sdk_media_test::FakeVideo(1280, 0, 10'000'000);
  engine.Set(L"/v/short.mts", shortVideo);
  engine.Set(L"/v/second.mts", oneSecond);
  engine.Set(L"/v/short.mp4", shortMp4);
  engine.Set(L"/v/noheight.mp4", noHeight);
  engine.Set(L"/v/song.mp3", host_sdk_media_test::FakeAudio(10'000'000));
  struct Case {
    const wchar_t* path;
    bool accepted;
    UINT reason;
  };
  const Case cases[] = {
      {L"/v/short.mts", false, IDS_IMPORT_VIDEO_TOO_SHORT},
      {L"/v/second.mts", true, 0},
      {L"/v/short.mp4", true, 0},
      {L"/v/noheight.mp4", false, 0},
      {L"/v/song.mp3", false, 0},
      {L"/v/missing.mp4", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.path));
    MediaEntitySource source;
    source.mediaName = c.path;
    // Presetting 99 shows that BuildMediaEntity writes the reason in every case. Only the short
    // camera recording gets IDS_IMPORT_VIDEO_TOO_SHORT; the zero height, the refused MP3 and the
    // unknown file all get 0.
    UINT reason = 99;
    const auto entity = BuildMediaEntity(engine, source, &reason);
    EXPECT_EQ(entity != nullptr, c.accepted);
    EXPECT_EQ(reason, c.reason);
  }
  SetIBasicSetting(nullptr);
}

}  // namespace
