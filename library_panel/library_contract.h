#pragma once
// What a host sees of the plug-in: the panel it drives (CLibrary), the event
// record the panel sends it (LibraryNotify), the records it keeps for the
// media room, what it reads of the rooms' items, the music page, and the
// functions libLibrary.so exports. This is the only plug-in header a host
// includes (the demo host's build refuses any other); the layouts it shares
// with the modules below stay in their headers and are re-exported here.
//
// The host's code depends on the order of CLibrary's operations (their slots),
// so an operation never moves and new ones go only at the end.

#include "host_sdk/core/types.h"
#include "host_sdk/core/window.h"
#include "host_sdk/media/shadow_observer.h"
#include "host_sdk/ui/controls_base.h"
#include "library_frame/host_entities.h"
#include "rooms/media/media_room_item.h"
#include "rooms/music/sonavel_page.h"

class CImageMgr;
class CTessellor;
class CTitleTemplate;
class IDspEngine;
struct CFolderData;
struct MEDIA_IN_USE_RECORD;

// The host event record carried by WM_NOTIFY; it lives on the sender's stack
// for the duration of the send.
struct LibraryNotify {
  NMHDR hdr;
  int nRoom = 0;
  int nSelCount = 0;
  CString strText;
  int nParam1 = -1;
  int nParam0 = 0;
  int nParam2 = 0;
};

// Room indexes of the panel's operations; -1 means the current room.
enum LibraryRoomIndex : int {
  kRoomCurrent = -1,
  kRoomMedia = 0,
  kRoomColorBoards = 1,
  kRoomEffects = 2,
  kRoomTitles = 3,
  kRoomTransitions = 4,
  kRoomPiPObjects = 5,
  kRoomCommunityA = 6,
  kRoomCommunityB = 7,
  kRoomParticles = 8,
  kRoomCount = 9,
  kRoomNone = 10,
};

// The host's callback kept by the media room: (progress, file, context).
using MediaHostCallback = void (*)(int, const wchar_t*, int);
struct MEDIA_IN_USE_RECORD;

class CLibrary : public CGBaseWnd, public IShadowObserver {
 public:
  static constexpr UINT kPanelId = 27;
  // Sent to the host's main window when a video's shadow file is ready;
  // wParam is the video's wide path.
  static constexpr UINT kMsgShadowReady = 2053;

  // Creates the panel window from "skin_Library.xml" as a child of parent.
  CLibrary(CWnd* parent, CTessellor* layout, const RECT& rect);
  ~CLibrary() override;

