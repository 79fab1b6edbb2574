#pragma once
// The recordings of a DVD-VR file (".VRO"): an MPEG program stream in which a
// disc's recordings follow one another, each with its own clock. A segment
// is one recording: it ends where the packs' system clock restarts or jumps.
//
// The scan reads pack and packet headers only (and, once per segment, the
// video's sequence header for its size and rate); nothing is decoded. The
// disc's own index ("VR_MANGR.IFO") is not read: the stream alone tells the
// segments.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

// What the engine tells of one segment (GetVROCacheInfo). Times on the
// file's timeline count from the first segment's first frame with the
// segments laid end to end; presentation times are the segment's own clock.
// Layout fixed at 128 bytes; width, height and frame rate numerator sit at
// byte offsets 84, 88 and 92, where the media room reads them.
struct VRO_CACHE_INFO {
  std::uint32_t cbSize;         // 0: sizeof(VRO_CACHE_INFO)
  std::int32_t nSegment;        // 4: index in the file
  std::int64_t llStartByte;     // 8: first byte (a pack header)
  std::int64_t llEndByte;       // 16: one past the last byte
  std::int64_t llStartTime;     // 24: 100 ns on the file's timeline
  std::int64_t llEndTime;       // 32
  std::int64_t llFirstPts;      // 40: earliest picture, 90 kHz clock of the segment
  std::int64_t llLastPts;       // 48: latest picture (unwrapped, so never below the first)
  std::int64_t llPictureCount;  // 56: pictures (their start codes)
  std::int32_t nAspectX;        // 64: display aspect, reduced (4:3, 16:9)
  std::int32_t nAspectY;        // 68
  std::int32_t nStereoMode;     // 72: MO_STEREO_2D: recordings carry no stereo layout
  std::int32_t nVideoSubtype;   // 76: VIDEO_SUBTYPE_MPEG1 or _MPEG2
  std::int32_t nHasAudio;       // 80: 1 when the segment carries sound packets
  std::int32_t nWidth;          // 84
  std::int32_t nHeight;         // 88
  std::int32_t nFrameRateNum;   // 92
  std::int32_t nFrameRateDen;   // 96
  std::int32_t nReserved[7];    // 100
};
static_assert(sizeof(VRO_CACHE_INFO) == 128, "VRO_CACHE_INFO is 128 bytes");
static_assert(offsetof(VRO_CACHE_INFO, nWidth) == 84 && offsetof(VRO_CACHE_INFO, nHeight) == 88 &&
                  offsetof(VRO_CACHE_INFO, nFrameRateNum) == 92,
              "the media room reads these words by offset");

namespace host_sdk {

// Gaps in the system clock longer than this start a new segment; a stream
// keeps its packs far closer (at most 0.7 s apart).
inline constexpr std::int64_t kSegmentClockJump90k = 90'000;

// The segments of the program stream at path, in file order; empty when the
// file cannot be read or holds no video packet with a time stamp.
std::vector<VRO_CACHE_INFO> ScanProgramStreamSegments(const std::filesystem::path& path);

}  // namespace host_sdk
