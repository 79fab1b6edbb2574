#include <QScrollBar>
#include <exception>

#include "editor/frame_strip.h"
#include "editor/main_window.h"
#include "layout_core/frame_store.h"

namespace qv {

void TForm1::LoadFrameColors(std::int32_t FrameIndex, TGraphList& AGraphs) {
  try {
    const auto& effect = FIndexMap.at(static_cast<std::size_t>(p_zcanvas.hy_n));
    const std::vector<std::uint8_t>& bytes = effect->Frame(FrameIndex).FrameBuffer();
    std::size_t offset = 0;
    for (const auto& g : AGraphs) {
      if (!g) continue;
      for (TGraphNode* n : g->Nodes()) {
        if (bytes.size() - offset < 4) return;
        n->set_fcolor(static_cast<TAlphaColor>(bytes[offset]) | static_cast<TAlphaColor>(bytes[offset + 1]) << 8 |
                      static_cast<TAlphaColor>(bytes[offset + 2]) << 16 |
                      static_cast<TAlphaColor>(bytes[offset + 3]) << 24);
        offset += 4;
      }
    }
  } catch (const std::exception& e) {
    ShowMessage(std::string("LoadFrameColors ") + e.what());
  }
}

bool TForm1::CellDraw() {
  try {
    StringGrid1->setEnabled(TotalFrames >= 2);
    UpdateEffectiveFrameList();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void TForm1::UpdateEffectiveFrameList() {
  const std::int32_t n = FIndexMap.at(static_cast<std::size_t>(p_zcanvas.hy_n))->Count();
  StringGrid1->SetColCount(n);
  TotalFrames = n;
  TotalFrames_d = n - 1;
  StringGrid2->SetColCount(n);
  ScrollBar1->setMaximum(n - 1 > 0 ? n - 1 : 0);
  SetStatusText(4, QStringLiteral("TotalFrames:%1").arg(n));
}

}  // namespace qv
