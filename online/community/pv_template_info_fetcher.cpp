/*
 * Caches the community facts for each template key and fills them in through the shared background
 * work. GetTemplateInfo answers from m_cache. On a miss, QueueKey appends the key to m_queue with
 * an empty record and submits one job. Each job's FetchNext pops the front key, asks the service,
 * parses the reply, copies the facts into that key's record and posts to the room's window. m_lock
 * is held around every touch of the queue and the cache; Clear empties both, so later jobs return
 * at once and a running job drops its answer.
 */
#include "online/community/pv_template_info_fetcher.h"

#include <algorithm>

#include "host_sdk/core/background_work.h"
#include "host_sdk/core/window.h"
#include "host_sdk/net/community_addresses.h"
#include "host_sdk/net/community_login.h"
#include "host_sdk/net/network_state.h"
#include "host_sdk/storage/xml.h"
#include "library_frame/room_base.h"
#include "online/community/community_request.h"

// Only the window handle is kept, so posting never touches the CWnd object; a null room gives a
// null handle, and then nothing is posted.
CPVTemplateInfoFetcher::CPVTemplateInfoFetcher(CWnd* room) : m_hRoom(room ? room->GetSafeHwnd() : nullptr) {}

CPVTemplateInfoFetcher::~CPVTemplateInfoFetcher() { StopThread(); }

// Passing this cancels exactly the jobs this fetcher submitted; because the destructor calls it,
// no job reaches FetchNext on a destroyed fetcher.
void CPVTemplateInfoFetcher::StopThread() { host_sdk::BackgroundWork::Shared().CancelOwner(this, true); }

BOOL CPVTemplateInfoFetcher::GetTemplateInfo(PlaventaTemplateInfo& info, const CString& key) {
  {
    CAutoLock lock(m_lock);
    auto it = m_cache.find(key);
    if (it != m_cache.end()) {
      // The record is copied under the lock because a job may be writing the same record at that
      // moment.
      info = *it->second;
      return TRUE;
    }
  }
  // QueueKey is called after the lock's scope ends because QueueKey takes m_lock itself.
  QueueKey(key);
  return FALSE;
}

void CPVTemplateInfoFetcher::QueueKey(const CString& key) {
  {
    CAutoLock lock(m_lock);
    m_queue.push_back(key);
    auto record = std::make_unique<PlaventaTemplateInfo>();
    record->Key = key;
    // The empty record is stored at once, so the next GetTemplateInfo for this key hits the cache
    // (with Fetched 0) instead of queueing the key again.
    m_cache[key] = std::move(record);
  }
  // One job per key; the owner's jobs run one at a time, in queue order.
  host_sdk::BackgroundWork::Shared().Submit(this,
                                            [this](host_sdk::JobContext& job) { FetchNext(job.CancelFlag()); });
}

void CPVTemplateInfoFetcher::Clear() {
  CAutoLock lock(m_lock);
  m_queue.clear();
  m_cache.clear();
}

void CPVTemplateInfoFetcher::FetchNext(const std::atomic<bool>& cancel) {
  CString key;
  {
    CAutoLock lock(m_lock);
    // A key cleared away before its job ran leaves the job nothing to do.
    if (m_queue.empty()) return;
    key = m_queue.front();
    m_queue.pop_front();
  }
  // The request runs without the lock, so GetTemplateInfo and Clear on the GUI thread are not held
  // up by the network.
  const std::optional<std::string> reply = QueryByGuid(key, cancel);
  // Stopping cancels the request; its empty answer is no answer.
  if (cancel.load()) return;
  // No reply at all (no network, or a failed request) still gives default facts, and the record
  // below is marked as fetched all the same.
  PlaventaTemplateInfo facts = reply ? ParseGuidReply(*reply) : PlaventaTemplateInfo();
  CAutoLock lock(m_lock);
  auto it = m_cache.find(key);
  // A key cleared away meanwhile is dropped without a word.
  if (it == m_cache.end()) return;
  it->second->PipUrl = facts.PipUrl;
  it->second->DownloadCount = facts.DownloadCount;
  it->second->RatingScore = facts.RatingScore;
  it->second->Fetched = 1;
  if (m_hRoom) ::PostMessage(m_hRoom, WM_PV_TEMPLATE_INFO_READY, 0, 0);
}

std::optional<std::string> CPVTemplateInfoFetcher::QueryByGuid(const CString& key, const std::atomic<bool>& cancel) {
  if (!IsNetworkAlive()) return std::nullopt;
  const CString path = L"servlet/GetEffectByGUIDForQNV?guid=" + community::QueryValue(key) + L"&token=" +
                       community::QueryValue(PVLoginData::GetToken()) + CPVURLMgr::GetUUIDOrNothing(L'&');
  return community::ServiceRequest("GET", path, &cancel);
}

PlaventaTemplateInfo CPVTemplateInfoFetcher::ParseGuidReply(const std::string& reply) {
  PlaventaTemplateInfo info;
  XMLHelper xml;
  if (reply.empty() || !xml.LoadXMLBytes(reply)) return info;
  for (pugi::xml_node top : xml.Document().children()) {
    if (!community::NameIs(top, "PIP")) continue;
    for (pugi::xml_node child : top.children()) {
      if (community::NameIs(child, "pipURL")) {
        info.PipUrl = XmlText(child);
      } else if (community::NameIs(child, "statistics")) {
        for (pugi::xml_node figure : child.children()) {
          if (community::NameIs(figure, "downloadcount")) {
            // A count outside the int32 range is clamped rather than wrapped; for example, a value
            // of 5000000000 is stored as 2147483647.
            info.DownloadCount = static_cast<std::int32_t>(
                std::clamp<std::int64_t>(community::ReadInteger(XmlText(figure)), INT32_MIN, INT32_MAX));
          } else if (community::NameIs(figure, "ratingscore")) {
            info.RatingScore = community::ReadFraction(XmlText(figure));
          }
        }
      }
    }
    // Only the first top-level PIP element is read; any later ones are ignored.
    break;
  }
  return info;
}
