#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>

#include "editor/frame_strip.h"
#include "editor/layout_view.h"
#include "editor/main_window.h"
#include "editor/tool_icons.h"
#include "layout_core/dxf_reader.h"
#include "layout_core/frame_store.h"
#include "layout_core/ini_file_manager.h"
#include "layout_core/quad_tree.h"

namespace qv {
namespace {

constexpr int kPortRole = Qt::UserRole;
constexpr TAlphaColor kWireBlue = 0xFF0000FF;

}  // namespace

void TForm1::ClearGraphs() {
  for (auto& ctl : Controllers) ctl->portlist.clear();
  if (FQuadTree) FQuadTree->Clear();
  Graphs.clear();
}

void TForm1::opendxf(const std::string& fil, const contro_parameters& tt_C) {
  CommitDrawing(ReadDrawing(fil), tt_C);
}

std::unique_ptr<TDXFData> TForm1::ReadDrawing(const std::string& fil) {
  auto reader = std::make_unique<TDXFData>(*this);
  reader->LoadFromDXF(fil, Panel3->width(), Panel3->height(), nullptr, FQuadTree.get());
  FLatticeStale = true;
  return reader;
}

void TForm1::CommitDrawing(std::unique_ptr<TDXFData> reader, const contro_parameters& tt_C) {
  ClearGraphs();
  dxf_c = std::move(reader);
  GenerateGraphsFromControllers();
  BuildControllersFromGraphs(Graphs, Controllers, tt_C);
  SetDocumentModified();
  z_canvas_class c = p_canvas();
  c.lock = lock->isChecked();
  set_p_canvas(c);
  RedrawAll();
  // Texts that miss the label form would otherwise put lamps on controller 0 unnoticed.
  const std::string unlabelled = UnlabelledTextsMessage(dxf_c->UnlabelledTexts);
  if (!unlabelled.empty()) ShowMessage(unlabelled);
}

void TForm1::GenerateGraphsFromControllers() {
  ClearGraphs();
  if (!dxf_c) return;
  for (const auto& port : dxf_c->TportLists) {
    auto chain = std::make_unique<TGraph>(static_cast<std::int32_t>(Graphs.size()), FQuadTree.get());
    chain->SetGC(port->c);
    chain->SetGP(port->p);
    chain->SetGTXT(port->txt);
    std::int32_t id = 1;
    TGraphNode* previous = nullptr;
    for (const auto& circle : port->cir) {
      circle->UsedInGraph = true;
      TGraphNode* node = chain->AddNode(std::make_unique<TGraphNode>(
          static_cast<float>(circle->Center.X), static_cast<float>(circle->Center.Y),
          ACIColorToAlphaColor(circle->Color), static_cast<float>(circle->Radius), id, port->txt, false,
          circle->GridCol, circle->GridRow));
      if (previous) chain->AddEdge(std::make_unique<TGraphEdge>(previous, node, kWireBlue, false));
      previous = node;
      ++id;
    }
    Graphs.push_back(std::move(chain));
  }
}

void TForm1::FillControllerTree(const ControllerTree& tree) {
  TreeView1->clear();
  for (const ControllerTreeRoot& root : tree) {
    auto* item = new QTreeWidgetItem(TreeView1, QStringList(QString::fromStdString(root.text)));
    for (const ControllerTreePort& port : root.ports) {
      auto* child = new QTreeWidgetItem(item, QStringList(QString::fromStdString(port.text)));
      child->setData(0, kPortRole, port.port);
    }
  }
}

void TForm1::BuildControllersFromGraphs(const TGraphList& SourceGraphs, ControllerList& tControllers,
                                        const contro_parameters& tt_c) {
  FillControllerTree(qv::BuildControllersFromGraphs(SourceGraphs, tControllers, tt_c, false));
}

void TForm1::MatrixControllers() {
  FillControllerTree(qv::BuildControllersFromGraphs(Graphs, Controllers, p_zcanvas.controller_type, true));
}

void TForm1::lockClick() {
  const z_canvas_class before = p_canvas();
  if (!before.stop_play_bool) {
    for (const auto& g : Graphs) {
      if (!g) continue;
      for (TGraphNode* n : g->Nodes()) n->set_fcolor(n->Color());
    }
  }
  if (lg == "cn") Filename = (FFolders.program / "system" / "Languages" / "cn.ini").string();
  if (lg == "en") Filename = (FFolders.program / "system" / "Languages" / "en.ini").string();
  TIniFileManager ini;
  if (ini.LoadFromFile(Filename)) {
    const bool locked = lock->isChecked();
    lock->setIcon(ToolIcon(locked ? 4 : 5));
    PageControl1->setCurrentIndex(locked ? 1 : 0);
    PageControl1->setVisible(true);
    Panel5->setVisible(locked);
    lock->setText(QString::fromStdString(ini.ReadString(locked ? "lockdown" : "lock", "lg", "cn")));
    ApplyLockedTools(locked, true);
  }
  z_canvas_class c = p_canvas();
  c.lock = lock->isChecked();
  set_p_canvas(c);
  RedrawAll();
}

void TForm1::ApplyLockedTools(bool locked, bool includeFrameTools) {
  std::vector<QToolButton*> tools = {delcir, b_video, b_word, b_screenshot, b_outsd, play, stop};
  if (includeFrameTools) {
    tools.push_back(last);
    tools.push_back(First);
  }
  for (QToolButton* b : tools) {
    b->setChecked(false);
    b->setEnabled(locked);
  }
  if (includeFrameTools) Animatio->setEnabled(locked);
  b_outbmp->setChecked(false);
  b_outbmp->setEnabled(true);
}

void TForm1::TreeView1Click() {
  for (const auto& ctl : Controllers) {
    for (TGraph* chain : ctl->portlist) {
      if (!chain) continue;
      for (TGraphNode* n : chain->Nodes()) n->SetSelected(false);
    }
  }
  auto selectChain = [](TGraph* chain) {
    if (!chain) return;
    for (TGraphNode* n : chain->Nodes()) n->SetSelected(true);
  };
  if (QTreeWidgetItem* item = TreeView1->currentItem()) {
    if (!item->parent()) {
      const int index = TreeView1->indexOfTopLevelItem(item);
      if (index >= 0 && index < static_cast<int>(Controllers.size())) {
        for (TGraph* chain : Controllers[index]->portlist) selectChain(chain);
      }
    } else {
      const int index = TreeView1->indexOfTopLevelItem(item->parent());
      const int port = item->data(0, kPortRole).toInt();
      if (index >= 0 && index < static_cast<int>(Controllers.size())) {
        const auto& ports = Controllers[index]->portlist;
        if (port >= 0 && port < static_cast<int>(ports.size())) selectChain(ports[port]);
      }
    }
  }
  RedrawAll();
}

void TForm1::Button1Click() {
  for (const auto& ctl : Controllers) {
    for (TGraph* chain : ctl->portlist) {
      if (!chain) continue;
      for (TGraphNode* n : chain->Nodes()) n->SetSelected(false);
    }
  }
  RedrawAll();
}

void TForm1::ResetEffectsToOne() {
  FIndexMap.clear();
  TotalFrames = 0;
  StringGrid1->SetColCount(0);
  StringGrid1->setEnabled(false);
  FIndexMap.push_back(std::make_unique<TFrameGraphManager>());
  TreeView2->clear();
  for (std::size_t k = 1; k <= FIndexMap.size(); ++k) {
    new QTreeWidgetItem(TreeView2, QStringList(QStringLiteral("Effect[%1]").arg(k)));
  }
  TreeView2->setCurrentItem(TreeView2->topLevelItem(0));
  Button2->setText(TreeView2->currentItem()->text(0));
  z_canvas_class c = p_canvas();
  c.hy_n = 0;
  set_p_canvas(c);
  CellDraw();
}

void TForm1::ShowLampGridSize() {
  const z_canvas_class c = p_canvas();
  SetStatusText(0, QStringLiteral("ROW:%1COL:%2").arg(c.h).arg(c.w));
}

}  // namespace qv
