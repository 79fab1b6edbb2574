#pragma once

#include <cstdint>

namespace qv {

struct TRGB {
  std::uint8_t R = 0;
  std::uint8_t G = 0;
  std::uint8_t B = 0;
  friend bool operator==(const TRGB&, const TRGB&) = default;
};

struct THSV {
  double H = 0;  // degrees
  double S = 0;  // 0..1
  double V = 0;  // 0..1
};

struct THSL {
  double H = 0;  // degrees
  double S = 0;  // 0..1
  double L = 0;  // 0..1
};

enum TBrightnessMode : std::int32_t {
  bmHSV_VAbsolute = 0,
  bmHSV_VScale = 1,
  bmHSL_LAbsolute = 2,
  bmHSL_LScale = 3,
};

double Clamp01(double x);

THSV RGBtoHSV(TRGB c);
TRGB HSVtoRGB(THSV hsv);

THSL RGBtoHSL(TRGB c);
TRGB HSLtoRGB(THSL hsl);
double Hue2RGB(double p, double q, double t);

TRGB AdjustBrightnessPerceptual(TRGB c, std::int32_t Pct, TBrightnessMode Mode);

// True when AdjustBrightnessPerceptual(c, Pct, Mode) == c for every colour, so
// a caller may skip the conversion (checked over all colours by the tests).
bool IsBrightnessIdentity(std::int32_t Pct, TBrightnessMode Mode);

}  // namespace qv
