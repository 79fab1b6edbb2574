#include "animation_output/effect_generators.h"

#include <gtest/gtest.h>

#include <array>
#include <new>
#include <string>
#include <tuple>

#include "animation_output/tests/support/t_color_print.h"
#include "layout_core/frame_store.h"

namespace qv {
namespace {

struct Lamp {
  int row;
  int col;
};

std::unique_ptr<TGraph> Chain(int id, std::initializer_list<Lamp> lamps) {
  auto g = std::make_unique<TGraph>(id, nullptr);
  int nid = 0;
  for (const Lamp& l : lamps)
    g->AddNode(std::make_unique<TGraphNode>(static_cast<float>(l.col), static_cast<float>(l.row), 0xFF000000u,
                                            1.f, ++nid, "", false, l.col, l.row));
  return g;
}

// A 3 x 4 lamp grid wired in an order that is not the grid's: row 2 right to
// left, row 1 left to right, then row 3 with a matrix copy (row and column 0)
// and a lamp beyond the last column, which the generators skip.
TGraphList Layout3x4() {
  TGraphList graphs;
  graphs.push_back(Chain(1, {{2, 4}, {2, 3}, {2, 2}, {2, 1}}));
  graphs.push_back(Chain(2, {{1, 1}, {1, 2}, {1, 3}, {1, 4}}));
  graphs.push_back(Chain(3, {{3, 1}, {0, 0}, {3, 2}, {3, 3}, {2, 5}, {3, 4}}));
  return graphs;
}

const t_color kBackground{9, 9, 9, 7};
const TColorList kColours = {{255, 0, 0, 1}, {0, 255, 0, 2}, {0, 0, 255, 3}};  // A, B, C

// A grid drawn as three rows of four symbols: X the background, A to C the
// colours of the list.
using Picture = std::array<std::string, 3>;

Picture Rows(const std::string& row) { return {row, row, row}; }
Picture Cols(const std::string& col) {
  return {std::string(4, col[0]), std::string(4, col[1]), std::string(4, col[2])};
}

// What the symbol's cell holds in the channel mode: mode 0 takes red, green
// and blue from the colour, mode 1 white only, other modes nothing.
t_color Expected(char symbol, int mode) {
  if (symbol == 'X') return kBackground;
  const t_color& c = kColours[static_cast<std::size_t>(symbol - 'A')];
  if (mode == 0) return {c.r, c.g, c.b, kBackground.w};
  if (mode == 1) return {kBackground.r, kBackground.g, kBackground.b, c.w};
  return kBackground;
}

struct Movement {
  const char* name;
  TGeneratorStep step;
  std::array<Picture, 5> frames;
};

const Movement kMovements[] = {
    {"left", lmove, {Rows("XXXA"), Rows("XXAB"), Rows("XABC"), Rows("ABCA"), Rows("BCAB")}},
    {"right", rmove, {Rows("AXXX"), Rows("BAXX"), Rows("CBAX"), Rows("ACBA"), Rows("BACB")}},
    {"up", umove, {Cols("AXX"), Cols("BAX"), Cols("CBA"), Cols("ACB"), Cols("BAC")}},
    {"down", dmove, {Cols("XXA"), Cols("XAB"), Cols("ABC"), Cols("BCA"), Cols("CAB")}},
    {"whole", zt, {Rows("AAAA"), Rows("BBBB"), Rows("CCCC"), Rows("AAAA"), Rows("BBBB")}},
};

class GeneratorBytes : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(GeneratorBytes, FramesSampleTheMovedGridAtEachLamp) {
  const Movement& m = kMovements[std::get<0>(GetParam())];
  const int mode = std::get<1>(GetParam());
  const TGraphList graphs = Layout3x4();
  TEffectCanvas grid;
  grid.SetSize(3, 4);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) grid.Cell(r, c) = kBackground;
  TFrameGraphManager effect;

