/*
 * Tests MessageLoop on a virtual clock. Posted messages and tasks arrive in posting order, and
 * timers fire in deadline order as the clock advances. The loop's end stops timers, queued work
 * and waiting senders. A RecordingWindow logs every message it receives into journal, and its
 * react hook lets a test answer or act on messages. The fixture's hook records the clock time of
 * each WM_TIMER so ticks can be compared as (time, id) pairs; tests that replace react lose that
 * record.
 */
#include "host_sdk/core/message_loop.h"

#include <gtest/gtest.h>

#include <latch>
#include <string>
#include <utility>

#include "host_sdk/core/tests/support/recording_window.h"
#include "host_sdk/core/threads.h"

namespace {

using host_sdk::MessageLoop;
using host_sdk::VirtualClock;
using host_sdk_test::Journal;
using host_sdk_test::RecordingWindow;
using host_sdk_test::Tag;

constexpr UINT kA = WM_USER + 1;
constexpr UINT kB = WM_USER + 2;

class MessageLoopTest : public ::testing::Test {
 protected:
  // (clock time, timer id) of every WM_TIMER the window received.
  std::vector<std::pair<host_sdk::TimeMs, UINT_PTR>> Ticks() const {
    std::vector<std::pair<host_sdk::TimeMs, UINT_PTR>> ticks;
    for (const auto& r : journal)
      if (r.message == WM_TIMER) ticks.emplace_back(tickTimes.at(ticks.size()), r.wParam);
    return ticks;
  }
  void RecordTickTimes() {
    window.react = [this](UINT msg, WPARAM id, LPARAM) -> std::optional<LRESULT> {
      if (msg == WM_TIMER) {
        tickTimes.push_back(clock.Now());
        // A test's per-timer action runs inside the WM_TIMER handler, after the tick's time is
        // stored.
        if (auto it = onTick.find(id); it != onTick.end()) it->second();
      }
      return std::nullopt;
    };
  }

  VirtualClock clock;
  MessageLoop loop{clock};
  Journal journal;
  RecordingWindow window{"w", journal};
  std::vector<host_sdk::TimeMs> tickTimes;
  std::map<UINT_PTR, std::function<void()>> onTick;

