/*
 * Implements the two skinned list controls on top of CListCtrl. CLibListCtrl draws each item from
 * the picture that ItemBitmap returns, or from a painted-in copy it owns until DropPaintedIcon
 * releases it. It fades newly added items in by counting fadeTick_ up to kFadeTicks on the
 * animation timer, with FadeAlpha turning the tick into an alpha. It tracks the hot sub-item on
 * mouse moves and sends its notifications to the NotifyTarget window. CGListCtrl must be built
 * with MyCreate, which creates the list and then its own CGScrollBar child in the right-hand
 * strip; the bar and the list's vertical scroll info are kept in step both ways. Between
 * OnDragStarted and OnDragEnd it holds the drag state and the mouse capture.
 */
#include "host_sdk/ui/list_ctrl.h"

#include <algorithm>

#include "host_sdk/ui/controls_draw.h"
#include "host_sdk/ui/controls_input.h"
#include "host_sdk/gdi/gdi_dc.h"
#include "host_sdk/gdi/image_utils.h"

namespace {

// Copies a bitmap's (0, 0, width, height) to (x, y), with a constant alpha below 255.
void DrawPicture(CDC& dc, HBITMAP bitmap, int x, int y, int width, int height, BYTE alpha) {
  // Clamps the requested size to the bitmap, so a request larger than the source copies only what
  // exists; for example, a width of 100 on a 64-wide bitmap copies 64 columns. An empty or
  // negative area draws nothing.
  const CSize size = host_sdk::BitmapSize(bitmap);
  width = std::min<int>(width, size.cx);
  height = std::min<int>(height, size.cy);
  if (width <= 0 || height <= 0) return;
  CDC source;
  source.CreateCompatibleDC(&dc);
  // The previous object is selected back in afterwards, so the bitmap is not left selected in the
  // memory DC when a caller deletes it.
  HGDIOBJ old = source.SelectObject(static_cast<HGDIOBJ>(bitmap));
  // A fully opaque alpha uses a plain copy; any other value blends the source with that constant
  // alpha.
  if (alpha == 255) {
    dc.BitBlt(x, y, width, height, &source, 0, 0, SRCCOPY);
  } else {
    BLENDFUNCTION blend;
    blend.SourceConstantAlpha = alpha;
    dc.AlphaBlend(x, y, width, height, &source, 0, 0, width, height, blend);
  }
  source.SelectObject(old);
}

}  // namespace

// ---------------------------------------------------------------------------
// CLibListCtrl

CLibListCtrl::~CLibListCtrl() {
  DestroyWindow();
  // Frees the painted-in copy, which the list owns.
  DropPaintedIcon();
}

void CLibListCtrl::SetIconRect(int left, int top, int right, int bottom, int flag) {
  // Any nonzero flag selects slot 1, the report-view rectangle; zero selects the icon-view one.
  iconRect_[flag ? 1 : 0] = CRect(left, top, right, bottom);
  Invalidate();
}

void CLibListCtrl::SetSubIconRect(const RECT& rect, int flag) { subIconRect_[flag ? 1 : 0] = CRect(rect); }

void CLibListCtrl::SetGetSubIconRectCallback(LISTSUBICONRECTPROC callback, CWnd* context) {
  subIconCallback_ = callback;
  subIconContext_ = context;
}

void CLibListCtrl::SetDrawSubItemCallback(LISTSUBITEMTEXTPROC callback, CWnd* context) {
  subItemText_ = callback;
  subItemContext_ = context;
  Invalidate();
}

void CLibListCtrl::SetItemTextStatus(const RECT& rect, int status) {
  textStatusRect_ = CRect(rect);
  textStatus_ = status;
  Invalidate();
}

// Negative sizes are stored as 0, which IconHitRect treats as turned off.
void CLibListCtrl::SetJitterHitTest(int width, int height) { jitter_ = CSize(std::max(width, 0), std::max(height, 0)); }

BOOL CLibListCtrl::IconHitRect(int index, CRect& rect) const {
  // Both sides must be positive, else the core's hit rectangle is used. The block is anchored at
  // the picture's top-left: 80 x 60 with the picture at (10, 20) hits (10, 20)-(90, 80).
  if (jitter_.cx <= 0 || jitter_.cy <= 0) return CListCtrl::IconHitRect(index, rect);
  const CPoint at = ItemIconRect(index).TopLeft();
  rect = CRect(at, jitter_);
  return TRUE;
}

