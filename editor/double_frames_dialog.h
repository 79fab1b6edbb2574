#pragma once

#include <string>

#include "editor/frame_range_dialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

// Repeats every frame of a range a number of times. Hidden, not forgotten,
// when closed.
class TForm9 : public FrameRangeDialog {
  Q_OBJECT

 public:
  explicit TForm9(TForm1* main);

  // Takes the range selected in the frame strip.
  void FormShow();
  void f9_raiseClick();
  void f9_cancelClick();
  // Captions from the older file, keyed by the language code itself.
  void langselec(const std::string& lg);

  QLabel* f9_star = nullptr;
  QLabel* f9_end = nullptr;
  QLabel* f9_num = nullptr;
  QLineEdit* Edit1 = nullptr;
  QLineEdit* Edit2 = nullptr;
  QLineEdit* Edit3 = nullptr;
  QPushButton* f9_raise = nullptr;
  QPushButton* f9_cancel = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
};

}  // namespace qv
