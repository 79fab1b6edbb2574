#include "rooms/effects/effect_room.h"

CEffectRoom::CEffectRoom(CWnd* parent, CTessellor* layout, const RECT* rect, UINT id)
    : CVirtualDspRoom(parent, layout, rect, id) {
  m_strReportIcon = L"ROOM_REPORT_ICON_EFFECT";
}

CEffectRoom::~CEffectRoom() { DestroyWindow(); }

void CEffectRoom::Serialize(CArchive& archive) { SerializeCustomList(archive, L"EffectRoom"); }
