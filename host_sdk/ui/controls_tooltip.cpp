/*
 * Shows the controls' tool tip text in one popup window per GUI thread. A control's ToolTipTracker
 * starts a timer on the control's window at each mouse move; when the timer fires it places the
 * shared CGToolTipWnd 20 px below the cursor and shows it, and Cancel stops the timer and hides
 * the tip. ShowText sizes the popup from the widest line and the line count, and OnPaint splits
 * the text into the same lines again.
 */
#include "host_sdk/ui/controls_tooltip.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "host_sdk/ui/controls_draw.h"
#include "host_sdk/ui/controls_input.h"
#include "host_sdk/gdi/image_utils.h"

namespace {

constexpr int kPadding = 4;
constexpr int kCursorGap = 20;

// The tip's lines: list items' info tips come as several lines joined by
// "\n"; a final line break adds no empty line.
std::vector<CString> Lines(const CString& text) {
  std::vector<CString> lines;
  int start = 0;
  while (start <= text.GetLength()) {
    int end = text.Find(L'\n', start);
    if (end < 0) end = text.GetLength();
    CString line = text.Mid(start, end - start);
    line.TrimRight(L'\r');
    lines.push_back(line);
    start = end + 1;
  }
  if (lines.size() > 1 && lines.back().IsEmpty()) lines.pop_back();
  return lines;
}

}  // namespace

CGToolTipWnd::~CGToolTipWnd() { DestroyWindow(); }

CGToolTipWnd& CGToolTipWnd::Instance() {
  thread_local std::unique_ptr<CGToolTipWnd> tip;
  // Rebuilt when the window was destroyed; thread_local keeps one tip per thread. Registering it
  // puts it in the stack the host paints.
  if (!tip || !IsWindow(tip->m_hWnd)) {
    tip = std::make_unique<CGToolTipWnd>();
    tip->CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"ToolTip", L"", WS_POPUP, CRect(0, 0, 1, 1), nullptr, 0);
    host_sdk::RegisterTopWindow(tip.get());
  }
  return *tip;
}

void CGToolTipWnd::ShowText(const CString& text, POINT screen) {
  SetWindowText(text);
  const std::vector<CString> lines = Lines(text);
  int widest = 0;
  for (const CString& line : lines) widest = std::max(widest, host_sdk::TextWidth(line, GetFont()));
  const int width = widest + 2 * kPadding;
  const int height = GetFontHeight(GetFont()) * static_cast<int>(lines.size()) + 2 * kPadding;
  MoveWindow(screen.x, screen.y, width, height);
  // Raised above the other top windows and shown without activation, so focus stays with the
  // control.
  host_sdk::BringWindowToTop(this);
  ShowWindow(SW_SHOWNA);
}

void CGToolTipWnd::Hide() { ShowWindow(SW_HIDE); }

CString CGToolTipWnd::GetText() const {
  // A hidden tip reports no text even though its window text remains.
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
  const int lineHeight = GetFontHeight(GetFont());
  CRect line(client.left + kPadding, client.top + kPadding, client.right - kPadding, client.top + kPadding + lineHeight);
  for (const CString& part : Lines(text)) {
    host_sdk::DrawControlText(dc, part, line, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, GetFont(),
                              host_sdk::kControlText);
    line.OffsetRect(0, lineHeight);
  }
}

namespace host_sdk {

void ToolTipTracker::OnMouseMove(CWnd& control) {
  // No text means no tip, and a shown tip does not restart the delay.
  if (text_.IsEmpty() || shown_) return;
  control.SetTimer(kTipTimer, CGToolTipWnd::kDelayMs);
}

bool ToolTipTracker::OnTimer(CWnd& control, UINT_PTR id) {
  if (id != kTipTimer) return false;
  control.KillTimer(kTipTimer);
  // The timer is the tip's and is consumed even when nothing is shown because the text is empty or
  // the control is hidden.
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
