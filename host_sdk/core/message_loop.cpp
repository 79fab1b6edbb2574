/*
 * A per-thread message loop that queues posted messages and tasks, runs calls sent from other
 * threads and waits for their results, and fires timers driven by a shared Clock. Each thread may
 * own one loop, recorded in t_current. Posting, sending and timer changes run under mutex_, raise
 * wakeCount_ through WakeLocked, and call the wake handler only after unlocking. Waiters read the
 * wake count before checking for work, so a wake that lands between the check and the sleep is not
 * lost. Other threads reach the loop through Link, which the destructor clears first, so posts and
 * calls through it then quietly do nothing.
 */
#include "host_sdk/core/message_loop.h"

#include <algorithm>
#include <stdexcept>

#include "host_sdk/core/window.h"

namespace host_sdk {

namespace {
// The loop of this thread; QueueCall records it as the waiter, so a sending thread with a loop can
// serve calls sent to it while it waits.
thread_local MessageLoop* t_current = nullptr;
}  // namespace

// One cross-thread call, shared by the sender and the target loop; result_ and done_ are read and
// written under mutex_. A sender without a loop has a null waiter and blocks on cv_ instead.
class MessageLoop::SentCall {
 public:
  SentCall(std::function<LRESULT()> fn, MessageLoop* waiter) : fn_(std::move(fn)), waiter_(waiter) {}

  // Runs on the target loop's thread, from HandleSentMessages.
  void Run() { Complete(fn_()); }

  void Complete(LRESULT result) {
    {
      // The sender's loop is woken under this lock: the sender cannot see
      // done_, return and free its loop before the wake has happened.
      std::lock_guard lock(mutex_);
      result_ = result;
      done_ = true;
      if (waiter_) waiter_->Wake();
    }
    // WaitBlocking's predicate on done_ makes the notify outside the lock and any spurious wake
    // harmless.
    cv_.notify_all();
  }

  bool Done() const {
    std::lock_guard lock(mutex_);
    return done_;
  }

  LRESULT Result() const {
    std::lock_guard lock(mutex_);
    return result_;
  }

  void WaitBlocking() {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [this] { return done_; });
  }

  MessageLoop* Waiter() const { return waiter_; }

 private:
  std::function<LRESULT()> fn_;
  MessageLoop* const waiter_;
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  bool done_ = false;
  LRESULT result_ = 0;
};

MessageLoop::MessageLoop(Clock& clock)
    : clock_(clock), thread_(std::this_thread::get_id()), link_(std::make_shared<Link>(this)) {
  // The check comes before registration, so a refused loop leaves the thread's loop unchanged.
  if (t_current) throw std::logic_error("this thread already has a message loop");
  t_current = this;
  // Each clock advance now calls OnClockAdvanced.
  clock_.AddListener(this);
}

MessageLoop::~MessageLoop() {
  {
    // A poster holds this lock while it queues, so none is half-way in.
    std::lock_guard lock(link_->mutex_);
    link_->loop_ = nullptr;
  }
  clock_.RemoveListener(this);
  // While the loop still works, so their WM_DESTROY handlers may kill timers.
  detail::DestroyWindowsOf(this);
  // Calls still queued are completed with 0 so that their senders return; posted messages and
  // tasks are dropped without running.
  std::deque<std::shared_ptr<SentCall>> pending;
  std::deque<Posted> dropped;  // tasks are freed outside the lock: they may own anything
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    pending.swap(sent_);
    dropped.swap(posted_);
    timers_.clear();
  }
  for (auto& call : pending) call->Complete(0);
  dropped.clear();
  // Only when this loop is still the thread's current one.
  if (t_current == this) t_current = nullptr;
}

MessageLoop* MessageLoop::Current() { return t_current; }

// Callers hold mutex_; the handler is handed back to be called after unlocking, so a handler that
// posts or wakes again cannot deadlock on mutex_.
std::function<void()> MessageLoop::WakeLocked() {
  ++wakeCount_;
  cv_.notify_all();
  return wakeHandler_;
}

void MessageLoop::Wake() {
  std::function<void()> handler;
  {
    std::lock_guard lock(mutex_);
    handler = WakeLocked();
  }
  if (handler) handler();
}

std::uint64_t MessageLoop::WakeCount() const {
  std::lock_guard lock(mutex_);
  return wakeCount_;
}

void MessageLoop::SetWakeHandler(std::function<void()> handler) {
  std::lock_guard lock(mutex_);
  wakeHandler_ = std::move(handler);
}

