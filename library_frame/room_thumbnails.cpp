// The room's thumbnail worker: a job of the shared pool, the room its owner,
// pops entities from the pending queue and makes their thumbnails; a 50 ms
// timer on the GUI thread collects the finished ones and redraws the list
// once per tick. A stop never waits: the run in hand finishes its entity and
// leaves, and the pool runs a new start only after it.

#include <algorithm>

#include "host_sdk/core/background_work.h"
#include "host_sdk/core/trace.h"
#include "library_frame/room_base.h"

void CVirtualRoom::QueueThumbnail(ENTITY* entity) {
  // Copied now, on the GUI thread: the worker reads only the copy.
  std::shared_ptr<const ThumbnailInput> input = entity ? SnapshotForThumbnail(entity) : nullptr;
  CAutoLock lock(m_csThumbQueue);
  const unsigned long long ticket = ++m_nLastThumbTicket;
  if (input) m_mapThumbTicket[entity] = ticket;
  m_lstPendingThumb.push_back(PendingThumb{entity, std::move(input), ticket});
}

void CVirtualRoom::PrioritizeThumbnail(ENTITY* entity) {
  CAutoLock lock(m_csThumbQueue);
  auto it = std::find_if(m_lstPendingThumb.begin(), m_lstPendingThumb.end(),
                         [entity](const PendingThumb& p) { return p.entity == entity; });
  if (it != m_lstPendingThumb.end())
    m_lstPendingThumb.splice(m_lstPendingThumb.begin(), m_lstPendingThumb, it);
}

void CVirtualRoom::ReorderThumbnailQueue() {
  // Reordered under the lock: the worker takes the new front next, so no
  // stop is needed (and none waits for the thumbnail in hand).
  {
    CAutoLock lock(m_csThumbQueue);
    std::list<PendingThumb> rest;
    rest.swap(m_lstPendingThumb);
    std::list<PendingThumb> shown;
    // From the last list position up, so the lowest shown entity leads.
    const std::vector<ENTITY*>& listed = m_store.Shown();
    for (auto entity = listed.rbegin(); entity != listed.rend(); ++entity) {
      auto it = std::find_if(rest.begin(), rest.end(), [e = *entity](const PendingThumb& p) { return p.entity == e; });
      if (it != rest.end()) shown.splice(shown.end(), rest, it);
    }
    m_lstPendingThumb.splice(m_lstPendingThumb.end(), shown);
    m_lstPendingThumb.splice(m_lstPendingThumb.end(), rest);
  }
  StartThumbnailThread();
}

int CVirtualRoom::GetPendingThumbnailCount() {
  CAutoLock lock(m_csThumbQueue);
  return static_cast<int>(m_lstPendingThumb.size());
}

std::vector<ENTITY*> CVirtualRoom::GetPendingThumbnails() {
  CAutoLock lock(m_csThumbQueue);
  std::vector<ENTITY*> out;
  for (const PendingThumb& p : m_lstPendingThumb) out.push_back(p.entity);
  return out;
}

BOOL CVirtualRoom::IsThumbnailWorkPending() const {
  return host_sdk::BackgroundWork::Shared().Busy(this) ? TRUE : FALSE;
}

BOOL CVirtualRoom::IsThumbnailWorkerIdle() {
  CAutoLock lock(m_csThumbWorker);
  return m_bThumbWorkerIdle;
}

void CVirtualRoom::SetThumbnailWorkerIdle(BOOL idle) {
  CAutoLock lock(m_csThumbWorker);
  m_bThumbWorkerIdle = idle;
}

std::shared_ptr<const ThumbnailInput> CVirtualRoom::SnapshotForThumbnail(ENTITY*) { return nullptr; }

std::shared_ptr<ThumbnailResult> CVirtualRoom::MakeThumbnail(const ThumbnailInput&) { return nullptr; }

void CVirtualRoom::ApplyThumbnail(ENTITY*, ThumbnailResult*) {}

BOOL CVirtualRoom::StartThumbnailThread() {
  unsigned generation = 0;
  {
    CAutoLock lock(m_csThumbQueue);
    // Checked under the queue lock: a worker that finds the queue empty marks
    // itself idle under the same lock, so an entity queued meanwhile is seen
    // either by that worker or here.
    if (m_lstPendingThumb.empty() || !IsThumbnailWorkerIdle()) return FALSE;
    SetThumbnailWorkerIdle(FALSE);
    generation = ++m_nThumbGeneration;
  }
  SetTimer(kThumbnailTimerId, kThumbnailTimerMs);
  // A stopped run still finishing its entity runs first: the pool keeps one
  // owner's jobs in order, one at a time.
  host_sdk::BackgroundWork::Shared().Submit(
      this, [this, generation](host_sdk::JobContext& job) { RunThumbnailWorker(job, generation); },
      [this, generation](bool cancelled) {
        // A stopped run's last thumbnail came after the stop's redraw.
        if (!cancelled && m_nThumbGeneration != generation && GetReadyThumbnailCount() > 0) RedrawAllItems();
      });
  return TRUE;
}

BOOL CVirtualRoom::StopThumbnailThread() {
  KillTimer(kThumbnailTimerId);
  {
    // The stop request: the run in hand finishes its entity and leaves.
    CAutoLock lock(m_csThumbQueue);
    ++m_nThumbGeneration;
    SetThumbnailWorkerIdle(TRUE);
  }
  // Thumbnails finished since the last tick are shown now rather than never.
  bool redraw = false;
  {
    CAutoLock lock(m_csThumbReady);
    redraw = !m_lstThumbReady.empty();
    m_lstThumbReady.clear();
  }
  if (redraw) RedrawAllItems();
  return TRUE;
}

