// The album dialog's download run: the selected photos are collected from
// the pages, resolved by request and reply, and a worker saves them one
// after the other in the dated folder.

#include <atomic>
#include <ctime>
#include <filesystem>

#include "host_sdk/core/files.h"
#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/core/trace.h"
#include "host_sdk/core/window.h"
#include "host_sdk/gdi/gdi_qt.h"
#include "host_sdk/net/http_client.h"
#include "host_sdk/net/network_state.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "online/photo_services/download_queue.h"
#include "online/photo_services/picasa_dlg.h"

namespace {

// A name of our own when neither the title nor the address gives one.
CString FallbackPhotoName() {
  static std::atomic<unsigned> counter{0};
  CString name;
  name.Format(L"photo_%lld_%u.jpg", static_cast<long long>(std::time(nullptr)), counter++);
  return name;
}

}  // namespace

CString PicasaDlg::StripJpgExtension(const CString& text) {
  if (text.GetLength() >= 4 && text.Right(4).CompareNoCase(L".jpg") == 0)
    return text.Left(text.GetLength() - 4);
  return text;
}

CString PicasaDlg::DownloadFolder() const {
  CString base = GetDefaultSetting() ? GetDefaultSetting()->GetDefaultFolder() : CString();
  if (!base.IsEmpty() && base[base.GetLength() - 1] != L'/' && base[base.GetLength() - 1] != L'\\')
    base += L"/";
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  CString folder;
  folder.Format(L"%sTavrilon/Picasa Download/%4d%02d%02d/", base, utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday);
  return folder;
}

// ---------------------------------------------------------------------------
// GUI thread

void PicasaDlg::OnDownloadButton() {
  if (m_nTimer) KillTimer(m_nTimer);
  m_nTimer = 0;
  CollectSelectedPhotos();
  EndDialog(IDOK);
}

void PicasaDlg::CollectSelectedPhotos() {
  const std::pair<CFlickrHtmlCtrl*, int> pages[] = {
      {m_pViewUser, 1}, {m_pViewFriends, 2}, {m_pViewSearch, 3}};
  for (const auto& [view, source] : pages) {
    if (!view || !view->GetSafeHwnd()) continue;
    m_nCollectSource = source;
    CallPageScript(view, L"DownloadSelectedPhoto");
  }
  OnInsertPhotoURLFinish();
}

void PicasaDlg::WaitForReply(CFlickrHtmlCtrl* view, const CString& function, const CString& argument,
                             const std::atomic<int>& flag) {
  // A page that lacks the function will never answer.
  if (!view || !view->CallScript(function, {argument})) return;
  while (!flag && !m_bCancel) {
    GetWndHelper()->PumpMessage(L"PicasaDlg::OnInsertPhotoURLFinish");
    if (flag || m_bCancel) break;
    if (!IsNetworkAlive()) {
      if (PromptNetworkRetry() == 1) {
        m_bCancel = true;
        break;
      }
      if (!view->CallScript(function, {argument})) break;
    }
  }
}

