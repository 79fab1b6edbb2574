/*
 * Keeps two spatial indexes over quadrants: one for graphic elements, referenced by pointer with
 * their bounds, and one for copies of background points. An element insert walks down from the
 * root, splits a full leaf, and files the object in the first child that contains its bounds, or
 * else keeps it in the current node. Growing the element tree's root only collects every object
 * into a pending list, and Settle re-files them on the next Query or Root. Every change calls
 * Changed to drop the flat search copy, which Query rebuilds once tree searches have done about as
 * much work as the object count. The point tree rebuilds at once whenever its bounds grow.
 */
#include "layout_core/quad_tree.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "layout_core/graph.h"

namespace qv {

// Splits at the midpoint. For example {0,0,10,4} gives {0,0,5,2}, {5,0,10,2}, {0,2,5,4} and
// {5,2,10,4}, so neighbouring quadrants share their middle edges.
std::array<TRectF, 4> Quadrants(const TRectF& r) {
  const float midX = (r.Left + r.Right) * 0.5f;
  const float midY = (r.Top + r.Bottom) * 0.5f;
  return {TRectF{r.Left, r.Top, midX, midY}, TRectF{midX, r.Top, r.Right, midY},
          TRectF{r.Left, midY, midX, r.Bottom}, TRectF{midX, midY, r.Right, r.Bottom}};
}

namespace {

// Objects filed in a node lie inside its bounds, so when the node lies
// strictly inside the window every well-formed object there overlaps it.
bool StrictlyInside(const TRectF& inner, const TRectF& outer) {
  // The comparisons are strict so that the promise holds even for zero-size objects on the node's
  // edge: every edge of such an object still lies strictly inside the window.
  return inner.Left > outer.Left && inner.Right < outer.Right && inner.Top > outer.Top &&
         inner.Bottom < outer.Bottom;
}

// Also false when any coordinate is NaN, because every comparison with NaN fails.
bool WellFormed(const TRectF& r) { return r.Left <= r.Right && r.Top <= r.Bottom; }

// The same answer as IntersectsWith, as one expression without branches.
bool Overlaps(const TRectF& b, const TRectF& area) {
  // Bitwise & evaluates all four comparisons. They are strict, so rectangles that only touch fail:
  // b.Right == area.Left gives false.
  return (b.Right > area.Left) & (area.Right > b.Left) & (b.Bottom > area.Top) & (area.Bottom > b.Top);
}

// Appends the elements whose bounds overlap area, in order. Every candidate
// is written and the end moves only on a hit, so the loop has no branch on a
// test's outcome.
void AppendOverlapping(TGraphicElement* const* first, TGraphicElement* const* last, const TRectF* bounds,
                       const TRectF& area, std::vector<TGraphicElement*>& result) {
  const std::size_t size = result.size();
  // Grows to the most hits possible and trims at the end. For example, with three candidates where
  // the first and third hit, the third overwrites the second's slot and the result grows by two.
  result.resize(size + static_cast<std::size_t>(last - first));
  TGraphicElement** out = result.data() + size;
  for (; first != last; ++first, ++bounds) {
    *out = *first;
    out += Overlaps(*bounds, area);
  }
  result.resize(static_cast<std::size_t>(out - result.data()));
}

// The same scheme for a node's own list, which carries each element's bounds beside it.
void AppendOverlapping(const TQuadObj* first, const TQuadObj* last, const TRectF& area,
                       std::vector<TGraphicElement*>& result) {
  const std::size_t size = result.size();
  result.resize(size + static_cast<std::size_t>(last - first));
  TGraphicElement** out = result.data() + size;
  for (; first != last; ++first) {
    *out = first->Element;
    out += Overlaps(first->Bounds, area);
  }
  result.resize(static_cast<std::size_t>(out - result.data()));
}

TRectF Union(const TRectF& a, const TRectF& b) {
  return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
          std::max(a.Bottom, b.Bottom)};
}

// Visits nodes depth first: each node before its children, children in
// quadrant order. `visit` returns whether to descend into the node's children;
// `child(node, i)` gives child i or null for a leaf. Depth is bounded, so the
// pending siblings fit a fixed stack.
template <typename Node, typename Child, typename Visit>
void PreOrder(Node* root, Child child, Visit visit) {
  // Each pop of a split node pushes four, a net gain of three pending nodes per level. Depth runs
  // from 0 to kMaxDepth, so 3·(kMaxDepth+1)+1 slots always suffice.
  std::array<Node*, 3 * (std::max(TQuadTree::kMaxDepth, TBgPointQuadTree::kMaxDepth) + 1) + 1> stack;
  std::size_t top = 0;
  stack[top++] = root;
  while (top > 0) {
    Node* node = stack[--top];
    // A leaf is still visited before the check. When visit returns false, the node's whole subtree
    // is skipped.
    if (!visit(*node) || child(*node, 0) == nullptr) continue;
    // Children are pushed from 3 down to 0, so child 0 is popped first and quadrant order is kept.
    for (int i = 3; i >= 0; --i) stack[top++] = child(*node, i);
  }
}

TQuadNode* QuadChild(TQuadNode& n, int i) { return n.HasChildren() ? &n.Child(i) : nullptr; }
// Split sets all four quadrants, so child 0 is null exactly when the node is a leaf.
TBgPointQuadNode* BgChild(TBgPointQuadNode& n, int i) { return n.FQuadrants[i].get(); }

double SegmentDistanceSquared(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax;
  const double dy = by - ay;
  const double len2 = dx * dx + dy * dy;
  double t = 0;
  // t is the projection of P onto AB, clamped so that the nearest point stays on the segment. A
  // zero-length segment keeps t = 0, the distance to A. For A(0,0), B(10,0), P(15,3): t = 1.5
  // clamps to 1, and the result is 25 + 9 = 34.
  if (len2 > 0) t = std::clamp(((px - ax) * dx + (py - ay) * dy) / len2, 0.0, 1.0);
  const double cx = ax + t * dx - px;
  const double cy = ay + t * dy - py;
  return cx * cx + cy * cy;
}

}  // namespace

