#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "layout_core/controller_builder.h"
#include "layout_core/document_host.h"
#include "layout_core/dxf_reader.h"
#include "layout_core/frame_store.h"
#include "layout_core/graph.h"
#include "layout_core/lamps_on_no_port.h"
#include "layout_core/layout_records.h"
#include "layout_core/user_text.h"

namespace qv {

class TQuadTree;

using EffectList = std::vector<std::unique_ptr<TFrameGraphManager>>;

// What an import found that no output will write: lamps no wire reached from
// a port label, and labels whose port the controller model lacks. Wrong-form
// labels (no "C<n>-P<n>") are reported apart, with their own message.
struct ImportReport {
  // Lamps of the drawing that are on no port: circles no walk reached, and
  // lamps of chains that no controller port holds, with where they are.
  NoPortLamps LampsOnNoPort;
  // Labels of the "C<n>-P<n>" form naming a port the model does not have,
  // the count of such labels and the first few of them.
  std::int32_t LabelsBeyondModel = 0;
  std::vector<std::string> FirstLabelsBeyondModel;
  std::vector<std::string> UnlabelledTexts;
};

// How many labels a report names before it says "and more".
inline constexpr std::size_t kReportedLabels = 5;

// The user's texts for a report, one message each; none when all is well.
std::vector<std::string> ImportReportMessages(const ImportReport& report);

// The layout being edited: chains, controllers, effects, canvas record,
// background points, the shared chain index and the reader of the last
// import. The main window holds one and shows it; imports and project reads
// build a new one and hand it over whole.
class LayoutDocument {
 public:
  LayoutDocument();
  ~LayoutDocument();
  LayoutDocument(const LayoutDocument&) = delete;
  LayoutDocument& operator=(const LayoutDocument&) = delete;

  // Exchanges the contents. Members keep their addresses, so references to
  // them (the main window's) now see the other document's contents.
  void Swap(LayoutDocument& other) noexcept;

  // Drops every reference into the chains (controllers' port lists, the
  // shared index) and then the chains themselves, with the unwired lamps.
  void ClearChains();
  // Chains, controllers and effects.
  void ClearContents();

  // One chain per port of the last import, in port order, each lamp shown in
  // its own colour and wired to the next; the circles no port reached
  // become the unwired lamps.
  void ChainsFromPorts();
  // One controller per controller number of the chains, with the model of
  // `params`; the tree the editor lists them in.
  ControllerTree BuildControllers(const contro_parameters& params, bool matrixTree = false);

  // What the import that made this document found; empty for one read from
  // a project file.
  ImportReport Report;

  EffectList Effects;
  TGraphList Graphs;
  // Lamps of the last import that no wire from a port label reaches; they go
  // with the chains.
  TUnwiredLampList UnwiredLamps;
  ControllerList Controllers;
  z_canvas_class Canvas;
  std::unique_ptr<TQuadTree> QuadTree;
  std::unique_ptr<TBgPointList> BgPoints;
  std::unique_ptr<TDXFData> Drawing;
  // Changed since it was last read or saved.
  bool Modified = false;
};

// The seam core readers use (see document_host.h) laid over a document that
// is not shown anywhere: canvas record and background points are the
// document's own, messages are collected, a controller rebuild is the
// document's and its tree is kept.
class DocumentStage : public DocumentHost {
 public:
  explicit DocumentStage(LayoutDocument& document, const std::atomic<bool>* cancel = nullptr)
      : FDocument(document), FCancel(cancel) {}
  z_canvas_class p_canvas() const override { return FDocument.Canvas; }
  void set_p_canvas(const z_canvas_class& canvas) override { FDocument.Canvas = canvas; }
  TBgPointList* BgPoint() override { return FDocument.BgPoints.get(); }
  bool CancelRequested() const override { return FCancel && FCancel->load(std::memory_order_relaxed); }
  bool BackgroundPointsShown() const override { return false; }
  void MatrixControllers() override { Tree = FDocument.BuildControllers(FDocument.Canvas.controller_type, true); }
  void ShowMessage(const std::string& text) override { Messages.push_back(text); }

  std::vector<std::string> Messages;
  ControllerTree Tree;

 private:
  LayoutDocument& FDocument;
  const std::atomic<bool>* FCancel;
};

struct DrawingImportOptions {
  std::filesystem::path File;
  // The controller model every controller of the drawing gets.
  contro_parameters Model;
  // The record the new document starts from (project paths, model, date);
  // the drawing sets its bounds, lamp grid and lamp size, and the view starts
  // fitted: scale 1, no offset.
  z_canvas_class Canvas = z_canvas_class::NewDocument();
  // The view's size in pixels, which the drawing is fitted into.
  double ScreenWidth = 0;
  double ScreenHeight = 0;
  TProgressCallback Progress;
  const std::atomic<bool>* Cancel = nullptr;
};

struct DrawingImportResult {
  std::unique_ptr<LayoutDocument> Document;
  ControllerTree Tree;
  // For the user: wrong-form labels, lamps on no port, labels the model lacks.
  std::vector<std::string> Warnings;
};

// Reads a DXF drawing into a new document with one effect, chains and
// controllers. Throws DXFError (and what the file system throws) without
// anything to undo: the caller's document is never touched.
DrawingImportResult ImportDrawing(const DrawingImportOptions& options);

struct ProjectReadResult {
  std::unique_ptr<LayoutDocument> Document;
  ControllerTree Tree;
};

// Reads a project file into a new document. `AsTemplate`: the document is a
// new project made from the file and takes no file name from it; otherwise
// the project lives where it was read from, whatever path it carries.
// Throws UserError with the user's text when the file is missing,
// and ProjectReadError when it is no JSON, lacks a key, holds a number it
// cannot keep, has no effect, a controller with an impossible port count, a
// port whose chain it lacks, or a frame whose data is no Base64 or not as
// long as its size says.
ProjectReadResult ReadProjectDocument(const std::filesystem::path& file, bool AsTemplate = false);

// A project file that does not load: what() names the file and the reason.
class ProjectReadError : public UserError {
 public:
  ProjectReadError(const std::filesystem::path& file, UserText reason);
  std::filesystem::path File;
  std::string Reason;
};

// Writes the document to a project file (through a temporary file).
void SaveProjectDocument(LayoutDocument& document, const std::filesystem::path& file);

}  // namespace qv
