// The media import: the clip and scene imports as jobs of the background
// pool, their start and end, the progress dialog they drive, and the queue of
// downloaded files waiting for the next import.
//
// One import at a time: every start path refuses while one runs. The jobs
// touch no window and no entity: what concerns them comes back to the GUI
// thread in one hop per file (or scene), and the import's end is the job's
// finish there.

#include "library_panel/import_controller.h"
#include "library_panel/command_ids.h"

#include <utility>

#include "host_sdk/core/files.h"
#include "host_sdk/core/message_loop.h"
#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/core/trace.h"
#include "host_sdk/media/conversion_policy.h"
#include "host_sdk/media/media_name.h"
#include "host_sdk/media/shadow_mgr.h"
#include "host_sdk/media/trevalin_helper.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/controls_base.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "library_frame/library_entity.h"
#include "library_frame/room_base.h"

namespace {

constexpr UINT_PTR kClipTimerId = 1;
constexpr UINT_PTR kSceneTimerId = 2;
// How often the dialog follows a long load's progress.
constexpr UINT kProgressMs = 100;

}  // namespace

CImportController::CImportController(IImportHost& host) : m_host(host) {}

CImportController::~CImportController() = default;

// --- start ------------------------------------------------------------------

BOOL CImportController::IsImportRunning() const { return m_bImportRunning; }

