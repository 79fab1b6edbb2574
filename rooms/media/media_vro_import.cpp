/*
 * Builds media-room entities for DVD-VR recordings, one per segment. ImportDvdVrSegments loads the
 * file, checks that it is a recording and walks its segments. For each segment,
 * BuildVroSegmentEntity builds the file's entity and ApplyVroSegment overwrites its timing, size
 * and aspect with the segment's values. The target decides which segments are already present and
 * stores the new ones.
 */
#include "rooms/media/media_vro_import.h"

#include <vector>

#include "host_sdk/core/trace.h"
#include "host_sdk/media/frame_time.h"
#include "host_sdk/media/media_name.h"
#include "host_sdk/media/media_object.h"
#include "host_sdk/media/scene_manager.h"

bool IsDvdVrEntity(const MEDIAENTITY& entity) {
  return entity.m_nMediaSubtype == MEDIA_FORMAT_DVD_VR || entity.m_nMediaSubtype == MEDIA_FORMAT_DVD_VR_MPEG1;
}

void ApplyVroSegment(VIDEOENTITY& video, const VRO_CACHE_INFO& info, std::int64_t baseFrame) {
  std::int64_t in = 0, out = 0, offset = 0;
  NormalizeVRInOutTime(info, &in, &out, &offset);
  // A reversed range collapses to zero length. For example, in=100 and out=400 with offset 1000
  // and base 0 give length 300, in-point 1000 and out-point 1300.
  if (in >= out) in = out;
  const std::int64_t length = out - in;
  video.m_llLength = length;
  video.m_llLength2 = length;
  video.m_llSoundLength = length;
  video.m_llInPoint = baseFrame + offset;
  video.m_llOutPoint = video.m_llInPoint - in + out;
  video.m_nWidth = info.nWidth;
  video.m_nHeight = info.nHeight;
  video.m_nInfo16 = info.nFrameRateNum;
  // The file's duration and aspect are its first recording's; each segment keeps its own.
  video.m_nInfo17 = info.nFrameRateDen;
  // A negative span is clamped to 0.
  video.m_llDuration = std::max<std::int64_t>(0, info.llEndTime - info.llStartTime);
  // Only non-stereo and 2D items take the segment's aspect; other stereo modes keep the aspect the
  // file's entity got.
  if (video.m_nStereoMode == MO_STEREO_NONE || video.m_nStereoMode == MO_STEREO_2D) {
    video.m_nDisplayAspectX = info.nAspectX;
    video.m_nDisplayAspectY = info.nAspectY;
  }
  // Segments are told apart by the index their name carries, not by a program.
  video.m_nProgramIndex = 0;
}

std::unique_ptr<MEDIAENTITY> BuildVroSegmentEntity(IMediaObject& engine, const MediaEntitySource& source,
                                                   const VRO_CACHE_INFO& info, std::int64_t baseFrame, UINT* reason) {
  std::unique_ptr<MEDIAENTITY> entity = BuildMediaEntity(engine, source, reason);
  auto* video = dynamic_cast<VIDEOENTITY*>(entity.get());
  if (!video) return nullptr;
  ApplyVroSegment(*video, info, baseFrame);
  if (source.withScenes) {
    // The file's marks belong to all its segments: only those inside this one count.
    SceneManager scenes(DecryptMediaName(source.mediaName), &engine);
    std::vector<SceneManager::Mark> marks;
    // The flag is set when at least one stored mark lies in [in-point, out-point); otherwise it
    // stays 0.
    video->m_bCustomScenesPending = 0;
    if (scenes.GetAllCustomScene(marks))
      for (const SceneManager::Mark& mark : marks)
        if (mark.first >= video->m_llInPoint && mark.first < video->m_llOutPoint) video->m_bCustomScenesPending = 1;
  }
  return entity;
}

BOOL ImportDvdVrSegments(IMediaImportTarget& target, IMediaObject& engine, const CString& mediaName,
                         const CString& displayName, BOOL withScenes) {
  int wanted = -1;
  // The decrypted name carries a segment index, or leaves -1, meaning every segment is imported.
  const CString path = DecryptMediaName(mediaName, &wanted);
  if (engine.LoadClip(path, 0, 0, 0) < 0) return FALSE;
  int kind = 0;
  int format = 0;
  engine.GetMediaInfo(MO_INFOTYPE_MEDIATYPE, &kind);
  engine.GetMediaInfo(MO_INFOTYPE_MEDIASUBTYPE, &format);
  const int count = engine.GetVROSegmentNum();
  if (kind != MO_MEDIA_VIDEO || (format != MEDIA_FORMAT_DVD_VR && format != MEDIA_FORMAT_DVD_VR_MPEG1) ||
      count <= 0 || wanted >= count) {
    ddumpf(L"CMediaRoom::ImportVroFile %s: no DVD-VR segments", path.GetString());
    return FALSE;
  }
  const CString name = displayName.IsEmpty() ? DefaultDisplayName(path) : displayName;
  // A failed segment query stops the loop, but segments already added stay added and TRUE is still
  // returned. Segments already imported or refused by the builder are skipped.
  for (int f = 0; f < count; ++f) {
    VRO_CACHE_INFO info{};
    if (engine.GetVROCacheInfo(f, &info) < 0) break;
    if (wanted >= 0 && f != wanted) continue;
    MediaEntitySource source;
    source.mediaName = EncryptMediaName(path, f);
    if (target.IsImported(source.mediaName)) continue;
    if (f == 0 || wanted >= 0) {
      source.displayName = name;
    } else {
      // For example, segment 2 of "Trip" is named "Trip (2)", while segment 0 keeps the plain
      // name.
      source.displayName.Format(L"%s (%d)", name.GetString(), f);
    }
    source.withScenes = withScenes;
    // Base 0 keeps each in-point at the segment's own place on the file's timeline.
    std::unique_ptr<MEDIAENTITY> entity = BuildVroSegmentEntity(engine, source, info, 0, nullptr);
    if (!entity) continue;
    // Segments are filed under the open folder whatever its kind.
    for (const CString& key : target.FolderKeysFor(false)) entity->AddFolderKey(key);
    // Like a stream's programs, a segment holds the file only when the open category shows it.
    target.AddProgramOrSegment(std::move(entity));
  }
  engine.SetStillStopping(FALSE);
  return TRUE;
}
