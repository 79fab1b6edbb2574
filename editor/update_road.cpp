/*
 * Installs default hooks that start an installer detached and quit the event loop. Each Run starts
 * the job with a fresh cancel token. Destruction cancels, waits for the job, then removes a
 * download folder that was not kept.
 */
#include "editor/update_road.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

namespace qv {

UpdateRoad::UpdateRoad(QObject* parent) : QObject(parent) {
  settings.launch = [](const std::filesystem::path& program, const std::vector<std::string>& args) {
    QStringList list;
    for (const std::string& a : args) list << QString::fromStdString(a);
    return QProcess::startDetached(QString::fromStdString(program.string()), list);
  };
  settings.endProgram = [] { QCoreApplication::exit(0); };
}

UpdateRoad::~UpdateRoad() {
  if (FCancel) FCancel->Cancel();
  FJob.Stop();
  DropFolder();
}

void UpdateRoad::End() {
  FBusy = false;
  emit Finished();
}

void UpdateRoad::Run(std::function<void(TransferCancel&)> work) {
  FCancel = std::make_shared<TransferCancel>();
  // The job holds its own share of the token, so it stays valid for the worker even after a later
  // Run replaces FCancel.
  FJob.Start([work = std::move(work), cancel = FCancel] { work(*cancel); });
}

void UpdateRoad::Post(std::function<void()> fn) {
  FJob.Post(std::move(fn));
}

void UpdateRoad::DropFolder() {
  std::error_code ec;
  if (!installer.empty()) std::filesystem::remove(installer, ec);
  if (!folder.empty()) std::filesystem::remove_all(folder, ec);
  folder.clear();
  installer.clear();
}

}  // namespace qv