CRect CLibListCtrl::IconViewLabelRect(int index, const CRect& icon, const CRect& bounds) const {
  // With status zero the core places the caption; otherwise the stored rectangle is relative to
  // the picture and is moved by the picture's top-left into client coordinates.
  if (!textStatus_) return CListCtrl::IconViewLabelRect(index, icon, bounds);
  CRect r = textStatusRect_;
  r.OffsetRect(icon.left, icon.top);
  return r;
}

void CLibListCtrl::EnableFadeIn(BOOL enable) {
  fadeIn_ = enable != FALSE;
  // Turning fading off also ends a running fade at once.
  if (!fadeIn_) KillAniTimer();
}

void CLibListCtrl::KillAniTimer() {
  KillTimer(kAniTimer);
  // Repaints only when a fade was running, so that items still drawn partly transparent come out
  // opaque; setting fadeTick_ to kFadeTicks marks "no fade".
  if (fadeTick_ < kFadeTicks) Invalidate(FALSE);
  fadeTick_ = kFadeTicks;
}

BYTE CLibListCtrl::FadeAlpha(int index) const {
  // Items before fadeFrom_ existed before the count grew and stay opaque. Alpha rises linearly
  // with the tick: tick 0 gives 255*1/7 = 36 and tick 5 gives 218; from tick 6 on it is 255.
  if (fadeTick_ >= kFadeTicks || index < fadeFrom_) return 255;
  return static_cast<BYTE>(255 * (fadeTick_ + 1) / (kFadeTicks + 1));
}

BOOL CLibListCtrl::SetItemCount(int count) { return SetItemCountEx(count); }

BOOL CLibListCtrl::SetItemCountEx(int count, DWORD flags) {
  // The old count is taken before the core changes it, to know which indexes are new.
  const int old = GetItemCount();
  // After a count change the same index may show another item, so any painted-in picture is
  // dropped.
  DropPaintedIcon();
  if (!CListCtrl::SetItemCountEx(count, flags)) return FALSE;
  // Fades only when fading is on, the list grew and the window exists.
  if (fadeIn_ && count > old && m_hWnd) {
    // If a fade is running, the earlier start is kept and every item from there restarts at tick
    // 0. For example, with a fade from 10 running and the count growing from 15 to 20, fadeFrom_
    // stays 10.
    fadeFrom_ = fadeTick_ < kFadeTicks ? std::min(fadeFrom_, old) : old;
    fadeTick_ = 0;
    SetTimer(kAniTimer, kFadeTickMs);
  }
  return TRUE;
}

BOOL CLibListCtrl::DeleteAllItems() {
  DropPaintedIcon();
  // No item remains, so the hot sub-item is cleared before the core empties the list.
  hotSubItem_ = -1;
  return CListCtrl::DeleteAllItems();
}

BOOL CLibListCtrl::RedrawItems(int first, int last) {
  // Drops the painted-in picture only when its item lies inside the redrawn range.
  if (paintedIndex_ >= first && paintedIndex_ <= last) DropPaintedIcon();
  return CListCtrl::RedrawItems(first, last);
}

void CLibListCtrl::DropPaintedIcon() {
  // Deletes the owned copy, then repaints its item so it is drawn without it; the index is reset
  // only after that Update.
  if (paintedIcon_) ::DeleteObject(static_cast<HGDIOBJ>(paintedIcon_));
  paintedIcon_ = nullptr;
  if (paintedIndex_ >= 0) Update(paintedIndex_);
  paintedIndex_ = -1;
}

BOOL CLibListCtrl::DrawItemIcon(int index, HBITMAP bitmap, int x, int y, int width, int height, int, CDC*) {
  // Rejects a bad index, a null bitmap or an empty size. Any earlier painted-in picture is dropped
  // first, so at most one item holds one.
  if (index < 0 || index >= GetItemCount() || !bitmap || width <= 0 || height <= 0) return FALSE;
  DropPaintedIcon();
  // The list draws into a 32-bit DIB of its own, so the caller keeps its bitmap; DrawPicture
  // copies only the part the source covers.
  HBITMAP copy = CreateDIBSection32(width, height);
  if (!copy) return FALSE;
  CDC target;
  target.CreateCompatibleDC(nullptr);
  HGDIOBJ old = target.SelectObject(static_cast<HGDIOBJ>(copy));
  DrawPicture(target, bitmap, 0, 0, width, height, 255);
  target.SelectObject(old);
  paintedIcon_ = copy;
  paintedIndex_ = index;
  // The offset is relative to the item's picture and is applied in DrawItem.
  paintedAt_ = CPoint(x, y);
  Update(index);
  return TRUE;
}

