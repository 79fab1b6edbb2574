#include "editor/user_prompts.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStringList>

namespace qv {
namespace {

class DialogPrompts : public UserPrompts {
 public:
  void Message(QWidget* owner, const QString& text) override {
    QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), text, QMessageBox::Ok, owner);
    box.exec();
  }

  bool AskYesNo(QWidget* owner, const QString& caption, const QString& text) override {
    return QMessageBox::question(owner, caption, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
  }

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
    ext.remove(QLatin1Char('*'));
    if (ext.startsWith(QLatin1Char('.'))) ext.remove(0, 1);
    dialog.setDefaultSuffix(ext);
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
UserPrompts* g_prompts = &g_dialogs;

}  // namespace

UserPrompts& Prompts() { return *g_prompts; }

void SetPrompts(UserPrompts* prompts) { g_prompts = prompts ? prompts : &g_dialogs; }

QString QtNameFilters(const QString& pipeFilter) {
  const QStringList parts = pipeFilter.split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
    filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns.join(QLatin1Char(' ')));
  }
  return filters.join(QStringLiteral(";;"));
}

}  // namespace qv
