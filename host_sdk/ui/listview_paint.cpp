// The list-view control: pictures and painting.

#include <algorithm>
#include <utility>

#include "host_sdk/ui/controls_draw.h"
#include "host_sdk/gdi/image_list.h"
#include "host_sdk/ui/listview.h"

using host_sdk::DrawControlText;

// Returns nullptr and changes nothing when which is outside 0..2; otherwise swaps in the new list,
// caches its image size (an empty size for a null list) and returns the list it replaced. Scroll
// is clamped before the repaint and the scroll-state update so both see a valid position.
CImageList* CListCtrl::SetImageList(CImageList* list, int which) {
  if (which < 0 || which >= 3) return nullptr;
  CImageList* old = std::exchange(imageLists_[which], list);
  imageSizes_[which] = list ? list->GetImageSize() : CSize();
  ClampScroll();
  Invalidate();
  UpdateScrollState();
  return old;
}

// A null handle is ignored and keeps any pending maker, but any other handle cancels the maker.
// The control deletes the bitmap it replaces, so passing the handle it already holds must return
// early or that bitmap would be deleted while still in use.
void CListCtrl::SetBackGroundBitmap(HBITMAP bitmap) {
  if (!bitmap) return;
  makeBackground_ = nullptr;
  if (bitmap == background_) return;
  if (background_) ::DeleteObject(static_cast<HGDIOBJ>(background_));
  background_ = bitmap;
  Invalidate(FALSE);
}

// Nothing is built here; the maker and size are kept until the next GetBackGroundBitmap call,
// normally from the repaint requested below.
void CListCtrl::SetBackGroundMaker(BackgroundMaker make, int width, int height) {
  makeBackground_ = std::move(make);
  backgroundSize_ = CSize(width, height);
  Invalidate(FALSE);
}

// Builds the background lazily, at most once per maker: the maker is cleared before it runs, so a
// second call just returns the cached bitmap. A null result, or the handle already held, keeps the
// current bitmap; a new handle deletes the old one first.
HBITMAP CListCtrl::GetBackGroundBitmap() {
  if (makeBackground_) {
    // Taken first: the maker may replace itself or the picture.
    const BackgroundMaker make = std::exchange(makeBackground_, nullptr);
    if (HBITMAP made = make(backgroundSize_.cx, backgroundSize_.cy); made && made != background_) {
      if (background_) ::DeleteObject(static_cast<HGDIOBJ>(background_));
      background_ = made;
    }
  }
  return background_;
}

// A bitmap, tiled over the area, wins over the colour; with no bitmap and bkColor_ set to
// CLR_INVALID nothing is painted, leaving what the DC already holds.
void CListCtrl::DrawBackground(CDC& dc, const CRect& area) {
  if (GetBackGroundBitmap()) {
    host_sdk::TileBitmap(dc, background_, area);
  } else if (bkColor_ != CLR_INVALID) {
    dc.FillSolidRect(&area, bkColor_);
  }
}

void CListCtrl::OnPaint(CDC& dc) {
  LayoutHeader();
  CRect area = GetItemArea();
  // The saved state is restored at the end, undoing both clip reductions.
  const int saved = dc.SaveDC();
  dc.IntersectClipRect(&area);
  // The background is drawn before the header strip is cut from the clip, so it also covers the
  // area under the header.
  DrawBackground(dc, area);
  area.top += HeaderHeight();
  dc.IntersectClipRect(&area);
  const int count = GetItemCount();
  // With no items last is -1 and the loop never runs.
  int first = 0, last = count - 1;
  if (IsReportView()) {
    first = topIndex_;
    // One row past a full page is included so partly shown rows at the bottom are drawn.
    last = std::min(count - 1, topIndex_ + GetCountPerPage() + 1);
  } else if (count > 0) {
    const int perRow = ItemsPerRow();
    // Icon rows are at least 1 pixel high so the divisions below cannot divide by zero.
    const int rowHeight = std::max<LONG>(1, GetIconSpacing().cy);
    first = std::max(0, scrollY_ / rowHeight * perRow);
    // Example: scrollY_ 250, row height 100, 4 per row, area 300 high gives first = 2*4 = 8 and
    // last = (550/100+1)*4-1 = 23, clamped to count-1.
    last = std::min(count - 1, ((scrollY_ + area.Height()) / rowHeight + 1) * perRow - 1);
  }
  for (int i = first; i <= last; ++i) {
    CRect bounds = ItemBounds(i);
    CRect visible;
    // The range is only an estimate; each item is still tested against the clip area.
    if (visible.IntersectRect(bounds, area)) DrawItem(dc, i);
  }
  dc.RestoreDC(saved);
}

