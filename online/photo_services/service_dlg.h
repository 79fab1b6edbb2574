#pragma once
// What the photo, album and sound download dialogs have in common: their
// controls made from a table, the small control helpers, the bold captions,
// the page counter under the page views, the page views themselves and the
// parts of a download run every dialog keeps.

#include <atomic>
#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

#include "host_sdk/ui/controls_base.h"
#include "online/photo_services/download_queue.h"
#include "online/photo_services/flickr_html_ctrl.h"

class CGProgressDlg;

namespace service_dlg {

inline constexpr int kWidth = 678;
inline constexpr int kHeight = 512;
// The timer that watches the network while a dialog waits on its service.
inline constexpr UINT_PTR kNetworkTimer = 1;
inline constexpr UINT kNetworkTimerMs = 100;

enum class Kind { Button, Check, Radio, Combo, Edit, Password, Static };

// One control of a dialog's template: where it sits and its caption string.
struct CtrlSpec {
  UINT id;
  Kind kind;
  RECT rect;
  UINT caption;
};

// The controls that show the current page of a page view and step through pages.
struct PagingIds {
  UINT page;   // the current page (an edit)
  UINT total;  // "/ n"
  UINT prev;
  UINT next;
};

CString Num(int value);
bool IsFile(const CString& path);
// The folder part of a path, with its slash.
CString FolderOf(const CString& path);
// The page of that name beside the language file in use, when there is one; else fallback.
CString LocalisedPage(const CString& fileName, const CString& fallback);

}  // namespace service_dlg

class ServiceDlg : public CGBaseDlg {
 public:
  ServiceDlg(CWnd* parent, UINT templateId, CTessellor* layout, LPCWSTR skinFile,
             const service_dlg::PagingIds& paging);
  ~ServiceDlg() override;

  BOOL PreTranslateMessage(MSG* msg) override;
  // The progress dialog's cancel, keys of the edit boxes and the network watch.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void SetLayoutState(int state);
  // Enables the page buttons from the counter's texts.
  void UpdatePageButtons();

  std::vector<CString> m_listDownloaded;
  UINT_PTR m_nTimer = 0;
  std::unique_ptr<CGProgressDlg> m_pProgress;
  DownloadQueue m_download;
  std::atomic<bool> m_bCancel{false};
  int m_nTotal = 0;
  bool m_bTellingUnreachable = false;

 protected:
  // Enter (13) in an edit box.
  virtual void OnEditKey(UINT id, UINT key) = 0;
  // A tick of the network watch.
  virtual void OnTimer(UINT_PTR id) = 0;

  void MakeControls(std::span<const service_dlg::CtrlSpec> specs);
  void SetBoldFont(std::initializer_list<UINT> ids);
  void ShowCtrl(UINT id, BOOL show);
  void ShowCtrls(std::span<const UINT> ids, BOOL show);
  void EnableCtrl(UINT id, BOOL enable);
  int GetCheck(UINT id) const;
  void SetCheck(UINT id, int check);
  CString CtrlText(UINT id) const;
  void SetCtrlText(UINT id, const CString& text);

  // A hidden page view over the layout's tag (or the default rect), on its page.
  CFlickrHtmlCtrl* MakePageView(int passKeys, const CString& pageFolder, const CString& page, const wchar_t* tag,
                                BOOL borderless);
  // The page's "total pages" and "current page" commands.
  void OnTotalPageInfo(const CString& payload);
  void OnCurPageInfo(const CString& payload);
  // A page's request found no service: no page numbers, and the user is told.
  void OnPageUnreachable();

  const service_dlg::PagingIds paging_;

 private:
  std::vector<std::unique_ptr<CWnd>> ctrls_;
  HFONT boldFont_ = nullptr;
};
