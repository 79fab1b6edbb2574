// Media import: the clip and scene imports as jobs of the background pool,
// their start and end, and the operations that hand media records to and
// from the host.
//
// One import at a time: every start path refuses while one runs. The jobs
// touch no window and no entity: what concerns them comes back to the GUI
// thread in one hop per file (or scene), and the import's end is the job's
// finish there.

#include <algorithm>
#include <cwchar>
#include <utility>

#include "host_sdk/core/background_work.h"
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
#include "library_panel/library_panel.h"
#include "library_frame/room_base.h"
#include "rooms/media/media_room_panel.h"

namespace {

constexpr UINT_PTR kClipTimerId = 1;
constexpr UINT_PTR kSceneTimerId = 2;
// How often the dialog follows a long load's progress.
constexpr UINT kProgressMs = 100;

constexpr UINT kMsgHDVideoConfirm = 2144;

// Adding a scene may refresh the room's list, so the GUI thread does it.
struct SceneToAdd {
  CString video;
  std::int64_t start = 0;
  std::int64_t end = 0;
  CString name;
};

constexpr UINT kEventImportFiles = 2136;
constexpr UINT kEventImportBegin = 2118;
constexpr UINT kEventScenesListed = 2030;
constexpr UINT kEventSceneDialogName = 2063;
constexpr UINT kEventSceneDialogEnd = 2064;
constexpr UINT kEventSceneDialogShown = 2067;
constexpr UINT kEventFileDialogOpen = 2068;
constexpr UINT kEventFileDialogClosed = 2069;
constexpr UINT kHostFileDialogTemplate = 4154;
constexpr int kRecordNameLength = 260;

CString FolderOf(const CString& path) {
  const int slash = std::max(path.ReverseFind(L'/'), path.ReverseFind(L'\\'));
  return slash < 0 ? CString() : path.Left(slash + 1);
}

}  // namespace

// --- start ------------------------------------------------------------------

BOOL CLibrary_imp::IsImportRunning() const { return m_bImportRunning; }

void CLibrary_imp::PrepareProgressDialog(const CString& title, const CString& firstMessage, BOOL showCancel) {
  if (!m_pProgressDlg) return;
  m_pProgressDlg->SetTitleLabel(title);
  m_pProgressDlg->SetRange(0, 100);
  m_pProgressDlg->SetStep(1);
  m_pProgressDlg->SetPos(0);
  m_pProgressDlg->SetCanceled(FALSE);
  m_pProgressDlg->ShowCancelBtn(showCancel);
  m_pProgressDlg->SetMessageText(firstMessage);
  m_pProgressDlg->ShowWindow(SW_SHOW);
}

void CLibrary_imp::BeginImportState() {
  {
    CAutoLock lock(m_csImport);
    m_bImportIdle = 0;
  }
  m_bImportRunning = true;
  m_bImportCancelled = false;
  m_nImportStepAt = 0;
  m_nImportStepEnd = 100;
}

BOOL CLibrary_imp::StartClipImport() {
  if (IsImportRunning() || m_pendingPaths.IsEmpty()) return FALSE;
  PrepareProgressDialog(LoadResString(IDS_IMPORT_MEDIA_TITLE), m_pendingPaths[0], m_pendingPaths.GetSize() > 1);
  BeginImportState();
  m_mediaClips.clear();
  {
    CAutoLock lock(m_csImport);
    m_strSelectName.Empty();
  }
  CVirtualRoom* media = RoomAt(kRoomMedia);
  m_pImportRun = MediaRoomBeginImport(media, GetDefaultSetting()->UseHostFileDialog());
  ClipImportPlan plan;
  for (const CString& path : m_pendingPaths) plan.paths.push_back(path);
  plan.limit = media ? MediaRoomGetItemLimit(media) : -1;
  plan.existing = GetMediaClipCount();
  plan.run = m_pImportRun.get();
  plan.media = media;
  m_importJob = host_sdk::BackgroundWork::Shared().Submit(
      ImportOwner(), [this, plan](host_sdk::JobContext& job) { RunClipImport(job, plan); },
      [this](bool) { FinishClipImport(); });
  m_nClipTimer = SetTimer(kClipTimerId, kProgressMs);
  return TRUE;
}

