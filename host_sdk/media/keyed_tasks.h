#pragma once
// Media tasks keyed by (name, kind), run one at a time in the order queued,
// as jobs of the shared background pool. A task queued or running is not
// queued twice; one may be dropped or stopped by its key, and the queue may
// be paused, which stops the running task and puts it first again.

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "host_sdk/core/background_work.h"
#include "host_sdk/core/threads.h"
#include "host_sdk/core/types.h"

namespace host_sdk::detail {

class KeyedTasks {
 public:
  struct Task {
    CString name;
    int kind = 0;
  };
  // Pool thread: does the task, true when it succeeded. cancel turns true
  // (and is notified, so a runner may wait on it) when the task is removed,
  // the queue is paused or stopped, or the process ends; return soon then.
  using Runner = std::function<bool(const Task& task, const std::atomic<bool>& cancel)>;
  // Pool thread, after a task that ran to its end uncancelled.
  using Finished = std::function<void(const Task& task, bool succeeded)>;

  KeyedTasks(Runner runner, Finished finished);
  // Stops: returns once no task of this queue runs.
  ~KeyedTasks();
  KeyedTasks(const KeyedTasks&) = delete;
  KeyedTasks& operator=(const KeyedTasks&) = delete;

  // Queues the task; false when the same key is queued or running, or after Stop.
  bool Add(const Task& task);
  // Drops the queued task or cancels the running one; with wait, returns once
  // its runner has returned (sent messages are handled meanwhile). False when
  // there was no such task.
  bool Remove(const CString& name, int kind, bool wait);
  // Paused: the running task is cancelled and queued again first; nothing
  // runs until resumed.
  void SetPaused(bool paused);
  bool IsPaused() const;
  // Queued and running tasks.
  std::size_t Count() const;
  // Cancels the running task, drops the queue and returns once no runner
  // runs. Later Adds fail.
  void Stop();

 private:
  static bool IsSame(const Task& task, const CString& name, int kind) {
    return task.kind == kind && task.name == name;
  }
  // Submits jobs until every queued task has one to take it. Caller holds the lock.
  void SubmitLocked();
  void RunNext(JobContext& context, const std::shared_ptr<JobHandle>& self);

  const Runner runner_;
  const Finished finished_;
  mutable Signal signal_;  // its mutex guards everything below
  std::deque<Task> queue_;
  std::optional<Task> running_;
  JobHandle runningJob_;
  std::thread::id runningThread_;
  std::size_t unstarted_ = 0;  // jobs submitted that have not taken a task yet
  bool requeue_ = false;       // the running task goes back to the front once cancelled
  bool paused_ = false;
  bool stopping_ = false;
};

}  // namespace host_sdk::detail
