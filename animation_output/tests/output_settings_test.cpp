/*
 * Checks the output-settings arithmetic. A gamma and four channel maxima become four 256-entry
 * lookup tables. Bar positions map to a gamma and its label. Positions also map to a channel
 * maximum whose scale and label depend on the controller id. Choosing a colour for a box reorders
 * the channel order by swapping entries.
 */
#include "animation_output/output_settings.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(GammaTables, GammaOneAtFullScaleIsTheIdentity) {
  const TGammaTables t = BuildGammaTables(1.0, {255, 255, 255, 255});
  // Gamma 1 with maximum 255 must map each input to itself.
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i < 256; ++i) ASSERT_EQ(t[k][i], i) << "channel " << k << " entry " << i;
}

TEST(GammaTables, EveryBarPositionIsMonotonicFromZeroToTheMaximum) {
  // Maxima as small as 17 and 1 must still rise from 0 to their maximum without a step down.
  const std::array<std::uint8_t, 4> max{255, 200, 17, 1};
  // Positions 1 to 30 span gamma 0.1 to 3.0, position divided by ten, as the GammaBar cases show.
  for (int position = 1; position <= 30; ++position) {
    const TGammaTables t = BuildGammaTables(GammaFromPosition(position), max);
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(t[k][0], 0) << position;
      EXPECT_EQ(t[k][255], max[k]) << position;
      for (int i = 1; i < 256; ++i) ASSERT_LE(t[k][i - 1], t[k][i]) << "position " << position << " k " << k;
    }
  }
}

TEST(GammaTables, ZeroMaximumZeroesItsChannelOnly) {
  // Channels 0 and 2 have maximum 0 and stay 0 throughout, while channel 1 still reaches 255.
  const TGammaTables t = BuildGammaTables(1.8, {0, 255, 0, 255});
  for (int i = 0; i < 256; ++i) {
    ASSERT_EQ(t[0][i], 0);
    ASSERT_EQ(t[2][i], 0);
  }
  EXPECT_EQ(t[1][255], 255);
}

TEST(GammaTables, KnownValues) {
  // 128 at gamma 1.8: linear 0.21586, to the 1.8th 0.063295, encoded 0.27911 -> 71.17.
  EXPECT_EQ(BuildGammaTables(1.8, {255, 255, 255, 255})[0][128], 71);
  // Gamma 1.0 at maximum 100: 50 * 100 / 255 = 19.6 -> 20; 255 -> 100.
  const TGammaTables t = BuildGammaTables(1.0, {100, 100, 100, 100});
  EXPECT_EQ(t[0][51], 20);
  EXPECT_EQ(t[0][255], 100);
  // Below the sRGB threshold both curves are linear with slope 12.92; an input of 2.0 encodes to
  // exactly 1.0.
  EXPECT_DOUBLE_EQ(Linearize(0.03928), 0.03928 / 12.92);
  EXPECT_DOUBLE_EQ(sRGBEncode(0.0031308), 12.92 * 0.0031308);
  EXPECT_EQ(sRGBEncode(2.0), 1.0);
}

TEST(GammaBar, PositionsAndLabels) {
  struct Case {
    int position;
    double gamma;
    const char* label;
  } cases[] = {{10, 1.0, "1"},   {1, 0.1, "0.1"}, {30, 3.0, "3"},
               {18, 1.8, "1.8"}, {5, 0.5, "0.5"}, {20, 2.0, "2"}};
  // Labels drop a trailing zero, so positions 10 and 20 read "1" and "2".
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(GammaFromPosition(c.position), c.gamma);
    EXPECT_EQ(GammaLabel(c.position), c.label);
  }
}

TEST(ChannelMaxima, LevelsAndLabelsPerControllerId) {
  struct Case {
    std::int32_t id;
    int position;
    int value;
    const char* label;
  } cases[] = {
      {156, 255, 31, "12.00ma"}, {156, 0, 0, "0.71ma"},   {156, 10, 1, "1.07ma"}, {156, 123, 18, "7.22ma"},
      {156, 217, 31, "12.00ma"}, {157, 1, 0, "0.6ma"},    {157, 3, 2, "0.7ma"},   {157, 255, 127, "7ma"},
      {157, 16, 8, "1ma"},       {157, 26, 13, "1.26ma"}, {157, 2, 1, "0.65ma"},  {4, 0, 0, "0"},
      {4, 255, 255, "255"},      {200, 77, 77, "77"},
  };
  // Id 156 maps positions onto levels 0 to 31, with 217 and 255 both at 31, and labels them in
  // milliamps from 0.71ma up to 12.00ma. Id 157 maps onto 0 to 127, for example 16 gives 8,
  // labelled "1ma". Ids 4 and 200 keep the position as both value and label.
  for (const auto& c : cases) {
    const std::uint8_t v = ChannelMaxFromPosition(c.id, c.position);
    EXPECT_EQ(v, c.value) << c.id << " at " << c.position;
    EXPECT_EQ(ChannelMaxLabel(c.id, v), c.label) << c.id << " at " << c.position;
  }
  // Only the milliamp ids 156 and 157 keep the gamma tables when a maximum changes; id 155
  // rebuilds them.
  EXPECT_FALSE(ChannelMaxRebuildsGamma(156));
  EXPECT_FALSE(ChannelMaxRebuildsGamma(157));
  EXPECT_TRUE(ChannelMaxRebuildsGamma(155));
}

TEST(ChannelOrder, ChoosingAColourSwapsWholeEntries) {
  TChannelOrder order = kDefaultChannelOrder;
  SwapChannelOrder(order, "G", 0);
  EXPECT_EQ(order, (TChannelOrder{1, 0, 2, 3}));
  EXPECT_EQ(ChannelOrderText(order), "GRB");

  // Choosing the colour a box already shows leaves the order unchanged.
  SwapChannelOrder(order, "G", 0);  // the colour the box already shows
  EXPECT_EQ(order, (TChannelOrder{1, 0, 2, 3}));

  // "B" for box 1 swaps box 1 with the box holding B: {1,0,2,3} becomes {1,2,0,3}.
  SwapChannelOrder(order, "B", 1);
  EXPECT_EQ(ChannelOrderText(order), "GBR");
  EXPECT_EQ(order, (TChannelOrder{1, 2, 0, 3}));
  SwapChannelOrder(order, "W", 2);  // no box lists white
  EXPECT_EQ(order, (TChannelOrder{1, 2, 0, 3}));
}

}  // namespace
}  // namespace qv
