/*
 * Runs the media room: a virtual list over the room's entities, with a file view filtered by
 * category and folder and a scene view of one video's scenes, plus deletion, the thumbnail timer,
 * list notifications and import set-up. m_arrEntity holds every entity the room owns.
 * m_arrListEntity is the subset RefreshItems rebuilds for display, and list indices refer to it,
 * so both must be updated whenever an item goes. The thumbnail worker shares the room's engine
 * object and the ready and pending lists guarded by m_csThumbReady and m_csThumbQueue, which is
 * why it is stopped before entities or the engine are destroyed.
 */
#include "rooms/media/media_room.h"

#include <algorithm>
#include <mutex>

#include "host_sdk/core/background_work.h"
#include "host_sdk/core/os_version.h"
#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/gdi/gdi.h"
#include "host_sdk/gdi/image_utils.h"
#include "host_sdk/media/conversion_policy.h"
#include "host_sdk/media/media_name.h"
#include "host_sdk/media/media_obj_wrapper.h"
#include "host_sdk/media/scene_manager.h"
#include "host_sdk/media/trevalin_helper.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/controls_input.h"
#include "library_frame/library_strings.h"
#include "library_frame/media_file_guard.h"
#include "rooms/media/media_item_texts.h"
#include "rooms/media/media_scenes.h"
#include "rooms/media/media_vro_import.h"

namespace {

// Item caps that Create chooses by OS version.
constexpr int kSmallSystemLimit = 800;
constexpr int kItemLimit = 2500;
// Systems below this version get the smaller item limit.
constexpr int kLimitOSVersion = 5;

// The media object factory is process-wide; function-local statics give it and its lock a defined
// first use.
std::mutex& FactoryLock() {
  static std::mutex lock;
  return lock;
}
MediaObjectFactory& Factory() {
  static MediaObjectFactory factory;
  return factory;
}

struct Column {
  UINT title;
  int format;
  int width;
};
// Report columns in index order; titles are string ids, and widths are the starting ones before
// ResizeRoom recomputes them.
constexpr Column kColumns[] = {{IDS_MEDIA_COL_NAME, LVCFMT_LEFT, 155},
                               {IDS_MEDIA_COL_DURATION, LVCFMT_CENTER, 95},
                               {IDS_MEDIA_COL_SIZE, LVCFMT_RIGHT, 95},
                               {IDS_MEDIA_COL_DATE, LVCFMT_CENTER, 95},
                               {IDS_MEDIA_COL_FORMAT, LVCFMT_CENTER, 95}};

}  // namespace

void CMediaRoom::SetMediaObjectFactory(MediaObjectFactory factory) {
  std::lock_guard lock(FactoryLock());
  Factory() = std::move(factory);
}

// The factory is copied under the lock and called outside it, so a slow factory does not hold up
// SetMediaObjectFactory; with none set the room uses MediaObjWrapper.
std::unique_ptr<IMediaObject> CMediaRoom::MakeMediaObject() {
  MediaObjectFactory factory;
  {
    std::lock_guard lock(FactoryLock());
    factory = Factory();
  }
  if (factory) return factory();
  return std::make_unique<MediaObjWrapper>();
}

CMediaRoom::CMediaRoom(CWnd* parent, CTessellor* layout, const RECT* rect, UINT id)
    : CVirtualRoom(parent, layout, rect, id),
      m_regDisableShadow(HKEY_LOCAL_MACHINE, QNV_REG_PATH(), L"DisableKRQShadow", FALSE),
      m_regDumpMsg(HKEY_CURRENT_USER, QNV_REG_PATH(), L"DumpMediaRoomMsg", FALSE) {
  // Shadow files are never disabled by a value left from an earlier run; the
  // message dump switch exists from the first start on, for users to set.
  m_regDisableShadow = FALSE;
  // Load reads the stored switch; when it is absent or FALSE, FALSE is assigned, so the value
  // exists for users to change.
  m_regDumpMsg.Load();
  if (!static_cast<BOOL>(m_regDumpMsg)) m_regDumpMsg = FALSE;
  m_nViewMode = 0;
  m_nCategory = kAllCategories;
  m_nSortColumn = 0;
  m_ptDrag = POINT{0, 0};
  m_strCurrentFolder.Empty();
}

CMediaRoom::~CMediaRoom() { DestroyWindow(); }

