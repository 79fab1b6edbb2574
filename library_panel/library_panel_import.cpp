// Media import as the panel meets it: its host operations (run by the import
// controller), the import commands and their dialogs, scene detection, and
// the operations that hand media records to and from the host.

#include <algorithm>

#include "host_sdk/core/files.h"
#include "host_sdk/core/message_loop.h"
#include "host_sdk/core/os_version.h"
#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/core/trace.h"
#include "host_sdk/media/conversion_policy.h"
#include "host_sdk/media/media_name.h"
#include "host_sdk/media/shadow_mgr.h"
#include "host_sdk/media/trevalin_helper.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "library_frame/library_entity.h"
#include "library_panel/command_ids.h"
#include "library_panel/library_panel.h"
#include "library_frame/room_base.h"
#include "rooms/media/media_room_panel.h"

namespace {

// Adding a scene may refresh the room's list, so the GUI thread does it.
struct SceneToAdd {
  CString video;
  std::int64_t start = 0;
  std::int64_t end = 0;
  CString name;
};

constexpr UINT kEventScenesListed = 2030;
constexpr UINT kEventSceneDialogName = 2063;
constexpr UINT kEventSceneDialogEnd = 2064;
constexpr UINT kEventSceneDialogShown = 2067;
constexpr UINT kEventFileDialogOpen = 2068;
constexpr UINT kEventFileDialogClosed = 2069;
constexpr UINT kHostFileDialogTemplate = 4154;

CString FolderOf(const CString& path) {
  const int slash = std::max(path.ReverseFind(L'/'), path.ReverseFind(L'\\'));
  return slash < 0 ? CString() : path.Left(slash + 1);
}

}  // namespace

// --- start: the controller's -------------------------------------------------

int CLibrary_imp::StartImport(int value) { return m_import.StartImport(value); }
void CLibrary_imp::ImportFiles(const CStringArray& paths, int value, int option) {
  m_import.ImportFiles(paths, value, option);
}
int CLibrary_imp::ImportFolder(const wchar_t* folder) { return m_import.ImportFolder(folder); }
void CLibrary_imp::AddFolderFiles(const wchar_t* folder) { m_import.AddFolderFiles(folder); }
int CLibrary_imp::FinishImportThread() { return m_import.FinishImportThread(); }

// --- what the import asks of the panel ---------------------------------------

CVirtualRoom* CLibrary_imp::ImportMediaRoom() { return RoomAt(kRoomMedia); }
int CLibrary_imp::ImportMediaClipCount() { return GetMediaClipCount(); }
BOOL CLibrary_imp::ImportShowsMediaRoom() { return GetCurrentRoom() == kRoomMedia; }
void CLibrary_imp::ImportNotifyHost(UINT code) { NotifyHost(code); }
void CLibrary_imp::ImportPreAction(int action, int param) { SendMessage(kMsgPreAction, action, param); }
void CLibrary_imp::ImportSelectionChanged() { CheckSelectionChange(TRUE, FALSE); }

void CLibrary_imp::ImportEnded(bool scenes) {
  if (scenes) m_bInsertRequest = 0;
}

void CLibrary_imp::MediaHandOver(CVirtualRoom* room, CStringArray* paths, void* owner) {
  auto* panel = static_cast<CLibrary_imp*>(owner);
  if (!room || !panel || room != panel->RoomAt(kRoomMedia) || !paths || paths->IsEmpty()) return;
  panel->m_import.ImportChosen(*paths);
}

// --- GUI side -----------------------------------------------------------------

LRESULT CLibrary_imp::OnImportMessage(UINT message, WPARAM /*wParam*/, LPARAM lParam) {
  switch (message) {
    case kMsgImportBegin:
      EnableWindow(FALSE);
      NotifyHost(panel_event::kImportBegin);
      return 0;
    case kMsgImportCapacity:
      return ImportMediaRoomFull();
    case kMsgAddScene: {
      const auto* scene = reinterpret_cast<const SceneToAdd*>(lParam);
      return scene && MediaRoomAddScene(RoomAt(kRoomMedia), scene->video, scene->start, scene->end, scene->name);
    }
    default:
      return 0;
  }
}

