#include "rooms/media/media_room.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <initializer_list>

#include "host_sdk/core/os_version.h"
#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/gdi/gdi.h"
#include "host_sdk/media/frame_time.h"
#include "host_sdk/media/media_name.h"

namespace {

constexpr int kSmallSystemLimit = 800;
constexpr int kItemLimit = 2500;
// Systems below this version get the smaller item limit.
constexpr int kLimitOSVersion = 5;
constexpr int kMaxDisplayName = 79;
// DVD-VR recordings carry a segment index; transport streams a program.
constexpr int kFormatDvdVr1 = 6;
constexpr int kFormatDvdVr2 = 7;

CString Decoded(const MEDIAENTITY* entity, int* index = nullptr) {
  return DecryptMediaName(entity->m_strFileName, index);
}

int KindBit(const MEDIAENTITY* entity) {
  switch (entity->m_nMediaKind) {
    case 1:
      return 2;
    case 2:
      return 4;
    case 3:
      return 1;
    default:
      return 0;
  }
}

void CopyRecordText(wchar_t (&out)[kMediaRoomRecordText], const wchar_t* text, int maxChars) {
  std::wmemset(out, 0, kMediaRoomRecordText);
  if (!text) return;
  const std::size_t n = std::min<std::size_t>(std::wcslen(text), static_cast<std::size_t>(maxChars));
  std::wmemcpy(out, text, n);
}

}  // namespace

void FreeMediaRoomItem(MEDIA_ROOM_ITEM* item) {
  if (!item) return;
  delete[] item->pFolderKeys;
  delete[] item->pScenes;
  delete item;
}

CMediaRoom::CMediaRoom(CWnd* parent, CTessellor* layout, const RECT* rect, UINT id)
    : CVirtualRoom(parent, layout, rect, id) {
  m_nViewMode = 0;
  m_nCategory = kAllCategories;
  m_nSortColumn = 0;
}

CMediaRoom::~CMediaRoom() { DestroyWindow(); }

BOOL CMediaRoom::Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                        UINT id, UINT secondId, CTessellor* layout, int reserved) {
  if (!CreateRoomWindow(parent, layout, &rect, id)) return FALSE;
  m_pLayout = layout ? layout : GetLayoutManager();
  if (windowName) SetWindowTextW(windowName);
  if (!CreateList(className, windowName, style, rect, parent, id, secondId, m_pLayout, reserved, FALSE))
    return FALSE;
  m_nItemLimit = GetOSVersion() < kLimitOSVersion ? kSmallSystemLimit : kItemLimit;
  return TRUE;
}

BOOL CMediaRoom::DestroyWindow() {
  // Scenes belong to their video; free them before the base frees the videos.
  StopThumbnailThread();
  for (ENTITY* entity : m_arrEntity)
    if (auto* video = dynamic_cast<VIDEOENTITY*>(entity)) DeleteScenes(video);
  m_pSceneVideo = nullptr;
  m_pLastImported = nullptr;
  m_pPicked = nullptr;
  return CVirtualRoom::DestroyWindow();
}

// ---------------------------------------------------------------------------
// Room hooks

HBITMAP CMediaRoom::DrawItem(int index, POINT* dragOffset) { return DrawPlainItem(index, dragOffset); }

bool CMediaRoom::IsListed(const MEDIAENTITY* entity) const {
  if (entity->m_nRoomKind != ROOM_KIND_MEDIA) return false;
  if (!(KindBit(entity) & m_nCategory)) return false;
  if (m_bShowAll) return !entity->HasFolderKey(MARKER_FOLDER_KEY);
  return entity->HasFolderKey(m_strCurrentFolder) != FALSE;
}

