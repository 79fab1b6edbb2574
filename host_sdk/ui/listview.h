#pragma once
// The list-view control (CListCtrl) and its column header (CHeaderCtrl), in
// the manner of the host's list control: items with state bits, or an
// owner-data item count whose texts and data the parent answers; icon and
// report views; hit tests, scrolling, hot tracking, label editing; and the
// notifications the parent relies on, in a fixed order (see CListCtrl).
//
// Geometry (client coordinates):
// - Icon view: items sit in a grid of icon-spacing cells, row by row, as many
//   per row as fit the item area's width (at least one); the view scrolls
//   vertically in pixels. An item's bounds are its cell's width by the icon
//   height plus a label line; the icon is centred at the top, the label below.
// - Report view: a header of kHeaderHeight (unless LVS_NOCOLUMNHEADER), then
//   rows of the row height (the small icon height, at least kMinRowHeight),
//   as wide as all columns; the view scrolls vertically by rows and
//   horizontally in pixels. The small icon starts the row, the label fills the
//   rest of column 0. Small-icon and list styles lay out like the icon view.

#include <functional>
#include <memory>
#include <vector>

#include "host_sdk/ui/controls_common.h"

class CEdit;
class CHeaderCtrl;
class CListCtrl;
class CImageList;
class CDC;

// --- styles
inline constexpr DWORD LVS_ICON = 0x0000;
inline constexpr DWORD LVS_REPORT = 0x0001;
inline constexpr DWORD LVS_SMALLICON = 0x0002;
inline constexpr DWORD LVS_LIST = 0x0003;
inline constexpr DWORD LVS_TYPEMASK = 0x0003;
inline constexpr DWORD LVS_SINGLESEL = 0x0004;
inline constexpr DWORD LVS_SHOWSELALWAYS = 0x0008;
inline constexpr DWORD LVS_SORTASCENDING = 0x0010;
inline constexpr DWORD LVS_SORTDESCENDING = 0x0020;
inline constexpr DWORD LVS_SHAREIMAGELISTS = 0x0040;
inline constexpr DWORD LVS_NOLABELWRAP = 0x0080;
inline constexpr DWORD LVS_AUTOARRANGE = 0x0100;
inline constexpr DWORD LVS_EDITLABELS = 0x0200;
inline constexpr DWORD LVS_OWNERDATA = 0x1000;
inline constexpr DWORD LVS_NOSCROLL = 0x2000;
inline constexpr DWORD LVS_NOCOLUMNHEADER = 0x4000;
inline constexpr DWORD LVS_NOSORTHEADER = 0x8000;

inline constexpr DWORD LVS_EX_GRIDLINES = 0x00000001;
inline constexpr DWORD LVS_EX_TRACKSELECT = 0x00000008;
inline constexpr DWORD LVS_EX_FULLROWSELECT = 0x00000020;
inline constexpr DWORD LVS_EX_ONECLICKACTIVATE = 0x00000040;
inline constexpr DWORD LVS_EX_INFOTIP = 0x00000400;
inline constexpr DWORD LVS_EX_DOUBLEBUFFER = 0x00010000;

// --- item states
inline constexpr UINT LVIS_FOCUSED = 0x0001;
inline constexpr UINT LVIS_SELECTED = 0x0002;
inline constexpr UINT LVIS_CUT = 0x0004;
inline constexpr UINT LVIS_DROPHILITED = 0x0008;
inline constexpr UINT LVIS_STATEIMAGEMASK = 0xF000;

inline constexpr UINT LVIF_TEXT = 0x0001;
inline constexpr UINT LVIF_IMAGE = 0x0002;
inline constexpr UINT LVIF_PARAM = 0x0004;
inline constexpr UINT LVIF_STATE = 0x0008;
inline constexpr UINT LVIF_DI_SETITEM = 0x1000;

inline constexpr UINT LVNI_ALL = 0x0000;
inline constexpr UINT LVNI_FOCUSED = 0x0001;
inline constexpr UINT LVNI_SELECTED = 0x0002;
inline constexpr UINT LVNI_CUT = 0x0004;
inline constexpr UINT LVNI_DROPHILITED = 0x0008;
inline constexpr UINT LVNI_ABOVE = 0x0100;
inline constexpr UINT LVNI_BELOW = 0x0200;
inline constexpr UINT LVNI_TOLEFT = 0x0400;
inline constexpr UINT LVNI_TORIGHT = 0x0800;

