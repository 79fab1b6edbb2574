#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "layout_core/json_writer.h"
#include "layout_core/layout_records.h"

namespace qv {

class TQuadTree;
class TOpenGLRenderer;

// Base of the drawable items of a chain.
class TGraphicElement {
 public:
  TGraphicElement(float AX, float AY, bool sel);
  virtual ~TGraphicElement() = default;
  TGraphicElement(const TGraphicElement&) = delete;
  TGraphicElement& operator=(const TGraphicElement&) = delete;

  virtual TRectF GetBounds() = 0;

  bool Selected() const { return FSelected; }
  void SetSelected(bool v) { FSelected = v; }
  TAlphaColor Color() const { return FColor; }
  virtual void SetColor(TAlphaColor v) { FColor = v; }

  bool FSelected = false;
  TAlphaColor FColor = 0xFFF0F8FF;
  float X = 0;
  float Y = 0;
};

// One lamp.
class TGraphNode : public TGraphicElement {
 public:
  TGraphNode(float AX, float AY, TAlphaColor AColor, float ARadius, std::int32_t id, std::string AText,
             bool select, std::int32_t col, std::int32_t row);

  TRectF GetBounds() override;

  TAlphaColor fcolor() const { return m_color; }
  void set_fcolor(TAlphaColor v) { m_color = v; }
  float Radius() const { return FRadius; }
  void SetRadius(float v) { FRadius = v; }
  std::int32_t NID() const { return Node_ID; }
  void SetNID(std::int32_t v) { Node_ID = v; }
  std::int32_t Row() const { return FRow; }
  void SetRow(std::int32_t v) { FRow = v; }
  std::int32_t Col() const { return FCol; }
  void SetCol(std::int32_t v) { FCol = v; }

  JsonValue ToJSON() const;
  // Sets each field whose key is present with a value of the right kind.
  void FromJSON(const JsonValue& obj);

  TAlphaColor m_color = 0;
  float FRadius = 0;
  std::int32_t Node_ID = 0;
  std::int32_t FRow = 0;
  std::int32_t FCol = 0;
  float LastTextScale = -1;
  float CachedTextWidth = 0;
  float CachedTextHeight = 0;
  std::string Text;
};

class TGraph;

// One wire between two lamps of a chain. The element colour is the wire's one
// colour (the design's second copy of it always equals the first).
class TGraphEdge : public TGraphicElement {
 public:
  // NewCreate changes nothing; callers pass false.
  TGraphEdge(TGraphNode* ANode1, TGraphNode* ANode2, TAlphaColor AColor, bool NewCreate = false);

  TRectF GetBounds() override;
  void UpdateBounds();

  JsonValue ToJSON() const;
  // Reads "Node1ID", "Node2ID", "Color" when present, looks the lamps up in
  // `chain` by NID and updates the bounds.
  void FromJSON(const JsonValue& obj, TGraph& chain);

  TRectF FBounds;
  std::int32_t FNode1ID = 0;
  std::int32_t FNode2ID = 0;
  TGraphNode* Node1 = nullptr;  // not owned
  TGraphNode* Node2 = nullptr;  // not owned
};

// One port's chain of lamps in wiring order.
//
// Nodes() and Edges() are reference lists: emptying them never destroys a
// lamp or wire. The elements themselves are kept alive by the chain's store
// until the chain is destroyed, so anything that indexes them (the shared
// quadtree) has to be cleared before the chain goes.
// A wire as a file names it: by the numbers of the lamps at its ends.
struct TWireRef {
  std::int32_t Node1ID = 0;
  std::int32_t Node2ID = 0;
  TAlphaColor Color = 0;
};

class TGraph {
 public:
  TGraph(std::int32_t n, TQuadTree* AQuadTree);
  ~TGraph();
  TGraph(const TGraph&) = delete;
  TGraph& operator=(const TGraph&) = delete;

