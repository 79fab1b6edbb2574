#pragma once

#include <string>

#include "editor/frame_range_dialog.h"

class QLineEdit;
class QPushButton;

namespace qv {

// Pastes the current effect's clipboard at a frame position.
class TForm6 : public FrameRangeDialog {
  Q_OBJECT

 public:
  explicit TForm6(TForm1* main);

  // Closing forgets what was typed, so the next opening starts afresh.
  void FormClose();
  // The pasted frames start at frame Edit1.
  void f6_Button1Click();
  // The pasted frames follow frame Edit1.
  void f6_Button2Click();
  void Button1Click();
  // Captions from the older file; nothing calls it, so the design captions stay.
  void langselec(const std::string& lg);

  QLineEdit* Edit1 = nullptr;
  QPushButton* f6_Button1 = nullptr;
  QPushButton* f6_Button2 = nullptr;
  QPushButton* Button1 = nullptr;

 protected:
  void hideEvent(QHideEvent* event) override;

 private:
  void PasteAt(int shift);
};

}  // namespace qv
