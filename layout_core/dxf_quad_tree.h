#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "layout_core/drawing_entities.h"
#include "layout_core/drawing_pool.h"

namespace qv {

enum class TDXFObjKind { okLine, okCircle };

// A rectangle in drawing units; "Top" is simply the smaller Y. Double
// precision, so drawings in site coordinates still tell wire ends apart.
struct TDXFRect {
  double Left = 0;
  double Top = 0;
  double Right = 0;
  double Bottom = 0;

  // Inclusive on all four sides.
  bool Contains(const TDXFRect& b) const {
    return Left <= b.Left && b.Right <= Right && Top <= b.Top && b.Bottom <= Bottom;
  }
  // Strict: rectangles that only touch do not intersect.
  bool IntersectsWith(const TDXFRect& b) const {
    return b.Right > Left && Right > b.Left && b.Bottom > Top && Bottom > b.Top;
  }
  bool operator==(const TDXFRect&) const = default;
};

struct TDXFQueryIndex;

// One pointer for either kind: a large drawing files hundreds of thousands.
struct TDXFQuadObj {
  TDXFRect Bounds;
  TDrawingEntity* Obj = nullptr;  // not owned
  TDXFObjKind ObjKind = TDXFObjKind::okLine;

  TLineSegment* LineObj() const {
    return ObjKind == TDXFObjKind::okLine ? static_cast<TLineSegment*>(Obj) : nullptr;
  }
  TCircle* CircObj() const { return ObjKind == TDXFObjKind::okCircle ? static_cast<TCircle*>(Obj) : nullptr; }
};

class TDXFQuadNode {
 public:
  static constexpr std::size_t kCapacity = 8;

  explicit TDXFQuadNode(const TDXFRect& ABounds);
  ~TDXFQuadNode();
  TDXFQuadNode(const TDXFQuadNode&) = delete;
  TDXFQuadNode& operator=(const TDXFQuadNode&) = delete;
  static void* operator new(std::size_t Bytes) { return DrawingPoolAllocate(Bytes); }
  static void operator delete(void* P, std::size_t Bytes) noexcept { DrawingPoolFree(P, Bytes); }

  const TDXFRect& Bounds() const { return FBounds; }
  bool HasChildren() const { return FChildren[0] != nullptr; }

  void Insert(const TDXFQuadObj& Obj);
  std::vector<TLineSegment*> QueryLines(const TDXFRect& ARect) const;
  std::vector<TCircle*> QueryCircles(const TDXFRect& ARect) const;
  // Appends to Out, so that a caller asking often can reuse one list.
  void QueryLinesInto(const TDXFRect& ARect, std::vector<TLineSegment*>& Out) const;
  void QueryCirclesInto(const TDXFRect& ARect, std::vector<TCircle*>& Out) const;

  TDXFRect FBounds;
  std::vector<TDXFQuadObj, TDrawingAllocator<TDXFQuadObj>> FObjects;
  std::array<std::unique_ptr<TDXFQuadNode>, 4> FChildren;
  // Set on a node that splitting could only repeat (a single point, or a
  // child as large as its parent): it keeps whatever arrives.
  bool FKeepsAll = false;

 private:
  void Split();
  template <typename Visit>
  void Walk(const TDXFRect& ARect, Visit&& visit) const;
};

// The reader's quadtree over lines and circles. A node keeps 8 items before
// it splits; an item goes to the first child (top-left, top-right,
// bottom-left, bottom-right) whose bounds contain its box and never moves
// afterwards; queries list a node's own items before its children's. That
// order decides the lamp order at branches.
//
// The tree keeps its items in one flat list and its nodes in another, and
// makes the node objects (Root) only when they are asked for. Its queries go
// through a grid built on the first query after an insertion: it finds the
// items that meet the rectangle and lists them by their place in the tree's
// own order, which is the same result as walking the nodes.
struct TDXFTreeItems;

class TDXFQuadTree {
 public:
  explicit TDXFQuadTree(const TDXFRect& ABounds);
  ~TDXFQuadTree();
  TDXFQuadTree(const TDXFQuadTree&) = delete;
  TDXFQuadTree& operator=(const TDXFQuadTree&) = delete;

  // Room for this many items in all, so that a bulk fill grows nothing.
  void Reserve(std::size_t Items);
  void InsertLine(TLineSegment* ALine, const TDXFRect& ARect);
  void InsertCircle(TCircle* ACircle, const TDXFRect& ARect);
  std::vector<TLineSegment*> QueryLines(const TDXFRect& ARect) const;
  std::vector<TCircle*> QueryCircles(const TDXFRect& ARect) const;
  void QueryLinesInto(const TDXFRect& ARect, std::vector<TLineSegment*>& Out) const;
  void QueryCirclesInto(const TDXFRect& ARect, std::vector<TCircle*>& Out) const;

  // Lets the query grids go; the next query builds them again.
  void ReleaseQueryIndex();

  // The nodes with their items, made on the first call and kept up to date
  // by later insertions.
  const TDXFQuadNode& Root() const;

  // A walk over the lines, for following wires: a line has a place, its
  // position in the order QueryLines lists lines, and a line the walk has
  // taken is skipped without being looked at again. A walk thus needs no
  // candidate lists of its own and costs about one step per line, however
  // many lines share one spot. Starting a walk forgets what the last one took.
  static constexpr std::uint32_t kNoLine = UINT32_MAX;
  void BeginLineWalk();
  // The place of the first line at or after From that meets ARect and that
  // this walk has not taken; kNoLine when there is none.
  std::uint32_t NextWalkLine(const TDXFRect& ARect, std::uint32_t From);
  TLineSegment* WalkLine(std::uint32_t Place) const;
  void TakeWalkLine(std::uint32_t Place);

 private:
  void Insert(const TDXFQuadObj& Obj);
  const TDXFQueryIndex& Index() const;

  TDXFRect FBounds;
  std::unique_ptr<TDXFTreeItems> FItems;
  mutable std::unique_ptr<TDXFQuadNode> FRoot;
  std::size_t FLineCount = 0;
  std::size_t FCircleCount = 0;
  mutable std::unique_ptr<TDXFQueryIndex> FIndex;
};

}  // namespace qv
