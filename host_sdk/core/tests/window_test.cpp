/*
 * Tests the window layer. CWnd objects get handles through Create and receive messages through a
 * virtual WindowProc that subclasses override and chain upward. Windows form parent, owner and
 * child relations, with ids, visibility, enabled state, text, geometry, focus and invalid regions.
 * Each fixture test runs with a MessageLoop on a virtual clock, and most use RecordingWindow,
 * which appends every message it receives to a shared journal so the order across windows can be
 * compared. The later tests cover cross-thread sends, served on the window's thread while the
 * sender waits, and the WndHelper pump and registrations.
 */
#include "host_sdk/core/window.h"

#include <gtest/gtest.h>

#include <latch>

#include "host_sdk/core/tests/support/recording_window.h"
#include "host_sdk/core/threads.h"

namespace {

using host_sdk::MessageLoop;
using host_sdk::VirtualClock;
using host_sdk_test::Journal;
using host_sdk_test::Names;
using host_sdk_test::RecordingWindow;
using host_sdk_test::Tag;

// Test-only message numbers above WM_USER.
constexpr UINT kPing = WM_USER + 10;
constexpr UINT kPong = WM_USER + 11;
constexpr UINT kBase = WM_USER + 20;
constexpr UINT kDerived = WM_USER + 21;

class WindowTest : public ::testing::Test {
 protected:
  VirtualClock clock;
  // Declared after clock because members are built in declaration order, and the loop is built on
  // the clock.
  MessageLoop loop{clock};
  Journal journal;
};

// A two-level class chain: each level handles its own message and passes the rest up.
class BaseWnd : public CWnd {
 public:
  std::vector<std::string> handledBy;
  // Handles kBase by returning 1; every other message goes to CWnd's default.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kBase) {
      handledBy.push_back("base");
      return 1;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class DerivedWnd : public BaseWnd {
 public:
  ~DerivedWnd() override { DestroyWindow(); }
  // Records both kDerived and kBase, but returns only for kDerived (2). kBase continues to
  // BaseWnd, so both levels see it.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kDerived || message == kBase) {
      handledBy.push_back("derived");
      if (message == kDerived) return 2;
    }
    return BaseWnd::WindowProc(message, wParam, lParam);
  }
};

TEST_F(WindowTest, DerivedClassesHandleFirstAndPassTheRestUp) {
  DerivedWnd wnd;
  ASSERT_TRUE(wnd.Create(L"", L"start", WS_VISIBLE, CRect(0, 0, 10, 10), nullptr, 0));
  EXPECT_EQ(wnd.SendMessage(kDerived), 2);
  EXPECT_EQ(wnd.SendMessage(kBase), 1);
  // Sending kBase records derived and then base, because the derived level logs it and passes it
  // on.
  EXPECT_EQ(wnd.handledBy, (std::vector<std::string>{"derived", "derived", "base"}));
  // Neither level knows WM_SETTEXT: the window default stores the text.
  wnd.SetWindowTextW(L"renamed");
  CString text;
  wnd.GetWindowTextW(text);
  EXPECT_EQ(text, L"renamed");
}

TEST_F(WindowTest, SendIsDirectAndReentrant) {
  RecordingWindow a("a", journal), b("b", journal);
  ASSERT_TRUE(a.CreateTop());
  ASSERT_TRUE(b.CreateTop());
  // The creation messages are cleared so that only the sends below are compared.
  journal.clear();
  // a's handler sends to b, whose handler sends back to a before either returns.
  a.react = [&](UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (msg == kPing) return b.SendMessage(kPing) + 1;
    if (msg == kPong) return 10;
    return std::nullopt;
  };
  b.react = [&](UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (msg == kPing) return a.SendMessage(kPong) * 2;
    return std::nullopt;
  };
  // a gets kPing and sends kPing to b, and b sends kPong to a, which returns 10. b returns 10 × 2
  // = 20, and a returns 20 + 1 = 21. Each nested send finishes inside the caller's handler.
  EXPECT_EQ(a.SendMessage(kPing), 21);
  EXPECT_EQ(Names(journal, {}),
            (std::vector<std::string>{Tag("a", kPing), Tag("b", kPing), Tag("a", kPong)}));
}

