/*
 * Makes waits for a worker's end and for an event share one scheme built on Signal. WaitFor blocks
 * on the Signal's condition variable, or, on a thread with a MessageLoop, registers that loop,
 * checks ready() under the mutex, handles messages and sleeps until NotifyLocked wakes the loop.
 * CWinThread and its worker share one State, read and written only under that Signal's mutex.
 */
#include "host_sdk/core/threads.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "host_sdk/core/clock.h"
#include "host_sdk/core/message_loop.h"

namespace host_sdk::detail {

// Threads without a loop block on cv. Threads with a loop block in WaitForWake instead, so
// notify_all alone would not reach them and Wake is needed too.
void Signal::NotifyLocked() {
  cv.notify_all();
  // The loops stay alive: each watcher is a thread blocked in WaitFor.
  for (MessageLoop* loop : watchers) loop->Wake();
}

bool WaitFor(Signal& signal, const std::function<bool()>& ready, DWORD timeoutMs, bool pump) {
  using SteadyClock = std::chrono::steady_clock;
  std::optional<SteadyClock::time_point> deadline;
  // Any value but INFINITE, 0 included, fixes one steady-clock deadline, so time spent handling
  // messages counts against it.
  if (timeoutMs != INFINITE) deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);

  MessageLoop* loop = MessageLoop::Current();
  if (!loop) {
    std::unique_lock lock(signal.mutex);
    if (!deadline) {
      signal.cv.wait(lock, ready);
      return true;
    }
    return signal.cv.wait_until(lock, *deadline, ready);
  }

  {
    std::lock_guard lock(signal.mutex);
    // The loop is registered before the first ready() check, so a NotifyLocked that comes after
    // that check wakes this loop.
    signal.watchers.push_back(loop);
  }
  // Unregisters on every exit, exceptions included. It erases only one matching entry, so a nested
  // wait by the same loop on the same signal removes only its own registration.
  struct Unwatch {
    Signal& signal;
    MessageLoop* loop;
    ~Unwatch() {
      std::lock_guard lock(signal.mutex);
      auto it = std::find(signal.watchers.begin(), signal.watchers.end(), loop);
      if (it != signal.watchers.end()) signal.watchers.erase(it);
    }
  } unwatch{signal, loop};

  for (;;) {
    // Read the wake count before the condition so a wake in between is seen.
    const std::uint64_t seen = loop->WakeCount();
    {
      std::lock_guard lock(signal.mutex);
      if (ready()) return true;
    }
    const bool handled = pump ? loop->PumpPending() : loop->HandleSentMessages();
    // A handler may have changed what ready() reads, so it is checked again before sleeping.
    if (handled) continue;
    // The deadline is tested only when nothing was handled. The final check under the lock still
    // counts a condition met at the deadline, so timeoutMs 0 polls once.
    if (deadline && SteadyClock::now() >= *deadline) {
      std::lock_guard lock(signal.mutex);
      return ready();
    }
    loop->WaitForWake(seen, pump, deadline);
  }
}

}  // namespace host_sdk::detail

using host_sdk::detail::Signal;
using host_sdk::detail::WaitFor;

// Shared with the worker lambda, which keeps its own reference, so a detached worker can still
// write here after the CWinThread is gone.
struct CWinThread::State {
  Signal signal;
  bool started = false;
  bool cancelled = false;
  bool finished = false;
  DWORD exitCode = STILL_ACTIVE;
};

CWinThread::CWinThread() : state_(std::make_shared<State>()) {}

CWinThread::~CWinThread() {
  if (!thread_.joinable()) return;
  if (IsCurrentThread()) {
    // A worker freeing its own object: it ends by itself.
    thread_.detach();
    return;
  }
  {
    std::lock_guard lock(state_->signal.mutex);
    // A suspended worker still waits for started or cancelled. Cancelling lets it end with exit
    // code 0, so the Wait below returns.
    if (!state_->started) {
      // Never resumed: end it without running its body.
      state_->cancelled = true;
      state_->signal.NotifyLocked();
    }
  }
  // Blocks until finished is set, handling sent messages meanwhile. The join then only waits for
  // the lambda to return.
  Wait(INFINITE, FALSE);
  thread_.join();
}

