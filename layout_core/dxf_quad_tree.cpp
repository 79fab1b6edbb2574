#include "layout_core/dxf_quad_tree.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "layout_core/dxf_reader.h"

namespace qv {

TDXFQuadNode::TDXFQuadNode(const TDXFRect& ABounds)
    : FBounds(ABounds), FKeepsAll(ABounds.Left == ABounds.Right && ABounds.Top == ABounds.Bottom) {}

TDXFQuadNode::~TDXFQuadNode() {
  // Chains of nodes can be thousands deep; take them apart without recursion.
  std::vector<std::unique_ptr<TDXFQuadNode>> pending;
  for (auto& child : FChildren)
    if (child) pending.push_back(std::move(child));
  while (!pending.empty()) {
    std::unique_ptr<TDXFQuadNode> node = std::move(pending.back());
    pending.pop_back();
    for (auto& child : node->FChildren)
      if (child) pending.push_back(std::move(child));
  }
}

void TDXFQuadNode::Split() {
  const double mx = (FBounds.Left + FBounds.Right) / 2;
  const double my = (FBounds.Top + FBounds.Bottom) / 2;
  FChildren[0] = std::make_unique<TDXFQuadNode>(TDXFRect{FBounds.Left, FBounds.Top, mx, my});
  FChildren[1] = std::make_unique<TDXFQuadNode>(TDXFRect{mx, FBounds.Top, FBounds.Right, my});
  FChildren[2] = std::make_unique<TDXFQuadNode>(TDXFRect{FBounds.Left, my, mx, FBounds.Bottom});
  FChildren[3] = std::make_unique<TDXFQuadNode>(TDXFRect{mx, my, FBounds.Right, FBounds.Bottom});
  for (auto& child : FChildren)
    if (child->FBounds == FBounds) child->FKeepsAll = true;
}

// Where precision runs out, halving a node can give a child as large as the
// node (or, for a point, four such children). Such a child takes every item
// that reaches it: its siblings before it are tried first at every level of
// the would-be chain of copies and so stay empty below the first, and those
// after it are never reached. Keeping the items in that child lists them in
// the very order the endless chain of eight-item copies would.
void TDXFQuadNode::Insert(const TDXFQuadObj& Obj) {
  TDXFQuadNode* node = this;
  while (true) {
    if (!node->HasChildren()) {
      if (node->FObjects.size() < kCapacity || node->FKeepsAll) {
        node->FObjects.push_back(Obj);
        return;
      }
      node->Split();
    }
    TDXFQuadNode* next = nullptr;
    for (const auto& child : node->FChildren)
      if (child->FBounds.Contains(Obj.Bounds)) {
        next = child.get();
        break;
      }
    if (next == nullptr) {
      node->FObjects.push_back(Obj);
      return;
    }
    node = next;
  }
}

template <typename Visit>
void TDXFQuadNode::Walk(const TDXFRect& ARect, Visit&& visit) const {
  // Depth first, a node's own items before its children in quadrant order.
  std::vector<const TDXFQuadNode*> stack{this};
  while (!stack.empty()) {
    const TDXFQuadNode* node = stack.back();
    stack.pop_back();
    if (!node->FBounds.IntersectsWith(ARect)) continue;
    for (const TDXFQuadObj& obj : node->FObjects)
      if (obj.Bounds.IntersectsWith(ARect)) visit(obj);
    if (node->HasChildren())
      for (int i = 3; i >= 0; --i) stack.push_back(node->FChildren[i].get());
  }
}

void TDXFQuadNode::QueryLinesInto(const TDXFRect& ARect, std::vector<TLineSegment*>& Out) const {
  Walk(ARect, [&](const TDXFQuadObj& obj) {
    if (obj.ObjKind == TDXFObjKind::okLine) Out.push_back(obj.LineObj());
  });
}

void TDXFQuadNode::QueryCirclesInto(const TDXFRect& ARect, std::vector<TCircle*>& Out) const {
  Walk(ARect, [&](const TDXFQuadObj& obj) {
    if (obj.ObjKind == TDXFObjKind::okCircle) Out.push_back(obj.CircObj());
  });
}

std::vector<TLineSegment*> TDXFQuadNode::QueryLines(const TDXFRect& ARect) const {
  std::vector<TLineSegment*> out;
  QueryLinesInto(ARect, out);
  return out;
}

std::vector<TCircle*> TDXFQuadNode::QueryCircles(const TDXFRect& ARect) const {
  std::vector<TCircle*> out;
  QueryCirclesInto(ARect, out);
  return out;
}

namespace {

// The index's arrays are large and made once per import.
template <typename T>
using PoolVector = std::vector<T, TDrawingAllocator<T>>;

// A grid cell should hold a typical item; upper levels are this much coarser.
constexpr double kLevelFactor = 16;
// An item goes to the finest level where it covers at most this many cells a side.
constexpr std::uint64_t kMaxCellsPerSide = 4;

struct GridLevel {
  double Cell = 1;
  std::uint64_t Cols = 1;
  std::uint64_t Rows = 1;
  PoolVector<std::uint32_t> Start;  // Cols * Rows + 1 offsets into Ids
  PoolVector<std::uint32_t> Ids;
  // For line walks: at a position of Ids whose Skipped stamp is the walk's,
  // Skip is a later position of the same cell; everything between is taken.
  PoolVector<std::uint32_t> Skip;
  PoolVector<std::uint32_t> Skipped;

