#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "animation_output/video_decoder.h"
#include "layout_core/frame_store.h"
#include "layout_core/graph.h"
#include "layout_core/layout_records.h"

namespace qv {

// A pixel of the layout's box on screen, from its top-left corner.
struct TPixelPos {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const TPixelPos&) const = default;
};

// The pixel of the layout point (X, Y) inside the layout's screen box: the
// view transform of `c`, less the box's top-left corner, truncated.
TPixelPos LampPixel(float X, float Y, const z_canvas_class& c);

// The size decoded pictures are scaled to: the layout's box on screen, rounded.
struct TSamplingSize {
  std::int32_t w = 0;
  std::int32_t h = 0;
  bool Valid() const;
};
inline constexpr std::int32_t kMinSamplingSide = 2;
inline constexpr std::int32_t kMaxSamplingSide = 16384;
TSamplingSize SamplingSize(const z_canvas_class& c);

// The pixel at (floor(AX), floor(AY)), coordinates clamped into the bitmap.
// The bitmap must not be empty.
std::uint32_t GetPixelNearest(const TBgraBitmap& bitmap, float AX, float AY);

// "hh:mm:ss.mmm" (hours not limited to two digits), "N/A" for kNoTime.
std::string DurationToStr(std::int64_t t);

// The largest rectangle of the bitmap's aspect ratio inside a target of
// tw x th, centred; relative to the target's top-left corner. Empty for an
// empty bitmap or target.
struct TFitRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool Empty() const { return width <= 0 || height <= 0; }
  bool operator==(const TFitRect&) const = default;
};
TFitRect FitRect(std::int32_t bw, std::int32_t bh, std::int32_t tw, std::int32_t th);

// The number of pictures of a video: its duration (the stream's own when it
// states one, else the file's) times the frame rate, rounded; 0 when either
// is unknown.
std::int32_t VideoFrameCount(std::int64_t fileDuration, const TVideoStreamInfo& stream);

// Every lamp's layout position, chains in list order and lamps in chain order.
std::vector<TPointF> SnapshotLampPositions(const TGraphList& graphs);
std::vector<TPixelPos> LampPixels(const std::vector<TPointF>& lamps, const z_canvas_class& c);

// One frame's bytes: for each lamp its nearest pixel's four bytes (blue,
// green, red, fourth byte as white). `out` holds 4 bytes a lamp.
void SampleLamps(const TBgraBitmap& bitmap, const std::vector<TPixelPos>& pixels, std::uint8_t* out);

// What the capture needs from its surroundings. NextPicture runs where the
// capture runs; ShowPicture and HandOver reach the GUI and return only when
// it is done (null or false once the capture has been cancelled).
class TCaptureHost {
 public:
  virtual ~TCaptureHost() = default;
  virtual bool NextPicture() = 0;
  // Shows the decoder's current picture and gives the bitmap to sample,
  // which stays unchanged until the next NextPicture.
  virtual const TBgraBitmap* ShowPicture() = 0;
  // Appends a finished frame to the effect.
  virtual bool HandOver(std::unique_ptr<TFrameGraphclass> frame) = 0;
};

struct TCaptureJob {
  // Each lamp's pixel, from a snapshot taken when the capture started.
  std::vector<TPixelPos> pixels;
  std::int32_t firstNumber = 0;
  std::int64_t firstOffset = 0;
  // How many frames to capture at most.
  std::int64_t count = 0;
};

// Captures up to job.count pictures, one frame each; pictures smaller than
// 2 x 2 are skipped. Returns the number of frames handed over.
std::int64_t CaptureFrames(const TCaptureJob& job, TCaptureHost& host);

// Where a capture's first frame starts: after the effect's earlier frames.
std::int64_t CaptureStartOffset(const TFrameGraphManager& effect);

}  // namespace qv
