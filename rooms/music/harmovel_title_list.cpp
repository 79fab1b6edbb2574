/*
 * Wraps a drawn report list and a skinned scroll bar in one plain child window and keeps the two
 * in step. The owner calls Create, then CreateList, then CreateScrollBar; Layout later moves both
 * and rebuilds their backgrounds and the bar's board. Rows carry pointers to song records that the
 * owner keeps, and SortRows rebuilds the rows so composable ones come first. When the list
 * scrolls, WM_LIST_SCROLLCHANGED copies its range and position to the bar through UpdateScrollBar.
 * When the bar moves, WM_SCROLLBAR_MOVED scrolls the list through OnScrollBarMoved. A selection
 * that lands on a new row is reported to the owner once, through OnItemChanged.
 */
#include "rooms/music/harmovel_title_list.h"

#include <algorithm>

#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/gdi/gdi.h"
#include "host_sdk/ui/controls_base.h"
#include "host_sdk/storage/settings.h"

namespace {

// Returns the pixel size of a bitmap, or 0 x 0 for a null handle or one GetObject cannot read; a
// negative height from a top-down DIB is made positive, so -20 gives 20.
CSize BitmapSize(HBITMAP bitmap) {
  BITMAP bm{};
  if (!bitmap || !::GetObject(bitmap, sizeof(bm), &bm)) return CSize(0, 0);
  return CSize(bm.bmWidth, bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight);
}

// Report view with single selection; the header is hidden later with LVS_NOCOLUMNHEADER, and the
// page shows the window itself.
constexpr DWORD kListStyle = WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_AUTOARRANGE;

}  // namespace

CHarmovelTitleListCtrl::CHarmovelTitleListCtrl() = default;

// Children are destroyed before this window, and the board bitmap, which this control owns, is
// deleted last.
CHarmovelTitleListCtrl::~CHarmovelTitleListCtrl() {
  if (m_scrollBar.GetSafeHwnd()) m_scrollBar.DestroyWindow();
  if (m_list.GetSafeHwnd()) m_list.DestroyWindow();
  DestroyWindow();
  if (m_hBoard) DeleteObject(m_hBoard);
}

// The owner is kept for NotifyOwner and for MakeBackground, which asks it for its layout; the
// window is made without WS_VISIBLE.
BOOL CHarmovelTitleListCtrl::Create(const RECT& rect, CWnd* owner, UINT id) {
  m_pOwner = owner;
  return CWnd::Create(L"", L"LISTCTRL", WS_CHILD, rect, owner, id);
}

BOOL CHarmovelTitleListCtrl::CreateList(const RECT& rect) {
  // The inner list takes IDC_HARMOVEL_INNER_LIST, the id that OnNotify checks before it treats
  // LVN_ITEMCHANGED as its own.
  if (!m_list.Create(kListStyle, rect, this, IDC_HARMOVEL_INNER_LIST)) return FALSE;
  // m_pList becomes non-null only once the list window exists, and nearly every other method tests
  // it before touching m_list.
  m_pList = &m_list;
  m_list.SetFont(GetIBasicSetting()->GetStandardFont());
  m_list.ModifyStyleEx(0, WS_EX_NOPARENTNOTIFY);
  // One blank 1 x 20 image in each list gives every row its height.
  if (m_ilNormal.Create(1, kRowHeight, ILC_COLOR8, 1, 0)) m_ilNormal.SetImageCount(1);
  m_list.SetImageList(&m_ilNormal, LVSIL_NORMAL);
  const CRect r(rect);
  m_hBackground = MakeBackground(r.Width(), r.Height());
  m_list.SetBackGroundBitmap(m_hBackground);
  // This control is the callback's context; GetRowImage casts it back with dynamic_cast.
  m_list.SetDrawItemCallback(&CHarmovelTitleListCtrl::GetRowImage, this);
  m_list.InsertColumn(0, LoadResString(IDS_MUSIC_COL_NAME).GetString(), LVCFMT_LEFT, r.Width());
  m_list.SetIconRect(0, 0, 1, kRowHeight, 1);
  // The small image list holds the same blank 1 x kRowHeight image, so report rows keep the same
  // height.
  if (m_ilSmall.Create(1, kRowHeight, ILC_COLOR8, 0, 1)) m_ilSmall.SetImageCount(1);
  m_list.SetImageList(&m_ilSmall, LVSIL_SMALL);
  m_list.ModifyStyle(0, LVS_NOCOLUMNHEADER);
  return TRUE;
}

