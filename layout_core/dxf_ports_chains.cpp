/*
 * Turns each text of the drawing into a port and gives it copies of the wires reached from its
 * position and of the lamps at those wires' ends. Both searches go through FDXFQuad, which
 * InsertToDXFQuad must have built. BuildControllers parses labels of the form C<n>-P<n> and keeps
 * unlabelled texts for UnlabelledTextsMessage. It sorts the ports, walks them, then releases the
 * query index before copying. A wire can go to several ports, since each walk starts fresh, but a
 * circle marked UsedInGraph is never given to a second port. FWireStack and FFoundCircles are
 * scratch buffers that the calls reuse.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "layout_core/dxf_number.h"
#include "layout_core/dxf_reader.h"
#include "layout_core/dxf_regex.h"

namespace qv {

namespace {

// The distance at which a wire end counts as touching a point, and the half side of each query
// square.
constexpr double kWireTolerance = 0.1;
// A lamp matches when a wire end lies within |Radius - 0.01| of its center; for radius 2 that is
// 1.99.
constexpr double kRimMargin = 0.01;

const DXFRegex& PortPattern() {
  // A static local, so the pattern is built once.
  static const DXFRegex re(R"(C(\d+)-P(\d+))");
  return re;
}

// For (5,5) with half 0.1: {4.9, 4.9, 5.1, 5.1}.
TDXFRect Square(const TPointD& p, double half) { return {p.X - half, p.Y - half, p.X + half, p.Y + half}; }

// Only the endpoints and color are copied; other fields keep what make_unique gives them.
std::unique_ptr<TLineSegment> CopyWire(const TLineSegment& l) {
  auto copy = std::make_unique<TLineSegment>();
  copy->StartPoint = l.StartPoint;
  copy->EndPoint = l.EndPoint;
  copy->Color = l.Color;
  return copy;
}

std::unique_ptr<TCircle> CopyLamp(const TCircle& c) {
  auto copy = std::make_unique<TCircle>();
  copy->Center = c.Center;
  copy->Radius = c.Radius;
  copy->Color = c.Color;
  copy->GridRow = c.GridRow;
  copy->GridCol = c.GridCol;
  return copy;
}

}  // namespace

// The count includes duplicates, but at most five distinct texts are named, in first-seen order.
// For {"A","A","B"} it reads "3 texts that are no port label: "A", "B"."
std::string UnlabelledTextsMessage(const std::vector<std::string>& texts) {
  if (texts.empty()) return {};
  constexpr std::size_t kNamed = 5;
  std::vector<std::string> distinct;
  for (const std::string& t : texts)
    if (std::find(distinct.begin(), distinct.end(), t) == distinct.end()) distinct.push_back(t);
  const bool one = texts.size() == 1;
  std::string text = "The drawing has " + std::to_string(texts.size()) +
                     (one ? " text that is" : " texts that are") + " no port label: ";
  for (std::size_t i = 0; i < distinct.size() && i < kNamed; ++i) text += (i ? ", \"" : "\"") + distinct[i] + "\"";
  text += distinct.size() > kNamed ? " and more." : ".";
  text += std::string(" The lamps wired to ") + (one ? "it" : "them") + " are on controller 0, port 0.";
  text += " A port label reads \"C1-P1\": C, the controller number, -P, the port number.";
  return text;
}

bool TDXFData::IsClose(const TPointD& Point1, const TPointD& Point2, double Tolerance) {
  const double dx = Point1.X - Point2.X;
  const double dy = Point1.Y - Point2.Y;
  return std::sqrt(dx * dx + dy * dy) <= Tolerance;
}

void TDXFData::BuildControllers(TQuadTree* AQuadTree) {
  if (Texts.empty()) return;
  for (const auto& text : Texts) {
    // Every text becomes a port, labelled or not.
    auto port = std::make_unique<TPort_Class>(AQuadTree);
    const std::string t(DXFTrim(text->Text));
    if (const auto m = PortPattern().Match(t)) {
      port->c = DXFInvariantInt((*m)[1]);
      port->p = DXFInvariantInt((*m)[2]);
    } else {
      UnlabelledTexts.push_back(t);
    }
    port->txt = t;
    port->x = text->Position.X;
    port->y = text->Position.Y;
    port->Color = text->Color;
    TportLists.push_back(std::move(port));
  }
  // Sorting comes before the walks, so wireEnd[i] and lampEnd[i] belong to the sorted port i.
  SortPortLists();
  if (!FDXFQuad) return;
  // Every port's walk first, noting the drawing's lines and circles; the
  // ports' copies are made once the index's grids are gone, in the memory
  // they leave, and each port's lists get their size once.
  std::vector<TLineSegment*> wires;
  std::vector<TCircle*> lamps;
  // These are end offsets into the shared wires and lamps lists. Port i owns the entries from the
  // previous port's end up to its own.
  std::vector<std::size_t> wireEnd(TportLists.size()), lampEnd(TportLists.size());
  for (std::size_t i = 0; i < TportLists.size(); ++i) {
    const std::size_t first = wires.size();
    WalkWires(TPointD(TportLists[i]->x, TportLists[i]->y), wires);
    // Only this port's newly found wires are searched for lamps.
    FindLamps(std::span<TLineSegment* const>(wires).subspan(first), lamps);
    wireEnd[i] = wires.size();
    lampEnd[i] = lamps.size();
  }
  // wires and lamps point at the drawing's own objects, so the index can go; a later query builds
  // it again.
  FDXFQuad->ReleaseQueryIndex();
  std::size_t w = 0, c = 0;
  for (std::size_t i = 0; i < TportLists.size(); ++i) {
    TPort_Class& port = *TportLists[i];
    port.line.reserve(wireEnd[i] - w);
    // With wireEnd {3,3,7}, port 0 gets wires 0-2, port 1 gets none, and port 2 gets wires 3-6.
    for (; w < wireEnd[i]; ++w) port.line.push_back(CopyWire(*wires[w]));
    port.cir.reserve(lampEnd[i] - c);
    for (; c < lampEnd[i]; ++c) port.cir.push_back(CopyLamp(*lamps[c]));
  }
}

void TDXFData::SortPortLists() {
  // Stable, so ports with equal numbers keep the drawing's order.
  std::stable_sort(TportLists.begin(), TportLists.end(),
                   [](const auto& a, const auto& b) { return a->c != b->c ? a->c < b->c : a->p < b->p; });
}

// Copies are appended to Port.line. Call this before FindCirclesForController, which searches only
// from Port.line.
void TDXFData::FindConnectedLines(TPort_Class& Port) {
  if (!FDXFQuad) return;
  std::vector<TLineSegment*> wires;
  WalkWires(TPointD(Port.x, Port.y), wires);
  for (TLineSegment* l : wires) Port.line.push_back(CopyWire(*l));
}

void TDXFData::FindCirclesForController(TPort_Class& Port) {
  if (!FDXFQuad) return;
  std::vector<TLineSegment*> wires;
  wires.reserve(Port.line.size());
  for (const auto& l : Port.line) wires.push_back(l.get());
  std::vector<TCircle*> lamps;
  FindLamps(wires, lamps);
  for (TCircle* c : lamps) Port.cir.push_back(CopyLamp(*c));
}

void TDXFData::WalkWires(const TPointD& Start, std::vector<TLineSegment*>& Wires) {
  // Depth first with a stack of its own. A frame is a point and the place
  // (in the index's line order) of its next candidate; the index skips the
  // lines this walk has taken, so no frame keeps a list of candidates and
  // duplicate wires cost one step each.
  TDXFQuadTree& index = *FDXFQuad;
  // Each walk gets a new stamp, so lines taken by an earlier port's walk can be taken again.
  index.BeginLineWalk();
  std::vector<TWireFrame>& stack = FWireStack;
  stack.clear();
  stack.push_back(TWireFrame{Start, 0});
  while (!stack.empty()) {
    TWireFrame& f = stack.back();
    const TPointD p = f.Point;
    // Returns the smallest untaken place at or after f.Next whose box meets the square, or
    // kNoLine.
    const std::uint32_t place = index.NextWalkLine(Square(p, kWireTolerance), f.Next);
    if (place == TDXFQuadTree::kNoLine) {
      stack.pop_back();
      continue;
    }
    // Set before push_back, since push_back may reallocate the stack and move f.
    f.Next = place + 1;
    TLineSegment* l = index.WalkLine(place);
    const TPointD* onward = nullptr;
    if (IsClose(l->StartPoint, p, kWireTolerance))
      onward = &l->EndPoint;
    else if (IsClose(l->EndPoint, p, kWireTolerance))
      onward = &l->StartPoint;
    // The box can meet the square while neither end is close, for example a line passing nearby.
    // Such a line is not taken, so it can still be reached from one of its ends.
    if (onward == nullptr) continue;
    l->UsedInGraph = true;
    index.TakeWalkLine(place);
    // From (0,0), the line (0,0)-(10,0) is taken and the walk continues from (10,0).
    Wires.push_back(l);
    stack.push_back(TWireFrame{*onward, 0});  // may move the stack; `f` is not used after this
  }
}

void TDXFData::FindLamps(std::span<TLineSegment* const> Wires, std::vector<TCircle*>& Lamps) {
  std::vector<TCircle*>& found = FFoundCircles;
  for (const TLineSegment* wire : Wires) {
    for (const TPointD& end : {wire->StartPoint, wire->EndPoint}) {
      // The buffer is shared across calls and must start empty for each end.
      found.clear();
      FDXFQuad->QueryCirclesInto(Square(end, kWireTolerance), found);
      for (TCircle* c : found) {
        // UsedInGraph is never cleared here, so a circle goes only to the first port whose wire
        // reaches it.
        if (c->UsedInGraph) continue;
        if (!IsClose(end, c->Center, std::abs(c->Radius - kRimMargin))) continue;
        if (!cir_bool) {
          // The first lamp of the load sets the lamp size.
          z_canvas.cir_size = c->Radius;
          FLampSizePending = true;
          cir_bool = true;
        }
        c->UsedInGraph = true;
        Lamps.push_back(c);
      }
    }
  }
}

}  // namespace qv
