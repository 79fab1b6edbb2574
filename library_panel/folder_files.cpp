/*
 * Loads and saves each room's folder XML file from a fixed table of five rooms and file names. A
 * load stores the file's path on the room's slot and reads its FOLDERS node. A save writes only
 * when the room has items and changed folder data, then clears the changed flag so the next save
 * skips that room.
 */
#include "library_panel/folder_files.h"

#include <array>

#include "host_sdk/core/files.h"
#include "host_sdk/storage/xml.h"
#include "library_frame/library_strings.h"
#include "library_frame/room_base.h"

namespace {

struct FolderFile {
  int room;
  const wchar_t* name;
};

// In the order they are read and written.
constexpr std::array<FolderFile, 5> kFolderFiles = {{{kRoomEffects, L"EffectFolder.xml"},
                                                     {kRoomPiPObjects, L"PinPFolder.xml"},
                                                     {kRoomParticles, L"ParticleFolder.xml"},
                                                     {kRoomTitles, L"TextFolder.xml"},
                                                     {kRoomTransitions, L"TransitionFolder.xml"}}};

// Gives 0 when the file is absent or does not load, leaving the slot's folders as they were; gives
// 1 after reading.
int ReadFolderXml(LibraryRoomSlot& slot, const CString& path) {
  if (!PathFileExists(path)) return 0;
  XMLHelper xml;
  if (!xml.LoadFile(path)) return 0;
  slot.ReadFoldersNode(xml, L"FOLDERS");
  return 1;
}

int LoadFolderFile(RoomSlots& rooms, int index, const CString& path) {
  if (index < 0 || index >= kRoomCount) return 0;
  // The path is stored before reading, so the slot holds it even when the file does not exist.
  rooms[index].folderFilePath = path;
  return ReadFolderXml(rooms[index], path);
}

int SaveFolderFile(RoomSlots& rooms, int index, const CString& path) {
  if (index < 0 || index >= kRoomCount) return 0;
  LibraryRoomSlot& slot = rooms[index];
  // A room not yet made, with no items, or with unchanged folders is skipped, so its old file
  // stays.
  if (!slot.room || slot.room->GetItemCount(FALSE) == 0 || !slot.room->IsFolderDataChanged()) return 0;
  if (!slot.WriteXml(path)) return 0;
  // The flag is cleared only after a successful write, so a failed write is tried again at the
  // next save.
  slot.room->SetFolderDataChanged(FALSE);
  return 1;
}

}  // namespace

void LoadRoomFolderFiles(RoomSlots& rooms, const CString& appDataFolder) {
  const CString folder = appDataFolder + LIBRARY_FOLDER_DATA_DIR;
  for (const FolderFile& file : kFolderFiles) LoadFolderFile(rooms, file.room, folder + file.name);
}

void SaveRoomFolderFiles(RoomSlots& rooms, const CString& appDataFolder) {
  const CString folder = appDataFolder + LIBRARY_FOLDER_DATA_DIR;
  for (const FolderFile& file : kFolderFiles) SaveFolderFile(rooms, file.room, folder + file.name);
}
