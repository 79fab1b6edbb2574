/*
 * Draws and drives a skinned static label and a skinned scroll bar. CGStatic stretches its
 * background picture over the client area, then draws its text on one line, vertically centred and
 * aligned by its style, and reports a left press plus release inside it to the parent as
 * WM_STATIC_CLICKED. CGScrollBar keeps a range, a (total, visible) pair and a position: PageSize
 * turns the visible share into range units, GetMaxPos caps the position, and every setter clamps
 * pos_ into [min_, GetMaxPos()]. GetThumbRect maps the position onto the track in proportion, the
 * mouse handlers map pixels back, and only user moves through MoveTo notify the parent.
 */
#include "host_sdk/ui/controls_static.h"

#include <algorithm>

#include "host_sdk/gdi/image_utils.h"
#include "host_sdk/ui/controls_draw.h"
#include "host_sdk/ui/controls_input.h"

// ---------------------------------------------------------------------------
// CGStatic

CGStatic::~CGStatic() { DestroyWindow(); }

BOOL CGStatic::Create(LPCWSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(L"STATIC", text, style, rect, parent, id);
}

void CGStatic::SetBkImage(HBITMAP bitmap) {
  bkImage_ = bitmap;
  Invalidate();
}

void CGStatic::EnableEndEllipsis(BOOL enable) {
  ellipsis_ = enable != FALSE;
  Invalidate();
}

// The hot and pressed colours are accepted and dropped; the normal colour is always replaced, the
// disabled one only when a real colour is passed.
void CGStatic::SetTextColor(COLORREF normal, COLORREF, COLORREF, COLORREF disabled) {
  textColor_ = normal;
  if (disabled != CLR_DEFAULT_TEXT) disabledColor_ = disabled;
  Invalidate();
}

void CGStatic::SetHandCursor(BOOL hand) { hand_ = hand != FALSE; }

LRESULT CGStatic::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEMOVE:
      // Set on every move, because a SetCursor request lasts only until the next mouse move.
      if (hand_) ::SetCursor(LoadCursor(nullptr, IDC_HAND));
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      pressed_ = true;
      return 0;
    case WM_LBUTTONUP: {
      // A release with no press in this control, such as a button that went down elsewhere, sends
      // nothing; exchange clears the flag so each press gives at most one click.
      if (!std::exchange(pressed_, false)) return 0;
      CRect client;
      GetClientRect(&client);
      // The click counts only when the button comes up inside the client rectangle, so dragging
      // off the label before releasing cancels it.
      if (client.PtInRect(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))))
        host_sdk::SendControlMessage(*this, WM_STATIC_CLICKED);
      return 0;
    }
    default:
      return CControlWnd::WindowProc(message, wParam, lParam);
  }
}

void CGStatic::OnPaint(CDC& dc) {
  CRect client;
  GetClientRect(&client);
  if (bkImage_) host_sdk::StretchBitmap(dc, bkImage_, client);
  CString text;
  GetWindowText(text);
  UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
  // Only an exact SS_CENTER or SS_RIGHT picks that alignment; any other combination of the two
  // bits draws left-aligned.
  const DWORD align = GetStyle() & (SS_CENTER | SS_RIGHT);
  if (align == SS_CENTER) format |= DT_CENTER;
  if (align == SS_RIGHT) format |= DT_RIGHT;
  // The ellipsis is on when either EnableEndEllipsis or the SS_ENDELLIPSIS style asks for it.
  if (ellipsis_ || (GetStyle() & SS_ENDELLIPSIS)) format |= DT_END_ELLIPSIS;
  host_sdk::DrawControlText(dc, text, client, format, GetFont(),
                            IsWindowEnabled() ? textColor_ : disabledColor_);
}

// ---------------------------------------------------------------------------
// CGScrollBar

CGScrollBar::~CGScrollBar() { DestroyWindow(); }

BOOL CGScrollBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(L"SCROLLBAR", L"", style, rect, parent, id);
}

BOOL CGScrollBar::Create(LPCWSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(L"SCROLLBAR", caption, style, rect, parent, id);
}

// Fails before the window exists. sizes[1] is the thumb picture; its height for an upright bar or
// its width for a horizontal one becomes the shortest thumb, and a size of zero or less falls back
// to kMinThumb.
BOOL CGScrollBar::Customize(const RECT& rect, const HBITMAP images[4], HBITMAP background, const SIZE sizes[4]) {
  if (!m_hWnd) return FALSE;
  MoveWindow(rect);
  if (images) SetImages(images[0], images[1], images[2], images[3]);
  SetParentBK(background);
  if (sizes) {
    const LONG thumb = Vertical() ? sizes[1].cy : sizes[1].cx;
    minThumb_ = thumb > 0 ? static_cast<int>(thumb) : kMinThumb;
  }
  return TRUE;
}