  ASSERT_EQ(RunGenerator(m.step, kColours, 5, mode, graphs, grid, effect), 5);
  ASSERT_EQ(effect.Count(), 5);
  for (int f = 0; f < 5; ++f) {
    SCOPED_TRACE("frame " + std::to_string(f + 1));
    const TFrameGraphclass& frame = effect.Frame(f);
    EXPECT_EQ(frame.FrameNumber(), f);
    EXPECT_EQ(frame.Size(), 14 * 4);
    EXPECT_EQ(frame.Offset(), f * 14 * 4);
    const std::vector<std::uint8_t>& bytes = frame.FrameBuffer();
    ASSERT_EQ(bytes.size(), 14u * 4u);
    std::size_t i = 0;
    for (const auto& g : graphs)
      for (const TGraphNode* n : g->Nodes()) {
        SCOPED_TRACE("lamp row " + std::to_string(n->Row()) + " col " + std::to_string(n->Col()));
        const bool inside = n->Row() >= 1 && n->Row() <= 3 && n->Col() >= 1 && n->Col() <= 4;
        const t_color want = inside ? Expected(m.frames[f][n->Row() - 1][n->Col() - 1], mode) : t_color{};
        EXPECT_EQ((t_color{bytes[i + 2], bytes[i + 1], bytes[i], bytes[i + 3]}), want);
        i += 4;
      }
  }
}

INSTANTIATE_TEST_SUITE_P(DirectionsAndChannelModes, GeneratorBytes,
                         ::testing::Combine(::testing::Range(0, 5), ::testing::Values(0, 1, 2)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
                           return std::string(kMovements[std::get<0>(info.param)].name) + "_mode" +
                                  std::to_string(std::get<1>(info.param));
                         });

TEST(Generators, FrameBytesAreBlueGreenRedWhiteInChainOrder) {
  TGraphList graphs;
  graphs.push_back(Chain(1, {{1, 2}, {1, 1}}));
  TEffectCanvas grid;
  grid.SetSize(1, 2);
  grid.Cell(0, 0) = {0x11, 0x12, 0x13, 0x14};
  TFrameGraphManager effect;
  RunGenerator(lmove, {{0x21, 0x22, 0x23, 0x24}}, 1, 0, graphs, grid, effect);
  // Column 1 took the colour's red, green and blue but kept its white 0;
  // column 0 took column 1's zero colour and kept its own white.
  EXPECT_EQ(effect.Frame(0).FrameBuffer(),
            (std::vector<std::uint8_t>{0x23, 0x22, 0x21, 0x00, 0, 0, 0, 0x14}));
}

TEST(Generators, NumbersAndOffsetsContinueFromTheEffect) {
  TGraphList graphs;
  graphs.push_back(Chain(1, {{1, 1}, {1, 2}}));
  TEffectCanvas grid;
  grid.SetSize(1, 2);
  TFrameGraphManager effect;
  for (int i = 0; i < 10; ++i) effect.AppendFrame(std::make_unique<TFrameGraphclass>(i + 1, 0, 3));
  RunGenerator(zt, kColours, 3, 0, graphs, grid, effect);
  ASSERT_EQ(effect.Count(), 13);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(effect.Frame(10 + k).FrameNumber(), 10 + k);
    EXPECT_EQ(effect.Frame(10 + k).Offset(), 30 + 8 * k);
    EXPECT_EQ(effect.Frame(10 + k).Size(), 8);
  }
}

TEST(Generators, EmptyListOrNoFramesChangeNothing) {
  const TGraphList graphs = Layout3x4();
  TEffectCanvas grid;
  grid.SetSize(3, 4);
  grid.Cell(1, 1) = kBackground;
  TFrameGraphManager effect;
  EXPECT_EQ(RunGenerator(zt, {}, 5, 0, graphs, grid, effect), 0);
  EXPECT_EQ(RunGenerator(zt, kColours, 0, 0, graphs, grid, effect), 0);
  EXPECT_EQ(RunGenerator(zt, kColours, -2, 0, graphs, grid, effect), 0);
  EXPECT_EQ(effect.Count(), 0);
  EXPECT_EQ(grid.Cell(1, 1), kBackground);
  EXPECT_EQ(grid.Cell(0, 0), t_color{});
}

TEST(Generators, ASecondRunGoesOnFromTheGridButRestartsTheColours) {
  TGraphList graphs;
  graphs.push_back(Chain(1, {{1, 1}, {1, 2}, {1, 3}, {1, 4}}));
  TEffectCanvas grid;
  grid.SetSize(1, 4);
  TFrameGraphManager effect;
  RunGenerator(lmove, kColours, 2, 0, graphs, grid, effect);  // . . A B
  RunGenerator(lmove, kColours, 1, 0, graphs, grid, effect);  // . A B A
  const std::vector<std::uint8_t>& last = effect.Frame(2).FrameBuffer();
  EXPECT_EQ(last, (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 0, 0, 255, 0}));
}

