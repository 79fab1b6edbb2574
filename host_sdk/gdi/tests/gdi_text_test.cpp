/*
 * Tests text drawing and font creation on a CImageDC that paints into a QImage. Each TextTest
 * starts from a 200 x 40 white image with 14-pixel Arial selected and a transparent background, so
 * any non-white pixel is ink left by the call under test. Ink and InkCount reduce an image to the
 * bounding box or the number of such pixels. Plain draws with the same font into a fresh image, so
 * two drawings can be compared pixel for pixel. The Fonts tests build their own fonts and images
 * to check point-to-height conversion and weight.
 */
#include <gtest/gtest.h>

#include "host_sdk/gdi/gdi.h"
#include "host_sdk/gdi/gdi_qt.h"

namespace {

// Where a drawing left anything but the white background.
QRect Ink(const QImage& image) {
  // A default QRect is empty, and uniting one-pixel rects into it grows the box; an image with no
  // ink returns an empty rect, which the tests check with isEmpty.
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) box |= QRect(x, y, 1, 1);
  return box;
}

int InkCount(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
  return n;
}

class TextTest : public ::testing::Test {
 protected:
  // image is declared before dc, so it is constructed first and dc paints into a finished image;
  // the negative lfHeight asks for a character height of 14 pixels rather than a cell height.
  TextTest() : image(200, 40, QImage::Format_RGB32), dc(image) {
    image.fill(Qt::white);
    LOGFONTW lf;
    lf.lfHeight = -14;
    wcscpy(lf.lfFaceName, L"Arial");
    font.CreateFontIndirect(&lf);
    dc.SelectObject(&font);
    // Transparent mode leaves the white fill behind glyphs, so only glyph pixels differ from
    // 0xFFFFFF.
    dc.SetBkMode(TRANSPARENT);
  }
  // The same text drawn plainly into a fresh image, for comparison.
  QImage Plain(const CString& text, CRect rect, UINT format) {
    // A separate image and context leave the fixture's image untouched, and sharing the font makes
    // EXPECT_EQ against image an exact pixel test.
    QImage other(image.size(), QImage::Format_RGB32);
    other.fill(Qt::white);
    CImageDC plain(other);
    plain.SelectObject(&font);
    plain.SetBkMode(TRANSPARENT);
    plain.DrawText(text, &rect, format);
    return other;
  }
  QImage image;
  CImageDC dc;
  CFont font;
};

