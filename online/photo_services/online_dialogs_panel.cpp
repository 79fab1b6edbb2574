// The online menu's download dialogs this module has, installed for the panel
// (library_frame/online_download_dialogs.h).

#include "library_frame/online_download_dialogs.h"
#include "online/photo_services/online_dialogs_panel.h"
#include "online/photo_services/flickr_dlg.h"
#include "online/photo_services/freesound_dlg.h"
#include "online/photo_services/picasa_dlg.h"

namespace {

// Runs one dialog modally on the stack. The downloaded paths are copied out only when the dialog
// ends with IDOK and the caller passed a list.
template <typename Dialog>
INT_PTR RunDownloadDialog(CTessellor* layout, CWnd* panel, std::vector<CString>* downloaded) {
  Dialog dialog(layout, panel);
  const INT_PTR result = dialog.DoModal();
  if (result == IDOK && downloaded) *downloaded = dialog.m_listDownloaded;
  return result;
}

}  // namespace

// Registers one instantiation for each command: photos, albums and sounds. Each command opens its
// own dialog type through the same runner.
void InstallOnlineDownloadDialogs() {
  InstallOnlineDownloadDialog(kOnlinePhotoDownloadCommand, &RunDownloadDialog<FlickrDlg>);
  InstallOnlineDownloadDialog(kOnlineAlbumDownloadCommand, &RunDownloadDialog<PicasaDlg>);
  InstallOnlineDownloadDialog(kOnlineSoundDownloadCommand, &RunDownloadDialog<FreeSoundDlg>);
}
