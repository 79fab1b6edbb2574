#pragma once

#include <QObject>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/background_job.h"
#include "editor/core/update_client.h"

namespace qv {

// What the update road may be told from outside: where trust and temporary
// files come from, how long a peer may stay silent, and how an installer is
// started and the program ended.
struct UpdateSettings {
  // PEM bundle of the authorities to trust; empty uses the system's store.
  std::string caFile;
  std::chrono::milliseconds checkTimeout{3000};
  std::chrono::milliseconds downloadTimeout{30000};
  // Where the private download folder is made; empty: the system's temporary folder.
  std::filesystem::path tempRoot;
  // Starts `program` with an argument vector, never through a shell; false
  // when it did not start.
  std::function<bool(const std::filesystem::path& program, const std::vector<std::string>& args)> launch;
  // Ends the program once the installer runs.
  std::function<void()> endProgram;
};

// The state of the main window's update check and download. One background
// job at a time does the network and file work; what it finds comes back to
// the GUI thread by queued calls on this object, which the main window owns
// and which therefore never outlives it.
class UpdateRoad : public QObject {
  Q_OBJECT

 public:
  explicit UpdateRoad(QObject* parent = nullptr);
  // Cancels a running transfer, waits for the job, and removes a private
  // folder whose installer was not started.
  ~UpdateRoad() override;

  UpdateSettings settings;

  // A check, an offer or a download is under way.
  bool Busy() const { return FBusy; }
  void Begin() { FBusy = true; }
  // The road has come to rest; Finished follows.
  void End();

  // Runs `work` off the GUI thread. It must not touch the GUI; it reports
  // through Post.
  void Run(std::function<void(TransferCancel&)> work);
  // Queues `fn` to run on the GUI thread; callable from the worker.
  void Post(std::function<void()> fn);

  // The document of the offer being handled.
  UpdateDocument offer;
  // The private folder of the current download, and its installer.
  std::filesystem::path folder;
  std::filesystem::path installer;
  // Removes the installer and the download folder with what is in it.
  void DropFolder();
  // The installer was started: it and its folder stay.
  void KeepFolder() {
    folder.clear();
    installer.clear();
  }

 signals:
  void Finished();

 private:
  BackgroundJob FJob;
  std::shared_ptr<TransferCancel> FCancel;
  bool FBusy = false;
};

}  // namespace qv
