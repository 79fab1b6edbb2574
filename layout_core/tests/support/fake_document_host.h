/*
 * Implements DocumentHost with public fields: each getter returns whatever a test put in its
 * field. Each call the code under test makes is recorded, as canvas writes, a count of
 * MatrixControllers calls, and the messages shown.
 */
#pragma once

#include <string>
#include <vector>

#include "layout_core/document_host.h"

namespace qv::testing {

// Records what core code asks of the main window.
class FakeDocumentHost : public DocumentHost {
 public:
  FakeDocumentHost() : canvas(z_canvas_class::NewDocument()) {}

  z_canvas_class p_canvas() const override { return canvas; }
  void set_p_canvas(const z_canvas_class& c) override {
    canvas = c;
    canvas_writes.push_back(c);
  }
  // Returns null when bg_points_present is false, so callers' handling of a missing list can be
  // tested.
  TBgPointList* BgPoint() override { return bg_points_present ? &bg_points : nullptr; }
  bool CancelRequested() const override { return cancel_requested; }
  bool BackgroundPointsShown() const override { return background_points_shown; }
  void MatrixControllers() override { ++matrix_controllers_calls; }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }

  z_canvas_class canvas;
  std::vector<z_canvas_class> canvas_writes;
  TBgPointList bg_points;
  bool bg_points_present = true;
  bool cancel_requested = false;
  bool background_points_shown = true;
  int matrix_controllers_calls = 0;
  std::vector<std::string> messages;
};

}  // namespace qv::testing
