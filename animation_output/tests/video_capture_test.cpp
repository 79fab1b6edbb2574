/*
 * Tests the pieces that turn video pictures into lamp frames for an effect, then the whole capture
 * loop on a generated clip, then the hand-off that runs worker requests on a GUI thread. Lamp
 * positions are taken from the graph chains in chain and lamp order and mapped to pixels through
 * the canvas view and its drawn box. SamplingSize picks the picture size the decoder scales to, so
 * each pixel lies inside that box. CaptureFrames pulls pictures through a TCaptureHost and samples
 * one 4-byte colour per lamp into each frame. The host hands each frame to the effect and can stop
 * the loop by refusing one.
 */
#include "animation_output/video_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "test_support/files/temp_folder.h"
#include "animation_output/tests/support/test_clips.h"
#include "animation_output/video_capture_handoff.h"

namespace qv::test {
namespace {

// Builds a canvas view; each argument is stored as it is, so a case row can be read against the
// field order here.
z_canvas_class View(float scale, float cx, float cy, float ox, float oy, float minX, float minY) {
  z_canvas_class c;
  c.GlobalScale = scale;
  c.GlobalScaleCenterX = cx;
  c.GlobalScaleCenterY = cy;
  c.GlobalOffsetX = ox;
  c.GlobalOffsetY = oy;
  c.GlobalMinX = minX;
  c.GlobalMinY = minY;
  return c;
}

TEST(VideoCapture, LampPixelIsTheScreenPositionInsideTheBox) {
  struct Case {
    const char* name;
    float X, Y;
    z_canvas_class c;
    TPixelPos expected;
  };
  // The expected pixels follow the view maths: the zoom case gives (12 − 10) × 2 + 10 = 14 across
  // and (8 − 10) × 2 + 10 = 6 down, and the offset case gives 1 + 3.5 = 4.5, truncated to 4.
  const Case cases[] = {
      {"identity", 10.9f, 20.2f, View(1, 0, 0, 0, 0, 0, 0), {10, 20}},
      {"box corner", 15, 25, View(1, 0, 0, 0, 0, 5, 5), {10, 20}},
      {"zoom about a centre", 12, 8, View(2, 10, 10, 0, 0, 0, 0), {14, 6}},
      {"offset", 1, 1, View(1, 0, 0, 3.5f, -0.25f, 0, 0), {4, 0}},
      {"left of the box truncates towards zero", 4.5f, 4.2f, View(1, 0, 0, 0, 0, 5, 5), {0, 0}},
      {"far left", 0, 0, View(1, 0, 0, 0, 0, 7, 9), {-7, -9}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LampPixel(c.X, c.Y, c.c), c.expected) << c.name;
  }
}

TEST(VideoCapture, SamplingSizeMustBeTwoTo16384OnEachSide) {
  struct Case {
    float minX, maxX, minY, maxY;
    std::int32_t w, h;
    bool valid;
  };
  // Sides round half to even (50.5 gives 50, 2.5 gives 2, 3.5 gives 4), and a side below 2 or
  // above 16384 is invalid. An empty box gives 0 × 0, and a huge span clamps to the int32 maximum.
  const Case cases[] = {
      {0, 100.4f, 0, 50.5f, 100, 50, true},      // halves to even
      {10, 12.5f, 0, 3.5f, 2, 4, true},
      {0, 1.4f, 0, 10, 1, 10, false},
      {0, 10, 0, 16384, 10, 16384, true},
      {0, 16385, 0, 10, 16385, 10, false},
      {kMaxSingle, -kMaxSingle, kMaxSingle, -kMaxSingle, 0, 0, false},  // nothing drawn yet
      {-kMaxSingle, kMaxSingle, 0, 10, 2147483647, 10, false},
  };
  for (const Case& c : cases) {
    z_canvas_class canvas;
    canvas.GlobalMinX = c.minX;
    canvas.GlobalMaxX = c.maxX;
    canvas.GlobalMinY = c.minY;
    canvas.GlobalMaxY = c.maxY;
    const TSamplingSize s = SamplingSize(canvas);
    EXPECT_EQ(s.w, c.w) << c.maxX;
    EXPECT_EQ(s.h, c.h) << c.maxY;
    EXPECT_EQ(s.Valid(), c.valid) << c.w << " x " << c.h;
  }
}

// Each pixel holds 10 × row + column, so every expected value names the pixel that was read.
TEST(VideoCapture, NearestPixelClampsIntoThePicture) {
  TBgraBitmap b;
  b.SetSize(4, 3);
  for (std::int32_t y = 0; y < 3; ++y) {
    for (std::int32_t x = 0; x < 4; ++x) b.Pixels[y * 4 + x] = static_cast<std::uint32_t>(10 * y + x);
  }
  struct Case {
    float x, y;
    std::uint32_t expected;
  };
  // Coordinates truncate: (1.9, 2.99) reads column 1, row 2, giving 21. Out-of-range coordinates
  // clamp to the last column or row, so (4, 3) reads 23 and (−1e30, 1e30) reads 20.
  const Case cases[] = {{0, 0, 0},    {1.9f, 2.99f, 21}, {-5, -0.5f, 0}, {4, 3, 23},
                        {100, 1, 13}, {3.999f, 0, 3},    {-1e30f, 1e30f, 20}};
  for (const Case& c : cases) EXPECT_EQ(GetPixelNearest(b, c.x, c.y), c.expected) << c.x << "," << c.y;

  // Sampling a frame reads the same pixels.
  const std::vector<TPixelPos> pixels = {{1, 2}, {-3, -3}, {9, 9}, {0, 1}};
  // Four lamps take 4 bytes each, so the frame needs 16 bytes.
  std::vector<std::uint8_t> frame(16);
  SampleLamps(b, pixels, frame.data());
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    std::uint32_t v;
    std::memcpy(&v, &frame[4 * i], 4);
    EXPECT_EQ(v, GetPixelNearest(b, static_cast<float>(pixels[i].x), static_cast<float>(pixels[i].y))) << i;
  }
}

TEST(VideoCapture, DurationToStr) {
  struct Case {
    std::int64_t t;
    const char* text;
  };
  // Times are in microseconds: 3 723 000 000 is 3723 s, shown as 01:02:03. Anything below a
  // millisecond is dropped, hours go past 99 without wrapping, and a negative time gets a leading
  // minus.
  const Case cases[] = {{kNoTime, "N/A"},
                        {0, "00:00:00.000"},
                        {3723000000, "01:02:03.000"},
                        {123456789, "00:02:03.456"},
                        {999, "00:00:00.000"},
                        {360000000000, "100:00:00.000"},
                        {-1500000, "-00:00:01.500"}};
  for (const Case& c : cases) EXPECT_EQ(DurationToStr(c.t), c.text) << c.t;
}

TEST(VideoCapture, FitRectKeepsTheAspectRatioCentred) {
  struct Case {
    std::int32_t bw, bh, tw, th;
    TFitRect expected;
  };
  // The picture is scaled by the smaller of the two ratios and centred. For 3 × 1 in 10 × 5 the
  // height is 10/3 ≈ 3.33, which becomes 3, with a margin of (5 − 3)/2 = 1. A zero side on either
  // rectangle gives an empty rectangle.
  const Case cases[] = {
      {100, 50, 200, 200, {0, 50, 200, 100}},  // wide picture: bars above and below
      {50, 100, 200, 200, {50, 0, 100, 200}},
      {10, 10, 30, 30, {0, 0, 30, 30}},
      {3, 1, 10, 5, {0, 1, 10, 3}},  // 3.33 high rounds to 3
      {1, 3, 5, 5, {2, 0, 2, 5}},   // 1.67 wide rounds to 2; margin 1.5 to even
      {0, 10, 30, 30, {}},
      {10, 10, 0, 30, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitRect(c.bw, c.bh, c.tw, c.th), c.expected) << c.bw << "x" << c.bh << " in " << c.tw << "x" << c.th;
  }
}

TEST(VideoCapture, FrameCountFromDurationAndRate) {
  struct Case {
    const char* name;
    std::int64_t file;
    TVideoStreamInfo stream;
    std::int32_t frames;
  };
  // Frames are duration × rate: 10 s × 25 = 250. The stream's duration wins over the file's, and
  // 10.01 s × 30000/1001 = 300. A missing duration or a zero denominator gives 0.
  const Case cases[] = {
      {"stream duration", 99999999, {10000000, 25, 1}, 250},
      {"file duration when the stream has none", 10000000, {0, 25, 1}, 250},
      {"NTSC rate", 10010000, {0, 30000, 1001}, 300},
      {"no duration", kNoTime, {0, 25, 1}, 0},
      {"no rate", 10000000, {0, 25, 0}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(VideoFrameCount(c.file, c.stream), c.frames) << c.name;
}

// Two chains of three nodes each; node i of chain g sits at (10g + i, g), so the fifth lamp is
// chain 1, node 1.
TEST(VideoCapture, SnapshotFollowsChainAndLampOrder) {
  TGraphList graphs;
  for (int g = 0; g < 2; ++g) {
    auto chain = std::make_unique<TGraph>(g, nullptr);
    for (int i = 0; i < 3; ++i) {
      chain->AddNode(std::make_unique<TGraphNode>(static_cast<float>(10 * g + i), static_cast<float>(g), 0u, 1.f, i + 1,
                                                  "", false, i, g));
    }
    graphs.push_back(std::move(chain));
  }
  const std::vector<TPointF> lamps = SnapshotLampPositions(graphs);
  ASSERT_EQ(lamps.size(), 6u);
  EXPECT_EQ(lamps[4].X, 11);
  EXPECT_EQ(lamps[4].Y, 1);
  // With scale 2 and offset 1 about the origin, lamp 5 at (12, 1) maps to (12 × 2 + 1, 1 × 2) =
  // (25, 2).
  const std::vector<TPixelPos> px = LampPixels(lamps, View(2, 0, 0, 1, 0, 0, 0));
  EXPECT_EQ(px[5], (TPixelPos{25, 2}));
}

// Captures straight from a decoder, as the dialog does without the GUI.
class DirectHost : public TCaptureHost {
 public:
  DirectHost(TVideoDecoder& decoder, TFrameGraphManager& effect) : FDecoder(decoder), FEffect(effect) {}
  bool NextPicture() override { return FDecoder.Decode(); }
  // An empty bitmap stands for a picture that could not be copied; the capture loop receives it
  // anyway and counts it as shown.
  const TBgraBitmap* ShowPicture() override {
    ++shown;
    if (!FDecoder.CopyToBitmap(FBitmap)) FBitmap.Clear();
    return &FBitmap;
  }
  bool HandOver(std::unique_ptr<TFrameGraphclass> frame) override {
    FEffect.AppendFrame(std::move(frame));
    // Refuses the frame whose count reaches refuseAfter. The frame is still appended first, so the
    // effect holds one more frame than the capture reports.
    return ++handed < refuseAfter;
  }
  int shown = 0;
  int handed = 0;
  int refuseAfter = 1 << 30;

 private:
  TVideoDecoder& FDecoder;
  TFrameGraphManager& FEffect;
  TBgraBitmap FBitmap;
};

// Reads lamp number lamp from a frame, 4 bytes per lamp, with the bytes in the frame's order.
std::uint32_t LampValue(const TFrameGraphclass& f, std::size_t lamp) {
  std::uint32_t v;
  std::memcpy(&v, f.FrameBuffer().data() + 4 * lamp, 4);
  return v;
}

// Builds a six-picture 64 × 32 clip of four coloured quadrants and maps a 40 × 20 layout box onto
// it. Lamps inside the box hit one quadrant each, and lamps outside it clamp to the picture's
// edges.
class CaptureFromClip : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto file = folder.path() / "quad.mkv";
    ClipSpec spec;
    spec.width = 64;
    spec.height = 32;
    spec.frames = 6;
    spec.paint = PaintQuadrants;
    WriteClip(file, spec);
    ASSERT_TRUE(decoder.LoadFile(file.string())) << decoder.LastError();
    // The layout's box: 40 x 20 at (100, 50) on screen, identity view.
    canvas = View(1, 0, 0, 0, 0, 100, 50);
    canvas.GlobalMaxX = 140;
    canvas.GlobalMaxY = 70;
    // With the identity view the box is 40 × 20, so the decoder scales each picture to 40 × 20 and
    // a lamp's pixel is its offset from (100, 50).
    const TSamplingSize size = SamplingSize(canvas);
    decoder.SetScaleSize(size.w, size.h);
    // One lamp in each quadrant's middle, then lamps off the box on each side.
    lamps = {{110, 55}, {130, 55}, {110, 65}, {130, 65}, {90, 40}, {150, 80}, {99.5f, 79}};
  }
  // Frames are numbered from 100 and laid out from byte offset 7000.
  TCaptureJob Job(std::int64_t count) {
    TCaptureJob job;
    job.pixels = LampPixels(lamps, canvas);
    job.firstNumber = 100;
    job.firstOffset = 7000;
    job.count = count;
    return job;
  }
  TempFolder folder;
  TVideoDecoder decoder;
  z_canvas_class canvas;
  std::vector<TPointF> lamps;
  TFrameGraphManager effect;
};

TEST_F(CaptureFromClip, FramesCarryTheColourUnderEachLamp) {
  DirectHost host(decoder, effect);
  ASSERT_TRUE(decoder.Decode());  // the picture shown for the start position
  EXPECT_EQ(CaptureFrames(Job(3), host), 3);
  ASSERT_EQ(effect.Count(), 3);
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const TFrameGraphclass& f = effect.Frame(k);
    // The loop decodes a new picture before it samples, so the picture decoded in the test before
    // the loop is never captured.
    const int picture = k + 1;  // the first captured picture follows the one shown
    EXPECT_EQ(f.FrameNumber(), 100 + k);
    // Seven lamps at 4 bytes each make each frame 28 bytes, so frame k starts at 7000 + 28k.
    EXPECT_EQ(f.Offset(), 7000 + 28 * k);
    EXPECT_EQ(f.Size(), 28);
    ASSERT_EQ(f.FrameBuffer().size(), 28u);
    for (int q = 0; q < 4; ++q) EXPECT_EQ(LampValue(f, q), QuadrantColour(picture, q)) << "quadrant " << q;
    EXPECT_EQ(LampValue(f, 4), QuadrantColour(picture, 0)) << "above and left: first column and row";
    EXPECT_EQ(LampValue(f, 5), QuadrantColour(picture, 3)) << "below and right: last column and row";
    // (99.5, 79) maps to (−0.5, 29); that truncates to column 0 and clamps to row 19, which is the
    // bottom-left quadrant.
    EXPECT_EQ(LampValue(f, 6), QuadrantColour(picture, 2));
    // Bytes in frame order: blue, green, red, white (the picture's fourth byte).
    const std::uint32_t c = QuadrantColour(picture, 1);
    // Byte 4 is the first byte of lamp 1, which holds the colour's low byte.
    EXPECT_EQ(f.FrameBuffer()[4], c & 0xFF);
    EXPECT_EQ(f.FrameBuffer()[6], (c >> 16) & 0xFF);
    EXPECT_EQ(f.FrameBuffer()[7], 255);
  }
}

