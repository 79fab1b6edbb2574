/*
 * Builds the picture-in-picture object room on the shared object-template room with its reader
 * kind and report icon; destruction destroys its window.
 */
#include "rooms/templates/pip_object_room.h"

CPiPObjectRoom::CPiPObjectRoom(CWnd* parent, CTessellor* layout, const RECT* rect, UINT id)
    : CObjectTemplateRoom(parent, layout, rect, id, CTemplateListReader::kPiPObjectRoomKind) {
  m_strReportIcon = L"ROOM_REPORT_ICON_PIP";
}

CPiPObjectRoom::~CPiPObjectRoom() { DestroyWindow(); }
