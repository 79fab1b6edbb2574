#include "host_sdk/core/background_work.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "host_sdk/core/message_loop.h"
#include "host_sdk/core/threads.h"

namespace host_sdk::detail {

struct WorkJob {
  const void* owner = nullptr;
  std::function<void(JobContext&)> work;
  std::function<void(bool)> finish;
  std::shared_ptr<MessageLoop::Link> loop;  // null: everything runs on the pool thread
  std::atomic<bool> cancel{false};
  std::atomic<bool> finished{false};
  mutable std::mutex progressMutex;
  std::int64_t done = 0;
  std::int64_t total = 0;
  // Guarded by the core's mutex.
  bool dropped = false;    // the owner was cancelled: nothing of the job's runs on the loop
  bool running = false;    // work is on a pool thread
  bool finishing = false;  // finish is running on the loop
};

namespace {
// The job whose work runs on this pool thread.
thread_local WorkJob* t_job = nullptr;
}  // namespace

struct WorkCore : std::enable_shared_from_this<WorkCore> {
  struct Owner {
    std::deque<std::shared_ptr<WorkJob>> queued;
    std::shared_ptr<WorkJob> running;
    std::vector<std::shared_ptr<WorkJob>> delivering;  // work returned, finish not run yet
    bool ready = false;                                // listed in WorkCore::ready
    // A finish is being handed to the loop; the next job waits for it.
    bool posting = false;
    bool Idle() const { return queued.empty() && !running && delivering.empty(); }
  };

  // A finish on its way to the owner's loop. If the loop drops the task
  // unrun (it went away), the job still ends as finished.
  struct Delivery {
    std::shared_ptr<WorkCore> core;
    std::shared_ptr<WorkJob> job;
    bool cancelled = false;
    bool ran = false;
    ~Delivery() {
      if (!ran) core->EndDelivery(*job);
    }
    void Run() {
      ran = true;
      {
        std::unique_lock lock(core->signal.mutex);
        if (job->dropped) {
          lock.unlock();
          job->finish = nullptr;
          return;
        }
        job->finishing = true;
      }
      auto finish = std::move(job->finish);
      if (finish) finish(cancelled);
      finish = nullptr;
      core->EndDelivery(*job);
    }
  };

  explicit WorkCore(unsigned maxThreads) : maxThreads(maxThreads) {}

  Signal signal;  // its mutex guards everything below; its watchers are waiting loops
  std::unordered_map<const void*, Owner> owners;
  std::deque<const void*> ready;  // owners with a queued job and none running
  const unsigned maxThreads;
  unsigned idle = 0;
  bool stopping = false;
  std::vector<std::thread> threads;

  void EraseIfIdleLocked(const void* owner) {
    auto it = owners.find(owner);
    if (it != owners.end() && it->second.Idle()) owners.erase(it);
  }

  void MarkReadyLocked(const void* owner, Owner& rec) {
    if (stopping || rec.ready || rec.running || rec.posting || rec.queued.empty()) return;
    rec.ready = true;
    ready.push_back(owner);
    if (idle < ready.size() && threads.size() < maxThreads)
      threads.emplace_back([self = shared_from_this()] { self->Work(); });
    signal.NotifyLocked();
  }

  // Marks everything of the owner's dropped; returns the job whose work runs.
  // Queued jobs go to `freed` so their closures die outside the lock.
  std::shared_ptr<WorkJob> DropOwnerLocked(const void* owner, std::vector<std::shared_ptr<WorkJob>>& freed) {
    auto it = owners.find(owner);
    if (it == owners.end()) return nullptr;
    Owner& rec = it->second;
    for (auto& job : rec.queued) {
      job->dropped = true;
      job->cancel = true;
      job->finished = true;
      freed.push_back(std::move(job));
    }
    rec.queued.clear();
    if (rec.ready) {
      ready.erase(std::find(ready.begin(), ready.end(), owner));
      rec.ready = false;
    }
    std::shared_ptr<WorkJob> running = rec.running;
    if (running) {
      running->dropped = true;
      running->cancel = true;
      running->cancel.notify_all();
    }
    std::erase_if(rec.delivering, [](const std::shared_ptr<WorkJob>& job) {
      job->dropped = true;
      if (job->finishing) return false;  // ends by itself once its finish returns
      job->finished = true;
      return true;
    });
    EraseIfIdleLocked(owner);
    signal.NotifyLocked();
    return running;
  }