// Draw callback. For a valid row it hands back a blank 1 x kRowHeight 32-bit bitmap. A null out
// pointer, a context that is not this control, a list not yet made, or a row outside 0..count-1
// returns FALSE, and *bitmap is cleared whenever the pointer is non-null.
BOOL CHarmovelTitleListCtrl::GetRowImage(int item, HBITMAP* bitmap, CWnd* context) {
  auto* self = dynamic_cast<CHarmovelTitleListCtrl*>(context);
  if (!bitmap) return FALSE;
  *bitmap = nullptr;
  if (!self || !self->m_pList || item < 0 || item >= self->m_list.GetItemCount()) return FALSE;
  // No picture of its own: the list draws the stripes and the text.
  *bitmap = CreateBitmap(1, kRowHeight, 1, 32, nullptr);
  return *bitmap ? TRUE : FALSE;
}

// Builds the list background for a width x height area; a non-positive size gives null. A bitmap
// set by the owner wins and is copied at the new size. Otherwise a 32-bit section is tiled from
// the layout's IDC_CHAPTER_LC_BK picture.
HBITMAP CHarmovelTitleListCtrl::MakeBackground(int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  if (m_hOwnerBackground) return CopyBitmap(m_hOwnerBackground, width, height);
  HBITMAP background = CreateDIBSection32(width, height);
  if (!background) return nullptr;
  CTessellor* layout = nullptr;
  if (auto* owner = dynamic_cast<CGBaseWnd*>(m_pOwner)) layout = owner->GetLayout();
  HBITMAP tile = layout ? layout->LoadImageTag(L"IDC_CHAPTER_LC_BK") : nullptr;
  const CSize size = BitmapSize(tile);
  // Bands of the picture without its five top and bottom rows, repeated.
  const int band = size.cy - 10;
  // A 30-pixel-high tile gives a 20-row band copied from source row 5; a tile of 10 rows or fewer
  // leaves the section untiled.
  if (tile && band > 0 && size.cx > 0) {
    CDC target;
    target.CreateCompatibleDC(nullptr);
    HGDIOBJ oldTarget = target.SelectObject(static_cast<HGDIOBJ>(background));
    CDC source;
    source.CreateCompatibleDC(nullptr);
    HGDIOBJ oldSource = source.SelectObject(static_cast<HGDIOBJ>(tile));
    for (int y = 0; y < height; y += band)
      for (int x = 0; x < width; x += size.cx) target.BitBlt(x, y, size.cx, band, &source, 0, 5, SRCCOPY);
    // Both bitmaps are selected out before the DCs go, so neither stays held in a DC.
    source.SelectObject(oldSource);
    target.SelectObject(oldTarget);
  }
  return background;
}

// The handle is stored even before the list exists, so later builds use it; once the list is
// present the background is rebuilt at the client size at once. A failed build keeps the old
// background.
void CHarmovelTitleListCtrl::SetBackground(HBITMAP bitmap) {
  m_hOwnerBackground = bitmap;
  if (!m_pList || !m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  if (HBITMAP made = MakeBackground(client.Width(), client.Height())) {
    m_hBackground = made;
    m_list.SetBackGroundBitmap(made);
  }
}

void CHarmovelTitleListCtrl::SetTextColor(COLORREF color) {
  if (m_pList) m_list.SetListTextColor(color);
}

// Reapplies the font, styles, background and column width for a new list size; the single column
// always spans the full given width.
void CHarmovelTitleListCtrl::ResizeList(const RECT& rect) {
  if (!m_pList) return;
  const CRect r(rect);
  m_list.SetFont(GetIBasicSetting()->GetStandardFont());
  m_list.ModifyStyleEx(0, WS_EX_NOPARENTNOTIFY);
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_INFOTIP | LVS_EX_FULLROWSELECT);
  if (HBITMAP made = MakeBackground(r.Width(), r.Height())) {
    m_hBackground = made;
    m_list.SetBackGroundBitmap(made);
  }
  m_list.SetColumnWidth(0, r.Width());
  m_list.SetIconRect(0, 0, 1, kRowHeight, 1);
  m_list.ModifyStyle(0, LVS_SINGLESEL | LVS_NOCOLUMNHEADER);
  // The bar is painted over the same background so it matches the list behind it.
  if (m_scrollBar.GetSafeHwnd()) m_scrollBar.SetParentBK(m_hBackground);
}

