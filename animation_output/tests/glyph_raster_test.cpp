/*
 * Checks how single characters are rasterised into 0/1 bitmaps and how those bitmaps are measured
 * and cropped. A glyph is drawn into a bitmap whose sides come from its black box scaled by 1.3
 * and rounded up to a power of two. A luminance threshold then decides which shades count as ink.
 * The bitmap converts to a row-major grid, where GetActiveBounds finds the inked box and CropGrid
 * cuts it out. Font-dependent tests use a fixture that loads a known font and skips when none
 * loads; pure size and grid arithmetic tests need no font.
 */
#include "animation_output/glyph_raster.h"

#include <gtest/gtest.h>

#include <QFont>
#include <filesystem>

#include "support/gui_application.h"

namespace qv {
namespace {

class GlyphRasterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    family = test::LoadKnownFont();
    if (family.isEmpty()) GTEST_SKIP() << "no known font file";
  }
  QFont Font(int points) const { return MakeGlyphFont(family, points); }
  // The glyph at its black-box-derived bitmap size, as the text grid draws it.
  TCharBitmap Draw(char16_t ch, int points, int threshold) const {
    const TGlyphBox box = GlyphBlackBox(Font(points), ch);
    return TCharBitmap(Font(points), ch, ScaledBitmapSide(box.Width, 1.3f),
                       ScaledBitmapSide(box.Height, 1.3f), threshold);
  }
  // Pixels are 0 or 1, so the sum is the inked pixel count, which the threshold test compares with
  // width × height.
  static int Ink(const TCharBitmap& b) {
    int n = 0;
    for (auto v : b.Data()) n += v;
    return n;
  }

  QString family;
};

TEST(GlyphSizes, BitmapSidesArePowersOfTwoOfTheScaledBlackBox) {
  struct Case {
    int side;
    int expected;
  };
  // 10 x 1.3 is 13 -> 16 and 14 x 1.3 is 18.2 -> 19 -> 32; an empty box gets a single pixel.
  const Case cases[] = {{0, 1},   {1, 2},   {2, 4},   {3, 4},   {10, 16},
                        {12, 16}, {13, 32}, {14, 32}, {24, 32}, {25, 64}};
  for (const Case& c : cases) EXPECT_EQ(ScaledBitmapSide(c.side, 1.3f), c.expected) << "side " << c.side;
  // BitmapSide rounds up to the next power of two, and anything up to 1 (including negatives)
  // gives 1.
  const Case powers[] = {{-3, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 4}, {16, 16}, {17, 32}};
  for (const Case& c : powers) EXPECT_EQ(BitmapSide(c.side), c.expected) << "n " << c.side;
}

TEST(GlyphSizes, PointsBecomePixelsAt96Dpi) {
  // The conversion multiplies by 96 / 72 and rounds to nearest: 8 pt is 10.67 → 11, 10 pt is 13.33
  // → 13, 11 pt is 14.67 → 15.
  const int cases[][2] = {{0, 0}, {8, 11}, {9, 12}, {10, 13}, {11, 15}, {12, 16}, {36, 48}, {72, 96}};
  for (const auto& c : cases) EXPECT_EQ(PixelSizeForPoints(c[0]), c[1]) << c[0] << " pt";
}

TEST_F(GlyphRasterTest, ThresholdDecidesWhichShadesAreInk) {
  // White has luminance 255: only a threshold of 255 takes the background.
  const TCharBitmap all = Draw(u'A', 12, 255);
  EXPECT_EQ(Ink(all), all.Width() * all.Height());
  const TCharBitmap noWhite = Draw(u'A', 12, 254);
  EXPECT_LT(Ink(noWhite), noWhite.Width() * noWhite.Height());
  // A wide stem has pure black inside, which even threshold 0 keeps.
  EXPECT_GT(Ink(Draw(u'l', 48, 0)), 0);
  // A higher threshold only ever adds the lighter antialiased edge pixels.
  const TCharBitmap b0 = Draw(u'S', 24, 60);
  const TCharBitmap b1 = Draw(u'S', 24, 200);
  ASSERT_EQ(b0.Data().size(), b1.Data().size());
  // Per-pixel monotonic: raising the threshold may turn pixels on but never off.
  for (std::size_t i = 0; i < b0.Data().size(); ++i) ASSERT_LE(b0.Data()[i], b1.Data()[i]) << "pixel " << i;
  EXPECT_LT(Ink(b0), Ink(b1));
}

