#pragma once
// What the panel asks of the effect and transition rooms beyond what every
// room answers; nothing for a null room or another room.

#include "host_sdk/core/types.h"

class CVirtualRoom;

// Adds the item at the list position to the favourites, or takes it out.
void DspRoomSetFavourite(CVirtualRoom* room, int index, BOOL add);
