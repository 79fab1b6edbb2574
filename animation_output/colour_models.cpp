/*
 * Converts 8-bit RGB colours to and from HSV and HSL in doubles, and uses those round trips to set
 * or scale brightness. Measure turns a colour into unit components with their max, min and spread,
 * from which HueOf and the two RGBto functions read hue, saturation and value or lightness. The
 * back conversions clamp S and V or L, rebuild the components and round each through ToByte.
 */
#include "animation_output/colour_models.h"

#include <algorithm>
#include <cmath>

#include "layout_core/delphi_round.h"

namespace qv {

namespace {

// Hue values far outside 0..360 can push a component just outside 0..1; a
// clamped byte is the sound reading of such an input, not a wrapped one.
std::uint8_t ToByte(double unit) {
  // A unit of 1.02 gives 260 before the clamp and is stored as 255.
  return static_cast<std::uint8_t>(std::clamp<std::int64_t>(DelphiRound(unit * 255.0), 0, 255));
}

struct Extent {
  double r, g, b, max, min, d;
};

Extent Measure(TRGB c) {
  Extent e;
  e.r = c.R / 255.0;
  e.g = c.G / 255.0;
  e.b = c.B / 255.0;
  e.max = std::max({e.r, e.g, e.b});
  e.min = std::min({e.r, e.g, e.b});
  e.d = e.max - e.min;
  return e;
}

double HueOf(const Extent& e) {
  // Greys have no spread, so their hue is reported as 0.
  if (e.d == 0) return 0;
  double h;
  if (e.max == e.r)
    h = 60.0 * (e.g - e.b) / e.d;
  else if (e.max == e.g)
    h = 60.0 * ((e.b - e.r) / e.d + 2.0);
  else
    h = 60.0 * ((e.r - e.g) / e.d + 4.0);
  // Magenta (255,0,255) takes the red branch, 60 * (0 - 1) / 1 = -60, and becomes 300.
  if (h < 0) h += 360.0;
  return h;
}

}  // namespace

double Clamp01(double x) {
  if (x < 0) return 0;
  if (x > 1) return 1;
  return x;
}

THSV RGBtoHSV(TRGB c) {
  const Extent e = Measure(c);
  THSV out;
  out.H = HueOf(e);
  // Black has max 0, so saturation is set to 0 rather than divided by zero.
  out.S = e.max == 0 ? 0 : e.d / e.max;
  out.V = e.max;
  return out;
}

TRGB HSVtoRGB(THSV hsv) {
  const double s = Clamp01(hsv.S);
  const double v = Clamp01(hsv.V);
  if (s == 0) {
    const std::uint8_t y = ToByte(v);
    return {y, y, y};
  }
  const double h = hsv.H;
  const double c = v * s;
  const auto sector = static_cast<std::int64_t>(std::floor(h / 60.0));
  // For h = 90: sector 1, |1.5 - 0 - 1| = 0.5, so x is half of c.
  const double x = c * (1.0 - std::fabs(h / 60.0 - 2.0 * std::floor(h / 120.0) - 1.0));
  const double m = v - c;
  double r, g, b;
  // A hue of exactly 360 gives sector 6, which wraps to case 0 with x = 0, which is pure red.
  switch (sector % 6) {  // remainder takes the sign of the sector
    case 0:
      r = c;
      g = x;
      b = 0;
      break;
    case 1:
      r = x;
      g = c;
      b = 0;
      break;
    case 2:
      r = 0;
      g = c;
      b = x;
      break;
    case 3:
      r = 0;
      g = x;
      b = c;
      break;
    case 4:
      r = x;
      g = 0;
      b = c;
      break;
    default:
      r = c;
      g = 0;
      b = x;
      break;
  }
  // Adding m lifts all three components so that the largest equals v.
  return {ToByte(r + m), ToByte(g + m), ToByte(b + m)};
}

THSL RGBtoHSL(TRGB c) {
  const Extent e = Measure(c);
  THSL out;
  out.L = (e.max + e.min) / 2.0;
  if (e.d == 0) {
    out.S = 0;
    out.H = 0;
    return out;
  }
  // For (255,0,0), L is 0.5, so the second form gives 1 / (2 - 1) = 1.
  out.S = out.L < 0.5 ? e.d / (e.max + e.min) : e.d / (2.0 - e.max - e.min);
  out.H = HueOf(e);
  return out;
}

double Hue2RGB(double p, double q, double t) {
  if (t < 0) t += 1.0;
  if (t > 1) t -= 1.0;
  // The channel's hue position t is wrapped once into 0..1, then read off a ramp from p up to q
  // and back down.
  if (t < 1.0 / 6.0) return p + (q - p) * 6.0 * t;
  if (t < 1.0 / 2.0) return q;
  if (t < 2.0 / 3.0) return p + (q - p) * (2.0 / 3.0 - t) * 6.0;
  return p;
}

TRGB HSLtoRGB(THSL hsl) {
  const double h = hsl.H / 360.0;
  const double s = Clamp01(hsl.S);
  const double l = Clamp01(hsl.L);
  if (s == 0) {
    const std::uint8_t y = ToByte(l);
    return {y, y, y};
  }
  // For l = 0.5 and s = 1, q is 1 and p is 0: full range.
  const double q = l < 0.5 ? l * (1.0 + s) : l + s - l * s;
  const double p = 2.0 * l - q;
  return {ToByte(Hue2RGB(p, q, h + 1.0 / 3.0)), ToByte(Hue2RGB(p, q, h)),
          ToByte(Hue2RGB(p, q, h - 1.0 / 3.0))};
}

TRGB AdjustBrightnessPerceptual(TRGB c, std::int32_t Pct, TBrightnessMode Mode) {
  // Percentages above 100 act as 100, so the scale modes can only darken.
  const double x = std::clamp<std::int32_t>(Pct, 0, 100) / 100.0;
  switch (Mode) {
    case bmHSV_VAbsolute: {
      THSV hsv = RGBtoHSV(c);
      hsv.V = Clamp01(x);
      return HSVtoRGB(hsv);
    }
    case bmHSV_VScale: {
      THSV hsv = RGBtoHSV(c);
      hsv.V = Clamp01(hsv.V * x);
      return HSVtoRGB(hsv);
    }
    case bmHSL_LAbsolute: {
      THSL hsl = RGBtoHSL(c);
      hsl.L = Clamp01(x);
      return HSLtoRGB(hsl);
    }
    case bmHSL_LScale: {
      THSL hsl = RGBtoHSL(c);
      hsl.L = Clamp01(hsl.L * x);
      return HSLtoRGB(hsl);
    }
  }
  // Reached only for a Mode outside the four enumerators; the colour comes back unchanged.
  return c;
}

bool IsBrightnessIdentity(std::int32_t Pct, TBrightnessMode Mode) {
  // The absolute modes replace V or L with the percentage, so they change most colours; a scale at
  // 100 multiplies by 1.
  return Pct >= 100 && (Mode == bmHSV_VScale || Mode == bmHSL_LScale);
}

}  // namespace qv
