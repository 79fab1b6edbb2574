/*
 * Places a top-level window on its screen. FitWindowOnScreen measures the window manager's frame
 * as the gap between frame and client geometry. FitOnScreen clamps the wanted client size to what
 * the available area leaves and centres the frame. The window is then resized first and moved
 * second.
 */
#include "editor/screen_fit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace qv {

ScreenPlacement FitOnScreen(QSize wanted, QSize minimum, const QRect& avail, const QMargins& frame) {
  const int frameW = frame.left() + frame.right();
  const int frameH = frame.top() + frame.bottom();
  // Clamped at 0, so a frame larger than the area never gives a negative size.
  const QSize room(std::max(0, avail.width() - frameW), std::max(0, avail.height() - frameH));
  // The minimum wins over the room: wanted 2000x1000, room 1800x900 and minimum 1900x500 give
  // 1900x900.
  const QSize client = wanted.boundedTo(room).expandedTo(minimum);
  // A window that cannot fit overhangs to the right and below only.
  const int x = avail.x() + std::max(0, (avail.width() - client.width() - frameW) / 2);
  const int y = avail.y() + std::max(0, (avail.height() - client.height() - frameH) / 2);
  return {QPoint(x, y), client};
}

void FitWindowOnScreen(QWidget& window, QSize wanted) {
  QScreen* screen = window.screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  // With no screen at all, only the size is applied and the position is left alone.
  if (!screen) {
    window.resize(wanted);
    return;
  }
  const QRect frame = window.frameGeometry();
  const QRect client = window.geometry();
  const QMargins margins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                         frame.bottom() - client.bottom());
  const ScreenPlacement p = FitOnScreen(wanted, window.minimumSizeHint().expandedTo(window.minimumSize()),
                                        screen->availableGeometry(), margins);
  window.resize(p.clientSize);
  window.move(p.framePos);
}

}  // namespace qv
