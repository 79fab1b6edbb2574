// The sound dialog's download run: the queue the page filled goes to a
// worker, which fetches one sound after the other into the default folder;
// the GUI thread shows progress, watches the network and starts a new worker
// at the first unfinished sound after a loss.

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
#include "online/photo_services/flickr_dlg.h"
#include "online/photo_services/freesound_dlg.h"

namespace {

std::filesystem::path PathOf(const CString& text) { return std::filesystem::path(WideToUtf8(text.View())); }

bool StartsWithNoCase(const CString& text, const wchar_t* prefix) {
  const int n = static_cast<int>(std::wcslen(prefix));
  return text.GetLength() >= n && text.Left(n).CompareNoCase(prefix) == 0;
}

// A transfer that broke off may work the second time; a refusal or a wrong status will not.
bool WorthRetrying(host_sdk::HttpError error) {
  return error == host_sdk::HttpError::Transfer || error == host_sdk::HttpError::TimedOut ||
         error == host_sdk::HttpError::Connect;
}

constexpr int kAttempts = 2;

}  // namespace

void FreeSoundDlg::OnAddItem(const CString& payload) { m_queue.insert(m_queue.begin(), payload); }

void FreeSoundDlg::SetResumeIndex(int index) {
  std::lock_guard lock(m_lockResume);
  m_nResume = index;
}

int FreeSoundDlg::GetResumeIndex() {
  std::lock_guard lock(m_lockResume);
  return m_nResume;
}

void FreeSoundDlg::StartWorker() { m_pWorker = BeginThread(&FreeSoundDlg::DownloadThreadProc, this); }

void FreeSoundDlg::WaitForWorker() {
  if (!m_pWorker) return;
  WaitThreadTerminated(m_pWorker, nullptr, FALSE, TRUE, 10);
}

void FreeSoundDlg::AbortDownload() {
  m_abortTransfer = true;
  WaitForWorker();
  m_abortTransfer = false;
}

void FreeSoundDlg::OnDownloadCommand() {
  const int count = static_cast<int>(m_queue.size());
  m_nResume = 0;
  m_nFailed = 0;
  if (count > 0) {
    m_pProgress = std::make_unique<CGProgressDlg>(GetLayoutManager(), L"skin_ProgressDlgEx_edit.xml", this,
                                                  L"Progress");
    if (!m_bQuiet) {
      m_pProgress->SetRange(0, 100);
      m_pProgress->SetStep(1);
      m_pProgress->ShowWindow(SW_SHOW);
    }
    m_nTotal = count;
    if (!m_bCancel) StartWorker();
    for (;;) {
      if (GetResumeIndex() >= count || !m_pWorker) {
        WaitForWorker();
        break;
      }
      if (m_bCancel) {
        AbortDownload();
        break;
      }
      GetWndHelper()->PumpMessage(L"FreeSoundDlg::OnDownloadCommand");
      if (IsNetworkAlive()) {
        // A worker that ended early (cancelled from the progress dialog) ends the run.
        if (m_pWorker->Wait(50, TRUE) && GetResumeIndex() < count && !m_bCancel) break;
        continue;
      }
      m_bQuiet = true;
      if (PromptNetworkRetry() == 1) {
        m_bCancel = true;
        AbortDownload();
        break;
      }
      m_bRestart = true;
      AbortDownload();
      m_bRestart = false;
      StartWorker();
      m_bQuiet = false;
    }
    m_pProgress->ShowWindow(SW_HIDE);
    m_pProgress.reset();
    // Said once for the run, not per sound; a run the user gave up needs no telling.
    if (m_nFailed > 0 && !m_bCancel)
      DumpMessageBox(FormatResString(IDS_ONLINE_DOWNLOADS_FAILED, m_nFailed.load(), count), MB_OK);
  }
  EndDialog(IDOK);
}

