#pragma once

#include <QDialog>

namespace qv {

// Copies a range of frames of the current effect.
class TForm5 : public QDialog {
  Q_OBJECT

 public:
  explicit TForm5(QWidget* parent = nullptr);
};

}  // namespace qv
