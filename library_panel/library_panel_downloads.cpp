// Files the online dialogs downloaded: imported into the media room as files
// the user chose, after whatever import runs now.

#include "library_panel/library_panel.h"

void CLibrary_imp::ImportDownloadedFiles(const std::vector<CString>& downloaded) {
  m_downloadQueue.insert(m_downloadQueue.end(), downloaded.begin(), downloaded.end());
  StartQueuedDownloads();
}

void CLibrary_imp::StartQueuedDownloads() {
  if (m_downloadQueue.empty() || IsImportRunning()) return;
  m_pendingPaths.RemoveAll();
  for (const CString& path : m_downloadQueue) m_pendingPaths.Add(path);
  m_downloadQueue.clear();
  m_nChosenFiles = 0;
  // The start sequence: a host's earlier ImportFiles without selection does
  // not keep the downloaded items from being selected.
  StartImport(0);
}