TEST_F(CaptureFromClip, StopsAtTheEndOfTheVideoOrWhenRefused) {
  {
    DirectHost host(decoder, effect);
    EXPECT_EQ(CaptureFrames(Job(100), host), 6);
    // No picture was decoded before the loop here, so all six pictures of the clip are captured.
    EXPECT_EQ(host.shown, 6);
  }
  ASSERT_TRUE(decoder.Seek(0, 0));
  TFrameGraphManager other;
  DirectHost host(decoder, other);
  host.refuseAfter = 2;
  // The first hand-over is accepted and the second is refused, which ends the loop with a count of
  // 1.
  EXPECT_EQ(CaptureFrames(Job(100), host), 1);
  EXPECT_EQ(other.Count(), 2) << "the refused frame was still delivered, but not counted";
}

TEST_F(CaptureFromClip, PicturesTooSmallToSampleAreSkipped) {
  // A width of 1 is below the minimum sampling side of 2, so every picture is decoded and shown
  // but none is sampled.
  decoder.SetScaleSize(1, 20);
  DirectHost host(decoder, effect);
  EXPECT_EQ(CaptureFrames(Job(3), host), 0);
  EXPECT_EQ(effect.Count(), 0);
  EXPECT_EQ(host.shown, 6);
}

TEST(VideoCapture, StartOffsetFollowsTheEffectsFrames) {
  TFrameGraphManager effect;
  EXPECT_EQ(CaptureStartOffset(effect), 0);
  effect.AppendFrame(std::make_unique<TFrameGraphclass>(0, 0, 12));
  effect.AppendFrame(std::make_unique<TFrameGraphclass>(1, 12, 8));
  // The next capture starts where the last frame ends: offset 12 plus size 8.
  EXPECT_EQ(CaptureStartOffset(effect), 20);
}

