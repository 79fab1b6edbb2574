#include "editor/background_job.h"

#include <QRunnable>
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

// A post, or the finish, of a job.
struct BackgroundJob::Queued {
  std::shared_ptr<Run> run;
  std::function<void()> fn;
  bool finish = false;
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

// Qt hands a job to its pool thread with locks of its own, which the thread
// checker cannot see (Qt is not built with it). Passing this lock on the way
// in is an ordering it does see, so what the job reads is not a false race.
std::mutex& HandOff() {
  static std::mutex lock;
  return lock;
}

class Task final : public QRunnable {
 public:
  explicit Task(std::function<void()> body) : FBody(std::move(body)) {}
  void run() override {
    { std::lock_guard<std::mutex> taken(HandOff()); }
    FBody();
  }

 private:
  std::function<void()> FBody;
};

}  // namespace

BackgroundJob::BackgroundJob(QObject* parent) : QObject(parent) {}

BackgroundJob::~BackgroundJob() { Stop(); }

void BackgroundJob::Start(std::function<void()> work, std::function<void()> finish) {
  Wait();
  auto run = std::make_shared<Run>();
  FRun = run;
  FBusy = true;
  auto* task = new Task([this, run, work = std::move(work), finish = std::move(finish)]() mutable {
    work();
    // Queued before the work counts as returned, so that a Stop which finds
    // it returned also finds the finish queued, and drops it.
    Queue({run, std::move(finish), true});
    std::lock_guard<std::mutex> hold(run->lock);
    run->done = true;
    run->returned.notify_all();
  });
  { std::lock_guard<std::mutex> given(HandOff()); }
  Pool().start(task);
}

void BackgroundJob::Post(std::function<void()> fn) {
  // FRun changes only in Start, after the work of the job it names returned.
  Queue({FRun, std::move(fn), false});
}

// Through our own lock rather than a functor in Qt's event, for the same
// reason as HandOff: the event's hand-over is invisible to the thread checker.
void BackgroundJob::Queue(Queued entry) {
  {
    std::lock_guard<std::mutex> hold(FQueueLock);
    FQueue.push_back(std::move(entry));
  }
  QMetaObject::invokeMethod(this, "RunQueued", Qt::QueuedConnection);
}

void BackgroundJob::RunQueued() {
  Queued entry;
  {
    std::lock_guard<std::mutex> hold(FQueueLock);
    if (FQueue.empty()) return;
    entry = std::move(FQueue.front());
    FQueue.pop_front();
  }
  if (entry.run && entry.run->dropped) return;
  if (!entry.finish) {
    entry.fn();
    return;
  }
  if (entry.run == FRun) FBusy = false;
  if (entry.fn) entry.fn();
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