// Passes the four scroll pictures with their sizes; when the tag has a rect, the first picture's
// width comes from the tag instead, so the bar follows the layout.
void CHarmovelTitleListCtrl::CustomizeScrollBar(const TAG_INFO& tag, const CRect& rect) {
  SIZE sizes[4];
  for (int i = 0; i < 4; ++i) sizes[i] = BitmapSize(m_hScrollImages[i]);
  if (tag.hasRect) sizes[0].cx = tag.rect.Width();
  m_scrollBar.Customize(rect, m_hScrollImages, m_hBoard, sizes);
}

// Needs Create to have run first. The bar takes the tag's width (16 when the tag has no rect) and
// the client's full height at x, y. A null images array leaves every picture slot null.
BOOL CHarmovelTitleListCtrl::CreateScrollBar(const TAG_INFO& tag, const HBITMAP images[4], int x, int y) {
  if (!m_hWnd) return FALSE;
  CRect client;
  GetClientRect(&client);
  if (m_hBoard) DeleteObject(m_hBoard);
  // The board is a kBoardColor plate at least 1 x 1, so an empty client still yields a bitmap.
  m_hBoard = CreateColorBoardImage(kBoardColor, std::max(client.Width(), 1), std::max(client.Height(), 1));
  const int width = tag.hasRect ? tag.rect.Width() : 16;
  const CRect rect(x, y, x + width, y + client.Height());
  if (!m_scrollBar.Create(L"", WS_CHILD | WS_VISIBLE, rect, this, IDC_HARMOVEL_INNER_LIST)) return FALSE;
  for (int i = 0; i < 4; ++i) m_hScrollImages[i] = images ? images[i] : nullptr;
  CustomizeScrollBar(tag, rect);
  UpdateScrollBar();
  return TRUE;
}

// The list takes the client width plus left minus right: a 300-wide client with the bar from left
// 284 to right 300 gives a 284-wide list. The bar then moves to its rect and is skinned again over
// a fresh board.
void CHarmovelTitleListCtrl::Layout(const TAG_INFO& tag, int left, int top, int right, int bottom) {
  if (!m_pList) return;
  m_list.SetImageList(&m_ilNormal, LVSIL_NORMAL);
  CRect client;
  GetClientRect(&client);
  const CRect listRect(0, 0, client.Width() + left - right, client.Height());
  m_list.MoveWindow(listRect, TRUE);
  ResizeList(listRect);
  // Without a bar, only the list is laid out.
  if (!m_scrollBar.GetSafeHwnd()) return;
  const CRect barRect(left, top, right, bottom);
  m_scrollBar.MoveWindow(&barRect, TRUE);
  if (m_hBoard) DeleteObject(m_hBoard);
  m_hBoard = CreateColorBoardImage(kBoardColor, std::max(listRect.Width(), 1), std::max(client.Height(), 1));
  CustomizeScrollBar(tag, barRect);
  m_scrollBar.MoveWindow(&barRect, TRUE);
  UpdateScrollBar();
}

// Inserts a copy of the item, because InsertItem takes a non-const pointer. It then scrolls the
// new row into view and resyncs the bar, since the list's range has grown.
void CHarmovelTitleListCtrl::InsertRow(const LVITEM& item) {
  if (!m_pList) return;
  LVITEM copy = item;
  const int row = m_list.InsertItem(&copy);
  if (row >= 0) m_list.EnsureVisible(row, FALSE);
  m_list.RedrawItems(0, 0);
  Invalidate(TRUE);
  UpdateScrollBar();
}

void CHarmovelTitleListCtrl::DeleteAllRows() {
  if (!m_pList) return;
  m_list.DeleteAllItems();
  Invalidate(TRUE);
}

