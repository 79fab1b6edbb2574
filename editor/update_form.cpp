#include "editor/update_form.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace qv {

// Builds the offer dialog: a version label and a read-only announcement above two buttons, where
// update accepts and later rejects. It starts at 420 by 300 and is kept above other windows.
TUpdateForm::TUpdateForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("UpdateForm"));
  setWindowTitle(QStringLiteral("有新的更新..."));
  setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
  resize(420, 300);

  lblVersionv = new QLabel(this);
  lblVersionv->setObjectName(QStringLiteral("lblVersionv"));
  memAnnouncement = new QPlainTextEdit(this);
  memAnnouncement->setObjectName(QStringLiteral("memAnnouncement"));
  memAnnouncement->setReadOnly(true);
  btnUpdate = new QPushButton(QStringLiteral("立即更新"), this);
  btnUpdate->setObjectName(QStringLiteral("btnUpdate"));
  btnLater = new QPushButton(QStringLiteral("稍后更新"), this);
  btnLater->setObjectName(QStringLiteral("btnLater"));

  auto* box = new QVBoxLayout(this);
  box->addWidget(lblVersionv);
  box->addWidget(memAnnouncement, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnUpdate);
  buttons->addWidget(btnLater);
  box->addLayout(buttons);

  connect(btnUpdate, &QPushButton::clicked, this, [this] { btnUpdateClick(); });
  connect(btnLater, &QPushButton::clicked, this, [this] { btnLaterClick(); });
}

void TUpdateForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, for example when a minimised window is
  // restored. Only a show by the program centres the dialog, so a position the user chose
  // afterwards stands.
  if (event->spontaneous()) return;
  if (QWidget* owner = parentWidget()) {
    // The dialog is centred on the frame of the owner's top-level window, not on the owner widget
    // itself.
    const QRect area = owner->window()->frameGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
}

}  // namespace qv
