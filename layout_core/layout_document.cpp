/*
 * Builds, fills, reads and saves LayoutDocument. ImportDrawing loads a DXF into Drawing, makes one
 * chain per port list with ChainsFromPorts, and builds controllers. It then records an
 * ImportReport, whose warnings ImportReportMessages words. ReadProjectDocument loads a project
 * through TAppData and rethrows every failure as ProjectReadError naming the file.
 * SaveProjectDocument hands the document's chains, controllers and effects to a TAppData and saves
 * it. The quad tree and the controllers' portlists point into Graphs, so both are cleared before
 * the chains are destroyed.
 */
#include "layout_core/layout_document.h"

#include <algorithm>
#include <stdexcept>
#include <system_error>
#include <unordered_set>

#include "layout_core/app_data.h"
#include "layout_core/app_data_io.h"
#include "layout_core/quad_tree.h"

namespace qv {
namespace {

constexpr TAlphaColor kWireBlue = 0xFF0000FF;

// Labels {"A","B"} with total 5 give "\"A\", \"B\" and more."; with total 2 they end in ".".
std::string LabelList(const std::vector<std::string>& labels, std::size_t total) {
  std::string text;
  for (std::size_t i = 0; i < labels.size(); ++i) text += (i ? ", \"" : "\"") + labels[i] + "\"";
  text += total > labels.size() ? " and more." : ".";
  return text;
}

}  // namespace

// A message is added only for a report part that has something, in the order: unlabelled texts,
// labels beyond the model, lamps on no port.
std::vector<std::string> ImportReportMessages(const ImportReport& report) {
  std::vector<std::string> messages;
  if (std::string unlabelled = UnlabelledTextsMessage(report.UnlabelledTexts); !unlabelled.empty())
    messages.push_back(std::move(unlabelled));
  if (report.LabelsBeyondModel > 0) {
    const bool one = report.LabelsBeyondModel == 1;
    messages.push_back("The drawing has " + std::to_string(report.LabelsBeyondModel) +
                       (one ? " label that names a port" : " labels that name ports") +
                       " the controller model does not have: " +
                       LabelList(report.FirstLabelsBeyondModel, static_cast<std::size_t>(report.LabelsBeyondModel)));
  }
  if (report.LampsOnNoPort.Count > 0) {
    const std::int64_t n = report.LampsOnNoPort.Count;
    const bool one = n == 1;
    messages.push_back(std::to_string(n) + (one ? " lamp is" : " lamps are") +
                       " on no port and will not be written to the SD card: " +
                       NoPortLampPlaces(report.LampsOnNoPort).Filled() + ". The view shows " + (one ? "it" : "them") +
                       " as orange rings. No wire from a port label reaches " + (one ? "it" : "them") + ", or " +
                       (one ? "its" : "their") +
                       " label is no port label or names a port the controller model does not have."
                       " A label sits on the start of its wire.");
  }
  return messages;
}

LayoutDocument::LayoutDocument()
    : Canvas(z_canvas_class::NewDocument()),
      QuadTree(std::make_unique<TQuadTree>(TRectF{0, 0, 1000, 1000})),
      BgPoints(std::make_unique<TBgPointList>()) {}

LayoutDocument::~LayoutDocument() {
  // The index refers into the chains and the reader's ports: it goes first.
  if (QuadTree) QuadTree->Clear();
  // Portlists are emptied before Controllers and Graphs are destroyed, so no controller still
  // points at a released chain. The quad tree itself is reset last.
  for (auto& ctl : Controllers)
    if (ctl) ctl->portlist.clear();
  Drawing.reset();
  Effects.clear();
  Controllers.clear();
  Graphs.clear();
  QuadTree.reset();
}

void LayoutDocument::Swap(LayoutDocument& other) noexcept {
  using std::swap;
  swap(Report, other.Report);
  swap(Effects, other.Effects);
  swap(Graphs, other.Graphs);
  swap(UnwiredLamps, other.UnwiredLamps);
  swap(Controllers, other.Controllers);
  swap(Canvas, other.Canvas);
  swap(QuadTree, other.QuadTree);
  swap(BgPoints, other.BgPoints);
  swap(Drawing, other.Drawing);
  swap(Modified, other.Modified);
}

void LayoutDocument::ClearChains() {
  for (auto& ctl : Controllers)
    if (ctl) ctl->portlist.clear();
  // Both the portlists and the index hold chain pointers, so they are emptied before Graphs is
  // cleared. The controllers themselves stay.
  if (QuadTree) QuadTree->Clear();
  Graphs.clear();
  UnwiredLamps.clear();
}

void LayoutDocument::ClearContents() {
  ClearChains();
  Controllers.clear();
  Effects.clear();
}

void LayoutDocument::ChainsFromPorts() {
  ClearChains();
  if (!Drawing) return;
  for (const auto& port : Drawing->TportLists) {
    // The chain's id is its index in Graphs.
    auto chain = std::make_unique<TGraph>(static_cast<std::int32_t>(Graphs.size()), QuadTree.get());
    chain->SetGC(port->c);
    chain->SetGP(port->p);
    chain->SetGTXT(port->txt);
    // Lamps are numbered from 1 in wire order. Each lamp is joined to the one before by a blue
    // edge, so n lamps give n-1 edges.
    std::int32_t id = 1;
    TGraphNode* previous = nullptr;
    for (const auto& circle : port->cir) {
      // A marked circle is left out of UnwiredLamps below.
      circle->UsedInGraph = true;
      auto lamp = std::make_unique<TGraphNode>(static_cast<float>(circle->Center.X),
                                               static_cast<float>(circle->Center.Y), ACIColorToAlphaColor(circle->Color),
                                               static_cast<float>(circle->Radius), id, port->txt, false,
                                               circle->GridCol, circle->GridRow);
      // Shown in its own colour until an effect paints it.
      lamp->set_fcolor(lamp->Color());
      TGraphNode* node = chain->AddNode(std::move(lamp));
      if (previous) chain->AddEdge(std::make_unique<TGraphEdge>(previous, node, kWireBlue, false));
      previous = node;
      ++id;
    }
    Graphs.push_back(std::move(chain));
  }
  // The reader has moved the drawing into layout coordinates; the user
  // looks for a lamp at its place in the drawing.
  const double scale = Drawing->FScale != 0 ? Drawing->FScale : 1;
  for (const auto& circle : Drawing->Circles) {
    if (circle->UsedInGraph) continue;
    const TPointD at = circle->Center;
    // Undoes the reader's transform, with Y flipped by FScreenHeight. With scale 2, FTranslateX 10
    // and FMinX 100, an X of 50 gives (50-10)/2+100 = 120.
    UnwiredLamps.push_back({static_cast<float>(at.X), static_cast<float>(at.Y), static_cast<float>(circle->Radius),
                            TPointD((at.X - Drawing->FTranslateX) / scale + Drawing->FMinX,
                                    (Drawing->FScreenHeight - at.Y - Drawing->FTranslateY) / scale + Drawing->FMinY)});
  }
}

ControllerTree LayoutDocument::BuildControllers(const contro_parameters& params, bool matrixTree) {
  return BuildControllersFromGraphs(Graphs, Controllers, params, matrixTree);
}

DrawingImportResult ImportDrawing(const DrawingImportOptions& options) {
  DrawingImportResult result;
  result.Document = std::make_unique<LayoutDocument>();
  LayoutDocument& doc = *result.Document;
  doc.Canvas = options.Canvas;
  doc.Canvas.controller_type = options.Model;
  doc.Canvas.hy_n = 0;
  // A new drawing is shown whole: the reader fits it into the view's size.
  doc.Canvas.GlobalScale = 1;
  doc.Canvas.GlobalOffsetX = doc.Canvas.GlobalOffsetY = 0;
  doc.Canvas.GlobalScaleCenterX = doc.Canvas.GlobalScaleCenterY = 0;

  DocumentStage stage(doc, options.Cancel);
  // The stage is local to this function, while Drawing stays in the returned document. ReleaseHost
  // therefore runs whether loading returns or throws.
  doc.Drawing = std::make_unique<TDXFData>(stage);
  try {
    doc.Drawing->LoadFromDXF(options.File, options.ScreenWidth, options.ScreenHeight, options.Progress,
                             doc.QuadTree.get());
  } catch (...) {
    doc.Drawing->ReleaseHost();
    throw;
  }
  doc.Drawing->ReleaseHost();

  doc.ChainsFromPorts();
  result.Tree = doc.BuildControllers(options.Model);
  // A new document starts with one empty effect, since a read project without one is refused.
  doc.Effects.push_back(std::make_unique<TFrameGraphManager>());

  ImportReport& report = doc.Report;
  report.UnlabelledTexts = doc.Drawing->UnlabelledTexts;
  report.LampsOnNoPort = FindLampsOnNoPort(doc.Graphs, doc.Controllers, doc.UnwiredLamps);
  // Chains whose label is an unlabelled text are skipped, as UnlabelledTextsMessage already
  // reports them. Ports 1 to portn are accepted: with portn 8, a GP of 9 is counted. Every such
  // chain is counted, but only the first kReportedLabels labels are kept.
  const std::unordered_set<std::string> unlabelled(report.UnlabelledTexts.begin(), report.UnlabelledTexts.end());
  for (const auto& g : doc.Graphs) {
    if (unlabelled.contains(g->GTXT())) continue;
    if (g->GP() >= 1 && g->GP() <= options.Model.portn) continue;
    ++report.LabelsBeyondModel;
    if (report.FirstLabelsBeyondModel.size() < kReportedLabels) report.FirstLabelsBeyondModel.push_back(g->GTXT());
  }
  result.Warnings = ImportReportMessages(report);
  // An import has never been saved, so it starts modified.
  doc.Modified = true;
  return result;
}

// The message reads "file: reason", while Reason keeps only the filled reason text.
ProjectReadError::ProjectReadError(const std::filesystem::path& file, UserText reason)
    : UserError({"msg_file_fault", "%1: %2", {UserText::Value(file.string()), reason}}),
      File(file),
      Reason(reason.Filled()) {}

namespace {

// A frame whose size is not its data's length was cut short or changed by
// hand; the output would write what was never captured.
void CheckFrameSizes(const EffectList& effects) {
  for (std::size_t e = 0; e < effects.size(); ++e) {
    for (std::int32_t f = 0; f < effects[e]->Count(); ++f) {
      const TFrameGraphclass& frame = effects[e]->Frame(f);
      if (frame.Size() == frame.GetBufferSize()) continue;
      // Effect and frame numbers in the message count from 1.
      throw UserError({"msg_read_frame_size",
                       "Effect %1, frame %2: \"Size\" is %3, its data holds %4 bytes",
                       {UserText::Value(std::to_string(e + 1)), UserText::Value(std::to_string(f + 1)),
                        UserText::Value(std::to_string(frame.Size())),
                        UserText::Value(std::to_string(frame.GetBufferSize()))}});
    }
  }
}

ProjectReadResult ReadProjectContents(const std::filesystem::path& file, bool AsTemplate) {
  ProjectReadResult result;
  result.Document = std::make_unique<LayoutDocument>();
  LayoutDocument& doc = *result.Document;
  DocumentStage stage(doc);
  TAppData root(stage, doc.QuadTree.get());
  LoadProjectFile(root, file);
  // The first effect becomes current: a project without one cannot load.
  if (root.FIndexMap().empty()) throw UserError({"msg_read_no_effect", "List index out of bounds (0)", {}});
  for (const TController_Class* c : root.Contros()) {
    // Allowed range is 0 to kMaxControllerPorts, both inclusive.
    if (c->port_n < 0 || c->port_n > kMaxControllerPorts)
      throw UserError({"msg_read_port_count", "Invalid port_n: %1", {UserText::Value(std::to_string(c->port_n))}});
  }
  doc.Effects = root.TakeIndexMap();
  CheckFrameSizes(doc.Effects);
  doc.Graphs = root.TakeGraphs();
  doc.Controllers = root.TakeContros();
  if (root.ReadBgPoints()) *doc.BgPoints = *root.ReadBgPoints();
  doc.Canvas = root.CanvasData();
  if (AsTemplate) {
    // A project made from a template is new: saving it must not write over
    // the template or wherever the template was once saved.
    doc.Canvas.p_file.clear();
    doc.Canvas.p_path.clear();
  } else {
    doc.Canvas.p_file = file.string();
    // "/x/show.json" gives the p_path "/x/show".
    doc.Canvas.p_path = (file.parent_path() / file.stem()).string();
  }
  result.Tree = AttachLoadedPorts(doc.Controllers, doc.Graphs);
  // A copy of a template has no file and counts as unsaved; a project read from its own file
  // starts unmodified.
  doc.Modified = AsTemplate;
  return result;
}

}  // namespace

ProjectReadResult ReadProjectDocument(const std::filesystem::path& file, bool AsTemplate) {
  std::error_code ec;
  // With the error_code overload, an unreachable path gives false instead of throwing. A directory
  // also counts as missing.
  if (!std::filesystem::is_regular_file(file, ec))
    throw UserError({"msg_file_missing", "文件 %1 不存在。", {UserText::Value(file.string())}});
  // UserError keeps its own text; any other std::exception contributes its what() text.
  try {
    return ReadProjectContents(file, AsTemplate);
  } catch (const JsonParseError&) {
    throw ProjectReadError(file, {"msg_invalid_json", "无效的 JSON 数据", {}});
  } catch (const UserError& e) {
    throw ProjectReadError(file, e.Text);
  } catch (const std::exception& e) {
    throw ProjectReadError(file, UserText::Value(e.what()));
  }
}

void SaveProjectDocument(LayoutDocument& document, const std::filesystem::path& file) {
  DocumentStage stage(document);
  TAppData root(stage, document.QuadTree.get());
  // TAppData receives raw pointers; the document's unique_ptrs are not released.
  for (const auto& g : document.Graphs) root.Graphs().push_back(g.get());
  for (const auto& c : document.Controllers) root.Contros().push_back(c.get());
  for (const auto& e : document.Effects) root.FIndexMap().push_back(e.get());
  SaveProjectFile(root, file);
}

}  // namespace qv
