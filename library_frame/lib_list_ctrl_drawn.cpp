/*
 * Owner-drawn list control that paints every item itself over a tiled background bitmap. OnPaint
 * tiles the background into a back buffer the size of the client area, then calls a callback once
 * per visible item for a bitmap. It draws each item in icon or report style and copies the buffer
 * to the screen. Mouse handlers track a hot item and a hot spot inside it. The default message
 * path records which label is being edited, so that item's text is not drawn under the edit box.
 * The parent hears of scroll changes, key releases and hovers, and column resizing by the header
 * is refused.
 */
#include "library_frame/lib_list_ctrl_drawn.h"

#include <algorithm>

#include "host_sdk/ui/controls_input.h"
#include "host_sdk/storage/settings.h"

namespace {

// Pen for the outline of selected report rows; kSelectFill, blended at kSelectAlpha out of 255
// (about 10%), tints them.
constexpr COLORREF kFrameColor = RGB(0x00, 0x00, 0xFF);  // 0xFF0000
constexpr COLORREF kSelectFill = RGB(0x0A, 0x24, 0xFF);  // 0xFF240A
constexpr BYTE kSelectAlpha = 25;
// The host's hand cursor resource.
constexpr UINT kHandCursorId = 1445;

// Null when the host gives no settings interface; callers then keep the context's current font.
HFONT StandardFont() {
  IBasicSetting* s = GetIBasicSetting();
  return s ? s->GetStandardFont() : nullptr;
}

// Heights are made positive, so a top-down bitmap that reports a negative height still measures
// right; a null or unreadable bitmap measures 0 by 0.
CSize BitmapSize(HBITMAP bitmap) {
  BITMAP bm{};
  if (!bitmap || !::GetObject(bitmap, sizeof(bm), &bm)) return CSize(0, 0);
  return CSize(bm.bmWidth, bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight);
}

}  // namespace

CMCliblistctrl::CMCliblistctrl() = default;

// Each memory context gets its original bitmap back before it is deleted, because a bitmap still
// selected into a context can't be deleted. The background bitmap is owned here and freed with the
// control.
CMCliblistctrl::~CMCliblistctrl() {
  if (m_dcBack.m_hDC) {
    m_dcBack.SelectObject(m_hOldBack);
    m_dcBack.DeleteDC();
  }
  m_bmBack.DeleteObject();
  if (m_dcBackground.m_hDC) {
    m_dcBackground.SelectObject(m_hOldBackground);
    m_dcBackground.DeleteDC();
  }
  if (m_hBackground) ::DeleteObject(m_hBackground);
  DestroyWindow();
}

// The back buffer is sized to the new client area. The background context selects a bitmap here
// only if SetBackGroundBitmap came first; otherwise that call selects it later.
BOOL CMCliblistctrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  if (!CListCtrl::Create(style | WS_CLIPCHILDREN, rect, parent, id)) return FALSE;
  RebuildBackBuffer();
  m_dcBackground.CreateCompatibleDC(nullptr);
  if (m_hBackground) m_hOldBackground = m_dcBackground.SelectObject(static_cast<HGDIOBJ>(m_hBackground));
  return TRUE;
}

// The context is made once; each later call swaps out and deletes the old bitmap before making one
// of the new size. The size is at least 1 by 1, so a zero-size client still gets a bitmap.
void CMCliblistctrl::RebuildBackBuffer() {
  CRect client;
  GetClientRect(&client);
  if (!m_dcBack.m_hDC) {
    m_dcBack.CreateCompatibleDC(nullptr);
  } else {
    m_dcBack.SelectObject(m_hOldBack);
    m_bmBack.DeleteObject();
  }
  m_bmBack.CreateCompatibleBitmap(&m_dcBack, std::max(client.Width(), 1), std::max(client.Height(), 1));
  m_hOldBack = m_dcBack.SelectObject(&m_bmBack);
}

// The buffer must follow the new size, or OnPaint would copy a stale or clipped picture.
void CMCliblistctrl::MoveWindow(const RECT& rect, BOOL repaint) {
  CWnd::MoveWindow(&rect, repaint);
  if (m_hWnd) {
    Invalidate(FALSE);
    RebuildBackBuffer();
  }
}

void CMCliblistctrl::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
  MoveWindow(CRect(x, y, x + width, y + height), repaint);
}

