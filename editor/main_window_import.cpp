/*
 * Replaces the loaded drawing and keeps the controller tree and the lock state in step with it.
 * opendxf builds import options from the file, the model parameters, the canvas and Panel3's size.
 * CommitDrawing then swaps the new document in, stops both timers, leaves one empty effect and
 * refreshes the trees, status and lamps. TreeView1 lists each controller with its ports as
 * children, and each port child stores its index under kPortRole. Clicking an item selects the
 * lamps of that controller or port.
 */
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "editor/frame_strip.h"
#include "editor/import_warnings.h"
#include "editor/layout_view.h"
#include "editor/main_window.h"
#include "editor/tool_icons.h"
#include "layout_core/dxf_reader.h"
#include "layout_core/frame_store.h"
#include "layout_core/ini_file_manager.h"
#include "layout_core/quad_tree.h"

namespace qv {
namespace {

// This is the role under which a port child keeps its index into its controller's portlist.
constexpr int kPortRole = Qt::UserRole;

}  // namespace

void TForm1::ClearGraphs() { FDocument->ClearChains(); }

DrawingImportOptions TForm1::ImportOptions(const std::string& fil, const contro_parameters& tt_C) const {
  DrawingImportOptions options;
  options.File = fil;
  options.Model = tt_C;
  options.Canvas = p_canvas();
  options.ScreenWidth = Panel3->width();
  options.ScreenHeight = Panel3->height();
  return options;
}

void TForm1::opendxf(const std::string& fil, const contro_parameters& tt_C) {
  CommitDrawing(ImportDrawing(ImportOptions(fil, tt_C)));
}

void TForm1::CommitDrawing(DrawingImportResult result) {
  Timer1->stop();
  tim_mov->stop();
  // After the swap, result.Document holds the previous document.
  FDocument->Swap(*result.Document);
  // The replaced document goes now, before anything shows the new one.
  result.Document.reset();
  FLatticeStale = true;
  ResetEffectsToOne();
  FillControllerTree(result.Tree);
  z_canvas_class c = p_canvas();
  // The canvas lock follows the lock button, which the swap does not change.
  c.lock = lock->isChecked();
  set_p_canvas(c);
  ShowLampGridSize();
  ShowLampColours();
  RedrawAll();
  // Lamps that no output would write are named now, not found missing on the
  // card; in one box, however many kinds there are.
  const QStringList warnings = ImportWarningTexts(FDocument->Report, result.Warnings);
  if (!warnings.isEmpty()) ShowMessage(warnings.join(QStringLiteral("\n\n")));
}

void TForm1::GenerateGraphsFromControllers() { FDocument->ChainsFromPorts(); }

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
  FillControllerTree(FDocument->BuildControllers(FDocument->Canvas.controller_type, true));
}

void TForm1::lockClick() {
  const z_canvas_class before = p_canvas();
  // While playback is not running, the lamps return to their own colours before the lock changes.
  if (!before.stop_play_bool) {
    for (const auto& g : FDocument->Graphs) {
      if (!g) continue;
      for (TGraphNode* n : g->Nodes()) n->set_fcolor(n->Color());
    }
  }
  if (lg == "cn") Filename = (FFolders.program / "system" / "Languages" / "cn.ini").string();
  if (lg == "en") Filename = (FFolders.program / "system" / "Languages" / "en.ini").string();
  TIniFileManager ini;
  // When the language file does not load, the icon, pages and tools stay as they were, yet the
  // canvas lock below still follows the button.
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
  // Locked again, the lamps show the frame the strip marks.
  if (c.lock && !before.stop_play_bool) {
    ShowStripFrame(StringGrid1->Col());
  } else {
    RedrawAll();
  }
}

void TForm1::ApplyLockedTools(bool locked, bool includeFrameTools) {
  std::vector<QToolButton*> tools = {delcir, b_video, b_word, b_screenshot, b_outsd, play, stop};
  if (includeFrameTools) {
    tools.push_back(last);
    tools.push_back(First);
  }
  for (QToolButton* b : tools) {
    b->setChecked(false);
    // These buttons are enabled only while locked, and each one is unchecked.
    b->setEnabled(locked);
  }
  if (includeFrameTools) Animatio->setEnabled(locked);
  // b_outbmp stays enabled in both states.
  b_outbmp->setChecked(false);
  b_outbmp->setEnabled(true);
}

void TForm1::TreeView1Click() {
  // Every controller lamp is deselected first, so only the clicked item's lamps remain selected.
  for (const auto& ctl : FDocument->Controllers) {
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
    // A top-level item selects every port chain of its controller, while a child selects a single
    // port.
    if (!item->parent()) {
      const int index = TreeView1->indexOfTopLevelItem(item);
      if (index >= 0 && index < static_cast<int>(FDocument->Controllers.size())) {
        for (TGraph* chain : FDocument->Controllers[index]->portlist) selectChain(chain);
      }
    } else {
      const int index = TreeView1->indexOfTopLevelItem(item->parent());
      const int port = item->data(0, kPortRole).toInt();
      if (index >= 0 && index < static_cast<int>(FDocument->Controllers.size())) {
        const auto& ports = FDocument->Controllers[index]->portlist;
        // A port index outside the list selects nothing.
        if (port >= 0 && port < static_cast<int>(ports.size())) selectChain(ports[port]);
      }
    }
  }
  RedrawAll();
}

void TForm1::Button1Click() {
  for (const auto& ctl : FDocument->Controllers) {
    for (TGraph* chain : ctl->portlist) {
      if (!chain) continue;
      for (TGraphNode* n : chain->Nodes()) n->SetSelected(false);
    }
  }
  RedrawAll();
}

// Leaves exactly one empty effect, selected in TreeView2 and made current as hy_n 0.
void TForm1::ResetEffectsToOne() {
  FDocument->Effects.clear();
  TotalFrames = 0;
  StringGrid1->SetColCount(0);
  StringGrid1->setEnabled(false);
  FDocument->Effects.push_back(std::make_unique<TFrameGraphManager>());
  TreeView2->clear();
  for (std::size_t k = 1; k <= FDocument->Effects.size(); ++k) {
    new QTreeWidgetItem(TreeView2, QStringList(QStringLiteral("Effect[%1]").arg(k)));
  }
  TreeView2->setCurrentItem(TreeView2->topLevelItem(0));
  // currentItem is set here, since one item was just added and made current.
  Button2->setText(TreeView2->currentItem()->text(0));
  z_canvas_class c = p_canvas();
  c.hy_n = 0;
  set_p_canvas(c);
  // CellDraw marks the document modified and sizes the strip to the empty effect.
  CellDraw();
}

void TForm1::ShowLampGridSize() {
  const z_canvas_class c = p_canvas();
  // The status shows row and column counts with no separator, for example "ROW:8COL:16".
  SetStatusText(0, QStringLiteral("ROW:%1COL:%2").arg(c.h).arg(c.w));
}

}  // namespace qv
