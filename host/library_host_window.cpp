#include "host/library_host_window.h"

#include <QScreen>
#include <QWindow>

#include "host/library_host_view.h"

namespace library_host {

QRect FitFrameOnScreen(QSize wantedClient, const QRect& available, const QMargins& frame, QPoint at) {
  const QSize client = wantedClient.boundedTo(available.size().shrunkBy(frame)).expandedTo(QSize(1, 1));
  QRect outer(at, client.grownBy(frame));
  if (outer.right() > available.right()) outer.moveRight(available.right());
  if (outer.bottom() > available.bottom()) outer.moveBottom(available.bottom());
  if (outer.left() < available.left()) outer.moveLeft(available.left());
  if (outer.top() < available.top()) outer.moveTop(available.top());
  return outer;
}

HostWindow::HostWindow(HostView& view) : view_(view) {
  setFrameShape(QFrame::NoFrame);
  // The view takes the keys; arrows and page keys are the panel's, not the scroll area's.
  setFocusPolicy(Qt::NoFocus);
  setWidgetResizable(true);
  setWidget(&view_);
  view_.setFocus();
}

HostWindow::~HostWindow() { takeWidget(); }

void HostWindow::SetContentMinimum(QSize minimum) {
  view_.setMinimumSize(minimum);
  // The scroll area lays the view out again on the view's resize.
  view_.resize(view_.size().expandedTo(minimum));
}

void HostWindow::FitToScreen(QSize wantedClient) {
  QScreen* on = screen();
  if (!on) {
    resize(wantedClient);
    return;
  }
  // Platforms that know the frame before the window shows say it once the
  // native window exists; the others add it later.
  if (!windowHandle()) create();
  const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
  const QRect outer = FitFrameOnScreen(wantedClient, on->availableGeometry(), frame, pos());
  resize(outer.size().shrunkBy(frame));
  move(outer.topLeft());
}

QRect HostWindow::VisibleArea() const {
  return QRect(view_.mapFrom(viewport(), QPoint(0, 0)), viewport()->size());
}

}  // namespace library_host
