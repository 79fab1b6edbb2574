#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "host_sdk/core/files.h"
#include "host_sdk/gdi/gdi.h"
#include "host_sdk/gdi/gdi_qt.h"
#include "host_sdk/core/tests/support/temp_folder.h"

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
  HBITMAP bigger = CopyBitmap(dib, 120, 90);
  CBitmap wrapper;
  wrapper.Attach(bigger);
  EXPECT_EQ(wrapper.GetSize(), CSize(120, 90));
  EXPECT_EQ(CopyBitmap(nullptr, 10, 10), nullptr);
  DeleteObject(dib);
  DeleteObject(same);
}

TEST(ImageRoutines, ColourBoardIsOneColour) {
  HBITMAP board = CreateColorBoardImage(RGB(0x42, 0x44, 0x45), 10, 10);
  const QImage image = host_sdk::ImageFromBitmap(board);
  ASSERT_EQ(image.size(), QSize(10, 10));
  EXPECT_EQ(At(image, 0, 0), 0x424445u);
  EXPECT_EQ(At(image, 9, 9), 0x424445u);
  EXPECT_EQ(CreateColorBoardImage(0, 0, 10), nullptr);
  DeleteObject(board);
}

TEST(ImageRoutines, NinePartStretchKeepsCornersAndSkipsMagenta) {
  // A 6 x 6 frame: 2-pixel red corners, green edges, magenta middle.
  QImage frame(6, 6, QImage::Format_RGB32);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) {
      const bool edgeX = x < 2 || x >= 4;
      const bool edgeY = y < 2 || y >= 4;
      frame.setPixel(x, y, edgeX && edgeY ? 0xFFFF0000 : (edgeX || edgeY ? 0xFF00FF00 : 0xFFFF00FF));
    }
  HBITMAP bitmap = host_sdk::BitmapFromImage(frame);
  QImage canvas(20, 20, QImage::Format_RGB32);
  canvas.fill(0xFF0000FF);
  CImageDC dc(canvas);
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
  ASSERT_TRUE(BitBltTransparentHBitmap(dc, 1, 0, 2, 1, bitmap, RGB(255, 0, 255)));
  EXPECT_EQ(At(canvas, 1, 0), 0x000000u);
  EXPECT_EQ(At(canvas, 2, 0), 0x00FF00u);
  EXPECT_EQ(At(canvas, 3, 0), 0x000000u);  // only width 2 from the origin
  DeleteObject(bitmap);
}

class PictureFiles : public ::testing::Test {
 protected:
  host_sdk::test::TempFolder folder;
  CString Path(const wchar_t* name) { return FromPath(folder.path() / name); }
};

TEST_F(PictureFiles, PngRoundTripKeepsTheBytes) {
  // Blue, green, red, alpha as in a DIB; alpha 255 as the rooms set it first.
  std::vector<BYTE> picture = {10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255, 1, 2, 3, 255};
  ASSERT_TRUE(SaveImageFromBuffer(picture.data(), 2, 2, Path(L"thumb.png"), 75));
  HBITMAP loaded = LTLoadDIBFromFile(Path(L"thumb.png"));
  ASSERT_TRUE(loaded);
  std::vector<BYTE> back(16);
  ASSERT_TRUE(GetDIBitsInRGBA(loaded, back.data()));
  EXPECT_EQ(back, picture);
  DeleteObject(loaded);
}

TEST_F(PictureFiles, JpegAndBitmapFilesAreWritten) {
  HBITMAP red = Solid(16, 16, 0xFF0000);
  ASSERT_TRUE(SaveBITMAPtoFile(red, Path(L"red.jpg"), 90));
  ASSERT_TRUE(SaveBITMAPtoFile(red, Path(L"red.bmp")));
  HBITMAP jpeg = LTLoadDIBFromFile(Path(L"red.jpg"));
  ASSERT_TRUE(jpeg);
  EXPECT_GT(qRed(At(host_sdk::ImageFromBitmap(jpeg), 8, 8)), 230);
  DeleteObject(jpeg);
  DeleteObject(red);
}

TEST_F(PictureFiles, BadInputFailsCleanly) {
  const BYTE pixel[4] = {0, 0, 0, 255};
  EXPECT_FALSE(SaveImageFromBuffer(pixel, 1, 1, Path(L"noextension"), 75));
  EXPECT_FALSE(SaveImageFromBuffer(pixel, 1, 1, Path(L"picture.xyz"), 75));
  EXPECT_FALSE(SaveImageFromBuffer(nullptr, 1, 1, Path(L"a.png"), 75));
  EXPECT_FALSE(SaveImageFromBuffer(pixel, 0, 1, Path(L"a.png"), 75));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "a.png"));
  EXPECT_EQ(LTLoadDIBFromFile(Path(L"missing.png")), nullptr);
  host_sdk::test::TempFolder::Write(folder.path() / "broken.png", "not a picture");
  EXPECT_EQ(LTLoadDIBFromFile(Path(L"broken.png")), nullptr);
}

TEST(TextFitting, ShortensToTheWidth) {
  CFont font;
  font.CreatePointFont(90, L"Arial");
  const CString name(L"A rather long folder name for the list");
  const CString fitted = StringFitWidth(name, 80, TRUE, font);
  EXPECT_LT(fitted.GetLength(), name.GetLength());
  EXPECT_EQ(fitted.Right(3), CString(L"..."));
  EXPECT_EQ(fitted.Left(fitted.GetLength() - 3), name.Left(fitted.GetLength() - 3));
  QImage scratch(1, 1, QImage::Format_RGB32);
  CImageDC dc(scratch);
  dc.SelectObject(&font);
  EXPECT_LE(dc.GetTextExtent(fitted).cx, 80);
  const CString cut = StringFitWidth(name, 80, FALSE, font);
  EXPECT_NE(cut.Right(3), CString(L"..."));
  EXPECT_LE(dc.GetTextExtent(cut).cx, 80);
  EXPECT_EQ(StringFitWidth(CString(L"Short"), 200, TRUE, font), CString(L"Short"));
  EXPECT_EQ(StringFitWidth(name, 0, TRUE, font), CString());
  EXPECT_EQ(GetFontHeight(font), dc.GetTextExtent(L"x").cy);
}

}  // namespace