  // The closures of dropped jobs die outside the lock: they may own anything.
  static void Free(std::vector<std::shared_ptr<WorkJob>>& jobs) {
    for (auto& job : jobs) {
      job->work = nullptr;
      job->finish = nullptr;
    }
    jobs.clear();
  }

  void EndDelivery(WorkJob& job) {
    std::lock_guard lock(signal.mutex);
    if (job.finished) return;
    job.finishing = false;
    job.finished = true;
    auto it = owners.find(job.owner);
    if (it != owners.end()) {
      std::erase_if(it->second.delivering, [&](const std::shared_ptr<WorkJob>& j) { return j.get() == &job; });
      EraseIfIdleLocked(job.owner);
    }
    signal.NotifyLocked();
  }

  // Waits until done() (called under the lock) holds, serving the calling
  // thread's loop so that a job waiting on it can go on.
  void WaitUntil(const std::function<bool()>& done) {
    MessageLoop* loop = MessageLoop::Current();
    if (!loop) {
      std::unique_lock lock(signal.mutex);
      signal.cv.wait(lock, done);
      return;
    }
    {
      std::lock_guard lock(signal.mutex);
      signal.watchers.push_back(loop);
    }
    for (;;) {
      const std::uint64_t seen = loop->WakeCount();
      {
        std::lock_guard lock(signal.mutex);
        if (done()) {
          signal.watchers.erase(std::find(signal.watchers.begin(), signal.watchers.end(), loop));
          return;
        }
      }
      if (loop->HandleSentMessages()) continue;
      if (loop->RunLeadingTasks()) continue;
      loop->WaitForWake(seen, false);
    }
  }

  void Work() {
    for (;;) {
      std::shared_ptr<WorkJob> job;
      {
        std::unique_lock lock(signal.mutex);
        ++idle;
        signal.cv.wait(lock, [this] { return stopping || !ready.empty(); });
        --idle;
        if (stopping) return;
        const void* owner = ready.front();
        ready.pop_front();
        Owner& rec = owners.at(owner);
        rec.ready = false;
        job = std::move(rec.queued.front());
        rec.queued.pop_front();
        rec.running = job;
        job->running = true;
      }
      if (!job->cancel) {
        t_job = job.get();
        JobContext context(shared_from_this(), job);
        job->work(context);
        t_job = nullptr;
      }
      job->work = nullptr;  // what the work holds is freed here, not on the loop
      Delivered(job);
    }
  }

  void Delivered(const std::shared_ptr<WorkJob>& job) {
    bool deliver = false;
    const bool cancelled = job->cancel;
    {
      std::lock_guard lock(signal.mutex);
      job->running = false;
      Owner& rec = owners.at(job->owner);
      rec.running = nullptr;
      if (job->dropped || stopping) {
        job->finished = true;
        MarkReadyLocked(job->owner, rec);
        EraseIfIdleLocked(job->owner);
      } else {
        // The owner's next job waits until this finish is on its way, so a
        // finish dropped with its loop has ended before the next job starts.
        rec.delivering.push_back(job);
        rec.posting = true;
        deliver = true;
      }
      signal.NotifyLocked();
    }
    if (!deliver) {
      job->finish = nullptr;
      return;
    }
    {
      auto delivery = std::make_shared<Delivery>();
      delivery->core = shared_from_this();
      delivery->job = job;
      delivery->cancelled = cancelled;
      if (!job->loop)
        delivery->Run();
      else
        job->loop->PostTask([delivery] { delivery->Run(); });
    }
    std::lock_guard lock(signal.mutex);
    if (auto it = owners.find(job->owner); it != owners.end()) {
      it->second.posting = false;
      MarkReadyLocked(job->owner, it->second);
      EraseIfIdleLocked(job->owner);
    }
    signal.NotifyLocked();
  }

  // True when the owner has not been cancelled since the job was submitted.
  bool Live(const WorkJob& job) {
    std::lock_guard lock(signal.mutex);
    return !job.dropped;
  }

