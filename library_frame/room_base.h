#pragma once
// CVirtualRoom: the window every room of the library panel derives from. It
// owns the room's list, its entities, selection, sorting, view modes, the
// hover timer of the rich tool tip, the rooms' user folders and the thumbnail
// worker; rooms override the hooks that concern their own items, and report
// to the panel only through NotifyParent.
//
// The room's items live in its EntityStore (m_store): the list is an
// owner-data list, list item i shows m_arrListEntity[i] (the store's shown
// list), and a room that changes that array sets the list's item count to its
// size (SetVirtualItemCount) before the list is drawn again. Every shown entity
// is also in m_arrEntity (the store's entities), which owns them; entities are
// destroyed only through DeleteEntity.
//
// Threads: everything runs on the GUI thread except the thumbnail worker, a
// job of the shared background pool with the room as its owner. A room either
// makes thumbnails from a copy (SnapshotForThumbnail on the GUI thread when
// the entity is queued, MakeThumbnail on the worker, ApplyThumbnail back on
// the GUI thread in one hop), so the worker never touches an entity, or runs
// CreateThumbnail on the worker, reaching the image manager only through
// InsertThumbnail, ReplaceThumbnail and RemoveThumbnail and reporting through
// OnThumbnailReady. Stopping the worker never waits for the thumbnail in
// hand: the worker finishes it and leaves. No worker ever touches a deleted
// entity: a copy's result for an entity that left is dropped, and deleting an
// entity whose CreateThumbnail runs waits for it.

#include <atomic>
#include <list>
#include <map>
#include <memory>
#include <vector>

#include "host_sdk/ui/controls_base.h"
#include "host_sdk/ui/controls_button.h"
#include "host_sdk/ui/controls_static.h"
#include "host_sdk/gdi/image_list.h"
#include "host_sdk/gdi/image_mgr.h"
#include "host_sdk/ui/list_ctrl.h"
#include "host_sdk/ui/skin.h"
#include "host_sdk/core/threads.h"
#include "host_sdk/core/types.h"
#include "library_frame/entity_store.h"
#include "library_frame/library_entity.h"
#include "library_frame/library_observers.h"

class CArchive;
class CLibToolTipWnd;

namespace host_sdk {
class JobContext;
}

// What the worker reads to make one thumbnail, copied on the GUI thread, and
// what it made, handed back; rooms derive their own.
struct ThumbnailInput {
  virtual ~ThumbnailInput() = default;
};
struct ThumbnailResult {
  virtual ~ThumbnailResult() = default;
};

// Messages a room sends its panel (wParam: the room's control id).
inline constexpr UINT WM_ROOM_DELETING = 2074;  // before the selected items leave the room
inline constexpr UINT WM_ROOM_COLUMN_CLICKED = 2075;
inline constexpr UINT WM_ROOM_RENAMED = 2076;
inline constexpr UINT WM_ROOM_DRAG_BEGUN = 2078;
inline constexpr UINT WM_ROOM_CONTEXT_MENU = 2079;  // before the room's context menu opens
inline constexpr UINT WM_ROOM_FILE_DELETED = 2083;  // lParam: the file's path
inline constexpr UINT WM_ROOM_SELECTION_CHANGED = 2080;
inline constexpr UINT WM_ROOM_ALWAYS_NOTIFY = 2082;  // sent even while notifications are off
inline constexpr UINT WM_ROOM_ITEMS_CHANGED = 2092;
inline constexpr UINT WM_ROOM_HOVER_DUE = 2097;
inline constexpr UINT WM_ROOM_HOVER_CANCELLED = 2098;
inline constexpr UINT WM_ROOM_FOLDER_BUTTON = 2099;
inline constexpr UINT WM_ROOM_LEAVING_FOLDER = 2102;  // before the selected items leave the open folder
// lParam: address of a pointer-sized variable, null on entry; the panel keeps
// its tool tip by writing a non-null value there.
inline constexpr UINT WM_ROOM_MOUSE_LEFT = 2103;
inline constexpr UINT WM_PV_TEMPLATE_INFO_READY = 2133;