void CImportController::PrepareProgressDialog(const CString& title, const CString& firstMessage, BOOL showCancel) {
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

void CImportController::BeginImportState() {
  {
    CAutoLock lock(m_csImport);
    m_bImportIdle = 0;
  }
  m_bImportRunning = true;
  m_bImportCancelled = false;
  m_nImportStepAt = 0;
  m_nImportStepEnd = 100;
}

BOOL CImportController::StartClipImport() {
  if (IsImportRunning() || m_pendingPaths.IsEmpty()) return FALSE;
  PrepareProgressDialog(LoadResString(IDS_IMPORT_MEDIA_TITLE), m_pendingPaths[0], m_pendingPaths.GetSize() > 1);
  BeginImportState();
  m_mediaClips.clear();
  {
    CAutoLock lock(m_csImport);
    m_strSelectName.Empty();
  }
  CVirtualRoom* media = m_host.ImportMediaRoom();
  m_pImportRun = MediaRoomBeginImport(media, GetDefaultSetting()->UseHostFileDialog());
  ClipImportPlan plan;
  for (const CString& path : m_pendingPaths) plan.paths.push_back(path);
  plan.limit = media ? MediaRoomGetItemLimit(media) : -1;
  plan.existing = m_host.ImportMediaClipCount();
  plan.run = m_pImportRun.get();
  plan.media = media;
  m_importJob = host_sdk::BackgroundWork::Shared().Submit(
      ImportOwner(), [this, plan](host_sdk::JobContext& job) { RunClipImport(job, plan); },
      [this](bool) { FinishClipImport(); });
  m_nClipTimer = m_host.ImportWindow().SetTimer(kClipTimerId, kProgressMs);
  return TRUE;
}

int CImportController::StartImport(int value) {
  if (m_pendingPaths.IsEmpty() || IsImportRunning()) return 0;
  m_nStartImportValue = value;
  m_bSelectImported = 1;
  return StartClipImport();
}

void CImportController::ImportFiles(const CStringArray& paths, int value, int option) {
  if (paths.IsEmpty() || IsImportRunning()) return;
  CVirtualRoom* media = m_host.ImportMediaRoom();
  MediaRoomSetRestoreSelection(media, option ? FALSE : TRUE);
  m_pendingPaths = paths;
  m_nImportValue = value;
  m_bSelectImported = option;
  m_shadowPending.clear();
  // The host enables its window again itself once it hears the import ended.
  if (CWnd* host = GetIBasicSetting()->GetMainWnd()) host->EnableWindow(FALSE);
  m_host.ImportNotifyHost(panel_event::kImportFiles);
  StartClipImport();
}

BOOL CImportController::ImportChosen(const CStringArray& paths) {
  if (IsImportRunning()) return FALSE;
  m_pendingPaths = paths;
  if (m_pendingPaths.IsEmpty()) return FALSE;
  m_bSelectImported = 1;
  m_shadowPending.clear();
  return StartClipImport();
}

int CImportController::ImportFolder(const wchar_t* folder) {
  if (!folder || !PathFileExists(folder)) return 0;
  AddFolderFiles(folder);
  return StartImport(0);
}

void CImportController::AddFolderFiles(const wchar_t* folder) {
  if (!folder || !PathFileExists(folder) || IsImportRunning()) return;
  ExpandDirectory(folder, LoadAllMediaFileFilter(), FALSE, m_pendingPaths);
}

// --- the clip import's job ------------------------------------------------------
// It opens and probes the files and builds their entities; everything of the
// panel's and the room's happens in the hops it posts, in order, on the GUI
// thread. A hop after the user cancelled is dropped there.

void CImportController::RunClipImport(host_sdk::JobContext& job, const ClipImportPlan& plan) {
  CAutoSectionDump dump(L"CLibrary::ThreadImportClip()");
  job.PostToOwner([this] {
    m_host.ImportWindow().EnableWindow(FALSE);
    m_host.ImportNotifyHost(panel_event::kImportBegin);
  });
  const int count = static_cast<int>(plan.paths.size());
  const BOOL shadowFiles = GetIBasicSetting()->GetSettingRecord().bShadowFiles == 1;
  int added = 0;
  std::unique_ptr<IMediaProbe> probe;
  for (int i = 0; i < count; ++i) {
    if (job.Cancelled()) break;
    if (plan.limit >= 0 && plan.existing + added >= plan.limit) {
      job.PostToOwner([this] {
        if (!m_bImportCancelled) MediaRoomFull();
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
    if (askHD)
      job.CallOwner([this] { return m_host.ImportWindow().SendMessage(panel_msg::kConfirmHDVideo, 0, 0); });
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
      if (probed) MediaRoomSetHDAnswer(m_host.ImportMediaRoom(), name, hdVideo ? TRUE : FALSE);
      if (shadowPending) m_shadowPending.push_back(name);
      if (imported) m_mediaClips.push_back(name);
    });
  }
}

// One file's step in the progress dialog: its name, and the bar at its start.
void CImportController::ShowImportStep(const CString& path, int at, int next) {
  if (m_bImportCancelled || !m_pProgressDlg) return;
  m_nImportStepAt = at;
  m_nImportStepEnd = next;
  m_pProgressDlg->SetMessageText(path);
  m_pProgressDlg->SetPos(at);
  if (m_pProgressDlg->IsCanceled()) CancelImportJob();
}

void CImportController::CancelImportJob() {
  m_bImportCancelled = true;
  m_importJob.Cancel();
}

// --- the scene import's job ------------------------------------------------------
// Adding a scene is the room's work: the job only paces the list, one hop per
// scene, so the dialog moves and a cancel is seen between scenes.

void CImportController::StartSceneImport(const CString& video, const std::vector<SCENCE_CLIP>& scenes) {
  BeginImportState();
  m_sceneClips.clear();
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
  m_nSceneTimer = m_host.ImportWindow().SetTimer(kSceneTimerId, kProgressMs);
}

void CImportController::BeginSceneImportOnGui(int count) {
  m_host.ImportWindow().EnableWindow(FALSE);
  m_host.ImportNotifyHost(panel_event::kImportBegin);
  CGProgressDlg* progress = m_pProgressDlg.get();
  if (progress) {
    progress->SetRange(0, 100);
    progress->SetStep(1);
    progress->SetPos(0);
    progress->SetTitleLabel(LoadResString(IDS_IMPORT_SCENES_TITLE));
    progress->SetCanceled(FALSE);
  }
  if (count > 0) m_host.ImportPreAction(7, 1);
  if (progress && count > 0) progress->ShowWindow(SW_SHOW);
}

void CImportController::AddImportedScene(const CString& video, const SCENCE_CLIP& scene, int at) {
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
  if (MediaRoomAddScene(m_host.ImportMediaRoom(), video, scene.llStart, scene.llEnd, name))
    m_sceneClips.push_back(scene);
}

void CImportController::MirrorProgress() {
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

int CImportController::FinishImportThread() {
  // The import ends with its finish on this thread: the loop runs until then.
  if (m_bImportRunning) {
    if (host_sdk::MessageLoop* loop = host_sdk::MessageLoop::Current())
      loop->RunUntil([this] { return !m_bImportRunning; });
  }
  if (m_pProgressDlg) m_pProgressDlg->ShowWindow(SW_HIDE);
  return 1;
}

void CImportController::EndImportJob() {
  if (m_nClipTimer) m_host.ImportWindow().KillTimer(m_nClipTimer);
  if (m_nSceneTimer) m_host.ImportWindow().KillTimer(m_nSceneTimer);
  m_nClipTimer = 0;
  m_nSceneTimer = 0;
  m_bImportRunning = false;
  if (m_pProgressDlg) {
    m_pProgressDlg->SetPos(100);
    m_pProgressDlg->ShowWindow(SW_HIDE);
  }
}

void CImportController::FinishClipImport() {
  EndImportJob();
  CVirtualRoom* media = m_host.ImportMediaRoom();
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

void CImportController::FinishSceneImport() {
  EndImportJob();
  if (CVirtualRoom* media = m_host.ImportMediaRoom()) {
    media->RefreshItems();
    media->SortByColumn(media->GetSortColumn(), media->IsSortAscending());
    m_host.ImportWindow().EnableWindow(TRUE);
    media->SetFocus();
  } else {
    m_host.ImportWindow().EnableWindow(TRUE);
  }
  if (!m_sceneClips.empty()) m_host.ImportSelectionChanged();
  m_host.ImportNotifyHost(panel_event::kSceneDetectionEnded);
  {
    CAutoLock lock(m_csImport);
    m_bImportIdle = 1;
  }
  m_host.ImportSetInsertRequest(false);
  RunDeferredHostCalls();
}

void CImportController::AfterClipImport() {
  if (ShadowMgr* shadows = ShadowMgr::Inst())
    for (const CString& name : m_shadowPending) shadows->AddEntry(name, 0, m_host.ImportShadowObserver());
  // The import disabled the panel; nothing else enables it again.
  m_host.ImportWindow().EnableWindow(TRUE);
  CVirtualRoom* media = m_host.ImportMediaRoom();
  if (media) media->SetFocus();
  if (!m_mediaClips.empty() && m_nStartImportValue == 0) m_host.ImportPreAction(9, 0);
  if (m_host.ImportShowsMediaRoom() && m_bSelectImported)
    MediaRoomSelectLastImported(media, m_nStartImportValue);
  m_host.ImportSelectionChanged();
  MediaRoomResetRawAnswer(media);
}

void CImportController::StopImportWorker() {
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


// --- the queue of downloaded files ----------------------------------------------------

void CImportController::ImportDownloadedFiles(const std::vector<CString>& downloaded) {
  m_downloadQueue.insert(m_downloadQueue.end(), downloaded.begin(), downloaded.end());
  StartQueuedDownloads();
}

void CImportController::StartQueuedDownloads() {
  if (m_downloadQueue.empty() || IsImportRunning()) return;
  m_pendingPaths.RemoveAll();
  for (const CString& path : m_downloadQueue) m_pendingPaths.Add(path);
  m_downloadQueue.clear();
  // The start sequence: a host's earlier ImportFiles without selection does
  // not keep the downloaded items from being selected.
  StartImport(0);
}

// --- what the host reads and sets --------------------------------------------------------

void CImportController::SetSelectName(const wchar_t* name) {
  // The clip-import worker writes the name too.
  CAutoLock lock(m_csImport);
  m_strSelectName = name ? name : L"";
}

CString CImportController::TakeSelectName() {
  CAutoLock lock(m_csImport);
  CString name = m_strSelectName;
  m_strSelectName.Empty();
  return name;
}

void CImportController::ForgetAdded() {
  m_mediaClips.clear();
  m_sceneClips.clear();
}

void CImportController::ImportFolderAsDefault(const wchar_t* folder) {
  // The folder is imported directly: no dialog is shown, so none needs confirming.
  if (!folder) return;
  const CString remembered = GetDefaultSetting()->GetDefaultFolder();
  GetDefaultSetting()->SetDefaultFolder(folder);
  m_strDefaultFolder = folder;
  if (!IsImportRunning() && PathFileExists(folder)) {
    CStringArray chosen;
    ExpandDirectory(folder, LoadAllMediaFileFilter(), FALSE, chosen);
    ImportChosen(chosen);
  }
  GetDefaultSetting()->SetDefaultFolder(remembered);
  m_strDefaultFolder = remembered;
}

int CImportController::ReloadMediaRoom(std::vector<MEDIA_ROOM_ITEM*>* records) {
  if (!records) return 0;
  // The import owns the room until it ends.
  if (DeferReload(*records)) return 1;
  if (CVirtualRoom* media = m_host.ImportMediaRoom()) {
    SetSelectImported(1);
    const std::vector<CString> shadows = MediaRoomImportRecords(media, records);
    if (ShadowMgr* manager = ShadowMgr::Inst())
      for (const CString& name : shadows) manager->AddEntry(name, 0, m_host.ImportShadowObserver());
    if (m_host.ImportShowsMediaRoom()) {
      // The name the host set is the one searched for; it is used once.
      const CString wanted = TakeSelectName();
      const int count = media->GetItemCount(TRUE);
      for (int i = 0; i < count && !wanted.IsEmpty(); ++i) {
        ENTITY* entity = nullptr;
        if (!media->GetEntity(i, &entity, TRUE) || !entity || wanted != entity->m_szName) continue;
        if (SelectsImported()) media->SelectRange(i, i, FALSE);
        break;
      }
    }
    m_host.ImportSelectionChanged();
  }
  m_host.ImportRecordsReloaded(*records);
  ForgetAdded();
  return 1;
}

// --- the host's calls that wait for a running import ---------------------------------

BOOL CImportController::DeferReload(const std::vector<MEDIA_ROOM_ITEM*>& records) {
  if (!IsImportRunning()) return FALSE;
  for (MEDIA_ROOM_ITEM* record : m_deferredRecords) MediaRoomFreeRecord(record);
  m_deferredRecords.clear();
  for (const MEDIA_ROOM_ITEM* record : records) m_deferredRecords.push_back(MediaRoomCopyRecord(record));
  m_bReloadDeferred = true;
  return TRUE;
}

BOOL CImportController::DeferThumbnails(bool start) {
  if (!IsImportRunning()) return FALSE;
  m_nDeferredThumbnails = start ? 1 : 2;
  return TRUE;
}

void CImportController::RunDeferredHostCalls() {
  if (IsImportRunning()) return;
  if (m_bReloadDeferred) {
    std::vector<MEDIA_ROOM_ITEM*> records;
    records.swap(m_deferredRecords);
    m_bReloadDeferred = false;
    ReloadMediaRoom(&records);
    for (MEDIA_ROOM_ITEM* record : records) MediaRoomFreeRecord(record);
  }
  const int thumbnails = std::exchange(m_nDeferredThumbnails, 0);
  if (thumbnails != 0) m_host.ImportThumbnails(thumbnails == 1);
}

void CImportController::DropDeferredHostCalls() {
  for (MEDIA_ROOM_ITEM* record : m_deferredRecords) MediaRoomFreeRecord(record);
  m_deferredRecords.clear();
  m_bReloadDeferred = false;
  m_nDeferredThumbnails = 0;
}

void CImportController::CreateProgressDialog(CTessellor* layout, CWnd* parent) {
  m_pLayout = layout;
  m_pProgressDlg = std::make_unique<CGProgressDlg>(layout, L"skin_ProgressDlgEx_edit.xml", parent, CString());
  m_pProgressDlg->SetNeedPeekMessage(FALSE);
  m_pProgressDlg->ShowWindow(SW_HIDE);
}

int CImportController::GetImportCount() {
  CAutoLock lock(m_csImport);
  return m_bImportIdle;
}

bool CImportController::OnTimer(UINT_PTR id) {
  if (id == 0 || (id != m_nClipTimer && id != m_nSceneTimer)) return false;
  MirrorProgress();
  return true;
}
