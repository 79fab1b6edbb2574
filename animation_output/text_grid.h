#pragma once

#include <cstdint>
#include <vector>

#include "animation_output/glyph_raster.h"

class QTextDocument;

namespace qv {

struct TTextPoint {
  std::int32_t X = 0;
  std::int32_t Y = 0;
};

// One laid-out character of a line.
struct TCharInfo {
  char16_t Ch = 0;
  std::int32_t FontSize = 0;  // points
  TColor Color = 0;
  // Where the cropped grid's top-left corner lies in the line's layout.
  TTextPoint Position;
  std::int32_t CharSpacing = 0;  // not filled
  // The bitmap the character was drawn into.
  std::int32_t OrigWidth = 0;
  std::int32_t OrigHeight = 0;
  // Size of Grid after cropping; 0 for a character without ink.
  std::int32_t GridWidth = 0;
  std::int32_t GridHeight = 0;
  // The inked box inside the bitmap; 0 without ink.
  std::int32_t OffsetX = 0;
  std::int32_t OffsetY = 0;
  std::int32_t ActualWidth = 0;
  std::int32_t ActualHeight = 0;
  // The cropped grid, or for a character without ink the uncropped all-zero one.
  TCharGrid Grid;
  // A line position that overrides the dialog's offsets when not 0.
  std::int32_t LineShiftX = 0;
  std::int32_t LineShiftY = 0;
};

using TCharInfoArray = std::vector<TCharInfo>;
// One element per line (text block) of the document, empty lines included.
using TLineInfoArray = std::vector<TCharInfoArray>;

// The colour and the whole point size of the character at `index`. A
// character without its own colour takes `fontColor` (the editor's text
// colour), one without its own size the document's default font size. False,
// with both outputs untouched, when no character lies at `index`.
bool GetCharFormatInfo(const QTextDocument& edit, std::int32_t index, TColor& color, std::int32_t& size,
                       TColor fontColor = 0);

// Rasterises every character of the document with the document's default font
// family at the character's own size, crops it to its ink and lays each line
// out from left to right, `spacing` pixels between characters. A bitmap is
// sized from the glyph's black box times `scale` (see ScaledBitmapSide).
TLineInfoArray BuildTextGridDynamic(const QTextDocument& edit, float scale, std::int32_t spacing,
                                    std::int32_t threshold, TColor fontColor = 0);

// Red, green and blue as a TColor.
TColor ToTColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

}  // namespace qv
