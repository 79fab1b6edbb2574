#include "animation_output/text_grid.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFont>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <cmath>

#include "support/gui_application.h"

namespace qv {
namespace {

constexpr float kScale = 1.3f;
constexpr int kSpacing = 3;

class TextGridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    family = test::LoadKnownFont();
    if (family.isEmpty()) GTEST_SKIP() << "no known font file";
    doc.setDefaultFont(QFont(family, 12));
  }
  // Appends text in a colour and size of its own.
  void Add(const QString& text, QColor color, int points) {
    QTextCursor c(&doc);
    c.movePosition(QTextCursor::End);
    QTextCharFormat f;
    f.setForeground(color);
    f.setFontPointSize(points);
    c.insertText(text, f);
  }
  TLineInfoArray Build(int threshold = 200) { return BuildTextGridDynamic(doc, kScale, kSpacing, threshold); }

  QString family;
  QTextDocument doc;
};

TEST_F(TextGridTest, FormatInfoReadsColourAndSizeOfEachCharacter) {
  Add(QStringLiteral("a"), QColor(255, 0, 0), 20);
  Add(QStringLiteral("b"), QColor(0, 16, 255), 9);
  doc.setDefaultFont(QFont(family, 14));
  QTextCursor(&doc).insertText(QStringLiteral("x"), QTextCharFormat());  // no format of its own
  TColor color = 1;
  std::int32_t size = 1;
  ASSERT_TRUE(GetCharFormatInfo(doc, 1, color, size));
  EXPECT_EQ(color, 0x0000FFu);  // red sits in the low byte
  EXPECT_EQ(size, 20);
  ASSERT_TRUE(GetCharFormatInfo(doc, 2, color, size));
  EXPECT_EQ(color, 0xFF1000u);
  EXPECT_EQ(size, 9);
  // Without its own format a character takes the editor's colour and the document's size.
  ASSERT_TRUE(GetCharFormatInfo(doc, 0, color, size, 0x123456));
  EXPECT_EQ(color, 0x123456u);
  EXPECT_EQ(size, 14);
  // Past the text the outputs keep what they had.
  EXPECT_FALSE(GetCharFormatInfo(doc, 3, color, size));
  EXPECT_FALSE(GetCharFormatInfo(doc, -1, color, size));
  EXPECT_EQ(color, 0x123456u);
  EXPECT_EQ(size, 14);
}

TEST_F(TextGridTest, CharactersAdvanceByGridWidthPlusSpacing) {
  Add(QStringLiteral("Ab c"), Qt::black, 12);
  const TLineInfoArray lines = Build();
  ASSERT_EQ(lines.size(), 1u);
  const TCharInfoArray& l = lines[0];
  ASSERT_EQ(l.size(), 4u);
  std::int32_t x = 0;
  for (const TCharInfo& c : l) {
    SCOPED_TRACE(static_cast<char>(c.Ch));
    // Position is the running X less the ink's left edge inside the bitmap.
    EXPECT_EQ(c.Position.X + c.OffsetX, x);
    EXPECT_EQ(c.Position.Y + c.OffsetY, 0);
    EXPECT_EQ(c.FontSize, 12);
    x += kSpacing + c.GridWidth;
  }
  // The space has no ink: only the spacing separates "b" from "c".
  EXPECT_EQ(l[2].GridWidth, 0);
  EXPECT_EQ(l[2].GridHeight, 0);
  EXPECT_EQ(l[2].OrigWidth, 1);
  EXPECT_EQ(l[3].Position.X + l[3].OffsetX, l[1].Position.X + l[1].OffsetX + l[1].GridWidth + 2 * kSpacing);
}

