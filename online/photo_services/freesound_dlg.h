#pragma once
// The sound download dialog: after the terms of use the user searches sounds
// (or browses tags) on the dialog's pages, filters where the search looks,
// and downloads the selection. The pages report each selected sound as
// "add:url|name|size" and then "download:"; a worker fetches the queue while
// the GUI thread shows progress and watches the network. After IDOK the
// panel imports m_listDownloaded.

#include <vector>

#include "host_sdk/storage/settings.h"
#include "online/photo_services/service_dlg.h"
#include "online/photo_services/service_keys.h"

inline constexpr UINT IDD_FREESOUND = 4680;
inline constexpr UINT IDC_FREESOUND_AGREE = 10971;
inline constexpr UINT IDC_FREESOUND_CONTINUE = 11415;
inline constexpr UINT IDC_FREESOUND_TERMS_NOTE = 11002;
inline constexpr UINT IDC_FREESOUND_TERMS_FRAME = 11067;
inline constexpr UINT IDC_FREESOUND_SEARCH_FRAME = 11414;
inline constexpr UINT IDC_FREESOUND_CLOSE = 11077;
inline constexpr UINT IDC_FREESOUND_SEARCH = 11078;
inline constexpr UINT IDC_FREESOUND_SEARCH_TEXT = 11079;
inline constexpr UINT IDC_FREESOUND_DOWNLOAD = 11080;
inline constexpr UINT IDC_FREESOUND_TAGS_VIEW = 11308;
inline constexpr UINT IDC_FREESOUND_SEARCH_VIEW = 11309;
inline constexpr UINT IDC_FREESOUND_NEXT_PAGE = 11073;
inline constexpr UINT IDC_FREESOUND_PREV_PAGE = 11075;
inline constexpr UINT IDC_FREESOUND_SELECT_ALL = 11074;
inline constexpr UINT IDC_FREESOUND_PAGE = 11076;
inline constexpr UINT IDC_FREESOUND_PAGE_TOTAL = 11072;
inline constexpr UINT IDC_FREESOUND_SELECTED = 11081;
inline constexpr UINT IDC_FREESOUND_FILTER_TAG = 11144;
inline constexpr UINT IDC_FREESOUND_FILTER_DESC = 11145;
inline constexpr UINT IDC_FREESOUND_FILTER_FILE_NAME = 11146;
inline constexpr UINT IDC_FREESOUND_FILTER_USER_NAME = 11147;

inline constexpr UINT_PTR kFreeSoundNetworkTimer = service_dlg::kNetworkTimer;

class FreeSoundDlg : public ServiceDlg {
 public:
  FreeSoundDlg(CTessellor* layout, CWnd* parent);
  ~FreeSoundDlg() override;

  BOOL OnInitDialog() override;
  BOOL DestroyWindow() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // --- frame
  void ShowControlGroup(int group);
  void HideControlGroup(int group);
  void ShowTermsPage(BOOL show);
  void ShowSearchOptions(BOOL show);
  void OnAgreeClicked();
  void InitPageScript();
  void ShowSearchView();
  void ShowTagsView();
  void OnSearch();
  void OnSearchTag(const CString& tag);
  void OnTimer(UINT_PTR id) override;
  void OnTotalPageInfo(const CString& payload);
  void OnEditKey(UINT id, UINT key) override;
  void OnNextPage();
  void OnPrevPage();
  void OnSelectCount(const CString& payload);
  void OnSelectAll();
  void OnFilter(UINT id);
  void OnDownloadSelected();
  // --- download run
  void OnAddItem(const CString& payload);
  void OnDownloadCommand();
  StringReg m_regName;
  BoolReg m_regRemember;
  BoolReg m_regFilterTag;
  BoolReg m_regFilterDesc;
  BoolReg m_regFilterFileName;
  BoolReg m_regFilterUserName;
  StringReg m_regServerURL;
  std::vector<UINT> m_groups[3];
  std::vector<CFlickrHtmlCtrl*> m_views;  // search, tags
  std::vector<CString> m_queue;           // newest first
  CFlickrHtmlCtrl* m_pViewSearch = nullptr;
  CFlickrHtmlCtrl* m_pViewTags = nullptr;
  CFlickrHtmlCtrl* m_pViewTerms = nullptr;
  CString m_strSearchPage;
  CString m_strTagsPage;
  CString m_strTermsPage;
  CWnd* m_pParent = nullptr;

  int m_nFailed = 0;  // sounds of the run that could not be fetched
  SoundServiceConfig m_config;

 private:
  void StartNetworkWatch();
  BoolReg* FilterValue(UINT id);
  // The settings the service needs that are not there (their texts).
  std::vector<UINT> MissingSettings() const;
};
