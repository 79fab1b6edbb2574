#pragma once
// Scene detection for the demo host's scene dialog: the frames at which a new
// scene starts, by libavfilter's scene score. Slow (it decodes the whole
// clip), so the dialog runs it as a background job.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "host_sdk/media/frame_time.h"

namespace library_host {

struct SceneCuts {
  std::vector<std::int64_t> starts;  // the clip's frame numbers where a scene starts, after frame 0
  std::int64_t frames = 0;           // frames decoded
  host_sdk::FrameRate rate;          // the clip's own rate, which starts and frames count in
  std::string error;                 // empty when the clip was read
};

// The cut's frame at another rate (the project's): the same moment of the clip.
std::int64_t CutAtRate(const SceneCuts& cuts, std::int64_t start, const host_sdk::FrameRate& rate);

// threshold: the scene score (0 to 1) above which a frame starts a scene.
// progress(done, total) is called now and then with decoded frames and the
// clip's frame count (0 when unknown); cancel stops at the next frame.
SceneCuts DetectSceneCuts(const std::filesystem::path& video, double threshold, const std::atomic<bool>& cancel,
                          const std::function<void(std::int64_t, std::int64_t)>& progress = {});

}  // namespace library_host
