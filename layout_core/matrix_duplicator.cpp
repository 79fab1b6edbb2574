/*
 * Copies a template of chains into every other cell of a Rows by Cols grid, giving each copy its
 * own controller number, shifted positions and lamp grid coordinates. All checks run before the
 * first copy is appended, so a throw leaves Graphs as it was. Only after every copy exists does it
 * renumber the template's own grid rows, enlarge the canvas record's lamp grid and write it back
 * through the host, and call the host's controller rebuild. The host is the only route to the
 * canvas record, the messages and the rebuild.
 */
#include "layout_core/matrix_duplicator.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "layout_core/quad_tree.h"

namespace qv {

void TMatrixDuplicator::DuplicateGraphsInMatrix(TGraphList* Graphs, std::int32_t Rows, std::int32_t Cols,
                                                double RowSpacing, double ColSpacing, TQuadTree* AQuadTree) {
    // The tree is emptied before any check, so it stays empty also when one of the early returns
    // below is taken.
    if (AQuadTree) AQuadTree->Clear();
    if (Rows < 1 || Cols < 1) {
        FHost.ShowMessage("行数和列数必须为正数");
        return;
    }
    if (!Graphs || Graphs->empty()) {
        FHost.ShowMessage("没有可复制的图形");
        return;
    }
    // Null entries are skipped and never copied, but they still count in Graphs->size(), which
    // sets the first new id.
    std::vector<const TGraph*> sources;
    for (const auto& g : *Graphs)
        if (g) sources.push_back(g.get());
    if (sources.empty()) {
        FHost.ShowMessage("没有可用的图形");
        return;
    }

    // Checks that would otherwise stop the copy halfway.
    double minX = std::numeric_limits<double>::max(), maxX = std::numeric_limits<double>::lowest();
    double minY = minX, maxY = maxX;
    std::int64_t minC = std::numeric_limits<std::int64_t>::max(), maxC = std::numeric_limits<std::int64_t>::min();
    for (const TGraph* g : sources) {
        std::unordered_set<std::int32_t> ids;
        for (const TGraphNode* n : g->Nodes()) {
            // Lamp numbers key the byId map that reconnects edges in each copy; a repeated number
            // would attach edges to the wrong lamp, so it is refused before anything is copied.
            if (!ids.insert(n->NID()).second)
                throw std::runtime_error("Chain " + g->GTXT() + " holds two lamps numbered " + std::to_string(n->NID()));
            minX = std::min<double>(minX, n->X);
            maxX = std::max<double>(maxX, n->X);
            minY = std::min<double>(minY, n->Y);
            maxY = std::max<double>(maxY, n->Y);
        }
        minC = std::min<std::int64_t>(minC, g->GC());
        maxC = std::max<std::int64_t>(maxC, g->GC());
    }
    // Example: template controllers 1 and 2 give span 2; with Cols 3, cell (row 1, column 2) is 5,
    // so they become 11 and 12, just past cell 4's 9 and 10.
    const std::int64_t span = maxC - minC + 1;
    const std::int64_t lastCell = std::int64_t{Rows} * Cols - 1;
    // Bounds the last id handed out: nextId starts at the list size and grows once per copy, at
    // most size x (cells - 1) times.
    const std::int64_t lastId = static_cast<std::int64_t>(Graphs->size()) * (lastCell + 1);
    z_canvas_class canvas = FHost.p_canvas();
    const std::int32_t gridRows = std::max(canvas.h, 0);
    const std::int32_t gridCols = std::max(canvas.w, 0);
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    // Worked in 64 bits so the checks cannot overflow themselves; each one guards a later
    // narrowing cast or the grid size written back.
    if (maxC + lastCell * span > kMax || minC + lastCell * span < std::numeric_limits<std::int32_t>::min() ||
        lastId > kMax || std::int64_t{Rows} * gridRows > kMax || std::int64_t{Cols} * gridCols > kMax)
        throw std::runtime_error("The matrix is too large");

    // The copies continue the template's lamp grid. Grid rows count up from
    // the bottom of the view while matrix rows go down it, so matrix row j
    // holds grid rows (Rows - 1 - j) x h + 1 to (Rows - j) x h, and column k
    // grid columns k x w + 1 to (k + 1) x w. Lamps outside the template's
    // grid stay outside.
    auto gridRow = [&](std::int32_t row, std::int32_t j) {
        // Example: Rows 2 and h 10: grid row 3 becomes 13 in matrix row 0 and stays 3 in row 1;
        // rows 0 and 11 lie outside the grid and are kept.
        return row >= 1 && row <= gridRows ? row + (Rows - 1 - j) * gridRows : row;
    };
    auto gridCol = [&](std::int32_t col, std::int32_t k) {
        return col >= 1 && col <= gridCols ? col + k * gridCols : col;
    };

    const double cirSize = canvas.cir_size;
    // A cell steps by the template's extent, plus one circle size on each side, plus the spacing;
    // height 100, circle size 5 and spacing 20 give 130.
    const double rowStep = (maxY - minY) + 2 * cirSize + RowSpacing;
    const double colStep = (maxX - minX) + 2 * cirSize + ColSpacing;

    // Ids continue from the list size: with 3 chains, the first copy gets 4.
    auto nextId = static_cast<std::int32_t>(Graphs->size());
    std::int32_t created = 0;
    // Copies read each template lamp's unshifted row; the template's own rows are shifted only
    // after this loop, since doing it first would shift the copies twice.
    for (std::int32_t j = 0; j < Rows; ++j) {
        for (std::int32_t k = 0; k < Cols; ++k) {
            // Cell (0, 0) is the template itself.
            if (j == 0 && k == 0) continue;
            const std::int64_t cell = k + std::int64_t{Cols} * j;
            const double dx = k * colStep;
            const double dy = j * rowStep;
            for (const TGraph* src : sources) {
                auto copy = std::make_unique<TGraph>(++nextId, AQuadTree);
                copy->c = static_cast<std::int32_t>(src->GC() + cell * span);
                copy->p = src->GP();
                copy->txt = PortLabel(copy->c, copy->p);
                std::unordered_map<std::int32_t, TGraphNode*> byId;
                for (const TGraphNode* n : src->Nodes()) {
                    auto node = std::make_unique<TGraphNode>(static_cast<float>(n->X + dx), static_cast<float>(n->Y + dy),
                                                             n->Color(), n->Radius(), n->NID(), copy->txt, false,
                                                             gridCol(n->Col(), k), gridRow(n->Row(), j));
                    node->set_fcolor(n->fcolor());
                    byId.emplace(n->NID(), copy->AddNode(std::move(node)));
                }
                for (const TGraphEdge* e : src->Edges()) {
                    // An edge with a missing end, or with an end whose number is not in this
                    // chain, is left out of the copy.
                    if (!e->Node1 || !e->Node2) continue;
                    const auto a = byId.find(e->Node1->NID());
                    const auto b = byId.find(e->Node2->NID());
                    if (a == byId.end() || b == byId.end()) continue;
                    copy->AddEdge(std::make_unique<TGraphEdge>(a->second, b->second, e->Color()));
                }
                copy->RecalcBounds();
                Graphs->push_back(std::move(copy));
                ++created;
            }
        }
    }

    // The template is matrix row 0, the top one.
    for (const TGraph* src : sources)
        for (TGraphNode* n : src->Nodes()) n->SetRow(gridRow(n->Row(), 0));
    // With Rows and Cols both 1 nothing is copied, yet the grid is written back unchanged and the
    // controllers are still rebuilt; the grid is stored before the rebuild so the host sees it.
    canvas.h = Rows * gridRows;
    canvas.w = Cols * gridCols;
    FHost.set_p_canvas(canvas);

    FHost.MatrixControllers();
    if (created > 0) {
        char text[128];
        std::snprintf(text, sizeof text, "已创建 %d 个新图形，形成 %dx%d 矩阵", created, Rows, Cols);
        FHost.ShowMessage(text);
    }
}

}  // namespace qv
