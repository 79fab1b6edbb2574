#pragma once

#include <string>

#include "layout_core/layout_records.h"

namespace qv {

// What core readers need of the document they fill: its canvas record,
// background points, a cancel flag, messages. DocumentStage (layout_document.h)
// lays it over a document no window shows; the main window implements it for
// the renderer; tests use tests/support/fake_document_host.h.
class DocumentHost {
 public:
  virtual ~DocumentHost() = default;
  // A copy of the canvas record; change it and write it back whole.
  virtual z_canvas_class p_canvas() const = 0;
  virtual void set_p_canvas(const z_canvas_class& canvas) = 0;
  // The background points; may be null until the first import.
  virtual TBgPointList* BgPoint() = 0;
  virtual bool CancelRequested() const = 0;
  // The "Background point" view option.
  virtual bool BackgroundPointsShown() const = 0;
  // Rebuild the controllers from the chains.
  virtual void MatrixControllers() = 0;
  // A modal message box in the editor.
  virtual void ShowMessage(const std::string& text) = 0;
};

}  // namespace qv
