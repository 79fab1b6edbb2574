#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "layout_core/drawing_pool.h"
#include "layout_core/graph.h"
#include "layout_core/json_writer.h"
#include "layout_core/layout_records.h"

namespace qv {

class TQuadTree;

// Base of the entities the DXF reader builds, so that equality can tell a
// circle from any other entity.
class TDrawingEntity {
 public:
  virtual ~TDrawingEntity() = default;

  // A large drawing makes hundreds of thousands of entities.
  static void* operator new(std::size_t Bytes) { return DrawingPoolAllocate(Bytes); }
  static void operator delete(void* P, std::size_t Bytes) noexcept { DrawingPoolFree(P, Bytes); }
};

// A lamp candidate of the drawing.
class TCircle : public TDrawingEntity {
 public:
  TCircle() = default;

  // True only for another circle within 0.001 in centre and radius and with
  // the same colour.
  bool Equals(const TDrawingEntity* other) const;
  std::int32_t GetHashCode() const;

  TPointD Center;
  double Radius = 0;
  std::int32_t Color = static_cast<std::int32_t>(0xFF000000u);
  bool UsedInGraph = false;
  std::int32_t GridRow = 0;
  std::int32_t GridCol = 0;
  std::int32_t BgIdx = 0;
};

// A wire of the drawing.
class TLineSegment : public TDrawingEntity {
 public:
  JsonValue ToJSON() const;
  // Reads each of "x1", "y1", "x2", "y2" that is present.
  void FromJSON(const JsonValue& obj);

  TPointD StartPoint;
  TPointD EndPoint;
  std::int32_t Color = 0;
  bool UsedInGraph = false;
};

class TPolyline : public TDrawingEntity {
 public:
  std::vector<TPointD> Points;
  std::int32_t Color = 0;
  bool UsedInGraph = false;
};

class TTextEntity : public TDrawingEntity {
 public:
  TPointD Position;
  std::string Text;
  std::int32_t Color = 0;
};

struct TCircleWithInfo {
  TCircle* Circle = nullptr;
  std::int32_t SegmentIndex = 0;
  double DistanceToStart = 0;
};

struct TCircleDistance {
  TCircle* Circle = nullptr;
  double Distance = 0;
};

// One controller port found in the drawing. Owns its wires, lamps, polylines
// and chain.
class TPort_Class {
 public:
  explicit TPort_Class(TQuadTree* AQuadTree);
  ~TPort_Class();
  TPort_Class(const TPort_Class&) = delete;
  TPort_Class& operator=(const TPort_Class&) = delete;

  // Ports are not saved: both do nothing.
  JsonValue ToJSON() const { return JsonValue::object(); }
  void FromJSON(const JsonValue&) {}

  std::int32_t c = 0;
  std::int32_t p = 0;
  std::string txt;
  double x = 0;
  double y = 0;
  std::int32_t Color = 0;
  std::vector<std::unique_ptr<TLineSegment>> line;
  std::vector<std::unique_ptr<TCircle>> cir;
  std::vector<std::unique_ptr<TPolyline>> polylines;
  std::unique_ptr<TGraph> Graph;
};

}  // namespace qv
