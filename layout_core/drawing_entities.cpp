/*
 * Compares and hashes drawing circles, converts line segments to and from JSON, and gives each
 * port its own chain.
 */
#include "layout_core/drawing_entities.h"

#include <cmath>

#include "layout_core/delphi_round.h"

namespace qv {

bool TCircle::Equals(const TDrawingEntity* other) const {
  const auto* o = dynamic_cast<const TCircle*>(other);
  if (o == nullptr) return false;
  // Colours must match exactly, while positions and radius may differ by up to 0.001 each.
  return std::abs(Center.X - o->Center.X) <= 0.001 && std::abs(Center.Y - o->Center.Y) <= 0.001 &&
         std::abs(Radius - o->Radius) <= 0.001 && Color == o->Color;
}

// Centre and radius are scaled to thousandths, rounded half to even, cut to their low 32 bits and
// XORed. Only the top 8 bits of Color count. For example, X = 1.2345 gives 1234.5, which rounds to
// 1234.
std::int32_t TCircle::GetHashCode() const {
  auto low32 = [](double v) {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(DelphiRound(v)));
  };
  const std::uint32_t h = low32(Center.X * 1000) ^ low32(Center.Y * 1000) ^ low32(Radius * 1000) ^
                          (static_cast<std::uint32_t>(Color) >> 24);
  return static_cast<std::int32_t>(h);
}

JsonValue TLineSegment::ToJSON() const {
  JsonValue o = JsonValue::object();
  o["x1"] = JsonDouble(StartPoint.X);
  o["y1"] = JsonDouble(StartPoint.Y);
  o["x2"] = JsonDouble(EndPoint.X);
  o["y2"] = JsonDouble(EndPoint.Y);
  return o;
}

void TLineSegment::FromJSON(const JsonValue& obj) {
  JsonReadDouble(obj, "x1", StartPoint.X);
  JsonReadDouble(obj, "y1", StartPoint.Y);
  JsonReadDouble(obj, "x2", EndPoint.X);
  JsonReadDouble(obj, "y2", EndPoint.Y);
}

// Hands AQuadTree to the chain it creates, which the port then owns.
TPort_Class::TPort_Class(TQuadTree* AQuadTree) : Graph(std::make_unique<TGraph>(0, AQuadTree)) {}

TPort_Class::~TPort_Class() = default;

}  // namespace qv
