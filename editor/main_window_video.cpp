#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <stdexcept>

#include "animation_output/video_capture.h"
#include "editor/forms.h"
#include "editor/language_files.h"
#include "editor/main_window.h"
#include "editor/user_prompts.h"
#include "editor/video_capture_dialog.h"
#include "layout_core/app_data.h"
#include "layout_core/app_data_io.h"
#include "layout_core/quad_tree.h"

namespace qv {
namespace {

std::string InvalidJsonText() { return UiText("msg_invalid_json", "Invalid JSON data").toStdString(); }

}  // namespace

void TForm1::b_videoClick() {
  if (FDocument->Graphs.empty()) return;
  const auto file = Prompts().OpenFileName(this, MediaFilter, QString());
  if (!file) return;
  // Wheel zoom is ignored while busy, so the layout's box stays as sampled.
  z_canvas_class c = p_canvas();
  c.m_bool = true;
  set_p_canvas(c);
  Timer1->stop();
  fmov_path = file->toStdString();
  if (!ffplayer_control) ffplayer_control = new Tffplayer_control(this);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect avail = screen->availableGeometry();
    ffplayer_control->move(avail.center() - QPoint(ffplayer_control->width() / 2, ffplayer_control->height() / 2));
  }
  ffplayer_control->show();
  ffplayer_control->raise();
}

std::pair<std::int32_t, std::int32_t> TForm1::get_pix(float X, float Y, const z_canvas_class& canvas) const {
  const TPixelPos p = LampPixel(X, Y, canvas);
  return {p.x, p.y};
}

void TForm1::RecordingThreadTerminated() {
  z_canvas_class c = p_canvas();
  c.m_bool = false;
  set_p_canvas(c);
}

void TForm1::SetVideoCaptureRunning(bool running) {
  if (VideoCaptureRunning == running) return;
  VideoCaptureRunning = running;
  // The capture writes into this document: what would replace it waits.
  for (QToolButton* b : {i_dxf, b_Load}) b->setEnabled(!running);
  for (QAction* a : {Open1, Dxf1, Flag1}) a->setEnabled(!running);
  emit VideoCaptureRunningChanged(running);
}

void TForm1::loadbmppz(const std::string& file_name) {
  Timer1->stop();
  tim_mov->stop();
  JsonValue root;
  try {
    root = ParseJsonFile(file_name);
  } catch (const JsonParseError&) {
    throw std::runtime_error(InvalidJsonText());
  }
  if (!root.is_object()) throw std::runtime_error(InvalidJsonText());

  // Read apart from the document; only what is taken below goes into it.
  LayoutDocument staged;
  DocumentStage staging(staged);
  TAppData data(staging, FDocument->QuadTree.get());
  data.FromJSON(root);
  const z_canvas_class loaded = data.CanvasData();
  if (loaded.year != FDocument->Canvas.year &&
      !Prompts().AskYesNo(this, QStringLiteral("Prompt"), QStringLiteral("Has the file been saved?"))) {
    return;
  }

  // Only the layout and the view that the picture was exported with are
  // taken; the project's paths, effects, busy flag and lock stay.
  ClearGraphs();
  FDocument->Graphs = data.TakeGraphs();
  if (data.ReadBgPoints()) {
    *FDocument->BgPoints = *data.ReadBgPoints();
    FLatticeStale = true;
  }
  z_canvas_class c = p_canvas();
  c.GlobalScale = loaded.GlobalScale;
  c.GlobalOffsetX = loaded.GlobalOffsetX;
  c.GlobalOffsetY = loaded.GlobalOffsetY;
  c.GlobalScaleCenterX = loaded.GlobalScaleCenterX;
  c.GlobalScaleCenterY = loaded.GlobalScaleCenterY;
  c.GlobalMinX = loaded.GlobalMinX;
  c.GlobalMinY = loaded.GlobalMinY;
  c.GlobalMaxX = loaded.GlobalMaxX;
  c.GlobalMaxY = loaded.GlobalMaxY;
  set_p_canvas(c);
  // The controllers referred to the old chains.
  BuildControllersFromGraphs(FDocument->Graphs, FDocument->Controllers, FDocument->Canvas.controller_type);
  TGraph::UpdateQuadTree(FDocument->Graphs);
  RedrawAll();
}

}  // namespace qv