inline constexpr int LVIR_BOUNDS = 0;
inline constexpr int LVIR_ICON = 1;
inline constexpr int LVIR_LABEL = 2;
inline constexpr int LVIR_SELECTBOUNDS = 3;

inline constexpr UINT LVHT_NOWHERE = 0x0001;
inline constexpr UINT LVHT_ONITEMICON = 0x0002;
inline constexpr UINT LVHT_ONITEMLABEL = 0x0004;
inline constexpr UINT LVHT_ONITEMSTATEICON = 0x0008;
inline constexpr UINT LVHT_ONITEM = LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON;
inline constexpr UINT LVHT_ABOVE = 0x0008;
inline constexpr UINT LVHT_BELOW = 0x0010;
inline constexpr UINT LVHT_TORIGHT = 0x0020;
inline constexpr UINT LVHT_TOLEFT = 0x0040;

inline constexpr int LVSIL_NORMAL = 0;
inline constexpr int LVSIL_SMALL = 1;
inline constexpr int LVSIL_STATE = 2;

inline constexpr int LVCFMT_LEFT = 0x0000;
inline constexpr int LVCFMT_RIGHT = 0x0001;
inline constexpr int LVCFMT_CENTER = 0x0002;
inline constexpr int LVCFMT_JUSTIFYMASK = 0x0003;
inline constexpr UINT LVCF_FMT = 0x0001;
inline constexpr UINT LVCF_WIDTH = 0x0002;
inline constexpr UINT LVCF_TEXT = 0x0004;
inline constexpr UINT LVCF_SUBITEM = 0x0008;

inline constexpr DWORD LVSICF_NOINVALIDATEALL = 0x00000001;
inline constexpr DWORD LVSICF_NOSCROLL = 0x00000002;

// Modifier keys of NMITEMACTIVATE.
inline constexpr UINT LVKF_ALT = 0x0001;
inline constexpr UINT LVKF_CONTROL = 0x0002;
inline constexpr UINT LVKF_SHIFT = 0x0004;

// --- notification codes (WM_NOTIFY to the parent)
inline constexpr UINT LVN_FIRST = 0u - 100u;
inline constexpr UINT LVN_ITEMCHANGING = LVN_FIRST - 0;
inline constexpr UINT LVN_ITEMCHANGED = LVN_FIRST - 1;
inline constexpr UINT LVN_COLUMNCLICK = LVN_FIRST - 8;
inline constexpr UINT LVN_BEGINDRAG = LVN_FIRST - 9;
inline constexpr UINT LVN_BEGINRDRAG = LVN_FIRST - 11;
inline constexpr UINT LVN_ITEMACTIVATE = LVN_FIRST - 14;
inline constexpr UINT LVN_HOTTRACK = LVN_FIRST - 21;
inline constexpr UINT LVN_KEYDOWN = LVN_FIRST - 55;
inline constexpr UINT LVN_MARQUEEBEGIN = LVN_FIRST - 56;
inline constexpr UINT LVN_GETINFOTIPW = LVN_FIRST - 58;
inline constexpr UINT LVN_BEGINLABELEDITW = LVN_FIRST - 75;
inline constexpr UINT LVN_ENDLABELEDITW = LVN_FIRST - 76;
inline constexpr UINT LVN_GETDISPINFOW = LVN_FIRST - 77;
inline constexpr UINT LVN_GETINFOTIP = LVN_GETINFOTIPW;
inline constexpr UINT LVN_BEGINLABELEDIT = LVN_BEGINLABELEDITW;
inline constexpr UINT LVN_ENDLABELEDIT = LVN_ENDLABELEDITW;
inline constexpr UINT LVN_GETDISPINFO = LVN_GETDISPINFOW;