BOOL CMediaRoom::Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                        UINT id, UINT secondId, CTessellor* layout, int reserved) {
  // The item limit is set before anything can fail, so it holds even after a failed Create: 800
  // below OS version 5, 2500 otherwise.
  m_nItemLimit = GetOSVersion() < kLimitOSVersion ? kSmallSystemLimit : kItemLimit;
  if (!layout) return FALSE;
  if (!CreateRoomWindow(parent, layout, &rect, id)) return FALSE;
  if (windowName) SetWindowTextW(windowName);
  if (!CreateList(className, windowName, style, rect, parent, id, secondId, layout, reserved, FALSE))
    return FALSE;
  m_pLayout = layout;
  // The engine object is made once the list exists; DestroyWindow frees it only after the worker
  // has ended.
  m_pmoMediaClip = MakeMediaObject();
  m_pList->ModifyStyle(0, LVS_EDITLABELS);
  // Drawing, sub-item texts and sub-icon hit-testing are routed back to this room through static
  // callbacks that get this as their context.
  m_pList->SetDrawItemCallback(&CVirtualRoom::ItemBitmapCallback, this);
  m_pList->SetDrawSubItemCallback(&CMediaRoom::GetSubItemText, this);
  m_pList->SetGetSubIconRectCallback(&CMediaRoom::GetSubIconRectCallback, this);

  ::LoadImageTag(L"ROOM_MEDIA_AUDIOTHUMBNAIL", &m_hAudioThumb);
  const struct {
    const wchar_t* tag;
    HBITMAP* bitmap;
  } images[] = {{L"ROOM_MEDIA_SUBICON_SCNOPEN", &m_hSceneOpenIcon},
                {L"ROOM_MEDIA_SUBICON_SCNCLOSE", &m_hSceneCloseIcon},
                {L"ROOM_MEDIA_SUBICON_SCNNORMAL", &m_hSceneNormalIcon},
                {L"IDC_STATIC_MORE_EFFECT", &m_hMoreIcon},
                {L"IDC_STATIC_MEDIA_ICON", &m_hMediaIcon},
                {L"ROOM_MEDIA_SUBICON_MEDIACHECKED", &m_hInUseIcon},
                {L"ROOM_MEDIA_SUBICON_SHADOW_CONVERTING", &m_hShadowConvertingIcon},
                {L"ROOM_MEDIA_SUBICON_SHADOW_READY", &m_hShadowReadyIcon},
                {L"ROOM_MEDIA_SUBICON_3D", &m_h3DIcon},
                {L"IDC_IMG_REPORT_VIDEO", &m_hReportVideoIcon},
                {L"IDC_IMG_REPORT_MUSIC", &m_hReportMusicIcon},
                {L"IDC_IMG_REPORT_PHOTO", &m_hReportPhotoIcon},
                {L"IDC_IMG_REPORT_FOLDER", &m_hReportFolderIcon},
                {L"IDC_IMG_REPORT_FOLDER_U", &m_hReportFolderUpIcon}};
  // Skin images are fetched by tag into the room's HBITMAP members, which DestroyWindow deletes.
  for (const auto& image : images) layout->LoadImageTag(image.tag, image.bitmap);
  // The up-one-level item is made once and put first in every scene view's list.
  m_pUpOneLevel = CreateUpOneLevelItem();

  layout->GetRectTag(L"IDC_LIBRARY_SUBICON_LARGE", m_rcSubIconLarge);
  layout->GetRectTag(L"IDC_LIBRARY_CHECKEDICON", m_rcInUseIcon);
  layout->GetRectTag(L"IDC_LIBRARY_3D_SUBICON", m_rc3DSubIcon);
  layout->GetRectTag(L"IDC_LIBRARY_SUBICON_DETAIL", m_rcSubIconDetail);
  // Slot 0 takes the large sub-icon rectangle used by the icon cell, and slot 1 the detail
  // rectangle that DrawReportIcon fills.
  m_pList->SetSubIconRect(m_rcSubIconLarge, 0);
  m_pList->SetSubIconRect(m_rcSubIconDetail, 1);

  for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i)
    m_pList->InsertColumn(i, LoadResString(kColumns[i].title).GetString(), kColumns[i].format, kColumns[i].width);
  CRect area(rect);
  ResizeRoom(&area);
  m_lstSceneRanges.clear();
  return TRUE;
}

