/*
 * Maps between layout coordinates and panel pixels using the canvas record's scale, scale centre
 * and offset, zooms about a panel point, and formats numbers for the status bar.
 */
#include "editor/core/view_transform.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace qv {

float UsableScale(float scale) { return std::isfinite(scale) && scale > 0 ? scale : 1.0f; }

// Scales about the centre, then shifts. With scale 2, centre x 100 and offset x 10, layout x 150
// maps to (150-100)*2+100+10 = 210.
TPointD WorldToScreen(const z_canvas_class& c, double x, double y) {
  const double s = c.GlobalScale;
  return {(x - c.GlobalScaleCenterX) * s + c.GlobalScaleCenterX + c.GlobalOffsetX,
          (y - c.GlobalScaleCenterY) * s + c.GlobalScaleCenterY + c.GlobalOffsetY};
}

// Undoes each step in reverse order: (210-10-100)/2+100 gives back 150. A stored scale of 0 gives
// non-finite results.
TPointD ScreenToWorld(const z_canvas_class& c, double X, double Y) {
  const double s = c.GlobalScale;
  return {(X - c.GlobalOffsetX - c.GlobalScaleCenterX) / s + c.GlobalScaleCenterX,
          (Y - c.GlobalOffsetY - c.GlobalScaleCenterY) / s + c.GlobalScaleCenterY};
}

void ZoomAtPoint(z_canvas_class& c, TPointF P, float factor) {
  const float s = c.GlobalScale;
  const float candidate = s * factor;
  const float cx = c.GlobalScaleCenterX;
  const float cy = c.GlobalScaleCenterY;
  // The layout point under P is found with the old scale, before the scale changes.
  const float wx = (P.X - c.GlobalOffsetX - cx) / s + cx;
  const float wy = (P.Y - c.GlobalOffsetY - cy) / s + cy;
  // When the candidate is rejected (scale 1.5 with factor 0.5 gives 0.75), the offsets are
  // recomputed with the unchanged scale and stay where they were.
  if (candidate > 1) c.GlobalScale = candidate;
  c.GlobalOffsetX = P.X - ((wx - cx) * c.GlobalScale + cx);
  c.GlobalOffsetY = P.Y - ((wy - cy) * c.GlobalScale + cy);
}

std::string FormatGeneral15(double v, char decimalPoint) {
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
  if (v == 0) return "0";
  // 15 significant digits decide both the digits and the exponent.
  char sci[64];
  // "%.14e" gives 15 significant digits, and its exponent picks the format. 123 gives exponent 2,
  // so 12 decimals are printed and then trimmed to "123".
  std::snprintf(sci, sizeof sci, "%.14e", v);
  std::string s(sci);
  const std::size_t e = s.find('e');
  const int exp10 = std::atoi(s.c_str() + e + 1);
  std::string out;
  // Numbers from 1e-5 up to below 1e15 in magnitude are shown fixed; others use "E" with no plus
  // sign and no padding, so 1e15 shows as "1E15".
  if (std::fabs(v) >= 1e-5 && exp10 < 15) {
    const int decimals = exp10 >= 14 ? 0 : 14 - exp10;
    char fixed[512];
    std::snprintf(fixed, sizeof fixed, "%.*f", decimals, v);
    out = fixed;
    if (out.find('.') != std::string::npos) {
      while (out.back() == '0') out.pop_back();
      if (out.back() == '.') out.pop_back();
    }
  } else {
    std::string mant = s.substr(0, e);
    if (mant.find('.') != std::string::npos) {
      while (mant.back() == '0') mant.pop_back();
      if (mant.back() == '.') mant.pop_back();
    }
    out = mant + "E" + std::to_string(exp10);
  }
  for (char& ch : out) {
    if (ch == '.') ch = decimalPoint;
  }
  return out;
}

}  // namespace qv
