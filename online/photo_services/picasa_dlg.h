#pragma once
// The album download dialog: a three-step wizard (sign in or go on without an
// account, accept the terms, browse own albums, friends' albums or a tag
// search). The dialog signs in itself and hands the token to its pages,
// which make their own requests; Download collects the selected photos,
// resolves them on their pages and a worker saves them in a dated folder.
// After IDOK the panel imports m_listDownloaded.

#include <string>
#include <vector>

#include "host_sdk/storage/settings.h"
#include "online/photo_services/flickr_dlg.h"
#include "online/photo_services/photo_service_dlg.h"
#include "online/photo_services/service_keys.h"

inline constexpr UINT IDD_PICASA = 4680;
inline constexpr UINT IDC_PICASA_WITH_ACCOUNT = 16083;
inline constexpr UINT IDC_PICASA_WITHOUT_ACCOUNT = 16087;
inline constexpr UINT IDC_PICASA_ACCOUNT = 16080;
inline constexpr UINT IDC_PICASA_PASSWORD = 16081;
inline constexpr UINT IDC_PICASA_REMEMBER = 16078;
inline constexpr UINT IDC_PICASA_SIGN_IN = 16082;
inline constexpr UINT IDC_PICASA_HOME = 16090;
inline constexpr UINT IDC_PICASA_AGREE = 16093;
inline constexpr UINT IDC_PICASA_NEXT = 16092;
inline constexpr UINT IDC_PICASA_BACK = 16091;
inline constexpr UINT IDC_PICASA_CANCEL = 16094;
inline constexpr UINT IDC_PICASA_SOURCE = 16067;
inline constexpr UINT IDC_PICASA_STATUS = 16068;
inline constexpr UINT IDC_PICASA_TAB_NATIONAL = 16103;
inline constexpr UINT IDC_PICASA_TAB_SEARCH = 16104;
inline constexpr UINT IDC_PICASA_SEARCH_TEXT = 16105;
inline constexpr UINT IDC_PICASA_SEARCH = 16100;
inline constexpr UINT IDC_PICASA_UP_OWN = 16101;
inline constexpr UINT IDC_PICASA_UP_FRIENDS = 16102;
inline constexpr UINT IDC_PICASA_NEXT_PAGE = 16098;
inline constexpr UINT IDC_PICASA_PREV_PAGE = 16095;
inline constexpr UINT IDC_PICASA_SELECT_ALL = 16099;
inline constexpr UINT IDC_PICASA_PAGE = 16096;
inline constexpr UINT IDC_PICASA_PAGE_TOTAL = 16097;
inline constexpr UINT IDC_PICASA_SELECTED = 16075;
inline constexpr UINT IDC_PICASA_DOWNLOAD = 16106;
// The dialog's caption in the strip at its top (the terms' title takes it in step 2).
inline constexpr UINT IDC_PICASA_HEADER = 16113;
// The national tag lists, in the order of their page arguments "0" to "5".
inline constexpr UINT kPicasaNationalRadios[] = {11241, 11242, 11243, 11244, 11246, 11245};

inline constexpr UINT_PTR kPicasaNetworkTimer = service_dlg::kNetworkTimer;

class PicasaDlg : public PhotoServiceDlg {
 public:
  PicasaDlg(CTessellor* layout, CWnd* parent);
  ~PicasaDlg() override;

  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // --- frame and steps
  void HideSourceItems(int source);
  void ShowSourceItems(int source);
  // --- sign-in
  // Signs in over https; 1 with the token stored, else 0 (and no token).
  int GoogleClientLogin(const std::string& account, const std::string& password);
  void OnSignIn();
  void EnableLoginControls(BOOL enable);
  void OnRememberCheck();
  // --- browsing
  void InitPageScript(CFlickrHtmlCtrl* view) override;
  CFlickrHtmlCtrl* SecondSourcePage() const override;
  void SwitchSourceView();
  void OnSearchTab() override;
  void OnNationalTab();
  void ShowPageNavigation(BOOL show);
  void OnNationalButton(UINT id);
  void OnSearchButton() override;
  void OnTimer(UINT_PTR id) override;
  // --- download
  static CString StripJpgExtension(const CString& text);

  CFlickrHtmlCtrl* m_pViewFriends = nullptr;
  CFlickrHtmlCtrl* m_pViewPopular = nullptr;
  CFlickrHtmlCtrl* m_pViewNational = nullptr;

  StringReg m_regAccount;
  StringRegEx m_regPassword;
  BoolReg m_regRemember;
  std::vector<UINT> m_sourceItems[3];
  std::vector<CFlickrHtmlCtrl*> m_views;  // user, friends, search, popular, national
  int m_nStatusWidth = 0;
  bool m_bSignInUnreachable = false;  // the last sign-in got no answer from the service
  std::string m_authToken;  // the sign-in token; empty when none
  CString m_strAccount;
  AlbumServiceConfig m_config;

 protected:
  bool LeaveSignInStep() override;
  void StartBrowsing() override;
  void LeaveBrowsing() override;
  void HideBrowsingExtras() override;
  void BackToSignIn() override;
  // The naming rules: the title (".jpg" added), the address's file name, then a name of our own.
  DownloadItem MakePhotoItem(const CString& address, const CString* title, const CString& owner,
                             const CString& folder) const override;

 private:
  LRESULT OnPageCommand(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnPageGoSearch(const CString& payload) override;
  void OnPageSearchTag(const CString& payload) override;
  void OnPageStatusText(const CString& payload) override;
  void ShowNationalRadios(BOOL show);

  bool signingIn_ = false;
};