BOOL CMediaRoom::DestroyWindow() {
  // An extraction's wait may be below us on the stack: its job stops and is
  // joined first, and the wait learns that the room went. A turn of photos
  // runs the plug-in's code, which may be unloaded next: it stops at its next
  // row and is waited for, and its finish is dropped.
  if (m_pLife) host_sdk::BackgroundWork::Shared().CancelOwner(m_pLife.get(), true);
  m_pLife.reset();
  // Moving the job out of the member first leaves no job for a re-entrant call to find; cancelling
  // and then waiting ends its thread before the room's members go.
  if (const std::shared_ptr<host_sdk::WaveExtractJob> job = std::move(m_pExtractJob)) {
    job->Cancel();
    job->Wait();
  }
  // The worker uses the room's engine object: it ends before that goes.
  EndThumbnailWork();
  // Scenes belong to their video: DestroyEntity frees them with it.
  while (!m_arrEntity.empty()) {
    // Each entity is unlinked from m_arrEntity before DestroyEntity runs on it.
    ENTITY* entity = m_arrEntity.front();
    m_arrEntity.erase(m_arrEntity.begin());
    DestroyEntity(entity, FALSE);
  }
  m_arrListEntity.clear();
  if (m_pUpOneLevel) {
    RemoveThumbnail(m_pUpOneLevel.get());
    m_pUpOneLevel.reset();
  }
  // Raw pointers that may point at destroyed entities are cleared.
  m_pSceneVideo = nullptr;
  m_pLastImported = nullptr;
  m_lstImportedNow.clear();
  m_pPressedEntity = nullptr;
  m_pPicked = nullptr;
  // The worker has been joined: its object may go from this thread.
  m_pmoMediaClip.reset();
  m_pmoThumbClip.reset();
  for (HBITMAP* image :
       {&m_hAudioThumb, &m_hSceneOpenIcon, &m_hSceneCloseIcon, &m_hSceneNormalIcon, &m_hMoreIcon, &m_hMediaIcon,
        &m_hInUseIcon, &m_hShadowConvertingIcon, &m_hShadowReadyIcon, &m_h3DIcon, &m_hReportVideoIcon,
        &m_hReportMusicIcon, &m_hReportPhotoIcon, &m_hReportFolderIcon, &m_hReportFolderUpIcon}) {
    // Each handle is nulled after deletion, so the destructor's second DestroyWindow finds nothing
    // left to delete.
    if (*image) DeleteObject(*image);
    *image = nullptr;
  }
  return CVirtualRoom::DestroyWindow();
}

BOOL CMediaRoom::DeleteEntity(ENTITY* entity) { return DestroyEntity(entity, FALSE); }

// ---------------------------------------------------------------------------
// The list fill

LRESULT CMediaRoom::RefreshItems() {
  // Redraw stays off while the list is rebuilt, and the selection is kept by entity pointer
  // because indices change.
  if (m_pList) m_pList->SetRedraw(FALSE);
  std::vector<ENTITY*> selected;
  if (m_bRestoreSelection) {
    ENTITY* entity = nullptr;
    for (int i = GetNextSelected(-1, &entity); i >= 0; i = GetNextSelected(i, &entity))
      selected.push_back(entity);
  }
  if (m_pList) m_pList->DeleteAllItems();
  m_arrListEntity.clear();

  // File view: Show All lists matching entities outside the marker folder, and a folder view lists
  // those carrying the current folder's key.
  if (m_nMediaView == kFileView) {
    const BOOL wide = GetDefaultSetting() ? GetDefaultSetting()->IsProject16x9() : FALSE;
    for (ENTITY* entity : m_arrEntity) {
      if (!entity || !MatchesCategory(entity)) continue;
      if (m_bShowAll) {
        if (!entity->HasFolderKey(MARKER_FOLDER_KEY)) m_arrListEntity.push_back(entity);
      } else if (entity->HasFolderKey(m_strCurrentFolder)) {
        if (m_strCurrentFolder != MARKER_FOLDER_KEY) {
          m_arrListEntity.push_back(entity);
        } else if (auto* photo = dynamic_cast<IMAGEENTITY*>(entity)) {
          // The hidden folder of background pictures shows those of the project's aspect.
          if ((photo->m_nAspectClass == 2 && wide) || (photo->m_nAspectClass == 1 && !wide))
            m_arrListEntity.push_back(entity);
        }
      }
    }
  } else if (m_nMediaView == kSceneView && m_pSceneVideo) {
    // Scene view: the up item comes first, then those of the video's scenes that belong to this
    // room.
    m_arrListEntity.push_back(m_pUpOneLevel.get());
    for (VIDEOENTITY* scene : m_pSceneVideo->m_arrScenes)
      if (scene && scene->m_nRoomKind == ROOM_KIND_MEDIA) m_arrListEntity.push_back(scene);
    if (m_pSceneVideo->m_bCustomScenesPending) {
      // Marks of the scene store become scenes once the video is opened.
      const std::vector<MediaSceneRange> ranges =
          IsDvdVrEntity(*m_pSceneVideo)
              ? CustomSceneRanges(m_pSceneVideo->m_strFileName, m_pSceneVideo->m_llInPoint, m_pSceneVideo->m_llOutPoint)
              : CustomSceneRanges(m_pSceneVideo->m_strFileName, m_pSceneVideo->m_llLength);
      for (std::size_t i = 0; i < ranges.size(); ++i) {
        const MediaSceneRange& range = ranges[i];
        // Marks the clip does not reach make no scene outside it.
        if (range.end <= range.start ||
            !SceneFitsVideo(range.start, range.end, m_pSceneVideo->m_llInPoint, m_pSceneVideo->m_llOutPoint) ||
            FindSceneIndex(m_pSceneVideo, range.start, range.end, FALSE) >= 0)
          continue;
        // Custom scenes are named by their 1-based position among all marks, so skipped marks
        // leave gaps in the numbering.
        const CString name = CustomSceneName(static_cast<int>(i + 1));
        if (VIDEOENTITY* scene = CreateSceneEntity(m_pSceneVideo, range.start, range.end, name.GetString())) {
          m_pSceneVideo->m_arrScenes.push_back(scene);
          m_arrListEntity.push_back(scene);
        }
      }
      // Clearing the pending flag means the store's marks are turned into scenes once per video.
      m_pSceneVideo->m_bCustomScenesPending = 0;
    }
  }

  // The virtual count is set before the selection is restored so that the indices exist.
  SetVirtualItemCount(static_cast<int>(m_arrListEntity.size()));
  if (m_bRestoreSelection) {
    for (std::size_t i = 0; i < m_arrListEntity.size(); ++i)
      if (std::find(selected.begin(), selected.end(), m_arrListEntity[i]) != selected.end())
        SelectRange(static_cast<int>(i), static_cast<int>(i), TRUE);
  }
  // The sort runs through this room's override, which also reorders the thumbnail queue.
  SortByColumn(GetSortColumn(), IsSortAscending());
  CVirtualRoom::RefreshItems();
  if (m_pList) m_pList->SetRedraw(TRUE);
  m_bRestoreSelection = FALSE;
  return 0;
}

