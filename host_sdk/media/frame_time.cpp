/*
 * Holds the process-wide frame rate (a packed rational) and the drop-frame flag in atomics,
 * defaulting to 30000/1001 with drop frame on. It converts 100 ns times and frame counts with
 * exact rational arithmetic in 128 bits, rounding halves away from zero and saturating to 64 bits.
 * It also formats frame counts as timecode. The functions without a rate argument read the shared
 * rate at call time, so a concurrent SetCurrentFrameRate affects only later calls.
 */
#include "host_sdk/media/frame_time.h"

#include "host_sdk/media/program_stream_scan.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <numeric>

namespace host_sdk {
namespace {

// Times are counted in 100 ns units.
constexpr std::int64_t kCnsPerSecond = 10'000'000;

using Wide = __int128;

// Nearest integer of n / d (d > 0), halves away from zero, held in 64 bits.
std::int64_t RoundDiv(Wide n, Wide d) {
  // For example, 7 / 2 gives 4 and -7 / 2 gives -4; results outside 64 bits are clamped rather
  // than wrapped.
  const Wide q = n >= 0 ? (n + d / 2) / d : -((-n + d / 2) / d);
  if (q > std::numeric_limits<std::int64_t>::max()) return std::numeric_limits<std::int64_t>::max();
  if (q < std::numeric_limits<std::int64_t>::min()) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(q);
}

// Packed so that any thread reads the rate whole: numerator high, denominator low.
std::uint64_t Pack(const FrameRate& r) {
  // The den is masked to its low 32 bits, and SetCurrentFrameRate's upper bounds keep both parts
  // within their halves.
  return (static_cast<std::uint64_t>(r.num) << 32) | static_cast<std::uint32_t>(r.den);
}
FrameRate Unpack(std::uint64_t v) {
  return FrameRate{static_cast<std::int64_t>(v >> 32), static_cast<std::int64_t>(v & 0xFFFFFFFFu)};
}

// The default rate is 30000/1001.
std::atomic<std::uint64_t> g_rate{Pack(FrameRate{30000, 1001})};
std::atomic<bool> g_dropFrame{true};

}  // namespace

FrameRate FrameRate::FromDouble(double fps) {
  // Rates that are not finite, not positive or above 1000 give the default FrameRate.
  if (!std::isfinite(fps) || fps <= 0.0 || fps > 1000.0) return FrameRate{};
  for (std::int64_t whole : {24, 30, 48, 60, 120}) {
    const double ntsc = static_cast<double>(whole) * 1000.0 / 1001.0;
    // Anything within 0.005 of a 1000/1001 rate snaps to it, so 29.97 gives 30000/1001.
    if (std::fabs(fps - ntsc) < 0.005) return FrameRate{whole * 1000, 1001};
  }
  const double rounded = std::round(fps);
  // Near-integers become n/1, so 25.0 gives 25/1.
  if (std::fabs(fps - rounded) < 0.0005) return FrameRate{static_cast<std::int64_t>(rounded), 1};
  const auto thousandths = static_cast<std::int64_t>(std::llround(fps * 1000.0));
  const std::int64_t g = std::gcd(thousandths, std::int64_t{1000});
  // Other rates are kept to thousandths and reduced: 12.5 gives 12500/1000, reduced by 500 to
  // 25/2.
  return FrameRate{thousandths / g, 1000 / g};
}

std::int64_t FrameRate::Nominal() const {
  if (!IsValid()) return 0;
  // The rate rounded to whole frames, never below 1, so it is safe as a divisor: 30000/1001 gives
  // 30.
  return std::max<std::int64_t>(1, RoundDiv(num, den));
}

// Only these two exact rationals allow drop-frame labels.
bool FrameRate::AllowsDropFrame() const { return den == 1001 && (num == 30000 || num == 60000); }

FrameRate CurrentFrameRate() { return Unpack(g_rate.load()); }

BOOL SetCurrentFrameRate(const FrameRate& rate) {
  // Rates that do not fit the packed halves are refused and leave the current rate unchanged.
  if (!rate.IsValid() || rate.num > 0x7FFFFFFF || rate.den > 0x7FFFFFFF) return FALSE;
  g_rate.store(Pack(rate));
  return TRUE;
}

}  // namespace host_sdk

using host_sdk::FrameRate;

double GetCurrentFrameRate() { return host_sdk::CurrentFrameRate().ToDouble(); }

// Goes through FromDouble, so a bad value becomes the default FrameRate and is then refused if
// that is not valid.
BOOL SetCurrentFrameRate(double fps) { return host_sdk::SetCurrentFrameRate(FrameRate::FromDouble(fps)); }

BOOL IsDropFrameMode() {
  // Drop frame applies only when the flag is on and the current rate allows it.
  return host_sdk::g_dropFrame.load() && host_sdk::CurrentFrameRate().AllowsDropFrame() ? TRUE : FALSE;
}

