/*
 * Checks BackgroundJob's threading contract. Start runs the work on another thread while Busy
 * reports true. The work's Post calls and the finish callback then run later, in order, on the
 * thread that owns the job. Stop blocks until the work returns and drops whatever it had queued.
 */
#include "editor/background_job.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <atomic>
#include <latch>
#include <string>
#include <thread>

namespace qv {
namespace {

TEST(BackgroundJobTest, WorkRunsOffTheOwnersThreadAndItsPostsAndFinishRunOnItInOrder) {
  BackgroundJob job;
  QThread* const owner = QThread::currentThread();
  QThread* workThread = nullptr;
  std::string seen;
  bool postOnOwner = false;
  bool finishOnOwner = false;
  QEventLoop loop;
  job.Start(
      [&] {
        workThread = QThread::currentThread();
        job.Post([&] {
          seen += "post1 ";
          postOnOwner = QThread::currentThread() == owner;
        });
        job.Post([&] { seen += "post2 "; });
      },
      [&] {
        seen += "finish";
        finishOnOwner = QThread::currentThread() == owner;
        loop.quit();
      });
  EXPECT_TRUE(job.Busy());
  // The event loop is what delivers the posts and the finish; the finish callback ends the loop.
  loop.exec();
  EXPECT_NE(workThread, owner);
  EXPECT_EQ(seen, "post1 post2 finish");
  EXPECT_TRUE(postOnOwner);
  EXPECT_TRUE(finishOnOwner);
  EXPECT_FALSE(job.Busy());
}

TEST(BackgroundJobTest, StopWaitsForTheWorkAndDropsItsPostsAndFinish) {
  BackgroundJob job;
  std::latch posted(1);
  std::latch release(1);
  std::atomic<bool> workReturned{false};
  bool postRan = false;
  bool finishRan = false;
  job.Start(
      [&] {
        job.Post([&] { postRan = true; });
        posted.count_down();
        release.wait();
        workReturned = true;
      },
      [&] { finishRan = true; });
  posted.wait();
  // Let the work go only once Stop may already be waiting for it.
  std::thread releaser([&] { release.count_down(); });
  job.Stop();
  EXPECT_TRUE(workReturned);
  releaser.join();
  EXPECT_FALSE(job.Busy());
  // The post and the finish were queued before Stop returned.
  QCoreApplication::processEvents();
  // processEvents would have run any callback still pending, so false here means the callbacks
  // were dropped, not just delayed.
  EXPECT_FALSE(postRan);
  EXPECT_FALSE(finishRan);
}

}  // namespace
}  // namespace qv
