#pragma once

#include <QDialog>

namespace qv {

// Output of the controllers' .bin files.
class TForm10 : public QDialog {
  Q_OBJECT

 public:
  explicit TForm10(QWidget* parent = nullptr);
};

}  // namespace qv
