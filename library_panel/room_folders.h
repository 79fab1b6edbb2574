#pragma once
// The folders beside a room: the swap of each room's folders in and out of
// the one folder manager, the folder combo, the folder counts, the user's
// choice of a folder, and the answers to the folder manager's messages (drop
// on a folder, the fixed choices, new, deleted, renamed and moved folders,
// and the search for the folder that holds the selected item).

#include <vector>

#include "host_sdk/core/types.h"
#include "host_sdk/core/window.h"

class CGComboBox;
class CLibraryFolderMgr;
class CVirtualRoom;
class ENTITY;
class RoomSlots;
struct CFolderData;
struct FOLDER_RENAME_INFO;
struct MEDIA_ROOM_ITEM;

// What the folders need of the panel.
class IRoomFoldersHost {
 public:
  // The panel's window: the favourite commands a drop sends go to it.
  virtual CWnd& FoldersWindow() = 0;
  // The panel's controls; null before set-up and after release.
  virtual CLibraryFolderMgr* FolderManager() = 0;
  virtual CGComboBox* FolderCombo() = 0;
  virtual CGComboBox* FilterCombo() = 0;
  // The current room's categories, as the host reads them.
  virtual BOOL FoldersCategoryInfo(int index, int* id, wchar_t* text, int capacity) = 0;
  virtual int FoldersTemplateSelectOption() = 0;
  virtual void FoldersPreAction(int action) = 0;
  virtual void FoldersNotifyHost(UINT code) = 0;
  virtual void FoldersShowRoom(int room) = 0;
  // Whether one of the host's pages covers the rooms.
  virtual BOOL FoldersPopupVisible() = 0;
  // Selects items of the current room (-1, -1: none); notify tells the host.
  virtual void FoldersSelect(int first, int last, BOOL notify) = 0;
  // Checks the selection again and tells the host that the list changed.
  virtual void FoldersRefreshSelection() = 0;
  virtual void FoldersApplyButtonBar(int type) = 0;
  virtual void FoldersRefillFilterCombo() = 0;
  // The media import of the backgrounds folder.
  virtual void FoldersAddFolderFiles(const wchar_t* folder) = 0;
  virtual void FoldersStartImport(int value) = 0;
  // Forgets the entities the panel keeps once their room let them go.
  virtual void FoldersDropGoneEntities() = 0;

 protected:
  ~IRoomFoldersHost() = default;
};

class CRoomFolders {
 public:
  static constexpr UINT kMsgFindNextFolder = 5103;
  static constexpr UINT kMsgFindPreviousFolder = 5104;

  // The slots keep each room's folders while another room is shown.
  CRoomFolders(IRoomFoldersHost& host, RoomSlots& rooms) : m_host(host), m_slots(rooms) {}
  CRoomFolders(const CRoomFolders&) = delete;
  CRoomFolders& operator=(const CRoomFolders&) = delete;

  // The folder manager's messages; FALSE for any other.
  BOOL OnFolderManagerMessage(UINT message, LPARAM lParam, LRESULT* result);
  void FillFolderCombo();
  void RecountFolders();
  // Appends one category folder per category the room at the index lists.
  void AddCategoryFolders(int index);
  // Opens the first category folder whose key reads as the number.
  void SelectFolderOfKey(int key);

  // --- the swap between the slots and the folder manager (room_folder_choice.cpp)
  // Keeps the folder manager's folders and choice in the room's slot.
  void SaveFolderManagerState(int index);
  // Fills the folder manager and the combo with the room's folders and opens
  // its saved choice.
  int LoadRoomFolders(int index);
  // Room message 2134 from the room of that id: membership, and the folder
  // list again when it was built before the room had its categories.
  void OnRoomLoaded(UINT roomId);

  // --- the user's choice of a folder (room_folder_choice.cpp)
  void OnFolderChosen(int folder);
  // A click on a folder that was already chosen.
  void OnFolderClicked(int folder);
  void OnFolderComboChanged();
  void ShowBackgroundsFolder();
  // The first item of the room's own kind selected and shown.
  void SelectFirstItem(CVirtualRoom* room);
  // Leaves any folder of the room for all its items, the first selected.
  void ShowAllItems(CVirtualRoom* room);
  // Leaves the media room's current folder.
  int ClearMediaFolder();
  // The media room lists its files (not one video's scenes).
  void ShowMediaFileList();
  // The host drops the selection at a screen point: the folder there takes it.
  void DropSelectionAt(int x, int y);

  // --- the media room's folders in the host's records (room_folder_choice.cpp)
  // The folders the records name join the media room's (the shown list too).
  void AddRecordFolders(const std::vector<MEDIA_ROOM_ITEM*>& records);
  // One folder record per folder of the media room.
  void AppendFolderRecords(std::vector<MEDIA_ROOM_ITEM*>* records);

 private:
  void DropRemovedFolders(int index);
  void ApplyFolderMembership(int index);
  int CountFolder(const CString& name);
  BOOL FolderHolds(const CFolderData& folder, ENTITY* entity);
  LRESULT OnFolderDrop(CFolderData* folder);
  LRESULT OnFolderAllItems();
  LRESULT OnFolderColourBoards();
  LRESULT OnNewFolder();
  LRESULT OnFolderDeleting(int position);
  LRESULT OnFolderRenamed(const FOLDER_RENAME_INFO* info);
  LRESULT OnFolderMoved(int position);
  LRESULT OnFindFolder(BOOL forward);

  IRoomFoldersHost& m_host;
  RoomSlots& m_slots;
  // The folder combo's entries above the folders (all items, and for the
  // media room the colour boards and the backgrounds).
  int m_nFixedEntries = 1;
};
