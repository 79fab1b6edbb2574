#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace qv {

// Where a top-level window goes on a screen whose usable area is `avail`:
// the client size (`wanted`, but no larger than the area leaves after the
// window manager's `frame`, and no smaller than `minimum`) and the frame's
// top-left corner, centred in the area and never left of or above it, so
// the caption and the menu stay reachable.
struct ScreenPlacement {
  QPoint framePos;
  QSize clientSize;
};
ScreenPlacement FitOnScreen(QSize wanted, QSize minimum, const QRect& avail, const QMargins& frame);

// Places `window` with FitOnScreen on the screen it is on (the primary one
// before it is shown), asking for a client area of `wanted`.
void FitWindowOnScreen(QWidget& window, QSize wanted);

}  // namespace qv