// Items are drawn from the back buffer rather than by the native control, so the whole client is
// invalidated before the native scroll.
void CMCliblistctrl::Scroll(int dx, int dy) {
  Invalidate(TRUE);
  SendMessage(LVM_SCROLL, static_cast<WPARAM>(dx), static_cast<LPARAM>(dy));
}

// A nonzero flag sets the size that report rows stretch icons to. Zero sets the icon-view box:
// when not empty, its top offsets the bitmap from the item's top and the bitmap is centred across
// the item.
void CMCliblistctrl::SetIconRect(int left, int top, int right, int bottom, int flag) {
  (flag ? m_rcSmallIcon : m_rcIcon) = CRect(left, top, right, bottom);
}

// Hot spots are tested by UpdateHot relative to the item's icon, or to the centred icon box. A
// nonzero flag sets the report-view spot.
void CMCliblistctrl::SetHotSpotRect(const RECT& rect, int flag) { (flag ? m_rcHotReport : m_rcHotIcon) = rect; }

// For each item, the callback gets the index, an out bitmap and userValue, and returns nonzero to
// have the item drawn. The control deletes any returned bitmap after use, and a set userValue also
// turns on NM_HOVER.
void CMCliblistctrl::SetDrawItemCallback(LISTDRAWITEMPROC callback, CWnd* userValue) {
  m_pfnDrawItem = callback;
  m_pUserValue = userValue;
}

// A null bitmap is ignored and the old background stays. Otherwise the control takes ownership,
// deleting the previous bitmap unless it is the same handle, and stores the size for tiling.
void CMCliblistctrl::SetBackGroundBitmap(HBITMAP bitmap) {
  if (!bitmap) return;
  if (m_dcBackground.m_hDC && m_hOldBackground) m_dcBackground.SelectObject(m_hOldBackground);
  m_hOldBackground = nullptr;
  if (m_hBackground && m_hBackground != bitmap) ::DeleteObject(m_hBackground);
  m_hBackground = bitmap;
  const CSize size = BitmapSize(bitmap);
  m_nBkWidth = size.cx;
  m_nBkHeight = size.cy;
  if (m_dcBackground.m_hDC) m_hOldBackground = m_dcBackground.SelectObject(static_cast<HGDIOBJ>(bitmap));
}

// The bitmap is tiled from the origin in steps of its own size. For example, a 64 by 32 bitmap
// over 150 by 70 is drawn at x 0, 64, 128 and y 0, 32, 64, nine copies with the last ones clipped.
void CMCliblistctrl::TileBackground(CDC& dc, int width, int height) {
  if (!m_hBackground || m_nBkWidth <= 0 || m_nBkHeight <= 0) return;
  for (int x = 0; x < width; x += m_nBkWidth)
    for (int y = 0; y < height; y += m_nBkHeight)
      dc.BitBlt(x, y, m_nBkWidth, m_nBkHeight, &m_dcBackground, 0, 0, SRCCOPY);
}

void CMCliblistctrl::OnPaint(CDC& dc) {
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  GetScrollInfo(SB_VERT, &info, SIF_ALL);
  const int now[5] = {info.nMin, info.nMax, static_cast<int>(info.nPage), info.nPos, info.nTrackPos};
  // The five scroll values are compared with the last copy, so the parent is posted
  // WM_LIST_SCROLLCHANGED, with this list as wParam, only when one of them changed.
  if (!std::equal(now, now + 5, m_scroll)) {
    std::copy(now, now + 5, m_scroll);
    if (CWnd* parent = GetParent()) parent->PostMessage(WM_LIST_SCROLLCHANGED, reinterpret_cast<WPARAM>(this), 0);
  }
  // Without a background nothing is painted, and WM_ERASEBKGND then falls through to the base.
  if (!m_hBackground) return;
  CRect client;
  GetClientRect(&client);
  TileBackground(m_dcBack, client.Width(), client.Height());
  // The item count is one past the last index; RedrawItems clamps it.
  RedrawItems(0, GetItemCount(), &m_dcBack);
  dc.BitBlt(0, 0, client.Width(), client.Height(), &m_dcBack, 0, 0, SRCCOPY);
}

