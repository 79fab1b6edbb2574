#pragma once

#include <QDialog>

namespace qv {

// Text to frames.
class TForm13 : public QDialog {
  Q_OBJECT

 public:
  explicit TForm13(QWidget* parent = nullptr);
};

}  // namespace qv
