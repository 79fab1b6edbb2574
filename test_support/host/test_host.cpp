/*
 * Records every message the host's main window receives and routes it to the test's hooks. A
 * WM_NOTIFY with a record is logged with a copy of its header and whatever the notify capture
 * takes. Other messages can have a capture per message number. Hooks per code or number decide the
 * send's result, and a depth counter marks nested sends. TestHost puts in a virtual clock for its
 * lifetime and installs its window as the main window of the basic settings.
 */
#include "test_support/host/test_host.h"

#include <stdexcept>

namespace test_host {

TestHostWindow::~TestHostWindow() { DestroyWindow(); }

// Registering again for the same code replaces the earlier hook; the other setters replace in the
// same way.
void TestHostWindow::OnNotifyCode(UINT code, NotifyHook hook) { notifyHooks_[code] = std::move(hook); }

void TestHostWindow::OnAnyNotify(NotifyHook hook) { anyNotifyHook_ = std::move(hook); }

void TestHostWindow::OnMessage(UINT message, MessageHook hook) { messageHooks_[message] = std::move(hook); }

void TestHostWindow::SetNotifyCapture(NotifyCapture capture) { notifyCapture_ = std::move(capture); }

void TestHostWindow::SetMessageCapture(UINT message, MessageCapture capture) {
  messageCaptures_[message] = std::move(capture);
}

std::vector<UINT> TestHostWindow::NotifyCodes() const {
  std::vector<UINT> codes;
  for (const HostMessage& m : received_)
    if (m.isNotify) codes.push_back(m.header.code);
  return codes;
}

int TestHostWindow::CountNotify(UINT code) const {
  int n = 0;
  for (const HostMessage& m : received_)
    if (m.isNotify && m.header.code == code) ++n;
  return n;
}

std::vector<HostMessage> TestHostWindow::Messages(UINT message) const {
  std::vector<HostMessage> out;
  for (const HostMessage& m : received_)
    if (!m.isNotify && m.message == message) out.push_back(m);
  return out;
}

LRESULT TestHostWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  HostMessage record;
  record.message = message;
  record.wParam = wParam;
  record.lParam = lParam;
  record.thread = std::this_thread::get_id();
  record.depth = depth_;
  // A WM_NOTIFY whose lParam is 0 is handled as a plain message.
  const bool notify = message == WM_NOTIFY && lParam != 0;
  if (notify) {
    record.isNotify = true;
    // The header is copied now because the sender's record is valid only during the send.
    record.header = *reinterpret_cast<const NMHDR*>(lParam);
    if (notifyCapture_) record.captured = notifyCapture_(record.header, lParam);
  } else if (auto it = messageCaptures_.find(message); it != messageCaptures_.end()) {
    record.captured = it->second(wParam, lParam);
  }
  // Recorded before reacting, so what the reaction causes comes after it.
  received_.push_back(std::move(record));

  // Depth rises for the hooks and the default handling and falls on any return, so a message sent
  // from inside a hook is recorded with depth 1.
  struct Depth {
    int& depth;
    explicit Depth(int& d) : depth(d) { ++depth; }
    ~Depth() { --depth; }
  } nested(depth_);

  if (notify) {
    const NMHDR& header = *reinterpret_cast<const NMHDR*>(lParam);
    if (auto it = notifyHooks_.find(header.code); it != notifyHooks_.end()) return it->second(header, lParam);
    if (anyNotifyHook_) return anyNotifyHook_(header, lParam);
    return 0;
  }
  // A plain message without a hook goes to the default handling; a notification without a hook
  // returns 0.
  if (auto it = messageHooks_.find(message); it != messageHooks_.end()) return it->second(wParam, lParam);
  return CWnd::WindowProc(message, wParam, lParam);
}

// The previous host clock is kept so the destructor can put it back.
TestHost::TestHost(const RECT& mainRect) : previousClock_(&host_sdk::HostClock()), loop_(clock_) {
  host_sdk::SetHostClock(&clock_);
  if (!mainWindow_.Create(L"", L"Test host", WS_OVERLAPPED | WS_VISIBLE, mainRect, nullptr, 0))
    throw std::runtime_error("the test host's main window could not be created");
  basicSetting_.mainWnd = &mainWindow_;
  SetIBasicSetting(&basicSetting_);
  mainWindow_.Clear();
}

TestHost::~TestHost() {
  // The setting is cleared only if it still points at this host's, so one installed later is left
  // in place.
  if (GetIBasicSetting() == &basicSetting_) SetIBasicSetting(nullptr);
  mainWindow_.DestroyWindow();
  host_sdk::SetHostClock(previousClock_);
}

}  // namespace test_host
