/*
 * Runs queued jobs one at a time on a single worker thread, which the first accepted Add starts.
 * Every public call changes the queue and the flags under signal_.mutex and then notifies, and
 * Work waits on the same signal. Work marks a job as running, calls runner_ outside the lock with
 * cancel_, then relocks to decide whether the job goes back into the queue. Jobs are told apart
 * only by (name, kind), and no pair is accepted twice while it is queued or running. finished_ is
 * called only for jobs that were not cancelled.
 */
#include "host_sdk/media/background_jobs.h"

#include <algorithm>
#include <mutex>

namespace host_sdk::detail {

BackgroundJobs::BackgroundJobs(Runner runner, Finished finished)
    : runner_(std::move(runner)), finished_(std::move(finished)) {}

BackgroundJobs::~BackgroundJobs() { Stop(); }

bool BackgroundJobs::Add(const Job& job) {
  std::lock_guard lock(signal_.mutex);
  if (stopping_) return false;
  // The running job counts too, so a job cannot be queued again behind itself while it still runs.
  if (running_ && IsSame(*running_, job.name, job.kind)) return false;
  if (std::any_of(queue_.begin(), queue_.end(), [&](const Job& q) { return IsSame(q, job.name, job.kind); }))
    return false;
  // The worker is created lazily, and never after Stop, because stopping_ is checked above.
  if (!thread_) thread_ = BeginThread([this] { return Work(); });
  queue_.push_back(job);
  signal_.NotifyLocked();
  return true;
}

bool BackgroundJobs::Remove(const CString& name, int kind, bool wait) {
  bool onWorker = false;
  {
    std::lock_guard lock(signal_.mutex);
    const auto it =
        std::find_if(queue_.begin(), queue_.end(), [&](const Job& q) { return IsSame(q, name, kind); });
    if (it != queue_.end()) {
      queue_.erase(it);
      return true;
    }
    // The job is not queued, so it can only be the running one; otherwise there is nothing to
    // remove.
    if (!running_ || !IsSame(*running_, name, kind)) return false;
    cancel_ = true;
    cancel_.notify_all();
    // Clearing requeue_ overrides an earlier pause, so a removed job is not put back when its
    // runner returns.
    requeue_ = false;
    onWorker = thread_ && thread_->IsCurrentThread();
  }
  // The runner itself cannot wait for its own return.
  if (wait && !onWorker) {
    // Work notifies right after running_.reset(), and that wakes this wait. A different job
    // starting meanwhile also ends the wait, because the predicate compares by name and kind.
    WaitFor(
        signal_, [&] { return !running_ || !IsSame(*running_, name, kind); }, INFINITE, false);
  }
  return true;
}

void BackgroundJobs::SetPaused(bool paused) {
  std::lock_guard lock(signal_.mutex);
  // Setting the same state again does nothing, so a second pause does not cancel a job that was
  // started after a resume.
  if (paused_ == paused) return;
  paused_ = paused;
  if (paused && running_) {
    cancel_ = true;
    cancel_.notify_all();
    requeue_ = true;
  }
  // Wakes the worker, whose wait predicate reads paused_. This is how a resume starts the queue
  // again.
  signal_.NotifyLocked();
}

bool BackgroundJobs::IsPaused() const {
  std::lock_guard lock(signal_.mutex);
  return paused_;
}

std::size_t BackgroundJobs::Count() const {
  std::lock_guard lock(signal_.mutex);
  // The running job is counted along with the queued ones, so a busy worker with an empty queue
  // gives 1.
  return queue_.size() + (running_ ? 1 : 0);
}

void BackgroundJobs::Stop() {
  std::unique_ptr<CWinThread> thread;
  {
    std::lock_guard lock(signal_.mutex);
    stopping_ = true;
    cancel_ = true;
    cancel_.notify_all();
    requeue_ = false;
    queue_.clear();
    // The thread is moved out so the join below runs without the mutex, which the worker still
    // needs to leave its loop.
    thread = std::move(thread_);
    signal_.NotifyLocked();
  }
  // A Stop on the worker itself (from runner_ or finished_) cannot join its own thread, so it
  // returns without waiting.
  if (thread && !thread->IsCurrentThread()) thread->Wait(INFINITE, FALSE);
}

UINT BackgroundJobs::Work() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(signal_.mutex);
      // Wakes on stopping_ even while paused, and otherwise only for a queued job when not paused.
      signal_.cv.wait(lock, [this] { return stopping_ || (!paused_ && !queue_.empty()); });
      if (stopping_) return 0;
      job = queue_.front();
      queue_.pop_front();
      running_ = job;
      // cancel_ and requeue_ are reset for each job under the lock, so a cancel meant for the
      // previous job cannot reach this one.
      cancel_ = false;
      requeue_ = false;
    }
    // runner_ runs unlocked, so Add, Remove, SetPaused and Stop can proceed and raise cancel_
    // while it works.
    const bool succeeded = runner_(job, cancel_);
    bool cancelled = false;
    {
      std::lock_guard lock(signal_.mutex);
      cancelled = cancel_;
      // Only a pause sets requeue_, and the paused job goes back to the front so it runs first on
      // resume. A job cancelled by Remove or Stop is dropped.
      if (cancelled && requeue_ && !stopping_) queue_.push_front(job);
      running_.reset();
      signal_.NotifyLocked();
    }
    // Called outside the lock, so finished_ may call Add or Remove without deadlocking.
    if (!cancelled && finished_) finished_(job, succeeded);
  }
}

}  // namespace host_sdk::detail
