/*
 * Tests how controllers are built from lamp chains. BuildControllersFromGraphs groups chains by
 * controller number into controllers of one model and returns the tree the window shows.
 * AttachLoadedPorts rebuilds port lists from the chain ids stored in a file. The window tests
 * check tree clicks and the design lock. Each port line reads as port, chain label and lamp count
 * in brackets.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>

#include "layout_core/controller_builder.h"
#include "support/editor_fixture.h"

namespace qv::test {
namespace {

// Builds a chain on controller c, port p, labelled by PortLabel, with lamps 10 units apart along
// x. Its id defaults to its index in the list.
void AddChain(TGraphList& graphs, std::int32_t c, std::int32_t p, int lamps, std::int32_t id = -1) {
  auto g = std::make_unique<TGraph>(id >= 0 ? id : static_cast<std::int32_t>(graphs.size()), nullptr);
  g->SetGC(c);
  g->SetGP(p);
  g->SetGTXT(PortLabel(c, p));
  for (int i = 0; i < lamps; ++i) {
    g->AddNode(std::make_unique<TGraphNode>(10.0f * i, 0.0f, 0xFFFF0000, 3.0f, i + 1, g->GTXT(), false, i + 1, 1));
  }
  graphs.push_back(std::move(g));
}

// A model of `ports` ports, with max 1024, controller id 4 and cchip 2; the built controllers must
// copy these values.
contro_parameters Model(std::int32_t ports) {
  contro_parameters p;
  p.t_name = "M";
  p.portn = ports;
  p.portmax = 1024;
  p.controllerID = 4;
  p.cchip = 2;
  return p;
}

std::vector<std::string> Lines(const ControllerTreeRoot& root) {
  std::vector<std::string> out;
  for (const auto& p : root.ports) out.push_back(p.text);
  return out;
}

TEST(ControllerBuilderTest, OneControllerPerNumberInAscendingOrder) {
  TGraphList graphs;
  AddChain(graphs, 3, 1, 2);
  AddChain(graphs, 1, 2, 5);
  // An empty chain on C1-P1 still takes port 1 and shows a count of 0.
  AddChain(graphs, 1, 1, 0);
  ControllerList controllers;
  // Controllers come in ascending number, so C1 is first although C3 was added first.
  const ControllerTree tree = BuildControllersFromGraphs(graphs, controllers, Model(4));
  ASSERT_EQ(controllers.size(), 2u);
  ASSERT_EQ(tree.size(), 2u);
  EXPECT_EQ(tree[0].text, "M[1]");
  EXPECT_EQ(tree[1].text, "M[2]");
  // Ports without a chain show an empty label and a count of 0.
  EXPECT_EQ(Lines(tree[0]), (std::vector<std::string>{"P1: C1-P1 [0]", "P2: C1-P2 [5]", "P3:  [0]", "P4:  [0]"}));
  EXPECT_EQ(Lines(tree[1]), (std::vector<std::string>{"P1: C3-P1 [2]", "P2:  [0]", "P3:  [0]", "P4:  [0]"}));
  const TController_Class& first = *controllers[0];
  EXPECT_EQ(first.t_name, "M");
  EXPECT_EQ(first.port_n, 4);
  EXPECT_EQ(first.port_nmax, 1024);
  EXPECT_EQ(first.controllerID, 4);
  EXPECT_EQ(first.cchip, 2);
  // port_t is the longest chain's lamp count (5), and port_nmax_t is that count rounded up to a
  // multiple of 512.
  EXPECT_EQ(first.port_t, 5);
  EXPECT_EQ(first.port_nmax_t, 512);
  ASSERT_EQ(first.portlist.size(), 4u);
  EXPECT_EQ(first.portlist[0], graphs[2].get());
  EXPECT_EQ(first.portlist[1], graphs[1].get());
  EXPECT_EQ(first.portlist[2], nullptr);
  // Graphid holds each port's chain id, with -1 for unused ports. It always has eight slots,
  // whatever the model's port count.
  EXPECT_EQ(first.Graphid, (std::array<std::int32_t, 8>{2, 1, -1, -1, -1, -1, -1, -1}));
  EXPECT_TRUE(first.ic.empty());
}

TEST(ControllerBuilderTest, RootsAreNumberedWhateverTheControllerNumbers) {
  TGraphList graphs;
  AddChain(graphs, 5, 1, 1);
  AddChain(graphs, 2, 1, 1);
  ControllerList controllers;
  const ControllerTree tree = BuildControllersFromGraphs(graphs, controllers, Model(1));
  ASSERT_EQ(tree.size(), 2u);
  // Roots are numbered by position, 1 and 2, not by controller numbers 2 and 5.
  EXPECT_EQ(tree[0].text, "M[1]");
  EXPECT_EQ(tree[1].text, "M[2]");
  EXPECT_EQ(controllers[0]->portlist[0], graphs[1].get());
}

TEST(ControllerBuilderTest, LongestPortRoundsUpTo512) {
  // A count of 0 stays 0, counts from 1 to 512 give 512, and 513 gives 1024.
  const std::pair<int, int> cases[] = {{0, 0}, {1, 512}, {512, 512}, {513, 1024}};
  for (const auto& [lamps, rounded] : cases) {
    TGraphList graphs;
    AddChain(graphs, 1, 1, lamps);
    ControllerList controllers;
    BuildControllersFromGraphs(graphs, controllers, Model(2));
    EXPECT_EQ(controllers[0]->port_t, lamps);
    EXPECT_EQ(controllers[0]->port_nmax_t, rounded) << lamps;
  }
}

TEST(ControllerBuilderTest, PortsOutsideTheModelAndRepeatedPorts) {
  TGraphList graphs;
  AddChain(graphs, 1, 2, 3);   // replaced by the later chain on port 2
  AddChain(graphs, 1, 2, 4);
  AddChain(graphs, 1, 0, 7);   // outside: no port, not counted
  AddChain(graphs, 1, 11, 9);  // outside a 10-port model
  AddChain(graphs, 1, 9, 1);   // a port, but no chain id slot
  ControllerList controllers;
  const ControllerTree tree = BuildControllersFromGraphs(graphs, controllers, Model(10));
  const TController_Class& c = *controllers[0];
  // Port 2 holds the later chain, and port 9 holds the chain at index 4.
  EXPECT_EQ(c.portlist[1], graphs[1].get());
  EXPECT_EQ(c.portlist[8], graphs[4].get());
  EXPECT_EQ(c.Graphid[1], 1);
  // The replaced chain (3 lamps) and the chains outside the model (7 and 9 lamps) are not counted;
  // the longest attached chain has 4 lamps.
  EXPECT_EQ(c.port_t, 4);
  // The tree lists all ten ports of the model.
  EXPECT_EQ(tree[0].ports.size(), 10u);
  EXPECT_EQ(tree[0].ports[1].text, "P2: C1-P2 [4]");

  ControllerList matrix;
  // In the matrix build, each chain gets its own line in list order, even replaced ones and those
  // outside the model. Chains outside the model get port -1 and no label. Then the unused ports
  // follow in ascending order, with one space before the count where the plain build has two.
  const ControllerTree m = BuildControllersFromGraphs(graphs, matrix, Model(10), true);
  std::vector<std::pair<std::string, int>> lines;
  for (const auto& p : m[0].ports) lines.emplace_back(p.text, p.port);
  const std::vector<std::pair<std::string, int>> expected = {
      {"P2: C1-P2 [3]", 1}, {"P2: C1-P2 [4]", 1}, {"P0: [0]", -1},   {"P11: [0]", -1}, {"P9: C1-P9 [1]", 8},
      {"P1: [0]", 0},       {"P3: [0]", 2},       {"P4: [0]", 3},     {"P5: [0]", 4},   {"P6: [0]", 5},
      {"P7: [0]", 6},       {"P8: [0]", 7},       {"P10: [0]", 9}};
  EXPECT_EQ(lines, expected);
}

TEST(ControllerBuilderTest, LoadedPortsFollowTheChainIds) {
  TGraphList graphs;
  AddChain(graphs, 1, 1, 2, 0);
  AddChain(graphs, 1, 2, 3, 1);
  AddChain(graphs, 1, 3, 4, 2);
  AddChain(graphs, 1, 4, 5, 1);  // same id as the second: the first one wins
  ControllerList controllers;
  controllers.push_back(std::make_unique<TController_Class>(8, "X"));
  controllers[0]->port_n = 4;
  // Port 1 names chain id 0, port 2 names id 1, and port 4 names id 7, which no chain has.
  controllers[0]->Graphid = {0, 1, -1, 7, -1, -1, -1, -1};
  // A port that names a chain the file does not have is refused, not left empty.
  try {
    AttachLoadedPorts(controllers, graphs);
    ADD_FAILURE() << "a port naming chain 7 was attached";
  } catch (const std::runtime_error& e) {
    // The message numbers the controller and the port from 1.
    EXPECT_STREQ(e.what(), "Controller 1, port 4: chain 7 is not in the file");
  }
  controllers[0]->Graphid[3] = -1;
  // Chains are found by id, not by list position. The fourth chain repeats id 1, and port 2 still
  // gets the second chain.
  const ControllerTree tree = AttachLoadedPorts(controllers, graphs);
  EXPECT_EQ(controllers[0]->portlist,
            (std::vector<TGraph*>{graphs[0].get(), graphs[1].get(), nullptr, nullptr}));
  ASSERT_EQ(tree.size(), 1u);
  EXPECT_EQ(tree[0].text, "X[1]");
  EXPECT_EQ(Lines(tree[0]), (std::vector<std::string>{"P1: C1-P1 [2]", "P2: C1-P2 [3]", "P3:  [0]", "P4:  [0]"}));

  // Ten ports exceed the eight Graphid slots: the port list grows to ten, and the extra ports stay
  // empty.
  controllers[0]->port_n = 10;
  AttachLoadedPorts(controllers, graphs);
  EXPECT_EQ(controllers[0]->portlist.size(), 10u);
  EXPECT_EQ(controllers[0]->portlist[9], nullptr);

  // Any port count above kMaxControllerPorts is refused.
  controllers[0]->port_n = kMaxControllerPorts + 1;
  EXPECT_THROW(AttachLoadedPorts(controllers, graphs), std::runtime_error);
}

// The controller tree in the window: clicking a controller or one of its
// ports selects exactly those lamps.
TEST_F(EditorTest, TreeClicksSelectTheControllersOrThePortsLamps) {
  Start();
  TForm1& f = main();
  // Three chains: C1-P1 with 2 lamps, C1-P3 with 3 and C2-P1 with 4.
  AddChain(f.Document().Graphs, 1, 1, 2);
  AddChain(f.Document().Graphs, 1, 3, 3);
  AddChain(f.Document().Graphs, 2, 1, 4);
  z_canvas_class c = f.p_canvas();
  // The model is also placed on the canvas record, for the matrix build, which is given no model.
  c.controller_type = Model(4);
  f.set_p_canvas(c);
  // Counts the selected lamps of each chain, in list order.
  auto selected = [&] {
    std::vector<int> counts;
    for (const auto& g : f.Document().Graphs) {
      int n = 0;
      for (const TGraphNode* node : g->Nodes()) n += node->Selected();
      counts.push_back(n);
    }
    return counts;
  };
  for (bool matrix : {false, true}) {
    if (matrix) {
      f.MatrixControllers();
    } else {
      f.BuildControllersFromGraphs(f.Document().Graphs, f.Document().Controllers, Model(4));
    }
    QTreeWidgetItem* root0 = f.TreeView1->topLevelItem(0);
    // In the matrix tree the chain on port 3 is the second line, not the third.
    QTreeWidgetItem* port3 = root0->child(matrix ? 1 : 2);
    ASSERT_TRUE(port3->text(0).startsWith(QStringLiteral("P3: C1-P3")));
    f.TreeView1->setCurrentItem(port3);
    f.TreeView1Click();
    // Clicking the port 3 line selects only the three lamps of the second chain.
    EXPECT_EQ(selected(), (std::vector<int>{0, 3, 0})) << matrix;
    f.TreeView1->setCurrentItem(f.TreeView1->topLevelItem(1));
    f.TreeView1Click();
    // Clicking the second root selects C2's chain and clears the earlier selection.
    EXPECT_EQ(selected(), (std::vector<int>{0, 0, 4})) << matrix;
    f.TreeView1->setCurrentItem(root0);
    f.TreeView1Click();
    EXPECT_EQ(selected(), (std::vector<int>{2, 3, 0})) << matrix;
    // Button1Click clears every selection before the next pass.
    f.Button1Click();
    EXPECT_EQ(selected(), (std::vector<int>{0, 0, 0})) << matrix;
  }
}

TEST_F(EditorTest, DesignLockSwitchesPagesToolsAndCaptions) {
  Start();
  TForm1& f = main();
  AddChain(f.Document().Graphs, 1, 1, 2);
  // AddChain colours lamps red; the frame colour is set to green so the lock's effect on it can be
  // seen.
  f.Document().Graphs[0]->Nodes()[0]->set_fcolor(0xFF00FF00);
  f.lock->setChecked(true);
  // lockClick reads the state of the lock check box.
  f.lockClick();
  EXPECT_TRUE(f.p_canvas().lock);
  EXPECT_EQ(f.PageControl1->currentIndex(), 1);
  EXPECT_FALSE(f.Panel5->isHidden());
  EXPECT_TRUE(f.b_video->isEnabled());
  EXPECT_TRUE(f.Animatio->isEnabled());
  EXPECT_EQ(f.lock->text(), QStringLiteral("锁定"));
  // Not playing: the frame colours give way to the lamps' own.
  EXPECT_EQ(f.Document().Graphs[0]->Nodes()[0]->fcolor(), 0xFFFF0000u);

  f.lock->setChecked(false);
  f.lockClick();
  EXPECT_FALSE(f.p_canvas().lock);
  EXPECT_EQ(f.PageControl1->currentIndex(), 0);
  EXPECT_TRUE(f.Panel5->isHidden());
  EXPECT_FALSE(f.b_video->isEnabled());
  EXPECT_FALSE(f.Animatio->isEnabled());
  EXPECT_TRUE(f.b_outbmp->isEnabled());
  // The lock button's caption differs between the two states.
  EXPECT_EQ(f.lock->text(), QStringLiteral("设计"));
}

TEST_F(EditorTest, DesignLockDuringPlaybackKeepsFrameColoursAndWithoutLanguageFileOnlyTheFlag) {
  // With the Languages folder gone, locking still sets the flag and fails on nothing.
  std::filesystem::remove_all(folder.system() / "Languages");
  Start();
  TForm1& f = main();
  AddChain(f.Document().Graphs, 1, 1, 1);
  f.Document().Graphs[0]->Nodes()[0]->set_fcolor(0xFF00FF00);
  z_canvas_class c = f.p_canvas();
  // With stop_play_bool set, the lock keeps the frame colour and leaves the page as it was.
  c.stop_play_bool = true;
  f.set_p_canvas(c);
  const int page = f.PageControl1->currentIndex();
  f.lock->setChecked(true);
  f.lockClick();
  EXPECT_TRUE(f.p_canvas().lock);
  EXPECT_EQ(f.PageControl1->currentIndex(), page);
  EXPECT_EQ(f.Document().Graphs[0]->Nodes()[0]->fcolor(), 0xFF00FF00u);
}

}  // namespace
}  // namespace qv::test
