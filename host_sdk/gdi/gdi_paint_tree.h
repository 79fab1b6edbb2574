#pragma once
// Painting a window tree: each visible window gets WM_ERASEBKGND (wParam the
// context's HDC) and then OnPaint with the context clipped to its rectangle
// and its client origin at (0, 0); children follow their parent, bottom to
// top. Painted windows are validated. Runs on the windows' own thread.

#include "host_sdk/gdi/gdi_dc.h"
#include "host_sdk/core/window.h"

namespace host_sdk {

// Paints root and its visible descendants; root's client area maps to the
// context's current origin.
void PaintWindowTree(CWnd& root, CDC& dc);
// Whether any visible window of the tree awaits repainting.
bool TreeNeedsPaint(const CWnd& root);

}  // namespace host_sdk
