#pragma once
// CParticleRoom: particle templates. See CVirtualTemplateRoom for what is not
// built.

#include "rooms/templates/virtual_template_room.h"

class CParticleRoom : public CVirtualTemplateRoom {
 public:
  static constexpr UINT kRoomId = 16875;

  CParticleRoom(CWnd* parent, CTessellor* layout, const RECT* rect, UINT id);
  ~CParticleRoom() override;

  int GetRoomType() override { return ROOM_KIND_TEMPLATE_OBJECT; }
};
