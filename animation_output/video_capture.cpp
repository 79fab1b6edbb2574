/*
 * Maps lamp layout positions to pixels of decoded video pictures and samples those pixels into
 * frames. SnapshotLampPositions copies the positions, and LampPixels turns them into box pixels
 * through the canvas view transform. CaptureFrames asks the host for pictures one at a time. It
 * samples each lamp's pixel into a new frame and hands the frame over, advancing number and offset
 * from the job's starting values. Helpers size the sampling picture, fit pictures into a target,
 * count a video's frames and format durations.
 */
#include "animation_output/video_capture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "layout_core/delphi_round.h"

namespace qv {

namespace {

// Truncation towards zero into the int32 range; NaN gives 0.
std::int32_t TruncInt(double v) {
  // Converting an out-of-range double to int is undefined behaviour, hence the NaN check and the
  // clamp.
  if (std::isnan(v)) return 0;
  constexpr double lo = std::numeric_limits<std::int32_t>::min();
  constexpr double hi = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::clamp(std::trunc(v), lo, hi));
}

std::int32_t RoundSide(double v) {
  // A non-finite or non-positive extent gives 0, which then fails Valid.
  if (!std::isfinite(v) || v <= 0) return 0;
  if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(DelphiRound(v));
}

// `size` must be positive. For example -3 gives 0, and `size` gives size - 1.
std::int32_t Clamp(std::int32_t v, std::int32_t size) { return v < 0 ? 0 : (v >= size ? size - 1 : v); }

}  // namespace

TPixelPos LampPixel(float X, float Y, const z_canvas_class& c) {
  // Scales about the centre, applies the offset, then subtracts GlobalMinX so the box's left edge
  // is 0. For example X 110, centre 100, scale 2, offset 0, min 50 gives 70.
  const double x = (static_cast<double>(X) - c.GlobalScaleCenterX) * c.GlobalScale + c.GlobalScaleCenterX +
                   c.GlobalOffsetX - c.GlobalMinX;
  const double y = (static_cast<double>(Y) - c.GlobalScaleCenterY) * c.GlobalScale + c.GlobalScaleCenterY +
                   c.GlobalOffsetY - c.GlobalMinY;
  return {TruncInt(x), TruncInt(y)};
}

bool TSamplingSize::Valid() const {
  // Both sides must lie in 2..16384, inclusive.
  return w >= kMinSamplingSide && w <= kMaxSamplingSide && h >= kMinSamplingSide && h <= kMaxSamplingSide;
}

TSamplingSize SamplingSize(const z_canvas_class& c) {
  return {RoundSide(static_cast<double>(c.GlobalMaxX) - c.GlobalMinX),
          RoundSide(static_cast<double>(c.GlobalMaxY) - c.GlobalMinY)};
}

std::uint32_t GetPixelNearest(const TBgraBitmap& bitmap, float AX, float AY) {
  auto index = [](float a, std::int32_t size) {
    // The negated comparison also catches NaN.
    if (!(a >= 0)) return 0;  // below 0, and NaN
    // Large values are capped before the cast, since casting a float beyond the int range is
    // undefined.
    if (a >= static_cast<float>(size)) return size - 1;
    return std::min(static_cast<std::int32_t>(std::floor(a)), size - 1);
  };
  return bitmap.At(index(AX, bitmap.Width), index(AY, bitmap.Height));
}

std::string DurationToStr(std::int64_t t) {
  if (t == kNoTime) return "N/A";
  const bool negative = t < 0;
  // Negating in unsigned arithmetic also handles the most negative int64 without overflow.
  const std::uint64_t us = negative ? 0 - static_cast<std::uint64_t>(t) : static_cast<std::uint64_t>(t);
  const std::uint64_t ms = us / 1000;
  char buf[48];
  // Each field is zero-padded to at least two or three digits. For example 3723004000 µs gives
  // "01:02:03.004".
  std::snprintf(buf, sizeof buf, "%s%.2llu:%.2llu:%.2llu.%.3llu", negative ? "-" : "",
                static_cast<unsigned long long>(ms / 3600000), static_cast<unsigned long long>(ms / 60000 % 60),
                static_cast<unsigned long long>(ms / 1000 % 60), static_cast<unsigned long long>(ms % 1000));
  return buf;
}

