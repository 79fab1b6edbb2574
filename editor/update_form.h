#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace qv {

// Offers a newer version with the service's announcement. Accepted means
// "update now", anything else declines.
class TUpdateForm : public QDialog {
  Q_OBJECT

 public:
  explicit TUpdateForm(QWidget* parent = nullptr);

  void btnUpdateClick() { accept(); }
  void btnLaterClick() { reject(); }

  QLabel* lblVersionv = nullptr;
  QPlainTextEdit* memAnnouncement = nullptr;
  QPushButton* btnUpdate = nullptr;
  QPushButton* btnLater = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
};

}  // namespace qv
