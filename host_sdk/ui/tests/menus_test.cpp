// Menus and progress as the host's controls and windows use them through a
// presenter: the progress window hears of every change, from any thread, and
// of the dialog going away, after which it must not touch it.

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "host_sdk/core/clock.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "host_sdk/core/message_loop.h"
#include "host_sdk/ui/tests/support/control_parent.h"
#include "host_sdk/core/threads.h"

namespace {

using host_sdk::MessageLoop;
using host_sdk::VirtualClock;
using host_sdk_test::ControlParent;

class ProgressWatcher : public ScriptedModalPresenter {
 public:
  void ProgressChanged(const CGProgressDlg& dialog) override {
    std::lock_guard lock(mutex_);
    log_.push_back("pos " + std::to_string(dialog.GetPos()));
  }
  void ProgressGone(const CGProgressDlg&) override {
    std::lock_guard lock(mutex_);
    log_.push_back("gone");
  }
  std::vector<std::string> Log() {
    std::lock_guard lock(mutex_);
    return log_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> log_;
};

TEST(MenusTest, ProgressChangesFromAWorkerThenItsEndReachThePresenter) {
  VirtualClock clock;
  MessageLoop loop(clock);
  ControlParent parent;
  ASSERT_TRUE(parent.CreateTop());
  ProgressWatcher watcher;
  ScopedModalPresenter scope(&watcher);
  int cancels = 0;
  parent.answerMessage[WM_PROGRESS_CANCEL] = [&](WPARAM, LPARAM) {
    ++cancels;
    return LRESULT{0};
  };
  {
    CGProgressDlg progress(nullptr, L"skin_ProgressDlgEx_edit.xml", &parent, L"Importing");
    progress.SetNeedPeekMessage(FALSE);
    std::unique_ptr<CWinThread> worker = BeginThread([&]() -> UINT {
      for (int i = 1; i <= 3; ++i) progress.SetPos(i * 10);
      return 0;
    });
    WaitThreadTerminated(worker, nullptr, TRUE, TRUE, 10);
    // The user cancels: the parent hears of it on the GUI thread.
    progress.PressCancel();
    EXPECT_TRUE(progress.IsCanceled());
  }
  EXPECT_EQ(watcher.Log(), (std::vector<std::string>{"pos 10", "pos 20", "pos 30", "gone"}));
  EXPECT_EQ(cancels, 1);
}

}  // namespace
