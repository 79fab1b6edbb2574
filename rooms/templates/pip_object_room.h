#pragma once
// CPiPObjectRoom: picture-in-picture object templates. See
// CVirtualTemplateRoom for what is not built.

#include "rooms/templates/virtual_template_room.h"

class CPiPObjectRoom : public CVirtualTemplateRoom {
 public:
  static constexpr UINT kRoomId = 10555;

  CPiPObjectRoom(CWnd* parent, CTessellor* layout, const RECT* rect, UINT id);
  ~CPiPObjectRoom() override;

  int GetRoomType() override { return ROOM_KIND_TEMPLATE_OBJECT; }
};