TEST_F(WindowTest, CreationSendsCreateSizeMoveAndCanBeRefused) {
  RecordingWindow wnd("w", journal);
  ASSERT_TRUE(wnd.CreateTop(CRect(5, 6, 25, 36)));
  EXPECT_EQ(Names(journal, {}),
            (std::vector<std::string>{Tag("w", WM_CREATE), Tag("w", WM_SIZE), Tag("w", WM_MOVE)}));
  // CRect(5, 6, 25, 36) is 20 wide and 30 high, packed with the width in the low word.
  EXPECT_EQ(journal[1].lParam, MAKELPARAM(20, 30));
  EXPECT_EQ(journal[2].lParam, MAKELPARAM(5, 6));

  RecordingWindow refused("r", journal);
  refused.react = [](UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (msg == WM_CREATE) return -1;
    return std::nullopt;
  };
  // Returning -1 from WM_CREATE makes Create fail and leaves no handle on the object.
  EXPECT_FALSE(refused.CreateTop());
  EXPECT_EQ(refused.m_hWnd, nullptr);

  RecordingWindow orphan("o", journal);
  EXPECT_FALSE(orphan.Create(L"", L"", WS_CHILD, CRect(0, 0, 1, 1), nullptr, 3)) << "a child needs a parent";
}

TEST_F(WindowTest, ChildrenAreFoundByIdAndKnowTheirParent) {
  RecordingWindow top("top", journal), first("first", journal), second("second", journal),
      popup("popup", journal);
  ASSERT_TRUE(top.CreateTop());
  ASSERT_TRUE(first.CreateChild(top, 100));
  ASSERT_TRUE(second.CreateChild(top, 200));
  // A pop-up given a window becomes that window's owned pop-up, not its child.
  ASSERT_TRUE(popup.Create(L"", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 5, 5), &top, 0));

  EXPECT_EQ(top.GetDlgItem(200), &second);
  EXPECT_EQ(top.GetDlgItem(300), nullptr);
  EXPECT_EQ(second.GetParent(), &top);
  EXPECT_EQ(second.GetDlgCtrlID(), 200);
  // SetDlgCtrlID returns the old id, and GetDlgItem then finds the window under its new one.
  EXPECT_EQ(second.SetDlgCtrlID(300), 200);
  EXPECT_EQ(top.GetDlgItem(300), &second);
  EXPECT_EQ(top.GetChildren(), (std::vector<CWnd*>{&first, &second})) << "owned pop-ups are not children";
  // GW_CHILD gives the first child in creation order, and GW_HWNDNEXT walks on to the next sibling
  // until nullptr.
  EXPECT_EQ(top.GetWindow(GW_CHILD), &first);
  EXPECT_EQ(first.GetWindow(GW_HWNDNEXT), &second);
  EXPECT_EQ(second.GetWindow(GW_HWNDNEXT), nullptr);
  EXPECT_EQ(popup.GetOwner(), &top);
  EXPECT_EQ(popup.GetParent(), nullptr);
  // GW_ENABLEDPOPUP finds the owned pop-up only while it is enabled.
  EXPECT_EQ(top.GetWindow(GW_ENABLEDPOPUP), &popup);
  popup.EnableWindow(FALSE);
  EXPECT_EQ(top.GetWindow(GW_ENABLEDPOPUP), nullptr);
}

TEST_F(WindowTest, DestroyGoesParentFirstAndDropsLaterMessages) {
  RecordingWindow top("top", journal), child("child", journal), grandchild("grand", journal);
  ASSERT_TRUE(top.CreateTop());
  ASSERT_TRUE(child.CreateChild(top, 1));
  ASSERT_TRUE(grandchild.CreateChild(child, 2));
  const HWND childHandle = child.m_hWnd;
  // Focus on top and a queued message for the child let the checks below confirm that the destroy
  // clears both.
  top.SetFocus();
  child.PostMessage(kPing);
  journal.clear();

  EXPECT_TRUE(top.DestroyWindow());
  // WM_DESTROY reaches parents before children, while WM_NCDESTROY reaches children first, so each
  // window gets it after all its descendants.
  EXPECT_EQ(Names(journal, {WM_DESTROY, WM_NCDESTROY}),
            (std::vector<std::string>{Tag("top", WM_DESTROY), Tag("child", WM_DESTROY),
                                      Tag("grand", WM_DESTROY), Tag("grand", WM_NCDESTROY),
                                      Tag("child", WM_NCDESTROY), Tag("top", WM_NCDESTROY)}));
  EXPECT_EQ(child.m_hWnd, nullptr);
  EXPECT_FALSE(IsWindow(childHandle));
  // The dead handle no longer maps back to any object.
  EXPECT_EQ(CWnd::FromHandle(childHandle), nullptr);
  EXPECT_EQ(CWnd::GetFocus(), nullptr);
  EXPECT_FALSE(top.DestroyWindow()) << "a second destroy does nothing";

  journal.clear();
  loop.PumpPending();
  EXPECT_TRUE(journal.empty()) << "the message posted before the destroy is dropped";
  // Posting to a dead handle fails, and sending to it returns 0 without reaching any handler.
  EXPECT_FALSE(::PostMessage(childHandle, kPing));
  EXPECT_EQ(::SendMessage(childHandle, kPing), 0);
  EXPECT_TRUE(journal.empty());
}

