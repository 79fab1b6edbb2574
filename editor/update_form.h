#pragma once

#include <QDialog>

namespace qv {

// Notice of a newer version.
class TUpdateForm : public QDialog {
  Q_OBJECT

 public:
  explicit TUpdateForm(QWidget* parent = nullptr);
};

}  // namespace qv
