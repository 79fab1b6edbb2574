// The scene marks kept beside a video. Input: one byte choosing the
// project's frame rate, then the side file. A store that reads has one mark a
// frame; writing it and reading it back at the same rate gives the same
// marks; a store that does not read is left as it was.
#include <filesystem>
#include <string>
#include <unordered_set>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "host_sdk/core/files.h"
#include "host_sdk/media/frame_time.h"
#include "host_sdk/media/scene_manager.h"

QV_FUZZ_TARGET(scene_store) {
  if (input.empty()) return;
  static const host_sdk::FrameRate rates[] = {{30000, 1001}, {25, 1}, {60, 1}, {24000, 1001}, {50, 1}, {1, 1}};
  host_sdk::SetCurrentFrameRate(rates[static_cast<unsigned char>(input[0]) % std::size(rates)]);
  const std::filesystem::path video = qv::fuzz::ScratchFile("clip.mts");
  const std::filesystem::path store = qv::fuzz::ScratchFile("clip.mts.scenes");
  qv::fuzz::WriteBytes(video, "video");
  qv::fuzz::WriteBytes(store, input.substr(1));

  std::vector<SceneManager::Mark> marks;
  {
    SceneManager scenes(FromPath(video));
    if (!scenes.GetAllCustomScene(marks)) {
      QV_FUZZ_CHECK(!scenes.GetErrorText().IsEmpty(), "a broken store without a text");
      QV_FUZZ_CHECK(!scenes.WriteToRV(), "a broken store was written");
      QV_FUZZ_CHECK(qv::fuzz::ReadBytes(store) == input.substr(1), "a broken store was changed");
      return;
    }
    std::unordered_set<std::int64_t> frames;
    for (const auto& m : marks) {
      QV_FUZZ_CHECK(m.first >= 0, "a mark before the start");
      QV_FUZZ_CHECK(frames.insert(m.first).second, "two marks on one frame");
    }
    QV_FUZZ_CHECK(scenes.WriteToRV(), "a store that read cannot be written");
  }
  std::vector<SceneManager::Mark> again;
  SceneManager scenes(FromPath(video));
  QV_FUZZ_CHECK(scenes.GetAllCustomScene(again), "a written store does not read back");
  QV_FUZZ_CHECK(again == marks, "a written store reads back other marks");
}