// A GUI thread stand-in: a queue that the test pumps itself.
class Pump {
 public:
  // Queues work under the lock and wakes any thread that is waiting in WaitForWork.
  TGuiHandoff::Poster Poster() {
    return [this](std::function<void()> f) {
      {
        std::lock_guard<std::mutex> hold(FLock);
        FQueue.push_back(std::move(f));
      }
      FChanged.notify_all();
    };
  }
  void WaitForWork() {
    std::unique_lock<std::mutex> hold(FLock);
    FChanged.wait(hold, [&] { return !FQueue.empty(); });
  }
  void RunAll() {
    std::deque<std::function<void()>> work;
    {
      std::lock_guard<std::mutex> hold(FLock);
      // Takes the whole queue and runs it after the lock is released, so work that posts more work
      // cannot deadlock on FLock.
      work.swap(FQueue);
    }
    for (auto& f : work) f();
  }

 private:
  std::mutex FLock;
  std::condition_variable FChanged;
  std::deque<std::function<void()>> FQueue;
};

TEST(GuiHandoff, RunsWorkOnThePumpingThreadAndWaitsForIt) {
  Pump gui;
  TGuiHandoff handoff(gui.Poster());
  const std::thread::id guiThread = std::this_thread::get_id();
  std::thread::id ranOn;
  bool result = false;
  // Call blocks the worker until this thread pumps the queue, and returns true once the work has
  // run.
  std::thread worker([&] { result = handoff.Call([&] { ranOn = std::this_thread::get_id(); }); });
  gui.WaitForWork();
  gui.RunAll();
  worker.join();
  EXPECT_TRUE(result);
  EXPECT_EQ(ranOn, guiThread);
}

TEST(GuiHandoff, CancelReleasesAWaitingWorkerAndDropsItsWork) {
  Pump gui;
  TGuiHandoff handoff(gui.Poster());
  bool ran = false;
  bool result = true;
  std::thread worker([&] { result = handoff.Call([&] { ran = true; }); });
  gui.WaitForWork();
  handoff.Cancel();
  // Cancel wakes the blocked Call, which returns false without its work having run.
  worker.join();  // without pumping: the worker no longer waits for the GUI
  gui.RunAll();   // the posted work arrives late and is dropped
  EXPECT_FALSE(result);
  EXPECT_FALSE(ran);
  EXPECT_TRUE(handoff.Cancelled());
  // After a cancel, a new Call returns false at once, and anything it posts is never run.
  EXPECT_FALSE(handoff.Call([&] { ran = true; }));
  gui.RunAll();
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace qv::test