CString CLibListCtrl::SubItemText(int index, int subItem) const {
  if (subItemText_) {
    // The buffer starts zeroed and the last slot is forced to a terminator, so a callback that
    // fills the whole buffer still yields a terminated text. A callback that answers FALSE gives
    // an empty text; the item's own text is not used in that case.
    wchar_t buffer[kSubItemTextCapacity] = {0};
    if (subItemText_(index, subItem, buffer, subItemContext_)) {
      buffer[kSubItemTextCapacity - 1] = 0;
      return CString(buffer);
    }
    return CString();
  }
  return GetItemText(index, subItem);
}

void CLibListCtrl::OnScrollInfoChanged() {
  // Posted, not sent. wParam carries the list as a CListCtrl pointer.
  if (CWnd* target = host_sdk::NotifyTarget(*this))
    ::PostMessage(target->m_hWnd, WM_LIST_SCROLLCHANGED, reinterpret_cast<WPARAM>(static_cast<CListCtrl*>(this)), 0);
}

void CLibListCtrl::UpdateHotSubItem(CPoint point) {
  // The hot sub-item is the hot item itself while the mouse is over that item's sub-icon,
  // otherwise -1.
  int now = -1;
  const int hot = GetHotItem();
  if (hot >= 0) {
    CRect r;
    bool has = false;
    // The callback takes precedence over the stored rectangles. Either rectangle is relative to
    // the picture: sub-icon (4, 4, 20, 20) with the picture at (100, 50) becomes (104, 54, 120,
    // 70).
    if (subIconCallback_) {
      RECT out{};
      has = subIconCallback_(hot, &out, subIconContext_) != FALSE;
      r = out;
    } else {
      r = subIconRect_[IsReportView() ? 1 : 0];
      has = !r.IsRectEmpty();
    }
    if (has) {
      r.OffsetRect(ItemIconRect(hot).TopLeft());
      if (r.PtInRect(point)) now = hot;
    }
  }
  // Only a change repaints, and both the old and the new item are redrawn.
  if (now == hotSubItem_) return;
  const int old = std::exchange(hotSubItem_, now);
  if (old >= 0) Update(old);
  if (now >= 0) Update(now);
}

void CLibListCtrl::OnMouseMove(WPARAM keys, CPoint point) {
  // The handle is saved because the core's handling may destroy the window; members are not
  // touched after that.
  const HWND self = m_hWnd;
  CListCtrl::OnMouseMove(keys, point);
  if (!IsWindow(self)) return;
  // A painted-in picture lasts only while its item stays the hot item.
  if (paintedIndex_ >= 0 && paintedIndex_ != GetHotItem()) DropPaintedIcon();
  UpdateHotSubItem(point);
}

void CLibListCtrl::OnMouseLeave() {
  CListCtrl::OnMouseLeave();
  // Clears the hot sub-item and repaints the item that had it.
  if (hotSubItem_ >= 0) Update(std::exchange(hotSubItem_, -1));
  if (CWnd* target = host_sdk::NotifyTarget(*this))
    ::SendMessage(target->m_hWnd, WM_LIST_MOUSELEAVE, static_cast<WPARAM>(GetDlgCtrlID()), 0);
}

// Sent synchronously, with the control id as wParam and the item as lParam.
void CLibListCtrl::OnItemPressed(int item) {
  if (CWnd* target = host_sdk::NotifyTarget(*this))
    ::SendMessage(target->m_hWnd, WM_LIST_ITEMPRESSED, static_cast<WPARAM>(GetDlgCtrlID()), item);
}

// Same shape as the press message: control id in wParam, item in lParam.
void CLibListCtrl::OnItemActivated(int item) {
  if (CWnd* target = host_sdk::NotifyTarget(*this))
    ::SendMessage(target->m_hWnd, WM_LIST_ITEMACTIVATE, static_cast<WPARAM>(GetDlgCtrlID()), item);
}

