/*
 * Exercises TOpenGLRenderer with no GL context: the instance lists that the Add calls fill and
 * ClearInstances empties, text measurement from glyph metrics with and without a font, and a TFont
 * loaded for metrics only.
 */
#include "layout_core/opengl_renderer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace qv {
namespace {

TEST(TOpenGLRenderer, RectangleOutlineIsFourLinesClockwise) {
  TOpenGLRenderer r;
  const TVector3f c{0.5f, 0.5f, 0.5f};
  r.AddRectangleOutline(1, 2, 3, 4, c);
  const std::vector<std::pair<TVector2f, TVector2f>> expected = {
      {{1, 2}, {3, 2}}, {{3, 2}, {3, 4}}, {{3, 4}, {1, 4}}, {{1, 4}, {1, 2}}};
  ASSERT_EQ(r.LineInstances().size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(r.LineInstances()[i].StartPos, expected[i].first) << i;
    EXPECT_EQ(r.LineInstances()[i].EndPos, expected[i].second) << i;
    EXPECT_EQ(r.LineInstances()[i].Color, c);
  }
  r.AddInstance({{1, 1}, 2, c});
  r.AddPointInstance({{1, 1}, c, 6});
  r.AddText("x", {0, 0}, 1, c);
  // All four lists are emptied, the text list included.
  r.ClearInstances();
  EXPECT_TRUE(r.Instances().empty() && r.LineInstances().empty() && r.PointInstances().empty() &&
              r.TextInstances().empty());
}

TEST(TOpenGLRenderer, TextMeasureFromGlyphMetrics) {
  std::map<std::uint8_t, TCharacter> glyphs;
  // The fields are texture id, size, bearing and advance, with the advance in 64ths of a pixel: 25
  // << 6 advances 25 pixels.
  glyphs['A'] = {0, {20, 30}, {1, 30}, 25 << 6};
  glyphs['g'] = {0, {15, 28}, {1, 20}, (16 << 6) + 63};  // fraction of the advance is dropped
  TOpenGLRenderer r;
  EXPECT_EQ(r.CalculateTextWidth("Ag", 1), 0) << "no font yet";
  r.SetFont(std::make_unique<TFont>(glyphs, 48));

  struct Case {
    const char* name;
    std::string text;
    float scale;
    float width, height;
  } cases[] = {
      {"two glyphs", "Ag", 1, 41, 30 + 8},
      {"scaled", "Ag", 0.5f, 20.5f, 19},
      {"missing glyphs add nothing", "A?", 1, 25, 30},
      {"nothing drawable", "é€", 1, 0, 0},
      {"empty", "", 1, 0, 0},
  };
  // Width sums the whole-pixel advances times scale: 25 + 16 = 41, halved to 20.5. Height is the
  // highest rise plus the deepest drop below the baseline: A rises 30 and drops nothing, g drops
  // 28 − 20 = 8, giving 38, halved to 19.
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(r.CalculateTextWidth(c.text, c.scale), c.width) << c.name;
    EXPECT_FLOAT_EQ(r.CalculateTextHeight(c.text, c.scale), c.height) << c.name;
  }
}

TEST(TFont, MetricsWithoutContext) {
  const std::filesystem::path font = std::filesystem::path(QV_SYSTEM_DIR) / "arial.ttf";
  if (!std::filesystem::exists(font)) GTEST_SKIP() << "no font at " << font;
  // MetricsOnly loads sizes and advances without textures, so TextureID stays 0 and no context is
  // needed.
  TFont f(font.string(), 48, TFont::TGlyphUpload::MetricsOnly);
  EXPECT_EQ(f.Characters().size(), 95u);
  ASSERT_TRUE(f.Characters().count(' '));
  EXPECT_GT(f.Characters().at(' ').Advance, 0u) << "the space advances the pen";
  EXPECT_EQ(f.Characters().at('H').TextureID, 0u);
  EXPECT_GT(f.Characters().at('H').Size.y, 20);

  try {
    TFont missing("no/such/font.ttf", 48, TFont::TGlyphUpload::MetricsOnly);
    ADD_FAILURE() << "a missing font must fail";
  } catch (const std::runtime_error& e) {
    // The message is the fixed prefix followed by the path exactly as it was given.
    EXPECT_STREQ(e.what(), "无法加载字体文件: no/such/font.ttf");
  }
}

}  // namespace
}  // namespace qv
