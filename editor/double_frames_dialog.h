#pragma once

#include <QDialog>

namespace qv {

// Repeats each frame of a range.
class TForm9 : public QDialog {
  Q_OBJECT

 public:
  explicit TForm9(QWidget* parent = nullptr);
};

}  // namespace qv