LRESULT CLibListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYUP: {
      // Only wVKey is filled. The key-up is reported to the parent and is not passed on to the
      // core.
      NMLVKEYDOWN info;
      info.wVKey = static_cast<WORD>(wParam);
      Notify(info.hdr, LVN_LIST_KEYUP);
      return 0;
    }
    case WM_TIMER:
      // Each tick advances the fade, and the timer stops on the last tick; the whole list is
      // repainted without erasing. Other timers go to the core.
      if (wParam == kAniTimer) {
        if (++fadeTick_ >= kFadeTicks) KillTimer(kAniTimer);
        Invalidate(FALSE);
        return 0;
      }
      break;
    default:
      break;
  }
  return CListCtrl::WindowProc(message, wParam, lParam);
}

void CLibListCtrl::DrawItem(CDC& dc, int index) {
  // The painted-in copy wins over the callback's picture, and ItemBitmap is called only when there
  // is no copy. With neither, the core draws the item.
  const bool painted = index == paintedIndex_ && paintedIcon_;
  HBITMAP picture = painted ? nullptr : ItemBitmap(index);
  if (!painted && !picture) {
    CListCtrl::DrawItem(dc, index);
    return;
  }
  const CRect icon = ItemIconRect(index);
  const BYTE alpha = FadeAlpha(index);
  // In icon view the copy is placed at paintedAt_ inside the picture's rectangle. Full bitmap
  // sizes are passed, and DrawPicture clamps them.
  if (!IsReportView()) {
    if (painted) {
      const CSize size = host_sdk::BitmapSize(paintedIcon_);
      DrawPicture(dc, paintedIcon_, icon.left + paintedAt_.x, icon.top + paintedAt_.y, size.cx, size.cy, alpha);
    } else {
      const CSize size = host_sdk::BitmapSize(picture);
      DrawPicture(dc, picture, icon.left, icon.top, size.cx, size.cy, alpha);
    }
  } else {
    RECT rowRect;
    GetItemRect(index, &rowRect, LVIR_BOUNDS);
    const CRect row(rowRect);
    const bool selected = GetItemState(index, LVIS_SELECTED) != 0;
    // The report cell size comes from the report icon rectangle when one is set, else from the
    // picture's rectangle.
    const CSize cell = iconRect_[1].IsRectEmpty() ? icon.Size() : iconRect_[1].Size();
    HBITMAP shown = painted ? paintedIcon_ : picture;
    DrawPicture(dc, shown, icon.left, icon.top, cell.cx, cell.cy, alpha);
    // A selected row gets a blue wash at alpha 60, then a one-pixel frame.
    if (selected) {
      // A translucent blue over the row inside a blue frame.
      HBITMAP fill = CreateColorBoardImage(host_sdk::kHighlight, row.Width(), row.Height());
      DrawPicture(dc, fill, row.left, row.top, row.Width(), row.Height(), 60);
      ::DeleteObject(static_cast<HGDIOBJ>(fill));
      CBrush frame(host_sdk::kHighlight);
      dc.FrameRect(&row, &frame);
    }
    int left = row.left;
    // Columns are laid out left to right from row.left. The first column's text starts right of
    // the picture. While that item's label is being edited, the column's text is skipped, but left
    // has already advanced.
    for (int c = 0; c < GetColumnCount(); ++c) {
      LVCOLUMNW column;
      column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_SUBITEM;
      GetColumn(c, &column);
      CRect text(left, row.top, left + column.cx, row.bottom);
      left = text.right;
      if (c == 0) text.left = std::max(text.left, icon.left + cell.cx);
      if (c == 0 && GetEditingItem() == index) continue;
      // Pads the text 4 pixels on each side and aligns it by the column's format.
      text.DeflateRect(4, 0);
      UINT format = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX;
      if (column.fmt == LVCFMT_CENTER) format |= DT_CENTER;
      if (column.fmt == LVCFMT_RIGHT) format |= DT_RIGHT;
      host_sdk::DrawControlText(dc, SubItemText(index, column.iSubItem), text, format, GetFont(), GetTextColor());
    }
  }
  // Only the callback's picture is deleted here; the painted-in copy is kept.
  if (picture) ::DeleteObject(static_cast<HGDIOBJ>(picture));
}

// ---------------------------------------------------------------------------
// CGListCtrl

CGListCtrl::~CGListCtrl() { DestroyWindow(); }

