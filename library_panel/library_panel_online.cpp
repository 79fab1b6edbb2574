// The download dialogs of the online menu: what they downloaded is imported
// into the media room like files the user chose.

#include <mutex>

#include "library_panel/library_panel.h"
#include "library_frame/online_download_dialogs.h"
#include "online/photo_services/online_dialogs_panel.h"

namespace {

OnlineDownloadDialog InstalledDialog(UINT id) {
  static std::once_flag installed;
  std::call_once(installed, [] { InstallOnlineDownloadDialogs(); });
  return FindOnlineDownloadDialog(id);
}

}  // namespace

bool OnlineDownloadEntryShown(UINT id) { return InstalledDialog(id) != nullptr; }

void CLibrary_imp::RunDownloadDialog(UINT id) {
  const OnlineDownloadDialog dialog = InstalledDialog(id);
  if (!dialog) return;
  std::vector<CString> downloaded;
  if (dialog(m_pLayoutMgr, this, &downloaded) != IDOK) return;
  m_import.ImportDownloadedFiles(downloaded);
}
