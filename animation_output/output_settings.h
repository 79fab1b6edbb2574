#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "layout_core/layout_records.h"

namespace qv {

// One 256-entry table per output channel, index = 8-bit channel value.
using TGammaTables = std::array<std::array<std::uint8_t, 256>, 4>;

// Source component of an output channel: 0 red, 1 green, 2 blue, 3 white.
using TChannelOrder = std::array<std::int32_t, 4>;

inline constexpr TChannelOrder kDefaultChannelOrder{0, 1, 2, 3};
inline constexpr double kDefaultGamma = 1.8;

double Linearize(double x);
double sRGBEncode(double p);

// setgamaa: entry 0 is always 0 and entry 255 is the channel's maximum.
TGammaTables BuildGammaTables(double gmm, const std::array<std::uint8_t, 4>& color_max);

// Gamma bar: position 1..30 gives gamma position / 10, shown in shortest form.
double GammaFromPosition(int position);
std::string GammaLabel(int position);

// Channel maxima. Controllers with id 156 and 157 take a drive-current level
// instead of a plain 0..255 maximum; the first controller's id picks the mode.
std::uint8_t ChannelMaxFromPosition(std::int32_t controllerID, int position);
std::string ChannelMaxLabel(std::int32_t controllerID, std::uint8_t value);
bool ChannelMaxRebuildsGamma(std::int32_t controllerID);

// Colour order (cl_ordcolor): channel n's box was set to the colour named s
// ("R", "G" or "B"); the channel that showed s trades places with n.
void SwapChannelOrder(TChannelOrder& order, const std::string& s, int n);
std::string ChannelName(std::int32_t id);                  // "R", "G", "B", "W"
std::string ChannelOrderText(const TChannelOrder& order);  // channels 1..3, "RGB"

// The same on the main window's output record, whose entries move whole.
std::array<ord_color, 4> DefaultRgbOrd();  // {0 "R"}, {1 "G"}, {2 "B"}, {3 "W"}
TChannelOrder ChannelOrderOf(const std::array<ord_color, 4>& rgb_ord);
void SwapChannelOrder(std::array<ord_color, 4>& rgb_ord, const std::string& s, int n);

}  // namespace qv
