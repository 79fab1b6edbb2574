#pragma once

#include <cstdint>
#include <vector>

#include "animation_output/effect_palette.h"
#include "layout_core/graph.h"
#include "layout_core/layout_records.h"

namespace qv {

class TFrameGraphManager;

// The effect editor's working grid: Rows() x Cols() cells, row-major, cell
// (r, c) at r * Cols() + c. Row 0 holds the lamps of grid row 1 (the bottom
// row of the view), column 0 those of grid column 1.
class TEffectCanvas {
 public:
  // Existing cells keep their bytes in storage order and new cells are zero,
  // so a later run goes on from whatever the last run left. Negative sizes
  // count as 0.
  void SetSize(std::int32_t h, std::int32_t w);

  std::int32_t Rows() const { return FRows; }
  std::int32_t Cols() const { return FCols; }
  t_color& Cell(std::int32_t r, std::int32_t c) { return FCells[Index(r, c)]; }
  const t_color& Cell(std::int32_t r, std::int32_t c) const { return FCells[Index(r, c)]; }
  const std::vector<t_color>& Cells() const { return FCells; }

 private:
  std::size_t Index(std::int32_t r, std::int32_t c) const {
    return static_cast<std::size_t>(r) * static_cast<std::size_t>(FCols) + static_cast<std::size_t>(c);
  }

  std::int32_t FRows = 0;
  std::int32_t FCols = 0;
  std::vector<t_color> FCells;
};

// Channel modes of the canvas record's list_RGBWY_p: 0 moves and writes red,
// green and blue and leaves white alone; 1 moves and writes white only; any
// other value leaves the grid unchanged.
inline constexpr std::int32_t kChannelRGB = 0;
inline constexpr std::int32_t kChannelWhite = 1;

// One frame's grid update each, feeding colour k. The pushes move the content
// by exactly one cell; the new colour enters at the opposite edge.
void lmove(TEffectCanvas& grid, std::int32_t channelMode, const t_color& k);  // enters at the right
void rmove(TEffectCanvas& grid, std::int32_t channelMode, const t_color& k);  // enters at the left
void umove(TEffectCanvas& grid, std::int32_t channelMode, const t_color& k);  // enters at row 0
void dmove(TEffectCanvas& grid, std::int32_t channelMode, const t_color& k);  // enters at the last row
void zt(TEffectCanvas& grid, std::int32_t channelMode, const t_color& k);     // the whole grid

using TGeneratorStep = void (*)(TEffectCanvas&, std::int32_t, const t_color&);

// The grid cell of every lamp, chains in list order and lamps in chain order;
// -1 for a lamp whose Row or Col lies outside 1..h or 1..w, which is never
// indexed and stays black in the frames.
std::vector<std::int32_t> LampCells(const TGraphList& graphs, std::int32_t h, std::int32_t w);

// Runs `frames` steps of `step`: colour k of the list is fed at step k,
// cycling from the first colour, and after each step a frame sampling the
// grid at every lamp's cell (blue, green, red, white) is appended to
// `effect`. Frame numbers continue from the effect's count; the first offset
// is the sum of the sizes of the effect's earlier frames and each further
// frame adds its size. An empty colour list or frames <= 0 appends nothing;
// a run that throws (out of memory) appends nothing and leaves the grid as it
// was. Returns the number of frames appended.
std::int32_t RunGenerator(TGeneratorStep step, const TColorList& colours, std::int32_t frames,
                          std::int32_t channelMode, const TGraphList& graphs, TEffectCanvas& grid,
                          TFrameGraphManager& effect);

}  // namespace qv
