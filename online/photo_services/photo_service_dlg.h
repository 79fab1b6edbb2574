#pragma once
// What the photo and album dialogs share: three sources (own photos, the
// contacts' or friends', a search) whose pages hold the selection, paging
// and selection on the visible page, and the download run: the selected
// photos are collected from the pages, their address, title and owner
// resolved on their pages by request and reply, and a worker saves them in
// a dated folder.

#include <atomic>
#include <list>
#include <mutex>
#include <span>

#include "online/photo_services/service_dlg.h"

// One queued photo.
struct _DownloadInfo {
  CString m_strURL;
  CString m_strTitle;
  CString m_strUser;
  CString m_strItemID;
  int m_nSourceView = 0;
};

// The ids and texts a photo dialog differs in.
struct PhotoDlgIds {
  service_dlg::PagingIds paging;
  UINT selectAll;
  UINT selected;
  UINT download;
  UINT searchText;
  UINT upOwn;
  UINT upSecond;
  UINT agree;
  UINT next;
  UINT back;
  UINT close;
  UINT search;
  UINT home;
  UINT tabSearch;
  UINT withAccount;
  UINT withoutAccount;
  UINT header;  // the strip along the top, where the terms' title stands in step 2
  UINT status;
  std::span<const UINT> signInCtrls;  // step 1
  std::span<const UINT> termsCtrls;   // step 2, beside the terms' page
  UINT source;
  UINT sourceNames[3];  // own, the second source, search
  UINT downloading;     // the progress dialog's title
  const wchar_t* downloadFolder;
};

class PhotoServiceDlg : public ServiceDlg {
 public:
  PhotoServiceDlg(CWnd* parent, UINT templateId, CTessellor* layout, LPCWSTR skinFile, const PhotoDlgIds& ids);

  // Page commands in their own handler, then what every download dialog hears.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // The page of a source: 0 own, 1 the second source, 2 search.
  CFlickrHtmlCtrl* SourcePage(int source) const;
  // The contacts' or friends' page.
  virtual CFlickrHtmlCtrl* SecondSourcePage() const = 0;
  CFlickrHtmlCtrl* VisiblePage() const;
  virtual void InitPageScript(CFlickrHtmlCtrl* view) = 0;

  // The three steps: sign in or go on without an account, accept the terms, browse.
  void ShowLoginStep(BOOL show);
  void ShowTermsStep(BOOL show);
  void OnNextButton();
  void OnBackButton();
  virtual void OnSearchTab() = 0;
  void OnAgreeCheck();
  void OnCloseButton();
  void OnHomeButton();
  void FillSourceCombo(int accountMode);
  void OnNextPage();
  void OnPrevPage();
  void GoToPage(int page);
  void OnSelectAll();
  void OnUpLevel(UINT id);
  void StartNetworkWatch();
  // The watch goes on while the network is up; else it ends and the user is asked.
  void OnTimer(UINT_PTR id) override;
  void OnDownloadButton();
  void CollectSelectedPhotos();
  void OnInsertPhotoURLFinish();
  CString DownloadFolder() const;

  CFlickrHtmlCtrl* m_pViewUser = nullptr;
  CFlickrHtmlCtrl* m_pViewSearch = nullptr;
  CFlickrHtmlCtrl* m_pViewTerms = nullptr;
  CString m_strPageFolder;
  int m_nStep = 1;
  int m_bAccountMode = 0;
  int m_bLoggedIn = 0;
  int m_nSource = 0;
  int m_nSelected[3] = {0, 0, 0};
  int m_nSelectedTotal = 0;

  // Download run.
  std::list<_DownloadInfo> m_queue;
  std::mutex m_lockQueue;  // the worker takes records while the GUI thread may read the queue
  _DownloadInfo m_current;
  int m_nCollectSource = 0;
  std::atomic<int> m_bGotURL{0};
  std::atomic<int> m_bGotTitle{0};
  std::atomic<int> m_bGotUser{0};

 protected:
  // Checks what step 1 asks and readies the pages; false keeps the dialog at step 1.
  virtual bool LeaveSignInStep() = 0;
  // Sets the pages of step 3 going and shows its source.
  virtual void StartBrowsing() = 0;
  // Hides step 3's source and what goes with it.
  virtual void LeaveBrowsing() = 0;
  // Hides the controls of step 3 that no source owns (tabs' radios and the like).
  virtual void HideBrowsingExtras() = 0;
  // Back from the terms to step 1.
  virtual void BackToSignIn() {}
  // The tips of a page's columns.
  static void SetTips(CFlickrHtmlCtrl* view);

  // A selected photo as the download queue takes it (the dialog's naming rules).
  virtual DownloadItem MakePhotoItem(const CString& address, const CString* title, const CString& owner,
                                     const CString& folder) const = 0;
  // Whether the photo is named and shown by its title (else by its address).
  virtual bool NamedByTitle(const _DownloadInfo& record) const;
  // The commands every photo page sends; false for any other message.
  bool OnPhotoPageCommand(UINT message, WPARAM wParam, const CString& payload);
  virtual LRESULT OnPageCommand(UINT message, WPARAM wParam, LPARAM lParam) = 0;
  void OnEditKey(UINT id, UINT key) override;
  virtual void OnSearchButton() = 0;
  virtual void OnPageGoSearch(const CString& payload) = 0;
  virtual void OnPageSearchTag(const CString& payload) = 0;
  virtual void OnPageStatusText(const CString& payload) = 0;
  // The buttons every photo dialog has; false for any other.
  bool OnPhotoClick(UINT id);
  // The region radios, the up-level buttons and the paging row.
  void MakeBrowsingControls();

 private:
  // Sends the call and pumps until the flag is set or the run is cancelled;
  // a lost network asks to retry and resends the call.
  void WaitForReply(CFlickrHtmlCtrl* view, const CString& function, const CString& argument,
                    const std::atomic<int>& flag);
  void OnPageSelectCount(const CString& payload);

  const PhotoDlgIds ids_;
};
