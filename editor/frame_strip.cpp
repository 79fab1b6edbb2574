/*
 * Paints a grid of kCell-square cells, one column per frame, with fixed rows at the top whose
 * first row can number columns from 1. The selection runs from FAnchor to FCol on row FRow, or
 * covers all of row FRow in row-select mode. FLeftCol is the first painted column, moved by
 * ScrollInView so the current column stays visible. A plain left click only emits CellClicked for
 * the owner to act on; shift-click and dragging extend the selection here.
 */
#include "editor/frame_strip.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace qv {

// At least one row; the selected row starts at the first non-fixed row, and one extra pixel leaves
// room for the last grid line.
FrameStrip::FrameStrip(int rows, QWidget* parent) : QWidget(parent), FRowCount(std::max(rows, 1)) {
  FRow = FixedRows();
  setFixedHeight(FRowCount * kCell + 1);
  setMinimumWidth(kCell);
}

// A negative count becomes 0; positions clamp to the last column, or to 0 for an empty strip, and
// numbering never exceeds the count.
void FrameStrip::SetColCount(int count) {
  FColCount = std::max(count, 0);
  const int last = std::max(FColCount - 1, 0);
  FCol = std::clamp(FCol, 0, last);
  FAnchor = std::clamp(FAnchor, 0, last);
  FLeftCol = std::clamp(FLeftCol, 0, last);
  FNumbered = std::min(FNumbered, FColCount);
  update();
}

void FrameStrip::SetSelection(int col, int row) {
  FCol = std::max(col, 0);
  FAnchor = FCol;
  // The anchor moves with the column, so the selection becomes this one column on a non-fixed row.
  FRow = std::clamp(row, FixedRows(), FRowCount - 1);
  ScrollInView(FCol);
  update();
}

void FrameStrip::ExtendSelection(int col) {
  // Only FCol moves; the anchor stays, so the range grows from it.
  FCol = std::clamp(col, 0, std::max(FColCount - 1, 0));
  ScrollInView(FCol);
  update();
}

void FrameStrip::SetRowSelect(bool on) {
  FRowSelect = on;
  update();
}

void FrameStrip::NumberColumns(int count) {
  FNumbered = std::clamp(count, 0, FColCount);
  update();
}

QString FrameStrip::Cell(int col, int row) const {
  // With one fixed row and FNumbered 5, column 0 shows "1" and column 5 shows nothing.
  if (row == 0 && FixedRows() == 1 && col >= 0 && col < FNumbered) return QString::number(col + 1);
  return {};
}

void FrameStrip::SetLeftCol(int col) {
  FLeftCol = std::clamp(col, 0, std::max(FColCount - 1, 0));
  update();
}

int FrameStrip::VisibleColCount() const { return std::max(width() / kCell, 1); }

void FrameStrip::ScrollInView(int col) {
  if (col < FLeftCol) {
    FLeftCol = col;
  } else if (col >= FLeftCol + VisibleColCount()) {
    // With 4 visible columns from FLeftCol 0, column 6 sets FLeftCol to 3, showing columns 3 to 6.
    FLeftCol = col - VisibleColCount() + 1;
  }
  FLeftCol = std::clamp(FLeftCol, 0, std::max(FColCount - 1, 0));
}

void FrameStrip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QPalette& pal = palette();
  p.fillRect(rect(), pal.base());
  // One extra column covers a partly shown last column, but never more than remain after FLeftCol.
  const int shown = std::min(width() / kCell + 1, FColCount - FLeftCol);
  const int selLeft = SelLeft();
  const int selRight = SelRight();
  for (int i = 0; i < shown; ++i) {
    const int col = FLeftCol + i;
    for (int r = 0; r < FRowCount; ++r) {
      const QRect cell(i * kCell, r * kCell, kCell, kCell);
      if (r < FixedRows()) {
        p.fillRect(cell, pal.button());
        const QString text = Cell(col, r);
        if (!text.isEmpty()) {
          p.setPen(pal.buttonText().color());
          p.drawText(cell, Qt::AlignCenter, text);
        }
      } else if (isEnabled() && (FRowSelect ? r == FRow : (r == FRow && col >= selLeft && col <= selRight))) {
        p.fillRect(cell, pal.highlight());
      }
      p.setPen(pal.mid().color());
      p.drawRect(cell.adjusted(0, 0, -1, -1));
    }
  }
}

int FrameStrip::ColumnAt(double x) const { return FLeftCol + static_cast<int>(x) / kCell; }

void FrameStrip::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const int col = ColumnAt(e->position().x());
  const int row = static_cast<int>(e->position().y()) / kCell;
  // Clicks past the last column, below the rows, or on fixed rows are ignored.
  if (col >= FColCount || row >= FRowCount || row < FixedRows()) return;
  if (e->modifiers() & Qt::ShiftModifier) {
    ExtendSelection(col);
  } else {
    emit CellClicked(col, row);
  }
}

void FrameStrip::mouseMoveEvent(QMouseEvent* e) {
  if (!(e->buttons() & Qt::LeftButton) || FColCount == 0) return;
  // x is held at 0 so a drag left of the strip reaches FLeftCol rather than a negative column;
  // ExtendSelection clamps past the end.
  ExtendSelection(ColumnAt(std::max(e->position().x(), 0.0)));
}

}  // namespace qv
