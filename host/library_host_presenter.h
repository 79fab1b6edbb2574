#pragma once
// The demo host's answers to the plug-in's modals and shell requests: message
// boxes, file and folder dialogs, popup menus and the host's dialog wrappers
// as Qt dialogs; the progress dialog as a Qt progress window; programs and web
// addresses started through Qt.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <QString>

#include "host_sdk/core/opener.h"
#include "host_sdk/ui/dialog_wrappers.h"
#include "host_sdk/ui/menus_dialogs.h"

class QWidget;

namespace library_host {

class QtModalPresenter : public IModalPresenter {
 public:
  // Dialogs open over the surface widget; menu points are its coordinates.
  explicit QtModalPresenter(QWidget* surface);
  ~QtModalPresenter() override;

  ModalAnswer Present(const ModalRequest& request) override;
  void ProgressChanged(const CGProgressDlg& dialog) override;
  void ProgressGone(const CGProgressDlg& dialog) override;

 private:
  ModalAnswer MessageBox(const ModalRequest& request);
  // Where a file or folder dialog opens: the folder last picked in one,
  // where the plug-in asks for the host's default folder (where the copies
  // it makes go) or for none; else the folder asked for.
  QString StartFolder(const CString& asked) const;
  ModalAnswer FileDialog(const ModalRequest& request);
  ModalAnswer FolderDialog(const ModalRequest& request);
  ModalAnswer Menu(const ModalRequest& request);
  ModalAnswer HostDialog(const ModalRequest& request);
  ModalAnswer ColorDialog(const ModalRequest& request);
  ModalAnswer SearchDialog(const ModalRequest& request);
  ModalAnswer MusicCatalogueDialog(const ModalRequest& request);
  ModalAnswer SceneDialog(const ModalRequest& request);
  ModalAnswer PropertiesDialog(const ModalRequest& request);
  ModalAnswer LoginDialog(const ModalRequest& request);

  // What the progress window shows, taken on the thread that changed it.
  struct ProgressState {
    CString title;
    CString message;
    CString message2;
    int lower = 0;
    int upper = 100;
    int pos = 0;
    bool visible = false;
    bool cancelShown = true;
    HWND parent = nullptr;
  };
  void ShowProgress(const CGProgressDlg* dialog, const ProgressState& state);
  bool IsGone(const CGProgressDlg* dialog) const;

  // Queues fn to run on the GUI thread while the presenter lives; dropped once it is going.
  void PostToSelf(std::function<void()> fn);

  QWidget* surface_;
  QString lastFolder_;  // picked in the last file or folder dialog that was answered
  // GUI thread only.
  std::map<const CGProgressDlg*, QPointer<QProgressDialog>> progress_;
  // Dialogs destroyed (on any thread) whose window has not gone yet.
  mutable std::mutex goneMutex_;
  std::set<const CGProgressDlg*> gone_;
  // The receiver of the calls queued for the GUI thread: Qt drops the calls
  // still waiting when it is deleted, so none runs on a presenter that has
  // gone. Posted to and deleted under goneMutex_.
  std::unique_ptr<QObject> queue_;
};

// Starts programs detached and opens addresses and folders with the desktop.
class QtLauncher : public ILauncher {
 public:
  bool Launch(const std::vector<std::string>& argv) override;
  bool HasDesktopOpener() override { return true; }
};

}  // namespace library_host
