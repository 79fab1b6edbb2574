/*
 * Models a lamp chain as owned nodes and wires with raw-pointer views, bounding-box tracking and
 * an optional shared quad tree. Lamps and wires live in FStore, while FNodes and FEdges keep their
 * order for drawing, lookup and JSON. Wires link lamps by Node_ID, and readers resolve those
 * numbers to pointers after all lamps exist. UpdateOpenGLInstances maps world positions to screen,
 * culls, and queues circles, labels and lines on the renderer.
 */
#include "layout_core/graph.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <unordered_set>

#include "layout_core/opengl_renderer.h"
#include "layout_core/quad_tree.h"

namespace qv {
namespace {

// Takes bits 16-23 as red, 8-15 as green and 0-7 as blue, ignoring the top byte. Example:
// 0xFF336699 gives 0.2, 0.4, 0.6.
TVector3f ToRendererColor(TAlphaColor c) {
  return {static_cast<float>((c >> 16) & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
          static_cast<float>(c & 0xFF) / 255.0f};
}

// Checks every element, so a chain with one bad element is refused whole.
const JsonValue& RequireArrayOfObjects(const JsonValue& obj, const char* key) {
  const JsonValue* v = JsonFind(obj, key);
  if (v == nullptr || !v->is_array())
    throw std::runtime_error(std::string("Chain has no \"") + key + "\" array");
  for (const auto& e : *v)
    if (!e.is_object())
      throw std::runtime_error(std::string("Chain \"") + key + "\" holds a non-object element");
  return *v;
}

}  // namespace

// Example: c 2 and p 5 give "C2-P5".
std::string PortLabel(std::int32_t c, std::int32_t p) {
  return "C" + std::to_string(c) + "-P" + std::to_string(p);
}

TGraphicElement::TGraphicElement(float AX, float AY, bool sel) : FSelected(sel), X(AX), Y(AY) {}

TGraphNode::TGraphNode(float AX, float AY, TAlphaColor AColor, float ARadius, std::int32_t id,
                       std::string AText, bool select, std::int32_t col, std::int32_t row)
    : TGraphicElement(AX, AY, select),
      FRadius(ARadius),
      Node_ID(id),
      FRow(row),
      FCol(col),
      Text(std::move(AText)) {
  FColor = AColor;
}

// A square of half-side FRadius around the lamp's centre.
TRectF TGraphNode::GetBounds() { return {X - FRadius, Y - FRadius, X + FRadius, Y + FRadius}; }

JsonValue TGraphNode::ToJSON() const {
  JsonValue o = JsonValue::object();
  o["LastTextScale"] = JsonSingle(LastTextScale);
  o["FRow"] = FRow;
  o["FCol"] = FCol;
  o["Radius"] = JsonSingle(FRadius);
  o["NID"] = Node_ID;
  o["X"] = JsonSingle(X);
  o["Y"] = JsonSingle(Y);
  o["Color"] = JsonColor(FColor);
  o["Text"] = Text;
  return o;
}

void TGraphNode::FromJSON(const JsonValue& obj) {
  JsonReadSingle(obj, "LastTextScale", LastTextScale);
  JsonReadInt(obj, "FRow", FRow);
  JsonReadInt(obj, "FCol", FCol);
  JsonReadInt(obj, "NID", Node_ID);
  JsonReadSingle(obj, "X", X);
  JsonReadSingle(obj, "Y", Y);
  JsonReadSingle(obj, "Radius", FRadius);
  JsonReadColor(obj, "Color", FColor);
  JsonReadString(obj, "Text", Text);
}

namespace {

TPointF Midpoint(const TGraphNode* a, const TGraphNode* b) {
  if (a == nullptr || b == nullptr) return {};
  return {(a->X + b->X) / 2, (a->Y + b->Y) / 2};
}

}  // namespace

// The element's position is the midpoint of the two lamps. A null end gives ID 0 and the point
// (0,0).
TGraphEdge::TGraphEdge(TGraphNode* ANode1, TGraphNode* ANode2, TAlphaColor AColor, bool /*NewCreate*/)
    : TGraphicElement(Midpoint(ANode1, ANode2).X, Midpoint(ANode1, ANode2).Y, false),
      FNode1ID(ANode1 != nullptr ? ANode1->NID() : 0),
      FNode2ID(ANode2 != nullptr ? ANode2->NID() : 0),
      Node1(ANode1),
      Node2(ANode2) {
  FColor = AColor;
  UpdateBounds();
}

// With either end missing, the bounds keep their previous value.
void TGraphEdge::UpdateBounds() {
  if (Node1 == nullptr || Node2 == nullptr) return;
  FBounds = {std::min(Node1->X, Node2->X), std::min(Node1->Y, Node2->Y), std::max(Node1->X, Node2->X),
             std::max(Node1->Y, Node2->Y)};
}

// Refreshed on each call, because either lamp may have moved since the wire was filed.
TRectF TGraphEdge::GetBounds() {
  UpdateBounds();
  return FBounds;
}

JsonValue TGraphEdge::ToJSON() const {
  JsonValue o = JsonValue::object();
  o["Node1ID"] = FNode1ID;
  o["Node2ID"] = FNode2ID;
  o["Color"] = JsonColor(FColor);
  return o;
}

// Ends are resolved through the chain. An ID not present there leaves a null pointer, which
// drawing and cloning skip.
void TGraphEdge::FromJSON(const JsonValue& obj, TGraph& chain) {
  JsonReadInt(obj, "Node1ID", FNode1ID);
  JsonReadInt(obj, "Node2ID", FNode2ID);
  JsonReadColor(obj, "Color", FColor);
  Node1 = chain.FindNodeByID(FNode1ID);
  Node2 = chain.FindNodeByID(FNode2ID);
  UpdateBounds();
}

TGraph::TGraph(std::int32_t n, TQuadTree* AQuadTree) : grophid(n), FQuadTree(AQuadTree) {}

TGraph::~TGraph() = default;

// FStore owns the object, while FNodes keeps the lamp order that lookup, drawing and ToJSON
// follow.
TGraphNode* TGraph::AppendNode(std::unique_ptr<TGraphNode> node) {
  TGraphNode* raw = node.get();
  FStore.push_back(std::move(node));
  FNodes.push_back(raw);
  return raw;
}

TGraphEdge* TGraph::AppendEdge(std::unique_ptr<TGraphEdge> edge) {
  TGraphEdge* raw = edge.get();
  FStore.push_back(std::move(edge));
  FEdges.push_back(raw);
  return raw;
}

TGraphNode* TGraph::AddNode(std::unique_ptr<TGraphNode> node) {
  if (!node) return nullptr;
  TGraphNode* raw = AppendNode(std::move(node));
  if (FQuadTree != nullptr) FQuadTree->InsertElement(raw);
  // Adding a lamp only widens the bounds, so widening equals recomputing.
  FMinX = std::min(FMinX, raw->X - raw->FRadius);
  FMinY = std::min(FMinY, raw->Y - raw->FRadius);
  FMaxX = std::max(FMaxX, raw->X + raw->FRadius);
  FMaxY = std::max(FMaxY, raw->Y + raw->FRadius);
  return raw;
}

TGraphEdge* TGraph::AddEdge(std::unique_ptr<TGraphEdge> edge) {
  if (!edge) return nullptr;
  TGraphEdge* raw = AppendEdge(std::move(edge));
  // The edge is filed under its current box; moving a lamp later needs UpdateQuadTree to refile
  // it.
  if (FQuadTree != nullptr) FQuadTree->InsertEdge(raw, raw->GetBounds());
  return raw;  // wires do not contribute to the bounds
}

void TGraph::FileInQuadTree() {
  if (FQuadTree == nullptr) return;
  for (TGraphNode* n : FNodes) FQuadTree->InsertElement(n);
  for (TGraphEdge* e : FEdges) {
    // Bounds are refreshed before filing, because lamps may have moved since the last insert.
    e->UpdateBounds();
    FQuadTree->InsertEdge(e, e->FBounds);
  }
}

// Chains can share one tree. All trees are cleared before any chain is refiled, because clearing
// inside the second loop would wipe entries an earlier chain had just filed into the same tree.
void TGraph::UpdateQuadTree(const std::vector<std::unique_ptr<TGraph>>& chains) {
  std::unordered_set<TQuadTree*> cleared;
  for (const auto& g : chains)
    if (g && g->FQuadTree != nullptr && cleared.insert(g->FQuadTree).second) g->FQuadTree->Clear();
  for (const auto& g : chains) {
    if (!g) continue;
    g->FileInQuadTree();
    g->RecalcBounds();
  }
}

// Inverted limits let the first lamp set every bound. A chain with no lamps keeps min above max.
void TGraph::ResetBounds() {
  FMinX = FMinY = kMaxSingle;
  FMaxX = FMaxY = -kMaxSingle;
}

void TGraph::RecalcBounds() {
  ResetBounds();
  for (const TGraphNode* n : FNodes) {
    FMinX = std::min(FMinX, n->X - n->FRadius);
    FMinY = std::min(FMinY, n->Y - n->FRadius);
    FMaxX = std::max(FMaxX, n->X + n->FRadius);
    FMaxY = std::max(FMaxY, n->Y + n->FRadius);
  }
}

// A linear scan; with duplicate numbers the first lamp in list order is returned.
TGraphNode* TGraph::FindNodeByID(std::int32_t id) const {
  for (TGraphNode* n : FNodes)
    if (n->Node_ID == id) return n;
  return nullptr;
}

void TGraph::UpdateOpenGLInstances(TOpenGLRenderer& Renderer, float GlobalScale, float GlobalOffsetX,
                                   float GlobalOffsetY, float GlobalScaleCenterX, float GlobalScaleCenterY,
                                   std::int32_t PanelWidth, std::int32_t PanelHeight, bool DesignLock,
                                   bool OnNoPort) {
  // Scales about the centre, then shifts. Example: X 10, centre 0, scale 2 and offset 5 give 25.
  auto toScreen = [&](const TGraphicElement& e) {
    return TVector2f{(e.X - GlobalScaleCenterX) * GlobalScale + GlobalScaleCenterX + GlobalOffsetX,
                     (e.Y - GlobalScaleCenterY) * GlobalScale + GlobalScaleCenterY + GlobalOffsetY};
  };
  const float right = static_cast<float>(PanelWidth) + 100;
  const float bottom = static_cast<float>(PanelHeight) + 100;
  for (TGraphNode* node : FNodes) {
    const TVector2f pos = toScreen(*node);
    // Lamps more than 100 pixels outside the panel are skipped entirely, labels included.
    if (!(pos.x > -100 && pos.x < right && pos.y > -100 && pos.y < bottom)) continue;
    const float radius = node->FRadius * GlobalScale;
    if (OnNoPort) {
      AddNoPortLampInstance(Renderer, pos.x, pos.y, radius);
    } else {
      TVector3f color = ToRendererColor(DesignLock ? node->m_color : node->FColor);
      if (node->FSelected) color = {1, 10.0f / 255.0f, 1};
      Renderer.AddInstance({pos, radius, color});
    }

    // Labels appear only outside design lock and once the on-screen radius exceeds 20 pixels.
    if (DesignLock || !(radius > 20)) continue;
    const std::string label = node->Node_ID == 1 ? node->Text : std::to_string(node->Node_ID);
    // A lamp of radius 64 on screen draws its label at scale 1.
    const float s = radius / 64;
    // Text size is measured again only when the scale changes by more than 0.0001, or when
    // LastTextScale is still negative.
    if (std::abs(s - node->LastTextScale) > 0.0001f || node->LastTextScale < 0) {
      node->CachedTextWidth = Renderer.CalculateTextWidth(label, s);
      node->CachedTextHeight = Renderer.CalculateTextHeight(label, s);
      node->LastTextScale = s;
    }
    Renderer.AddText(label, {pos.x - node->CachedTextWidth / 2, pos.y - node->CachedTextHeight / 2}, s,
                     {0, 0.8f, 0.8f});
  }
  if (DesignLock) return;
  // Wires with an unresolved end are not drawn.
  for (const TGraphEdge* edge : FEdges) {
    if (edge->Node1 == nullptr || edge->Node2 == nullptr) continue;
    Renderer.AddLineInstance({toScreen(*edge->Node1), toScreen(*edge->Node2), ToRendererColor(edge->FColor)});
  }
}

// An orange disc and a black disc of half the radius, queued in that order at the same centre.
void AddNoPortLampInstance(TOpenGLRenderer& Renderer, float X, float Y, float Radius) {
  Renderer.AddInstance({{X, Y}, Radius, TVector3f{1.0f, 0.5f, 0.0f}});
  Renderer.AddInstance({{X, Y}, Radius * 0.5f, TVector3f{0, 0, 0}});
}

JsonValue TGraph::ToJSON() const {
  JsonValue o = JsonValue::object();
  o["grophid"] = grophid;
  o["C"] = c;
  o["P"] = p;
  o["TXT"] = txt;
  JsonValue nodes = JsonValue::array();
  for (const TGraphNode* n : FNodes) nodes.push_back(n->ToJSON());
  o["Nodes"] = std::move(nodes);
  JsonValue edges = JsonValue::array();
  for (const TGraphEdge* e : FEdges) edges.push_back(e->ToJSON());
  o["Edges"] = std::move(edges);
  return o;
}

// Both arrays are checked before anything changes, so a bad chain leaves this one as it was.
void TGraph::FromJSON(const JsonValue& obj) {
  // Checked before anything changes, so a bad chain leaves this one as it was.
  const JsonValue& nodes = RequireArrayOfObjects(obj, "Nodes");
  const JsonValue& edges = RequireArrayOfObjects(obj, "Edges");

  FNodes.clear();
  FEdges.clear();
  JsonReadInt(obj, "grophid", grophid);
  JsonReadInt(obj, "C", c);
  JsonReadInt(obj, "P", p);
  JsonReadString(obj, "TXT", txt);

  std::vector<std::unique_ptr<TGraphNode>> read;
  read.reserve(nodes.size());
  for (const auto& e : nodes) {
    float x = 0, y = 0, radius = 0;
    TAlphaColor color = 0;
    std::int32_t id = 0;
    std::string text;
    bool select = false;
    // A lamp's place and size are numbers where they are given: read as 0,
    // a lamp would move without a word.
    const std::pair<const char*, float*> numbers[] = {{"X", &x}, {"Y", &y}, {"Radius", &radius}};
    for (const auto& [key, field] : numbers) {
      const JsonValue* v = JsonFind(e, key);
      if (v && !v->is_number()) throw UserError(JsonNoNumberText(key));
      JsonReadSingle(e, key, *field);
    }
    JsonReadColor(e, "Color", color);
    JsonReadInt(e, "ID", id);
    JsonReadString(e, "Text", text);
    JsonReadBool(e, "Select", select);
    // The node is built from "ID", "Text" and "Select", then its own FromJSON reads "NID", "FRow",
    // "FCol" and the rest on top.
    auto node = std::make_unique<TGraphNode>(x, y, color, radius, id, std::move(text), select, 0, 0);
    node->FromJSON(e);
    read.push_back(std::move(node));
  }
  std::vector<TWireRef> wires;
  wires.reserve(edges.size());
  for (const auto& e : edges) {
    TWireRef w;
    JsonReadInt(e, "Node1ID", w.Node1ID);
    JsonReadInt(e, "Node2ID", w.Node2ID);
    JsonReadColor(e, "Color", w.Color);
    wires.push_back(w);
  }
  // Wires are kept as ID pairs until every lamp exists, since a wire may name a lamp listed after
  // it.
  SetLampsAndWires(std::move(read), wires);
}

// The quad tree is not touched here; callers refile through FileInQuadTree or UpdateQuadTree.
void TGraph::SetLampsAndWires(std::vector<std::unique_ptr<TGraphNode>> nodes, std::span<const TWireRef> wires) {
  FNodes.clear();
  FEdges.clear();
  FNodes.reserve(nodes.size());
  FEdges.reserve(wires.size());
  FStore.reserve(FStore.size() + nodes.size() + wires.size());
  // The first lamp of a number wins, as a lookup in list order would find.
  std::unordered_map<std::int32_t, TGraphNode*> byId;
  byId.reserve(nodes.size());
  for (auto& node : nodes) {
    TGraphNode* raw = AppendNode(std::move(node));
    byId.try_emplace(raw->Node_ID, raw);
  }
  for (const TWireRef& w : wires) {
    const auto n1 = byId.find(w.Node1ID);
    const auto n2 = byId.find(w.Node2ID);
    // A wire naming a missing lamp is dropped. Example: lamps 1 and 2 with a wire 1-3 give a chain
    // with no wires.
    if (n1 == byId.end() || n2 == byId.end()) continue;
    AppendEdge(std::make_unique<TGraphEdge>(n1->second, n2->second, w.Color, false));
  }
  RecalcBounds();
}

// The copy gets the new graph ID and tree, and each lamp's Text becomes the port label. Selection
// is dropped, and wires are remapped by Node_ID onto the new lamps. AddNode and AddEdge file
// everything into AQuadTree.
std::unique_ptr<TGraph> TGraph::Clone(std::int32_t NewGraphID, TQuadTree* AQuadTree) const {
  auto copy = std::make_unique<TGraph>(NewGraphID, AQuadTree);
  copy->c = c;
  copy->p = p;
  copy->txt = PortLabel(c, p);
  std::unordered_map<std::int32_t, TGraphNode*> byId;
  for (const TGraphNode* n : FNodes) {
    TGraphNode* raw = copy->AddNode(std::make_unique<TGraphNode>(
        n->X, n->Y, n->FColor, n->FRadius, n->Node_ID, copy->txt, false, n->FCol, n->FRow));
    byId.try_emplace(raw->Node_ID, raw);
  }
  for (const TGraphEdge* e : FEdges) {
    if (e->Node1 == nullptr || e->Node2 == nullptr) continue;
    const auto n1 = byId.find(e->Node1->Node_ID);
    const auto n2 = byId.find(e->Node2->Node_ID);
    if (n1 == byId.end() || n2 == byId.end()) continue;
    copy->AddEdge(std::make_unique<TGraphEdge>(n1->second, n2->second, e->FColor, false));
  }
  copy->RecalcBounds();
  return copy;
}

}  // namespace qv