TEST(Generators, OneColumnOrOneRowTakesTheNewColourEveryFrame) {
  for (TGeneratorStep step : {lmove, rmove}) {
    TEffectCanvas grid;
    grid.SetSize(2, 1);
    step(grid, 0, kColours[1]);
    EXPECT_EQ(grid.Cell(0, 0), (t_color{0, 255, 0, 0}));
    EXPECT_EQ(grid.Cell(1, 0), (t_color{0, 255, 0, 0}));
  }
  for (TGeneratorStep step : {umove, dmove}) {
    TEffectCanvas grid;
    grid.SetSize(1, 2);
    step(grid, 1, kColours[2]);
    EXPECT_EQ(grid.Cell(0, 1), (t_color{0, 0, 0, 3}));
  }
  // An empty grid is left alone.
  TEffectCanvas empty;
  for (TGeneratorStep step : {lmove, rmove, umove, dmove, zt}) step(empty, 0, kColours[0]);
  EXPECT_TRUE(empty.Cells().empty());
}

TEST(EffectCanvas, ResizeKeepsStorageOrderAndZeroesNewCells) {
  TEffectCanvas grid;
  grid.SetSize(2, 2);
  grid.Cell(0, 1) = {1, 2, 3, 4};
  grid.Cell(1, 0) = {5, 6, 7, 8};
  grid.SetSize(2, 3);
  EXPECT_EQ(grid.Cell(0, 1), (t_color{1, 2, 3, 4}));
  EXPECT_EQ(grid.Cell(0, 2), (t_color{5, 6, 7, 8}));  // element 2 stays element 2
  EXPECT_EQ(grid.Cell(1, 2), t_color{});
  grid.SetSize(-1, 3);
  EXPECT_EQ(grid.Rows(), 0);
  EXPECT_TRUE(grid.Cells().empty());
}

// A step that runs out of memory on its fourth call, as a long run on a
// large layout does part-way through.
int gStepsBeforeFailure = 0;
void FailingStep(TEffectCanvas& grid, std::int32_t mode, const t_color& colour) {
  if (gStepsBeforeFailure-- == 0) throw std::bad_alloc();
  lmove(grid, mode, colour);
}

TEST(RunGenerator, RunThatFailsPartWayAddsNothing) {
  const TGraphList graphs = Layout3x4();
  TEffectCanvas grid;
  grid.SetSize(3, 4);
  TFrameGraphManager effect;
  ASSERT_EQ(RunGenerator(zt, kColours, 2, 0, graphs, grid, effect), 2);
  const std::vector<t_color> gridBefore = grid.Cells();

  gStepsBeforeFailure = 3;
  EXPECT_THROW(RunGenerator(FailingStep, kColours, 5, 0, graphs, grid, effect), std::bad_alloc);
  ASSERT_EQ(effect.Count(), 2);
  EXPECT_EQ(effect.Frame(0).FrameNumber(), 0);
  EXPECT_EQ(effect.Frame(1).FrameNumber(), 1);
  EXPECT_EQ(grid.Cells(), gridBefore);

  // The next run goes on from the effect and grid as they were.
  ASSERT_EQ(RunGenerator(lmove, kColours, 1, 0, graphs, grid, effect), 1);
  EXPECT_EQ(effect.Frame(2).FrameNumber(), 2);
  EXPECT_EQ(effect.Frame(2).Offset(), 2 * effect.Frame(0).Size());
}

TEST(LampCells, LampsOutsideTheGridAreNeverIndexed) {
  const std::vector<std::int32_t> cells = LampCells(Layout3x4(), 3, 4);
  EXPECT_EQ(cells, (std::vector<std::int32_t>{7, 6, 5, 4, 0, 1, 2, 3, 8, -1, 9, 10, -1, 11}));
  // A smaller grid than the layout: the rows and columns beyond it are skipped.
  const std::vector<std::int32_t> small = LampCells(Layout3x4(), 1, 2);
  EXPECT_EQ(small, (std::vector<std::int32_t>{-1, -1, -1, -1, 0, 1, -1, -1, -1, -1, -1, -1, -1, -1}));
}

}  // namespace
}  // namespace qv
