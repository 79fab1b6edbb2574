/*
 * Checks for a newer program, offers it, downloads the installer into a private temporary folder,
 * checks its SHA-256 and launches it. CheckAndUpdate starts CheckForUpdate, which runs the check
 * through UpdateRoad::Run and posts UpdateChecked back. After the user accepts, DownloadUpdate
 * streams the installer through HttpsGet, posting HTTPWork for progress and UpdateDownloaded at
 * the end. UpdateRoad holds the shared state: settings, the offer, the folder and installer path.
 * Begin and End bracket each attempt, and Busy keeps a second one from starting.
 */
#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTimer>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "editor/language_files.h"
#include "editor/main_window.h"
#include "editor/core/update_client.h"
#include "editor/update_form.h"
#include "editor/update_road.h"

namespace qv {
namespace {

// The descriptor of the installer being written; closed once.
struct InstallerFile {
  // -1 means no descriptor is open.
  int fd = -1;
  ~InstallerFile() { Close(); }
  bool Close() {
    if (fd < 0) return true;
    // fd becomes -1 even when close fails, so the destructor never closes it a second time.
    const bool ok = ::close(fd) == 0;
    fd = -1;
    return ok;
  }
};

// write may take fewer bytes than asked: with 4096 bytes and a return of 1000, the loop goes on
// with the remaining 3096. Interrupted calls are retried; any other error gives false.
bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The road's end after a failed or refused download: nothing of it stays.
void AbandonDownload(TForm1& form, UpdateRoad& road) {
  road.DropFolder();
  form.ProgressBar1->hide();
  road.End();
}

// What the user hears when the installer could not be fetched.
void DownloadFailed(TForm1& form, UpdateRoad& road, const UserText& error) {
  form.ShowMessage(QStringLiteral("下载更新失败: ") + UiText(error));
  form.ShowMessage(QStringLiteral("下载更新包失败！"));
  AbandonDownload(form, road);
}

bool ChecksumAccepted(TForm1& form, const std::string& actual, const std::string& expected) {
  if (DigestsMatch(actual, expected)) return true;
  form.ShowMessage(QStringLiteral("Update package verification failed！"));
  return false;
}

}  // namespace

// Defined here, where UpdateRoad is a complete type, so the form's owning pointer can delete it.
void TForm1::UpdateRoadDeleter::operator()(UpdateRoad* road) const { delete road; }

UpdateRoad& TForm1::Updates() {
  // Made on first use and kept for the form's life; the lambdas below hold a reference to it.
  if (!FUpdate) FUpdate.reset(new UpdateRoad);
  return *FUpdate;
}

std::string TForm1::GetCurrentVersion() { return kProgramVersion; }

void TForm1::Timer2Timer() {
  // Stopped first so the timer triggers one check per start.
  Timer2->stop();
  CheckAndUpdate();
}

void TForm1::CheckAndUpdate() {
  // One check, offer or download at a time: a re-check while the offer is
  // open or the installer is loading would start a second download.
  if (Updates().Busy()) return;
  CheckForUpdate(VersionURL);
}

void TForm1::CheckForUpdate(const std::string& url) {
  UpdateRoad& road = Updates();
  road.Begin();
  HttpsOptions options;
  options.readTimeout = road.settings.checkTimeout;
  options.caFile = road.settings.caFile;
  // The URL and options are copied into the task; the result is posted so UpdateChecked runs off
  // the task, on the GUI side.
  road.Run([this, &road, url, options](TransferCancel& cancel) {
    UpdateCheckResult result = RunUpdateCheck(url, options, &cancel);
    road.Post([this, result = std::move(result)] { UpdateChecked(result); });
  });
}

void TForm1::UpdateChecked(const UpdateCheckResult& result) {
  UpdateRoad& road = Updates();
  // The login values count as soon as the document carried them.
  if (result.doc.membersRead >= 4) user = result.doc.user;
  if (result.doc.membersRead >= 5) passwords = result.doc.password;
  if (result.tlsUnavailable) {
    ShowMessage(QStringLiteral("无法加载 SSL 库。请确保 libcrypto.dll 和 libssl.dll 位于 system 目录中。\n") +
                QString::fromStdString(result.error));
  }
  if (!result.newer) {
    road.End();
    return;
  }

  // Kept on the road so the download and the checksum comparison use this offer.
  road.offer = result.doc;
  bool accepted = false;
  {
    TUpdateForm dialog(this);
    dialog.lblVersionv->setText(QStringLiteral("发现新版本 %1").arg(QString::fromStdString(road.offer.version)));
    dialog.memAnnouncement->setPlainText(QString::fromStdString(road.offer.announcement));
    accepted = dialog.exec() == QDialog::Accepted;
  }
  if (!accepted) {
    ShowMessage(QStringLiteral("更新已被用户取消。"));
    road.End();
    return;
  }

  // A folder of our own, so nobody else can place or swap the installer.
  std::error_code ec;
  const std::filesystem::path root =
      road.settings.tempRoot.empty() ? std::filesystem::temp_directory_path(ec) : road.settings.tempRoot;
  std::string pattern = (root / "quorvel-update-XXXXXX").string();
  // mkdtemp replaces the trailing XXXXXX in place and creates the directory with owner-only
  // permissions.
  if (ec || !::mkdtemp(pattern.data())) {
    DownloadFailed(*this, road, UserText::Value(ec ? ec.message() : std::strerror(errno)));
    return;
  }
  road.folder = pattern;
  road.installer = road.folder / "Quorvel_INSTALL.exe";
  DownloadUpdate(road.offer.download_url, road.installer.string());
}

void TForm1::DownloadUpdate(const std::string& URL, const std::string& SavePath) {
  UpdateRoad& road = Updates();
  road.installer = SavePath;
  if (!IsHttpsUrl(URL)) {
    DownloadFailed(*this, road, HttpsOnlyText());
    return;
  }
  auto file = std::make_shared<InstallerFile>();
  // O_EXCL and O_NOFOLLOW make the open fail if the name already exists or is a symbolic link.
  file->fd = ::open(SavePath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
  if (file->fd < 0) {
    const std::string reason = std::strerror(errno);
    // The name is not ours to remove: it was there before.
    road.installer.clear();
    DownloadFailed(*this, road, UserText::Value(reason));
    return;
  }

  HTTPWorkBegin();
  HttpsOptions options;
  options.readTimeout = road.settings.downloadTimeout;
  options.caFile = road.settings.caFile;
  // The file is shared so its descriptor stays open for the task and closes when the last holder
  // goes.
  road.Run([this, &road, URL, SavePath, options, file](TransferCancel& cancel) {
    UserText error;
    std::string digest;
    // Starts at -1 so the first percentage, even 0, is posted.
    int shown = -1;
    try {
      HttpsGet(
          URL, options, [&](const char* data, std::size_t n) { return WriteAll(file->fd, data, n); },
          [&](std::uint64_t count, std::uint64_t length) {
            if (length == 0) return;
            // 512 of 2048 bytes gives 25; further callbacks still at 25 post nothing, so the GUI
            // gets at most 101 updates.
            const int percent = static_cast<int>(std::min<std::uint64_t>(count * 100 / length, 100));
            if (percent == shown) return;
            shown = percent;
            road.Post([this, count, length] {
              HTTPWork(static_cast<std::int64_t>(count), static_cast<std::int64_t>(length));
            });
          },
          &cancel);
      // Data is flushed to disk and the descriptor closed before hashing; either failing counts as
      // a download error.
      if (::fsync(file->fd) != 0 || !file->Close()) throw std::runtime_error(std::strerror(errno));
      // Digest the file here, off the GUI thread; the comparison is done there.
      digest = ComputeFileSHA256(SavePath);
    } catch (const UserError& e) {
      error = e.Text;
      file->Close();
      ::unlink(SavePath.c_str());
    } catch (const std::exception& e) {
      error = UserText::Value(e.what());
      file->Close();
      ::unlink(SavePath.c_str());
    }
    road.Post([this, error, digest] { UpdateDownloaded(error, digest); });
  });
}

void TForm1::UpdateDownloaded(const UserText& error, const std::string& digest) {
  UpdateRoad& road = Updates();
  // A download error is recognised by its non-empty fallback text.
  if (!error.Fallback.empty()) {
    DownloadFailed(*this, road, error);
    return;
  }
  std::error_code ec;
  if (!std::filesystem::is_regular_file(road.installer, ec)) {
    ShowMessage(QStringLiteral("更新程序缺失！"));
    AbandonDownload(*this, road);
    return;
  }
  if (!ChecksumAccepted(*this, digest, road.offer.checksum)) {
    AbandonDownload(*this, road);
    return;
  }
  const std::vector<std::string> args = {QCoreApplication::applicationFilePath().toStdString()};
  // A missing launcher or a failed launch both abandon the download.
  if (!road.settings.launch || !road.settings.launch(road.installer, args)) {
    ShowMessage(QStringLiteral("更新程序缺失！"));
    AbandonDownload(*this, road);
    return;
  }
  // The folder is kept because the launched installer still needs its file; the program ends only
  // after the road is closed.
  road.KeepFolder();
  ProgressBar1->hide();
  road.End();
  if (road.settings.endProgram) road.settings.endProgram();
}

void TForm1::HTTPWorkBegin() {
  ProgressBar1->setMaximum(100);
  ProgressBar1->setValue(0);
  ProgressBar1->show();
}

void TForm1::HTTPWork(std::int64_t count, std::int64_t length) {
  // Without a known length there is no percentage; otherwise the value is clamped to 100.
  if (length <= 0) return;
  const std::int64_t percent = std::min<std::int64_t>(count * 100 / length, 100);
  ProgressBar1->setValue(static_cast<int>(percent));
}

std::string TForm1::ComputeSHA256(const std::string& FilePath) { return ComputeFileSHA256(FilePath); }

bool TForm1::VerifyChecksum(const std::string& FilePath, const std::string& ExpectedChecksum) {
  std::string actual;
  try {
    actual = ComputeSHA256(FilePath);
  } catch (const std::exception&) {
    // An unreadable file verifies as nothing.
  }
  return ChecksumAccepted(*this, actual, ExpectedChecksum);
}

}  // namespace qv
