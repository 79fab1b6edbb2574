#include "editor/frame_strip.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace qv {

FrameStrip::FrameStrip(int rows, QWidget* parent) : QWidget(parent), FRowCount(rows) {
  setMinimumHeight(rows * kCell + 1);
  setMaximumHeight(rows * kCell + 1);
}

void FrameStrip::SetColCount(int count) {
  FColCount = std::max(count, 0);
  FCol = std::clamp(FCol, 0, std::max(FColCount - 1, 0));
  FLeftCol = std::clamp(FLeftCol, 0, std::max(FColCount - 1, 0));
  update();
}

void FrameStrip::SetSelection(int col, int row) {
  FCol = col;
  FRow = row;
  update();
}

void FrameStrip::SetLeftCol(int col) {
  FLeftCol = std::clamp(col, 0, std::max(FColCount - 1, 0));
  update();
}

void FrameStrip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().base());
  const int visible = width() / kCell + 1;
  const bool numbered = FRowCount > 1;
  for (int i = 0; i < visible && FLeftCol + i < FColCount; ++i) {
    const int col = FLeftCol + i;
    for (int r = 0; r < FRowCount; ++r) {
      QRect cell(i * kCell, r * kCell, kCell, kCell);
      if (numbered && r == 0) {
        p.fillRect(cell, palette().button());
        p.setPen(palette().buttonText().color());
        p.drawText(cell, Qt::AlignCenter, QString::number(col + 1));
      } else if (col == FCol && r == FRow && isEnabled()) {
        p.fillRect(cell, palette().highlight());
      }
      p.setPen(palette().mid().color());
      p.drawRect(cell.adjusted(0, 0, -1, -1));
    }
  }
}

void FrameStrip::mousePressEvent(QMouseEvent* e) {
  const int col = FLeftCol + static_cast<int>(e->position().x()) / kCell;
  const int row = static_cast<int>(e->position().y()) / kCell;
  if (col < FColCount && row < FRowCount) emit CellClicked(col, row);
}

}  // namespace qv
