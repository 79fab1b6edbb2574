#include "editor/background_job.h"

#include <QThreadPool>
#include <atomic>
#include <condition_variable>
#include <mutex>

namespace qv {

// One started job: whether its work has returned, and whether what it sends
// back may still run.
struct BackgroundJob::Run {
  std::atomic<bool> dropped{false};
  std::mutex lock;
  std::condition_variable returned;
  bool done = false;
};

namespace {

QThreadPool& Pool() {
  QThreadPool* pool = QThreadPool::globalInstance();
  // A video capture holds its thread while it waits for the GUI thread, and
  // the GUI thread may wait for another job: the editor's jobs (capture,
  // update, output) must never queue behind each other.
  if (pool->maxThreadCount() < 4) pool->setMaxThreadCount(4);
  return *pool;
}

}  // namespace

BackgroundJob::BackgroundJob(QObject* parent) : QObject(parent) {}

BackgroundJob::~BackgroundJob() { Stop(); }

void BackgroundJob::Start(std::function<void()> work, std::function<void()> finish) {
  Wait();
  auto run = std::make_shared<Run>();
  FRun = run;
  FBusy = true;
  Pool().start([this, run, work = std::move(work), finish = std::move(finish)]() mutable {
    work();
    // Queued before the work counts as returned, so that a Stop which finds
    // it returned also finds the finish queued, and drops it.
    QMetaObject::invokeMethod(
        this,
        [this, run, finish = std::move(finish)] {
          if (run->dropped) return;
          if (run == FRun) FBusy = false;
          if (finish) finish();
        },
        Qt::QueuedConnection);
    std::lock_guard<std::mutex> hold(run->lock);
    run->done = true;
    run->returned.notify_all();
  });
}

void BackgroundJob::Post(std::function<void()> fn) {
  // FRun changes only in Start, after the work of the job it names returned.
  std::shared_ptr<Run> run = FRun;
  QMetaObject::invokeMethod(
      this,
      [run, fn = std::move(fn)] {
        if (!run || !run->dropped) fn();
      },
      Qt::QueuedConnection);
}

void BackgroundJob::Stop() {
  FBusy = false;
  if (!FRun) return;
  FRun->dropped = true;
  Wait();
}

void BackgroundJob::Wait() {
  if (!FRun) return;
  std::unique_lock<std::mutex> hold(FRun->lock);
  FRun->returned.wait(hold, [&] { return FRun->done; });
}

}  // namespace qv