TEST_F(WindowTest, DeletingAChildObjectRemovesItFromItsParent) {
  RecordingWindow top("top", journal);
  ASSERT_TRUE(top.CreateTop());
  {
    // The RecordingWindow destructor calls DestroyWindow, which unlinks the child from top when
    // the scope ends.
    RecordingWindow child("child", journal);
    ASSERT_TRUE(child.CreateChild(top, 5));
  }
  EXPECT_EQ(top.GetDlgItem(5), nullptr);
  EXPECT_TRUE(top.GetChildren().empty());
}

TEST_F(WindowTest, VisibleAndEnabledState) {
  RecordingWindow top("top", journal), child("child", journal);
  // Style 0 creates the top window hidden.
  ASSERT_TRUE(top.CreateTop(CRect(0, 0, 50, 50), 0));
  ASSERT_TRUE(child.CreateChild(top, 1));
  journal.clear();

  EXPECT_FALSE(child.IsWindowVisible()) << "a visible child of a hidden parent is not visible";
  // ShowWindow returns the previous visibility, which is FALSE because top was hidden.
  EXPECT_EQ(top.ShowWindow(SW_SHOW), FALSE);
  EXPECT_TRUE(child.IsWindowVisible());
  EXPECT_NE(top.ShowWindow(SW_SHOWNORMAL), FALSE) << "returns the previous state";
  // Hiding the child clears its own WS_VISIBLE flag, regardless of the parent.
  EXPECT_NE(child.ShowWindow(SW_HIDE), FALSE);
  EXPECT_FALSE(child.IsWindowVisible());
  EXPECT_EQ(child.GetStyle() & WS_VISIBLE, 0u);

  EXPECT_TRUE(child.IsWindowEnabled());
  EXPECT_EQ(child.EnableWindow(FALSE), FALSE) << "returns whether it was disabled";
  // Disabling an already disabled child changes nothing and sends no WM_ENABLE, so three
  // EnableWindow calls log only two messages. Likewise, showing top a second time and showing the
  // parent send no WM_SHOWWINDOW to the child.
  EXPECT_NE(child.EnableWindow(FALSE), FALSE);
  EXPECT_FALSE(child.IsWindowEnabled());
  EXPECT_NE(child.EnableWindow(TRUE), FALSE);
  EXPECT_TRUE(child.IsWindowEnabled());

  // Only changes are announced.
  EXPECT_EQ(Names(journal, {WM_SHOWWINDOW, WM_ENABLE}),
            (std::vector<std::string>{Tag("top", WM_SHOWWINDOW), Tag("child", WM_SHOWWINDOW),
                                      Tag("child", WM_ENABLE), Tag("child", WM_ENABLE)}));
}

TEST_F(WindowTest, TextIsCopiedWithinTheBuffer) {
  RecordingWindow wnd("w", journal);
  ASSERT_TRUE(wnd.CreateTop());
  wnd.SetWindowTextW(L"library");
  wchar_t buffer[5] = {L'x', L'x', L'x', L'x', L'x'};
  // The buffer holds 5 wide characters: 4 letters plus the terminator, so 4 is returned, while the
  // full length stays 7.
  EXPECT_EQ(wnd.GetWindowTextW(buffer, 5), 4);
  EXPECT_STREQ(buffer, L"libr");
  EXPECT_EQ(wnd.GetWindowTextLength(), 7);
  // A null text sets an empty one.
  wnd.SetWindowTextW(nullptr);
  EXPECT_EQ(wnd.GetWindowTextLength(), 0);
}

