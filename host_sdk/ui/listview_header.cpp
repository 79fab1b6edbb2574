// The column header of the list-view control.

#include <algorithm>

#include "host_sdk/ui/controls_input.h"
#include "host_sdk/ui/listview.h"

namespace {

// A pointer within 4 pixels either side of a column's right edge counts as being on that column's
// divider.
constexpr int kDividerReach = 4;

}  // namespace

CHeaderCtrl::~CHeaderCtrl() { DestroyWindow(); }

// The header asks its parent list for all column data. When the parent is not a CListCtrl this is
// null, and the methods below then report no columns and no rectangles.
CListCtrl* CHeaderCtrl::List() const { return dynamic_cast<CListCtrl*>(GetParent()); }

int CHeaderCtrl::GetItemCount() const {
  const CListCtrl* list = List();
  return list ? list->GetColumnCount() : 0;
}

// Starts at the list's negative horizontal scroll offset and adds the widths of the earlier
// columns, so the header moves with the scrolled rows. For example, with scrollX_ 30 and widths
// 100 and 80, column 1 spans x 70 to 150.
BOOL CHeaderCtrl::GetItemRect(int index, RECT* rect) const {
  const CListCtrl* list = List();
  if (!list || !rect || index < 0 || index >= list->GetColumnCount()) return FALSE;
  CRect client;
  GetClientRect(&client);
  int left = -list->scrollX_;
  for (int c = 0; c < index; ++c) left += list->GetColumnWidth(c);
  *rect = CRect(left, 0, left + list->GetColumnWidth(index), client.Height());
  return TRUE;
}

// Columns are checked in order and the first close enough wins. When a narrow column puts two
// right edges within reach, the lower index is returned.
int CHeaderCtrl::DividerAt(int x) const {
  for (int c = 0; c < GetItemCount(); ++c) {
    CRect r;
    GetItemRect(c, &r);
    if (std::abs(x - r.right) <= kDividerReach) return c;
  }
  return -1;
}

// Each column is the half-open range left <= x < right, so a point on a shared edge belongs to the
// column on its right.
int CHeaderCtrl::ColumnAt(int x) const {
  for (int c = 0; c < GetItemCount(); ++c) {
    CRect r;
    GetItemRect(c, &r);
    if (x >= r.left && x < r.right) return c;
  }
  return -1;
}

LRESULT CHeaderCtrl::NotifyHeader(UINT code, int column) {
  NMHEADERW info;
  info.iItem = column;
  return host_sdk::SendNotify(*this, info.hdr, code);
}

LRESULT CHeaderCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const int x = GET_X_LPARAM(lParam);
  // The handle is kept because the parent's reply to a notification may destroy this window. It is
  // checked with IsWindow before any member state is touched.
  const HWND self = m_hWnd;
  switch (message) {
    case WM_LBUTTONDOWN: {
      const int divider = DividerAt(x);
      if (divider >= 0) {
        // Tracking starts only if the parent returns zero to HDN_BEGINTRACKW and the header still
        // exists. Capturing the mouse keeps moves and the release coming while the pointer is off
        // the header.
        if (NotifyHeader(HDN_BEGINTRACKW, divider) == 0 && IsWindow(self)) {
          tracking_ = divider;
          ::SetCapture(m_hWnd);
        }
        return 0;
      }
      // A press away from any divider records its column for the click test on release. This is -1
      // between or past the columns.
      pressed_ = ColumnAt(x);
      if (pressed_ >= 0) Invalidate();
      return 0;
    }
    case WM_LBUTTONDBLCLK: {
      const int divider = DividerAt(x);
      if (divider >= 0) {
        NotifyHeader(HDN_DIVIDERDBLCLICKW, divider);
        return 0;
      }
      pressed_ = ColumnAt(x);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (tracking_ >= 0) {
        if (CListCtrl* list = List()) {
          CRect r;
          GetItemRect(tracking_, &r);
          // The tracked width is the pointer's x minus the column's left edge, never below zero.
          // For example, with left 70 and x 65 the width becomes 0.
          list->SetColumnWidth(tracking_, std::max(x - static_cast<int>(r.left), 0));
        }
        ::SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
      } else if (DividerAt(x) >= 0) {
        ::SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
      }
      return 0;
    case WM_LBUTTONUP: {
      if (tracking_ >= 0) {
        // Tracking is cleared before capture is released and HDN_ENDTRACKW is sent, so code
        // running during that notification sees no drag in progress.
        const int column = std::exchange(tracking_, -1);
        if (::GetCapture() == m_hWnd) ReleaseCapture();
        NotifyHeader(HDN_ENDTRACKW, column);
        return 0;
      }
      const int pressed = std::exchange(pressed_, -1);
      Invalidate();
      // A click is reported only when the release lands on the same column as the press. The
      // pressed look is cleared either way.
      if (pressed >= 0 && pressed == ColumnAt(x)) NotifyHeader(HDN_ITEMCLICKW, pressed);
      return 0;
    }
    default:
      return CControlWnd::WindowProc(message, wParam, lParam);
  }
}
