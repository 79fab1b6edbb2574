#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "animation_output/text_grid.h"
#include "layout_core/frame_store.h"
#include "layout_core/graph.h"

namespace qv {

// One pixel of the text. Colour in red-green-blue order: red in bits 16-23,
// green 8-15, blue 0-7.
struct TPixel {
  std::int32_t X = 0;
  std::int32_t Y = 0;
  std::uint32_t Color = 0;
};
using TPixelArray = std::vector<TPixel>;
// One element per line of the text.
using TPixelMatrix = std::vector<TPixelArray>;
// The lamp matrix: h rows of w cells, row 0 the top row of the text; a cell's
// X and Y are its column and row.
using TLampMatrix = std::vector<std::vector<TPixel>>;

// A TColor (red in the low byte) in red-green-blue order.
std::uint32_t ColorToRGB(TColor color);

enum TTextDirection : std::int32_t {
  tdLinesDown = 0,     // each line left to right, lines stacked downwards
  tdColumnsRight = 1,  // each line a column top to bottom, columns placed rightwards
};

// Where the text goes on the canvas.
struct TTextPlacement {
  std::int32_t Direction = tdLinesDown;  // any other value lays out nothing
  std::int32_t OffsetX = 1;              // horizontal offset
  std::int32_t OffsetY = 5;              // vertical offset
  std::int32_t LineSpacing = 5;          // between lines (or columns)
};

// The ink of every character as canvas pixels, line by line. A line's first
// character's LineShiftX / LineShiftY, when not 0, override the offsets.
TPixelMatrix LayOutTextPixels(const TLineInfoArray& lines, const TTextPlacement& placement);

// Paints the pixels on a background of `backgroundRGB` into an h x w lamp
// matrix: a pixel at (X, Y), both from 1, colours cell (Y - 1, X - 1); pixels
// off the matrix are dropped and later pixels win. False, with `matrix`
// unchanged, when there is no pixel at all.
bool PaintLampMatrix(const TPixelMatrix& pixels, std::uint32_t backgroundRGB, std::int32_t h, std::int32_t w,
                     TLampMatrix& matrix);

// The lamp-matrix cell of a lamp in an h x w lamp grid: (h - Row, Col - 1).
// False for a lamp outside rows 1..h and columns 1..w, or outside `matrix`.
bool LampCell(const TGraphNode& lamp, std::int32_t h, std::int32_t w, const TLampMatrix& matrix,
              std::size_t& row, std::size_t& col);

// Gives every lamp that has a cell the cell's colour for display; other lamps
// keep theirs.
void ColourLampsFromMatrix(const TGraphList& graphs, const TLampMatrix& matrix, std::int32_t h,
                           std::int32_t w);

// One frame's bytes: 4 a lamp in chain order (blue, green, red, white 0) from
// each lamp's cell; a lamp without a cell stays 0.
std::vector<std::uint8_t> TextFrameBytes(const TGraphList& graphs, const TLampMatrix& matrix, std::int32_t h,
                                         std::int32_t w);

// The offset of a producer run's first frame: where the effect's earlier
// frames end.
std::int64_t RunStartOffset(const TFrameGraphManager& effect);

// Appends a copy of `bytes` as the effect's next frame, numbered with the
// effect's frame count. Returns the offset for the run's next frame.
std::int64_t AppendTextFrame(TFrameGraphManager& effect, std::int64_t offset,
                             const std::vector<std::uint8_t>& bytes);

}  // namespace qv