int CLibrary_imp::StartImport(int value) {
  if (m_pendingPaths.IsEmpty() || IsImportRunning()) return 0;
  m_nStartImportValue = value;
  SetImportOption(1);
  return StartClipImport();
}

void CLibrary_imp::ImportFiles(const CStringArray& paths, int value, int option) {
  if (paths.IsEmpty() || IsImportRunning()) return;
  CVirtualRoom* media = RoomAt(kRoomMedia);
  MediaRoomSetRestoreSelection(media, option ? FALSE : TRUE);
  m_pendingPaths = paths;
  m_nImportValue = value;
  m_bSelectImported = option;
  m_shadowPending.clear();
  // The host enables its window again itself once it hears the import ended.
  if (CWnd* host = GetIBasicSetting()->GetMainWnd()) host->EnableWindow(FALSE);
  NotifyHost(kEventImportFiles);
  StartClipImport();
}

int CLibrary_imp::ImportFolder(const wchar_t* folder) {
  if (!folder || !PathFileExists(folder)) return 0;
  AddFolderFiles(folder);
  return StartImport(0);
}

void CLibrary_imp::AddFolderFiles(const wchar_t* folder) {
  if (!folder || !PathFileExists(folder) || IsImportRunning()) return;
  ExpandDirectory(folder, LoadAllMediaFileFilter(), FALSE, m_pendingPaths);
}

void CLibrary_imp::MediaHandOver(CVirtualRoom* room, CStringArray* paths, void* owner) {
  auto* panel = static_cast<CLibrary_imp*>(owner);
  if (!room || !panel || room != panel->RoomAt(kRoomMedia) || !paths || paths->IsEmpty()) return;
  if (panel->IsImportRunning()) return;
  panel->m_pendingPaths = *paths;
  panel->SetImportOption(1);
  panel->m_shadowPending.clear();
  panel->StartClipImport();
}

// --- the clip import's job ------------------------------------------------------
// It opens and probes the files and builds their entities; everything of the
// panel's and the room's happens in the hops it posts, in order, on the GUI
// thread. A hop after the user cancelled is dropped there.