BOOL CGListCtrl::MyCreate(const GLISTCTRL_INIT_INFO* info) {
  // Needs an info block with a parent. A negative scroll-bar width becomes 0.
  if (!info || !info->pParent) return FALSE;
  scrollWidth_ = std::max(info->nScrollBarWidth, 0);
  // Only the low word of dwStyle (the list styles) is kept, and WS_CHILD | WS_VISIBLE are always
  // added.
  if (!Create(WS_CHILD | WS_VISIBLE | (info->dwStyle & 0xFFFF), info->rcWindow, info->pParent, info->nID))
    return FALSE;
  SetExtendedStyle(info->dwExStyle);
  scrollBar_ = std::make_unique<CGScrollBar>();
  // The bar starts at 1 x 1, and PlaceScrollBar sizes it. If creating it fails, FALSE is returned
  // while the list window already exists.
  if (!scrollBar_->Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 1, 1), this, kScrollBarId)) return FALSE;
  scrollBar_->SetImages(info->hScrollTrack, info->hScrollThumb);
  PlaceScrollBar();
  // Loads the list's first scroll state into the new bar.
  OnScrollInfoChanged();
  return TRUE;
}

CRect CGListCtrl::GetItemArea() const {
  CRect area = CListCtrl::GetItemArea();
  // Leaves the scroll strip out of the item area, but never below zero width: area 0..300 with
  // width 16 becomes 0..284.
  area.right = std::max(area.left, area.right - scrollWidth_);
  return area;
}

void CGListCtrl::PlaceScrollBar() {
  if (!scrollBar_ || !scrollBar_->m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  // The bar fills the right strip at full client height and is hidden when the width is 0.
  scrollBar_->MoveWindow(client.right - scrollWidth_, 0, scrollWidth_, client.Height());
  scrollBar_->ShowWindow(scrollWidth_ > 0 ? SW_SHOW : SW_HIDE);
}

void CGListCtrl::SetItemBkBitmap(HBITMAP bitmap) {
  itemBk_ = bitmap;
  Invalidate();
}

void CGListCtrl::SetItemBkColor(COLORREF color) {
  itemBkColor_ = color;
  Invalidate();
}

void CGListCtrl::SetDrawTextCallback(LISTDRAWTEXTPROC callback, CWnd* context) {
  drawText_ = callback;
  drawTextContext_ = context;
  Invalidate();
}

void CGListCtrl::SetProtectedRange(int first, int last) {
  protectedFirst_ = first;
  protectedLast_ = last;
}

void CGListCtrl::GetProtectedRange(int& first, int& last) const {
  first = protectedFirst_;
  last = protectedLast_;
}

BOOL CGListCtrl::SetItemState(int index, UINT state, UINT mask) {
  // A negative index that would set any bit is refused. Clearing goes to the core's all-items path
  // with -1, so SetItemState(-2, 0, LVIS_SELECTED) deselects every item.
  if (index < 0) return (state & mask) ? FALSE : CListCtrl::SetItemState(-1, state, mask);
  return CListCtrl::SetItemState(index, state, mask);
}

void CGListCtrl::EnableDragSwitch(BOOL enable) { dragSwitch_ = enable != FALSE; }

void CGListCtrl::OnScrollInfoChanged() {
  if (!scrollBar_ || !scrollBar_->m_hWnd) return;
  SCROLLINFO si;
  GetScrollInfo(SB_VERT, &si);
  // The range runs from nMin to nMax + 1. With no items, thumb and track lengths of 1 make the
  // thumb fill the track. The step is one unit in report view and one icon-spacing row in icon
  // view.
  const int total = si.nMax - si.nMin + 1;
  scrollBar_->SetRange(si.nMin, si.nMax + 1);
  scrollBar_->SetThumbLength(GetItemCount() > 0 ? total : 1, GetItemCount() > 0 ? static_cast<int>(si.nPage) : 1);
  scrollBar_->SetStepSize(IsReportView() ? 1 : GetIconSpacing().cy);
  scrollBar_->SetPos(si.nPos);
}

LRESULT CGListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Only a move of this list's own bar, recognised by the handle in lParam, sets the scroll
  // position. That message is not passed to the core.
  if (message == WM_SCROLLBAR_MOVED && scrollBar_ && reinterpret_cast<HWND>(lParam) == scrollBar_->m_hWnd) {
    SCROLLINFO si;
    si.fMask = SIF_POS;
    si.nPos = scrollBar_->GetPos();
    SetScrollInfo(SB_VERT, &si);
    return 0;
  }
  const LRESULT result = CListCtrl::WindowProc(message, wParam, lParam);
  // For WM_SIZE the core runs first, and then the bar is moved to the new right edge.
  if (message == WM_SIZE) PlaceScrollBar();
  return result;
}

