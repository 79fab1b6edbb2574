#include "animation_output/text_grid_frames.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace qv {
namespace {

TCharInfo Glyph(std::int32_t x, std::int32_t w, std::int32_t h, TColor color) {
  TCharInfo c;
  c.Position = {x, 0};
  c.GridWidth = w;
  c.GridHeight = h;
  c.Grid.assign(static_cast<std::size_t>(h), std::vector<std::uint8_t>(static_cast<std::size_t>(w), 1));
  c.Color = color;
  return c;
}

constexpr TColor kRed = 0x0000FF;  // TColor: red in the low byte
constexpr TColor kGreen = 0x00FF00;
constexpr TColor kBlue = 0xFF0000;
constexpr std::uint32_t kBack = 0x102030;  // red-green-blue order

// Two lines: a 2 x 2 red block and, 5 further right, a 1 x 3 green bar; then one blue pixel.
TLineInfoArray TwoLines() {
  return {{Glyph(0, 2, 2, kRed), Glyph(5, 1, 3, kGreen)}, {}, {Glyph(0, 1, 1, kBlue)}};
}

std::unique_ptr<TGraph> Chain(std::initializer_list<std::array<int, 2>> rowCols) {
  auto g = std::make_unique<TGraph>(1, nullptr);
  int id = 0;
  for (const auto& rc : rowCols) {
    g->AddNode(std::make_unique<TGraphNode>(0.f, 0.f, 0u, 1.f, id++, "", false, rc[1], rc[0]));
  }
  return g;
}

// The lamp matrix as text, one character per cell: the text's colours by
// their initial, '.' for the background.
std::vector<std::string> Picture(const TLampMatrix& m) {
  std::vector<std::string> rows;
  for (const auto& row : m) {
    std::string s;
    for (const TPixel& p : row) {
      s += p.Color == 0xFF0000   ? 'r'
           : p.Color == 0x00FF00 ? 'g'
           : p.Color == 0x0000FF ? 'b'
           : p.Color == kBack    ? '.'
                                 : '?';
    }
    rows.push_back(s);
  }
  return rows;
}

TEST(TextCanvas, LinesStackDownwardsOnASharedBottomEdge) {
  const TPixelMatrix px = LayOutTextPixels(TwoLines(), {tdLinesDown, 1, 1, 1});
  ASSERT_EQ(px.size(), 3u);
  EXPECT_TRUE(px[1].empty());
  TLampMatrix m;
  ASSERT_TRUE(PaintLampMatrix(px, kBack, 5, 6, m));
  // The empty line moves nothing: the blue line starts at 1 + 3 + 1.
  const std::vector<std::string> expected = {
      ".....g", "rr...g", "rr...g", "......", "b.....",
  };
  EXPECT_EQ(Picture(m), expected);
  EXPECT_EQ(m[4][0].X, 0);
  EXPECT_EQ(m[4][0].Y, 4);
}

TEST(TextCanvas, ColumnsGoRightwardsAndAreClippedToTheGrid) {
  const TPixelMatrix px = LayOutTextPixels(TwoLines(), {tdColumnsRight, 1, 1, 1});
  TLampMatrix m;
  ASSERT_TRUE(PaintLampMatrix(px, kBack, 5, 6, m));
  // The green bar steps down by its own height plus the spacing (rows 5 to 7)
  // and right-aligns in the 2 wide column; rows below 5 are cut off.
  const std::vector<std::string> expected = {
      "rr.b..", "rr....", "......", "......", ".g....",
  };
  EXPECT_EQ(Picture(m), expected);
}

TEST(TextCanvas, WorkedExampleOfOffsetsAndLineSpacing) {
  const TLineInfoArray lines = {{Glyph(0, 1, 12, kRed)}, {Glyph(0, 1, 1, kRed)}};
  const TPixelMatrix px = LayOutTextPixels(lines, {tdLinesDown, 1, 5, 5});
  ASSERT_EQ(px[0].size(), 12u);
  EXPECT_EQ(px[0].back().Y, 16);
  EXPECT_EQ(px[0].back().X, 1);
  EXPECT_EQ(px[1].front().Y, 22);
  TLampMatrix m;
  ASSERT_TRUE(PaintLampMatrix(px, kBack, 30, 2, m));
  EXPECT_EQ(m[15][0].Color, 0xFF0000u);
  EXPECT_EQ(m[16][0].Color, kBack);
  EXPECT_EQ(m[21][0].Color, 0xFF0000u);
}

TEST(TextCanvas, LineShiftOverridesTheOffsets) {
  TLineInfoArray lines = {{Glyph(0, 1, 1, kRed)}, {Glyph(0, 1, 1, kGreen)}};
  lines[0][0].LineShiftX = 4;
  lines[0][0].LineShiftY = 3;
  const TPixelMatrix px = LayOutTextPixels(lines, {tdLinesDown, 1, 1, 1});
  EXPECT_EQ(px[0][0].X, 4);
  EXPECT_EQ(px[0][0].Y, 3);
  // A shifted line does not move the running top.
  EXPECT_EQ(px[1][0].X, 1);
  EXPECT_EQ(px[1][0].Y, 1);
}

TEST(TextCanvas, NoPixelsLeaveTheMatrixAlone) {
  TLampMatrix m(1, std::vector<TPixel>(1, TPixel{0, 0, 0xABCDEF}));
  EXPECT_FALSE(PaintLampMatrix(LayOutTextPixels({{}, {}}, {tdLinesDown, 1, 1, 1}), kBack, 3, 3, m));
  EXPECT_FALSE(PaintLampMatrix(LayOutTextPixels(TwoLines(), {2, 1, 1, 1}), kBack, 3, 3, m));
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0][0].Color, 0xABCDEFu);
  // Pixels at 0 are dropped, yet they count as text: the matrix is repainted.
  const TPixelMatrix px = LayOutTextPixels({{Glyph(0, 1, 1, kRed)}}, {tdLinesDown, 0, 0, 0});
  ASSERT_TRUE(PaintLampMatrix(px, kBack, 2, 2, m));
  EXPECT_EQ(Picture(m), (std::vector<std::string>{"..", ".."}));
}