  std::uint64_t Col(double x, double left) const { return Clamp((x - left) / Cell, Cols); }
  std::uint64_t Row(double y, double top) const { return Clamp((y - top) / Cell, Rows); }
  // The cell of v, clamped to [0, n - 1]: for a positive v truncating is
  // rounding down, and floor(v) >= n - 1 exactly when v >= n - 1, so no
  // floor call is needed (the walks ask here for every cell they visit).
  static std::uint64_t Clamp(double v, std::uint64_t n) {
    if (!(v > 0)) return 0;
    if (v >= static_cast<double>(n - 1)) return n - 1;
    return static_cast<std::uint64_t>(v);
  }
};

}  // namespace

// Items of one kind by grid cells, finest level first; ids are places in the
// tree's query order.
struct TDXFKindGrid {
  // The tree's own records, not copies: the index is dropped on any insert,
  // so the tree's item list stays where it is while the index lives.
  PoolVector<const TDXFQuadObj*> Items;  // in the tree's query order
  double Left = 0;
  double Top = 0;
  std::vector<GridLevel> Levels;
  PoolVector<std::uint32_t> Always;  // boxes no grid can hold
  // Line walks: the walk's stamp, and per id the stamp of the walk that took it.
  std::uint32_t Walk = 0;
  PoolVector<std::uint32_t> Taken;
};

struct TDXFQueryIndex {
  TDXFKindGrid Lines;
  TDXFKindGrid Circles;
};

namespace {

void BuildGrid(TDXFKindGrid& grid) {
  const PoolVector<const TDXFQuadObj*>& order = grid.Items;
  PoolVector<std::uint32_t> ids;
  ids.reserve(order.size());
  double left = std::numeric_limits<double>::max(), top = left;
  double right = -left, bottom = -left;
  PoolVector<double> sizes;
  sizes.reserve(order.size());
  for (std::uint32_t id = 0; id < order.size(); ++id) {
    const TDXFRect& b = order[id]->Bounds;
    if (!(std::isfinite(b.Left) && std::isfinite(b.Top) && std::isfinite(b.Right) &&
          std::isfinite(b.Bottom) && std::isfinite(b.Right - b.Left) && std::isfinite(b.Bottom - b.Top))) {
      grid.Always.push_back(id);
      continue;
    }
    ids.push_back(id);
    left = std::min(left, b.Left);
    top = std::min(top, b.Top);
    right = std::max(right, b.Right);
    bottom = std::max(bottom, b.Bottom);
    sizes.push_back(std::max(b.Right - b.Left, b.Bottom - b.Top));
  }
  if (ids.empty()) return;
  grid.Left = left;
  grid.Top = top;
  const double width = right - left, height = bottom - top;
  const double n = static_cast<double>(ids.size());
  std::nth_element(sizes.begin(), sizes.begin() + static_cast<std::ptrdiff_t>(sizes.size() / 2), sizes.end());
  // A typical item per cell, and no more than about 12 cells per item overall.
  double cell = std::max({sizes[sizes.size() / 2], width / (4 * n), height / (4 * n),
                          std::sqrt(width / (2 * n)) * std::sqrt(height / 2)});
  if (!(cell > 0) || !std::isfinite(cell)) cell = std::max({width, height, 1.0});

  struct Span {
    std::uint64_t c0, c1, r0, r1;
  };
  PoolVector<std::uint32_t> pending = std::move(ids);
  PoolVector<std::uint32_t> later;
  // Only ids are kept per level; a span is cheaper to work out again than
  // to store for every item.
  PoolVector<std::uint32_t> here;
  here.reserve(pending.size());
  later.reserve(pending.size());
  while (!pending.empty()) {
    GridLevel level;
    level.Cell = cell;
    level.Cols = GridLevel::Clamp(width / cell, std::numeric_limits<std::uint32_t>::max()) + 1;
    level.Rows = GridLevel::Clamp(height / cell, std::numeric_limits<std::uint32_t>::max()) + 1;
    const bool last = level.Cols <= kMaxCellsPerSide && level.Rows <= kMaxCellsPerSide;
    here.clear();
    later.clear();
    auto spanOf = [&](std::uint32_t id) {
      const TDXFRect& b = order[id]->Bounds;
      return Span{level.Col(b.Left, left), level.Col(b.Right, left), level.Row(b.Top, top),
                  level.Row(b.Bottom, top)};
    };
    for (std::uint32_t id : pending) {
      const Span sp = spanOf(id);
      if (last || (sp.c1 - sp.c0 < kMaxCellsPerSide && sp.r1 - sp.r0 < kMaxCellsPerSide))
        here.push_back(id);
      else
        later.push_back(id);
    }
    if (!here.empty()) {
      level.Start.assign(level.Cols * level.Rows + 1, 0);
      for (std::uint32_t id : here) {
        const Span sp = spanOf(id);
        for (std::uint64_t r = sp.r0; r <= sp.r1; ++r)
          for (std::uint64_t c = sp.c0; c <= sp.c1; ++c) ++level.Start[r * level.Cols + c + 1];
      }
      for (std::size_t i = 1; i < level.Start.size(); ++i) level.Start[i] += level.Start[i - 1];
      level.Ids.resize(level.Start.back());
      // The offsets advance in place as cells fill, then shift back by one cell.
      for (std::uint32_t id : here) {
        const Span sp = spanOf(id);
        for (std::uint64_t r = sp.r0; r <= sp.r1; ++r)
          for (std::uint64_t c = sp.c0; c <= sp.c1; ++c) level.Ids[level.Start[r * level.Cols + c]++] = id;
      }
      for (std::size_t i = level.Start.size() - 1; i > 0; --i) level.Start[i] = level.Start[i - 1];
      level.Start[0] = 0;
      grid.Levels.push_back(std::move(level));
    }
    pending.swap(later);
    cell *= kLevelFactor;
  }
}

template <typename T>
T* ObjOf(const TDXFQuadObj& o) {
  if constexpr (std::is_same_v<T, TLineSegment>)
    return o.LineObj();
  else
    return o.CircObj();
}

template <typename T>
void QueryGrid(const TDXFKindGrid& grid, const TDXFRect& r, std::vector<T*>& out) {
  thread_local std::vector<std::uint32_t> found;
  found.assign(grid.Always.begin(), grid.Always.end());
  const double lo_x = std::min(r.Left, r.Right), hi_x = std::max(r.Left, r.Right);
  const double lo_y = std::min(r.Top, r.Bottom), hi_y = std::max(r.Top, r.Bottom);
  int runs = grid.Always.empty() ? 0 : 1;
  for (const GridLevel& level : grid.Levels) {
    const std::uint64_t c0 = level.Col(lo_x, grid.Left), c1 = level.Col(hi_x, grid.Left);
    for (std::uint64_t row = level.Row(lo_y, grid.Top), r1 = level.Row(hi_y, grid.Top); row <= r1; ++row)
      for (std::uint64_t c = c0; c <= c1; ++c) {
        const std::uint64_t cellIndex = row * level.Cols + c;
        const std::uint32_t b = level.Start[cellIndex], e = level.Start[cellIndex + 1];
        if (b == e) continue;
        found.insert(found.end(), level.Ids.begin() + b, level.Ids.begin() + e);
        ++runs;
      }
  }
  // One cell's ids are already in order; several need merging.
  if (runs > 1) {
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
  }
  for (std::uint32_t id : found) {
    const TDXFQuadObj& e = *grid.Items[id];
    if (e.Bounds.IntersectsWith(r)) out.push_back(ObjOf<T>(e));
  }
}

// The first position from j on in a cell ending at end whose id the walk
// has not taken; taken runs are bridged once and then jumped over.
std::uint32_t FirstUntaken(const TDXFKindGrid& grid, GridLevel& level, std::uint32_t j, std::uint32_t end) {
  std::uint32_t k = j;
  while (k < end) {
    if (level.Skipped[k] == grid.Walk) {
      k = level.Skip[k];
    } else if (grid.Taken[level.Ids[k]] == grid.Walk) {
      level.Skip[k] = k + 1;
      level.Skipped[k] = grid.Walk;
      ++k;
    } else {
      break;
    }
  }
  // Every position passed is taken: point them all at k.
  for (std::uint32_t p = j; p < k;) {
    const std::uint32_t next = level.Skip[p];
    level.Skip[p] = k;
    p = next;
  }
  return k;
}

}  // namespace

// The tree without node objects: the same splits and the same places as
// TDXFQuadNode::Insert, with a node as a few numbers and every item in one
// list.
struct TDXFTreeItems {
  struct Node {
    TDXFRect Bounds;
    std::uint32_t Children = 0;  // the first of four consecutive nodes; 0 for none
    std::uint32_t Count = 0;     // items placed in this node
    bool KeepsAll = false;
  };
  PoolVector<Node> Nodes;
  PoolVector<TDXFQuadObj> Items;      // in insertion order
  PoolVector<std::uint32_t> NodeOf;  // per item, the node it was placed in

