/*
 * Turns laid-out character grids into lamp colours and frame bytes. LayOutTextPixels places each
 * line's inked cells as canvas pixels, stacking lines down or columns right. PaintLampMatrix
 * paints those pixels over a background into an h x w matrix. LampCell maps a lamp's 1-based row,
 * counted from the bottom, into that matrix. ColourLampsFromMatrix and TextFrameBytes then read
 * the matrix for display and for a frame. RunStartOffset gives the first offset, and
 * AppendTextFrame returns each next one.
 */
#include "animation_output/text_grid_frames.h"

#include <algorithm>

namespace qv {

std::uint32_t ColorToRGB(TColor color) {
  // Swaps the red and blue bytes, so TColor 0x0000FF (red) becomes 0xFF0000.
  return (color & 0xFFu) << 16 | (color & 0xFF00u) | (color >> 16 & 0xFFu);
}

namespace {

// Each non-zero cell becomes a pixel at (x0 + column, y0 + row).
void AddInk(const TCharGrid& grid, std::int32_t x0, std::int32_t y0, std::uint32_t rgb, TPixelArray& out) {
  for (std::size_t r = 0; r < grid.size(); ++r) {
    const auto& row = grid[r];
    for (std::size_t k = 0; k < row.size(); ++k) {
      if (row[k] != 0)
        out.push_back({x0 + static_cast<std::int32_t>(k), y0 + static_cast<std::int32_t>(r), rgb});
    }
  }
}

}  // namespace

TPixelMatrix LayOutTextPixels(const TLineInfoArray& lines, const TTextPlacement& placement) {
  // There is one array per line, empty lines included, so indexes match `lines`.
  TPixelMatrix pixels(lines.size());
  // An unknown direction gives only empty arrays.
  if (placement.Direction != tdLinesDown && placement.Direction != tdColumnsRight) return pixels;
  const bool down = placement.Direction == tdLinesDown;
  // The running top of the next line, or left of the next column.
  std::int32_t next = down ? placement.OffsetY : placement.OffsetX;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const TCharInfoArray& line = lines[i];
    if (line.empty()) continue;
    const TCharInfo& head = line.front();
    TPixelArray& out = pixels[i];
    if (down) {
      std::int32_t tallest = 0;
      for (const TCharInfo& c : line) tallest = std::max(tallest, c.GridHeight);
      const std::int32_t baseX = head.LineShiftX != 0 ? head.LineShiftX : placement.OffsetX;
      const std::int32_t baseY = head.LineShiftY != 0 ? head.LineShiftY : next;
      // The characters of a line share their bottom edge.
      for (const TCharInfo& c : line) {
        // Bottom alignment: a character 7 high in a line whose tallest is 10 starts 3 rows lower.
        AddInk(c.Grid, baseX + c.Position.X, baseY + tallest - c.GridHeight, ColorToRGB(c.Color), out);
      }
      // A line placed by its own LineShiftY does not move the running top. Otherwise, with OffsetY
      // 5, tallest 10 and spacing 5, the next line starts at 20.
      if (head.LineShiftY == 0) next += tallest + placement.LineSpacing;
    } else {
      std::int32_t widest = 0;
      for (const TCharInfo& c : line) widest = std::max(widest, c.GridWidth);
      const std::int32_t baseY = head.LineShiftY != 0 ? head.LineShiftY : placement.OffsetY;
      const std::int32_t baseX = head.LineShiftX != 0 ? head.LineShiftX : next;
      // Characters step down by their own height and align to the column's right edge.
      for (std::size_t j = 0; j < line.size(); ++j) {
        const TCharInfo& c = line[j];
        // The third character (j = 2) of height 8 with spacing 5 starts 26 below baseY.
        const std::int32_t top =
            baseY + static_cast<std::int32_t>(j) * (c.GridHeight + placement.LineSpacing);
        // Right alignment: width 4 in a column whose widest is 6 starts at baseX + 2.
        AddInk(c.Grid, baseX + widest - c.GridWidth, top, ColorToRGB(c.Color), out);
      }
      if (head.LineShiftX == 0) next += widest + placement.LineSpacing;
    }
  }
  return pixels;
}

