// Drawings (DXF): a failed import leaves the document as it was and says so
// with finite numbers; a successful one numbers every lamp inside its grid,
// fills one background point per cell, reports progress up to 100 and gives
// the same document whether or not progress is asked for.
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/fuzz_document_host.h"
#include "fuzz/fuzz_target.h"
#include "layout_core/dxf_error.h"
#include "layout_core/dxf_reader.h"
#include "layout_core/quad_tree.h"

namespace {

using qv::fuzz::FuzzDocumentHost;

void Append(std::string& out, double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%a ", v);
  out += buf;
}

// Whole words "nan" or "inf" in a message: a number that is not finite.
bool ShowsNonFinite(const std::string& message) {
  std::string word;
  for (const char ch : message + " ") {
    if (std::isalnum(static_cast<unsigned char>(ch))) {
      word += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      continue;
    }
    if (word == "nan" || word == "inf" || word == "infinity") return true;
    word.clear();
  }
  return false;
}

// Everything an import hands on, as text: canvas, background points, ports.
std::string Load(const std::filesystem::path& file, bool withProgress) {
  FuzzDocumentHost host;
  qv::TQuadTree chains(qv::TRectF{0, 0, 1000, 1000});
  qv::TDXFData dxf(host);
  // Grids near the real limit cost seconds to fill; the limit's handling is
  // the same at any size.
  dxf.MaxGridCells = 1 << 16;
  std::vector<std::int32_t> seen;
  qv::TProgressCallback progress;
  if (withProgress) progress = [&](std::int32_t p) { seen.push_back(p); };
  try {
    dxf.LoadFromDXF(file, 800, 600, progress, &chains);
  } catch (const qv::DXFError& e) {
    QV_FUZZ_CHECK(host.Untouched(), "a failed import changed the document");
    QV_FUZZ_CHECK(!ShowsNonFinite(e.what()), std::string("a number that is not finite: ") + e.what());
    return std::string("error: ") + e.what();
  }
  for (std::size_t i = 0; i < seen.size(); ++i) {
    QV_FUZZ_CHECK(seen[i] >= 0 && seen[i] <= 100, "progress outside 0..100: " + std::to_string(seen[i]));
    QV_FUZZ_CHECK(i == 0 || seen[i - 1] <= seen[i], "progress went back");
  }
  const qv::z_canvas_class& c = host.canvas;
  if (!dxf.Circles.empty()) {
    QV_FUZZ_CHECK(static_cast<std::int64_t>(c.w) * c.h <= dxf.MaxGridCells && c.w >= 1 && c.h >= 1,
                  "grid size out of range");
    QV_FUZZ_CHECK(host.bg_points.size() == static_cast<std::size_t>(c.w) * static_cast<std::size_t>(c.h),
                  "not one background point per cell");
    for (const auto& circle : dxf.Circles)
      QV_FUZZ_CHECK(circle->GridCol >= 1 && circle->GridCol <= c.w && circle->GridRow >= 1 && circle->GridRow <= c.h,
                    "a lamp outside its grid");
  }
  std::string out = "w " + std::to_string(c.w) + " h " + std::to_string(c.h) + " ";
  for (double v : {c.stepX, c.stepY, c.FMinX, c.FMaxX, c.FMinY, c.FMaxY, c.cir_size, c.can_w, c.can_h}) Append(out, v);
  out += "bg " + std::to_string(host.bg_points.size()) + " ";
  if (!host.bg_points.empty()) {
    Append(out, host.bg_points.front().X);
    Append(out, host.bg_points.back().Y);
  }
  for (const auto& port : dxf.TportLists) {
    out += "\nport " + port->txt + " " + std::to_string(port->c) + " " + std::to_string(port->p) + " ";
    Append(out, port->x);
    Append(out, port->y);
    out += "wires " + std::to_string(port->line.size()) + " lamps";
    for (const auto& lamp : port->cir) {
      out += " " + std::to_string(lamp->Color) + "@" + std::to_string(lamp->GridRow) + "," +
             std::to_string(lamp->GridCol) + " ";
      Append(out, lamp->Center.X);
      Append(out, lamp->Center.Y);
    }
  }
  return out;
}

}  // namespace

QV_FUZZ_TARGET(drawing) {
  const std::filesystem::path file = qv::fuzz::ScratchFile("drawing.dxf");
  qv::fuzz::WriteBytes(file, input);
  const std::string plain = Load(file, false);
  const std::string withProgress = Load(file, true);
  QV_FUZZ_CHECK(plain == withProgress, "progress changed the import:\n" + plain + "\n---\n" + withProgress);
}
