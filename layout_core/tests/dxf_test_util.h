#pragma once

#include <memory>

#include "layout_core/dxf_reader.h"
#include "layout_core/quad_tree.h"
#include "test_support/layout/dxf_writer.h"
#include "layout_core/tests/support/fake_document_host.h"

namespace qv::testing {

// A drawing written to a file of its own and imported into a fake main window.
struct ImportedDrawing {
  DxfTempDir dir;
  FakeDocumentHost host;
  TQuadTree chains{TRectF{0, 0, 1000, 1000}};
  std::unique_ptr<TDXFData> dxf = std::make_unique<TDXFData>(host);

  void Load(const DxfWriter& writer, double width = 800, double height = 600,
            const TProgressCallback& progress = {}) {
    dxf->LoadFromDXF(writer.WriteTo(dir / "drawing.dxf"), width, height, progress, &chains);
  }
  void LoadBytes(const std::string& bytes, double width = 800, double height = 600) {
    WriteDxfBytes(dir / "drawing.dxf", bytes);
    dxf->LoadFromDXF(dir / "drawing.dxf", width, height, {}, &chains);
  }
};

}  // namespace qv::testing