void CLibrary_imp::RunClipImport(host_sdk::JobContext& job, const ClipImportPlan& plan) {
  CAutoSectionDump dump(L"CLibrary::ThreadImportClip()");
  job.PostToOwner([this] {
    EnableWindow(FALSE);
    NotifyHost(kEventImportBegin);
  });
  const int count = static_cast<int>(plan.paths.size());
  const BOOL shadowFiles = GetIBasicSetting()->GetSettingRecord().bShadowFiles == 1;
  int added = 0;
  std::unique_ptr<IMediaProbe> probe;
  for (int i = 0; i < count; ++i) {
    if (job.Cancelled()) break;
    if (plan.limit >= 0 && plan.existing + added >= plan.limit) {
      job.PostToOwner([this] {
        if (!m_bImportCancelled) IsMediaRoomFull();
      });
      break;
    }
    const CString path = plan.paths[static_cast<std::size_t>(i)];
    const int at = (i * 100) / count;
    const int next = ((i + 1) * 100) / count;
    job.SetProgress(at, 100);
    job.PostToOwner([this, path, at, next] { ShowImportStep(path, at, next); });

    const CString name = EncryptMediaName(path, -1);
    std::shared_ptr<MediaImportBatch> batch;
    const BOOL imported = plan.run && plan.run->ImportFile(name, job, at, next, &batch);
    if (job.Cancelled()) break;

    bool hdVideo = false;
    bool askHD = false;
    const bool probed = imported && !IsMP3File(path) && !IsAudioFile(path) && !IsImageFile(path);
    if (probed) {
      if (!probe) probe = MediaRoomMakeProbe(plan.media);
      hdVideo = ConversionPolicy::IsHDVideoFile(name, probe.get()) != FALSE;
      DwordReg confirmCount(HKEY_CURRENT_USER, QNV_REG_PATH(), L"ConfirmShadowCount", 1);
      if (!confirmCount.Load()) confirmCount = 1;
      if (shadowFiles) {
        DwordReg enableEdit(HKEY_CURRENT_USER, QNV_REG_PATH(), L"EnableShadowEdit", 0);
        if (!enableEdit.Load()) enableEdit = 0;
        askHD = static_cast<DWORD>(enableEdit) == 0 && static_cast<DWORD>(confirmCount) == 1 && hdVideo;
      }
      if (ConversionPolicy::IsStreamParseNeeded(name, probe.get())) {
        ConversionPolicy::GenerateSplitterPath(name);
        TrevalinHelper::AddTask(name, 1);
      }
    }
    if (askHD) job.CallOwner([this] { return SendMessage(kMsgHDVideoConfirm, 0, 0); });
    const bool shadowPending = hdVideo && !ConversionPolicy::IsShadowFileReady(name);
    added += IMediaImportRun::BatchSize(batch.get());
    job.PostToOwner([this, batch, name, imported, shadowPending, probed, hdVideo] {
      if (m_bImportCancelled) return;
      {
        CAutoLock lock(m_csImport);
        m_strSelectName = name;
      }
      if (m_pImportRun) m_pImportRun->Adopt(batch);
      // The answer is kept: deleting or closing never probes the file again.
      if (probed) MediaRoomSetHDAnswer(RoomAt(kRoomMedia), name, hdVideo ? TRUE : FALSE);
      if (shadowPending) m_shadowPending.push_back(name);
      if (imported) m_mediaClips.push_back(name);
    });
  }
}

// One file's step in the progress dialog: its name, and the bar at its start.
void CLibrary_imp::ShowImportStep(const CString& path, int at, int next) {
  if (m_bImportCancelled || !m_pProgressDlg) return;
  m_nImportStepAt = at;
  m_nImportStepEnd = next;
  m_pProgressDlg->SetMessageText(path);
  m_pProgressDlg->SetPos(at);
  if (m_pProgressDlg->IsCanceled()) CancelImportJob();
}

void CLibrary_imp::CancelImportJob() {
  m_bImportCancelled = true;
  m_importJob.Cancel();
}

// --- the scene import's job ------------------------------------------------------
// Adding a scene is the room's work: the job only paces the list, one hop per
// scene, so the dialog moves and a cancel is seen between scenes.

void CLibrary_imp::StartSceneImport() {
  BeginImportState();
  m_sceneClips.clear();
  const std::vector<SCENCE_CLIP> scenes = m_sceneList;
  const CString video = m_strSceneVideo;
  m_importJob = host_sdk::BackgroundWork::Shared().Submit(
      ImportOwner(),
      [this, scenes, video](host_sdk::JobContext& job) {
        CAutoSectionDump dump(L"CLibrary::ThreadImportScene()");
        const int count = static_cast<int>(scenes.size());
        job.PostToOwner([this, count] { BeginSceneImportOnGui(count); });
        for (int i = 0; i < count && !job.Cancelled(); ++i) {
          job.SetProgress((i * 100) / count, 100);
          job.PostToOwner([this, scene = scenes[static_cast<std::size_t>(i)], video, at = (i * 100) / count] {
            AddImportedScene(video, scene, at);
          });
        }
      },
      [this](bool) { FinishSceneImport(); });
  m_nSceneTimer = SetTimer(kSceneTimerId, kProgressMs);
}

void CLibrary_imp::BeginSceneImportOnGui(int count) {
  EnableWindow(FALSE);
  NotifyHost(kEventImportBegin);
  CGProgressDlg* progress = m_pProgressDlg.get();
  if (progress) {
    progress->SetRange(0, 100);
    progress->SetStep(1);
    progress->SetPos(0);
    progress->SetTitleLabel(LoadResString(IDS_IMPORT_SCENES_TITLE));
    progress->SetCanceled(FALSE);
  }
  if (count > 0) SendMessage(kMsgPreAction, 7, 1);
  if (progress && count > 0) progress->ShowWindow(SW_SHOW);
}

