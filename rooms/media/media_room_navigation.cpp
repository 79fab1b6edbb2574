// The media room's views, categories and selection. Every selection answer
// skips the up-one-level item: it is never counted or returned as selected.

#include <algorithm>

#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/ui/skin.h"
#include "rooms/media/media_room.h"

namespace {

// The array's order sets GetItemInfo's index: 0 all, 1 video, 2 audio, 3 photo, 4 3D.
struct Category {
  int value;
  UINT name;
};
constexpr Category kCategories[] = {{CMediaRoom::kAllCategories, IDS_MEDIA_CATEGORY_ALL},
                                    {CMediaRoom::kCategoryVideo, IDS_MEDIA_CATEGORY_VIDEO},
                                    {CMediaRoom::kCategoryAudio, IDS_MEDIA_CATEGORY_AUDIO},
                                    {CMediaRoom::kCategoryPhoto, IDS_MEDIA_CATEGORY_PHOTO},
                                    {CMediaRoom::kCategoryStereo, IDS_MEDIA_CATEGORY_3D}};

// A scene state of 2 rules out scenes even when some are listed. Otherwise a video counts if it
// has scenes or custom scenes are pending. A null video never counts.
bool HasScenes(const VIDEOENTITY* video) {
  return video && video->m_nSceneState != 2 && (!video->m_arrScenes.empty() || video->m_bCustomScenesPending);
}

}  // namespace

// The item is named ".." with media kind 2. Its picture comes from the layout's tag first, then
// the global tag. Width and height are set only when GetObject fills a whole BITMAP, and the
// bitmap is deleted once handed to InsertThumbnail.
std::unique_ptr<IMAGEENTITY> CMediaRoom::CreateUpOneLevelItem() {
  auto item = std::make_unique<IMAGEENTITY>();
  item->m_nRoomKind = ROOM_KIND_MEDIA;
  item->m_nMediaKind = 2;
  CopyEditObjectName(item->m_szName, L"..");
  HBITMAP image = nullptr;
  if (CTessellor* layout = GetLayout()) layout->LoadImageTag(L"ROOM_MEDIA_UPONELEVEL", &image);
  if (!image) ::LoadImageTag(L"ROOM_MEDIA_UPONELEVEL", &image);
  if (image) {
    InsertThumbnail(image, item.get());
    BITMAP bm{};
    if (GetObject(image, sizeof bm, &bm) == sizeof bm) {
      item->m_nWidth = bm.bmWidth;
      item->m_nHeight = bm.bmHeight;
    }
    DeleteObject(image);
  }
  return item;
}

BOOL CMediaRoom::SetMediaView(int view, ENTITY* entity) {
  if (view == kFileView) {
    if (m_nMediaView == kFileView) return TRUE;
    // The video whose scenes were shown is reselected in the file list. If FindListIndex gives -1,
    // SelectRange(-1, -1, FALSE) only clears the selection and still returns TRUE.
    VIDEOENTITY* former = m_pSceneVideo;
    m_nMediaView = kFileView;
    m_pSceneVideo = nullptr;
    RefreshItems();
    NotifyParent(kNotifyViewChanged, 0);
    NotifyParent(WM_ROOM_ALWAYS_NOTIFY, 0);
    const int index = FindListIndex(former);
    m_bSelChangePending = SelectRange(index, index, FALSE);
    return TRUE;
  }
  if (view != kSceneView || !entity) return FALSE;
  auto* video = dynamic_cast<VIDEOENTITY*>(entity);
  if (!video) return FALSE;
  if (m_nMediaView == kSceneView && m_pSceneVideo == video) return TRUE;
  // A video without scenes gives way to the last selected video that has them, in list order. If
  // there is none, the view stays as it was and FALSE is returned.
  VIDEOENTITY* shown = HasScenes(video) ? video : nullptr;
  if (!shown) {
    // The last selected video that has scenes stands in.
    ENTITY* selected = nullptr;
    for (int i = GetNextSelected(-1, &selected); i >= 0; i = GetNextSelected(i, &selected))
      if (auto* candidate = dynamic_cast<VIDEOENTITY*>(selected); HasScenes(candidate)) shown = candidate;
  }
  if (!shown) return FALSE;
  m_pSceneVideo = shown;
  m_nMediaView = kSceneView;
  RefreshItems();
  NotifyParent(kNotifyViewChanged, 0);
  m_bSelChangePending = FALSE;
  NotifyParent(WM_ROOM_ALWAYS_NOTIFY, 0);
  return TRUE;
}

void CMediaRoom::SwitchView(int mode, const wchar_t* file) {
  if (mode == kSceneView) {
    // A file not found leaves entity null, so SetMediaView returns FALSE and nothing changes.
    const int index = FindEntityIndexByFile(file, TRUE);
    ENTITY* entity = nullptr;
    if (index >= 0) GetEntity(index, &entity, TRUE);
    SetMediaView(kSceneView, entity);
    return;
  }
  SetMediaView(mode, nullptr);
}

BOOL CMediaRoom::ClearCurrentFolder() {
  if (m_nMediaView != kFileView) return FALSE;
  m_strCurrentFolder.Empty();
  // The qualified call runs this class's RefreshItems, even if a subclass overrides it.
  CMediaRoom::RefreshItems();
  return TRUE;
}

