/*
 * Renders single characters with Qt into threshold bitmaps and trims them to their ink. The glyph
 * is drawn so that the corner of its ink box lands at pixel (0, 0), each pixel is thresholded by
 * luminance, and the bytes become rows that CropGrid cuts down to the inked rectangle. The
 * remaining functions work out bitmap sides and font pixel sizes.
 */
#include "animation_output/glyph_raster.h"

#include <QChar>
#include <QColor>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <algorithm>
#include <cmath>

namespace qv {

TGlyphBox GlyphBlackBox(const QFont& font, char16_t ch) {
  const QRectF r = QFontMetricsF(font).boundingRect(QChar(ch));
  // Written as negated comparisons so that a NaN width or height also gives the empty box.
  if (!(r.width() > 0) || !(r.height() > 0)) return {};
  // Whole pixels that the antialiased ink may touch.
  const auto left = static_cast<std::int32_t>(std::floor(r.left()));
  const auto top = static_cast<std::int32_t>(std::floor(r.top()));
  const auto right = static_cast<std::int32_t>(std::ceil(r.right()));
  const auto bottom = static_cast<std::int32_t>(std::ceil(r.bottom()));
  // Example: ink from x = -0.3 to 5.2 gives Left -1 and Width 7.
  return {left, top, right - left, bottom - top};
}

TCharBitmap::TCharBitmap(const QFont& AFont, char16_t AChar, std::int32_t AWidth, std::int32_t AHeight,
                         std::int32_t THRESH) {
  if (AWidth <= 0 || AHeight <= 0) return;
  FWidth = AWidth;
  FHeight = AHeight;
  QImage image(AWidth, AHeight, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setFont(AFont);
    painter.setPen(Qt::black);
    const TGlyphBox box = GlyphBlackBox(AFont, AChar);
    painter.drawText(QPointF(-box.Left, -box.Top), QString(QChar(AChar)));
  }
  FBitmapData.resize(static_cast<std::size_t>(AWidth) * static_cast<std::size_t>(AHeight));
  std::uint8_t* out = FBitmapData.data();
  for (std::int32_t y = 0; y < AHeight; ++y) {
    // Format_RGB32 stores one 32-bit QRgb per pixel, which is what allows reading the scan line as
    // QRgb.
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (std::int32_t x = 0; x < AWidth; ++x) {
      const QRgb p = line[x];
      // Example: mid grey 128, 128, 128 gives luminance 128, so it counts as ink for THRESH 128
      // and above.
      const int luminance = (qRed(p) * 299 + qGreen(p) * 587 + qBlue(p) * 114) / 1000;
      *out++ = THRESH >= luminance ? 1 : 0;
    }
  }
}

std::uint8_t TCharBitmap::GetPixel(std::int32_t X, std::int32_t Y) const {
  if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return 0;
  return FBitmapData[static_cast<std::size_t>(Y) * static_cast<std::size_t>(FWidth) +
                     static_cast<std::size_t>(X)];
}

TCharGrid ConvertToGrid(const TCharBitmap& bitmap) {
  TCharGrid grid(static_cast<std::size_t>(bitmap.Height()));
  const std::size_t w = static_cast<std::size_t>(bitmap.Width());
  for (std::size_t y = 0; y < grid.size(); ++y) {
    const auto row = bitmap.Data().begin() + static_cast<std::ptrdiff_t>(y * w);
    grid[y].assign(row, row + static_cast<std::ptrdiff_t>(w));
  }
  return grid;
}

void GetActiveBounds(const TCharGrid& grid, std::int32_t& left, std::int32_t& top, std::int32_t& right,
                     std::int32_t& bottom) {
  // Bounds start at the far side of the grid so that any ink pulls them in; right and bottom stay
  // -1 until ink is found.
  left = grid.empty() ? 0 : static_cast<std::int32_t>(grid[0].size());
  top = static_cast<std::int32_t>(grid.size());
  right = -1;
  bottom = -1;
  for (std::size_t r = 0; r < grid.size(); ++r) {
    const auto& row = grid[r];
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (row[c] == 0) continue;
      const auto x = static_cast<std::int32_t>(c);
      const auto y = static_cast<std::int32_t>(r);
      left = std::min(left, x);
      top = std::min(top, y);
      right = std::max(right, x);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) {
    left = 0;
    top = 0;
  }
}

bool CropGrid(const TCharGrid& grid, TCharGrid& cropped, std::int32_t& width, std::int32_t& height,
              std::int32_t& left, std::int32_t& top) {
  std::int32_t l = 0, t = 0, r = -1, b = -1;
  GetActiveBounds(grid, l, t, r, b);
  if (r < 0) {
    cropped.clear();
    return false;
  }
  left = l;
  top = t;
  width = r - l + 1;
  height = b - t + 1;
  // Example: ink at row 1, column 2 and at row 3, column 4 gives left 2, top 1 and a 3 x 3 crop.
  cropped.assign(static_cast<std::size_t>(height),
                 std::vector<std::uint8_t>(static_cast<std::size_t>(width), 0));
  for (std::int32_t y = 0; y < height; ++y) {
    const auto& src = grid[static_cast<std::size_t>(t + y)];
    auto& dst = cropped[static_cast<std::size_t>(y)];
    // Rows of a ragged grid may end before the box's right edge.
    for (std::int32_t x = 0; x < width; ++x) {
      const auto c = static_cast<std::size_t>(l + x);
      dst[static_cast<std::size_t>(x)] = c < src.size() ? src[c] : 0;
    }
  }
  return true;
}

std::int32_t BitmapSide(std::int32_t n) {
  if (n <= 1) return 1;
  std::int32_t p = 1;
  while (p < n && p < (1 << 30)) p <<= 1;
  return p;
}

std::int32_t ScaledBitmapSide(std::int32_t blackBoxSide, float scale) {
  // The product is taken in double from the single-precision scale, so that
  // 10 x 1.3 stays 13 rather than creeping above it.
  const double scaled = std::ceil(static_cast<double>(blackBoxSide) * static_cast<double>(scale));
  // The negated test also catches NaN; a zero or negative scale reaches BitmapSide at or below 1
  // and gives 1.
  if (!(scaled < static_cast<double>(1 << 30))) return 1 << 30;
  return BitmapSide(static_cast<std::int32_t>(scaled));
}

std::int32_t PixelSizeForPoints(std::int32_t points) {
  // 64-bit so that a large point size cannot overflow when multiplied by 96. Example: 10 points
  // give (960 + 36) / 72 = 13, and -10 gives -13.
  const std::int64_t num = static_cast<std::int64_t>(points) * 96;
  const std::int64_t half = 36;
  return static_cast<std::int32_t>(num >= 0 ? (num + half) / 72 : -((-num + half) / 72));
}

QFont MakeGlyphFont(const QString& family, std::int32_t points) {
  // A second family here would take over every character when the first one
  // is not installed; the per-character fallback already covers missing glyphs.
  QFont font(family);
  // At least one pixel, so 0 or negative point sizes still give a usable font.
  font.setPixelSize(std::max(1, PixelSizeForPoints(points)));
  font.setStyleStrategy(
      static_cast<QFont::StyleStrategy>(QFont::PreferAntialias | QFont::NoSubpixelAntialias));
  return font;
}

}  // namespace qv