// The range is clamped first: with 5 items, -3 to 10 becomes 0 to 4. Reversed ranges and a missing
// callback give FALSE. Items with no rect, or outside the client, are skipped before the callback
// is called, and any bitmap it returns is deleted on every path.
BOOL CMCliblistctrl::RedrawItems(int first, int last, CDC* target) {
  if (last < first || !m_pfnDrawItem) return FALSE;
  last = std::min(last, GetItemCount() - 1);
  first = std::max(first, 0);
  CRect client;
  GetClientRect(&client);
  for (int i = first; i <= last; ++i) {
    CRect bounds;
    if (!GetItemRect(i, &bounds, LVIR_BOUNDS)) continue;
    CRect visible;
    if (!visible.IntersectRect(bounds, client)) continue;
    CRect icon;
    GetItemRect(i, &icon, LVIR_ICON);
    HBITMAP bitmap = nullptr;
    if (!m_pfnDrawItem(i, &bitmap, m_pUserValue)) continue;
    if (!target) {
      // Without a context the item is repainted through the window.
      InvalidateRect(bounds, FALSE);
      if (bitmap) ::DeleteObject(bitmap);
      continue;
    }
    if (IsReportView())
      DrawReportItem(*target, i, bitmap, bounds);
    else
      DrawIconItem(*target, i, bitmap, bounds, icon);
    if (bitmap) ::DeleteObject(bitmap);
  }
  return TRUE;
}