  void Stop() {
    std::vector<std::shared_ptr<WorkJob>> freed;
    std::vector<std::shared_ptr<WorkJob>> running;
    {
      std::lock_guard lock(signal.mutex);
      stopping = true;
      std::vector<const void*> keys;
      for (const auto& [owner, rec] : owners) keys.push_back(owner);
      for (const void* owner : keys)
        if (auto job = DropOwnerLocked(owner, freed)) running.push_back(std::move(job));
      signal.NotifyLocked();
    }
    Free(freed);
    WaitUntil([&] {
      return std::none_of(running.begin(), running.end(), [](const auto& job) { return job->running; });
    });
    for (std::thread& thread : threads)
      if (thread.get_id() != std::this_thread::get_id()) thread.join();
      else thread.detach();
  }
};

}  // namespace host_sdk::detail

namespace host_sdk {

using detail::WorkJob;

bool JobContext::Cancelled() const { return job_->cancel; }

const std::atomic<bool>& JobContext::CancelFlag() const { return job_->cancel; }

void JobContext::SetProgress(std::int64_t done, std::int64_t total) {
  std::lock_guard lock(job_->progressMutex);
  job_->done = done;
  job_->total = total;
}

void JobContext::PostToOwner(std::function<void()> fn) {
  if (!fn) return;
  auto task = [core = core_, job = job_, fn = std::move(fn)] {
    if (core->Live(*job)) fn();
  };
  if (!job_->loop)
    task();
  else
    job_->loop->PostTask(std::move(task));
}

LRESULT JobContext::CallOwner(std::function<LRESULT()> fn) {
  if (!fn || Cancelled()) return 0;
  auto guarded = [core = core_, job = job_, &fn]() -> LRESULT { return core->Live(*job) ? fn() : 0; };
  if (!job_->loop) return guarded();
  return job_->loop->Call(guarded);
}

bool JobHandle::Finished() const { return job_ && job_->finished; }

std::pair<std::int64_t, std::int64_t> JobHandle::Progress() const {
  if (!job_) return {0, 0};
  std::lock_guard lock(job_->progressMutex);
  return {job_->done, job_->total};
}

void JobHandle::Cancel() {
  if (!job_) return;
  job_->cancel = true;
  job_->cancel.notify_all();
}

BackgroundWork& BackgroundWork::Shared() {
  static BackgroundWork pool;
  return pool;
}

BackgroundWork::BackgroundWork(unsigned threads) {
  if (threads == 0) threads = std::max(4u, std::thread::hardware_concurrency());
  core_ = std::make_shared<detail::WorkCore>(threads);
}

BackgroundWork::~BackgroundWork() { core_->Stop(); }

JobHandle BackgroundWork::Submit(const void* owner, std::function<void(JobContext&)> work,
                                 std::function<void(bool cancelled)> finish) {
  auto job = std::make_shared<WorkJob>();
  job->owner = owner;
  job->work = std::move(work);
  job->finish = std::move(finish);
  if (MessageLoop* loop = MessageLoop::Current())
    job->loop = loop->GetLink();
  else if (detail::t_job)
    job->loop = detail::t_job->loop;
  if (!job->work) job->work = [](JobContext&) {};

  std::lock_guard lock(core_->signal.mutex);
  if (core_->stopping) {
    job->cancel = true;
    job->finished = true;
    return JobHandle(job);
  }
  auto& rec = core_->owners[owner];
  rec.queued.push_back(job);
  core_->MarkReadyLocked(owner, rec);
  return JobHandle(job);
}

void BackgroundWork::CancelOwner(const void* owner, bool wait) {
  std::vector<std::shared_ptr<WorkJob>> freed;
  std::shared_ptr<WorkJob> running;
  {
    std::lock_guard lock(core_->signal.mutex);
    running = core_->DropOwnerLocked(owner, freed);
  }
  core_->Free(freed);
  if (!wait || !running || running.get() == detail::t_job) return;
  core_->WaitUntil([&] { return !running->running; });
}

bool BackgroundWork::Busy(const void* owner) const {
  std::lock_guard lock(core_->signal.mutex);
  auto it = core_->owners.find(owner);
  return it != core_->owners.end() && !it->second.Idle();
}

}  // namespace host_sdk