// A reversed range collapses onto the minimum: SetRange(10, 5) gives 10..10. The position is
// clamped afterwards because GetMaxPos depends on the new range.
void CGScrollBar::SetRange(int minimum, int maximum, BOOL redraw) {
  min_ = minimum;
  max_ = std::max(minimum, maximum);
  pos_ = std::clamp(pos_, min_, GetMaxPos());
  if (redraw) Invalidate();
}

void CGScrollBar::GetRange(int& minimum, int& maximum) const {
  minimum = min_;
  maximum = max_;
}

void CGScrollBar::SetThumbLength(int total, int visible) {
  // Negative counts count as zero; the page size changes with them, so the position is clamped
  // again.
  total_ = std::max(total, 0);
  visible_ = std::max(visible, 0);
  pos_ = std::clamp(pos_, min_, GetMaxPos());
  Invalidate();
}

void CGScrollBar::GetThumbLength(int& total, int& visible) const {
  total = total_;
  visible = visible_;
}

// At least 1, so a wheel notch always asks for a move.
void CGScrollBar::SetStepSize(int step) { step_ = std::max(step, 1); }

int CGScrollBar::PageSize() const {
  const std::int64_t span = static_cast<std::int64_t>(max_) - min_;
  if (total_ <= 0 || visible_ >= total_) return static_cast<int>(span);
  return static_cast<int>(span * visible_ / total_);
}

// Never below min_, even when the page exceeds the span.
int CGScrollBar::GetMaxPos() const { return std::max(min_, max_ - PageSize()); }

void CGScrollBar::SetPos(int pos, BOOL redraw) {
  pos_ = std::clamp(pos, min_, GetMaxPos());
  if (redraw) Invalidate();
}

void CGScrollBar::SetImages(HBITMAP track, HBITMAP thumb, HBITMAP thumbHot, HBITMAP thumbPressed) {
  images_[0] = track;
  images_[1] = thumb;
  images_[2] = thumbHot;
  images_[3] = thumbPressed;
  Invalidate();
}

void CGScrollBar::SetParentBK(HBITMAP background) {
  parentBk_ = background;
  Invalidate();
}

int CGScrollBar::TrackLength() const {
  CRect client;
  GetClientRect(&client);
  return Vertical() ? client.Height() : client.Width();
}

// Same share in pixels, then held between minThumb_ and the track: a 200 px track with visible 50
// of 1000 gives 10, raised to 16.
int CGScrollBar::ThumbLength() const {
  const int track = TrackLength();
  if (total_ <= 0 || visible_ >= total_) return track;
  const int length = static_cast<int>(static_cast<std::int64_t>(track) * visible_ / total_);
  return std::min(track, std::max(length, minThumb_));
}

CRect CGScrollBar::GetThumbRect() const {
  CRect client;
  GetClientRect(&client);
  const int travel = TrackLength() - ThumbLength();
  const int range = GetMaxPos() - min_;
  // Offset is travel * (pos - min) / range: a 200 px track with a 50 px thumb has travel 150, and
  // with range 75 position 25 puts the thumb 50 px in; a zero range pins it at the start.
  const int offset = range > 0 ? static_cast<int>(static_cast<std::int64_t>(travel) * (pos_ - min_) / range) : 0;
  if (Vertical()) return CRect(client.left, client.top + offset, client.right, client.top + offset + ThumbLength());
  return CRect(client.left + offset, client.top, client.left + offset + ThumbLength(), client.bottom);
}

// The mouse coordinate along the bar's axis: y for an upright bar, x for a horizontal one.
int CGScrollBar::Along(LPARAM lp) const { return Vertical() ? GET_Y_LPARAM(lp) : GET_X_LPARAM(lp); }

void CGScrollBar::MoveTo(int pos) {
  const int clamped = std::clamp(pos, min_, GetMaxPos());
  // Nothing is redrawn or sent when clamping leaves the position as it was.
  if (clamped == pos_) return;
  pos_ = clamped;
  Invalidate();
  host_sdk::SendControlMessage(*this, WM_SCROLLBAR_MOVED);
}