void CLibrary_imp::AddImportedScene(const CString& video, const SCENCE_CLIP& scene, int at) {
  if (m_bImportCancelled) return;
  if (m_pProgressDlg) {
    m_pProgressDlg->SetMessageText(scene.strName);
    m_pProgressDlg->SetPos(at);
    if (m_pProgressDlg->IsCanceled()) {
      CancelImportJob();
      return;
    }
  }
  const int lineBreak = scene.strName.FindOneOf(L"\r\n");
  const CString name = lineBreak < 0 ? scene.strName : scene.strName.Left(lineBreak);
  if (MediaRoomAddScene(RoomAt(kRoomMedia), video, scene.llStart, scene.llEnd, name)) m_sceneClips.push_back(scene);
}

// --- GUI side -----------------------------------------------------------------

LRESULT CLibrary_imp::OnImportMessage(UINT message, WPARAM /*wParam*/, LPARAM lParam) {
  switch (message) {
    case kMsgImportBegin:
      EnableWindow(FALSE);
      NotifyHost(kEventImportBegin);
      return 0;
    case kMsgImportCapacity:
      return IsMediaRoomFull();
    case kMsgAddScene: {
      const auto* scene = reinterpret_cast<const SceneToAdd*>(lParam);
      return scene && MediaRoomAddScene(RoomAt(kRoomMedia), scene->video, scene->start, scene->end, scene->name);
    }
    default:
      return 0;
  }
}

BOOL CLibrary_imp::IsMediaRoomFull() {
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
  if (id != 0 && (id == m_nClipTimer || id == m_nSceneTimer)) {
    MirrorProgress();
  } else if (id == 3) {
    OnTitleListTimer();
  }
}

void CLibrary_imp::MirrorProgress() {
  // The dialog's one writer is this thread: a long load moves the job's value
  // within its file's step, and the bar follows it there, never back.
  if (!m_pProgressDlg || !m_importJob.Valid() || m_bImportCancelled) return;
  if (m_pProgressDlg->IsCanceled()) {
    CancelImportJob();
    return;
  }
  const auto [done, total] = m_importJob.Progress();
  if (total != 100 || done <= m_pProgressDlg->GetPos() || done < m_nImportStepAt || done >= m_nImportStepEnd) return;
  m_pProgressDlg->SetPos(static_cast<int>(done));
}

int CLibrary_imp::FinishImportThread() {
  // The import ends with its finish on this thread: the loop runs until then.
  if (m_bImportRunning) {
    if (host_sdk::MessageLoop* loop = host_sdk::MessageLoop::Current())
      loop->RunUntil([this] { return !m_bImportRunning; });
  }
  if (m_pProgressDlg) m_pProgressDlg->ShowWindow(SW_HIDE);
  return 1;
}

void CLibrary_imp::EndImportJob() {
  if (m_nClipTimer) KillTimer(m_nClipTimer);
  if (m_nSceneTimer) KillTimer(m_nSceneTimer);
  m_nClipTimer = 0;
  m_nSceneTimer = 0;
  m_bImportRunning = false;
  if (m_pProgressDlg) {
    m_pProgressDlg->SetPos(100);
    m_pProgressDlg->ShowWindow(SW_HIDE);
  }
}