int CMediaRoom::SortByColumn(int column, BOOL ascending) {
  const int result = CVirtualRoom::SortByColumn(column, ascending);
  // The thumbnail queue is reordered after each sort to follow the new list order.
  ReorderThumbnailQueue();
  return result;
}

namespace {

// The up-one-level item is the only ".." media entity without a file name.
bool IsUpItem(const MEDIAENTITY& entity) {
  return entity.m_strFileName.IsEmpty() && CString(entity.m_szName) == L"..";
}

// Per-column sort callback: non-media entities or a missing list compare as equal, and the up item
// is found by IsUpItem rather than by the room's pointer.
template <int Column>
int CompareColumn(ENTITY* a, ENTITY* b, CLibListCtrl* list) {
  auto* first = dynamic_cast<MEDIAENTITY*>(a);
  auto* second = dynamic_cast<MEDIAENTITY*>(b);
  if (!first || !second || !list) return 0;
  const ENTITY* up = IsUpItem(*first) ? a : IsUpItem(*second) ? b : nullptr;
  return CompareMediaItems(Column, *first, *second, list->SortAscending() != FALSE, up);
}

}  // namespace

void CMediaRoom::InitSortCallbacks() {
  // Ties the five callbacks to the column count.
  static_assert(kMediaReportColumns == 5);
  m_mapSortFunc[0] = &CompareColumn<0>;
  m_mapSortFunc[1] = &CompareColumn<1>;
  m_mapSortFunc[2] = &CompareColumn<2>;
  m_mapSortFunc[3] = &CompareColumn<3>;
  m_mapSortFunc[4] = &CompareColumn<4>;
}

// ---------------------------------------------------------------------------
// Deletion

