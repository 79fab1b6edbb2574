/*
 * Output-setting helpers for the dialog and the writers. Gamma tables decode each 8-bit value from
 * sRGB to linear light, raise it to the gamma, re-encode it and scale it to each channel's
 * maximum. Gamma bar positions become values and labels, and channel-maximum positions switch to
 * drive-current levels for controller ids 156 and 157. Colour-order swaps run both on bare
 * channel-id arrays and on the output record's ord_color entries, and both share ChannelShowing.
 */
#include "animation_output/output_settings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "layout_core/delphi_round.h"

namespace qv {

// The sRGB decoding curve: a straight segment up to the threshold, then the 2.4 power segment.
double Linearize(double x) {
  if (x <= 0.03928) return x / 12.92;
  return std::pow((x + 0.055) / 1.055, 2.4);
}

// The inverse curve; 0.41666... is 1/2.4. The result is clamped to 0..1.
double sRGBEncode(double p) {
  double e;
  if (p <= 0.0031308)
    e = 12.92 * p;
  else
    e = 1.055 * std::pow(p, 0.4166666666666667) - 0.055;
  return std::clamp(e, 0.0, 1.0);
}

// lin == 0 skips pow, so entry 0 is 0 for any gamma. At i = 255, lin, p and e are all 1, so the
// entry equals color_max; a maximum of 200 gives 200.
TGammaTables BuildGammaTables(double gmm, const std::array<std::uint8_t, 4>& color_max) {
  TGammaTables tables{};
  for (int i = 0; i < 256; ++i) {
    const double lin = Linearize(i / 255.0);
    const double p = lin == 0 ? 0.0 : std::pow(lin, gmm);
    const double e = sRGBEncode(p);
    for (int k = 0; k < 4; ++k) {
      const auto v = DelphiRound(color_max[k] * e);
      tables[k][i] = static_cast<std::uint8_t>(std::clamp<std::int64_t>(v, 0, 255));
    }
  }
  return tables;
}

double GammaFromPosition(int position) { return position / 10.0; }

// 18 gives "1.8" and 20 gives "2".
std::string GammaLabel(int position) {
  // Tenths only, so the shortest form is the integer part and at most one digit.
  const int whole = position / 10;
  const int tenth = position % 10;
  if (tenth == 0) return std::to_string(whole);
  return std::to_string(whole) + "." + std::to_string(tenth < 0 ? -tenth : tenth);
}

namespace {

// Labels for the 32 levels of controller 156, indexed by level.
constexpr const char* kLevel156[32] = {
    "0.71ma", "1.07ma", "1.46ma",  "1.81ma",  "2.18ma",  "2.55ma",  "2.94ma",  "3.30ma",
    "3.63ma", "3.98ma", "4.36ma",  "4.74ma",  "5.11ma",  "5.48ma",  "5.87ma",  "6.24ma",
    "6.47ma", "6.83ma", "7.22ma",  "7.60ma",  "7.96ma",  "8.34ma",  "8.73ma",  "9.08ma",
    "9.40ma", "9.77ma", "10.15ma", "10.54ma", "10.90ma", "11.27ma", "11.67ma", "12.00ma"};

// A linear scale from 0.6 at level 0 to 7.0 at level 127, printed to two decimals with trailing
// zeros trimmed: level 0 gives "0.6ma" and level 127 gives "7ma".
std::string Level157Label(int level) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", 0.6 + level * 6.4 / 127.0);
  std::string s = text;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s + "ma";
}

}  // namespace

// The position is clamped to 0..255 first. For 156 it is divided by 7, rounded and capped at 31,
// so 255 gives 36 and then 31. For 157 it is halved and capped at 127.
std::uint8_t ChannelMaxFromPosition(std::int32_t controllerID, int position) {
  position = std::clamp(position, 0, 255);
  if (controllerID == 156)
    return static_cast<std::uint8_t>(std::min<std::int64_t>(DelphiRound(position / 7.0), 31));
  if (controllerID == 157)
    return static_cast<std::uint8_t>(std::min<std::int64_t>(DelphiRound(position / 2.0), 127));
  return static_cast<std::uint8_t>(position);
}

// Out-of-range values are capped to the last level, so the table lookup stays in bounds.
std::string ChannelMaxLabel(std::int32_t controllerID, std::uint8_t value) {
  if (controllerID == 156) return kLevel156[std::min<int>(value, 31)];
  if (controllerID == 157) return Level157Label(std::min<int>(value, 127));
  return std::to_string(value);
}

// Only a plain 0..255 maximum scales the gamma tables; current levels do not.
bool ChannelMaxRebuildsGamma(std::int32_t controllerID) { return controllerID != 156 && controllerID != 157; }

std::string ChannelName(std::int32_t id) {
  switch (id) {
    case 0:
      return "R";
    case 1:
      return "G";
    case 2:
      return "B";
    case 3:
      return "W";
  }
  return "";
}

namespace {

// The channel whose box shows s. Boxes 1 to 3 list "R", "G", "B" at indices
// 0..2 and box 4 is empty, so white is never found; -1 when nothing matches.
int ChannelShowing(const TChannelOrder& order, const std::string& s) {
  // Only indices 0..2 are searched, and the last match wins.
  int j = -1;
  for (int k = 0; k < 3; ++k)
    if (order[k] >= 0 && order[k] <= 2 && ChannelName(order[k]) == s) j = k;
  return j;
}

}  // namespace

// n may be 3, so the fourth box can take the colour, swapping it with the channel that showed s.
void SwapChannelOrder(TChannelOrder& order, const std::string& s, int n) {
  if (n < 0 || n > 3) return;
  const int j = ChannelShowing(order, s);
  if (j < 0 || j == n) return;
  std::swap(order[j], order[n]);
}

std::array<ord_color, 4> DefaultRgbOrd() {
  std::array<ord_color, 4> out;
  for (int k = 0; k < 4; ++k) out[k] = {k, ChannelName(k)};
  return out;
}

TChannelOrder ChannelOrderOf(const std::array<ord_color, 4>& rgb_ord) {
  return {rgb_ord[0].ID, rgb_ord[1].ID, rgb_ord[2].ID, rgb_ord[3].ID};
}

void SwapChannelOrder(std::array<ord_color, 4>& rgb_ord, const std::string& s, int n) {
  if (n < 0 || n > 3) return;
  const int j = ChannelShowing(ChannelOrderOf(rgb_ord), s);
  if (j < 0 || j == n) return;
  std::swap(rgb_ord[j], rgb_ord[n]);
}

// Only the first three channels appear in the text.
std::string ChannelOrderText(const TChannelOrder& order) {
  return ChannelName(order[0]) + ChannelName(order[1]) + ChannelName(order[2]);
}

}  // namespace qv
