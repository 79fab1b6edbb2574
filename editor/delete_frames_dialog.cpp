/*
 * A dialog that takes a first and a last frame, both counted from 1, and has the main window
 * delete that range. On each show that the program causes, it loads its captions for the main
 * window's language and fills End with the current effect's frame count. Delete makes both numbers
 * zero-based, orders them, hands them to the main window and closes.
 */
#include "editor/delete_frames_dialog.h"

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

TForm8::TForm8(TForm1* main) : FrameRangeDialog(main, QStringLiteral("DEL")) {
  setObjectName(QStringLiteral("TForm8"));
  Edit1 = AddNumberRow("f8_star", f8_star, QStringLiteral("Start"), "Edit1");
  Edit2 = AddNumberRow("f8_end", f8_end, QStringLiteral("End"), "Edit2");
  f8_del = AddButton("f8_del", QStringLiteral("Del"));
  f8_cancel = AddButton("f8_cancel", QStringLiteral("Cancel"));
  connect(f8_del, &QPushButton::clicked, this, [this] { f8_delClick(); });
  connect(f8_cancel, &QPushButton::clicked, this, [this] { f8_cancelClick(); });
}

void TForm8::showEvent(QShowEvent* event) {
  FrameRangeDialog::showEvent(event);
  // Shows that come from the window system, such as restoring the window, skip this, so values
  // already typed are kept.
  if (!event->spontaneous()) FormShow();
}

void TForm8::FormShow() {
  langselec(FMain.lg);
  Attempt([&] { Edit2->setText(QString::number(CurrentEffect().Count())); });
}

void TForm8::f8_delClick() {
  std::int32_t a = 0;
  std::int32_t b = 0;
  const bool read = Attempt([&] {
    a = EditValue(Edit1) - 1;
    b = EditValue(Edit2) - 1;
  });
  // When Attempt reports false, the dialog stays open and nothing is deleted.
  if (!read) return;
  // The main window checks the range and reports it either way.
  FMain.DeleteFrameRange(std::min(a, b), std::max(a, b));
  close();
}

void TForm8::f8_cancelClick() { close(); }

void TForm8::langselec(const std::string& lg) {
  TIniFileManager ini;
  // When the language file fails to load, the captions keep their previous text.
  if (!ini.LoadFromFile(LanguageFile(FMain.Folders().program, lg))) {
    Tell("Error: " + ini.LastError());
    return;
  }
  const auto text = [&](const char* section) { return QString::fromStdString(ini.ReadString(section, "lg", "cn")); };
  f8_star->setText(text("f8_star"));
  f8_end->setText(text("f8_end"));
  f8_cancel->setText(text("f8_cancel"));
  f8_del->setText(text("f8_del"));
}

}  // namespace qv