void TQuadObjList::push_back(const TQuadObj& obj) {
  // The first kInline objects stay inline. The ninth copies all eight to the heap, and from then
  // on size() reads FHeap and FSize is no longer advanced.
  if (!FOnHeap && FSize < kInline) {
    FInline[FSize++] = obj;
    return;
  }
  if (!FOnHeap) {
    FHeap.assign(FInline.begin(), FInline.end());
    FOnHeap = true;
  }
  FHeap.push_back(obj);
}

void TQuadObjList::clear() {
  // Assigning an empty vector releases the heap block. Stale inline slots stay but are hidden by
  // FSize = 0.
  FHeap = {};
  FOnHeap = false;
  FSize = 0;
}

// Objects already in this node stay here. Only later inserts descend into the new children.
void TQuadNode::Split() {
  const auto q = Quadrants(FBounds);
  FChildren = std::make_unique<std::array<TQuadNode, 4>>();
  for (int i = 0; i < 4; ++i) {
    Child(i).FBounds = q[i];
    Child(i).FDepth = FDepth + 1;
  }
}

// FBounds keeps this rectangle. Only the root's bounds are widened by the growth methods, so
// Bounds() and RootBounds() can differ.
TQuadTree::TQuadTree(const TRectF& ABounds) : FRoot(std::make_unique<TQuadNode>(ABounds)), FBounds(ABounds) {}

TQuadTree::~TQuadTree() = default;

void TQuadTree::InsertElement(TGraphicElement* Element) {
  if (Element == nullptr) return;
  InsertEdge(Element, Element->GetBounds());
}

void TQuadTree::InsertEdge(TGraphicElement* Element, const TRectF& Bounds) {
  if (Element == nullptr) return;
  // Growth comes first so that the root holds the new bounds before filing.
  if (!FRoot->FBounds.Contains(Bounds)) ExpandBoundsToIncludeRect(Bounds);
  Changed();
  ++FCount;
  // One ill-formed object turns off the whole-node shortcut in both search paths until Clear.
  if (!WellFormed(Bounds)) ++FIllFormed;
  const TQuadObj obj{Element, Bounds};
  if (FRebuildPending) {
    // While a rebuild is pending, new objects queue behind the collected ones and are filed in
    // that order.
    FPending.push_back(obj);
  } else {
    InsertObj(obj);
  }
}

void TQuadTree::InsertObj(const TQuadObj& obj) {
  TQuadNode* node = FRoot.get();
  for (;;) {
    // A node descends once it is split or its own list has reached kCapacity, unless it is at
    // kMaxDepth. For example, the ninth object in a leaf root splits it, and the eight earlier
    // ones stay in the root.
    if ((node->HasChildren() || node->FObjects.size() >= kCapacity) && node->FDepth < kMaxDepth) {
      if (!node->HasChildren()) {
        node->Split();
        // FNodeCount sizes the flat copy and feeds Query's 32-bit limit.
        FNodeCount += 4;
      }
      TQuadNode* next = nullptr;
      for (auto& child : *node->FChildren) {
        // The first child in quadrant order that contains the bounds wins. An object straddling a
        // midline finds none and stays in this node.
        if (child.FBounds.Contains(obj.Bounds)) {
          next = &child;
          break;
        }
      }
      if (next != nullptr) {
        node = next;
        continue;
      }
    }
    node->FObjects.push_back(obj);
    return;
  }
}