int CHarmovelTitleListCtrl::GetRowCount() const { return m_pList ? m_list.GetItemCount() : 0; }

CString CHarmovelTitleListCtrl::GetRowText(int row) const {
  return m_pList ? m_list.GetItemText(row, 0) : CString();
}

// Item data is read back as the record pointer the owner stored; a row out of range gives null.
const HARMOVEL_SONG_ROW* CHarmovelTitleListCtrl::GetRowRecord(int row) const {
  if (!m_pList || row < 0 || row >= m_list.GetItemCount()) return nullptr;
  return reinterpret_cast<const HARMOVEL_SONG_ROW*>(m_list.GetItemData(row));
}

// Snapshots each row's text, data and selected/focused state, moves rows with composable records
// first, then reinserts them at 0, 1, 2... with their states. Rows with null data count as not
// composable. Redraw is off while rows are rebuilt.
void CHarmovelTitleListCtrl::SortRows() {
  if (!m_pList) return;
  struct Row {
    CString text;
    DWORD_PTR data;
    UINT state;
  };
  std::vector<Row> rows;
  for (int i = 0, n = m_list.GetItemCount(); i < n; ++i)
    rows.push_back({m_list.GetItemText(i, 0), m_list.GetItemData(i),
                    m_list.GetItemState(i, LVIS_SELECTED | LVIS_FOCUSED)});
  // Stable, so rows A(0), B(1), C(0), D(1) come out as B, D, A, C.
  std::stable_partition(rows.begin(), rows.end(), [](const Row& row) {
    const auto* record = reinterpret_cast<const HARMOVEL_SONG_ROW*>(row.data);
    return record && record->nComposable;
  });
  m_list.SetRedraw(FALSE);
  m_list.DeleteAllItems();
  int index = 0;
  for (Row& row : rows) {
    LVITEM item;
    item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE | LVIF_STATE;
    item.iItem = index++;
    item.pszText = const_cast<LPWSTR>(row.text.GetString());
    item.lParam = static_cast<LPARAM>(row.data);
    item.state = row.state;
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    m_list.InsertItem(&item);
  }
  m_list.SetRedraw(TRUE);
  m_list.Invalidate(TRUE);
}

// Clears the selection on every other row, selects the given row, redraws all rows and scrolls
// that row into view.
void CHarmovelTitleListCtrl::SelectOnly(int row) {
  if (!m_pList) return;
  for (int i = 0, n = m_list.GetItemCount(); i < n; ++i)
    if (i != row) m_list.SetItemState(i, 0, LVIS_SELECTED);
  // -1 would select every row.
  if (row >= 0) m_list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
  m_list.RedrawItems(0, m_list.GetItemCount());
  m_list.EnsureVisible(row, FALSE);
  Invalidate(FALSE);
}

void CHarmovelTitleListCtrl::EnsureRowVisible(int row) {
  if (!m_pList) return;
  m_list.EnsureVisible(row, FALSE);
  UpdateScrollBar();
}

// Walks the selected items in list order, so row ends as the highest selected index.
void CHarmovelTitleListCtrl::GetSelection(int* row, int* count) const {
  int selected = 0;
  int last = -1;
  if (m_pList)
    for (int i = m_list.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = m_list.GetNextItem(i, LVNI_SELECTED)) {
      last = i;
      ++selected;
    }
  if (count) *count = selected;
  if (selected > 0 && row) *row = last;
}

// Succeeds only with exactly one selected row that carries a record; titleIndex may be null to
// test just that.
BOOL CHarmovelTitleListCtrl::GetSelectedTitleIndex(int* titleIndex) const {
  int row = -1;
  int count = 0;
  GetSelection(&row, &count);
  if (count != 1) return FALSE;
  const HARMOVEL_SONG_ROW* record = GetRowRecord(row);
  if (!record) return FALSE;
  if (titleIndex) *titleIndex = record->nTitleIndex;
  return TRUE;
}

// Sent synchronously, with this control's id as wParam.
void CHarmovelTitleListCtrl::NotifyOwner(UINT message, LPARAM lParam) {
  if (m_pOwner && m_pOwner->GetSafeHwnd())
    m_pOwner->SendMessage(message, static_cast<WPARAM>(GetDlgCtrlID()), lParam);
}