TEST_F(TextGridTest, CharactersAreCroppedToTheirInk) {
  Add(QStringLiteral("H"), Qt::black, 24);
  const TCharInfo c = Build().at(0).at(0);
  const QFont font = MakeGlyphFont(family, 24);
  const TGlyphBox box = GlyphBlackBox(font, u'H');
  EXPECT_EQ(c.OrigWidth, ScaledBitmapSide(box.Width, kScale));
  EXPECT_EQ(c.OrigHeight, ScaledBitmapSide(box.Height, kScale));
  EXPECT_EQ(c.ActualWidth, c.GridWidth);
  EXPECT_EQ(c.ActualHeight, c.GridHeight);
  ASSERT_EQ(c.Grid.size(), static_cast<std::size_t>(c.GridHeight));
  ASSERT_EQ(c.Grid[0].size(), static_cast<std::size_t>(c.GridWidth));
  // Cropped to ink: every edge row and column holds some.
  auto rowInk = [&](std::size_t r) {
    int n = 0;
    for (auto v : c.Grid[r]) n += v;
    return n;
  };
  auto colInk = [&](std::size_t k) {
    int n = 0;
    for (const auto& row : c.Grid) n += row[k];
    return n;
  };
  EXPECT_GT(rowInk(0), 0);
  EXPECT_GT(rowInk(c.Grid.size() - 1), 0);
  EXPECT_GT(colInk(0), 0);
  EXPECT_GT(colInk(c.Grid[0].size() - 1), 0);
  // The ink box matches the glyph's black box give or take an antialiased pixel.
  EXPECT_NEAR(c.GridWidth, box.Width, 1);
  EXPECT_NEAR(c.GridHeight, box.Height, 1);
  // The glyph is drawn from its black box origin: no empty margin above or left.
  EXPECT_LE(c.OffsetX, 1);
  EXPECT_LE(c.OffsetY, 1);
}

TEST_F(TextGridTest, ThresholdOf255KeepsTheWholeBitmap) {
  Add(QStringLiteral("o "), Qt::black, 12);
  const TCharInfoArray l = Build(255).at(0);
  for (const TCharInfo& c : l) {
    EXPECT_EQ(c.GridWidth, c.OrigWidth);
    EXPECT_EQ(c.GridHeight, c.OrigHeight);
    EXPECT_EQ(c.OffsetX, 0);
    EXPECT_EQ(c.OffsetY, 0);
  }
}

TEST_F(TextGridTest, SameCharacterInTwoColoursSharesItsGrid) {
  Add(QStringLiteral("K"), QColor(255, 0, 0), 16);
  Add(QStringLiteral("K"), QColor(0, 255, 0), 16);
  const TCharInfoArray l = Build().at(0);
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[0].Grid, l[1].Grid);
  EXPECT_EQ(l[0].Color, 0x0000FFu);
  EXPECT_EQ(l[1].Color, 0x00FF00u);
}

TEST_F(TextGridTest, LinesAdvanceByTheLastSizeTimes133) {
  // Line 0 is empty before any character: it moves nothing.
  Add(QStringLiteral("\n"), Qt::black, 12);
  Add(QStringLiteral("ab"), Qt::black, 30);
  Add(QStringLiteral("c"), Qt::black, 10);  // the last size of the line counts
  Add(QStringLiteral("\n\nd"), Qt::black, 20);
  const TLineInfoArray lines = Build();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_TRUE(lines[0].empty());
  EXPECT_TRUE(lines[2].empty());
  auto top = [](const TCharInfo& c) { return c.Position.Y + c.OffsetY; };
  EXPECT_EQ(top(lines[1][0]), 0);
  EXPECT_EQ(lines[1][0].FontSize, 30);
  // The empty line 2 repeats the size before it; trunc(10 x 1.33) = 13 each.
  EXPECT_EQ(top(lines[3][0]), 13 + 13);
  EXPECT_EQ(lines[3][0].FontSize, 20);
  EXPECT_EQ(lines[3][0].Position.X + lines[3][0].OffsetX, 0);
}

TEST_F(TextGridTest, EmptyDocumentHasOneEmptyLine) {
  const TLineInfoArray lines = Build();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].empty());
}

}  // namespace
}  // namespace qv
