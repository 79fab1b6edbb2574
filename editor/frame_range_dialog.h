#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class TForm1;
class TFrameGraphManager;

// The effect at `index` of the main window's list, null when its frame list
// is absent; an index outside the list throws the list's own error.
TFrameGraphManager* EffectAt(const std::vector<std::unique_ptr<TFrameGraphManager>>& effects, std::int32_t index);

// What the four frame-range dialogs share: a small tool window over the main
// window, edits that take digits only, and buttons whose errors are shown
// while the dialog stays open.
class FrameRangeDialog : public QDialog {
  Q_OBJECT

 public:
  FrameRangeDialog(TForm1* main, const QString& caption);

 protected:
  // The current effect's frames; an effect outside the list or without a
  // frame list is an error.
  TFrameGraphManager& CurrentEffect() const;
  // A label and a digits-only edit on the next row of the form.
  QLineEdit* AddNumberRow(const char* labelName, QLabel*& label, const QString& caption, const char* editName);
  QPushButton* AddButton(const char* name, const QString& caption);
  // The edit's text as an integer; "'x' is not a valid integer value".
  static std::int32_t EditValue(const QLineEdit* edit);
  // Runs a button's work; an error is shown and false returned.
  bool Attempt(const std::function<void()>& work);
  void Tell(const std::string& text);

  TForm1& FMain;

 private:
  QGridLayout* FRows = nullptr;
  QHBoxLayout* FButtons = nullptr;
};

}  // namespace qv
