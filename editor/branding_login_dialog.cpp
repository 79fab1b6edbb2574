/*
 * Builds the "User" dialog and drives it: Submit checks the typed name and password against the
 * main window's received user and digest through LoginMatches, and shows the profile list only on
 * a match. OK checks again, then writes the chosen profile number into the program's config.ini
 * and closes. A programmatic show centres the dialog on the primary screen. A programmatic hide
 * clears the entries and hides the list again.
 */
#include "editor/branding_login_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

#include "editor/core/branding_login.h"
#include "editor/main_window.h"
#include "layout_core/ini_file_manager.h"

namespace qv {

TForm2::TForm2(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Form2"));
  setWindowTitle(QStringLiteral("User"));
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint);
  setSizeGripEnabled(true);

  Label1 = new QLabel(QStringLiteral("User Name:"), this);
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Label2 = new QLabel(QStringLiteral("PassWord:"), this);
  Edit2 = new QLineEdit(this);
  Edit2->setObjectName(QStringLiteral("Edit2"));
  Edit2->setEchoMode(QLineEdit::Password);
  Button2 = new QPushButton(QStringLiteral("Submit"), this);
  // Neither button is auto-default, so pressing Enter in a field presses neither Submit nor OK.
  Button2->setAutoDefault(false);
  Button1 = new QPushButton(QStringLiteral("OK"), this);
  Button1->setAutoDefault(false);
  // A drop-down list: no typed text, so OK always stores an existing profile.
  ComboBox1 = new QComboBox(this);
  ComboBox1->setEditable(false);
  for (const char* firm : kBrandingFirms) ComboBox1->addItem(QString::fromUtf8(firm));
  ComboBox1->setCurrentIndex(0);
  ComboBox1->hide();

  auto* grid = new QGridLayout(this);
  grid->addWidget(Label1, 0, 0);
  grid->addWidget(Edit1, 0, 1);
  grid->addWidget(Label2, 1, 0);
  grid->addWidget(Edit2, 1, 1);
  grid->addWidget(ComboBox1, 2, 0, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(Button2);
  buttons->addWidget(Button1);
  grid->addLayout(buttons, 3, 0, 1, 2);

  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

bool TForm2::EntriesMatch() const {
  // Without a main window there is no received user or digest to compare with, so nothing matches.
  if (!Form1) return false;
  return LoginMatches(Edit1->text().toStdString(), Edit2->text().toStdString(), Form1->user, Form1->passwords);
}

void TForm2::Button2Click() { ComboBox1->setVisible(EntriesMatch()); }

void TForm2::Button1Click() {
  // Checked again because OK can be clicked while the list is still hidden.
  if (!EntriesMatch()) return;
  const std::string file = (Form1->Folders().program / "system" / "config.ini").string();
  TIniFileManager ini;
  // Profiles are stored one-based: the first list entry is written as uses=1, which matches
  // kBrandingFirms' profiles 1 to 3.
  if (ini.LoadFromFile(file)) ini.WriteInteger("User", "uses", ComboBox1->currentIndex() + 1);
  if (ini.SaveToFile(file)) {
    Form1->ShowMessage(QStringLiteral("Configuration saved successfully"));
  } else {
    Form1->ShowMessage(QStringLiteral("Error: ") + QString::fromStdString(ini.LastError()));
  }
  close();
}

void TForm2::FormClose() {
  Edit1->clear();
  Edit2->clear();
  ComboBox1->setCurrentIndex(0);
  ComboBox1->hide();
}

void TForm2::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A spontaneous show, one that comes from the window system, keeps the dialog where the user
  // left it.
  if (event->spontaneous()) return;
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect avail = screen->availableGeometry();
    // Puts the dialog's centre on the available area's centre. For example, with a 300x120 dialog
    // and an area at (0,0) of 1920x1040, the centre is (959,519) and the dialog moves to
    // (809,459).
    move(avail.center() - QPoint(width() / 2, height() / 2));
  }
  FormShow();
}

void TForm2::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  // Only a programmatic hide, such as close(), clears the entries. A spontaneous one, such as
  // minimising, keeps them.
  if (!event->spontaneous()) FormClose();
}

}  // namespace qv
