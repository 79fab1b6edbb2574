#pragma once
// CPVTemplateInfoFetcher: the community facts (page address, download count,
// rating) of the templates a template room shows in its tips, fetched one
// key at a time as jobs of the shared background work and cached until
// Clear. The room's window gets WM_PV_TEMPLATE_INFO_READY posted after each
// key's facts were stored.

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "host_sdk/core/threads.h"  // CCriticalSection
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
  // Queues the key with a new, empty record and starts a job for it.
  void QueueKey(const CString& key);
  // Forgets every record and queued key; a key being fetched is dropped.
  void Clear();
  // Stops the jobs and waits until none runs; the destructor calls it.
  void StopThread();

  // The facts from a reply of the service; empty when it has none.
  static PlaventaTemplateInfo ParseGuidReply(const std::string& reply);

 private:
  // One job: the first queued key, fetched and stored.
  void FetchNext(const std::atomic<bool>& cancel);
  std::optional<std::string> QueryByGuid(const CString& key, const std::atomic<bool>& cancel);

  std::map<CString, std::unique_ptr<PlaventaTemplateInfo>> m_cache;
  std::deque<CString> m_queue;
  HWND m_hRoom = nullptr;
  // Guards the queue, the cache and the records.
  mutable CCriticalSection m_lock;
};
