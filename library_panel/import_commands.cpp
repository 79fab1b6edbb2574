// The import's commands: the file and folder dialogs, scene detection with
// its dialog, the media room's capacity check, and the shadow files of the
// media room's HD videos.

#include "library_panel/import_controller.h"

#include <algorithm>

#include "host_sdk/core/files.h"
#include "host_sdk/core/os_version.h"
#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/media/conversion_policy.h"
#include "host_sdk/media/media_name.h"
#include "host_sdk/media/shadow_mgr.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/controls_base.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "library_frame/library_entity.h"
#include "library_frame/room_base.h"
#include "library_panel/command_ids.h"

namespace {

constexpr UINT kHostFileDialogTemplate = 4154;

// Keeps the path up to and including its last slash of either kind, e.g. C:\clips\a.mp4 gives
// C:\clips\; a path with no slash gives an empty string.
CString FolderOf(const CString& path) {
  const int slash = std::max(path.ReverseFind(L'/'), path.ReverseFind(L'\\'));
  return slash < 0 ? CString() : path.Left(slash + 1);
}

}  // namespace

// --- the file and folder dialogs -------------------------------------------------

void CImportController::ImportFilesCommand() {
  // With no media room nothing can be imported, and a running import refuses a second.
  if (!m_host.ImportMediaRoom() || IsImportRunning()) return;
  SetDefaultFolder(GetDefaultSetting()->GetDefaultFolder());
  CString filter;
  // Each entry adds a caption showing its pattern, then the pattern, in the dialog's
  // pipe-separated form; the extra pipe added after the last entry ends the list.
  auto entry = [&filter](UINT caption, const CString& pattern) {
    filter.AppendFormat(L"%s (%s)|%s|", LoadResString(caption), pattern, pattern);
  };
  entry(IDS_FILTER_AUDIO, LoadAudioFileFilter());
  entry(IDS_FILTER_VIDEO, LoadVideoFileFilter());
  entry(IDS_FILTER_IMAGE, LoadImageFileFilter(FALSE));
  entry(IDS_FILTER_ALL_MEDIA, LoadAllMediaFileFilter());
  entry(IDS_FILTER_ALL_FILES, LoadResString(IDS_FILTER_ALL_FILES_PATTERN));
  filter += L"|";

  CWnd* parent = &m_host.ImportWindow();
  // The setting picks between the host-style wrapper, around whose modal run the host is told the
  // dialog opens and closes, and the plain dialog.
  const BOOL hostDialog = GetDefaultSetting()->UseHostFileDialog();
  std::unique_ptr<CGFileDialog> dialog;
  if (hostDialog)
    dialog = std::make_unique<CRVFileDialogWrapper>(
        TRUE, OFN_ENABLESIZING | OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY, filter,
        parent, kHostFileDialogTemplate);
  else
    dialog = std::make_unique<CGFileDialog>(
        TRUE, nullptr, nullptr, OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY, filter,
        parent);
  dialog->SetInitialFolder(DefaultFolder());
  if (hostDialog) m_host.ImportNotifyHost(panel_event::kFileDialogOpening);
  const INT_PTR result = dialog->DoModal();
  if (hostDialog) m_host.ImportNotifyHost(panel_event::kFileDialogClosed);
  if (result != IDOK) return;

  CStringArray chosen;
  for (const CString& path : dialog->GetPathNames()) chosen.Add(path);
  // The remembered folder comes from the last chosen path with the host-style dialog and from
  // GetPathName with the plain one; an empty choice leaves it unchanged.
  if (!chosen.IsEmpty())
    GetDefaultSetting()->SetDefaultFolder(FolderOf(hostDialog ? chosen[chosen.GetSize() - 1] : dialog->GetPathName()));
  ImportChosen(chosen);
}

void CImportController::ImportFolderCommand() {
  if (IsImportRunning()) return;
  CGFolderDialog dialog(&m_host.ImportWindow(), DefaultFolder());
  if (dialog.DoModal() != IDOK) return;
  const CString folder = dialog.GetFolderPath();
  // Only an existing directory becomes the default folder, and a path that does not exist ends the
  // command.
  if (PathIsDirectory(folder)) GetDefaultSetting()->SetDefaultFolder(folder);
  if (!PathFileExists(folder)) return;
  CStringArray chosen;
  // Subfolders are searched only when the dialog's recursive option is set.
  ExpandDirectory(folder, LoadAllMediaFileFilter(), dialog.GetRecursive(), chosen);
  ImportChosen(chosen);
}

// --- scene detection -----------------------------------------------------------------

