#pragma once
// CEffectRoom: the video effects. See CVirtualDspRoom for what is not built.

#include "rooms/effects/virtual_dsp_room.h"

class CEffectRoom : public CVirtualDspRoom {
 public:
  static constexpr UINT kRoomId = 1453;

  CEffectRoom(CWnd* parent, CTessellor* layout, const RECT* rect, UINT id);
  ~CEffectRoom() override;

  // Non-zero greys command 1841 of the room's own menu.
  void SetMenuCommandFlag(int flag) { m_nMenuCommandFlag = flag; }
  int GetMenuCommandFlag() const { return m_nMenuCommandFlag; }

  void Serialize(CArchive& archive) override;
  int GetRoomType() override { return ROOM_KIND_EFFECT; }

 private:
  int m_nMenuCommandFlag = 0;
};
