/*
 * Builds media entities on the heap for room tests: a video, a photo or an audio entity. Each is
 * marked as a media-room item with media kind 1, 2 or 3, takes its file name, and copies that name
 * into its edit name. The caller receives the raw pointer.
 */
#pragma once
// Media entities for the room tests, filled as an import would fill them.

#include <cstdint>

#include "library_frame/library_entity.h"

namespace rooms_test {

inline VIDEOENTITY* Video(const wchar_t* file, std::int64_t length = 1000, int program = 0) {
  auto* video = new VIDEOENTITY();
  video->m_nRoomKind = ROOM_KIND_MEDIA;
  video->m_nMediaKind = 1;
  video->m_strFileName = file;
  video->m_llLength = length;
  // The out point equals the length, so a new video spans the whole clip, for example 1000 by
  // default.
  video->m_llOutPoint = length;
  video->m_nProgramIndex = program;
  CopyEditObjectName(video->m_szName, file);
  return video;
}

inline IMAGEENTITY* Photo(const wchar_t* file, int aspectClass = 1) {
  auto* photo = new IMAGEENTITY();
  photo->m_nRoomKind = ROOM_KIND_MEDIA;
  photo->m_nMediaKind = 2;
  photo->m_nAspectClass = aspectClass;
  photo->m_strFileName = file;
  CopyEditObjectName(photo->m_szName, file);
  return photo;
}

inline AUDIOENTITY* Audio(const wchar_t* file) {
  auto* audio = new AUDIOENTITY();
  audio->m_nRoomKind = ROOM_KIND_MEDIA;
  audio->m_nMediaKind = 3;
  audio->m_strFileName = file;
  CopyEditObjectName(audio->m_szName, file);
  return audio;
}

}  // namespace rooms_test