TEST_F(WindowTest, GeometryOfNestedWindows) {
  RecordingWindow top("top", journal), child("child", journal), inner("inner", journal);
  ASSERT_TRUE(top.CreateTop(CRect(100, 200, 400, 500)));
  ASSERT_TRUE(child.CreateChild(top, 1, CRect(10, 20, 110, 70)));
  ASSERT_TRUE(inner.CreateChild(child, 2, CRect(5, 5, 15, 25)));

  CRect r;
  inner.GetWindowRect(&r);
  // Screen coordinates add up the parents' offsets: 100 + 10 + 5 = 115 and 200 + 20 + 5 = 225. The
  // 10 × 20 size is unchanged.
  EXPECT_EQ(r, CRect(115, 225, 125, 245));
  inner.GetClientRect(&r);
  EXPECT_EQ(r, CRect(0, 0, 10, 20));
  CPoint p(1, 2);
  inner.ClientToScreen(&p);
  EXPECT_EQ(p, CPoint(116, 227));
  child.ScreenToClient(&p);
  // The child's client origin is at (110, 220) on screen, so 116 − 110 = 6 and 227 − 220 = 7.
  EXPECT_EQ(p, CPoint(6, 7));

  journal.clear();
  // Only real changes are announced. The first call moves the child from (10, 20) to (30, 20) and
  // keeps 100 × 50; the second keeps the place and resizes it to 30 × 20.
  child.MoveWindow(30, 20, 100, 50);        // moved, same size
  child.MoveWindow(CRect(30, 20, 60, 40));  // resized, same place
  EXPECT_EQ(Names(journal, {WM_MOVE, WM_SIZE}),
            (std::vector<std::string>{Tag("child", WM_MOVE), Tag("child", WM_SIZE)}));
  // The last entry is WM_SIZE, whose lParam carries the new 30 × 20 size.
  EXPECT_EQ(journal.back().lParam, MAKELPARAM(30, 20));
}

TEST_F(WindowTest, FocusMovesWithKillThenSet) {
  RecordingWindow a("a", journal), b("b", journal);
  ASSERT_TRUE(a.CreateTop());
  ASSERT_TRUE(b.CreateTop());
  // No window had focus yet, so the previous focus is nullptr.
  EXPECT_EQ(a.SetFocus(), nullptr);
  journal.clear();
  EXPECT_EQ(b.SetFocus(), &a);
  EXPECT_EQ(CWnd::GetFocus(), &b);
  ASSERT_EQ(Names(journal, {WM_SETFOCUS, WM_KILLFOCUS}),
            (std::vector<std::string>{Tag("a", WM_KILLFOCUS), Tag("b", WM_SETFOCUS)}));
  // WM_KILLFOCUS carries the window gaining focus, and WM_SETFOCUS carries the one losing it, both
  // as handles in wParam.
  EXPECT_EQ(journal[0].wParam, reinterpret_cast<WPARAM>(b.m_hWnd));
  EXPECT_EQ(journal[1].wParam, reinterpret_cast<WPARAM>(a.m_hWnd));
}

TEST_F(WindowTest, InvalidateMarksTheClientAreaDirty) {
  RecordingWindow wnd("w", journal);
  ASSERT_TRUE(wnd.CreateTop(CRect(0, 0, 40, 30)));
  CRect r;
  EXPECT_TRUE(wnd.GetUpdateRect(&r)) << "a new window needs painting";
  wnd.ValidateRect();
  EXPECT_FALSE(wnd.GetUpdateRect(&r));
  const CRect part(30, 20, 90, 90);
  // The part reaches to (90, 90), beyond the 40 × 30 client area.
  wnd.InvalidateRect(&part);
  EXPECT_TRUE(wnd.GetUpdateRect(&r));
  EXPECT_EQ(r, CRect(30, 20, 40, 30)) << "clipped to the client area";
  const CRect other(0, 0, 5, 5);
  wnd.InvalidateRect(&other);
  wnd.GetUpdateRect(&r);
  // Dirty areas merge into their bounding rect: (0, 0, 5, 5) with (30, 20, 40, 30) gives the whole
  // client area.
  EXPECT_EQ(r, CRect(0, 0, 40, 30));
}