TEST(TextCanvas, LaterInkWinsWhereCharactersOverlap) {
  const TLineInfoArray lines = {{Glyph(0, 2, 1, kRed), Glyph(1, 2, 1, kGreen)}};
  TLampMatrix m;
  ASSERT_TRUE(PaintLampMatrix(LayOutTextPixels(lines, {tdLinesDown, 1, 1, 0}), kBack, 1, 4, m));
  EXPECT_EQ(Picture(m), (std::vector<std::string>{"rgg."}));
}

TEST(TextFrames, BytesFollowChainOrderAndSkipLampsOffTheGrid) {
  TLampMatrix m;
  ASSERT_TRUE(PaintLampMatrix(LayOutTextPixels(TwoLines(), {tdLinesDown, 1, 1, 1}), kBack, 5, 6, m));
  TGraphList graphs;
  // Row 5 is the top lamp row, matrix row 0.
  graphs.push_back(Chain({{5, 6}, {4, 1}, {1, 1}}));
  graphs.push_back(Chain({{3, 3}, {0, 0}, {5, 7}, {6, 1}}));
  for (auto& g : graphs) {
    for (TGraphNode* n : g->Nodes()) n->set_fcolor(0x77777777);
  }
  const std::vector<std::uint8_t> bytes = TextFrameBytes(graphs, m, 5, 6);
  const std::vector<std::uint8_t> expected = {
      0x00, 0xFF, 0x00, 0,  // green bar
      0x00, 0x00, 0xFF, 0,  // red block
      0xFF, 0x00, 0x00, 0,  // blue pixel
      0x30, 0x20, 0x10, 0,  // background
      0,    0,    0,    0,  // a matrix copy's lamp at row and column 0
      0,    0,    0,    0,  // column beyond the grid
      0,    0,    0,    0,  // row beyond the grid
  };
  EXPECT_EQ(bytes, expected);

  ColourLampsFromMatrix(graphs, m, 5, 6);
  EXPECT_EQ(graphs[0]->Nodes()[0]->fcolor(), 0x00FF00u);
  EXPECT_EQ(graphs[0]->Nodes()[1]->fcolor(), 0xFF0000u);
  EXPECT_EQ(graphs[1]->Nodes()[0]->fcolor(), kBack);
  EXPECT_EQ(graphs[1]->Nodes()[1]->fcolor(), 0x77777777u);
  EXPECT_EQ(graphs[1]->Nodes()[3]->fcolor(), 0x77777777u);
}

TEST(TextFrames, MatrixOlderThanTheGridIsNeverReadOutside) {
  TGraphList graphs;
  graphs.push_back(Chain({{1, 1}, {2, 1}}));
  // Empty matrix (nothing rebuilt yet) and one smaller than the grid grew to.
  EXPECT_EQ(TextFrameBytes(graphs, {}, 2, 2), std::vector<std::uint8_t>(8, 0));
  TLampMatrix one(1, std::vector<TPixel>(1, TPixel{0, 0, 0x010203}));
  EXPECT_EQ(TextFrameBytes(graphs, one, 2, 2), (std::vector<std::uint8_t>{0, 0, 0, 0, 3, 2, 1, 0}));
}

TEST(TextFrames, FramesAreNumberedAndOffsetAfterTheEffectsFrames) {
  TFrameGraphManager effect;
  effect.AppendFrame(std::make_unique<TFrameGraphclass>(0, 0, 8));
  effect.AppendFrame(std::make_unique<TFrameGraphclass>(1, 8, 12));
  const std::vector<std::uint8_t> bytes = {1, 2, 3, 0, 4, 5, 6, 0};
  std::int64_t offset = RunStartOffset(effect);
  EXPECT_EQ(offset, 20);
  for (int i = 0; i < 3; ++i) offset = AppendTextFrame(effect, offset, bytes);
  ASSERT_EQ(effect.Count(), 5);
  for (int i = 2; i < 5; ++i) {
    const TFrameGraphclass& f = effect.Frame(i);
    EXPECT_EQ(f.FrameNumber(), i);
    EXPECT_EQ(f.Offset(), 20 + 8 * (i - 2));
    EXPECT_EQ(f.Size(), 8);
    EXPECT_EQ(f.FrameBuffer(), bytes);
  }
  EXPECT_EQ(offset, 44);
}

}  // namespace
}  // namespace qv
