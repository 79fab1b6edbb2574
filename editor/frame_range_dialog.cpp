/*
 * Builds what the frame-range dialogs share: a non-modal tool window whose grid gets one label and
 * digits-only edit per row, with a row of buttons below. Subclasses read edits with EditValue,
 * reach the effect through CurrentEffect, and run button work through Attempt so an error appears
 * as a message while the dialog stays open.
 */
#include "editor/frame_range_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <charconv>
#include <exception>
#include <stdexcept>

#include "editor/main_window.h"
#include "editor/user_prompts.h"
#include "layout_core/frame_store.h"

namespace qv {

FrameRangeDialog::FrameRangeDialog(TForm1* main, const QString& caption) : QDialog(main), FMain(*main) {
  // Tool and stays-on-top keep the window above the main window, which stays usable because modal
  // is off.
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
  setModal(false);
  setWindowTitle(caption);
  auto* box = new QVBoxLayout(this);
  FRows = new QGridLayout;
  FButtons = new QHBoxLayout;
  box->addLayout(FRows);
  box->addLayout(FButtons);
}

TFrameGraphManager* EffectAt(const EffectList& effects, std::int32_t index) {
  // With 3 effects, index 3 or -1 throws out_of_range carrying the index in its text.
  if (index < 0 || static_cast<std::size_t>(index) >= effects.size()) {
    throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
  }
  return effects[static_cast<std::size_t>(index)].get();
}

TFrameGraphManager& FrameRangeDialog::CurrentEffect() const {
  // The index comes from the main canvas's hy_n; a null entry becomes an error rather than a null
  // reference.
  TFrameGraphManager* effect = EffectAt(FMain.Document().Effects, FMain.p_canvas().hy_n);
  if (!effect) throw std::runtime_error("Manager is nil");
  return *effect;
}

QLineEdit* FrameRangeDialog::AddNumberRow(const char* labelName, QLabel*& label, const QString& caption,
                                          const char* editName) {
  // rowCount gives the next free row, so rows appear in the order they are added.
  const int row = FRows->rowCount();
  label = new QLabel(caption, this);
  label->setObjectName(QString::fromLatin1(labelName));
  auto* edit = new QLineEdit(QStringLiteral("1"), this);
  edit->setObjectName(QString::fromLatin1(editName));
  // The validator admits any run of digits, empty included, so EditValue still meets an empty text
  // or a number too large for 32 bits.
  edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
  FRows->addWidget(label, row, 0);
  FRows->addWidget(edit, row, 1);
  return edit;
}

QPushButton* FrameRangeDialog::AddButton(const char* name, const QString& caption) {
  auto* b = new QPushButton(caption, this);
  b->setObjectName(QString::fromLatin1(name));
  b->setAutoDefault(false);
  FButtons->addWidget(b);
  return b;
}

std::int32_t FrameRangeDialog::EditValue(const QLineEdit* edit) {
  const std::string text = edit->text().toStdString();
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // The whole text must parse: "12" gives 12, while "" or a value overflowing int32 raises the
  // user error.
  if (text.empty() || ec != std::errc() || ptr != end) {
    throw UserError({"msg_not_integer", "'%1' is not a valid integer value", {UserText::Value(text)}});
  }
  return value;
}

bool FrameRangeDialog::Attempt(const std::function<void()>& work) {
  try {
    work();
    return true;
  } catch (const std::exception& e) {
    Prompts().Message(this, ErrorText(e));
    return false;
  }
}

void FrameRangeDialog::Tell(const std::string& text) { Prompts().Message(this, QString::fromStdString(text)); }

}  // namespace qv