void CImportController::DetectScenes() {
  CVirtualRoom* media = m_host.ImportMediaRoom();
  // Runs only with the media room shown, no import running and exactly one selected item.
  if (!m_host.ImportShowsMediaRoom() || IsImportRunning() || !media || media->GetSelectedCount() != 1) return;
  ENTITY* entity = nullptr;
  media->GetNextSelected(-1, &entity);
  auto* video = dynamic_cast<VIDEOENTITY*>(entity);
  if (!video || video->m_nMediaKind != 1) return;

  // The video's current scenes seed the list the dialog edits and returns.
  std::vector<SCENCE_CLIP> scenes;
  for (const VIDEOENTITY* scene : video->m_arrScenes)
    scenes.push_back(SCENCE_CLIP{scene->m_szName, scene->m_llInPoint, scene->m_llOutPoint});
  m_host.ImportNotifyHost(panel_event::kScenesListed);

  CWnd* host = GetIBasicSetting()->GetMainWnd();
  // The fade window is made only when the setting allows it, the OS version is below 10 and a main
  // window exists; it is destroyed at the end whatever the dialog returns.
  if (GetDefaultSetting()->EnableFadeOverlay() && GetOSVersion() < 10 && host)
    m_pFadeWnd = std::make_unique<CFadeWnd>(host, RGB(0x7F, 0x7F, 0x7F));
  // The dialog runs the host's loop and its OK replaces the video's scenes:
  // past this point the video is known by its name alone.
  const CString videoFile = video->m_strFileName;
  const CString name = DecryptMediaName(videoFile);
  m_host.ImportNotifyHost(panel_event::kSceneDialogOpening, name);

  CSceneDetectDlgWrapper dialog(name, video->m_llInPoint, video->m_llOutPoint, video->m_nWidth, video->m_nHeight,
                                video->m_nProgramIndex, video->m_nStereoMode, scenes, m_pLayout,
                                m_host.ImportMediaClipCount(), &m_host.ImportWindow(), m_pFadeWnd.get(),
                                L"skin_SceneDetection.xml");
  // The dialog and the scene import it starts count as the host's insert request.
  m_host.ImportSetInsertRequest(true);
  m_host.ImportNotifyHost(panel_event::kSceneDialogShown);
  // Nulled before the modal run so no later line can reach the entity through this pointer.
  video = nullptr;
  const INT_PTR result = dialog.DoModal();
  if (result == IDOK) {
    media = m_host.ImportMediaRoom();
    // The video's old scenes go first, found by file name, since the room may have changed during
    // the dialog.
    MediaRoomRemoveScenes(media, videoFile);
    if (!scenes.empty()) {
      SetSelectImported(1);
      // This path ends detection and clears the insert request later, in the scene import's
      // finish, instead of here.
      StartSceneImport(videoFile, scenes);
    } else {
      m_host.ImportNotifyHost(panel_event::kSceneDetectionEnded);
      m_host.ImportSetInsertRequest(false);
      if (media) media->RefreshItems();
      m_host.ImportCompareSelection();
    }
  } else {
    m_host.ImportNotifyHost(panel_event::kSceneDetectionEnded);
    m_host.ImportSetInsertRequest(false);
  }
  if (m_pFadeWnd) {
    m_pFadeWnd->DestroyWindow();
    m_pFadeWnd.reset();
  }
}

// --- the media room's capacity and its shadow files -------------------------------------

BOOL CImportController::MediaRoomFull() {
  CVirtualRoom* media = m_host.ImportMediaRoom();
  const int limit = MediaRoomGetItemLimit(media);
  // Not full without a media room or while the clip count is below the limit; e.g. a limit of 2500
  // with 2499 clips still allows one more.
  if (!media || m_host.ImportMediaClipCount() < limit) return FALSE;
  // Systems with an OS version below 5 get their own message, and the second number in the text
  // differs between the two.
  const bool oldSystem = GetOSVersion() < 5;
  const CString text = FormatResString(oldSystem ? IDS_MEDIA_LIMIT_REACHED_OLD_OS : IDS_MEDIA_LIMIT_REACHED, limit,
                                       oldSystem ? 800 : 2500);
  AfxMessageBox(text, MB_OK);
  // TRUE tells the caller the room is full, after the user has closed the message.
  return TRUE;
}

void CImportController::CreateShadowFiles() {
  CVirtualRoom* media = m_host.ImportMediaRoom();
  std::vector<ENTITY*> entities;
  BOOL both = FALSE;
  MediaRoomCollectEntities(media, &entities, &both);
  ShadowMgr* shadows = ShadowMgr::Inst();
  // A ready shadow file is marked ready; otherwise the name is marked not ready and, when a shadow
  // manager exists, queued with the panel's observer.
  auto check = [&](const CString& name) {
    if (ConversionPolicy::IsShadowFileReady(name)) {
      MediaRoomSetShadowState(media, name, TRUE, FALSE);
      return;
    }
    MediaRoomSetShadowState(media, name, FALSE, FALSE);
    if (shadows) shadows->AddEntry(name, 0, m_host.ImportShadowObserver());
  };
  for (ENTITY* entity : entities) {
    auto* item = dynamic_cast<MEDIAENTITY*>(entity);
    if (!item) continue;
    const CString path = DecryptMediaName(item->m_strFileName);
    // Only media entities whose decrypted path is an HD video get shadow files.
    if (!ConversionPolicy::IsHDVideoFile(path, MediaRoomGetProbe(media))) continue;
    int programs = 0;
    // A file reporting programs is checked once per program name, e.g. 3 programs check indexes 0,
    // 1 and 2; otherwise the plain path is checked.
    if (MediaRoomGetProgramCount(media, path, &programs) && programs > 0) {
      for (int i = 0; i < programs; ++i) check(EncryptMediaName(path, i));
    } else {
      check(path);
    }
  }
}
