// DVD-VR recordings (".VRO") read by the media engine: segments found from
// the stream's clock, their information, and frames on the file's timeline.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "host_sdk/core/files.h"
#include "test_support/files/temp_folder.h"
#include "host_sdk/gdi/gdi_qt.h"
#include "host_sdk/gdi/image_utils.h"
#include "host_sdk/media/frame_time.h"
#include "host_sdk/media/media_obj_wrapper.h"
#include "host_sdk/media/program_stream_scan.h"
#include "test_support/media/media_fixtures.h"

namespace {

namespace fs = std::filesystem;
using host_sdk_media_test::ClipSpec;
using host_sdk_media_test::ClipStream;
using host_sdk_media_test::NumberedGrey;
using host_sdk_media_test::Picture;
using host_sdk_media_test::WriteClip;
using host_sdk_media_test::WriteDvdVrRecording;

// Host time runs at 10,000,000 units a second, so one frame at 25 fps is 10,000,000 / 25 = 400,000
// units. Expected times are frame counts multiplied by this.
constexpr std::int64_t kCnsPerFrame = 400'000;  // at 25 frames a second

// Sets the process-wide project frame rate for one scope and puts the previous rate back on
// destruction. Frame counts in a test are then read at 25 fps whatever ran before.
class ProjectRate {
 public:
  explicit ProjectRate(double fps) : saved_(host_sdk::CurrentFrameRate()) { SetCurrentFrameRate(fps); }
  ~ProjectRate() { host_sdk::SetCurrentFrameRate(saved_); }

 private:
  host_sdk::FrameRate saved_;
};

// Solid-colour clip spec from the shared fixtures. The colour is 0xRRGGBB, and the optional stream
// settings replace the default picture stream.
ClipSpec Solid(unsigned rgb, int frames, ClipStream size = ClipStream{}) {
  return host_sdk_media_test::SolidClip(rgb, frames, size);
}

// Spec with only the frame count and a start time in seconds set. The tests expect its frames to
// show NumberedGrey shades, which they read at 80% of the height.
ClipSpec Numbered(int frames, int startSeconds = 0) {
  ClipSpec spec;
  spec.frames = frames;
  spec.startSeconds = startSeconds;
  return spec;
}

// The recordings are made once for all tests of the program.
class Recordings {
 public:
  // Built on the first call as a function-local static, so the files are written once and the temp
  // folder lasts until the program ends. C++ runs that first construction once even with several
  // threads.
  static const Recordings& Get() {
    static const Recordings files;
    return files;
  }
  // Paths inside the shared temp folder. Name gives the CString form that LoadClip takes.
  fs::path Path(const char* name) const { return folder_.path() / name; }
  CString Name(const char* name) const { return FromPath(Path(name)); }

 private:
  // Writes every file the tests load. x.VRO holds recordings of 25, 30 and 40 frames, so on a 25
  // fps timeline they start at frames 0, 25 and 55, and the whole runs 95 frames.
  Recordings() {
    // Red 4:3 with sound, blue PAL 16:9 without, then a numbered one.
    ClipSpec red = Solid(0xD02020, 25);
    red.withAudio = true;
    // The segment test expects this segment to report 720x576, a 16:9 aspect and no sound.
    const ClipSpec blue = Solid(0x2020D0, 30, ClipStream{720, 576, 64, 45});
    WriteDvdVrRecording(Path("x.VRO"), {red, blue, Numbered(40)});
    WriteDvdVrRecording(Path("one.vro"), {Numbered(25)});
    // The second recording's clock runs on 100 s later: a jump, not a restart.
    WriteDvdVrRecording(Path("jump.VRO"), {Numbered(25), Numbered(25, 100)});
    // One recording whose clock starts late is still one.
    WriteDvdVrRecording(Path("late.VRO"), {Numbered(25, 50)});
    // The same bytes under another name are an ordinary program stream.
    fs::copy_file(Path("x.VRO"), Path("x.mpg"));
    WriteClip(Path("movie.VRO"), ClipSpec{});  // MP4 inside
    // Plain text under the recording extension; LoadClip is expected to fail on it.
    qv::test::TempFolder::Write(Path("words.VRO"), "not a recording at all\n");
  }