bool PaintLampMatrix(const TPixelMatrix& pixels, std::uint32_t backgroundRGB, std::int32_t h, std::int32_t w,
                     TLampMatrix& matrix) {
  // With no pixel at all, the call returns before touching `matrix`.
  const bool any = std::any_of(pixels.begin(), pixels.end(), [](const TPixelArray& a) { return !a.empty(); });
  if (!any) return false;
  // Negative sizes give an empty matrix.
  const std::int32_t rows = std::max(h, 0);
  const std::int32_t cols = std::max(w, 0);
  matrix.assign(static_cast<std::size_t>(rows), std::vector<TPixel>(static_cast<std::size_t>(cols)));
  for (std::int32_t r = 0; r < rows; ++r) {
    auto& row = matrix[static_cast<std::size_t>(r)];
    // Every cell first holds the background, with its own 0-based column and row.
    for (std::int32_t c = 0; c < cols; ++c) row[static_cast<std::size_t>(c)] = {c, r, backgroundRGB};
  }
  // Text beyond the lamp grid is clipped here rather than painted on a
  // canvas as large as the text.
  for (const TPixelArray& line : pixels) {
    for (const TPixel& p : line) {
      // Pixel coordinates start at 1, so (1, 1) paints cell [0][0]. Coordinates past w or h are
      // dropped.
      if (p.X < 1 || p.Y < 1 || p.X > cols || p.Y > rows) continue;
      matrix[static_cast<std::size_t>(p.Y - 1)][static_cast<std::size_t>(p.X - 1)].Color = p.Color;
    }
  }
  return true;
}

bool LampCell(const TGraphNode& lamp, std::int32_t h, std::int32_t w, const TLampMatrix& matrix,
              std::size_t& row, std::size_t& col) {
  const std::int32_t r = lamp.Row();
  const std::int32_t c = lamp.Col();
  if (r < 1 || r > h || c < 1 || c > w) return false;
  // Rows count from the bottom: with h = 10, Row 10 is matrix row 0 and Row 1 is row 9.
  row = static_cast<std::size_t>(h - r);
  col = static_cast<std::size_t>(c - 1);
  // The matrix may be older than the lamp grid, or empty.
  return row < matrix.size() && col < matrix[row].size();
}

void ColourLampsFromMatrix(const TGraphList& graphs, const TLampMatrix& matrix, std::int32_t h,
                           std::int32_t w) {
  for (const auto& g : graphs) {
    if (!g) continue;
    for (TGraphNode* n : g->Nodes()) {
      std::size_t r = 0, c = 0;
      if (n && LampCell(*n, h, w, matrix, r, c)) n->set_fcolor(matrix[r][c].Color);
    }
  }
}

std::vector<std::uint8_t> TextFrameBytes(const TGraphList& graphs, const TLampMatrix& matrix, std::int32_t h,
                                         std::int32_t w) {
  // Every node slot is counted, null ones included, and `out` advances for each. That keeps each
  // lamp at its chain position.
  std::size_t lamps = 0;
  for (const auto& g : graphs) {
    if (g) lamps += g->Nodes().size();
  }
  std::vector<std::uint8_t> bytes(lamps * 4, 0);
  std::uint8_t* out = bytes.data();
  for (const auto& g : graphs) {
    if (!g) continue;
    for (TGraphNode* n : g->Nodes()) {
      std::size_t r = 0, c = 0;
      if (n && LampCell(*n, h, w, matrix, r, c)) {
        const std::uint32_t rgb = matrix[r][c].Color;
        // The low byte of the RGB value is blue, so the bytes come out blue, green, red, and the
        // fourth stays 0.
        out[0] = static_cast<std::uint8_t>(rgb);
        out[1] = static_cast<std::uint8_t>(rgb >> 8);
        out[2] = static_cast<std::uint8_t>(rgb >> 16);
      }
      out += 4;
    }
  }
  return bytes;
}

std::int64_t RunStartOffset(const TFrameGraphManager& effect) {
  std::int64_t offset = 0;
  // Sums the sizes of the non-null frames already in the effect.
  for (const auto& f : effect.FrameList()) {
    if (f) offset += f->Size();
  }
  return offset;
}

std::int64_t AppendTextFrame(TFrameGraphManager& effect, std::int64_t offset,
                             const std::vector<std::uint8_t>& bytes) {
  const auto size = static_cast<std::int64_t>(bytes.size());
  // The frame is numbered with the current frame count and starts with size 0. It is then sized to
  // the bytes and filled.
  auto frame = std::make_unique<TFrameGraphclass>(effect.Count(), offset, 0);
  frame->SetSize(size);
  frame->LoadBuffer(bytes);
  effect.AppendFrame(std::move(frame));
  // Appending 400 bytes at offset 0 returns 400, the next frame's offset.
  return offset + size;
}

}  // namespace qv