TEST_F(GlyphRasterTest, GlyphIsDrawnAtItsBlackBoxOrigin) {
  const TGlyphBox box = GlyphBlackBox(Font(12), u'l');
  ASSERT_GT(box.Width, 0);
  ASSERT_GT(box.Height, 0);
  const TCharBitmap b = Draw(u'l', 12, 200);
  ASSERT_GE(b.Width(), box.Width);
  ASSERT_GE(b.Height(), box.Height);
  // The bar of "l" runs down every row of its box and nowhere else.
  for (int y = 0; y < b.Height(); ++y) {
    int ink = 0;
    for (int x = 0; x < b.Width(); ++x) {
      ink += b.GetPixel(x, y);
      // Padding added by the power-of-two rounding must stay blank, which shows the glyph starts
      // at the bitmap's top-left rather than at its cell origin.
      if (x >= box.Width || y >= box.Height) {
        EXPECT_EQ(b.GetPixel(x, y), 0) << x << "," << y;
      }
    }
    if (y < box.Height) {
      EXPECT_GT(ink, 0) << "row " << y;
    }
  }
}

TEST_F(GlyphRasterTest, SmallGlyphsLandInsideTheirBitmap) {
  // Drawn from the cell's top-left these would fall below a bitmap sized on
  // their black box and vanish.
  for (char16_t ch : {u'.', u',', u'-', u'_', u'\''}) {
    const TCharBitmap b = Draw(ch, 12, 200);
    std::int32_t l = 0, t = 0, r = 0, bottom = 0;
    GetActiveBounds(ConvertToGrid(b), l, t, r, bottom);
    // GetActiveBounds leaves right at −1 when nothing is inked, so this catches a glyph drawn
    // entirely outside its bitmap.
    EXPECT_GE(r, 0) << "no ink for " << static_cast<char>(ch);
    EXPECT_LE(l, 1) << static_cast<char>(ch);
    EXPECT_LE(t, 1) << static_cast<char>(ch);
  }
}

TEST_F(GlyphRasterTest, SpaceHasNoInkAndASinglePixelBitmap) {
  // A space has an empty black box, and ScaledBitmapSide(0) gives a one-pixel bitmap with no ink.
  const TGlyphBox box = GlyphBlackBox(Font(12), u' ');
  EXPECT_EQ(box.Width, 0);
  EXPECT_EQ(box.Height, 0);
  const TCharBitmap b = Draw(u' ', 12, 200);
  EXPECT_EQ(b.Width(), 1);
  EXPECT_EQ(b.Height(), 1);
  EXPECT_EQ(Ink(b), 0);
}

TEST_F(GlyphRasterTest, ChineseComesFromTheCjkFallbackFont) {
  const char* wqy = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
  if (!std::filesystem::exists(wqy)) GTEST_SKIP() << "CJK font not installed";
  const QString cjk = test::LoadFontFile(QString::fromLatin1(wqy));
  ASSERT_FALSE(cjk.isEmpty());
  // The Latin font has no Han glyphs; the character must still draw, and as the CJK font draws it.
  const TCharBitmap viaFallback = Draw(u'中', 12, 200);
  const QFont direct = MakeGlyphFont(cjk, 12);
  const TGlyphBox box = GlyphBlackBox(direct, u'中');
  const TCharBitmap fromCjk(direct, u'中', ScaledBitmapSide(box.Width, 1.3f),
                            ScaledBitmapSide(box.Height, 1.3f), 200);
  EXPECT_GT(Ink(viaFallback), 20);
  EXPECT_EQ(viaFallback.Width(), fromCjk.Width());
  EXPECT_EQ(viaFallback.Height(), fromCjk.Height());
  // Byte-for-byte equality shows the fallback uses the same glyph and sizing as the CJK font used
  // directly.
  EXPECT_EQ(viaFallback.Data(), fromCjk.Data());
}

