#include "online/community/pv_template_info_fetcher.h"

#include <algorithm>

#include "host_sdk/core/window.h"
#include "host_sdk/net/community_addresses.h"
#include "host_sdk/net/community_login.h"
#include "host_sdk/net/network_state.h"
#include "host_sdk/storage/xml.h"
#include "library_frame/room_base.h"
#include "online/community/community_request.h"

CPVTemplateInfoFetcher::CPVTemplateInfoFetcher(CWnd* room) : m_hRoom(room ? room->GetSafeHwnd() : nullptr) {
  StartThread();
}

CPVTemplateInfoFetcher::~CPVTemplateInfoFetcher() { StopThread(); }

void CPVTemplateInfoFetcher::StartThread() {
  m_bStop = false;
  m_pThread = BeginThread(&CPVTemplateInfoFetcher::FetchThreadProc, this);
}

void CPVTemplateInfoFetcher::StopThread() {
  m_bStop = true;
  if (!m_pThread) return;
  // The event wakes a worker that waits for keys.
  WaitThreadTerminated(m_pThread, &m_wakeEvent, TRUE, FALSE, 10);
  m_pThread.reset();
}

BOOL CPVTemplateInfoFetcher::GetTemplateInfo(PlaventaTemplateInfo& info, const CString& key) {
  {
    CAutoLock lock(m_lock);
    auto it = m_cache.find(key);
    if (it != m_cache.end()) {
      info = *it->second;
      return TRUE;
    }
  }
  QueueKey(key);
  return FALSE;
}

void CPVTemplateInfoFetcher::QueueKey(const CString& key) {
  {
    CAutoLock lock(m_lock);
    m_queue.push_back(key);
    auto record = std::make_unique<PlaventaTemplateInfo>();
    record->Key = key;
    m_cache[key] = std::move(record);
  }
  m_wakeEvent.SetEvent();
}

void CPVTemplateInfoFetcher::Clear() {
  CAutoLock lock(m_lock);
  m_queue.clear();
  m_cache.clear();
}

UINT CPVTemplateInfoFetcher::FetchThreadProc(LPVOID param) {
  if (auto* fetcher = static_cast<CPVTemplateInfoFetcher*>(param)) fetcher->RunWorker();
  return 0;
}

void CPVTemplateInfoFetcher::RunWorker() {
  while (!m_bStop) {
    bool empty;
    {
      CAutoLock lock(m_lock);
      empty = m_queue.empty();
    }
    // Keys queued while a fetch ran are taken without waiting.
    if (empty) m_wakeEvent.Lock(INFINITE);
    if (m_bStop) break;
    CString key;
    {
      CAutoLock lock(m_lock);
      if (m_queue.empty()) continue;
      key = m_queue.front();
      m_queue.pop_front();
    }
    const std::optional<std::string> reply = QueryByGuid(key);
    // Stopping cancels the request; its empty answer is no answer.
    if (m_bStop) break;
    PlaventaTemplateInfo facts = reply ? ParseGuidReply(*reply) : PlaventaTemplateInfo();
    facts.Fetched = 1;
    CAutoLock lock(m_lock);
    auto it = m_cache.find(key);
    // A key cleared away meanwhile is dropped without a word.
    if (it == m_cache.end()) continue;
    it->second->PipUrl = facts.PipUrl;
    it->second->DownloadCount = facts.DownloadCount;
    it->second->RatingScore = facts.RatingScore;
    it->second->Fetched = 1;
    if (m_hRoom) ::PostMessage(m_hRoom, WM_PV_TEMPLATE_INFO_READY, 0, 0);
  }
}

std::optional<std::string> CPVTemplateInfoFetcher::QueryByGuid(const CString& key) {
  if (!IsNetworkAlive()) return std::nullopt;
  const CString path = L"servlet/GetEffectByGUIDForQNV?guid=" + community::QueryValue(key) + L"&token=" +
                       community::QueryValue(PVLoginData::GetToken()) + CPVURLMgr::GetUUIDOrNothing(L'&');
  return community::ServiceRequest("GET", path, &m_bStop);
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
            info.DownloadCount = static_cast<std::int32_t>(
                std::clamp<std::int64_t>(community::ReadInteger(XmlText(figure)), INT32_MIN, INT32_MAX));
          } else if (community::NameIs(figure, "ratingscore")) {
            info.RatingScore = community::ReadFraction(XmlText(figure));
          }
        }
      }
    }
    break;
  }
  return info;
}