UINT FreeSoundDlg::DownloadThreadProc(LPVOID param) {
  auto* dlg = static_cast<FreeSoundDlg*>(param);
  if (!dlg) return 1;
  int i = dlg->GetResumeIndex();
  const int count = static_cast<int>(dlg->m_queue.size());
  while (i < count && !dlg->m_bRestart && !dlg->m_bCancel) {
    if (dlg->m_pProgress && dlg->m_pProgress->IsCanceled()) {
      dlg->m_bCancel = true;
      break;
    }
    const CString& item = dlg->m_queue[static_cast<std::size_t>(i)];
    const int bar = item.Find(L'|');
    const CString address = bar < 0 ? item : item.Left(bar);
    const CString rest = bar < 0 ? CString() : item.Mid(bar + 1);
    const int bar2 = rest.Find(L'|');
    const CString fileName = UrlDecodePercent(bar2 < 0 ? rest : rest.Left(bar2));
    const std::int64_t size = bar2 < 0 ? 0 : std::wcstoll(rest.Mid(bar2 + 1).GetString(), nullptr, 10);
    if (!dlg->m_bQuiet && dlg->m_pProgress) {
      dlg->m_pProgress->SetTitleLabel(LoadResString(IDS_FREESOUND_DOWNLOADING));
      dlg->m_pProgress->SetPos(i * 100 / std::max(dlg->m_nTotal, 1));
      dlg->m_pProgress->SetMessageText(fileName, 1);
    }
    dlg->DownloadFile(address, fileName, size, dlg->m_pProgress.get());
    // A sound broken off by a restart or a cancel is not finished: the next worker starts with it.
    if (dlg->m_bRestart || dlg->m_bCancel) break;
    ++i;
    dlg->SetResumeIndex(i);
  }
  return 0;
}

int FreeSoundDlg::DownloadFile(const CString& address, const CString& fileName, std::int64_t size,
                               CGProgressDlg* progress) {
  if (m_bCancel || m_bRestart) return 0;
  if (!StartsWithNoCase(address, L"http://") && !StartsWithNoCase(address, L"https://")) {
    ddumpf(L"FreeSoundDlg: a sound address that is not http or https was skipped");
    return 0;
  }
  CString folder = GetDefaultSetting() ? GetDefaultSetting()->GetDefaultFolder() : CString();
  if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != L'/') folder += L"/";
  const CString name = SanitiseFileName(fileName);
  CString target;
  if (name.IsEmpty() || !MakeUniqueDownloadPath(folder + name, target)) {
    ++m_nFailed;
    return 0;
  }

  host_sdk::HttpRequest request;
  request.url = WideToUtf8(address.View());
  request.cancel = &m_abortTransfer;
  // The page's size is what it announced, not what the server sends: a
  // transfer the server itself calls complete is kept whatever its length.
  request.progress = [this, progress, &name, size](std::uint64_t received, std::uint64_t) {
    if (progress && progress->IsCanceled()) m_bCancel = true;
    if (m_bCancel || m_bRestart) m_abortTransfer = true;
    if (m_bQuiet || !progress) return;
    CString detail;
    detail.Format(L"%llu /%lld", static_cast<unsigned long long>(received), static_cast<long long>(size));
    progress->SetMessageText2(name, detail);
  };
  host_sdk::HttpResult result;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (m_bCancel || m_bRestart) break;
    result = host_sdk::HttpDownload(request, PathOf(target));
    if (result.Ok() || !WorthRetrying(result.error)) break;
    ddumpf(L"FreeSoundDlg: transfer broke off (%S), trying again", result.errorText);
  }
  if (!result.Ok() || m_bCancel || m_bRestart) {
    // Only whole files are listed; the reserved name is given back.
    std::error_code ec;
    std::filesystem::remove(PathOf(target), ec);
    if (!m_bCancel && !m_bRestart) ++m_nFailed;
    return 0;
  }
  m_listDownloaded.push_back(target);
  return 1;
}
