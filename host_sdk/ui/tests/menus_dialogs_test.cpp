/*
 * Covers the scripted modal layer: message boxes, popup menus, file and folder dialogs and the
 * progress dialog all go to whichever presenter a ScopedModalPresenter has installed. A
 * ScriptedModalPresenter answers each modal from a queue filled by Expect, ExpectMessageBox or
 * ExpectMenu, and keeps every request so Seen can check what the caller showed. A modal with no
 * matching expectation throws UnexpectedModal and is counted in Failures. TearDown requires
 * Failures to be empty, so a test that provokes failures must call Reset. Menu commands reach the
 * owner only after the loop is pumped.
 */
#include "host_sdk/ui/menus_dialogs.h"

#include <gtest/gtest.h>

#include <vector>

#include "host_sdk/core/clock.h"
#include "host_sdk/core/message_loop.h"
#include "host_sdk/core/window.h"

namespace {

using Kind = ModalRequest::Kind;

// A window on a loop with a virtual clock that records WM_COMMAND and 6145.
class RecordingWnd : public CWnd {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND || message == WM_PROGRESS_CANCEL) received.push_back({message, wParam});
    return CWnd::WindowProc(message, wParam, lParam);
  }
  std::vector<std::pair<UINT, WPARAM>> received;
};

class ModalTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(wnd_.Create(nullptr, L"panel", WS_VISIBLE, CRect(0, 0, 100, 100), nullptr, 0)); }
  // Any modal that went unanswered or unmatched during the test shows up here, which is why tests
  // that throw UnexpectedModal on purpose call Reset first.
  void TearDown() override {
    wnd_.DestroyWindow();
    EXPECT_TRUE(presenter_.Failures().empty());
  }

  // Declaration order matters: loop_ is built from clock_, and scope_ takes presenter_'s address,
  // so members are destroyed in reverse and scope_ goes before presenter_.
  host_sdk::VirtualClock clock_;
  host_sdk::MessageLoop loop_{clock_};
  RecordingWnd wnd_;
  ScriptedModalPresenter presenter_;
  ScopedModalPresenter scope_{&presenter_};
};

// The two scripted answers are consumed in order. IDYES goes to the first box and IDOK to the
// second, which is given as a string resource id and shows that string's text.
TEST_F(ModalTest, MessageBoxesAnswerFromTheScriptAndShowTheirText) {
  presenter_.ExpectMessageBox(IDYES);
  presenter_.ExpectMessageBox(IDOK);
  EXPECT_EQ(DumpMessageBox(L"Delete the file?", MB_YESNO), IDYES);
  EXPECT_EQ(AfxMessageBox(11499u), IDOK);
  const auto seen = presenter_.Seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].text, L"Delete the file?");
  EXPECT_EQ(seen[0].flags, MB_YESNO);
  EXPECT_EQ(seen[1].text, LoadResString(11499));
  EXPECT_EQ(presenter_.Pending(), 0u);
}

TEST_F(ModalTest, UnexpectedModalsFail) {
  EXPECT_THROW(DumpMessageBox(L"surprise"), UnexpectedModal);
  // A menu expectation does not satisfy a message box, so the next call fails as well and the
  // failure count reaches two.
  presenter_.ExpectMenu(1);
  EXPECT_THROW(DumpMessageBox(L"not a menu"), UnexpectedModal);
  EXPECT_EQ(presenter_.Failures().size(), 2u);
  {
    ScopedModalPresenter none(nullptr);
    EXPECT_THROW(DumpMessageBox(L"nobody"), UnexpectedModal);
  }
  // Leave the fixture's presenter clean for TearDown.
  presenter_.Reset();
}

