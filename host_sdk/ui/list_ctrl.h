#pragma once
// The host library's two list controls on the list-view core.
//
// CLibListCtrl is the rooms' owner-data list: every item's picture comes from
// the draw-item callback (the list deletes it after drawing), report texts
// from the sub-item text callback or the parent; it keeps its parent's
// skinned scroll bar in step by posting WM_LIST_SCROLLCHANGED (6074) when its
// scroll information changed, reports released keys as LVN_LIST_KEYUP (6076),
// the mouse leaving as WM_LIST_MOUSELEAVE (6079), a button going down as
// WM_LIST_ITEMPRESSED (6081) and a double click as WM_LIST_ITEMACTIVATE
// (6082). It tracks the item whose sub-icon is under the mouse (the hot
// sub-item), can fade new items in, and shows a picture an owner paints into
// an item (DrawItemIcon) until that item is drawn again.
//
// CGListCtrl is the plain report list of the folder manager, made with
// MyCreate from a GLISTCTRL_INIT_INFO: its item area leaves a strip on the
// right for its own skinned scroll bar, its rows are drawn over a row picture
// or colour, and with drag switching on an item dragged onto another one
// sends LVN_LIST_DRAGSWITCH (6077).

#include "host_sdk/ui/controls_static.h"
#include "host_sdk/ui/listview.h"

// A report cell's text: copied into text (kSubItemTextCapacity characters
// with the terminator); nonzero when given.
using LISTSUBITEMTEXTPROC = BOOL (*)(int item, int subItem, wchar_t* text, CWnd* context);
// An item's sub-icon: relative to the item's picture; nonzero when it has one.
using LISTSUBICONRECTPROC = BOOL (*)(int item, RECT* rect, CWnd* context);
// Draws an item's text into rect (client coordinates) instead of the list.
using LISTDRAWTEXTPROC = void (*)(CDC* dc, int item, const RECT* rect, CWnd* context);

class CLibListCtrl : public CListCtrl {
 public:
  static constexpr int kSubItemTextCapacity = 260;
  static constexpr UINT_PTR kAniTimer = 0x4C10;
  static constexpr UINT kFadeTickMs = 40;
  static constexpr int kFadeTicks = 6;

  ~CLibListCtrl() override;

  // --- pictures. flag 0: icon view, nonzero: report view.
  void SetIconRect(int left, int top, int right, int bottom, int flag);
  CRect GetIconRect(int flag) const { return iconRect_[flag ? 1 : 0]; }
  void SetSubIconRect(const RECT& rect, int flag);
  void SetGetSubIconRectCallback(LISTSUBICONRECTPROC callback, CWnd* context);
  int GetHotSubItem() const { return hotSubItem_; }
  void SetDrawSubItemCallback(LISTSUBITEMTEXTPROC callback, CWnd* context);
  // The caption area inside an item's picture (icon view) when status is nonzero.
  void SetItemTextStatus(const RECT& rect, int status);
  // Hits anywhere in the width x height block at an item's picture; 0 x 0 turns it off.
  void SetJitterHitTest(int width, int height);
  // How captions are backed: 0 transparent (the list's only mode), as the rooms set it.
  void SetLabelBkMode(int mode) { labelBkMode_ = mode; }
  int GetLabelBkMode() const { return labelBkMode_; }
  // Paints bitmap's (0, 0, width, height) at (x, y) of the item's picture
  // until the item is drawn again for another reason. The list keeps a copy.
  BOOL DrawItemIcon(int index, HBITMAP bitmap, int x, int y, int width, int height, int option, CDC* dc);

  // --- fading in: new items appear over kFadeTicks ticks of the animation timer.
  void EnableFadeIn(BOOL enable);
  BOOL IsFadeInEnabled() const { return fadeIn_ ? TRUE : FALSE; }
  void KillAniTimer();
  bool IsAnimating() const { return fadeTick_ < kFadeTicks; }

