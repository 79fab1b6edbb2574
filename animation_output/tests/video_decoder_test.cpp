/*
 * Tests the video decoder on small clips that are generated for each test and whose pictures carry
 * their own index, so each picture can be checked by its time and by its colours. The checks cover
 * what the decoder reports about a file, decoding forward, scaling, reopening and seeking with and
 * without the backward flag. They also cover stepping back across key pictures, which means
 * decoding again from the key picture before the target. Still images and files that are not media
 * are checked too. The last test makes sure that playlists and stream URLs never open a connection
 * to a local peer.
 */
#include "animation_output/video_decoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "test_support/files/temp_folder.h"
#include "test_support/net/socket_peers.h"
#include "animation_output/tests/support/test_clips.h"
#include "animation_output/video_capture.h"

namespace qv::test {
namespace {

// Presentation times are in microseconds, so picture i starts at i × 40000.
constexpr std::int64_t kFrameUs = 40000;  // 25 pictures a second

// Every pixel of the decoder's current picture.
TBgraBitmap Picture(const TVideoDecoder& d) {
  TBgraBitmap b;
  EXPECT_TRUE(d.CopyToBitmap(b));
  return b;
}

// An empty bitmap fails the check, so a picture that failed to copy never passes for a uniform
// one.
bool AllPixels(const TBgraBitmap& b, std::uint32_t v) {
  for (std::uint32_t p : b.Pixels) {
    if (p != v) return false;
  }
  return !b.Empty();
}

class FlatClip : public ::testing::Test {
 protected:
  void SetUp() override {
    file = folder.path() / "flat.mkv";
    ClipSpec spec;
    spec.paint = PaintFlat;
    WriteClip(file, spec);
    ASSERT_TRUE(decoder.LoadFile(file.string())) << decoder.LastError();
  }
  TempFolder folder;
  std::filesystem::path file;
  TVideoDecoder decoder;
};

TEST_F(FlatClip, DescribesTheFileAndDeliversEveryPictureInOrder) {
  EXPECT_EQ(decoder.GetFormatName(), "matroska,webm");
  EXPECT_EQ(decoder.VideoStreamCount(), 1);
  // The file's duration is ten pictures, 400000 µs, which at 25 pictures a second gives 10 frames.
  EXPECT_EQ(decoder.GetFileStreamInfo(), 10 * kFrameUs);
  const TVideoStreamInfo info = decoder.GetVideoStreamInfo();
  EXPECT_EQ(info.FrameRateNum * 1.0 / info.FrameRateDen, 25.0);
  EXPECT_EQ(VideoFrameCount(decoder.GetFileStreamInfo(), info), 10);
  EXPECT_FALSE(decoder.HasPicture());
  EXPECT_EQ(decoder.CurrentPTS(), kNoTime);

  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(decoder.Decode()) << i;
    EXPECT_EQ(decoder.CurrentPTS(), i * kFrameUs);
    const TBgraBitmap b = Picture(decoder);
    EXPECT_EQ(b.Width, 32);
    EXPECT_EQ(b.Height, 24);
    EXPECT_TRUE(AllPixels(b, FlatColour(i))) << "picture " << i;
  }
  EXPECT_FALSE(decoder.Decode());
  // After the last picture, Decode fails and the last picture's time stays current.
  EXPECT_EQ(decoder.CurrentPTS(), 9 * kFrameUs);  // the last picture stays current
}

// The chosen size applies even when its aspect ratio differs from the source's (32 × 24 to 50 ×
// 7), and the flat colour survives the scaling.
TEST_F(FlatClip, ScalesEveryPictureToTheChosenSize) {
  decoder.SetScaleSize(50, 7);
  ASSERT_TRUE(decoder.Decode());
  ASSERT_TRUE(decoder.Decode());
  const TBgraBitmap b = Picture(decoder);
  EXPECT_EQ(b.Width, 50);
  EXPECT_EQ(b.Height, 7);
  EXPECT_TRUE(AllPixels(b, FlatColour(1)));
}

// LoadFile resets the state: no picture is current until the next Decode, which gives picture 0
// again.
TEST_F(FlatClip, ReopeningStartsAfresh) {
  ASSERT_TRUE(decoder.Decode());
  ASSERT_TRUE(decoder.Decode());
  ASSERT_TRUE(decoder.LoadFile(file.string()));
  EXPECT_FALSE(decoder.HasPicture());
  ASSERT_TRUE(decoder.Decode());
  EXPECT_EQ(decoder.CurrentPTS(), 0);
}

// Grey pictures in groups of four, each group opened by a key picture: seeking
// and stepping back have to decode from the key picture.
class ShortGop : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto file = folder.path() / "gop.mkv";
    ClipSpec spec;
    spec.codec = "mpeg4";
    spec.width = 64;
    spec.height = 48;
    spec.frames = 12;
    spec.gop = 4;
    spec.paint = PaintGrey;
    WriteClip(file, spec);
    ASSERT_TRUE(decoder.LoadFile(file.string())) << decoder.LastError();
  }
  // The index of the current picture, by its time and by its content.
  int Current() {
    // Reads the grey level at the picture's centre and compares the index it gives with the index
    // taken from the time.
    const TBgraBitmap b = Picture(decoder);
    const int byTime = static_cast<int>(decoder.CurrentPTS() / kFrameUs);
    EXPECT_EQ(GreyIndex(b.At(b.Width / 2, b.Height / 2)), byTime) << "content and time disagree";
    return byTime;
  }
  TempFolder folder;
  TVideoDecoder decoder;
};

