#pragma once

#include <string>

#include "editor/frame_range_dialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

// Deletes a range of frames of the current effect. Hidden, not forgotten,
// when closed: it keeps what was typed.
class TForm8 : public FrameRangeDialog {
  Q_OBJECT

 public:
  explicit TForm8(TForm1* main);

  void FormShow();
  void f8_delClick();
  void f8_cancelClick();
  void langselec(const std::string& lg);

  QLabel* f8_star = nullptr;
  QLabel* f8_end = nullptr;
  QLineEdit* Edit1 = nullptr;
  QLineEdit* Edit2 = nullptr;
  QPushButton* f8_del = nullptr;
  QPushButton* f8_cancel = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
};

}  // namespace qv
