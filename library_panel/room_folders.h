#pragma once
// The folders beside a room: the folder combo, the folder counts, and the
// answers to the folder manager's messages (drop on a folder, the fixed
// choices, new, deleted, renamed and moved folders, and the search for the
// folder that holds the selected item).

#include "host_sdk/core/types.h"
#include "host_sdk/core/window.h"

class CGComboBox;
class CLibraryFolderMgr;
class CVirtualRoom;
class ENTITY;
struct CFolderData;
struct FOLDER_RENAME_INFO;

// What the folders need of the panel.
class IRoomFoldersHost {
 public:
  // The panel's window: the favourite commands a drop sends go to it.
  virtual CWnd& FoldersWindow() = 0;
  // The panel's controls; null before set-up and after release.
  virtual CLibraryFolderMgr* FolderManager() = 0;
  virtual CGComboBox* FolderCombo() = 0;
  virtual CGComboBox* FilterCombo() = 0;
  // The room of an index (kRoomCurrent: the one shown); null without one.
  virtual CVirtualRoom* FoldersRoomAt(int index) = 0;
  // The current room's categories, as the host reads them.
  virtual BOOL FoldersCategoryInfo(int index, int* id, wchar_t* text, int capacity) = 0;
  virtual int FoldersTemplateSelectOption() = 0;
  virtual void FoldersPreAction(int action) = 0;
  virtual void FoldersNotifyHost(UINT code) = 0;
  virtual void FoldersShowRoom(int room) = 0;
  virtual void FoldersShowMediaFileList() = 0;
  // Clears the current room's selection and tells the host.
  virtual void FoldersSelectNone() = 0;
  virtual void FoldersSelectFirstItem(CVirtualRoom* room) = 0;
  // Forgets the entities the panel keeps once their room let them go.
  virtual void FoldersDropGoneEntities() = 0;

 protected:
  ~IRoomFoldersHost() = default;
};

class CRoomFolders {
 public:
  static constexpr UINT kMsgFindNextFolder = 5103;
  static constexpr UINT kMsgFindPreviousFolder = 5104;

  explicit CRoomFolders(IRoomFoldersHost& host) : m_host(host) {}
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
  // The folder combo's entries above the folders (all items, and for the
  // media room the colour boards and the backgrounds).
  int FixedEntries() const { return m_nFixedEntries; }
  void SetFixedEntries(int count) { m_nFixedEntries = count; }

 private:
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
  int m_nFixedEntries = 1;
};
