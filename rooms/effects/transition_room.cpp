#include "rooms/effects/transition_room.h"

#include <algorithm>

CTransitionRoom::CTransitionRoom(CWnd* parent, CTessellor* layout, const RECT* rect, UINT id)
    : CVirtualDspRoom(parent, layout, rect, id) {
  m_strReportIcon = L"ROOM_REPORT_ICON_TRANSITION";
}

CTransitionRoom::~CTransitionRoom() { DestroyWindow(); }

bool CTransitionRoom::HasNoTransitions() {
  const int first = FindFirstItemOfRoomType();
  if (first < 0) return true;
  const int shown = std::min(GetItemCount(TRUE), static_cast<int>(m_arrListEntity.size()));
  for (int i = first; i < shown; ++i)
    if (dynamic_cast<TRANSITIONENTITY*>(m_arrListEntity[static_cast<std::size_t>(i)])) return false;
  return true;
}

void CTransitionRoom::Serialize(CArchive& archive) { SerializeCustomList(archive, L"TransitionRoom"); }
