#pragma once
#include "library_frame/room_base.h"
#include "rooms/media/media_room_item.h"
#include <rooms/templates/template_room.h>