// Records notification codes and command ids. NM_CLICK is handled with the result 42; other codes
// return FALSE, so SendMessage yields 0.
class NotifyTarget : public RecordingWindow {
 public:
  using RecordingWindow::RecordingWindow;
  std::vector<UINT> codes;
  std::vector<int> commands;
  BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* result) override {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    codes.push_back(header->code);
    if (header->code != NM_CLICK) return FALSE;
    *result = 42;
    return TRUE;
  }
  BOOL OnCommand(WPARAM wParam, LPARAM) override {
    // The low word of wParam is the command id; the high word carries the notification code.
    commands.push_back(LOWORD(wParam));
    return TRUE;
  }
};

TEST_F(WindowTest, NotifyAndCommandReachTheirHooks) {
  NotifyTarget target("t", journal);
  RecordingWindow source("s", journal);
  ASSERT_TRUE(target.CreateTop());
  ASSERT_TRUE(source.CreateChild(target, 16210));

  NMHDR header;
  header.hwndFrom = source.m_hWnd;
  header.idFrom = 16210;
  header.code = NM_CLICK;
  // When OnNotify returns TRUE, the value it stored in result becomes SendMessage's result.
  EXPECT_EQ(target.SendMessage(WM_NOTIFY, 16210, reinterpret_cast<LPARAM>(&header)), 42);
  header.code = NM_RCLICK;
  EXPECT_EQ(target.SendMessage(WM_NOTIFY, 16210, reinterpret_cast<LPARAM>(&header)), 0);
  EXPECT_EQ(target.codes, (std::vector<UINT>{NM_CLICK, NM_RCLICK}));

  target.SendMessage(WM_COMMAND, MAKEWPARAM(16282, BN_CLICKED), reinterpret_cast<LPARAM>(source.m_hWnd));
  EXPECT_EQ(target.commands, std::vector<int>{16282});
}

class KeyFilter : public RecordingWindow {
 public:
  using RecordingWindow::RecordingWindow;
  // Swallows every WM_KEYDOWN that passes through it and lets everything else continue.
  BOOL PreTranslateMessage(MSG* msg) override { return msg->message == WM_KEYDOWN ? TRUE : FALSE; }
};

TEST_F(WindowTest, PreTranslateOfAParentSeesPostedMessagesOnly) {
  KeyFilter parent("parent", journal);
  RecordingWindow child("child", journal);
  ASSERT_TRUE(parent.CreateTop());
  ASSERT_TRUE(child.CreateChild(parent, 1));
  journal.clear();
  child.PostMessage(WM_KEYDOWN, VK_DELETE);
  child.PostMessage(WM_KEYUP, VK_DELETE);
  loop.PumpPending();
  // The queued WM_KEYDOWN for the child is pre-translated by its parent and dropped, so only
  // WM_KEYUP reaches the child.
  EXPECT_EQ(Names(journal, {}), std::vector<std::string>{Tag("child", WM_KEYUP)});
  child.SendMessage(WM_KEYDOWN, VK_DELETE);
  EXPECT_EQ(journal.back().message, WM_KEYDOWN) << "sent messages are not pre-translated";
}

// --- other threads

TEST_F(WindowTest, WorkerSendIsHandledOnTheGuiThreadWhileItWaits) {
  RecordingWindow panel("panel", journal);
  ASSERT_TRUE(panel.CreateTop());
  panel.react = [](UINT msg, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    // Returns three times wParam, so the worker's 14 gives 42.
    if (msg == kPing) return static_cast<LRESULT>(wParam) * 3;
    return std::nullopt;
  };
  journal.clear();
  const HWND target = panel.m_hWnd;
  LRESULT answer = 0;
  std::thread::id workerId;
  auto worker = BeginThread([&]() -> UINT {
    workerId = std::this_thread::get_id();
    answer = ::SendMessage(target, kPing, 14);
    panel.EnableWindow(FALSE);  // window state from a worker runs on the window's thread
    return 7;
  });
  // No message pumping asked for: sent messages are still handled.
  EXPECT_TRUE(WaitThreadTerminated(worker, nullptr, FALSE, FALSE, 10));
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(worker.get(), &code));
  EXPECT_EQ(code, 7u);
  EXPECT_EQ(answer, 42);
  EXPECT_FALSE(panel.IsWindowEnabled());
  // Both the worker's send and its enable change arrive in that order, and the loop below checks
  // that they ran on the test thread.
  ASSERT_EQ(Names(journal, {}), (std::vector<std::string>{Tag("panel", kPing), Tag("panel", WM_ENABLE)}));
  for (const auto& r : journal) EXPECT_EQ(r.thread, std::this_thread::get_id());
  EXPECT_NE(workerId, std::this_thread::get_id());
}

