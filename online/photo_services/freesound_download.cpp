// The sound dialog's download run: the queue the page filled goes to the
// download queue, which fetches one sound after the other into the default
// folder; after a network loss the user is asked, and the sound that broke
// off starts again.

#include <filesystem>

#include "host_sdk/core/files.h"
#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/core/trace.h"
#include "host_sdk/core/window.h"
#include "host_sdk/net/http_client.h"
#include "host_sdk/net/network_state.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "online/photo_services/download_queue.h"
#include "online/photo_services/flickr_dlg.h"
#include "online/photo_services/freesound_dlg.h"

namespace {

constexpr int kAttempts = 2;

}  // namespace

void FreeSoundDlg::OnAddItem(const CString& payload) { m_queue.insert(m_queue.begin(), payload); }

void FreeSoundDlg::OnDownloadCommand() {
  const int count = static_cast<int>(m_queue.size());
  m_nFailed = 0;
  if (count > 0) {
    m_pProgress = std::make_unique<CGProgressDlg>(GetLayoutManager(), L"skin_ProgressDlgEx_edit.xml", this,
                                                  L"Progress");
    m_pProgress->SetRange(0, 100);
    m_pProgress->SetStep(1);
    m_pProgress->ShowWindow(SW_SHOW);
    m_nTotal = count;

    CString folder = GetDefaultSetting() ? GetDefaultSetting()->GetDefaultFolder() : CString();
    if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != L'/') folder += L"/";
    std::vector<DownloadItem> items;
    std::vector<CString> names;
    std::vector<std::int64_t> sizes;
    for (const CString& entry : m_queue) {
      // "address|name|size", the name percent-encoded; the size is only what the page announced.
      const int bar = entry.Find(L'|');
      const CString rest = bar < 0 ? CString() : entry.Mid(bar + 1);
      const int bar2 = rest.Find(L'|');
      const CString name = SanitiseFileName(UrlDecodePercent(bar2 < 0 ? rest : rest.Left(bar2)));
      DownloadItem item;
      item.address = bar < 0 ? entry : entry.Left(bar);
      item.content = DownloadContent::Sound;
      item.folder = folder;
      if (!name.IsEmpty()) item.names.push_back(name);
      item.attempts = kAttempts;
      items.push_back(item);
      names.push_back(name);
      sizes.push_back(bar2 < 0 ? 0 : std::wcstoll(rest.Mid(bar2 + 1).GetString(), nullptr, 10));
    }
    DownloadQueue::Hooks hooks;
    hooks.starting = [&](std::size_t i) {
      m_pProgress->SetTitleLabel(LoadResString(IDS_FREESOUND_DOWNLOADING));
      m_pProgress->SetPos(static_cast<int>(i) * 100 / std::max(m_nTotal, 1));
      m_pProgress->SetMessageText(names[i], 1);
    };
    hooks.progress = [&](std::size_t i, std::uint64_t received, std::uint64_t) {
      CString detail;
      detail.Format(L"%llu /%lld", static_cast<unsigned long long>(received), static_cast<long long>(sizes[i]));
      m_pProgress->SetMessageText2(names[i], detail);
    };
    std::vector<DownloadOutcome> failed;
    hooks.finished = [&](std::size_t, const DownloadOutcome& outcome) {
      if (outcome.end == DownloadEnd::Saved) {
        m_listDownloaded.push_back(outcome.path);
      } else {
        ++m_nFailed;
        failed.push_back(outcome);
      }
    };
    hooks.cancelRequested = [&] { return m_bCancel || m_pProgress->IsCanceled(); };
    if (!m_bCancel && !m_download.Run(items, hooks)) m_bCancel = true;
    m_pProgress->ShowWindow(SW_HIDE);
    m_pProgress.reset();
    // Said once for the run, not per sound; a run the user gave up needs no telling.
    if (m_nFailed > 0 && !m_bCancel) DumpMessageBox(DownloadRunSummary(failed, count), MB_OK);
  }
  EndDialog(IDOK);
}