// Children and timers of a room.
inline constexpr UINT IDC_ROOM_SCROLLBAR = 5240;
inline constexpr UINT IDC_ROOM_FOLDER_BUTTON = 16282;
inline constexpr UINT_PTR kThumbnailTimerId = 1;
inline constexpr UINT kThumbnailTimerMs = 50;
inline constexpr UINT_PTR kHoverTimerId = 100;
inline constexpr UINT kHoverTimerMs = 300;
inline constexpr wchar_t kRoomSkinFile[] = L"skin_VirtualRoom.xml";
inline constexpr DWORD kRoomWindowStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;

// The skin's controls come with the window base (CGBaseWnd is also the room's
// CGCtrlHelper).
class CVirtualRoom : public CGBaseWnd {
 public:
  // Builds the room without its window; the room's own create operation
  // makes the window (CreateRoomWindow) and then its list (CreateList).
  CVirtualRoom(CWnd* parent, CTessellor* layout, const RECT* rect, UINT id);
  // The room must have been destroyed (DestroyWindow) or at least stopped
  // (StopThumbnailThread) by its most derived class before this runs.
  ~CVirtualRoom() override;

  // --- the panel's operations, each with the base behaviour
  virtual BOOL SetItemMetrics(int iconWidth, int iconHeight, int smallIconWidth, int smallIconHeight,
                              CRect poster, CRect maxPoster);
  virtual int FillToolTip(CLibToolTipWnd* tip);
  virtual BOOL GetItemInfo(int index, int* id, wchar_t* text, int capacity);
  virtual int QueryRoomState(int value);
  virtual BOOL GetEntity(int index, ENTITY** entity, BOOL fromList);
  virtual BOOL GetRandomEntity(ENTITY** entity, int* index);
  virtual int GetSelectedCount();
  virtual int GetItemCount(BOOL fromList);
  virtual BOOL SelectRange(int first, int last, BOOL keep);
  virtual int GetNextSelected(int after, ENTITY** entity);
  virtual BOOL SelectAll();
  virtual BOOL ClearAllSelection();
  virtual BOOL DeleteSelected(int unused);
  virtual BOOL DeleteItem(int index);
  virtual BOOL DeleteAllItems();
  virtual int GetViewMode();
  virtual int SetViewMode(int mode);
  virtual void OnRoomShown();
  virtual int GetCategory();
  virtual int SetCategory(int category);
  virtual int GetSortColumn();
  virtual BOOL IsSortAscending();
  virtual int SortByColumn(int column, BOOL ascending);
  virtual void InitSortCallbacks();
  // With a null name: starts the in-place edit of the item's label and
  // returns the edit control; with a name: renames the item's entity.
  virtual CEdit* RenameItem(int index, const wchar_t* name);
  virtual LRESULT RefreshItems();
  virtual void SetStripBitmaps(HBITMAP base, HBITMAP shine, HBITMAP select, HBITMAP shadow4x3,
                               HBITMAP shadow16x9);
  virtual void SetRoomBackground(HBITMAP background);
  virtual BOOL IsModified();
  virtual BOOL EnableNotify(BOOL on);
  virtual BOOL IsNotifyEnabled();
  virtual void RemoveSelectedFromFolder(CString folderKey);
  virtual int GetHotItem();
  virtual void EnsureVisible(int index);
  virtual void DeselectAll();
  // Only parent, id and plainList are used: plainList chooses the layout
  // tag "ROOMLIST" (non-zero) or "ROOMMCLIST".
  virtual BOOL CreateList(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                          UINT id, UINT secondId, CTessellor* layout, int reserved, BOOL plainList);
  virtual LRESULT MoveRoom(const RECT* rect, BOOL repaint, int unused);
  virtual LRESULT MoveRoomXY(int x, int y, int width, int height, BOOL repaint, int passed);
  virtual CString GetCurrentFolder();
  virtual void SetCurrentFolder(CString folderKey);
  virtual void AddSelectedToFolder(CString folderKey, CString filterKey);
  virtual void SetFolderMembership(CString entityKey, CString folderKey, BOOL add);
  virtual BOOL GetEntityKey(CString& key, ENTITY* entity);
  virtual void RenameFolderKey(CString oldKey, CString newKey);
  virtual void RemoveFolderKey(CString folderKey);
  virtual BOOL GetCategoryName(CString categoryKey, CString& name);
  virtual void SetFolderView(BOOL folderView);
  virtual BOOL IsFolderView();
  virtual int CountCategoryItems(CString categoryKey);
  virtual BOOL IsEntityInCategory(ENTITY* entity, CString categoryKey);
  virtual BOOL IsUserCategory(CString categoryKey);
  virtual BOOL DeleteCategory(CString categoryKey, CStringArray* keys);
  virtual void InitCategories();
  virtual void RedrawAllItems();
  virtual BOOL StartThumbnailThread();
  virtual BOOL StopThumbnailThread();
  // The icon-view picture of a list item in a new bitmap; with dragOffset the
  // room writes half its icon size there (the cursor offset of a drag image).
  virtual HBITMAP DrawItem(int index, POINT* dragOffset) = 0;
  virtual int QueryItemState();
  // Frees an entity that left the room; rooms that own entities destroy them here.
  virtual BOOL DeleteEntity(ENTITY* entity);
  virtual HBITMAP GetItemBitmap(int index);
  virtual void FillReportRow(int index, ENTITY* entity);
  virtual void NotifyParent(UINT message, LPARAM lParam);
  virtual void RefreshOnlineState();
  // Runs on the worker: makes one entity's thumbnail, stores it with
  // InsertThumbnail or ReplaceThumbnail and reports it with OnThumbnailReady.
  virtual int CreateThumbnail(ENTITY* entity);
  // Rooms that make thumbnails from a copy: the copy (null: CreateThumbnail
  // on the worker instead), the making on the worker, which must touch no
  // entity and no room state, and the result taken over on the GUI thread.
  virtual std::shared_ptr<const ThumbnailInput> SnapshotForThumbnail(ENTITY* entity);
  virtual std::shared_ptr<ThumbnailResult> MakeThumbnail(const ThumbnailInput& input);
  virtual void ApplyThumbnail(ENTITY* entity, ThumbnailResult* result);
  virtual LRESULT OnThumbnailTimer(UINT_PTR timerId, UINT elapseMs);
  // The room-kind bit of the room's ordinary items.
  virtual int GetRoomType() = 0;
  virtual void UpdateScrollBar(CListCtrl* list);
  virtual void OnScrollBarMoved(CGScrollBar* scrollBar);
  virtual void ResizeRoom(RECT* rect);
  // A new bitmap of the size tiled with the skin image "ROOM_BK"; the caller owns it.
  virtual HBITMAP CreateBackgroundBitmap(int width, int height);
  virtual SIZE* CalcIconSpacing(SIZE* spacing, int width, int height);

