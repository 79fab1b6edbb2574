#pragma once
// The question asked before shadow files are made for high-definition video.
// Its check box ("ask again") is kept in the host's registry value
// "ConfirmShadowCount", created with 1 when it is missing.

#include <memory>

#include "host_sdk/core/resource_ids.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/controls_base.h"
#include "host_sdk/ui/controls_button.h"
#include "host_sdk/ui/controls_static.h"

inline constexpr UINT IDD_HD_VIDEO_CONFIRM = 16658;
inline constexpr UINT IDC_HD_VIDEO_CONFIRM_TEXT = 16659;
inline constexpr UINT IDC_HD_VIDEO_CONFIRM_CHECK = 16660;
inline constexpr UINT IDC_HD_VIDEO_CONFIRM_ICON = 2546;

class CHDVideoConfirmDlg : public CGBaseDlg {
 public:
  explicit CHDVideoConfirmDlg(CWnd* parent);
  ~CHDVideoConfirmDlg() override;

  BOOL OnInitDialog() override;
  // Keeps the check box's state, in the member and in the registry, then closes.
  BOOL DestroyWindow() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  int GetCheck() const { return m_nCheck; }

 private:
  int m_nCheck;
  std::unique_ptr<CGStatic> m_wndIcon;
  DwordReg m_regConfirm;
  std::unique_ptr<CGStatic> m_wndText;
  std::unique_ptr<CGButton> m_wndCheck;
  std::unique_ptr<CGButton> m_wndOk;
  std::unique_ptr<CGButton> m_wndCancel;
};
