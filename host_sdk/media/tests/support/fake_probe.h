#pragma once
// A media engine stand-in for the policy tests: answers from a table by path
// and records which program was asked for.

#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "host_sdk/media/media_probe.h"

namespace host_sdk_media_test {

class FakeProbe : public IMediaProbe {
 public:
  void Set(const CString& path, VIDEO_PROBE_INFO info) { files_[path] = info; }

  BOOL ProbeVideo(const CString& path, int programIndex, VIDEO_PROBE_INFO* info) override {
    std::lock_guard lock(mutex_);
    asked_.emplace_back(path, programIndex);
    const auto it = files_.find(path);
    if (it == files_.end()) return FALSE;
    *info = it->second;
    return TRUE;
  }

  std::vector<std::pair<CString, int>> Asked() {
    std::lock_guard lock(mutex_);
    return asked_;
  }

 private:
  std::map<CString, VIDEO_PROBE_INFO> files_;
  std::mutex mutex_;
  std::vector<std::pair<CString, int>> asked_;
};

inline VIDEO_PROBE_INFO Video(int width, int height, int aspectX = 0, int aspectY = 0, int format = 1) {
  VIDEO_PROBE_INFO info;
  info.format = format;
  info.hasVideo = TRUE;
  info.width = width;
  info.height = height;
  info.aspectX = aspectX;
  info.aspectY = aspectY;
  return info;
}

}  // namespace host_sdk_media_test
