#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "layout_core/dxf_number.h"
#include "layout_core/dxf_reader.h"
#include "layout_core/dxf_regex.h"

namespace qv {

namespace {

constexpr double kWireTolerance = 0.1;
constexpr double kRimMargin = 0.01;

const DXFRegex& PortPattern() {
  static const DXFRegex re(R"(C(\d+)-P(\d+))");
  return re;
}

// The lines one walk has taken: an open-addressing set of addresses.
class VisitedLines {
 public:
  VisitedLines() : FSlots(64, nullptr) {}
  bool Contains(const TLineSegment* l) const {
    for (std::size_t i = Slot(l);; i = (i + 1) & (FSlots.size() - 1)) {
      if (FSlots[i] == l) return true;
      if (FSlots[i] == nullptr) return false;
    }
  }
  void Insert(const TLineSegment* l) {
    if (2 * (FCount + 1) > FSlots.size()) Grow();
    std::size_t i = Slot(l);
    while (FSlots[i] != nullptr && FSlots[i] != l) i = (i + 1) & (FSlots.size() - 1);
    if (FSlots[i] == nullptr) {
      FSlots[i] = l;
      ++FCount;
    }
  }

 private:
  std::size_t Slot(const TLineSegment* l) const {
    const auto h = (reinterpret_cast<std::uintptr_t>(l) >> 4) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(h >> 32) & (FSlots.size() - 1);
  }
  void Grow() {
    std::vector<const TLineSegment*> old(FSlots.size() * 2, nullptr);
    old.swap(FSlots);
    FCount = 0;
    for (const TLineSegment* l : old)
      if (l != nullptr) Insert(l);
  }

  std::vector<const TLineSegment*> FSlots;  // a power of two in size
  std::size_t FCount = 0;
};

TDXFRect Square(const TPointD& p, double half) { return {p.X - half, p.Y - half, p.X + half, p.Y + half}; }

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
  SortPortLists();
  for (auto& port : TportLists) {
    FindConnectedLines(*port);
    FindCirclesForController(*port);
  }
}

void TDXFData::SortPortLists() {
  // Stable, so ports with equal numbers keep the drawing's order.
  std::stable_sort(TportLists.begin(), TportLists.end(),
                   [](const auto& a, const auto& b) { return a->c != b->c ? a->c < b->c : a->p < b->p; });
}

void TDXFData::FindConnectedLines(TPort_Class& Port) {
  if (!FDXFQuad) return;
  // The depth-first walk with its own stack: each frame is a point's
  // candidate lines (a slice of `candidates`) and how far it has got.
  struct Frame {
    TPointD point;
    std::size_t begin;
    std::size_t end;
    std::size_t next;
  };
  std::vector<TLineSegment*> candidates;
  std::vector<Frame> stack;
  VisitedLines visited;
  auto push = [&](const TPointD& p) {
    const std::size_t begin = candidates.size();
    FDXFQuad->QueryLinesInto(Square(p, kWireTolerance), candidates);
    stack.push_back(Frame{p, begin, candidates.size(), begin});
  };
  push(TPointD(Port.x, Port.y));
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next == f.end) {
      candidates.resize(f.begin);
      stack.pop_back();
      continue;
    }
    TLineSegment* l = candidates[f.next++];
    if (visited.Contains(l)) continue;
    const TPointD p = f.point;
    const TPointD* onward = nullptr;
    if (IsClose(l->StartPoint, p, kWireTolerance))
      onward = &l->EndPoint;
    else if (IsClose(l->EndPoint, p, kWireTolerance))
      onward = &l->StartPoint;
    if (onward == nullptr) continue;
    l->UsedInGraph = true;
    visited.Insert(l);
    Port.line.push_back(CopyWire(*l));
    push(*onward);  // may move the stack; `f` is not used after this
  }
}

void TDXFData::FindCirclesForController(TPort_Class& Port) {
  if (!FDXFQuad) return;
  std::vector<TCircle*> found;
  for (const auto& wire : Port.line) {
    for (const TPointD& end : {wire->StartPoint, wire->EndPoint}) {
      found.clear();
      FDXFQuad->QueryCirclesInto(Square(end, kWireTolerance), found);
      for (TCircle* c : found) {
        if (c->UsedInGraph) continue;
        if (!IsClose(end, c->Center, std::abs(c->Radius - kRimMargin))) continue;
        if (!cir_bool) {
          // The first lamp of the load sets the lamp size.
          z_canvas.cir_size = c->Radius;
          FLampSizePending = true;
          cir_bool = true;
        }
        c->UsedInGraph = true;
        Port.cir.push_back(CopyLamp(*c));
      }
    }
  }
}

}  // namespace qv
