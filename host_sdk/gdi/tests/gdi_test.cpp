/*
 * Tests the host's GDI layer by drawing through contexts onto a QImage and reading its pixels
 * back. A Canvas wraps an image and a context over it as the destination, and a Source selects a
 * bitmap into a memory context to draw from. The tests cover blits, stretches, blends and raster
 * operations, bitmaps and DIB sections with their row orders and size limits, object handles,
 * shapes, regions and saved context states. Each test builds its own objects, so no test depends
 * on another's state.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host_sdk/gdi/gdi.h"
#include "host_sdk/gdi/gdi_qt.h"

namespace {

// Colours are plain 0xRRGGBB values with no alpha byte, so they compare directly with what At
// returns.
constexpr QRgb kRed = 0xFF0000;
constexpr QRgb kGreen = 0x00FF00;
constexpr QRgb kBlue = 0x0000FF;
constexpr QRgb kMagenta = 0xFF00FF;
constexpr QRgb kBlack = 0x000000;
constexpr QRgb kWhite = 0xFFFFFF;

// Masks off the alpha byte so that comparisons see only red, green and blue, whatever alpha the
// context wrote.
QRgb At(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

// The colours of the image's first row.
std::vector<QRgb> Row(const QImage& image) {
  std::vector<QRgb> row;
  for (int x = 0; x < image.width(); ++x) row.push_back(At(image, x, 0));
  return row;
}

// A bitmap of the given pixels (rows of QRgb values).
HBITMAP MakeBitmap(int width, int height, std::initializer_list<QRgb> pixels) {
  // Pixels are taken row by row, top to bottom, so the list needs width x height values; the
  // 0xFF000000 makes each pixel opaque.
  QImage image(width, height, QImage::Format_RGB32);
  auto it = pixels.begin();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.setPixel(x, y, 0xFF000000 | *it++);
  return host_sdk::BitmapFromImage(image);
}

// A surface to draw on, filled with one colour, and a context over it.
class Canvas {
 public:
  // The image is declared before dc, so it is constructed first and the context is built over a
  // live image.
  Canvas(int width, int height, QRgb fill) : image(width, height, QImage::Format_RGB32), dc(image) {
    image.fill(0xFF000000 | fill);
  }
  QImage image;
  CImageDC dc;
};

// A memory context with a bitmap selected, for use as a blit source.
class Source {
 public:
  // Selecting the bitmap into the memory context lets blits read from it. The destructor body
  // deletes the bitmap before dc is destroyed, while it is still selected;
  // SelectedBitmapOutlivesItsHandle shows that the context keeps its surface.
  explicit Source(HBITMAP bitmap) : bitmap_(bitmap) {
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(static_cast<HGDIOBJ>(bitmap));
  }
  ~Source() { DeleteObject(bitmap_); }
  CDC dc;

 private:
  HBITMAP bitmap_;
};

TEST(GdiBlit, CopiesExactlyAtTheViewportOriginAndInsideTheClip) {
  Canvas canvas(8, 8, kBlack);
  Source src(MakeBitmap(2, 2, {kRed, kGreen, kBlue, kWhite}));
  // With the origin at (3, 3), logical (0, 0) is pixel (3, 3), and the clip rectangle shifts by
  // the same amount to column 3, rows 3 and 4.
  canvas.dc.SetViewportOrg(3, 3);
  canvas.dc.IntersectClipRect(0, 0, 1, 2);  // only the left column may change
  ASSERT_TRUE(canvas.dc.BitBlt(0, 0, 2, 2, &src.dc, 0, 0, SRCCOPY));
  // Red and blue form the source's left column and land inside the clip; green would land at (4,
  // 3) but is clipped, leaving black.
  EXPECT_EQ(At(canvas.image, 3, 3), kRed);
  EXPECT_EQ(At(canvas.image, 3, 4), kBlue);
  EXPECT_EQ(At(canvas.image, 4, 3), kBlack);
  EXPECT_EQ(At(canvas.image, 2, 2), kBlack);
}

// A part of a source is read in place; a blit within one bitmap reads the
// pixels as they were before it; a smoothed stretch of a part blends in
// nothing from around that part.
TEST(GdiBlit, PartsOverlapsAndSmoothedPartsReadTheRightPixels) {
  Canvas canvas(4, 1, kBlack);
  Source src(MakeBitmap(4, 1, {kRed, kGreen, kGreen, kBlue}));
  // Copies source pixel 3 (blue) to x 0, then source pixels 0 and 1 (red, green) to x 1 and 2; x 3
  // keeps its black.
  ASSERT_TRUE(canvas.dc.BitBlt(0, 0, 1, 1, &src.dc, 3, 0, SRCCOPY));
  ASSERT_TRUE(canvas.dc.BitBlt(1, 0, 2, 1, &src.dc, 0, 0, SRCCOPY));
  EXPECT_EQ(Row(canvas.image), (std::vector<QRgb>{kBlue, kRed, kGreen, kBlack}));

  // Moved one pixel right within itself, as a scroll does.
  Source strip(MakeBitmap(4, 1, {kRed, kGreen, kBlue, kWhite}));
  // Source and destination are the same bitmap. Reading left to right while writing would give red
  // at every pixel; reading the old pixels gives red, red, green, blue.
  ASSERT_TRUE(strip.dc.BitBlt(1, 0, 3, 1, &strip.dc, 0, 0, SRCCOPY));
  ASSERT_TRUE(canvas.dc.BitBlt(0, 0, 4, 1, &strip.dc, 0, 0, SRCCOPY));
  EXPECT_EQ(Row(canvas.image), (std::vector<QRgb>{kRed, kRed, kGreen, kBlue}));

  Canvas wide(8, 1, kBlack);
  wide.dc.SetStretchBltMode(HALFTONE);
  // The part is source pixels 1 and 2, both green. A filter that read the neighbouring red or blue
  // would tint the ends of the row.
  ASSERT_TRUE(wide.dc.StretchBlt(0, 0, 8, 1, &src.dc, 1, 0, 2, 1, SRCCOPY));
  EXPECT_EQ(Row(wide.image), std::vector<QRgb>(8, kGreen));
}

TEST(GdiBlit, TransparentBlitLeavesTheKeyColourOut) {
  Canvas canvas(8, 4, kBlue);
  // Row 0 is magenta, red, red, magenta and row 1 is magenta, green, magenta, magenta; magenta is
  // the key and leaves the blue canvas showing.
  Source src(MakeBitmap(4, 2, {kMagenta, kRed, kRed, kMagenta, kMagenta, kGreen, kMagenta, kMagenta}));
  // 1:1, then the same source stretched twice as wide into the right half.
  ASSERT_TRUE(canvas.dc.TransparentBlt(0, 0, 4, 2, &src.dc, 0, 0, 4, 2, RGB(255, 0, 255)));
  // Stretched from 4 to 8 wide, each source pixel covers two destination pixels, so destination x
  // 2k and 2k + 1 both match source pixel k.
  ASSERT_TRUE(canvas.dc.TransparentBlt(0, 2, 8, 2, &src.dc, 0, 0, 4, 2, RGB(255, 0, 255)));
  const QRgb row0[] = {kBlue, kRed, kRed, kBlue};
  const QRgb row1[] = {kBlue, kGreen, kBlue, kBlue};
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(At(canvas.image, x, 0), row0[x]) << x;
    EXPECT_EQ(At(canvas.image, x, 1), row1[x]) << x;
    EXPECT_EQ(At(canvas.image, 2 * x, 2), row0[x]) << x;
    EXPECT_EQ(At(canvas.image, 2 * x + 1, 3), row1[x]) << x;
  }
}

TEST(GdiBlit, TransparentBlitWithBlackAsTheKey) {
  Canvas canvas(2, 1, kWhite);
  Source src(MakeBitmap(2, 1, {kBlack, kRed}));
  // Black, whose value is zero, still works as a key colour: the black pixel leaves the white
  // canvas.
  ASSERT_TRUE(canvas.dc.TransparentBlt(0, 0, 2, 1, &src.dc, 0, 0, 2, 1, RGB(0, 0, 0)));
  EXPECT_EQ(At(canvas.image, 0, 0), kWhite);
  EXPECT_EQ(At(canvas.image, 1, 0), kRed);
}

TEST(GdiBlit, ColorOnColorStretchRepeatsPixelsAndHalftoneBlends) {
  Canvas nearest(4, 1, kBlack);
  Canvas smooth(4, 1, kBlack);
  Source src(MakeBitmap(2, 1, {kRed, kBlue}));
  nearest.dc.SetStretchBltMode(COLORONCOLOR);
  // Nearest-pixel stretching from 2 to 4 repeats each pixel twice: red at x 0 and 1, blue at x 2
  // and 3.
  ASSERT_TRUE(nearest.dc.StretchBlt(0, 0, 4, 1, &src.dc, 0, 0, 2, 1, SRCCOPY));
  EXPECT_EQ(At(nearest.image, 0, 0), kRed);
  EXPECT_EQ(At(nearest.image, 1, 0), kRed);
  EXPECT_EQ(At(nearest.image, 2, 0), kBlue);
  EXPECT_EQ(At(nearest.image, 3, 0), kBlue);
  smooth.dc.SetStretchBltMode(HALFTONE);
  ASSERT_TRUE(smooth.dc.StretchBlt(0, 0, 4, 1, &src.dc, 0, 0, 2, 1, SRCCOPY));
  // Halftone places a mix at x 1, with some red and some blue.
  const QRgb mid = At(smooth.image, 1, 0);
  EXPECT_GT(qRed(mid), 0);
  EXPECT_GT(qBlue(mid), 0);
}

TEST(GdiBlit, NegativeExtentMirrors) {
  Canvas canvas(3, 1, kBlack);
  Source src(MakeBitmap(3, 1, {kRed, kGreen, kBlue}));
  canvas.dc.SetStretchBltMode(COLORONCOLOR);
  // A width of -3 from x 2 covers pixels 2, 1 and 0 in that order, so source red lands at x 2 and
  // blue at x 0.
  ASSERT_TRUE(canvas.dc.StretchBlt(2, 0, -3, 1, &src.dc, 0, 0, 3, 1, SRCCOPY));
  EXPECT_EQ(At(canvas.image, 0, 0), kBlue);
  EXPECT_EQ(At(canvas.image, 2, 0), kRed);
}

// White blended over black with constant alpha a gives about 255 x a / 255 = a in each channel.
// The tolerance of 2 allows for rounding, and the 1 x 1 source is stretched over all four pixels.
TEST(GdiBlit, ConstantAlphaBlendMixesByTheGivenWeight) {
  struct Case {
    BYTE alpha;
    int expected;
  } cases[] = {{0, 0}, {64, 64}, {128, 128}, {255, 255}};
  for (const Case& c : cases) {
    Canvas canvas(2, 2, kBlack);
    Source src(MakeBitmap(1, 1, {kWhite}));
    BLENDFUNCTION blend;
    blend.SourceConstantAlpha = c.alpha;
    ASSERT_TRUE(canvas.dc.AlphaBlend(0, 0, 2, 2, &src.dc, 0, 0, 1, 1, blend));
    EXPECT_NEAR(qRed(At(canvas.image, 1, 1)), c.expected, 2) << int(c.alpha);
    EXPECT_NEAR(qBlue(At(canvas.image, 0, 0)), c.expected, 2) << int(c.alpha);
  }
}

TEST(GdiBlit, PerPixelAlphaIsUsedOnlyWhenAsked) {
  // Premultiplied: half-transparent red is (128, 0, 0, 128).
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection32(1, 1, &bits);
  ASSERT_TRUE(dib);
  // Premultiplied half-red over blue (0, 0, 255): red = 128 + 0, blue = 0 + 255 x (255 - 128) /
  // 255 = 127.
  const BYTE pixel[4] = {0, 0, 128, 128};  // blue, green, red, alpha
  std::memcpy(bits, pixel, 4);
  Source src(dib);
  Canvas withAlpha(1, 1, kBlue);
  BLENDFUNCTION blend;
  blend.AlphaFormat = AC_SRC_ALPHA;
  ASSERT_TRUE(withAlpha.dc.AlphaBlend(0, 0, 1, 1, &src.dc, 0, 0, 1, 1, blend));
  EXPECT_NEAR(qRed(At(withAlpha.image, 0, 0)), 128, 2);
  EXPECT_NEAR(qBlue(At(withAlpha.image, 0, 0)), 127, 2);
  // A plain copy ignores the alpha byte.
  Canvas copied(1, 1, kBlue);
  // SRCCOPY takes the colour bytes as they are, so the red byte 128 shows as 0x800000 and alpha
  // plays no part.
  ASSERT_TRUE(copied.dc.BitBlt(0, 0, 1, 1, &src.dc, 0, 0, SRCCOPY));
  EXPECT_EQ(At(copied.image, 0, 0), 0x800000u);
}

TEST(GdiBlit, RasterOperations) {
  struct Case {
    const char* name;
    DWORD rop;
    QRgb expected;
  } cases[] = {
      {"copy", SRCCOPY, 0x0F0F0F},  {"or", SRCPAINT, 0xFFFFFF},     {"and", SRCAND, 0x000000},
      {"xor", SRCINVERT, 0xFFFFFF}, {"not", NOTSRCCOPY, 0xF0F0F0}, {"black", BLACKNESS, 0x000000},
      {"white", WHITENESS, 0xFFFFFF}, {"invert", DSTINVERT, 0x0F0F0F},
  };
  for (const Case& c : cases) {
    // Destination 0xF0 and source 0x0F per channel: OR and XOR give 0xFF, AND gives 0, NOT of the
    // source gives 0xF0, and inverting the destination gives 0x0F. BLACKNESS and WHITENESS ignore
    // both.
    Canvas canvas(1, 1, 0xF0F0F0);
    Source src(MakeBitmap(1, 1, {0x0F0F0F}));
    ASSERT_TRUE(canvas.dc.BitBlt(0, 0, 1, 1, &src.dc, 0, 0, c.rop)) << c.name;
    EXPECT_EQ(At(canvas.image, 0, 0), c.expected) << c.name;
  }
}

TEST(GdiBitmaps, PatternBrushTilesFromTheBrushOrigin) {
  Canvas canvas(6, 6, kBlack);
  HBITMAP tile = MakeBitmap(2, 2, {kRed, kGreen, kBlue, kWhite});
  CBrush brush;
  CBitmap tileBitmap;
  tileBitmap.Attach(tile);
  ASSERT_TRUE(brush.CreatePatternBrush(&tileBitmap));
  CRect all(0, 0, 6, 6);
  // With the brush origin at x 1, tile column 0 starts at odd x, so x 0 shows column 1; hence (x +
  // 1) % 2 in the check.
  canvas.dc.SetBrushOrg(1, 0);
  canvas.dc.FillRect(&all, &brush);
  const QRgb pattern[2][2] = {{kRed, kGreen}, {kBlue, kWhite}};
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(At(canvas.image, x, y), pattern[y % 2][(x + 1) % 2]) << x << "," << y;
}

TEST(GdiBitmaps, EightBitSectionUsesItsPalette) {
  BITMAPINFO256 info{};
  info.bmiHeader.biWidth = 2;
  // A negative height makes the section top-down with one row.
  info.bmiHeader.biHeight = -1;
  info.bmiHeader.biBitCount = 8;
  info.bmiHeader.biClrUsed = 2;
  // RGBQUAD holds blue, green, red, reserved, so entry 0 is red and entry 1 is blue.
  info.bmiColors[0] = RGBQUAD{0, 0, 255, 0};  // red
  info.bmiColors[1] = RGBQUAD{255, 0, 0, 0};  // blue
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, info.Info(), DIB_RGB_COLORS, &bits);
  ASSERT_TRUE(dib);
  // Index 1 (blue) goes to the first pixel and index 0 (red) to the second.
  static_cast<BYTE*>(bits)[0] = 1;
  static_cast<BYTE*>(bits)[1] = 0;
  BITMAP bm;
  ASSERT_EQ(GetObject(dib, sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmBitsPixel, 8);
  // A row of two 8-bit pixels is two bytes, padded to a multiple of four.
  EXPECT_EQ(bm.bmWidthBytes, 4);
  Source src(dib);
  Canvas canvas(2, 1, kBlack);
  ASSERT_TRUE(canvas.dc.BitBlt(0, 0, 2, 1, &src.dc, 0, 0, SRCCOPY));
  EXPECT_EQ(At(canvas.image, 0, 0), kBlue);
  EXPECT_EQ(At(canvas.image, 1, 0), kRed);
}

TEST(GdiBitmaps, BottomUpSectionKeepsItsRowsBottomToTop) {
  BITMAPINFO info{};
  info.bmiHeader.biWidth = 1;
  // A positive height makes the section bottom-up, so the first row in memory is the picture's
  // bottom row.
  info.bmiHeader.biHeight = 2;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits);
  ASSERT_TRUE(dib);
  const BYTE red[4] = {0, 0, 255, 0};
  std::memcpy(bits, red, 4);  // first row in memory: the picture's bottom row
  Source src(dib);
  // Drawing into it lands where the picture says, so the top row goes last in memory.
  src.dc.SetPixel(0, 0, RGB(0, 255, 0));
  // Pixel (0, 0) is the top row, which is the second row in memory: offset 4 is one 4-byte pixel
  // in, and + 1 is its green byte.
  EXPECT_EQ(static_cast<BYTE*>(bits)[4 + 1], 255);
  Canvas canvas(1, 2, kBlack);
  ASSERT_TRUE(canvas.dc.BitBlt(0, 0, 1, 2, &src.dc, 0, 0, SRCCOPY));
  EXPECT_EQ(At(canvas.image, 0, 0), kGreen);
  EXPECT_EQ(At(canvas.image, 0, 1), kRed);
}

TEST(GdiBitmaps, DibRowsRoundTripInEitherOrder) {
  HBITMAP bitmap = MakeBitmap(2, 2, {kRed, kGreen, kBlue, kWhite});
  for (const LONG heightSign : {1, -1}) {
    BITMAPINFO info{};
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biHeight = heightSign;
    // A call with null bits only fills the header: 2 x 2 x 4 = 16 bytes, and the height's sign,
    // which chooses the row order, is kept.
    ASSERT_EQ(GetDIBits(nullptr, bitmap, 0, 2, nullptr, &info, DIB_RGB_COLORS), 2);
    EXPECT_EQ(info.bmiHeader.biSizeImage, 16u);
    EXPECT_EQ(info.bmiHeader.biHeight, 2 * heightSign);
    BYTE rows[16];
    ASSERT_EQ(GetDIBits(nullptr, bitmap, 0, 2, rows, &info, DIB_RGB_COLORS), 2);
    // Bottom-up buffers start with the bottom row (blue, white).
    EXPECT_EQ(rows[0], heightSign > 0 ? 255 : 0) << heightSign;
    EXPECT_EQ(rows[2], heightSign > 0 ? 0 : 255) << heightSign;
    HBITMAP copy = CreateBitmap(2, 2, 1, 32, nullptr);
    // Writing the rows back with the same header restores the picture in either row order.
    ASSERT_EQ(SetDIBits(nullptr, copy, 0, 2, rows, &info, DIB_RGB_COLORS), 2);
    EXPECT_EQ(host_sdk::ImageFromBitmap(copy), host_sdk::ImageFromBitmap(bitmap)) << heightSign;
    DeleteObject(copy);
  }
  DeleteObject(bitmap);
}

TEST(GdiBitmaps, HostileSizesAreRefused) {
  BITMAPINFO info{};
  info.bmiHeader.biBitCount = 32;
  // Zero or negative sizes are refused, and 70000 x 70000 x 4 bytes is far beyond what a 32-bit
  // size can count.
  for (const auto& [w, h] : std::initializer_list<std::pair<int, int>>{{0, 1}, {1, 0}, {-4, 4}, {70000, 70000}}) {
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = h;
    // A non-null starting value shows that a refused call clears *bits to null.
    void* bits = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits), nullptr) << w << "x" << h;
    EXPECT_EQ(bits, nullptr);
  }
  info.bmiHeader.biWidth = 2;
  info.bmiHeader.biHeight = 2;
  info.bmiHeader.biBitCount = 16;
  // Only the bit depths the layer supports are accepted; a 16-bit section is refused.
  EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, nullptr), nullptr);
  EXPECT_EQ(CreateBitmap(100000, 100000, 1, 32, nullptr), nullptr);
}

TEST(GdiObjects, DeletedHandlesAreDeadAndStockObjectsStay) {
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  EXPECT_EQ(GetObjectType(brush), OBJ_BRUSH);
  EXPECT_TRUE(DeleteObject(brush));
  EXPECT_EQ(GetObjectType(brush), 0u);
  EXPECT_FALSE(DeleteObject(brush));
  HGDIOBJ stock = GetStockObject(BLACK_PEN);
  // Deleting a stock object reports success but leaves it alive.
  EXPECT_TRUE(DeleteObject(stock));
  EXPECT_EQ(GetObjectType(stock), OBJ_PEN);
  // A fresh object never takes the handle of a dead one.
  HBRUSH next = CreateSolidBrush(0);
  EXPECT_NE(next, brush);
  DeleteObject(next);
}

TEST(GdiObjects, SelectedBitmapOutlivesItsHandle) {
  HBITMAP bitmap = CreateBitmap(2, 2, 1, 32, nullptr);
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  HGDIOBJ first = dc.SelectObject(static_cast<HGDIOBJ>(bitmap));
  EXPECT_NE(first, nullptr);  // the 1 x 1 bitmap every memory context starts with
  DeleteObject(bitmap);
  // The deleted bitmap stays as the context's surface while selected.
  dc.FillSolidRect(0, 0, 2, 2, RGB(0, 0, 255));
  EXPECT_EQ(dc.GetPixel(1, 1), RGB(0, 0, 255));
  // Selecting the first bitmap back returns the deleted bitmap's handle, and the surface returns
  // to the initial 1 x 1.
  EXPECT_EQ(dc.SelectObject(first), bitmap);
  EXPECT_EQ(dc.GetSurfaceSize(), CSize(1, 1));
}

TEST(GdiShapes, EdgesFollowTheHostRules) {
  Canvas canvas(10, 10, kWhite);
  CPen pen(PS_SOLID, 1, RGB(255, 0, 0));
  CBrush brush(RGB(0, 0, 255));
  canvas.dc.SelectObject(&pen);
  canvas.dc.SelectObject(&brush);
  // The outline covers pixels 1 to 4; the right and bottom coordinates are exclusive, and only 2
  // to 3 is filled blue.
  ASSERT_TRUE(canvas.dc.Rectangle(1, 1, 5, 5));
  EXPECT_EQ(At(canvas.image, 1, 1), kRed);  // outline on the first and last pixel inside
  EXPECT_EQ(At(canvas.image, 4, 4), kRed);
  EXPECT_EQ(At(canvas.image, 5, 5), kWhite);
  EXPECT_EQ(At(canvas.image, 2, 2), kBlue);
  // A line leaves out its end point.
  canvas.dc.MoveTo(0, 8);
  // From x 0 to 6 the line sets pixels 0 to 5, and the current position moves to the end point.
  ASSERT_TRUE(canvas.dc.LineTo(6, 8));
  EXPECT_EQ(At(canvas.image, 0, 8), kRed);
  EXPECT_EQ(At(canvas.image, 5, 8), kRed);
  EXPECT_EQ(At(canvas.image, 6, 8), kWhite);
  EXPECT_EQ(canvas.dc.GetCurrentPosition(), CPoint(6, 8));
  // Without a pen the filled rectangle is one pixel smaller.
  canvas.dc.SelectStockObject(NULL_PEN);
  // With no pen the fill covers x 6 to 7 and y 0 to 1 instead of 6 to 8 and 0 to 2, so (8, 2)
  // stays white.
  ASSERT_TRUE(canvas.dc.Rectangle(6, 0, 9, 3));
  EXPECT_EQ(At(canvas.image, 7, 1), kBlue);
  EXPECT_EQ(At(canvas.image, 8, 2), kWhite);
}

TEST(GdiShapes, FillsAndFrames) {
  Canvas canvas(6, 6, kWhite);
  CRect r(1, 1, 5, 5);
  canvas.dc.FillSolidRect(&r, RGB(0, 255, 0));
  CBrush red(RGB(255, 0, 0));
  canvas.dc.FrameRect(&r, &red);
  EXPECT_EQ(At(canvas.image, 1, 1), kRed);
  EXPECT_EQ(At(canvas.image, 4, 2), kRed);
  EXPECT_EQ(At(canvas.image, 2, 2), kGreen);
  EXPECT_EQ(At(canvas.image, 5, 5), kWhite);
  // The light colour takes the top and left edges and the dark colour the right and bottom,
  // including the top-right and bottom-left corners: (4, 1) and (1, 4) are black.
  canvas.dc.Draw3dRect(&r, RGB(255, 255, 255), RGB(0, 0, 0));
  EXPECT_EQ(At(canvas.image, 1, 3), kWhite);
  EXPECT_EQ(At(canvas.image, 4, 1), kBlack);
  EXPECT_EQ(At(canvas.image, 1, 4), kBlack);
}

TEST(GdiRegions, CombineAndClip) {
  CRgn a, b, both;
  a.CreateRectRgn(0, 0, 4, 4);
  b.CreateRectRgn(2, 2, 6, 6);
  both.CreateRectRgn(0, 0, 0, 0);
  // The overlap of (0, 0, 4, 4) and (2, 2, 6, 6) is the single rectangle (2, 2, 4, 4). Their union
  // is an L shape, so it is complex, and a region minus itself is empty.
  EXPECT_EQ(both.CombineRgn(&a, &b, RGN_AND), SIMPLEREGION);
  EXPECT_TRUE(both.PtInRegion(3, 3));
  EXPECT_FALSE(both.PtInRegion(1, 1));
  EXPECT_EQ(both.CombineRgn(&a, &b, RGN_OR), COMPLEXREGION);
  EXPECT_EQ(both.CombineRgn(&a, &a, RGN_DIFF), NULLREGION);
  CRect box;
  EXPECT_EQ(b.GetRgnBox(&box), SIMPLEREGION);
  EXPECT_EQ(box, CRect(2, 2, 6, 6));

  Canvas canvas(6, 6, kWhite);
  ASSERT_EQ(canvas.dc.SelectClipRgn(&b), SIMPLEREGION);
  canvas.dc.FillSolidRect(0, 0, 6, 6, RGB(0, 0, 0));
  EXPECT_EQ(At(canvas.image, 1, 1), kWhite);
  EXPECT_EQ(At(canvas.image, 3, 3), kBlack);
  // A pixel outside the clip reads as CLR_INVALID, although the image holds white there.
  EXPECT_EQ(canvas.dc.GetPixel(1, 1), CLR_INVALID);
  CRect clip;
  // The clip box is given in logical coordinates, so moving the origin by (1, 1) moves the box (2,
  // 2, 6, 6) to (1, 1, 5, 5).
  canvas.dc.SetViewportOrg(1, 1);
  canvas.dc.GetClipBox(&clip);
  EXPECT_EQ(clip, CRect(1, 1, 5, 5));
}

TEST(GdiRegions, SaveAndRestoreTheContext) {
  Canvas canvas(4, 4, kWhite);
  const int level = canvas.dc.SaveDC();
  canvas.dc.IntersectClipRect(0, 0, 1, 1);
  canvas.dc.SetTextColor(RGB(1, 2, 3));
  // Restoring the saved level undoes both the clip and the text colour, which returns to black.
  ASSERT_TRUE(canvas.dc.RestoreDC(level));
  EXPECT_EQ(canvas.dc.GetTextColor(), RGB(0, 0, 0));
  canvas.dc.FillSolidRect(0, 0, 4, 4, RGB(0, 0, 0));
  EXPECT_EQ(At(canvas.image, 3, 3), kBlack);
  // Once the only saved level has been restored, no state is saved, so restoring the most recent
  // one fails.
  EXPECT_FALSE(canvas.dc.RestoreDC(-1));
}

TEST(GdiHandles, PlainFunctionsReachTheContext) {
  HDC memory = CreateCompatibleDC(nullptr);
  ASSERT_TRUE(memory);
  HBITMAP bitmap = CreateCompatibleBitmap(memory, 3, 3);
  HGDIOBJ old = SelectObject(memory, bitmap);
  HBRUSH brush = CreateSolidBrush(RGB(9, 8, 7));
  RECT r{0, 0, 3, 3};
  EXPECT_EQ(FillRect(memory, &r, brush), 1);
  EXPECT_EQ(GetPixel(memory, 2, 2), RGB(9, 8, 7));
  // Puts the initial bitmap back before the context is deleted, so the bitmap is no longer
  // selected when it is deleted below.
  SelectObject(memory, old);
  EXPECT_TRUE(DeleteDC(memory));
  // Once deleted, the handle maps to no context, and a second deletion fails.
  EXPECT_EQ(CDC::FromHandle(memory), nullptr);
  EXPECT_FALSE(DeleteDC(memory));
  DeleteObject(brush);
  DeleteObject(bitmap);
}

}  // namespace
