// The effect and transition rooms' answers to the panel's own calls (library_panel/room_calls.h).

#include "library_panel/room_calls.h"
#include "rooms/effects/virtual_dsp_room.h"

void DspRoomSetFavourite(CVirtualRoom* room, int index, BOOL add) {
  if (auto* dsp = dynamic_cast<CVirtualDspRoom*>(room)) dsp->SetCustomListMemberAt(index, add);
}
