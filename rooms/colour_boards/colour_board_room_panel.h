#pragma once
// What the panel asks of the colour board room beyond what every room
// answers; nothing for a null room or another room.

#include "host_sdk/core/types.h"

class CVirtualRoom;

BOOL ColorBoardRoomAdd(CVirtualRoom* room, COLORREF colour, __time64_t created, int importValue);
void ColorBoardRoomResetDefaults(CVirtualRoom* room);
