#pragma once
// A list that draws every row itself through a back buffer over a tiled
// background: icon view (the owner's picture with a centred caption) or
// report view (row background, picture, bold column texts and a blue frame
// that joins adjacent selected rows into one block). It tracks the item and
// the picture hot spot under the mouse and speaks to its parent like the
// rooms' list (6074 on a scroll change, 6076 on a released key).

#include "host_sdk/gdi/gdi.h"
#include "host_sdk/ui/list_ctrl.h"

// WM_NOTIFY LVN_LIST_KEYUP record: the header, the key and a zero.
struct NMLISTKEYUP {
  NMHDR hdr;
  WORD wVKey = 0;
  UINT flags = 0;
};

class CMCliblistctrl : public CListCtrl {
 public:
  CMCliblistctrl();
  ~CMCliblistctrl() override;

  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) override;
  virtual void MoveWindow(const RECT& rect, BOOL repaint);
  virtual void MoveWindow(int x, int y, int width, int height, BOOL repaint);
  virtual void Scroll(int dx, int dy);

  void SetIconRect(int left, int top, int right, int bottom, int flag);
  void SetHotSpotRect(const RECT& rect, int flag);
  void SetDrawItemCallback(LISTDRAWITEMPROC callback, CWnd* userValue);
  // Takes ownership; null is ignored.
  void SetBackGroundBitmap(HBITMAP bitmap);
  using CListCtrl::RedrawItems;
  // Draws items first..last into dc (the window's own drawing when null); 0
  // without a callback or for an empty range.
  BOOL RedrawItems(int first, int last, CDC* dc);
  void SetListTextColor(COLORREF color) { m_crText = color; }
  int GetHotItemIndex() const { return m_nHotItem; }
  int GetHotPart() const { return m_nHotPart; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void OnPaint(CDC& dc) override;

 protected:
  void OnMouseMove(WPARAM keys, CPoint point) override;
  void OnMouseLeave() override;

 private:
  void RebuildBackBuffer();
  void UpdateHot(CPoint point);
  void RedrawOne(int index);
  void DrawIconItem(CDC& dc, int index, HBITMAP bitmap, const CRect& bounds, const CRect& icon);
  void DrawReportItem(CDC& dc, int index, HBITMAP bitmap, const CRect& bounds);
  void TileBackground(CDC& dc, int width, int height);

  int m_bTracking = 0;
  int m_scroll[5] = {0, 0, 0, 0, 0};  // min, max, page, pos, track pos
  COLORREF m_crText = RGB(0, 0, 0);
  int m_nHotItem = -1;
  int m_nHotPart = -1;
  int m_bMarquee = 0;
  int m_nEditItem = -1;
  LISTDRAWITEMPROC m_pfnDrawItem = nullptr;
  CWnd* m_pUserValue = nullptr;
  CDC m_dcBack;
  CBitmap m_bmBack;
  HGDIOBJ m_hOldBack = nullptr;
  CDC m_dcBackground;
  HBITMAP m_hBackground = nullptr;
  HGDIOBJ m_hOldBackground = nullptr;
  int m_nBkWidth = 0;
  int m_nBkHeight = 0;
  CRect m_rcIcon;
  CRect m_rcSmallIcon;
  CRect m_rcHotIcon;
  CRect m_rcHotReport;
};
