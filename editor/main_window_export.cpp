/*
 * Exports the scene as a BMP picture. The click handler asks for a file name and refuses an empty
 * graph list. It then renders the graphs with the current canvas settings and writes the image
 * through a save file that replaces the target only on commit. Last, it saves the graph
 * configuration to a file derived from the same name. Any std::exception from either step is shown
 * as a message instead of leaving the handler.
 */
#include <QImageWriter>
#include <QSaveFile>
#include <stdexcept>

#include "editor/main_window.h"
#include "editor/scene_picture.h"
#include "editor/user_prompts.h"

namespace qv {

void TForm1::b_outbmpClick() {
  const auto file = Prompts().SaveFileName(this, QStringLiteral("BMP|*.bmp"), QStringLiteral("bmp"));
  if (!file) return;
  if (FDocument->Graphs.empty()) {
    ShowMessage(QStringLiteral("No Graphs"));
    return;
  }
  // Wheel zoom waits until both files are written; the flag goes whatever happens.
  BusyScope busy(*this);
  try {
    const std::string name = file->toStdString();
    SaveSceneToBMP(name, FDocument->Graphs, p_canvas());
    // Reached only after the BMP has been committed, because any throw above skips straight to the
    // catch.
    if (!FDocument->Graphs.empty()) SaveGraphToFile(SceneConfigFile(name).string());
    Prompts().Message(this, QStringLiteral("Save BMP FIL OK"));
  } catch (const std::exception& e) {
    ShowMessage(QString::fromStdString(e.what()));
  }
}

void TForm1::SaveSceneToBMP(const std::string& AFileName, const TGraphList& AGraphs, const z_canvas_class& CanvasData) {
  const QImage picture = RenderScenePicture(AGraphs, CanvasData, p_canvas());
  // Written beside the target and renamed over it.
  QSaveFile out(QString::fromStdString(AFileName));
  if (!out.open(QIODevice::WriteOnly)) throw std::runtime_error(out.errorString().toStdString());
  QImageWriter writer(&out, "bmp");
  if (!writer.write(picture)) {
    out.cancelWriting();
    throw std::runtime_error(writer.errorString().toStdString());
  }
  if (!out.commit()) throw std::runtime_error(out.errorString().toStdString());
}

}  // namespace qv
