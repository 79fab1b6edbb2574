#pragma once
// CParticleRoom: the particle-effect templates (PIPTYPE 4) of the template
// folders. A particle folder may hold a second template in "TitleTemplate2.xml".

#include "rooms/templates/object_template_room.h"

class CParticleRoom : public CObjectTemplateRoom {
 public:
  static constexpr UINT kRoomId = 16875;

  CParticleRoom(CWnd* parent, CTessellor* layout, const RECT* rect, UINT id);
  ~CParticleRoom() override;

  int GetUploadKind() override { return 3; }

 protected:
  bool ReadsSecondList() const override { return true; }
};
