#pragma once

#include <QFont>
#include <QString>
#include <cstdint>
#include <vector>

namespace qv {

// A colour with red in the low byte, then green, then blue.
using TColor = std::uint32_t;

// Rows of on/off bytes, element [row][column]; 1 is ink.
using TCharGrid = std::vector<std::vector<std::uint8_t>>;

// The pixels a glyph covers, in whole pixels around its drawing origin on the
// baseline (y grows downwards, so Top is negative above the baseline). Empty
// for a glyph without ink, such as a space.
struct TGlyphBox {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
};

TGlyphBox GlyphBlackBox(const QFont& font, char16_t ch);

// One character drawn black on white with greyscale antialiasing and turned
// into one byte a pixel: ink where THRESH >= the pixel's luminance
// (red 299 + green 587 + blue 114) div 1000. The glyph is drawn offset by its
// black box's origin so that its ink starts at the bitmap's top-left corner.
class TCharBitmap {
 public:
  TCharBitmap(const QFont& AFont, char16_t AChar, std::int32_t AWidth, std::int32_t AHeight,
              std::int32_t THRESH);

  std::int32_t Width() const { return FWidth; }
  std::int32_t Height() const { return FHeight; }
  // 0 outside the bitmap.
  std::uint8_t GetPixel(std::int32_t X, std::int32_t Y) const;
  // Row-major: pixel (x, y) is element y * Width + x.
  const std::vector<std::uint8_t>& Data() const { return FBitmapData; }

 private:
  std::int32_t FWidth = 0;
  std::int32_t FHeight = 0;
  std::vector<std::uint8_t> FBitmapData;
};

TCharGrid ConvertToGrid(const TCharBitmap& bitmap);

// The inked box of a grid. Without ink (or rows) it is 0, 0, -1, -1.
void GetActiveBounds(const TCharGrid& grid, std::int32_t& left, std::int32_t& top, std::int32_t& right,
                     std::int32_t& bottom);

// The inked part of `grid`. False, with only `cropped` touched, when there is
// no ink.
bool CropGrid(const TCharGrid& grid, TCharGrid& cropped, std::int32_t& width, std::int32_t& height,
              std::int32_t& left, std::int32_t& top);

// 1 for n <= 1, else the smallest power of two not below n.
std::int32_t BitmapSide(std::int32_t n);

// The bitmap side for a black-box side scaled by `scale`: BitmapSide of the
// scaled side rounded up.
std::int32_t ScaledBitmapSide(std::int32_t blackBoxSide, float scale);

// The pixel height of a font of `points` at 96 DPI, rounded to nearest with
// halves away from zero.
std::int32_t PixelSizeForPoints(std::int32_t points);

// The font the text grid draws with: `family`, greyscale antialiased,
// `points` large at 96 DPI. Characters the family lacks (Chinese in
// particular) come from the system's fallback fonts.
QFont MakeGlyphFont(const QString& family, std::int32_t points);

}  // namespace qv
