/*
 * Tests the bitmap helpers: copying, sections prepared ahead, solid boards, nine-part and plain
 * stretching, shadows, transparent copies, rotation, 16:9 fitting, text fitting, format detection,
 * and saving and loading files. Bitmaps are built from QImages or raw DIB bytes, passed to a
 * helper, and read back through ImageFromBitmap, GetDIBitsInRGBA or a CImageDC drawing onto a
 * QImage. At drops the alpha byte so colours compare as 0xRRGGBB. File tests use the PictureFiles
 * fixture, whose temporary folder gives each test its own paths through Path.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "host_sdk/core/files.h"
#include "host_sdk/gdi/gdi.h"
#include "host_sdk/gdi/gdi_qt.h"
#include "test_support/files/temp_folder.h"

namespace {

QRgb At(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

HBITMAP Solid(int width, int height, QRgb colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(0xFF000000 | colour);
  return host_sdk::BitmapFromImage(image);
}

TEST(ImageRoutines, CopyBitmapKeepsPixelsOrScales) {
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection32(2, 1, &bits);
  // Two pixels of four bytes each; the fourth bytes are non-zero, so the copy is shown to keep
  // them.
  const BYTE pixels[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  std::memcpy(bits, pixels, 8);
  HBITMAP same = CopyBitmap(dib);
  BYTE copied[8] = {};
  ASSERT_TRUE(GetDIBitsInRGBA(same, copied));
  EXPECT_EQ(std::memcmp(copied, pixels, 8), 0);  // alpha byte included
  // A copy is independent of the original's memory.
  static_cast<BYTE*>(bits)[0] = 99;
  ASSERT_TRUE(GetDIBitsInRGBA(same, copied));
  EXPECT_EQ(copied[0], 1);
  // A width and height ask for a scaled copy; a null source gives null.
  HBITMAP bigger = CopyBitmap(dib, 120, 90);
  CBitmap wrapper;
  wrapper.Attach(bigger);
  EXPECT_EQ(wrapper.GetSize(), CSize(120, 90));
  EXPECT_EQ(CopyBitmap(nullptr, 10, 10), nullptr);
  DeleteObject(dib);
  DeleteObject(same);
}

// A section made ahead is taken once, by a caller of its size, and is as
// zeroed and writable through its bits as one made on the spot.
TEST(ImageRoutines, ASectionAWorkerMadeAheadIsTakenOnceAndIsLikeANewOne) {
  PrepareDIBSection32(37, 11);
  PrepareDIBSection32(37, 11);  // one of a size at a time
  // The section may be made later on another thread, so the loop yields until it is ready or 30
  // seconds pass.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!DIBSection32Ready(37, 11) && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
  ASSERT_TRUE(DIBSection32Ready(37, 11));
  // A request of another size is made fresh and leaves the prepared 37 x 11 section waiting.
  HBITMAP otherSize = CreateDIBSection32(36, 11);
  EXPECT_TRUE(DIBSection32Ready(37, 11));
  DeleteObject(otherSize);

  void* bits = nullptr;
  HBITMAP taken = CreateDIBSection32(37, 11, &bits);
  ASSERT_NE(taken, nullptr);
  // Taking the section clears its readiness, so it is handed out only once.
  EXPECT_FALSE(DIBSection32Ready(37, 11));
  ASSERT_NE(bits, nullptr);
  static_cast<BYTE*>(bits)[0] = 0x7F;
  const QImage image = host_sdk::ImageFromBitmap(taken);
  ASSERT_EQ(image.size(), QSize(37, 11));
  // The first byte of a DIB pixel is blue, so 0x7F written there reads back as the blue channel;
  // the far corner still reads zero, as it would in a new section.
  EXPECT_EQ(qBlue(image.pixel(0, 0)), 0x7F);
  EXPECT_EQ(At(image, 36, 10), 0u);
  DeleteObject(taken);
}

TEST(ImageRoutines, ColourBoardIsOneColour) {
  HBITMAP board = CreateColorBoardImage(RGB(0x42, 0x44, 0x45), 10, 10);
  const QImage image = host_sdk::ImageFromBitmap(board);
  ASSERT_EQ(image.size(), QSize(10, 10));
  EXPECT_EQ(At(image, 0, 0), 0x424445u);
  EXPECT_EQ(At(image, 9, 9), 0x424445u);
  // A zero width gives no bitmap.
  EXPECT_EQ(CreateColorBoardImage(0, 0, 10), nullptr);
  DeleteObject(board);
}

TEST(ImageRoutines, NinePartStretchKeepsCornersAndSkipsMagenta) {
  // A 6 x 6 frame: 2-pixel red corners, green edges, magenta middle.
  QImage frame(6, 6, QImage::Format_RGB32);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) {
      // Columns and rows 0-1 and 4-5 are edge bands: a pixel in both bands is a red corner, a
      // pixel in one band is green edge, and the 2 x 2 middle is magenta.
      const bool edgeX = x < 2 || x >= 4;
      const bool edgeY = y < 2 || y >= 4;
      frame.setPixel(x, y, edgeX && edgeY ? 0xFFFF0000 : (edgeX || edgeY ? 0xFF00FF00 : 0xFFFF00FF));
    }
  HBITMAP bitmap = host_sdk::BitmapFromImage(frame);
  QImage canvas(20, 20, QImage::Format_RGB32);
  canvas.fill(0xFF0000FF);
  CImageDC dc(canvas);
  // With an edge of 2, the corners stay 2 pixels square in the 20 x 20 target, so (18, 19) falls
  // in the bottom-right red corner; the edges stretch between the corners, and magenta is not
  // drawn, which leaves the blue fill at (10, 10).
  ASSERT_TRUE(StretchImage(dc, 0, 0, 20, 20, bitmap, 2));
  EXPECT_EQ(At(canvas, 0, 0), 0xFF0000u);
  EXPECT_EQ(At(canvas, 1, 1), 0xFF0000u);
  EXPECT_EQ(At(canvas, 18, 19), 0xFF0000u);
  EXPECT_EQ(At(canvas, 10, 0), 0x00FF00u);  // edge stretched along the top
  EXPECT_EQ(At(canvas, 0, 10), 0x00FF00u);
  EXPECT_EQ(At(canvas, 10, 10), 0x0000FFu);  // the middle shows what was there
  // A target narrower than both edges shares it between them.
  ASSERT_TRUE(StretchImage(dc, 0, 0, 3, 3, bitmap, 2));
  EXPECT_EQ(At(canvas, 2, 2), 0xFF0000u);
  DeleteObject(bitmap);
}

TEST(ImageRoutines, ThumbnailShadowFallsBelowAndRightOnly) {
  QImage canvas(40, 40, QImage::Format_RGB32);
  canvas.fill(Qt::white);
  CImageDC dc(canvas);
  DrawThumbnailShadow(dc, 10, 10, 20, 20);
  EXPECT_EQ(At(canvas, 20, 20), 0xFFFFFFu);  // the picture's own area is untouched
  // The picture covers x 10..29, so (30, 20) is the first pixel to its right and (32, 20) two
  // further out; the shadow lightens outward and is gone kThumbnailShadowSize pixels past the
  // edge.
  EXPECT_LT(qRed(At(canvas, 30, 20)), 255);  // right of it
  EXPECT_LT(qRed(At(canvas, 20, 30)), 255);  // below it
  EXPECT_LT(qRed(At(canvas, 30, 20)), qRed(At(canvas, 32, 20)));  // darker next to it
  EXPECT_EQ(At(canvas, 9, 20), 0xFFFFFFu);   // nothing left of it
  EXPECT_EQ(At(canvas, 20, 9), 0xFFFFFFu);   // nothing above it
  EXPECT_EQ(At(canvas, 10 + 20 + kThumbnailShadowSize, 20), 0xFFFFFFu);
}

TEST(ImageRoutines, TransparentCopyFromTheBitmapsOrigin) {
  QImage source(3, 1, QImage::Format_RGB32);
  source.setPixel(0, 0, 0xFFFF00FF);
  source.setPixel(1, 0, 0xFF00FF00);
  source.setPixel(2, 0, 0xFFFF0000);
  HBITMAP bitmap = host_sdk::BitmapFromImage(source);
  QImage canvas(4, 1, QImage::Format_RGB32);
  canvas.fill(0xFF000000);
  CImageDC dc(canvas);
  // Magenta is the key colour: source pixel 0 is skipped so canvas x 1 stays black, pixel 1 lands
  // green at x 2, and the red pixel 2 lies beyond the width of 2.
  ASSERT_TRUE(BitBltTransparentHBitmap(dc, 1, 0, 2, 1, bitmap, RGB(255, 0, 255)));
  EXPECT_EQ(At(canvas, 1, 0), 0x000000u);
  EXPECT_EQ(At(canvas, 2, 0), 0x00FF00u);
  EXPECT_EQ(At(canvas, 3, 0), 0x000000u);  // only width 2 from the origin
  DeleteObject(bitmap);
}

class PictureFiles : public ::testing::Test {
 protected:
  qv::test::TempFolder folder;
  // Turns a name inside this test's folder into the CString path the helpers take.
  CString Path(const wchar_t* name) { return FromPath(folder.path() / name); }
};

TEST_F(PictureFiles, PngRoundTripKeepsTheBytes) {
  // Blue, green, red, alpha as in a DIB; alpha 255 as the rooms set it first.
  std::vector<BYTE> picture = {10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255, 1, 2, 3, 255};
  // The buffer is 2 x 2 pixels of four bytes each, 16 bytes in all.
  ASSERT_TRUE(SaveImageFromBuffer(picture.data(), 2, 2, Path(L"thumb.png"), 75));
  HBITMAP loaded = LTLoadDIBFromFile(Path(L"thumb.png"));
  ASSERT_TRUE(loaded);
  std::vector<BYTE> back(16);
  ASSERT_TRUE(GetDIBitsInRGBA(loaded, back.data()));
  // PNG is lossless, so all 16 bytes must come back in the same order.
  EXPECT_EQ(back, picture);
  DeleteObject(loaded);
}

TEST_F(PictureFiles, JpegAndBitmapFilesAreWritten) {
  HBITMAP red = Solid(16, 16, 0xFF0000);
  ASSERT_TRUE(SaveBITMAPtoFile(red, Path(L"red.jpg"), 90));
  ASSERT_TRUE(SaveBITMAPtoFile(red, Path(L"red.bmp")));
  HBITMAP jpeg = LTLoadDIBFromFile(Path(L"red.jpg"));
  ASSERT_TRUE(jpeg);
  // JPEG is lossy, so the test asks only for strong red at the centre.
  EXPECT_GT(qRed(At(host_sdk::ImageFromBitmap(jpeg), 8, 8)), 230);
  DeleteObject(jpeg);
  DeleteObject(red);
}

TEST_F(PictureFiles, BadInputFailsCleanly) {
  const BYTE pixel[4] = {0, 0, 0, 255};
  // A missing or unknown extension fails, as do a null buffer and a zero width.
  EXPECT_FALSE(SaveImageFromBuffer(pixel, 1, 1, Path(L"noextension"), 75));
  EXPECT_FALSE(SaveImageFromBuffer(pixel, 1, 1, Path(L"picture.xyz"), 75));
  EXPECT_FALSE(SaveImageFromBuffer(nullptr, 1, 1, Path(L"a.png"), 75));
  EXPECT_FALSE(SaveImageFromBuffer(pixel, 0, 1, Path(L"a.png"), 75));
  // None of the failed calls may leave a.png behind.
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "a.png"));
  EXPECT_EQ(LTLoadDIBFromFile(Path(L"missing.png")), nullptr);
  qv::test::TempFolder::Write(folder.path() / "broken.png", "not a picture");
  // A file whose bytes are not a picture loads as null, like a missing one.
  EXPECT_EQ(LTLoadDIBFromFile(Path(L"broken.png")), nullptr);
}

TEST(TextFitting, ShortensToTheWidth) {
  CFont font;
  font.CreatePointFont(90, L"Arial");
  const CString name(L"A rather long folder name for the list");
  // TRUE asks for a trailing "..."; the rest must be a prefix of name, and the whole must measure
  // at most 80 pixels in the same font.
  const CString fitted = StringFitWidth(name, 80, TRUE, font);
  EXPECT_LT(fitted.GetLength(), name.GetLength());
  EXPECT_EQ(fitted.Right(3), CString(L"..."));
  EXPECT_EQ(fitted.Left(fitted.GetLength() - 3), name.Left(fitted.GetLength() - 3));
  QImage scratch(1, 1, QImage::Format_RGB32);
  CImageDC dc(scratch);
  dc.SelectObject(&font);
  EXPECT_LE(dc.GetTextExtent(fitted).cx, 80);
  // FALSE cuts the text to fit without adding dots.
  const CString cut = StringFitWidth(name, 80, FALSE, font);
  EXPECT_NE(cut.Right(3), CString(L"..."));
  EXPECT_LE(dc.GetTextExtent(cut).cx, 80);
  // Text that fits comes back unchanged, and a zero width gives an empty string.
  EXPECT_EQ(StringFitWidth(CString(L"Short"), 200, TRUE, font), CString(L"Short"));
  EXPECT_EQ(StringFitWidth(name, 0, TRUE, font), CString());
  // The font height is expected to equal the extent height of one character in the same font.
  EXPECT_EQ(GetFontHeight(font), dc.GetTextExtent(L"x").cy);
}

// ---------------------------------------------------------------------------
// Stretching and turning.

// A w x h bitmap whose pixel (x, y) is 0xAA00xxyy, the high byte being the
// stored fourth byte, so every moved pixel says where it came from.
HBITMAP Numbered(int w, int h) {
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection32(w, h, &bits);
  auto* px = static_cast<quint32*>(bits);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[y * w + x] = 0xAA000000u | (quint32(x) << 8) | quint32(y);
  return dib;
}

std::vector<quint32> Raw(HBITMAP bitmap, int w, int h) {
  // GetDIBitsInRGBA fills w * h 32-bit words, so the caller must pass the bitmap's real size.
  std::vector<quint32> px(static_cast<std::size_t>(w * h));
  EXPECT_TRUE(GetDIBitsInRGBA(bitmap, reinterpret_cast<BYTE*>(px.data())));
  return px;
}

// Four colours in a 2 x 2 bitmap: red, green / blue, white.
HBITMAP Quadrants() {
  QImage image(2, 2, QImage::Format_RGB32);
  image.setPixel(0, 0, 0xFFFF0000);
  image.setPixel(1, 0, 0xFF00FF00);
  image.setPixel(0, 1, 0xFF0000FF);
  image.setPixel(1, 1, 0xFFFFFFFF);
  return host_sdk::BitmapFromImage(image);
}

TEST(PictureRoutines, StretchBitImageNearestOrSmoothAndByPart) {
  HBITMAP source = Quadrants();
  QImage canvas(8, 8, QImage::Format_RGB32);
  canvas.fill(0xFF000000);
  CImageDC dc(canvas);
  dc.SetStretchBltMode(HALFTONE);
  // Nearest scaling of 2 x 2 to 8 x 8 gives each source pixel a 4 x 4 block: (3, 3) is the last
  // red pixel and (4, 3) the first green one.
  ASSERT_TRUE(StretchBitImage(dc, 0, 0, 8, 8, source, kStretchNearest));
  EXPECT_EQ(dc.GetStretchBltMode(), HALFTONE);  // the context's own mode comes back
  EXPECT_EQ(At(canvas, 3, 3), 0xFF0000u);
  EXPECT_EQ(At(canvas, 4, 3), 0x00FF00u);
  EXPECT_EQ(At(canvas, 3, 4), 0x0000FFu);
  EXPECT_EQ(At(canvas, 7, 7), 0xFFFFFFu);

  // Smooth scaling of the same source overwrites the whole canvas.
  ASSERT_TRUE(StretchBitImage(dc, 0, 0, 8, 8, source, kStretchSmooth));
  // Filtering mixes red and green at the seam.
  const QRgb seam = At(canvas, 3, 1) | 0xFF000000;
  EXPECT_GT(qRed(seam), 0);
  EXPECT_GT(qGreen(seam), 0);

  // The right column of the source only, into a 2 x 4 strip.
  canvas.fill(0xFF000000);
  // The source rectangle at x 1, y 0, 1 wide and 2 high is the green-over-white column; stretched
  // into 2 x 4 at x 2, it covers only columns 2 and 3.
  ASSERT_TRUE(StretchBitImage(dc, 2, 0, 2, 4, source, 1, 0, 1, 2, kStretchNearest));
  EXPECT_EQ(At(canvas, 2, 0), 0x00FF00u);
  EXPECT_EQ(At(canvas, 3, 3), 0xFFFFFFu);
  EXPECT_EQ(At(canvas, 1, 0), 0x000000u);
  EXPECT_EQ(At(canvas, 4, 0), 0x000000u);
  EXPECT_FALSE(StretchBitImage(dc, 0, 0, 8, 8, nullptr, kStretchNearest));
  DeleteObject(source);
}

TEST(PictureRoutines, StretchBltHBitmapAppliesTheRasterOperation) {
  HBITMAP source = Quadrants();
  QImage canvas(4, 4, QImage::Format_RGB32);
  canvas.fill(0xFF000000);
  CImageDC dc(canvas);
  dc.SetStretchBltMode(COLORONCOLOR);
  ASSERT_TRUE(StretchBltHBitmap(dc, 0, 0, 4, 4, source, SRCCOPY));
  EXPECT_EQ(At(canvas, 1, 1), 0xFF0000u);
  EXPECT_EQ(At(canvas, 2, 2), 0xFFFFFFu);
  // NOTSRCCOPY writes the inverse of the source: red becomes 0x00FFFF and white becomes black.
  ASSERT_TRUE(StretchBltHBitmap(dc, 0, 0, 4, 4, source, NOTSRCCOPY));
  EXPECT_EQ(At(canvas, 1, 1), 0x00FFFFu);
  EXPECT_EQ(At(canvas, 2, 2), 0x000000u);
  EXPECT_FALSE(StretchBltHBitmap(dc, 0, 0, 4, 4, nullptr, SRCCOPY));
  DeleteObject(source);
}

TEST(PictureRoutines, RotateBitmapMovesEveryPixel) {
  constexpr int w = 3, h = 2;
  HBITMAP source = Numbered(w, h);
  // Where source pixel (x, y) lands, and the size, for each angle (clockwise).
  struct Case {
    const char* name;
    int angle;
    int tw, th;
    QPoint (*place)(int x, int y);
  } cases[] = {
      {"none", 0, w, h, [](int x, int y) { return QPoint(x, y); }},
      {"quarter clockwise", 90, h, w, [](int x, int y) { return QPoint(h - 1 - y, x); }},
      {"half", 180, w, h, [](int x, int y) { return QPoint(w - 1 - x, h - 1 - y); }},
      {"quarter counter-clockwise", 270, h, w, [](int x, int y) { return QPoint(y, w - 1 - x); }},
      {"negative quarter", -90, h, w, [](int x, int y) { return QPoint(y, w - 1 - x); }},
      {"beyond a full turn", 450, h, w, [](int x, int y) { return QPoint(h - 1 - y, x); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // For the 3 x 2 source, a clockwise quarter turn sends (x, y) to (1 - y, x), so (0, 0) lands
    // at (1, 0) of the 2 x 3 result; -90 is expected to act as 270, and 450 as 90.
    HBITMAP turned = RotateBitmap(source, c.angle);
    ASSERT_TRUE(turned);
    CBitmap wrapper;
    wrapper.Attach(turned);
    ASSERT_EQ(wrapper.GetSize(), CSize(c.tw, c.th));
    const std::vector<quint32> px = Raw(turned, c.tw, c.th);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const QPoint p = c.place(x, y);
        EXPECT_EQ(px[static_cast<std::size_t>(p.y() * c.tw + p.x())],
                  0xAA000000u | (quint32(x) << 8) | quint32(y))
            << "source pixel " << x << "," << y;
      }
  }
  // An angle that is not a quarter turn gives null.
  EXPECT_EQ(RotateBitmap(source, 45), nullptr);
  EXPECT_EQ(RotateBitmap(static_cast<HBITMAP>(nullptr), 90), nullptr);
  DeleteObject(source);
}

TEST(PictureRoutines, SixteenByNineCanvas) {
  struct Case {
    const char* name;
    CRect in, out;
  } cases[] = {
      {"4:3 keeps its width", CRect(0, 0, 160, 120), CRect(0, 15, 160, 105)},
      {"4:3 away from the origin", CRect(10, 20, 170, 140), CRect(10, 35, 170, 125)},
      {"wider keeps its height", CRect(0, 0, 200, 90), CRect(20, 0, 180, 90)},
      {"already 16:9", CRect(0, 0, 160, 90), CRect(0, 0, 160, 90)},
      {"odd size rounds", CRect(0, 0, 101, 100), CRect(0, 21, 101, 78)},
      {"empty", CRect(5, 5, 5, 9), CRect(5, 5, 5, 9)},
  };
  // A taller rect keeps its width and gets a centred height of w * 9 / 16: 160 x 120 gives 90,
  // offset (120 - 90) / 2 = 15. For 101 x 100, 56.8 rounds to 57 and the 21.5 offset becomes 21. A
  // wider rect keeps its height: 90 * 16 / 9 = 160 inside 200, offset 20.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CRect r = c.in;
    ChangeDisplayCanvasTo16_9(&r);
    EXPECT_EQ(r, c.out);
  }
  // A null rect is expected to be accepted without effect.
  ChangeDisplayCanvasTo16_9(nullptr);
}

TEST_F(PictureFiles, RotateAFileOnDisk) {
  // Left half red, right half blue: a turn clockwise puts red on top.
  std::vector<BYTE> picture(4 * 2 * 4);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) {
      BYTE* p = &picture[static_cast<std::size_t>((y * 4 + x) * 4)];
      // Bytes are blue, green, red, alpha: the left two columns are red and the right two blue,
      // and green stays zero from the vector's fill.
      p[0] = x < 2 ? 0 : 255;
      p[2] = x < 2 ? 255 : 0;
      p[3] = 255;
    }
  ASSERT_TRUE(SaveImageFromBuffer(picture.data(), 4, 2, Path(L"wide.png"), -1));
  // This overload reads the file; the 4 x 2 picture becomes 2 x 4, with the red columns turned
  // into the top two rows.
  HBITMAP turned = RotateBitmap(Path(L"wide.png"), 90);
  ASSERT_TRUE(turned);
  const QImage image = host_sdk::ImageFromBitmap(turned);
  ASSERT_EQ(image.size(), QSize(2, 4));
  EXPECT_EQ(At(image, 0, 0), 0xFF0000u);
  EXPECT_EQ(At(image, 1, 1), 0xFF0000u);
  EXPECT_EQ(At(image, 0, 3), 0x0000FFu);
  DeleteObject(turned);
  // A missing file gives null.
  EXPECT_EQ(RotateBitmap(Path(L"missing.png"), 90), nullptr);
}

TEST_F(PictureFiles, FormatsAreToldByContent) {
  using qv::test::TempFolder;
  struct Case {
    const char* name;
    std::string bytes;
    IMAGE_FILE_FORMAT format;
  } cases[] = {
      {"png", std::string("\x89PNG\r\n\x1A\n....", 12), IMAGE_FORMAT_PNG},
      {"jpeg", std::string("\xFF\xD8\xFF\xE0rest", 8), IMAGE_FORMAT_JPEG},
      {"gif", "GIF89a......", IMAGE_FORMAT_GIF},
      {"old gif", "GIF87a......", IMAGE_FORMAT_GIF},
      {"tiff little-endian", std::string("II*\0rest", 8), IMAGE_FORMAT_TIFF},
      {"tiff big-endian", std::string("MM\0*rest", 8), IMAGE_FORMAT_TIFF},
      {"webp", std::string("RIFF\x10\0\0\0WEBPVP8 ", 16), IMAGE_FORMAT_WEBP},
      {"wave is not a picture", std::string("RIFF\x10\0\0\0WAVEfmt ", 16), IMAGE_FORMAT_UNKNOWN},
      {"bmp", std::string("BM\x36\0\0\0rest", 10), IMAGE_FORMAT_BMP},
      {"text", "hello world!", IMAGE_FORMAT_UNKNOWN},
      {"too short", "\x89P", IMAGE_FORMAT_UNKNOWN},
      {"empty", "", IMAGE_FORMAT_UNKNOWN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case reuses one name with a .dat extension, so only the leading bytes can decide the
    // format.
    TempFolder::Write(folder.path() / "picture.dat", c.bytes);
    EXPECT_EQ(GetImageFormat(Path(L"picture.dat")), c.format);
  }
  // A file that does not exist reads as unknown, like the too-short and empty cases.
  EXPECT_EQ(GetImageFormat(Path(L"missing.png")), IMAGE_FORMAT_UNKNOWN);
}

TEST_F(PictureFiles, SaveImageFromHBitmapWritesTheFormatAsked) {
  HBITMAP source = Quadrants();
  struct Case {
    const char* name;
    IMAGE_FILE_FORMAT format;
    bool exact;
  } cases[] = {
      {"png", IMAGE_FORMAT_PNG, true}, {"bmp", IMAGE_FORMAT_BMP, true}, {"jpeg", IMAGE_FORMAT_JPEG, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The name says nothing; the format decides.
    const CString path = Path(L"turned(1).img");
    // The .img extension does not choose the format; the last argument does, and the call succeeds
    // with a null first argument.
    ASSERT_TRUE(SaveImageFromHBitmap(nullptr, source, path, c.format));
    EXPECT_EQ(GetImageFormat(path), c.format);
    HBITMAP back = LTLoadDIBFromFile(path);
    ASSERT_TRUE(back);
    const QImage image = host_sdk::ImageFromBitmap(back);
    ASSERT_EQ(image.size(), QSize(2, 2));
    // PNG and BMP keep pixels exactly; JPEG only needs the white corner to stay mostly bright.
    if (c.exact) {
      EXPECT_EQ(At(image, 0, 0), 0xFF0000u);
      EXPECT_EQ(At(image, 1, 1), 0xFFFFFFu);
    } else {
      EXPECT_GT(qRed(At(image, 1, 1) | 0xFF000000), 150);
    }
    DeleteObject(back);
  }
  DeleteObject(source);
}

TEST_F(PictureFiles, SaveImageFromHBitmapFailsWithoutHarm) {
  using qv::test::TempFolder;
  HBITMAP source = Quadrants();
  TempFolder::Write(folder.path() / "old.gif", "GIF89a old picture");
  // GIF and unknown are refused as output formats, and a null bitmap fails; in each case the
  // existing file keeps its bytes.
  EXPECT_FALSE(SaveImageFromHBitmap(nullptr, source, Path(L"old.gif"), IMAGE_FORMAT_GIF));
  EXPECT_FALSE(SaveImageFromHBitmap(nullptr, source, Path(L"old.gif"), IMAGE_FORMAT_UNKNOWN));
  EXPECT_FALSE(SaveImageFromHBitmap(nullptr, nullptr, Path(L"old.gif"), IMAGE_FORMAT_PNG));
  EXPECT_EQ(TempFolder::Read(folder.path() / "old.gif"), "GIF89a old picture");
  EXPECT_FALSE(SaveImageFromHBitmap(nullptr, source, Path(L"no-folder/a.png"), IMAGE_FORMAT_PNG));
  // Nothing half-written is left behind.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder.path())) ++entries;
  // Only old.gif remains, so the failed write into a missing subfolder left no other entry behind.
  EXPECT_EQ(entries, 1);
  DeleteObject(source);
}

TEST_F(PictureFiles, PngKeepsAlphaOnlyWhereTheBitmapHasIt) {
  // A fresh DIB has zero in every fourth byte: written opaque, not invisible.
  void* bits = nullptr;
  HBITMAP plain = CreateDIBSection32(1, 1, &bits);
  // Byte 2 is red; the fourth byte stays zero from creation.
  static_cast<BYTE*>(bits)[2] = 200;  // red
  ASSERT_TRUE(SaveImageFromHBitmap(nullptr, plain, Path(L"plain.png"), IMAGE_FORMAT_PNG));
  QImage read(QString::fromStdString((folder.path() / "plain.png").string()));
  // 200 is 0xC8, and a zero fourth byte must not make the pixel transparent.
  EXPECT_EQ(read.pixel(0, 0), 0xFFC80000u);

  // Half-transparent red, premultiplied as the DIB holds it.
  const BYTE half[4] = {0, 0, 100, 128};
  std::memcpy(bits, half, 4);
  // Red 100 premultiplied at alpha 128 un-premultiplies to 100 * 255 / 128 = 199.2, hence about
  // 199.
  ASSERT_TRUE(SaveImageFromHBitmap(nullptr, plain, Path(L"half.png"), IMAGE_FORMAT_PNG));
  read.load(QString::fromStdString((folder.path() / "half.png").string()));
  EXPECT_EQ(qAlpha(read.pixel(0, 0)), 128);
  EXPECT_NEAR(qRed(read.pixel(0, 0)), 199, 2);
  DeleteObject(plain);
}

}  // namespace
