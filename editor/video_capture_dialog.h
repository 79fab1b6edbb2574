#pragma once

#include <QDialog>

namespace qv {

// Video capture to frames.
class Tffplayer_control : public QDialog {
  Q_OBJECT

 public:
  explicit Tffplayer_control(QWidget* parent = nullptr);
};

}  // namespace qv
