#pragma once
// The rooms' folder files: one XML file per room with folders, in the
// folder-data folder of the host's application-data folder (appDataFolder
// ends with a separator); read into the slots at set-up, written from them
// at release.

#include "host_sdk/core/types.h"
#include "library_panel/room_slots.h"

void LoadRoomFolderFiles(RoomSlots& rooms, const CString& appDataFolder);
// Writes the file of each room whose folders changed; a room whose items are
// all gone keeps its old file.
void SaveRoomFolderFiles(RoomSlots& rooms, const CString& appDataFolder);
