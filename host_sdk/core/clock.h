#pragma once
// Time for the host stand-in. Timers and sleeps read one injectable clock:
// real time in the demo host, a virtual clock in tests so that everything
// due runs deterministically when the test advances it.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace host_sdk {

// Milliseconds on a monotonic scale; only differences mean anything.
using TimeMs = std::uint64_t;

// Something that keeps deadlines on a clock (a message loop with timers).
class ClockListener {
 public:
  virtual ~ClockListener() = default;
  // Earliest deadline still to run, if any.
  virtual std::optional<TimeMs> NextDeadline() const = 0;
  // Time moved: run what is due when on the listener's own thread, else wake it.
  virtual void OnClockAdvanced() = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual TimeMs Now() const = 0;
  virtual void Sleep(std::uint32_t ms) = 0;
  // Blocks on cv (with lock held by the caller) until notified or, when the
  // clock drives time itself, until deadline. A virtual clock only wakes
  // through notification: its time moves when the test advances it, and
  // Advance tells the listeners.
  virtual void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                         std::optional<TimeMs> deadline) = 0;

  void AddListener(ClockListener* listener);
  void RemoveListener(ClockListener* listener);

 protected:
  std::vector<ClockListener*> Listeners() const;
  bool IsListening(ClockListener* listener) const;

 private:
  mutable std::mutex listenersMutex_;
  std::vector<ClockListener*> listeners_;
};

class RealClock final : public Clock {
 public:
  RealClock();
  TimeMs Now() const override;
  void Sleep(std::uint32_t ms) override;
  void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                 std::optional<TimeMs> deadline) override;

 private:
  std::chrono::steady_clock::time_point start_;
};

// Starts at 0 and moves only through Advance. Sleep returns at once without
// moving time: a worker's sleep must not fire the GUI thread's timers.
class VirtualClock final : public Clock {
 public:
  TimeMs Now() const override;
  void Sleep(std::uint32_t ms) override;
  void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                 std::optional<TimeMs> deadline) override;

  // Steps from deadline to deadline up to Now() + ms; at each step the
  // listeners run what is due, in deadline order.
  void Advance(TimeMs ms);

 private:
  void Notify();
  mutable std::mutex mutex_;
  TimeMs now_ = 0;
};

// The process-wide clock used by Sleep and by message loops made without an
// explicit clock. Tests install a VirtualClock before starting anything.
Clock& HostClock();
void SetHostClock(Clock* clock);  // nullptr restores the real clock

}  // namespace host_sdk