LRESULT CMediaRoom::RefreshItems() {
  std::vector<ENTITY*> selected;
  if (m_bRestoreSelection) {
    ENTITY* entity = nullptr;
    for (int i = GetNextSelected(-1, &entity); i >= 0; i = GetNextSelected(i, &entity))
      selected.push_back(entity);
  }
  m_arrListEntity.clear();
  if (m_nMediaView == kSceneView && m_pSceneVideo) {
    for (VIDEOENTITY* scene : m_pSceneVideo->m_arrScenes) m_arrListEntity.push_back(scene);
  } else {
    for (ENTITY* entity : m_arrEntity)
      if (auto* media = dynamic_cast<MEDIAENTITY*>(entity); media && IsListed(media))
        m_arrListEntity.push_back(entity);
  }
  SetVirtualItemCount(static_cast<int>(m_arrListEntity.size()));
  if (m_pList && !selected.empty()) {
    for (std::size_t i = 0; i < m_arrListEntity.size(); ++i)
      if (std::find(selected.begin(), selected.end(), m_arrListEntity[i]) != selected.end())
        m_pList->SetItemState(static_cast<int>(i), LVIS_SELECTED, LVIS_SELECTED);
  }
  m_bRestoreSelection = FALSE;
  return CVirtualRoom::RefreshItems();
}

void CMediaRoom::DeleteScenes(VIDEOENTITY* video) {
  for (VIDEOENTITY* scene : video->m_arrScenes) {
    RemoveFromThumbnailQueues(scene);
    RemoveThumbnail(scene);
    if (m_pLastImported == scene) m_pLastImported = nullptr;
    if (m_pPicked == scene) m_pPicked = nullptr;
    delete scene;
  }
  video->m_arrScenes.clear();
}

BOOL CMediaRoom::DeleteEntity(ENTITY* entity) {
  if (!entity) return FALSE;
  RemoveFromThumbnailQueues(entity);
  RemoveThumbnail(entity);
  if (auto* video = dynamic_cast<VIDEOENTITY*>(entity)) {
    DeleteScenes(video);
    if (m_pSceneVideo == video) {
      m_pSceneVideo = nullptr;
      m_nMediaView = kFileView;
    }
  }
  if (m_pLastImported == entity) m_pLastImported = nullptr;
  if (m_pPicked == entity) m_pPicked = nullptr;
  if (m_pLastAdded == entity) m_pLastAdded = nullptr;
  delete entity;
  return TRUE;
}

BOOL CMediaRoom::GetEntityKey(CString& key, ENTITY* entity) {
  auto* media = dynamic_cast<MEDIAENTITY*>(entity);
  if (!media || media->m_nRoomKind != ROOM_KIND_MEDIA) return FALSE;
  key = media->m_strFileName;
  return TRUE;
}

void CMediaRoom::InitSortCallbacks() {
  m_mapSortFunc[0] = [](ENTITY* a, ENTITY* b, CLibListCtrl* list) -> int {
    if (!a || !b) return 0;
    const int order = StrCmpLogicalW(a->m_szName, b->m_szName);
    return list && !list->SortAscending() ? -order : order;
  };
}

// ---------------------------------------------------------------------------
// Set-up

void CMediaRoom::SetOwnerCallback(OwnerCallback callback, void* owner) {
  m_pfnHostCallback = callback;
  m_pHostCallbackOwner = owner;
}

void CMediaRoom::HandOver(CStringArray* paths) {
  if (m_pfnHostCallback) m_pfnHostCallback(this, paths, m_pHostCallbackOwner);
}

void CMediaRoom::SetImportProgressCallback(ImportProgressCallback callback, int context, int scale) {
  m_pfnImportProgress = callback;
  m_nImportProgressContext = context;
  m_nImportProgressScale = scale;
}

// ---------------------------------------------------------------------------
// Import

void CMediaRoom::SetProgressRange(int start, int end) {
  m_nProgressRangeStart = start;
  m_nProgressRangeEnd = end;
}

void CMediaRoom::DetachPreview() {
  // No media object holds a display window yet.
}

void CMediaRoom::PickLastImported() { m_pPicked = m_pLastImported; }

void CMediaRoom::SelectLastImported(int firstItem) {
  if (!m_pLastImported) return;
  if (firstItem) {
    SelectRange(0, 0, FALSE);
    return;
  }
  const auto it = std::find(m_arrListEntity.begin(), m_arrListEntity.end(), m_pLastImported);
  if (it == m_arrListEntity.end()) return;
  const int index = static_cast<int>(it - m_arrListEntity.begin());
  SelectRange(index, index, TRUE);
  EnsureVisible(index);
}