TEST_F(ModalTest, MenuCommandIsPostedToTheOwner) {
  CGMenu menu;
  ASSERT_TRUE(menu.LoadSubMenu(16013, 0));
  EXPECT_EQ(menu.EnableMenuItem(16015, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
  EXPECT_EQ(menu.GetMenuState(16015, MF_BYCOMMAND), MF_GRAYED);
  presenter_.ExpectMenu(16014);
  EXPECT_TRUE(menu.TrackPopupMenu(TPM_LEFTALIGN, 10, 20, &wnd_));
  EXPECT_TRUE(wnd_.received.empty());  // posted, not sent
  loop_.PumpPending();
  ASSERT_EQ(wnd_.received.size(), 1u);
  EXPECT_EQ(wnd_.received[0], std::make_pair(WM_COMMAND, WPARAM{16014}));
  EXPECT_EQ(presenter_.Seen()[0].point, CPoint(10, 20));

  // Dismissed menus post nothing; TPM_RETURNCMD hands the command back.
  presenter_.ExpectMenu(0);
  EXPECT_FALSE(menu.TrackPopupMenu(0, 0, 0, &wnd_));
  presenter_.ExpectMenu(16014);
  // With TPM_RETURNCMD the chosen id comes back as the return value and nothing is posted. After
  // pumping, the window still holds only the first WM_COMMAND.
  EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 0, 0, &wnd_), 16014);
  loop_.PumpPending();
  EXPECT_EQ(wnd_.received.size(), 1u);
}

TEST_F(ModalTest, AScriptCannotChooseAGreyedCommand) {
  CGMenu menu;
  ASSERT_TRUE(menu.LoadSubMenu(16013, 0));
  menu.EnableMenuItem(16015, MF_GRAYED);
  presenter_.ExpectMenu(16015);
  // The scripted id is greyed, so tracking throws, and the failure it records must be cleared by
  // Reset before TearDown.
  EXPECT_THROW(menu.TrackPopupMenu(0, 0, 0, &wnd_), UnexpectedModal);
  presenter_.Reset();
}

TEST_F(ModalTest, MenuEditing) {
  CGMenu menu;
  menu.AppendMenu(MF_STRING, 10, L"Ten");
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING, 11, L"Eleven");
  EXPECT_EQ(menu.GetMenuItemCount(), 3);
  // The separator at index 1 has id 0. Removing item 10 shifts Eleven into index 1, and a second
  // removal of 10 finds nothing.
  EXPECT_EQ(menu.GetMenuItemID(1), 0u);
  EXPECT_TRUE(menu.RemoveMenu(10, MF_BYCOMMAND));
  EXPECT_FALSE(menu.RemoveMenu(10, MF_BYCOMMAND));
  EXPECT_EQ(menu.GetMenuItemID(1), 11u);
  // CheckMenuItem returns the previous check state, or -1 cast to UINT when the id is not in the
  // menu.
  EXPECT_EQ(menu.CheckMenuItem(11, MF_CHECKED), MF_UNCHECKED);
  EXPECT_EQ(menu.CheckMenuItem(99, MF_CHECKED), static_cast<UINT>(-1));
  EXPECT_FALSE(CGMenu().LoadSubMenu(16013, 5));
}