void CLibrary_imp::FinishClipImport() {
  EndImportJob();
  CVirtualRoom* media = RoomAt(kRoomMedia);
  MediaRoomSetProgressRange(media, 0, 100);
  // One refresh and one start of the thumbnails for the whole import: a
  // second refresh would drop the selection the first one kept.
  if (m_pImportRun)
    m_pImportRun->End();
  else if (media)
    media->RefreshItems();
  m_pImportRun.reset();
  MediaRoomFinishImport(media);
  AfterClipImport();
  m_nStartImportValue = 0;
  m_shadowPending.clear();
  m_pendingPaths.RemoveAll();
  if (MediaRoomGetFolderTagMode(media) == 1) MediaRoomSetFolderTagMode(media, 2);
  {
    CAutoLock lock(m_csImport);
    m_bImportIdle = 1;
  }
  RunDeferredHostCalls();
  StartQueuedDownloads();
  if (GetIBasicSetting()->IsAutoTest()) {
    DwordReg result(HKEY_CURRENT_USER, KEY_AUTOTESTINGROOT(), L"ResultDWORD", 0);
    result = 0;
  }
}

void CLibrary_imp::FinishSceneImport() {
  EndImportJob();
  if (CVirtualRoom* media = RoomAt(kRoomMedia)) {
    media->RefreshItems();
    media->SortByColumn(media->GetSortColumn(), media->IsSortAscending());
    EnableWindow(TRUE);
    media->SetFocus();
  } else {
    EnableWindow(TRUE);
  }
  if (!m_sceneClips.empty()) CheckSelectionChange(TRUE, FALSE);
  NotifyHost(kEventSceneDialogEnd);
  m_bInsertRequest = 0;
  {
    CAutoLock lock(m_csImport);
    m_bImportIdle = 1;
  }
  RunDeferredHostCalls();
}

void CLibrary_imp::AfterClipImport() {
  if (ShadowMgr* shadows = ShadowMgr::Inst())
    for (const CString& name : m_shadowPending) shadows->AddEntry(name, 0, this);
  // The import disabled the panel; nothing else enables it again.
  EnableWindow(TRUE);
  CVirtualRoom* media = RoomAt(kRoomMedia);
  if (media) media->SetFocus();
  if (!m_mediaClips.empty() && m_nStartImportValue == 0) SendMessage(kMsgPreAction, 9, 0);
  if (GetCurrentRoom() == kRoomMedia && m_bSelectImported) MediaRoomSelectLastImported(media, m_nStartImportValue);
  CheckSelectionChange(TRUE, FALSE);
  MediaRoomResetRawAnswer(media);
}

void CLibrary_imp::StopImportWorker() {
  if (!m_bImportRunning) return;
  m_bImportCancelled = true;
  if (m_pProgressDlg) m_pProgressDlg->SetCanceled(TRUE);
  // Waits for the job; what it posted and its finish are dropped, and a
  // question it asks meanwhile is answered with nothing.
  host_sdk::BackgroundWork::Shared().CancelOwner(ImportOwner(), true);
  m_importJob = host_sdk::JobHandle();
  m_pImportRun.reset();
  EndImportJob();
  CAutoLock lock(m_csImport);
  m_bImportIdle = 1;
}

// --- the import commands ---------------------------------------------------------

void CLibrary_imp::OnImportFilesCommand() {
  if (!RoomAt(kRoomMedia) || IsImportRunning()) return;
  m_strDefaultFolder = GetDefaultSetting()->GetDefaultFolder();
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
  dialog->SetInitialFolder(m_strDefaultFolder);
  if (hostDialog) NotifyHost(kEventFileDialogOpen);
  const INT_PTR result = dialog->DoModal();
  if (hostDialog) NotifyHost(kEventFileDialogClosed);
  if (result != IDOK) return;

  m_pendingPaths.RemoveAll();
  for (const CString& path : dialog->GetPathNames()) m_pendingPaths.Add(path);
  m_nChosenFiles = static_cast<int>(m_pendingPaths.GetSize());
  if (m_pendingPaths.IsEmpty()) return;
  GetDefaultSetting()->SetDefaultFolder(FolderOf(hostDialog ? m_pendingPaths[m_nChosenFiles - 1]
                                                            : dialog->GetPathName()));
  SetImportOption(1);
  StartClipImport();
}