void TQuadTree::ExpandBoundsToIncludeRect(const TRectF& Rect) {
  Changed();
  FRoot->FBounds = Union(FRoot->FBounds, Rect);
  // A leaf root holds all its objects in its own list, which stays valid under wider bounds, so
  // nothing needs re-filing.
  if (FRebuildPending || !FRoot->HasChildren()) return;
  // Collect in tree order now; the objects are filed again over the final
  // bounds when the tree is next read, so a run of growths costs one rebuild.
  PreOrder(FRoot.get(), QuadChild, [this](TQuadNode& n) {
    FPending.insert(FPending.end(), n.FObjects.begin(), n.FObjects.end());
    return true;
  });
  // The root's own objects were collected too, so clearing them loses nothing.
  FRoot->FObjects.clear();
  FRoot->FChildren.reset();
  FNodeCount = 1;
  FRebuildPending = true;
}

void TQuadTree::ExpandBoundsToInclude(const TPointF& Point) {
  ExpandBoundsToIncludeRect({Point.X, Point.Y, Point.X, Point.Y});
}

void TQuadTree::Settle() {
  if (!FRebuildPending) return;
  FRebuildPending = false;
  // The root is split before re-filing, so objects descend at once instead of first filling the
  // root's own list.
  FRoot->Split();
  FNodeCount += 4;
  std::vector<TQuadObj> pending;
  // The swap leaves FPending empty and frees its block once the loop ends.
  pending.swap(FPending);
  for (const auto& obj : pending) InsertObj(obj);
}

void TQuadTree::Clear() {
  // The root's bounds are not reset; only its contents go.
  Changed();
  FRoot->FObjects.clear();
  FRoot->FChildren.reset();
  FPending.clear();
  FRebuildPending = false;
  FNodeCount = 1;
  FCount = 0;
  FIllFormed = 0;
}

void TQuadTree::Changed() {
  FFlatValid = false;
  // Resetting the work counter means a new copy is made only after searches on the changed tree
  // have again earned it.
  FSearchWork = 0;
}

const TQuadNode& TQuadTree::Root() {
  Settle();
  return *FRoot;
}

std::vector<TGraphicElement*> TQuadTree::Query(const TRectF& ARect) {
  Settle();
  const TRectF area = ARect;  // a local copy stays in registers while results are appended
  std::vector<TGraphicElement*> result;
  // The copy indexes with 32 bits.
  const bool fits = FCount + FNodeCount < std::numeric_limits<std::uint32_t>::max();
  // Search work counts nodes visited, objects tested and results. An empty tree has FCount 0, so
  // its first query flattens at once.
  if (!FFlatValid && FSearchWork >= FCount && fits) Flatten();
  if (FFlatValid) {
    QueryFlat(area, result);
  } else {
    QueryTree(area, result);
  }
  return result;
}

void TQuadTree::QueryTree(const TRectF& area, std::vector<TGraphicElement*>& result) {
  const bool wholeNodes = FIllFormed == 0;
  std::size_t work = 0;
  PreOrder(FRoot.get(), QuadChild, [&](TQuadNode& n) {
    ++work;
    if (!n.FBounds.IntersectsWith(area)) return false;
    // Everything in the subtree is appended without tests. Returning false stops the outer walk
    // from visiting those nodes again.
    if (wholeNodes && StrictlyInside(n.FBounds, area)) {
      PreOrder(&n, QuadChild, [&](TQuadNode& m) {
        for (const auto& obj : m.FObjects) result.push_back(obj.Element);
        return true;
      });
      return false;
    }
    work += n.FObjects.size();
    AppendOverlapping(n.FObjects.begin(), n.FObjects.end(), area, result);
    return true;
  });
  FSearchWork += work + result.size();
}

void TQuadTree::Flatten() {
  FFlatNodes.clear();
  FFlatElements.clear();
  FFlatBounds.clear();
  // One extra node for the closing marker, whose Begin is the total object count.
  FFlatNodes.reserve(FNodeCount + 1);
  FFlatElements.reserve(FCount);
  FFlatBounds.reserve(FCount);
  FlattenNode(*FRoot);
  FFlatNodes.push_back({{}, static_cast<std::uint32_t>(FFlatElements.size()), 0});
  FFlatValid = true;
}

