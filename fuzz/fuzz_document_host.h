/*
 * A DocumentHost whose canvas and background points start from fixed values, and which counts
 * canvas writes and keeps every message shown. After a read, a target can ask Untouched whether
 * anything was changed.
 */
#pragma once

#include <string>
#include <vector>

#include "layout_core/document_host.h"

namespace qv::fuzz {

// A main window whose document starts from recognisable values, so that a
// target can tell whether a failed read changed it.
class FuzzDocumentHost : public DocumentHost {
 public:
  static z_canvas_class StartCanvas() {
    z_canvas_class c = z_canvas_class::NewDocument();
    c.w = 3;
    c.h = 2;
    c.stepX = 7;
    c.p_file = "before.vq";
    return c;
  }
  static TBgPointList StartPoints() { return {TBgPoint{1, 2, 3, 4, 5}, TBgPoint{6, 7, 8, 9, 10}}; }

  z_canvas_class p_canvas() const override { return canvas; }
  // Each call counts as a write, even one that stores the start canvas again, so Untouched reports
  // it.
  void set_p_canvas(const z_canvas_class& c) override {
    canvas = c;
    ++canvas_writes;
  }
  TBgPointList* BgPoint() override { return &bg_points; }
  bool CancelRequested() const override { return false; }
  bool BackgroundPointsShown() const override { return true; }
  void MatrixControllers() override {}
  void ShowMessage(const std::string& text) override { messages.push_back(text); }

  bool Untouched() const { return canvas == StartCanvas() && canvas_writes == 0 && bg_points == StartPoints(); }

  z_canvas_class canvas = StartCanvas();
  TBgPointList bg_points = StartPoints();
  int canvas_writes = 0;
  std::vector<std::string> messages;
};

}  // namespace qv::fuzz