void CVirtualRoom::EndThumbnailWork() {
  StopThumbnailThread();
  host_sdk::BackgroundWork::Shared().CancelOwner(this, true);
}

void CVirtualRoom::RunThumbnailWorker(host_sdk::JobContext& job, unsigned generation) {
  while (!job.Cancelled()) {
    PendingThumb next;
    {
      CAutoLock lock(m_csThumbQueue);
      if (m_nThumbGeneration != generation) return;
      if (m_lstPendingThumb.empty()) {
        SetThumbnailWorkerIdle(TRUE);
        return;
      }
      next = std::move(m_lstPendingThumb.front());
      m_lstPendingThumb.pop_front();
      if (!next.input) m_pThumbInProgress = next.entity;
    }
    if (next.input) {
      std::shared_ptr<ThumbnailResult> result = MakeThumbnail(*next.input);
      // One hop back; the entity is touched only there, and only while the
      // queueing that made this copy is still its latest.
      job.PostToOwner([this, entity = next.entity, ticket = next.ticket, result] {
        {
          CAutoLock lock(m_csThumbQueue);
          auto it = m_mapThumbTicket.find(entity);
          if (it == m_mapThumbTicket.end() || it->second != ticket) return;
          m_mapThumbTicket.erase(it);
        }
        ApplyThumbnail(entity, result.get());
        // A result that arrives after the timer stopped still gets shown.
        SetTimer(kThumbnailTimerId, kThumbnailTimerMs);
      });
    } else {
      CreateThumbnail(next.entity);
      CAutoLock lock(m_csThumbQueue);
      m_pThumbInProgress = nullptr;
      m_evThumbMade.SetEvent();
    }
  }
}

void CVirtualRoom::RemoveFromThumbnailQueues(ENTITY* entity) {
  if (!entity) return;
  for (;;) {
    {
      CAutoLock lock(m_csThumbQueue);
      m_lstPendingThumb.remove_if([entity](const PendingThumb& p) { return p.entity == entity; });
      // A copy's result for it is dropped when it arrives.
      m_mapThumbTicket.erase(entity);
      if (m_pThumbInProgress != entity) break;
      // The worker clears the entity and sets the event under this lock, so
      // resetting here cannot lose its signal.
      m_evThumbMade.ResetEvent();
    }
    m_evThumbMade.Lock();
  }
  CAutoLock lock(m_csThumbReady);
  m_lstThumbReady.remove(entity);
}

void CVirtualRoom::ClearThumbnailQueues() {
  for (;;) {
    {
      CAutoLock lock(m_csThumbQueue);
      m_lstPendingThumb.clear();
      m_mapThumbTicket.clear();
      if (!m_pThumbInProgress) break;
      m_evThumbMade.ResetEvent();
    }
    m_evThumbMade.Lock();
  }
  CAutoLock lock(m_csThumbReady);
  m_lstThumbReady.clear();
}

void CVirtualRoom::OnThumbnailReady(ENTITY* entity) {
  CAutoLock lock(m_csThumbReady);
  m_lstThumbReady.push_back(entity);
}

int CVirtualRoom::GetReadyThumbnailCount() {
  CAutoLock lock(m_csThumbReady);
  return static_cast<int>(m_lstThumbReady.size());
}

LRESULT CVirtualRoom::OnThumbnailTimer(UINT_PTR timerId, UINT elapseMs) {
  KillTimer(timerId);
  bool redraw = false;
  {
    CAutoLock lock(m_csThumbReady);
    if (!m_lstThumbReady.empty()) {
      m_lstThumbReady.clear();
      redraw = true;
    }
    // Read under the finished lock: once the worker is idle, everything it
    // finished is already in the list emptied above.
    if (!IsThumbnailWorkerIdle()) SetTimer(timerId, elapseMs);
  }
  if (redraw) RedrawAllItems();
  return 0;
}

void CVirtualRoom::InsertThumbnail(HBITMAP bitmap, ENTITY* entity) {
  if (!entity) return;
  CAutoLock lock(m_csImage);
  if (m_pImageMgr) m_pImageMgr->InsertImage(bitmap, &entity->m_ImageInfo);
}

void CVirtualRoom::RemoveThumbnail(ENTITY* entity) {
  if (!entity) return;
  CAutoLock lock(m_csImage);
  if (m_pImageMgr) m_pImageMgr->DeleteImage(&entity->m_ImageInfo);
}

void CVirtualRoom::ReplaceThumbnail(HBITMAP bitmap, ENTITY* entity) {
  if (!entity) return;
  CAutoLock lock(m_csImage);
  if (!m_pImageMgr) return;
  m_pImageMgr->DeleteImage(&entity->m_ImageInfo);
  m_pImageMgr->InsertImage(bitmap, &entity->m_ImageInfo);
}

void CVirtualRoom::GetPosterFitSize(int* width, int* height, ENTITY* entity) {
  if (!entity || !width || !height) return;
  CAutoLock lock(m_csImage);
  const int posterWidth = m_rcPoster.Width();
  const int posterHeight = m_rcPoster.Height();
  const long long w = entity->m_ImageInfo.nWidth;
  const long long h = entity->m_ImageInfo.nHeight;
  // A picture without a size gives no ratio: it takes the whole poster.
  if (w <= 0 || h <= 0) {
    *width = posterWidth;
    *height = posterHeight;
    return;
  }
  if (3 * w < 4 * h) {
    *width = static_cast<int>(w * posterHeight / h);
    *height = posterHeight;
  } else {
    *width = posterWidth;
    *height = static_cast<int>(posterWidth * h / w);
  }
}
