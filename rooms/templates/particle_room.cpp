/*
 * Builds the particle room on the shared object-template room with the particle reader kind and
 * report icon; destruction destroys its window.
 */
#include "rooms/templates/particle_room.h"

CParticleRoom::CParticleRoom(CWnd* parent, CTessellor* layout, const RECT* rect, UINT id)
    : CObjectTemplateRoom(parent, layout, rect, id, CTemplateListReader::kParticleRoomKind) {
  m_strReportIcon = L"ROOM_REPORT_ICON_PARTICLE";
}

CParticleRoom::~CParticleRoom() { DestroyWindow(); }