BOOL CLibrary_imp::ImportMediaRoomFull() {
  CVirtualRoom* media = RoomAt(kRoomMedia);
  const int limit = MediaRoomGetItemLimit(media);
  if (!media || GetMediaClipCount() < limit) return FALSE;
  const bool oldSystem = GetOSVersion() < 5;
  const CString text = FormatResString(oldSystem ? IDS_MEDIA_LIMIT_REACHED_OLD_OS : IDS_MEDIA_LIMIT_REACHED, limit,
                                       oldSystem ? 800 : 2500);
  AfxMessageBox(text, MB_OK);
  return TRUE;
}

void CLibrary_imp::OnTimer(UINT_PTR id) {
  if (m_import.OnTimer(id)) return;
  if (id == CTemplateRooms::kTitleListTimerId) {
    m_templates.OnTitleListTimer();
  }
}

// --- the import commands ---------------------------------------------------------

void CLibrary_imp::OnImportFilesCommand() {
  if (!RoomAt(kRoomMedia) || m_import.IsImportRunning()) return;
  m_import.SetDefaultFolder(GetDefaultSetting()->GetDefaultFolder());
  CString filter;
  auto entry = [&filter](UINT caption, const CString& pattern) {
    filter.AppendFormat(L"%s (%s)|%s|", LoadResString(caption), pattern, pattern);
  };
  entry(IDS_FILTER_AUDIO, LoadAudioFileFilter());
  entry(IDS_FILTER_VIDEO, LoadVideoFileFilter());
  entry(IDS_FILTER_IMAGE, LoadImageFileFilter(FALSE));
  entry(IDS_FILTER_ALL_MEDIA, LoadAllMediaFileFilter());
  entry(IDS_FILTER_ALL_FILES, LoadResString(IDS_FILTER_ALL_FILES_PATTERN));
  filter += L"|";

  const BOOL hostDialog = GetDefaultSetting()->UseHostFileDialog();
  std::unique_ptr<CGFileDialog> dialog;
  if (hostDialog)
    dialog = std::make_unique<CRVFileDialogWrapper>(
        TRUE, OFN_ENABLESIZING | OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY, filter,
        this, kHostFileDialogTemplate);
  else
    dialog = std::make_unique<CGFileDialog>(
        TRUE, nullptr, nullptr, OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY, filter,
        this);
  dialog->SetInitialFolder(m_import.DefaultFolder());
  if (hostDialog) NotifyHost(kEventFileDialogOpen);
  const INT_PTR result = dialog->DoModal();
  if (hostDialog) NotifyHost(kEventFileDialogClosed);
  if (result != IDOK) return;

  CStringArray chosen;
  for (const CString& path : dialog->GetPathNames()) chosen.Add(path);
  if (!chosen.IsEmpty())
    GetDefaultSetting()->SetDefaultFolder(FolderOf(hostDialog ? chosen[chosen.GetSize() - 1] : dialog->GetPathName()));
  m_import.ImportChosen(chosen);
}

void CLibrary_imp::OnImportFolderCommand() {
  if (m_import.IsImportRunning()) return;
  CGFolderDialog dialog(this, m_import.DefaultFolder());
  if (dialog.DoModal() != IDOK) return;
  const CString folder = dialog.GetFolderPath();
  if (PathIsDirectory(folder)) GetDefaultSetting()->SetDefaultFolder(folder);
  if (!PathFileExists(folder)) return;
  CStringArray chosen;
  ExpandDirectory(folder, LoadAllMediaFileFilter(), dialog.GetRecursive(), chosen);
  m_import.ImportChosen(chosen);
}

void CLibrary_imp::RunWithDefaultFolder(const wchar_t* folder) { m_import.ImportFolderAsDefault(folder); }

// --- scene detection ---------------------------------------------------------------