void PicasaDlg::OnInsertPhotoURLFinish() {
  std::size_t count = 0;
  {
    std::lock_guard lock(m_lockQueue);
    count = m_queue.size();
  }
  if (count == 0) return;
  m_pProgress =
      std::make_unique<CGProgressDlg>(GetLayoutManager(), L"skin_ProgressDlgEx_edit.xml", this, L"Progress");
  m_pProgress->SetRange(0, 100);
  m_pProgress->ShowWindow(SW_SHOW);

  int resolved = 0;
  for (_DownloadInfo& record : m_queue) {
    if (m_bCancel) break;
    m_current = record;
    m_pProgress->SetTitleLabel(LoadResString(IDS_PICASA_DOWNLOADING));
    m_pProgress->SetPos(resolved * 10 / static_cast<int>(count));
    CFlickrHtmlCtrl* view = record.m_nSourceView == 1   ? m_pViewUser
                            : record.m_nSourceView == 2 ? m_pViewFriends
                            : record.m_nSourceView == 3 ? m_pViewSearch
                                                        : nullptr;
    if (!view) break;
    m_bUrlReply = 0;
    m_bTitleReply = 0;
    m_bUserReply = 0;
    WaitForReply(view, L"GetPhotoUrl", record.m_strItemID, m_bUrlReply);
    if (m_bUrlReply && !m_bCancel) {
      WaitForReply(view, L"GetPhotoTitle", record.m_strItemID, m_bTitleReply);
      if (m_bTitleReply) {
        if (resolved == 0) m_pProgress->SetMessageText(m_current.m_strTitle);
        WaitForReply(view, L"GetPhotoUser", record.m_strItemID, m_bUserReply);
        if (m_bUserReply && !m_bCancel) {
          const int source = record.m_nSourceView;
          record = m_current;
          record.m_nSourceView = source;
        }
      }
    }
    ++resolved;
  }

  m_nTotal = static_cast<int>(count);
  // The pool draws owner names; fonts need the GUI application, made here on the GUI thread.
  host_sdk::EnsureGuiApplication();
  const CString folder = DownloadFolder();
  CreateDir(folder);
  std::vector<DownloadItem> items;
  std::vector<CString> labels;
  for (const _DownloadInfo& record : m_queue) {
    const bool untitled = record.m_strTitle.IsEmpty() || record.m_strTitle.CompareNoCase(L"undefined") == 0;
    items.push_back(PhotoItem(record.m_strURL, untitled ? nullptr : &record.m_strTitle, record.m_strUser, folder));
    labels.push_back(untitled ? record.m_strURL : record.m_strTitle);
  }
  int done = 0;
  DownloadQueue::Hooks hooks;
  hooks.starting = [&](std::size_t i) { m_pProgress->SetMessageText(labels[i], 0); };
  std::vector<DownloadOutcome> failed;
  hooks.finished = [&](std::size_t, const DownloadOutcome& outcome) {
    if (outcome.end == DownloadEnd::Saved)
      m_listDownloaded.push_back(outcome.path);
    else
      failed.push_back(outcome);
    ++done;
    m_pProgress->SetTitleLabel(LoadResString(IDS_PICASA_DOWNLOADING));
    m_pProgress->SetPos(10 + done * 90 / std::max(m_nTotal, 1));
  };
  hooks.cancelRequested = [&] { return m_bCancel || m_pProgress->IsCanceled(); };
  const bool ran = !m_bCancel && m_download.Run(items, hooks);
  m_pProgress->ShowWindow(SW_HIDE);
  m_pProgress.reset();
  // Said once for the run; a run the user gave up needs no telling.
  if (ran && !failed.empty()) DumpMessageBox(DownloadRunSummary(failed, m_nTotal), MB_OK);
}

DownloadItem PicasaDlg::PhotoItem(const CString& address, const CString* title, const CString& owner,
                                  const CString& folder) {
  DownloadItem item;
  item.address = address;
  item.content = DownloadContent::Picture;
  item.folder = folder;
  item.owner = owner;
  CString path = address.Mid(address.Find(L"://") + 3);
  const int slash = path.Find(L'/');
  path = slash < 0 ? CString() : path.Mid(slash);
  const int query = path.FindOneOf(L"?#");
  if (query >= 0) path = path.Left(query);
  // Titles arrive decoded; only the name is ever decoded, never the folder.
  // Naming rules in order; a name the file system refuses gives way to the next.
  if (title) {
    const CString name = SanitiseFileName(StripJpgExtension(title->Left(255)));
    if (!name.IsEmpty()) item.names.push_back(name + L".jpg");
  }
  const CString urlName = SanitiseFileName(UrlDecodePercent(path.Mid(path.ReverseFind(L'/') + 1)));
  if (!urlName.IsEmpty()) item.names.push_back(urlName);
  item.names.push_back(FallbackPhotoName());
  return item;
}
