/*
 * Turns a rich-text document into rasterised characters laid out line by line. GetCharFormatInfo
 * finds a character's colour and whole point size from the format of its fragment, falling back to
 * the editor colour and the default font size. BuildTextGridDynamic walks the blocks and
 * rasterises each character with one cached font per size. It then crops each grid to its ink and
 * advances x by the cropped width plus spacing. The last size read carries over into the line
 * advance.
 */
#include "animation_output/text_grid.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QString>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextFormat>
#include <cmath>
#include <map>

namespace qv {

namespace {

// Points from a pixel height at 96 DPI, whole points as the editor reports them.
std::int32_t PointsFromPixels(int pixels) { return static_cast<std::int32_t>(pixels * 72 / 96); }

// A point size is preferred; otherwise a pixel size is converted, so 16 px gives 12 pt. With
// neither, the result is 0.
std::int32_t DefaultPointSize(const QTextDocument& edit) {
  const QFont f = edit.defaultFont();
  // A fractional size is truncated, so 10.5 gives 10.
  if (f.pointSizeF() > 0) return static_cast<std::int32_t>(f.pointSizeF());
  return f.pixelSize() > 0 ? PointsFromPixels(f.pixelSize()) : 0;
}

// Fragment positions are document positions, so `index` is compared with them directly.
QTextCharFormat FormatAt(const QTextBlock& block, std::int32_t index) {
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QTextFragment fragment = it.fragment();
    if (index >= fragment.position() && index < fragment.position() + fragment.length())
      return fragment.charFormat();
  }
  // The block's separator carries the block's own character format.
  return block.charFormat();
}

}  // namespace

TColor ToTColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  // Red goes in the low byte and blue in bits 16-23, so (0, 0, 255) gives 0xFF0000.
  return static_cast<TColor>(red) | static_cast<TColor>(green) << 8 | static_cast<TColor>(blue) << 16;
}

bool GetCharFormatInfo(const QTextDocument& edit, std::int32_t index, TColor& color, std::int32_t& size,
                       TColor fontColor) {
  // The last position is the document's closing separator, not a character.
  if (index < 0 || index >= edit.characterCount() - 1) return false;
  const QTextBlock block = edit.findBlock(index);
  if (!block.isValid()) return false;
  const QTextCharFormat format = FormatAt(block, index);

  // A brush with NoBrush style counts as no colour of the character's own.
  if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush) {
    const QColor c = format.foreground().color().toRgb();
    color = ToTColor(static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                     static_cast<std::uint8_t>(c.blue()));
  } else {
    color = fontColor;
  }
  // The order is the character's point size, then its pixel size, then the document default.
  if (format.hasProperty(QTextFormat::FontPointSize) && format.fontPointSize() > 0) {
    size = static_cast<std::int32_t>(format.fontPointSize());
  } else if (format.hasProperty(QTextFormat::FontPixelSize) &&
             format.intProperty(QTextFormat::FontPixelSize) > 0) {
    size = PointsFromPixels(format.intProperty(QTextFormat::FontPixelSize));
  } else {
    size = DefaultPointSize(edit);
  }
  return true;
}

TLineInfoArray BuildTextGridDynamic(const QTextDocument& edit, float scale, std::int32_t spacing,
                                    std::int32_t threshold, TColor fontColor) {
  const QString family = edit.defaultFont().family();
  // One font per size met in this call.
  std::map<std::int32_t, QFont> fonts;
  // Both values are reused from character to character. After a block, `size` still holds the size
  // of that block's last character.
  TColor color = fontColor;
  // Before the first character no size is known; a leading empty line then
  // moves the next line down by nothing.
  std::int32_t size = 0;

  TLineInfoArray lines;
  lines.reserve(static_cast<std::size_t>(edit.blockCount()));
  std::int32_t y = 0;
  for (QTextBlock block = edit.begin(); block.isValid(); block = block.next()) {
    const QString text = block.text();
    const std::int32_t first = block.position();
    TCharInfoArray line(static_cast<std::size_t>(text.size()));
    std::int32_t x = 0;
    for (qsizetype j = 0; j < text.size(); ++j) {
      TCharInfo& info = line[static_cast<std::size_t>(j)];
      const char16_t ch = text.at(j).unicode();
      // The index lies inside the block's text, so the result is not checked.
      GetCharFormatInfo(edit, first + static_cast<std::int32_t>(j), color, size, fontColor);
      auto found = fonts.find(size);
      // MakeGlyphFont runs once per distinct size.
      if (found == fonts.end()) found = fonts.emplace(size, MakeGlyphFont(family, size)).first;
      const QFont& font = found->second;

      const TGlyphBox box = GlyphBlackBox(font, ch);
      const std::int32_t w = ScaledBitmapSide(box.Width, scale);
      const std::int32_t h = ScaledBitmapSide(box.Height, scale);
      const TCharBitmap bitmap(font, ch, w, h, threshold);

      info.Ch = ch;
      info.FontSize = size;
      info.Color = color;
      info.Position = {x, y};
      info.OrigWidth = w;
      info.OrigHeight = h;
      info.Grid = ConvertToGrid(bitmap);

      TCharGrid cropped;
      std::int32_t cw = 0, chh = 0, left = 0, top = 0;
      // CropGrid failing (no ink) leaves the uncropped grid with GridWidth 0.
      if (CropGrid(info.Grid, cropped, cw, chh, left, top)) {
        info.Grid = std::move(cropped);
        info.ActualWidth = info.GridWidth = cw;
        info.ActualHeight = info.GridHeight = chh;
        info.OffsetX = left;
        info.OffsetY = top;
        info.Position = {x - left, y - top};
      }
      // Width 5 with spacing 2 moves the next character 7 pixels right. An inkless character adds
      // only the spacing.
      x += spacing + info.GridWidth;
    }
    lines.push_back(std::move(line));
    // The line advance comes from the last size seen: 12 pt advances trunc(15.96) = 15. A leading
    // empty line has size 0 and advances nothing.
    y += static_cast<std::int32_t>(std::trunc(size * 1.33));
  }
  return lines;
}

}  // namespace qv
