/*
 * Makes shadow files for registered media names on a KeyedTasks pool and reports each outcome to
 * observers. AddEntry records observers in entries_ and queues one job per new name; the pool runs
 * Convert and then OnFinished, which removes the entry and passes a Report to Publish. Publish
 * queues it in reports_ and posts to the hidden sink window, or calls Deliver at once when there
 * is none. mutex_ guards entries_, reports_ and the sink members, and is released before any
 * observer call.
 */
#include "host_sdk/media/shadow_mgr.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "host_sdk/core/files.h"
#include "host_sdk/core/message_loop.h"
#include "host_sdk/core/trace.h"
#include "host_sdk/core/window.h"
#include "host_sdk/media/conversion_policy.h"
#include "host_sdk/media/media_name.h"

using host_sdk::detail::KeyedTasks;

namespace {

// Private message telling the sink to drain reports_.
constexpr UINT kMsgDeliver = WM_APP + 0x5D0;

std::atomic<ShadowMgr*> g_installed{nullptr};

void Erase(std::vector<IShadowObserver*>& observers, IShadowObserver* observer) {
  observers.erase(std::remove(observers.begin(), observers.end(), observer), observers.end());
}

}  // namespace

// A hidden window on the GUI thread: the worker posts to it, and the loop
// hands the reports over on that thread. A post to it after its loop is gone
// finds no window and is dropped.
class ShadowMgr::NotifySink : public CWnd {
 public:
  explicit NotifySink(ShadowMgr& mgr) : mgr_(mgr) {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kMsgDeliver) {
      mgr_.Deliver();
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }

 private:
  ShadowMgr& mgr_;
};

ShadowMgr* ShadowMgr::Inst() {
  if (ShadowMgr* mgr = g_installed.load()) return mgr;
  // Having no producer, the idle manager returns FALSE from every AddEntry.
  static ShadowMgr idle(nullptr);
  return &idle;
}

void ShadowMgr::SetInst(ShadowMgr* mgr) { g_installed.store(mgr); }

ShadowMgr::ShadowMgr(std::shared_ptr<IShadowProducer> producer)
    : producer_(std::move(producer)),
      jobs_([this](const KeyedTasks::Task& job,
                   const std::atomic<bool>& cancel) { return Convert(job, cancel); },
            [this](const KeyedTasks::Task& job, bool succeeded) { OnFinished(job, succeeded); }) {}

ShadowMgr::~ShadowMgr() {
  ShadowMgr* self = this;
  // Uninstalls only when this manager is the installed one.
  g_installed.compare_exchange_strong(self, nullptr);
  jobs_.Stop();
  // With sinkWnd_ cleared under the lock, a later Publish delivers directly instead of posting;
  // the window is destroyed after the lock is released.
  std::unique_ptr<NotifySink> sink;
  {
    std::lock_guard lock(mutex_);
    sink = std::move(sink_);
    sinkWnd_ = nullptr;
  }
  if (sink) sink->DestroyWindow();
}

BOOL ShadowMgr::AddEntry(const CString& mediaName, int /*relation*/, IShadowObserver* observer) {
  if (mediaName.IsEmpty() || !producer_) return FALSE;
  // Made before the ready check, so even an immediate ready report goes through this thread's
  // loop.
  MakeSinkOnThisThread();
  if (ConversionPolicy::IsShadowFileReady(mediaName)) {
    // Published before taking the lock, which Publish takes itself; a ready file gets no entry and
    // is not counted.
    if (observer) Publish(Report{mediaName, SHADOW_STATE_READY, {observer}});
    return TRUE;
  }
  std::lock_guard lock(mutex_);
  // A repeated name adds its observer once and queues no second job.
  auto [it, added] = entries_.try_emplace(mediaName);
  if (observer && std::find(it->second.begin(), it->second.end(), observer) == it->second.end())
    it->second.push_back(observer);
  if (added) jobs_.Add(KeyedTasks::Task{mediaName, 0});
  return TRUE;
}

void ShadowMgr::DetachObserver(IShadowObserver* observer) {
  std::lock_guard lock(mutex_);
  for (auto& [name, observers] : entries_) Erase(observers, observer);
  // Queued reports are purged too, so pending news is not delivered to the detached observer.
  for (Report& report : reports_) Erase(report.observers, observer);
}

