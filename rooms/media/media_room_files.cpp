// The panel's look-ups and edits of the media room's items by file, and the
// texts of the engine's format codes.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <initializer_list>

#include "host_sdk/core/files.h"
#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/media/frame_time.h"
#include "host_sdk/media/media_name.h"
#include "rooms/media/media_room.h"
#include "rooms/media/media_scenes.h"

namespace {

// Display names made from file names are cut to this many characters, so a 100-character file name
// keeps its first 79.
constexpr int kMaxDisplayName = 79;
// DVD-VR recordings carry a segment index; transport streams a program.
constexpr int kFormatDvdVr1 = 6;
// Both codes are checked against m_nMediaSubtype in SetInUseMark, and they match codes 6 and 7 of
// the video format table below.
constexpr int kFormatDvdVr2 = 7;

// Gives the plain path of an item's stored name. When index is given, DecryptMediaName also writes
// the index carried in the name there: SetInUseMark reads it as a segment and FindVideoByFile
// compares it with segmentIndex.
CString Decoded(const MEDIAENTITY* entity, int* index = nullptr) {
  return DecryptMediaName(entity->m_strFileName, index);
}

}  // namespace

// The stored name is compared as is, not decoded and case-sensitive, so videoFile must be in
// stored form. The first media item with that name decides, and if it is not a video the result is
// null.
VIDEOENTITY* CMediaRoom::SceneVideoOf(const CString& videoFile) {
  for (ENTITY* entity : m_arrEntity) {
    auto* media = dynamic_cast<MEDIAENTITY*>(entity);
    if (media && media->m_strFileName == videoFile) return dynamic_cast<VIDEOENTITY*>(media);
  }
  return nullptr;
}

// Checks run in order: a null video is refused, a duplicate is reported before the range is
// checked, and then the range must be non-empty and fit the video. For example, start 300 and end
// 300 are refused by end <= start.
CMediaRoom::SceneAdded CMediaRoom::PutScene(VIDEOENTITY* video, std::int64_t start, std::int64_t end,
                                            const CString& name) {
  if (!video) return SceneAdded::kRefused;
  if (FindSceneIndex(video, start, end, FALSE) >= 0) return SceneAdded::kAlreadyThere;
  // A segment of a recording spans its own stretch of the file's timeline.
  if (end <= start || !SceneFitsVideo(start, end, video->m_llInPoint, video->m_llOutPoint)) return SceneAdded::kRefused;
  VIDEOENTITY* scene = CreateSceneEntity(video, start, end, name.GetString());
  if (!scene) return SceneAdded::kRefused;
  // The video owns its scenes' list, which GetMediaCount counts and the Set...ByFile methods
  // update along with the video.
  video->m_arrScenes.push_back(scene);
  return SceneAdded::kAdded;
}

// Both an added scene and one already there give TRUE and notify the parent. Only a refused scene
// gives FALSE, with no notice.
BOOL CMediaRoom::AddScene(const CString& videoFile, std::int64_t start, std::int64_t end, const CString& name,
                          void*) {
  VIDEOENTITY* video = SceneVideoOf(videoFile);
  if (!video) return FALSE;
  // Taken before PutScene, since switching views changes m_nMediaView and m_pSceneVideo.
  const bool shown = m_nMediaView == kSceneView && m_pSceneVideo == video;
  switch (PutScene(video, start, end, name)) {
    case SceneAdded::kRefused:
      return FALSE;
    case SceneAdded::kAlreadyThere:
      // Already there: the user is shown it rather than given a twin.
      if (!shown) SetMediaView(kSceneView, video);
      break;
    case SceneAdded::kAdded:
      // When the video's scenes are on screen, a refresh is enough; otherwise switching to its
      // scene view shows the new scene.
      if (shown)
        RefreshItems();
      else
        SetMediaView(kSceneView, video);
      break;
  }
  NotifyParent(WM_ROOM_ALWAYS_NOTIFY, 0);
  return TRUE;
}

// The count starts at -1, so a failed load or a file that is not a transport stream leaves it at
// -1 and returns false. The clip is unloaded after every successful load.
bool CMediaRoom::GetProgramCount(const CString& file, int* count) {
  if (count) *count = -1;
  if (!m_pmoMediaClip || m_pmoMediaClip->LoadClip(DecryptMediaName(file)) < 0) return false;
  // Only a transport stream has programs to count.
  int format = 0;
  const bool stream = m_pmoMediaClip->GetMediaInfo(1, &format) >= 0 && format == MEDIA_FORMAT_TRANSPORT_STREAM;
  if (stream && count) *count = m_pmoMediaClip->GetProgramCount();
  m_pmoMediaClip->Unload();
  return stream;
}

