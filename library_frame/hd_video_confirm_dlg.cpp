/*
 * Builds the high-definition video question in code at fixed places and keeps its check box in
 * step with a registry value. The constructor reads the value into m_nCheck, OnInitDialog creates
 * the icon, text, check box and buttons and checks the box from m_nCheck, and DestroyWindow reads
 * the box back into m_nCheck and the registry. WindowProc passes clicks on OK and Cancel to OnOK
 * and OnCancel, so the check box is saved on any close that destroys the window.
 */
#include "library_frame/hd_video_confirm_dlg.h"

#include "host_sdk/core/resources.h"

namespace {

// The dialog template: its size, places and captions.
constexpr int kWidth = 380;
constexpr int kHeight = 170;
const CRect kIconRect(16, 16, 48, 48);
const CRect kTextRect(60, 12, kWidth - 16, 84);
const CRect kCheckRect(60, 92, kWidth - 16, 112);
const CRect kOkRect(kWidth - 196, kHeight - 40, kWidth - 106, kHeight - 14);
const CRect kCancelRect(kWidth - 98, kHeight - 40, kWidth - 16, kHeight - 14);
constexpr wchar_t kCheckCaption[] = L"Ask me every time";
constexpr wchar_t kOkCaption[] = L"OK";
constexpr wchar_t kCancelCaption[] = L"Cancel";

}  // namespace

CHDVideoConfirmDlg::CHDVideoConfirmDlg(CWnd* parent)
    : CGBaseDlg(parent, IDD_HD_VIDEO_CONFIRM, nullptr, nullptr, CRect(200, 200, 200 + kWidth, 200 + kHeight)),
      m_nCheck(1),
      m_regConfirm(HKEY_CURRENT_USER, QNV_REG_PATH(), L"ConfirmShadowCount", 1) {
  // If the value can't be loaded, 1 is used, so the box starts checked; any nonzero stored value
  // also gives a checked box.
  if (!m_regConfirm.Load()) m_regConfirm = 1;
  m_nCheck = static_cast<int>(static_cast<DWORD>(m_regConfirm));
}

// Calling this class's DestroyWindow saves the check state if the window still exists; when m_hWnd
// is already null it only reaches the base.
CHDVideoConfirmDlg::~CHDVideoConfirmDlg() { CHDVideoConfirmDlg::DestroyWindow(); }

BOOL CHDVideoConfirmDlg::OnInitDialog() {
  CGBaseDlg::OnInitDialog();
  m_wndIcon = std::make_unique<CGStatic>();
  m_wndIcon->Create(L"!", WS_CHILD | WS_VISIBLE | SS_CENTER, kIconRect, this, IDC_HD_VIDEO_CONFIRM_ICON);
  m_wndText = std::make_unique<CGStatic>();
  m_wndText->Create(L"", WS_CHILD | WS_VISIBLE | SS_LEFT, kTextRect, this, IDC_HD_VIDEO_CONFIRM_TEXT);
  m_wndText->SetWindowTextW(LoadResString(IDS_HD_VIDEO_CONFIRM));
  m_wndCheck = std::make_unique<CGButton>();
  m_wndCheck->Create(kCheckCaption, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX | BS_LEFT,
                     kCheckRect, this, IDC_HD_VIDEO_CONFIRM_CHECK);
  m_wndCheck->SetCheck(m_nCheck ? BST_CHECKED : BST_UNCHECKED);
  m_wndOk = std::make_unique<CGButton>();
  m_wndOk->Create(kOkCaption, WS_CHILD | WS_VISIBLE | WS_TABSTOP, kOkRect, this, IDOK);
  m_wndCancel = std::make_unique<CGButton>();
  m_wndCancel->Create(kCancelCaption, WS_CHILD | WS_VISIBLE | WS_TABSTOP, kCancelRect, this, IDCANCEL);
  return TRUE;
}

BOOL CHDVideoConfirmDlg::DestroyWindow() {
  // The state is read only while the dialog and its check box still have windows; otherwise
  // m_nCheck and the registry value keep what they had.
  if (m_hWnd && m_wndCheck && m_wndCheck->GetSafeHwnd()) {
    m_nCheck = m_wndCheck->GetCheck() == BST_CHECKED ? 1 : 0;
    m_regConfirm = static_cast<DWORD>(m_nCheck);
  }
  return CGBaseDlg::DestroyWindow();
}

LRESULT CHDVideoConfirmDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The buttons' clicks come with their handles; the dialog base takes only bare commands.
  if (message == WM_COMMAND && lParam != 0 && HIWORD(wParam) == BN_CLICKED) {
    if (LOWORD(wParam) == IDOK) {
      OnOK();
      return 0;
    }
    if (LOWORD(wParam) == IDCANCEL) {
      OnCancel();
      return 0;
    }
  }
  return CGBaseDlg::WindowProc(message, wParam, lParam);
}
