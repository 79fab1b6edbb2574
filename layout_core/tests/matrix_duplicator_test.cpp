#include "layout_core/matrix_duplicator.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "layout_core/quad_tree.h"
#include "layout_core/tests/support/fake_document_host.h"

namespace qv {
namespace {

using testing::FakeDocumentHost;

class Matrix : public ::testing::Test {
protected:
    Matrix() { host.canvas.cir_size = 5; }

    // A chain of lamps at the given points, wired in order.
    TGraph& AddChain(std::int32_t c, std::int32_t p, std::vector<TPointF> points, std::vector<std::int32_t> ids = {}) {
        auto g = std::make_unique<TGraph>(static_cast<std::int32_t>(graphs.size()), &tree);
        g->c = c;
        g->p = p;
        g->txt = PortLabel(c, p);
        TGraphNode* prev = nullptr;
        for (std::size_t i = 0; i < points.size(); ++i) {
            std::int32_t id = ids.empty() ? static_cast<std::int32_t>(i + 1) : ids[i];
            auto node = std::make_unique<TGraphNode>(points[i].X, points[i].Y, 0xFF000000u + id, 2.0f, id, g->txt,
                                                     true, 4, 5);
            node->set_fcolor(0x00ABCDEFu);
            TGraphNode* n = g->AddNode(std::move(node));
            if (prev) g->AddEdge(std::make_unique<TGraphEdge>(prev, n, 0xFF00FF00u));
            prev = n;
        }
        graphs.push_back(std::move(g));
        return *graphs.back();
    }

    void Run(std::int32_t rows, std::int32_t cols, double rowSpacing = 0, double colSpacing = 0) {
        TMatrixDuplicator(host).DuplicateGraphsInMatrix(&graphs, rows, cols, rowSpacing, colSpacing, &tree);
    }

