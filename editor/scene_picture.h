#pragma once

#include <QImage>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>

#include "layout_core/graph.h"
#include "layout_core/layout_records.h"

namespace qv {

// The pixel of the layout point (X, Y) inside the layout's screen box of the
// last redraw: the screen position, truncated towards zero, measured from
// GlobalMinX, GlobalMinY. Nothing for a point too far out to be a pixel.
std::optional<std::pair<std::int32_t, std::int32_t>> ScenePixel(double X, double Y, const z_canvas_class& c);

// Width and height of the layout's screen box, each rounded up.
std::pair<double, double> ScenePictureSize(const z_canvas_class& c);

// The picture of the layout as the view shows it: white, a one-pixel black
// frame, each lamp a black circle outline, or a single pixel of its own
// colour when its radius on screen is below 2. Lamp positions and sizes come
// from `view`; the box from `box` (the caller passes the same record).
// Throws std::runtime_error when the box gives no picture that can be made.
QImage RenderScenePicture(const TGraphList& graphs, const z_canvas_class& box, const z_canvas_class& view);

// The configuration file beside a picture: its folder, its name without the
// last extension, and "bmpconfig.json" ("a/b.c.bmp" gives "a/b.cbmpconfig.json").
std::filesystem::path SceneConfigFile(const std::filesystem::path& picture);

}  // namespace qv