  static bool IsPoint(const TDXFRect& r) { return r.Left == r.Right && r.Top == r.Bottom; }

  void Split(std::uint32_t n) {
    const TDXFRect b = Nodes[n].Bounds;
    const double mx = (b.Left + b.Right) / 2;
    const double my = (b.Top + b.Bottom) / 2;
    const auto first = static_cast<std::uint32_t>(Nodes.size());
    for (const TDXFRect& r : {TDXFRect{b.Left, b.Top, mx, my}, TDXFRect{mx, b.Top, b.Right, my},
                              TDXFRect{b.Left, my, mx, b.Bottom}, TDXFRect{mx, my, b.Right, b.Bottom}})
      Nodes.push_back(Node{r, 0, 0, IsPoint(r) || r == b});
    Nodes[n].Children = first;
  }

  // The node that receives Obj, split as TDXFQuadNode::Insert would.
  std::uint32_t Place(const TDXFQuadObj& Obj) {
    std::uint32_t n = 0;
    while (true) {
      if (Nodes[n].Children == 0) {
        if (Nodes[n].Count < TDXFQuadNode::kCapacity || Nodes[n].KeepsAll) return n;
        Split(n);
      }
      std::uint32_t next = 0;
      for (std::uint32_t c = Nodes[n].Children; c < Nodes[n].Children + 4; ++c)
        if (Nodes[c].Bounds.Contains(Obj.Bounds)) {
          next = c;
          break;
        }
      if (next == 0) return n;
      n = next;
    }
  }
};

TDXFQuadTree::TDXFQuadTree(const TDXFRect& ABounds)
    : FBounds(ABounds), FItems(std::make_unique<TDXFTreeItems>()) {
  FItems->Nodes.push_back(TDXFTreeItems::Node{ABounds, 0, 0, TDXFTreeItems::IsPoint(ABounds)});
}

TDXFQuadTree::~TDXFQuadTree() = default;

void TDXFQuadTree::Reserve(std::size_t Items) {
  FItems->Items.reserve(Items);
  FItems->NodeOf.reserve(Items);
}

void TDXFQuadTree::Insert(const TDXFQuadObj& Obj) {
  FIndex.reset();
  TDXFTreeItems& t = *FItems;
  const std::uint32_t n = t.Place(Obj);
  ++t.Nodes[n].Count;
  t.Items.push_back(Obj);
  t.NodeOf.push_back(n);
  if (FRoot) FRoot->Insert(Obj);
}

void TDXFQuadTree::InsertLine(TLineSegment* ALine, const TDXFRect& ARect) {
  ++FLineCount;
  Insert(TDXFQuadObj{ARect, ALine, TDXFObjKind::okLine});
}

void TDXFQuadTree::InsertCircle(TCircle* ACircle, const TDXFRect& ARect) {
  ++FCircleCount;
  Insert(TDXFQuadObj{ARect, ACircle, TDXFObjKind::okCircle});
}

void TDXFQuadTree::ReleaseQueryIndex() { FIndex.reset(); }

const TDXFQuadNode& TDXFQuadTree::Root() const {
  if (FRoot) return *FRoot;
  const TDXFTreeItems& t = *FItems;
  // A split node's children come after it, so one pass in node order makes
  // every node before its children are asked for.
  std::vector<TDXFQuadNode*> made(t.Nodes.size(), nullptr);
  auto root = std::make_unique<TDXFQuadNode>(t.Nodes[0].Bounds);
  made[0] = root.get();
  for (std::size_t n = 0; n < t.Nodes.size(); ++n) {
    TDXFQuadNode& node = *made[n];
    node.FKeepsAll = t.Nodes[n].KeepsAll;
    node.FObjects.reserve(t.Nodes[n].Count);
    if (const std::uint32_t c = t.Nodes[n].Children; c != 0)
      for (std::uint32_t k = 0; k < 4; ++k) {
        node.FChildren[k] = std::make_unique<TDXFQuadNode>(t.Nodes[c + k].Bounds);
        made[c + k] = node.FChildren[k].get();
      }
  }
  for (std::size_t i = 0; i < t.Items.size(); ++i) made[t.NodeOf[i]]->FObjects.push_back(t.Items[i]);
  FRoot = std::move(root);
  return *FRoot;
}

const TDXFQueryIndex& TDXFQuadTree::Index() const {
  if (FIndex) return *FIndex;
  const TDXFTreeItems& t = *FItems;
  auto index = std::make_unique<TDXFQueryIndex>();
  // Every item in the order a query over everything would list it: nodes
  // depth first, children in quadrant order, a node's own items in the order
  // they came. An item lies inside its node and so inside every ancestor:
  // when the item meets a rectangle, so do they, and the walk would reach it.
  PoolVector<std::uint32_t> start(t.Nodes.size() + 1, 0);
  {
    PoolVector<std::uint32_t> stack{0};
    std::uint32_t at = 0;
    while (!stack.empty()) {
      const std::uint32_t n = stack.back();
      stack.pop_back();
      start[n] = at;
      at += t.Nodes[n].Count;
      if (const std::uint32_t c = t.Nodes[n].Children; c != 0)
        for (std::uint32_t k = 4; k-- > 0;) stack.push_back(c + k);
    }
  }
  PoolVector<const TDXFQuadObj*> order(t.Items.size());
  for (std::size_t i = 0; i < t.Items.size(); ++i) order[start[t.NodeOf[i]]++] = &t.Items[i];
  PoolVector<std::uint32_t>().swap(start);
  index->Lines.Items.reserve(FLineCount);
  index->Circles.Items.reserve(FCircleCount);
  for (const TDXFQuadObj* obj : order)
    (obj->ObjKind == TDXFObjKind::okLine ? index->Lines.Items : index->Circles.Items).push_back(obj);
  PoolVector<const TDXFQuadObj*>().swap(order);
  BuildGrid(index->Lines);
  BuildGrid(index->Circles);
  FIndex = std::move(index);
  return *FIndex;
}

std::vector<TLineSegment*> TDXFQuadTree::QueryLines(const TDXFRect& ARect) const {
  std::vector<TLineSegment*> out;
  QueryLinesInto(ARect, out);
  return out;
}

std::vector<TCircle*> TDXFQuadTree::QueryCircles(const TDXFRect& ARect) const {
  std::vector<TCircle*> out;
  QueryCirclesInto(ARect, out);
  return out;
}

void TDXFQuadTree::QueryLinesInto(const TDXFRect& ARect, std::vector<TLineSegment*>& Out) const {
  if (!FBounds.IntersectsWith(ARect)) return;
  const TDXFQueryIndex& index = Index();
  QueryGrid(index.Lines, ARect, Out);
}

void TDXFQuadTree::QueryCirclesInto(const TDXFRect& ARect, std::vector<TCircle*>& Out) const {
  if (!FBounds.IntersectsWith(ARect)) return;
  const TDXFQueryIndex& index = Index();
  QueryGrid(index.Circles, ARect, Out);
}

void TDXFQuadTree::BeginLineWalk() {
  Index();
  TDXFKindGrid& grid = FIndex->Lines;
  if (grid.Walk == 0) {
    grid.Taken.assign(grid.Items.size(), 0);
    for (GridLevel& level : grid.Levels) {
      level.Skip.assign(level.Ids.size(), 0);
      level.Skipped.assign(level.Ids.size(), 0);
    }
  }
  ++grid.Walk;
}

std::uint32_t TDXFQuadTree::NextWalkLine(const TDXFRect& ARect, std::uint32_t From) {
  if (!FIndex || FIndex->Lines.Walk == 0) BeginLineWalk();
  if (!FBounds.IntersectsWith(ARect)) return kNoLine;
  TDXFKindGrid& grid = FIndex->Lines;
  const double lo_x = std::min(ARect.Left, ARect.Right), hi_x = std::max(ARect.Left, ARect.Right);
  const double lo_y = std::min(ARect.Top, ARect.Bottom), hi_y = std::max(ARect.Top, ARect.Bottom);
  while (true) {
    // The smallest untaken id at or after From among the cells the rectangle
    // covers, as QueryLines would merge them.
    std::uint32_t best = kNoLine;
    for (std::uint32_t id : grid.Always)
      if (id >= From && id < best && grid.Taken[id] != grid.Walk) best = id;
    for (GridLevel& level : grid.Levels) {
      const std::uint64_t c0 = level.Col(lo_x, grid.Left), c1 = level.Col(hi_x, grid.Left);
      for (std::uint64_t row = level.Row(lo_y, grid.Top), r1 = level.Row(hi_y, grid.Top); row <= r1; ++row)
        for (std::uint64_t c = c0; c <= c1; ++c) {
          const std::uint64_t cellIndex = row * level.Cols + c;
          const std::uint32_t b = level.Start[cellIndex], e = level.Start[cellIndex + 1];
          if (b == e) continue;
          const auto first = std::lower_bound(level.Ids.begin() + b, level.Ids.begin() + e, From);
          const std::uint32_t j =
              FirstUntaken(grid, level, static_cast<std::uint32_t>(first - level.Ids.begin()), e);
          if (j < e) best = std::min(best, level.Ids[j]);
        }
    }
    if (best == kNoLine) return kNoLine;
    if (grid.Items[best]->Bounds.IntersectsWith(ARect)) return best;
    From = best + 1;
  }
}

TLineSegment* TDXFQuadTree::WalkLine(std::uint32_t Place) const {
  return FIndex->Lines.Items[Place]->LineObj();
}

void TDXFQuadTree::TakeWalkLine(std::uint32_t Place) { FIndex->Lines.Taken[Place] = FIndex->Lines.Walk; }

namespace {

TDXFRect LineBox(const TLineSegment& l) {
  return {std::min(l.StartPoint.X, l.EndPoint.X), std::min(l.StartPoint.Y, l.EndPoint.Y),
          std::max(l.StartPoint.X, l.EndPoint.X), std::max(l.StartPoint.Y, l.EndPoint.Y)};
}

}  // namespace

void TDXFData::InsertToDXFQuad() {
  constexpr double big = std::numeric_limits<double>::max();
  double minX = big, minY = big, maxX = -big, maxY = -big;
  auto widen = [&](double x, double y) {
    minX = std::min(minX, x);
    minY = std::min(minY, y);
    maxX = std::max(maxX, x);
    maxY = std::max(maxY, y);
  };
  for (const auto& l : Lines) {
    widen(l->StartPoint.X, l->StartPoint.Y);
    widen(l->EndPoint.X, l->EndPoint.Y);
  }
  for (const auto& c : Circles) {
    widen(c->Center.X - c->Radius, c->Center.Y - c->Radius);
    widen(c->Center.X + c->Radius, c->Center.Y + c->Radius);
  }
  for (const auto& pl : Polylines)
    for (const TPointD& p : pl->Points) widen(p.X, p.Y);

  FDXFQuad = std::make_unique<TDXFQuadTree>(TDXFRect{minX, minY, maxX, maxY});
  std::size_t segments = 0;
  for (const auto& pl : Polylines) segments += pl->Points.empty() ? 0 : pl->Points.size() - 1;
  FDXFQuad->Reserve(Lines.size() + Circles.size() + segments);
  FPolylineSegments.clear();
  FPolylineSegments.reserve(segments);
  for (const auto& l : Lines) FDXFQuad->InsertLine(l.get(), LineBox(*l));
  for (const auto& c : Circles)
    FDXFQuad->InsertCircle(c.get(), TDXFRect{c->Center.X - c->Radius, c->Center.Y - c->Radius,
                                             c->Center.X + c->Radius, c->Center.Y + c->Radius});
  for (const auto& pl : Polylines)
    for (std::size_t k = 0; k + 1 < pl->Points.size(); ++k) {
      auto seg = std::make_unique<TLineSegment>();
      seg->StartPoint = pl->Points[k];
      seg->EndPoint = pl->Points[k + 1];
      seg->Color = pl->Color;
      seg->UsedInGraph = false;
      FDXFQuad->InsertLine(seg.get(), LineBox(*seg));
      FPolylineSegments.push_back(std::move(seg));
    }
}

}  // namespace qv