BOOL CMediaRoom::DeleteSelected(int deleteFiles) {
  // The worker is stopped for the whole deletion and restarted on both exits.
  if (m_pList) m_pList->SetRedraw(FALSE);
  StopThumbnailThread();
  if (!m_bShowAll && !m_strCurrentFolder.IsEmpty() && !deleteFiles) {
    // Inside a user folder "delete" takes the items out of the folder only.
    RemoveSelectedFromFolder(m_strCurrentFolder);
    if (m_pList) m_pList->SetRedraw(TRUE);
    StartThumbnailThread();
    NotifyParent(WM_ROOM_ITEMS_CHANGED, 0);
    return TRUE;
  }
  ENTITY* entity = nullptr;
  // The first pass drops pending thumbnails and gathers the leaving entities, so that files can be
  // judged against the whole leaving set.
  std::vector<ENTITY*> leaving;
  for (int i = GetNextSelected(-1, &entity); i >= 0; i = GetNextSelected(i, &entity)) {
    if (entity && entity->m_nRoomKind == ROOM_KIND_MEDIA) RemovePendingThumbnail(entity);
    if (entity) leaving.push_back(entity);
  }
  const std::vector<ENTITY*> filesGo = deleteFiles ? FilesThatMayGo(leaving) : std::vector<ENTITY*>();

  const int view = m_nMediaView;
  // After a removal the walk restarts from i - 1 because later items shift down; it ends if the
  // view changes.
  for (int i = GetNextSelected(-1, &entity); i >= 0 && m_nMediaView == view;) {
    const bool fileGoes = std::find(filesGo.begin(), filesGo.end(), entity) != filesGo.end();
    if (RemoveListItem(i, fileGoes ? TRUE : FALSE))
      i = GetNextSelected(i - 1, &entity);
    else
      i = GetNextSelected(i, &entity);
  }
  // A scene view left with no scenes returns to the file view; otherwise the list is rebuilt.
  if (m_nMediaView == kSceneView && m_pSceneVideo && m_pSceneVideo->m_arrScenes.empty())
    SetMediaView(kFileView, nullptr);
  else
    RefreshItems();
  if (m_pList) m_pList->SetRedraw(TRUE);
  StartThumbnailThread();
  return TRUE;
}

BOOL CMediaRoom::DeleteListItem(int index, BOOL deleteFile) {
  ENTITY* entity = index >= 0 && index < static_cast<int>(m_arrListEntity.size())
                       ? m_arrListEntity[static_cast<std::size_t>(index)]
                       : nullptr;
  // A single item's file is deleted only when no other entity still uses it.
  const bool fileGoes = deleteFile && entity && MayDeleteFileOf(entity, {entity});
  return RemoveListItem(index, fileGoes ? TRUE : FALSE);
}

bool CMediaRoom::MayDeleteFileOf(ENTITY* entity, const std::vector<ENTITY*>& leaving) {
  auto* media = dynamic_cast<MEDIAENTITY*>(entity);
  // The up item and marker-folder entities do not delete their file.
  if (!media || IsUpOneLevel(entity) || media->HasFolderKey(MARKER_FOLDER_KEY)) return false;
  std::vector<CString> staying;
  // Every media entity not leaving counts as staying, with its name decrypted for
  // MayDeleteMediaFile.
  for (ENTITY* other : m_arrEntity) {
    auto* file = dynamic_cast<MEDIAENTITY*>(other);
    if (file && std::find(leaving.begin(), leaving.end(), other) == leaving.end())
      staying.push_back(DecryptMediaName(file->m_strFileName));
  }
  return MayDeleteMediaFile(DecryptMediaName(media->m_strFileName), staying) != FALSE;
}

std::vector<ENTITY*> CMediaRoom::FilesThatMayGo(const std::vector<ENTITY*>& leaving) {
  std::vector<ENTITY*> going;
  std::vector<CString> paths;
  for (ENTITY* entity : leaving) {
    if (!MayDeleteFileOf(entity, leaving)) continue;
    // Programs of one stream, or one file by two paths: asked about once.
    const CString path = DecryptMediaName(static_cast<MEDIAENTITY*>(entity)->m_strFileName);
    // Paths that IsSameMediaFile matches to one already accepted are skipped, so each file is
    // asked about once.
    if (std::any_of(paths.begin(), paths.end(), [&path](const CString& seen) { return IsSameMediaFile(seen, path); }))
      continue;
    paths.push_back(path);
    going.push_back(entity);
  }
  return going;
}