void SetDropFrameMode(BOOL dropFrame) { host_sdk::g_dropFrame.store(dropFrame != FALSE); }

std::int64_t GetOneSecondFrameCount() { return host_sdk::CurrentFrameRate().Nominal(); }

std::int64_t CNSTimeToFrameNumEX(std::int64_t cnsTime) {
  return CNSTimeToFrameNumEX(cnsTime, host_sdk::CurrentFrameRate());
}

std::int64_t CNSTimeToFrameNumEX(std::int64_t cnsTime, const FrameRate& rate) {
  if (!rate.IsValid()) return 0;
  // frames = cns * num / (den * 10^7). For example, one second at 30000/1001 gives 29.97, which
  // rounds to 30.
  return host_sdk::RoundDiv(static_cast<host_sdk::Wide>(cnsTime) * rate.num,
                            static_cast<host_sdk::Wide>(rate.den) * host_sdk::kCnsPerSecond);
}

std::int64_t FrameNumToFrameNum(std::int64_t frames, double fromFps, double toFps) {
  return FrameNumToFrameNum(frames, FrameRate::FromDouble(fromFps), FrameRate::FromDouble(toFps));
}

std::int64_t FrameNumToFrameNum(std::int64_t frames, const FrameRate& from, const FrameRate& to) {
  // Invalid rates leave the count unchanged rather than failing.
  if (!from.IsValid() || !to.IsValid()) return frames;
  if (from == to) return frames;
  // frames * (to / from): 30 frames at 30 fps give 25 at 25 fps.
  return host_sdk::RoundDiv(static_cast<host_sdk::Wide>(frames) * to.num * from.den,
                            static_cast<host_sdk::Wide>(to.den) * from.num);
}

CString FrameNumToHMSFTimeEX(std::int64_t frames) {
  return FrameNumToHMSFTimeEX(frames, host_sdk::CurrentFrameRate(), IsDropFrameMode());
}

CString FrameNumToHMSFTimeEX(std::int64_t frames, const FrameRate& rate, BOOL dropFrame) {
  // Falls back to 30 labels per second when the rate is not valid.
  const std::int64_t fps = rate.IsValid() ? rate.Nominal() : 30;
  const bool drop = dropFrame && rate.AllowsDropFrame();
  const bool negative = frames < 0;
  // The magnitude of the most negative count does not fit; one frame less is shown.
  std::int64_t f = frames == std::numeric_limits<std::int64_t>::min()
                       ? std::numeric_limits<std::int64_t>::max()
                   : negative ? -frames
                              : frames;
  if (drop) {
    // Labels skipped so far: dropped per minute, except every tenth minute.
    const std::int64_t dropped = fps / 15;
    const std::int64_t perMinute = fps * 60 - dropped;
    const std::int64_t perTenMinutes = fps * 600 - 9 * dropped;
    const std::int64_t tens = f / perTenMinutes;
    const std::int64_t rest = f % perTenMinutes;
    std::int64_t skipped = 9 * dropped * tens;
    // For example, f = 1800: the rest is 1800, so 2 labels are skipped and f becomes 1802, shown
    // as 00:01:00;02.
    if (rest >= dropped) skipped += dropped * ((rest - dropped) / perMinute);
    // Adding the skipped labels saturates instead of overflowing.
    f = f > std::numeric_limits<std::int64_t>::max() - skipped ? std::numeric_limits<std::int64_t>::max()
                                                               : f + skipped;
  }
  const std::int64_t seconds = f / fps;
  CString text;
  // Hours are not wrapped at 24, and drop-frame labels use ';' before the frames.
  text.Format(L"%s%02lld:%02lld:%02lld%c%02lld", negative ? L"-" : L"",
              static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
              static_cast<long long>(seconds % 60), drop ? L';' : L':', static_cast<long long>(f % fps));
  return text;
}

BOOL NormalizeVRInOutTime(const VRO_CACHE_INFO& info, std::int64_t* in, std::int64_t* out, std::int64_t* offset) {
  std::int64_t first = 0, last = 0, start = 0;
  // A structure whose size field does not match is treated as invalid: all outputs are zero and
  // FALSE is returned.
  const BOOL valid = info.cbSize == sizeof(VRO_CACHE_INFO) ? TRUE : FALSE;
  if (valid) {
    // The segment's own clock in 100 ns (90 kHz ticks are 1000/9 of them).
    const std::int64_t firstCns = info.llFirstPts * 1000 / 9;
    first = CNSTimeToFrameNumEX(firstCns);
    // The out point is the in point plus the duration, in frames of the current rate.
    last = first + CNSTimeToFrameNumEX(info.llEndTime - info.llStartTime);
    // The offset is the start time in frames of the current rate, separate from the in point.
    start = CNSTimeToFrameNumEX(info.llStartTime);
  }
  if (in) *in = first;
  if (out) *out = last;
  if (offset) *offset = start;
  return valid;
}
