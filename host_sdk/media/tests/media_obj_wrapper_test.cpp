/*
 * Exercises MediaObjWrapper against clips, a sound file, photos and broken files that MediaFiles
 * writes once into a shared temporary folder. Each test loads a file with LoadClip, then checks
 * GetMediaInfo items, durations, program switching, stereo layouts, and frames exported into a
 * 32-bit DIB. Target reads those frames back and Near compares them. ProjectRate sets the global
 * frame rate for a scope, because LENGTH and export positions count frames at that rate. The last
 * tests cover error codes, load events with a stop from inside the callback, and the rule that
 * only the owning thread may use an object.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "host_sdk/core/files.h"
#include "test_support/files/temp_folder.h"
#include "host_sdk/gdi/gdi_qt.h"
#include "host_sdk/gdi/image_utils.h"
#include "host_sdk/media/conversion_policy.h"
#include "host_sdk/media/frame_time.h"
#include "host_sdk/media/media_obj_wrapper.h"
#include "host_sdk/media/tests/support/app_data_folder.h"
#include "test_support/media/media_fixtures.h"

namespace {

namespace fs = std::filesystem;
using host_sdk_media_test::ClipSpec;
using host_sdk_media_test::ClipStream;
using host_sdk_media_test::NumberedGrey;
using host_sdk_media_test::Picture;
using host_sdk_media_test::WriteClip;

// Frames count at 25 per second in these tests, as the clips are made.
class ProjectRate {
 public:
  // Records the rate in force before setting the new one, so the destructor restores it when the
  // scope ends and later tests see the old rate.
  explicit ProjectRate(double fps) : saved_(host_sdk::CurrentFrameRate()) { SetCurrentFrameRate(fps); }
  ~ProjectRate() { host_sdk::SetCurrentFrameRate(saved_); }

 private:
  host_sdk::FrameRate saved_;
};

// The clips are made once for all tests of the program.
class MediaFiles {
 public:
  // A function-local static, so the clips are written on first use only and the folder lives until
  // the program ends. If construction throws, the next call tries again.
  static const MediaFiles& Get() {
    static const MediaFiles files;
    return files;
  }
  fs::path Path(const char* name) const { return folder_.path() / name; }
  // LoadClip and the name checks take CString, so the path goes through FromPath.
  CString Name(const char* name) const { return FromPath(Path(name)); }

 private:
  // folder_ is initialised before this body runs, so Path already points into the temporary folder
  // here.
  MediaFiles() {
    ClipSpec fourThree;  // 320 x 240 MPEG-4 part 2 in MP4, square pixels
    WriteClip(Path("four_three.mp4"), fourThree);

    ClipSpec wide;  // PAL anamorphic: 720 x 576 shown 16:9, with sound
    wide.container = "mpeg";
    wide.videoCodec = "mpeg2video";
    // Taking 64:45 as the pixel aspect gives 720·64 : 576·45 = 46080 : 25920 = 16:9, the
    // ASPECT_X/Y that InformationItemsOfClipsAndSound expects.
    wide.streams = {ClipStream{720, 576, 64, 45}};
    wide.withAudio = true;
    WriteClip(Path("wide.mpg"), wide);

    ClipSpec blackStart;
    blackStart.frames = 30;
    // The first 12 of 30 frames are black, so GetNonMonochromicFrame should stop at frame 12.
    blackStart.blackFrames = 12;
    WriteClip(Path("black_start.mp4"), blackStart);

    ClipSpec allBlack;
    allBlack.frames = 10;
    // Every frame is black, so the non-monochrome search finds nothing and must fall back.
    allBlack.blackFrames = 10;
    WriteClip(Path("all_black.mp4"), allBlack);

    ClipSpec programs;
    programs.container = "mpegts";
    programs.videoCodec = "mpeg2video";
    programs.streams = {ClipStream{320, 240}, ClipStream{640, 360}};
    // Gives each stream its own program: program 0 is 320 x 240 and program 1 is 640 x 360.
    programs.programPerStream = true;
    WriteClip(Path("programs.ts"), programs);

    ClipSpec stereo;
    stereo.container = "matroska";
    stereo.videoCodec = "mpeg2video";
    stereo.streams = {ClipStream{640, 240}};
    // 640 x 240 stored as two 320 x 240 views. The tests expect red on the left half and blue on
    // the right.
    stereo.sideBySide = true;
    stereo.picture = Picture::kStereoRedBlue;
    stereo.frames = 5;
    WriteClip(Path("stereo.mkv"), stereo);

    host_sdk_media_test::WriteWav(Path("tone.wav"));

    // Photos of several aspect classes: left half red, right half blue.
    const struct {
      const char* name;
      int w, h;
      const char* format;
    } photos[] = {{"four_three.jpg", 800, 600, "JPEG"},
                  {"wide.png", 1280, 720, "PNG"},
                  {"three_two.bmp", 600, 400, "BMP"},
                  {"portrait.png", 300, 400, "PNG"}};
    for (const auto& p : photos) {
      QImage image(p.w, p.h, QImage::Format_RGB32);
      QPainter painter(&image);
      painter.fillRect(0, 0, p.w / 2, p.h, QColor(200, 30, 30));
      painter.fillRect(p.w / 2, 0, p.w - p.w / 2, p.h, QColor(30, 30, 200));
      painter.end();
      // Throws so that a failed write stops at creation, instead of surfacing later as an
      // unexplained load failure.
      if (!image.save(QString::fromStdString(Path(p.name).string()), p.format, 95)) throw std::runtime_error(p.name);
    }

    // Inputs that cannot be opened: text under a video extension, an empty file, the first half of
    // a real clip, and a directory with a clip's name.
    qv::test::TempFolder::Write(Path("notes.mp4"), "these are words, not pictures\n");
    qv::test::TempFolder::Write(Path("empty.mpg"), "");
    const std::string whole = qv::test::TempFolder::Read(Path("four_three.mp4"));
    qv::test::TempFolder::Write(Path("truncated.mp4"), whole.substr(0, whole.size() / 2));
    fs::create_directories(Path("folder.mp4"));
  }

  qv::test::TempFolder folder_;
};

// A 32-bit DIB the exports go into, read back as an image.
class Target {
 public:
  Target(int w, int h) : bitmap_(CreateDIBSection32(w, h)) {}
  // Owns the DIB and deletes it when the Target goes out of scope.
  ~Target() { DeleteObject(bitmap_); }
  HBITMAP get() const { return bitmap_; }
  // fx and fy are fractions from 0 to 1 of the size. On a 64-wide image, 0.5 picks column int(0.5
  // · 63) = 31. Each call converts the bitmap again, so it sees the latest export.
  QColor Pixel(double fx, double fy) const {
    const QImage image = host_sdk::ImageFromBitmap(bitmap_);
    return image.pixelColor(static_cast<int>(fx * (image.width() - 1)), static_cast<int>(fy * (image.height() - 1)));
  }

 private:
  HBITMAP bitmap_;
};

::testing::AssertionResult Near(const QColor& c, int r, int g, int b, int tolerance = 14) {
  // Compares each channel by absolute difference. The default tolerance of 14 absorbs codec and
  // scaling error, and a failure reports the actual and expected colours.
  if (std::abs(c.red() - r) <= tolerance && std::abs(c.green() - g) <= tolerance && std::abs(c.blue() - b) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << c.red() << ", " << c.green() << ", " << c.blue()
                                       << ") instead of (" << r << ", " << g << ", " << b << ")";
}

std::int64_t Info64(MediaObjWrapper& media, int item) {
  // Seeded with -12345 so a call that fails without writing gives a visibly wrong value. The
  // EXPECT only records the failure, so the value is still returned.
  std::int64_t value = -12345;
  EXPECT_GE(media.GetMediaInfo(item, &value), 0) << "item " << item;
  return value;
}

TEST(MediaObjWrapperTest, InformationItemsOfClipsAndSound) {
  const ProjectRate rate(25.0);
  struct Case {
    const char* file;
    // Fields that do not apply to a kind hold -1 and are skipped for that kind.
    int kind, format, videoSubtype, audioSubtype, width, height, aspectX, aspectY, hasAudio;
    std::int64_t duration, durationTolerance, length;
  };
  const Case cases[] = {
      {"four_three.mp4", MO_MEDIA_VIDEO, MEDIA_FORMAT_MP4, VIDEO_SUBTYPE_MPEG4, AUDIO_SUBTYPE_NONE, 320, 240, 4, 3, 0,
       10'000'000, 0, 25},
      {"wide.mpg", MO_MEDIA_VIDEO, MEDIA_FORMAT_PROGRAM_STREAM, VIDEO_SUBTYPE_MPEG2, AUDIO_SUBTYPE_MP2, 720, 576, 16,
       9, 1, 10'000'000, 400'000, 25},
      {"tone.wav", MO_MEDIA_AUDIO, MEDIA_FORMAT_WAV, -1, AUDIO_SUBTYPE_WAV, -1, -1, -1, -1, -1, 10'000'000, 0, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    MediaObjWrapper media;
    ASSERT_GE(media.LoadClip(MediaFiles::Get().Name(c.file)), 0);
    EXPECT_EQ(media.GetClipName(), MediaFiles::Get().Name(c.file));
    EXPECT_EQ(Info64(media, MO_INFOTYPE_MEDIATYPE), c.kind);
    EXPECT_EQ(Info64(media, MO_INFOTYPE_MEDIASUBTYPE), c.format);
    EXPECT_EQ(Info64(media, MO_INFOTYPE_AUDIOSUBTYPE), c.audioSubtype);
    EXPECT_EQ(Info64(media, MO_INFOTYPE_FILESIZE),
              static_cast<std::int64_t>(fs::file_size(MediaFiles::Get().Path(c.file))));
    EXPECT_NEAR(static_cast<double>(media.GetCNSDuration()), static_cast<double>(c.duration),
                static_cast<double>(c.durationTolerance));
    // LENGTH may be off by one frame only where the duration already has a tolerance.
    EXPECT_NEAR(static_cast<double>(Info64(media, MO_INFOTYPE_LENGTH)), static_cast<double>(c.length),
                c.durationTolerance ? 1.0 : 0.0);
    if (c.kind == MO_MEDIA_VIDEO) {
      EXPECT_EQ(Info64(media, MO_INFOTYPE_VIDEOSUBTYPE), c.videoSubtype);
      EXPECT_EQ(Info64(media, MO_INFOTYPE_WIDTH), c.width);
      EXPECT_EQ(Info64(media, MO_INFOTYPE_HEIGHT), c.height);
      EXPECT_EQ(Info64(media, MO_INFOTYPE_ASPECT_X), c.aspectX);
      EXPECT_EQ(Info64(media, MO_INFOTYPE_ASPECT_Y), c.aspectY);
      EXPECT_EQ(Info64(media, MO_INFOTYPE_HAS_AUDIO), c.hasAudio);
      // Integer division of numerator by denominator, so a rate such as 25/1 gives exactly 25.
      EXPECT_EQ(Info64(media, MO_INFOTYPE_FRAMERATE_NUM) / Info64(media, MO_INFOTYPE_FRAMERATE_DEN), 25);
      float fps = 0;
      EXPECT_EQ(media.GetMediaInfo(MO_INFOTYPE_FRAMERATE, &fps), MO_S_OK);
      EXPECT_FLOAT_EQ(fps, 25.0f);
      EXPECT_EQ(Info64(media, MO_INFOTYPE_VIDEO_STREAMS), 1);
      double ratio = 0;
      ASSERT_EQ(media.GetDisplayAspectRatio(&ratio), MO_S_OK);
      // The ratio comes from the display aspect, not the stored size: 16/9 for wide.mpg rather
      // than 720 / 576 = 1.25.
      EXPECT_NEAR(ratio, static_cast<double>(c.aspectX) / c.aspectY, 1e-9);
      EXPECT_EQ(media.GetSourceStereoMode(), MO_STEREO_2D);
      EXPECT_EQ(media.GetProgramCount(), 1);
    } else {
      int unused = 0;
      EXPECT_EQ(media.GetMediaInfo(MO_INFOTYPE_VIDEOSUBTYPE, &unused), MO_E_NO_ITEM);
      EXPECT_EQ(media.GetMediaInfo(MO_INFOTYPE_WIDTH, &unused), MO_E_NO_ITEM);
      EXPECT_EQ(Info64(media, MO_INFOTYPE_AUDIO_SAMPLES), 44100);
      EXPECT_EQ(Info64(media, MO_INFOTYPE_AUDIO_BITS), 16);
    }
    BOOL video = FALSE, sound = FALSE;
    EXPECT_EQ(media.QueryRenderableStream(&video, &sound), MO_S_OK);
    EXPECT_EQ(video, c.kind == MO_MEDIA_VIDEO ? TRUE : FALSE);
    EXPECT_EQ(sound, c.audioSubtype != AUDIO_SUBTYPE_NONE ? TRUE : FALSE);
    if (c.audioSubtype != AUDIO_SUBTYPE_NONE) {
      // The sound file is mono at 44100 Hz, and wide.mpg carries stereo at 48000 Hz.
      EXPECT_EQ(Info64(media, MO_INFOTYPE_AUDIO_CHANNELS), c.kind == MO_MEDIA_AUDIO ? 1 : 2);
      EXPECT_EQ(Info64(media, MO_INFOTYPE_AUDIO_SAMPLERATE), c.kind == MO_MEDIA_AUDIO ? 44100 : 48000);
    }
  }
}

TEST(MediaObjWrapperTest, ItemsThatAreMissingOrOfAnotherType) {
  MediaObjWrapper media;
  int value = 0;
  std::int64_t wide = 0;
  float real = 0;
  // With nothing loaded, info calls report NOT_LOADED, the duration reads 0 and the name is empty.
  EXPECT_EQ(media.GetMediaInfo(MO_INFOTYPE_MEDIATYPE, &value), MO_E_NOT_LOADED);
  EXPECT_EQ(media.GetCNSDuration(), 0);
  EXPECT_EQ(media.GetClipName(), CString());

  ASSERT_GE(media.LoadClip(MediaFiles::Get().Name("four_three.mp4")), 0);
  // An unknown item number and an item the clip lacks, such as sound on a silent clip, both give
  // NO_ITEM.
  EXPECT_EQ(media.GetMediaInfo(999, &value), MO_E_NO_ITEM);
  EXPECT_EQ(media.GetMediaInfo(MO_INFOTYPE_AUDIO_CHANNELS, &value), MO_E_NO_ITEM) << "no sound";
  EXPECT_EQ(media.GetMediaInfo(MO_INFOTYPE_PHOTO_DEPTH, &value), MO_E_NO_ITEM);
  // Each item has a fixed value type. WIDTH is integral, so int and int64 both work but float
  // gives ITEM_TYPE. FRAMERATE is float only.
  EXPECT_EQ(media.GetMediaInfo(MO_INFOTYPE_WIDTH, &real), MO_E_ITEM_TYPE);
  EXPECT_EQ(media.GetMediaInfo(MO_INFOTYPE_FRAMERATE, &value), MO_E_ITEM_TYPE);
  EXPECT_EQ(media.GetMediaInfo(MO_INFOTYPE_FRAMERATE, &wide), MO_E_ITEM_TYPE);
  // The cast picks the int* overload, so the null check is on the pointer itself.
  EXPECT_EQ(media.GetMediaInfo(MO_INFOTYPE_WIDTH, static_cast<int*>(nullptr)), MO_E_ARGUMENT);

  // Unload returns the object to the same state as before any load.
  media.Unload();
  EXPECT_EQ(media.GetMediaInfo(MO_INFOTYPE_MEDIATYPE, &value), MO_E_NOT_LOADED);
  EXPECT_EQ(media.GetClipName(), CString());
}

// LENGTH is computed when asked, at the rate then in force. The same one-second clip reads 25
// frames, then 50.
TEST(MediaObjWrapperTest, LengthCountsAtTheProjectRate) {
  MediaObjWrapper media;
  ASSERT_GE(media.LoadClip(MediaFiles::Get().Name("four_three.mp4")), 0);
  {
    const ProjectRate rate(25.0);
    EXPECT_EQ(Info64(media, MO_INFOTYPE_LENGTH), 25);
  }
  {
    const ProjectRate rate(50.0);
    EXPECT_EQ(Info64(media, MO_INFOTYPE_LENGTH), 50);
  }
}

TEST(MediaObjWrapperTest, ExportsTheFrameAtAPosition) {
  const ProjectRate rate(25.0);
  struct Case {
    const char* what;
    const char* file;
    std::int64_t position;
    int expectedFrame;
  };
  // Positions are frame numbers at the project rate. Frames run 0 to 24, so 100 clamps to 24.
  const Case cases[] = {
      {"first frame", "four_three.mp4", 0, 0},
      {"key frame", "four_three.mp4", 10, 10},
      {"between key frames", "four_three.mp4", 7, 7},
      {"last frame", "four_three.mp4", 24, 24},
      {"past the end gives the last", "four_three.mp4", 100, 24},
      {"program stream", "wide.mpg", 13, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MediaObjWrapper media;
    ASSERT_GE(media.LoadClip(MediaFiles::Get().Name(c.file)), 0);
    Target target(64, 48);
    ASSERT_EQ(media.ExportEditFrame(target.get(), c.position), MO_S_OK);
    // The clips draw a grey that depends on the frame number low in the picture and a near-white
    // band near the top. Checking both confirms which frame was exported and that it is not blank.
    const int grey = NumberedGrey(c.expectedFrame);
    EXPECT_TRUE(Near(target.Pixel(0.5, 0.8), grey, grey, grey, 6));
    EXPECT_TRUE(Near(target.Pixel(0.5, 0.2), 244, 244, 244));
  }
  MediaObjWrapper media;
  Target target(8, 8);
  // The load state is checked before the arguments, so a valid target on an empty object gives
  // NOT_LOADED.
  EXPECT_EQ(media.ExportEditFrame(target.get(), 0), MO_E_NOT_LOADED);
  ASSERT_GE(media.LoadClip(MediaFiles::Get().Name("four_three.mp4")), 0);
  EXPECT_EQ(media.ExportEditFrame(nullptr, 0), MO_E_ARGUMENT);
  // Negative positions are rejected rather than clamped to frame 0.
  EXPECT_EQ(media.ExportEditFrame(target.get(), -1), MO_E_ARGUMENT);
}

TEST(MediaObjWrapperTest, FirstFrameThatIsNotOfOneShade) {
  const ProjectRate rate(25.0);
  struct Case {
    const char* file;
    int result;
    std::int64_t frame;
    int grey;
  };
  // black_start finds frame 12, and four_three's first frame already qualifies. all_black gives
  // MO_S_FALLBACK with frame 0, and that frame is still exported in black (grey 0).
  const Case cases[] = {
      {"black_start.mp4", MO_S_OK, 12, -1},
      {"four_three.mp4", MO_S_OK, 0, -1},
      {"all_black.mp4", MO_S_FALLBACK, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    MediaObjWrapper media;
    ASSERT_GE(media.LoadClip(MediaFiles::Get().Name(c.file)), 0);
    Target target(32, 24);
    std::int64_t frame = -1;
    EXPECT_EQ(media.GetNonMonochromicFrame(target.get(), &frame), c.result);
    EXPECT_EQ(frame, c.frame);
    // A grey of -1 means the expected shade is the numbered grey of the frame that was found.
    const int grey = c.grey >= 0 ? c.grey : NumberedGrey(static_cast<int>(c.frame));
    EXPECT_TRUE(Near(target.Pixel(0.5, 0.8), grey, grey, grey, 6));
  }
}

TEST(MediaObjWrapperTest, ProgramsOfATransportStream) {
  const ProjectRate rate(25.0);
  const CString path = MediaFiles::Get().Name("programs.ts");
  MediaObjWrapper media;
  ASSERT_GE(media.LoadClip(path), 0);
  EXPECT_EQ(Info64(media, MO_INFOTYPE_MEDIASUBTYPE), MEDIA_FORMAT_TRANSPORT_STREAM);
  EXPECT_EQ(Info64(media, MO_INFOTYPE_VIDEOSUBTYPE), VIDEO_SUBTYPE_MPEG2);
  ASSERT_EQ(media.GetProgramCount(), 2);
  EXPECT_EQ(media.GetCurrentProgramIndex(), 0);
  EXPECT_EQ(Info64(media, MO_INFOTYPE_WIDTH), 320);
  // Info items describe only the current program's streams, not every stream in the file.
  EXPECT_EQ(Info64(media, MO_INFOTYPE_VIDEO_STREAMS), 1) << "only the program's own streams";

  // Switching program changes what every later call sees: size, aspect, duration and exported
  // frames.
  ASSERT_EQ(media.SetTransportStreamProgIdx(1), MO_S_OK);
  EXPECT_EQ(media.GetCurrentProgramIndex(), 1);
  EXPECT_EQ(Info64(media, MO_INFOTYPE_WIDTH), 640);
  EXPECT_EQ(Info64(media, MO_INFOTYPE_HEIGHT), 360);
  EXPECT_EQ(Info64(media, MO_INFOTYPE_ASPECT_X), 16);
  EXPECT_NEAR(static_cast<double>(media.GetCNSDuration()), 10'000'000.0, 400'000.0);
  Target target(64, 36);
  ASSERT_EQ(media.ExportEditFrame(target.get(), 5), MO_S_OK);
  EXPECT_TRUE(Near(target.Pixel(0.5, 0.8), NumberedGrey(5), NumberedGrey(5), NumberedGrey(5), 6));

  // Valid indexes are 0 to GetProgramCount() - 1. A rejected index leaves program 1 current.
  EXPECT_EQ(media.SetTransportStreamProgIdx(2), MO_E_ARGUMENT);
  EXPECT_EQ(media.SetTransportStreamProgIdx(-1), MO_E_ARGUMENT);
  EXPECT_EQ(media.GetCurrentProgramIndex(), 1);

  // The policy asks the same object about a program without disturbing the loaded clip.
  VIDEO_PROBE_INFO info;
  // ProbeVideo reads a given program of any path into info without replacing the loaded clip, as
  // the GetClipName check shows.
  ASSERT_TRUE(media.ProbeVideo(path, 1, &info));
  EXPECT_EQ(info.format, MEDIA_FORMAT_TRANSPORT_STREAM);
  EXPECT_EQ(info.width, 640);
  EXPECT_EQ(info.aspectX, 16);
  EXPECT_EQ(info.aspectY, 9);
  EXPECT_FALSE(media.ProbeVideo(path, 2, &info));
  EXPECT_EQ(media.GetClipName(), path);

  host_sdk_media_test::AppDataFolder appData;
  // The transport stream needs a stream parse and the plain MP4 does not.
  EXPECT_TRUE(ConversionPolicy::IsStreamParseNeeded(path, &media));
  EXPECT_FALSE(ConversionPolicy::IsStreamParseNeeded(MediaFiles::Get().Name("four_three.mp4"), &media));
}

TEST(MediaObjWrapperTest, StereoSideBySideFromStreamSideData) {
  MediaObjWrapper media;
  ASSERT_GE(media.LoadClip(MediaFiles::Get().Name("stereo.mkv")), 0);
  EXPECT_EQ(Info64(media, MO_INFOTYPE_MEDIASUBTYPE), MEDIA_FORMAT_MATROSKA);
  // The layout comes from the file's side data, not from its aspect.
  EXPECT_EQ(media.GetSourceStereoMode(), MO_STEREO_SIDE_BY_SIDE);
  EXPECT_EQ(Info64(media, MO_INFOTYPE_WIDTH), 640) << "the whole stored picture";
  double ratio = 0;
  ASSERT_EQ(media.GetDisplayAspectRatio(&ratio), MO_S_OK);
  // WIDTH reports all 640 stored pixels, but the ratio is that of one 320 x 240 view: 4:3.
  EXPECT_NEAR(ratio, 4.0 / 3.0, 1e-9) << "one view of 320 x 240";

  Target target(40, 30);
  ASSERT_EQ(media.ExportEditFrame(target.get(), 0), MO_S_OK);
  // In the default 2D display the left view is stretched across the whole target, so both edges
  // are red. The tolerance of 40 allows for that scaling.
  EXPECT_TRUE(Near(target.Pixel(0.1, 0.5), 255, 0, 0, 40)) << "the left view fills the picture";
  EXPECT_TRUE(Near(target.Pixel(0.9, 0.5), 255, 0, 0, 40));

  // A side-by-side display exports the stored picture as it is: red left, blue right.
  ASSERT_EQ(media.SetDisplayStereoMode(MO_STEREO_SIDE_BY_SIDE), MO_S_OK);
  ASSERT_EQ(media.ExportEditFrame(target.get(), 0), MO_S_OK);
  EXPECT_TRUE(Near(target.Pixel(0.1, 0.5), 255, 0, 0, 40));
  EXPECT_TRUE(Near(target.Pixel(0.9, 0.5), 0, 0, 255, 40)) << "both views as stored";

  // Declaring the source right-to-left overrides the side data, so 2D display now takes the other
  // half and shows blue.
  ASSERT_EQ(media.SetSourceStereoMode(MO_STEREO_SIDE_BY_SIDE_RL), MO_S_OK);
  ASSERT_EQ(media.SetDisplayStereoMode(MO_STEREO_2D), MO_S_OK);
  ASSERT_EQ(media.ExportEditFrame(target.get(), 0), MO_S_OK);
  EXPECT_TRUE(Near(target.Pixel(0.1, 0.5), 0, 0, 255, 40)) << "the caller's layout wins";
  // 9 is not a stereo mode the wrapper accepts, so it is rejected.
  EXPECT_EQ(media.SetSourceStereoMode(9), MO_E_ARGUMENT);
}

TEST(MediaObjWrapperTest, PhotosOfSeveralAspects) {
  struct Case {
    const char* file;
    int format, width, height;
  };
  const Case cases[] = {
      {"four_three.jpg", MEDIA_FORMAT_JPEG, 800, 600},
      {"wide.png", MEDIA_FORMAT_PNG, 1280, 720},
      {"three_two.bmp", MEDIA_FORMAT_BMP, 600, 400},
      {"portrait.png", MEDIA_FORMAT_PNG, 300, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    MediaObjWrapper media;
    ASSERT_GE(media.LoadClip(MediaFiles::Get().Name(c.file)), 0);
    // A photo has no duration, no LENGTH item and no programs.
    EXPECT_EQ(Info64(media, MO_INFOTYPE_MEDIATYPE), MO_MEDIA_PHOTO);
    EXPECT_EQ(Info64(media, MO_INFOTYPE_MEDIASUBTYPE), c.format);
    EXPECT_EQ(Info64(media, MO_INFOTYPE_WIDTH), c.width);
    EXPECT_EQ(Info64(media, MO_INFOTYPE_HEIGHT), c.height);
    EXPECT_GE(Info64(media, MO_INFOTYPE_PHOTO_DEPTH), 24);
    EXPECT_EQ(media.GetCNSDuration(), 0);
    std::int64_t length = 0;
    EXPECT_EQ(media.GetMediaInfo(MO_INFOTYPE_LENGTH, &length), MO_E_NO_ITEM);
    EXPECT_EQ(media.GetProgramCount(), 0);
    double ratio = 0;
    ASSERT_EQ(media.GetDisplayAspectRatio(&ratio), MO_S_OK);
    EXPECT_NEAR(ratio, static_cast<double>(c.width) / c.height, 1e-9);
    Target target(40, 30);
    // A photo has only one picture, so position 123 still exports it.
    ASSERT_EQ(media.ExportEditFrame(target.get(), 123), MO_S_OK);
    EXPECT_TRUE(Near(target.Pixel(0.1, 0.5), 200, 30, 30));
    EXPECT_TRUE(Near(target.Pixel(0.9, 0.5), 30, 30, 200));
    std::int64_t frame = -1;
    // The two-colour photo is not monochrome, so frame 0 is found at once.
    EXPECT_EQ(media.GetNonMonochromicFrame(target.get(), &frame), MO_S_OK);
    EXPECT_EQ(frame, 0);
  }
}

// Pictures far beyond the image reader's memory limit at full size (a
// camera's 54 and 108 megapixels) are read scaled to the bitmap: whole,
// and upright where the Exif orientation says so.
TEST(MediaObjWrapperTest, CameraSizedPhotosAreExportedWholeAndUpright) {
  struct Case {
    const char* file;
    int storedWidth, storedHeight;
    int orientation;
    int width, height;  // as shown
    double redX, redY, cyanX, cyanY;  // where the halves lie in the export
  };
  const Case cases[] = {
      {"wide_108mp.jpg", 12000, 9000, 1, 12000, 9000, 0.1, 0.5, 0.9, 0.5},
      {"turned_54mp.jpg", 9000, 6000, 6, 6000, 9000, 0.5, 0.1, 0.5, 0.9},
  };
  qv::test::TempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path path = folder.path() / c.file;
    // 0xC81E1E is (200, 30, 30). The other half is expected at (0x37, 0xE1, 0xE1), each channel
    // 255 minus the red one.
    host_sdk_media_test::WriteLargeJpeg(path, c.storedWidth, c.storedHeight, 0xC81E1E,
                                        host_sdk_media_test::JpegPicture::kHalves, c.orientation);
    MediaObjWrapper media;
    ASSERT_GE(media.LoadClip(FromPath(path)), 0);
    EXPECT_EQ(Info64(media, MO_INFOTYPE_WIDTH), c.width);
    EXPECT_EQ(Info64(media, MO_INFOTYPE_HEIGHT), c.height);
    // A target at 1/200 of the shown size: 60 x 45 for the wide photo, 30 x 45 for the turned one.
    Target target(c.width / 200, c.height / 200);
    ASSERT_EQ(media.ExportEditFrame(target.get(), 0), MO_S_OK);
    EXPECT_TRUE(Near(target.Pixel(c.redX, c.redY), 0xC8, 0x1E, 0x1E));
    EXPECT_TRUE(Near(target.Pixel(c.cyanX, c.cyanY), 0x37, 0xE1, 0xE1));
  }
}

TEST(MediaObjWrapperTest, FilesThatCannotBeOpened) {
  const char* files[] = {"missing.mp4", "notes.mp4", "empty.mpg", "truncated.mp4", "folder.mp4"};
  for (const char* file : files) {
    SCOPED_TRACE(file);
    MediaObjWrapper media;
    // A good clip is loaded first, to show that a failed load also closes what was open.
    ASSERT_GE(media.LoadClip(MediaFiles::Get().Name("four_three.mp4")), 0);
    EXPECT_LT(media.LoadClip(MediaFiles::Get().Name(file)), 0);
    EXPECT_EQ(media.GetClipName(), CString()) << "the clip open before is closed";
    int kind = 0;
    EXPECT_EQ(media.GetMediaInfo(MO_INFOTYPE_MEDIATYPE, &kind), MO_E_NOT_LOADED);
    VIDEO_PROBE_INFO info;
    // Probing the bad file directly fails too.
    EXPECT_FALSE(media.ProbeVideo(MediaFiles::Get().Name(file), -1, &info));
  }
  MediaObjWrapper media;
  // An empty name fails with MO_E_OPEN itself, not just any negative code.
  EXPECT_EQ(media.LoadClip(CString()), MO_E_OPEN);
}

struct EventLog {
  std::vector<std::pair<int, int>> events;
  MediaObjWrapper* stopOn = nullptr;
  int stopEvent = -1;
  // Records each event with its value. When the chosen event arrives, it calls ClipStop from
  // inside the callback, which aborts the load in progress. It always returns TRUE.
  static BOOL Record(int event, int value, void* user) {
    auto* log = static_cast<EventLog*>(user);
    log->events.emplace_back(event, value);
    if (log->stopOn && event == log->stopEvent) log->stopOn->ClipStop();
    return TRUE;
  }
  bool Saw(int event) const {
    for (const auto& e : events)
      if (e.first == event) return true;
    return false;
  }
};

TEST(MediaObjWrapperTest, LoadEventsAndStoppingALoad) {
  MediaObjWrapper media;
  EventLog log;
  media.SetEventCB(&EventLog::Record, &log);
  ASSERT_GE(media.LoadClip(MediaFiles::Get().Name("programs.ts")), 0);
  EXPECT_TRUE(log.Saw(MO_EVENT_OPEN));
  EXPECT_TRUE(log.Saw(MO_EVENT_ANALYSE));
  EXPECT_TRUE(log.Saw(MO_EVENT_STREAM_PARSE));
  ASSERT_FALSE(log.events.empty());
  // A successful load ends with a progress event of 100.
  EXPECT_EQ(log.events.back(), std::make_pair(MO_EVENT_PROGRESS, 100));

  EventLog stopping;
  stopping.stopOn = &media;
  stopping.stopEvent = MO_EVENT_ANALYSE;
  media.SetEventCB(&EventLog::Record, &stopping);
  // Stopping during analysis makes LoadClip return ABORTED and leaves nothing loaded.
  EXPECT_EQ(media.LoadClip(MediaFiles::Get().Name("four_three.mp4")), MO_E_ABORTED);
  EXPECT_EQ(media.GetClipName(), CString());

  media.SetEventCB(nullptr, nullptr);
  // The stop from the last load is cleared here before loading again.
  media.SetStillStopping(FALSE);
  EXPECT_GE(media.LoadClip(MediaFiles::Get().Name("four_three.mp4")), 0) << "a new load starts afresh";
}

TEST(MediaObjWrapperTest, AnObjectServesOnlyTheThreadThatOwnsIt) {
  MediaObjWrapper media;
  const CString path = MediaFiles::Get().Name("four_three.mp4");
  ASSERT_GE(media.LoadClip(path), 0);

  // Seeded with values the refused calls must not overwrite.
  int load = 0, info = 0, kind = -1;
  std::int64_t duration = -1;
  CString name = L"unset";
  // Every call from a thread that does not own the object is refused. LoadClip and GetMediaInfo
  // return WRONG_THREAD, the duration reads 0, the name is empty and Unload does nothing.
  std::thread other([&] {
    load = media.LoadClip(path);
    info = media.GetMediaInfo(MO_INFOTYPE_MEDIATYPE, &kind);
    duration = media.GetCNSDuration();
    name = media.GetClipName();
    media.Unload();
  });
  other.join();
  EXPECT_EQ(load, MO_E_WRONG_THREAD);
  EXPECT_EQ(info, MO_E_WRONG_THREAD);
  EXPECT_EQ(kind, -1);
  EXPECT_EQ(duration, 0);
  EXPECT_EQ(name, CString());
  EXPECT_EQ(media.GetClipName(), path) << "the other thread changed nothing";

  // Handed over once the first owner is done with it.
  int adopted = MO_E_FAIL;
  std::thread worker([&] {
    // The worker becomes the owner. After it joins, the main thread is refused (an empty name)
    // until it adopts the object back and sees the clip the worker loaded.
    media.AdoptByCurrentThread();
    adopted = media.LoadClip(MediaFiles::Get().Name("wide.mpg"));
  });
  worker.join();
  EXPECT_EQ(adopted, MO_S_OK);
  EXPECT_EQ(media.GetClipName(), CString()) << "no longer the owner";
  media.AdoptByCurrentThread();
  EXPECT_EQ(media.GetClipName(), MediaFiles::Get().Name("wide.mpg"));
}

}  // namespace
