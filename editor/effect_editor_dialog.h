#pragma once

#include <QDialog>

namespace qv {

// Effect editor: colour list, palettes and movements.
class TForm11 : public QDialog {
  Q_OBJECT

 public:
  explicit TForm11(QWidget* parent = nullptr);
};

}  // namespace qv
