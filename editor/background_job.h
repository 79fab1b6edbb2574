#pragma once

#include <QObject>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace qv {

// The editor's one way off the GUI thread: a job runs on Qt's shared thread
// pool and touches no window; what it learns comes back to the thread that
// owns this object by Post, and its finish runs there after the work has
// returned. One job at a time per object. The work is not interrupted: an
// owner that cancels tells its work so in its own terms (a transfer's cancel,
// a hand-off's cancel) before it stops the job.
class BackgroundJob : public QObject {
  Q_OBJECT

 public:
  explicit BackgroundJob(QObject* parent = nullptr);
  // Stops the job.
  ~BackgroundJob() override;
  BackgroundJob(const BackgroundJob&) = delete;
  BackgroundJob& operator=(const BackgroundJob&) = delete;

  // Runs `work` off this thread, then `finish` on it. The work of an earlier
  // job is waited for first; its finish and posts still run.
  void Start(std::function<void()> work, std::function<void()> finish = {});
  // Callable from the work: queues `fn` for this object's thread, in order
  // with the job's other posts and before its finish.
  void Post(std::function<void()> fn);
  // Waits until the work has returned and drops its finish and whatever it
  // posted that has not run yet.
  void Stop();
  // A job was started and its finish has neither run nor been dropped.
  bool Busy() const { return FBusy; }

 private:
  struct Run;
  struct Queued;
  void Wait();
  void Queue(Queued entry);
  Q_INVOKABLE void RunQueued();
  std::shared_ptr<Run> FRun;
  bool FBusy = false;
  // What the work sends back, taken in order by RunQueued on this object's thread.
  std::mutex FQueueLock;
  std::deque<Queued> FQueue;
};

}  // namespace qv