  // Rooms that keep state in the panel's state file override this.
  virtual void Serialize(CArchive& archive);
  // Stops the thumbnail worker, then releases the list, the entities, the
  // skin's controls and the strip bitmaps.
  BOOL DestroyWindow() override;

  // --- operations the rooms and the panel call
  void SetVirtualItemCount(int count);
  void DetachEntity(ENTITY* entity);
  void SortItems(RoomCompareFunc compare, CLibListCtrl* list);
  int FindFirstItemOfRoomType();
  RECT* GetItemLabelRect(RECT* rect);
  void SetLargeIcons(BOOL large);
  BOOL IsLargeIcons() const { return m_bLargeIcons; }
  static BOOL ItemBitmapCallback(int index, HBITMAP* bitmap, CWnd* room);
  void ResetListScrollInfo();
  void SetListRedraw(BOOL redraw);
  void SendListMouseLeave();
  int GetHotItemRect(RECT* rect);
  void EnableHoverTip(BOOL on);
  void CancelHover();
  // The rooms' click and context-menu handlers call this first.
  void FlushSelectionNotify();

  // --- state the panel reads and sets directly; the rooms act on it when
  // they next fill their list, so setting it refills nothing by itself
  BOOL IsShowAll() const { return m_bShowAll; }
  void SetShowAll(BOOL all) { m_bShowAll = all; }
  int GetRoomValue() const { return m_nRoomValue; }
  void SetRoomValue(int value) { m_nRoomValue = value; }
  // The entity the room added last; null once it has left the room.
  ENTITY* GetLastAdded() const { return m_pLastAdded; }
  // The list item under the cursor when the last drag began; -1 before any.
  int GetDragItem() const { return m_nDragItem; }
  // Set once the room has built its categories.
  BOOL IsCategoriesReady() const { return m_bCategoriesReady; }
  // The poster size the panel gave with SetItemMetrics.
  CSize GetPosterSize() const { return CSize(m_rcPoster.Width(), m_rcPoster.Height()); }

