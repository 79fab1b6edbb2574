/*
 * Moves the editor's colour grid one step at a time and records each step as a frame of an effect.
 * RunGenerator calls one of the five step functions once per frame, feeding colours from the list
 * in turn. It then samples the grid at each lamp's cell, using the table LampCells builds from the
 * chains' nodes. The new frames are appended only once the whole run has been built.
 */
#include "animation_output/effect_generators.h"

#include <cstring>
#include <memory>

#include "layout_core/frame_store.h"

namespace qv {

namespace {

// Copies and sets touch only the bytes of the channel mode; the caller has
// already returned for a mode that changes nothing.
inline void CopyCell(t_color& dst, const t_color& src, std::int32_t mode) {
  if (mode == kChannelRGB) {
    dst.r = src.r;
    dst.g = src.g;
    dst.b = src.b;
  } else {
    dst.w = src.w;
  }
}

inline bool ChangesGrid(std::int32_t mode) { return mode == kChannelRGB || mode == kChannelWhite; }

void SetColumn(TEffectCanvas& grid, std::int32_t c, std::int32_t mode, const t_color& k) {
  for (std::int32_t r = 0; r < grid.Rows(); ++r) CopyCell(grid.Cell(r, c), k, mode);
}

void SetRow(TEffectCanvas& grid, std::int32_t r, std::int32_t mode, const t_color& k) {
  for (std::int32_t c = 0; c < grid.Cols(); ++c) CopyCell(grid.Cell(r, c), k, mode);
}

}  // namespace

void TEffectCanvas::SetSize(std::int32_t h, std::int32_t w) {
  FRows = h > 0 ? h : 0;
  FCols = w > 0 ? w : 0;
  // The product is taken in size_t so that two large int32 sides cannot overflow before the
  // resize.
  FCells.resize(static_cast<std::size_t>(FRows) * static_cast<std::size_t>(FCols));
}

void lmove(TEffectCanvas& grid, std::int32_t channelMode, const t_color& k) {
  if (!ChangesGrid(channelMode) || grid.Cols() == 0) return;
  // Columns go upwards so that each cell reads its right neighbour before that neighbour is
  // overwritten; the other direction would copy one value along the whole row.
  for (std::int32_t r = 0; r < grid.Rows(); ++r)
    for (std::int32_t c = 0; c + 1 < grid.Cols(); ++c)
      CopyCell(grid.Cell(r, c), grid.Cell(r, c + 1), channelMode);
  SetColumn(grid, grid.Cols() - 1, channelMode, k);
}

void rmove(TEffectCanvas& grid, std::int32_t channelMode, const t_color& k) {
  if (!ChangesGrid(channelMode) || grid.Cols() == 0) return;
  // Descending, for the same reason as lmove: cell c must read c - 1 before c - 1 changes.
  for (std::int32_t r = 0; r < grid.Rows(); ++r)
    for (std::int32_t c = grid.Cols() - 1; c >= 1; --c)
      CopyCell(grid.Cell(r, c), grid.Cell(r, c - 1), channelMode);
  SetColumn(grid, 0, channelMode, k);
}

void umove(TEffectCanvas& grid, std::int32_t channelMode, const t_color& k) {
  if (!ChangesGrid(channelMode) || grid.Rows() == 0) return;
  // Row r takes row r - 1, so content moves towards higher rows and row 0 is freed for the new
  // colour.
  for (std::int32_t r = grid.Rows() - 1; r >= 1; --r)
    for (std::int32_t c = 0; c < grid.Cols(); ++c)
      CopyCell(grid.Cell(r, c), grid.Cell(r - 1, c), channelMode);
  SetRow(grid, 0, channelMode, k);
}

void dmove(TEffectCanvas& grid, std::int32_t channelMode, const t_color& k) {
  if (!ChangesGrid(channelMode) || grid.Rows() == 0) return;
  for (std::int32_t r = 0; r + 1 < grid.Rows(); ++r)
    for (std::int32_t c = 0; c < grid.Cols(); ++c)
      CopyCell(grid.Cell(r, c), grid.Cell(r + 1, c), channelMode);
  SetRow(grid, grid.Rows() - 1, channelMode, k);
}

void zt(TEffectCanvas& grid, std::int32_t channelMode, const t_color& k) {
  if (!ChangesGrid(channelMode)) return;
  for (std::int32_t r = 0; r < grid.Rows(); ++r) SetRow(grid, r, channelMode, k);
}

std::vector<std::int32_t> LampCells(const TGraphList& graphs, std::int32_t h, std::int32_t w) {
  std::vector<std::int32_t> cells;
  for (const auto& g : graphs) {
    // A null chain contributes no entries, so its lamps take no bytes in the frames.
    if (!g) continue;
    for (const TGraphNode* n : g->Nodes()) {
      const std::int32_t row = n->Row(), col = n->Col();
      const bool inside = row >= 1 && row <= h && col >= 1 && col <= w;
      // Example with h = 2, w = 3: a node at row 2, column 1 maps to cell (2 - 1) * 3 + 0 = 3.
      cells.push_back(inside ? (row - 1) * w + (col - 1) : -1);
    }
  }
  return cells;
}

std::int32_t RunGenerator(TGeneratorStep step, const TColorList& colours, std::int32_t frames,
                          std::int32_t channelMode, const TGraphList& graphs, TEffectCanvas& grid,
                          TFrameGraphManager& effect) {
  if (colours.empty() || frames <= 0) return 0;
  const std::vector<std::int32_t> cells = LampCells(graphs, grid.Rows(), grid.Cols());
  // Four bytes per entry of cells, so every frame covers exactly the lamps LampCells listed,
  // including those outside the grid.
  const std::int64_t size = 4 * static_cast<std::int64_t>(cells.size());
  std::int64_t offset = 0;
  // Example: two earlier frames of 40 bytes give offset 80, and 10 lamps make the new frames 40
  // bytes each, at 80, 120 and so on.
  for (const auto& f : effect.FrameList()) offset += f->Size();

  // A run that fails (out of memory, most likely) adds no frame and leaves
  // the grid as it was, so the effect never holds half a run.
  const TEffectCanvas start = grid;
  try {
    TFrameGraphManager::Frames made;
    made.reserve(static_cast<std::size_t>(frames));
    // Each frame is sampled into one reused buffer and copied into the new
    // frame, so a frame's fresh memory is written once instead of zeroed first.
    std::vector<std::uint8_t> sample(static_cast<std::size_t>(size));
    std::size_t k = 0;
    const std::int32_t first = effect.Count();
    for (std::int32_t i = 0; i < frames; ++i) {
      step(grid, channelMode, colours[k]);
      // With three colours and five frames, the colours fed are 0, 1, 2, 0, 1.
      k = k + 1 < colours.size() ? k + 1 : 0;

      std::uint8_t* out = sample.data();
      const std::vector<t_color>& grid_cells = grid.Cells();
      for (const std::int32_t cell : cells) {
        if (cell >= 0) {
          const t_color& c = grid_cells[static_cast<std::size_t>(cell)];
          out[0] = c.b;
          out[1] = c.g;
          out[2] = c.r;
          out[3] = c.w;
        } else {
          std::memset(out, 0, 4);
        }
        out += 4;
      }
      auto frame = std::make_unique<TFrameGraphclass>(first + i, offset, 0);
      frame->SetSize(size);
      frame->FrameBuffer().assign(sample.begin(), sample.end());
      made.push_back(std::move(frame));
      offset += size;
    }
    // Frames are handed over only after all of them were built, so a throw above leaves the effect
    // untouched.
    effect.AppendFrames(std::move(made));
  } catch (...) {
    // The steps already taken have changed the grid; restoring the copy undoes them before the
    // exception goes on.
    grid = start;
    throw;
  }
  return frames;
}

}  // namespace qv
