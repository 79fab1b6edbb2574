/*
 * Draws and drives owner-painted push, check and radio buttons. WindowProc turns mouse and key
 * messages into the hot, pressed and inside flags and a pending Space press, and invalidates on
 * each change so that OnPaint redraws. OnPaint asks GetFace for the state, then FacePicture and
 * FaceTextColor pick the bitmap and text colour, or it draws a flat face with a border. A
 * completed press reaches the virtual OnClicked, which updates the check and sends BN_CLICKED.
 * CGRadioButton overrides OnClicked to clear the rest of its group, and paints a round mark beside
 * its text.
 */
#include "host_sdk/ui/controls_button.h"

#include "host_sdk/ui/controls_draw.h"
#include "host_sdk/ui/controls_input.h"

using host_sdk::SendCommand;

namespace {

// The point is in client coordinates, and GET_X_LPARAM/GET_Y_LPARAM keep the sign, so a captured
// mouse left or above the button reads as outside.
bool Inside(const CWnd& w, LPARAM lp) {
  CRect client;
  w.GetClientRect(&client);
  return client.PtInRect(CPoint(GET_X_LPARAM(lp), GET_Y_LPARAM(lp)));
}

}  // namespace

CGButton::~CGButton() { DestroyWindow(); }

BOOL CGButton::Create(LPCWSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(L"BUTTON", text, style, rect, parent, id);
}

void CGButton::SetCheck(int check) {
  if (check_ == check) return;
  check_ = check;
  Invalidate();
}

void CGButton::SetTextColor(COLORREF normal) {
  // Sets the normal, hot and pressed colours of both the unchecked and the checked set; the
  // disabled colours stay as they were.
  for (Colors& set : colors_) set.normal = set.hot = set.pressed = normal;
  Invalidate();
}

void CGButton::SetTextColor(const Colors& unchecked, const Colors& checked) {
  colors_[0] = unchecked;
  colors_[1] = checked;
  Invalidate();
}

void CGButton::SetImages(HBITMAP normal, HBITMAP hot, HBITMAP pressed, HBITMAP disabled, HBITMAP checked) {
  images_[0] = normal;
  images_[1] = hot;
  images_[2] = pressed;
  images_[3] = disabled;
  images_[4] = checked;
  Invalidate();
}

void CGButton::SetAlignment(UINT align) {
  // Only the horizontal bits survive. DT_LEFT is zero, so passing it yields left alignment.
  align_ = align & (DT_CENTER | DT_RIGHT);
  Invalidate();
}

CGButton::Face CGButton::GetFace() const {
  // The order sets priority: disabled beats a press, a press beats hot, and a checked button shows
  // its Checked face only when the mouse is not over it.
  if (!IsWindowEnabled()) return Face::Disabled;
  if (IsPressed()) return Face::Pressed;
  if (hot_) return Face::Hot;
  if (check_ == BST_CHECKED) return Face::Checked;
  return Face::Normal;
}

HBITMAP CGButton::FacePicture(Face face) const {
  HBITMAP picture = images_[static_cast<int>(face)];
  // A checked button under the mouse has no picture of its own unless a hot one is set, so it
  // keeps its checked picture instead of dropping to normal.
  if (!picture && face == Face::Hot && check_ == BST_CHECKED) picture = images_[4];
  return picture ? picture : images_[0];
}

COLORREF CGButton::FaceTextColor(Face face) const {
  // Row 1 holds the colours for the checked button and row 0 those for the unchecked one.
  // Face::Checked falls to the default case and takes that row's normal colour.
  const Colors& set = colors_[check_ == BST_CHECKED ? 1 : 0];
  switch (face) {
    case Face::Disabled:
      return set.disabled;
    case Face::Hot:
      return set.hot;
    case Face::Pressed:
      return set.pressed;
    default:
      return set.normal;
  }
}

void CGButton::OnClicked() {
  if ((GetStyle() & BS_TYPEMASK) == BS_AUTOCHECKBOX) SetCheck(check_ == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
  SendCommand(*this, BN_CLICKED);
}

LRESULT CGButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEMOVE: {
      host_sdk::TrackMouseLeave(*this);
      const bool inside = Inside(*this, lParam);
      // While the button is held, moving across its edge switches the face between Pressed and
      // not, so that also needs a repaint.
      if (hot_ != inside || (pressed_ && inside_ != inside)) Invalidate();
      hot_ = inside;
      // inside_ is updated only during a press; IsPressed combines it with pressed_.
      if (pressed_) inside_ = inside;
      if (inside) tip_.OnMouseMove(*this);
      return 0;
    }
    case WM_MOUSELEAVE:
      tip_.Cancel(*this);
      if (hot_) Invalidate();
      hot_ = false;
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      tip_.Cancel(*this);
      pressed_ = inside_ = true;
      ::SetCapture(m_hWnd);
      if (CWnd::GetFocus() != this) SetFocus();
      Invalidate();
      return 0;
    case WM_LBUTTONUP: {
      // Ignores a release whose press started elsewhere.
      if (!pressed_) return 0;
      pressed_ = false;
      if (::GetCapture() == m_hWnd) ReleaseCapture();
      Invalidate();
      // A press counts as a click only if the mouse is released inside the client area.
      if (Inside(*this, lParam)) OnClicked();
      return 0;
    }
    case WM_KEYDOWN:
      if (wParam == VK_SPACE) {
        keyPressed_ = true;
        Invalidate();
        return 0;
      }
      if (wParam == VK_RETURN) {
        OnClicked();
        return 0;
      }
      break;
    case WM_KEYUP:
      // Space clicks on release, and only if the press began while this button had the focus;
      // losing the focus clears keyPressed_ and cancels it.
      if (wParam == VK_SPACE && keyPressed_) {
        keyPressed_ = false;
        Invalidate();
        OnClicked();
        return 0;
      }
      break;
    case WM_KILLFOCUS:
      keyPressed_ = false;
      break;
    case WM_TIMER:
      if (tip_.OnTimer(*this, wParam)) return 0;
      break;
    case WM_ENABLE:
      if (!wParam) {
        // A disabled button drops its hot and pressed state, so it does not show them when enabled
        // again.
        pressed_ = hot_ = false;
        tip_.Cancel(*this);
      }
      break;
    case WM_SHOWWINDOW:
      if (!wParam) tip_.Cancel(*this);
      break;
    default:
      break;
  }
  return CControlWnd::WindowProc(message, wParam, lParam);
}

