#pragma once

#include <string>

#include "layout_core/layout_records.h"

namespace qv {

// The zoom a view works with: a stored scale that is not finite or not above
// 0 (an old project file can carry one) counts as 1.
float UsableScale(float scale);

// Layout point to panel pixel with the canvas record's view transform, and
// back; computed in double precision from the single fields.
TPointD WorldToScreen(const z_canvas_class& c, double x, double y);
TPointD ScreenToWorld(const z_canvas_class& c, double X, double Y);

// One zoom step about the panel point P: the scale becomes scale x factor
// only when that is above 1, and the offsets move so the layout point under
// P stays under it.
void ZoomAtPoint(z_canvas_class& c, TPointF P, float factor);

// A number as the status bar shows it: general format, at most 15
// significant digits, with `decimalPoint` as the separator (12.3f shows as
// 12.3000001907349, the largest single as 3.40282346638529E38).
std::string FormatGeneral15(double v, char decimalPoint = '.');

}  // namespace qv
