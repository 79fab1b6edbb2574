#pragma once

#include <string>

#include "editor/main_window.h"
#include "layout_core/document_host.h"

namespace qv {

// Lets a project or configuration be read without touching the document: the
// reader's canvas and background points land here until the whole file has
// been accepted.
class StagingHost : public DocumentHost {
 public:
  explicit StagingHost(TForm1& main) : FMain(main), FCanvas(main.p_canvas()) {}
  z_canvas_class p_canvas() const override { return FCanvas; }
  void set_p_canvas(const z_canvas_class& canvas) override { FCanvas = canvas; }
  TBgPointList* BgPoint() override { return &FBgPoints; }
  bool CancelRequested() const override { return false; }
  bool BackgroundPointsShown() const override { return FMain.BackgroundPointsShown(); }
  void MatrixControllers() override {}
  void ShowMessage(const std::string& text) override { FMain.ShowMessage(text); }

 private:
  TForm1& FMain;
  z_canvas_class FCanvas;
  TBgPointList FBgPoints;
};

}  // namespace qv