void CMCliblistctrl::DrawIconItem(CDC& dc, int index, HBITMAP bitmap, const CRect& bounds, const CRect& icon) {
  const CSize size = BitmapSize(bitmap);
  CRect at(icon.left, icon.top, icon.left + size.cx, icon.top + size.cy);
  if (!m_rcIcon.IsRectEmpty()) {
    const int left = bounds.left + (bounds.Width() - size.cx) / 2;
    at = CRect(left, bounds.top + m_rcIcon.top, left + size.cx, bounds.top + m_rcIcon.top + size.cy);
  }
  if (bitmap) {
    CDC source;
    source.CreateCompatibleDC(&dc);
    HGDIOBJ old = source.SelectObject(static_cast<HGDIOBJ>(bitmap));
    dc.BitBlt(at.left, at.top, size.cx, size.cy, &source, 0, 0, SRCCOPY);
    source.SelectObject(old);
  }
  // The edited item gets no label, so text doesn't show through the edit box.
  if (index == m_nEditItem) return;
  const int inset = bounds.Height() / 10;
  CRect text(bounds.left + inset, at.bottom, bounds.right - inset, at.bottom + 20);
  CFont font;
  HFONT oldFont = nullptr;
  if (HFONT standard = StandardFont()) oldFont = static_cast<HFONT>(dc.SelectObject(static_cast<HGDIOBJ>(standard)));
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(m_crText);
  dc.DrawText(GetItemText(index, 0), &text, DT_CENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
  if (oldFont) dc.SelectObject(static_cast<HGDIOBJ>(oldFont));
}

// The row is composed in its own bitmap and copied once. It holds the tiled background, the icon
// stretched to the small-icon size at its offset, the selection frame and tint, and a bold label
// per column.
void CMCliblistctrl::DrawReportItem(CDC& dc, int index, HBITMAP bitmap, const CRect& bounds) {
  const int w = bounds.Width();
  const int h = bounds.Height();
  if (w <= 0 || h <= 0) return;
  CDC row;
  row.CreateCompatibleDC(&dc);
  CBitmap rowBitmap;
  rowBitmap.CreateCompatibleBitmap(&dc, w, h);
  HBITMAP oldRow = row.SelectObject(&rowBitmap);
  TileBackground(row, w, h);
  if (bitmap) {
    CRect icon;
    GetItemRect(index, &icon, LVIR_ICON);
    const CSize size = BitmapSize(bitmap);
    CDC source;
    source.CreateCompatibleDC(&dc);
    HGDIOBJ old = source.SelectObject(static_cast<HGDIOBJ>(bitmap));
    row.StretchBlt(icon.left - bounds.left, icon.top - bounds.top, m_rcSmallIcon.Width(), m_rcSmallIcon.Height(),
                   &source, 0, 0, size.cx, size.cy, SRCCOPY);
    source.SelectObject(old);
  }
  // Selected rows always get side lines, but a top edge only when the row above isn't selected and
  // a bottom edge only when the row below isn't. So rows 2 to 4 selected together form one framed
  // block.
  if (GetItemState(index, LVIS_SELECTED) & LVIS_SELECTED) {
    const int count = GetItemCount();
    const bool above = index > 0 && (GetItemState(index - 1, LVIS_SELECTED) & LVIS_SELECTED);
    const bool below = index < count - 1 && (GetItemState(index + 1, LVIS_SELECTED) & LVIS_SELECTED);
    CPen pen(PS_SOLID, 0, kFrameColor);
    HPEN oldPen = row.SelectObject(&pen);
    row.MoveTo(0, 0);
    row.LineTo(0, h);
    row.MoveTo(w - 1, 0);
    row.LineTo(w - 1, h);
    if (!above) {
      row.MoveTo(0, 0);
      row.LineTo(w, 0);
    }
    if (!below) {
      row.MoveTo(0, h - 1);
      row.LineTo(w, h - 1);
    }
    row.SelectObject(static_cast<HGDIOBJ>(oldPen));
    CDC fill;
    fill.CreateCompatibleDC(&dc);
    CBitmap fillBitmap;
    // One filled pixel, stretched over the row with constant alpha, tints the whole row.
    fillBitmap.CreateCompatibleBitmap(&dc, 1, 1);
    HBITMAP oldFill = fill.SelectObject(&fillBitmap);
    fill.FillSolidRect(0, 0, 1, 1, kSelectFill);
    BLENDFUNCTION blend;
    blend.SourceConstantAlpha = kSelectAlpha;
    row.AlphaBlend(0, 0, w, h, &fill, 0, 0, 1, 1, blend);
    fill.SelectObject(static_cast<HGDIOBJ>(oldFill));
  }
  CFont bold;
  LOGFONTW lf{};
  HFONT standard = StandardFont();
  HFONT oldFont = nullptr;
  // If there is no standard font or the bold copy fails, the row keeps the context's font.
  if (standard && ::GetObject(standard, sizeof(lf), &lf)) {
    lf.lfWeight = FW_BOLD;
    if (bold.CreateFontIndirect(&lf)) oldFont = row.SelectObject(&bold);
  }
  row.SetBkMode(TRANSPARENT);
  row.SetTextColor(m_crText);
  // Each cell is moved into row coordinates and aligned by its column's format; column 0 is
  // skipped for the edited item.
  for (int c = 0; c < GetColumnCount(); ++c) {
    if (c == 0 && index == m_nEditItem) continue;
    CRect cell;
    if (!GetSubItemRect(index, c, LVIR_LABEL, cell)) continue;
    cell.OffsetRect(-bounds.left, -bounds.top);
    LVCOLUMNW col;
    col.mask = LVCF_FMT;
    GetColumn(c, &col);
    const int justify = col.fmt & LVCFMT_JUSTIFYMASK;
    const UINT align = justify == LVCFMT_CENTER ? DT_CENTER : justify == LVCFMT_RIGHT ? DT_RIGHT : DT_LEFT;
    row.DrawText(GetItemText(index, c), &cell, align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  if (oldFont) row.SelectObject(static_cast<HGDIOBJ>(oldFont));
  dc.BitBlt(bounds.left, bounds.top, w, h, &row, 0, 0, SRCCOPY);
  row.SelectObject(static_cast<HGDIOBJ>(oldRow));
}

// A negative index does nothing, so callers can pass a hot item of -1.
void CMCliblistctrl::RedrawOne(int index) {
  CRect bounds;
  if (index >= 0 && GetItemRect(index, &bounds, LVIR_BOUNDS)) InvalidateRect(bounds, FALSE);
}

// An item is hot only while tracking, visible, not in a marquee and not editing; otherwise -1.
// When it changes, the old and the new item are repainted. The hot part equals the item when the
// point falls inside the view's hot-spot rect, measured from the icon or from the centred icon
// box.
void CMCliblistctrl::UpdateHot(CPoint point) {
  int item = -1;
  if (m_bTracking && m_hWnd && IsWindowVisible() && !m_bMarquee && m_nEditItem < 0) item = HitTest(point);
  if (item >= 0) ::SetCursor(::LoadCursor(nullptr, kHandCursorId));
  if (item != m_nHotItem) {
    RedrawOne(m_nHotItem);
    m_nHotItem = item;
    RedrawOne(item);
  }
  int part = -1;
  if (item >= 0) {
    CRect bounds;
    GetItemRect(item, &bounds, LVIR_BOUNDS);
    CRect icon;
    GetItemRect(item, &icon, LVIR_ICON);
    CPoint at(point.x - icon.left, point.y - icon.top);
    const CRect& spot = IsReportView() ? m_rcHotReport : m_rcHotIcon;
    if (!IsReportView() && !m_rcIcon.IsRectEmpty()) {
      const int left = bounds.left + (bounds.Width() - m_rcIcon.Width()) / 2;
      at = CPoint(point.x - left, point.y - bounds.top - m_rcIcon.top);
    }
    if (spot.PtInRect(at)) part = item;
  }
  if (part != m_nHotPart) {
    m_nHotPart = part;
    RedrawOne(item);
  }
}

void CMCliblistctrl::OnMouseMove(WPARAM keys, CPoint point) {
  // NM_HOVER goes to the parent on each move, but only when a user value is set and no label is
  // being edited.
  if (m_pUserValue && m_nEditItem < 0) {
    NMHDR hdr;
    host_sdk::SendNotify(*this, hdr, NM_HOVER);
  }
  // Tracking starts with the first move, as a mouse-leave request would.
  m_bTracking = 1;
  UpdateHot(point);
  CListCtrl::OnMouseMove(keys, point);
}

void CMCliblistctrl::OnMouseLeave() {
  // While a label is edited the hot item stays set; tracking stops either way.
  if (m_nHotItem >= 0 && m_nEditItem < 0) {
    const int old = m_nHotItem;
    m_nHotItem = -1;
    m_nHotPart = -1;
    RedrawOne(old);
  }
  m_bTracking = 0;
  CListCtrl::OnMouseLeave();
}

LRESULT CMCliblistctrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // The parent gets LVN_LIST_KEYUP with the key before the default handling.
    case WM_KEYUP: {
      NMLISTKEYUP info;
      info.wVKey = static_cast<WORD>(wParam);
      host_sdk::SendNotify(*this, info.hdr, LVN_LIST_KEYUP);
      return CListCtrl::WindowProc(message, wParam, lParam);
    }
    // After the base scrolls, the content has moved under a still mouse, so the hot item is worked
    // out again from the cursor.
    case WM_MOUSEWHEEL: {
      const LRESULT r = CListCtrl::WindowProc(message, wParam, lParam);
      POINT pt{};
      GetCursorPos(&pt);
      ScreenToClient(&pt);
      UpdateHot(pt);
      return r;
    }
    case WM_LBUTTONDOWN: {
      const CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      if (HitTest(pt) >= 0) ::SetCursor(::LoadCursor(nullptr, kHandCursorId));
      // The marquee flag is cleared on every press, so hot tracking resumes afterwards.
      m_bMarquee = 0;
      return CListCtrl::WindowProc(message, wParam, lParam);
    }
    case WM_ERASEBKGND:
      // With a background, OnPaint covers the whole client, so erasing is reported done;
      // non-client painting is swallowed.
      if (m_hBackground) return 1;
      return CListCtrl::WindowProc(message, wParam, lParam);
    case WM_NCPAINT:
      return 0;
    default: {
      // Label editing state follows the core's edit.
      const LRESULT r = CListCtrl::WindowProc(message, wParam, lParam);
      const int editing = m_hWnd ? GetEditingItem() : -1;
      if (editing != m_nEditItem) {
        m_nEditItem = editing;
        // When an edit starts the hot item is repainted, since hot tracking is off while
        // m_nEditItem is set.
        if (editing >= 0) RedrawOne(m_nHotItem);
      }
      return r;
    }
  }
}

BOOL CMCliblistctrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
  // Both the ANSI and the wide codes are caught; a result of 1 cancels the header's drag and
  // double-click sizing.
  if (hdr && (hdr->code == HDN_BEGINTRACKA || hdr->code == HDN_BEGINTRACKW || hdr->code == HDN_DIVIDERDBLCLICKA ||
              hdr->code == HDN_DIVIDERDBLCLICKW)) {
    // Columns keep their widths.
    if (result) *result = 1;
    return TRUE;
  }
  return CListCtrl::OnNotify(wParam, lParam, result);
}