  // --- folders
  BOOL IsFolderDataChanged() const { return m_bFolderDataChanged; }
  // The folder manager and the panel mark folder edits the room cannot see
  // (a folder added or reordered); the panel clears it once the file is written.
  void SetFolderDataChanged(BOOL changed) { m_bFolderDataChanged = changed; }
  void ShowFolderButton(int showCommand, int checkState);

  // --- thumbnails
  void QueueThumbnail(ENTITY* entity);
  void PrioritizeThumbnail(ENTITY* entity);
  void ReorderThumbnailQueue();
  int GetPendingThumbnailCount();
  BOOL IsThumbnailWorkerIdle();
  void SetThumbnailWorkerIdle(BOOL idle);
  void OnThumbnailReady(ENTITY* entity);
  int GetReadyThumbnailCount();
  void InsertThumbnail(HBITMAP bitmap, ENTITY* entity);
  void RemoveThumbnail(ENTITY* entity);
  void ReplaceThumbnail(HBITMAP bitmap, ENTITY* entity);
  void GetPosterFitSize(int* width, int* height, ENTITY* entity);
  // Takes the entity out of the pending and finished thumbnails and waits
  // while the worker is making its thumbnail. Rooms that destroy entities by
  // other roads than DeleteItem call it first.
  void RemoveFromThumbnailQueues(ENTITY* entity);
  void SetImageManager(CImageMgr* manager) { m_pImageMgr = manager; }
  CImageMgr* GetImageManager() const { return m_pImageMgr; }

  // The room's items, for the import target, the thumbnail worker and the panel.
  EntityStore& Store() { return m_store; }
  const EntityStore& Store() const { return m_store; }

  // The pending entities in queue order (tests and diagnostics).
  std::vector<ENTITY*> GetPendingThumbnails();
  // The worker's job runs or its results have not all been taken over yet.
  BOOL IsThumbnailWorkPending() const;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 protected:
  // The picture of a room that does not draw its items yet: a black cell of
  // the icon size (null for an index without an entity), with the drag offset.
  HBITMAP DrawPlainItem(int index, POINT* dragOffset);
  // Creates the room window with the room skin under the layout manager;
  // null arguments take the constructor's.
  BOOL CreateRoomWindow(CWnd* parent = nullptr, CTessellor* layout = nullptr, const RECT* rect = nullptr,
                        UINT id = 0);

  // --- message handlers
  void OnFolderButton();
  void OnSize();
  void OnTimer(UINT_PTR timerId);
  LRESULT OnHoverLeave();
  LRESULT OnInfoArrived();
  LRESULT OnListScrolled();
  LRESULT OnScrollBarNotify();
  LRESULT OnListClick();
  LRESULT OnListKeyUp(const NMLVKEYDOWN* key);
  LRESULT OnItemChanged(const NMLISTVIEW* change);
  LRESULT OnHotTrack(const NMLISTVIEW* track);
  LRESULT OnColumnClick(const NMLISTVIEW* click);

  void ApplyIconSize();
  // One worker run: makes thumbnails until the queue is empty or the run
  // was stopped (a newer generation).
  void RunThumbnailWorker(host_sdk::JobContext& job, unsigned generation);
  // Stops the worker and waits until nothing of the room's runs on the pool:
  // only for the room going away.
  void EndThumbnailWork();

  struct PendingThumb {
    ENTITY* entity = nullptr;
    std::shared_ptr<const ThumbnailInput> input;  // null: CreateThumbnail
    unsigned long long ticket = 0;
  };