  virtual int Initialize() = 0;
  virtual int CollectMediaEntries(std::vector<MEDIA_ROOM_ITEM*>* records) = 0;
  virtual int ReloadMediaRoom(std::vector<MEDIA_ROOM_ITEM*>* records) = 0;
  virtual void SetMediaRoomCallback(MediaHostCallback callback, int value1, int value2) = 0;
  virtual int SetDspRoomContext(IDspEngine* engine) = 0;
  virtual void SetHostContext(CImageMgr* imageMgr) = 0;
  virtual int ShowRoom(int room) = 0;
  virtual int GetCurrentRoom() = 0;
  virtual BOOL SetMediaMarkByPath(const wchar_t* path, int value) = 0;
  virtual BOOL SetMediaMarkByPathEx(const wchar_t* path, int x, int y) = 0;
  virtual void UpdateMediaItemByPath(int value, const wchar_t* path, int value1, int value2) = 0;
  virtual int RunRoomDefault() = 0;
  virtual void MoveLibrary(const RECT* rect) = 0;
  virtual int ImportFolder(const wchar_t* folder) = 0;
  virtual void AddFolderFiles(const wchar_t* folder) = 0;
  virtual int StartImport(int value) = 0;
  virtual void ImportFiles(const CStringArray& paths, int value, int option) = 0;
  virtual void GetMediaEntities(std::vector<ENTITY*>* entities, BOOL* bothKinds) = 0;
  virtual void GetSelectedMediaEntities(std::vector<ENTITY*>* entities, BOOL* bothKinds) = 0;
  virtual void RefreshRoom(int room, BOOL rebuild) = 0;
  virtual void SelectTemplateByKey(int kind, const CString& folder) = 0;
  virtual int ResetView() = 0;
  virtual int RemoveMissingMedia(int flag) = 0;
  virtual int IsInsertRequestActive() = 0;
  virtual int GetMediaClipCount() = 0;
  virtual void CallMediaRoomHandler(const CStringArray& paths) = 0;
  virtual void SetHostText(const wchar_t* text) = 0;
  virtual void EnableMediaButton(BOOL enable) = 0;
  virtual void IgnoreHostValue(int value) = 0;
  virtual int ImportEntityIntoRoom(int index, int room, int flag) = 0;
  virtual BOOL RemoveMediaByPath(const wchar_t* path, int value) = 0;
  virtual void SetHostOptions(int v1, int v2, int v3, int v4, int v5, int v6, int v7) = 0;
  virtual void SetEffectRoomValue(int value) = 0;
  virtual void SetTitleRoomValue(int value) = 0;
  virtual void SetMediaRoomValueA(int value) = 0;
  virtual void SetMediaRoomValueB(int value) = 0;
  virtual void SetRoomValue(int value) = 0;
  virtual BOOL FindTransitionById(const char* id) = 0;
  virtual HBITMAP DrawHotItem(POINT* dragOffset) = 0;
  virtual void SetFolderMgrValue(int x, int y) = 0;
  virtual int GetViewRect(RECT* rect) = 0;
  virtual int MediaRoomLookup(const MEDIA_IN_USE_RECORD* records, int count) = 0;
  virtual int GetSettingDialogRect(RECT* rect) = 0;
  virtual BOOL HitTest(int x, int y) = 0;
  virtual BOOL GetFolderAt(int x, int y, CWnd** list, CFolderData* folder) = 0;
  virtual int GetLibraryMode() = 0;
  virtual int SetLibraryMode(int mode) = 0;
  virtual void SetSelectName(const wchar_t* name) = 0;
  virtual int FinishImportThread() = 0;
  virtual void RunWithDefaultFolder(const wchar_t* folder) = 0;
  virtual void CollectSelectedFolderKeys() = 0;
  virtual int StartBackgroundLoading() = 0;
  virtual void SetTitleTemplate(CTitleTemplate* titleTemplate) = 0;
  // Hands back the transition room's saved id list (untouched without the room).
  virtual void GetTransitionValue(CStringArray** ids) = 0;
  virtual void SelectTitleByKey(int templateIndex) = 0;
  virtual void SetImportOption(int option) = 0;
  virtual void UncheckRoomButtons() = 0;
  virtual void CheckButtonA() = 0;
  virtual void CheckButtonB() = 0;
  virtual void CheckButtonC() = 0;
  virtual void CheckButtonD() = 0;
  virtual void ResetRoomButtons() = 0;
  virtual void CheckCurrentRoomButton() = 0;
  virtual void EnableRoomButtons(BOOL enable) = 0;
  virtual int UpdateCommands() = 0;
  virtual void StartMediaThumbnails() = 0;
  virtual void StopMediaThumbnails() = 0;
  virtual void SetTemplateSelectOption(int option) = 0;
  virtual void ClearMediaSearch() = 0;
  virtual void SwitchRoomAndCategory(int room, int category) = 0;
  virtual void OpenSelectedFolder() = 0;
  virtual void ClearFolderMgr() = 0;
  virtual ENTITY* DownloadPVFile(const CString& address, const CString& progressText) = 0;
  virtual ENTITY* GetLastDownload() = 0;
  virtual void RefreshTemplateRooms() = 0;
  virtual BOOL IsPopupVisible() = 0;
  virtual int GetVisiblePopupId() = 0;
  virtual BOOL IsSelectedFolderUser() = 0;
  virtual BOOL IsSelectedFolderDownloaded() = 0;
  virtual int GetImportCount() = 0;
  virtual void UpdateButtonBar(BOOL all) = 0;
  virtual void RefreshOnlineState() = 0;
  virtual void RedrawRoom(int room) = 0;
  virtual void CreateShadowFiles() = 0;
  virtual CWnd* GetSceneDetectDialog() = 0;
  virtual CWnd* GetImportDialog() = 0;
  virtual BOOL GetMediaKindText(int code, CString* text, int kind) = 0;
  virtual BOOL GetTypeText(int code, CString* text) = 0;
  virtual SIZE* GetRoomPosterSize(SIZE* size) = 0;
  virtual BOOL ApplyTemplateRoomType() = 0;
  virtual void ResetMediaRoomValue() = 0;
  virtual ENTITY* FindMediaEntity(const wchar_t* path, int value1, int value2) = 0;
  virtual int GetItemCount(BOOL fromList, int room) = 0;
  virtual BOOL GetEntity(int index, ENTITY** entity, int room, BOOL fromList) = 0;
  virtual BOOL GetRandomEntity(ENTITY** entity, int* index, int room) = 0;
  virtual BOOL GetRandomTransition(ENTITY** entity, int* index) = 0;
  virtual BOOL FindDspEntityById(ENTITY** entity, int* position, const CStringA& id, int room) = 0;
  virtual int GetSelectedCount(int room) = 0;
  virtual int SelectRange(int first, int last, BOOL keep, int room, BOOL notify) = 0;
  virtual int GetNextSelected(int after, ENTITY** entity, int room) = 0;
  virtual int SelectAll(int room) = 0;
  virtual int DeleteSelected(int room, int flag) = 0;
  virtual int DeleteAllItems(int room, int flag) = 0;
  virtual int SetIconView() = 0;
  virtual void SetReportView() = 0;
  virtual int GetViewMode(int ignored) = 0;
  virtual int SetViewMode(int mode, int room) = 0;
  virtual BOOL GetItemInfo(int index, int* id, wchar_t* text, int capacity, int room) = 0;
  virtual int GetCategory(int room) = 0;
  virtual int SetCategory(int category, int room) = 0;
  virtual int SortByColumn(int column, BOOL ascending, int room) = 0;
  virtual int GetSortColumn(int room) = 0;
  virtual int IsSortAscending(int room) = 0;
  virtual void RenameItem(int index, const wchar_t* name, int room) = 0;
  virtual BOOL IsModified(int room) = 0;
  virtual void SelectTemplateByName(const CString& name, int room) = 0;
  virtual int FindColorBoard(COLORREF colour, BOOL listFlag, int room) = 0;
  virtual int FindEffectById(const wchar_t* id, BOOL listFlag, int room) = 0;
  virtual int FindTitles(const wchar_t* name, BOOL listFlag, int room) = 0;
  virtual int FindTransitionIndex(const wchar_t* id, BOOL listFlag, int room) = 0;
  // The media room's list position of the file; 0 without the media room.
  virtual int FindMediaByName(const wchar_t* path) = 0;
  // An RGBA buffer the caller frees with delete[]; null without the room.
  virtual BYTE* SelectDspById(const wchar_t* id, int* width, int* height, BOOL flag1, BOOL flag2,
                              int room) = 0;
  virtual void UpdateMediaFrameRanges() = 0;
  virtual void MarkMediaUsed(const CString& path) = 0;
  virtual int IsInsertRequestVariant() = 0;
  virtual BOOL GetTransitionCount() = 0;
  virtual void RequestRetry() = 0;
};

// The exports, looked up by name with dlsym.
using CreateLibraryFn = CLibrary* (*)(CWnd* parent, CTessellor* layout, CRect* rect);
using ReleaseLibraryFn = void (*)(CLibrary* library);
using CreateSonavelPageFn = CSonavelPage* (*)(CWnd* parent, CTessellor* layout, CRect* rect);
using ReleaseSonavelPageFn = void (*)(CSonavelPage* page);
inline constexpr const char* kCreateLibraryExport = "CreateLibrary";
inline constexpr const char* kReleaseLibraryExport = "ReleaseLibrary";
inline constexpr const char* kCreateSonavelPageExport = "CreateSonavelPage";
inline constexpr const char* kReleaseSonavelPageExport = "ReleaseSonavelPage";
