#include "layout_core/glyph_texture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "layout_core/opengl_renderer.h"

namespace qv {
namespace {

TEST(GlyphBitmap, BottomRowFirstSkipsRowPadding) {
  // Three rows of two pixels, each row padded to four bytes as FreeType may.
  const std::uint8_t rows[] = {1, 2, 0xEE, 0xEE, 3, 4, 0xEE, 0xEE, 5, 6, 0xEE, 0xEE};
  EXPECT_EQ(BottomRowFirst(rows, 2, 3, 4), (std::vector<std::uint8_t>{5, 6, 3, 4, 1, 2}));
  EXPECT_TRUE(BottomRowFirst(nullptr, 0, 0, 0).empty()) << "the space has an empty bitmap";
}

// U+706F ("灯") has the low byte of "o"; it must not stand in for it.
TEST(GlyphLookup, CharactersAboveAsciiHaveNoGlyph) {
  std::map<std::uint8_t, TCharacter> glyphs;
  glyphs['o'] = {0, {20, 25}, {1, 25}, 24 << 6};
  glyphs['/'] = {0, {10, 40}, {0, 34}, 12 << 6};
  TOpenGLRenderer r;
  r.SetFont(std::make_unique<TFont>(std::move(glyphs), 48));
  struct Case {
    const char* name;
    std::string text;
    float width, height;
  } cases[] = {
      {"CJK with the low byte of o", "灯", 0, 0},
      {"CJK beside o", "灯o灯", 24, 25},
      {"Latin-1 with the low byte of /", "\u012F", 0, 0},  // U+012F: low byte 0x2F
      {"supplementary plane", "\U0001F46F", 0, 0},         // surrogates DC6F: low byte 'o'
  };
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(r.CalculateTextWidth(c.text, 1), c.width) << c.name;
    EXPECT_FLOAT_EQ(r.CalculateTextHeight(c.text, 1), c.height) << c.name;
  }
}

}  // namespace
}  // namespace qv