inline constexpr UINT HDN_FIRST = 0u - 300u;
inline constexpr UINT HDN_ITEMCLICKA = HDN_FIRST - 2;
inline constexpr UINT HDN_DIVIDERDBLCLICKA = HDN_FIRST - 5;
inline constexpr UINT HDN_BEGINTRACKA = HDN_FIRST - 6;
inline constexpr UINT HDN_ENDTRACKA = HDN_FIRST - 7;
inline constexpr UINT HDN_ITEMCLICKW = HDN_FIRST - 22;
inline constexpr UINT HDN_DIVIDERDBLCLICKW = HDN_FIRST - 25;
inline constexpr UINT HDN_BEGINTRACKW = HDN_FIRST - 26;
inline constexpr UINT HDN_ENDTRACKW = HDN_FIRST - 27;
inline constexpr UINT HDN_ITEMCLICK = HDN_ITEMCLICKW;
inline constexpr UINT HDN_DIVIDERDBLCLICK = HDN_DIVIDERDBLCLICKW;
inline constexpr UINT HDN_BEGINTRACK = HDN_BEGINTRACKW;
inline constexpr UINT HDN_ENDTRACK = HDN_ENDTRACKW;

// --- the list's private messages and notifications
// Posted to the parent when the vertical scroll information changed:
// wParam the list object (CListCtrl*), lParam 0.
inline constexpr UINT WM_LIST_SCROLLCHANGED = 6074;
// WM_NOTIFY code: a key was released; the record is an NMLVKEYDOWN.
inline constexpr UINT LVN_LIST_KEYUP = 6076;
// WM_NOTIFY code: a dragged item was dropped on another one (CGListCtrl);
// NMLISTVIEW with iItem the target and lParam the dragged item's index.
inline constexpr UINT LVN_LIST_DRAGSWITCH = 6077;
// Sent to the parent when the mouse left the list: wParam the control id.
inline constexpr UINT WM_LIST_MOUSELEAVE = 6079;
// Sent to the parent when a button went down on an item (wParam the control
// id, lParam the item) and when an item was activated by a double click.
inline constexpr UINT WM_LIST_ITEMPRESSED = 6081;
inline constexpr UINT WM_LIST_ITEMACTIVATE = 6082;

// --- messages the list answers
inline constexpr UINT LVM_FIRST = 0x1000;
inline constexpr UINT LVM_SCROLL = LVM_FIRST + 20;  // wParam dx, lParam dy (pixels)
inline constexpr UINT LVM_GETITEMW = LVM_FIRST + 75;  // lParam LVITEM*

// Text of an item that the parent supplies on request (LVN_GETDISPINFO).
inline LPWSTR const LPSTR_TEXTCALLBACKW = reinterpret_cast<LPWSTR>(static_cast<std::intptr_t>(-1));
inline constexpr int I_IMAGECALLBACK = -1;

// --- records
struct LVITEMW {
  UINT mask = 0;
  int iItem = 0;
  int iSubItem = 0;
  UINT state = 0;
  UINT stateMask = 0;
  LPWSTR pszText = nullptr;
  int cchTextMax = 0;
  int iImage = 0;
  LPARAM lParam = 0;
  int iIndent = 0;
};
using LVITEM = LVITEMW;

struct LVCOLUMNW {
  UINT mask = 0;
  int fmt = LVCFMT_LEFT;
  int cx = 0;
  LPWSTR pszText = nullptr;
  int cchTextMax = 0;
  int iSubItem = 0;
};
using LVCOLUMN = LVCOLUMNW;

struct LVHITTESTINFO {
  POINT pt{};
  UINT flags = 0;
  int iItem = -1;
  int iSubItem = 0;
};

struct NMLISTVIEW {
  NMHDR hdr;
  int iItem = -1;
  int iSubItem = 0;
  UINT uNewState = 0;
  UINT uOldState = 0;
  UINT uChanged = 0;
  POINT ptAction{};
  LPARAM lParam = 0;
};
using NM_LISTVIEW = NMLISTVIEW;

struct NMITEMACTIVATE {
  NMHDR hdr;
  int iItem = -1;
  int iSubItem = 0;
  UINT uNewState = 0;
  UINT uOldState = 0;
  UINT uChanged = 0;
  POINT ptAction{};
  LPARAM lParam = 0;
  UINT uKeyFlags = 0;
};

