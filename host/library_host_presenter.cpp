/*
 * Shows the host's modal requests (message boxes, file and folder pickers, popup menus and named
 * host dialogs) as Qt widgets and turns each user choice into a ModalAnswer. It also mirrors host
 * progress dialogs as non-modal QProgressDialogs and starts external programs or URLs. Present is
 * the entry point: while the host closes it returns a cancel-like answer, otherwise it redraws the
 * view and dispatches by request kind, and HostDialog dispatches further by dialog name. Progress
 * updates are snapshotted and queued through PostToSelf, while a mutex-guarded set drops updates
 * for dialogs already reported gone. The file and folder pickers share lastFolder_, the folder of
 * the last accepted choice.
 */
#include "host/library_host_presenter.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <memory>

#include "host/library_host_loop.h"
#include "host/library_host_scenes.h"
#include "host/library_host_view.h"
#include "host_sdk/core/background_work.h"
#include "host_sdk/core/window.h"
#include "host_sdk/music/catalogue.h"
#include "host_sdk/music/melodrith_helper.h"
#include "host_sdk/storage/settings.h"

namespace library_host {

namespace {

// Each helper builds a new string by going through std::wstring, so CString text and QString text
// convert both ways without loss for wide characters.
QString Q(const CString& s) { return QString::fromStdWString(s.Str()); }
CString W(const QString& s) { return CString(s.toStdWString()); }

// (caption, "*.a;*.b") pairs as Qt filters "Caption (*.a *.b)". A caption
// that already lists its patterns in parentheses (the host's own filter texts
// do) loses that list: Qt reads the last parentheses as the patterns, space
// separated, and the list would otherwise show twice.
QString Filters(const std::vector<std::pair<CString, CString>>& filter) {
  QStringList parts;
  // Example: the caption "Video (*.mp4;*.avi)" with the patterns "*.mp4;*.avi" becomes "Video
  // (*.mp4 *.avi)".
  for (const auto& [caption, patterns] : filter) {
    QString list = Q(patterns);
    list.replace(';', ' ');
    QString name = Q(caption).trimmed();
    const qsizetype open = name.lastIndexOf('(');
    // The check open > 0 keeps a caption that is nothing but a parenthesised list, because
    // stripping it would leave an empty name.
    if (name.endsWith(')') && open > 0) name = name.left(open).trimmed();
    parts << QStringLiteral("%1 (%2)").arg(name, list);
  }
  // Qt separates filters with ";;"; FileDialog splits on it again so that indices line up with the
  // request's filter vector.
  return parts.join(QStringLiteral(";;"));
}

// The filter a file dialog opens on: the one that lets the most kinds of
// file through (the plug-in's "all media"), not a catch-all "*.*" and not
// merely the first, which lists only one kind.
int OpeningFilter(const std::vector<std::pair<CString, CString>>& filter) {
  // Starts at filter 0, so an empty vector, or one where every entry is a catch-all, opens on the
  // first entry.
  int best = 0;
  qsizetype widest = -1;
  for (std::size_t i = 0; i < filter.size(); ++i) {
    const QStringList patterns = Q(filter[i].second).split(';', Qt::SkipEmptyParts);
    const bool catchAll = std::any_of(patterns.begin(), patterns.end(), [](const QString& p) {
      return p.trimmed() == QStringLiteral("*") || p.trimmed() == QStringLiteral("*.*");
    });
    // The comparison is strict, so of two equally wide filters the earlier one wins. Example:
    // "*.mp4" (1), "*.mp4;*.avi;*.mkv" (3) and "*.*" give index 1.
    if (!catchAll && patterns.size() > widest) {
      widest = patterns.size();
      best = static_cast<int>(i);
    }
  }
  return best;
}

// Builds the menu tree recursively, with each popup item becoming a submenu that holds its own
// items.
void AddItems(QMenu& menu, const std::vector<MenuItemTemplate>& items) {
  for (const MenuItemTemplate& item : items) {
    if (item.IsSeparator()) {
      menu.addSeparator();
    } else if (item.IsPopup()) {
      // Each '&' is doubled, so Qt shows it as a literal character and does not take the next
      // letter as a keyboard shortcut.
      QMenu* sub = menu.addMenu(Q(item.text).replace('&', QStringLiteral("&&")));
      AddItems(*sub, item.items);
    } else {
      QAction* action = menu.addAction(Q(item.text).replace('&', QStringLiteral("&&")));
      // The command id rides in the action's data; Menu reads it back as the answer.
      action->setData(item.id);
      action->setEnabled(!(item.flags & (MF_GRAYED | MF_DISABLED)));
      // Only checked items are made checkable, so unchecked items look like plain commands.
      if (item.flags & MF_CHECKED) {
        action->setCheckable(true);
        action->setChecked(true);
      }
    }
  }
}

// What a modal asked for while the host closes answers: its cancel (or the
// answer closing its window gives), never a choice the user did not make.
ModalAnswer ClosingAnswer(const ModalRequest& request) {
  switch (request.kind) {
    case ModalRequest::Kind::MessageBox:
      // Example: MB_YESNO has no cancel, so it answers No; abort/retry/ignore answers Abort; a
      // plain OK box answers OK.
      switch (request.flags & MB_TYPEMASK) {
        case MB_YESNO:
          return ModalAnswer::Result(IDNO);
        case MB_ABORTRETRYIGNORE:
          return ModalAnswer::Result(IDABORT);
        case MB_OKCANCEL:
        case MB_YESNOCANCEL:
        case MB_RETRYCANCEL:
          return ModalAnswer::Result(IDCANCEL);
        default:
          return ModalAnswer::Result(IDOK);
      }
    case ModalRequest::Kind::OpenFile:
    case ModalRequest::Kind::SaveFile:
    case ModalRequest::Kind::Folder:
      // An empty file list is the same answer a cancelled picker gives below.
      return ModalAnswer::Files({});
    case ModalRequest::Kind::Menu:
      // Zero matches what Menu returns when the menu is dismissed without a choice.
      return ModalAnswer::Result(0);
    case ModalRequest::Kind::Dialog:
      // The yes/no-to-all dialog answers as if its "No to all" button were pressed; every other
      // host dialog answers cancel.
      return ModalAnswer::Result(request.name == L"CYesNoToAllDlgWrapper" ? kAnswerNoToAll : IDCANCEL);
  }
  // Reached only if kind holds a value outside the enumerators handled above.
  return ModalAnswer::Result(IDCANCEL);
}

}  // namespace

// queue_ is a bare QObject that serves only as the target of queued calls; once it is null,
// posting stops.
QtModalPresenter::QtModalPresenter(QWidget* surface) : surface_(surface), queue_(std::make_unique<QObject>()) {}

QtModalPresenter::~QtModalPresenter() {
  {
    // The reset happens under goneMutex_, so a concurrent PostToSelf either finishes posting first
    // or sees null and drops its call.
    std::lock_guard lock(goneMutex_);
    queue_.reset();
  }
  // QPointer yields null for a window Qt has already destroyed, and deleting null does nothing.
  for (auto& [dialog, window] : progress_) delete window.data();
}

void QtModalPresenter::PostToSelf(std::function<void()> fn) {
  std::lock_guard lock(goneMutex_);
  // A queued functor runs later in the event loop of the thread queue_ lives in, in posting order.
  // The lock keeps the destructor from freeing queue_ during the call.
  if (queue_) QMetaObject::invokeMethod(queue_.get(), std::move(fn), Qt::QueuedConnection);
}

ModalAnswer QtModalPresenter::Present(const ModalRequest& request) {
  // The host is closing: nobody is there to answer.
  if (HostClosing()) return ClosingAnswer(request);
  // What led to the question is drawn before the question covers the screen.
  if (auto* view = dynamic_cast<HostView*>(surface_)) view->Compose();
  // Each handler runs a nested event loop through exec and returns only once the user has
  // answered.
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
  // Reached only for a kind value outside the listed enumerators.
  return ModalAnswer::Result(IDCANCEL);
}

ModalAnswer QtModalPresenter::MessageBox(const ModalRequest& request) {
  QMessageBox box(surface_);
  box.setWindowTitle(Q(request.title));
  box.setText(Q(request.text));
  // The icon bits of the flags choose the Qt icon; any other value leaves the box without one.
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
  // Each Qt button is paired with the Win32 id the caller expects, and any cancel button comes
  // last, which the close handling below relies on.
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
  // Example: MB_OKCANCEL closed from its title bar gives IDCANCEL (the last pair), MB_OK gives
  // IDOK (its only pair), and MB_YESNO gives IDNO.
  return ModalAnswer::Result(cancels ? buttons.back().second : IDNO);
}

QString QtModalPresenter::StartFolder(const CString& asked) const {
  // Until a choice has been accepted, the requested folder is used as given.
  if (lastFolder_.isEmpty()) return Q(asked);
  const QString defaultFolder = Q(GetDefaultSetting()->GetDefaultFolder());
  const bool askedDefault = asked.IsEmpty() || (!defaultFolder.isEmpty() &&
                                                QDir::cleanPath(Q(asked)) == QDir::cleanPath(defaultFolder));
  // After a choice, lastFolder_ wins only when the request is empty or names the default folder,
  // compared after cleanPath so "a/b/" equals "a/b". Any other folder the request names is kept.
  return askedDefault ? lastFolder_ : Q(asked);
}

ModalAnswer QtModalPresenter::FileDialog(const ModalRequest& request) {
  const bool open = request.kind == ModalRequest::Kind::OpenFile;
  QFileDialog dialog(surface_, Q(request.title));
  dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  // Multiple selection applies only to open dialogs whose request sets OFN_ALLOWMULTISELECT.
  if (open)
    dialog.setFileMode((request.flags & OFN_ALLOWMULTISELECT) ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  if (!request.filter.empty()) {
    const QStringList filters = Filters(request.filter).split(QStringLiteral(";;"));
    dialog.setNameFilters(filters);
    // value() returns an empty string for an out-of-range index instead of failing.
    dialog.selectNameFilter(filters.value(OpeningFilter(request.filter)));
  }
  const QString start = StartFolder(request.initialFolder);
  if (!start.isEmpty()) dialog.setDirectory(start);
  if (!request.fileName.IsEmpty()) dialog.selectFile(Q(request.fileName));
  if (!request.defaultExt.IsEmpty()) dialog.setDefaultSuffix(Q(request.defaultExt));
  // Qt asks before overwriting by default, so the prompt is switched off unless the request's
  // flags ask for it.
  if (!open && (request.flags & OFN_OVERWRITEPROMPT) == 0) dialog.setOption(QFileDialog::DontConfirmOverwrite);
  if (dialog.exec() != QDialog::Accepted) return ModalAnswer::Files({});
  if (!dialog.selectedFiles().isEmpty())
    lastFolder_ = QFileInfo(dialog.selectedFiles().front()).absolutePath();
  std::vector<CString> paths;
  // Paths keep the dialog's selection order.
  for (const QString& file : dialog.selectedFiles()) paths.push_back(W(file));
  return ModalAnswer::Files(std::move(paths));
}

ModalAnswer QtModalPresenter::FolderDialog(const ModalRequest& request) {
  QFileDialog dialog(surface_, request.title.IsEmpty() ? QStringLiteral("Choose a folder") : Q(request.title));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  // Qt's own dialog is used because a native one has no widget layout to hold the check box.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  const QString start = StartFolder(request.initialFolder);
  if (!start.isEmpty()) dialog.setDirectory(start);
  auto* recursive = new QCheckBox(QStringLiteral("Include sub-folders"), &dialog);
  // The check box goes in a new bottom row spanning all columns; if the layout is not a grid, the
  // box is never placed.
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) grid->addWidget(recursive, grid->rowCount(), 0, 1, -1);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return ModalAnswer::Files({});
  // Unlike FileDialog, the remembered folder here is the chosen folder itself, not its parent.
  lastFolder_ = QFileInfo(dialog.selectedFiles().front()).absoluteFilePath();
  ModalAnswer answer = ModalAnswer::Files({W(dialog.selectedFiles().front())});
  // option carries the sub-folder choice to the caller as TRUE or FALSE.
  answer.option = recursive->isChecked() ? TRUE : FALSE;
  return answer;
}

ModalAnswer QtModalPresenter::Menu(const ModalRequest& request) {
  QMenu menu(surface_);
  AddItems(menu, request.menu);
  // The request's point is relative to the surface and is mapped to screen coordinates; without a
  // surface it is used as screen coordinates directly.
  const QPoint at = surface_ ? surface_->mapToGlobal(QPoint(request.point.x, request.point.y))
                             : QPoint(request.point.x, request.point.y);
  QAction* chosen = menu.exec(at);
  // A dismissed menu answers 0, the same answer ClosingAnswer gives.
  return ModalAnswer::Result(chosen ? chosen->data().toInt() : 0);
}

ModalAnswer QtModalPresenter::HostDialog(const ModalRequest& request) {
  // The host's own dialogs are not part of this program; plain Qt stand-ins.
  if (request.name == L"CColorDialog") return ColorDialog(request);
  if (request.name == L"CSceneDetectDlgWrapper") return SceneDialog(request);
  if (request.name == L"CFilePropertyDlgWrapper") return PropertiesDialog(request);
  if (request.name == L"CPlaventaLoginPage") return LoginDialog(request);
  if (request.name == L"CSearchMediaDlgWrapper") return SearchDialog(request);
  if (request.name == MelodrithHelper::kDialogName) return MusicCatalogueDialog(request);
  // An upload request without texts has no folder to name and falls through to the generic box at
  // the end.
  if (request.name == L"CUploadWizardWrapper" && !request.texts.empty()) {
    const int chosen = QMessageBox::question(
        surface_, QStringLiteral("Upload template"),
        QStringLiteral("Upload the template in\n%1\nto the community?").arg(Q(request.texts.front())),
        QMessageBox::Ok | QMessageBox::Cancel);
    return ModalAnswer::Result(chosen == QMessageBox::Ok ? IDOK : IDCANCEL);
  }
  if (request.name == L"CYesNoToAllDlgWrapper") {
    // The box starts with no buttons and then gets four, in the order the answer below checks
    // them.
    QMessageBox box(QMessageBox::Question, Q(request.title), Q(request.text), QMessageBox::NoButton, surface_);
    QPushButton* yesAll = box.addButton(QStringLiteral("Yes to all"), QMessageBox::YesRole);
    QPushButton* yes = box.addButton(QMessageBox::Yes);
    QPushButton* noAll = box.addButton(QStringLiteral("No to all"), QMessageBox::NoRole);
    box.addButton(QMessageBox::No);
    box.exec();
    QAbstractButton* b = box.clickedButton();
    // Any button other than the first three, including the plain No, maps to kAnswerNo.
    return ModalAnswer::Result(b == yesAll ? kAnswerYesToAll : b == yes ? kAnswerYes : b == noAll ? kAnswerNoToAll
                                                                                          : kAnswerNo);
  }
  // Any other dialog name shows its texts one per line, titled by the request title or else the
  // dialog name.
  QStringList lines;
  for (const CString& text : request.texts) lines << Q(text);
  const QString title = request.title.IsEmpty() ? Q(request.name) : Q(request.title);
  const int chosen = QMessageBox::information(surface_, title, lines.join('\n'), QMessageBox::Ok | QMessageBox::Cancel);
  return ModalAnswer::Result(chosen == QMessageBox::Ok ? IDOK : IDCANCEL);
}

// Searches a folder and its sub-folders for files whose name holds the text
// (the selected item's name to start with); the walk is a background job.
ModalAnswer QtModalPresenter::SearchDialog(const ModalRequest& request) {
  QDialog dialog(surface_);
  dialog.setWindowTitle(QStringLiteral("Search for media"));
  // The first request text, when present, fills in the search text.
  auto* text = new QLineEdit(request.texts.empty() ? QString() : Q(request.texts[0]), &dialog);
  text->setObjectName(QStringLiteral("text"));
  // The search starts in the user's home folder until the user edits that field.
  auto* folder = new QLineEdit(QDir::homePath(), &dialog);
  folder->setObjectName(QStringLiteral("folder"));
  auto* results = new QListWidget(&dialog);
  results->setObjectName(QStringLiteral("results"));
  auto* status = new QLabel(&dialog);
  status->setObjectName(QStringLiteral("status"));
  auto* search = new QPushButton(QStringLiteral("Search"), &dialog);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
  buttons->addButton(search, QDialogButtonBox::ActionRole);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  // The lambda captures this function's locals by reference; that stays valid because exec blocks
  // until the dialog closes and the owner's jobs are cancelled right after.
  QObject::connect(search, &QPushButton::clicked, [&] {
    // The search text is lowercased once, and each file name is lowercased with towlower before
    // find, so the match ignores case.
    const std::wstring wanted = text->text().trimmed().toLower().toStdWString();
    // Empty search text starts no job.
    if (wanted.empty()) return;
    search->setEnabled(false);
    results->clear();
    status->setText(QStringLiteral("Searching..."));
    // The result list is shared by the job and its finish callback, so it lives as long as either
    // one needs it.
    auto found = std::make_shared<std::vector<std::filesystem::path>>();
    const std::filesystem::path root = folder->text().toStdString();
    host_sdk::BackgroundWork::Shared().Submit(
        &dialog,
        [root, wanted, found](host_sdk::JobContext& context) {
          // The walk stops at 500 hits, so the status line then reports 500.
          constexpr std::size_t kMaxResults = 500;
          std::error_code error;
          std::filesystem::recursive_directory_iterator it(
              root, std::filesystem::directory_options::skip_permission_denied, error);
          for (; !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
            // Cancellation and the result cap are checked before each entry.
            if (context.Cancelled() || found->size() >= kMaxResults) return;
            std::wstring name = it->path().filename().wstring();
            std::transform(name.begin(), name.end(), name.begin(), ::towlower);
            if (it->is_regular_file(error) && name.find(wanted) != std::wstring::npos) found->push_back(it->path());
          }
        },
        [&, found](bool cancelled) {
          search->setEnabled(true);
          if (cancelled) return;
          for (const std::filesystem::path& path : *found) results->addItem(QString::fromStdString(path.string()));
          status->setText(QStringLiteral("%1 files found").arg(found->size()));
        });
  });
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Name holds:"), text);
  form->addRow(QStringLiteral("In folder:"), folder);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addLayout(form);
  layout->addWidget(results);
  layout->addWidget(status);
  layout->addWidget(buttons);
  dialog.resize(560, 400);
  dialog.exec();
  // Cancels any job still owned by the dialog before the locals its callbacks reference go out of
  // scope.
  host_sdk::BackgroundWork::Shared().CancelOwner(&dialog, true);
  // The search only lists files, so the answer is always IDOK.
  return ModalAnswer::Result(IDOK);
}

// The music catalogue: a style picks the songs listed, a song shows what it
// is, its tick says whether the music page lists it; and the sound font the
// songs are played with.
ModalAnswer QtModalPresenter::MusicCatalogueDialog(const ModalRequest& request) {
  const std::size_t songCount = request.values.size();
  // texts[0] is the sound font and texts[1..] are the song names, one per value. Example: 3 ticks
  // need 4 texts; any other count answers IDCANCEL.
  if (request.texts.size() != songCount + 1) return ModalAnswer::Result(IDCANCEL);
  // The request names the songs; their styles come from the engine's catalogue
  // (same songs, same order), else every song stands under "All styles".
  host_sdk::music::Catalogue catalogue;
  if (MelodrithHelper* engine = MelodrithHelper::Inst()) {
    std::string error;
    // A load error is ignored; the catalogue stays empty, and styled becomes false below.
    host_sdk::music::LoadCatalogue(std::filesystem::path(WideToUtf8(engine->GetFolder().GetString())), catalogue,
                                   error);
  }
  // Styles are trusted only if the catalogue has the same songs, with the same names in the same
  // order, and every style index falls inside the styles list.
  bool styled = catalogue.songs.size() == songCount;
  for (std::size_t i = 0; styled && i < songCount; ++i)
    styled = catalogue.songs[i].name == request.texts[i + 1] && catalogue.songs[i].style >= 0 &&
             static_cast<std::size_t>(catalogue.songs[i].style) < catalogue.styles.size();

  QDialog dialog(surface_);
  dialog.setWindowTitle(QStringLiteral("Music catalogue"));
  auto* styles = new QListWidget(&dialog);
  styles->setObjectName(QStringLiteral("styles"));
  styles->addItem(QStringLiteral("All styles"));
  if (styled)
    for (const CString& style : catalogue.styles) styles->addItem(Q(style));
  auto* songs = new QListWidget(&dialog);
  songs->setObjectName(QStringLiteral("songs"));
  for (std::size_t i = 0; i < songCount; ++i) {
    auto* item = new QListWidgetItem(Q(request.texts[i + 1]), songs);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(request.values[i] ? Qt::Checked : Qt::Unchecked);
    // UserRole keeps each song's request index, so ticks map back correctly whichever rows are
    // hidden.
    item->setData(Qt::UserRole, static_cast<int>(i));
  }
  auto* details = new QLabel(QStringLiteral("Pick a song to see what it is."), &dialog);
  details->setObjectName(QStringLiteral("details"));
  details->setWordWrap(true);
  QObject::connect(styles, &QListWidget::currentRowChanged, [&](int row) {
    for (int i = 0; i < songs->count(); ++i) {
      const int song = songs->item(i)->data(Qt::UserRole).toInt();
      // Row 0 shows all songs; row r shows the songs whose style is r-1. Example: row 2 shows
      // style index 1.
      songs->item(i)->setHidden(row > 0 && catalogue.songs[static_cast<std::size_t>(song)].style != row - 1);
    }
  });
  QObject::connect(songs, &QListWidget::currentItemChanged, [&](QListWidgetItem* item, QListWidgetItem*) {
    if (!item) return;
    const auto song = static_cast<std::size_t>(item->data(Qt::UserRole).toInt());
    // Without a matching catalogue, the details show only the song's name.
    if (!styled) {
      details->setText(item->text());
      return;
    }
    const host_sdk::music::Song& s = catalogue.songs[song];
    details->setText(QStringLiteral("%1: %2, %3 instrument tracks, %4 BPM; %5")
                         .arg(Q(s.name), Q(catalogue.styles[static_cast<std::size_t>(s.style)]))
                         .arg(s.trackNames.size())
                         .arg(qRound(s.tempo))
                         .arg(s.composable ? QStringLiteral("the composer can fit it to a duration.")
                                           : QStringLiteral("played as written.")));
  });
  // The current row starts at -1, so setting it to 0 here fires the filter once, after the
  // connection exists, and shows every song.
  styles->setCurrentRow(0);

  // An empty font field shows the placeholder that names the default sound font.
  auto* font = new QLineEdit(Q(request.texts[0]), &dialog);
  font->setObjectName(QStringLiteral("soundFont"));
  font->setPlaceholderText(QStringLiteral("the default sound font"));
  auto* browse = new QPushButton(QStringLiteral("Browse..."), &dialog);
  QObject::connect(browse, &QPushButton::clicked, [&] {
    // The picker opens at whatever path the field holds.
    const QString chosen = QFileDialog::getOpenFileName(&dialog, QStringLiteral("Sound font"), font->text(),
                                                        QStringLiteral("Sound fonts (*.sf2 *.sf3)"));
    if (!chosen.isEmpty()) font->setText(chosen);
  });
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

  auto* lists = new QGridLayout;
  lists->addWidget(new QLabel(QStringLiteral("Style:"), &dialog), 0, 0);
  lists->addWidget(new QLabel(QStringLiteral("Songs (ticked ones are listed on the music page):"), &dialog), 0, 1);
  lists->addWidget(styles, 1, 0);
  lists->addWidget(songs, 1, 1);
  lists->setColumnStretch(1, 2);
  auto* fontRow = new QHBoxLayout;
  fontRow->addWidget(new QLabel(QStringLiteral("Sound font:"), &dialog));
  fontRow->addWidget(font, 1);
  fontRow->addWidget(browse);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addLayout(lists);
  layout->addWidget(details);
  layout->addLayout(fontRow);
  layout->addWidget(buttons);
  dialog.resize(600, 420);
  if (dialog.exec() != QDialog::Accepted) return ModalAnswer::Result(IDCANCEL);
  // Ticks are written back by original song index: 1 for ticked, 0 otherwise.
  std::vector<std::int64_t> shown(songCount, 0);
  for (int i = 0; i < songs->count(); ++i)
    shown[static_cast<std::size_t>(songs->item(i)->data(Qt::UserRole).toInt())] =
        songs->item(i)->checkState() == Qt::Checked ? 1 : 0;
  // The font path is trimmed, so a blank field goes back empty.
  return MelodrithHelper::MakeDialogAnswer(IDOK, W(font->text().trimmed()), std::move(shown));
}

ModalAnswer QtModalPresenter::ColorDialog(const ModalRequest& request) {
  // values[0] is the colour and values[1] the flags; values[0] is used only when CC_RGBINIT is
  // set, otherwise the dialog starts at black (0).
  const COLORREF initial = request.values.size() >= 2 && (request.values[1] & CC_RGBINIT)
                               ? static_cast<COLORREF>(request.values[0])
                               : 0;
  QColorDialog dialog(QColor(GetRValue(initial), GetGValue(initial), GetBValue(initial)), surface_);
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  // Cancelling returns the starting colour along with IDCANCEL.
  if (dialog.exec() != QDialog::Accepted) return CColorDialog::MakeAnswer(IDCANCEL, initial);
  const QColor chosen = dialog.selectedColor();
  return CColorDialog::MakeAnswer(IDOK,
                                  RGB(static_cast<BYTE>(chosen.red()), static_cast<BYTE>(chosen.green()),
                                      static_cast<BYTE>(chosen.blue())));
}

// The scene score above which a frame starts a new scene.
constexpr double kSceneThreshold = 0.3;

// Scenes as an editable table: names, first and last frames within the video.
ModalAnswer QtModalPresenter::SceneDialog(const ModalRequest& request) {
  // first and last bound every scene's frames; both are 0 when the request omits them.
  const std::int64_t first = request.values.size() > 0 ? request.values[0] : 0;
  const std::int64_t last = request.values.size() > 1 ? request.values[1] : 0;
  QDialog dialog(surface_);
  dialog.setWindowTitle(
      QStringLiteral("Scenes of %1").arg(request.texts.empty() ? QString() : Q(request.texts[0])));
  auto* table = new QTableWidget(0, 3, &dialog);
  table->setObjectName(QStringLiteral("scenes"));
  table->setHorizontalHeaderLabels(
      {QStringLiteral("Name"), QStringLiteral("First frame"), QStringLiteral("Last frame")});
  table->horizontalHeader()->setStretchLastSection(true);
  // Appends one row with the name and the two frame numbers as editable text.
  auto addRow = [table](const QString& name, std::int64_t start, std::int64_t end) {
    const int row = table->rowCount();
    table->insertRow(row);
    table->setItem(row, 0, new QTableWidgetItem(name));
    table->setItem(row, 1, new QTableWidgetItem(QString::number(start)));
    table->setItem(row, 2, new QTableWidgetItem(QString::number(end)));
  };
  // The scenes the request already holds fill the table to start with.
  for (const SCENCE_CLIP& scene : CSceneDetectDlgWrapper::RequestScenes(request))
    addRow(Q(scene.strName), scene.llStart, scene.llEnd);
  auto* add = new QPushButton(QStringLiteral("Add"), &dialog);
  auto* remove = new QPushButton(QStringLiteral("Remove"), &dialog);
  QObject::connect(add, &QPushButton::clicked,
                   [&] { addRow(QStringLiteral("Scene %1").arg(table->rowCount() + 1), first, last); });
  QObject::connect(remove, &QPushButton::clicked, [table] {
    // Nothing happens when no row is selected.
    if (table->currentRow() >= 0) table->removeRow(table->currentRow());
  });
  // Detection decodes the whole clip: a background job, its rows replace the
  // table's when it ends, and closing the dialog cancels it.
  auto* detect = new QPushButton(QStringLiteral("Detect scenes"), &dialog);
  auto* status = new QLabel(&dialog);
  status->setObjectName(QStringLiteral("status"));
  auto* progressTimer = new QTimer(&dialog);
  // Assigned when detection starts; the timer reads its progress.
  host_sdk::JobHandle job;
  const std::filesystem::path video =
      request.texts.empty() ? std::filesystem::path() : std::filesystem::path(WideToUtf8(request.texts[0].GetString()));
  QObject::connect(progressTimer, &QTimer::timeout, [&] {
    const auto [done, total] = job.Progress();
    // Example: 150 of 600 frames shows 25%, with integer division; an unknown total shows the
    // frame count instead.
    status->setText(total > 0 ? QStringLiteral("Detecting scenes... %1%").arg(done * 100 / total)
                              : QStringLiteral("Detecting scenes... %1 frames").arg(done));
  });
  QObject::connect(detect, &QPushButton::clicked, [&] {
    detect->setEnabled(false);
    status->setText(QStringLiteral("Detecting scenes..."));
    progressTimer->start(200);
    // The cuts are shared by the job and its finish callback.
    auto cuts = std::make_shared<SceneCuts>();
    job = host_sdk::BackgroundWork::Shared().Submit(
        &dialog,
        [video, cuts](host_sdk::JobContext& context) {
          *cuts = DetectSceneCuts(video, kSceneThreshold, context.CancelFlag(),
                                  [&context](std::int64_t done, std::int64_t total) { context.SetProgress(done, total); });
        },
        [&, cuts](bool cancelled) {
          // The timer stops and the button comes back whether the job ended, failed or was
          // cancelled.
          progressTimer->stop();
          detect->setEnabled(true);
          if (cancelled) return;
          if (!cuts->error.empty()) {
            status->setText(QString::fromStdString(cuts->error));
            return;
          }
          // The cuts count the clip's frames; the range counts the project's.
          const host_sdk::FrameRate project = host_sdk::CurrentFrameRate();
          std::vector<std::int64_t> bounds = {first};
          for (std::int64_t cut : cuts->starts) {
            // Example: first=100, last=500, cuts at 120 and 300 project frames give bounds {100,
            // 220, 400}. Cuts that do not move forward or that pass last are dropped, so a cut at
            // 0 adds no empty scene.
            const std::int64_t start = first + CutAtRate(*cuts, cut, project);
            if (start > bounds.back() && start <= last) bounds.push_back(start);
          }
          // The detected scenes replace the whole table, including rows the user edited.
          table->setRowCount(0);
          for (std::size_t i = 0; i < bounds.size(); ++i)
            addRow(QStringLiteral("Scene %1").arg(i + 1), bounds[i], i + 1 < bounds.size() ? bounds[i + 1] - 1 : last);
          status->setText(QStringLiteral("%1 scenes found").arg(bounds.size()));
        });
  });
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  buttons->addButton(detect, QDialogButtonBox::ActionRole);
  buttons->addButton(add, QDialogButtonBox::ActionRole);
  buttons->addButton(remove, QDialogButtonBox::ActionRole);
  std::vector<SCENCE_CLIP> scenes;
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  // The first row that fails, whether unparsable, reversed or outside first..last, raises a
  // warning and keeps the dialog open.
  QObject::connect(buttons, &QDialogButtonBox::accepted, [&] {
    std::vector<SCENCE_CLIP> read;
    for (int row = 0; row < table->rowCount(); ++row) {
      auto text = [&](int column) {
        return table->item(row, column) ? table->item(row, column)->text() : QString();
      };
      bool startOk = false;
      bool endOk = false;
      const qlonglong start = text(1).trimmed().toLongLong(&startOk);
      const qlonglong end = text(2).trimmed().toLongLong(&endOk);
      if (!startOk || !endOk || start > end || start < first || end > last) {
        QMessageBox::warning(
            &dialog, dialog.windowTitle(),
            QStringLiteral("Scene %1: the frames must be numbers from %2 to %3, first before last.")
                .arg(row + 1)
                .arg(first)
                .arg(last));
        return;
      }
      read.push_back(SCENCE_CLIP{W(text(0)), start, end});
    }
    // scenes is filled only when every row is valid, right before the dialog accepts.
    scenes = std::move(read);
    dialog.accept();
  });
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(table);
  layout->addWidget(status);
  layout->addWidget(buttons);
  // exec blocks here while the job and timer callbacks use this function's locals.
  const int result = dialog.exec();
  // Nothing of the job runs after the dialog and what its finish reaches.
  host_sdk::BackgroundWork::Shared().CancelOwner(&dialog, true);
  if (result != QDialog::Accepted) return ModalAnswer::Result(IDCANCEL);
  return CSceneDetectDlgWrapper::MakeAnswer(IDOK, scenes);
}

// Three sections, each a bold heading over its lines.
ModalAnswer QtModalPresenter::PropertiesDialog(const ModalRequest& request) {
  QDialog dialog(surface_);
  dialog.setWindowTitle(QStringLiteral("Properties"));
  auto* layout = new QVBoxLayout(&dialog);
  // Texts come in heading/body pairs; an odd last text is ignored, and pairs that are both empty
  // are skipped.
  for (std::size_t i = 0; i + 1 < request.texts.size(); i += 2) {
    if (request.texts[i].IsEmpty() && request.texts[i + 1].IsEmpty()) continue;
    auto* heading = new QLabel(Q(request.texts[i]), &dialog);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    // Carriage returns are removed so CRLF text shows single line breaks.
    auto* lines = new QLabel(Q(request.texts[i + 1]).remove('\r').trimmed(), &dialog);
    lines->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(lines);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  layout->addWidget(buttons);
  dialog.exec();
  return ModalAnswer::Result(IDOK);
}

// Asks only for an account name; a blank name counts as cancel.
ModalAnswer QtModalPresenter::LoginDialog(const ModalRequest&) {
  QInputDialog dialog(surface_);
  dialog.setWindowTitle(QStringLiteral("Sign in to the community"));
  dialog.setLabelText(QStringLiteral("Account:"));
  if (dialog.exec() != QDialog::Accepted || dialog.textValue().trimmed().isEmpty())
    return ModalAnswer::Result(IDCANCEL);
  return CPlaventaLoginPage::MakeAnswer(IDOK, W(dialog.textValue().trimmed()));
}

void QtModalPresenter::ProgressChanged(const CGProgressDlg& dialog) {
  // Values are read now, on the caller's thread, so the queued call never has to read the dialog
  // later.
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
  // The dialog's address serves only as a map key and for the gone check.
  PostToSelf([this, key, state] { ShowProgress(key, state); });
}

void QtModalPresenter::ShowProgress(const CGProgressDlg* dialog, const ProgressState& state) {
  // Updates queued before ProgressGone are dropped once the dialog is marked gone.
  if (IsGone(dialog)) return;
  // operator[] inserts an empty pointer for a dialog not seen before.
  QPointer<QProgressDialog>& window = progress_[dialog];
  if (!window) {
    // A hidden state for an unknown dialog creates no window and removes the entry just inserted.
    if (!state.visible) {
      progress_.erase(dialog);
      return;
    }
    window = new QProgressDialog(surface_);
    window->setWindowModality(Qt::NonModal);
    // With auto reset and auto close off and a minimum duration of 0, the window mirrors the
    // host's position exactly and appears at once.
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
  // An empty text removes QProgressDialog's cancel button.
  window->setCancelButtonText(state.cancelShown ? QStringLiteral("Cancel") : QString());
  // appears is true only when the window goes from hidden to visible.
  const bool appears = state.visible && !window->isVisible();
  window->setVisible(state.visible);
  // A question the import asks while its progress appears stays in front:
  // the user has to answer it, and the progress would hide its buttons.
  if (QWidget* modal = QApplication::activeModalWidget(); appears && modal && modal != window) modal->raise();
}

void QtModalPresenter::ProgressGone(const CGProgressDlg& dialog) {
  const CGProgressDlg* key = &dialog;
  {
    std::lock_guard lock(goneMutex_);
    // The address is marked at once, under the lock, so updates already queued are ignored from
    // now on.
    gone_.insert(key);
  }
  // After the changes posted before it: the window goes, and the address may be used again.
  PostToSelf([this, key] {
    if (auto it = progress_.find(key); it != progress_.end()) {
      delete it->second.data();
      progress_.erase(it);
    }
    std::lock_guard lock(goneMutex_);
    // The mark is cleared only after the window is deleted, so a new dialog created at the same
    // address is shown again.
    gone_.erase(key);
  });
}

bool QtModalPresenter::IsGone(const CGProgressDlg* dialog) const {
  std::lock_guard lock(goneMutex_);
  return gone_.count(dialog) > 0;
}

bool QtLauncher::Launch(const std::vector<std::string>& argv) {
  // An empty command line starts nothing and reports failure.
  if (argv.empty()) return false;
  // "xdg-open" with exactly one argument goes through QDesktopServices: http and https targets as
  // URLs, everything else as a local file path.
  if (argv.front() == "xdg-open" && argv.size() == 2) {
    const QString target = QString::fromStdString(argv[1]);
    const QUrl url = target.startsWith(QStringLiteral("http://")) || target.startsWith(QStringLiteral("https://"))
                         ? QUrl(target)
                         : QUrl::fromLocalFile(target);
    return QDesktopServices::openUrl(url);
  }
  QStringList arguments;
  for (std::size_t i = 1; i < argv.size(); ++i) arguments << QString::fromStdString(argv[i]);
  // Any other command is started detached, and the result reports only whether it started.
  return QProcess::startDetached(QString::fromStdString(argv.front()), arguments);
}

}  // namespace library_host
