/*
 * Tests BackgroundWork, a pool that runs each job's work on worker threads and sends the job's
 * posts, calls and finish callback back to the submitting thread's message loop (for a job
 * submitted from inside another job's work, to that job's loop). Each test pumps the fixture's
 * virtual-clock loop by hand, so nothing reaches the GUI thread until it pumps. Gate, latches and
 * the job's cancel flag hold work at a known point. Jobs are keyed by an owner address: one
 * owner's jobs run one after another, and different owners' jobs run in parallel. CancelOwner, or
 * destroying the pool, cancels work and drops whatever it would still send back.
 */
#include "host_sdk/core/background_work.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <latch>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host_sdk/core/clock.h"
#include "host_sdk/core/message_loop.h"

namespace {

using host_sdk::BackgroundWork;
using host_sdk::JobContext;
using host_sdk::JobHandle;
using host_sdk::MessageLoop;
using host_sdk::VirtualClock;
using Progress = std::pair<std::int64_t, std::int64_t>;

// Blocks a job until the test opens it.
class Gate {
 public:
  // Once opened, the gate stays open, and a Pass that starts later returns at once; notify_all
  // comes after the store so woken waiters see true.
  void Open() {
    open_ = true;
    open_.notify_all();
  }
  // std::atomic::wait returns only once the value differs from false, so spurious wakeups send it
  // back to waiting.
  void Pass() const { open_.wait(false); }

 private:
  std::atomic<bool> open_{false};
};

// Waits for a job's cancel flag, as a job blocked in slow work would notice it.
void WaitForCancel(JobContext& job) { job.CancelFlag().wait(false); }

class BackgroundWorkerTest : public ::testing::Test {
 protected:
  // Pumps the loop until done holds, sleeping on the loop's wake between passes.
  void PumpUntil(const std::function<bool()>& done) { loop.RunUntil(done); }

  // Waits, without pumping, until something is posted to the loop.
  void WaitForPosted() {
    // The wake count is read before the check, so a post landing between the check and the wait
    // has already moved the count past seen, and WaitForWake does not sleep through it.
    for (;;) {
      const auto seen = loop.WakeCount();
      if (loop.PostedCount() > 0) return;
      loop.WaitForWake(seen, false);
    }
  }

