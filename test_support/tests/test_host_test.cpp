/*
 * Checks that the test host's main window records what a panel sends it. SetUp makes a child
 * window with id 27 and installs a notify capture that copies each record's value during the send.
 * SendEvent builds its record on its own stack and sends WM_NOTIFY to whatever main window the
 * basic settings name. The tests cover record order, the depth of nested sends, which thread a
 * worker's send is recorded on, and timers that fire only when host time is advanced.
 */
#include "test_support/host/test_host.h"

#include <gtest/gtest.h>

#include "host_sdk/core/threads.h"

namespace {

using test_host::HostMessage;
using test_host::TestHost;

// A host event record as a plug-in sends it: the header, then its own fields.
struct Event {
  NMHDR hdr;
  int value = 0;
};

LRESULT SendEvent(CWnd& from, UINT code, int value) {
  Event e;
  e.hdr.hwndFrom = from.m_hWnd;
  e.hdr.idFrom = 27;
  e.hdr.code = code;
  e.value = value;
  CWnd* host = GetIBasicSetting()->GetMainWnd();
  // Returns -1 when no main window is installed, so a lost send differs from a handler's answer.
  return host ? host->SendMessage(WM_NOTIFY, 27, reinterpret_cast<LPARAM>(&e)) : -1;
}

class TestHostTest : public ::testing::Test {
 protected:
  TestHost host;
  CWnd panel;
  void SetUp() override {
    ASSERT_TRUE(panel.Create(L"", L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &host.MainWindow(), 27));
    // The capture reads value while the sender's record is still alive, so records do not depend
    // on the sender's stack.
    host.MainWindow().SetNotifyCapture([](const NMHDR&, LPARAM lParam) -> std::any {
      return reinterpret_cast<const Event*>(lParam)->value;
    });
  }
};

TEST_F(TestHostTest, RecordsEventsAndPlainMessages) {
  EXPECT_EQ(GetIBasicSetting()->GetMainWnd(), &host.MainWindow()) << "installed as the host's main window";
  EXPECT_TRUE(host.MainWindow().Received().empty());

  SendEvent(panel, 2025, 1);
  SendEvent(panel, 2026, 2);
  std::wstring path = L"/media/clip.mp4";
  host.MainWindow().SetMessageCapture(2053, [](WPARAM wParam, LPARAM) -> std::any {
    return std::wstring(reinterpret_cast<const wchar_t*>(wParam));
  });
  host.MainWindow().SendMessage(2053, reinterpret_cast<WPARAM>(path.c_str()), 0);
  path.clear();  // the record keeps its own copy

  auto& received = host.MainWindow().Received();
  ASSERT_EQ(received.size(), 3u);
  EXPECT_EQ(host.MainWindow().NotifyCodes(), (std::vector<UINT>{2025, 2026}));
  EXPECT_EQ(received[0].header.hwndFrom, panel.m_hWnd);
  EXPECT_EQ(received[0].header.idFrom, 27u);
  EXPECT_EQ(std::any_cast<int>(received[1].captured), 2);
  // NotifyCodes lists only WM_NOTIFY records: three received, two codes. Messages(2053) picks the
  // plain message.
  auto shadow = host.MainWindow().Messages(2053);
  ASSERT_EQ(shadow.size(), 1u);
  EXPECT_EQ(std::any_cast<std::wstring>(shadow[0].captured), L"/media/clip.mp4");
}

TEST_F(TestHostTest, HooksReactInsideTheSendReentrantly) {
  // The host answers event 2108 by calling back into the panel, which reports 2072 before 2108 returns.
  host.MainWindow().OnNotifyCode(2108, [&](const NMHDR&, LPARAM) -> LRESULT {
    SendEvent(panel, 2072, 5);
    return 7;
  });
  EXPECT_EQ(SendEvent(panel, 2108, 4), 7);
  const auto& received = host.MainWindow().Received();
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].header.code, 2108u);
  // The outer event is recorded first and the inner one after it, at depth 1, while the outer send
  // is still open.
  EXPECT_EQ(received[0].depth, 0);
  EXPECT_EQ(received[1].header.code, 2072u);
  EXPECT_EQ(received[1].depth, 1);
}

TEST_F(TestHostTest, EventsFromAWorkerArriveOnTheGuiThread) {
  // The worker's record lives on its stack; the capture copies it during the send.
  auto worker = BeginThread([&]() -> UINT {
    SendEvent(panel, 2118, 11);
    return 0;
  });
  EXPECT_TRUE(WaitThreadTerminated(worker, nullptr, TRUE, TRUE, 10));
  const auto& received = host.MainWindow().Received();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].thread, std::this_thread::get_id());
  EXPECT_EQ(std::any_cast<int>(received[0].captured), 11);
}

TEST_F(TestHostTest, TimeMovesOnlyWhenTheTestAdvancesIt) {
  int ticks = 0;
  host.MainWindow().OnMessage(WM_TIMER, [&](WPARAM, LPARAM) -> LRESULT {
    ++ticks;
    return 0;
  });
  host.MainWindow().SetTimer(3, 100);
  // A second of real time fires nothing, because the timer follows host time.
  Sleep(1000);
  host.Pump();
  EXPECT_EQ(ticks, 0);
  // With a 100 ms timer, 250 ms of host time gives ticks at 100 and 200, so two.
  host.Advance(250);
  EXPECT_EQ(ticks, 2);
}

}  // namespace
