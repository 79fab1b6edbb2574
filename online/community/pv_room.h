#pragma once
// CPVRoom: a community page of the panel (picture-in-picture objects or
// particles in mode 0, titles in mode 1), created the first time the panel
// shows it. Its face is the two community pages, an offline page shown
// without network and the panel's loading animation while the embedded page
// loads; under the upper page its list shows the results of the last
// category query.

#include <memory>
#include <vector>

#include "host_sdk/core/types.h"
#include "library_frame/room_base.h"

class CGHtmlCtrl;
class CLibraryLoadingPage;
class CPlaventaQuery;
class CPVPageDown;
class CPVPageUp;
class PV_ENTITY;
struct PlaventaInfoClip;

class CPVRoom : public CVirtualRoom {
 public:
  static constexpr UINT kPageAId = 16214;
  static constexpr UINT kPageBId = 16213;
  static constexpr UINT kListId = 16210;
  static constexpr UINT kSecondListId = 16211;
  static constexpr UINT_PTR kLoadingTimerId = 200;
  static constexpr UINT kLoadingTickMs = 200;
  static constexpr int kLoadingTicks = 25;
  static constexpr int kMaxItems = 5;
  static constexpr int kCenterWidth = 584;
  static constexpr int kCenterHeight = 334;
  enum ContentType { kPiPObjects = 0, kTitles = 1, kParticles = 3 };

  // mode 0: picture-in-picture objects or particles; mode 1: titles.
  CPVRoom(CWnd* parent, CTessellor* layout, const RECT* rect, UINT id, int mode);
  ~CPVRoom() override;

  BOOL Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
              UINT secondId, CTessellor* layout, int reserved);

  void SetImageMgr(CImageMgr* manager) { SetImageManager(manager); }
  // Also passed on to both pages; takes effect at their next use.
  void SetContentType(int type);
  int GetContentType() const { return m_nContentType; }
  int GetMode() const { return m_nMode; }
  // Offline: only the offline page. Online: the loading page while the
  // embedded page loads, polled every 200 ms.
  void UpdateLoginView(BOOL signedIn);
  BOOL IsShowingOffline() const { return m_bOffline; }
  BOOL IsSignedIn() const { return m_bSignedIn; }
  int GetCurrentCategory() const { return m_nCurrentCategory; }
  // The 584 x 334 box the face is laid out in, for a room of that size.
  static CRect CenterOfflinePage(int width, int height);

  CPVPageUp* GetPageUp() const { return m_pPageUp.get(); }
  CPVPageDown* GetPageDown() const { return m_pPageDown.get(); }
  CGHtmlCtrl* GetOfflinePage() const { return m_pOfflinePage.get(); }
  CLibraryLoadingPage* GetLoadingPage() const { return m_pLoadingPage.get(); }
  CPlaventaQuery* GetQuery() const { return m_pQuery.get(); }

  // --- the result list
  // 1 when the list was filled from the last result, 0 without one.
  int FillListFromQuery();
  PV_ENTITY* CreateEntityFromClip(PlaventaInfoClip clip);
  void ClearItems();

  int FillToolTip(CLibToolTipWnd* tip) override;
  BOOL GetItemInfo(int index, int* id, wchar_t* text, int capacity) override;
  int GetSelectedCount() override;
  LRESULT RefreshItems() override;
  void InitCategories() override;
  HBITMAP DrawItem(int index, POINT* dragOffset) override;
  HBITMAP GetItemBitmap(int index) override;
  void FillReportRow(int index, ENTITY* entity) override;
  void RefreshOnlineState() override;
  int GetRoomType() override { return ROOM_KIND_TEMPLATE_OBJECT; }
  void ResizeRoom(RECT* rect) override;
  BOOL DeleteEntity(ENTITY* entity) override;
  BOOL DestroyWindow() override;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 protected:
  static bool IsOwnKind(const ENTITY* entity);
  void ShowPages(BOOL loading);
  void FillCategories();
  void ShowOffline();
  // Starts the category list fetch when there is none yet, else the query
  // of the category the upper page has checked.
  void QuerySelectedCategory();
  LRESULT OnCategoriesDone();
  // The service's id of a chooser position; -1 outside the list.
  int CategoryIdAt(int position) const;
  void QueryCategory(int category);
  LRESULT OnQueryCategory(LPARAM index);
  LRESULT OnQueryDone(WPARAM category);
  LRESULT ShowLoginDialog();
  void OnLoadingTimer();
  LRESULT OnListRightClick();
  LRESULT OnBeginDrag(const NMLISTVIEW* info);
  void DeselectForDrag();
  int AspectCode() const;

 private:
  int m_nMode;
  int m_nContentType;
  BOOL m_bQueryDone = FALSE;
  int m_nListFilled = 0;
  std::unique_ptr<CPlaventaQuery> m_pQuery;
  int m_nCurrentCategory = -1;
  std::unique_ptr<CGHtmlCtrl> m_pOfflinePage;
  std::unique_ptr<CPVPageUp> m_pPageUp;
  std::unique_ptr<CPVPageDown> m_pPageDown;
  std::unique_ptr<CLibraryLoadingPage> m_pLoadingPage;
  CWnd* m_pStatus = nullptr;  // the lower page's status control, not owned
  BOOL m_bOffline = TRUE;
  BOOL m_bSignedIn = FALSE;
  BOOL m_bCategoriesFilled = FALSE;
  std::vector<int> m_categoryIds;  // chooser position -> the service's id
  int m_nPollCount = 0;
};
