#pragma once
// The host's background task service: work on media files (a stream's index,
// a conversion) queued by media name and task type and run one at a time on
// the background pool, by the runner the media engine installed for the
// type. Nothing reports back: a task leaves its result in a file the services
// look for (ConversionPolicy). The running task is stopped and waited for when the
// service goes.

#include <atomic>
#include <functional>
#include <map>
#include <mutex>

#include "host_sdk/core/types.h"
#include "host_sdk/media/keyed_tasks.h"

inline constexpr int TREVALIN_TASK_STREAM_PARSE = 1;  // build a stream's index
inline constexpr int TREVALIN_TASK_CONVERSION = 2;    // convert a file for editing

class TrevalinHelper {
 public:
  // Pool thread: does the task; true when done. Should return soon once
  // cancel turns true (it is notified then, so a runner may wait on it).
  using TaskRunner = std::function<bool(const CString& mediaName, const std::atomic<bool>& cancel)>;

  // The service the host installed, else an idle one without runners.
  static TrevalinHelper* Inst();
  // The service stays the caller's; null returns to the idle one.
  static void SetInst(TrevalinHelper* service);

  TrevalinHelper();
  ~TrevalinHelper();
  TrevalinHelper(const TrevalinHelper&) = delete;
  TrevalinHelper& operator=(const TrevalinHelper&) = delete;

  void SetTaskRunner(int type, TaskRunner runner);

  // Queues the task with the installed service; TRUE when it is queued or
  // running, FALSE for an empty name or a type without runner.
  static BOOL AddTask(const CString& mediaName, int type);
  // Drops the queued task or stops the running one; with wait, returns once
  // its runner has returned. FALSE when there was no such task.
  static BOOL RemoveTask(const CString& mediaName, int type, BOOL wait);

  BOOL Queue(const CString& mediaName, int type);
  BOOL Cancel(const CString& mediaName, int type, BOOL wait);
  // Tasks queued and running.
  int GetTaskCount() const;

 private:
  bool Run(const host_sdk::detail::KeyedTasks::Task& job, const std::atomic<bool>& cancel);

  mutable std::mutex mutex_;  // guards runners_
  std::map<int, TaskRunner> runners_;
  host_sdk::detail::KeyedTasks jobs_;
};
