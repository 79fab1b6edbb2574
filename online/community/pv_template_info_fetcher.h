#pragma once
// CPVTemplateInfoFetcher: the community facts (page address, download count,
// rating) of the templates a template room shows in its tips, fetched one
// key at a time on a worker of its own and cached until Clear. The room's
// window gets WM_PV_TEMPLATE_INFO_READY posted after each key's facts were
// stored.

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "host_sdk/core/threads.h"
#include "host_sdk/core/types.h"

class CWnd;

struct PlaventaTemplateInfo {
  CString Key;
  CString PipUrl;  // empty until fetched, and when the service does not know the key
  std::int32_t DownloadCount = 0;
  float RatingScore = 0.0f;
  std::int32_t Fetched = 0;  // 1 once the key was asked, whatever the answer
};

class CPVTemplateInfoFetcher {
 public:
  // room: the template room whose window hears about arrivals (may be null).
  explicit CPVTemplateInfoFetcher(CWnd* room);
  ~CPVTemplateInfoFetcher();
  CPVTemplateInfoFetcher(const CPVTemplateInfoFetcher&) = delete;
  CPVTemplateInfoFetcher& operator=(const CPVTemplateInfoFetcher&) = delete;

  // 1 with a copy of the cached record (possibly not fetched yet); on a miss
  // the key is queued, info is left as it was and the answer is 0.
  BOOL GetTemplateInfo(PlaventaTemplateInfo& info, const CString& key);
  // Queues the key with a new, empty record and wakes the worker.
  void QueueKey(const CString& key);
  // Forgets every record and queued key; a key being fetched is dropped.
  void Clear();
  // Ends the worker; the destructor calls it.
  void StopThread();

  // The facts from a reply of the service; empty when it has none.
  static PlaventaTemplateInfo ParseGuidReply(const std::string& reply);

 private:
  void StartThread();
  static UINT FetchThreadProc(LPVOID param);
  void RunWorker();
  std::optional<std::string> QueryByGuid(const CString& key);

  std::map<CString, std::unique_ptr<PlaventaTemplateInfo>> m_cache;
  std::deque<CString> m_queue;
  std::unique_ptr<CWinThread> m_pThread;
  HWND m_hRoom = nullptr;
  // Set from construction until the worker starts, and when stopping; also
  // the cancel flag of the worker's request.
  std::atomic<bool> m_bStop{true};
  CEvent m_wakeEvent{EventReset::Auto, FALSE};
  // Guards the queue, the cache and the records.
  mutable CCriticalSection m_lock;
};
