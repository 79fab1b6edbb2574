/*
 * Builds a layered tool tip from a skin and looks up its controls by id. Any control may be
 * missing, so every setter checks its pointer first. The window is clipped to a shape with cut
 * corners, and that shape is rebuilt after each move. Ratings pick one of three star pictures per
 * star. The item kind decides whether the stars or one of the two kind lines show. A click on Open
 * hands the stored target to the opener.
 */
#include "library_frame/lib_tool_tip.h"

#include <cmath>

#include "host_sdk/core/opener.h"

CLibToolTipWnd::CLibToolTipWnd(CTessellor* layout, LPCWSTR skinFile, CWnd* parent, UINT id, const RECT& rect,
                               BOOL fade, COLORREF colorKey, BYTE alpha) {
  CreateLayered(layout, skinFile, parent, id, rect, fade, colorKey, alpha);
  SetOutline();
  m_pTitle = GetCtrl<CGStatic>(kTitleId);
  m_pDescription = GetCtrl<CGStatic>(kDescriptionId);
  m_pDownloads = GetCtrl(kDownloadsId);
  // The five star controls have consecutive ids, starting at kFirstStarId.
  for (int i = 0; i < 5; ++i) m_pStars[i] = GetCtrl<CGStatic>(kFirstStarId + static_cast<UINT>(i));
  m_pKindA = GetCtrl(kKindAId);
  m_pKindB = GetCtrl(kKindBId);
  m_pOpen = GetCtrl<CGButton>(kOpenId);
  if (m_pTitle) m_pTitle->EnableEndEllipsis(TRUE);
  if (m_pDescription) m_pDescription->EnableEndEllipsis(TRUE);
  if (CTessellor* own = GetLayout()) {
    m_hStarEmpty = own->LoadImageTag(L"IDC_PV_TOOLTIPS_IMAGE_STAR_0");
    m_hStarHalf = own->LoadImageTag(L"IDC_PV_TOOLTIPS_IMAGE_STAR_1");
    m_hStarFull = own->LoadImageTag(L"IDC_PV_TOOLTIPS_IMAGE_STAR_2");
  }
  // Rating 0 gives every star the empty picture.
  SetRating(0.0f);
}

CLibToolTipWnd::~CLibToolTipWnd() {
  DestroyCtrl();
  DestroyWindow();
}

// A rectangle with its corners cut by two pixels.
void CLibToolTipWnd::SetOutline() {
  if (!m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  const int w = client.Width();
  const int h = client.Height();
  // The region is built from five strips. For w = 10 and h = 8, row 0 spans x 2..8, row 1 spans x
  // 1..9, rows 2..5 span the full width, row 6 spans x 1..9 and row 7 spans x 2..8.
  HRGN region = ::CreateRectRgn(2, 0, w - 2, 1);
  const RECT parts[4] = {{1, 1, w - 1, 2}, {0, 2, w, h - 2}, {1, h - 2, w - 1, h - 1}, {2, h - 1, w - 2, h}};
  for (const RECT& r : parts) {
    HRGN part = ::CreateRectRgn(r.left, r.top, r.right, r.bottom);
    ::CombineRgn(region, region, part, RGN_OR);
    ::DeleteObject(part);
  }
  // Once SetWindowRgn succeeds, the system owns the region, so it is not deleted here.
  SetWindowRgn(region, FALSE);
}

void CLibToolTipWnd::MoveWindowPos(const RECT& rect, BOOL repaint) {
  CGLayerBaseWnd::MoveWindowPos(rect, repaint);
  // The outline depends on the client size, so it is rebuilt after each move.
  SetOutline();
}

void CLibToolTipWnd::SetTitleText(LPCWSTR text) {
  if (m_pTitle) m_pTitle->SetWindowTextW(text);
}

void CLibToolTipWnd::SetDescriptionText(LPCWSTR text) {
  if (m_pDescription) m_pDescription->SetWindowTextW(text);
}

void CLibToolTipWnd::SetDownloadCount(int count) {
  // Repeated counts are skipped. Because the last count starts at 0, a first call with 0 sets no
  // text.
  if (!m_pDownloads || count == m_nLastDownloads) return;
  CString text;
  text.Format(L"%d", count);
  m_pDownloads->SetWindowTextW(text);
  m_nLastDownloads = count;
}

void CLibToolTipWnd::SetRating(float rating) {
  // NaN fails both comparisons, so test for the range positively.
  if (!(rating >= 0.0f && rating <= 5.0f)) return;
  // For 3.6, full is 3 and rounded is 4: stars 1–3 are full, star 4 is half and star 5 is empty.
  // For 3.4, rounded is also 3, so star 4 is empty.
  const int full = static_cast<int>(rating);
  const int rounded = static_cast<int>(rating + 0.5f);
  for (int i = 1; i <= 5; ++i) {
    HBITMAP image = m_hStarEmpty;
    if (i <= full)
      image = m_hStarFull;
    else if (i == full + 1 && full < rounded)
      image = m_hStarHalf;
    if (m_pStars[i - 1]) m_pStars[i - 1]->SetBkImage(image);
  }
  m_fRating = rating;
}

HBITMAP CLibToolTipWnd::GetStarImage(int n) const {
  // Gives null for n outside 1..5 or for a star control that is missing.
  if (n < 1 || n > 5 || !m_pStars[n - 1]) return nullptr;
  return m_pStars[n - 1]->GetBkImage();
}

void CLibToolTipWnd::SetItemKind(int kind) {
  // Without the first kind control, or for a kind outside 0..2, nothing changes.
  if (!m_pKindA || kind < 0 || kind > 2) return;
  for (CGStatic* star : m_pStars)
    if (star) star->ShowWindow(kind == 0 ? SW_SHOW : SW_HIDE);
  m_pKindA->ShowWindow(kind == 1 ? SW_SHOW : SW_HIDE);
  if (m_pKindB) m_pKindB->ShowWindow(kind == 2 ? SW_SHOW : SW_HIDE);
  // Open is enabled only for a rated item, which is the only kind that also shows the stars.
  if (m_pOpen) m_pOpen->EnableWindow(kind == 0);
}

BOOL CLibToolTipWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The Open click is consumed even when no target is set. Every other command goes to the base
  // window.
  if (LOWORD(wParam) == kOpenId && HIWORD(wParam) == BN_CLICKED) {
    // Only web addresses leave the tip; the opener refuses anything else.
    if (!m_strOpenTarget.IsEmpty()) OpenAddress(m_strOpenTarget);
    return TRUE;
  }
  return CGLayerBaseWnd::OnCommand(wParam, lParam);
}