void CLibrary_imp::OnImportFolderCommand() {
  if (IsImportRunning()) return;
  CGFolderDialog dialog(this, m_strDefaultFolder);
  if (dialog.DoModal() != IDOK) return;
  const CString folder = dialog.GetFolderPath();
  if (PathIsDirectory(folder)) GetDefaultSetting()->SetDefaultFolder(folder);
  if (!PathFileExists(folder)) return;
  m_pendingPaths.RemoveAll();
  ExpandDirectory(folder, LoadAllMediaFileFilter(), dialog.GetRecursive(), m_pendingPaths);
  if (m_pendingPaths.IsEmpty()) return;
  SetImportOption(1);
  StartClipImport();
}

void CLibrary_imp::RunWithDefaultFolder(const wchar_t* folder) {
  // The folder is imported directly: no dialog is shown, so none needs confirming.
  if (!folder) return;
  const CString remembered = GetDefaultSetting()->GetDefaultFolder();
  GetDefaultSetting()->SetDefaultFolder(folder);
  m_strDefaultFolder = folder;
  if (!IsImportRunning() && PathFileExists(folder)) {
    m_pendingPaths.RemoveAll();
    ExpandDirectory(folder, LoadAllMediaFileFilter(), FALSE, m_pendingPaths);
    if (!m_pendingPaths.IsEmpty()) {
      SetImportOption(1);
      StartClipImport();
    }
  }
  GetDefaultSetting()->SetDefaultFolder(remembered);
  m_strDefaultFolder = remembered;
}

// --- scene detection ---------------------------------------------------------------