TEST_F(ShortGop, SeekLandsWhereItsFlagsSay) {
  struct Case {
    const char* name;
    std::int64_t time;
    int flags;
    int next;  // the picture the next Decode gives
  };
  // Without flags a seek lands on the first picture at or after the time, so one microsecond past
  // picture 6 gives 7. With kSeekBackward it lands on the key picture at or before the time: 7
  // gives 4, and 11 gives 8.
  const Case cases[] = {
      {"exact on a picture", 5 * kFrameUs, 0, 5},
      {"exact between pictures", 6 * kFrameUs + 1, 0, 7},
      {"exact on a key picture", 8 * kFrameUs, 0, 8},
      {"exact at the start", 0, 0, 0},
      {"back to the key picture", 7 * kFrameUs, TVideoDecoder::kSeekBackward, 4},
      {"back from a key picture", 4 * kFrameUs, TVideoDecoder::kSeekBackward, 4},
      {"back from the last picture", 11 * kFrameUs, TVideoDecoder::kSeekBackward, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(decoder.Seek(c.time, c.flags));
    ASSERT_TRUE(decoder.Decode());
    EXPECT_EQ(Current(), c.next);
    ASSERT_TRUE(decoder.Decode());
    EXPECT_EQ(Current(), c.next + 1);
  }
  // The clip ends at picture 11, so seeking to 12 × 40000 finds nothing.
  EXPECT_FALSE(decoder.Seek(12 * kFrameUs, 0)) << "no picture at or after the end";
  EXPECT_FALSE(decoder.Seek(kNoTime, 0));
}

TEST_F(ShortGop, StepsBackAcrossKeyPicturesAndOnAgain) {
  // Six decodes make picture 5 current.
  for (int i = 0; i <= 5; ++i) ASSERT_TRUE(decoder.Decode());
  ASSERT_EQ(Current(), 5);
  const int expected[] = {4, 3, 2, 1, 0};
  for (int e : expected) {
    ASSERT_TRUE(decoder.DecodePreviousFrame()) << "to " << e;
    EXPECT_EQ(Current(), e);
  }
  // A failed step back leaves picture 0 current.
  EXPECT_FALSE(decoder.DecodePreviousFrame()) << "nothing before the first picture";
  EXPECT_EQ(Current(), 0);
  // After stepping back, going forward continues from the picture shown.
  ASSERT_TRUE(decoder.Decode());
  EXPECT_EQ(Current(), 1);
  // Picture 8 is itself a key picture, so stepping back from 9 to 8 and then going forward gives 9
  // and 10 in order.
  ASSERT_TRUE(decoder.Seek(9 * kFrameUs, 0));
  ASSERT_TRUE(decoder.Decode());
  ASSERT_TRUE(decoder.DecodePreviousFrame());
  EXPECT_EQ(Current(), 8);
  ASSERT_TRUE(decoder.Decode());
  EXPECT_EQ(Current(), 9);
  ASSERT_TRUE(decoder.Decode());
  EXPECT_EQ(Current(), 10);
}

// A PNG opens as a one-picture stream. At twice its size each quadrant is 20 × 10, and a second
// Decode finds no further picture.
TEST(VideoDecoder, StillPictureIsImageOne) {
  TempFolder folder;
  const auto file = folder.path() / "still.png";
  WritePng(file, 20, 10, PaintQuadrants);
  TVideoDecoder decoder;
  ASSERT_TRUE(decoder.LoadFile(file.string())) << decoder.LastError();
  EXPECT_EQ(decoder.GetFormatName(), "image1");
  EXPECT_EQ(decoder.VideoStreamCount(), 1);
  decoder.SetScaleSize(40, 20);
  ASSERT_TRUE(decoder.Decode());
  const TBgraBitmap b = Picture(decoder);
  ASSERT_EQ(b.Width, 40);
  ASSERT_EQ(b.Height, 20);
  EXPECT_EQ(b.At(5, 5), QuadrantColour(0, 0));
  EXPECT_EQ(b.At(35, 5), QuadrantColour(0, 1));
  EXPECT_EQ(b.At(5, 15), QuadrantColour(0, 2));
  EXPECT_EQ(b.At(35, 15), QuadrantColour(0, 3));
  EXPECT_FALSE(decoder.Decode());
}

// Each file that fails to open leaves the decoder closed, with an error text, no streams and no
// duration, and Decode and Seek both fail.
TEST(VideoDecoder, FilesThatAreNoMediaDoNotOpen) {
  TempFolder folder;
  const auto junk = folder.path() / "junk.mp4";
  WriteAll(junk, std::string(4096, '\x5A'));
  struct Case {
    const char* name;
    std::string file;
  };
  const Case cases[] = {{"no media", junk.string()},
                        {"missing", (folder.path() / "missing.mkv").string()},
                        {"empty name", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TVideoDecoder decoder;
    EXPECT_FALSE(decoder.LoadFile(c.file));
    EXPECT_FALSE(decoder.LastError().empty());
    EXPECT_FALSE(decoder.IsOpen());
    EXPECT_EQ(decoder.VideoStreamCount(), 0);
    EXPECT_FALSE(decoder.Decode());
    EXPECT_FALSE(decoder.Seek(0, 0));
    EXPECT_EQ(decoder.GetFileStreamInfo(), kNoTime);
  }
}

// An HLS playlist and a concat list both point at a URL on the local peer, and the URL itself is
// tried as a file.
TEST(VideoDecoder, PlaylistsCannotReachTheNetwork) {
  TempFolder folder;
  // Counts the connections made to it and closes each at once, so a client
  // that got through fails instead of waiting for an answer.
  host_sdk::test::ClosingPeer peer;
  const std::string url = peer.Origin() + "/segment.ts";
  const auto hls = folder.path() / "list.m3u8";
  WriteAll(hls, "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\n" + url + "\n#EXT-X-ENDLIST\n");
  const auto concat = folder.path() / "list.ffconcat";
  WriteAll(concat, "ffconcat version 1.0\nfile '" + url + "'\n");
  for (const auto& file : {hls, concat, std::filesystem::path(url)}) {
    SCOPED_TRACE(file.string());
    TVideoDecoder decoder;
    if (decoder.LoadFile(file.string())) {
      while (decoder.Decode()) {
      }
    }
    // Whether or not LoadFile succeeds, decoding gives no picture and the peer never sees a
    // connection.
    EXPECT_FALSE(decoder.HasPicture());
    EXPECT_FALSE(peer.Reached());
  }
}

}  // namespace
}  // namespace qv::test
