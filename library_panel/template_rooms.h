#pragma once
// The host's operations on the template rooms and the folders beside them:
// selecting a template by name, the downloaded-templates folder, refreshing
// the template rooms, and the wait for the host's title list.

#include "host_sdk/core/types.h"
#include "host_sdk/core/window.h"

class CLibraryFolderMgr;
class CTitleTemplate;
class CVirtualRoom;
struct CFolderData;

// What the template rooms' operations need of the panel.
class ITemplateRoomsHost {
 public:
  // The window whose timer waits for the title list.
  virtual CWnd& TemplatesWindow() = 0;
  // The room of an index (kRoomCurrent: the one shown); null without one.
  virtual CVirtualRoom* TemplatesRoomAt(int index) = 0;
  virtual CLibraryFolderMgr* TemplatesFolderManager() = 0;
  // Selects that item of the room and tells the host.
  virtual void TemplatesSelect(int item, int room) = 0;
  virtual void TemplatesRefreshRoom(int room, BOOL rebuild) = 0;
  virtual void TemplatesSelectFolderOfKey(int key) = 0;
  virtual int TemplatesSelectOption() = 0;
  virtual CTitleTemplate* TemplatesTitleTemplate() = 0;

 protected:
  ~ITemplateRoomsHost() = default;
};

class CTemplateRooms {
 public:
  static constexpr UINT_PTR kTitleListTimerId = 3;

  explicit CTemplateRooms(ITemplateRoomsHost& host) : m_host(host) {}
  CTemplateRooms(const CTemplateRooms&) = delete;
  CTemplateRooms& operator=(const CTemplateRooms&) = delete;

  // The host's operations of the same names.
  void SelectTemplateByName(const CString& name, int room);
  BOOL IsSelectedFolderUser();
  BOOL IsSelectedFolderDownloaded();
  BOOL ApplyTemplateRoomType();
  void OpenSelectedFolder();
  BOOL GetFolderAt(int x, int y, CWnd** list, CFolderData* folder);
  void RefreshTemplateRooms();
  // The host's title list starts loading; a timer waits for it.
  int StartTitleListWait();
  // Loads the host's title list if it is not ready, handling messages meanwhile.
  void WaitForTitleList();
  // The title-list timer: once the host's list is ready, the title room
  // takes its categories and shows its first template.
  void OnTitleListTimer();

 private:
  ITemplateRoomsHost& m_host;
};
