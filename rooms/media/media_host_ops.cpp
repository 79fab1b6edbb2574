/*
 * Matches media names, finds room entities by file, and moves frame counts to a new project rate.
 * A stored name is decoded into a path and an optional program or segment index before any
 * comparison. ConvertFrameRate walks every media entity through ConvertMediaEntityFrames. It then
 * records the new rate in m_dSceneMarkRate, so the next conversion starts scene marks from there.
 */
#include "rooms/media/media_host_ops.h"

#include <algorithm>

#include "host_sdk/media/frame_time.h"
#include "host_sdk/media/media_name.h"
#include "rooms/media/media_room.h"
#include "rooms/media/media_vro_import.h"

bool MediaNameMatches(const CString& stored, const CString& name) {
  int storedIndex = -1;
  int wantedIndex = -1;
  const CString storedPath = DecryptMediaName(stored, &storedIndex);
  const CString wantedPath = DecryptMediaName(name, &wantedIndex);
  if (storedPath.CompareNoCase(wantedPath) != 0) return false;
  // With a stored index of 2, a wanted index of -1 matches and a wanted index of 3 does not.
  return wantedIndex < 0 || wantedIndex == storedIndex;
}

void ConvertMediaEntityFrames(MEDIAENTITY& media, double marksRate, double rate) {
  // Whole-file lengths come from the time duration, measured at the current rate, and not from the
  // old frame counts.
  const std::int64_t frames = CNSTimeToFrameNumEX(media.m_llDuration);
  if (auto* video = dynamic_cast<VIDEOENTITY*>(&media)) {
    if (IsDvdVrEntity(media)) {
      // A segment of a recording is a stretch of its file: it keeps its place
      // there, counted in the new rate.
      video->m_llInPoint = FrameNumToFrameNum(video->m_llInPoint, marksRate, rate);
      // The out point is clamped to at least the in point, so the derived length is never
      // negative.
      video->m_llOutPoint = std::max(video->m_llInPoint, FrameNumToFrameNum(video->m_llOutPoint, marksRate, rate));
      const std::int64_t length = video->m_llOutPoint - video->m_llInPoint;
      video->m_llLength = length;
      video->m_llLength2 = length;
      // A sound length of 0 stays 0, so a file without sound gains none.
      if (video->m_llSoundLength > 0) video->m_llSoundLength = length;
    } else {
      video->m_llLength = frames;
      video->m_llLength2 = frames;
      video->m_llInPoint = 0;
      video->m_llOutPoint = frames;
      if (video->m_llSoundLength > 0) video->m_llSoundLength = frames;
    }
    for (VIDEOENTITY* scene : video->m_arrScenes) {
      // Only scenes that belong to the media room move; other scenes keep their marks.
      if (scene->m_nRoomKind != ROOM_KIND_MEDIA) continue;
      scene->m_llInPoint = FrameNumToFrameNum(scene->m_llInPoint, marksRate, rate);
      scene->m_llOutPoint = FrameNumToFrameNum(scene->m_llOutPoint, marksRate, rate);
    }
  } else if (auto* audio = dynamic_cast<AUDIOENTITY*>(&media)) {
    audio->m_llLength = frames;
    audio->m_llLength2 = frames;
  }
}

int CMediaRoom::FindEntityIndexByFile(const wchar_t* path, BOOL inList) {
  if (!path) return -1;
  const std::vector<ENTITY*>& entities = inList ? m_arrListEntity : m_arrEntity;
  // The list view may show fewer items than the vector holds, so the search stops at the smaller
  // count.
  const int count = inList ? std::min(GetItemCount(TRUE), static_cast<int>(entities.size()))
                           : static_cast<int>(entities.size());
  for (int i = 0; i < count; ++i) {
    auto* media = dynamic_cast<MEDIAENTITY*>(entities[static_cast<std::size_t>(i)]);
    if (media && MediaNameMatches(media->m_strFileName, path)) return i;
  }
  return -1;
}

void CMediaRoom::ConvertFrameRate() {
  // Files span their whole length again; scenes move from the rate their
  // marks were made in, which the room remembers across conversions.
  const double rate = GetCurrentFrameRate();
  // Each entity is converted in place, and the reverse order does not change the result.
  for (std::size_t i = m_arrEntity.size(); i-- > 0;) {
    if (auto* media = dynamic_cast<MEDIAENTITY*>(m_arrEntity[i])) ConvertMediaEntityFrames(*media, m_dSceneMarkRate, rate);
  }
  // This is set only after the loop, because every entity must convert from the old mark rate.
  m_dSceneMarkRate = rate;
}