TEST_F(TextTest, CentredSingleLineSitsInTheMiddle) {
  CRect r(0, 0, 200, 40);
  dc.DrawText(CString(L"Centre"), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  const QRect ink = Ink(image);
  ASSERT_FALSE(ink.isEmpty());
  EXPECT_NEAR(ink.center().x(), 100, 3);
  EXPECT_NEAR(ink.center().y(), 20, 4);
}

TEST_F(TextTest, EndEllipsisShortensToTheWidthWithThreeDots) {
  const CString text(L"abcdefghijklmnopqrstuvwxyz");
  CRect r(0, 0, 80, 20);
  dc.DrawText(text, &r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOCLIP | DT_NOPREFIX);
  EXPECT_LE(Ink(image).right(), 80);
  // The longest start of the text that fits with "..." after it, drawn plainly.
  CString expected;
  // Counting down from the full length finds the longest prefix first; if nothing fits, the loop
  // ends at n = 0 with just "...".
  for (int n = text.GetLength(); n >= 0; --n) {
    expected = text.Left(n) + L"...";
    if (dc.GetTextExtent(expected).cx <= 80) break;
  }
  // The plain drawing uses a 200-wide rectangle so that clipping cannot hide a wrong choice; the
  // images match only if DrawText picked the same prefix.
  EXPECT_EQ(image, Plain(expected, CRect(0, 0, 200, 20), DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX));
  // Without the ellipsis and the clip the text runs past the rectangle.
  EXPECT_GT(Ink(Plain(text, r, DT_SINGLELINE | DT_NOCLIP)).right(), 80);
}

TEST_F(TextTest, ShortTextKeepsItsEnd) {
  CRect r(0, 0, 200, 20);
  dc.DrawText(CString(L"abc"), &r, DT_SINGLELINE | DT_END_ELLIPSIS);
  // Text that already fits is drawn as it is, so the ellipsis flag must change no pixel.
  EXPECT_EQ(image, Plain(L"abc", r, DT_SINGLELINE));
}

TEST_F(TextTest, PrefixUnderlinesAndNoPrefixShowsTheAmpersand) {
  CRect r(0, 0, 200, 40);
  dc.DrawText(CString(L"&File"), &r, DT_SINGLELINE);
  const QImage plain = Plain(L"File", r, DT_SINGLELINE);
  // The same glyphs plus an underline below them.
  EXPECT_GT(InkCount(image), InkCount(plain));
  EXPECT_GT(Ink(image).bottom(), Ink(plain).bottom());
  EXPECT_NEAR(Ink(image).left(), Ink(plain).left(), 1);
  const QImage shown = Plain(L"&File", r, DT_SINGLELINE | DT_NOPREFIX);
  // Showing the ampersand adds a glyph, so the ink is wider than for "File".
  EXPECT_GT(Ink(shown).width(), Ink(plain).width());
  // A doubled ampersand draws one literal ampersand, matching "a&b" drawn with prefixes off.
  EXPECT_EQ(Plain(L"a&&b", r, DT_SINGLELINE), Plain(L"a&b", r, DT_SINGLELINE | DT_NOPREFIX));
}

TEST_F(TextTest, CalcRectMeasuresWithoutDrawing) {
  CRect r(10, 10, 10, 10);
  // The rectangle starts empty at (10, 10); DT_CALCRECT widens it to the text and returns the line
  // height without touching the image.
  const int height = dc.DrawText(CString(L"Measure me"), &r, DT_SINGLELINE | DT_CALCRECT);
  EXPECT_EQ(InkCount(image), 0);
  EXPECT_EQ(r.Width(), dc.GetTextExtent(L"Measure me").cx);
  EXPECT_EQ(height, r.Height());
  TEXTMETRIC tm;
  ASSERT_TRUE(dc.GetTextMetrics(&tm));
  EXPECT_EQ(height, tm.tmHeight);
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
}

TEST_F(TextTest, WordBreakWrapsIntoLines) {
  CRect r(0, 0, 40, 10);
  const int one = dc.GetTextExtent(L"x").cy;
  const int height = dc.DrawText(CString(L"one two three four"), &r, DT_WORDBREAK | DT_CALCRECT);
  // At 40 pixels wide, "one two three four" must take at least three lines of single-line height.
  EXPECT_GE(height, 3 * one);
  EXPECT_LE(r.Width(), 40);
  // Without word breaks it stays on one line.
  CRect wide(0, 0, 40, 10);
  EXPECT_EQ(dc.DrawText(CString(L"one two three four"), &wide, DT_CALCRECT), one);
  EXPECT_GT(wide.Width(), 40);
}

TEST_F(TextTest, OpaqueBackgroundFillsBehindTheText) {
  dc.SetBkMode(OPAQUE);
  dc.SetBkColor(RGB(0, 0, 255));
  CRect r(0, 0, 200, 40);
  dc.DrawText(CString(L"ab"), &r, DT_SINGLELINE);
  // The blue fill starts at the rectangle's corner behind the glyphs, while (150, 30) lies beyond
  // the short text "ab" and stays white.
  EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(image.pixel(150, 30) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(Fonts, PointSizesBecomePixelHeightsAt96Dpi) {
  struct Case {
    int tenths;
    LONG height;
  } cases[] = {{90, -12}, {100, -13}, {120, -16}, {75, -10}};
  // The expected heights are 96/72 of the point size with the fraction dropped: 9 pt gives 12, 10
  // pt gives 13.33 and so 13, 11 pt gives 14.67 and so 14.
  for (const Case& c : cases) {
    CFont font;
    ASSERT_TRUE(font.CreatePointFont(c.tenths, L"Arial"));
    LOGFONTW lf;
    font.GetLogFont(&lf);
    EXPECT_EQ(lf.lfHeight, c.height) << c.tenths;
  }
  EXPECT_EQ(PointsToLogicalHeight(9), -12);
  EXPECT_EQ(PointsToLogicalHeight(11), -14);
}

TEST(Fonts, BoldIsHeavierThanNormal) {
  QImage a(120, 30, QImage::Format_RGB32), b(120, 30, QImage::Format_RGB32);
  a.fill(Qt::white);
  b.fill(Qt::white);
  CImageDC normal(a), bold(b);
  CFont regular, heavy;
  regular.CreateFont(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Arial");
  heavy.CreateFont(-16, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Arial");
  normal.SelectObject(&regular);
  bold.SelectObject(&heavy);
  normal.TextOut(2, 2, CString(L"Library"));
  bold.TextOut(2, 2, CString(L"Library"));
  // Both images use the same size and text, so extra ink can come only from the heavier weight.
  EXPECT_GT(InkCount(b), InkCount(a));
  EXPECT_GE(bold.GetTextExtent(L"Library").cx, normal.GetTextExtent(L"Library").cx);
}

}  // namespace