BOOL CWinThread::GetExitCode(DWORD* code) const {
  if (!code) return FALSE;
  std::lock_guard lock(state_->signal.mutex);
  *code = state_->finished ? state_->exitCode : STILL_ACTIVE;
  return TRUE;
}

bool CWinThread::IsRunning() const {
  std::lock_guard lock(state_->signal.mutex);
  return !state_->finished;
}

DWORD CWinThread::ResumeThread() {
  std::lock_guard lock(state_->signal.mutex);
  if (state_->started) return 0;
  state_->started = true;
  state_->signal.NotifyLocked();
  return 1;
}

BOOL CWinThread::Wait(DWORD timeoutMs, BOOL pumpMessages) const {
  if (IsCurrentThread()) return FALSE;
  const State& state = *state_;
  return WaitFor(
             state_->signal, [&state] { return state.finished; }, timeoutMs, pumpMessages != FALSE)
             ? TRUE
             : FALSE;
}

bool CWinThread::IsCurrentThread() const { return thread_.get_id() == std::this_thread::get_id(); }

std::unique_ptr<CWinThread> BeginThread(std::function<UINT()> body, BOOL suspended) {
  std::unique_ptr<CWinThread> thread(new CWinThread());
  // Set before the thread exists, so an unsuspended worker passes its first wait without needing a
  // notify.
  thread->state_->started = !suspended;
  thread->thread_ = std::thread([state = thread->state_, body = std::move(body)] {
    {
      std::unique_lock lock(state->signal.mutex);
      state->signal.cv.wait(lock, [&] { return state->started || state->cancelled; });
      if (state->cancelled) {
        state->exitCode = 0;
        state->finished = true;
        state->signal.NotifyLocked();
        return;
      }
    }
    const UINT code = body();
    std::lock_guard lock(state->signal.mutex);
    state->exitCode = code;
    state->finished = true;
    state->signal.NotifyLocked();
  });
  return thread;
}

std::unique_ptr<CWinThread> BeginThread(AFX_THREADPROC proc, LPVOID param, BOOL suspended) {
  return BeginThread(std::function<UINT()>([proc, param] { return proc(param); }), suspended);
}

BOOL GetExitCodeThread(const CWinThread* thread, DWORD* code) {
  return thread ? thread->GetExitCode(code) : FALSE;
}

BOOL WaitThreadTerminated(std::unique_ptr<CWinThread>& thread, CEvent* signal, BOOL deleteThread,
                          BOOL pumpMessages, DWORD /*stepMs*/) {
  // A null thread counts as ended. On the worker itself it returns FALSE without setting signal.
  if (!thread) return TRUE;
  if (thread->IsCurrentThread()) return FALSE;
  if (signal) signal->SetEvent();
  thread->Wait(INFINITE, pumpMessages);
  if (deleteThread) thread.reset();
  return TRUE;
}

void Sleep(DWORD ms) { host_sdk::HostClock().Sleep(ms); }

CEvent::CEvent(EventReset reset, BOOL signalled)
    : manual_(reset == EventReset::Manual), set_(signalled != FALSE) {}

// Wakes every waiter. With an auto-reset event, the first waiter to run ready() clears set_ and
// the others keep waiting.
BOOL CEvent::SetEvent() {
  std::lock_guard lock(signal_.mutex);
  set_ = true;
  signal_.NotifyLocked();
  return TRUE;
}

BOOL CEvent::ResetEvent() {
  std::lock_guard lock(signal_.mutex);
  set_ = false;
  return TRUE;
}

BOOL CEvent::Lock(DWORD timeoutMs) {
  // ready() runs under the signal's lock, so taking an auto-reset signal is atomic.
  return WaitFor(
             signal_,
             [this] {
               if (!set_) return false;
               if (!manual_) set_ = false;
               return true;
             },
             timeoutMs, false)
             ? TRUE
             : FALSE;
}

bool CEvent::IsSet() const {
  std::lock_guard lock(signal_.mutex);
  return set_;
}