TEST_F(ModalTest, FileAndFolderDialogs) {
  // Filter strings alternate caption and pattern, separated by bars and ended by a double bar. The
  // presenter receives them as caption and pattern pairs.
  CGFileDialog open(TRUE, nullptr, nullptr, OFN_EXPLORER | OFN_ALLOWMULTISELECT,
                    L"Audio Files (*.mp3)|*.mp3|All Files (*.*)|*.*||", &wnd_);
  open.SetInitialFolder(L"/media/");
  presenter_.Expect(Kind::OpenFile, ModalAnswer::Files({L"/media/a.mp3", L"/media/b.mp3"}), L"CGFileDialog");
  EXPECT_EQ(open.DoModal(), IDOK);
  EXPECT_EQ(open.GetPathNames().size(), 2u);
  EXPECT_EQ(open.GetFileName(), L"a.mp3");
  const ModalRequest seen = presenter_.Seen().back();
  ASSERT_EQ(seen.filter.size(), 2u);
  EXPECT_EQ(seen.filter[1], std::make_pair(CString(L"All Files (*.*)"), CString(L"*.*")));
  EXPECT_EQ(seen.initialFolder, L"/media/");
  EXPECT_EQ(seen.owner, wnd_.GetSafeHwnd());

  CGFileDialog single(FALSE, L"wav", L"clip", OFN_OVERWRITEPROMPT, LoadResString(5000), &wnd_);
  presenter_.Expect(Kind::SaveFile, ModalAnswer::Files({L"/x/1.wav", L"/x/2.wav"}));
  EXPECT_EQ(single.DoModal(), IDOK);
  EXPECT_EQ(single.GetPathNames().size(), 1u);  // no multiple selection asked for

  presenter_.Expect(Kind::OpenFile, ModalAnswer::Files({}), L"CRVFileDialogWrapper");
  CRVFileDialogWrapper host(TRUE, OFN_EXPLORER, L"", &wnd_, 4154);
  // An empty file list makes DoModal return IDCANCEL.
  EXPECT_EQ(host.DoModal(), IDCANCEL);

  ModalAnswer folder = ModalAnswer::Files({L"/media/clips"});
  // option carries the folder dialog's recursive choice, which GetRecursive reads back.
  folder.option = TRUE;
  presenter_.Expect(Kind::Folder, folder);
  CGFolderDialog dlg(&wnd_, L"/media/");
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.GetFolderPath(), L"/media/clips");
  EXPECT_TRUE(dlg.GetRecursive());
}

TEST_F(ModalTest, ProgressDialogStateAndCancel) {
  struct Watch : ScriptedModalPresenter {
    void ProgressChanged(const CGProgressDlg& d) override { positions.push_back(d.GetPos()); }
    std::vector<int> positions;
  } watch;
  ScopedModalPresenter scope(&watch);
  CGProgressDlg progress(nullptr, L"skin_ProgressDlgEx_edit.xml", &wnd_, L"");
  progress.SetNeedPeekMessage(FALSE);
  progress.SetRange(0, 100);
  // SetPos clamps to the range, so 150 becomes 100 and -5 becomes 0. The watcher logs a 0 before
  // these calls, then 100 and 0.
  progress.SetPos(150);
  EXPECT_EQ(progress.GetPos(), 100);
  progress.SetPos(-5);
  EXPECT_EQ(progress.GetPos(), 0);
  EXPECT_EQ(watch.positions, (std::vector<int>{0, 100, 0}));
  progress.SetMessageText2(L"a.mp3", L"8192 /51200");
  EXPECT_EQ(progress.GetMessageText2(), L"8192 /51200");
  // ShowWindow returns the earlier visibility, which is FALSE because the dialog had not been
  // shown.
  EXPECT_FALSE(progress.ShowWindow(SW_SHOW));
  EXPECT_TRUE(progress.IsWindowVisible());

  EXPECT_FALSE(progress.IsCanceled());
  progress.PressCancel();
  EXPECT_TRUE(progress.IsCanceled());
  // The owner has WM_PROGRESS_CANCEL without the loop being pumped, so PressCancel delivers it at
  // once instead of posting it.
  ASSERT_EQ(wnd_.received.size(), 1u);
  EXPECT_EQ(wnd_.received[0].first, WM_PROGRESS_CANCEL);

  progress.EnableParentWnd(FALSE);
  EXPECT_FALSE(wnd_.IsWindowEnabled());
  progress.EnableParentWnd(TRUE);
  EXPECT_TRUE(wnd_.IsWindowEnabled());
}

TEST(FileFilterTest, Parse) {
  const auto pairs = ParseFileFilter(L"Audio (*.mp3;*.wav)|*.mp3;*.wav|Video (*.mp4)|*.mp4||");
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[0].second, L"*.mp3;*.wav");
  EXPECT_TRUE(ParseFileFilter(L"").empty());
  // A trailing caption with no pattern yields no pair.
  EXPECT_TRUE(ParseFileFilter(L"dangling caption").empty());
}

}  // namespace