BOOL CMediaRoom::RemoveListItem(int index, BOOL deleteFile) {
  if (!m_pList || index < 0 || index >= m_pList->GetItemCount() ||
      index >= static_cast<int>(m_arrListEntity.size()))
    return FALSE;
  ENTITY* entity = m_arrListEntity[static_cast<std::size_t>(index)];
  if (!entity) return FALSE;
  // A pending conversion task for a media item that is not in use is withdrawn before the item
  // goes.
  if (auto* media = dynamic_cast<MEDIAENTITY*>(entity);
      media && !IsUpOneLevel(entity) && media->m_nInUse <= 0 && NeedsConversion(media))
    TrevalinHelper::RemoveTask(media->m_strFileName, 2, FALSE);
  if (IsUpOneLevel(entity)) return FALSE;

  // File view: confirm the file deletion, then drop the item from the list control,
  // m_arrListEntity and the thumbnail queues, detach it and destroy it.
  if (m_nMediaView != kSceneView) {
    if (deleteFile && !ConfirmDeleteFile(entity)) return FALSE;
    m_pList->DeleteItem(index);
    m_arrListEntity.erase(m_arrListEntity.begin() + index);
    RemoveFromThumbnailQueues(entity);
    DetachEntity(entity);
    SetVirtualItemCount(static_cast<int>(m_arrListEntity.size()));
    DestroyEntity(entity, deleteFile);
    return TRUE;
  }

  // Scene view: the scene is owned by m_pSceneVideo, so it is erased from that video's list and
  // deleted here rather than through DestroyEntity.
  auto* scene = static_cast<VIDEOENTITY*>(entity);
  if (!m_pSceneVideo) return TRUE;
  auto& scenes = m_pSceneVideo->m_arrScenes;
  const auto it = std::find(scenes.begin(), scenes.end(), scene);
  if (it == scenes.end()) return TRUE;
  SceneManager store(m_pSceneVideo->m_strFileName);
  std::vector<SceneManager::Mark> marks;
  // The first custom mark starting at the scene's in point is removed from the store, which is
  // then written back.
  if (store.GetAllCustomScene(marks)) {
    for (const SceneManager::Mark& mark : marks)
      if (mark.first == scene->m_llInPoint) {
        store.RemoveScene(mark.first);
        store.WriteToRV();
        break;
      }
  }
  m_pList->DeleteItem(index);
  m_arrListEntity.erase(m_arrListEntity.begin() + index);
  SetVirtualItemCount(static_cast<int>(m_arrListEntity.size()));
  scenes.erase(it);
  RemoveFromThumbnailQueues(scene);
  RemoveThumbnail(scene);
  // Pointers that may name the scene are cleared before it is deleted.
  if (m_pLastImported == scene) m_pLastImported = nullptr;
  std::erase(m_lstImportedNow, scene);
  if (m_pPressedEntity == scene) m_pPressedEntity = nullptr;
  delete scene;
  return TRUE;
}

BOOL CMediaRoom::ClearMedia(BOOL deleteFiles) {
  // The worker stops and both thumbnail lists are emptied under their locks, so no ready or
  // pending entry outlives its entity.
  StopThumbnailThread();
  {
    CAutoLock lock(m_csThumbReady);
    m_lstThumbReady.clear();
  }
  {
    CAutoLock lock(m_csThumbQueue);
    m_lstPendingThumb.clear();
    m_mapThumbTicket.clear();
  }
  m_arrListEntity.clear();
  if (m_pList) m_pList->DeleteAllItems();
  m_pSceneVideo = nullptr;
  // File deletions are judged over the whole set before any entity goes, so a file shared only
  // among these entities may be deleted.
  const std::vector<ENTITY*> filesGo = deleteFiles ? FilesThatMayGo(m_arrEntity) : std::vector<ENTITY*>();
  while (!m_arrEntity.empty()) {
    ENTITY* entity = m_arrEntity.front();
    m_arrEntity.erase(m_arrEntity.begin());
    const bool fileGoes = std::find(filesGo.begin(), filesGo.end(), entity) != filesGo.end();
    DestroyEntity(entity, fileGoes ? TRUE : FALSE);
  }
  m_nMediaView = kFileView;
  m_strCurrentFolder.Empty();
  RefreshItems();
  return TRUE;
}

BOOL CMediaRoom::DeleteCategory(CString folderKey, CStringArray* files) {
  // Adds the stored, undecrypted file name of each media entity of this room kind that carries the
  // key; no entity is removed, and a null array collects nothing.
  for (ENTITY* entity : m_arrEntity) {
    auto* media = dynamic_cast<MEDIAENTITY*>(entity);
    if (media && media->m_nRoomKind == ROOM_KIND_MEDIA && media->HasFolderKey(folderKey) && files)
      files->Add(media->m_strFileName);
  }
  return TRUE;
}

void CMediaRoom::SetCurrentFolder(CString folderKey) {
  m_strCurrentFolder = folderKey;
  // Choosing a folder always returns to the file view.
  SetMediaView(kFileView, nullptr);
}

BOOL CMediaRoom::GetEntityKey(CString& key, ENTITY* entity) {
  auto* media = dynamic_cast<MEDIAENTITY*>(entity);
  if (!media || media->m_nRoomKind != ROOM_KIND_MEDIA) return FALSE;
  // The key is the stored file name as it is.
  key = media->m_strFileName;
  return TRUE;
}

// ---------------------------------------------------------------------------
// The thumbnail timer

