#pragma once
// The items that the rooms of the library panel list. An entity is plain data:
// the room that lists it creates it on the heap, fills the fields of its own
// kind and destroys it through the virtual destructor (CVirtualRoom::DeleteEntity).

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "host_sdk/core/types.h"
#include "library_frame/host_entities.h"
#include "library_frame/plaventa_info_clip.h"

// Room-kind bits: which kind of room item an entity is. The ordinary items of
// a room carry the room's CVirtualRoom::GetRoomType.
enum : int {
  ROOM_KIND_MEDIA = 2,
  ROOM_KIND_COLORBOARD = 4,
  ROOM_KIND_EFFECT = 8,
  ROOM_KIND_TRANSITION = 32,
  ROOM_KIND_COMPOSER = 64,
  ROOM_KIND_TITLE_EFFECT = 1024,  // effect entries of the title room
  ROOM_KIND_TITLE = 2048,
  ROOM_KIND_HOLIDAY_PACK = 0x1000,
  ROOM_KIND_TEMPLATE_OBJECT = 0x4000,  // picture-in-picture objects and particle templates
  ROOM_KIND_EFFECT_ENTRY = 0x10000,
  ROOM_KIND_TRANSITION_ENTRY = 0x20000,
  ROOM_KIND_TITLE_ENTRY = 0x40000,
  ROOM_KIND_TEMPLATE_PACK = 0x200000,
  ROOM_KIND_COMMUNITY_PIP = 0x400000,
  ROOM_KIND_COMMUNITY_TITLE = 0x800000,
  ROOM_KIND_SPECIAL_ENTRY = 0x1000000,
};

inline constexpr int kTemplateKeyLength = 37;  // 36 characters and the terminator

// Media items. The media-property fields are copies of the media engine's
// information items (named by their number), filled by the media room at import.
class MEDIAENTITY : public ENTITY {
 public:
  MEDIAENTITY();

  // True for a source that is not ordinary two-dimensional (stereo mode other than 1).
  bool HasNonDefaultState() const { return m_nStereoMode != 1; }

  // The name given at import: the file's path, possibly carrying a program or
  // segment index (DecryptMediaName turns it into the path).
  CString m_strFileName;
  std::int64_t m_llFileSize = 0;  // item 6
  FILETIME m_ftCreated{};
  int m_nMediaKind = 0;     // 1 video, 2 photo, 3 audio (item 0)
  int m_nMediaSubtype = 0;  // item 1, the file format
  int m_nVideoSubtype = 0;  // item 2
  int m_nAudioSubtype = 0;  // item 3
  std::atomic<int> m_bThumbnailDone{0};  // set when the thumbnail is taken over
  std::int64_t m_llDuration = 0;  // media engine time unit
  int m_nStereoMode = 1;          // 1 two-dimensional; 2 to 5 the stereo layouts
  // Whether the entity holds one of the library's references on its file
  // (FileLocker); the media room takes and gives it back only through this
  // flag, so every reference taken is released once.
  bool m_bHoldsFileRef = false;
  // Whether the file is an HD video as the engine's probe answered: -1 until
  // asked, then kept, so a delete or a close never opens the file again.
  int m_nHDVideo = -1;
};

class IMAGEENTITY : public MEDIAENTITY {
 public:
  IMAGEENTITY();

  int m_nWidth = 0;   // item 4
  int m_nHeight = 0;  // item 5
  int m_nInfo15 = 0;
  // 0 not classified, 1 classified and not wide, 2 width / height within 1.72..1.82 (16:9).
  int m_nAspectClass = 0;
};

class VIDEOENTITY : public MEDIAENTITY {
 public:
  VIDEOENTITY();

  int m_nWidth = 0;   // item 4
  int m_nHeight = 0;  // item 5
  int m_nInfo16 = 0;
  int m_nInfo17 = 0;
  float m_fInfo18 = 0.0f;
  int m_nVideoMode = 0;  // 0, 1 or 2 (item 19: 1 and 2 kept, anything else 0)
  int m_nInfo20 = 0;
  int m_nInfo4096 = 0;
  int m_nInfo4097 = 0;
  int m_nInfo4098 = 0;
  int m_nInfo4100 = 0;
  std::int64_t m_llLength = 0;       // item 7, frames
  std::int64_t m_llLength2 = 0;      // item 7 again
  std::int64_t m_llSoundLength = 0;  // item 7 when the file has sound (item 24), else 0
  std::int64_t m_llInPoint = 0;
  std::int64_t m_llOutPoint = 0;  // item 7
  // The video's scenes (VIDEOENTITY items of scene state 2). The video owns
  // them; the media room destroys them, with their thumbnails, before the video.
  std::vector<VIDEOENTITY*> m_arrScenes;
  int m_nDisplayAspectX = 0;  // items 21 and 22, or the engine's ratio for a stereo source
  int m_nDisplayAspectY = 0;
  int m_nInfo10 = 0;
  int m_nInfo4099 = 0;
  int m_nSceneState = 1;  // 1 a video, 2 a scene of one
  int m_bCustomScenesPending = 0;
  int m_nProgramIndex = 0;  // the stream program of a transport stream
  int m_nInfo16388 = 0;
  int m_nInfo19 = 0;
  int m_nShadowState = 0;  // 0 no shadow file needed, 1 wanted and not ready, 2 ready
};