struct NMLVDISPINFOW {
  NMHDR hdr;
  LVITEMW item;
};
using NMLVDISPINFO = NMLVDISPINFOW;
using LV_DISPINFO = NMLVDISPINFOW;

struct NMLVKEYDOWN {
  NMHDR hdr;
  WORD wVKey = 0;
  UINT flags = 0;
};

struct NMLVGETINFOTIPW {
  NMHDR hdr;
  DWORD dwFlag = 0;
  LPWSTR pszText = nullptr;
  int cchTextMax = 0;
  int iItem = -1;
  int iSubItem = 0;
  LPARAM lParam = 0;
};
using NMLVGETINFOTIP = NMLVGETINFOTIPW;

struct NMHEADERW {
  NMHDR hdr;
  int iItem = -1;
  int iButton = 0;
  void* pitem = nullptr;
};
using NMHEADER = NMHEADERW;

// Asks the list's owner for the picture of an item: a new bitmap, which the
// list deletes after drawing it. Nonzero when a bitmap was given.
using LISTDRAWITEMPROC = BOOL (*)(int item, HBITMAP* bitmap, CWnd* context);

// ---------------------------------------------------------------------------

// The column header of a report-view list: a child of the list that shows its
// columns and the sort arrow. A click on a column becomes LVN_COLUMNCLICK; a
// drag on a divider resizes the column unless the list's parent refuses
// HDN_BEGINTRACK (the list forwards header notifications to its parent).
class CHeaderCtrl : public CControlWnd {
 public:
  ~CHeaderCtrl() override;
  int GetItemCount() const;
  BOOL GetItemRect(int index, RECT* rect) const;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnPaint(CDC& dc) override;

 private:
  friend class CListCtrl;
  CListCtrl* List() const;
  // The column whose right divider is within reach of x, else -1.
  int DividerAt(int x) const;
  int ColumnAt(int x) const;
  LRESULT NotifyHeader(UINT code, int column);

  int pressed_ = -1;
  int tracking_ = -1;
};

// ---------------------------------------------------------------------------

// Notification order, kept by every operation:
// - A state change sends one LVN_ITEMCHANGED per item whose state bits
//   changed (uChanged LVIF_STATE). Selecting one item by mouse or key first
//   deselects the others (ascending), then moves the focus away from the old
//   focus item, then selects and focuses the new one. SetItemState(-1, ...) on
//   an owner-data list sends a single notification with iItem -1.
// - Left button: the selection changes when the button goes down; NM_CLICK
//   follows when it comes up, unless a drag began (LVN_BEGINDRAG once the
//   mouse moved more than kDragDistance with the button held). A plain click
//   on an item of a multiple selection keeps the selection while the button is
//   down (so it can be dragged) and selects only that item when it comes up,
//   before NM_CLICK. A double click sends NM_DBLCLK and no second NM_CLICK.
// - Right button: an unselected item becomes the only selection on the way
//   down; NM_RCLICK follows when the button comes up.
// - Mouse moves send LVN_HOTTRACK (the item under the mouse, -1 over none); a
//   zero answer lets the hot item follow. Resting for the hover time sends
//   NM_HOVER, and with LVS_EX_INFOTIP asks LVN_GETINFOTIP for the item's tip.
//   WM_MOUSELEAVE clears the hot item.
// - Keys: LVN_KEYDOWN first, then the move of focus and selection.
// - Label editing: LVN_BEGINLABELEDIT (a nonzero answer refuses) with the edit
//   control already there (GetEditControl), LVN_ENDLABELEDIT with the new text
//   or a null text when cancelled; a TRUE answer stores the text (not in
//   owner-data lists).
class CListCtrl : public CControlWnd {
 public:
  static constexpr int kHeaderHeight = 24;
  static constexpr int kMinRowHeight = 18;
  static constexpr int kIconLabelHeight = 19;
  static constexpr int kDragDistance = 4;
  static constexpr UINT kDefaultHoverTimeMs = 400;
  static constexpr int kDispInfoTextCapacity = 260;
  // The info tip's distance below the cursor.
  static constexpr int kTipOffset = 20;

  CListCtrl();
  ~CListCtrl() override;

