// The community pages' answers to the panel's own calls (library_panel/room_calls.h).

#include "library_panel/room_calls.h"
#include "online/community/pv_room.h"

int CommunityRoomContentType(CVirtualRoom* room) {
  auto* page = dynamic_cast<CPVRoom*>(room);
  return page ? page->GetContentType() : -1;
}
