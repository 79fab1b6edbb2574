#pragma once
// The photo download dialog: a three-step wizard (sign in or go on without an
// account, accept the terms, browse) whose pages talk to the photo service.
// The dialog drives its pages by script calls and hears their commands
// through its page views; Download collects the selected photos, resolves
// their addresses, titles and owners on their pages and hands them to a
// worker thread, which saves them in a dated folder. After IDOK the panel
// imports m_listDownloaded.

#include <vector>

#include "host_sdk/core/threads.h"
#include "online/photo_services/flickr_config.h"
#include "online/photo_services/photo_service_dlg.h"

class CGButton;
class CGComboBox;
class CGEdit;
class CGStatic;

inline constexpr UINT IDD_FLICKR = 4680;
// Controls of the dialog template.
inline constexpr UINT IDC_FLICKR_LOGIN = 10762;
inline constexpr UINT IDC_FLICKR_NEXT = 10763;
inline constexpr UINT IDC_FLICKR_CLOSE = 10764;
inline constexpr UINT IDC_FLICKR_BACK = 10961;
inline constexpr UINT IDC_FLICKR_AGREE = 10971;
inline constexpr UINT IDC_FLICKR_WITH_ACCOUNT = 10771;
inline constexpr UINT IDC_FLICKR_WITHOUT_ACCOUNT = 10772;
inline constexpr UINT IDC_FLICKR_HOME = 10973;
inline constexpr UINT IDC_FLICKR_SOURCE = 10765;
inline constexpr UINT IDC_FLICKR_SIZE = 11005;
inline constexpr UINT IDC_FLICKR_SORT = 11095;
inline constexpr UINT IDC_FLICKR_SEARCH_TEXT = 10766;
inline constexpr UINT IDC_FLICKR_SEARCH = 10767;
inline constexpr UINT IDC_FLICKR_DOWNLOAD = 10768;
inline constexpr UINT IDC_FLICKR_NEXT_PAGE = 10902;
inline constexpr UINT IDC_FLICKR_PREV_PAGE = 10903;
inline constexpr UINT IDC_FLICKR_SELECT_ALL = 10904;
inline constexpr UINT IDC_FLICKR_PAGE = 10907;
inline constexpr UINT IDC_FLICKR_PAGE_TOTAL = 10908;
inline constexpr UINT IDC_FLICKR_SELECTED = 11045;
inline constexpr UINT IDC_FLICKR_UP_OWN = 11043;
inline constexpr UINT IDC_FLICKR_UP_CONTACTS = 11048;
inline constexpr UINT IDC_FLICKR_TAB_TAGS = 10905;
inline constexpr UINT IDC_FLICKR_TAB_REGIONS = 10906;
inline constexpr UINT IDC_FLICKR_TAB_SEARCH = 10974;
inline constexpr UINT IDC_FLICKR_TAGS_TODAY = 11012;
inline constexpr UINT IDC_FLICKR_TAGS_WEEK = 11014;
inline constexpr UINT IDC_FLICKR_TAGS_TODAY_LABEL = 11013;
inline constexpr UINT IDC_FLICKR_TAGS_WEEK_LABEL = 11015;
inline constexpr UINT IDC_FLICKR_REGION_FIRST = 11241;
inline constexpr UINT IDC_FLICKR_REGION_LAST = 11246;
inline constexpr UINT IDC_FLICKR_STATUS = 11480;
inline constexpr UINT IDC_FLICKR_STEP1_FIRST = 10962;
inline constexpr UINT IDC_FLICKR_STEP1_LAST = 10968;
inline constexpr UINT IDC_FLICKR_TERMS_TITLE = 10969;
inline constexpr UINT IDC_FLICKR_TERMS_TEXT = 11002;
// The dialog's caption in the strip at its top (the terms' title takes it in step 2).
inline constexpr UINT IDC_FLICKR_HEADER = 10999;
inline constexpr UINT IDC_FLICKR_SOURCE_NOTE = 11195;

inline constexpr UINT_PTR kFlickrNetworkTimer = service_dlg::kNetworkTimer;
inline constexpr UINT kFlickrNetworkTimerMs = service_dlg::kNetworkTimerMs;

