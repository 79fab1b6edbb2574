// The effect and transition rooms' answers to the panel's own calls.

#include "rooms/effects/dsp_room_panel.h"
#include "rooms/effects/virtual_dsp_room.h"

void DspRoomSetFavourite(CVirtualRoom* room, int index, BOOL add) {
  if (auto* dsp = dynamic_cast<CVirtualDspRoom*>(room)) dsp->SetCustomListMemberAt(index, add);
}
