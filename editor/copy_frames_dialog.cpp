/*
 * Builds the Copy dialog on FrameRangeDialog's rows and buttons. A programmatic show loads the
 * labels from the language file and proposes the current effect's frame count as the end. Copy
 * passes the range to the effect's CopyFrameRange onto itself, redraws the cells and closes. A
 * programmatic hide resets both numbers to 1.
 */
#include "editor/copy_frames_dialog.h"

#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <algorithm>

#include "editor/language_files.h"
#include "editor/main_window.h"
#include "layout_core/frame_store.h"
#include "layout_core/ini_file_manager.h"

namespace qv {

TForm5::TForm5(TForm1* main) : FrameRangeDialog(main, QStringLiteral("Copy")) {
  setObjectName(QStringLiteral("TForm5"));
  Edit1 = AddNumberRow("f5_star", f5_star, QStringLiteral("Start"), "Edit1");
  Edit2 = AddNumberRow("f5_end", f5_end, QStringLiteral("End"), "Edit2");
  f5_copy = AddButton("f5_copy", QStringLiteral("Copy"));
  f5_cancel = AddButton("f5_cancel", QStringLiteral("Cancel"));
  connect(f5_copy, &QPushButton::clicked, this, [this] { f5_copyClick(); });
  connect(f5_cancel, &QPushButton::clicked, this, [this] { f5_cancelClick(); });
}

void TForm5::showEvent(QShowEvent* event) {
  FrameRangeDialog::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

void TForm5::hideEvent(QHideEvent* event) {
  FrameRangeDialog::hideEvent(event);
  if (!event->spontaneous()) FormClose();
}

void TForm5::FormShow() {
  langselec(FMain.lg);
  // Frame numbers are one-based for the user, so a 12-frame effect proposes 1 to 12.
  Attempt([&] { Edit2->setText(QString::number(CurrentEffect().Count())); });
}

void TForm5::FormClose() {
  Edit1->setText(QStringLiteral("1"));
  Edit2->setText(QStringLiteral("1"));
}

void TForm5::f5_copyClick() {
  const bool done = Attempt([&] {
    const std::int32_t a = EditValue(Edit1);
    const std::int32_t b = EditValue(Edit2);
    TFrameGraphManager& effect = CurrentEffect();
    // Either order is accepted and turned zero-based: typing 5 and 2 copies indices 1 to 4.
    effect.CopyFrameRange(&effect, std::min(a, b) - 1, std::max(a, b) - 1);
  });
  // If Attempt reports failure, the dialog stays open with what was typed.
  if (!done) return;
  FMain.CellDraw();
  close();
}

void TForm5::f5_cancelClick() { close(); }

void TForm5::langselec(const std::string& lg) {
  TIniFileManager ini;
  if (!ini.LoadFromFile(LanguageFile(FMain.Folders().program, lg))) {
    Tell("Error: " + ini.LastError());
    return;
  }
  // Each label reads key "lg" of its own section, with "cn" as the fallback text.
  const auto text = [&](const char* section) { return QString::fromStdString(ini.ReadString(section, "lg", "cn")); };
  f5_star->setText(text("f5_star"));
  f5_end->setText(text("f5_end"));
  f5_cancel->setText(text("f5_cancel"));
  f5_copy->setText(text("f5_copy"));
}

}  // namespace qv