// Percent-decodes the text once; the bytes are read as UTF-8.
CString UrlDecodePercent(const CString& text);
// A file name made safe from a page's text: no folder separators, no
// control characters, not "." or "..", at most 120 characters and
// kFileNameBytes bytes of UTF-8 (the extension kept).
inline constexpr std::size_t kFileNameBytes = 200;
CString SanitiseFileName(const CString& name);
// Creates a new empty file at the wanted path, or at "name(i).ext" for the
// first free i from 0 to 99 (exclusive create, never through a link);
// 1 with its path, 0 after 100 failures.
int MakeUniqueDownloadPath(const CString& wanted, CString& path);
// A picture for the download queue, named by the title's name (".jpg" added)
// when there is one, then by the file name at the end of the address's path.
DownloadItem PictureItem(const CString& address, const CString& titleName, const CString& owner,
                         const CString& folder);
// Writes the owner's name along the bottom of the picture (30 pixels);
// a file that is no picture stays as it is.
void StampOwnerCaption(const CString& path, const CString& owner);

class FlickrDlg : public PhotoServiceDlg {
 public:
  FlickrDlg(CTessellor* layout, CWnd* parent);
  ~FlickrDlg() override;

  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // --- steps
  void OnLoginButton();
  void InitPageScript(CFlickrHtmlCtrl* view) override;
  // --- sources and tabs
  int SourceIndex() const;
  void SwitchSourceView();
  void OnSourceChange() { SwitchSourceView(); }
  void OnSearchTab() override;
  void OnRegionTab();
  void OnTagsTab();
  void OnRegionButton(UINT id);
  void OnHotTagRadio(UINT id);
  void OnDownloadSizeChange();
  void OnSortChange();
  void OnSearchButton() override;
  // --- login (OAuth 1.0a)
  int ParseOAuthCallback(const CString& address, BOOL* verifierFound);
  void ShowMainControls(BOOL show);
  void SyncViews();
  // The settings the service needs that the configuration lacks (their texts).
  std::vector<UINT> MissingSettings() const;

  CFlickrHtmlCtrl* SecondSourcePage() const override;

  // Page views (own, search and terms in the base).
  CFlickrHtmlCtrl* m_pViewContacts = nullptr;
  CFlickrHtmlCtrl* m_pViewTags = nullptr;
  CFlickrHtmlCtrl* m_pViewRegions = nullptr;
  CFlickrHtmlCtrl* m_pViewUserHidden = nullptr;

  CString m_strFrob;
  std::vector<UINT> m_sourceCtrls[3];

  // Login.
  FlickrConfig m_config;
  CString m_strOAuthToken;
  CString m_strOAuthTokenSecret;
  CString m_strOAuthVerifier;
  CGHtmlCtrl* m_pLoginBrowser = nullptr;
  CRect m_rcSaved;

 protected:
  bool LeaveSignInStep() override;
  void StartBrowsing() override;
  void LeaveBrowsing() override;
  void HideBrowsingExtras() override;
  // Without a title the address's file name names the photo.
  DownloadItem MakePhotoItem(const CString& address, const CString* title, const CString& owner,
                             const CString& folder) const override;
  bool NamedByTitle(const _DownloadInfo& record) const override;

 private:
  LRESULT OnPageCommand(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnPageOAuthRequestToken(const CString& payload);
  void OnLoginNavigate(const CString& address);
  void OnPageOAuthAccessToken(const CString& payload);
  void OnPageSign(const CString& payload, CFlickrHtmlCtrl* view);
  void OnPageGoSearch(const CString& payload) override;
  void OnPageSearchTag(const CString& payload) override;
  void OnPageStatusText(const CString& payload) override;
  void HideSource(int source);
  void ShowPageNavigation(BOOL show);
  void ShowTagControls(BOOL show);
  void ShowRegionRadios(BOOL show);
  void SetTabChecks(int tags, int regions, int search);
  void Search(const CString& text);

  std::unique_ptr<CTessellor> ownLayout_;
};