void CLibrary_imp::StartSceneDetection() {
  if (GetCurrentRoom() != kRoomMedia || IsImportRunning() || GetSelectedCount(kRoomMedia) != 1) return;
  ENTITY* entity = nullptr;
  GetNextSelected(-1, &entity, kRoomMedia);
  auto* video = dynamic_cast<VIDEOENTITY*>(entity);
  if (!video || video->m_nMediaKind != 1) return;

  m_sceneList.clear();
  for (const VIDEOENTITY* scene : video->m_arrScenes)
    m_sceneList.push_back(SCENCE_CLIP{scene->m_szName, scene->m_llInPoint, scene->m_llOutPoint});
  NotifyHost(kEventScenesListed);

  CWnd* host = GetIBasicSetting()->GetMainWnd();
  if (GetDefaultSetting()->EnableFadeOverlay() && GetOSVersion() < 10 && host)
    m_pFadeWnd = std::make_unique<CFadeWnd>(host, RGB(0x7F, 0x7F, 0x7F));
  const CString name = DecryptMediaName(video->m_strFileName);
  NotifyHost(kEventSceneDialogName, name);

  CSceneDetectDlgWrapper dialog(name, video->m_llInPoint, video->m_llOutPoint, video->m_nWidth, video->m_nHeight,
                                video->m_nProgramIndex, video->m_nStereoMode, m_sceneList, m_pLayoutMgr,
                                GetMediaClipCount(), this, m_pFadeWnd.get(), L"skin_SceneDetection.xml");
  m_bInsertRequest = 1;
  NotifyHost(kEventSceneDialogShown);
  const INT_PTR result = dialog.DoModal();
  m_pSceneDlg = nullptr;
  if (result == IDOK) {
    CVirtualRoom* media = RoomAt(kRoomMedia);
    MediaRoomRemoveScenes(media, video->m_strFileName);
    if (!m_sceneList.empty()) {
      m_strSceneVideo = video->m_strFileName;
      SetImportOption(1);
      StartSceneImport();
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

void CLibrary_imp::RunDeferredHostCalls() {
  if (IsImportRunning()) return;
  if (m_bReloadDeferred) {
    std::vector<MEDIA_ROOM_ITEM*> records;
    records.swap(m_deferredRecords);
    m_bReloadDeferred = false;
    ReloadMediaRoom(&records);
    for (MEDIA_ROOM_ITEM* record : records) MediaRoomFreeRecord(record);
  }
  const int thumbnails = std::exchange(m_nDeferredThumbnails, 0);
  if (thumbnails == 1) StartMediaThumbnails();
  if (thumbnails == 2) StopMediaThumbnails();
}

void CLibrary_imp::DropDeferredHostCalls() {
  for (MEDIA_ROOM_ITEM* record : m_deferredRecords) MediaRoomFreeRecord(record);
  m_deferredRecords.clear();
  m_bReloadDeferred = false;
  m_nDeferredThumbnails = 0;
}

int CLibrary_imp::ReloadMediaRoom(std::vector<MEDIA_ROOM_ITEM*>* records) {
  if (!records) return 0;
  if (IsImportRunning()) {
    // The import owns the room until it ends; the host's records (a copy:
    // the host may free its own at once) replace an earlier waiting reload.
    for (MEDIA_ROOM_ITEM* record : m_deferredRecords) MediaRoomFreeRecord(record);
    m_deferredRecords.clear();
    for (const MEDIA_ROOM_ITEM* record : *records) m_deferredRecords.push_back(MediaRoomCopyRecord(record));
    m_bReloadDeferred = true;
    return 1;
  }
  if (CVirtualRoom* media = RoomAt(kRoomMedia)) {
    SetImportOption(1);
    const std::vector<CString> shadows = MediaRoomImportRecords(media, records);
    if (ShadowMgr* manager = ShadowMgr::Inst())
      for (const CString& name : shadows) manager->AddEntry(name, 0, this);
    if (GetCurrentRoom() == kRoomMedia) {
      // The name the host set is the one searched for; it is used once.
      CString wanted;
      {
        CAutoLock lock(m_csImport);
        wanted = m_strSelectName;
        m_strSelectName.Empty();
      }
      const int count = GetItemCount(TRUE, kRoomMedia);
      for (int i = 0; i < count && !wanted.IsEmpty(); ++i) {
        ENTITY* entity = nullptr;
        if (!GetEntity(i, &entity, kRoomMedia, TRUE) || !entity || wanted != entity->m_szName) continue;
        if (m_bSelectImported) media->SelectRange(i, i, FALSE);
        break;
      }
    }
    CheckSelectionChange(TRUE, FALSE);
  }
  // The manager is reloaded from the slot below: folders made since the last
  // room switch go into the slot first.
  if (GetCurrentRoom() == kRoomMedia) SaveFolderManagerState(kRoomMedia);
  std::vector<CFolderData>& folders = m_rooms[kRoomMedia].folders;
  for (const MEDIA_ROOM_ITEM* record : *records) {
    CString name;
    if (!MediaRoomRecordFolderName(record, &name)) continue;
    const bool known = std::any_of(folders.begin(), folders.end(), [&name](const CFolderData& folder) {
      return name.CompareNoCase(folder.m_szName) == 0;
    });
    if (known) continue;
    CFolderData folder;
    const CString kept = name.Left(kRecordNameLength - 1);
    std::wmemcpy(folder.m_szName, kept.GetString(), static_cast<std::size_t>(kept.GetLength()));
    folders.push_back(folder);
  }
  if (GetCurrentRoom() == kRoomMedia) {
    LoadRoomFolders(kRoomMedia);
    RecountFolders();
  }
  m_selectionSnapshot.clear();
  m_mediaClips.clear();
  m_sceneClips.clear();
  return 1;
}

int CLibrary_imp::CollectMediaEntries(std::vector<MEDIA_ROOM_ITEM*>* records) {
  CVirtualRoom* media = RoomAt(kRoomMedia);
  if (!media) return 0;
  std::vector<MEDIA_ROOM_ITEM*> discarded;
  std::vector<MEDIA_ROOM_ITEM*>* target = records ? records : &discarded;
  MediaRoomExportRecords(media, target);
  SaveFolderManagerState(GetLibraryCurrentRoom());
  for (const CFolderData& folder : m_rooms[kRoomMedia].folders)
    MediaRoomAppendFolderRecord(target, folder.m_szName);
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
