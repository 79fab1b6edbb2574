/*
 * Listeners live in a mutex-guarded list that subclasses read as copies, so a listener can add or
 * remove itself while the list is walked. RealClock counts milliseconds of steady time from its
 * construction and waits on a condition variable up to a deadline. VirtualClock holds a time that
 * only Advance moves: it steps to each later listener deadline in turn and notifies the listeners
 * so they run what is due, then lands exactly on the target. HostClock returns the installed
 * clock, or a real clock built on first use.
 */
#include "host_sdk/core/clock.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace host_sdk {

void Clock::AddListener(ClockListener* listener) {
  std::lock_guard lock(listenersMutex_);
  listeners_.push_back(listener);
}

void Clock::RemoveListener(ClockListener* listener) {
  std::lock_guard lock(listenersMutex_);
  std::erase(listeners_, listener);
}

// Returns a copy so callers can call listeners without holding listenersMutex_, and a listener may
// add or remove itself meanwhile.
std::vector<ClockListener*> Clock::Listeners() const {
  std::lock_guard lock(listenersMutex_);
  return listeners_;
}

bool Clock::IsListening(ClockListener* listener) const {
  std::lock_guard lock(listenersMutex_);
  return std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end();
}

RealClock::RealClock() : start_(std::chrono::steady_clock::now()) {}

TimeMs RealClock::Now() const {
  return static_cast<TimeMs>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_)
          .count());
}

void RealClock::Sleep(std::uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void RealClock::WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                          std::optional<TimeMs> deadline) {
  if (!deadline) {
    cv.wait(lock);
    return;
  }
  // The deadline uses the same origin as Now(), so a deadline of 1500 wakes 1.5 s after this clock
  // was constructed.
  cv.wait_until(lock, start_ + std::chrono::milliseconds(*deadline));
}

TimeMs VirtualClock::Now() const {
  std::lock_guard lock(mutex_);
  return now_;
}

void VirtualClock::Sleep(std::uint32_t) { std::this_thread::yield(); }

void VirtualClock::WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                             std::optional<TimeMs>) {
  // The deadline is ignored; only a notification, such as one a listener gives when Advance tells
  // it time moved, ends the wait.
  cv.wait(lock);
}

void VirtualClock::Notify() {
  // A listener may go away while an earlier one runs (a window destroying a loop).
  for (ClockListener* listener : Listeners()) {
    if (IsListening(listener)) listener->OnClockAdvanced();
  }
}

void VirtualClock::Advance(TimeMs ms) {
  // Example: now 100, ms 50, target 150, listener deadlines 120 and 200: the loop moves to 120 and
  // notifies, sees 200 beyond 150 and stops.
  const TimeMs target = Now() + ms;
  for (;;) {
    Notify();
    const TimeMs now = Now();
    std::optional<TimeMs> next;
    for (ClockListener* listener : Listeners()) {
      // Deadlines at or before now belong to listeners that have not run yet
      // (other threads); stepping considers only later ones so it cannot spin.
      if (auto d = listener->NextDeadline(); d && *d > now && (!next || *d < *next)) next = d;
    }
    if (!next || *next > target) break;
    std::lock_guard lock(mutex_);
    now_ = *next;
  }
  // In the example, time then moves from 120 to 150 and the listeners are told once more; with no
  // deadline left it jumps straight to the target.
  bool moved = false;
  {
    std::lock_guard lock(mutex_);
    if (now_ < target) {
      now_ = target;
      moved = true;
    }
  }
  if (moved) Notify();
}

namespace {
std::atomic<Clock*> g_hostClock{nullptr};

RealClock& DefaultClock() {
  static RealClock clock;
  return clock;
}
}  // namespace

Clock& HostClock() {
  // Read atomically, so SetHostClock from another thread is seen without a lock.
  Clock* clock = g_hostClock.load();
  return clock ? *clock : DefaultClock();
}

void SetHostClock(Clock* clock) { g_hostClock.store(clock); }

}  // namespace host_sdk
