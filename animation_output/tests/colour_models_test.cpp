/*
 * Checks the colour conversions and the brightness adjustment against hand-worked values. Show
 * prints colours as "(r, g, b)" so a mismatch reads as numbers. The first test sweeps all 2^24
 * colours at 100 percent in both scale modes. The second feeds a table of colours, percentages and
 * modes through AdjustBrightnessPerceptual. The third pins the HSV and HSL conversions in both
 * directions, plus Hue2RGB in each of its branches.
 */
#include "animation_output/colour_models.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

std::string Show(TRGB c) {
  return "(" + std::to_string(c.R) + ", " + std::to_string(c.G) + ", " + std::to_string(c.B) + ")";
}

// The output chain applies the adjustment to every lamp; at the dialog's
// defaults it must hand back every colour exactly, and the writers skip it
// only because of that.
TEST(ColourModels, DefaultsAndFullScaleReturnEveryColourUnchanged) {
  for (const TBrightnessMode mode : {bmHSV_VScale, bmHSL_LScale}) {
    ASSERT_TRUE(IsBrightnessIdentity(100, mode));
    std::uint32_t mismatches = 0;
    TRGB first_bad{};
    for (std::uint32_t v = 0; v < (1u << 24); ++v) {
      const TRGB c{static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                   static_cast<std::uint8_t>(v)};
      // The post-increment compares the old count, so every mismatch is counted but only the first
      // mismatching colour is kept for the message.
      if (!(AdjustBrightnessPerceptual(c, 100, mode) == c) && mismatches++ == 0) first_bad = c;
    }
    EXPECT_EQ(mismatches, 0u) << "mode " << mode << ", first " << Show(first_bad);
  }
}

TEST(ColourModels, AdjustmentRoundsHalvesToEven) {
  struct Case {
    const char* name;
    TRGB in;
    std::int32_t pct;
    TBrightnessMode mode;
    TRGB out;
  } cases[] = {
      {"value scale 0 gives black", {200, 30, 99}, 0, bmHSV_VScale, {0, 0, 0}},
      {"value scale 50 halves", {255, 128, 0}, 50, bmHSV_VScale, {128, 64, 0}},
      {"value absolute 50 on black, 127.5 to 128", {0, 0, 0}, 50, bmHSV_VAbsolute, {128, 128, 128}},
      {"value absolute keeps hue", {255, 0, 0}, 50, bmHSV_VAbsolute, {128, 0, 0}},
      {"lightness absolute 100 gives white", {12, 200, 77}, 100, bmHSL_LAbsolute, {255, 255, 255}},
      {"lightness absolute 0 gives black", {12, 200, 77}, 0, bmHSL_LAbsolute, {0, 0, 0}},
      {"lightness scale 50 on grey 255, 127.5 to 128", {255, 255, 255}, 50, bmHSL_LScale, {128, 128, 128}},
      {"lightness scale 50 on red", {255, 0, 0}, 50, bmHSL_LScale, {128, 0, 0}},
      {"percent above 100 acts as 100", {10, 20, 30}, 250, bmHSV_VScale, {10, 20, 30}},
      {"percent below 0 acts as 0", {10, 20, 30}, -5, bmHSV_VScale, {0, 0, 0}},
      {"percent below 0 absolute", {10, 20, 30}, -5, bmHSL_LAbsolute, {0, 0, 0}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Show(AdjustBrightnessPerceptual(c.in, c.pct, c.mode)), Show(c.out)) << c.name;
  EXPECT_FALSE(IsBrightnessIdentity(99, bmHSV_VScale));
  // An absolute mode is not the identity even at 100: it sets the value rather than scaling it, as
  // the case lifting black to 128 grey shows.
  EXPECT_FALSE(IsBrightnessIdentity(100, bmHSV_VAbsolute));
}

TEST(ColourModels, ConversionsFollowTheSectors) {
  struct Case {
    const char* name;
    THSV hsv;
    TRGB rgb;
  } to_rgb[] = {
      {"hue 360 is sector 6, remainder 0: red", {360, 1, 1}, {255, 0, 0}},
      {"hue 60 yellow", {60, 1, 1}, {255, 255, 0}},
      {"hue 180 cyan", {180, 1, 1}, {0, 255, 255}},
      {"hue 300 magenta", {300, 1, 1}, {255, 0, 255}},
      {"negative sector takes the last branch", {-60, 1, 1}, {255, 0, 255}},
      {"saturation and value are clamped", {120, 2, 7}, {0, 255, 0}},
      {"no saturation is grey", {200, 0, 0.5}, {128, 128, 128}},
  };
  for (const auto& c : to_rgb) EXPECT_EQ(Show(HSVtoRGB(c.hsv)), Show(c.rgb)) << c.name;

  const THSV blue = RGBtoHSV({0, 0, 255});
  EXPECT_DOUBLE_EQ(blue.H, 240);
  EXPECT_DOUBLE_EQ(blue.S, 1);
  EXPECT_DOUBLE_EQ(blue.V, 1);
  const THSV rose = RGBtoHSV({255, 0, 51});  // red is tested first, negative hue wraps
  // Red is the maximum, so hue = 60 x (G - B) / d = 60 x (0 - 51) / 255 = -12, which wraps to 348.
  EXPECT_DOUBLE_EQ(rose.H, 360 - 12);
  EXPECT_DOUBLE_EQ(RGBtoHSV({0, 0, 0}).S, 0);

  const THSL dark = RGBtoHSL({0, 0, 102});
  EXPECT_DOUBLE_EQ(dark.L, 0.2);
  EXPECT_DOUBLE_EQ(dark.S, 1);  // d / (max + min) below half lightness
  const THSL pale = RGBtoHSL({255, 153, 153});
  EXPECT_DOUBLE_EQ(pale.L, 0.8);
  // Max 1 and min 0.6 give L = 0.8 and S = 0.4 / (2 - 1.6), which is 1 only up to rounding, hence
  // the tolerance.
  EXPECT_NEAR(pale.S, 1.0, 1e-12);  // d / (2 - max - min)
  EXPECT_EQ(Show(HSLtoRGB({0, 1, 0.5})), Show({255, 0, 0}));
  EXPECT_EQ(Show(HSLtoRGB({120, 1, 0.25})), Show({0, 128, 0}));  // 127.5 to 128

  struct HueCase {
    double t, out;
  } hue[] = {{-0.5, 0.8}, {1.25, 0.8}, {0.1, 0.56}, {0.9, 0.2}, {0.6, 0.2 + 0.6 * (2.0 / 3 - 0.6) * 6}};
  // With p = 0.2 and q = 0.8: t outside 0..1 is brought back by one (-0.5 to 0.5, 1.25 to 0.25,
  // both in the flat q range). t = 0.1 rises as p + (q - p) x 6t = 0.56, t = 0.9 stays at p, and t
  // = 0.6 falls back toward p.
  for (const auto& c : hue) EXPECT_NEAR(Hue2RGB(0.2, 0.8, c.t), c.out, 1e-12) << "t " << c.t;
}

}  // namespace
}  // namespace qv
