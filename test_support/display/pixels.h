#pragma once
// What a rectangle of a picture shows, read from its pixels: how many
// distinct colours (a picture, a caption, or a bare face) and how many near
// white (light caption text). The rectangle is clipped to the picture.

#include <QImage>
#include <QSet>

#include <algorithm>

#include "host_sdk/core/window.h"

namespace test_display {

inline int ColoursIn(const QImage& image, const CRect& rect) {
  QSet<QRgb> colours;
  for (int y = std::max<int>(rect.top, 0); y < std::min<int>(rect.bottom, image.height()); ++y)
    for (int x = std::max<int>(rect.left, 0); x < std::min<int>(rect.right, image.width()); ++x)
      colours.insert(image.pixel(x, y) & 0xFFFFFFu);
  return colours.size();
}

inline int LightPixelsIn(const QImage& image, const CRect& rect) {
  int count = 0;
  for (int y = std::max<int>(rect.top, 0); y < std::min<int>(rect.bottom, image.height()); ++y)
    for (int x = std::max<int>(rect.left, 0); x < std::min<int>(rect.right, image.width()); ++x) {
      const QRgb p = image.pixel(x, y);
      if (qRed(p) > 0xC0 && qGreen(p) > 0xC0 && qBlue(p) > 0xC0) ++count;
    }
  return count;
}

}  // namespace test_display
