#pragma once
// One item of the maker's community service. The community client fills it;
// community entities and the template rooms each keep their own copy.

#include <cstdint>

#include "host_sdk/core/types.h"

inline constexpr int kPlaventaPreviewSlots = 24;

struct PlaventaInfoClip {
  CString Id;
  CString PipUrl;
  CString FileUrl;
  CString ThumbnailUrl;
  CString ThumbnailFile;
  CString Title;
  CString PipType;
  CString TemplateKey;
  CString PreviewUrl[kPlaventaPreviewSlots];
  CString PreviewFile[kPlaventaPreviewSlots];  // entry i is the download of PreviewUrl[i]
  std::int64_t FileSize = 0;
  std::int32_t PreviewCount = 0;
  std::int32_t DownloadCount = 0;
  float RatingScore = 0.0f;  // 0 to 5
};