void CMediaRoom::ExportEntityRecords(MediaRoomItemList* list) {
  if (!list) return;
  for (ENTITY* entity : m_arrEntity) {
    auto* media = dynamic_cast<MEDIAENTITY*>(entity);
    if (!media || media->HasFolderKey(MARKER_FOLDER_KEY)) continue;
    auto* item = new MEDIA_ROOM_ITEM();
    item->nKind = media->m_nMediaKind == 2   ? MEDIA_ROOM_ITEM::kPhoto
                  : media->m_nMediaKind == 3 ? MEDIA_ROOM_ITEM::kAudio
                                             : MEDIA_ROOM_ITEM::kVideo;
    CopyRecordText(item->szFile, media->m_strFileName.GetString(), kMediaRoomRecordText - 1);
    CopyRecordText(item->szName, media->m_szName, kMaxDisplayName);
    item->nStereoMode = media->m_nStereoMode;
    if (!media->m_lstFolderKeys.empty()) {
      item->nFolderKeyCount = static_cast<unsigned>(media->m_lstFolderKeys.size());
      item->pFolderKeys = new wchar_t[item->nFolderKeyCount][kMediaRoomRecordText];
      for (unsigned i = 0; i < item->nFolderKeyCount; ++i)
        CopyRecordText(item->pFolderKeys[i], media->m_lstFolderKeys[i].GetString(), kMediaRoomRecordText - 1);
    }
    if (auto* video = dynamic_cast<VIDEOENTITY*>(media); video && !video->m_arrScenes.empty()) {
      item->nSceneCount = static_cast<unsigned>(video->m_arrScenes.size());
      item->pScenes = new MEDIA_ROOM_SCENE[item->nSceneCount];
      for (unsigned i = 0; i < item->nSceneCount; ++i) {
        const VIDEOENTITY* scene = video->m_arrScenes[i];
        CopyRecordText(item->pScenes[i].szName, scene->m_szName, kMediaRoomRecordText - 1);
        item->pScenes[i].llInPoint = scene->m_llInPoint;
        item->pScenes[i].llOutPoint = scene->m_llOutPoint;
      }
    }
    list->push_back(item);
  }
}

// ---------------------------------------------------------------------------
// Scenes and views

BOOL CMediaRoom::AddScene(const CString& videoFile, std::int64_t start, std::int64_t end, const CString& name,
                          void*) {
  for (ENTITY* entity : m_arrEntity) {
    auto* video = dynamic_cast<VIDEOENTITY*>(entity);
    if (!video || video->m_strFileName != videoFile) continue;
    if (start < 0 || end <= start || end > video->m_llLength) return FALSE;
    // A scene shows its video's file between two frames.
    auto* scene = new VIDEOENTITY();
    scene->m_nRoomKind = ROOM_KIND_MEDIA;
    scene->m_strFileName = video->m_strFileName;
    scene->m_nMediaKind = video->m_nMediaKind;
    scene->m_nMediaSubtype = video->m_nMediaSubtype;
    scene->m_nVideoSubtype = video->m_nVideoSubtype;
    scene->m_nAudioSubtype = video->m_nAudioSubtype;
    scene->m_nStereoMode = video->m_nStereoMode;
    scene->m_nWidth = video->m_nWidth;
    scene->m_nHeight = video->m_nHeight;
    scene->m_nVideoMode = video->m_nVideoMode;
    scene->m_nDisplayAspectX = video->m_nDisplayAspectX;
    scene->m_nDisplayAspectY = video->m_nDisplayAspectY;
    scene->m_nProgramIndex = video->m_nProgramIndex;
    scene->m_llLength = video->m_llLength;
    scene->m_nSceneState = 2;
    scene->m_llInPoint = start;
    scene->m_llOutPoint = end;
    CopyEditObjectName(scene->m_szName, name.GetString());
    video->m_arrScenes.push_back(scene);
    if (m_nMediaView == kSceneView && m_pSceneVideo == video) RefreshItems();
    NotifyParent(WM_ROOM_ALWAYS_NOTIFY, 0);
    return TRUE;
  }
  return FALSE;
}

void CMediaRoom::RemoveAllScenes(const CString& videoFile) {
  for (ENTITY* entity : m_arrEntity)
    if (auto* video = dynamic_cast<VIDEOENTITY*>(entity); video && video->m_strFileName == videoFile) {
      if (m_pSceneVideo == video) m_arrListEntity.clear();
      DeleteScenes(video);
    }
  if (m_nMediaView == kSceneView) RefreshItems();
}