  using CWnd::Create;
  virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  // --- items
  int GetItemCount() const;
  // Owner-data lists: the number of items; states of items that remain are kept.
  BOOL SetItemCount(int count);
  BOOL SetItemCountEx(int count, DWORD flags = LVSICF_NOINVALIDATEALL);
  int InsertItem(int index, LPCWSTR text, int image = -1);
  int InsertItem(const LVITEMW* item);
  BOOL DeleteItem(int index);
  BOOL DeleteAllItems();
  BOOL SetItemText(int index, int subItem, LPCWSTR text);
  // Owner-data lists (and texts set to LPSTR_TEXTCALLBACKW) ask the parent.
  CString GetItemText(int index, int subItem) const;
  int GetItemText(int index, int subItem, LPWSTR buffer, int length) const;
  BOOL SetItemData(int index, DWORD_PTR data);
  DWORD_PTR GetItemData(int index) const;
  BOOL SetItem(const LVITEMW* item);
  // Owner-data lists fill LVIF_TEXT, LVIF_IMAGE and LVIF_PARAM from the parent.
  BOOL GetItem(LVITEMW* item) const;

  // --- states
  UINT GetItemState(int index, UINT mask) const;
  // index -1: every item.
  BOOL SetItemState(int index, UINT state, UINT mask);
  BOOL SetItemState(int index, const LVITEMW* item);
  // The next item after start (-1: from the first) that has every state of
  // the LVNI_ flags; with LVNI_ABOVE / BELOW / TOLEFT / TORIGHT the neighbour
  // in that direction. -1 when there is none.
  int GetNextItem(int start, UINT flags) const;
  UINT GetSelectedCount() const;
  int GetSelectionMark() const { return selectionMark_; }
  int SetSelectionMark(int index);

