#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "layout_core/layout_records.h"

namespace qv {

class TGraphicElement;

struct TQuadObj {
  TGraphicElement* Element = nullptr;  // not owned
  TRectF Bounds;
};

// A node's own objects. Most nodes hold at most eight, kept inside the node so
// that a search reads them with the node instead of chasing another block.
class TQuadObjList {
 public:
  static constexpr std::size_t kInline = 8;

  std::size_t size() const { return FOnHeap ? FHeap.size() : FSize; }
  bool empty() const { return size() == 0; }
  const TQuadObj* begin() const { return FOnHeap ? FHeap.data() : FInline.data(); }
  const TQuadObj* end() const { return begin() + size(); }
  const TQuadObj& operator[](std::size_t i) const { return begin()[i]; }
  void push_back(const TQuadObj& obj);
  void clear();

 private:
  std::array<TQuadObj, kInline> FInline;
  std::vector<TQuadObj> FHeap;
  std::uint32_t FSize = 0;
  bool FOnHeap = false;
};

class TQuadNode {
 public:
  TQuadNode() = default;
  explicit TQuadNode(const TRectF& bounds) : FBounds(bounds) {}
  bool HasChildren() const { return FChildren != nullptr; }
  void Split();
  TQuadNode& Child(int i) const { return (*FChildren)[i]; }

  TRectF FBounds;
  TQuadObjList FObjects;
  // The four quadrants, absent until split; kept in one block so a search
  // over them reads adjacent memory.
  std::unique_ptr<std::array<TQuadNode, 4>> FChildren;
  int FDepth = 0;
};

// The four quadrants of r in search order: top-left, top-right, bottom-left,
// bottom-right.
std::array<TRectF, 4> Quadrants(const TRectF& r);

// Lamps and wires by bounding rectangle. Holds references; never destroys
// what it indexes.
//
// Growing the root re-files everything. So that an import that grows the tree
// lamp by lamp stays linear, a growth only collects the objects; they are
// filed again on the next query (or read of the structure).
class TQuadTree {
 public:
  static constexpr std::size_t kCapacity = 8;
  // Below this depth a node keeps what arrives instead of splitting further,
  // so lamps piled on one spot cannot build an endless chain of nodes.
  static constexpr int kMaxDepth = 40;

  explicit TQuadTree(const TRectF& ABounds);
  ~TQuadTree();
  TQuadTree(const TQuadTree&) = delete;
  TQuadTree& operator=(const TQuadTree&) = delete;

  void InsertElement(TGraphicElement* Element);
  void InsertEdge(TGraphicElement* Element, const TRectF& Bounds);
  void ExpandBoundsToIncludeRect(const TRectF& Rect);
  void ExpandBoundsToInclude(const TPointF& Point);
  // Empties the index; the root keeps its (possibly grown) bounds.
  void Clear();

  // Elements whose filed bounds overlap ARect, in tree order (each node's own
  // list before its children, children in quadrant order).
  std::vector<TGraphicElement*> Query(const TRectF& ARect);
  // Lamps within Radius of Point and wires passing within Radius of it, among
  // the candidates of the square around Point cut to ARect.
  std::vector<TGraphicElement*> Query(const TRectF& ARect, const TPointF& Point, float Radius);

  TRectF Bounds() const { return FBounds; }
  TRectF RootBounds() const { return FRoot->FBounds; }
  // The structure, with any pending re-filing done.
  const TQuadNode& Root();
  std::size_t Count() const { return FCount; }

 private:
  // A node of the search copy, in tree order, empty subtrees left out. Its
  // own objects start at Begin in the copy's object lists and end where the
  // following node's start; its subtree's end where node Next's start. A last
  // node marks the end of the lists.
  struct TFlatNode {
    TRectF Bounds;
    std::uint32_t Begin = 0;
    std::uint32_t Next = 0;
  };

  void InsertObj(const TQuadObj& obj);
  void Settle();
  void Changed();
  void Flatten();
  void FlattenNode(const TQuadNode& n);
  void QueryTree(const TRectF& area, std::vector<TGraphicElement*>& result);
  void QueryFlat(const TRectF& area, std::vector<TGraphicElement*>& result) const;

  std::unique_ptr<TQuadNode> FRoot;
  TRectF FBounds;
  std::size_t FCount = 0;
  // Objects collected by a growth, in collection order, not yet re-filed.
  std::vector<TQuadObj> FPending;
  bool FRebuildPending = false;
  std::size_t FNodeCount = 1;
  // Filed objects whose bounds are inverted or not numbers: such an object
  // may fail the overlap test even inside a window that holds its node.
  std::size_t FIllFormed = 0;

  // Searches run over a compact copy of the settled tree, made once the
  // searches since the last change have done about as much work as making it
  // costs; any change drops it.
  std::vector<TFlatNode> FFlatNodes;
  std::vector<TGraphicElement*> FFlatElements;
  std::vector<TRectF> FFlatBounds;
  bool FFlatValid = false;
  std::size_t FSearchWork = 0;
};

struct TBgPointItem {
  TBgPoint Pt;
  TRectF Bounds;
  bool operator==(const TBgPointItem&) const = default;
};

class TBgPointQuadNode {
 public:
  TBgPointQuadNode(const TRectF& bounds, std::int32_t threshold) : FBounds(bounds), FThreshold(threshold) {}
  bool HasChildren() const { return FQuadrants[0] != nullptr; }
  void Split();

  TRectF FBounds;
  std::vector<TBgPointItem> FPoints;
  std::array<std::unique_ptr<TBgPointQuadNode>, 4> FQuadrants;
  std::int32_t FThreshold = 0;
  int FDepth = 0;
};

// Background grid points by position. Holds copies.
class TBgPointQuadTree {
 public:
  static constexpr int kMaxDepth = 40;

  TBgPointQuadTree(const TRectF& ABounds, std::int32_t AThreshold);
  ~TBgPointQuadTree();
  TBgPointQuadTree(const TBgPointQuadTree&) = delete;
  TBgPointQuadTree& operator=(const TBgPointQuadTree&) = delete;

  // Does not grow the tree; a point outside stays in the root.
  void Insert(const TBgPoint& point);
  void Remove(const TBgPoint& point);
  void Update(const TBgPoint& OldBgPoint, const TBgPoint& NewBgPoint);
  // Copies of the points strictly inside ARect, in tree order.
  std::vector<TBgPoint> Query(const TRectF& ARect) const;
  void Clear();
  void ExpandBoundsToInclude(const TPointF& point);
  void ExpandBoundsToIncludeRect(const TRectF& ARect);

  TRectF Bounds() const { return FBounds; }
  const TBgPointQuadNode& Root() const { return *FRoot; }

 private:
  static TBgPointItem MakeItem(const TBgPoint& point);
  void InsertItem(const TBgPointItem& item);
  void Rebuild(const TRectF& newBounds);

  std::unique_ptr<TBgPointQuadNode> FRoot;
  TRectF FBounds;
  std::int32_t FThreshold = 0;
};

}  // namespace qv
