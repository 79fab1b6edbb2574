// The room's thumbnail worker. The cases that need the worker caught in the
// middle of a thumbnail use a probe: the worker sends the host window a
// message from inside CreateThumbnail, and a cross-thread send is handled only
// while the GUI thread waits, so the probe arriving proves the GUI thread is
// waiting for that very thumbnail.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "host_sdk/core/message_loop.h"
#include "host_sdk/gdi/gdi.h"
#include "library_frame/room_base.h"
#include "test_support/frame/test_room.h"

namespace library_frame_test {
namespace {

// A private message number the worker sends from inside CreateThumbnail; f.CountSent shows whether
// the GUI thread handled it while waiting.
constexpr UINT kProbe = WM_APP + 7;

class ThumbnailWorkerTest : public ::testing::Test {
 protected:
  TestRoom& room() { return *f.room; }
  // Adds the named entities, then refreshes once so they become the list's shown items in that
  // order; Add alone leaves an entity unshown, as with Q in the reordering test.
  std::vector<ENTITY*> Add(std::initializer_list<const wchar_t*> names) {
    std::vector<ENTITY*> out;
    for (const wchar_t* name : names) out.push_back(room().Add(name));
    room().RefreshItems();
    return out;
  }
  // The worker counts started down, then sends the probe from inside held's thumbnail.
  void ProbeInside(ENTITY* held, std::latch& started) {
    // Other entities pass straight through, so only held blocks the worker, inside a cross-thread
    // send that returns once the GUI thread handles the probe.
    room().onCreateThumbnail = [this, held, &started](ENTITY* entity) {
      if (entity != held) return;
      // Counting down before the send lets the test know the worker is inside held before the send
      // blocks it.
      started.count_down();
      ::SendMessage(f.host.MainWindow().GetSafeHwnd(), kProbe, 0, 0);
    };
  }
  // The latches only prove that CreateThumbnail ran; this waits for the worker itself to be idle
  // before the test reads counts or the log.
  void WaitUntilIdle() {
    while (!room().IsThumbnailWorkerIdle()) std::this_thread::yield();
  }
  // Keeps the log lines that begin with "made " and strips that five-character prefix, leaving
  // entity names in the order their thumbnails were made.
  std::vector<std::wstring> Made() const {
    std::vector<std::wstring> out;
    for (const std::wstring& line : f.room->Log())
      if (line.rfind(L"made ", 0) == 0) out.push_back(line.substr(5));
    return out;
  }
  std::vector<std::wstring> Names(const std::vector<ENTITY*>& entities) const {
    std::vector<std::wstring> out;
    for (const ENTITY* entity : entities) out.push_back(entity->m_szName);
    return out;
  }

