#pragma once

#include <QWidget>

namespace qv {

// A strip of numbered frame cells, one column per frame, painted rather than
// made of one item per frame so thousands of frames cost nothing.
class FrameStrip : public QWidget {
  Q_OBJECT

 public:
  explicit FrameStrip(int rows, QWidget* parent = nullptr);

  int ColCount() const { return FColCount; }
  void SetColCount(int count);
  int RowCount() const { return FRowCount; }
  int Col() const { return FCol; }
  int Row() const { return FRow; }
  // Selects a cell without asking anyone.
  void SetSelection(int col, int row);
  // The first column shown at the left edge.
  int LeftCol() const { return FLeftCol; }
  void SetLeftCol(int col);

  static constexpr int kCell = 25;

 signals:
  // A cell was clicked; the handler decides whether it becomes the selection.
  void CellClicked(int col, int row);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  int FRowCount;
  int FColCount = 0;
  int FCol = 0;
  int FRow = 0;
  int FLeftCol = 0;
};

}  // namespace qv
