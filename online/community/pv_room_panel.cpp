// The community pages' answers to the panel's own calls.

#include "online/community/pv_room_panel.h"
#include "online/community/pv_room.h"

int CommunityRoomContentType(CVirtualRoom* room) {
  auto* page = dynamic_cast<CPVRoom*>(room);
  return page ? page->GetContentType() : -1;
}
