/*
 * Tests VirtualClock, whose time moves only through Advance. On the way, Advance calls each added
 * listener at every listener deadline it passes and again at the end. FakeSchedule stands in for a
 * timer queue: it reports its earliest deadline and, when told the clock moved, runs every
 * deadline now due and logs the time of each call.
 */
#include "host_sdk/core/clock.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using host_sdk::TimeMs;
using host_sdk::VirtualClock;

// Deadlines that are "run" when the clock reaches them.
class FakeSchedule : public host_sdk::ClockListener {
 public:
  explicit FakeSchedule(VirtualClock& clock) : clock_(clock) {}
  std::multiset<TimeMs> deadlines;
  std::vector<TimeMs> ran;
  std::vector<TimeMs> calls;

  std::optional<TimeMs> NextDeadline() const override {
    if (deadlines.empty()) return std::nullopt;
    return *deadlines.begin();
  }
  void OnClockAdvanced() override {
    calls.push_back(clock_.Now());
    // Every deadline not later than now runs in the same call, so both 12s run together at the one
    // stop at 12.
    while (!deadlines.empty() && *deadlines.begin() <= clock_.Now()) {
      ran.push_back(clock_.Now());
      deadlines.erase(deadlines.begin());
    }
  }

 private:
  VirtualClock& clock_;
};

TEST(VirtualClockTest, AdvanceStopsAtEveryDeadlineOnTheWay) {
  VirtualClock clock;
  FakeSchedule schedule(clock);
  clock.AddListener(&schedule);
  schedule.deadlines = {5, 12, 12, 30};
  clock.Advance(20);
  EXPECT_EQ(schedule.ran, (std::vector<TimeMs>{5, 12, 12}));
  EXPECT_EQ(clock.Now(), 20u);
  EXPECT_EQ(schedule.calls.back(), 20u);
  clock.Advance(10);
  EXPECT_EQ(schedule.ran.back(), 30u);
  clock.RemoveListener(&schedule);
  clock.Advance(5);
  EXPECT_EQ(schedule.calls.back(), 30u) << "a removed listener hears nothing";
}

TEST(VirtualClockTest, TimeMovesOnlyThroughAdvance) {
  VirtualClock clock;
  clock.Sleep(1000);
  EXPECT_EQ(clock.Now(), 0u);
  clock.Advance(0);
  EXPECT_EQ(clock.Now(), 0u);
}

}  // namespace