  // --- columns (report view)
  int InsertColumn(int index, LPCWSTR heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
  int InsertColumn(int index, const LVCOLUMNW* column);
  BOOL DeleteColumn(int index);
  BOOL SetColumnWidth(int index, int width);
  int GetColumnWidth(int index) const;
  BOOL GetColumn(int index, LVCOLUMNW* column) const;
  BOOL SetColumn(int index, const LVCOLUMNW* column);
  int GetColumnCount() const { return static_cast<int>(columns_.size()); }
  CHeaderCtrl* GetHeaderCtrl() const { return header_.get(); }

  // --- styles and look
  DWORD SetExtendedStyle(DWORD exStyle);
  DWORD GetExtendedStyle() const { return exStyle_; }
  // The view type (LVS_TYPEMASK bits of the window style).
  DWORD GetViewType() const { return GetStyle() & LVS_TYPEMASK; }
  CImageList* SetImageList(CImageList* list, int which);
  CImageList* GetImageList(int which) const;
  // Cell size of the icon view; -1 restores the default in that direction.
  CSize SetIconSpacing(int cx, int cy);
  CSize SetIconSpacing(CSize size) { return SetIconSpacing(size.cx, size.cy); }
  CSize GetIconSpacing() const;
  BOOL SetBkColor(COLORREF color);
  COLORREF GetBkColor() const { return bkColor_; }
  BOOL SetTextColor(COLORREF color);
  COLORREF GetTextColor() const { return textColor_; }
  BOOL SetTextBkColor(COLORREF color);
  COLORREF GetTextBkColor() const { return textBkColor_; }
  // A background picture tiled over the item area; the list owns it and
  // deletes the previous one. Null is ignored.
  void SetBackGroundBitmap(HBITMAP bitmap);
  // The background made when it is first needed (the next paint), at the size
  // given: a list that is never shown never pays for a picture of its size.
  // A later maker or picture replaces a pending one.
  using BackgroundMaker = std::function<HBITMAP(int width, int height)>;
  void SetBackGroundMaker(BackgroundMaker make, int width, int height);
  // Makes a pending background first.
  HBITMAP GetBackGroundBitmap();
  void SetDrawItemCallback(LISTDRAWITEMPROC callback, CWnd* context);
  // The header's arrow; column -1 removes it.
  void SetSortArrow(int column, BOOL ascending);
  int GetSortArrowColumn() const { return sortColumn_; }
  BOOL SortAscending() const { return sortAscending_ ? TRUE : FALSE; }

  // --- geometry
  BOOL GetItemRect(int index, RECT* rect, int code) const;
  BOOL GetSubItemRect(int index, int subItem, int code, CRect& rect) const;
  BOOL GetItemPosition(int index, POINT* point) const;
  // The rectangle all items take, in client coordinates.
  BOOL GetViewRect(RECT* rect) const;
  // Icon view: the scroll offset of the view; FALSE in report view.
  BOOL GetOrigin(POINT* point) const;
  int GetTopIndex() const;
  // Report view: whole rows that fit; other views: the item count.
  int GetCountPerPage() const;
  int HitTest(LVHITTESTINFO* info) const;
  int HitTest(CPoint point, UINT* flags = nullptr) const;
  int SubItemHitTest(LVHITTESTINFO* info) const;
  // The part of the client area that items use.
  virtual CRect GetItemArea() const;

  // --- scrolling
  // Icon view: pixels; report view: rows for cy (pixels divided by the row
  // height), pixels for cx.
  BOOL Scroll(CSize size);
  BOOL EnsureVisible(int index, BOOL partialOK);
  // Range, page and position follow the layout; SIF_POS scrolls there.
  BOOL GetScrollInfo(int bar, SCROLLINFO* info, UINT mask = SIF_ALL) const;
  BOOL SetScrollInfo(int bar, SCROLLINFO* info, BOOL redraw = TRUE);
  int GetScrollPos(int bar) const;

  // --- hot tracking
  int GetHotItem() const { return hotItem_; }
  int SetHotItem(int index);
  DWORD SetHoverTime(DWORD ms);
  DWORD GetHoverTime() const { return hoverTime_; }

  // --- label editing
  // Starts editing an item's label; null when refused or out of range.
  CEdit* EditLabel(int index);
  CEdit* GetEditControl() const;
  int GetEditingItem() const { return editItem_; }
  void CancelEditLabel();

  // The tip the parent gave for the hot item (LVS_EX_INFOTIP), empty when none shows.
  CString GetInfoTipText() const { return infoTip_; }

  // --- redrawing
  BOOL RedrawItems(int first, int last);
  BOOL Update(int index);

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void OnPaint(CDC& dc) override;

 protected:
  // Called whenever the vertical scroll information differs from the last
  // time it was looked at (items, size, view or position changed).
  virtual void OnScrollInfoChanged() {}
  // Paint hooks: the background, then each item that intersects the area.
  virtual void DrawBackground(CDC& dc, const CRect& area);
  virtual void DrawItem(CDC& dc, int index);
  // Where the label of an item sits in icon view: by default the line under
  // its icon (icon: the item's icon rectangle, both in client coordinates).
  virtual CRect IconViewLabelRect(int index, const CRect& icon, const CRect& bounds) const;
  // The hit rectangle of an item in icon view (client coordinates); by
  // default its icon and its label.
  virtual BOOL IconHitRect(int index, CRect& rect) const;
  // Sends an item's picture request; the picture is deleted after use.
  HBITMAP ItemBitmap(int index) const;
  CRect ItemBounds(int index) const;
  CRect ItemIconRect(int index) const;
  bool IsReportView() const { return GetViewType() == LVS_REPORT; }
  bool IsOwnerData() const { return (GetStyle() & LVS_OWNERDATA) != 0; }
  int RowHeight() const;
  CSize IconSize() const;
  CSize SmallIconSize() const;
  int ItemsPerRow() const;
  int HeaderHeight() const;
  // Sends a notification from the list; false when the list was destroyed meanwhile.
  bool Notify(NMHDR& header, UINT code, LRESULT* result = nullptr);
  // Re-checks the scroll information after a change.
  void UpdateScrollState();
  void InvalidateItem(int index);

  // Mouse and key handlers (listview_input.cpp).
  virtual void OnButtonDown(UINT message, WPARAM keys, CPoint point);
  virtual void OnButtonUp(UINT message, WPARAM keys, CPoint point);
  virtual void OnMouseMove(WPARAM keys, CPoint point);
  virtual void OnMouseLeave();
  virtual void OnKeyDown(UINT key);
  virtual void OnHoverTimer();
  // A button went down over an item (-1: over none), after the selection changed.
  virtual void OnItemPressed(int /*item*/) {}
  // An item was double-clicked, after NM_DBLCLK.
  virtual void OnItemActivated(int /*item*/) {}
  // A drag began (after LVN_BEGINDRAG); moves while it lasts and its end.
  // OnDragMove returns true when it took the move (no hot tracking then).
  virtual void OnDragStarted(int /*item*/) {}
  virtual bool OnDragMove(CPoint /*point*/) { return false; }
  virtual void OnDragEnd(CPoint /*point*/) {}
  bool IsDragging() const { return dragging_; }

  // Timer ids the list uses on its own window.
  static constexpr UINT_PTR kHoverTimer = 0x4C01;
  static constexpr UINT_PTR kEditTimer = 0x4C02;

 private:
  friend class CHeaderCtrl;
  friend class ListLabelEdit;
  struct ItemData {
    std::vector<CString> texts;
    bool callbackText = false;
    int image = -1;
    LPARAM data = 0;
  };
  struct Column {
    CString heading;
    int format = LVCFMT_LEFT;
    int width = 0;
    int subItem = 0;
  };

  bool ChangeState(int index, UINT state, UINT mask);
  bool SetFocusItem(int index);
  bool SelectOnly(int index, bool focus);
  // Selects from..to (and with keepOthers leaves the rest), skipping one item.
  bool SelectRange(int from, int to, bool keepOthers, int skip = -1);
  // Moves the focus to index and sets its state bits in the same change.
  bool FocusAndSet(int index, UINT state, UINT mask);
  bool DeselectAllExcept(int keep);
  void ClampScroll();
  int ContentHeight() const;
  int TotalColumnWidth() const;
  SCROLLINFO ComputeScrollInfo(int bar) const;
  CRect ItemLabelRect(int index) const;
  void LayoutHeader();
  bool DispInfo(int index, int subItem, UINT mask, LVITEMW& answer, wchar_t* buffer) const;
  int NeighbourItem(int index, UINT direction) const;
  void MoveFocusByKey(int target);
  void EndLabelEdit(bool commit);
  void ShowInfoTip();
  void HideInfoTip();
  void StartHover(CPoint point);

  std::vector<UINT> states_;
  std::vector<ItemData> items_;  // not used by owner-data lists
  std::vector<Column> columns_;
  std::unique_ptr<CHeaderCtrl> header_;
  std::unique_ptr<CEdit> edit_;
  std::unique_ptr<CEdit> retiredEdit_;
  CString infoTip_;
  CImageList* imageLists_[3] = {nullptr, nullptr, nullptr};
  CSize imageSizes_[3];
  DWORD seenLook_ = 0xFFFFFFFF;  // view type and header style last laid out
  DWORD exStyle_ = 0;
  CSize spacing_{-1, -1};
  COLORREF bkColor_ = RGB(255, 255, 255);
  COLORREF textColor_ = RGB(0, 0, 0);
  COLORREF textBkColor_ = 0xFFFFFFFF;
  HBITMAP background_ = nullptr;
  BackgroundMaker makeBackground_;
  CSize backgroundSize_;
  LISTDRAWITEMPROC drawItem_ = nullptr;
  CWnd* drawItemContext_ = nullptr;
  int sortColumn_ = -1;
  bool sortAscending_ = true;

  int focusItem_ = -1;
  int selectionMark_ = -1;
  int hotItem_ = -1;
  int editItem_ = -1;
  bool endingEdit_ = false;
  int scrollY_ = 0;    // icon view: pixels
  int topIndex_ = 0;   // report view: first row
  int scrollX_ = 0;    // report view: pixels
  SCROLLINFO lastScroll_;
  DWORD hoverTime_ = kDefaultHoverTimeMs;

  // Mouse tracking between a button going down and coming up.
  UINT pressButton_ = 0;
  int pressItem_ = -1;
  CPoint pressPoint_;
  bool pressDeferSelect_ = false;
  bool pressEditCandidate_ = false;
  bool dragging_ = false;
  bool suppressClick_ = false;
  int editCandidate_ = -1;
  CPoint hoverPoint_;
};
