#pragma once

#include <cstdint>

#include "layout_core/document_host.h"
#include "layout_core/graph.h"

namespace qv {

class TQuadTree;

// Repeats a product template (the chains of one or a few controllers) in a
// grid of rows and columns. Reaches the main window for the lamp circle size,
// the controller rebuild and message boxes.
class TMatrixDuplicator {
public:
    explicit TMatrixDuplicator(DocumentHost& host) : FHost(host) {}

    // Clears AQuadTree, then copies every chain of Graphs into each cell but
    // (0, 0), appends the copies to Graphs (ids counting on from its size),
    // files them in AQuadTree, has the main window rebuild its controllers
    // and reports the count. Copies of the chain on controller C in row j,
    // column k get controller C + (k + Cols * j) * S, S being the span of the
    // template's controller numbers, so no two copies share a controller.
    // The canvas record's lamp grid (h rows, w columns) grows to Rows x h by
    // Cols x w, and every lamp, the template's too, takes the grid row and
    // column of its place in it, so effects reach every cell.
    // Throws std::runtime_error, before anything is copied, when a chain holds
    // two lamps with the same number or the numbering would overflow.
    void DuplicateGraphsInMatrix(TGraphList* Graphs, std::int32_t Rows, std::int32_t Cols, double RowSpacing,
                                 double ColSpacing, TQuadTree* AQuadTree);

private:
    DocumentHost& FHost;
};

}  // namespace qv
