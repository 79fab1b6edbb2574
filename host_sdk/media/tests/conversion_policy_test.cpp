/*
 * Tests ConversionPolicy: the HD size and aspect rule, HD detection through a fake probe, where
 * shadow and splitter index files go in the application-data cache, and when a shadow counts as
 * ready or a stream still needs parsing.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "host_sdk/core/files.h"
#include "test_support/files/temp_folder.h"
#include "host_sdk/media/conversion_policy.h"
#include "host_sdk/media/media_name.h"
#include "host_sdk/media/tests/support/app_data_folder.h"
#include "host_sdk/media/tests/support/fake_probe.h"

namespace {

namespace fs = std::filesystem;
using host_sdk_media_test::AppDataFolder;
using host_sdk_media_test::FakeProbe;
using host_sdk_media_test::Video;

TEST(ConversionPolicyTest, HdCriterionAndWideAspect) {
  struct Case {
    const char* what;
    int width, height, aspectX, aspectY;
    BOOL hd;
  };
  // The limits are exact: 1280x720 passes while one pixel or line less fails; a wide aspect
  // rescues 1440x1080 but 4:3 sinks 1920x1080, and a single zero aspect value gives the same FALSE
  // as no aspect.
  const Case cases[] = {
      {"1080p", 1920, 1080, 0, 0, TRUE},
      {"720p", 1280, 720, 0, 0, TRUE},
      {"UHD", 3840, 2160, 0, 0, TRUE},
      {"one pixel too narrow", 1279, 720, 0, 0, FALSE},
      {"one line too short", 1280, 719, 0, 0, FALSE},
      {"anamorphic 1440x1080 without aspect", 1440, 1080, 0, 0, FALSE},
      {"anamorphic 1440x1080 shown 16:9", 1440, 1080, 16, 9, TRUE},
      {"1080p shown 4:3", 1920, 1080, 4, 3, FALSE},
      {"portrait", 1080, 1920, 0, 0, FALSE},
      {"SD shown 16:9", 720, 480, 16, 9, FALSE},
      {"one aspect value only", 1440, 1080, 16, 0, FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ConversionPolicy::CheckHDCriterionAndAspectRatio(c.width, c.height, c.aspectX, c.aspectY),
              c.hd);
  }
}

TEST(ConversionPolicyTest, HdVideoFilesAreAskedOfTheMediaObjectByProgram) {
  FakeProbe probe;
  probe.Set(L"/v/hd.m2ts", Video(1920, 1080, 0, 0, 8));
  probe.Set(L"/v/sd.avi", Video(720, 576));
  VIDEO_PROBE_INFO soundOnly = Video(1920, 1080);
  // Large but without video, so it is not an HD video file.
  soundOnly.hasVideo = FALSE;
  probe.Set(L"/v/sound.m2ts", soundOnly);

  EXPECT_TRUE(ConversionPolicy::IsHDVideoFile(EncryptMediaName(L"/v/hd.m2ts", 2), &probe));
  EXPECT_FALSE(ConversionPolicy::IsHDVideoFile(L"/v/sd.avi", &probe));
  EXPECT_FALSE(ConversionPolicy::IsHDVideoFile(L"/v/sound.m2ts", &probe));
  // A path the probe does not know and a null probe both give FALSE rather than an error.
  EXPECT_FALSE(ConversionPolicy::IsHDVideoFile(L"/v/missing.mp4", &probe));
  EXPECT_FALSE(ConversionPolicy::IsHDVideoFile(L"/v/hd.m2ts", nullptr));
  // The encrypted name reaches the probe as its plain path and program 2.
  ASSERT_GE(probe.Asked().size(), 1u);
  EXPECT_EQ(probe.Asked()[0], std::make_pair(CString(L"/v/hd.m2ts"), 2));
}

TEST(ConversionPolicyTest, AShadowFileIsReadyOnceItIsInTheCache) {
  AppDataFolder folder;
  FakeProbe probe;
  const CString video = folder.File("holiday.mts");
  probe.Set(video, Video(1920, 1080));

  // The shadow path exists as a name before any file is written.
  const CString shadow = ConversionPolicy::GetShadowFilePath(video);
  ASSERT_FALSE(shadow.IsEmpty());
  // It lies in the Shadow folder of the test's cache.
  EXPECT_EQ(ToPath(shadow).parent_path(), folder.Cache() / "Shadow");
  EXPECT_FALSE(ConversionPolicy::IsShadowFileReady(video));
  EXPECT_TRUE(ConversionPolicy::IsConversionNeeded(video, &probe));

  // Writing any content to the shadow path is enough to make it ready and conversion unneeded.
  qv::test::TempFolder::Write(ToPath(shadow), "shadow");
  EXPECT_TRUE(ConversionPolicy::IsShadowFileReady(video));
  EXPECT_FALSE(ConversionPolicy::IsConversionNeeded(video, &probe));
}

TEST(ConversionPolicyTest, EachProgramHasItsOwnShadowAndAChangedSourceNeedsANewOne) {
  AppDataFolder folder;
  const CString video = folder.File("stream.m2ts", "first version");
  // Program 0, program 1 and the whole file each get a different shadow path, and asking again for
  // program 0 gives the same path.
  const CString program0 = ConversionPolicy::GetShadowFilePath(EncryptMediaName(video, 0));
  const CString program1 = ConversionPolicy::GetShadowFilePath(EncryptMediaName(video, 1));
  const CString whole = ConversionPolicy::GetShadowFilePath(video);
  EXPECT_NE(program0, program1);
  EXPECT_NE(program0, whole);
  EXPECT_EQ(ConversionPolicy::GetShadowFilePath(EncryptMediaName(video, 0)), program0);

  qv::test::TempFolder::Write(ToPath(program0), "shadow");
  ASSERT_TRUE(ConversionPolicy::IsShadowFileReady(EncryptMediaName(video, 0)));
  // The user replaced the file: the old shadow does not count.
  qv::test::TempFolder::Write(ToPath(video), "second, longer version");
  EXPECT_FALSE(ConversionPolicy::IsShadowFileReady(EncryptMediaName(video, 0)));
}

TEST(ConversionPolicyTest, AMissingSourceHasNoShadow) {
  AppDataFolder folder;
  // A source that does not exist has no shadow path, is not ready and gets no splitter path; an
  // empty name has no shadow path either.
  EXPECT_TRUE(ConversionPolicy::GetShadowFilePath(FromPath(folder.Root() / "gone.mts")).IsEmpty());
  EXPECT_FALSE(ConversionPolicy::IsShadowFileReady(FromPath(folder.Root() / "gone.mts")));
  EXPECT_TRUE(ConversionPolicy::GetShadowFilePath(CString()).IsEmpty());
  EXPECT_TRUE(ConversionPolicy::GenerateSplitterPath(FromPath(folder.Root() / "gone.mts")).IsEmpty());
}

TEST(ConversionPolicyTest, ATransportStreamNeedsParsingUntilItsIndexIsThere) {
  AppDataFolder folder;
  FakeProbe probe;
  const CString stream = folder.File("broadcast.ts");
  const CString movie = folder.File("movie.mp4");
  // Only the stream is given MEDIA_FORMAT_TRANSPORT_STREAM; the movie's format differs.
  probe.Set(stream, Video(1920, 1080, 0, 0, MEDIA_FORMAT_TRANSPORT_STREAM));
  probe.Set(movie, Video(1920, 1080, 0, 0, 3));

  EXPECT_FALSE(ConversionPolicy::IsStreamParseNeeded(movie, &probe));
  // A null probe gives FALSE even for the stream.
  EXPECT_FALSE(ConversionPolicy::IsStreamParseNeeded(stream, nullptr));
  // A program of the stream needs parsing while no index exists yet.
  EXPECT_TRUE(ConversionPolicy::IsStreamParseNeeded(EncryptMediaName(stream, 1), &probe));

  // One index serves every program; the folder is made for the parser.
  const CString index = ConversionPolicy::GenerateSplitterPath(EncryptMediaName(stream, 1));
  ASSERT_FALSE(index.IsEmpty());
  EXPECT_EQ(ConversionPolicy::GenerateSplitterPath(stream), index);
  // Asking for the path creates its Splitter folder, ready for the parser to write into.
  EXPECT_TRUE(fs::is_directory(ToPath(index).parent_path()));
  EXPECT_EQ(ToPath(index).parent_path(), folder.Cache() / "Splitter");

  // Once the index file exists, neither a program nor the whole stream needs parsing.
  qv::test::TempFolder::Write(ToPath(index), "index");
  EXPECT_FALSE(ConversionPolicy::IsStreamParseNeeded(EncryptMediaName(stream, 0), &probe));
  EXPECT_FALSE(ConversionPolicy::IsStreamParseNeeded(stream, &probe));
}

}  // namespace
