/*
 * Implements a dialog that repeats each frame of a chosen range of the current effect a given
 * number of times. Its input rows and buttons come from the FrameRangeDialog helpers. Each
 * programmatic show refills the range from the frame strip and reloads the captions. The action
 * button runs the change inside Attempt and closes the dialog only when the change succeeded.
 */
#include "editor/double_frames_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include "editor/frame_strip.h"
#include "editor/language_files.h"
#include "editor/main_window.h"
#include "layout_core/frame_store.h"
#include "layout_core/ini_file_manager.h"

namespace qv {

TForm9::TForm9(TForm1* main) : FrameRangeDialog(main, QStringLiteral("raise")) {
  setObjectName(QStringLiteral("TForm9"));
  Edit1 = AddNumberRow("f9_star", f9_star, QStringLiteral("Start"), "Edit1");
  Edit2 = AddNumberRow("f9_end", f9_end, QStringLiteral("End"), "Edit2");
  Edit3 = AddNumberRow("f9_num", f9_num, QStringLiteral("Multiple"), "Edit3");
  f9_raise = AddButton("f9_raise", QStringLiteral("Double"));
  f9_cancel = AddButton("f9_cancel", QStringLiteral("Cancel"));
  connect(f9_raise, &QPushButton::clicked, this, [this] { f9_raiseClick(); });
  connect(f9_cancel, &QPushButton::clicked, this, [this] { f9_cancelClick(); });
}

void TForm9::showEvent(QShowEvent* event) {
  FrameRangeDialog::showEvent(event);
  // Spontaneous shows, such as a window-system restore, skip the refill, so typed values survive
  // them.
  if (!event->spontaneous()) FormShow();
}

void TForm9::FormShow() {
  // The strip is zero-based and the edits are one-based: strip columns 0 to 4 show as 1 and 5.
  Edit1->setText(QString::number(FMain.StringGrid1->SelLeft() + 1));
  Edit2->setText(QString::number(FMain.StringGrid1->SelRight() + 1));
  langselec(FMain.lg);
}

void TForm9::f9_raiseClick() {
  const bool done = Attempt([&] {
    // Start and end go back to zero-based indexes, but the repeat count is passed unchanged.
    const std::int32_t start = EditValue(Edit1) - 1;
    const std::int32_t end = EditValue(Edit2) - 1;
    const std::int32_t times = EditValue(Edit3);
    CurrentEffect().doubleRange(start, end, times);
  });
  // On failure the dialog stays open with its entries, so the user can correct them.
  if (!done) return;
  FMain.CellDraw();
  close();
}

void TForm9::f9_cancelClick() { close(); }

void TForm9::langselec(const std::string& lg) {
  TIniFileManager ini;
  // Like a plain INI reader: a missing file gives the defaults.
  ini.LoadFromFile(OldLanguageFile(FMain.Folders().program).string());
  // Sections are read under the language code as key, and a missing key gives "cn".
  const auto text = [&](const char* section) { return QString::fromStdString(ini.ReadString(section, lg, "cn")); };
  f9_star->setText(text("f9_star"));
  f9_end->setText(text("f9_end"));
  f9_cancel->setText(text("f9_cancel"));
  f9_raise->setText(text("f9_raise"));
}

}  // namespace qv
