#pragma once
// Pixels of a room's list as the host paints its window tree, and what a
// list cell must show: a picture (many colours) and a caption.

#include <QImage>
#include <QSet>

#include "host_sdk/gdi/gdi_paint_tree.h"
#include "host_sdk/gdi/gdi_qt.h"
#include "host_sdk/core/window.h"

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

// Distinct colours inside the rectangle.
inline int ColoursIn(const QImage& image, const CRect& rect) {
  QSet<QRgb> colours;
  for (int y = std::max<int>(rect.top, 0); y < std::min<int>(rect.bottom, image.height()); ++y)
    for (int x = std::max<int>(rect.left, 0); x < std::min<int>(rect.right, image.width()); ++x)
      colours.insert(image.pixel(x, y) & 0xFFFFFFu);
  return colours.size();
}

// Pixels near white (caption text) inside the rectangle.
inline int LightPixelsIn(const QImage& image, const CRect& rect) {
  int count = 0;
  for (int y = std::max<int>(rect.top, 0); y < std::min<int>(rect.bottom, image.height()); ++y)
    for (int x = std::max<int>(rect.left, 0); x < std::min<int>(rect.right, image.width()); ++x)
      if (qRed(image.pixel(x, y)) > 0xC0 && qGreen(image.pixel(x, y)) > 0xC0 && qBlue(image.pixel(x, y)) > 0xC0)
        ++count;
  return count;
}

}  // namespace library_test