void ShadowMgr::SuppressShadowEdit(BOOL suppress) { jobs_.SetPaused(suppress != FALSE); }

BOOL ShadowMgr::IsShadowEditSuppressed() const { return jobs_.IsPaused() ? TRUE : FALSE; }

BOOL ShadowMgr::SkipConversion(const CString& mediaName) {
  bool known = false;
  {
    std::lock_guard lock(mutex_);
    known = entries_.erase(mediaName) > 0;
    std::erase_if(reports_, [&](const Report& r) { return r.name == mediaName; });
  }
  // Outside the lock: the conversion being stopped may be finishing.
  jobs_.Remove(mediaName, 0, true);
  return known ? TRUE : FALSE;
}

int ShadowMgr::GetEntryCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(entries_.size());
}

bool ShadowMgr::Convert(const KeyedTasks::Task& job, const std::atomic<bool>& cancel) {
  int index = -1;
  const CString source = DecryptMediaName(job.name, &index);
  const CString shadow = ConversionPolicy::GetShadowFilePath(job.name);
  // An empty shadow path, as for a missing source, fails the job and reports FAILED.
  if (shadow.IsEmpty()) return false;
  const std::filesystem::path target = ToPath(shadow);
  std::filesystem::path partial = target;
  partial += ".part";
  std::error_code ec;
  std::filesystem::create_directories(target.parent_path(), ec);
  // Success reported with cancel already set counts as failure, and the partial file is then
  // removed.
  bool done = producer_->Produce(source, index, FromPath(partial), cancel) && !cancel;
  if (done) {
    // Only the rename puts the shadow under its final name, so IsShadowFileReady never sees it
    // half written.
    std::filesystem::rename(partial, target, ec);
    done = !ec;
    if (ec) ddumpf(L"ShadowMgr: cannot place the shadow of %s (%s)", job.name, ec.message().c_str());
  }
  if (!done) std::filesystem::remove(partial, ec);
  return done;
}

void ShadowMgr::OnFinished(const KeyedTasks::Task& job, bool succeeded) {
  std::vector<IShadowObserver*> observers;
  {
    std::lock_guard lock(mutex_);
    const auto it = entries_.find(job.name);
    if (it == entries_.end()) return;  // skipped meanwhile
    // Observers leave with the entry under the lock; publishing happens outside it.
    observers = std::move(it->second);
    entries_.erase(it);
  }
  Publish(Report{job.name, succeeded ? SHADOW_STATE_READY : SHADOW_STATE_FAILED, std::move(observers)});
}

void ShadowMgr::MakeSinkOnThisThread() {
  if (!host_sdk::MessageLoop::Current()) return;
  std::lock_guard lock(mutex_);
  // The first thread with a loop keeps the sink; a failed window leaves sink_ empty for the next
  // call to retry.
  if (sink_) return;
  auto sink = std::make_unique<NotifySink>(*this);
  if (!sink->CreateEx(0, L"ShadowMgrSink", L"", 0, CRect(0, 0, 0, 0), nullptr, 0, nullptr)) return;
  sinkWnd_ = sink->m_hWnd;
  sink_ = std::move(sink);
}

void ShadowMgr::Publish(Report report) {
  // A report nobody listens to is dropped.
  if (report.observers.empty()) return;
  HWND sink = nullptr;
  {
    std::lock_guard lock(mutex_);
    reports_.push_back(std::move(report));
    sink = sinkWnd_;
  }
  // A sink whose loop has ended takes no post; nobody is left to hear then.
  if (sink)
    ::PostMessage(sink, kMsgDeliver, 0, 0);
  else
    Deliver();
}

void ShadowMgr::Deliver() {
  // One observer at a time, looked up afresh: a callback may detach others.
  for (;;) {
    IShadowObserver* observer = nullptr;
    CString name;
    int state = 0;
    {
      std::lock_guard lock(mutex_);
      while (!reports_.empty() && reports_.front().observers.empty()) reports_.pop_front();
      if (reports_.empty()) return;
      Report& report = reports_.front();
      observer = report.observers.front();
      report.observers.erase(report.observers.begin());
      name = report.name;
      state = report.state;
    }
    // The lock is free during the call, so an observer may detach, add or skip entries from it;
    // the returned bool is ignored.
    observer->OnShadowFileState(name, state);
  }
}
