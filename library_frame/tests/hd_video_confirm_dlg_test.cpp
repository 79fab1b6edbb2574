/*
 * Checks the HD video confirm dialog against an in-memory settings store, with a modal hook acting
 * as the user. Building the dialog creates the ConfirmShadowCount value as 1 when it is missing.
 * The check box starts from the stored value, and unticking it then pressing OK stores 0.
 */
#include "library_frame/hd_video_confirm_dlg.h"

#include <gtest/gtest.h>

#include <memory>

#include "test_support/host/test_host.h"
#include "host_sdk/storage/settings.h"

namespace {

class HDVideoConfirmDlgTest : public ::testing::Test {
 protected:
  // Each test gets a fresh store, so stored values never carry over. TearDown removes both the
  // hook and the store.
  void SetUp() override { host_sdk::SetSettingsStore(std::make_shared<host_sdk::SettingsStore>()); }
  void TearDown() override {
    host_sdk::SetModalDialogHook(nullptr);
    host_sdk::SetSettingsStore(nullptr);
  }
  DwordReg Value() { return DwordReg(HKEY_CURRENT_USER, QNV_REG_PATH(), L"ConfirmShadowCount", 99); }

  test_host::TestHost host;
};

TEST_F(HDVideoConfirmDlgTest, MissingValueIsCreatedCheckedAndUncheckingStoresZero) {
  EXPECT_FALSE(Value().Load());
  int shownCheck = -1;
  CString shownText;
  host_sdk::SetModalDialogHook([&](CGBaseDlg& dialog) {
    auto* check = dynamic_cast<CGButton*>(dialog.GetDlgItem(IDC_HD_VIDEO_CONFIRM_CHECK));
    ASSERT_NE(check, nullptr);
    shownCheck = check->GetCheck();
    dialog.GetDlgItem(IDC_HD_VIDEO_CONFIRM_TEXT)->GetWindowTextW(shownText);
    // The user unticks the box and presses OK.
    check->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    check->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    auto* ok = dynamic_cast<CGButton*>(dialog.GetDlgItem(IDOK));
    ASSERT_NE(ok, nullptr);
    ok->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    ok->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  });

  CHDVideoConfirmDlg dialog(&host.MainWindow());
  EXPECT_TRUE(Value().Load());
  EXPECT_EQ(static_cast<DWORD>(Value()), 1u);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(shownCheck, BST_CHECKED);
  EXPECT_EQ(shownText, LoadResString(IDS_HD_VIDEO_CONFIRM));
  EXPECT_EQ(dialog.GetCheck(), 0);
  EXPECT_EQ(static_cast<DWORD>(Value()), 0u);
}

TEST_F(HDVideoConfirmDlgTest, StoredValueIsTheStartingStateAndCancelStillKeepsTheBox) {
  DwordReg stored = Value();
  // A stored 0 makes the box start unticked. Cancel leaves the stored value at 0.
  stored = 0;
  host_sdk::SetModalDialogHook([](CGBaseDlg& dialog) {
    EXPECT_EQ(dynamic_cast<CGButton*>(dialog.GetDlgItem(IDC_HD_VIDEO_CONFIRM_CHECK))->GetCheck(),
              BST_UNCHECKED);
    dialog.EndDialog(IDCANCEL);
  });
  CHDVideoConfirmDlg dialog(&host.MainWindow());
  EXPECT_EQ(dialog.GetCheck(), 0);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(static_cast<DWORD>(Value()), 0u);
}

}  // namespace
