/*
 * Tests the thread and synchronisation layer. BeginThread returns an owning object whose exit
 * code, running state and suspend count can be queried. WaitThreadTerminated signals a worker's
 * wake event and waits for it to end, optionally pumping GUI messages and freeing the object.
 * CEvent, CCriticalSection and Sleep on the host clock are also checked. Several tests block
 * workers on events so that the main thread can observe a still-running state before releasing
 * them.
 */
#include "host_sdk/core/threads.h"

#include <gtest/gtest.h>

#include <atomic>

#include "host_sdk/core/clock.h"
#include "host_sdk/core/message_loop.h"
#include "host_sdk/core/tests/support/recording_window.h"

namespace {

using host_sdk::MessageLoop;
using host_sdk::VirtualClock;

TEST(ThreadsTest, ThreadObjectReportsRunningThenItsExitCode) {
  CEvent release(EventReset::Manual);
  auto thread = BeginThread([&]() -> UINT {
    release.Lock();
    return 5;
  });
  DWORD code = 0;
  // While the body is blocked on release, the exit code reads STILL_ACTIVE.
  ASSERT_TRUE(GetExitCodeThread(thread.get(), &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_TRUE(thread->IsRunning());

  release.SetEvent();
  EXPECT_TRUE(thread->Wait());
  // The object outlives its thread and keeps answering.
  ASSERT_TRUE(GetExitCodeThread(thread.get(), &code));
  EXPECT_EQ(code, 5u);
  EXPECT_FALSE(thread->IsRunning());
  // Querying a null thread object fails.
  EXPECT_FALSE(GetExitCodeThread(nullptr, &code));
}

UINT AddOne(LPVOID param) {
  ++*static_cast<std::atomic<int>*>(param);
  return 9;
}

TEST(ThreadsTest, SuspendedThreadRunsOnlyAfterResume) {
  std::atomic<int> runs{0};
  auto thread = BeginThread(&AddOne, &runs, TRUE);
  DWORD code = 0;
  GetExitCodeThread(thread.get(), &code);
  EXPECT_EQ(code, STILL_ACTIVE);
  // ResumeThread returns the previous suspend count: 1 on the first call, which starts the thread,
  // then 0 once it is already running.
  EXPECT_EQ(thread->ResumeThread(), 1u);
  EXPECT_EQ(thread->ResumeThread(), 0u);
  thread->Wait();
  GetExitCodeThread(thread.get(), &code);
  EXPECT_EQ(code, 9u);
  EXPECT_EQ(runs, 1);

  // Freed without ever being resumed: its body never runs.
  BeginThread(&AddOne, &runs, TRUE).reset();
  EXPECT_EQ(runs, 1);
}

TEST(ThreadsTest, WaitThreadTerminatedWakesTheWorkerAndFreesOnRequest) {
  // The worker sleeps on an auto-reset event and ends when woken with its stop flag set.
  CEvent wake(EventReset::Auto);
  std::atomic<bool> stop{false};
  auto body = [&]() -> UINT {
    while (!stop) wake.Lock();
    return 3;
  };
  auto thread = BeginThread(body);
  // The worker may already be asleep on wake. The event passed to WaitThreadTerminated is what
  // lets its loop re-check stop and return 3.
  stop = true;
  EXPECT_TRUE(WaitThreadTerminated(thread, &wake, FALSE, TRUE, 10));
  ASSERT_NE(thread, nullptr) << "kept without the delete flag";
  DWORD code = 0;
  GetExitCodeThread(thread.get(), &code);
  EXPECT_EQ(code, 3u);

  stop = false;
  thread = BeginThread(body);
  stop = true;
  // With the delete flag TRUE, the object is freed and the pointer is reset to nullptr.
  EXPECT_TRUE(WaitThreadTerminated(thread, &wake, TRUE, TRUE, 10));
  EXPECT_EQ(thread, nullptr);
  // A null thread counts as already ended.
  EXPECT_TRUE(WaitThreadTerminated(thread, nullptr, TRUE, TRUE, 10)) << "nothing to wait for";
}

TEST(ThreadsTest, WaitingWithPumpKeepsPostedMessagesAndTimersFlowing) {
  VirtualClock clock;
  MessageLoop loop(clock);
  host_sdk_test::Journal journal;
  host_sdk_test::RecordingWindow panel("panel", journal);
  ASSERT_TRUE(panel.CreateTop());
  CEvent handled(EventReset::Manual);
  panel.react = [&](UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (msg == WM_USER) handled.SetEvent();
    return std::nullopt;
  };
  // The worker ends only once the GUI thread has handled what it posted.
  const HWND target = panel.m_hWnd;
  auto worker = BeginThread([&]() -> UINT {
    ::PostMessage(target, WM_USER);
    handled.Lock();
    return 0;
  });
  // The worker blocks until the panel handles WM_USER, so this wait can end only because it
  // dispatches posted messages while waiting.
  EXPECT_TRUE(WaitThreadTerminated(worker, nullptr, TRUE, TRUE, 10));
  EXPECT_TRUE(handled.IsSet());
}

TEST(ThreadsTest, ManualEventsStaySetAutoEventsLetOneThrough) {
  CEvent manual(EventReset::Manual, TRUE);
  EXPECT_TRUE(manual.Lock());
  EXPECT_TRUE(manual.Lock());
  manual.ResetEvent();
  // Lock(0) does not wait, and it fails once the event is reset.
  EXPECT_FALSE(manual.Lock(0));

  CEvent autoReset(EventReset::Auto);
  CEvent passed(EventReset::Auto);
  std::atomic<int> through{0};
  auto waiter = [&]() -> UINT {
    autoReset.Lock();
    ++through;
    passed.SetEvent();
    return 0;
  };
  auto first = BeginThread(waiter);
  auto second = BeginThread(waiter);
  autoReset.SetEvent();
  // Both events are auto-reset, so this returns after one waiter passes. The other waiter is still
  // blocked, because the single signal was consumed.
  passed.Lock();
  EXPECT_EQ(through, 1) << "one signal lets one waiter through";
  EXPECT_FALSE(autoReset.IsSet());
  // A second signal releases the remaining waiter.
  autoReset.SetEvent();
  first->Wait();
  second->Wait();
  EXPECT_EQ(through, 2);
}

TEST(ThreadsTest, CriticalSectionIsRecursiveAndGuardsSharedState) {
  CCriticalSection cs;
  {
    CAutoLock outer(cs);
    CAutoLock inner(cs);  // the same thread may enter again
  }
  long counter = 0;
  auto add = [&]() -> UINT {
    // Each increment is made under the lock, so 2 × 10000 increments must add up to exactly 20000.
    for (int i = 0; i < 10000; ++i) {
      CAutoLock lock(cs);
      ++counter;
    }
    return 0;
  };
  auto a = BeginThread(add);
  auto b = BeginThread(add);
  a->Wait();
  b->Wait();
  EXPECT_EQ(counter, 20000);
}

TEST(ThreadsTest, SleepOnTheVirtualClockLeavesTimeAlone) {
  VirtualClock clock;
  host_sdk::SetHostClock(&clock);
  // Sleep goes through the installed host clock, so with a virtual clock it returns without
  // advancing Now.
  Sleep(500);
  EXPECT_EQ(clock.Now(), 0u);
  // Passing nullptr puts back a clock other than the virtual one.
  host_sdk::SetHostClock(nullptr);
  EXPECT_NE(&host_sdk::HostClock(), static_cast<host_sdk::Clock*>(&clock));
}

}  // namespace