void CMediaRoom::SetShadowStateByFile(const CString& path, BOOL ready, BOOL clear) {
  for (std::size_t i = 0; i < m_arrEntity.size(); ++i) {
    auto* video = dynamic_cast<VIDEOENTITY*>(m_arrEntity[i]);
    if (!video || video->m_strFileName != path) continue;
    // Clear wins over ready: clear TRUE gives 0 whatever ready is, ready TRUE alone gives 2, and
    // both FALSE gives 1.
    video->m_nShadowState = clear ? 0 : ready ? 2 : 1;
    // m_arrListEntity holds the shown rows in order, so the position found is the row to redraw;
    // an item not shown is updated without a redraw.
    const auto it = std::find(m_arrListEntity.begin(), m_arrListEntity.end(), video);
    if (m_pList && it != m_arrListEntity.end()) {
      const int index = static_cast<int>(it - m_arrListEntity.begin());
      m_pList->RedrawItems(index, index);
    }
    // Only the first video with this stored name is updated.
    return;
  }
}


// Walks backward because removing by file can drop several items at once. For example, with 5
// items, removing two at i = 4 leaves 3, so i = 3 is skipped by the size check and i = 2 is still
// visited.
BOOL CMediaRoom::RemoveMissingFiles() {
  BOOL missing = FALSE;
  for (std::size_t i = m_arrEntity.size(); i-- > 0;) {
    if (i >= m_arrEntity.size()) continue;
    auto* media = dynamic_cast<MEDIAENTITY*>(m_arrEntity[i]);
    if (!media || media->m_nRoomKind != ROOM_KIND_MEDIA || PathFileExists(Decoded(media))) continue;
    missing = TRUE;
    // The scenes' video is among what goes: the file view lists it.
    if (m_nMediaView == kSceneView) SetMediaView(kFileView, nullptr);
    // The name is copied into a local first, so the string passed on does not belong to the item
    // being removed.
    const CString name = media->m_strFileName;
    RemoveEntitiesByFile(name.GetString());
  }
  return missing;
}

// Matches the decoded path without regard to case, so every matching video, such as several
// programs of one stream, and all their scenes get the value. The result tells whether any
// matched.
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

// Same matching as SetVideoModeByFile; the aspect's two parts are set together on each video and
// its scenes.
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

// A video must also match programIndex. With all == -1 the first match stops the loop and gets its
// thumbnails refreshed. Otherwise every matching video is set and nothing is refreshed. For a
// photo, the first match stops the loop.
void CMediaRoom::SetStereoModeByFile(int mode, const wchar_t* file, int programIndex, int all) {
  if (!file) return;
  RedrawAllItems();
  MEDIAENTITY* stopped = nullptr;
  for (ENTITY* entity : m_arrEntity) {
    auto* media = dynamic_cast<MEDIAENTITY*>(entity);
    if (!media || Decoded(media).CompareNoCase(file) != 0) continue;
    if (auto* video = dynamic_cast<VIDEOENTITY*>(media)) {
      if (video->m_nProgramIndex != programIndex) continue;
      video->m_nStereoMode = mode;
      for (VIDEOENTITY* scene : video->m_arrScenes) scene->m_nStereoMode = mode;
      if (all != -1) continue;
      stopped = video;
      break;
    }
    if (dynamic_cast<IMAGEENTITY*>(media)) {
      stopped = media;
      break;
    }
  }
  if (!stopped) return;
  // For a photo this is where the mode is set; a video already has it.
  stopped->m_nStereoMode = mode;
  RefreshSceneThumbnails(stopped);
}

namespace {

// Keeps videos and photos in their given order and skips everything else. list may be null when
// only both is wanted. both is only ever set to TRUE, so the caller must start it at FALSE.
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

// Items carrying the marker folder key are left out before sorting by kind.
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

// Every top-level item counts once and each video adds its scenes: three items, one a video with
// two scenes, give 5.
int CMediaRoom::GetMediaCount() {
  int count = static_cast<int>(m_arrEntity.size());
  for (ENTITY* entity : m_arrEntity)
    if (auto* video = dynamic_cast<VIDEOENTITY*>(entity))
      count += static_cast<int>(video->m_arrScenes.size());
  return count;
}

// Deletes the first remaining item for the file until none is found. The break stops an endless
// loop when a deletion fails at the same index. The second parameter is ignored.
BOOL CMediaRoom::RemoveEntitiesByFile(const wchar_t* file, int) {
  BOOL any = FALSE;
  for (int index = FindEntityIndexByFile(file, TRUE); index >= 0; index = FindEntityIndexByFile(file, TRUE)) {
    if (!DeleteListItem(index, FALSE)) break;
    any = TRUE;
  }
  return any;
}

// DVD-VR items match on the decoded name and segment, and transport streams on program and decoded
// name. Other items compare their stored name as is. Marker items never match. Only the first
// match is marked, and it gives TRUE.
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

// The decoded path is compared exactly and with case, unlike the other look-ups here. A photo
// matches on path alone. A video matches when its name's index equals segmentIndex, so
// segmentIndex -1 never matches that way, or when its program equals programIndex.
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
    // The name goes through a UTF-8 path to take its last part with the extension, so
    // "a/b/trip.mts" gives "trip.mts".
    const std::filesystem::path file(WideToUtf8(Decoded(media).View()));
    CString name = CString(Utf8ToWide(file.filename().string()).c_str()).Left(kMaxDisplayName);
    CopyEditObjectName(media->m_szName, name.GetString());
  }
  // The names just changed, so the list is sorted again with its current column and direction.
  SortByColumn(GetSortColumn(), IsSortAscending());
}