// Copies the list's vertical scroll info to the bar. With no items, no range or a zero page, the
// bar is reset to a 0..1 range at position 0. Icon view scrolls in pixels and steps by one row's
// height; report view steps by one.
void CHarmovelTitleListCtrl::UpdateScrollBar() {
  if (!m_pList || !m_scrollBar.GetSafeHwnd()) return;
  SCROLLINFO info;
  info.fMask = SIF_ALL;
  if (!m_list.GetScrollInfo(SB_VERT, &info, SIF_ALL) || m_list.GetItemCount() == 0 || info.nMax <= 0 ||
      info.nPage == 0) {
    m_scrollBar.SetRange(0, 1);
    m_scrollBar.SetThumbLength(1, 1);
    m_scrollBar.SetPos(0);
    return;
  }
  const DWORD view = m_list.GetViewType();
  if (view == LVS_ICON) {
    CRect row;
    m_list.GetItemRect(0, &row, LVIR_BOUNDS);
    m_scrollBar.SetRange(info.nMin, info.nMax);
    m_scrollBar.SetThumbLength(info.nMax - info.nMin, static_cast<int>(info.nPage));
    m_scrollBar.SetStepSize(row.Height());
  } else if (view == LVS_REPORT) {
    // The list's own range ends short of its last rows; the bar reaches them.
    m_scrollBar.SetRange(info.nMin, info.nMax + 5);
    m_scrollBar.SetThumbLength(info.nMax - info.nMin, static_cast<int>(info.nPage));
    m_scrollBar.SetStepSize(1);
  }
  // Other views keep the bar's old range but still take the position.
  m_scrollBar.SetPos(m_list.GetScrollPos(SB_VERT));
}

// Scrolls the list by the gap between bar and list. In report view the gap is in rows while Scroll
// takes pixels, so 3 rows of 20 pixels scroll 60. Views other than icon and report are left alone.
void CHarmovelTitleListCtrl::OnScrollBarMoved() {
  if (!m_pList || !m_scrollBar.GetSafeHwnd()) return;
  int delta = m_scrollBar.GetPos() - m_list.GetScrollPos(SB_VERT);
  const DWORD view = m_list.GetViewType();
  if (view == LVS_REPORT) {
    if (m_list.GetItemCount() <= 0) return;
    CRect row;
    m_list.GetItemRect(0, &row, LVIR_BOUNDS);
    delta *= row.Height();
  } else if (view != LVS_ICON) {
    return;
  }
  m_list.Scroll(0, delta);
}

// Notifies only when something is selected and the last selected row differs from the one sent
// before. Because m_nLastRow starts at 0, a first selection of row 0 sends nothing.
void CHarmovelTitleListCtrl::OnItemChanged() {
  int row = m_nLastRow;
  int count = 0;
  GetSelection(&row, &count);
  if (count == 0 || row == m_nLastRow) return;
  m_nLastRow = row;
  NotifyOwner(WM_HARMOVEL_SONG_SELECTED, 0);
}

// The scroll bar was created with the same id as the list, so the window handle test is what tells
// the two apart; all else goes to CWnd.
BOOL CHarmovelTitleListCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == IDC_HARMOVEL_INNER_LIST && header->code == LVN_ITEMCHANGED && m_pList &&
      header->hwndFrom == m_list.GetSafeHwnd()) {
    OnItemChanged();
    if (result) *result = 0;
    return TRUE;
  }
  return CWnd::OnNotify(wParam, lParam, result);
}

LRESULT CHarmovelTitleListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LIST_SCROLLCHANGED:
      UpdateScrollBar();
      return 0;
    case WM_SCROLLBAR_MOVED:
      OnScrollBarMoved();
      return 0;
    // Children go first and m_pList is cleared, so later calls do nothing and the destructor finds
    // no child left to destroy.
    case WM_DESTROY:
      if (m_scrollBar.GetSafeHwnd()) m_scrollBar.DestroyWindow();
      if (m_list.GetSafeHwnd()) m_list.DestroyWindow();
      m_pList = nullptr;
      break;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
