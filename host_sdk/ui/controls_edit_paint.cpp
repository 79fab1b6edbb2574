// Painting of the edit controls: text, selection, caret, hint and spin buttons.

#include <algorithm>

#include "host_sdk/ui/controls_draw.h"
#include "host_sdk/ui/controls_edit.h"
#include "host_sdk/storage/settings.h"

namespace {

// The space kept between the frame and the text on each side when the text area is the whole
// client area.
constexpr int kTextInset = 3;

// When GetRect yields the client rectangle (no text rectangle set, or one equal to the client), it
// is narrowed by kTextInset on the left and right; any other rectangle is used as set.
CRect TextArea(const CEdit& edit) {
  CRect r;
  edit.GetRect(&r);
  CRect client;
  edit.GetClientRect(&client);
  if (r == client) r.DeflateRect(kTextInset, 0);
  return r;
}

}  // namespace

// Measures the drawn width of each prefix and returns the boundary nearest x; on a tie the earlier
// one wins. Because it works from DisplayText, password bullets are measured as shown.
int CEdit::PositionFromX(int x) const {
  const CString text = DisplayText();
  const int left = TextArea(*this).left;
  int best = 0;
  int bestDistance = std::abs(x - left);
  for (int i = 1; i <= text.GetLength(); ++i) {
    const int distance = std::abs(x - (left + host_sdk::TextWidth(text.Left(i), GetFont())));
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

void CEdit::DrawEditText(CDC& dc, COLORREF color) {
  const CRect area = TextArea(*this);
  const CString text = DisplayText();
  const HFONT font = GetFont();
  const UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_NOCLIP;
  // Saving the DC lets the clip to the text area be undone at the end. Text beyond the area is cut
  // off, with no scrolling.
  const int saved = dc.SaveDC();
  dc.IntersectClipRect(&area);
  host_sdk::DrawControlText(dc, text, area, format, font, color);
  int start, end;
  GetSel(start, end);
  const bool focused = CWnd::GetFocus() == this;
  // The selection is overdrawn in highlight colours on top of the plain text. The selection and
  // the caret show only while this edit has the focus.
  if (focused && start != end) {
    CRect selection = area;
    selection.left = area.left + host_sdk::TextWidth(text.Left(start), font);
    selection.right = area.left + host_sdk::TextWidth(text.Left(end), font);
    dc.FillSolidRect(&selection, host_sdk::kHighlight);
    host_sdk::DrawControlText(dc, text.Mid(start, end - start), selection, format, font, host_sdk::kHighlightText);
  }
  if (focused) {
    const int x = area.left + host_sdk::TextWidth(text.Left(caret_), font);
    // The caret is one pixel wide, inset 3 pixels top and bottom, and at least 1 pixel tall.
    dc.FillSolidRect(x, area.top + 3, 1, std::max(1, static_cast<int>(area.Height()) - 6), color);
  }
  dc.RestoreDC(saved);
}

void CEdit::OnPaint(CDC& dc) {
  CRect client;
  GetClientRect(&client);
  const bool enabled = IsWindowEnabled() != FALSE;
  // Disabled or read-only edits get the face colour; the border turns to the highlight colour
  // while focused.
  dc.FillSolidRect(&client, enabled && !(GetStyle() & ES_READONLY) ? host_sdk::kWindowFill : host_sdk::kControlFace);
  CBrush border(CWnd::GetFocus() == this ? host_sdk::kHighlight : host_sdk::kControlBorder);
  dc.FrameRect(&client, &border);
  DrawEditText(dc, enabled ? host_sdk::kControlText : host_sdk::kControlTextDisabled);
}

void CGEdit::OnPaint(CDC& dc) {
  CRect client;
  GetClientRect(&client);
  // A picture takes precedence. With the parent's background and no picture, nothing is filled and
  // no frame is drawn.
  if (bkImage_) {
    host_sdk::StretchBitmap(dc, bkImage_, client);
  } else if (!parentBk_) {
    dc.FillSolidRect(&client, host_sdk::kWindowFill);
    CBrush border(CWnd::GetFocus() == this ? host_sdk::kHighlight : host_sdk::kControlBorder);
    dc.FrameRect(&client, &border);
  }
  // The hint replaces text and caret only while the edit is empty and unfocused and has a hint.
  if (Text().IsEmpty() && CWnd::GetFocus() != this && !hint_.IsEmpty()) {
    CRect area = TextArea(*this);
    host_sdk::DrawControlText(dc, hint_, area, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS,
                              GetFont(), host_sdk::kHintText);
    return;
  }
  DrawEditText(dc, IsWindowEnabled() ? textColor_ : host_sdk::kControlTextDisabled);
}

void CGSpinTimeEdit::OnPaint(CDC& dc) {
  // The spin strip is painted over the right kSpinWidth pixels after the edit, matching the hit
  // area in WindowProc.
  CGEdit::OnPaint(dc);
  CRect client;
  GetClientRect(&client);
  const CRect spin(client.right - kSpinWidth, client.top, client.right, client.bottom);
  dc.FillSolidRect(&spin, host_sdk::kControlFace);
  const COLORREF arrow = IsWindowEnabled() ? host_sdk::kControlText : host_sdk::kControlTextDisabled;
  host_sdk::DrawArrow(dc, CRect(spin.left, spin.top, spin.right, spin.top + spin.Height() / 2), true, arrow);
  host_sdk::DrawArrow(dc, CRect(spin.left, spin.top + spin.Height() / 2, spin.right, spin.bottom), false, arrow);
}