void TQuadTree::FlattenNode(const TQuadNode& n) {
  const std::size_t index = FFlatNodes.size();
  const auto begin = static_cast<std::uint32_t>(FFlatElements.size());
  FFlatNodes.push_back({n.FBounds, begin, 0});
  for (const auto& obj : n.FObjects) {
    FFlatElements.push_back(obj.Element);
    FFlatBounds.push_back(obj.Bounds);
  }
  // Recursion depth is bounded by kMaxDepth.
  if (n.HasChildren())
    for (const auto& child : *n.FChildren) FlattenNode(child);
  // For example, a root with 2 objects whose child 0 has 3 and other children are empty yields
  // nodes root(Begin 0, Next 2) and child0(Begin 2, Next 2), then the marker with Begin 5.
  if (FFlatElements.size() == begin) {
    // Its empty children have already taken themselves out.
    FFlatNodes.pop_back();
    return;
  }
  FFlatNodes[index].Next = static_cast<std::uint32_t>(FFlatNodes.size());
}

void TQuadTree::QueryFlat(const TRectF& area, std::vector<TGraphicElement*>& result) const {
  const bool wholeNodes = FIllFormed == 0;
  const TFlatNode* nodes = FFlatNodes.data();
  TGraphicElement* const* elements = FFlatElements.data();
  const TRectF* bounds = FFlatBounds.data();
  // The closing marker is excluded, so nodes[n.Next] and nodes[i+1] are always readable.
  const std::size_t count = FFlatNodes.size() - 1;
  std::size_t i = 0;
  while (i < count) {
    const TFlatNode& n = nodes[i];
    if (!n.Bounds.IntersectsWith(area)) {
      i = n.Next;
    } else if (wholeNodes && StrictlyInside(n.Bounds, area)) {
      // In pre-order a subtree's objects are contiguous, from its Begin up to the Begin of node
      // Next.
      result.insert(result.end(), elements + n.Begin, elements + nodes[n.Next].Begin);
      i = n.Next;
    } else {
      // Node i+1 is either this node's first child or the next node after its subtree. Either way
      // its Begin ends this node's own list, and ++i then walks into the children.
      const std::uint32_t end = nodes[i + 1].Begin;
      AppendOverlapping(elements + n.Begin, elements + end, bounds + n.Begin, area, result);
      ++i;
    }
  }
}

std::vector<TGraphicElement*> TQuadTree::Query(const TRectF& ARect, const TPointF& Point, float Radius) {
  const TRectF square{Point.X - Radius, Point.Y - Radius, Point.X + Radius, Point.Y + Radius};
  if (!square.IntersectsWith(ARect)) return {};
  // The candidate search covers only the intersection of the square and ARect.
  const TRectF search{std::max(square.Left, ARect.Left), std::max(square.Top, ARect.Top),
                      std::min(square.Right, ARect.Right), std::min(square.Bottom, ARect.Bottom)};
  const double px = Point.X;
  const double py = Point.Y;
  const double r2 = static_cast<double>(Radius) * Radius;
  std::vector<TGraphicElement*> hits;
  for (TGraphicElement* e : Query(search)) {
    // Lamps are tested by centre distance and wires by distance to the segment between their
    // nodes, both inclusive. Wires missing an end and other element types are dropped.
    if (const auto* node = dynamic_cast<const TGraphNode*>(e)) {
      const double dx = node->X - px;
      const double dy = node->Y - py;
      if (dx * dx + dy * dy <= r2) hits.push_back(e);
    } else if (const auto* edge = dynamic_cast<const TGraphEdge*>(e)) {
      if (edge->Node1 == nullptr || edge->Node2 == nullptr) continue;
      if (SegmentDistanceSquared(px, py, edge->Node1->X, edge->Node1->Y, edge->Node2->X, edge->Node2->Y) <=
          r2)
        hits.push_back(e);
    }
  }
  return hits;
}

void TBgPointQuadNode::Split() {
  const auto q = Quadrants(FBounds);
  for (int i = 0; i < 4; ++i) {
    // Children inherit the parent's threshold.
    FQuadrants[i] = std::make_unique<TBgPointQuadNode>(q[i], FThreshold);
    FQuadrants[i]->FDepth = FDepth + 1;
  }
}

TBgPointQuadTree::TBgPointQuadTree(const TRectF& ABounds, std::int32_t AThreshold)
    : FRoot(std::make_unique<TBgPointQuadNode>(ABounds, AThreshold)),
      FBounds(ABounds),
      FThreshold(AThreshold) {}

