#pragma once

#include <QString>
#include <exception>
#include <optional>

class QWidget;

namespace qv {

// The answers to the question asked before unsaved work would be lost.
enum class SaveAnswer { Save, Discard, Cancel };

// What the three buttons of that question say, in the user's language.
struct SaveButtonTexts {
  QString save = QStringLiteral("Save");
  QString discard = QStringLiteral("Discard");
  QString cancel = QStringLiteral("Cancel");
};

// Every message box, yes/no question and file dialog of the editor goes
// through here, so tests can answer them instead of blocking on a modal loop.
class UserPrompts {
 public:
  virtual ~UserPrompts() = default;
  // A modal box with an OK button.
  virtual void Message(QWidget* owner, const QString& text) = 0;
  // True for Yes.
  virtual bool AskYesNo(QWidget* owner, const QString& caption, const QString& text) = 0;
  // Save, Discard, or Cancel (also closing the box), which keeps the work
  // open; Enter means Save, so a hurried key never throws work away.
  virtual SaveAnswer AskSave(QWidget* owner, const QString& caption, const QString& text,
                             const SaveButtonTexts& buttons) = 0;
  // The chosen file, or nothing when the user cancels. `filter` is in the
  // "description|patterns|..." form the forms use.
  virtual std::optional<QString> OpenFileName(QWidget* owner, const QString& filter, const QString& defaultExt) = 0;
  virtual std::optional<QString> SaveFileName(QWidget* owner, const QString& filter, const QString& defaultExt) = 0;
  // A folder, starting at `start` (empty: the system's choice); nothing when
  // the user cancels.
  virtual std::optional<QString> ChooseFolder(QWidget* owner, const QString& start) = 0;
};

// The prompts in force: the real dialogs unless a test installed others.
// Whatever owner a caller names, the prompt is given to the window the user
// works in (PromptOwner), so it never opens behind a dialog.
UserPrompts& Prompts();
// The owner a prompt asked for by `requested` gets: the modal dialog that is
// up, else the active window, else `requested`'s own window; and when that
// window does not stay on top while a shown one does, the one on top, which
// would otherwise cover the prompt.
QWidget* PromptOwner(QWidget* requested);
// Installs `prompts` (not owned); null restores the real dialogs.
void SetPrompts(UserPrompts* prompts);

// The text the user reads for a caught error: its own, except when memory
// ran out (an allocation failed, or a list was asked to grow beyond what it
// can hold), which the library words for programmers.
QString ErrorText(const std::exception& e);

// "desc|*.a;*.b|desc2|*.c" as a Qt name filter list "desc (*.a *.b);;desc2 (*.c)".
QString QtNameFilters(const QString& pipeFilter);

}  // namespace qv