LRESULT CMediaRoom::OnThumbnailTimer(UINT_PTR timerId, UINT elapseMs) {
  // One-shot timer: it is killed on entry and set again only while work remains, taking at most
  // one ready poster per tick.
  KillTimer(timerId);
  ENTITY* taken = nullptr;
  {
    CAutoLock lock(m_csThumbReady);
    if (!m_lstThumbReady.empty()) {
      taken = m_lstThumbReady.front();
      m_lstThumbReady.pop_front();
    }
  }
  // Painting and the panel's handler run outside the lock: the worker needs
  // it to hand over its next poster, and the panel may stop the worker.
  if (!IsThumbnailWorkerIdle()) {
    // While the worker runs, every kFullRepaintTicks-th tick repaints all items and other ticks
    // repaint only the item whose poster arrived.
    if (++m_nTimerTicks >= kFullRepaintTicks) {
      m_nTimerTicks = 0;
      RedrawAllItems();
    } else if (taken && m_pList) {
      const int index = FindListIndex(taken);
      if (index >= 0) m_pList->RedrawItems(index, index);
    }
  }
  if (taken) NotifyParent(kNotifyThumbnailMade, reinterpret_cast<LPARAM>(taken));
  bool again = false;
  {
    // Read under the finished lock: once the worker is idle, all it made is listed.
    CAutoLock lock(m_csThumbReady);
    again = !IsThumbnailWorkerIdle() || !m_lstThumbReady.empty();
  }
  // The unreadable photos are told in one message once every result is in:
  // the worker may go idle a hop before its last result arrives.
  if (!again && !m_lstUnreadableToTell.empty() && IsThumbnailWorkPending()) again = true;
  if (again) {
    SetTimer(timerId, elapseMs);
  } else {
    // With nothing left, a final repaint is done, the worker stopped and the unreadable pictures
    // told once.
    RedrawAllItems();
    StopThumbnailThread();
    TellUnreadablePictures();
  }
  return 0;
}

// ---------------------------------------------------------------------------
// List handlers

BOOL CMediaRoom::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // Only notifications from the room's own list are handled here; click and begin-drag set their
  // own result, and unknown codes fall to the base class.
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (m_pList && header && header->hwndFrom == m_pList->GetSafeHwnd()) {
    if (header->code == NM_CLICK) {
      const LRESULT answer = OnClick();
      if (result) *result = answer;
      return TRUE;
    }
    if (header->code == LVN_BEGINDRAG) {
      OnBeginDrag(reinterpret_cast<const NMLISTVIEW*>(lParam), result);
      return TRUE;
    }
    LRESULT answer = 0;
    switch (header->code) {
      case NM_RCLICK:
        answer = OnRightClick();
        break;
      case LVN_GETDISPINFOW:
        answer = OnGetDispInfo(reinterpret_cast<NMLVDISPINFOW*>(lParam));
        break;
      case LVN_GETINFOTIPW:
        answer = OnGetInfoTip(reinterpret_cast<NMLVGETINFOTIPW*>(lParam));
        break;
      case LVN_BEGINLABELEDITW:
        answer = OnBeginLabelEdit(reinterpret_cast<const NMLVDISPINFOW*>(lParam));
        break;
      case LVN_ENDLABELEDITW:
        answer = OnEndLabelEdit(reinterpret_cast<const NMLVDISPINFOW*>(lParam));
        break;
      case LVN_KEYDOWN: {
        const auto* key = reinterpret_cast<const NMLVKEYDOWN*>(lParam);
        // LVKF flags are turned into the shift and control booleans OnKeyDown takes.
        OnKeyDown(key->wVKey, (key->flags & LVKF_SHIFT) != 0, (key->flags & LVKF_CONTROL) != 0);
        break;
      }
      default:
        return CVirtualRoom::OnNotify(wParam, lParam, result);
    }
    if (result) *result = answer;
    return TRUE;
  }
  return CVirtualRoom::OnNotify(wParam, lParam, result);
}

LRESULT CMediaRoom::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LIST_ITEMPRESSED) return OnItemPressed();
  if (message == WM_LIST_ITEMACTIVATE) return OnItemActivate();
  // Import message boxes and raw-conversion questions arrive as window messages, so they run on
  // the window's thread.
  if (message == kMsgImportMessageBox || message == kMsgAskRawConversion) return OnImportRequest(message, lParam);
  if (message == kMsgRunOnRoomThread) {
    // lParam is read as a pointer to a std::function<void()> and run at once; 1 is returned even
    // for a null pointer.
    if (lParam) (*reinterpret_cast<const std::function<void()>*>(lParam))();
    return 1;
  }
  return CVirtualRoom::WindowProc(message, wParam, lParam);
}

