#pragma once

#include <QDialog>

namespace qv {

// Branding login: switches the branding profile.
class TForm2 : public QDialog {
  Q_OBJECT

 public:
  explicit TForm2(QWidget* parent = nullptr);
};

}  // namespace qv
