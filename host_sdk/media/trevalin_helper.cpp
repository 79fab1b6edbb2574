/*
 * Keeps the installed service in an atomic pointer, falling back to an idle service with no
 * runners. Queued tasks are fed to the KeyedTasks worker, whose callback looks up the runner for
 * the task's type at run time.
 */
#include "host_sdk/media/trevalin_helper.h"

using host_sdk::detail::KeyedTasks;

namespace {
std::atomic<TrevalinHelper*> g_installed{nullptr};
}  // namespace

TrevalinHelper* TrevalinHelper::Inst() {
  // The idle instance has no runners, so AddTask against it returns FALSE.
  if (TrevalinHelper* service = g_installed.load()) return service;
  static TrevalinHelper idle;
  return &idle;
}

void TrevalinHelper::SetInst(TrevalinHelper* service) { g_installed.store(service); }

TrevalinHelper::TrevalinHelper()
    : jobs_([this](const KeyedTasks::Task& job,
                   const std::atomic<bool>& cancel) { return Run(job, cancel); },
            nullptr) {}

TrevalinHelper::~TrevalinHelper() {
  TrevalinHelper* self = this;
  // Clears the installed pointer only if it still points here, so destroying a service that was
  // replaced leaves the newer one installed.
  g_installed.compare_exchange_strong(self, nullptr);
  jobs_.Stop();
}

void TrevalinHelper::SetTaskRunner(int type, TaskRunner runner) {
  std::lock_guard lock(mutex_);
  runners_[type] = std::move(runner);
}

BOOL TrevalinHelper::AddTask(const CString& mediaName, int type) { return Inst()->Queue(mediaName, type); }

BOOL TrevalinHelper::RemoveTask(const CString& mediaName, int type, BOOL wait) {
  return Inst()->Cancel(mediaName, type, wait);
}

BOOL TrevalinHelper::Queue(const CString& mediaName, int type) {
  if (mediaName.IsEmpty()) return FALSE;
  {
    std::lock_guard lock(mutex_);
    const auto it = runners_.find(type);
    // A type with no runner, or with an empty one, is refused before anything is queued.
    if (it == runners_.end() || !it->second) return FALSE;
  }
  // Already queued or running counts as queued.
  jobs_.Add(KeyedTasks::Task{mediaName, type});
  return TRUE;
}

BOOL TrevalinHelper::Cancel(const CString& mediaName, int type, BOOL wait) {
  return jobs_.Remove(mediaName, type, wait != FALSE) ? TRUE : FALSE;
}

int TrevalinHelper::GetTaskCount() const { return static_cast<int>(jobs_.Count()); }

bool TrevalinHelper::Run(const KeyedTasks::Task& job, const std::atomic<bool>& cancel) {
  // The runner is copied under the lock and called outside it, so a long run does not block
  // SetTaskRunner or Queue; a type whose runner is missing at run time counts as not done.
  TaskRunner runner;
  {
    std::lock_guard lock(mutex_);
    const auto it = runners_.find(job.kind);
    if (it != runners_.end()) runner = it->second;
  }
  return runner ? runner(job.name, cancel) : false;
}
