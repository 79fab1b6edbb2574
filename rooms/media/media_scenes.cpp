/*
 * Builds scene ranges from the marks the host's scene store keeps beside a media file. The marks
 * are read, optionally limited to a stretch of the file, then sorted and paired so that each mark
 * runs to the next one. The last range ends at a given end, and scene names and containment checks
 * are helpers for callers.
 */
#include "rooms/media/media_scenes.h"

#include <algorithm>

#include "host_sdk/core/file_ops.h"
#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/media/media_name.h"
#include "host_sdk/media/scene_manager.h"

// For example, marks {300, 100, 200} with end 500 give [100,200], [200,300] and [300,500]. A
// repeated mark yields an empty range.
std::vector<MediaSceneRange> SceneRangesFromMarks(std::vector<std::int64_t> marks, std::int64_t end) {
  std::vector<MediaSceneRange> ranges;
  if (marks.size() < 2) return ranges;
  std::sort(marks.begin(), marks.end());
  for (std::size_t i = 1; i < marks.size(); ++i) ranges.push_back({marks[i - 1], marks[i]});
  ranges.push_back({marks.back(), end});
  return ranges;
}

std::vector<MediaSceneRange> CustomSceneRanges(const CString& mediaName, std::int64_t end) {
  // The name is decrypted and shortcuts are expanded, so marks are read for the target file. A
  // failed read gives no ranges.
  const CString path = ExpandShortcut(DecryptMediaName(mediaName));
  SceneManager store(path);
  std::vector<SceneManager::Mark> marks;
  if (!store.GetAllCustomScene(marks)) return {};
  std::vector<std::int64_t> positions;
  positions.reserve(marks.size());
  for (const auto& mark : marks) positions.push_back(mark.first);
  return SceneRangesFromMarks(std::move(positions), end);
}

std::vector<MediaSceneRange> CustomSceneRanges(const CString& mediaName, std::int64_t start, std::int64_t end) {
  const CString path = ExpandShortcut(DecryptMediaName(mediaName));
  SceneManager store(path);
  std::vector<SceneManager::Mark> marks;
  if (!store.GetAllCustomScene(marks)) return {};
  std::vector<std::int64_t> positions;
  positions.reserve(marks.size());
  for (const auto& mark : marks)
    if (mark.first >= start && mark.first < end) positions.push_back(mark.first);
  return SceneRangesFromMarks(std::move(positions), end);
}

CString CustomSceneName(int number) {
  CString name;
  // The number fills the string's first field, and an empty string fills the second.
  name.Format(LoadResString(IDS_SCENE_NAME).GetString(), number, L"");
  return name;
}

// Both bounds are inclusive; whether in lies before out is not checked.
bool SceneFitsVideo(std::int64_t in, std::int64_t out, std::int64_t videoIn, std::int64_t videoOut) {
  return in >= videoIn && out <= videoOut;
}
