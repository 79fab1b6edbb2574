// The list-view control: geometry, hit tests and scrolling.

#include "host_sdk/ui/listview.h"

#include <algorithm>

namespace {

// This size is used when no positive normal image size is set.
CSize DefaultIconSize() { return CSize(32, 32); }

}  // namespace

CRect CListCtrl::GetItemArea() const {
  CRect client;
  GetClientRect(&client);
  return client;
}

CSize CListCtrl::IconSize() const {
  // The default is used if either dimension of the normal image size is not positive.
  const CSize s = imageSizes_[LVSIL_NORMAL];
  return s.cx > 0 && s.cy > 0 ? s : DefaultIconSize();
}

CSize CListCtrl::SmallIconSize() const { return imageSizes_[LVSIL_SMALL]; }

int CListCtrl::HeaderHeight() const {
  // Only report view without LVS_NOCOLUMNHEADER reserves header height.
  return IsReportView() && !(GetStyle() & LVS_NOCOLUMNHEADER) ? kHeaderHeight : 0;
}

// A row is as tall as a small icon, but at least kMinRowHeight.
int CListCtrl::RowHeight() const { return std::max(SmallIconSize().cy, static_cast<LONG>(kMinRowHeight)); }

// Each positive component of spacing_ wins. Otherwise the spacing is the icon width plus 32, and
// the icon height plus kIconLabelHeight plus 12. With the default 32x32 icon the width is 64.
CSize CListCtrl::GetIconSpacing() const {
  const CSize icon = IconSize();
  return CSize(spacing_.cx > 0 ? spacing_.cx : icon.cx + 32,
               spacing_.cy > 0 ? spacing_.cy : icon.cy + kIconLabelHeight + 12);
}

int CListCtrl::ItemsPerRow() const {
  // Counts whole cells across the client width and never returns less than 1. For example, a width
  // of 200 with spacing 64 gives 3.
  return std::max(1, static_cast<int>(GetItemArea().Width() / std::max<LONG>(1, GetIconSpacing().cx)));
}

int CListCtrl::TotalColumnWidth() const {
  int width = 0;
  for (const Column& c : columns_) width += c.width;
  return width;
}

int CListCtrl::ContentHeight() const {
  const int count = GetItemCount();
  if (IsReportView()) return count * RowHeight();
  const int perRow = ItemsPerRow();
  // In icon view the row count is rounded up, so 7 items at 3 per row take 3 rows of spacing
  // height.
  return (count + perRow - 1) / perRow * GetIconSpacing().cy;
}

