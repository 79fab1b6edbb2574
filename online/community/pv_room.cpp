#include "online/community/pv_room.h"

#include <algorithm>

#include "host_sdk/gdi/gdi.h"
#include "host_sdk/net/network_state.h"

CPVRoom::CPVRoom(CWnd* parent, CTessellor* layout, const RECT* rect, UINT id, int mode)
    : CVirtualRoom(parent, layout, rect, id),
      m_nMode(mode),
      m_nContentType(mode == 1 ? kTitles : kPiPObjects) {}

CPVRoom::~CPVRoom() { DestroyWindow(); }

BOOL CPVRoom::Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                     UINT id, UINT secondId, CTessellor* layout, int reserved) {
  if (!CreateRoomWindow(parent, layout, &rect, 0)) return FALSE;
  m_pLayout = layout ? layout : GetLayoutManager();
  if (windowName) SetWindowTextW(windowName);
  return CreateList(className, windowName, style, rect, parent, id, secondId, m_pLayout, reserved, TRUE);
}

void CPVRoom::UpdateLoginView(BOOL signedIn) {
  m_bOffline = IsNetworkAlive() ? FALSE : TRUE;
  m_bSignedIn = m_bOffline ? FALSE : signedIn;
}

HBITMAP CPVRoom::DrawItem(int index, POINT* dragOffset) { return DrawPlainItem(index, dragOffset); }

LRESULT CPVRoom::RefreshItems() {
  m_arrListEntity = m_arrEntity;
  SetVirtualItemCount(static_cast<int>(m_arrListEntity.size()));
  return CVirtualRoom::RefreshItems();
}

BOOL CPVRoom::DeleteEntity(ENTITY* entity) {
  if (!entity) return FALSE;
  RemoveThumbnail(entity);
  if (m_pLastAdded == entity) m_pLastAdded = nullptr;
  delete entity;
  return TRUE;
}