// ---------------------------------------------------------------------------
// Format texts

namespace {

constexpr UINT kUnknownCodeString = IDS_FORMAT_UNKNOWN;

// Formats the unknown-code text with the code, for example code 15 for the video codec table. It
// returns false, so callers can tell an unknown code apart while still getting a text.
bool UnknownCode(int code, CString* text) {
  if (text) text->Format(LoadResString(kUnknownCodeString).GetString(), code, 0);
  return false;
}

struct CodeString {
  int code;
  UINT string;
};

// The first entry with the code wins. text may be null when only the answer is wanted.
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
  return LookUp({{1, IDS_FORMAT_MPEG1},
                 {2, IDS_FORMAT_MPEG2},
                 {3, IDS_FORMAT_MPEG4},
                 {4, IDS_FORMAT_AVCHD},
                 {5, IDS_FORMAT_H264},
                 {6, IDS_FORMAT_AVI},
                 {7, IDS_FORMAT_WMV},
                 {8, IDS_FORMAT_HEVC},
                 {9, IDS_FORMAT_QUICKTIME},
                 {10, IDS_FORMAT_FLASH_VIDEO},
                 {11, IDS_FORMAT_DV},
                 {12, IDS_FORMAT_MOTION_JPEG}},
                code, text);
}

// kind picks a table whose strings name video containers, photo formats or audio formats. Codes
// absent from the chosen table, such as 14 to 17 for kind 1, get the unknown text and false.
bool GetMediaFormatText(int code, CString* text, int kind) {
  switch (kind) {
    case 1:
      return LookUp({{1, IDS_FORMAT_MPEG1},
                     {2, IDS_FORMAT_MPEG2},
                     {3, IDS_FORMAT_VCD},
                     {4, IDS_FORMAT_DVD_VIDEO},
                     {5, IDS_FORMAT_MPEG4},
                     {6, IDS_FORMAT_DVD_VR},
                     {7, IDS_FORMAT_DVD_PLUS_VR},
                     {8, IDS_FORMAT_MPEG2_TS},
                     {9, IDS_FORMAT_AVI},
                     {10, IDS_FORMAT_WMV},
                     {11, IDS_FORMAT_QUICKTIME},
                     {12, IDS_FORMAT_FLASH_VIDEO},
                     {13, IDS_FORMAT_DV},
                     {18, IDS_FORMAT_MATROSKA},
                     {19, IDS_FORMAT_3GP},
                     {20, IDS_FORMAT_WEBM},
                     {22, IDS_FORMAT_MOTION_JPEG}},
                    code, text);
    case 2:
      return LookUp({{1, IDS_FORMAT_BMP},
                     {2, IDS_FORMAT_JPEG},
                     {3, IDS_FORMAT_GIF},
                     {4, IDS_FORMAT_PNG},
                     {5, IDS_FORMAT_TIFF},
                     {6, IDS_FORMAT_TGA},
                     {7, IDS_FORMAT_PCX},
                     {8, IDS_FORMAT_ICO},
                     {9, IDS_FORMAT_WMF},
                     {10, IDS_FORMAT_EMF},
                     {11, IDS_FORMAT_JPEG2000},
                     {12, IDS_FORMAT_CAMERA_RAW},
                     {13, IDS_FORMAT_MPO},
                     {14, IDS_FORMAT_JPS}},
                    code, text);
    case 3:
      // Codes 2 and 8 share one text; each code appears once, so the table's order does not
      // matter.
      return LookUp({{2, IDS_FORMAT_MPEG_AUDIO},
                     {8, IDS_FORMAT_MPEG_AUDIO},
                     {3, IDS_FORMAT_WAV},
                     {4, IDS_FORMAT_AC3},
                     {5, IDS_FORMAT_MP3},
                     {6, IDS_FORMAT_WMA},
                     {7, IDS_FORMAT_AAC},
                     {9, IDS_FORMAT_VORBIS},
                     {10, IDS_FORMAT_FLAC},
                     {11, IDS_FORMAT_AIFF},
                     {13, IDS_FORMAT_AMR},
                     {14, IDS_FORMAT_LPCM},
                     {32, IDS_FORMAT_DTS}},
                    code, text);
    // An unknown kind gives false and leaves text untouched, unlike an unknown code.
    default:
      return false;
  }
}

