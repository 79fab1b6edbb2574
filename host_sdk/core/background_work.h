#pragma once
// The one way to work off the GUI thread: jobs queued per owner on a
// process-wide pool of threads, cancelled per owner, reporting progress as a
// value, and finishing on the message loop of the thread that submitted them.
//
// A job's work runs on a pool thread and touches no window; what it learns
// goes back in one hop, by PostToOwner or by its finish, both run on the
// owner's loop. An owner calls CancelOwner(owner, true) before it goes away;
// after that nothing of the owner's runs again.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "host_sdk/core/types.h"

namespace host_sdk {

namespace detail {
struct WorkCore;
struct WorkJob;
}  // namespace detail

// What a job sees on its pool thread.
class JobContext {
 public:
  // The owner or the handle cancelled the job, or the pool is stopping.
  bool Cancelled() const;
  // For code that takes a flag; turns true as Cancelled() does.
  const std::atomic<bool>& CancelFlag() const;
  // A value the owner reads through the handle; sends no message.
  void SetProgress(std::int64_t done, std::int64_t total);
  // Runs fn later on the owner's loop, in order with the job's other posts
  // and before its finish; dropped once the owner is cancelled.
  void PostToOwner(std::function<void()> fn);
  // Runs fn on the owner's loop and waits for its result: for a question to
  // the user only. 0 without running fn once the owner is cancelled or its
  // loop is gone.
  LRESULT CallOwner(std::function<LRESULT()> fn);

 private:
  friend struct detail::WorkCore;
  JobContext(std::shared_ptr<detail::WorkCore> core, std::shared_ptr<detail::WorkJob> job)
      : core_(std::move(core)), job_(std::move(job)) {}
  std::shared_ptr<detail::WorkCore> core_;
  std::shared_ptr<detail::WorkJob> job_;
};

// A submitted job, as the owner sees it. Copyable; empty by default.
class JobHandle {
 public:
  JobHandle() = default;
  bool Valid() const { return job_ != nullptr; }
  // The work returned and the finish ran, or was dropped (or never will run).
  bool Finished() const;
  // (done, total) as the job last set it; (0, 0) before.
  std::pair<std::int64_t, std::int64_t> Progress() const;
  // Asks the job to stop; its finish still runs, with cancelled=true. A job
  // still queued does not start its work.
  void Cancel();

 private:
  friend class BackgroundWork;
  explicit JobHandle(std::shared_ptr<detail::WorkJob> job) : job_(std::move(job)) {}
  std::shared_ptr<detail::WorkJob> job_;
};

class BackgroundWork {
 public:
  // The process-wide pool; stopped and joined at exit.
  static BackgroundWork& Shared();

  // A pool of its own, for tests; threads 0 picks the machine's size.
  explicit BackgroundWork(unsigned threads = 0);
  // Cancels every job, drops their finishes and joins the threads (sent
  // messages to the calling thread's loop are handled meanwhile).
  ~BackgroundWork();
  BackgroundWork(const BackgroundWork&) = delete;
  BackgroundWork& operator=(const BackgroundWork&) = delete;

  // Jobs of one owner run in submission order, one at a time; different
  // owners run in parallel. finish(cancelled) runs on the submitting thread's
  // message loop once work has returned (a job submitted from a job uses its
  // parent's loop). On a thread without a loop, finish, PostToOwner and
  // CallOwner run on the pool thread itself.
  JobHandle Submit(const void* owner, std::function<void(JobContext&)> work,
                   std::function<void(bool cancelled)> finish = {});

  // Cancels the owner's queued and running jobs and drops every finish and
  // PostToOwner of the owner's that has not started yet. With wait, returns
  // once none of the owner's work runs; the calling thread's loop handles
  // sent messages and its leading posted tasks meanwhile, so a job's
  // CallOwner cannot deadlock. Called from the owner's own job, it does not
  // wait for that job.
  void CancelOwner(const void* owner, bool wait = true);

  // The owner has a job queued, running, or whose finish has not run yet.
  bool Busy(const void* owner) const;

 private:
  std::shared_ptr<detail::WorkCore> core_;
};

}  // namespace host_sdk
