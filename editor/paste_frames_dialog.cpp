/*
 * Pastes the current effect's copied frame range at the frame number typed in Edit1, then redraws
 * the main window's cells and closes. Both paste buttons go through PasteAt and differ only in the
 * shift added to the zero-based position; the Paste After button is hidden when the dialog is
 * built. A hide made by the program resets the field to 1.
 */
#include "editor/paste_frames_dialog.h"

#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "editor/language_files.h"
#include "editor/main_window.h"
#include "layout_core/frame_store.h"
#include "layout_core/ini_file_manager.h"

namespace qv {

TForm6::TForm6(TForm1* main) : FrameRangeDialog(main, QStringLiteral("b")) {
  setObjectName(QStringLiteral("TForm6"));
  QLabel* position = nullptr;
  Edit1 = AddNumberRow("Label1", position, QString(), "Edit1");
  f6_Button1 = AddButton("f6_Button1", QStringLiteral("Paste "));
  f6_Button2 = AddButton("f6_Button2", QStringLiteral("Paste After"));
  f6_Button2->hide();
  Button1 = AddButton("Button1", QStringLiteral("Close"));
  connect(f6_Button1, &QPushButton::clicked, this, [this] { f6_Button1Click(); });
  connect(f6_Button2, &QPushButton::clicked, this, [this] { f6_Button2Click(); });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

void TForm6::hideEvent(QHideEvent* event) {
  FrameRangeDialog::hideEvent(event);
  // Only hides made by the program reset the field; a hide coming from the window system keeps
  // what was typed.
  if (!event->spontaneous()) FormClose();
}

void TForm6::FormClose() { Edit1->setText(QStringLiteral("1")); }

void TForm6::PasteAt(int shift) {
  const bool done = Attempt([&] {
    const std::int32_t p = EditValue(Edit1);
    TFrameGraphManager& effect = CurrentEffect();
    // The typed number counts from 1: 5 pastes at index 4 with Paste, or at index 5 with Paste
    // After.
    effect.PasteFrameRange(&effect, p - 1 + shift);
  });
  // When Attempt returns false, the dialog stays open with the typed value.
  if (!done) return;
  FMain.CellDraw();
  close();
}

void TForm6::f6_Button1Click() { PasteAt(0); }

void TForm6::f6_Button2Click() { PasteAt(1); }

void TForm6::Button1Click() { close(); }

void TForm6::langselec(const std::string& lg) {
  TIniFileManager ini;
  // Like a plain INI reader: a missing file gives the defaults.
  ini.LoadFromFile(OldLanguageFile(FMain.Folders().program).string());
  // Uses "cn" as the default caption when the language has no entry.
  f6_Button1->setText(QString::fromStdString(ini.ReadString("f6_Button1", lg, "cn")));
  f6_Button2->setText(QString::fromStdString(ini.ReadString("f6_Button2", lg, "cn")));
}

}  // namespace qv
