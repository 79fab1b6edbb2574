#pragma once

#include <string>

#include "editor/frame_range_dialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

// Copies a range of frames of the current effect into its clipboard.
class TForm5 : public FrameRangeDialog {
  Q_OBJECT

 public:
  explicit TForm5(TForm1* main);

  void FormShow();
  // Closing forgets what was typed, so the next opening starts afresh.
  void FormClose();
  void f5_copyClick();
  void f5_cancelClick();
  void langselec(const std::string& lg);

  QLabel* f5_star = nullptr;
  QLabel* f5_end = nullptr;
  QLineEdit* Edit1 = nullptr;
  QLineEdit* Edit2 = nullptr;
  QPushButton* f5_copy = nullptr;
  QPushButton* f5_cancel = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
};

}  // namespace qv
