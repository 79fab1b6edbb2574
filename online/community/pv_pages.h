#pragma once
// The two pages of a community room. The upper page embeds the service's own
// page for the room's content type and offers three category choosers; the
// lower page holds the sign-in and site buttons when signed out and the
// search box when signed in. Both only present and forward: they open the
// desktop browser and report the user's choices to the room by messages.

#include "host_sdk/core/types.h"
#include "host_sdk/ui/controls_base.h"
#include "host_sdk/web/page_view_wnd.h"

class CGComboBox;
class CGEdit;
class CGStatic;

// Upper page to room: lParam the chosen chooser's selection index.
inline constexpr UINT WM_PV_QUERY_CATEGORY = 2128;
// Lower page to room: the sign-in button was clicked.
inline constexpr UINT WM_PV_SHOW_LOGIN = 2129;
// Room to panel: the result list was filled (then 2082 follows).
inline constexpr UINT WM_PV_LIST_FILLED = 2130;
// Room to panel: the embedded page did not load in time; lParam the room.
inline constexpr UINT WM_PV_PAGE_TIMEOUT = 2132;
// Community browser to its parent for every main-frame address; wParam
// points at the address (null-terminated wide string) during the send.
inline constexpr UINT WM_HTML_NAVIGATE = 12032;

// A browser window that knows whether its page has loaded and whether the
// load failed, and tells its parent every address it goes to.
class CPVHtmlCtrl : public CGHtmlCtrl {
 public:
  static constexpr int kReadyComplete = 4;
  // 4 once the page finished loading, 0 while it loads.
  int GetReadyState() const { return m_nReadyState; }
  BOOL IsNavigateError() const { return m_bNavigateError; }

  bool OnBeforeNavigate(const CString& address) override;
  void OnLoadFinished(bool ok) override;
  // Goes to the address, its state reset at once (the view asks before the
  // navigation only later); an empty address counts as failed at once.
  void Load(const CString& address);

 private:
  int m_nReadyState = 0;
  BOOL m_bNavigateError = FALSE;
};

class CPVPageUp : public CGBaseWnd {
 public:
  static constexpr UINT kPageId = 11531;
  static constexpr UINT kChooserIds[3] = {16257, 16258, 16259};
  static constexpr UINT kBannerId = 16292;
  static constexpr UINT kLabelId = 16312;
  static constexpr UINT kCaptionId = 16313;
  static constexpr UINT kLinkId = 16342;

  CPVPageUp(CWnd* room, CTessellor* layout, const RECT& rect, int contentType);
  ~CPVPageUp() override;

  void MoveWindowTo(const RECT& rect, BOOL repaint);
  void NotifyParent(UINT message, LPARAM lParam);
  void SetContentType(int type) { m_nContentType = type; }
  void SetLoginState(BOOL signedIn, const CString& token);
  void ShowInformation(BOOL signedIn);
  CString BuildEmbeddedPageUrl(const CString& token) const;
  void SetCategories(const std::vector<CString>& names);
  int GetSelectedCategory() const;
  BOOL IsPageLoaded() const;
  BOOL IsNavigateError() const;
  CPVHtmlCtrl* GetInformationPage() const { return m_pInfoPage.get(); }
  CGComboBox* GetChooser(int i) const { return m_pChooser[i]; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void InitControls();
  // The skin's rectangles of the information page for the page's size now.
  void ReadInformationRects();
  void SelectCategoryCombo(int chooser);
  LRESULT OnLinkClicked();

  CWnd* m_pRoom;
  CGComboBox* m_pChooser[3] = {nullptr, nullptr, nullptr};
  std::unique_ptr<CPVHtmlCtrl> m_pInfoPage;
  CWnd* m_pBanner = nullptr;
  CGStatic* m_pCaption = nullptr;
  CWnd* m_pLabel = nullptr;
  CGStatic* m_pLink = nullptr;
  CString m_strToken;
  CRect m_rcInfoSignedIn;
  CRect m_rcInfoSignedOut;
  BOOL m_bSignedIn = FALSE;
  int m_nContentType;
};

class CPVPageDown : public CGBaseWnd {
 public:
  static constexpr UINT kPageId = 11531;
  static constexpr UINT kSearchButtonId = 16201;
  static constexpr UINT kSearchEditId = 16202;
  static constexpr UINT kLoginButtonId = 16206;
  static constexpr UINT kSiteButtonId = 16207;
  static constexpr UINT kSignedOutId = 16293;
  static constexpr UINT kStatusId = 16339;

  CPVPageDown(CWnd* room, CTessellor* layout, const RECT& rect);
  ~CPVPageDown() override;

  void MoveWindowTo(const RECT& rect, BOOL repaint);
  void NotifyParent(UINT message, LPARAM lParam);
  void SetContentType(int type) { m_nContentType = type; }
  void SetLoginState(BOOL signedIn);
  void ShowLoginView(BOOL signedIn);
  CWnd* GetStatusCtrl() const { return m_pStatus; }
  CGEdit* GetSearchEdit() const { return m_pEdit; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void InitControls();
  void OnSearch();
  void OnOpenSite();

  CWnd* m_pRoom;
  int m_nContentType = 0;
  BOOL m_bSignedIn = FALSE;
  CGEdit* m_pEdit = nullptr;
  CWnd* m_pSearchButton = nullptr;
  CWnd* m_pLoginButton = nullptr;
  CWnd* m_pSiteButton = nullptr;
  CWnd* m_pSignedOut = nullptr;
  CWnd* m_pStatus = nullptr;
};
