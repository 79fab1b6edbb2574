/*
 * Keeps one current room index for the whole process behind RoomSlots and the free functions; At
 * resolves kRoomCurrent through it before reading a slot.
 */
#include "library_panel/room_slots.h"

namespace {

int g_nCurrentRoom = kRoomNone;

}  // namespace

int RoomSlots::Resolve(int room) { return room == kRoomCurrent ? g_nCurrentRoom : room; }

CVirtualRoom* RoomSlots::At(int room) const {
  const int index = Resolve(room);
  // A negative or too large index, once resolved, gives null rather than reading past the array.
  if (index < 0 || index >= kRoomCount) return nullptr;
  return slots_[static_cast<std::size_t>(index)].room;
}

void RoomSlots::ForgetRooms() {
  for (LibraryRoomSlot& slot : slots_) slot.room = nullptr;
}

int RoomSlots::Current() { return g_nCurrentRoom; }

void RoomSlots::SetCurrent(int room) { g_nCurrentRoom = room; }

int GetLibraryCurrentRoom() { return RoomSlots::Current(); }

void ResetLibraryCurrentRoom() { RoomSlots::SetCurrent(kRoomNone); }

void SetLibraryCurrentRoom(int room) { RoomSlots::SetCurrent(room); }