  std::int32_t graph_id() const { return grophid; }
  void set_graph_id(std::int32_t v) { grophid = v; }
  std::int32_t GC() const { return c; }
  void SetGC(std::int32_t v) { c = v; }
  std::int32_t GP() const { return p; }
  void SetGP(std::int32_t v) { p = v; }
  const std::string& GTXT() const { return txt; }
  void SetGTXT(std::string v) { txt = std::move(v); }
  TQuadTree* QuadTree() const { return FQuadTree; }

  const std::vector<TGraphNode*>& Nodes() const { return FNodes; }
  const std::vector<TGraphEdge*>& Edges() const { return FEdges; }

  // Appends the lamp, files it in the shared quadtree (growing it when the
  // lamp lies outside) and recomputes the bounds. Returns the lamp.
  TGraphNode* AddNode(std::unique_ptr<TGraphNode> node);
  // Appends the wire, files it in the shared quadtree under its bounds and
  // recomputes the bounds. Returns the wire.
  TGraphEdge* AddEdge(std::unique_ptr<TGraphEdge> edge);

  // Rebuilds the shared index: clears each quadtree the chains use once, then
  // files every chain's lamps and wires (bounds updated) in list order and
  // recomputes each chain's bounds.
  static void UpdateQuadTree(const std::vector<std::unique_ptr<TGraph>>& chains);

  void RecalcBounds();
  TGraphNode* FindNodeByID(std::int32_t id) const;

  // Adds circles, labels and lines for this chain. DesignLock is the main
  // window's p_canvas.lock, read once by the caller. OnNoPort: no
  // controller's port holds the chain, so its lamps are drawn as the rings
  // of AddNoPortLampInstance whatever colour they have.
  void UpdateOpenGLInstances(TOpenGLRenderer& Renderer, float GlobalScale, float GlobalOffsetX,
                             float GlobalOffsetY, float GlobalScaleCenterX, float GlobalScaleCenterY,
                             std::int32_t PanelWidth, std::int32_t PanelHeight, bool DesignLock,
                             bool OnNoPort = false);

  JsonValue ToJSON() const;
  // Throws std::runtime_error when "Nodes" or "Edges" is missing, is not an
  // array, or holds an element that is not an object. Recomputes the bounds;
  // does not file the elements in the quadtree.
  void FromJSON(const JsonValue& obj);
  // What FromJSON does once the file's lamps and wires are read: the lamps
  // replace the chain's; each wire joins the first lamps of its two numbers
  // and is dropped when a number names no lamp.
  void SetLampsAndWires(std::vector<std::unique_ptr<TGraphNode>> nodes, std::span<const TWireRef> wires);

  std::unique_ptr<TGraph> Clone(std::int32_t NewGraphID, TQuadTree* AQuadTree) const;

  float MinX() const { return FMinX; }
  float MinY() const { return FMinY; }
  float MaxX() const { return FMaxX; }
  float MaxY() const { return FMaxY; }

  std::int32_t grophid = 0;
  std::int32_t c = 0;
  std::int32_t p = 0;
  std::string txt;

 private:
  void FileInQuadTree();
  void ResetBounds();
  TGraphNode* AppendNode(std::unique_ptr<TGraphNode> node);
  TGraphEdge* AppendEdge(std::unique_ptr<TGraphEdge> edge);

  TQuadTree* FQuadTree = nullptr;  // shared, not owned
  std::vector<TGraphicElement*> FSelectedElements;
  std::vector<TGraphNode*> FNodes;
  std::vector<TGraphEdge*> FEdges;
  float FMinX = kMaxSingle;
  float FMinY = kMaxSingle;
  float FMaxX = -kMaxSingle;
  float FMaxY = -kMaxSingle;
  std::vector<std::unique_ptr<TGraphicElement>> FStore;
};

// The main window's chain list; its order is the lamp order of every frame.
using TGraphList = std::vector<std::unique_ptr<TGraph>>;

// A lamp that no output writes, at a panel position: an orange ring with a
// black middle, which no lamp colour of a drawing looks like.
void AddNoPortLampInstance(TOpenGLRenderer& Renderer, float X, float Y, float Radius);

// The port label of controller c, port p: "C<c>-P<p>".
std::string PortLabel(std::int32_t c, std::int32_t p);

}  // namespace qv