void MessageLoop::Post(const MSG& msg) {
  std::function<void()> handler;
  {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    MSG queued = msg;
    // The queue time from the clock replaces whatever time the caller set.
    queued.time = static_cast<DWORD>(clock_.Now());
    posted_.push_back(Posted{queued, {}});
    handler = WakeLocked();
  }
  if (handler) handler();
}

void MessageLoop::PostTask(std::function<void()> task) {
  if (!task) return;
  std::function<void()> handler;
  {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    Posted queued;
    queued.msg.time = static_cast<DWORD>(clock_.Now());
    queued.task = std::move(task);
    posted_.push_back(std::move(queued));
    handler = WakeLocked();
  }
  if (handler) handler();
}

// Runs tasks only while they sit at the front and stops at the first plain message, so messages
// keep their order; tasks that the tasks themselves post at the front also run in this call.
bool MessageLoop::RunLeadingTasks() {
  bool any = false;
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(mutex_);
      if (posted_.empty() || !posted_.front().task) break;
      task = std::move(posted_.front().task);
      posted_.pop_front();
    }
    task();
    any = true;
  }
  return any;
}

bool MessageLoop::Link::PostTask(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  if (!loop_) return false;
  loop_->PostTask(std::move(task));
  return true;
}

// The call is queued under the Link's lock, so the loop cannot be destroyed between the check and
// the queueing; once the loop is gone the result is 0.
LRESULT MessageLoop::Link::Call(std::function<LRESULT()> fn) {
  std::shared_ptr<SentCall> call;
  {
    std::lock_guard lock(mutex_);
    if (!loop_) return 0;
    if (!loop_->IsOwnerThread()) call = loop_->QueueCall(std::move(fn));
  }
  // On the loop's own thread the loop cannot go away under the call.
  if (!call) return fn();
  return WaitForCall(call);
}

bool MessageLoop::Link::Alive() const {
  std::lock_guard lock(mutex_);
  return loop_ != nullptr;
}

std::size_t MessageLoop::PostedCount() const {
  std::lock_guard lock(mutex_);
  return posted_.size();
}

// A call arriving after close is completed at once with 0, and its sender returns without waiting.
std::shared_ptr<MessageLoop::SentCall> MessageLoop::QueueCall(std::function<LRESULT()> fn) {
  auto call = std::make_shared<SentCall>(std::move(fn), Current());
  std::function<void()> handler;
  bool queued = false;
  {
    std::lock_guard lock(mutex_);
    if (!closed_) {
      sent_.push_back(call);
      handler = WakeLocked();
      queued = true;
    }
  }
  if (!queued) call->Complete(0);
  if (handler) handler();
  return call;
}

LRESULT MessageLoop::WaitForCall(const std::shared_ptr<SentCall>& call) {
  MessageLoop* mine = call->Waiter();
  if (!mine) {
    call->WaitBlocking();
    return call->Result();
  }
  for (;;) {
    // The count is read before Done is checked, so a Complete that happens after the check has
    // already raised the count and WaitForWake returns at once.
    const std::uint64_t seen = mine->WakeCount();
    if (call->Done()) break;
    // Serve what others send to this thread, or two threads sending to each
    // other would wait forever.
    if (mine->HandleSentMessages()) continue;
    // untilTimer is false: the sender does not fire its own timers while it waits.
    mine->WaitForWake(seen, false);
  }
  return call->Result();
}

LRESULT MessageLoop::Call(std::function<LRESULT()> fn) {
  if (IsOwnerThread()) return fn();
  return WaitForCall(QueueCall(std::move(fn)));
}

// Each call runs outside the lock, so a call may itself send or post.
bool MessageLoop::HandleSentMessages() {
  bool any = false;
  for (;;) {
    std::shared_ptr<SentCall> call;
    {
      std::lock_guard lock(mutex_);
      if (sent_.empty()) break;
      call = std::move(sent_.front());
      sent_.pop_front();
    }
    call->Run();
    any = true;
  }
  return any;
}

// Order: sent calls first, then the posted items counted at the start, each followed by any newly
// sent calls, then due timers. Returns whether anything ran.
bool MessageLoop::PumpPending() {
  bool any = HandleSentMessages();
  std::size_t count;
  {
    std::lock_guard lock(mutex_);
    count = posted_.size();
  }
  // Only what was queued when the pass began: a handler that keeps posting
  // cannot hold the pass forever.
  for (std::size_t i = 0; i < count; ++i) {
    Posted next;
    {
      std::lock_guard lock(mutex_);
      if (posted_.empty()) break;
      next = std::move(posted_.front());
      posted_.pop_front();
    }
    if (next.task)
      next.task();
    else
      DispatchMessage(&next.msg);
    any = true;
    HandleSentMessages();
  }
  if (RunDueTimers()) any = true;
  return any;
}

