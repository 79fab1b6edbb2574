// The room's thumbnail worker: one thread per room pops entities from the
// pending queue and lets the room make their thumbnails; a 50 ms timer on the
// GUI thread collects the finished ones and redraws the list once per tick.

#include <algorithm>
#include <system_error>

#include "host_sdk/core/trace.h"
#include "library_frame/room_base.h"

void CVirtualRoom::QueueThumbnail(ENTITY* entity) {
  CAutoLock lock(m_csThumbQueue);
  m_lstPendingThumb.push_back(entity);
}

void CVirtualRoom::PrioritizeThumbnail(ENTITY* entity) {
  CAutoLock lock(m_csThumbQueue);
  auto it = std::find(m_lstPendingThumb.begin(), m_lstPendingThumb.end(), entity);
  if (it != m_lstPendingThumb.end())
    m_lstPendingThumb.splice(m_lstPendingThumb.begin(), m_lstPendingThumb, it);
}

void CVirtualRoom::ReorderThumbnailQueue() {
  StopThumbnailThread();
  {
    CAutoLock lock(m_csThumbQueue);
    std::list<ENTITY*> rest;
    rest.swap(m_lstPendingThumb);
    std::list<ENTITY*> shown;
    // From the last list position up, so the lowest shown entity leads.
    const std::vector<ENTITY*>& listed = m_store.Shown();
    for (auto entity = listed.rbegin(); entity != listed.rend(); ++entity) {
      auto it = std::find(rest.begin(), rest.end(), *entity);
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
  return std::vector<ENTITY*>(m_lstPendingThumb.begin(), m_lstPendingThumb.end());
}

BOOL CVirtualRoom::IsThumbnailWorkerIdle() {
  CAutoLock lock(m_csThumbWorker);
  return m_bThumbWorkerIdle;
}

void CVirtualRoom::SetThumbnailWorkerIdle(BOOL idle) {
  CAutoLock lock(m_csThumbWorker);
  m_bThumbWorkerIdle = idle;
}

BOOL CVirtualRoom::StartThumbnailThread() {
  {
    CAutoLock lock(m_csThumbQueue);
    // Checked under the queue lock: a worker that finds the queue empty marks
    // itself idle under the same lock, so an entity queued meanwhile is seen
    // either by that worker or here.
    if (m_lstPendingThumb.empty() || !IsThumbnailWorkerIdle()) return FALSE;
  }
  // A run that ended leaves its thread object; join it before the next run.
  if (m_pThumbThread) {
    m_pThumbThread->Wait(INFINITE, FALSE);
    m_pThumbThread.reset();
  }
  SetThumbnailWorkerIdle(FALSE);
  SetTimer(kThumbnailTimerId, kThumbnailTimerMs);
  try {
    m_pThumbThread = BeginThread(&CVirtualRoom::ThumbnailWorker, this);
  } catch (const std::system_error& e) {
    ddumpf(L"CVirtualRoom::StartThumbnailThread: no thread (%s)", e.what());
    m_pThumbThread.reset();
  }
  if (!m_pThumbThread) {
    SetThumbnailWorkerIdle(TRUE);
    KillTimer(kThumbnailTimerId);
    return FALSE;
  }
  return TRUE;
}

BOOL CVirtualRoom::StopThumbnailThread() {
  KillTimer(kThumbnailTimerId);
  // The stop request: the worker finishes the entity in hand and leaves.
  SetThumbnailWorkerIdle(TRUE);
  if (m_pThumbThread) {
    // The worker never needs the GUI thread, so a plain join is enough.
    m_pThumbThread->Wait(INFINITE, FALSE);
    m_pThumbThread.reset();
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

UINT CVirtualRoom::ThumbnailWorker(LPVOID param) {
  auto* room = static_cast<CVirtualRoom*>(param);
  if (!room) return 1;
  while (!room->IsThumbnailWorkerIdle()) {
    ENTITY* entity = nullptr;
    {
      CAutoLock lock(room->m_csThumbQueue);
      if (room->m_lstPendingThumb.empty()) {
        room->SetThumbnailWorkerIdle(TRUE);
        break;
      }
      entity = room->m_lstPendingThumb.front();
      room->m_lstPendingThumb.pop_front();
      room->m_pThumbInProgress = entity;
    }
    room->CreateThumbnail(entity);
    {
      CAutoLock lock(room->m_csThumbQueue);
      room->m_pThumbInProgress = nullptr;
      room->m_evThumbMade.SetEvent();
    }
  }
  return 0;
}

void CVirtualRoom::RemoveFromThumbnailQueues(ENTITY* entity) {
  if (!entity) return;
  for (;;) {
    {
      CAutoLock lock(m_csThumbQueue);
      m_lstPendingThumb.remove(entity);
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
