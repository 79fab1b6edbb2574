#pragma once

#include <QString>
#include <QWidget>

namespace qv {

// A strip of frame cells, one column per frame, painted rather than made of
// one item per frame, so that an effect of thousands of frames costs no more
// than the columns on screen. With two rows the first is the fixed row of
// frame numbers and the second the selectable one.
class FrameStrip : public QWidget {
  Q_OBJECT

 public:
  explicit FrameStrip(int rows, QWidget* parent = nullptr);

  int ColCount() const { return FColCount; }
  // Keeps the current cell and the range inside the new count.
  void SetColCount(int count);
  int RowCount() const { return FRowCount; }
  int FixedRows() const { return FRowCount > 1 ? 1 : 0; }

  // The current cell.
  int Col() const { return FCol; }
  int Row() const { return FRow; }
  // Makes (col, row) the current cell and the whole selected range, and
  // scrolls it into view. Nobody is asked.
  void SetSelection(int col, int row);
  // Stretches the selected range from the current cell to `col`.
  void ExtendSelection(int col);
  // The selected range of columns, left <= right.
  int SelLeft() const { return FCol < FAnchor ? FCol : FAnchor; }
  int SelRight() const { return FCol < FAnchor ? FAnchor : FCol; }

  // Whole rows are selected instead of single cells.
  bool RowSelect() const { return FRowSelect; }
  void SetRowSelect(bool on);

  // Columns 0 .. count - 1 of the fixed row carry their 1-based numbers.
  void NumberColumns(int count);
  // The text of a cell: a number in the fixed row, nothing elsewhere.
  QString Cell(int col, int row) const;

  // The first column at the left edge, and how many columns fit whole.
  int LeftCol() const { return FLeftCol; }
  void SetLeftCol(int col);
  int VisibleColCount() const;

  static constexpr int kCell = 25;

 signals:
  // A plain click on a selectable cell; whoever listens decides whether it
  // becomes the current cell.
  void CellClicked(int col, int row);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;

 private:
  int ColumnAt(double x) const;
  void ScrollInView(int col);

  int FRowCount;
  int FColCount = 0;
  int FCol = 0;
  int FRow = 0;
  int FAnchor = 0;
  int FLeftCol = 0;
  int FNumbered = 0;
  bool FRowSelect = false;
};

}  // namespace qv
