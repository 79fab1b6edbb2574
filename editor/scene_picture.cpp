/*
 * Turns the layout into a still picture. ScenePixel maps a layout point through the canvas
 * record's global scale about its centre, then adds the offset and subtracts the box origin to get
 * a pixel truncated towards zero. ScenePictureSize rounds the box up to whole pixels.
 * RenderScenePicture sizes a white RGB32 image from one record and places each lamp with the
 * other. SceneConfigFile names the JSON file that goes beside a saved picture.
 */
#include "editor/scene_picture.h"

#include <QPainter>
#include <QPen>
#include <cmath>
#include <stdexcept>
#include <string>

#include "editor/language_files.h"
#include "layout_core/delphi_round.h"

namespace qv {
namespace {

// Beyond this a coordinate is far outside any picture that can be made.
constexpr double kPixelLimit = 1e9;

}  // namespace

std::optional<std::pair<std::int32_t, std::int32_t>> ScenePixel(double X, double Y, const z_canvas_class& c) {
  const double s = c.GlobalScale;
  // Worked example: with scale 2 about centre 10, point 15, offset 0 and min 5, x is
  // (15-10)*2+10+0-5 = 15.
  const double x = (X - c.GlobalScaleCenterX) * s + c.GlobalScaleCenterX + c.GlobalOffsetX - c.GlobalMinX;
  const double y = (Y - c.GlobalScaleCenterY) * s + c.GlobalScaleCenterY + c.GlobalOffsetY - c.GlobalMinY;
  // Written with ! and < so that NaN fails as well. Any value below 1e9 fits in int32 after
  // truncation.
  if (!(std::fabs(x) < kPixelLimit) || !(std::fabs(y) < kPixelLimit)) return std::nullopt;
  // Truncation goes towards zero, so -0.7 becomes 0: a point just left of or above the box lands
  // on the first column or row.
  return std::make_pair(static_cast<std::int32_t>(std::trunc(x)), static_cast<std::int32_t>(std::trunc(y)));
}

std::pair<double, double> ScenePictureSize(const z_canvas_class& c) {
  // The subtraction is done in double and then rounded up, so a box from 0 to 99.2 gives 100.
  return {std::ceil(static_cast<double>(c.GlobalMaxX) - c.GlobalMinX),
          std::ceil(static_cast<double>(c.GlobalMaxY) - c.GlobalMinY)};
}

QImage RenderScenePicture(const TGraphList& graphs, const z_canvas_class& box, const z_canvas_class& view) {
  const auto [w, h] = ScenePictureSize(box);
  // QImage refuses what it cannot hold; a box from no redraw at all is empty.
  QImage image;
  // QImage is only asked when both sides are at least 1 and below a million. NaN fails every test
  // and leaves the image null, which leads to the throw below.
  if (w >= 1 && h >= 1 && w < 1e6 && h < 1e6) image = QImage(static_cast<int>(w), static_cast<int>(h), QImage::Format_RGB32);
  if (image.isNull()) {
    throw std::runtime_error(UiText("msg_picture_size", "Cannot make a picture of %1 x %2 pixels")
                                 .arg(QString::fromStdString(std::to_string(w)), QString::fromStdString(std::to_string(h)))
                                 .toStdString());
  }
  const int width = image.width();
  const int height = image.height();
  image.fill(Qt::white);

  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, false);
  const QPen outline(Qt::black, 1, Qt::SolidLine);
  painter.setPen(outline);
  painter.setBrush(Qt::NoBrush);
  // With an unfilled one-pixel pen and no antialiasing, a rectangle given as width-1 by height-1
  // covers exactly the outermost pixels of the image.
  painter.drawRect(0, 0, width - 1, height - 1);

  const double scale = view.GlobalScale;
  for (const auto& g : graphs) {
    if (!g) continue;
    for (const TGraphNode* n : g->Nodes()) {
      const auto pixel = ScenePixel(n->X, n->Y, view);
      if (!pixel) continue;
      const auto [x, y] = *pixel;
      // The lamp's radius in layout units is multiplied by the view scale to get its size on
      // screen.
      const double r = static_cast<double>(n->Radius()) * scale;
      if (r < 2) {
        // Single pixels are bounds-checked here. Circles are not, because a circle whose centre is
        // off the image can still cross it.
        if (x < 0 || y < 0 || x >= width || y >= height) continue;
        const TAlphaColor c = n->Color();
        // Bits 16–23 become red, bits 8–15 green and bits 0–7 blue. Alpha is dropped.
        painter.setPen(QPen(QColor(qRgb((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF)), 1));
        painter.drawPoint(x, y);
        // The black outline pen is restored, so the circles drawn later stay black.
        painter.setPen(outline);
      } else {
        // Rejects NaN and huge radii before they are converted to int.
        if (!(r < kPixelLimit)) continue;
        const int R = static_cast<int>(DelphiRound(r));
        painter.drawEllipse(QPoint(x, y), R, R);
      }
    }
  }
  painter.end();
  return image;
}

std::filesystem::path SceneConfigFile(const std::filesystem::path& picture) {
  return picture.parent_path() / (picture.stem().string() + "bmpconfig.json");
}

}  // namespace qv