class AUDIOENTITY : public MEDIAENTITY {
 public:
  AUDIOENTITY();

  HBITMAP m_hThumbnail = nullptr;  // the media room's shared audio picture, not owned
  std::int64_t m_llLength = 0;     // item 7
  std::int64_t m_llLength2 = 0;    // item 9
  int m_nInfo4096 = 0;
  int m_nInfo4097 = 0;
  int m_nInfo4098 = 0;
  int m_nInfo4100 = 0;
  int m_nInfo4099 = 0;
  int m_nInfo10 = 0;
};

// One variation (or single track) of a music composer title.
class COMPOSERENTITY : public ENTITY {
 public:
  COMPOSERENTITY();

  CString m_strTrack;  // what the music engine returns for the variation
  CString m_strInfo1;
  CString m_strSongName;
  CString m_strDisplayName;
  CString m_strInfo3;
  std::int64_t m_llFrames = 0;  // target duration in seconds times the frames per second
  // 1 for each variation of a title; the engine's value for a single-track title.
  int m_nPlaceable = 0;
};

class BASE_TEMPLATE_ENTITY : public ENTITY {
 public:
  BASE_TEMPLATE_ENTITY();

  CString m_strCategory;
  FILETIME m_ftCreated{};   // of the template's list file or host item
  int m_nTemplateType = 0;  // 0 preset, 1 custom, 2 downloaded
  int m_b16x9 = 1;
  wchar_t m_szTemplateKey[kTemplateKeyLength] = {};
  wchar_t m_szParentTemplateKey[kTemplateKeyLength] = {};
  int m_bThumbReady = 0;
  int m_b3D = 0;  // a 3D type is given and is not "3D-Like"
};

class TITLE_TEMPLATE_ENTITY : public BASE_TEMPLATE_ENTITY {
 public:
  TITLE_TEMPLATE_ENTITY();

  int m_nTemplateIndex = 0;  // in the host's title-template list
};

class PIPOBJECT_ENTITY : public BASE_TEMPLATE_ENTITY {
 public:
  PIPOBJECT_ENTITY();

  CString m_strScriptPath;
  int m_bKeepAspectRatio = 1;
  std::int64_t m_llDurationFrames = 0;
  float m_fThumbnailPercent = 0.0f;  // the template's thumbnail percentage divided by 100
  int m_bFadeIn = 0;
  int m_bFadeOut = 0;
  int m_nPipType = 2;  // template sub-type
  CString m_strThumbPath;
  CString m_strObjectPath;
};

// A community item; the community room sets its type code and room kind.
class PV_ENTITY : public ENTITY {
 public:
  PV_ENTITY();

  PlaventaInfoClip m_Info;
  int m_nReserved = 0;
  int m_nPageMode = -1;  // mode of the community room that made it
  ENTITY* m_pLocalTemplate = nullptr;  // the installed template of the item; not owned
};

// A downloaded community pack in a template room.
class PLAVENTA_PACK_ENTITY : public ENTITY {
 public:
  PLAVENTA_PACK_ENTITY();

  HBITMAP m_hPackBitmap = nullptr;  // skin image, not owned
  CString m_strPageUrl;
  CString m_strFileUrl;
  CString m_strThumbnailUrl;
  CString m_strTitle;  // also the display name
};

class SUB_FOLDER_ENTITY : public ENTITY {
 public:
  SUB_FOLDER_ENTITY();

  CString m_strFolder;
};

// Video effects and transitions.
class DSPENTITY : public ENTITY {
 public:
  DSPENTITY();

  // Thumbnail pixels of the largest poster size (width x height x 4), if made.
  std::unique_ptr<BYTE[]> m_pThumbnail;
  // The effect id, also the entity's persistent key.
  CStringA m_strId;
  int m_nNumericId = 0;  // the effect's category code (300: audio transitions)
  int m_nReserved = 0;
  int m_nEngineFlag = 0;  // what the effect engine reports for the id (3D)
};

class TRANSITIONENTITY : public DSPENTITY {
 public:
  TRANSITIONENTITY();
};

class EFFECTENTITY : public DSPENTITY {
 public:
  EFFECTENTITY();

  int m_nAccelClass = 0;  // 0, 1, 2 or 8, given by the effect room
};
