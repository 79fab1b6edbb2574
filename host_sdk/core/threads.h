#pragma once
// Worker threads, waits and locks of the host library.
//
// Every blocking wait here (a thread's end, an event) handles the messages
// that other threads send to the waiting thread's message loop, so a worker
// that sends to the GUI thread while the GUI thread waits for it cannot
// deadlock. Timed waits count real time; tests wait without a time limit.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "host_sdk/core/types.h"

inline constexpr DWORD STILL_ACTIVE = 259;
inline constexpr DWORD INFINITE = 0xFFFFFFFF;

using AFX_THREADPROC = UINT (*)(LPVOID);

namespace host_sdk {
class MessageLoop;

namespace detail {
// What a waitable object shares with the threads and loops waiting on it.
struct Signal {
  std::mutex mutex;
  std::condition_variable cv;
  std::vector<MessageLoop*> watchers;
  // Caller holds mutex.
  void NotifyLocked();
};

// Waits until ready() (called with signal.mutex held) holds or the time is
// up; true when ready. On a thread with a message loop it handles sent
// messages meanwhile, and with pump also posted messages and timers.
bool WaitFor(Signal& signal, const std::function<bool()>& ready, DWORD timeoutMs, bool pump);
}  // namespace detail
}  // namespace host_sdk

class CEvent;

// A worker thread. The object stays valid after the thread has ended and
// keeps its exit code; deleting it while the thread still runs waits for the
// thread (handling sent messages), so nothing the worker uses is freed under it.
class CWinThread {
 public:
  ~CWinThread();
  CWinThread(const CWinThread&) = delete;
  CWinThread& operator=(const CWinThread&) = delete;

  // STILL_ACTIVE while the thread has not ended (also while suspended).
  BOOL GetExitCode(DWORD* code) const;
  bool IsRunning() const;
  // Starts a thread created suspended; returns the previous suspend count.
  DWORD ResumeThread();
  // TRUE once the thread has ended within the time.
  BOOL Wait(DWORD timeoutMs = INFINITE, BOOL pumpMessages = FALSE) const;
  bool IsCurrentThread() const;

 private:
  friend std::unique_ptr<CWinThread> BeginThread(std::function<UINT()> body, BOOL suspended);
  struct State;
  CWinThread();

  std::shared_ptr<State> state_;
  std::thread thread_;
};

// Starts a worker; with suspended it waits for ResumeThread.
std::unique_ptr<CWinThread> BeginThread(AFX_THREADPROC proc, LPVOID param, BOOL suspended = FALSE);
std::unique_ptr<CWinThread> BeginThread(std::function<UINT()> body, BOOL suspended = FALSE);

// FALSE for a null thread.
BOOL GetExitCodeThread(const CWinThread* thread, DWORD* code);

// Waits until the worker has ended. signal, when given, is set first so that
// a worker blocked on it wakes and sees its stop request. With pumpMessages
// the GUI thread keeps handling posted messages and timers meanwhile (sent
// messages are handled either way). With deleteThread the thread object is
// freed afterwards. The wait follows the thread's end rather than polling, so
// stepMs is only the callers' hint. FALSE when called on the worker itself.
BOOL WaitThreadTerminated(std::unique_ptr<CWinThread>& thread, CEvent* signal, BOOL deleteThread,
                          BOOL pumpMessages, DWORD stepMs);

// Sleeps on the host clock; under a virtual clock it returns at once.
void Sleep(DWORD ms);

// A recursive lock, as the host's critical sections are.
class CCriticalSection {
 public:
  void Lock() { mutex_.lock(); }
  void Unlock() { mutex_.unlock(); }
  BOOL TryLock() { return mutex_.try_lock() ? TRUE : FALSE; }
  // Standard lockable, for std::lock_guard and friends.
  void lock() { Lock(); }
  void unlock() { Unlock(); }
  bool try_lock() { return mutex_.try_lock(); }

 private:
  std::recursive_mutex mutex_;
};

// Holds a critical section for a scope.
class CAutoLock {
 public:
  explicit CAutoLock(CCriticalSection& cs) : cs_(cs) { cs_.Lock(); }
  ~CAutoLock() { cs_.Unlock(); }
  CAutoLock(const CAutoLock&) = delete;
  CAutoLock& operator=(const CAutoLock&) = delete;

 private:
  CCriticalSection& cs_;
};

enum class EventReset { Manual, Auto };

// A manual-reset event stays set until reset; an auto-reset event lets one
// waiter through and resets itself.
class CEvent {
 public:
  explicit CEvent(EventReset reset = EventReset::Auto, BOOL signalled = FALSE);
  CEvent(const CEvent&) = delete;
  CEvent& operator=(const CEvent&) = delete;

  BOOL SetEvent();
  BOOL ResetEvent();
  // TRUE when set within the time; takes the signal of an auto-reset event.
  BOOL Lock(DWORD timeoutMs = INFINITE);
  bool IsSet() const;

 private:
  const bool manual_;
  bool set_;
  mutable host_sdk::detail::Signal signal_;
};