LRESULT CMediaRoom::OnBeginDrag(const NMLISTVIEW* drag, LRESULT* result) {
  if (drag) m_nDragItem = drag->iItem;
  GetCursorPos(&m_ptDrag);
  // With a selection, the list's animation timer stops and the parent learns a drag began; in the
  // file view with nothing selected, the parent only gets the plain notice and result is left as
  // it was.
  if (GetSelectedCount() > 0) {
    if (m_pList) m_pList->KillTimer(CLibListCtrl::kAniTimer);
    NotifyParent(WM_ROOM_DRAG_BEGUN, 0);
  } else if (m_nMediaView == kFileView) {
    NotifyParent(WM_ROOM_ALWAYS_NOTIFY, 0);
    return 0;
  }
  if (result) *result = 0;
  return 0;
}

LRESULT CMediaRoom::OnClick() {
  if (m_nMediaView == kFileView) {
    if (GetSelectedCount() == 0) {
      NotifyParent(WM_ROOM_ALWAYS_NOTIFY, 0);
      return 0;
    }
    ENTITY* entity = nullptr;
    // A click on the hot sub-item of a single selected video that has scenes or pending marks
    // enters its scene view.
    if (GetSelectedCount() == 1 && m_pList && m_pList->GetHotSubItem() >= 0 && GetNextSelected(-1, &entity) >= 0) {
      auto* video = dynamic_cast<VIDEOENTITY*>(entity);
      if (video && (!video->m_arrScenes.empty() || video->m_bCustomScenesPending)) {
        NotifyParent(kNotifyViewEntered, 0);
        SwitchView(kSceneView, video->m_strFileName.GetString());
        NotifyParent(WM_ROOM_ALWAYS_NOTIFY, 0);
        return 0;
      }
    }
    return OnListClick();
  }
  if (m_nMediaView == kSceneView) {
    const int hot = GetHotItem();
    if (hot < 0) return 0;
    // In the scene view, a click on the up item with nothing selected returns to the file view.
    if (hot < static_cast<int>(m_arrListEntity.size()) && IsUpOneLevel(m_arrListEntity[static_cast<std::size_t>(hot)]) &&
        GetSelectedCount() == 0) {
      NotifyParent(kNotifyViewEntered, 0);
      SetMediaView(kFileView, nullptr);
    }
    NotifyParent(WM_ROOM_ALWAYS_NOTIFY, 0);
    return 0;
  }
  return OnListClick();
}

LRESULT CMediaRoom::OnItemActivate() {
  if (m_nMediaView == kFileView) {
    ENTITY* first = nullptr;
    // File-view activation counts only when the first selected item is the one last pressed.
    if (GetNextSelected(-1, &first) >= 0 && first == m_pPressedEntity) NotifyParent(kNotifyActivate, 0);
  } else if (m_nMediaView == kSceneView) {
    NotifyParent(kNotifyActivate, 0);
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Set-up

void CMediaRoom::SetOwnerCallback(OwnerCallback callback, void* owner) {
  m_pfnHostCallback = callback;
  m_pHostCallbackOwner = owner;
}

void CMediaRoom::HandOver(CStringArray* paths) {
  // Paths go to the owner's callback only when one was set.
  if (m_pfnHostCallback) m_pfnHostCallback(this, paths, m_pHostCallbackOwner);
}

void CMediaRoom::SetImportProgressCallback(ImportProgressCallback callback, int context, int scale) {
  m_pfnImportProgress = callback;
  m_nImportProgressContext = context;
  m_nImportProgressScale = scale;
}

void CMediaRoom::SetProgressRange(int start, int end) {
  m_nProgressRangeStart = start;
  m_nProgressRangeEnd = end;
}

void CMediaRoom::DetachPreview() {
  // The engine draws into no window; nothing holds one.
}

void CMediaRoom::PickLastImported() {
  // Of the items this import added, the one the list shows last.
  std::vector<MEDIAENTITY*> imported;
  for (ENTITY* entity : m_lstImportedNow)
    if (auto* media = dynamic_cast<MEDIAENTITY*>(entity)) imported.push_back(media);
  // The pick follows the list's current sort column and direction.
  m_pLastImported = PickLastImportedOf(std::move(imported), GetSortColumn(), IsSortAscending() != FALSE);
  m_pPicked = m_pLastImported;
}

void CMediaRoom::SelectLastImported(int firstItem) {
  if (!m_pLastImported) return;
  // A non-zero firstItem deselects item 0 instead of selecting the pick.
  if (firstItem) {
    SelectRange(0, 0, FALSE);
    return;
  }
  const int index = FindListIndex(m_pLastImported);
  // A pick not in the current list, such as one in another folder, selects nothing.
  if (index < 0) return;
  SelectRange(index, index, TRUE);
  EnsureVisible(index);
}
