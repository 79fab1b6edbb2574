#pragma once
// A user's mouse and keys on the demo host's view: what the display tests
// send instead of calling the controls, so a control that is covered, hidden
// or deaf to the event fails the test as it fails the user.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QString>
#include <QWidget>

#include "host_sdk/core/window.h"

namespace test_display {

// Where a window is on the screen (the view's coordinates).
inline CRect OnScreen(CWnd& wnd) {
  CRect rect;
  wnd.GetWindowRect(&rect);
  return rect;
}

// A left click at the centre of the rectangle.
inline void ClickAt(QWidget& view, const CRect& rect) {
  const QPointF at(rect.CenterPoint().x, rect.CenterPoint().y);
  QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&view, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&view, &release);
}

// A click on a dialog's control, which must be on the screen.
inline void ClickControl(QWidget& view, CWnd& dialog, UINT id) {
  CWnd* control = dialog.GetDlgItem(static_cast<int>(id));
  ASSERT_NE(control, nullptr) << id;
  ASSERT_TRUE(control->GetStyle() & WS_VISIBLE) << id << " is not on the screen";
  ClickAt(view, OnScreen(*control));
}

// A key pressed and let go.
inline void PressKey(QWidget& view, int key, const QString& text = QString()) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(&view, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(&view, &release);
}

}  // namespace test_display
