#pragma once

#include <QDialog>

namespace qv {

// Product templates repeated in a matrix.
class TForm3 : public QDialog {
  Q_OBJECT

 public:
  explicit TForm3(QWidget* parent = nullptr);
};

}  // namespace qv