    FakeDocumentHost host;
    TQuadTree tree{TRectF{0, 0, 1000, 1000}};
    TGraphList graphs;
};

TEST_F(Matrix, RefusalsChangeNothingButTheIndex) {
    AddChain(1, 1, {{0, 0}, {10, 0}});
    struct Case { std::int32_t rows, cols; const char* message; } cases[] = {
        {0, 3, "行数和列数必须为正数"}, {2, 0, "行数和列数必须为正数"}, {-1, -1, "行数和列数必须为正数"}};
    for (const auto& c : cases) {
        host.messages.clear();
        Run(c.rows, c.cols);
        EXPECT_EQ(host.messages, std::vector<std::string>{c.message});
        EXPECT_EQ(graphs.size(), 1u);
        EXPECT_EQ(tree.Count(), 0u);
    }
    TGraphList empty;
    host.messages.clear();
    TMatrixDuplicator(host).DuplicateGraphsInMatrix(&empty, 2, 2, 0, 0, &tree);
    TMatrixDuplicator(host).DuplicateGraphsInMatrix(nullptr, 2, 2, 0, 0, &tree);
    EXPECT_EQ(host.messages, (std::vector<std::string>{"没有可复制的图形", "没有可复制的图形"}));
    EXPECT_EQ(host.matrix_controllers_calls, 0);
}

TEST_F(Matrix, OneByOneCopiesNothingButRebuildsControllers) {
    AddChain(1, 1, {{0, 0}});
    Run(1, 1);
    EXPECT_EQ(graphs.size(), 1u);
    EXPECT_EQ(host.matrix_controllers_calls, 1);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(Matrix, OneControllerTemplateNumbersCellsInRowOrder) {
    AddChain(1, 2, {{0, 0}, {0, 100}});
    for (int i = 0; i < 3; ++i) AddChain(1, 3 + i, {{20, 0}});  // four chains in all
    Run(2, 3);
    ASSERT_EQ(graphs.size(), 4u + 5 * 4);
    EXPECT_EQ(graphs[4]->graph_id(), 5);
    // Cell (row 1, column 2) is the fifth copied cell; its first chain is the first source's copy.
    const TGraph& g = *graphs[4 + 4 * 4];
    EXPECT_EQ(g.GC(), 1 + 2 + 3 * 1);
    EXPECT_EQ(g.GP(), 2);
    EXPECT_EQ(g.GTXT(), "C6-P2");
    EXPECT_EQ(host.messages, std::vector<std::string>{"已创建 20 个新图形，形成 2x3 矩阵"});
    EXPECT_EQ(host.matrix_controllers_calls, 1);
}

TEST_F(Matrix, TwoControllerTemplateGetsDistinctControllerNumbers) {
    AddChain(1, 1, {{0, 0}, {10, 0}});
    AddChain(2, 1, {{0, 20}, {10, 20}});
    Run(2, 3);
    ASSERT_EQ(graphs.size(), 12u);
    std::map<std::int32_t, int> perController;
    for (const auto& g : graphs) ++perController[g->GC()];
    EXPECT_EQ(perController.size(), 12u);  // every cell and template controller has its own number
    for (const auto& [c, n] : perController) EXPECT_EQ(n, 1) << c;
    // Row 1, column 2: cell 5, span 2.
    EXPECT_EQ(graphs[2 + 4 * 2]->GC(), 1 + 5 * 2);
    EXPECT_EQ(graphs[2 + 4 * 2 + 1]->GC(), 2 + 5 * 2);
    // Column 1 of row 0 copies controller 2 to 4, not onto a copy of controller 1.
    EXPECT_EQ(graphs[3]->GC(), 4);
    EXPECT_EQ(host.messages, std::vector<std::string>{"已创建 10 个新图形，形成 2x3 矩阵"});
}

TEST_F(Matrix, CopiesLampsAndWiresIntoTheCell) {
    TGraph& src = AddChain(3, 1, {{0, 0}, {40, 0}, {40, 100}});
    // A wire to a lamp whose number the chain does not have is not copied.
    TGraph& other = AddChain(4, 1, {{500, 500}}, {9});
    src.AddEdge(std::make_unique<TGraphEdge>(src.Nodes()[0], other.Nodes()[0], 1u));
    Run(2, 2, 7, 3);
    // Lamps span 500 in X and Y; cir_size 5.
    const double colStep = 500 + 10 + 3, rowStep = 500 + 10 + 7;
    const TGraph& copy = *graphs[2 + 2 * 2];  // row 1, column 1, first source
    ASSERT_EQ(copy.Nodes().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const TGraphNode& a = *src.Nodes()[i];
        const TGraphNode& b = *copy.Nodes()[i];
        EXPECT_FLOAT_EQ(b.X, static_cast<float>(a.X + colStep));
        EXPECT_FLOAT_EQ(b.Y, static_cast<float>(a.Y + rowStep));
        EXPECT_EQ(b.Color(), a.Color());
        EXPECT_EQ(b.fcolor(), a.fcolor());
        EXPECT_EQ(b.Radius(), a.Radius());
        EXPECT_EQ(b.NID(), a.NID());
        EXPECT_EQ(b.Text, copy.GTXT());
        EXPECT_FALSE(b.Selected());
    }
    ASSERT_EQ(copy.Edges().size(), 2u);
    EXPECT_EQ(copy.Edges()[1]->Node1, copy.Nodes()[1]);
    EXPECT_EQ(copy.Edges()[1]->Node2, copy.Nodes()[2]);
    EXPECT_EQ(copy.Edges()[1]->Color(), 0xFF00FF00u);
    EXPECT_FLOAT_EQ(copy.MinX(), static_cast<float>(colStep) - 2);

    // Only the copies are in the index: 3 cells x (3 + 2 + 1 + 0) elements.
    EXPECT_EQ(tree.Count(), 3u * 6);
    EXPECT_EQ(src.Nodes().size(), 3u);  // the template keeps its lamps
    EXPECT_EQ(src.Nodes()[0]->X, 0);
}

// A product of a 2-row, 4-column lamp grid, repeated in 3 rows and 2
// columns: one grid of 6 x 8 in which every cell has exactly one lamp, the
// template at the top left.
TEST_F(Matrix, CopiesContinueTheTemplatesLampGrid) {
    host.canvas.h = 2;
    host.canvas.w = 4;
    for (std::int32_t row = 1; row <= 2; ++row) {
        // Row 1 is the bottom row of the view, at the larger Y.
        TGraph& g = AddChain(1, row, {{0, 0}, {10, 0}, {20, 0}, {30, 0}});
        for (std::int32_t col = 1; col <= 4; ++col) {
            TGraphNode& n = *g.Nodes()[col - 1];
            n.Y = row == 1 ? 20.f : 0.f;
            n.SetRow(row);
            n.SetCol(col);
        }
    }
    // A lamp the grid does not cover stays outside it in every copy.
    TGraphNode& outside = *AddChain(2, 1, {{50, 50}}).Nodes()[0];
    outside.SetRow(0);
    outside.SetCol(0);
    Run(3, 2);
    EXPECT_EQ(host.canvas.h, 6);
    EXPECT_EQ(host.canvas.w, 8);

    std::map<std::pair<std::int32_t, std::int32_t>, int> cells;
    std::multimap<float, std::int32_t> rowsByY;  // the grid row of every lamp by its place on screen
    for (const auto& g : graphs) {
        for (const TGraphNode* n : g->Nodes()) {
            if (g->GC() % 2 == 0) {  // copies of controller 2
                EXPECT_EQ(n->Row(), 0);
                EXPECT_EQ(n->Col(), 0);
                continue;
            }
            ++cells[{n->Row(), n->Col()}];
            rowsByY.emplace(n->Y, n->Row());
        }
    }
    ASSERT_EQ(cells.size(), 6u * 8);
    for (const auto& [cell, lamps] : cells) {
        EXPECT_GE(cell.first, 1);
        EXPECT_LE(cell.first, 6);
        EXPECT_GE(cell.second, 1);
        EXPECT_LE(cell.second, 8);
        EXPECT_EQ(lamps, 1) << cell.first << "/" << cell.second;
    }
    // Lower on screen is a lower grid row, across the matrix rows too.
    std::int32_t previous = 7;
    for (const auto& [y, row] : rowsByY) {
        EXPECT_LE(row, previous) << y;
        previous = row;
    }
    // The template sits in the top matrix row: grid rows 5 and 6, columns 1 to 4.
    EXPECT_EQ(graphs[0]->Nodes()[0]->Row(), 5);
    EXPECT_EQ(graphs[1]->Nodes()[3]->Row(), 6);
    EXPECT_EQ(graphs[1]->Nodes()[3]->Col(), 4);
}

TEST_F(Matrix, RowStepFromTheTemplateHeight) {
    AddChain(1, 1, {{0, 0}, {0, 100}});
    Run(2, 1);
    EXPECT_FLOAT_EQ(graphs[1]->Nodes()[0]->Y, 110);
}

TEST_F(Matrix, DuplicateLampNumbersRefuseBeforeCopying) {
    AddChain(1, 1, {{0, 0}, {10, 0}});
    AddChain(2, 1, {{0, 0}, {10, 0}, {20, 0}}, {1, 2, 1});
    try {
        Run(2, 2);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Chain C2-P1 holds two lamps numbered 1");
    }
    EXPECT_EQ(graphs.size(), 2u);
    EXPECT_EQ(host.matrix_controllers_calls, 0);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(Matrix, ControllerNumbersThatWouldOverflowAreRefused) {
    AddChain(2147483000, 1, {{0, 0}});
    EXPECT_THROW(Run(100, 100), std::runtime_error);
    EXPECT_EQ(graphs.size(), 1u);
}

}  // namespace
}  // namespace qv
