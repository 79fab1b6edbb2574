#pragma once
// Waits of the display tests on Qt's events: a modal window acted on from
// inside its own event loop, and a condition waited for with a deadline.

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace test_display {

// Runs act on the active modal window once it is a T, from inside its own
// event loop; the poll is a zero-length timer of that loop, not a wait.
template <class T>
void WhenModal(std::function<void(T&)> act) {
  auto* timer = new QTimer(qApp);
  timer->setInterval(0);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    auto* modal = qobject_cast<T*>(QApplication::activeModalWidget());
    if (!modal || !modal->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    act(*modal);
  });
  timer->start();
}

// Runs Qt's events (the host's loop with them) until done() holds or the
// deadline passes; whether it holds.
inline bool WaitFor(const std::function<bool()>& done, int deadlineMs) {
  if (done()) return true;
  QEventLoop wait;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, &wait, [&] {
    if (done()) wait.quit();
  });
  QTimer giveUp;
  giveUp.setSingleShot(true);
  QObject::connect(&giveUp, &QTimer::timeout, &wait, &QEventLoop::quit);
  look.start(10);
  giveUp.start(deadlineMs);
  wait.exec();
  return done();
}

}  // namespace test_display
