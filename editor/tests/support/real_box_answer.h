#pragma once
// Answers the real message box that comes up while it lives: once the box is
// the active modal window, `look` reads it and `key` answers it.

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>

namespace qv::test {

class RealBoxAnswer {
 public:
  RealBoxAnswer(Qt::Key key, std::function<void(QMessageBox&)> look) {
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, [this, key, look = std::move(look)] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;  // not up yet
      timer_.stop();
      look(*box);
      QTest::keyClick(box, key);
    });
    timer_.start();
  }
  ~RealBoxAnswer() { timer_.stop(); }
  RealBoxAnswer(const RealBoxAnswer&) = delete;
  RealBoxAnswer& operator=(const RealBoxAnswer&) = delete;

 private:
  QTimer timer_;
};

}  // namespace qv::test
