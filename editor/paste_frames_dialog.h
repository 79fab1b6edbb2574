#pragma once

#include <QDialog>

namespace qv {

// Pastes the copied frames into the current effect.
class TForm6 : public QDialog {
  Q_OBJECT

 public:
  explicit TForm6(QWidget* parent = nullptr);
};

}  // namespace qv
