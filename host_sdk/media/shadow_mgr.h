#pragma once
// The shadow-file manager: makes the shadow files of the videos registered
// with it, one at a time as jobs of the background pool, and tells each file's observers when its
// shadow is finished (or could not be made).
//
// The work itself is the producer's (the media engine's transcoder); the
// manager writes through it to a temporary name beside the shadow file and
// renames it into place once complete, so ConversionPolicy::IsShadowFileReady
// never sees half a file.
//
// Threads: observers are called through the message loop of the first thread
// that registered a file while it had one (a hidden window there receives the
// news), normally the GUI thread; until there is such a loop, on the pool
// thread. A detached observer is never called again. Destroy the manager on
// that GUI thread: it stops its conversion and waits for it first.

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "host_sdk/core/types.h"
#include "host_sdk/media/keyed_tasks.h"
#include "host_sdk/media/shadow_observer.h"

class IShadowProducer {
 public:
  virtual ~IShadowProducer() = default;
  // Pool thread: writes the shadow of the video at sourcePath (program
  // programIndex, -1 none) to targetPath; true when it is complete. Should
  // return soon once cancel turns true (it is notified then, so a producer
  // waiting for something may wait on it too).
  virtual bool Produce(const CString& sourcePath, int programIndex, const CString& targetPath,
                       const std::atomic<bool>& cancel) = 0;
};

class ShadowMgr {
 public:
  // The manager the host installed, else an idle one without producer (it
  // accepts no entries).
  static ShadowMgr* Inst();
  // The manager stays the caller's; null returns to the idle one.
  static void SetInst(ShadowMgr* mgr);

  explicit ShadowMgr(std::shared_ptr<IShadowProducer> producer);
  ~ShadowMgr();
  ShadowMgr(const ShadowMgr&) = delete;
  ShadowMgr& operator=(const ShadowMgr&) = delete;

  // Registers a video (media name) for a shadow file and, when given, an
  // observer for it; relation (0 for the library's files) does not change the
  // work. A file whose shadow is ready already is reported ready at once
  // (through the loop all the same). FALSE for an empty name or without
  // producer.
  BOOL AddEntry(const CString& mediaName, int relation, IShadowObserver* observer);
  void DetachObserver(IShadowObserver* observer);
  // Suppressed: the conversion under way stops (and is queued again) and none
  // starts until it is lifted. Entries are kept.
  void SuppressShadowEdit(BOOL suppress);
  BOOL IsShadowEditSuppressed() const;
  // Forgets the file: its conversion is dropped or stopped (this returns once
  // it has stopped) and its observers hear nothing more. FALSE when it was
  // not registered.
  BOOL SkipConversion(const CString& mediaName);
  // Files registered and not yet finished.
  int GetEntryCount() const;

 private:
  class NotifySink;
  struct Report {
    CString name;
    int state = 0;
    std::vector<IShadowObserver*> observers;
  };

  bool Convert(const host_sdk::detail::KeyedTasks::Task& job, const std::atomic<bool>& cancel);
  void OnFinished(const host_sdk::detail::KeyedTasks::Task& job, bool succeeded);
  void MakeSinkOnThisThread();
  // Queues the report and has it delivered.
  void Publish(Report report);
  void Deliver();

  const std::shared_ptr<IShadowProducer> producer_;
  mutable std::mutex mutex_;  // guards the members below
  std::map<CString, std::vector<IShadowObserver*>> entries_;
  std::deque<Report> reports_;
  std::unique_ptr<NotifySink> sink_;
  HWND sinkWnd_ = nullptr;
  host_sdk::detail::KeyedTasks jobs_;
};
