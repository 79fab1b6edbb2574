#pragma once
// CLibrary_imp, the one implementation of the panel the host drives
// (CLibrary, library_contract.h). The host gets it from CreateLibrary and
// gives it back to ReleaseLibrary; both sides share one window system, so the
// panel window is a child in the host's own window tree.

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "host_sdk/core/background_work.h"
#include "host_sdk/core/threads.h"
#include "host_sdk/core/types.h"
#include "host_sdk/core/window.h"
#include "host_sdk/ui/controls_base.h"
#include "host_sdk/ui/dialog_wrappers.h"
#include "library_frame/folder_manager.h"
#include "library_panel/community_templates.h"
#include "library_panel/import_controller.h"
#include "library_panel/library_contract.h"
#include "library_frame/library_observers.h"
#include "library_panel/room_folders.h"
#include "library_panel/room_slots.h"
#include "library_panel/room_tips.h"
#include "library_panel/template_rooms.h"
#include "rooms/media/media_room_panel.h"

class CGButton;
class CGMenu;
class CGComboBox;
class CGProgressDlg;
class CGRadioButton;
class CImageMgr;
class IDspEngine;
class CTitleTemplate;
class CVirtualRoom;
class ENTITY;
class LibraryButtonBar;
struct MEDIA_ROOM_ITEM;
class XMLHelper;

// The online menu shows an entry only when its download dialog is installed.
bool OnlineDownloadEntryShown(UINT command);