  VirtualClock clock;
  MessageLoop loop{clock};
  // Members are destroyed in reverse order, so this pool stops while loop still exists.
  BackgroundWork pool{4};
  // Owners are told apart by address, not value: ownerA and ownerB are separate members and so
  // separate keys, though both hold 0.
  const int ownerA = 0;
  const int ownerB = 0;
};

TEST_F(BackgroundWorkerTest, WorkRunsOffTheLoopAndFinishComesBackInOneHop) {
  const auto gui = std::this_thread::get_id();
  std::vector<std::string> seen;  // touched on the GUI thread only
  std::atomic<bool> workOnGui{true};
  Gate gate;
  JobHandle job = pool.Submit(
      &ownerA,
      [&](JobContext& ctx) {
        workOnGui = std::this_thread::get_id() == gui;
        ctx.SetProgress(1, 3);
        // The post comes after progress 1/3 is set, so once WaitForPosted returns below, that
        // progress is readable mid-job.
        ctx.PostToOwner([&] { seen.push_back(std::this_thread::get_id() == gui ? "post on gui" : "post elsewhere"); });
        gate.Pass();
        ctx.SetProgress(3, 3);
      },
      [&](bool cancelled) {
        seen.push_back(std::this_thread::get_id() == gui ? "finish on gui" : "finish elsewhere");
        seen.push_back(cancelled ? "cancelled" : "done");
      });
  ASSERT_TRUE(job.Valid());
  EXPECT_TRUE(pool.Busy(&ownerA));
  EXPECT_FALSE(pool.Busy(&ownerB));

  WaitForPosted();
  EXPECT_EQ(job.Progress(), (Progress{1, 3}));
  EXPECT_TRUE(seen.empty()) << "nothing runs on the GUI thread until its loop pumps";
  gate.Open();
  PumpUntil([&] { return job.Finished(); });

  EXPECT_FALSE(workOnGui);
  // The post runs before the finish, both on the GUI thread, and the job was not cancelled.
  EXPECT_EQ(seen, (std::vector<std::string>{"post on gui", "finish on gui", "done"}));
  EXPECT_EQ(job.Progress(), (Progress{3, 3}));
  EXPECT_FALSE(pool.Busy(&ownerA));
  // A default-constructed handle is neither valid nor finished.
  EXPECT_FALSE(JobHandle().Valid());
  EXPECT_FALSE(JobHandle().Finished());
}

TEST_F(BackgroundWorkerTest, OneOwnersJobsRunInOrderAndDifferentOwnersInParallel) {
  std::mutex mutex;
  std::vector<int> order;
  std::atomic<int> runningOfA{0};
  std::atomic<int> mostAtOnce{0};
  // Owner A's first job waits for owner B's job: it only ends if B runs beside it.
  Gate bRan;
  std::vector<JobHandle> jobs;
  for (int i = 0; i < 5; ++i) {
    jobs.push_back(pool.Submit(&ownerA, [&, i](JobContext&) {
      // runningOfA counts A's jobs in progress, and the loop raises mostAtOnce to the highest
      // count seen. For example, now 1 against most 0 stores 1. A failed compare_exchange_weak
      // reloads most and retries only while now is still larger.
      const int now = ++runningOfA;
      int most = mostAtOnce;
      while (now > most && !mostAtOnce.compare_exchange_weak(most, now)) {
      }
      if (i == 0) bRan.Pass();
      {
        std::lock_guard lock(mutex);
        order.push_back(i);
      }
      --runningOfA;
    }));
  }
  jobs.push_back(pool.Submit(&ownerB, [&](JobContext&) { bRan.Open(); }));
  PumpUntil([&] {
    return std::all_of(jobs.begin(), jobs.end(), [](const JobHandle& j) { return j.Finished(); });
  });
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
  // Order 0 to 4 shows A's jobs ran in submission order, and a peak of 1 shows no two of them
  // overlapped.
  EXPECT_EQ(mostAtOnce, 1);
}

TEST_F(BackgroundWorkerTest, CancelOwnerWaitsForItsWorkAndDropsEverythingStillToCome) {
  std::atomic<int> queuedRuns{0};
  int guiCalls = 0;
  std::atomic<bool> sawCancel{false};
  std::latch started(1);
  JobHandle running = pool.Submit(
      &ownerA,
      [&](JobContext& ctx) {
        // Queued on the loop before the cancel, yet it must never run.
        ctx.PostToOwner([&] { ++guiCalls; });
        started.count_down();
        WaitForCancel(ctx);
        sawCancel = ctx.Cancelled();
        ctx.PostToOwner([&] { ++guiCalls; });
      },
      [&](bool) { ++guiCalls; });
  JobHandle queued = pool.Submit(&ownerA, [&](JobContext&) { ++queuedRuns; }, [&](bool) { ++guiCalls; });
  // Another owner's job is not touched.
  bool otherFinished = false;
  JobHandle other = pool.Submit(&ownerB, [](JobContext&) {}, [&](bool c) { otherFinished = !c; });

  // Cancel only once the first job is inside its work, so the second is still queued and never
  // starts.
  started.wait();
  // With true the call waits for the running work, so sawCancel must already be set when it
  // returns.
  pool.CancelOwner(&ownerA, true);
  EXPECT_TRUE(sawCancel) << "CancelOwner(wait) returned before the work did";
  EXPECT_FALSE(pool.Busy(&ownerA));
  EXPECT_TRUE(running.Finished());
  EXPECT_TRUE(queued.Finished());

  // Pumping until owner B finishes also delivers anything owner A left on the loop, and the drain
  // below empties the rest before counting.
  PumpUntil([&] { return other.Finished(); });
  while (loop.PumpPending()) {
  }
  EXPECT_EQ(guiCalls, 0) << "a post, a finish or a queued job of a cancelled owner ran";
  EXPECT_EQ(queuedRuns, 0);
  EXPECT_TRUE(otherFinished);

  // The owner may start again afterwards.
  bool again = false;
  JobHandle next = pool.Submit(&ownerA, [](JobContext&) {}, [&](bool c) { again = !c; });
  PumpUntil([&] { return next.Finished(); });
  EXPECT_TRUE(again);
}

TEST_F(BackgroundWorkerTest, CallOwnerIsAnsweredAndCannotDeadlockACancellingOwner) {
  // Answered while the GUI thread pumps.
  LRESULT answer = 0;
  // The worker blocks in CallOwner until the pumping GUI thread runs the lambda and hands back its
  // result.
  JobHandle asked = pool.Submit(&ownerA, [&](JobContext& ctx) { answer = ctx.CallOwner([] { return LRESULT{42}; }); });
  PumpUntil([&] { return asked.Finished(); });
  EXPECT_EQ(answer, 42);

  // A job asking while the GUI thread cancels it: the wait serves the call
  // (which then runs nothing of the owner's) instead of hanging.
  for (int round = 0; round < 20; ++round) {
    // Rounds are repeated to vary timing; each must end with the owner's lambda not run and
    // CallOwner returning 0.
    std::latch asking(1);
    std::atomic<bool> answered{false};
    std::atomic<LRESULT> got{-1};
    pool.Submit(&ownerA, [&](JobContext& ctx) {
      asking.count_down();
      got = ctx.CallOwner([&] {
        answered = true;
        return LRESULT{1};
      });
    });
    asking.wait();
    // This thread waits here without pumping; were the wait not to release the pending call, the
    // job would stay blocked in CallOwner and this line would never return.
    pool.CancelOwner(&ownerA, true);
    EXPECT_FALSE(answered) << "round " << round;
    EXPECT_EQ(got, 0) << "round " << round;
  }
}

TEST_F(BackgroundWorkerTest, CancelledHandleStillFinishesAndAQueuedOneNeverStarts) {
  Gate gate;
  std::vector<std::string> finished;
  std::atomic<bool> secondRan{false};
  JobHandle first = pool.Submit(
      &ownerA,
      [&](JobContext& ctx) {
        gate.Pass();
        WaitForCancel(ctx);
      },
      [&](bool cancelled) { finished.push_back(cancelled ? "first cancelled" : "first done"); });
  JobHandle second = pool.Submit(
      &ownerA, [&](JobContext&) { secondRan = true; },
      [&](bool cancelled) { finished.push_back(cancelled ? "second cancelled" : "second done"); });
  // second is cancelled while still queued and first while held at the gate, so first's cancel
  // flag is already set when it reaches WaitForCancel, and it ends at once.
  second.Cancel();
  first.Cancel();
  gate.Open();
  PumpUntil([&] { return first.Finished() && second.Finished(); });
  // Both finishes still arrive, flagged cancelled, in submission order, and second's work never
  // ran.
  EXPECT_EQ(finished, (std::vector<std::string>{"first cancelled", "second cancelled"}));
  EXPECT_FALSE(secondRan);
}

TEST_F(BackgroundWorkerTest, AJobSubmittedFromAJobFinishesOnTheSameLoop) {
  const auto gui = std::this_thread::get_id();
  bool childOnGui = false;
  std::atomic<bool> childDone{false};
  JobHandle child;
  std::mutex mutex;
  JobHandle parent = pool.Submit(&ownerA, [&](JobContext&) {
    std::lock_guard lock(mutex);
    // Submitted from inside the parent's work, off the GUI thread, yet its finish must reach the
    // loop that PumpUntil runs.
    child = pool.Submit(&ownerB, [](JobContext&) {}, [&](bool) {
      childOnGui = std::this_thread::get_id() == gui;
      childDone = true;
    });
  });
  PumpUntil([&] { return parent.Finished() && childDone; });
  EXPECT_TRUE(childOnGui);
}

TEST_F(BackgroundWorkerTest, ALoopThatGoesAwayDropsWhatItsJobsSendBack) {
  Gate gate;
  std::atomic<int> ranOnDeadLoop{0};
  std::atomic<LRESULT> answer{-1};
  JobHandle job;
  // The job is submitted from a thread with a loop of its own, which is destroyed when the thread
  // returns, before the work passes the gate.
  std::thread other([&] {
    VirtualClock otherClock;
    MessageLoop otherLoop(otherClock);
    job = pool.Submit(
        &ownerA,
        [&](JobContext& ctx) {
          gate.Pass();
          ctx.PostToOwner([&] { ++ranOnDeadLoop; });
          answer = ctx.CallOwner([&] { return LRESULT{++ranOnDeadLoop}; });
        },
        [&](bool) { ++ranOnDeadLoop; });
  });
  other.join();  // its loop is gone
  gate.Open();
  // The owner's next job starts only once the first has ended.
  JobHandle next = pool.Submit(&ownerA, [](JobContext&) {});
  PumpUntil([&] { return next.Finished(); });
  EXPECT_TRUE(job.Finished());
  // The post, the call and the finish aimed at the gone loop were all dropped, and CallOwner gave
  // 0.
  EXPECT_EQ(ranOnDeadLoop, 0);
  EXPECT_EQ(answer, 0);
  EXPECT_FALSE(pool.Busy(&ownerA));
}

TEST_F(BackgroundWorkerTest, APoolStoppedBeforeItsLoopCancelsRunningWorkAndDropsFinishes) {
  // A separate pool of two workers, destroyed below while the fixture loop lives on.
  auto own = std::make_unique<BackgroundWork>(2);
  std::atomic<bool> sawCancel{false};
  int finishes = 0;
  std::latch started(1);
  JobHandle blocked = own->Submit(
      &ownerA,
      [&](JobContext& ctx) {
        started.count_down();
        WaitForCancel(ctx);
        sawCancel = true;
      },
      [&](bool) { ++finishes; });
  // A finish already queued on the loop when the pool stops.
  JobHandle done = own->Submit(&ownerB, [](JobContext&) {}, [&](bool) { ++finishes; });
  // The blocked job posts nothing, so what arrives here is the ownerB job's finish, now waiting on
  // the loop when the pool goes.
  WaitForPosted();
  started.wait();
  // Destroying the pool cancels the blocked job and waits for it, so sawCancel is true once reset
  // returns.
  own.reset();
  EXPECT_TRUE(sawCancel);
  EXPECT_TRUE(blocked.Finished());
  while (loop.PumpPending()) {
  }
  EXPECT_EQ(finishes, 0);
  EXPECT_TRUE(done.Finished());
}

TEST(BackgroundWorkerExitTest, TheSharedPoolStopsCleanlyAtExitWithWorkRunning) {
  // The threadsafe style runs the statement in a freshly executed copy of the test binary rather
  // than a plain fork of this multi-threaded process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        VirtualClock clock;
        static MessageLoop* leaked = new MessageLoop(clock);  // a loop that outlives the pool
        (void)leaked;
        std::latch started(2);
        static int owner = 0;
        for (int i = 0; i < 2; ++i) {
          // &owner + i gives two distinct owner keys, so both jobs run at once and block until
          // cancelled at exit; a post that ran would abort rather than exit with 3.
          BackgroundWork::Shared().Submit(&owner + i, [&](JobContext& ctx) {
            started.count_down();
            WaitForCancel(ctx);
            ctx.PostToOwner([] { std::abort(); });
          });
        }
        started.wait();
        std::exit(3);
      },
      ::testing::ExitedWithCode(3), "");
}

}  // namespace