  qv::test::TempFolder folder_;
};

// Owns a 32-bit DIB section that frames are exported into; the destructor deletes it.
class Target {
 public:
  Target(int w, int h) : bitmap_(CreateDIBSection32(w, h)) {}
  ~Target() { DeleteObject(bitmap_); }
  HBITMAP get() const { return bitmap_; }
  // Samples a pixel at a fraction of the image. fx and fy from 0 to 1 map to 0..width-1 and
  // 0..height-1, so (0.5, 0.8) on 64x48 reads pixel (31, 37).
  QColor Pixel(double fx, double fy) const {
    const QImage image = host_sdk::ImageFromBitmap(bitmap_);
    return image.pixelColor(static_cast<int>(fx * (image.width() - 1)), static_cast<int>(fy * (image.height() - 1)));
  }

 private:
  HBITMAP bitmap_;
};

::testing::AssertionResult Near(const QColor& c, unsigned rgb, int tolerance = 16) {
  // Splits 0xRRGGBB into channels, so 0xD02020 gives 208, 32 and 32. Each channel may differ by up
  // to the tolerance, which leaves room for lossy coding.
  const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  if (std::abs(c.red() - r) <= tolerance && std::abs(c.green() - g) <= tolerance && std::abs(c.blue() - b) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << c.red() << ", " << c.green() << ", " << c.blue()
                                       << ") instead of (" << r << ", " << g << ", " << b << ")";
}

// Puts a frame's NumberedGrey shade into all three channels as 0xRRGGBB, the form Near takes.
unsigned Grey(int frame) {
  const auto v = static_cast<unsigned>(NumberedGrey(frame));
  return (v << 16) | (v << 8) | v;
}

// Loads each file and checks its detected format and its segment count. Where segments exist, it
// also checks the length in frames and in host units.
TEST(DvdVrRecordingTest, SegmentsFollowTheStreamClock) {
  const ProjectRate rate(25.0);
  struct Case {
    const char* file;
    int format;
    int segments;
    std::int64_t frames;  // the whole timeline
  };
  // jump.VRO runs 50 frames, not 25 plus a 100 s gap, and late.VRO runs 25, not its 50 s start
  // plus 25. The timeline is the sum of the segments' own lengths.
  const Case cases[] = {
      {"x.VRO", MEDIA_FORMAT_DVD_VR, 3, 95},
      {"one.vro", MEDIA_FORMAT_DVD_VR, 1, 25},
      {"jump.VRO", MEDIA_FORMAT_DVD_VR, 2, 50},
      {"late.VRO", MEDIA_FORMAT_DVD_VR, 1, 25},
      {"x.mpg", MEDIA_FORMAT_PROGRAM_STREAM, 0, -1},
      {"movie.VRO", MEDIA_FORMAT_MP4, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    MediaObjWrapper media;
    ASSERT_GE(media.LoadClip(Recordings::Get().Name(c.file)), 0);
    int format = -1;
    ASSERT_GE(media.GetMediaInfo(MO_INFOTYPE_MEDIASUBTYPE, &format), 0);
    EXPECT_EQ(format, c.format);
    EXPECT_EQ(media.GetVROSegmentNum(), c.segments);
    // A negative frame count marks files not read as DVD-VR, which have no segment timeline to
    // check.
    if (c.frames < 0) continue;
    std::int64_t length = 0;
    ASSERT_GE(media.GetMediaInfo(MO_INFOTYPE_LENGTH, &length), 0);
    EXPECT_EQ(length, c.frames);
    // For x.VRO this is 95 × 400,000 = 38,000,000 host units.
    EXPECT_EQ(media.GetCNSDuration(), c.frames * kCnsPerFrame);
  }
  // Two wrappers answer the segment query with MO_E_NOT_LOADED rather than a count: one that never
  // loaded, and one whose load failed.
  MediaObjWrapper media;
  EXPECT_EQ(media.GetVROSegmentNum(), MO_E_NOT_LOADED);
  EXPECT_LT(media.LoadClip(Recordings::Get().Name("words.VRO")), 0);
  EXPECT_EQ(media.GetVROSegmentNum(), MO_E_NOT_LOADED);
}

TEST(DvdVrRecordingTest, EachSegmentTellsItsOwnPicturesAndPlace) {
  const ProjectRate rate(25.0);
  MediaObjWrapper media;
  ASSERT_GE(media.LoadClip(Recordings::Get().Name("x.VRO")), 0);
  struct Case {
    const char* what;
    int width, height, aspectX, aspectY, hasAudio;
    std::int64_t frames, offset;
  };
  // Each offset adds up the earlier segments: 0, then 25, then 25 + 30 = 55.
  const Case cases[] = {
      {"red with sound", 320, 240, 4, 3, 1, 25, 0},
      {"blue PAL wide", 720, 576, 16, 9, 0, 30, 25},
      {"numbered", 320, 240, 4, 3, 0, 40, 55},
  };
  // Used at the end to check that the last segment's end byte reaches the file size.
  const std::int64_t fileSize = static_cast<std::int64_t>(fs::file_size(Recordings::Get().Path("x.VRO")));
  std::int64_t nextByte = 0;
  for (int i = 0; i < 3; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    VRO_CACHE_INFO info{};
    ASSERT_EQ(media.GetVROCacheInfo(i, &info), MO_S_OK);
    EXPECT_EQ(info.cbSize, 128u);
    EXPECT_EQ(info.nSegment, i);
    EXPECT_EQ(info.nWidth, c.width);
    EXPECT_EQ(info.nHeight, c.height);
    EXPECT_EQ(info.nAspectX, c.aspectX);
    EXPECT_EQ(info.nAspectY, c.aspectY);
    EXPECT_EQ(info.nFrameRateNum, 25);
    EXPECT_EQ(info.nFrameRateDen, 1);
    EXPECT_EQ(info.nHasAudio, c.hasAudio);
    EXPECT_EQ(info.nVideoSubtype, VIDEO_SUBTYPE_MPEG2);
    EXPECT_EQ(info.nStereoMode, MO_STEREO_2D);
    // The segments cover the file's bytes and the timeline without gaps.
    EXPECT_EQ(info.llStartByte, nextByte);
    EXPECT_GT(info.llEndByte, info.llStartByte);
    // Each segment must start at the byte where the previous one ended.
    nextByte = info.llEndByte;
    // Times are host units on the file's timeline. The blue segment starts at 25 × 400,000 =
    // 10,000,000.
    EXPECT_EQ(info.llStartTime, c.offset * kCnsPerFrame);
    EXPECT_EQ(info.llEndTime - info.llStartTime, c.frames * kCnsPerFrame);
    std::int64_t in = -1, out = -1, offset = -1;
    // Converts the host-unit times to frames at the project rate. In and out span the segment's
    // frames, and offset is where the segment sits on the timeline.
    ASSERT_TRUE(NormalizeVRInOutTime(info, &in, &out, &offset));
    EXPECT_EQ(out - in, c.frames);
    EXPECT_EQ(offset, c.offset);
    EXPECT_GE(in, 0);
  }
  EXPECT_EQ(nextByte, fileSize);
  VRO_CACHE_INFO info{};
  // Index 3 is one past the last segment. A negative index and a null output are refused the same
  // way.
  EXPECT_EQ(media.GetVROCacheInfo(3, &info), MO_E_ARGUMENT);
  EXPECT_EQ(media.GetVROCacheInfo(-1, &info), MO_E_ARGUMENT);
  EXPECT_EQ(media.GetVROCacheInfo(0, nullptr), MO_E_ARGUMENT);
  // Each recording's clock starts again: the segments' first pictures are close to zero alike.
  VRO_CACHE_INFO first{}, second{};
  ASSERT_EQ(media.GetVROCacheInfo(0, &first), MO_S_OK);
  ASSERT_EQ(media.GetVROCacheInfo(1, &second), MO_S_OK);
  // llFirstPts is on the 90 kHz stream clock, so 90,000 is one second. The second segment's first
  // picture must lie within a second of the first segment's.
  EXPECT_LT(std::abs(second.llFirstPts - first.llFirstPts), 90'000);
  // Loading the program stream into the same wrapper replaces the segment table, so segment 0 no
  // longer exists.
  ASSERT_GE(media.LoadClip(Recordings::Get().Name("x.mpg")), 0);
  EXPECT_EQ(media.GetVROCacheInfo(0, &info), MO_E_ARGUMENT);
  VRO_CACHE_INFO broken{};
  // The outputs start at 5, so a sum of 0 shows that the failed call wrote them. A zeroed
  // structure is rejected.
  std::int64_t in = 5, out = 5, offset = 5;
  EXPECT_FALSE(NormalizeVRInOutTime(broken, &in, &out, &offset));
  EXPECT_EQ(in + out + offset, 0);
}

// Exports single frames by timeline position and checks a pixel's colour against the segment
// expected there.
TEST(DvdVrRecordingTest, FramesComeFromTheSegmentAtTheirPlace) {
  const ProjectRate rate(25.0);
  struct Case {
    const char* what;
    std::int64_t position;
    unsigned rgb;
    double y;  // where to look
  };
  // Positions 24 and 25 straddle the first boundary, and 55 + n is frame n of the third segment.
  // Position 500 lies past the 95-frame end and is expected to give the last frame, Grey(39).
  // Numbered frames are read low, at 0.8.
  const Case cases[] = {
      {"first frame", 0, 0xD02020, 0.5},
      {"last frame of the first segment", 24, 0xD02020, 0.5},
      {"first frame of the second", 25, 0x2020D0, 0.5},
      {"inside the third", 55 + 13, Grey(13), 0.8},
      {"a key frame of the third", 55 + 30, Grey(30), 0.8},
      {"past the end gives the last", 500, Grey(39), 0.8},
  };
  MediaObjWrapper media;
  ASSERT_GE(media.LoadClip(Recordings::Get().Name("x.VRO")), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Target target(64, 48);
    ASSERT_EQ(media.ExportEditFrame(target.get(), c.position), MO_S_OK);
    EXPECT_TRUE(Near(target.Pixel(0.5, c.y), c.rgb));
  }
  // The poster of the recording is its first segment's (all one shade: its first frame).
  Target poster(64, 48);
  std::int64_t frame = -1;
  // The call reports MO_S_FALLBACK rather than MO_S_OK and gives frame number 0.
  ASSERT_EQ(media.GetNonMonochromicFrame(poster.get(), &frame), MO_S_FALLBACK);
  EXPECT_EQ(frame, 0);
  EXPECT_TRUE(Near(poster.Pixel(0.5, 0.5), 0xD02020));
}

// Loads a two-recording file, rewrites the same path with three recordings and loads again. The
// second load must scan anew rather than keep the first scan's segments.
TEST(DvdVrRecordingTest, ARewrittenFileIsScannedAgain) {
  const ProjectRate rate(25.0);
  qv::test::TempFolder temp;
  const fs::path file = temp.path() / "VR_MOVIE.VRO";
  WriteDvdVrRecording(file, {Numbered(10), Numbered(10)});
  MediaObjWrapper media;
  ASSERT_GE(media.LoadClip(FromPath(file)), 0);
  EXPECT_EQ(media.GetVROSegmentNum(), 2);
  WriteDvdVrRecording(file, {Numbered(10), Numbered(10), Numbered(12)});
  ASSERT_GE(media.LoadClip(FromPath(file)), 0);
  EXPECT_EQ(media.GetVROSegmentNum(), 3);
  // Frames of the new third segment are read from the new bytes.
  Target target(32, 24);
  // The first two segments hold 10 frames each, so position 20 + 11 is frame 11 of the third
  // segment. That segment exists only in the rewritten bytes.
  ASSERT_EQ(media.ExportEditFrame(target.get(), 20 + 11), MO_S_OK);
  EXPECT_TRUE(Near(target.Pixel(0.5, 0.8), Grey(11)));
}

// Program streams built byte by byte, for what encoders do not write.
class StreamBuilder {
 public:
  // One 25 fps recording: a pack, a picture packet (and a sound packet) per frame.
  StreamBuilder& Recording(std::int64_t clock, std::int64_t pts, int frames, bool sound = false, bool mpeg1Packs = false) {
    // Each frame is 3600 ticks of the 90 kHz clock, which is 1/25 s. Frame n gets pack clock clock
    // + n × 3600 and picture time pts + n × 3600.
    for (int n = 0; n < frames; ++n) {
      // mpeg1Packs switches to the shorter pack header that is built with Stamp.
      if (mpeg1Packs) {
        Mpeg1Pack(clock + n * 3600);
      } else {
        Pack(clock + n * 3600);
      }
      std::string payload;
      // Only a recording's first frame gets the 22 leading bytes; later frames carry the 8-byte
      // payload alone.
      if (n == 0) payload += std::string("\0\0\1\xB3\x16\x01\x20\x33\xFF\xFF\xE0\x18\0\0\1\xB5\x14\x8A\0\1\0\0", 22);
      payload += std::string("\0\0\1\0\0\x0F\xFF\xF8", 8);
      // The picture time is kept below 2^33, the width of the stream's time stamps. A recording
      // started near the top therefore wraps to small values.
      Packet(0xE0, (pts + n * 3600) % (std::int64_t{1} << 33), payload);
      // Sound packets reuse the picture time; the masks in Stamp drop any bits above 32.
      if (sound) Packet(0xC0, pts + n * 3600, std::string(20, '\0'));
    }
    return *this;
  }
  // Appends raw bytes, for damaged or foreign data before or between recordings.
  StreamBuilder& Bytes(const std::string& bytes) {
    data_ += bytes;
    return *this;
  }
  std::string Take() const { return data_; }

 private:
  // Packs a 33-bit time into five bytes. Byte 0 holds the marker in its top nibble and bits
  // 32..30; the next bytes hold bits 29..22, 21..15, 14..7 and 6..0. The lowest bit of bytes 0, 2
  // and 4 is set.
  static std::string Stamp(int marker, std::int64_t v) {
    std::string b(5, '\0');
    b[0] = static_cast<char>((marker << 4) | (((v >> 30) & 7) << 1) | 1);
    b[1] = static_cast<char>((v >> 22) & 0xFF);
    b[2] = static_cast<char>((((v >> 15) & 0x7F) << 1) | 1);
    b[3] = static_cast<char>((v >> 7) & 0xFF);
    b[4] = static_cast<char>(((v & 0x7F) << 1) | 1);
    return b;
  }
  // Writes a pack start code and spreads the clock over bytes 4 to 8. Bits 32..30 and 29..28 go in
  // byte 4, 27..20 in byte 5, 19..15 and 14..13 in byte 6, 12..5 in byte 7 and 4..0 in byte 8. The
  // bytes after these are fixed.
  void Pack(std::int64_t scr) {
    const unsigned char b[] = {0, 0, 1, 0xBA,
                               static_cast<unsigned char>(0x44 | (((scr >> 30) & 7) << 3) | ((scr >> 28) & 3)),
                               static_cast<unsigned char>((scr >> 20) & 0xFF),
                               static_cast<unsigned char>((((scr >> 15) & 0x1F) << 3) | 0x04 | ((scr >> 13) & 3)),
                               static_cast<unsigned char>((scr >> 5) & 0xFF),
                               static_cast<unsigned char>(((scr & 0x1F) << 3) | 0x04), 0x01, 0x01, 0x89, 0xC3, 0xF8};
    data_.append(reinterpret_cast<const char*>(b), sizeof b);
  }
  // The shorter pack: start code, then the clock through Stamp with marker 2, then three fixed
  // bytes.
  void Mpeg1Pack(std::int64_t scr) {
    data_ += std::string("\0\0\1\xBA", 4) + Stamp(2, scr) + std::string("\x80\x1B\x83", 3);
  }
  // Writes the start code and stream id, then a two-byte big-endian length of the body. The body
  // is three fixed bytes, the time through Stamp and the payload; the payloads here are a few
  // dozen bytes.
  void Packet(int id, std::int64_t pts, const std::string& payload) {
    const std::string body = std::string("\x80\x80\x05", 3) + Stamp(2, pts) + payload;
    data_ += std::string("\0\0\1", 3) + static_cast<char>(id) + static_cast<char>(body.size() >> 8) +
             static_cast<char>(body.size() & 0xFF) + body;
  }
  std::string data_;
};

TEST(DvdVrRecordingTest, TheScanFindsRecordingsInDamagedAndUnusualStreams) {
  // A whole 10-frame recording with sound. One case cuts its last 7 bytes so that the file ends
  // inside a packet.
  const std::string whole = StreamBuilder().Recording(0, 45'000, 10, true).Take();
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::int64_t> pictures;  // per segment
  };
  // In the jump case the second clock starts 9,000,000 ticks (100 s) later and forms its own
  // segment. The wrap case starts 7200 ticks below 2^33, so its third pack's clock wraps to 0
  // inside one 4-picture recording.
  const Case cases[] = {
      {"two recordings", StreamBuilder().Recording(0, 45'000, 12, true).Recording(0, 45'000, 8).Take(), {12, 8}},
      {"a clock that jumps ahead", StreamBuilder().Recording(0, 45'000, 6).Recording(9'000'000, 9'045'000, 6).Take(), {6, 6}},
      {"a clock that wraps within a recording",
       StreamBuilder().Recording((std::int64_t{1} << 33) - 7200, (std::int64_t{1} << 33) - 3600, 4).Take(), {4}},
      {"MPEG-1 packs", StreamBuilder().Recording(0, 45'000, 5, false, true).Take(), {5}},
      {"cut off in a packet", whole.substr(0, whole.size() - 7), {10}},
      {"rubbish before the first pack", StreamBuilder().Bytes(std::string("\0\0\1\x42junk\0\0\1", 11)).Recording(1000, 2000, 3).Take(), {3}},
      {"no pictures at all", std::string(5000, '\x47'), {}},
      {"an empty file", std::string(), {}},
  };
  qv::test::TempFolder temp;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = temp.path() / "VR_MOVIE.VRO";
    qv::test::TempFolder::Write(file, c.bytes);
    // Scans the file directly, without loading it, and returns one entry per recording found.
    const std::vector<VRO_CACHE_INFO> segments = host_sdk::ScanProgramStreamSegments(file);
    ASSERT_EQ(segments.size(), c.pictures.size());
    std::int64_t byte = 0;
    for (std::size_t i = 0; i < segments.size(); ++i) {
      EXPECT_EQ(segments[i].llPictureCount, c.pictures[i]);
      EXPECT_EQ(segments[i].llEndTime - segments[i].llStartTime, c.pictures[i] * 400'000) << "25 fps from the header";
      // Segments may leave bytes between them, but they must not overlap or go backwards.
      EXPECT_GE(segments[i].llStartByte, byte);
      byte = segments[i].llEndByte;
      EXPECT_EQ(segments[i].nWidth, 352);
      EXPECT_EQ(segments[i].nHeight, 288);
    }
    // The last segment ends within the file, even when the file is cut short.
    EXPECT_LE(byte, static_cast<std::int64_t>(c.bytes.size()));
  }
  // A file that cannot be opened yields no segments rather than an error.
  EXPECT_TRUE(host_sdk::ScanProgramStreamSegments(temp.path() / "missing.VRO").empty());
}

}  // namespace
