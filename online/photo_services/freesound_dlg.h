#pragma once
// The sound download dialog: after the terms of use the user searches sounds
// (or browses tags) on the dialog's pages, filters where the search looks,
// and downloads the selection. The pages report each selected sound as
// "add:url|name|size" and then "download:"; a worker fetches the queue while
// the GUI thread shows progress and watches the network. After IDOK the
// panel imports m_listDownloaded.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "host_sdk/core/threads.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/controls_base.h"
#include "online/photo_services/download_queue.h"
#include "online/photo_services/flickr_html_ctrl.h"
#include "online/photo_services/service_keys.h"

class CGProgressDlg;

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

inline constexpr UINT_PTR kFreeSoundNetworkTimer = 1;

class FreeSoundDlg : public CGBaseDlg {
 public:
  FreeSoundDlg(CTessellor* layout, CWnd* parent);
  ~FreeSoundDlg() override;

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL DestroyWindow() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // --- frame
  void SetLayoutState(int state);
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
  void OnTimer(UINT_PTR id);
  void OnTotalPageInfo(const CString& payload);
  void OnCurPageInfo(const CString& payload);
  void UpdatePageButtons();
  void OnEditKey(UINT id, UINT key);
  void OnNextPage();
  void OnPrevPage();
  void OnSelectCount(const CString& payload);
  void OnSelectAll();
  void OnFilter(UINT id);
  void OnDownloadSelected();
  // --- download run
  void OnAddItem(const CString& payload);
  void OnDownloadCommand();
  std::vector<CString> m_listDownloaded;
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
  UINT_PTR m_nTimer = 0;
  CWnd* m_pParent = nullptr;

  std::unique_ptr<CGProgressDlg> m_pProgress;
  DownloadQueue m_download;
  std::atomic<bool> m_bCancel{false};
  int m_nTotal = 0;
  int m_nFailed = 0;  // sounds of the run that could not be fetched
  bool m_bTellingUnreachable = false;
  SoundServiceConfig m_config;

 private:
  void MakeControls();
  void ShowCtrl(UINT id, BOOL show);
  void EnableCtrl(UINT id, BOOL enable);
  int GetCheck(UINT id) const;
  void SetCheck(UINT id, int check);
  CString CtrlText(UINT id) const;
  void SetCtrlText(UINT id, const CString& text);
  void StartNetworkWatch();
  BoolReg* FilterValue(UINT id);
  // The settings the service needs that are not there (their texts).
  std::vector<UINT> MissingSettings() const;

  std::vector<std::unique_ptr<CWnd>> ctrls_;
  HFONT boldFont_ = nullptr;
};
