#pragma once

#include <QDialog>

namespace qv {

// Deletes a range of frames of the current effect.
class TForm8 : public QDialog {
  Q_OBJECT

 public:
  explicit TForm8(QWidget* parent = nullptr);
};

}  // namespace qv
