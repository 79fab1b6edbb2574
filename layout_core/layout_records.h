#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace qv {

// Alpha in bits 24-31, red 16-23, green 8-15, blue 0-7.
using TAlphaColor = std::uint32_t;

struct TPointF {
  float X = 0;
  float Y = 0;
};

struct TRectF {
  float Left = 0;
  float Top = 0;
  float Right = 0;
  float Bottom = 0;

  float Width() const { return Right - Left; }
  float Height() const { return Bottom - Top; }
  // Inclusive on all four edges.
  bool Contains(const TRectF& inner) const {
    return inner.Left >= Left && inner.Right <= Right && inner.Top >= Top && inner.Bottom <= Bottom;
  }
  // Strict: rectangles that only touch do not overlap.
  bool IntersectsWith(const TRectF& o) const {
    return Right > o.Left && o.Right > Left && Bottom > o.Top && o.Bottom > Top;
  }
  bool operator==(const TRectF&) const = default;
};

struct TPointD {
  double X = 0;
  double Y = 0;
  TPointD() = default;
  TPointD(double x, double y) : X(x), Y(y) {}
  bool operator==(const TPointD&) const = default;
};

// Controller model, lamp type and chip chosen on import.
struct contro_parameters {
  std::int32_t controllerID = 0;
  std::int32_t cchip = 0;
  std::int32_t pinlvclassnum = 0;
  std::int32_t portn = 0;
  std::int32_t portmax = 0;
  std::string t_name;
  std::string txt;
  bool operator==(const contro_parameters&) const = default;
};

// Canvas and project settings; the main window holds the one live copy.
struct z_canvas_class {
  double can_h = 0;
  double can_w = 0;
  std::int32_t h = 0;
  std::int32_t w = 0;
  std::int32_t device_s = 0;
  std::string p_file;
  std::string p_path;
  bool lock = false;
  float GlobalScale = 0;
  float GlobalOffsetX = 0;
  float GlobalOffsetY = 0;
  float GlobalScaleCenterX = 0;
  float GlobalScaleCenterY = 0;
  float GlobalMinX = 0;
  float GlobalMinY = 0;
  float GlobalMaxX = 0;
  float GlobalMaxY = 0;
  double cir_size = 0;
  double FScale = 0;
  double Spacing = 0;
  double FMinX = 0;
  double FMaxX = 0;
  double FMinY = 0;
  double FMaxY = 0;
  double stepX = 0;
  double stepY = 0;
  bool m_bool = false;
  bool m_hasnumber = false;
  std::string year;
  std::int32_t hy_n = 0;
  bool stop_play_bool = false;
  contro_parameters controller_type;
  std::int32_t list_RGBWY_p = 0;

  bool operator==(const z_canvas_class&) const = default;

  // What a new document starts with: everything zero, zoom 1.
  static z_canvas_class NewDocument() {
    z_canvas_class c;
    c.GlobalScale = 1;
    return c;
  }
};

struct ord_color {
  std::int32_t ID = 0;
  std::string name;
  bool operator==(const ord_color&) const = default;
};

// Output settings written by the output dialog.
struct out_class {
  std::uint8_t pwm_bool = 0;
  std::array<std::uint8_t, 4> color_max{};
  std::array<ord_color, 4> rgb_ord{};
  bool operator==(const out_class&) const = default;
};

struct t_color {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t w = 0;
  bool operator==(const t_color&) const = default;
};

// One point of the background grid.
struct TBgPoint {
  std::int32_t Row = 0;
  std::int32_t Col = 0;
  double X = 0;
  double Y = 0;
  float Dia = 0;
  bool operator==(const TBgPoint&) const = default;
};

using TBgPointList = std::vector<TBgPoint>;

// One entry of the main window's device list.
class devices {
 public:
  std::int32_t id = 0;
  std::string name;
  std::int32_t portn = 0;
  std::int32_t number = 0;
};

// Display colour of a DXF colour number; always opaque.
TAlphaColor ACIColorToAlphaColor(std::int32_t index);

inline constexpr float kMaxSingle = std::numeric_limits<float>::max();

}  // namespace qv