void CGListCtrl::OnDragStarted(int item) {
  // With switching off nothing is recorded, and dragItem_ stays -1, so the move and end handlers
  // do nothing. The capture keeps mouse messages coming while the pointer is outside the list.
  if (!dragSwitch_) return;
  dragItem_ = item;
  dropTarget_ = -1;
  ::SetCapture(m_hWnd);
}

bool CGListCtrl::OnDragMove(CPoint point) {
  // Returns true while a switch drag runs. On a change of target, both the old and the new target
  // are repainted, and the hot item follows.
  if (dragItem_ < 0) return false;
  const int target = HitTest(point);
  if (target != dropTarget_) {
    Update(dropTarget_);
    dropTarget_ = target;
    Update(dropTarget_);
    SetHotItem(target);
  }
  return true;
}

void CGListCtrl::OnDragEnd(CPoint point) {
  if (dragItem_ < 0) return;
  // The drag is cleared before anything else. The capture is released only if this list still
  // holds it.
  const int from = std::exchange(dragItem_, -1);
  Update(dropTarget_);
  dropTarget_ = -1;
  if (::GetCapture() == m_hWnd) ReleaseCapture();
  const int target = HitTest(point);
  // Dropping outside any item or on the dragged item sends nothing. Otherwise the notification
  // carries the target in iItem and the dragged index in lParam.
  if (target < 0 || target == from) return;
  SetHotItem(target);
  NMLISTVIEW info;
  info.iItem = target;
  info.lParam = from;
  info.ptAction = point;
  Notify(info.hdr, LVN_LIST_DRAGSWITCH);
}

void CGListCtrl::DrawItem(CDC& dc, int index) {
  RECT rowRect;
  GetItemRect(index, &rowRect, LVIR_BOUNDS);
  CRect row(rowRect);
  // Extends the row to the item area's right edge, so the background reaches the scroll strip even
  // when the columns are narrower.
  row.right = std::max(row.right, GetItemArea().right);
  if (itemBk_)
    host_sdk::StretchBitmap(dc, itemBk_, row);
  else
    dc.FillSolidRect(&row, itemBkColor_);
  const bool selected = GetItemState(index, LVIS_SELECTED) != 0;
  // Selection wins with alpha 110; a drop target that is not selected gets 60; otherwise the hot
  // item gets a white wash at 24.
  if (selected || index == dropTarget_) {
    HBITMAP fill = CreateColorBoardImage(host_sdk::kHighlight, row.Width(), row.Height());
    DrawPicture(dc, fill, row.left, row.top, row.Width(), row.Height(), selected ? 110 : 60);
    ::DeleteObject(static_cast<HGDIOBJ>(fill));
  } else if (index == GetHotItem()) {
    HBITMAP fill = CreateColorBoardImage(RGB(0xFF, 0xFF, 0xFF), row.Width(), row.Height());
    DrawPicture(dc, fill, row.left, row.top, row.Width(), row.Height(), 24);
    ::DeleteObject(static_cast<HGDIOBJ>(fill));
  }
  // The callback's picture is drawn opaque into the icon rectangle and then deleted.
  if (HBITMAP picture = ItemBitmap(index)) {
    const CRect icon = ItemIconRect(index);
    DrawPicture(dc, picture, icon.left, icon.top, icon.Width(), icon.Height(), 255);
    ::DeleteObject(static_cast<HGDIOBJ>(picture));
  }
  // No text is drawn while the label is being edited. A text callback replaces the built-in text
  // drawing entirely.
  if (GetEditingItem() == index) return;
  RECT label;
  GetItemRect(index, &label, LVIR_LABEL);
  if (drawText_) {
    drawText_(&dc, index, &label, drawTextContext_);
    return;
  }
  CRect text(label);
  text.DeflateRect(4, 0);
  host_sdk::DrawControlText(dc, GetItemText(index, 0), text,
                            DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX, GetFont(), GetTextColor());
}
