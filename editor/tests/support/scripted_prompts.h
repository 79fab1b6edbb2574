#pragma once

#include <QString>
#include <QWidget>
#include <deque>
#include <optional>
#include <vector>

#include "editor/user_prompts.h"

namespace qv::test {

// Answers the editor's prompts from a script and records what was asked, so
// no test waits on a modal box. Installed for its own lifetime.
class ScriptedPrompts : public UserPrompts {
 public:
  ScriptedPrompts() { SetPrompts(this); }
  ~ScriptedPrompts() override { SetPrompts(nullptr); }

  void Message(QWidget* owner, const QString& text) override {
    messages.push_back(text);
    messageOwners.push_back(owner);
  }
  bool AskYesNo(QWidget*, const QString& caption, const QString& text) override {
    questions.push_back(caption + QStringLiteral("|") + text);
    if (yesNo.empty()) return false;
    const bool answer = yesNo.front();
    yesNo.pop_front();
    return answer;
  }
  SaveAnswer AskSave(QWidget*, const QString& caption, const QString& text, const SaveButtonTexts& buttons) override {
    questions.push_back(caption + QStringLiteral("|") + text);
    saveButtons.push_back(buttons.save + QStringLiteral("|") + buttons.discard + QStringLiteral("|") + buttons.cancel);
    if (saveAnswers.empty()) return SaveAnswer::Cancel;
    const SaveAnswer answer = saveAnswers.front();
    saveAnswers.pop_front();
    return answer;
  }
  std::optional<QString> OpenFileName(QWidget*, const QString& filter, const QString&) override {
    filters.push_back(filter);
    return Next();
  }
  std::optional<QString> SaveFileName(QWidget*, const QString& filter, const QString&) override {
    filters.push_back(filter);
    return Next();
  }
  std::optional<QString> ChooseFolder(QWidget*, const QString& start) override {
    folderStarts.push_back(start);
    if (folders.empty()) return std::nullopt;
    const QString f = folders.front();
    folders.pop_front();
    if (f.isEmpty()) return std::nullopt;
    return f;
  }

  // The messages as one text, for failure output.
  QString AllMessages() const {
    QString all;
    for (const QString& m : messages) all += m + QStringLiteral("\n");
    return all;
  }

  std::vector<QString> messages;
  // The window each message box was given as its parent.
  std::vector<QWidget*> messageOwners;
  std::vector<QString> questions;
  std::vector<QString> filters;
  std::deque<bool> yesNo;
  // The save questions' buttons, "save|discard|cancel", one per question.
  std::vector<QString> saveButtons;
  // Answers to the save question; none left is a Cancel.
  std::deque<SaveAnswer> saveAnswers;
  // One entry per file dialog; an empty name (or none left) is a cancel.
  std::deque<QString> files;
  // One entry per folder choice, like files; and where each choice started.
  std::deque<QString> folders;
  std::vector<QString> folderStarts;

 private:
  std::optional<QString> Next() {
    if (files.empty()) return std::nullopt;
    const QString f = files.front();
    files.pop_front();
    if (f.isEmpty()) return std::nullopt;
    return f;
  }
};

}  // namespace qv::test
