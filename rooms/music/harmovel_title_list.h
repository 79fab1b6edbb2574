#pragma once
// CHarmovelTitleListCtrl: the music page's song list. A plain child window
// holding a one-column report list without header and, in a strip on its
// right, a skinned scroll bar that stands in for the list's own. Rows carry
// the page's song records; the songs the composer can vary sort first.
// Exactly one row is selected; the owner hears 5468 when another row becomes
// the selected one.

#include <vector>

#include "host_sdk/core/types.h"
#include "host_sdk/gdi/image_list.h"
#include "host_sdk/ui/controls_static.h"
#include "host_sdk/ui/skin.h"
#include "library_frame/lib_list_ctrl_drawn.h"

// One song of the list (owned by the page, referenced by a row's item data).
struct HARMOVEL_SONG_ROW {
  int nComposable = 0;  // 1 when the engine lists it in its composer search
  int nTitleIndex = 0;  // position in the engine's search of all songs of the style
};

// Sent to the owner when another row becomes the selected one (wParam: the list's id).
inline constexpr UINT WM_HARMOVEL_SONG_SELECTED = 5468;
inline constexpr UINT IDC_HARMOVEL_SONG_LIST = 3797;
inline constexpr UINT IDC_HARMOVEL_INNER_LIST = 3955;

class CHarmovelTitleListCtrl : public CWnd {
 public:
  static constexpr COLORREF kBoardColor = RGB(0x51, 0x53, 0x54);
  static constexpr int kRowHeight = 20;

  CHarmovelTitleListCtrl();
  ~CHarmovelTitleListCtrl() override;

  virtual BOOL Create(const RECT& rect, CWnd* owner, UINT id);
  BOOL CreateList(const RECT& rect);
  // The tag is "MCTSCROLLBAR" of the owner's layout, its pictures in images.
  BOOL CreateScrollBar(const TAG_INFO& tag, const HBITMAP images[4], int x, int y);
  void Layout(const TAG_INFO& tag, int left, int top, int right, int bottom);
  void ResizeList(const RECT& rect);
  // Not owned; the list background is made from it (a stretched copy).
  void SetBackground(HBITMAP bitmap);
  void SetTextColor(COLORREF color);

  void InsertRow(const LVITEM& item);
  void DeleteAllRows();
  // Composable songs first, each group in the order it had (a stable partition).
  void SortRows();
  void SelectOnly(int row);
  void EnsureRowVisible(int row);
  // The last selected row and the count of selected rows; a count of 0
  // leaves row untouched.
  void GetSelection(int* row, int* count) const;
  BOOL GetSelectedTitleIndex(int* titleIndex) const;
  void NotifyOwner(UINT message, LPARAM lParam);
  void UpdateScrollBar();

  int GetRowCount() const;
  CString GetRowText(int row) const;
  const HARMOVEL_SONG_ROW* GetRowRecord(int row) const;
  CMCliblistctrl* GetList() { return m_pList ? &m_list : nullptr; }
  CGScrollBar* GetScrollBar() { return m_scrollBar.GetSafeHwnd() ? &m_scrollBar : nullptr; }
  int GetLastRow() const { return m_nLastRow; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  HBITMAP MakeBackground(int width, int height);
  void OnScrollBarMoved();
  void OnItemChanged();
  static BOOL GetRowImage(int item, HBITMAP* bitmap, CWnd* context);
  void CustomizeScrollBar(const TAG_INFO& tag, const CRect& rect);

  CWnd* m_pOwner = nullptr;
  CMCliblistctrl m_list;
  CMCliblistctrl* m_pList = nullptr;  // set once the list exists
  CImageList m_ilNormal;
  CImageList m_ilSmall;
  CGScrollBar m_scrollBar;
  HBITMAP m_hScrollImages[4] = {};  // the layout's; not owned
  HBITMAP m_hBoard = nullptr;       // owned
  HBITMAP m_hBackground = nullptr;  // the list owns it
  HBITMAP m_hOwnerBackground = nullptr;  // not owned
  int m_nLastRow = 0;
};
