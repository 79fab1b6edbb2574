#pragma once
// Pixels of a room's list as the host paints its window tree, and what a
// list cell must show: a picture (many colours) and a caption.

#include <QImage>

#include <algorithm>

#include "host_sdk/gdi/gdi_paint_tree.h"
#include "host_sdk/gdi/gdi_qt.h"
#include "host_sdk/core/window.h"
#include "test_support/display/pixels.h"

namespace library_test {

// The window and its children, painted as the host paints them.
inline QImage PaintedWindow(CWnd& window) {
  host_sdk::EnsureGuiApplication();
  CRect client;
  window.GetClientRect(&client);
  QImage image(std::max(client.Width(), 1), std::max(client.Height(), 1), QImage::Format_RGB32);
  image.fill(0xFF000000u);
  window.Invalidate(TRUE);
  {
    CImageDC dc(image);
    host_sdk::PaintWindowTree(window, dc);
  }
  return image;
}

using test_display::ColoursIn;
using test_display::LightPixelsIn;

}  // namespace library_test
