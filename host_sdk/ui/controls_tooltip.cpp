#include "host_sdk/ui/controls_tooltip.h"

#include <memory>

#include "host_sdk/ui/controls_draw.h"
#include "host_sdk/ui/controls_input.h"
#include "host_sdk/gdi/image_utils.h"

namespace {

constexpr int kPadding = 4;
constexpr int kCursorGap = 20;

}  // namespace

CGToolTipWnd::~CGToolTipWnd() { DestroyWindow(); }

CGToolTipWnd& CGToolTipWnd::Instance() {
  thread_local std::unique_ptr<CGToolTipWnd> tip;
  if (!tip || !IsWindow(tip->m_hWnd)) {
    tip = std::make_unique<CGToolTipWnd>();
    tip->CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"ToolTip", L"", WS_POPUP, CRect(0, 0, 1, 1), nullptr, 0);
    host_sdk::RegisterTopWindow(tip.get());
  }
  return *tip;
}

void CGToolTipWnd::ShowText(const CString& text, POINT screen) {
  SetWindowText(text);
  const int width = host_sdk::TextWidth(text, GetFont()) + 2 * kPadding;
  const int height = GetFontHeight(GetFont()) + 2 * kPadding;
  MoveWindow(screen.x, screen.y, width, height);
  host_sdk::BringWindowToTop(this);
  ShowWindow(SW_SHOWNA);
}

void CGToolTipWnd::Hide() { ShowWindow(SW_HIDE); }

CString CGToolTipWnd::GetText() const {
  if (!(GetStyle() & WS_VISIBLE)) return CString();
  CString text;
  GetWindowText(text);
  return text;
}

void CGToolTipWnd::OnPaint(CDC& dc) {
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, RGB(0xFF, 0xFF, 0xE1));
  CBrush border(host_sdk::kControlBorder);
  dc.FrameRect(&client, &border);
  CString text;
  GetWindowText(text);
  client.DeflateRect(kPadding, 0);
  host_sdk::DrawControlText(dc, text, client, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, GetFont(),
                            host_sdk::kControlText);
}

namespace host_sdk {

void ToolTipTracker::OnMouseMove(CWnd& control) {
  if (text_.IsEmpty() || shown_) return;
  control.SetTimer(kTipTimer, CGToolTipWnd::kDelayMs);
}

bool ToolTipTracker::OnTimer(CWnd& control, UINT_PTR id) {
  if (id != kTipTimer) return false;
  control.KillTimer(kTipTimer);
  if (text_.IsEmpty() || !control.IsWindowVisible()) return true;
  POINT cursor;
  GetCursorPos(&cursor);
  cursor.y += kCursorGap;
  CGToolTipWnd::Instance().ShowText(text_, cursor);
  shown_ = true;
  return true;
}

void ToolTipTracker::Cancel(CWnd& control) {
  control.KillTimer(kTipTimer);
  if (shown_) CGToolTipWnd::Instance().Hide();
  shown_ = false;
}

}  // namespace host_sdk