TFitRect FitRect(std::int32_t bw, std::int32_t bh, std::int32_t tw, std::int32_t th) {
  if (bw <= 0 || bh <= 0 || tw <= 0 || th <= 0) return {};
  std::int32_t w = tw;
  std::int32_t h = th;
  // Compare tw/bw with th/bh without dividing.
  if (static_cast<std::int64_t>(tw) * bh <= static_cast<std::int64_t>(th) * bw) {
    h = static_cast<std::int32_t>(DelphiRound(static_cast<double>(bh) * tw / bw));
  } else {
    w = static_cast<std::int32_t>(DelphiRound(static_cast<double>(bw) * th / bh));
  }
  return {static_cast<std::int32_t>(DelphiRound((tw - w) / 2.0)), static_cast<std::int32_t>(DelphiRound((th - h) / 2.0)),
          w, h};
}

std::int32_t VideoFrameCount(std::int64_t fileDuration, const TVideoStreamInfo& stream) {
  if (stream.FrameRateDen <= 0 || stream.FrameRateNum <= 0) return 0;
  std::int64_t duration = stream.Duration;
  // A positive stream duration wins over the file's.
  if (duration <= 0) {
    if (fileDuration == kNoTime || fileDuration <= 0) return 0;
    duration = fileDuration;
  }
  // Durations are in microseconds. For example 10 s at 30000/1001 gives 299.7, which rounds to
  // 300.
  const double frames = static_cast<double>(duration) / 1000000.0 * stream.FrameRateNum / stream.FrameRateDen;
  // Counts at or beyond the int32 range are capped.
  if (!(frames < std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(DelphiRound(frames));
}

std::vector<TPointF> SnapshotLampPositions(const TGraphList& graphs) {
  std::vector<TPointF> lamps;
  std::size_t n = 0;
  // Null chains contribute no lamps.
  for (const auto& g : graphs) n += g ? g->Nodes().size() : 0;
  lamps.reserve(n);
  for (const auto& g : graphs) {
    if (!g) continue;
    for (const TGraphNode* node : g->Nodes()) lamps.push_back({node->X, node->Y});
  }
  return lamps;
}

std::vector<TPixelPos> LampPixels(const std::vector<TPointF>& lamps, const z_canvas_class& c) {
  std::vector<TPixelPos> pixels;
  pixels.reserve(lamps.size());
  for (const TPointF& p : lamps) pixels.push_back(LampPixel(p.X, p.Y, c));
  return pixels;
}

void SampleLamps(const TBgraBitmap& bitmap, const std::vector<TPixelPos>& pixels, std::uint8_t* out) {
  const std::uint32_t* data = bitmap.Pixels.data();
  const std::size_t width = static_cast<std::size_t>(bitmap.Width);
  for (const TPixelPos& p : pixels) {
    // Each coordinate is clamped, so a lamp off the picture takes the nearest edge pixel. Rows are
    // `width` pixels apart.
    const std::uint32_t v = data[static_cast<std::size_t>(Clamp(p.y, bitmap.Height)) * width +
                                 static_cast<std::size_t>(Clamp(p.x, bitmap.Width))];
    // The 32-bit pixel is copied byte for byte in memory order.
    std::memcpy(out, &v, 4);
    out += 4;
  }
}

std::int64_t CaptureFrames(const TCaptureJob& job, TCaptureHost& host) {
  // Four bytes per lamp.
  const std::int64_t size = static_cast<std::int64_t>(job.pixels.size()) * 4;
  std::int32_t number = job.firstNumber;
  std::int64_t offset = job.firstOffset;
  std::int64_t captured = 0;
  // Stops after job.count frames or when no further picture comes.
  while (captured < job.count && host.NextPicture()) {
    const TBgraBitmap* bitmap = host.ShowPicture();
    // A null bitmap means the capture was cancelled.
    if (!bitmap) break;
    // A skipped picture moves neither the number nor the offset.
    if (bitmap->Width < 2 || bitmap->Height < 2) continue;
    auto frame = std::make_unique<TFrameGraphclass>(number, offset, size);
    SampleLamps(*bitmap, job.pixels, frame->FrameBuffer().data());
    // False means cancelled; the frame has already been given away.
    if (!host.HandOver(std::move(frame))) break;
    // Each frame starts where the previous one ended.
    offset += size;
    ++number;
    ++captured;
  }
  return captured;
}

// Sums the sizes of the non-null frames already in the effect.
std::int64_t CaptureStartOffset(const TFrameGraphManager& effect) {
  std::int64_t offset = 0;
  for (const auto& f : effect.FrameList()) {
    if (f) offset += f->Size();
  }
  return offset;
}

}  // namespace qv