  // --- members (the rooms read and write them directly)
  CWnd* m_pNotifyWnd = nullptr;
  HBITMAP m_hStripBase = nullptr;  // owned copies of the panel's row pictures
  HBITMAP m_hStripShine = nullptr;
  HBITMAP m_hStripSelect = nullptr;
  HBITMAP m_hStripShadow16x9 = nullptr;
  HBITMAP m_hStripShadow4x3 = nullptr;
  HBITMAP m_hRoomBackground = nullptr;  // not owned
  int m_nIconWidth = 10;
  int m_nIconHeight = 10;
  int m_nSmallIconWidth = 10;
  int m_nSmallIconHeight = 10;
  BOOL m_bLargeIcons = TRUE;
  CRect m_rcPoster{0, 0, 10, 10};
  CRect m_rcMaxPoster{0, 0, 10, 10};  // its size is the size of generated thumbnails
  int m_nListWidth = 0;
  int m_nListHeight = 0;
  CString m_strReportIcon;  // skin image of an item's icon in report view; rooms set it
  int m_nViewMode = -1;     // 0 icon view, 1 report view
  int m_nCategory = -1;     // the room's category or filter; its meaning is the room's
  // The items; the names below are the rooms' names for its parts.
  EntityStore m_store{[this](ENTITY* entity) { DeleteEntity(entity); }};
  int& m_nSortColumn = m_store.Sorting().column;
  BOOL& m_bSortAscending = m_store.Sorting().ascending;
  std::map<int, RoomCompareFunc>& m_mapSortFunc = m_store.Compares();
  BOOL m_bModified = FALSE;
  std::unique_ptr<CLibListCtrl> m_pList;
  CGScrollBar* m_pScrollBar = nullptr;  // the skin's control 5240
  CGButton* m_pFolderButton = nullptr;  // the skin's control 16282
  CImageList m_ilNormal;
  CImageList m_ilSmall;
  // Owned: released through DeleteEntity.
  std::vector<ENTITY*>& m_arrEntity = m_store.Entities();
  // Not owned: list item i shows entry i.
  std::vector<ENTITY*>& m_arrListEntity = m_store.Shown();

  // Thumbnails (see the class comment). Lock order: the queue lock or the
  // finished lock before the worker-state lock, never the other way.
  std::list<PendingThumb> m_lstPendingThumb;   // queue lock
  ENTITY* m_pThumbInProgress = nullptr;        // queue lock; CreateThumbnail only
  // The ticket of each entity's latest queueing; a result is taken over only
  // while its ticket is still here (queue lock).
  std::map<ENTITY*, unsigned long long> m_mapThumbTicket;
  unsigned long long m_nLastThumbTicket = 0;   // queue lock
  BOOL m_bThumbWorkerIdle = TRUE;              // worker-state lock
  std::atomic<unsigned> m_nThumbGeneration{0};  // a stop or start makes a new one
  std::list<ENTITY*> m_lstThumbReady;          // finished lock; a redraw signal, not owned
  CImageMgr* m_pImageMgr = nullptr;            // image lock; not owned
  CCriticalSection m_csThumbQueue;
  CCriticalSection m_csThumbWorker;
  CCriticalSection m_csThumbReady;
  CCriticalSection m_csImage;
  CEvent m_evThumbMade{EventReset::Manual};  // set each time the worker finishes an entity

  BOOL m_bSelChangePending = FALSE;
  BOOL m_bNotify = TRUE;
  POINT m_ptDrag{};  // cursor at the start of a list drag; rooms set it
  BOOL m_bHoverTip = FALSE;
  int m_nHoverItem = -1;  // the list's hot item as last reported
  int m_nDragItem = -1;   // list item under the cursor at the start of a drag
  BOOL m_bCategoriesReady = FALSE;
  BOOL m_bFolderDataChanged = FALSE;
  int m_nRoomValue = 0;  // set by the panel on the current room
  CTessellor* m_pLayout = nullptr;
  BOOL m_bShowAll = TRUE;  // the room lists all its items rather than one folder's
  CString m_strCurrentFolder;
  BOOL m_bFolderView = FALSE;
  BOOL m_bLoadedNotified = FALSE;
  ENTITY* m_pLastAdded = nullptr;  // set by the template rooms

 private:
  // Empties both thumbnail lists and waits while a thumbnail is being made.
  void ClearThumbnailQueues();

  // What the constructor was given, for CreateRoomWindow.
  CWnd* m_pCreateParent;
  CTessellor* m_pCreateLayout;
  CRect m_rcCreate;
  UINT m_nCreateId;
};
