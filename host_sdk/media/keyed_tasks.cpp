#include "host_sdk/media/keyed_tasks.h"

#include <algorithm>
#include <mutex>

namespace host_sdk::detail {

KeyedTasks::KeyedTasks(Runner runner, Finished finished)
    : runner_(std::move(runner)), finished_(std::move(finished)) {}

KeyedTasks::~KeyedTasks() { Stop(); }

bool KeyedTasks::Add(const Task& task) {
  std::lock_guard lock(signal_.mutex);
  if (stopping_) return false;
  if (running_ && IsSame(*running_, task.name, task.kind)) return false;
  if (std::any_of(queue_.begin(), queue_.end(), [&](const Task& q) { return IsSame(q, task.name, task.kind); }))
    return false;
  queue_.push_back(task);
  SubmitLocked();
  return true;
}

void KeyedTasks::SubmitLocked() {
  // A job takes whichever task is first when it starts, so a task put back
  // first after a pause runs before those queued behind it.
  while (!stopping_ && !paused_ && unstarted_ < queue_.size()) {
    ++unstarted_;
    auto self = std::make_shared<JobHandle>();
    // The job reads its handle under this lock, so it is set before it is read.
    *self = BackgroundWork::Shared().Submit(this, [this, self](JobContext& context) { RunNext(context, self); });
    if (self->Finished()) {
      --unstarted_;  // the pool has stopped
      *self = JobHandle();
      break;
    }
  }
}

void KeyedTasks::RunNext(JobContext& context, const std::shared_ptr<JobHandle>& self) {
  Task task;
  {
    std::lock_guard lock(signal_.mutex);
    --unstarted_;
    if (stopping_ || paused_ || queue_.empty()) return;
    task = queue_.front();
    queue_.pop_front();
    running_ = task;
    runningJob_ = *self;
    runningThread_ = std::this_thread::get_id();
    requeue_ = false;
  }
  const bool succeeded = runner_(task, context.CancelFlag());
  const bool cancelled = context.Cancelled();
  {
    std::lock_guard lock(signal_.mutex);
    if (cancelled && requeue_ && !stopping_) queue_.push_front(task);
    running_.reset();
    runningJob_ = JobHandle();
    SubmitLocked();
    signal_.NotifyLocked();
  }
  if (!cancelled && finished_) finished_(task, succeeded);
}

bool KeyedTasks::Remove(const CString& name, int kind, bool wait) {
  bool onRunner = false;
  {
    std::lock_guard lock(signal_.mutex);
    const auto it = std::find_if(queue_.begin(), queue_.end(), [&](const Task& q) { return IsSame(q, name, kind); });
    if (it != queue_.end()) {
      queue_.erase(it);  // its job finds another task, or none
      return true;
    }
    if (!running_ || !IsSame(*running_, name, kind)) return false;
    runningJob_.Cancel();
    requeue_ = false;
    onRunner = runningThread_ == std::this_thread::get_id();
  }
  // The runner itself cannot wait for its own return.
  if (wait && !onRunner) {
    WaitFor(
        signal_, [&] { return !running_ || !IsSame(*running_, name, kind); }, INFINITE, false);
  }
  return true;
}

void KeyedTasks::SetPaused(bool paused) {
  std::lock_guard lock(signal_.mutex);
  if (paused_ == paused) return;
  paused_ = paused;
  if (paused && running_) {
    runningJob_.Cancel();
    requeue_ = true;
  }
  SubmitLocked();
}

bool KeyedTasks::IsPaused() const {
  std::lock_guard lock(signal_.mutex);
  return paused_;
}

std::size_t KeyedTasks::Count() const {
  std::lock_guard lock(signal_.mutex);
  return queue_.size() + (running_ ? 1 : 0);
}

void KeyedTasks::Stop() {
  {
    std::lock_guard lock(signal_.mutex);
    if (stopping_ && unstarted_ == 0 && !running_) return;
    stopping_ = true;
    requeue_ = false;
    queue_.clear();
  }
  // Cancels the running task and waits for it; jobs not started never run.
  BackgroundWork::Shared().CancelOwner(this, true);
  std::lock_guard lock(signal_.mutex);
  unstarted_ = 0;
}

}  // namespace host_sdk::detail