  RoomFixture f;
};

// With nothing queued, StartThumbnailThread returns false and starts no timer.
TEST_F(ThumbnailWorkerTest, StartingWithAnEmptyQueueDoesNothing) {
  EXPECT_FALSE(room().StartThumbnailThread());
  EXPECT_FALSE(room().IsThumbnailTimerRunning());
  EXPECT_TRUE(room().IsThumbnailWorkerIdle());
  // Stopping with no worker is harmless.
  EXPECT_TRUE(room().StopThumbnailThread());
}

// PrioritizeThumbnail moves a queued entity to the front and keeps the others' order, so A, B, C
// becomes C, A, B; an entity that is not queued is not added, and the count stays 3.
TEST_F(ThumbnailWorkerTest, QueueOrderPrioritiesAndReordering) {
  auto e = Add({L"A", L"B", L"C"});
  for (ENTITY* entity : e) room().QueueThumbnail(entity);
  room().PrioritizeThumbnail(e[2]);
  EXPECT_EQ(Names(room().GetPendingThumbnails()), (std::vector<std::wstring>{L"C", L"A", L"B"}));
  room().PrioritizeThumbnail(room().Add(L"not queued"));
  EXPECT_EQ(room().GetPendingThumbnailCount(), 3);
}

TEST_F(ThumbnailWorkerTest, ReorderingPutsShownEntitiesFirstFromTheBottomUp) {
  // The list shows X, Y, Z; Q is in the room but not shown.
  auto e = Add({L"X", L"Y", L"Z"});
  ENTITY* q = room().Add(L"Q");
  std::latch done(4);
  room().onCreateThumbnail = [&](ENTITY*) { done.count_down(); };
  for (ENTITY* entity : {e[1], q, e[0], e[2]}) room().QueueThumbnail(entity);
  // Queued as Y, Q, X, Z, the reorder puts shown entities from the list's bottom up, Z, Y, X, then
  // the unshown Q; no StartThumbnailThread call follows, so the latch can only open if the reorder
  // itself gets the worker going.
  room().ReorderThumbnailQueue();
  done.wait();
  WaitUntilIdle();
  EXPECT_EQ(Made(), (std::vector<std::wstring>{L"Z", L"Y", L"X", L"Q"}));
  room().StopThumbnailThread();
}

// Finished thumbnails wait in the ready list until a timer tick collects them; the test advances
// the host's timers by one period to fire that tick.
TEST_F(ThumbnailWorkerTest, FinishedThumbnailsAreCollectedByTheTimerInOneRedraw) {
  auto e = Add({L"A", L"B"});
  std::latch done(2);
  room().onCreateThumbnail = [&](ENTITY*) { done.count_down(); };
  for (ENTITY* entity : e) room().QueueThumbnail(entity);
  ASSERT_TRUE(room().StartThumbnailThread());
  EXPECT_TRUE(room().IsThumbnailTimerRunning());
  done.wait();
  WaitUntilIdle();
  EXPECT_EQ(room().GetReadyThumbnailCount(), 2);
  // The tick after the worker ended still collects, then the timer stays off.
  f.host.Advance(kThumbnailTimerMs);
  EXPECT_EQ(room().GetReadyThumbnailCount(), 0);
  EXPECT_FALSE(room().IsThumbnailTimerRunning());
  EXPECT_EQ(room().GetPendingThumbnailCount(), 0);
}

// The timer keeps ticking while the worker holds a thumbnail; once the worker is idle, one more
// tick collects the result and stops the timer.
TEST_F(ThumbnailWorkerTest, TimerKeepsRunningWhileTheWorkerIsBusy) {
  auto e = Add({L"A"});
  std::atomic<bool> release{false};
  std::latch started(1);
  // Spinning on release holds the worker inside A across three timer periods.
  room().onCreateThumbnail = [&](ENTITY*) {
    started.count_down();
    while (!release) std::this_thread::yield();
  };
  room().QueueThumbnail(e[0]);
  ASSERT_TRUE(room().StartThumbnailThread());
  started.wait();
  f.host.Advance(kThumbnailTimerMs * 3);
  EXPECT_TRUE(room().IsThumbnailTimerRunning());
  release = true;
  WaitUntilIdle();
  f.host.Advance(kThumbnailTimerMs);
  EXPECT_FALSE(room().IsThumbnailTimerRunning());
  EXPECT_EQ(room().GetReadyThumbnailCount(), 0);
}

TEST_F(ThumbnailWorkerTest, StopLeavesTheThumbnailInHandToTheWorkerAndTheRestQueued) {
  auto e = Add({L"A", L"B", L"C"});
  std::latch started(1);
  ProbeInside(e[0], started);
  for (ENTITY* entity : e) room().QueueThumbnail(entity);
  ASSERT_TRUE(room().StartThumbnailThread());
  started.wait();
  EXPECT_TRUE(room().StopThumbnailThread());
  // Stop returned with the worker's probe unanswered: it did not wait for A.
  EXPECT_EQ(f.CountSent(kProbe), 0);
  EXPECT_TRUE(room().IsThumbnailWorkerIdle());
  EXPECT_FALSE(room().IsThumbnailTimerRunning());
  EXPECT_EQ(Names(room().GetPendingThumbnails()), (std::vector<std::wstring>{L"B", L"C"}));

  // Starting again while A is still in hand: the new run follows the old one.
  ASSERT_TRUE(room().StartThumbnailThread());
  // Pumping messages lets the worker's pending probe through, which finishes A; the new run then
  // makes B and C after it, giving the order A, B, C.
  host_sdk::MessageLoop::Current()->RunUntil([&] { return !room().IsThumbnailWorkPending(); });
  EXPECT_EQ(f.CountSent(kProbe), 1);
  EXPECT_EQ(Made(), (std::vector<std::wstring>{L"A", L"B", L"C"}));
  EXPECT_EQ(room().GetPendingThumbnailCount(), 0);
}

TEST_F(ThumbnailWorkerTest, DeletingAnItemWaitsForItsThumbnailAndDropsItFromTheQueue) {
  auto e = Add({L"A", L"B", L"C"});
  std::latch started(1);
  ProbeInside(e[0], started);
  for (ENTITY* entity : e) room().QueueThumbnail(entity);
  room().QueueThumbnail(e[0]);  // queued twice: both go
  ASSERT_TRUE(room().StartThumbnailThread());
  started.wait();

  // A is in the worker's hands: deleting it waits until it is done.
  ASSERT_TRUE(room().DeleteItem(0));
  EXPECT_EQ(f.CountSent(kProbe), 1);
  const std::vector<std::wstring> log = room().Log();
  const auto made = std::find(log.begin(), log.end(), L"made A");
  const auto deleted = std::find(log.begin(), log.end(), L"delete A");
  ASSERT_NE(made, log.end());
  ASSERT_NE(deleted, log.end());
  EXPECT_LT(made, deleted);

  // C leaves the queue with its item.
  room().StopThumbnailThread();
  ASSERT_TRUE(room().DeleteItem(room().IndexOf(L"C")));
  const std::vector<ENTITY*> pending = room().GetPendingThumbnails();
  for (ENTITY* entity : pending) EXPECT_STREQ(entity->m_szName, L"B");

  // Everything goes: the worker is left with nothing of the room's.
  room().QueueThumbnail(room().Find(L"B"));
  ASSERT_TRUE(room().StartThumbnailThread());
  room().DeleteAllItems();
  EXPECT_EQ(room().GetPendingThumbnailCount(), 0);
  room().StopThumbnailThread();
  EXPECT_EQ(room().GetReadyThumbnailCount(), 0);
}

// A worker that ran out of work ends; queuing later and calling StartThumbnailThread again starts
// a new worker and turns the timer back on.
TEST_F(ThumbnailWorkerTest, ItemsQueuedAfterTheWorkerEndedGetANewWorker) {
  auto e = Add({L"A", L"B"});
  std::latch first(1);
  room().onCreateThumbnail = [&](ENTITY*) { first.count_down(); };
  room().QueueThumbnail(e[0]);
  ASSERT_TRUE(room().StartThumbnailThread());
  first.wait();
  WaitUntilIdle();

  std::latch second(1);
  room().onCreateThumbnail = [&](ENTITY*) { second.count_down(); };
  room().QueueThumbnail(e[1]);
  ASSERT_TRUE(room().StartThumbnailThread());
  EXPECT_TRUE(room().IsThumbnailTimerRunning());
  second.wait();
  WaitUntilIdle();
  EXPECT_EQ(Made(), (std::vector<std::wstring>{L"A", L"B"}));
  f.host.Advance(kThumbnailTimerMs);
  EXPECT_FALSE(room().IsThumbnailTimerRunning());
}

// DestroyWindow lets the worker finish A and stops it before B is made, so the log shows only A's
// thumbnail and then both deletions.
TEST_F(ThumbnailWorkerTest, DestroyingTheRoomStopsItsWorkerFirst) {
  auto e = Add({L"A", L"B"});
  std::latch started(1);
  ProbeInside(e[0], started);
  for (ENTITY* entity : e) room().QueueThumbnail(entity);
  ASSERT_TRUE(room().StartThumbnailThread());
  started.wait();
  EXPECT_TRUE(room().DestroyWindow());
  const std::vector<std::wstring> log = room().Log();
  EXPECT_EQ(log, (std::vector<std::wstring>{L"make A", L"made A", L"delete A", L"delete B"}));
}

// InsertThumbnail stores the picture in the image manager and records its place and size in
// m_ImageInfo; replacing keeps one image, removing sets nIndex to -1, and a null entity adds
// nothing.
TEST_F(ThumbnailWorkerTest, ThumbnailsGoIntoTheImageManagerUnderTheEntitysRecord) {
  CImageMgr images;
  room().SetImageManager(&images);
  auto e = Add({L"A"});
  HBITMAP picture = CreateColorBoardImage(RGB(10, 20, 30), 40, 30);
  room().InsertThumbnail(picture, e[0]);
  EXPECT_TRUE(images.HasImage(e[0]->m_ImageInfo));
  EXPECT_EQ(e[0]->m_ImageInfo.nWidth, 40);
  room().ReplaceThumbnail(picture, e[0]);
  EXPECT_EQ(images.GetImageCount(), 1);
  room().RemoveThumbnail(e[0]);
  EXPECT_EQ(images.GetImageCount(), 0);
  EXPECT_EQ(e[0]->m_ImageInfo.nIndex, -1);
  room().InsertThumbnail(picture, nullptr);
  EXPECT_EQ(images.GetImageCount(), 0);
  // The test created the bitmap, so it deletes it itself.
  DeleteObject(picture);
  room().SetImageManager(nullptr);
}

// One fit case: a picture size and the width and height GetPosterFitSize is expected to give for
// it.
struct FitCase {
  const char* name;
  int pictureWidth, pictureHeight;
  int width, height;
};

TEST_F(ThumbnailWorkerTest, PosterFitKeepsTheAspect) {
  room().SetPoster(CRect(0, 0, 160, 90));
  ENTITY entity;
  // With a 160 by 90 poster, 400x300 gives width 160 and height 160*300/400 = 120; 300x400 gives
  // height 90 and width 90*300/400 = 67.5, expected as 67; a missing or zero picture dimension
  // falls back to the poster's 160 by 90.
  const FitCase cases[] = {
      {"exactly 4:3 takes the width", 400, 300, 160, 120},
      {"narrower than 4:3 takes the height", 300, 400, 67, 90},
      {"16:9", 1920, 1080, 160, 90},
      {"no picture size takes the poster", -1, -1, 160, 90},
      {"zero height", 400, 0, 160, 90},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.name);
    entity.m_ImageInfo.nWidth = c.pictureWidth;
    entity.m_ImageInfo.nHeight = c.pictureHeight;
    // -5 marks the outputs as untouched, which the null-entity case checks.
    int width = -5;
    int height = -5;
    room().GetPosterFitSize(&width, &height, &entity);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
  }
  int width = -5;
  int height = -5;
  room().GetPosterFitSize(&width, &height, nullptr);
  EXPECT_EQ(width, -5);
  EXPECT_EQ(height, -5);
}

}  // namespace
}  // namespace library_frame_test