void MessageLoop::RunUntil(const std::function<bool()>& done) {
  while (!done()) {
    const std::uint64_t seen = WakeCount();
    if (PumpPending()) continue;
    if (done()) break;
    // Sleeps until a wake or until the earliest timer falls due.
    WaitForWake(seen, true);
  }
}

// Returns when the wake count moves, the loop closes, a timer is due (with untilTimer), or
// realDeadline passes; otherwise the clock does the sleeping, with no deadline when no timer is
// due.
void MessageLoop::WaitForWake(std::uint64_t seen, bool untilTimer,
                              std::optional<std::chrono::steady_clock::time_point> realDeadline) {
  std::unique_lock lock(mutex_);
  while (wakeCount_ == seen && !closed_) {
    const std::optional<TimeMs> due = untilTimer ? NextDeadlineLocked() : std::nullopt;
    if (due && *due <= clock_.Now()) return;
    if (realDeadline) {
      if (std::chrono::steady_clock::now() >= *realDeadline) return;
      cv_.wait_until(lock, *realDeadline);
    } else {
      clock_.WaitUntil(lock, cv_, due);
    }
  }
}

void MessageLoop::SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs) {
  // Periods below USER_TIMER_MINIMUM are raised to it, so 0 becomes the minimum.
  const TimeMs period = std::max<TimeMs>(elapseMs, USER_TIMER_MINIMUM);
  std::function<void()> handler;
  {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    const TimeMs due = clock_.Now() + period;
    auto it = std::find_if(timers_.begin(), timers_.end(),
                           [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    // Setting an existing hwnd/id again restarts it from now, with a new seq that makes any
    // snapshot taken by RunDueTimers skip it.
    if (it != timers_.end()) {
      it->period = period;
      it->due = due;
      it->seq = ++timerSeq_;
    } else {
      timers_.push_back(Timer{hwnd, id, period, due, ++timerSeq_});
    }
    // The wake lets a sleeping loop work out its new deadline.
    handler = WakeLocked();
  }
  if (handler) handler();
}

bool MessageLoop::KillTimer(HWND hwnd, UINT_PTR id) {
  std::lock_guard lock(mutex_);
  return std::erase_if(timers_, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; }) > 0;
}

void MessageLoop::KillTimers(HWND hwnd) {
  std::lock_guard lock(mutex_);
  std::erase_if(timers_, [&](const Timer& t) { return t.hwnd == hwnd; });
}

bool MessageLoop::HasTimer(HWND hwnd, UINT_PTR id) const {
  std::lock_guard lock(mutex_);
  return std::any_of(timers_.begin(), timers_.end(),
                     [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
}

// Due timers are snapshotted, then fired earliest due first, ties in order of setting. Each fires
// at most once a pass and is rescheduled from now rather than from its due time: period 100, due
// 1000, now 1350 fires once and next falls due at 1450.
bool MessageLoop::RunDueTimers() {
  const TimeMs now = clock_.Now();
  std::vector<Timer> due;
  {
    std::lock_guard lock(mutex_);
    for (const Timer& t : timers_)
      if (t.due <= now) due.push_back(t);
  }
  std::sort(due.begin(), due.end(),
            [](const Timer& a, const Timer& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
  bool any = false;
  for (const Timer& candidate : due) {
    {
      // An earlier handler may have killed or restarted this timer.
      std::lock_guard lock(mutex_);
      auto it = std::find_if(timers_.begin(), timers_.end(), [&](const Timer& t) {
        return t.hwnd == candidate.hwnd && t.id == candidate.id;
      });
      if (it == timers_.end() || it->seq != candidate.seq || it->due > now) continue;
      it->due = now + it->period;
    }
    MSG msg;
    msg.hwnd = candidate.hwnd;
    msg.message = WM_TIMER;
    msg.wParam = candidate.id;
    msg.time = static_cast<DWORD>(now);
    DispatchMessage(&msg);
    any = true;
  }
  return any;
}

// The earliest due time; nothing when there are no timers.
std::optional<TimeMs> MessageLoop::NextDeadlineLocked() const {
  std::optional<TimeMs> next;
  for (const Timer& t : timers_)
    if (!next || t.due < *next) next = t.due;
  return next;
}

std::optional<TimeMs> MessageLoop::NextDeadline() const {
  std::lock_guard lock(mutex_);
  return NextDeadlineLocked();
}

void MessageLoop::OnClockAdvanced() {
  // On the loop's own thread the pump runs at once; from another thread the loop is woken to check
  // its timers itself.
  if (IsOwnerThread())
    PumpPending();
  else
    Wake();
}

}  // namespace host_sdk
