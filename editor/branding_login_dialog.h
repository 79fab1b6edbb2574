#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

// The "User" dialog: whoever knows the user name and password published by
// the update service may pick another branding profile, which the program
// reads at its next start.
class TForm2 : public QDialog {
  Q_OBJECT

 public:
  explicit TForm2(QWidget* parent = nullptr);

  // Submit: shows the profile list only for matching entries.
  void Button2Click();
  // OK: stores the chosen profile in "system/config.ini" and closes; does
  // nothing for entries that do not match.
  void Button1Click();
  void FormShow() {}

  QLabel* Label1 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QLabel* Label2 = nullptr;
  QLineEdit* Edit2 = nullptr;
  QPushButton* Button2 = nullptr;
  QPushButton* Button1 = nullptr;
  QComboBox* ComboBox1 = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  // Closing forgets the entries: the next show starts empty.
  void hideEvent(QHideEvent* event) override;

 private:
  bool EntriesMatch() const;
  void FormClose();
};

}  // namespace qv