BOOL CMediaRoom::ClearCurrentFolder() {
  if (m_nMediaView != kFileView) return FALSE;
  m_strCurrentFolder.Empty();
  RefreshItems();
  return TRUE;
}

void CMediaRoom::SwitchView(int mode, const CString& file) {
  if (mode == kSceneView) {
    for (ENTITY* entity : m_arrEntity)
      if (auto* video = dynamic_cast<VIDEOENTITY*>(entity); video && video->m_strFileName == file) {
        m_pSceneVideo = video;
        m_nMediaView = kSceneView;
        RefreshItems();
        return;
      }
    return;
  }
  m_nMediaView = kFileView;
  m_pSceneVideo = nullptr;
  RefreshItems();
}

bool CMediaRoom::GetProgramCount(const CString&, int* count) {
  if (count) *count = -1;
  // Without a media engine object no file is known to be a multi-program stream.
  return false;
}

void CMediaRoom::SetShadowStateByFile(const CString& path, BOOL ready, BOOL clear) {
  for (std::size_t i = 0; i < m_arrEntity.size(); ++i) {
    auto* video = dynamic_cast<VIDEOENTITY*>(m_arrEntity[i]);
    if (!video || video->m_strFileName != path) continue;
    video->m_nShadowState = clear ? 0 : ready ? 2 : 1;
    const auto it = std::find(m_arrListEntity.begin(), m_arrListEntity.end(), video);
    if (m_pList && it != m_arrListEntity.end()) {
      const int index = static_cast<int>(it - m_arrListEntity.begin());
      m_pList->RedrawItems(index, index);
    }
    return;
  }
}

void CMediaRoom::RefreshSceneThumbnails(VIDEOENTITY*) {
  // Thumbnails are not built yet.
}

// ---------------------------------------------------------------------------
// Items by file

BOOL CMediaRoom::RemoveMissingFiles() {
  BOOL removed = FALSE;
  for (std::size_t i = m_arrEntity.size(); i-- > 0;) {
    auto* media = dynamic_cast<MEDIAENTITY*>(m_arrEntity[i]);
    if (!media || media->m_nRoomKind != ROOM_KIND_MEDIA) continue;
    std::error_code error;
    const CString path = Decoded(media);
    if (std::filesystem::exists(std::filesystem::path(WideToUtf8(path.View())), error)) continue;
    m_arrEntity.erase(m_arrEntity.begin() + static_cast<std::ptrdiff_t>(i));
    std::erase(m_arrListEntity, media);
    DeleteEntity(media);
    removed = TRUE;
  }
  if (removed) RefreshItems();
  return removed;
}

BOOL CMediaRoom::DeleteAllEntities(BOOL) {
  StopThumbnailThread();
  m_nMediaView = kFileView;
  m_pSceneVideo = nullptr;
  m_arrListEntity.clear();
  SetVirtualItemCount(0);
  std::vector<ENTITY*> kept;
  std::vector<ENTITY*> doomed;
  for (ENTITY* entity : m_arrEntity)
    (dynamic_cast<SUB_FOLDER_ENTITY*>(entity) ? kept : doomed).push_back(entity);
  m_arrEntity = kept;
  for (ENTITY* entity : doomed) DeleteEntity(entity);
  m_strCurrentFolder.Empty();
  RefreshItems();
  return TRUE;
}

BOOL CMediaRoom::RemoveItemAt(int index, BOOL) { return DeleteItem(index); }

bool CMediaRoom::SetVideoModeByFile(const wchar_t* path, int value) {
  if (!path) return false;
  bool any = false;
  for (ENTITY* entity : m_arrEntity) {
    auto* video = dynamic_cast<VIDEOENTITY*>(entity);
    if (!video || Decoded(video).CompareNoCase(path) != 0) continue;
    video->m_nVideoMode = value;
    for (VIDEOENTITY* scene : video->m_arrScenes) scene->m_nVideoMode = value;
    any = true;
  }
  return any;
}

bool CMediaRoom::SetDisplayAspectByFile(const wchar_t* path, int x, int y) {
  if (!path) return false;
  bool any = false;
  for (ENTITY* entity : m_arrEntity) {
    auto* video = dynamic_cast<VIDEOENTITY*>(entity);
    if (!video || Decoded(video).CompareNoCase(path) != 0) continue;
    video->m_nDisplayAspectX = x;
    video->m_nDisplayAspectY = y;
    for (VIDEOENTITY* scene : video->m_arrScenes) {
      scene->m_nDisplayAspectX = x;
      scene->m_nDisplayAspectY = y;
    }
    any = true;
  }
  return any;
}

