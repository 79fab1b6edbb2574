#include "host/library_host_presenter.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QUrl>

#include "host_sdk/core/window.h"

namespace library_host {

namespace {

QString Q(const CString& s) { return QString::fromStdWString(s.Str()); }
CString W(const QString& s) { return CString(s.toStdWString()); }

// "Caption (*.a;*.b)" pairs as Qt filters.
QString Filters(const std::vector<std::pair<CString, CString>>& filter) {
  QStringList parts;
  for (const auto& [caption, patterns] : filter) {
    QString list = Q(patterns);
    list.replace(';', ' ');
    parts << QStringLiteral("%1 (%2)").arg(Q(caption), list);
  }
  return parts.join(QStringLiteral(";;"));
}

void AddItems(QMenu& menu, const std::vector<MenuItemTemplate>& items) {
  for (const MenuItemTemplate& item : items) {
    if (item.IsSeparator()) {
      menu.addSeparator();
    } else if (item.IsPopup()) {
      QMenu* sub = menu.addMenu(Q(item.text).replace('&', QStringLiteral("&&")));
      AddItems(*sub, item.items);
    } else {
      QAction* action = menu.addAction(Q(item.text).replace('&', QStringLiteral("&&")));
      action->setData(item.id);
      action->setEnabled(!(item.flags & (MF_GRAYED | MF_DISABLED)));
      if (item.flags & MF_CHECKED) {
        action->setCheckable(true);
        action->setChecked(true);
      }
    }
  }
}

}  // namespace

QtModalPresenter::QtModalPresenter(QWidget* surface) : surface_(surface) {}

QtModalPresenter::~QtModalPresenter() {
  for (auto& [dialog, window] : progress_) delete window.data();
}

ModalAnswer QtModalPresenter::Present(const ModalRequest& request) {
  switch (request.kind) {
    case ModalRequest::Kind::MessageBox:
      return MessageBox(request);
    case ModalRequest::Kind::OpenFile:
    case ModalRequest::Kind::SaveFile:
      return FileDialog(request);
    case ModalRequest::Kind::Folder:
      return FolderDialog(request);
    case ModalRequest::Kind::Menu:
      return Menu(request);
    case ModalRequest::Kind::Dialog:
      return HostDialog(request);
  }
  return ModalAnswer::Result(IDCANCEL);
}

ModalAnswer QtModalPresenter::MessageBox(const ModalRequest& request) {
  QMessageBox box(surface_);
  box.setWindowTitle(Q(request.title));
  box.setText(Q(request.text));
  switch (request.flags & 0xF0) {
    case MB_ICONERROR:
      box.setIcon(QMessageBox::Critical);
      break;
    case MB_ICONQUESTION:
      box.setIcon(QMessageBox::Question);
      break;
    case MB_ICONWARNING:
      box.setIcon(QMessageBox::Warning);
      break;
    case MB_ICONINFORMATION:
      box.setIcon(QMessageBox::Information);
      break;
    default:
      break;
  }
  std::vector<std::pair<QMessageBox::StandardButton, int>> buttons;
  switch (request.flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
      buttons = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
      break;
    case MB_ABORTRETRYIGNORE:
      buttons = {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
      break;
    case MB_YESNOCANCEL:
      buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
      break;
    case MB_YESNO:
      buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
      break;
    case MB_RETRYCANCEL:
      buttons = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
      break;
    default:
      buttons = {{QMessageBox::Ok, IDOK}};
      break;
  }
  QMessageBox::StandardButtons set;
  for (const auto& [button, id] : buttons) set |= button;
  box.setStandardButtons(set);
  const int chosen = box.exec();
  for (const auto& [button, id] : buttons)
    if (chosen == button) return ModalAnswer::Result(id);
  // Closing the box counts as its cancel (or its only) button.
  const bool cancels = (set & QMessageBox::Cancel) || buttons.size() == 1;
  return ModalAnswer::Result(cancels ? buttons.back().second : IDNO);
}

ModalAnswer QtModalPresenter::FileDialog(const ModalRequest& request) {
  const bool open = request.kind == ModalRequest::Kind::OpenFile;
  QFileDialog dialog(surface_, Q(request.title));
  dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  if (open)
    dialog.setFileMode((request.flags & OFN_ALLOWMULTISELECT) ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  if (!request.filter.empty()) dialog.setNameFilter(Filters(request.filter));
  if (!request.initialFolder.IsEmpty()) dialog.setDirectory(Q(request.initialFolder));
  if (!request.fileName.IsEmpty()) dialog.selectFile(Q(request.fileName));
  if (!request.defaultExt.IsEmpty()) dialog.setDefaultSuffix(Q(request.defaultExt));
  if (!open && (request.flags & OFN_OVERWRITEPROMPT) == 0) dialog.setOption(QFileDialog::DontConfirmOverwrite);
  if (dialog.exec() != QDialog::Accepted) return ModalAnswer::Files({});
  std::vector<CString> paths;
  for (const QString& file : dialog.selectedFiles()) paths.push_back(W(file));
  return ModalAnswer::Files(std::move(paths));
}

ModalAnswer QtModalPresenter::FolderDialog(const ModalRequest& request) {
  QFileDialog dialog(surface_, request.title.IsEmpty() ? QStringLiteral("Choose a folder") : Q(request.title));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  if (!request.initialFolder.IsEmpty()) dialog.setDirectory(Q(request.initialFolder));
  auto* recursive = new QCheckBox(QStringLiteral("Include sub-folders"), &dialog);
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) grid->addWidget(recursive, grid->rowCount(), 0, 1, -1);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return ModalAnswer::Files({});
  ModalAnswer answer = ModalAnswer::Files({W(dialog.selectedFiles().front())});
  answer.option = recursive->isChecked() ? TRUE : FALSE;
  return answer;
}

ModalAnswer QtModalPresenter::Menu(const ModalRequest& request) {
  QMenu menu(surface_);
  AddItems(menu, request.menu);
  const QPoint at = surface_ ? surface_->mapToGlobal(QPoint(request.point.x, request.point.y))
                             : QPoint(request.point.x, request.point.y);
  QAction* chosen = menu.exec(at);
  return ModalAnswer::Result(chosen ? chosen->data().toInt() : 0);
}

ModalAnswer QtModalPresenter::HostDialog(const ModalRequest& request) {
  // The host's own dialogs are not part of this program; plain Qt stand-ins.
  if (request.name == L"CYesNoToAllDlgWrapper") {
    QMessageBox box(QMessageBox::Question, Q(request.title), Q(request.text), QMessageBox::NoButton, surface_);
    QPushButton* yesAll = box.addButton(QStringLiteral("Yes to all"), QMessageBox::YesRole);
    QPushButton* yes = box.addButton(QMessageBox::Yes);
    QPushButton* noAll = box.addButton(QStringLiteral("No to all"), QMessageBox::NoRole);
    box.addButton(QMessageBox::No);
    box.exec();
    QAbstractButton* b = box.clickedButton();
    return ModalAnswer::Result(b == yesAll ? kAnswerYesToAll : b == yes ? kAnswerYes : b == noAll ? kAnswerNoToAll
                                                                                          : kAnswerNo);
  }
  QStringList lines;
  for (const CString& text : request.texts) lines << Q(text);
  const QString title = request.title.IsEmpty() ? Q(request.name) : Q(request.title);
  const int chosen = QMessageBox::information(surface_, title, lines.join('\n'), QMessageBox::Ok | QMessageBox::Cancel);
  return ModalAnswer::Result(chosen == QMessageBox::Ok ? IDOK : IDCANCEL);
}

void QtModalPresenter::ProgressChanged(const CGProgressDlg& dialog) {
  ProgressState state;
  state.title = dialog.GetTitleLabel();
  state.message = dialog.GetMessageText();
  state.message2 = dialog.GetMessageText2();
  dialog.GetRange(state.lower, state.upper);
  state.pos = dialog.GetPos();
  state.visible = dialog.IsWindowVisible() != FALSE;
  state.cancelShown = dialog.IsCancelBtnShown() != FALSE;
  // Workers change progress too: the window follows on the GUI thread, in order.
  const CGProgressDlg* key = &dialog;
  QMetaObject::invokeMethod(
      qApp, [this, key, state] { ShowProgress(key, state); }, Qt::QueuedConnection);
}

void QtModalPresenter::ShowProgress(const CGProgressDlg* dialog, const ProgressState& state) {
  if (IsGone(dialog)) return;
  QPointer<QProgressDialog>& window = progress_[dialog];
  if (!window) {
    if (!state.visible) {
      progress_.erase(dialog);
      return;
    }
    window = new QProgressDialog(surface_);
    window->setWindowModality(Qt::NonModal);
    window->setAutoReset(false);
    window->setAutoClose(false);
    window->setMinimumDuration(0);
    QObject::connect(window.data(), &QProgressDialog::canceled, [this, dialog] {
      // Only a dialog still known here may hear of it.
      if (progress_.count(dialog) && !IsGone(dialog)) const_cast<CGProgressDlg*>(dialog)->PressCancel();
    });
  }
  window->setWindowTitle(Q(state.title));
  QString text = Q(state.message);
  if (!state.message2.IsEmpty()) text += '\n' + Q(state.message2);
  window->setLabelText(text);
  window->setRange(state.lower, state.upper);
  window->setValue(state.pos);
  window->setCancelButtonText(state.cancelShown ? QStringLiteral("Cancel") : QString());
  window->setVisible(state.visible);
}

void QtModalPresenter::ProgressGone(const CGProgressDlg& dialog) {
  const CGProgressDlg* key = &dialog;
  {
    std::lock_guard lock(goneMutex_);
    gone_.insert(key);
  }
  // After the changes posted before it: the window goes, and the address may be used again.
  QMetaObject::invokeMethod(
      qApp,
      [this, key] {
        if (auto it = progress_.find(key); it != progress_.end()) {
          delete it->second.data();
          progress_.erase(it);
        }
        std::lock_guard lock(goneMutex_);
        gone_.erase(key);
      },
      Qt::QueuedConnection);
}

bool QtModalPresenter::IsGone(const CGProgressDlg* dialog) const {
  std::lock_guard lock(goneMutex_);
  return gone_.count(dialog) > 0;
}

bool QtLauncher::Launch(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  if (argv.front() == "xdg-open" && argv.size() == 2) {
    const QString target = QString::fromStdString(argv[1]);
    const QUrl url = target.startsWith(QStringLiteral("http://")) || target.startsWith(QStringLiteral("https://"))
                         ? QUrl(target)
                         : QUrl::fromLocalFile(target);
    return QDesktopServices::openUrl(url);
  }
  QStringList arguments;
  for (std::size_t i = 1; i < argv.size(); ++i) arguments << QString::fromStdString(argv[i]);
  return QProcess::startDetached(QString::fromStdString(argv.front()), arguments);
}

}  // namespace library_host
