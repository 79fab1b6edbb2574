/*
 * Checks the helpers that turn stored scene marks into scene ranges and test a scene against its
 * video's bounds, and the reading of those marks back from the store kept beside a video file. The
 * progress test feeds one LoadProgress a scripted run of events, so each step's stage and position
 * carry over from the step before.
 */
#include "rooms/media/media_scenes.h"

#include <gtest/gtest.h>

#include "host_sdk/core/files.h"
#include "test_support/files/temp_folder.h"
#include "host_sdk/media/scene_manager.h"
#include "rooms/media/load_progress.h"

namespace {

// Marks are sorted first, and each range runs from one mark to the next, the last one to the end
// of 600; a single mark is expected to give no range at all.
TEST(MediaScenes, MarksBecomeRangesFromEachMarkToTheNextAndTheLastToTheEnd) {
  struct Case {
    const char* name;
    std::vector<std::int64_t> marks;
    std::vector<MediaSceneRange> expected;
  };
  const Case cases[] = {
      {"three marks", {100, 250, 400}, {{100, 250}, {250, 400}, {400, 600}}},
      {"unsorted marks", {400, 100, 250}, {{100, 250}, {250, 400}, {400, 600}}},
      {"one mark gives nothing", {100}, {}},
      {"no marks", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SceneRangesFromMarks(c.marks, 600), c.expected);
  }
  // A scene fits only when its in point is not negative and its out point does not pass the
  // video's out point; being equal to it is allowed.
  EXPECT_TRUE(SceneFitsVideo(100, 600, 0, 600)) << "out point at the video's out point";
  EXPECT_FALSE(SceneFitsVideo(100, 601, 0, 600));
  EXPECT_FALSE(SceneFitsVideo(-1, 50, 0, 600));
  EXPECT_NE(CustomSceneName(1), CustomSceneName(2));
}

TEST(MediaScenes, RangesOfTheMarksStoredBesideTheFile) {
  qv::test::TempFolder temp;
  const CString video = FromPath(temp / "clip.mp4");
  qv::test::TempFolder::Write(temp / "clip.mp4", "video");
  EXPECT_TRUE(CustomSceneRanges(video, 600).empty()) << "no store yet";
  {
    // The store is closed at the end of this block, before CustomSceneRanges reads the marks back
    // from beside the file.
    SceneManager store(video);
    for (std::int64_t at : {400, 100, 250}) ASSERT_TRUE(store.AddCustomScene(at, 0));
    ASSERT_TRUE(store.WriteToRV());
  }
  const std::vector<MediaSceneRange> expected = {{100, 250}, {250, 400}, {400, 600}};
  EXPECT_EQ(CustomSceneRanges(video, 600), expected);
}

TEST(LoadProgressTest, PlacesEachStageInsideTheFilesRange) {
  LoadProgress progress;
  progress.SetRange(20, 40);
  struct Step {
    const char* name;
    int event, value;
    bool cancelled;
    LoadProgressAction action;
    int position;  // when set
    int stage;
  };
  // Within 20 to 40, half of stage 1 lands on 26 and half of stage 3 on 36, so the expected
  // positions put stage 1 on 20 to 32 and stage 3 on 32 to 40; in stage 2 the value moves nothing.
  const Step steps[] = {
      {"open shows the dialog", 2, 0, false, LoadProgressAction::kShowDialog, -1, 1},
      {"half of the opening stage", 1, 50, false, LoadProgressAction::kSetPosition, 26, 1},
      {"reading starts", 3, 0, false, LoadProgressAction::kResetDialog, -1, 2},
      {"stage 2 moves nothing", 1, 50, false, LoadProgressAction::kNone, -1, 2},
      {"event 4 is stage 3", 4, 0, false, LoadProgressAction::kNone, -1, 3},
      {"half of stage 3", 1, 50, false, LoadProgressAction::kSetPosition, 36, 3},
      {"event 16 is stage 7", 16, 0, false, LoadProgressAction::kNone, -1, 7},
      {"cancel in stage 7 stops the load", 1, 100, true, LoadProgressAction::kStopLoad, 40, 7},
      {"event 17 is stage 8", 17, 0, false, LoadProgressAction::kNone, -1, 8},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    int position = -1;
    LoadProgressAction action;
    EXPECT_TRUE(progress.OnEvent(s.event, s.value, s.cancelled, &position, &action));
    EXPECT_EQ(action, s.action);
    EXPECT_EQ(position, s.position);
    EXPECT_EQ(progress.Stage(), s.stage);
  }
  int position = -1;
  LoadProgressAction action;
  // Event 9 is not one the tracker handles, so OnEvent answers false.
  EXPECT_FALSE(progress.OnEvent(9, 0, false, &position, &action));
}

}  // namespace
