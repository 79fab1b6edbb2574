#pragma once
// The message queue of one GUI thread: posted messages, messages sent from
// other threads, and timers per (window, id) on the loop's clock.
//
// A pass (PumpPending) handles the sent messages, then the posted messages
// that were queued when the pass began, in order, then every timer that is
// due, in deadline order. Sent messages are also handled between posted ones
// and whenever the thread waits (WaitThreadTerminated, a cross-thread send),
// so a worker's send and a GUI wait never deadlock.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "host_sdk/core/clock.h"
#include "host_sdk/core/types.h"

// A queued window message.
struct MSG {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  DWORD time = 0;  // loop clock, milliseconds
  POINT pt{};
};

inline constexpr UINT USER_TIMER_MINIMUM = 10;  // shorter periods are raised to this

namespace host_sdk {

class MessageLoop final : public ClockListener {
 public:
  // Becomes the loop of the calling thread; a thread has at most one. The
  // clock must outlive the loop.
  explicit MessageLoop(Clock& clock = HostClock());
  // Releases senders still waiting (their sends return 0) and drops the rest.
  ~MessageLoop() override;
  MessageLoop(const MessageLoop&) = delete;
  MessageLoop& operator=(const MessageLoop&) = delete;

  // The loop of the calling thread, or null.
  static MessageLoop* Current();
  Clock& GetClock() const { return clock_; }
  std::thread::id ThreadId() const { return thread_; }
  bool IsOwnerThread() const { return std::this_thread::get_id() == thread_; }

  // --- pumping (owner thread)
  // One pass; true when anything was handled.
  bool PumpPending();
  // Handles only messages sent from other threads; true when any were.
  bool HandleSentMessages();
  // Runs the posted tasks at the head of the queue, stopping at the first
  // window message so that order holds; true when any ran. For waits that
  // must let queued completions through but dispatch no window message.
  bool RunLeadingTasks();
  // Pumps, and waits for work in between, until done() holds.
  void RunUntil(const std::function<bool()>& done);

  // --- queues (any thread)
  void Post(const MSG& msg);
  // Runs task on the owner thread, in order with the posted messages.
  void PostTask(std::function<void()> task);
  // Runs fn on the owner thread and returns its result: at once on that
  // thread, else queued as a sent message while the caller blocks (handling
  // messages sent to its own loop meanwhile). 0 when the loop goes away first.
  LRESULT Call(std::function<LRESULT()> fn);
  // The two halves of Call for callers that must queue under their own lock.
  class SentCall;
  std::shared_ptr<SentCall> QueueCall(std::function<LRESULT()> fn);
  static LRESULT WaitForCall(const std::shared_ptr<SentCall>& call);
  std::size_t PostedCount() const;

  // A link any thread may keep past the loop's end: posts and calls through
  // it after the loop is gone are dropped instead of touching freed memory.
  class Link;
  std::shared_ptr<Link> GetLink() const { return link_; }

  // --- timers (any thread; WM_TIMER is delivered on the owner thread)
  // Starts or restarts the timer (hwnd, id); the first tick is one period from now.
  void SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs);
  bool KillTimer(HWND hwnd, UINT_PTR id);
  void KillTimers(HWND hwnd);
  bool HasTimer(HWND hwnd, UINT_PTR id) const;

  // --- waking (any thread)
  // Counts every wake; a waiter reads it before checking its condition and
  // then waits for it to change, so no wake is lost.
  std::uint64_t WakeCount() const;
  void Wake();
  // Owner thread: returns once WakeCount() differs from seen, when untilTimer
  // is set and the next timer falls due on the clock, or at realDeadline.
  void WaitForWake(std::uint64_t seen, bool untilTimer,
                   std::optional<std::chrono::steady_clock::time_point> realDeadline = std::nullopt);
  // Called (from any thread) whenever work arrives; lets a GUI toolkit's own
  // event loop drive this one.
  void SetWakeHandler(std::function<void()> handler);

  // ClockListener
  std::optional<TimeMs> NextDeadline() const override;
  void OnClockAdvanced() override;

 private:
  struct Timer {
    HWND hwnd;
    UINT_PTR id;
    TimeMs period;
    TimeMs due;
    std::uint64_t seq;
  };

  struct Posted {
    MSG msg;
    std::function<void()> task;  // set for PostTask
  };

  // Returns the handler to call once the lock is released.
  std::function<void()> WakeLocked();
  bool RunDueTimers();
  std::optional<TimeMs> NextDeadlineLocked() const;

  Clock& clock_;
  std::thread::id thread_;
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::shared_ptr<Link> link_;
  std::deque<Posted> posted_;
  std::deque<std::shared_ptr<SentCall>> sent_;
  std::vector<Timer> timers_;
  std::uint64_t timerSeq_ = 0;
  std::uint64_t wakeCount_ = 0;
  bool closed_ = false;
  std::function<void()> wakeHandler_;
};

class MessageLoop::Link {
 public:
  explicit Link(MessageLoop* loop) : loop_(loop) {}
  // False when the loop is gone (the task is dropped).
  bool PostTask(std::function<void()> task);
  // MessageLoop::Call; 0 when the loop is gone or goes away first.
  LRESULT Call(std::function<LRESULT()> fn);
  bool Alive() const;

 private:
  friend class MessageLoop;
  mutable std::mutex mutex_;
  MessageLoop* loop_;
};

}  // namespace host_sdk

// Hands a posted message to its window: the window's PreTranslateMessage
// chain first, then its WindowProc. A message for a window that is gone, or
// that belongs to another thread, is dropped (result 0).
LRESULT DispatchMessage(const MSG* msg);