void CMediaRoom::SetStereoModeByFile(int value, const wchar_t* path, int programIndex, int) {
  if (!path) return;
  for (ENTITY* entity : m_arrEntity) {
    auto* video = dynamic_cast<VIDEOENTITY*>(entity);
    if (!video || video->m_nProgramIndex != programIndex || Decoded(video).CompareNoCase(path) != 0) continue;
    video->m_nStereoMode = value;
    for (VIDEOENTITY* scene : video->m_arrScenes) scene->m_nStereoMode = value;
    RefreshSceneThumbnails(video);
    return;
  }
}

namespace {

void CollectInto(const std::vector<ENTITY*>& from, std::vector<ENTITY*>* list, BOOL* both) {
  bool videos = false;
  bool photos = false;
  for (ENTITY* entity : from) {
    if (dynamic_cast<VIDEOENTITY*>(entity)) {
      videos = true;
    } else if (dynamic_cast<IMAGEENTITY*>(entity)) {
      photos = true;
    } else {
      continue;
    }
    if (list) list->push_back(entity);
  }
  if (both && videos && photos) *both = TRUE;
}

}  // namespace

void CMediaRoom::CollectMediaEntities(std::vector<ENTITY*>* list, BOOL* both) {
  std::vector<ENTITY*> media;
  for (ENTITY* entity : m_arrEntity)
    if (!entity->HasFolderKey(MARKER_FOLDER_KEY)) media.push_back(entity);
  CollectInto(media, list, both);
}

void CMediaRoom::CollectSelectedMediaEntities(std::vector<ENTITY*>* list, BOOL* both) {
  std::vector<ENTITY*> selected;
  ENTITY* entity = nullptr;
  for (int i = GetNextSelected(-1, &entity); i >= 0; i = GetNextSelected(i, &entity))
    selected.push_back(entity);
  CollectInto(selected, list, both);
}

int CMediaRoom::GetMediaCount() {
  int count = static_cast<int>(m_arrEntity.size());
  for (ENTITY* entity : m_arrEntity)
    if (auto* video = dynamic_cast<VIDEOENTITY*>(entity))
      count += static_cast<int>(video->m_arrScenes.size());
  return count;
}

bool CMediaRoom::RemoveEntitiesByFile(const wchar_t* path, int) {
  bool any = false;
  for (int index = FindEntityIndexByFile(path, TRUE); index >= 0; index = FindEntityIndexByFile(path, TRUE)) {
    ENTITY* entity = m_arrEntity[static_cast<std::size_t>(index)];
    m_arrEntity.erase(m_arrEntity.begin() + index);
    std::erase(m_arrListEntity, entity);
    DeleteEntity(entity);
    any = true;
  }
  if (any) RefreshItems();
  return any;
}

BOOL CMediaRoom::SetInUseMark(const MEDIA_IN_USE_RECORD* record, int count) {
  if (!record) return FALSE;
  for (std::size_t i = 0; i < m_arrEntity.size(); ++i) {
    auto* media = dynamic_cast<MEDIAENTITY*>(m_arrEntity[i]);
    if (!media || media->m_nRoomKind != ROOM_KIND_MEDIA) continue;
    CString name = media->m_strFileName;
    if (auto* video = dynamic_cast<VIDEOENTITY*>(media)) {
      if (video->m_nMediaSubtype == kFormatDvdVr1 || video->m_nMediaSubtype == kFormatDvdVr2) {
        int segment = -1;
        name = Decoded(video, &segment);
        if (segment != record->nSegmentIndex) continue;
      } else if (video->m_nMediaSubtype == MEDIA_FORMAT_TRANSPORT_STREAM) {
        if (video->m_nProgramIndex != record->nProgramIndex) continue;
        name = Decoded(video);
      }
    }
    if (name.CompareNoCase(record->strPath.GetString()) != 0 || media->HasFolderKey(MARKER_FOLDER_KEY))
      continue;
    media->m_nInUse = count;
    const auto it = std::find(m_arrListEntity.begin(), m_arrListEntity.end(), media);
    if (m_pList && it != m_arrListEntity.end()) {
      const int index = static_cast<int>(it - m_arrListEntity.begin());
      m_pList->RedrawItems(index, index);
    }
    return TRUE;
  }
  return FALSE;
}