void CListCtrl::DrawItem(CDC& dc, int index) {
  const UINT state = GetItemState(index, ~0u);
  // The item being edited is drawn unselected so the editor sits on plain background.
  const bool selected = (state & LVIS_SELECTED) != 0 && (editItem_ != index);
  const bool hot = index == hotItem_;
  // The bitmap from ItemBitmap is deleted at the end of this method, so each paint gets and frees
  // its own copy.
  HBITMAP picture = ItemBitmap(index);
  int image = -1;
  // Owner-data items have no entries in items_, so they get no list image.
  if (!picture && !IsOwnerData()) image = items_[static_cast<std::size_t>(index)].image;
  const COLORREF text = selected ? host_sdk::kHighlightText : textColor_;

  if (IsReportView()) {
    RECT selectRect;
    GetItemRect(index, &selectRect, LVIR_SELECTBOUNDS);
    if (selected)
      dc.FillSolidRect(&selectRect, host_sdk::kHighlight);
    else if (hot)
      dc.FillSolidRect(&selectRect, host_sdk::kHotFill);
    const CRect icon = ItemIconRect(index);
    if (picture) {
      const int saved = dc.SaveDC();
      dc.IntersectClipRect(&icon);
      host_sdk::DrawBitmap(dc, picture, icon.left, icon.top);
      dc.RestoreDC(saved);
    } else if (image >= 0 && imageLists_[LVSIL_SMALL]) {
      imageLists_[LVSIL_SMALL]->Draw(&dc, image, icon.TopLeft(), ILD_TRANSPARENT);
    }
    int left = ItemBounds(index).left;
    for (int c = 0; c < GetColumnCount(); ++c) {
      const Column& column = columns_[static_cast<std::size_t>(c)];
      CRect cell(left, selectRect.top, left + column.width, selectRect.bottom);
      left = cell.right;
      // Column 0 text starts after the icon, while the next column still starts at the column's
      // full width.
      if (c == 0) cell.left = icon.right;
      if (c == 0 && editItem_ == index) continue;
      cell.DeflateRect(4, 0);
      UINT format = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX;
      if (column.format == LVCFMT_CENTER) format |= DT_CENTER;
      if (column.format == LVCFMT_RIGHT) format |= DT_RIGHT;
      DrawControlText(dc, GetItemText(index, column.subItem), cell, format, GetFont(),
                      selected || c == 0 ? text : textColor_);
    }
  } else {
    const CRect icon = ItemIconRect(index);
    CRect label = ItemLabelRect(index);
    if (picture) {
      host_sdk::DrawBitmap(dc, picture, icon.left, icon.top);
    } else if (image >= 0 && imageLists_[LVSIL_NORMAL]) {
      imageLists_[LVSIL_NORMAL]->Draw(&dc, image, icon.TopLeft(), ILD_TRANSPARENT);
    }
    if (editItem_ != index) {
      if (selected)
        dc.FillSolidRect(&label, host_sdk::kHighlight);
      else if (hot)
        dc.FillSolidRect(&label, host_sdk::kHotFill);
      label.DeflateRect(2, 0);
      DrawControlText(dc, GetItemText(index, 0), label,
                      DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX, GetFont(), text);
    }
  }
  if (picture) ::DeleteObject(static_cast<HGDIOBJ>(picture));
  // The focus rectangle is drawn last, over the fill and text, and only while this control has
  // keyboard focus.
  if ((state & LVIS_FOCUSED) && CWnd::GetFocus() == this) {
    RECT focus;
    GetItemRect(index, &focus, LVIR_SELECTBOUNDS);
    dc.DrawFocusRect(&focus);
  }
}

// Paints the face, then each column: a pressed fill, a 1-pixel separator inset 4 pixels top and
// bottom, an optional sort arrow and the heading. It finishes with a bottom border. Without an
// owning list only the face is painted.
void CHeaderCtrl::OnPaint(CDC& dc) {
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, host_sdk::kControlFace);
  const CListCtrl* list = List();
  if (!list) return;
  for (int c = 0; c < list->GetColumnCount(); ++c) {
    CRect r;
    GetItemRect(c, &r);
    if (c == pressed_) dc.FillSolidRect(&r, host_sdk::kControlFacePressed);
    dc.FillSolidRect(r.right - 1, r.top + 4, 1, r.Height() - 8, host_sdk::kControlBorder);
    const auto& column = list->columns_[static_cast<std::size_t>(c)];
    CRect text = r;
    text.DeflateRect(6, 0);
    if (c == list->sortColumn_) {
      host_sdk::DrawArrow(dc, CRect(text.right - 10, r.top, text.right, r.bottom), list->sortAscending_,
                          host_sdk::kControlText);
      // The arrow takes 10 pixels at the right of the text area, and the text gives up 12, leaving
      // a 2-pixel gap.
      text.right -= 12;
    }
    UINT format = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX;
    if (column.format == LVCFMT_CENTER) format |= DT_CENTER;
    if (column.format == LVCFMT_RIGHT) format |= DT_RIGHT;
    DrawControlText(dc, column.heading, text, format, list->GetFont(), host_sdk::kControlText);
  }
  dc.FillSolidRect(client.left, client.bottom - 1, client.Width(), 1, host_sdk::kControlBorder);
}