void CGButton::OnPaint(CDC& dc) {
  CRect client;
  GetClientRect(&client);
  const Face face = GetFace();
  if (HBITMAP picture = FacePicture(face)) {
    host_sdk::StretchBitmap(dc, picture, client);
  } else {
    COLORREF fill = host_sdk::kControlFace;
    // A checked button without pictures keeps the pressed fill even at rest, which is how a plain
    // check box shows its state.
    if (face == Face::Pressed || check_ == BST_CHECKED) fill = host_sdk::kControlFacePressed;
    else if (face == Face::Hot) fill = host_sdk::kControlFaceHot;
    dc.FillSolidRect(&client, fill);
    CBrush border(host_sdk::kControlBorder);
    dc.FrameRect(&client, &border);
  }
  CString text;
  GetWindowText(text);
  CRect textRect = client;
  textRect.DeflateRect(4, 0);
  host_sdk::DrawControlText(dc, text, textRect, align_ | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX,
                            GetFont(), FaceTextColor(face));
  if (CWnd::GetFocus() == this && !FacePicture(face)) {
    // One pixel of face inside the border, so that on a button of one text
    // line the mark runs above the caps and below the descenders.
    CRect focus = client;
    focus.DeflateRect(2, 2);
    dc.DrawFocusRect(&focus);
  }
}

// ---------------------------------------------------------------------------

BOOL CGRadioButton::Create(LPCWSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  // A button with no type of its own becomes an auto radio button. An explicit type is kept.
  if ((style & BS_TYPEMASK) == BS_PUSHBUTTON) style |= BS_AUTORADIOBUTTON;
  if (!CGButton::Create(text, style, rect, parent, id)) return FALSE;
  // Radio text starts after the mark, so it is left-aligned by default, unlike the centred push
  // button.
  SetAlignment(DT_LEFT);
  return TRUE;
}

void CGRadioButton::OnClicked() {
  if (CWnd* parent = GetParent()) {
    // The group: back to the last WS_GROUP sibling, forward to the next one.
    const std::vector<CWnd*> siblings = parent->GetChildren();
    std::size_t self = 0;
    while (self < siblings.size() && siblings[self] != this) ++self;
    std::size_t first = self;
    while (first > 0 && !(siblings[first]->GetStyle() & WS_GROUP)) --first;
    std::size_t end = self + 1;
    while (end < siblings.size() && !(siblings[end]->GetStyle() & WS_GROUP)) ++end;
    for (std::size_t i = first; i < end; ++i)
      if (auto* radio = dynamic_cast<CGRadioButton*>(siblings[i]); radio && radio != this)
        radio->SetCheck(BST_UNCHECKED);
  }
  SetCheck(BST_CHECKED);
  SendCommand(*this, BN_CLICKED);
}

void CGRadioButton::OnPaint(CDC& dc) {
  CRect client;
  GetClientRect(&client);
  const Face face = GetFace();
  if (HBITMAP picture = FacePicture(face)) host_sdk::StretchBitmap(dc, picture, client);
  // The mark is at most 14 pixels wide and centred vertically. Example: a 20-pixel-high client
  // gives box 14 and a top offset of 3.
  const int box = std::min(14, static_cast<int>(client.Height()));
  const CRect mark(client.left + 2, client.top + (client.Height() - box) / 2, client.left + 2 + box,
                   client.top + (client.Height() - box) / 2 + box);
  if (!FacePicture(face)) {
    CPen pen(PS_SOLID, 1, host_sdk::kControlBorder);
    CBrush fill(face == Face::Hot || face == Face::Pressed ? host_sdk::kControlFaceHot : host_sdk::kWindowFill);
    // Restoring the saved state deselects the local pens and brushes before their destructors run.
    const int saved = dc.SaveDC();
    dc.SelectObject(&pen);
    dc.SelectObject(&fill);
    dc.Ellipse(&mark);
    if (GetCheck() == BST_CHECKED) {
      CBrush dot(IsWindowEnabled() ? host_sdk::kHighlight : host_sdk::kControlTextDisabled);
      CPen none(PS_NULL, 0, 0);
      dc.SelectObject(&dot);
      dc.SelectObject(&none);
      CRect inner = mark;
      // Deflating the 14-pixel mark by 4 on each side leaves a 6-pixel dot.
      inner.DeflateRect(4, 4);
      dc.Ellipse(&inner);
    }
    dc.RestoreDC(saved);
  }
  CString text;
  GetWindowText(text);
  CRect textRect = client;
  textRect.left = mark.right + 6;
  host_sdk::DrawControlText(dc, text, textRect,
                            GetAlignment() | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX, GetFont(),
                            FaceTextColor(face));
}
