#pragma once
// CTransitionRoom: video and audio transitions. See CVirtualDspRoom for what
// is not built.

#include "rooms/effects/virtual_dsp_room.h"

class CTransitionRoom : public CVirtualDspRoom {
 public:
  static constexpr UINT kRoomId = 1454;

  CTransitionRoom(CWnd* parent, CTessellor* layout, const RECT* rect, UINT id);
  ~CTransitionRoom() override;

  // True when no list item from the first regular one on is a transition.
  bool HasNoTransitions();

  void Serialize(CArchive& archive) override;
  int GetRoomType() override { return ROOM_KIND_TRANSITION; }
};