  // The core's operations that also restart fading or drop a painted-in picture.
  BOOL SetItemCount(int count);
  BOOL SetItemCountEx(int count, DWORD flags = LVSICF_NOINVALIDATEALL);
  BOOL DeleteAllItems();
  BOOL RedrawItems(int first, int last);

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void OnScrollInfoChanged() override;
  void OnMouseMove(WPARAM keys, CPoint point) override;
  void OnMouseLeave() override;
  void OnItemPressed(int item) override;
  void OnItemActivated(int item) override;
  BOOL IconHitRect(int index, CRect& rect) const override;
  CRect IconViewLabelRect(int index, const CRect& icon, const CRect& bounds) const override;
  void DrawItem(CDC& dc, int index) override;
  CString SubItemText(int index, int subItem) const;

 private:
  void UpdateHotSubItem(CPoint point);
  void DropPaintedIcon();
  BYTE FadeAlpha(int index) const;

  CRect iconRect_[2];
  CRect subIconRect_[2];
  LISTSUBICONRECTPROC subIconCallback_ = nullptr;
  CWnd* subIconContext_ = nullptr;
  LISTSUBITEMTEXTPROC subItemText_ = nullptr;
  CWnd* subItemContext_ = nullptr;
  CRect textStatusRect_;
  int textStatus_ = 0;
  CSize jitter_;
  int labelBkMode_ = 0;
  int hotSubItem_ = -1;
  bool fadeIn_ = false;
  int fadeTick_ = kFadeTicks;
  int fadeFrom_ = 0;
  int paintedIndex_ = -1;
  HBITMAP paintedIcon_ = nullptr;
  CPoint paintedAt_;
};

// ---------------------------------------------------------------------------

// How a CGListCtrl is made.
struct GLISTCTRL_INIT_INFO {
  CWnd* pParent = nullptr;
  UINT nID = 0;
  // The whole control (item area and scroll strip) in the parent's coordinates.
  CRect rcWindow;
  int nScrollBarWidth = 16;
  // List styles (LVS_...) and extended list styles (LVS_EX_...).
  DWORD dwStyle = LVS_REPORT;
  DWORD dwExStyle = 0;
  // Pictures of the scroll bar (track, thumb), not owned; null: plain.
  HBITMAP hScrollTrack = nullptr;
  HBITMAP hScrollThumb = nullptr;
};

class CGListCtrl : public CListCtrl {
 public:
  static constexpr UINT kScrollBarId = 0x7F01;

  ~CGListCtrl() override;
  BOOL MyCreate(const GLISTCTRL_INIT_INFO* info);
  CGScrollBar* GetScrollBar() const { return scrollBar_.get(); }
  int GetScrollBarWidth() const { return scrollWidth_; }

  // Row background: a picture stretched over each row (not owned), else a colour.
  void SetItemBkBitmap(HBITMAP bitmap);
  void SetItemBkColor(COLORREF color);
  COLORREF GetItemBkColor() const { return itemBkColor_; }
  void SetDrawTextCallback(LISTDRAWTEXTPROC callback, CWnd* context);
  // The run of built-in items the owner keeps here (-1 when none).
  void SetProtectedRange(int first, int last);
  void GetProtectedRange(int& first, int& last) const;
  // As the core's, except that a negative index may only clear bits (of
  // every item): the owner passes its negative selection states here and
  // means no folder by them.
  BOOL SetItemState(int index, UINT state, UINT mask);
  void EnableDragSwitch(BOOL enable);
  BOOL IsDragSwitchEnabled() const { return dragSwitch_ ? TRUE : FALSE; }
  // The item under a running switch drag, -1 when none.
  int GetDropTarget() const { return dropTarget_; }

  CRect GetItemArea() const override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void OnScrollInfoChanged() override;
  void OnDragStarted(int item) override;
  bool OnDragMove(CPoint point) override;
  void OnDragEnd(CPoint point) override;
  void DrawItem(CDC& dc, int index) override;

 private:
  void PlaceScrollBar();

  std::unique_ptr<CGScrollBar> scrollBar_;
  int scrollWidth_ = 0;
  HBITMAP itemBk_ = nullptr;
  COLORREF itemBkColor_ = RGB(0x45, 0x44, 0x42);
  LISTDRAWTEXTPROC drawText_ = nullptr;
  CWnd* drawTextContext_ = nullptr;
  int protectedFirst_ = -1;
  int protectedLast_ = -1;
  bool dragSwitch_ = false;
  int dragItem_ = -1;
  int dropTarget_ = -1;
};
