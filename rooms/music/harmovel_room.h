#pragma once
// CHarmovel: the composer room of the music page. It lists the composer's
// variations of one song of the music engine for one target duration (or,
// for a single-track song the composer cannot vary, the song itself), draws
// its items, and reports drags, selection changes, double and right clicks
// to the page, not to the library panel.
//
// Threads: the room lives and fills on the GUI thread; the wave files of its
// items render on the background-work pool and come back in one hop.

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "host_sdk/core/background_work.h"
#include "host_sdk/core/types.h"
#include "host_sdk/music/melodrith_helper.h"
#include "library_frame/room_base.h"

// What the room sends the page (wParam: the room's id, lParam 0).
inline constexpr UINT WM_HARMOVEL_DRAG_PLACEABLE = 2078;
inline constexpr UINT WM_HARMOVEL_DOUBLE_CLICK = 2084;
inline constexpr UINT WM_HARMOVEL_RIGHT_CLICK = 10540;
// The items of the last request are in the room (after their render).
inline constexpr UINT WM_HARMOVEL_ITEMS_READY = WM_APP + 0x0932;
// Commands of the room's context menu, handled by the page.
inline constexpr UINT ID_HARMOVEL_ADD_TO_TRACK = 2701;
inline constexpr UINT ID_HARMOVEL_PROPERTIES = 2699;

class CHarmovel : public CVirtualRoom {
 public:
  static constexpr UINT kRoomId = 1451;
  static constexpr UINT kListId = 1000;
  static constexpr int kNameColumnWidth = 333;
  static constexpr int kEngineTextCapacity = 100;

  CHarmovel(CWnd* parent, CTessellor* layout, const RECT* rect, UINT id);
  ~CHarmovel() override;

  // The room window and its list under the page; FALSE without a layout.
  BOOL Create(const RECT& rect, CWnd* parent, CTessellor* layout);
  // Rebuilds the items for the title index and the duration: the room empties
  // at once, the files render on a worker, and the items appear when all are
  // ready (WM_HARMOVEL_ITEMS_READY to the page). A newer call cancels the
  // render of an older one, whose items never appear.
  void FillVariationList();
  bool IsRendering() const;
  // (done, total) of the render in bytes of wave data; (0, 0) without one.
  std::pair<std::int64_t, std::int64_t> RenderProgress() const;
  BOOL DestroyWindow() override;
  // The first selected row after start (-1: from row 0) that has an entity:
  // its index when that entity is placeable, else -1.
  int FindSelectedPlaceable(int start);

  void SetDuration(float seconds) { m_fDuration = seconds; }
  float GetDuration() const { return m_fDuration; }
  void SetTitleIndex(int index) { m_nTitleIndex = index; }
  int GetTitleIndex() const { return m_nTitleIndex; }
  // Non-zero greys command 2701 of the context menu.
  void SetMenuCommandFlag(int flag) { m_nGreyAddCommand = flag; }
  int GetMenuCommandFlag() const { return m_nGreyAddCommand; }

  // The engine's style name of that index (the room's category names).
  BOOL GetItemInfo(int index, int* id, wchar_t* text, int capacity) override;
  HBITMAP DrawItem(int index, POINT* dragOffset) override;
  BOOL DeleteEntity(ENTITY* entity) override;
  HBITMAP GetItemBitmap(int index) override;
  int GetRoomType() override { return ROOM_KIND_COMPOSER; }
  void ResizeRoom(RECT* rect) override;

  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 protected:
  COMPOSERENTITY* CreateComposerEntity(const CString& name, const CString& info1, const CString& songName,
                                       const CString& displayName, const CString& info3, const CString& track,
                                       int placeable);
  void AddEntity(COMPOSERENTITY* entity);
  void AddRenderedItems(const MelodrithHelper::RenderPlan& plan, const std::vector<CString>& paths,
                        const std::array<CString, 3>& texts, bool asWritten, int placeable);
  LRESULT OnBeginDrag();
  LRESULT OnContextMenu();
  LRESULT OnInfoTip(NMLVGETINFOTIP* tip);
  static BOOL ItemImage(int index, HBITMAP* bitmap, CWnd* room);

  HBITMAP m_hComposerThumb = nullptr;   // owned
  HBITMAP m_hCatalogueThumb = nullptr;  // owned
  CRect m_rcSubIcon;
  int m_nTitleIndex = 0;
  float m_fDuration = 0.0f;
  int m_nGreyAddCommand = 0;
  int m_nRequest = 0;
  host_sdk::JobHandle m_job;
};