LRESULT CGScrollBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      const CRect thumb = GetThumbRect();
      const int at = Along(lParam);
      const int thumbStart = Vertical() ? thumb.top : thumb.left;
      const int thumbEnd = Vertical() ? thumb.bottom : thumb.right;
      // A press on the thumb starts a drag: the grab point within the thumb is kept and the mouse
      // is captured so moves beyond the bar still reach it. A press elsewhere on the track moves
      // one page towards the press, at least one unit even when the page is zero.
      if (at >= thumbStart && at < thumbEnd) {
        dragOffset_ = at - thumbStart;
        ::SetCapture(m_hWnd);
        Invalidate();
      } else {
        const int page = std::max(PageSize(), 1);
        MoveTo(at < thumbStart ? pos_ - page : pos_ + page);
      }
      return 0;
    }
    case WM_MOUSEMOVE: {
      // Re-requested on each move so WM_MOUSELEAVE comes and clears hot_; the bar is repainted
      // only on entering the hot state.
      host_sdk::TrackMouseLeave(*this);
      if (!hot_) Invalidate();
      hot_ = true;
      // The drag follows the mouse only while the left button is still held.
      if (dragOffset_ >= 0 && (wParam & MK_LBUTTON)) {
        const int travel = TrackLength() - ThumbLength();
        const int range = GetMaxPos() - min_;
        if (travel > 0) {
          // start is where the thumb's leading edge would now be; scaling by range / travel with
          // half of travel added rounds to the nearest position. With travel 150, range 75 and
          // start 51: 3825 + 75 = 3900, / 150 = 26. MoveTo clamps starts outside the track.
          const int start = Along(lParam) - dragOffset_;
          const std::int64_t scaled = static_cast<std::int64_t>(start) * range;
          // Nearest position for the thumb's new place.
          MoveTo(min_ + static_cast<int>((scaled + (scaled >= 0 ? travel / 2 : -travel / 2)) / travel));
        }
      }
      return 0;
    }
    case WM_LBUTTONUP:
      // Ends the drag; the capture is released only if this bar still holds it, since the router
      // may already have ended it.
      if (dragOffset_ >= 0) {
        dragOffset_ = -1;
        if (::GetCapture() == m_hWnd) ReleaseCapture();
        Invalidate();
      }
      return 0;
    case WM_MOUSELEAVE:
      if (hot_) Invalidate();
      hot_ = false;
      return 0;
    case WM_MOUSEWHEEL: {
      // Whole notches only, so a delta smaller than WHEEL_DELTA moves nothing; a positive delta
      // lowers the position, so 240 with step 3 moves back by 6.
      const int notches = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
      MoveTo(pos_ - notches * step_);
      return 0;
    }
    default:
      return CControlWnd::WindowProc(message, wParam, lParam);
  }
}

void CGScrollBar::DrawBarPicture(CDC& dc, HBITMAP picture, const CRect& rect) const {
  // The rounded ends keep their size (half the bar's breadth each); only the
  // middle stretches along the bar, so a long thumb is no tapering sliver.
  const CSize size = host_sdk::BitmapSize(picture);
  // Half the picture's shorter side: an upright 12 x 40 picture keeps 6 px at each end.
  const int end = std::min(size.cx, size.cy) / 2;
  if (Vertical())
    StretchImage(dc.GetSafeHdc(), rect.left, rect.top, rect.Width(), rect.Height(), picture, 0, end, 0, end);
  else
    StretchImage(dc.GetSafeHdc(), rect.left, rect.top, rect.Width(), rect.Height(), picture, end, 0, end, 0);
}

void CGScrollBar::OnPaint(CDC& dc) {
  CRect client;
  GetClientRect(&client);
  // Copies the part of the parent's background under the bar into the bar at (0, 0): the window
  // rectangle is turned from screen into parent client coordinates to find the source point.
  if (parentBk_) {
    // The bar's place in the parent's background.
    CRect place;
    GetWindowRect(&place);
    if (CWnd* parent = GetParent()) parent->ScreenToClient(&place);
    CDC source;
    source.CreateCompatibleDC(&dc);
    HGDIOBJ old = source.SelectObject(static_cast<HGDIOBJ>(parentBk_));
    dc.BitBlt(0, 0, client.Width(), client.Height(), &source, place.left, place.top, SRCCOPY);
    source.SelectObject(old);
  }
  // The track picture goes over the background; a plain face is filled only when there is neither
  // track picture nor background.
  if (images_[0])
    DrawBarPicture(dc, images_[0], client);
  else if (!parentBk_)
    dc.FillSolidRect(&client, host_sdk::kControlFace);
  // With everything in view there is nothing to drag: the track alone.
  if (GetMaxPos() <= min_) return;
  CRect thumb = GetThumbRect();
  HBITMAP picture = images_[1];
  // The pressed picture while dragging, else the hot one while hovered, each only when given;
  // otherwise the normal thumb picture.
  if (dragOffset_ >= 0 && images_[3])
    picture = images_[3];
  else if (hot_ && images_[2])
    picture = images_[2];
  if (picture) {
    DrawBarPicture(dc, picture, thumb);
  } else {
    // Without a picture the thumb is a solid bar inset 3 px on both sides across the bar's
    // breadth, coloured by drag and hover state.
    thumb.DeflateRect(Vertical() ? 3 : 0, Vertical() ? 0 : 3);
    dc.FillSolidRect(&thumb, dragOffset_ >= 0 ? host_sdk::kHighlight
                                              : (hot_ ? host_sdk::kControlBorder : host_sdk::kControlTextDisabled));
  }
}