  void SetUp() override {
    ASSERT_TRUE(window.CreateTop());
    // Messages sent while creating the window are cleared, so journal holds only what each test
    // causes.
    journal.clear();
    RecordTickTimes();
  }
};

TEST_F(MessageLoopTest, PostedMessagesArriveInOrderThenDueTimers) {
  window.SetTimer(7, 10);
  window.PostMessage(kA, 1);
  window.PostMessage(kB, 2);
  window.PostMessage(kA, 3);
  EXPECT_TRUE(journal.empty()) << "posting delivers nothing by itself";

  // Advancing the clock pumps the loop: the posted messages come first, in posting order, then the
  // timer due at 10.
  clock.Advance(10);
  ASSERT_EQ(journal.size(), 4u);
  EXPECT_EQ(Tag(journal[0].window, journal[0].message), Tag("w", kA));
  EXPECT_EQ(journal[0].wParam, 1u);
  EXPECT_EQ(journal[1].wParam, 2u);
  EXPECT_EQ(journal[2].wParam, 3u);
  EXPECT_EQ(journal[3].message, WM_TIMER);
  EXPECT_EQ(journal[3].wParam, 7u);
}

TEST_F(MessageLoopTest, MessagesPostedDuringAPassWaitForTheNext) {
  window.react = [&](UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (msg == kA) window.PostMessage(kA);  // keeps posting itself
    return std::nullopt;
  };
  window.PostMessage(kA);
  // The message posted by the handler stays queued for the next pass, so a self-reposting message
  // cannot keep one pass running.
  EXPECT_TRUE(loop.PumpPending());
  EXPECT_EQ(journal.size(), 1u);
  EXPECT_EQ(loop.PostedCount(), 1u);
  loop.PumpPending();
  EXPECT_EQ(journal.size(), 2u);
}

struct TimerCase {
  const char* name;
  std::vector<std::pair<UINT_PTR, UINT>> timers;  // id and period in ms, set in this order
  host_sdk::TimeMs advance;
  std::vector<std::pair<host_sdk::TimeMs, UINT_PTR>> expected;
};

TEST_F(MessageLoopTest, PostedTasksRunInOrderWithPostedMessages) {
  std::vector<std::string> order;
  window.react = [&](UINT msg, WPARAM w, LPARAM) -> std::optional<LRESULT> {
    if (msg == kA) order.push_back("message " + std::to_string(w));
    return std::nullopt;
  };
  window.PostMessage(kA, 1);
  loop.PostTask([&] { order.push_back("task 1"); });
  loop.PostTask([&] { order.push_back("task 2"); });
  window.PostMessage(kA, 2);
  loop.PostTask([&] { order.push_back("task 3"); });
  // Messages and tasks share one queue: 2 messages and 3 tasks.
  EXPECT_EQ(loop.PostedCount(), 5u);

  // A wait that may run completions but no window message stops at the first message.
  EXPECT_FALSE(loop.RunLeadingTasks());
  EXPECT_TRUE(order.empty());
  loop.PumpPending();
  EXPECT_EQ(order, (std::vector<std::string>{"message 1", "task 1", "task 2", "message 2", "task 3"}));
  loop.PostTask([&] { order.push_back("task 4"); });
  window.PostMessage(kA, 3);
  // With task 4 ahead of message 3, RunLeadingTasks runs the task, returns true and stops at the
  // message, leaving one item.
  EXPECT_TRUE(loop.RunLeadingTasks());
  EXPECT_EQ(order.back(), "task 4");
  EXPECT_EQ(loop.PostedCount(), 1u);
}

TEST(MessageLoopLinkTest, PostsThroughALinkToAGoneLoopAreDropped) {
  std::shared_ptr<MessageLoop::Link> link;
  int ran = 0;
  {
    VirtualClock clock;
    MessageLoop loop(clock);
    link = loop.GetLink();
    EXPECT_TRUE(link->Alive());
    EXPECT_TRUE(link->PostTask([&] { ++ran; }));
    EXPECT_EQ(link->Call([] { return LRESULT{5}; }), 5) << "a call on the loop's own thread runs at once";
    loop.PumpPending();
    EXPECT_EQ(ran, 1);
    // A task still queued when the loop goes is freed, not run.
    link->PostTask([&] { ++ran; });
  }
  EXPECT_FALSE(link->Alive());
  EXPECT_FALSE(link->PostTask([&] { ++ran; }));
  // Once the loop is gone, Alive is false, posts are refused and Call returns 0 without running
  // anything.
  EXPECT_EQ(link->Call([] { return LRESULT{5}; }), 0);
  EXPECT_EQ(ran, 1);
}

TEST_F(MessageLoopTest, TimersTickInDeadlineOrderOnTheVirtualClock) {
  // Times are relative to each case's start. Two timers due together tick in the order they were
  // set. A period of 1 ticks at 10 and 20, so short periods are raised to 10. Advancing 49 does
  // not reach a deadline of 50.
  const TimerCase cases[] = {
      {"one timer", {{1, 10}}, 35, {{10, 1}, {20, 1}, {30, 1}}},
      {"two periods interleave", {{1, 10}, {2, 15}}, 30, {{10, 1}, {15, 2}, {20, 1}, {30, 1}, {30, 2}}},
      {"same deadline in the order set", {{5, 20}, {3, 20}}, 20, {{20, 5}, {20, 3}}},
      {"period below the minimum", {{9, 1}}, 25, {{10, 9}, {20, 9}}},
      {"nothing due yet", {{1, 50}}, 49, {}},
  };
  for (const TimerCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Cases share the clock; times are taken from the start of each.
    journal.clear();
    tickTimes.clear();
    for (auto [id, period] : c.timers) window.SetTimer(id, period);
    const host_sdk::TimeMs start = clock.Now();
    clock.Advance(c.advance);
    auto ticks = Ticks();
    for (auto& t : ticks) t.first -= start;
    EXPECT_EQ(ticks, c.expected);
    // Timers are killed so they do not tick in the next case, which shares the clock.
    for (auto [id, period] : c.timers) window.KillTimer(id);
  }
}

TEST_F(MessageLoopTest, KillingTimersInsideTheHandler) {
  window.SetTimer(1, 10);
  window.SetTimer(2, 10);
  int firstTicks = 0;
  onTick[1] = [&] {
    // The second tick of timer 1 kills itself and timer 2, due at the same instant.
    if (++firstTicks == 2) {
      window.KillTimer(1);
      window.KillTimer(2);
    }
  };
  clock.Advance(100);
  const std::vector<std::pair<host_sdk::TimeMs, UINT_PTR>> expected = {{10, 1}, {10, 2}, {20, 1}};
  // Timer 2's tick due at 20 is dropped, though it was already due when timer 1's handler killed
  // it.
  EXPECT_EQ(Ticks(), expected);
  EXPECT_FALSE(loop.HasTimer(window.m_hWnd, 1));
  EXPECT_FALSE(loop.NextDeadline().has_value());
}

TEST_F(MessageLoopTest, RestartingATimerInsideItsHandlerTakesTheNewPeriod) {
  window.SetTimer(1, 10);
  onTick[1] = [&] {
    window.KillTimer(1);
    window.SetTimer(1, 25);
  };
  clock.Advance(60);
  // The restarted timer counts its new period from the restart: 10, then 10 + 25 = 35, then 60.
  const std::vector<std::pair<host_sdk::TimeMs, UINT_PTR>> expected = {{10, 1}, {35, 1}, {60, 1}};
  EXPECT_EQ(Ticks(), expected);
}

TEST_F(MessageLoopTest, TimersOfADestroyedWindowStop) {
  Journal other;
  RecordingWindow second("second", other);
  ASSERT_TRUE(second.CreateTop());
  second.SetTimer(4, 10);
  window.SetTimer(4, 10);
  const HWND gone = second.m_hWnd;
  second.DestroyWindow();
  // Destroying a window removes its timers, so only the first window's timer 4 ticks at 10.
  EXPECT_FALSE(loop.HasTimer(gone, 4));
  clock.Advance(10);
  EXPECT_EQ(Ticks().size(), 1u);
}

TEST_F(MessageLoopTest, RunUntilHandlesWhatAWorkerPosts) {
  constexpr int kCount = 50;
  int received = 0;
  window.react = [&](UINT msg, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    if (msg == kA) {
      EXPECT_EQ(static_cast<int>(wParam), received) << "posts arrive in order";
      ++received;
    }
    return std::nullopt;
  };
  const HWND target = window.m_hWnd;
  // PostMessage from another thread reaches this loop, and RunUntil sleeps between passes until
  // all 50 are handled.
  auto worker = BeginThread([target]() -> UINT {
    for (int i = 0; i < kCount; ++i) ::PostMessage(target, kA, static_cast<WPARAM>(i));
    return 0;
  });
  loop.RunUntil([&] { return received == kCount; });
  EXPECT_EQ(received, kCount);
  worker->Wait();
}

TEST(MessageLoopLifeTest, ALoopThatGoesAwayReleasesWaitingSenders) {
  VirtualClock clock;
  auto loop = std::make_unique<MessageLoop>(clock);
  Journal journal;
  auto window = std::make_unique<RecordingWindow>("w", journal);
  ASSERT_TRUE(window->CreateTop());
  const HWND target = window->m_hWnd;

  const std::uint64_t seen = loop->WakeCount();
  LRESULT answer = -1;
  auto worker = BeginThread([&]() -> UINT {
    answer = ::SendMessage(target, kA);
    return 0;
  });
  // Returns once the worker's send has woken the loop, so the send is waiting when the loop is
  // destroyed.
  loop->WaitForWake(seen, false);  // the worker's send is queued
  loop.reset();                    // destroys the window first, then releases the sender
  worker->Wait();
  // The blocked sender gets 0, kA never reaches the window, and the window's handle is cleared.
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(std::count_if(journal.begin(), journal.end(), [](auto& r) { return r.message == kA; }), 0);
  EXPECT_FALSE(IsWindow(target));
  EXPECT_EQ(window->m_hWnd, nullptr);
}

TEST(MessageLoopLifeTest, OneLoopPerThread) {
  VirtualClock clock;
  MessageLoop loop(clock);
  EXPECT_EQ(MessageLoop::Current(), &loop);
  // A second loop on a thread that already has one throws.
  EXPECT_THROW(MessageLoop second(clock), std::logic_error);
}

TEST(MessageLoopLifeTest, WindowsNeedALoopOnTheirThread) {
  CWnd wnd;
  // No loop exists on this thread, so creating a window throws.
  EXPECT_THROW(wnd.Create(L"", L"", 0, CRect(0, 0, 1, 1), nullptr, 0), std::logic_error);
}

}  // namespace
