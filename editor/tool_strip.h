#pragma once

#include <QWidget>

class QScrollArea;
class QToolButton;

namespace qv {

// The row of tool buttons under the main window's tab. The buttons keep
// their size; when the window is too narrow for all of them, arrows at both
// ends scroll the row (as does the wheel over it), so every tool stays
// reachable with the mouse.
class ToolStrip : public QWidget {
  Q_OBJECT

 public:
  explicit ToolStrip(QWidget* parent = nullptr);

  // The widget the tools go in, laid out in a row.
  QWidget* Page() const { return FPage; }
  // Scrolls by one tool towards the end (direction > 0) or the start.
  void Scroll(int direction);

  QToolButton* LeftArrow = nullptr;
  QToolButton* RightArrow = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void UpdateArrows();
  int Step() const;

  QScrollArea* FArea = nullptr;
  QWidget* FPage = nullptr;
};

}  // namespace qv
