/*
 * Routes every editor prompt through one interface. By default it uses the real Qt dialogs, or a
 * set installed by SetPrompts. Callers always reach it through a forwarding layer that first
 * replaces their owner with PromptOwner's choice. The remaining helpers turn the forms' pipe
 * filters into Qt name filters and word caught exceptions for the user.
 */
#include "editor/user_prompts.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <new>
#include <stdexcept>

#include "editor/language_files.h"

namespace qv {
namespace {

class DialogPrompts : public UserPrompts {
 public:
  void Message(QWidget* owner, const QString& text) override {
    QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), text, QMessageBox::Ok, owner);
    box.exec();
  }

  bool AskYesNo(QWidget* owner, const QString& caption, const QString& text) override {
    // Qt would word standard buttons in its own language, not the user's.
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, owner);
    QPushButton* yes = box.addButton(UiText("msg_yes", "Yes"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(UiText("msg_no", "No"), QMessageBox::NoRole);
    // No is both the default and the escape button, so Enter, Esc and closing the box all answer
    // No.
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
  }

  SaveAnswer AskSave(QWidget* owner, const QString& caption, const QString& text,
                     const SaveButtonTexts& buttons) override {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, owner);
    QPushButton* save = box.addButton(buttons.save, QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(buttons.discard, QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(buttons.cancel, QMessageBox::RejectRole);
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.exec();
    // Closing the box reports the escape button, so it ends in Cancel, like any answer that is
    // neither Save nor Discard.
    if (box.clickedButton() == save) return SaveAnswer::Save;
    if (box.clickedButton() == discard) return SaveAnswer::Discard;
    return SaveAnswer::Cancel;
  }

  // The default extension plays no part in opening.
  std::optional<QString> OpenFileName(QWidget* owner, const QString& filter, const QString&) override {
    const QString name = QFileDialog::getOpenFileName(owner, QString(), QString(), QtNameFilters(filter));
    if (name.isEmpty()) return std::nullopt;
    return name;
  }

  std::optional<QString> SaveFileName(QWidget* owner, const QString& filter, const QString& defaultExt) override {
    QFileDialog dialog(owner);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QtNameFilters(filter));
    QString ext = defaultExt;
    // "*.json" and ".json" both become "json", which the dialog adds to a typed name that has no
    // suffix.
    ext.remove(QLatin1Char('*'));
    if (ext.startsWith(QLatin1Char('.'))) ext.remove(0, 1);
    dialog.setDefaultSuffix(ext);
    // A cancel, or an accept with nothing selected, gives no name.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().first();
  }

  std::optional<QString> ChooseFolder(QWidget* owner, const QString& start) override {
    const QString name = QFileDialog::getExistingDirectory(owner, QString(), start);
    if (name.isEmpty()) return std::nullopt;
    return name;
  }
};

DialogPrompts g_dialogs;
// Replaced through SetPrompts; it is never null, because null restores g_dialogs.
UserPrompts* g_prompts = &g_dialogs;

// Hands every prompt to the prompts in force with its owner resolved.
class OwnedPrompts : public UserPrompts {
 public:
  // The owner is resolved when the prompt opens, so a dialog opened after the caller chose its
  // widget still gets it.
  void Message(QWidget* owner, const QString& text) override { g_prompts->Message(PromptOwner(owner), text); }
  bool AskYesNo(QWidget* owner, const QString& caption, const QString& text) override {
    return g_prompts->AskYesNo(PromptOwner(owner), caption, text);
  }
  SaveAnswer AskSave(QWidget* owner, const QString& caption, const QString& text,
                     const SaveButtonTexts& buttons) override {
    return g_prompts->AskSave(PromptOwner(owner), caption, text, buttons);
  }
  std::optional<QString> OpenFileName(QWidget* owner, const QString& filter, const QString& defaultExt) override {
    return g_prompts->OpenFileName(PromptOwner(owner), filter, defaultExt);
  }
  std::optional<QString> SaveFileName(QWidget* owner, const QString& filter, const QString& defaultExt) override {
    return g_prompts->SaveFileName(PromptOwner(owner), filter, defaultExt);
  }
  std::optional<QString> ChooseFolder(QWidget* owner, const QString& start) override {
    return g_prompts->ChooseFolder(PromptOwner(owner), start);
  }
};

OwnedPrompts g_owned;

QWidget* ShownWindow(QWidget* w) {
  if (!w) return nullptr;
  QWidget* window = w->window();
  // The top-level window of w, or null when w is null or that window is hidden.
  return window->isVisible() ? window : nullptr;
}

bool StaysOnTop(const QWidget* w) { return w->windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

bool IsWorkWindow(const QWidget* w) {
  const Qt::WindowType type = w->windowType();
  // Popups, tool tips and other window types are not windows the user works in, so they never
  // become owners here.
  return type == Qt::Window || type == Qt::Dialog || type == Qt::Tool;
}

}  // namespace

UserPrompts& Prompts() { return g_owned; }

QWidget* PromptOwner(QWidget* requested) {
  // A modal dialog that is up wins outright, whether or not anything stays on top.
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  QWidget* owner = ShownWindow(QApplication::activeWindow());
  if (!owner) owner = ShownWindow(requested);
  if (owner && StaysOnTop(owner)) return owner;
  // The active window, or failing that the requested one, stays owner only if it stays on top
  // itself. Otherwise the first shown stay-on-top work window in topLevelWidgets' order takes
  // over.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible() && IsWorkWindow(w) && StaysOnTop(w)) return w;
  }
  if (owner) return owner;
  // With no visible candidate, the owner is the requested widget's window, hidden or not, and null
  // when nothing was requested.
  return requested ? requested->window() : nullptr;
}

void SetPrompts(UserPrompts* prompts) { g_prompts = prompts ? prompts : &g_dialogs; }

QString QtNameFilters(const QString& pipeFilter) {
  const QStringList parts = pipeFilter.split(QLatin1Char('|'));
  QStringList filters;
  // Parts are read in description/pattern pairs, and a trailing description without patterns is
  // dropped: "json|*.json|All" gives "json (*.json)". Empty patterns from doubled semicolons are
  // skipped.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
    filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns.join(QLatin1Char(' ')));
  }
  return filters.join(QStringLiteral(";;"));
}

QString ErrorText(const std::exception& e) {
  if (dynamic_cast<const std::bad_alloc*>(&e) || dynamic_cast<const std::length_error*>(&e)) {
    return UiText("msg_no_memory", "Not enough memory to do this; nothing was changed.");
  }
  // A UserError's Text is passed through UiText; any other exception shows what() read as UTF-8.
  if (const auto* worded = dynamic_cast<const UserError*>(&e)) return UiText(worded->Text);
  return QString::fromUtf8(e.what());
}

}  // namespace qv