void CListCtrl::LayoutHeader() {
  // Only the view type and no-header bits are compared. Scroll positions reset and the edit is
  // cancelled only when the view type changes and seenLook_ is not 0xFFFFFFFF. A change to the
  // header flag alone only repaints and updates the scroll state.
  const DWORD look = GetStyle() & (LVS_TYPEMASK | LVS_NOCOLUMNHEADER);
  if (look != seenLook_) {
    // A new view starts at the top.
    if (seenLook_ != 0xFFFFFFFF && ((look ^ seenLook_) & LVS_TYPEMASK)) {
      CancelEditLabel();
      scrollY_ = topIndex_ = scrollX_ = 0;
    }
    seenLook_ = look;
    Invalidate();
    UpdateScrollState();
  }
  // Without a created header there is nothing to place.
  if (!header_ || !header_->m_hWnd) return;
  // A hidden header takes no height, so the rows below it start at the top.
  const CRect area = GetItemArea();
  const bool show = HeaderHeight() > 0;
  const CRect want(area.left, area.top, area.right, area.top + (show ? kHeaderHeight : 0));
  CRect now;
  header_->GetWindowRect(&now);
  ScreenToClient(&now);
  // The header is moved, shown or hidden only when its place or visibility differs from what is
  // wanted.
  if (now != want) header_->MoveWindow(want);
  if (show != ((header_->GetStyle() & WS_VISIBLE) != 0)) header_->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// ---------------------------------------------------------------------------
// Item rectangles

CRect CListCtrl::ItemBounds(int index) const {
  // In report view, rows are offset from topIndex_ below the header, so rows above the top get
  // negative positions, and each row spans all columns minus scrollX_. In icon view, index 4 at 3
  // per row sits at column 1, row 1, shifted up by scrollY_. The cell is only icon plus label
  // tall.
  const CRect area = GetItemArea();
  if (IsReportView()) {
    const int top = area.top + HeaderHeight() + (index - topIndex_) * RowHeight();
    const int left = area.left - scrollX_;
    return CRect(left, top, left + TotalColumnWidth(), top + RowHeight());
  }
  const CSize spacing = GetIconSpacing();
  const int perRow = ItemsPerRow();
  const int x = area.left + index % perRow * spacing.cx;
  const int y = area.top + index / perRow * spacing.cy - scrollY_;
  return CRect(x, y, x + spacing.cx, y + IconSize().cy + kIconLabelHeight);
}

CRect CListCtrl::ItemIconRect(int index) const {
  const CRect bounds = ItemBounds(index);
  if (IsReportView()) {
    // The report icon is clipped to the width of column 0.
    const int width = std::min(SmallIconSize().cx, static_cast<LONG>(GetColumnWidth(0)));
    return CRect(bounds.left, bounds.top, bounds.left + width, bounds.bottom);
  }
  const CSize icon = IconSize();
  const int x = bounds.left + (bounds.Width() - icon.cx) / 2;
  return CRect(x, bounds.top, x + icon.cx, bounds.top + icon.cy);
}

CRect CListCtrl::ItemLabelRect(int index) const {
  const CRect bounds = ItemBounds(index);
  if (IsReportView()) {
    const CRect icon = ItemIconRect(index);
    // The label runs from the icon's right edge to the end of column 0 and is never given a
    // negative width.
    return CRect(icon.right, bounds.top, std::max(icon.right, bounds.left + GetColumnWidth(0)), bounds.bottom);
  }
  return IconViewLabelRect(index, ItemIconRect(index), bounds);
}

CRect CListCtrl::IconViewLabelRect(int, const CRect& icon, const CRect& bounds) const {
  // The label fills the full cell width below the icon. The index is not used.
  return CRect(bounds.left, icon.bottom, bounds.right, bounds.bottom);
}

BOOL CListCtrl::IconHitRect(int index, CRect& rect) const {
  CRect icon = ItemIconRect(index);
  CRect label = ItemLabelRect(index);
  rect.UnionRect(icon, label);
  return TRUE;
}

BOOL CListCtrl::GetItemRect(int index, RECT* rect, int code) const {
  if (!rect || index < 0 || index >= GetItemCount()) return FALSE;
  switch (code) {
    case LVIR_BOUNDS:
      *rect = ItemBounds(index);
      return TRUE;
    case LVIR_ICON:
      *rect = ItemIconRect(index);
      return TRUE;
    case LVIR_LABEL:
      *rect = ItemLabelRect(index);
      return TRUE;
    case LVIR_SELECTBOUNDS: {
      // Full-row bounds apply only in report view with LVS_EX_FULLROWSELECT. Otherwise the bounds
      // are the union of the icon and the label.
      if (IsReportView() && (exStyle_ & LVS_EX_FULLROWSELECT)) {
        *rect = ItemBounds(index);
      } else {
        CRect both;
        both.UnionRect(ItemIconRect(index), ItemLabelRect(index));
        *rect = both;
      }
      return TRUE;
    }
    default:
      return FALSE;
  }
}

BOOL CListCtrl::GetSubItemRect(int index, int subItem, int code, CRect& rect) const {
  if (!IsReportView() || index < 0 || index >= GetItemCount() || subItem < 0 || subItem >= GetColumnCount())
    return FALSE;
  // Column 0 uses the item rectangle for the given code, with LVIR_BOUNDS trimmed to column 0's
  // width.
  if (subItem == 0) {
    RECT r;
    if (!GetItemRect(index, &r, code == LVIR_BOUNDS ? LVIR_BOUNDS : code)) return FALSE;
    rect = r;
    if (code == LVIR_BOUNDS) rect.right = rect.left + GetColumnWidth(0);
    return TRUE;
  }
  const CRect bounds = ItemBounds(index);
  int left = bounds.left;
  // Later columns add the widths of earlier ones to the already scrolled row left. LVIR_ICON then
  // gives a zero-width rectangle at the column's left edge.
  for (int c = 0; c < subItem; ++c) left += GetColumnWidth(c);
  rect = CRect(left, bounds.top, left + GetColumnWidth(subItem), bounds.bottom);
  if (code == LVIR_ICON) rect.right = rect.left;
  return TRUE;
}

BOOL CListCtrl::GetItemPosition(int index, POINT* point) const {
  if (!point || index < 0 || index >= GetItemCount()) return FALSE;
  *point = ItemBounds(index).TopLeft();
  return TRUE;
}

BOOL CListCtrl::GetViewRect(RECT* rect) const {
  if (!rect) return FALSE;
  const CRect area = GetItemArea();
  if (IsReportView()) {
    // The report top moves up by topIndex_ rows. In icon view the width counts only the columns
    // actually filled, so 2 items at 3 per row give two cells.
    const int top = area.top + HeaderHeight() - topIndex_ * RowHeight();
    *rect = CRect(area.left - scrollX_, top, area.left - scrollX_ + TotalColumnWidth(), top + ContentHeight());
  } else {
    const int columns = std::min(ItemsPerRow(), std::max(GetItemCount(), 0));
    *rect = CRect(area.left, area.top - scrollY_, area.left + columns * GetIconSpacing().cx,
                  area.top - scrollY_ + ContentHeight());
  }
  return TRUE;
}

BOOL CListCtrl::GetOrigin(POINT* point) const {
  // There is no origin in report view. The icon view origin is only the vertical scroll.
  if (!point || IsReportView()) return FALSE;
  *point = POINT{0, scrollY_};
  return TRUE;
}

int CListCtrl::GetTopIndex() const {
  if (GetItemCount() == 0) return 0;
  if (IsReportView()) return topIndex_;
  // In icon view this is the first item on the row at scrollY_, limited to the last item.
  const int row = scrollY_ / std::max<LONG>(1, GetIconSpacing().cy);
  return std::min(row * ItemsPerRow(), GetItemCount() - 1);
}

int CListCtrl::GetCountPerPage() const {
  // Icon view reports every item. Report view counts full rows below the header, so 200 pixels
  // with 18-pixel rows give 11.
  if (!IsReportView()) return GetItemCount();
  return std::max(0, static_cast<int>((GetItemArea().Height() - HeaderHeight()) / RowHeight()));
}

// ---------------------------------------------------------------------------
// Hit tests

int CListCtrl::HitTest(LVHITTESTINFO* info) const {
  // Outside the client area, flags name the sides the point lies past. Inside, the flags stay
  // LVHT_NOWHERE unless an item is hit.
  if (!info) return -1;
  info->iItem = -1;
  info->iSubItem = 0;
  const CRect area = GetItemArea();
  const CPoint p = info->pt;
  if (!area.PtInRect(p)) {
    info->flags = 0;
    if (p.y < area.top) info->flags |= LVHT_ABOVE;
    if (p.y >= area.bottom) info->flags |= LVHT_BELOW;
    if (p.x < area.left) info->flags |= LVHT_TOLEFT;
    if (p.x >= area.right) info->flags |= LVHT_TORIGHT;
    return -1;
  }
  info->flags = LVHT_NOWHERE;
  const int count = GetItemCount();
  if (IsReportView()) {
    const int top = area.top + HeaderHeight();
    if (p.y < top) return -1;
    const int index = topIndex_ + (p.y - top) / RowHeight();
    if (index >= count) return -1;
    const CRect bounds = ItemBounds(index);
    // Points past the columns' total width miss the row. With LVS_EX_FULLROWSELECT, any non-icon
    // part of the row counts as the label.
    if (p.x < bounds.left || p.x >= bounds.right) return -1;
    const CRect icon = ItemIconRect(index);
    const CRect label = ItemLabelRect(index);
    if (icon.PtInRect(p)) {
      info->flags = LVHT_ONITEMICON;
    } else if (label.PtInRect(p) || (exStyle_ & LVS_EX_FULLROWSELECT)) {
      info->flags = LVHT_ONITEMLABEL;
    } else {
      return -1;
    }
    info->iItem = index;
    return index;
  }
  const CSize spacing = GetIconSpacing();
  // The grid cell is found from the point. The point must also fall inside that item's icon and
  // label union to count as a hit.
  const int column = (p.x - area.left) / std::max<LONG>(1, spacing.cx);
  const int row = (p.y - area.top + scrollY_) / std::max<LONG>(1, spacing.cy);
  if (column >= ItemsPerRow()) return -1;
  const int index = row * ItemsPerRow() + column;
  if (index >= count) return -1;
  CRect hit;
  if (!IconHitRect(index, hit) || !hit.PtInRect(p)) return -1;
  // Where the icon and label overlap, the icon wins.
  info->flags = ItemLabelRect(index).PtInRect(p) && !ItemIconRect(index).PtInRect(p) ? LVHT_ONITEMLABEL
                                                                                      : LVHT_ONITEMICON;
  info->iItem = index;
  return index;
}

int CListCtrl::HitTest(CPoint point, UINT* flags) const {
  LVHITTESTINFO info;
  info.pt = point;
  const int index = HitTest(&info);
  if (flags) *flags = info.flags;
  return index;
}

int CListCtrl::SubItemHitTest(LVHITTESTINFO* info) const {
  if (!info) return -1;
  if (!IsReportView()) return HitTest(info);
  const CRect area = GetItemArea();
  const CPoint p = info->pt;
  info->iItem = -1;
  info->iSubItem = 0;
  info->flags = LVHT_NOWHERE;
  const int top = area.top + HeaderHeight();
  // Columns are walked from the scrolled left edge. Only column 0 can report LVHT_ONITEMICON.
  if (!area.PtInRect(p) || p.y < top) return -1;
  const int index = topIndex_ + (p.y - top) / RowHeight();
  if (index >= GetItemCount()) return -1;
  int left = area.left - scrollX_;
  for (int c = 0; c < GetColumnCount(); ++c) {
    const int right = left + GetColumnWidth(c);
    if (p.x >= left && p.x < right) {
      info->iItem = index;
      info->iSubItem = c;
      info->flags = c == 0 && ItemIconRect(index).PtInRect(p) ? LVHT_ONITEMICON : LVHT_ONITEMLABEL;
      return index;
    }
    left = right;
  }
  return -1;
}

// ---------------------------------------------------------------------------
// Scrolling

SCROLLINFO CListCtrl::ComputeScrollInfo(int bar) const {
  // Report view's vertical bar counts items, with one page of rows and topIndex_ as position. Icon
  // view's vertical bar counts pixels. Horizontal values are set only in report view.
  SCROLLINFO info;
  info.fMask = SIF_ALL;
  const CRect area = GetItemArea();
  if (bar == SB_VERT) {
    if (IsReportView()) {
      info.nMax = std::max(GetItemCount() - 1, 0);
      info.nPage = static_cast<UINT>(GetCountPerPage());
      info.nPos = topIndex_;
    } else {
      info.nMax = std::max(ContentHeight() - 1, 0);
      info.nPage = static_cast<UINT>(std::max(static_cast<int>(area.Height()), 0));
      info.nPos = scrollY_;
    }
  } else if (IsReportView()) {
    info.nMax = std::max(TotalColumnWidth() - 1, 0);
    info.nPage = static_cast<UINT>(std::max(static_cast<int>(area.Width()), 0));
    info.nPos = scrollX_;
  }
  info.nTrackPos = info.nPos;
  return info;
}

void CListCtrl::ClampScroll() {
  const CRect area = GetItemArea();
  if (IsReportView()) {
    // topIndex_ may go up to the item count minus a page, at least one row, so 25 items with 10
    // per page allow at most 15. Offsets of the other view are zeroed.
    topIndex_ = std::clamp(topIndex_, 0, std::max(GetItemCount() - std::max(GetCountPerPage(), 1), 0));
    scrollX_ = std::clamp(scrollX_, 0, std::max(TotalColumnWidth() - static_cast<int>(area.Width()), 0));
    scrollY_ = 0;
  } else {
    scrollY_ = std::clamp(scrollY_, 0, std::max(ContentHeight() - static_cast<int>(area.Height()), 0));
    topIndex_ = 0;
    scrollX_ = 0;
  }
}

void CListCtrl::UpdateScrollState() {
  // Nothing is sent without a window or while redraw is off. Only the vertical bar is compared,
  // and OnScrollInfoChanged runs only when it differs.
  if (!m_hWnd || !IsRedrawEnabled()) return;
  const SCROLLINFO now = ComputeScrollInfo(SB_VERT);
  if (now == lastScroll_) return;
  lastScroll_ = now;
  OnScrollInfoChanged();
}

BOOL CListCtrl::GetScrollInfo(int bar, SCROLLINFO* info, UINT mask) const {
  // Only the parts named in mask are copied, and fMask is set to that mask.
  if (!info || (bar != SB_VERT && bar != SB_HORZ)) return FALSE;
  const SCROLLINFO now = ComputeScrollInfo(bar);
  if (mask & SIF_RANGE) {
    info->nMin = now.nMin;
    info->nMax = now.nMax;
  }
  if (mask & SIF_PAGE) info->nPage = now.nPage;
  if (mask & SIF_POS) info->nPos = now.nPos;
  if (mask & SIF_TRACKPOS) info->nTrackPos = now.nTrackPos;
  info->fMask = mask;
  return TRUE;
}

BOOL CListCtrl::SetScrollInfo(int bar, SCROLLINFO* info, BOOL) {
  if (!info || (bar != SB_VERT && bar != SB_HORZ)) return FALSE;
  // The position change becomes a Scroll call in its units. Report vertical rows are multiplied by
  // RowHeight, which Scroll divides back out. The new position is returned.
  if (info->fMask & SIF_POS) {
    const int now = GetScrollPos(bar);
    if (bar == SB_VERT && IsReportView())
      Scroll(CSize(0, (info->nPos - now) * RowHeight()));
    else if (bar == SB_VERT)
      Scroll(CSize(0, info->nPos - now));
    else
      Scroll(CSize(info->nPos - now, 0));
  }
  return GetScrollPos(bar);
}

int CListCtrl::GetScrollPos(int bar) const { return ComputeScrollInfo(bar).nPos; }

BOOL CListCtrl::Scroll(CSize size) {
  // Report vertical scrolling divides by the row height and truncates, so 30 pixels with 18-pixel
  // rows move one row. Horizontal input is ignored in icon view. When clamping leaves everything
  // unchanged, nothing is repainted.
  const int oldY = scrollY_, oldTop = topIndex_, oldX = scrollX_;
  if (IsReportView()) {
    topIndex_ += size.cy / RowHeight();
    scrollX_ += size.cx;
  } else {
    scrollY_ += size.cy;
  }
  ClampScroll();
  if (oldY == scrollY_ && oldTop == topIndex_ && oldX == scrollX_) return TRUE;
  // Another item may be under the pointer now.
  HideInfoTip();
  // The editor stays where it was placed, so scrolling commits the edit.
  if (editItem_ >= 0) EndLabelEdit(true);
  Invalidate();
  if (header_ && scrollX_ != oldX) header_->Invalidate();
  UpdateScrollState();
  return TRUE;
}

BOOL CListCtrl::EnsureVisible(int index, BOOL partialOK) {
  if (index < 0 || index >= GetItemCount()) return FALSE;
  if (IsReportView()) {
    // Report view moves topIndex_ as little as needed and ignores partialOK. With top 0 and 10 per
    // page, index 14 makes 5 the top.
    const int perPage = std::max(GetCountPerPage(), 1);
    int top = topIndex_;
    if (index < top)
      top = index;
    else if (index >= top + perPage)
      top = index - perPage + 1;
    if (top != topIndex_) Scroll(CSize(0, (top - topIndex_) * RowHeight()));
    return TRUE;
  }
  const CRect area = GetItemArea();
  const CRect bounds = ItemBounds(index);
  // With partialOK, any vertical overlap is enough. An item above the area, or one taller than the
  // area, is aligned to the top; otherwise it is aligned to the bottom.
  if (partialOK && bounds.bottom > area.top && bounds.top < area.bottom) return TRUE;
  int dy = 0;
  if (bounds.top < area.top || bounds.Height() > area.Height())
    dy = bounds.top - area.top;
  else if (bounds.bottom > area.bottom)
    dy = bounds.bottom - area.bottom;
  if (dy != 0) Scroll(CSize(0, dy));
  return TRUE;
}

// ---------------------------------------------------------------------------

int CListCtrl::NeighbourItem(int index, UINT direction) const {
  const int count = GetItemCount();
  if (count == 0) return -1;
  // An index outside the list yields item 0. Report view only moves up or down.
  if (index < 0 || index >= count) return 0;
  if (IsReportView()) {
    if (direction & LVNI_ABOVE) return index > 0 ? index - 1 : -1;
    if (direction & LVNI_BELOW) return index + 1 < count ? index + 1 : -1;
    return -1;
  }
  const int perRow = ItemsPerRow();
  if (direction & LVNI_TOLEFT) return index % perRow > 0 ? index - 1 : -1;
  if (direction & LVNI_TORIGHT) return index % perRow + 1 < perRow && index + 1 < count ? index + 1 : -1;
  if (direction & LVNI_ABOVE) return index >= perRow ? index - perRow : -1;
  if (direction & LVNI_BELOW) {
    // With 7 items at 3 per row, item 4 or item 5 moving down reaches item 6 on the shorter last
    // row.
    if (index + perRow < count) return index + perRow;
    // A shorter last row: the last item.
    return index / perRow < (count - 1) / perRow ? count - 1 : -1;
  }
  return -1;
}

void CListCtrl::InvalidateItem(int index) {
  // Invalid indexes, including -1, are ignored, so callers may pass a missing hot item. The
  // rectangle is grown by 2 pixels on each side.
  if (!m_hWnd || index < 0 || index >= GetItemCount()) return;
  CRect r = ItemBounds(index);
  r.InflateRect(2, 2);
  InvalidateRect(&r, FALSE);
}

BOOL CListCtrl::RedrawItems(int first, int last) {
  if (last < first) return FALSE;
  // The range is clamped to existing items. A range that is reversed from the start fails, while
  // one that becomes empty after clamping succeeds.
  first = std::max(first, 0);
  last = std::min(last, GetItemCount() - 1);
  if (first > last) return TRUE;
  // The union of the rows or cells between them, at most the client area.
  if (IsReportView()) {
    CRect r = ItemBounds(first);
    r.UnionRect(r, ItemBounds(last));
    InvalidateRect(&r, FALSE);
  } else {
    Invalidate(FALSE);
  }
  return TRUE;
}

BOOL CListCtrl::Update(int index) {
  if (index < 0 || index >= GetItemCount()) return FALSE;
  InvalidateItem(index);
  return TRUE;
}

int CListCtrl::SetHotItem(int index) {
  // An out-of-range index becomes -1. The previous hot item is returned.
  if (index < -1 || index >= GetItemCount()) index = -1;
  const int old = std::exchange(hotItem_, index);
  if (old != index) {
    // The tip was the old item's.
    HideInfoTip();
    InvalidateItem(old);
    InvalidateItem(index);
  }
  return old;
}

DWORD CListCtrl::SetHoverTime(DWORD ms) {
  // 0xFFFFFFFF selects kDefaultHoverTimeMs. The previous time is returned.
  return std::exchange(hoverTime_, ms == 0xFFFFFFFF ? static_cast<DWORD>(kDefaultHoverTimeMs) : ms);
}
