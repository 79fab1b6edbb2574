#pragma once
// The test host: what the plug-in sees of its host in tests. It owns a
// virtual clock, the GUI thread's message loop and the host's main window,
// which records every WM_NOTIFY event and plain message it receives and lets
// a test react inside the send, re-entrantly (call back into the plug-in
// before the plug-in's own call returns).

#include <any>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <thread>
#include <vector>

#include "host_sdk/core/clock.h"
#include "host_sdk/core/message_loop.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/core/window.h"

namespace test_host {

// One message as the main window received it.
struct HostMessage {
  UINT message = 0;
  WPARAM wParam = 0;
  // For WM_NOTIFY the sender's record, valid only during the send: copy what
  // a test needs with a capture.
  LPARAM lParam = 0;
  bool isNotify = false;
  NMHDR header;  // WM_NOTIFY only
  // What the capture for this kind of message took while the record was valid.
  std::any captured;
  std::thread::id thread;
  // Messages of this window being handled when this one arrived (0: none).
  int depth = 0;
};

class TestHostWindow : public CWnd {
 public:
  using NotifyHook = std::function<LRESULT(const NMHDR& header, LPARAM lParam)>;
  using MessageHook = std::function<LRESULT(WPARAM wParam, LPARAM lParam)>;
  using NotifyCapture = std::function<std::any(const NMHDR& header, LPARAM lParam)>;
  using MessageCapture = std::function<std::any(WPARAM wParam, LPARAM lParam)>;

  ~TestHostWindow() override;

  // Reactions run inside the send, after the message is recorded; their
  // result is the send's result. A code hook wins over the any-code hook.
  void OnNotifyCode(UINT code, NotifyHook hook);
  void OnAnyNotify(NotifyHook hook);
  void OnMessage(UINT message, MessageHook hook);
  void SetNotifyCapture(NotifyCapture capture);
  void SetMessageCapture(UINT message, MessageCapture capture);

  const std::vector<HostMessage>& Received() const { return received_; }
  // The WM_NOTIFY codes in arrival order.
  std::vector<UINT> NotifyCodes() const;
  int CountNotify(UINT code) const;
  // The plain messages with this number, in arrival order.
  std::vector<HostMessage> Messages(UINT message) const;
  void Clear() { received_.clear(); }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  std::vector<HostMessage> received_;
  std::map<UINT, NotifyHook> notifyHooks_;
  NotifyHook anyNotifyHook_;
  std::map<UINT, MessageHook> messageHooks_;
  NotifyCapture notifyCapture_;
  std::map<UINT, MessageCapture> messageCaptures_;
  int depth_ = 0;
};

class TestHost {
 public:
  // Makes the loop of the calling thread (the GUI thread), makes the virtual
  // clock the host clock, creates the visible main window and installs it as
  // the host's main window in the basic settings. The record starts empty.
  explicit TestHost(const RECT& mainRect = CRect(0, 0, 1024, 768));
  ~TestHost();
  TestHost(const TestHost&) = delete;
  TestHost& operator=(const TestHost&) = delete;

  host_sdk::VirtualClock& Clock() { return clock_; }
  host_sdk::MessageLoop& Loop() { return loop_; }
  TestHostWindow& MainWindow() { return mainWindow_; }
  IBasicSetting& BasicSetting() { return basicSetting_; }

  // Moves time; posted messages and due timers run on the way.
  void Advance(host_sdk::TimeMs ms) { clock_.Advance(ms); }
  // One pass of the loop.
  bool Pump() { return loop_.PumpPending(); }
  void RunUntil(const std::function<bool()>& done) { loop_.RunUntil(done); }
  // For waits on workers that report through timers: moves time by step and
  // pumps until done() holds. False when it still does not after `limit` of
  // real time (a worker that never ends), so a test fails instead of hanging.
  bool AdvanceUntil(const std::function<bool()>& done, host_sdk::TimeMs step,
                    std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() >= giveUp) return false;
      Advance(step);
      Pump();
      std::this_thread::yield();
    }
    return true;
  }

 private:
  host_sdk::VirtualClock clock_;
  host_sdk::Clock* previousClock_;
  host_sdk::MessageLoop loop_;
  IBasicSetting basicSetting_;
  TestHostWindow mainWindow_;
};

}  // namespace test_host