void CMediaRoom::ClearInUseMarks() {
  for (ENTITY* entity : m_arrEntity) entity->m_nInUse = 0;
  RedrawAllItems();
}

ENTITY* CMediaRoom::FindVideoByFile(const wchar_t* path, int programIndex, int segmentIndex) {
  if (!path) return nullptr;
  for (ENTITY* entity : m_arrEntity) {
    auto* media = dynamic_cast<MEDIAENTITY*>(entity);
    if (!media) continue;
    int index = -1;
    if (Decoded(media, &index) != path) continue;
    if (dynamic_cast<IMAGEENTITY*>(media)) return media;
    if (auto* video = dynamic_cast<VIDEOENTITY*>(media)) {
      if ((index != -1 && index == segmentIndex) || video->m_nProgramIndex == programIndex) return media;
    }
  }
  return nullptr;
}

void CMediaRoom::RenameSelectedToFileNames() {
  ENTITY* entity = nullptr;
  for (int i = GetNextSelected(-1, &entity); i >= 0; i = GetNextSelected(i, &entity)) {
    auto* media = dynamic_cast<MEDIAENTITY*>(entity);
    if (!media) continue;
    const std::filesystem::path file(WideToUtf8(Decoded(media).View()));
    CString name = CString(Utf8ToWide(file.filename().string()).c_str()).Left(kMaxDisplayName);
    CopyEditObjectName(media->m_szName, name.GetString());
  }
  SortByColumn(GetSortColumn(), IsSortAscending());
}

void CMediaRoom::ClearSelectedMediaText() {
  // Entities carry no second text yet.
}

BOOL CMediaRoom::RefreshIfMarkerFolder() {
  if (m_strCurrentFolder != MARKER_FOLDER_KEY) return FALSE;
  RefreshItems();
  return TRUE;
}

// ---------------------------------------------------------------------------
// Format texts

namespace {

constexpr UINT kUnknownCodeString = IDS_FORMAT_UNKNOWN;

bool UnknownCode(int code, CString* text) {
  if (text) text->Format(LoadResString(kUnknownCodeString).GetString(), code, 0);
  return false;
}

struct CodeString {
  int code;
  UINT string;
};

bool LookUp(std::initializer_list<CodeString> table, int code, CString* text) {
  for (const CodeString& entry : table)
    if (entry.code == code) {
      if (text) *text = LoadResString(entry.string);
      return true;
    }
  return UnknownCode(code, text);
}

}  // namespace

bool GetVideoCodecText(int code, CString* text) {
  return LookUp({{1, 791},
                 {2, 792},
                 {3, 4432},
                 {4, 4433},
                 {5, 10723},
                 {6, 789},
                 {7, 790},
                 {8, 10722},
                 {9, 796},
                 {10, 797},
                 {11, 798},
                 {12, 11814}},
                code, text);
}

bool GetMediaFormatText(int code, CString* text, int kind) {
  switch (kind) {
    case 1:
      return LookUp({{1, 791},
                     {2, 792},
                     {3, 793},
                     {4, 794},
                     {5, 4432},
                     {6, 4774},
                     {7, 799},
                     {8, 5705},
                     {9, 789},
                     {10, 790},
                     {11, 796},
                     {12, 797},
                     {13, 798},
                     {18, 11059},
                     {19, 11320},
                     {20, 11815},
                     {22, 11814}},
                    code, text);
    case 2:
      return LookUp({{1, 800},
                     {2, 801},
                     {3, 802},
                     {4, 803},
                     {5, 946},
                     {6, 947},
                     {7, 948},
                     {8, 949},
                     {9, 950},
                     {10, 951},
                     {11, 952},
                     {12, 4772},
                     {13, 17142},
                     {14, 17143}},
                    code, text);
    case 3:
      return LookUp({{2, 954},
                     {8, 954},
                     {3, 955},
                     {4, 3315},
                     {5, 953},
                     {6, 3314},
                     {7, 11811},
                     {9, 3318},
                     {10, 3319},
                     {11, 3320},
                     {13, 4771},
                     {14, 11425},
                     {32, 11761}},
                    code, text);
    default:
      return false;
  }
}