void CMediaRoom::ClearSelectedMediaText() {
  const int hot = GetHotItem();
  // Acts only when the hot item is the up-one-level row and a folder is open. It then clears
  // m_strLastFolderKey on each selected media item.
  if (hot < 0 || hot >= static_cast<int>(m_arrListEntity.size()) ||
      !IsUpOneLevel(m_arrListEntity[static_cast<std::size_t>(hot)]) || m_strCurrentFolder.IsEmpty())
    return;
  ENTITY* entity = nullptr;
  for (int i = GetNextSelected(-1, &entity); i >= 0; i = GetNextSelected(i, &entity))
    if (dynamic_cast<MEDIAENTITY*>(entity)) entity->m_strLastFolderKey.Empty();
  RefreshItems();
}

BOOL CMediaRoom::RefreshIfMarkerFolder() {
  if (m_strCurrentFolder != MARKER_FOLDER_KEY) return FALSE;
  RefreshItems();
  return TRUE;
}

BOOL CMediaRoom::GetItemInfo(int index, int* value, wchar_t* text, int capacity) {
  // The index must be from 0 to 4, and value is required. text is optional and is cut to
  // capacity-1 characters plus a terminator: capacity 4 with "Video" gives "Vid".
  if (index < 0 || index >= static_cast<int>(std::size(kCategories)) || !value) return FALSE;
  *value = kCategories[index].value;
  if (text && capacity > 0) {
    const CString name = LoadResString(kCategories[index].name);
    const int count = std::min(name.GetLength(), capacity - 1);
    for (int i = 0; i < count; ++i) text[i] = name[i];
    text[count] = L'\0';
  }
  return TRUE;
}

BOOL CMediaRoom::MatchesCategory(ENTITY* entity) {
  auto* media = dynamic_cast<MEDIAENTITY*>(entity);
  if (!media) return FALSE;
  // The category is a bit mask, and any one matching bit is enough. The kinds are 2 photo, 1 video
  // and 3 audio. 3D goes by stereo mode, not kind: with video|stereo, an audio item in stereo mode
  // 2 matches.
  const int category = GetCategory();
  if ((category & kCategoryPhoto) && media->m_nMediaKind == 2) return TRUE;
  if ((category & kCategoryVideo) && media->m_nMediaKind == 1) return TRUE;
  if ((category & kCategoryAudio) && media->m_nMediaKind == 3) return TRUE;
  if ((category & kCategoryStereo) && media->m_nStereoMode != 1) return TRUE;
  return FALSE;
}

// ---------------------------------------------------------------------------
// Selection

int CMediaRoom::GetSelectedCount() {
  if (!m_pList) return 0;
  int count = static_cast<int>(m_pList->GetSelectedCount());
  // Only row 0 is checked for the up-one-level item, and it is taken off the count when selected.
  if (count > 0 && !m_arrListEntity.empty() && IsUpOneLevel(m_arrListEntity.front()) &&
      (m_pList->GetItemState(0, LVIS_SELECTED) & LVIS_SELECTED))
    --count;
  return std::max(count, 0);
}

int CMediaRoom::GetNextSelected(int after, ENTITY** entity) {
  if (!m_pList) return -1;
  // The scan stops at the shorter of the list and m_arrListEntity. An after of -1 starts at row 0.
  // The entity is left untouched when -1 is returned.
  const int count = std::min(m_pList->GetItemCount(), static_cast<int>(m_arrListEntity.size()));
  for (int i = std::max(after + 1, 0); i < count; ++i) {
    if (!(m_pList->GetItemState(i, LVIS_SELECTED) & LVIS_SELECTED)) continue;
    ENTITY* found = m_arrListEntity[static_cast<std::size_t>(i)];
    if (!found || IsUpOneLevel(found)) continue;
    if (entity) *entity = found;
    return i;
  }
  return -1;
}

int CMediaRoom::GetItemCount(BOOL listItems) {
  // In scene view the count is the scene video's number of scenes, whatever listItems says.
  if (m_nMediaView == kSceneView && m_pSceneVideo) return static_cast<int>(m_pSceneVideo->m_arrScenes.size());
  if (listItems) return m_pList ? m_pList->GetItemCount() : 0;
  return static_cast<int>(m_arrEntity.size());
}

BOOL CMediaRoom::SelectRange(int first, int last, BOOL keep) {
  if (!m_pList || last < first) return FALSE;
  if (!keep) {
    // Index -1 applies the state to every item, so keep FALSE clears all selection, focus, cut and
    // drop marks and unloads the clip.
    m_pList->SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED | LVIS_CUT | LVIS_DROPHILITED);
    m_pList->Invalidate(FALSE);
    if (m_pmoMediaClip) m_pmoMediaClip->Unload();
  }
  const int count = m_pList->GetItemCount();
  // The range is clipped to the list: first -3, last 2 with 2 items selects rows 0 and 1. A range
  // wholly outside the list selects nothing but still returns TRUE.
  if ((first < 0 && last < 0) || (first >= count && last >= count)) return TRUE;
  for (int i = std::max(first, 0); i <= std::min(last, count - 1); ++i)
    m_pList->SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
  return TRUE;
}

void CMediaRoom::DeselectAll() {
  if (!m_pList) return;
  const int count = m_pList->GetItemCount();
  // Only the selection bit is cleared; focus and other states stay.
  for (int i = 0; i < count; ++i) m_pList->SetItemState(i, 0, LVIS_SELECTED);
}

LRESULT CMediaRoom::OnItemPressed() {
  const int hot = GetHotItem();
  ENTITY* entity = nullptr;
  // The entity under the hot item is remembered, or null when there is none.
  m_pPressedEntity = hot >= 0 && GetEntity(hot, &entity, TRUE) ? entity : nullptr;
  return 0;
}
