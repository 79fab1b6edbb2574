#pragma once
// CPVRoom: a community page of the panel (picture-in-picture objects or
// particles in mode 0, titles in mode 1), created the first time the panel
// shows it.
//
// Built so far: creation, the content type and the online/offline choice of
// UpdateLoginView. Not built yet: the two page windows, the community query
// and its result list (the room holds no items), the rich tool tip.

#include "host_sdk/core/types.h"
#include "library_frame/room_base.h"

class CPVRoom : public CVirtualRoom {
 public:
  static constexpr UINT kPageAId = 16214;
  static constexpr UINT kPageBId = 16213;
  static constexpr UINT kListId = 16210;
  static constexpr UINT kSecondListId = 16211;
  enum ContentType { kPiPObjects = 0, kTitles = 1, kParticles = 3 };

  // mode 0: picture-in-picture objects or particles; mode 1: titles.
  CPVRoom(CWnd* parent, CTessellor* layout, const RECT* rect, UINT id, int mode);
  ~CPVRoom() override;

  BOOL Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
              UINT secondId, CTessellor* layout, int reserved);

  void SetImageMgr(CImageMgr* manager) { SetImageManager(manager); }
  void SetContentType(int type) { m_nContentType = type; }
  int GetContentType() const { return m_nContentType; }
  int GetMode() const { return m_nMode; }
  // Online: the pages with the signed-in state; offline: the offline page.
  void UpdateLoginView(BOOL signedIn);
  BOOL IsShowingOffline() const { return m_bOffline; }
  BOOL IsSignedIn() const { return m_bSignedIn; }

  int GetRoomType() override { return ROOM_KIND_TEMPLATE_OBJECT; }
  HBITMAP DrawItem(int index, POINT* dragOffset) override;
  LRESULT RefreshItems() override;
  BOOL DeleteEntity(ENTITY* entity) override;

 private:
  int m_nMode;
  int m_nContentType;
  BOOL m_bOffline = TRUE;
  BOOL m_bSignedIn = FALSE;
};
