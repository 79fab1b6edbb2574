// DVD-VR recordings: the input is the file. Whatever it holds, the segments
// found cover the file in order without overlap, their times lie end to end
// on the file's timeline, and each one's information is whole.
#include <algorithm>

#include "fuzz/fuzz_target.h"
#include "host_sdk/media/program_stream_scan.h"

QV_FUZZ_TARGET(program_stream_scan) {
  const auto file = qv::fuzz::ScratchFile("VR_MOVIE.VRO");
  qv::fuzz::WriteBytes(file, input);
  const std::vector<VRO_CACHE_INFO> segments = host_sdk::ScanProgramStreamSegments(file);
  std::int64_t byte = 0;
  std::int64_t time = 0;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const VRO_CACHE_INFO& s = segments[i];
    QV_FUZZ_CHECK(s.cbSize == sizeof(VRO_CACHE_INFO) && s.nSegment == static_cast<int>(i), "a segment is not whole");
    QV_FUZZ_CHECK(s.llStartByte >= byte && s.llEndByte > s.llStartByte, "segments overlap or are empty");
    QV_FUZZ_CHECK(s.llEndByte <= static_cast<std::int64_t>(input.size()), "a segment ends past the file");
    QV_FUZZ_CHECK(s.llStartTime == time && s.llEndTime > s.llStartTime, "the timeline has a gap");
    QV_FUZZ_CHECK(s.llLastPts >= s.llFirstPts, "a segment ends before it starts");
    QV_FUZZ_CHECK(s.nFrameRateNum > 0 && s.nFrameRateDen > 0, "a segment has no rate");
    byte = s.llEndByte;
    time = s.llEndTime;
  }
}
