/*
 * Tests SceneManager, which keeps a video's custom scene marks (frame, value pairs) in a text
 * store named after the video with a .scenes suffix beside it. Each test builds a fresh manager on
 * the same path, so what one instance writes with WriteToRV is what the next reads with
 * GetAllCustomScene. The fixture fixes the project rate at 30000/1001 and restores the earlier
 * rate afterwards, because a store carries its own rate and its marks are converted into the
 * current rate on reading. Hand-written stores follow the layout the manager reads: a header line,
 * a rate line, one mark per line and an end line giving the count.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>

#include "host_sdk/core/files.h"
#include "test_support/files/temp_folder.h"
#include "host_sdk/media/frame_time.h"
#include "host_sdk/media/media_name.h"
#include "host_sdk/media/scene_manager.h"

namespace {

namespace fs = std::filesystem;
using qv::test::TempFolder;
using Marks = std::vector<SceneManager::Mark>;

class SceneManagerTest : public testing::Test {
 protected:
  SceneManagerTest() {
    host_sdk::SetCurrentFrameRate(host_sdk::FrameRate{30000, 1001});
    // The video must exist on disk before any manager is built on its path.
    TempFolder::Write(videoPath_, "video");
  }
  // Restores the rate so that later tests in the same process start from whatever rate was current
  // before this one.
  ~SceneManagerTest() override { host_sdk::SetCurrentFrameRate(savedRate_); }

  Marks Read() const {
    Marks marks;
    // Each call builds a new manager, so this reads what is on disk rather than any manager's
    // unsaved state.
    EXPECT_TRUE(SceneManager(video_).GetAllCustomScene(marks));
    return marks;
  }

  // Member initialisers run before the constructor body, so this captures the rate before the body
  // changes it.
  const host_sdk::FrameRate savedRate_ = host_sdk::CurrentFrameRate();
  TempFolder folder_;
  // Declared after folder_ because it is built from it; members initialise in declaration order.
  const fs::path videoPath_ = folder_ / "holiday.mts";
  const fs::path storePath_ = folder_ / "holiday.mts.scenes";
  const CString video_ = FromPath(videoPath_);
};

TEST_F(SceneManagerTest, AVideoWithoutStoreHasNoMarks) {
  // Pre-filled so that the test shows the read clears the output rather than appending to it.
  Marks marks{{1, 1}};
  EXPECT_TRUE(SceneManager(video_).GetAllCustomScene(marks));
  EXPECT_TRUE(marks.empty());
  // Reading alone never creates a store file.
  EXPECT_FALSE(fs::exists(storePath_));
}

TEST_F(SceneManagerTest, MarksAreReadBackExactlyAsWritten) {
  // Unsorted frames and the extremes of both fields: the read-back must keep both the values and
  // the order in which they were added.
  const Marks written{{400, 0}, {100, 1}, {250, -7}, {0, INT_MAX}, {INT64_MAX, INT_MIN}};
  {
    SceneManager scenes(video_);
    for (const auto& [frame, value] : written) ASSERT_TRUE(scenes.AddCustomScene(frame, value));
    ASSERT_TRUE(scenes.WriteToRV());
  }
  EXPECT_EQ(SceneManager(video_).GetStorePath(), FromPath(storePath_));
  EXPECT_TRUE(fs::exists(storePath_));
  EXPECT_EQ(Read(), written);
  // Written through a temporary name: nothing else is left beside the video.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_.path()), fs::directory_iterator()), 2);
}

TEST_F(SceneManagerTest, AllProgramsOfAStreamShareOneStore) {
  // Program 2 of the stream: its store is the same file as the plain video's, so the plain Read()
  // below sees its mark.
  SceneManager first(EncryptMediaName(video_, 2));
  ASSERT_TRUE(first.AddCustomScene(100, 0));
  ASSERT_TRUE(first.WriteToRV());
  EXPECT_EQ(first.GetStorePath(), FromPath(storePath_));
  EXPECT_EQ(Read(), (Marks{{100, 0}}));
}

TEST_F(SceneManagerTest, RemovingMarksAndRemovingTheLastRemovesTheFile) {
  {
    SceneManager scenes(video_);
    ASSERT_TRUE(scenes.AddCustomScene(100, 0));
    ASSERT_TRUE(scenes.AddCustomScene(250, 0));
    EXPECT_FALSE(scenes.AddCustomScene(100, 5));  // a mark is there already
    // Negative frames are refused.
    EXPECT_FALSE(scenes.AddCustomScene(-1, 0));
    ASSERT_TRUE(scenes.WriteToRV());
  }
  {
    SceneManager scenes(video_);
    EXPECT_TRUE(scenes.RemoveScene(100));
    // A second removal of the same frame and a frame never marked both report false.
    EXPECT_FALSE(scenes.RemoveScene(100));
    EXPECT_FALSE(scenes.RemoveScene(999));
    ASSERT_TRUE(scenes.WriteToRV());
  }
  EXPECT_EQ(Read(), (Marks{{250, 0}}));
  {
    SceneManager scenes(video_);
    ASSERT_TRUE(scenes.RemoveScene(250));
    ASSERT_TRUE(scenes.WriteToRV());
  }
  // Writing with no marks left deletes the store instead of leaving an empty one.
  EXPECT_FALSE(fs::exists(storePath_));
}

// Marks count frames; written at 25 and read in a 29.97 project they still
// point at the same moments.
TEST_F(SceneManagerTest, MarksWrittenAtAnotherRateAreConverted) {
  // 250 frames at 25 fps is 10 s, which is 299.7 frames at 29.97 and rounds to 300; 500 frames is
  // 20 s, 599.4, rounded to 599.
  TempFolder::Write(storePath_, "qv-scenes 1\nrate 25/1\n250 0\n500 1\nend 2\n");
  EXPECT_EQ(Read(), (Marks{{300, 0}, {599, 1}}));
}

// Stored at 60 fps and read at 29.97, marks 0 and 1 both fall on frame 0:
// they become one, and the store written next reads again.
TEST_F(SceneManagerTest, MarksThatMeetAtAnotherRateBecomeOne) {
  // At 60 fps frame 1 is 1/60 s, 0.4995 frames at 29.97, rounding to 0 like frame 0; the value
  // from the earlier line (7) is kept. Frame 120 is 2 s, 59.94, so 60.
  TempFolder::Write(storePath_, "qv-scenes 1\nrate 60/1\n1 7\n0 8\n120 9\nend 3\n");
  {
    SceneManager scenes(video_);
    Marks marks;
    ASSERT_TRUE(scenes.GetAllCustomScene(marks)) << scenes.GetErrorText().GetString();
    EXPECT_EQ(marks, (Marks{{0, 7}, {60, 9}}));
    // Writing back the merged marks must give a store that reads without the repeated-frame error.
    EXPECT_TRUE(scenes.WriteToRV());
  }
  EXPECT_EQ(Read(), (Marks{{0, 7}, {60, 9}}));
}

TEST_F(SceneManagerTest, ABrokenStoreIsAClearFailureAndIsKept) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  // Each case must fail to read, name the store in the error text, refuse further edits and
  // writes, and leave the bytes untouched. The "too large" case pads the store with 2 << 20, that
  // is 2,097,152, filler bytes.
  const Case cases[] = {
      {"empty", ""},
      {"not ours", "<scenes/>\n"},
      {"other version", "qv-scenes 2\nrate 25/1\nend 0\n"},
      {"no rate", "qv-scenes 1\n100 0\nend 1\n"},
      {"zero rate", "qv-scenes 1\nrate 0/1\nend 0\n"},
      {"rate without denominator", "qv-scenes 1\nrate 25\nend 0\n"},
      {"letters for a frame", "qv-scenes 1\nrate 25/1\nabc 0\nend 1\n"},
      {"negative frame", "qv-scenes 1\nrate 25/1\n-5 0\nend 1\n"},
      {"frame beyond 64 bits", "qv-scenes 1\nrate 25/1\n99999999999999999999 0\nend 1\n"},
      {"value beyond 32 bits", "qv-scenes 1\nrate 25/1\n5 4294967296\nend 1\n"},
      {"three fields", "qv-scenes 1\nrate 25/1\n5 0 1\nend 1\n"},
      {"repeated mark", "qv-scenes 1\nrate 25/1\n5 0\n5 1\nend 2\n"},
      {"no end", "qv-scenes 1\nrate 25/1\n5 0\n"},
      {"count too high", "qv-scenes 1\nrate 25/1\n5 0\nend 2\n"},
      {"after the end", "qv-scenes 1\nrate 25/1\n5 0\nend 1\n6 0\n"},
      {"cut off mid-line", "qv-scenes 1\nrate 25/1\n5 0\nend 1"},
      {"carriage returns", "qv-scenes 1\r\nrate 25/1\r\nend 0\r\n"},
      {"too large", "qv-scenes 1\nrate 25/1\n" + std::string(2 << 20, '#') + "\nend 0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder::Write(storePath_, c.bytes);
    SceneManager scenes(video_);
    // Pre-filled to show a failed read still changes nothing visible through later calls.
    Marks marks{{1, 1}};
    EXPECT_FALSE(scenes.GetAllCustomScene(marks));
    EXPECT_GE(scenes.GetErrorText().Find(FromPath(storePath_)), 0) << "the text names the file";
    EXPECT_FALSE(scenes.AddCustomScene(10, 0));
    EXPECT_FALSE(scenes.WriteToRV());
    // The broken store is neither repaired nor removed.
    EXPECT_EQ(TempFolder::Read(storePath_), c.bytes);
  }
}

// The video's folder is gone (a card taken out): nothing can be written there.
TEST_F(SceneManagerTest, AStoreThatCannotBeWrittenSaysSo) {
  // The "card" folder is never created, so the store's parent does not exist.
  const fs::path gone = folder_ / "card" / "clip.mts";
  SceneManager scenes(FromPath(gone));
  ASSERT_TRUE(scenes.AddCustomScene(100, 0));
  EXPECT_FALSE(scenes.WriteToRV());
  EXPECT_GE(scenes.GetErrorText().Find(FromPath(gone)), 0);
  // A failed write does not create the missing folder.
  EXPECT_FALSE(fs::exists(gone.parent_path()));
}

TEST_F(SceneManagerTest, NoVideoNoStore) {
  // An empty video name gives no store path, so reading and writing both fail.
  SceneManager scenes{CString()};
  Marks marks;
  EXPECT_FALSE(scenes.GetAllCustomScene(marks));
  EXPECT_FALSE(scenes.WriteToRV());
}

}  // namespace
