#pragma once
// The record in which the host keeps one media-room item (a file or a user
// folder) in its own project. The writer fills it, the list's owner frees it
// with delete, which frees the arrays with it. The texts are fixed-size
// fields: a reader takes at most the field's size and never relies on a
// terminator being there.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "host_sdk/core/types.h"

inline constexpr int kMediaRoomRecordText = 260;

// One scene of a video.
struct MEDIA_ROOM_SCENE {
  wchar_t szName[kMediaRoomRecordText] = {};
  std::int64_t llInPoint = 0;
  std::int64_t llOutPoint = 0;
};

struct MEDIA_ROOM_ITEM {
  enum Kind { kVideo = 0, kAudio = 1, kPhoto = 2, kFolder = 3 };
  int nKind = kVideo;
  int bImport = 1;
  wchar_t szFile[kMediaRoomRecordText] = {};  // media name, not decoded
  wchar_t szName[kMediaRoomRecordText] = {};
  int nStereoMode = 1;
  std::unique_ptr<wchar_t[][kMediaRoomRecordText]> pFolderKeys;
  unsigned nFolderKeyCount = 0;
  std::unique_ptr<MEDIA_ROOM_SCENE[]> pScenes;
  unsigned nSceneCount = 0;
  int nReserved = 0;
};
using MediaRoomItemList = std::vector<MEDIA_ROOM_ITEM*>;

// The text of a record field, read up to its terminator or its end.
inline CString ReadRecordText(const wchar_t (&field)[kMediaRoomRecordText]) {
  const wchar_t* end = std::find(field, field + kMediaRoomRecordText, L'\0');
  CString text;
  for (const wchar_t* c = field; c != end; ++c) text += *c;
  return text;
}

// Copies at most maxChars characters of text into the field; the rest of the
// field is zero, so the text always ends within it.
inline void WriteRecordText(wchar_t (&field)[kMediaRoomRecordText], const CString& text,
                            int maxChars = kMediaRoomRecordText - 1) {
  std::fill(field, field + kMediaRoomRecordText, L'\0');
  const int count = std::min({text.GetLength(), maxChars, kMediaRoomRecordText - 1});
  for (int i = 0; i < count; ++i) field[i] = text[i];
}
