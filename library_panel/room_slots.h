#pragma once
// The panel's room slots: what the panel keeps per room index (the room, its
// folders and folder-file state) and which room is current.

#include <array>
#include <memory>
#include <vector>

#include "host_sdk/core/types.h"
#include "library_frame/folder_manager.h"
#include "library_panel/library_contract.h"

class CVirtualRoom;
namespace pugi {
class xml_node;
}
class XMLHelper;

// One folder of a room's folder file: its name, key and the keys of its items.
struct LibraryFolderEntities {
  CString name;
  CString key;
  std::vector<CString> itemKeys;
};

// What the panel keeps per room index.
struct LibraryRoomSlot {
  CVirtualRoom* room = nullptr;  // not owned: the panel's room members own the rooms
  std::vector<CFolderData> folders;
  std::vector<std::unique_ptr<LibraryFolderEntities>> folderEntities;
  int visibleAtSave = 0;
  int SELECTIDX = -1;
  int OPEN = 1;
  CString folderFilePath;
  // The folder list was built before the room had its categories (a room
  // that loads on its own thread): its "loaded" message builds it again.
  bool foldersBeforeCategories = false;

  // Reads OPEN, SELECTIDX and the folders of a loaded folder file; nothing
  // when its root has another name or version.
  void ReadFoldersNode(const XMLHelper& xml, const wchar_t* rootName);
  void ReadFolderEntities(pugi::xml_node folderNode, const CString& name, const CString& key);
  // 1 when saved, 0 without a room or when the file cannot be written.
  int WriteXml(const CString& path) const;
  // Files the room's items under the folders whose saved members hold their keys.
  void ApplyMembership() const;
};

class RoomSlots {
 public:
  LibraryRoomSlot& operator[](int index) { return slots_[static_cast<std::size_t>(index)]; }
  const LibraryRoomSlot& operator[](int index) const { return slots_[static_cast<std::size_t>(index)]; }
  auto begin() { return slots_.begin(); }
  auto end() { return slots_.end(); }
  auto begin() const { return slots_.begin(); }
  auto end() const { return slots_.end(); }

  // kRoomCurrent stands for the current room.
  static int Resolve(int room);
  // The room of the index (kRoomCurrent: the current one); null outside the
  // slots or before the room is created.
  CVirtualRoom* At(int room) const;
  // The slots forget their rooms (the panel owns and frees them).
  void ForgetRooms();

  // The current room index: one per process, as the host expects one panel.
  static int Current();
  static void SetCurrent(int room);

 private:
  std::array<LibraryRoomSlot, kRoomCount> slots_;
};

// The current room index: one per process, as the host expects one panel. A
// new panel starts with none (10).
int GetLibraryCurrentRoom();
void ResetLibraryCurrentRoom();
// The folder-state restore makes the colour boards current without a switch.
void SetLibraryCurrentRoom(int room);
