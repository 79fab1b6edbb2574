/*
 * Paints each visible window with a handle recursively, parent before children, with the clip and
 * origin set inside saved context states; TreeNeedsPaint walks the same visible tree looking for a
 * pending update.
 */
#include "host_sdk/gdi/gdi_paint_tree.h"

#include <stdexcept>

namespace host_sdk {
namespace {

bool Shown(const CWnd& wnd) { return (wnd.GetStyle() & WS_VISIBLE) != 0; }

// wnd's client area starts at origin (device coordinates of the context).
void PaintAt(CWnd& wnd, CDC& dc, CPoint origin) {
  if (!wnd.m_hWnd || !Shown(wnd)) return;
  CRect client;
  wnd.GetClientRect(&client);
  // This outer save covers the children too, so their clips nest inside this window's clip until
  // the restore at the end.
  const int level = dc.SaveDC();
  dc.SetViewportOrg(origin.x, origin.y);
  dc.IntersectClipRect(0, 0, client.Width(), client.Height());
  {
    // State left by erase or OnPaint is undone here, before any child is painted.
    const int inner = dc.SaveDC();
    wnd.SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    wnd.OnPaint(dc);
    dc.RestoreDC(inner);
  }
  wnd.ValidateRect(nullptr);
  for (CWnd* child : wnd.GetChildren()) {
    CRect r;
    child->GetWindowRect(&r);
    // A child at client (10, 20) of a parent whose origin is (100, 50) is painted at (110, 70).
    wnd.ScreenToClient(&r);
    PaintAt(*child, dc, CPoint(origin.x + r.left, origin.y + r.top));
  }
  dc.RestoreDC(level);
}

}  // namespace

void PaintWindowTree(CWnd& root, CDC& dc) {
  if (!root.IsOnOwnerThread()) throw std::logic_error("PaintWindowTree: windows are painted on their own thread");
  PaintAt(root, dc, dc.GetViewportOrg());
}

bool TreeNeedsPaint(const CWnd& root) {
  // A hidden window hides its whole subtree, as in PaintAt.
  if (!root.m_hWnd || !Shown(root)) return false;
  if (root.GetUpdateRect(nullptr)) return true;
  for (CWnd* child : root.GetChildren())
    if (TreeNeedsPaint(*child)) return true;
  return false;
}

}  // namespace host_sdk