TEST_F(WindowTest, SendsBetweenTwoGuiThreadsDoNotDeadlock) {
  RecordingWindow mine("mine", journal);
  ASSERT_TRUE(mine.CreateTop());
  mine.react = [](UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (msg == kPing) return 1;
    return std::nullopt;
  };
  const HWND mineHandle = mine.m_hWnd;
  HWND theirs = nullptr;
  // Holds the main thread back until theirs holds the other thread's window handle.
  std::latch theirsReady(1);
  CEvent answered(EventReset::Manual);
  CEvent done(EventReset::Manual);
  Journal theirJournal;
  LRESULT theirAnswer = 0;
  auto other = BeginThread([&]() -> UINT {
    // The other thread builds its own loop and window, so it is a GUI thread of its own.
    VirtualClock otherClock;
    MessageLoop otherLoop(otherClock);
    RecordingWindow wnd("theirs", theirJournal);
    wnd.CreateTop();
    wnd.react = [](UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
      if (msg == kPong) return 2;
      return std::nullopt;
    };
    theirs = wnd.m_hWnd;
    theirsReady.count_down();
    // Both threads send to each other; each serves the other's send while it waits.
    theirAnswer = ::SendMessage(mineHandle, kPing);
    answered.SetEvent();
    // The thread stays alive here until the main thread is done with it, so its window exists for
    // the whole exchange.
    done.Lock();
    return 0;
  });
  theirsReady.wait();
  // The other thread may itself be blocked sending kPing to this thread at this point; each side
  // serves incoming sends while it waits, so both complete.
  EXPECT_EQ(::SendMessage(theirs, kPong), 2);
  EXPECT_TRUE(answered.Lock());  // serves their send if it is still waiting
  done.SetEvent();
  // TRUE frees the thread object, so other becomes nullptr.
  EXPECT_TRUE(WaitThreadTerminated(other, nullptr, TRUE, FALSE, 10));
  EXPECT_EQ(theirAnswer, 1);
  EXPECT_EQ(other, nullptr);
}

TEST_F(WindowTest, PollingAWorkerWithTheHelperPumpServesItsSends) {
  // The stop-and-wait pattern of the rooms: ask for the exit code, pump once, ask again.
  RecordingWindow room("room", journal);
  ASSERT_TRUE(room.CreateTop());
  journal.clear();
  const HWND target = room.m_hWnd;
  auto worker = BeginThread([target]() -> UINT {
    ::PostMessage(target, kPong);
    return static_cast<UINT>(::SendMessage(target, kPing) + 1);
  });
  DWORD code = 0;
  while (GetExitCodeThread(worker.get(), &code) && code == STILL_ACTIVE) GetWndHelper()->PumpMessage(L"test");
  EXPECT_EQ(code, 1u);
  // The filter compares only kPing, so it does not matter whether the posted kPong was pumped by
  // now.
  ASSERT_EQ(Names(journal, {kPing}), std::vector<std::string>{Tag("room", kPing)});
}

TEST_F(WindowTest, WndHelperPumpsAndKeepsRegistrations) {
  RecordingWindow panel("panel", journal);
  ASSERT_TRUE(panel.CreateTop());
  // Registration stores the flag value for the window, and the value is read back unchanged.
  GetWndHelper()->RegisterWnd(&panel, 0x04000000);
  EXPECT_EQ(GetWndHelper()->GetRegisteredFlags(&panel), 0x04000000u);
  journal.clear();
  panel.PostMessage(kPing);
  // One pump dispatches the posted message.
  GetWndHelper()->PumpMessage(L"WindowTest");
  EXPECT_EQ(Names(journal, {}), std::vector<std::string>{Tag("panel", kPing)});
  panel.DestroyWindow();
  // Destroying the window drops its registration, so its flags read back as 0.
  EXPECT_EQ(GetWndHelper()->GetRegisteredFlags(&panel), 0u);
}

}  // namespace
