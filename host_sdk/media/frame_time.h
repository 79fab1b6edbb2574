#pragma once
// Frame arithmetic of the host: the project's frame rate, times in the host's
// time unit (100 ns, "CNS") turned into frame counts, frame counts moved from
// one rate to another, and time codes.
//
// Rates are kept as exact ratios, so 29.97 is 30000/1001 and a count of frames
// converted forth and back stays put. Conversions round to the nearest frame:
// a duration stored a fraction of a unit short of a whole frame still counts
// that frame.
//
// Time codes read "HH:MM:SS:FF", counting the rounded rate (30 for 29.97). In
// drop-frame mode (29.97 and 59.94 only) the separator before the frames is
// ';' and the labels skip frames 0 and 1 (0 to 3 at 59.94) of every minute
// that is not a multiple of ten, so the clock keeps up with real time.

#include <cstdint>

#include "host_sdk/core/types.h"

struct VRO_CACHE_INFO;

namespace host_sdk {

struct FrameRate {
  std::int64_t num = 0;  // frames ...
  std::int64_t den = 1;  // ... per den seconds

  // 23.976, 29.97, 59.94 (and 47.952, 119.88) become their exact n/1001
  // ratios, near-whole numbers whole ones; anything else keeps three decimals.
  // Not a rate (zero, negative, NaN, above 1000): an invalid one.
  static FrameRate FromDouble(double fps);
  bool IsValid() const { return num > 0 && den > 0; }
  double ToDouble() const { return IsValid() ? static_cast<double>(num) / static_cast<double>(den) : 0.0; }
  // Frames a time-code second counts: the rate rounded (30 for 29.97).
  std::int64_t Nominal() const;
  // 29.97 and 59.94 can count in drop-frame time code.
  bool AllowsDropFrame() const;
  friend bool operator==(const FrameRate&, const FrameRate&) = default;
};

// The project's rate; the host sets it when the project's format changes.
// Read from any thread.
FrameRate CurrentFrameRate();
// FALSE (and nothing changes) for a value that is not a rate.
BOOL SetCurrentFrameRate(const FrameRate& rate);

}  // namespace host_sdk

// The project's frame rate (29.97 until the host says otherwise).
double GetCurrentFrameRate();
BOOL SetCurrentFrameRate(double fps);
// Whether time codes count in drop-frame form: the host's choice (on by
// default) and a rate that allows it.
BOOL IsDropFrameMode();
void SetDropFrameMode(BOOL dropFrame);

// Frames in one second of time code at the project's rate (30 for 29.97).
std::int64_t GetOneSecondFrameCount();

// A time in 100-ns units as a frame count at the project's rate (or at rate).
std::int64_t CNSTimeToFrameNumEX(std::int64_t cnsTime);
std::int64_t CNSTimeToFrameNumEX(std::int64_t cnsTime, const host_sdk::FrameRate& rate);

// A frame count at fromFps as the count at toFps covering the same time; the
// count unchanged when either is not a rate.
std::int64_t FrameNumToFrameNum(std::int64_t frames, double fromFps, double toFps);
std::int64_t FrameNumToFrameNum(std::int64_t frames, const host_sdk::FrameRate& from,
                                const host_sdk::FrameRate& to);

// The time code of a frame count at the project's rate and drop-frame mode,
// or at the rate and mode given (drop frame only where the rate allows it).
// A negative count is shown with a leading '-'.
CString FrameNumToHMSFTimeEX(std::int64_t frames);
CString FrameNumToHMSFTimeEX(std::int64_t frames, const host_sdk::FrameRate& rate, BOOL dropFrame);

// A DVD-VR segment's times as frames at the project's rate: in and out its
// first picture and its end on the segment's own clock, offset where it
// starts on the file's timeline (the frame positions the engine exports).
// out - in is the segment's length; FALSE (all 0) for information that is
// not a segment's.
BOOL NormalizeVRInOutTime(const VRO_CACHE_INFO& info, std::int64_t* in, std::int64_t* out, std::int64_t* offset);
