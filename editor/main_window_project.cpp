#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <filesystem>
#include <stdexcept>

#include "editor/frame_strip.h"
#include "editor/main_window.h"
#include "editor/staging_host.h"
#include "editor/user_prompts.h"
#include "layout_core/app_data.h"
#include "layout_core/app_data_io.h"
#include "layout_core/frame_store.h"
#include "layout_core/quad_tree.h"

namespace qv {

struct StagedProject {
  std::unique_ptr<StagingHost> host;
  std::unique_ptr<TAppData> root;
};

void TForm1::SaveGraphToFile(const std::string& FileName) {
  TAppData root(*this, FQuadTree.get());
  for (const auto& g : Graphs) root.Graphs().push_back(g.get());
  for (const auto& c : Controllers) root.Contros().push_back(c.get());
  for (const auto& e : FIndexMap) root.FIndexMap().push_back(e.get());
  SaveProjectFile(root, FileName);
}

std::unique_ptr<StagedProject> TForm1::ReadProject(const std::string& file_name) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file_name, ec)) {
    throw std::runtime_error("文件 " + file_name + " 不存在。");
  }
  auto staged = std::make_unique<StagedProject>();
  staged->host = std::make_unique<StagingHost>(*this);
  staged->root = std::make_unique<TAppData>(*staged->host, FQuadTree.get());
  try {
    LoadProjectFile(*staged->root, file_name);
  } catch (const JsonParseError&) {
    throw std::runtime_error("无效的 JSON 数据");
  }
  // The first effect becomes current: a project without one cannot load.
  if (staged->root->FIndexMap().empty()) throw std::out_of_range("List index out of bounds (0)");
  for (const TController_Class* c : staged->root->Contros()) {
    if (c->port_n < 0 || c->port_n > kMaxControllerPorts) {
      throw std::runtime_error("Invalid port_n: " + std::to_string(c->port_n));
    }
  }
  return staged;
}

void TForm1::CommitProject(StagedProject& staged, const std::string& file_name) {
  ClearGraphs();
  Controllers.clear();
  FIndexMap.clear();

  TAppData& root = *staged.root;
  FIndexMap = root.TakeIndexMap();
  Graphs = root.TakeGraphs();
  Controllers = root.TakeContros();
  if (root.ReadBgPoints()) {
    *FBgPoint = *root.ReadBgPoints();
    FLatticeStale = true;
  }
  z_canvas_class c = root.CanvasData();
  if (!file_name.empty()) {
    // The project lives where it was opened from, whatever path it carries.
    const std::filesystem::path file(file_name);
    c.p_file = file_name;
    c.p_path = (file.parent_path() / file.stem()).string();
  }
  set_p_canvas(c);
  ShowLampGridSize();

  const z_canvas_class now = p_canvas();
  TotalFrames = FIndexMap.at(static_cast<std::size_t>(now.hy_n))->Count();
  StringGrid1->SetColCount(TotalFrames);
  StringGrid1->setEnabled(true);
  TotalFrames_d = 0;
  StringGrid2->SetColCount(TotalFrames);
  ScrollBar1->setMaximum(TotalFrames - 1 >= 1 ? TotalFrames - 1 : 0);
  SetStatusText(4, QStringLiteral("TotalFrames:%1").arg(TotalFrames));

  TreeView2->clear();
  if (TotalFrames > 0) LoadFrameColors(0, Graphs);
  for (std::size_t k = 1; k <= FIndexMap.size(); ++k) {
    new QTreeWidgetItem(TreeView2, QStringList(QStringLiteral("Effect[%1]").arg(k)));
  }
  TreeView2->setCurrentItem(TreeView2->topLevelItem(0));
  Button2->setText(TreeView2->topLevelItem(0)->text(0));
  CellDraw();

  FillControllerTree(AttachLoadedPorts(Controllers, Graphs));

  z_canvas_class after = p_canvas();
  after.lock = lock->isChecked();
  set_p_canvas(after);
}

void TForm1::LoadGraphFromFile(const std::string& file_name) {
  auto staged = ReadProject(file_name);
  CommitProject(*staged, file_name);
}

void TForm1::ResetForLoad() {
  ClearGraphs();
  Controllers.clear();
  FIndexMap.clear();
  Timer1->stop();
  tim_mov->stop();
  TotalFrames = 0;
  TotalFrames_d = 0;
  StringGrid1->SetColCount(0);
  StringGrid2->SetColCount(0);
  TreeView1->clear();
  TreeView2->clear();
  z_canvas_class c = p_canvas();
  c.GlobalScale = 1;
  c.GlobalOffsetX = c.GlobalOffsetY = 0;
  c.GlobalScaleCenterX = c.GlobalScaleCenterY = 0;
  c.m_bool = false;
  c.m_hasnumber = false;
  c.stop_play_bool = false;
  c.lock = lock->isChecked();
  set_p_canvas(c);
}

void TForm1::ApplyLockPages() {
  const bool locked = lock->isChecked();
  PageControl1->setCurrentIndex(locked ? 1 : 0);
  Panel5->setVisible(locked);
  PageControl1->setVisible(true);
  ApplyLockedTools(locked, false);
}

void TForm1::b_LoadClick() {
  const auto file = Prompts().OpenFileName(this, QStringLiteral("*.VQ|*.vq|zxv Files|*.zxv"), QString());
  if (!file) return;
  const std::string name = file->toStdString();
  std::unique_ptr<StagedProject> staged;
  try {
    staged = ReadProject(name);
  } catch (const std::exception& e) {
    // A file that cannot be read leaves the document as it was.
    ShowMessage(QStringLiteral("Failed to load.: ") + QString::fromStdString(e.what()));
    return;
  }
  try {
    ResetForLoad();
    CommitProject(*staged, name);
    SetDocumentModified(false);
    ApplyLockPages();
    Button1Click();
    RedrawAll();
    ShowMessage(QStringLiteral("Loading successful.: ") + *file);
  } catch (const std::exception& e) {
    ShowMessage(QStringLiteral("Failed to load.: ") + QString::fromStdString(e.what()));
    ClearGraphs();
    Controllers.clear();
    FIndexMap.clear();
    SetDocumentModified(false);
  }
}

void TForm1::openmatrix(const std::string& filname) {
  std::unique_ptr<StagedProject> staged;
  try {
    staged = ReadProject(filname);
  } catch (const std::exception& e) {
    ShowMessage(QStringLiteral("Failed to load.: ") + QString::fromStdString(e.what()));
    return;
  }
  try {
    Controllers.clear();
    ResetForLoad();
    // A template keeps the project path it carries.
    CommitProject(*staged, std::string());
    ApplyLockPages();
    Button1Click();
  } catch (const std::exception& e) {
    ShowMessage(QStringLiteral("Failed to load.: ") + QString::fromStdString(e.what()));
    ClearGraphs();
    Controllers.clear();
    FIndexMap.clear();
  }
}

void TForm1::b_saveClick() {
  const z_canvas_class c = p_canvas();
  const QString file = QString::fromStdString(c.p_file);
  if (!Prompts().AskYesNo(this, QStringLiteral("Prompt"), file + QStringLiteral("Has the file been saved?"))) return;
  SaveDocument();
}

}  // namespace qv
