#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "layout_core/controller.h"
#include "layout_core/frame_store.h"
#include "layout_core/graph.h"
#include "layout_core/layout_records.h"

namespace qv {

class TQuadTree;

// Everything a project file holds, as the objects the main window keeps.
struct TProjectContents {
  std::optional<TBgPointList> BgPoints;  // only when the file has the array
  TGraphList Graphs;
  std::vector<std::unique_ptr<TController_Class>> Contros;
  std::vector<std::unique_ptr<TFrameGraphManager>> IndexMap;
  z_canvas_class Canvas;
};

// Reads a project file straight into its objects, without building a JSON
// tree first: frames are decoded from Base64 into their buffers as they are
// met. The rules are TAppData::FromJSON's, with its error texts: the canvas
// starts from `canvas`, chains are made on `quadTree`, and a file that is no
// JSON throws JsonParseError (raw control characters in strings, as older
// versions wrote them, are accepted). Any failure leaves nothing behind.
TProjectContents ReadProjectFile(const std::filesystem::path& file, const z_canvas_class& canvas,
                                 TQuadTree* quadTree);

}  // namespace qv
