/*
 * Drawing helpers for the skinned controls. The bitmap functions read a bitmap's size first and do
 * nothing for an unreadable or empty bitmap or an empty rectangle. They then select the bitmap
 * into a temporary memory context, which BitmapSource releases on scope exit. Text drawing and
 * arrow drawing save and restore the context's state, so callers see no change to the selected
 * objects or colours.
 */
#include "host_sdk/ui/controls_draw.h"

#include <algorithm>

#include "host_sdk/storage/settings.h"

namespace host_sdk {

namespace {

// A memory context with the bitmap selected, put back on the way out.
class BitmapSource {
 public:
  explicit BitmapSource(HBITMAP bitmap) {
    dc_.CreateCompatibleDC(nullptr);
    old_ = dc_.SelectObject(static_cast<HGDIOBJ>(bitmap));
  }
  ~BitmapSource() {
    // Putting the previous object back releases the bitmap from this memory context before the
    // context is destroyed.
    if (old_) dc_.SelectObject(old_);
  }
  CDC* operator->() { return &dc_; }
  CDC* get() { return &dc_; }

 private:
  CDC dc_;
  HGDIOBJ old_ = nullptr;
};

HFONT FontOrStandard(HFONT font) { return font ? font : GetIBasicSetting()->GetStandardFont(); }

}  // namespace

CSize BitmapSize(HBITMAP bitmap) {
  BITMAP bm;
  if (!bitmap || !::GetObject(static_cast<HGDIOBJ>(bitmap), sizeof(BITMAP), &bm)) return CSize();
  // A top-down bitmap reports a negative height, so its absolute value is used.
  return CSize(bm.bmWidth, std::abs(bm.bmHeight));
}

void DrawBitmap(CDC& dc, HBITMAP bitmap, int x, int y) {
  const CSize size = BitmapSize(bitmap);
  if (size.cx <= 0 || size.cy <= 0) return;
  BitmapSource source(bitmap);
  dc.BitBlt(x, y, size.cx, size.cy, source.get(), 0, 0, SRCCOPY);
}

void StretchBitmap(CDC& dc, HBITMAP bitmap, const RECT& rect) {
  const CSize size = BitmapSize(bitmap);
  const CRect r(rect);
  if (size.cx <= 0 || size.cy <= 0 || r.IsRectEmpty()) return;
  BitmapSource source(bitmap);
  // HALFTONE is set only for this copy; the caller's stretch mode is restored afterwards.
  const int oldMode = dc.SetStretchBltMode(HALFTONE);
  dc.StretchBlt(r.left, r.top, r.Width(), r.Height(), source.get(), 0, 0, size.cx, size.cy, SRCCOPY);
  dc.SetStretchBltMode(oldMode);
}

void TileBitmap(CDC& dc, HBITMAP bitmap, const RECT& rect) {
  const CSize size = BitmapSize(bitmap);
  const CRect r(rect);
  if (size.cx <= 0 || size.cy <= 0 || r.IsRectEmpty()) return;
  BitmapSource source(bitmap);
  for (int y = r.top; y < r.bottom; y += size.cy)
    for (int x = r.left; x < r.right; x += size.cx)
      dc.BitBlt(x, y, std::min<int>(size.cx, r.right - x), std::min<int>(size.cy, r.bottom - y), source.get(), 0, 0,
                SRCCOPY);
}

void DrawControlText(CDC& dc, const CString& text, RECT rect, UINT format, HFONT font, COLORREF color) {
  if (text.IsEmpty()) return;
  // Restoring the saved state puts back the caller's font, background mode and text colour.
  const int saved = dc.SaveDC();
  if (HFONT f = FontOrStandard(font)) dc.SelectObject(static_cast<HGDIOBJ>(f));
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(color);
  dc.DrawText(text, &rect, format);
  dc.RestoreDC(saved);
}

int TextWidth(const CString& text, HFONT font) {
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  if (HFONT f = FontOrStandard(font)) dc.SelectObject(static_cast<HGDIOBJ>(f));
  return dc.GetTextExtent(text).cx;
}

void DrawArrow(CDC& dc, const RECT& rect, bool up, COLORREF color) {
  const CRect r(rect);
  const CPoint c = r.CenterPoint();
  // The arrow's half-width is a quarter of the shorter side and at least 2. Example: an 18x20
  // rectangle gives 4, so a down arrow has a base 8 pixels wide, 2 pixels above the centre, and
  // its tip 3 pixels below the centre.
  const int half = std::max(2, static_cast<int>(std::min(r.Width(), r.Height()) / 4));
  POINT points[3];
  if (up) {
    points[0] = POINT{c.x - half, c.y + half / 2};
    points[1] = POINT{c.x + half, c.y + half / 2};
    points[2] = POINT{c.x, c.y - half / 2 - 1};
  } else {
    points[0] = POINT{c.x - half, c.y - half / 2};
    points[1] = POINT{c.x + half, c.y - half / 2};
    points[2] = POINT{c.x, c.y + half / 2 + 1};
  }
  CPen pen(PS_SOLID, 1, color);
  CBrush brush(color);
  const int saved = dc.SaveDC();
  dc.SelectObject(&pen);
  dc.SelectObject(&brush);
  dc.Polygon(points, 3);
  dc.RestoreDC(saved);
}

}  // namespace host_sdk
