#pragma once
// The worker behind the media services' background work: one thread running
// queued jobs in order, one at a time, each cancellable while it runs.

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "host_sdk/core/threads.h"
#include "host_sdk/core/types.h"

namespace host_sdk::detail {

class BackgroundJobs {
 public:
  struct Job {
    CString name;
    int kind = 0;
  };
  // Runs a job on the worker; cancel turns true (and is notified, so a runner
  // may wait on it) when the job is removed, the jobs are paused or stopped,
  // and the runner should then return soon.
  // Returns whether the job succeeded.
  using Runner = std::function<bool(const Job& job, const std::atomic<bool>& cancel)>;
  // Called on the worker after a job that ran to its end uncancelled.
  using Finished = std::function<void(const Job& job, bool succeeded)>;

  BackgroundJobs(Runner runner, Finished finished);
  // Stops and joins.
  ~BackgroundJobs();
  BackgroundJobs(const BackgroundJobs&) = delete;
  BackgroundJobs& operator=(const BackgroundJobs&) = delete;

  // Queues the job; false when the same (name, kind) is queued or running, or
  // after Stop. The worker starts with the first job.
  bool Add(const Job& job);
  // Drops the queued job or cancels the running one; with wait, returns once
  // its runner has returned (sent messages are handled meanwhile). False when
  // there was no such job.
  bool Remove(const CString& name, int kind, bool wait);
  // Paused: the running job is cancelled and queued again first; nothing runs
  // until resumed.
  void SetPaused(bool paused);
  bool IsPaused() const;
  // Queued and running jobs.
  std::size_t Count() const;
  // Cancels the running job, drops the queue and joins the worker. Later Adds fail.
  void Stop();

 private:
  UINT Work();
  bool IsSame(const Job& job, const CString& name, int kind) const {
    return job.kind == kind && job.name == name;
  }

  const Runner runner_;
  const Finished finished_;
  mutable Signal signal_;  // its mutex guards everything below
  std::deque<Job> queue_;
  std::optional<Job> running_;
  std::atomic<bool> cancel_{false};
  bool requeue_ = false;  // the running job goes back to the front once cancelled
  bool paused_ = false;
  bool stopping_ = false;
  std::unique_ptr<CWinThread> thread_;
};

}  // namespace host_sdk::detail
