#pragma once
// CPiPObjectRoom: the picture-in-picture object templates (objects, strokes
// and drawings) of the template folders. Drawings (PIPTYPE 10) also go into
// the drawings group, which leads the room's categories.

#include "rooms/templates/object_template_room.h"

class CPiPObjectRoom : public CObjectTemplateRoom {
 public:
  static constexpr UINT kRoomId = 10555;

  CPiPObjectRoom(CWnd* parent, CTessellor* layout, const RECT* rect, UINT id);
  ~CPiPObjectRoom() override;

  int GetUploadKind() override { return 0; }

 protected:
  bool HasDrawings() const override { return true; }
};