TBgPointQuadTree::~TBgPointQuadTree() = default;

TBgPointItem TBgPointQuadTree::MakeItem(const TBgPoint& point) {
  const auto x = static_cast<float>(point.X);
  const auto y = static_cast<float>(point.Y);
  // The point becomes a zero-size rectangle in float coordinates, which is also the key Remove
  // matches.
  return {point, {x, y, x, y}};
}

void TBgPointQuadTree::Insert(const TBgPoint& point) { InsertItem(MakeItem(point)); }

void TBgPointQuadTree::InsertItem(const TBgPointItem& item) {
  TBgPointQuadNode* node = FRoot.get();
  for (;;) {
    // cmp_greater_equal compares the unsigned size with the signed threshold correctly. A
    // threshold of zero or less therefore counts every node as full, so items go as deep as
    // containment and kMaxDepth allow.
    const bool full = std::cmp_greater_equal(node->FPoints.size(), node->FThreshold);
    if ((node->HasChildren() || full) && node->FDepth < kMaxDepth) {
      if (!node->HasChildren()) node->Split();
      TBgPointQuadNode* next = nullptr;
      for (auto& child : node->FQuadrants) {
        if (child->FBounds.Contains(item.Bounds)) {
          next = child.get();
          break;
        }
      }
      if (next != nullptr) {
        node = next;
        continue;
      }
    }
    node->FPoints.push_back(item);
    return;
  }
}

void TBgPointQuadTree::Remove(const TBgPoint& point) {
  const TBgPointItem item = MakeItem(point);
  // A node holding the item loses it and its subtree is left alone; otherwise
  // each child's subtree is searched.
  PreOrder(FRoot.get(), BgChild, [&](TBgPointQuadNode& n) {
    // Matching uses the defaulted equality, so every field of the point must equal the stored one,
    // not only its position.
    const auto it = std::find(n.FPoints.begin(), n.FPoints.end(), item);
    if (it == n.FPoints.end()) return true;
    n.FPoints.erase(it);
    return false;
  });
}

void TBgPointQuadTree::Update(const TBgPoint& OldBgPoint, const TBgPoint& NewBgPoint) {
  // If OldBgPoint is not found, nothing is removed and NewBgPoint is still added.
  Remove(OldBgPoint);
  Insert(NewBgPoint);
}

std::vector<TBgPoint> TBgPointQuadTree::Query(const TRectF& ARect) const {
  std::vector<TBgPoint> result;
  PreOrder(FRoot.get(), BgChild, [&](TBgPointQuadNode& n) {
    if (!n.FBounds.IntersectsWith(ARect)) return false;
    for (const auto& item : n.FPoints)
      if (item.Bounds.IntersectsWith(ARect)) result.push_back(item.Pt);
    return true;
  });
  return result;
}

void TBgPointQuadTree::Clear() {
  FRoot->FPoints.clear();
  // Dropping the children leaves the root a leaf with its bounds unchanged.
  for (auto& child : FRoot->FQuadrants) child.reset();
}

void TBgPointQuadTree::ExpandBoundsToInclude(const TPointF& point) {
  if (!FRoot) return;
  TRectF b = FBounds;
  // Only one side per axis can move, since the point cannot be both left and right of the bounds.
  if (point.X < b.Left) {
    b.Left = point.X;
  } else if (point.X > b.Right) {
    b.Right = point.X;
  }
  if (point.Y < b.Top) {
    b.Top = point.Y;
  } else if (point.Y > b.Bottom) {
    b.Bottom = point.Y;
  }
  // Unchanged bounds skip the rebuild, which re-files every point.
  if (b == FBounds) return;
  Rebuild(b);
}

void TBgPointQuadTree::ExpandBoundsToIncludeRect(const TRectF& ARect) {
  if (!FRoot) return;
  const TRectF b = Union(FBounds, ARect);
  if (b == FBounds) return;
  Rebuild(b);
}

void TBgPointQuadTree::Rebuild(const TRectF& newBounds) {
  std::vector<TBgPointItem> items;
  PreOrder(FRoot.get(), BgChild, [&](TBgPointQuadNode& n) {
    items.insert(items.end(), n.FPoints.begin(), n.FPoints.end());
    return true;
  });
  FBounds = newBounds;
  FRoot = std::make_unique<TBgPointQuadNode>(newBounds, FThreshold);
  // Points that sat in the old root only because they lay outside it can now descend into children
  // of the wider bounds.
  for (const auto& item : items) InsertItem(item);
}

}  // namespace qv