TEST_F(GlyphRasterTest, PixelsOutsideTheBitmapReadAsBackground) {
  // Threshold 255 inks every in-range pixel, so a 0 below can only come from the out-of-range
  // read.
  const TCharBitmap b = Draw(u'W', 12, 255);
  EXPECT_EQ(b.GetPixel(0, 0), 1);
  EXPECT_EQ(b.GetPixel(-1, 0), 0);
  EXPECT_EQ(b.GetPixel(0, -1), 0);
  EXPECT_EQ(b.GetPixel(b.Width(), 0), 0);
  EXPECT_EQ(b.GetPixel(0, b.Height()), 0);
  const TCharGrid g = ConvertToGrid(b);
  ASSERT_EQ(g.size(), static_cast<std::size_t>(b.Height()));
  EXPECT_EQ(g[0].size(), static_cast<std::size_t>(b.Width()));
  // Nothing to draw into: no bytes rather than a failure.
  const TCharBitmap none(Font(12), u'W', 0, 5, 200);
  EXPECT_EQ(none.Width(), 0);
  EXPECT_TRUE(none.Data().empty());
}

struct BoundsCase {
  const char* name;
  TCharGrid grid;
  int left, top, right, bottom;
};

TEST(GridBounds, InkedBoxAndCrop) {
  // An empty or all-zero grid gives bounds 0, 0, −1, −1, so right < 0 is the no-ink signal.
  const BoundsCase cases[] = {
      {"no rows", {}, 0, 0, -1, -1},
      {"all zero", {{0, 0, 0}, {0, 0, 0}}, 0, 0, -1, -1},
      {"single", {{0, 0, 0}, {0, 0, 1}}, 2, 1, 2, 1},
      {"spread", {{0, 1, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 1}, {0, 0, 0, 0}}, 0, 0, 3, 2},
      {"interior", {{0, 0, 0, 0}, {0, 1, 1, 0}, {0, 0, 1, 0}, {0, 0, 0, 0}}, 1, 1, 2, 2},
  };
  for (const BoundsCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Seeding with 9 shows every output is overwritten, including on the no-ink cases.
    std::int32_t l = 9, t = 9, r = 9, b = 9;
    GetActiveBounds(c.grid, l, t, r, b);
    EXPECT_EQ(l, c.left);
    EXPECT_EQ(t, c.top);
    EXPECT_EQ(r, c.right);
    EXPECT_EQ(b, c.bottom);

    // Seeding with one cell checks the result replaces the grid instead of appending to it.
    TCharGrid cropped{{7}};
    std::int32_t w = -5, h = -5, cl = -5, ct = -5;
    const bool inked = CropGrid(c.grid, cropped, w, h, cl, ct);
    EXPECT_EQ(inked, c.right >= 0);
    // With no ink, CropGrid returns false and leaves all four outputs as they were.
    if (!inked) {
      EXPECT_EQ(w, -5);
      EXPECT_EQ(cl, -5);
      continue;
    }
    EXPECT_EQ(w, c.right - c.left + 1);
    EXPECT_EQ(h, c.bottom - c.top + 1);
    EXPECT_EQ(cl, c.left);
    EXPECT_EQ(ct, c.top);
    ASSERT_EQ(cropped.size(), static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) {
      ASSERT_EQ(cropped[y].size(), static_cast<std::size_t>(w));
      for (int x = 0; x < w; ++x) EXPECT_EQ(cropped[y][x], c.grid[ct + y][cl + x]);
    }
  }
}

}  // namespace
}  // namespace qv
