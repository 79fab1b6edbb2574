/*
 * Keeps a row of tool buttons at full size inside a scroll area whose scroll bars are hidden, with
 * an arrow button at each end that scrolls the row by one tool width. The arrows track the
 * horizontal scroll bar's range and value signals, so they appear only while the row is wider than
 * the strip. A wheel turn over the row scrolls it the same way. Callers put their buttons in the
 * layout of Page().
 */
#include "editor/tool_strip.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>

namespace qv {

namespace {

QToolButton* Arrow(Qt::ArrowType type, const char* name, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setArrowType(type);
  b->setAutoRaise(true);
  // Auto-repeat keeps scrolling while an arrow is held. Without focus, a click leaves the keyboard
  // focus where it was. The arrows stay hidden until the scroll bar's range shows overflow.
  b->setAutoRepeat(true);
  b->setFixedWidth(18);
  b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  b->setFocusPolicy(Qt::NoFocus);
  b->hide();
  return b;
}

}  // namespace

ToolStrip::ToolStrip(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ToolStrip"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  LeftArrow = Arrow(Qt::LeftArrow, "ToolStripLeft", this);
  RightArrow = Arrow(Qt::RightArrow, "ToolStripRight", this);

  // The buttons keep their size in a narrow window instead of being
  // squeezed over each other; the strip never holds the window wider than
  // a small screen.
  FArea = new QScrollArea(this);
  FArea->setFrameShape(QFrame::NoFrame);
  FArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FArea->setWidgetResizable(true);
  FPage = new QWidget;
  auto* tools = new QHBoxLayout(FPage);
  tools->setContentsMargins(2, 0, 2, 0);
  tools->setSpacing(1);
  FArea->setWidget(FPage);
  // Wheel events arrive at the viewport, not at the scroll area itself, so the filter watches the
  // viewport.
  FArea->viewport()->installEventFilter(this);

  row->addWidget(LeftArrow);
  row->addWidget(FArea, 1);
  row->addWidget(RightArrow);

  QScrollBar* bar = FArea->horizontalScrollBar();
  connect(bar, &QScrollBar::rangeChanged, this, [this] { UpdateArrows(); });
  connect(bar, &QScrollBar::valueChanged, this, [this] { UpdateArrows(); });
  connect(LeftArrow, &QToolButton::clicked, this, [this] { Scroll(-1); });
  connect(RightArrow, &QToolButton::clicked, this, [this] { Scroll(1); });
}

int ToolStrip::Step() const {
  int step = 0;
  const QLayout* tools = FPage->layout();
  for (int i = 0; i < tools->count(); ++i) {
    // The step is the widest tool plus the spacing: tools 32 and 40 px wide with spacing 1 give
    // 41. An empty row falls back to 64.
    if (const QWidget* w = tools->itemAt(i)->widget()) step = std::max(step, w->width() + tools->spacing());
  }
  return step > 0 ? step : 64;
}

void ToolStrip::Scroll(int direction) {
  QScrollBar* bar = FArea->horizontalScrollBar();
  bar->setValue(bar->value() + (direction > 0 ? Step() : -Step()));
}

void ToolStrip::UpdateArrows() {
  const QScrollBar* bar = FArea->horizontalScrollBar();
  // Overflow means the scroll bar has room to move. Each arrow is enabled only while there is
  // further to go in its direction.
  const bool overflow = bar->maximum() > 0;
  LeftArrow->setVisible(overflow);
  RightArrow->setVisible(overflow);
  LeftArrow->setEnabled(bar->value() > bar->minimum());
  RightArrow->setEnabled(bar->value() < bar->maximum());
}

bool ToolStrip::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FArea->viewport() && event->type() == QEvent::Wheel) {
    const auto* wheel = static_cast<QWheelEvent*>(event);
    const QPoint delta = wheel->angleDelta();
    // The vertical turn is used first and the horizontal one only when the vertical is zero. A
    // negative turn, towards the user, scrolls towards the end. The event is consumed only when
    // the row overflows; otherwise it goes on as usual.
    const int turn = delta.y() != 0 ? delta.y() : delta.x();
    if (turn != 0 && FArea->horizontalScrollBar()->maximum() > 0) {
      Scroll(turn < 0 ? 1 : -1);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace qv