void CLibrary_imp::StartSceneDetection() {
  if (GetCurrentRoom() != kRoomMedia || m_import.IsImportRunning() || GetSelectedCount(kRoomMedia) != 1) return;
  ENTITY* entity = nullptr;
  GetNextSelected(-1, &entity, kRoomMedia);
  auto* video = dynamic_cast<VIDEOENTITY*>(entity);
  if (!video || video->m_nMediaKind != 1) return;

  std::vector<SCENCE_CLIP> scenes;
  for (const VIDEOENTITY* scene : video->m_arrScenes)
    scenes.push_back(SCENCE_CLIP{scene->m_szName, scene->m_llInPoint, scene->m_llOutPoint});
  NotifyHost(kEventScenesListed);

  CWnd* host = GetIBasicSetting()->GetMainWnd();
  if (GetDefaultSetting()->EnableFadeOverlay() && GetOSVersion() < 10 && host)
    m_pFadeWnd = std::make_unique<CFadeWnd>(host, RGB(0x7F, 0x7F, 0x7F));
  const CString name = DecryptMediaName(video->m_strFileName);
  NotifyHost(kEventSceneDialogName, name);

  CSceneDetectDlgWrapper dialog(name, video->m_llInPoint, video->m_llOutPoint, video->m_nWidth, video->m_nHeight,
                                video->m_nProgramIndex, video->m_nStereoMode, scenes, m_pLayoutMgr,
                                GetMediaClipCount(), this, m_pFadeWnd.get(), L"skin_SceneDetection.xml");
  m_bInsertRequest = 1;
  NotifyHost(kEventSceneDialogShown);
  const INT_PTR result = dialog.DoModal();
  m_pSceneDlg = nullptr;
  if (result == IDOK) {
    CVirtualRoom* media = RoomAt(kRoomMedia);
    MediaRoomRemoveScenes(media, video->m_strFileName);
    if (!scenes.empty()) {
      SetImportOption(1);
      m_import.StartSceneImport(video->m_strFileName, scenes);
    } else {
      NotifyHost(kEventSceneDialogEnd);
      m_bInsertRequest = 0;
      if (media) media->RefreshItems();
      OnRoomSelectionChanged(static_cast<UINT>(GetDlgCtrlID()));
    }
  } else {
    NotifyHost(kEventSceneDialogEnd);
    m_bInsertRequest = 0;
  }
  if (m_pFadeWnd) {
    m_pFadeWnd->DestroyWindow();
    m_pFadeWnd.reset();
  }
}

// --- records for the host ------------------------------------------------------------

int CLibrary_imp::ReloadMediaRoom(std::vector<MEDIA_ROOM_ITEM*>* records) {
  return m_import.ReloadMediaRoom(records);
}

void CLibrary_imp::ImportRecordsReloaded(const std::vector<MEDIA_ROOM_ITEM*>& records) {
  m_folders.AddRecordFolders(records);
  m_selectionSnapshot.clear();
}

int CLibrary_imp::CollectMediaEntries(std::vector<MEDIA_ROOM_ITEM*>* records) {
  CVirtualRoom* media = RoomAt(kRoomMedia);
  if (!media) return 0;
  std::vector<MEDIA_ROOM_ITEM*> discarded;
  std::vector<MEDIA_ROOM_ITEM*>* target = records ? records : &discarded;
  MediaRoomExportRecords(media, target);
  m_folders.AppendFolderRecords(target);
  for (MEDIA_ROOM_ITEM* record : discarded) MediaRoomFreeRecord(record);
  return 1;
}

// --- shadow files --------------------------------------------------------------------

void CLibrary_imp::CreateShadowFiles() {
  std::vector<ENTITY*> entities;
  BOOL both = FALSE;
  GetMediaEntities(&entities, &both);
  CVirtualRoom* media = RoomAt(kRoomMedia);
  ShadowMgr* shadows = ShadowMgr::Inst();
  auto check = [&](const CString& name) {
    if (ConversionPolicy::IsShadowFileReady(name)) {
      MediaSetShadowState(name, TRUE, FALSE);
      return;
    }
    MediaSetShadowState(name, FALSE, FALSE);
    if (shadows) shadows->AddEntry(name, 0, this);
  };
  for (ENTITY* entity : entities) {
    auto* item = dynamic_cast<MEDIAENTITY*>(entity);
    if (!item) continue;
    const CString path = DecryptMediaName(item->m_strFileName);
    if (!ConversionPolicy::IsHDVideoFile(path, MediaRoomGetProbe(media))) continue;
    int programs = 0;
    if (MediaRoomGetProgramCount(media, path, &programs) && programs > 0) {
      for (int i = 0; i < programs; ++i) check(EncryptMediaName(path, i));
    } else {
      check(path);
    }
  }
}