class CLibrary_imp : public CLibrary,
                     private IImportHost,
                     private IRoomTipsHost,
                     private ICommunityTemplatesHost,
                     private IRoomFoldersHost,
                     private ITemplateRoomsHost {
 public:
  // Panel pre-action message: wParam the action code (see PreAction).
  static constexpr UINT kMsgPreAction = 2040;
  // What the import workers ask of the GUI thread (sent, so they wait):
  // disable the panel and tell the host; whether the media room is full
  // (after its message); add a scene (lParam: the request), 1 when added.
  static constexpr UINT kMsgImportBegin = 6310;
  static constexpr UINT kMsgImportCapacity = 6311;
  static constexpr UINT kMsgAddScene = 6312;

  CLibrary_imp(CWnd* parent, CTessellor* layout, const RECT& rect);
  ~CLibrary_imp() override;

  // Saves the panel's files into the host's application-data folder, then
  // tears the panel's windows down.
  BOOL DestroyWindow() override;
  bool OnShadowFileState(const CString& name, int state) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // The first rectangle is kept from the first call on; the second is all zeros.
  void GetMinMaxSafeRect(RECT* minRect, RECT* maxRect) override;
  // Moves the panel, then lays the button bar out for the new height.
  void MoveWindowPos(const RECT& rect, BOOL repaint = TRUE) override;

  // Sends the host one WM_NOTIFY event; note param1 fills nParam1 after
  // param0 in the argument list.
  void NotifyHost(UINT code, const wchar_t* text = nullptr, int param0 = 0, int param1 = -1, int param2 = 0);
  // The selection check: compares the current room's selection and item
  // count with the last check and tells the host. Returns 1.
  int CheckSelectionChange(BOOL notify, BOOL variant);
  // A worker the panel must cancel and join before its rooms go; the stop
  // event is set first so a worker waiting on it wakes.
  void AdoptWorker(std::unique_ptr<CWinThread> worker, CEvent* stop);

  // --- CLibrary
  int Initialize() override;
  int CollectMediaEntries(std::vector<MEDIA_ROOM_ITEM*>* records) override;
  int ReloadMediaRoom(std::vector<MEDIA_ROOM_ITEM*>* records) override;
  void SetMediaRoomCallback(MediaHostCallback callback, int value1, int value2) override;
  int SetDspRoomContext(IDspEngine* engine) override;
  void SetHostContext(CImageMgr* imageMgr) override;
  int ShowRoom(int room) override;
  int GetCurrentRoom() override;
  BOOL SetMediaMarkByPath(const wchar_t* path, int value) override;
  BOOL SetMediaMarkByPathEx(const wchar_t* path, int x, int y) override;
  void UpdateMediaItemByPath(int value, const wchar_t* path, int value1, int value2) override;
  int RunRoomDefault() override;
  void MoveLibrary(const RECT* rect) override;
  int ImportFolder(const wchar_t* folder) override;
  void AddFolderFiles(const wchar_t* folder) override;
  int StartImport(int value) override;
  void ImportFiles(const CStringArray& paths, int value, int option) override;
  void GetMediaEntities(std::vector<ENTITY*>* entities, BOOL* bothKinds) override;
  void GetSelectedMediaEntities(std::vector<ENTITY*>* entities, BOOL* bothKinds) override;
  void RefreshRoom(int room, BOOL rebuild) override;
  void SelectTemplateByKey(int kind, const CString& folder) override;
  int ResetView() override;
  int RemoveMissingMedia(int flag) override;
  int IsInsertRequestActive() override;
  int GetMediaClipCount() override;
  void CallMediaRoomHandler(const CStringArray& paths) override;
  void SetHostText(const wchar_t* text) override;
  void EnableMediaButton(BOOL enable) override;
  void IgnoreHostValue(int value) override;
  int ImportEntityIntoRoom(int index, int room, int flag) override;
  BOOL RemoveMediaByPath(const wchar_t* path, int value) override;
  void SetHostOptions(int v1, int v2, int v3, int v4, int v5, int v6, int v7) override;
  void SetEffectRoomValue(int value) override;
  void SetTitleRoomValue(int value) override;
  void SetMediaRoomValueA(int value) override;
  void SetMediaRoomValueB(int value) override;
  void SetRoomValue(int value) override;
  BOOL FindTransitionById(const char* id) override;
  HBITMAP DrawHotItem(POINT* dragOffset) override;
  void SetFolderMgrValue(int x, int y) override;
  int GetViewRect(RECT* rect) override;
  int MediaRoomLookup(const MEDIA_IN_USE_RECORD* records, int count) override;
  int GetSettingDialogRect(RECT* rect) override;
  BOOL HitTest(int x, int y) override;
  BOOL GetFolderAt(int x, int y, CWnd** list, CFolderData* folder) override;
  int GetLibraryMode() override;
  int SetLibraryMode(int mode) override;
  void SetSelectName(const wchar_t* name) override;
  int FinishImportThread() override;
  void RunWithDefaultFolder(const wchar_t* folder) override;
  void CollectSelectedFolderKeys() override;
  int StartBackgroundLoading() override;
  void SetTitleTemplate(CTitleTemplate* titleTemplate) override;
  void GetTransitionValue(CStringArray** ids) override;
  void SelectTitleByKey(int templateIndex) override;
  void SetImportOption(int option) override;
  void UncheckRoomButtons() override;
  void CheckButtonA() override;
  void CheckButtonB() override;
  void CheckButtonC() override;
  void CheckButtonD() override;
  void ResetRoomButtons() override;
  void CheckCurrentRoomButton() override;
  void EnableRoomButtons(BOOL enable) override;
  int UpdateCommands() override;
  void StartMediaThumbnails() override;
  void StopMediaThumbnails() override;
  void SetTemplateSelectOption(int option) override;
  void ClearMediaSearch() override;
  void SwitchRoomAndCategory(int room, int category) override;
  void OpenSelectedFolder() override;
  void ClearFolderMgr() override;
  ENTITY* DownloadPVFile(const CString& address, const CString& progressText) override;
  ENTITY* GetLastDownload() override;
  void RefreshTemplateRooms() override;
  BOOL IsPopupVisible() override;
  int GetVisiblePopupId() override;
  BOOL IsSelectedFolderUser() override;
  BOOL IsSelectedFolderDownloaded() override;
  int GetImportCount() override;
  void UpdateButtonBar(BOOL all) override;
  void RefreshOnlineState() override;
  void RedrawRoom(int room) override;
  void CreateShadowFiles() override;
  CWnd* GetSceneDetectDialog() override;
  CWnd* GetImportDialog() override;
  BOOL GetMediaKindText(int code, CString* text, int kind) override;
  BOOL GetTypeText(int code, CString* text) override;
  SIZE* GetRoomPosterSize(SIZE* size) override;
  BOOL ApplyTemplateRoomType() override;
  void ResetMediaRoomValue() override;
  ENTITY* FindMediaEntity(const wchar_t* path, int value1, int value2) override;
  int GetItemCount(BOOL fromList, int room) override;
  BOOL GetEntity(int index, ENTITY** entity, int room, BOOL fromList) override;
  BOOL GetRandomEntity(ENTITY** entity, int* index, int room) override;
  BOOL GetRandomTransition(ENTITY** entity, int* index) override;
  BOOL FindDspEntityById(ENTITY** entity, int* position, const CStringA& id, int room) override;
  int GetSelectedCount(int room) override;
  int SelectRange(int first, int last, BOOL keep, int room, BOOL notify) override;
  int GetNextSelected(int after, ENTITY** entity, int room) override;
  int SelectAll(int room) override;
  int DeleteSelected(int room, int flag) override;
  int DeleteAllItems(int room, int flag) override;
  int SetIconView() override;
  void SetReportView() override;
  int GetViewMode(int ignored) override;
  int SetViewMode(int mode, int room) override;
  BOOL GetItemInfo(int index, int* id, wchar_t* text, int capacity, int room) override;
  int GetCategory(int room) override;
  int SetCategory(int category, int room) override;
  int SortByColumn(int column, BOOL ascending, int room) override;
  int GetSortColumn(int room) override;
  int IsSortAscending(int room) override;
  void RenameItem(int index, const wchar_t* name, int room) override;
  BOOL IsModified(int room) override;
  void SelectTemplateByName(const CString& name, int room) override;
  int FindColorBoard(COLORREF colour, BOOL listFlag, int room) override;
  int FindEffectById(const wchar_t* id, BOOL listFlag, int room) override;
  int FindTitles(const wchar_t* name, BOOL listFlag, int room) override;
  int FindTransitionIndex(const wchar_t* id, BOOL listFlag, int room) override;
  int FindMediaByName(const wchar_t* path) override;
  BYTE* SelectDspById(const wchar_t* id, int* width, int* height, BOOL flag1, BOOL flag2, int room) override;
  void UpdateMediaFrameRanges() override;
  void MarkMediaUsed(const CString& path) override;
  int IsInsertRequestVariant() override;
  BOOL GetTransitionCount() override;
  void RequestRetry() override;

 private:
  // --- set-up and rooms (library_panel_setup.cpp, library_panel_rooms.cpp)
  void LookUpControls();
  void BuildTitleFont();
  BOOL CreateRooms(const CRect& roomRect);
  BOOL CreateRoomWindows(const CRect& roomRect);
  void LoadStripBitmaps();
  void HandOutBitmaps();
  void PrepareRoom(int index, int oldIndex);
  // Shows or hides the folder manager and moves the current room beside it.
  void PlaceFolderManager(BOOL open);
  // Stops the rooms' list loaders (joined, not abandoned).
  void StopRoomLoaders();
  BOOL CreateCommunityRoom(int index);
  void DestroyRooms();
  BOOL IsEffectRoomWanted() const;
  void OnLibraryRoomButton(UINT id);
  void OnHostPanelButton(UINT id);
  void OnBackButton();
  void OnCommunityOffline(CWnd* page);
  CGRadioButton* RoomButton(UINT id) const;
  void SetRoomButtonCheck(UINT id, int check);

  // --- room resolution (library_panel_interface.cpp)
  int ResolveRoom(int room) const;
  // The room of an index, null for an index outside 0 to 8 or an empty slot.
  CVirtualRoom* RoomAt(int room) const;
  // Media room for 0 and 1, else the current room.
  CVirtualRoom* MediaOrCurrentRoom(int room) const;

  // --- notifications (library_panel_notify.cpp)
  void PreAction(int action);
  LRESULT OnPreAction(WPARAM action, LPARAM lParam);

  // --- selection (library_panel_selection.cpp)
  std::vector<ENTITY*> CollectSelection();
  LRESULT OnRoomSelectionChanged(UINT roomId);
  void OnFilterComboChanged();
  void OpenAddress(const CString& address);
  void ApplyCommandRules();
  // Whether a room still holds the entity (its items array).
  BOOL IsEntityInRooms(const ENTITY* entity);
  // Forgets the last download and the tip's entity once their room let them go.
  void DropGoneEntities();

  // --- workers
  void JoinWorkers();

  // --- room-specific calls (library_panel_rooms.cpp)
  void MediaSetRoomType(int type);
  int MediaGetRoomType() const;
  int MediaViewKind() const;
  int MediaDeleteAllEntities(int flag);
  int MediaRemoveItemAt(int index, int flag);
  void MediaShowFileList();
  int MediaRemoveMissingFiles();
  void MediaSetShadowState(const CString& path, BOOL ready, BOOL clear);
  int TemplateRemoveItemAt(CVirtualRoom* room, int index);
  void CommunitySetContentType(int type);

  // --- layout, button bar and folder manager beside the room (library_panel_layout.cpp)
  static constexpr int kButtonBarAll = 10;
  CRect RoomListRect() const;
  void MoveRoomsTo(const CRect& rect, BOOL withCommunity);
  void OnPanelSize(int width, int height);
  // The bar of a room type (0 to 8), or of kButtonBarAll.
  void ApplyButtonBar(int type);
  void LayOutButtonBar();
  // Packs the shown toolbar buttons from the right edge and fits the combos
  // left of them; after every room change and every relayout.
  void PlaceToolbar();
  void UpdateBarScrollButtons();
  void OnBarScroll(BOOL forward);
  // Enables the panel's buttons for the room and selection shown.
  void ApplyEnableRules();
  // Whether the command may run now: its button is enabled exactly then, and
  // the same command from a menu or the host is refused otherwise. The
  // template buttons' commands go to the host whatever their buttons show.
  BOOL IsCommandEnabled(UINT id);
  void OnRoomFolderButton();
  void HideFolderManager();
  BOOL IsSelectedCustomTemplate(int room);
  CRect m_rcSafe;

  // --- hover tips (room_tips.cpp runs them)
  CWnd& TipsWindow() override { return *this; }
  CVirtualRoom* TipsRoom() override { return RoomAt(kRoomCurrent); }
  void TipsDropGoneEntities() override { DropGoneEntities(); }
  std::unique_ptr<CRoomTips> m_pTips;

  // --- community pages and the template download (community_templates.cpp)
  CWnd& CommunityWindow() override { return *this; }
  CTessellor* CommunityLayout() override { return m_pLayoutMgr; }
  CVirtualRoom* CommunityRoomAt(int index) override { return RoomAt(index); }
  CGProgressDlg* CommunityProgress() override { return m_import.ProgressDialog(); }
  void CommunityTemplateAdded() override { RefillFilterCombo(); }
  CCommunityTemplates m_community{*this};

  // --- the filter combo (library_panel_folder_messages.cpp)
  void RefillFilterCombo();
  // pump: let pending window messages be handled between the categories.
  void ReselectFilterCombo(BOOL pump);

  // --- the rooms' folders: the swap, the choice, the combo, the counts and the
  // folder manager's messages (room_folders.cpp, room_folder_choice.cpp)
  CWnd& FoldersWindow() override { return *this; }
  CLibraryFolderMgr* FolderManager() override { return m_pFolderMgr.get(); }
  CGComboBox* FolderCombo() override { return m_pFolderCombo; }
  CGComboBox* FilterCombo() override { return m_pFilterCombo; }
  BOOL FoldersCategoryInfo(int index, int* id, wchar_t* text, int capacity) override;
  int FoldersTemplateSelectOption() override { return m_nTemplateSelectOption; }
  void FoldersPreAction(int action) override { PreAction(action); }
  void FoldersNotifyHost(UINT code) override { NotifyHost(code); }
  void FoldersShowRoom(int room) override { ShowRoom(room); }
  BOOL FoldersPopupVisible() override { return IsPopupVisible(); }
  void FoldersSelect(int first, int last, BOOL notify) override;
  void FoldersRefreshSelection() override { CheckSelectionChange(TRUE, TRUE); }
  void FoldersApplyButtonBar(int type) override { ApplyButtonBar(type); }
  void FoldersRefillFilterCombo() override { RefillFilterCombo(); }
  void FoldersAddFolderFiles(const wchar_t* folder) override { AddFolderFiles(folder); }
  void FoldersStartImport(int value) override { StartImport(value); }
  void FoldersDropGoneEntities() override { DropGoneEntities(); }
  RoomSlots m_rooms;
  CRoomFolders m_folders{*this, m_rooms};

  // --- the template rooms' operations (template_rooms.cpp)
  CWnd& TemplatesWindow() override { return *this; }
  CVirtualRoom* TemplatesRoomAt(int index) override { return RoomAt(index); }
  CLibraryFolderMgr* TemplatesFolderManager() override { return m_pFolderMgr.get(); }
  void TemplatesSelect(int item, int room) override { SelectRange(item, item, FALSE, room, TRUE); }
  void TemplatesRefreshRoom(int room, BOOL rebuild) override { RefreshRoom(room, rebuild); }
  void TemplatesSelectFolderOfKey(int key) override { m_folders.SelectFolderOfKey(key); }
  int TemplatesSelectOption() override { return m_nTemplateSelectOption; }
  CTitleTemplate* TemplatesTitleTemplate() override { return m_pTitleTemplate; }
  CTemplateRooms m_templates{*this};

  // Command buttons (not owned: the skin's controls).
  CGButton* m_pSortViewButton = nullptr;  // 1949
  CGButton* m_pMediaAddButton = nullptr;  // 11167
  CGButton* m_pSceneButton = nullptr;     // 1948
  CGButton* m_pTemplateButton = nullptr;  // 2694
  CGButton* m_pDownloadButton = nullptr;  // 10758
  CGButton* m_pButton11173 = nullptr;
  CGButton* m_pButton11174 = nullptr;
  CGButton* m_pButton11187 = nullptr;
  CGButton* m_pButton11188 = nullptr;
  CGButton* m_pBackButton = nullptr;  // 16256
  CGButton* m_pButton17005 = nullptr;
  // Room buttons 1982, 1983, 1984, 1985, 2017, 2019, 3771, 3766, 10557, 16262.
  std::array<CGRadioButton*, 10> m_roomButtons{};
  CGComboBox* m_pFilterCombo = nullptr;  // 1981
  CGComboBox* m_pFolderCombo = nullptr;  // 16226
  CWnd* m_pTitleCtrl = nullptr;  // 16730
  // Left-hand toolbar controls the room shows but the width hid.
  std::vector<CWnd*> m_toolbarNarrowHidden;
  CFont m_titleFont;
  CImageMgr* m_pHostContext = nullptr;
  // Strip bitmaps: shadow 16:9, shadow 4:3, base, shine, select, room background, unused.
  std::array<HBITMAP, 7> m_stripBitmaps{};
  // The rooms, owned; each slot of m_rooms points at one of them. The room
  // classes reach them typed in library_panel_rooms.cpp.
  std::unique_ptr<CVirtualRoom> m_pMediaRoom;
  std::unique_ptr<CVirtualRoom> m_pColorBoardRoom;
  std::unique_ptr<CVirtualRoom> m_pEffectRoom;
  std::unique_ptr<CVirtualRoom> m_pTextRoom;
  std::unique_ptr<CVirtualRoom> m_pTransitionRoom;
  std::unique_ptr<CVirtualRoom> m_pPiPObjectRoom;
  std::unique_ptr<CVirtualRoom> m_pParticleRoom;
  std::unique_ptr<CVirtualRoom> m_pCommunityRoomA;
  std::unique_ptr<CVirtualRoom> m_pCommunityRoomB;
  int m_nLastItemCount = 0;
  std::vector<ENTITY*> m_selectionSnapshot;
  int m_bInsertRequest = 0;
  std::array<int, 7> m_hostOptions{};
  int m_nEffectRoomValue = 0;
  int m_nTitleRoomValue = 0;
  CTitleTemplate* m_pTitleTemplate = nullptr;
  CTessellor* m_pLayoutMgr = nullptr;
  std::unique_ptr<CLibraryFolderMgr> m_pFolderMgr;
  std::unique_ptr<LibraryButtonBar> m_pButtonBar;
  CWnd* m_pSceneDlg = nullptr;
  CWnd* m_pImportDlg = nullptr;
  CRect m_rcPoster;
  CRect m_rcMaxPoster;
  CSize m_iconSize;
  CSize m_reportIconSize;
  int m_bInsertVariant = 0;
  int m_bRetryRequest = 0;
  int m_nLibraryMode = 0;
  int m_nTemplateSelectOption = 1;
  CString m_strHostText;

  // --- the import (import_controller.cpp and import_commands.cpp run it;
  // library_panel_import.cpp holds the forwarders and the host's record operations)
  CWnd& ImportWindow() override { return *this; }
  IShadowObserver* ImportShadowObserver() override { return this; }
  CVirtualRoom* ImportMediaRoom() override;
  int ImportMediaClipCount() override;
  BOOL ImportShowsMediaRoom() override;
  void ImportNotifyHost(UINT code, const wchar_t* text) override;
  void ImportPreAction(int action, int param) override;
  void ImportSelectionChanged() override;
  void ImportCompareSelection() override;
  void ImportSetInsertRequest(bool active) override;
  void ImportThumbnails(bool start) override;
  void ImportRecordsReloaded(const std::vector<MEDIA_ROOM_ITEM*>& records) override;
  void OnTimer(UINT_PTR id);
  LRESULT OnImportMessage(UINT message, WPARAM wParam, LPARAM lParam);
  static void MediaHandOver(CVirtualRoom* room, CStringArray* paths, void* owner);

  // --- routing, menus and commands (library_panel_routing.cpp, library_panel_commands.cpp)
  // TRUE when the panel handled the message; result then holds its result.
  BOOL RouteMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  // The routing table, then the base's procedure.
  LRESULT RouteOrDefault(UINT message, WPARAM wParam, LPARAM lParam);
  BOOL RouteCommand(UINT id, UINT code);
  BOOL RunForwardCommand(UINT id);
  BOOL RunPanelCommand(UINT id);
  BOOL RunViewSortCommand(UINT id);
  BOOL RunItemCommand(UINT id);
  void ShowSortViewMenu();
  void ShowMediaAddMenu();
  void ShowRoomMenu();
  void ShowOnlineMenu();
  void ShowTemplateMenu();
  void TrackButtonMenu(CGMenu& menu, UINT buttonId);
  void ApplySortViewStates(CGMenu& menu, int room);
  void InsertRequest(BOOL variant);
  void AddColorBoard();
  void SetSourceMode3D();
  void RunDownloadDialog(UINT id);
  void InstallCommunityFile(UINT id);
  void ForwardMediaItem(ENTITY* entity);
  void ConfirmHDVideo();
  void ShowFileProperties();
  void SearchMedia();
  void ShowFileInFolder();
  void ExtractAudio();
  void DeleteMediaWithFiles();
  void OnPanelKeyDown(WPARAM key);
  int RoomListsFiles() const;

  // Declared after everything it reaches, so it goes first.
  CImportController m_import{*this};

  // Workers to cancel and join before the rooms go (see AdoptWorker).
  struct Worker {
    std::unique_ptr<CWinThread> thread;
    CEvent* stop = nullptr;
  };
  std::vector<Worker> m_workers;
};

