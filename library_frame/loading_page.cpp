/*
 * Creates the skinned wait page and loads its twelve frame bitmaps by tag, together with the
 * animation rectangle. It then starts a 100 ms timer. Each tick advances the frame, wrapping after
 * the last, and invalidates only the centred animation rectangle. Painting draws the page into an
 * off-screen bitmap, draws the frame over it with magenta as the transparent colour, and copies
 * the result to the screen in one pass. Animate stops or restarts the timer and leaves the current
 * frame in place.
 */
#include "library_frame/loading_page.h"

CLibraryLoadingPage::CLibraryLoadingPage(CWnd* parent, CTessellor* layout, const RECT& rect) {
  CreateSkinned(layout, L"skin_Library_Loading_Page.xml", parent, kId, rect,
                WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
  if (CTessellor* own = GetLayout()) {
    for (int i = 0; i < kFrames; ++i) {
      CString tag;
      // Frame i is loaded from tag IDC_WAIT_(i+1): i = 0 gives IDC_WAIT_1 and i = 11 gives
      // IDC_WAIT_12.
      tag.Format(L"IDC_WAIT_%d", i + 1);
      m_hFrames[i] = own->LoadImageTag(tag);
    }
    own->GetRectTag(L"IDC_ICON_ANIMATION", m_rcAnimation);
  }
  // Without a layout every frame stays null, and painting then skips the frame.
  m_hCurrent = m_hFrames[0];
  SetTimer(kTimerId, kFrameMs);
}

CLibraryLoadingPage::~CLibraryLoadingPage() {
  // The timer is killed only while the window still exists.
  if (m_hWnd) KillTimer(kTimerId);
  DestroyCtrl();
  DestroyWindow();
}

void CLibraryLoadingPage::Animate(BOOL on) {
  // Killing the timer first means Animate(TRUE) restarts the 100 ms period, while Animate(FALSE)
  // freezes the current frame.
  KillTimer(kTimerId);
  if (on) SetTimer(kTimerId, kFrameMs);
}

CRect CLibraryLoadingPage::GetAnimationRect() const {
  CRect client;
  GetClientRect(&client);
  const int w = m_rcAnimation.Width();
  const int h = m_rcAnimation.Height();
  // Centres the rectangle; for example, a 400-pixel client with a 64-pixel animation gives left =
  // 168.
  const int left = client.left + (client.Width() - w) / 2;
  const int top = client.top + (client.Height() - h) / 2;
  return CRect(left, top, left + w, top + h);
}

LRESULT CLibraryLoadingPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kTimerId) {
    // Frame 11 wraps back to 0.
    m_nFrame = (m_nFrame + 1) % kFrames;
    m_hCurrent = m_hFrames[m_nFrame];
    InvalidateRect(GetAnimationRect(), FALSE);
    return 0;
  }
  // Background erasing is skipped because OnPaint covers the whole client area from its off-screen
  // bitmap.
  if (message == WM_ERASEBKGND) return 1;
  return CGBaseWnd::WindowProc(message, wParam, lParam);
}

void CLibraryLoadingPage::OnPaint(CDC& dc) {
  CRect client;
  GetClientRect(&client);
  if (client.IsRectEmpty()) return;
  CDC memory;
  memory.CreateCompatibleDC(&dc);
  CBitmap buffer;
  buffer.CreateCompatibleBitmap(&dc, client.Width(), client.Height());
  HBITMAP old = memory.SelectObject(&buffer);
  PaintView(&memory);
  if (m_hCurrent) {
    const CRect at = GetAnimationRect();
    CDC frame;
    frame.CreateCompatibleDC(&dc);
    HGDIOBJ oldFrame = frame.SelectObject(static_cast<HGDIOBJ>(m_hCurrent));
    BITMAP bm{};
    ::GetObject(m_hCurrent, sizeof(bm), &bm);
    // The frame bitmap is stretched to the animation rectangle, and its magenta pixels are left
    // out.
    memory.TransparentBlt(at.left, at.top, at.Width(), at.Height(), &frame, 0, 0, bm.bmWidth, bm.bmHeight,
                          RGB(255, 0, 255));
    frame.SelectObject(oldFrame);
  }
  dc.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
  // The previous bitmap is selected back into the memory DC before both the DC and the buffer are
  // destroyed.
  memory.SelectObject(static_cast<HGDIOBJ>(old));
}
