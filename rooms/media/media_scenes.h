#pragma once
// Scenes of a video made from the custom scene marks the host keeps for its
// file: each mark starts a scene that ends at the next mark, the last at the
// end of the video; nothing covers the stretch before the first mark.

#include <cstdint>
#include <utility>
#include <vector>

#include "host_sdk/core/types.h"

struct MediaSceneRange {
  std::int64_t start = 0;
  std::int64_t end = 0;
  friend bool operator==(const MediaSceneRange&, const MediaSceneRange&) = default;
};

// The marks' positions in any order; one mark or none gives no range.
std::vector<MediaSceneRange> SceneRangesFromMarks(std::vector<std::int64_t> marks, std::int64_t end);
// The ranges of the file's stored marks (the scene store beside the file).
std::vector<MediaSceneRange> CustomSceneRanges(const CString& mediaName, std::int64_t end);
// The same for the marks of one stretch of the file, [start, end): a
// recording's segment.
std::vector<MediaSceneRange> CustomSceneRanges(const CString& mediaName, std::int64_t start, std::int64_t end);
// The name of the n-th scene made from marks (n from 1).
CString CustomSceneName(int number);
// A scene must lie within its video's in and out points.
bool SceneFitsVideo(std::int64_t in, std::int64_t out, std::int64_t videoIn, std::int64_t videoOut);
