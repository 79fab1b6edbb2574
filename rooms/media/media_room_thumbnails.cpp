// The media room's pictures, scenes and the release of its entities.
// MakeThumbnail runs on the thumbnail worker with the worker's own engine
// object and reads only the copy made when the entity was queued; the rest,
// taking its results over included, runs on the GUI thread.

#include <algorithm>

#include "host_sdk/core/file_ops.h"
#include "host_sdk/core/files.h"
#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/gdi/gdi.h"
#include "host_sdk/gdi/image_utils.h"
#include "host_sdk/media/conversion_policy.h"
#include "host_sdk/media/media_name.h"
#include "host_sdk/media/shadow_mgr.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "library_frame/media_file_guard.h"
#include "rooms/media/media_room.h"
#include "rooms/media/media_vro_import.h"

namespace {

// Subtype values that MakeVideoPoster compares with the copied subtype. A recording with one of
// these subtypes and a nonzero in-point gets its poster from that in-point, not from the first
// frame.
constexpr int kFormatDvdVr1 = 6;
constexpr int kFormatDvdVr2 = 7;
// Longest display name, in characters, that CreateSceneEntity keeps for a scene; any longer name
// is cut to this length before it is copied.
constexpr int kMaxDisplayName = 79;

// Returns 0 when the engine fails the query (a negative result), so callers treat a missing value
// like a zero size. FitPosterInto and the 0:0 test in MakeVideoPoster rely on this.
unsigned InfoOf(IMediaObject* clip, int item) {
  int value = 0;
  return clip->GetMediaInfo(item, &value) >= 0 ? static_cast<unsigned>(value) : 0u;
}

}  // namespace

namespace {

// What the worker reads of a media entity, copied when it is queued.
struct MediaThumbInput : ThumbnailInput {
  // Decrypted path, so the worker never reads the entity's encrypted name.
  CString path;
  int kind = 0;
  int subtype = 0;
  int stereo = 0;
  int program = 0;
  bool video = false;
  bool dvdVr = false;
  // In-point of a video or scene, and the frame taken for scene and recording posters.
  std::int64_t inPoint = 0;
  int aspectX = 0;
  int aspectY = 0;
  // Taken from m_rcMaxPoster and clamped to at least 1, so an empty rectangle still yields a
  // one-pixel bitmap.
  int posterWidth = 1;  // the size of generated thumbnails
  int posterHeight = 1;
};

// What it made; a result that is dropped frees its picture.
struct MediaThumbResult : ThumbnailResult {
  // Stack results in CreateThumbnail and RenderPoster also free their picture here, when they go
  // out of scope after ApplyThumbnail has used it.
  ~MediaThumbResult() override {
    if (poster) DeleteObject(poster);
  }
  HBITMAP poster = nullptr;
  bool made = false;   // the entity's thumbnail is done
  bool ready = false;  // the list is told the picture changed
  bool unreadable = false;  // a photo whose picture cannot be decoded
  // Set only for videos; it tells ApplyThumbnail to write aspectX and aspectY back into the
  // entity.
  bool aspect = false;
  int aspectX = 0;
  int aspectY = 0;
};

MediaThumbInput InputOf(const MEDIAENTITY& media, const CRect& maxPoster) {
  MediaThumbInput input;
  input.path = DecryptMediaName(media.m_strFileName);
  input.kind = media.m_nMediaKind;
  input.subtype = media.m_nMediaSubtype;
  input.stereo = media.m_nStereoMode;
  // Only a VIDEOENTITY has a program, in-point and display aspect; for others these fields stay
  // zero and video stays false.
  if (const auto* video = dynamic_cast<const VIDEOENTITY*>(&media)) {
    input.video = true;
    input.dvdVr = IsDvdVrEntity(media);
    input.program = video->m_nProgramIndex;
    input.inPoint = video->m_llInPoint;
    input.aspectX = video->m_nDisplayAspectX;
    input.aspectY = video->m_nDisplayAspectY;
  }
  input.posterWidth = std::max(maxPoster.Width(), 1);
  input.posterHeight = std::max(maxPoster.Height(), 1);
  return input;
}

// Fits a picture of ratio x:y into a w by h poster by keeping one side and shrinking the other.
// For example, with w=160, h=120 and x:y 16:9, 48 >= 36 keeps the width and gives height 160*9/16
// = 90. With 3:4, 9 < 16 keeps the height and gives width 120*3/4 = 90.
void FitPosterInto(int w, int h, unsigned x, unsigned y, int* width, int* height) {
  *width = w;
  *height = h;
  // A picture without a size gives no ratio: it takes the whole poster.
  if (x == 0 || y == 0) return;
  // Wide pictures (4:3 or wider) keep the full width; narrower ones keep the full height. The
  // 64-bit products cannot overflow for any unsigned inputs.
  if (3ull * x >= 4ull * y)
    *height = std::max(1, static_cast<int>(static_cast<unsigned long long>(w) * y / x));
  else
    *width = std::max(1, static_cast<int>(static_cast<unsigned long long>(h) * x / y));
}

// A video's poster: the scene's first frame, a recording segment's first
// frame, or the first frame that is not of one shade.
bool MakeVideoPoster(const MediaThumbInput& in, IMediaObject* clip, bool sceneFrame, MediaThumbResult& out) {
  const int w = in.posterWidth;
  const int h = in.posterHeight;
  HBITMAP frame = CreateDIBSection32(w, h);
  if (!frame) return false;
  int got = MO_E_FAIL;
  // Frame choice: a scene poster uses the in-point; a recording with a nonzero in-point also uses
  // it; anything else takes the engine's first frame that is not of one shade.
  if (sceneFrame && in.video) {
    got = clip->ExportEditFrame(frame, in.inPoint);
  } else if (in.video && (in.subtype == kFormatDvdVr1 || in.subtype == kFormatDvdVr2) && in.inPoint != 0) {
    got = clip->ExportEditFrame(frame, in.inPoint);
  } else {
    got = clip->GetNonMonochromicFrame(frame);
  }
  // On failure the DIB is freed here and out is left untouched, so a poster from an earlier call
  // survives.
  if (got < 0) {
    DeleteObject(frame);
    return false;
  }

  unsigned x = in.video ? static_cast<unsigned>(in.aspectX) : 0u;
  unsigned y = in.video ? static_cast<unsigned>(in.aspectY) : 0u;
  // Stereo modes 0 and 1 take the aspect directly. Any other mode derives it from the engine's
  // display aspect ratio, where a failed query counts as 1.0.
  if (in.stereo == 0 || in.stereo == 1) {
    // The engine tells a recording's first segment; each segment's item keeps its own aspect.
    if (!in.video || !in.dvdVr || x == 0 || y == 0) {
      x = InfoOf(clip, MO_INFOTYPE_ASPECT_X);
      y = InfoOf(clip, MO_INFOTYPE_ASPECT_Y);
    }
  } else {
    double ratio = 1.0;
    if (clip->GetDisplayAspectRatio(&ratio) < 0) ratio = 1.0;
    // Keeps the engine's Y and scales X by the ratio. For example, Y=1080 with a ratio of 1.7778
    // gives X = 1920 after truncation. A ratio at or below 0 leaves the entity's own aspect in
    // place.
    if (ratio >= 1.0) {
      y = InfoOf(clip, MO_INFOTYPE_ASPECT_Y);
      x = static_cast<unsigned>(y * ratio);
    } else if (ratio > 0.0) {
      x = InfoOf(clip, MO_INFOTYPE_ASPECT_X);
      y = static_cast<unsigned>(x / ratio);
    }
  }
  // The aspect is recorded before the pixel-size fallback below, so a 1:1 or 0:0 answer is stored
  // as it is.
  if (in.video) {
    out.aspect = true;
    out.aspectX = static_cast<int>(x);
    out.aspectY = static_cast<int>(y);
  }
  // A square or unknown aspect falls back to the clip's pixel width and height for the fitting
  // ratio.
  if ((x == 1 && y == 1) || (x == 0 && y == 0)) {
    x = InfoOf(clip, MO_INFOTYPE_WIDTH);
    y = InfoOf(clip, MO_INFOTYPE_HEIGHT);
  }
  int width = w;
  int height = h;
  FitPosterInto(w, h, x, y, &width, &height);
  HBITMAP poster = nullptr;
  CMediaRoom::StretchBitmap(&poster, frame, width, height);
  DeleteObject(frame);
  if (!poster) return false;
  // Replaces any earlier poster in the result and frees it, so the result owns exactly one bitmap.
  if (out.poster) DeleteObject(out.poster);
  out.poster = poster;
  return true;
}

// One entity's thumbnail with the given engine object, which the calling
// thread owns; false when the file cannot be opened.
bool MakeMediaThumbnail(const MediaThumbInput& in, IMediaObject* clip, MediaThumbResult& out) {
  // The engine object is reused between files, so each run loads its clip here and unloads it at
  // the end.
  clip->EnableSnapShotGraphMode();
  if (clip->LoadClip(in.path) < 0) return false;
  // Kind 1 is treated as video, 2 as a still picture and 3 as audio. Audio leaves ready false, so
  // ApplyThumbnail does not tell the list.
  switch (in.kind) {
    case 1:
      clip->SetSourceStereoMode(in.stereo);
      // Streams with more than one program are switched to the entity's program before the poster
      // frame is read.
      if (clip->GetProgramCount() > 1) clip->SetTransportStreamProgIdx(in.program);
      out.made = MakeVideoPoster(in, clip, false, out);
      // ready is set even when no poster was made, so the list still refreshes the item.
      out.ready = true;
      break;
    case 2: {
      const int w = in.posterWidth;
      const int h = in.posterHeight;
      HBITMAP frame = CreateDIBSection32(w, h);
      clip->SetSourceStereoMode(in.stereo);
      if (frame && clip->ExportEditFrame(frame, 0) >= 0) {
        unsigned x = InfoOf(clip, MO_INFOTYPE_WIDTH);
        unsigned y = InfoOf(clip, MO_INFOTYPE_HEIGHT);
        // Stereo modes 2 and 3 halve the picture's width, and modes 4 and 5 halve its height,
        // before the ratio is taken.
        if (in.stereo == 2 || in.stereo == 3) x /= 2;
        if (in.stereo == 4 || in.stereo == 5) y /= 2;
        int width = w;
        int height = h;
        // Same rule as FitPosterInto, with a zero side leaving the full poster. For example, a
        // 4000x3000 picture gives 12000 >= 12000 and keeps the width, so the height becomes
        // w*3000/4000.
        if (3ull * x < 4ull * y) {
          if (y != 0) width = std::max(1, static_cast<int>(static_cast<unsigned long long>(x) * h / y));
        } else if (x != 0) {
          height = std::max(1, static_cast<int>(static_cast<unsigned long long>(w) * y / x));
        }
        HBITMAP poster = nullptr;
        CMediaRoom::StretchBitmap(&poster, frame, width, height);
        if (poster) {
          out.poster = poster;
          out.made = true;
        }
      } else if (frame) {
        out.unreadable = true;
      }
      if (frame) DeleteObject(frame);
      out.ready = true;
      break;
    }
    case 3:
      break;  // audio items show the room's audio picture
    default:
      out.ready = true;
      break;
  }
  clip->Unload();
  // True even when no picture came out; false only when the clip failed to load.
  return true;
}

}  // namespace

void CMediaRoom::FitPoster(unsigned x, unsigned y, int* width, int* height) const {
  // Uses the room's maximum poster size, clamped like the worker's copy, so GUI and worker fitting
  // agree.
  FitPosterInto(std::max(m_rcMaxPoster.Width(), 1), std::max(m_rcMaxPoster.Height(), 1), x, y, width, height);
}

// Called when an entity is queued; non-media entities get no snapshot and are therefore not worked
// on.
std::shared_ptr<const ThumbnailInput> CMediaRoom::SnapshotForThumbnail(ENTITY* entity) {
  const auto* media = dynamic_cast<const MEDIAENTITY*>(entity);
  if (!media) return nullptr;
  return std::make_shared<MediaThumbInput>(InputOf(*media, m_rcMaxPoster));
}

// Returns null for an input of another type, when no engine object can be made, or when the file
// fails to load.
std::shared_ptr<ThumbnailResult> CMediaRoom::MakeThumbnail(const ThumbnailInput& input) {
  const auto* in = dynamic_cast<const MediaThumbInput*>(&input);
  if (!in) return nullptr;
  // The worker's object: the room's runs are one at a time, each on some
  // pool thread, which takes it over from the run before.
  if (!m_pmoThumbClip) {
    m_pmoThumbClip = MakeMediaObject();
    if (!m_pmoThumbClip) return nullptr;
  } else {
    // An existing object is moved to the calling pool thread before use; only a newly made one
    // skips this step.
    m_pmoThumbClip->AdoptByCurrentThread();
  }
  auto result = std::make_shared<MediaThumbResult>();
  if (!MakeMediaThumbnail(*in, m_pmoThumbClip.get(), *result)) return nullptr;
  return result;
}

// Runs on the GUI thread. Each flag is applied on its own, so a result may carry only an aspect,
// only a poster, or both.
void CMediaRoom::ApplyThumbnail(ENTITY* entity, ThumbnailResult* result) {
  auto* media = dynamic_cast<MEDIAENTITY*>(entity);
  auto* made = dynamic_cast<MediaThumbResult*>(result);
  if (!media || !made) return;
  if (made->aspect)
    if (auto* video = dynamic_cast<VIDEOENTITY*>(media)) {
      video->m_nDisplayAspectX = made->aspectX;
      video->m_nDisplayAspectY = made->aspectY;
    }
  if (made->poster) ReplaceThumbnail(made->poster, media);
  if (made->made) media->m_bThumbnailDone = 1;
  if (made->ready) OnThumbnailReady(media);
  if (made->unreadable) {
    // Told once per file while the room lives; the list keeps its placeholder.
    const CString path = DecryptMediaName(media->m_strFileName);
    // The told list keeps growing for the room's life, while the to-tell list is emptied by
    // TellUnreadablePictures.
    if (std::find(m_lstToldUnreadable.begin(), m_lstToldUnreadable.end(), path) == m_lstToldUnreadable.end()) {
      m_lstToldUnreadable.push_back(path);
      m_lstUnreadableToTell.push_back(path);
    }
  }
}

// Shows one warning listing the queued paths one per line, then clears the queue so the same batch
// is never shown twice.
void CMediaRoom::TellUnreadablePictures() {
  if (m_lstUnreadableToTell.empty()) return;
  CString files;
  for (const CString& path : m_lstUnreadableToTell) {
    if (!files.IsEmpty()) files += L"\n";
    files += path;
  }
  m_lstUnreadableToTell.clear();
  DumpMessageBox(FormatResString(IDS_PICTURES_UNREADABLE, files.GetString()).GetString(), MB_ICONWARNING, nullptr);
}

int CMediaRoom::CreateThumbnail(ENTITY* entity) {
  // On the GUI thread, with an engine object of its own (the room's keeps
  // the preview clip); the worker makes posters through MakeThumbnail.
  auto* media = dynamic_cast<MEDIAENTITY*>(entity);
  if (!media) return 0;
  // A fresh object per call, released on return, so the room's preview clip stays loaded.
  const std::unique_ptr<IMediaObject> clip = MakeMediaObject();
  if (!clip) return 0;
  MediaThumbResult result;
  // A returned 0 means a non-media entity, a failed object or an unopenable file; the entity is
  // then left unchanged.
  if (!MakeMediaThumbnail(InputOf(*media, m_rcMaxPoster), clip.get(), result)) return 0;
  ApplyThumbnail(media, &result);
  return 1;
}

BOOL CMediaRoom::RenderPoster(ENTITY* entity, IMediaObject* clip, BOOL sceneFrame) {
  auto* media = dynamic_cast<MEDIAENTITY*>(entity);
  if (!media || !clip) return FALSE;
  MediaThumbResult result;
  const bool made = MakeVideoPoster(InputOf(*media, m_rcMaxPoster), clip, sceneFrame != FALSE, result);
  // Cleared so that only the poster and aspect reach the entity, without marking it done or
  // notifying the list.
  result.made = false;
  result.ready = false;
  ApplyThumbnail(media, &result);
  return made ? TRUE : FALSE;
}

HBITMAP CMediaRoom::StretchBitmap(HBITMAP* out, HBITMAP source, int width, int height) {
  // Sizes are clamped to at least 1. A null source gives null, and *out is written in both cases.
  HBITMAP stretched = source ? StretchImage(source, std::max(width, 1), std::max(height, 1)) : nullptr;
  if (out) *out = stretched;
  return stretched;
}

// Returns a new scene entity owned by the caller, or null when the source is missing or not of
// kind 1. m_nSceneState 2 is what DestroyEntity later tests to recognise scenes.
VIDEOENTITY* CMediaRoom::CreateSceneEntity(VIDEOENTITY* video, std::int64_t inPoint, std::int64_t outPoint,
                                           const wchar_t* displayName) {
  if (!video || video->m_nMediaKind != 1) return nullptr;
  auto* scene = new VIDEOENTITY();
  scene->m_nRoomKind = ROOM_KIND_MEDIA;
  scene->m_ftCreated = video->m_ftCreated;
  scene->m_nMediaKind = video->m_nMediaKind;
  scene->m_nProgramIndex = video->m_nProgramIndex;
  scene->m_nMediaSubtype = video->m_nMediaSubtype;
  scene->m_nVideoSubtype = video->m_nVideoSubtype;
  scene->m_nAudioSubtype = video->m_nAudioSubtype;
  scene->m_llFileSize = video->m_llFileSize;
  scene->m_llDuration = video->m_llDuration;
  scene->m_nWidth = video->m_nWidth;
  scene->m_nHeight = video->m_nHeight;
  scene->m_nInfo16 = video->m_nInfo16;
  scene->m_nInfo17 = video->m_nInfo17;
  scene->m_fInfo18 = video->m_fInfo18;
  scene->m_nVideoMode = video->m_nVideoMode;
  scene->m_nInfo20 = video->m_nInfo20;
  scene->m_nInfo4096 = video->m_nInfo4096;
  scene->m_nInfo4097 = video->m_nInfo4097;
  scene->m_nInfo4098 = video->m_nInfo4098;
  scene->m_nInfo4100 = video->m_nInfo4100;
  scene->m_nInfo10 = video->m_nInfo10;
  scene->m_nInfo4099 = video->m_nInfo4099;
  scene->m_llLength = video->m_llLength;
  scene->m_llLength2 = video->m_llLength2;
  scene->m_llSoundLength = video->m_llSoundLength;
  scene->m_nStereoMode = video->m_nStereoMode;
  scene->m_nDisplayAspectX = video->m_nDisplayAspectX;
  scene->m_nDisplayAspectY = video->m_nDisplayAspectY;
  scene->m_nSceneState = 2;
  scene->m_llInPoint = inPoint;
  scene->m_llOutPoint = outPoint;
  scene->m_strFileName = video->m_strFileName;
  // A null name becomes empty; the name is cut to kMaxDisplayName characters.
  CopyEditObjectName(scene->m_szName, CString(displayName ? displayName : L"").Left(kMaxDisplayName).GetString());

  // Uses the GUI thread's object, unlike the worker. A clip that fails to load still yields the
  // scene, only without a thumbnail.
  if (m_pmoMediaClip && m_pmoMediaClip->LoadClip(DecryptMediaName(video->m_strFileName)) >= 0) {
    if (m_pmoMediaClip->GetProgramCount() > 1) m_pmoMediaClip->SetTransportStreamProgIdx(video->m_nProgramIndex);
    // The frame is taken at the maximum poster size but stretched to m_rcPoster's size below.
    HBITMAP frame = CreateDIBSection32(std::max(m_rcMaxPoster.Width(), 1), std::max(m_rcMaxPoster.Height(), 1));
    if (frame && m_pmoMediaClip->ExportEditFrame(frame, inPoint) >= 0) {
      const int pw = m_rcPoster.Width();
      const int ph = m_rcPoster.Height();
      const long long x = scene->m_nDisplayAspectX;
      const long long y = scene->m_nDisplayAspectY;
      int width = pw;
      int height = ph;
      // A 4:3 aspect gives a height of 3/4 of the width, and 16:9 gives 9/16: with pw=160 that is
      // 120 or 90. A 0:0 aspect also meets the first test and gets the 4:3 height.
      if (x * 3 == y * 4) {
        height = pw * 3 / 4;
      } else if (x * 9 == y * 16 && x != 0) {
        height = pw * 9 / 16;
      } else if (x > 0 && y > 0) {
        // Any other positive aspect uses the same keep-one-side rule as FitPosterInto, without the
        // minimum of 1.
        if (3 * x < 4 * y)
          width = static_cast<int>(x * ph / y);
        else
          height = static_cast<int>(pw * y / x);
      }
      HBITMAP poster = nullptr;
      StretchBitmap(&poster, frame, width, height);
      if (poster) {
        InsertThumbnail(poster, scene);
        // The local bitmap is freed right after InsertThumbnail; the scene's thumbnail is whatever
        // that call keeps.
        DeleteObject(poster);
      }
    }
    if (frame) DeleteObject(frame);
    m_pmoMediaClip->Unload();
  }
  return scene;
}

// Returns an index into m_arrListEntity when inList is set, or into the video's m_arrScenes
// otherwise; -1 if none matches. The list search applies only to the video whose scenes are shown.
int CMediaRoom::FindSceneIndex(VIDEOENTITY* video, std::int64_t inPoint, std::int64_t outPoint, BOOL inList) {
  if (!video || video->m_nMediaKind != 1) return -1;
  if (inList) {
    if (video != m_pSceneVideo) return -1;
    for (std::size_t i = 0; i < m_arrListEntity.size(); ++i) {
      auto* scene = dynamic_cast<VIDEOENTITY*>(m_arrListEntity[i]);
      // Matching is by exact in- and out-points; the first match wins.
      if (scene && scene->m_llInPoint == inPoint && scene->m_llOutPoint == outPoint) return static_cast<int>(i);
    }
    return -1;
  }
  for (std::size_t i = 0; i < video->m_arrScenes.size(); ++i) {
    const VIDEOENTITY* scene = video->m_arrScenes[i];
    if (scene && scene->m_llInPoint == inPoint && scene->m_llOutPoint == outPoint) return static_cast<int>(i);
  }
  return -1;
}

BOOL CMediaRoom::RefreshSceneThumbnails(MEDIAENTITY* entity) {
  auto* video = dynamic_cast<VIDEOENTITY*>(entity);
  // Objects of the GUI thread's own: the worker goes on with its queue meanwhile,
  // and a result it makes for this entity from an older copy is dropped.
  RemovePendingThumbnail(entity);
  if (!CreateThumbnail(entity)) return FALSE;
  RedrawAllItems();
  TellUnreadablePictures();
  // The scenes are redrawn with one shared object whose clip is loaded once; each scene's poster
  // comes from its own in-point.
  if (!video || video->m_arrScenes.empty()) return TRUE;
  const std::unique_ptr<IMediaObject> clip = MakeMediaObject();
  if (clip && clip->LoadClip(DecryptMediaName(video->m_strFileName)) >= 0) {
    if (clip->GetProgramCount() > 1) clip->SetTransportStreamProgIdx(video->m_nProgramIndex);
    for (VIDEOENTITY* scene : video->m_arrScenes) RenderPoster(scene, clip.get(), TRUE);
    clip->Unload();
  }
  return TRUE;
}

// Matches by stored (encrypted) name. The first media entity with that name decides the result:
// FALSE if it is not a video, TRUE once its scenes are gone.
BOOL CMediaRoom::RemoveAllScenes(const CString& videoFile) {
  for (ENTITY* entity : m_arrEntity) {
    auto* media = dynamic_cast<MEDIAENTITY*>(entity);
    if (!media || media->m_strFileName != videoFile) continue;
    auto* video = dynamic_cast<VIDEOENTITY*>(media);
    if (!video) return FALSE;
    // The shown list is emptied before the scenes are deleted, so it holds no pointers to freed
    // entities.
    if (m_pSceneVideo == video) m_arrListEntity.clear();
    while (!video->m_arrScenes.empty()) {
      VIDEOENTITY* scene = video->m_arrScenes.front();
      // Each scene is erased from the array before it is destroyed, so DestroyEntity's search of
      // parents' scene arrays finds nothing left to erase.
      video->m_arrScenes.erase(video->m_arrScenes.begin());
      DestroyEntity(scene, FALSE);
    }
    video->m_bCustomScenesPending = 0;
    if (m_pSceneVideo == video) RefreshItems();
    return TRUE;
  }
  return FALSE;
}

// Clears every room pointer that refers to the entity before deleting it. The up-one-level item is
// never deleted and reports TRUE.
BOOL CMediaRoom::DestroyEntity(ENTITY* entity, BOOL deleteFile) {
  if (!entity) return FALSE;
  if (IsUpOneLevel(entity)) return TRUE;
  RemoveFromThumbnailQueues(entity);
  if (m_pLastImported == entity) m_pLastImported = nullptr;
  std::erase(m_lstImportedNow, entity);
  if (m_pPressedEntity == entity) m_pPressedEntity = nullptr;
  if (m_pPicked == entity) m_pPicked = nullptr;
  if (m_pLastAdded == entity) m_pLastAdded = nullptr;
  auto* media = dynamic_cast<MEDIAENTITY*>(entity);
  if (!media) {
    RemoveThumbnail(entity);
    delete entity;
    return TRUE;
  }
  // Name and path are copied now because the entity is deleted before the file's release and the
  // delete notices.
  const CString name = media->m_strFileName;
  const CString path = DecryptMediaName(name);
  // Given back after the entity is gone, as the file's last user; scenes hold none.
  const bool heldReference = media->m_bHoldsFileRef;
  media->m_bHoldsFileRef = false;
  bool scene = false;
  if (auto* video = dynamic_cast<VIDEOENTITY*>(media)) {
    scene = video->m_nSceneState == 2;
    // Only non-scene videos that need conversion skip it; the main window is disabled for the
    // duration of that call.
    if (!scene && NeedsConversion(media)) {
      CWnd* main = GetIBasicSetting() ? GetIBasicSetting()->GetMainWnd() : nullptr;
      if (main) main->EnableWindow(FALSE);
      ShadowMgr::Inst()->SkipConversion(name);
      if (main) main->EnableWindow(TRUE);
    }
    RemoveThumbnail(video);
    if (scene) {
      // A scene is unlinked from the first same-named video whose scene array holds it.
      for (ENTITY* owner : m_arrEntity) {
        auto* parent = dynamic_cast<VIDEOENTITY*>(owner);
        if (!parent || parent->m_strFileName != name) continue;
        auto it = std::find(parent->m_arrScenes.begin(), parent->m_arrScenes.end(), video);
        if (it != parent->m_arrScenes.end()) {
          parent->m_arrScenes.erase(it);
          break;
        }
      }
    }
    // If the destroyed video's scenes were on show, the room goes back to the file view.
    if (m_pSceneVideo == video) {
      m_pSceneVideo = nullptr;
      m_nMediaView = kFileView;
    }
    // Its own scenes are destroyed recursively, without deleting any file, before the video
    // itself.
    while (!video->m_arrScenes.empty()) {
      VIDEOENTITY* own = video->m_arrScenes.front();
      video->m_arrScenes.erase(video->m_arrScenes.begin());
      DestroyEntity(own, FALSE);
    }
    delete video;
  } else if (dynamic_cast<IMAGEENTITY*>(media)) {
    RemoveThumbnail(media);
    delete media;
  } else {
    delete media;
  }
  // Only the GUI thread's object: the worker's belongs to the worker.
  if (m_pmoMediaClip) m_pmoMediaClip->Unload();
  if (heldReference) FileLocker_Release(path);
  // Notices go out only when a file exists at the path. The path's storage lives until return, so
  // the pointer handed to the synchronous SendMessage stays valid.
  if (deleteFile && PathFileExists(path)) {
    // The panel forwards lParam to the host as the event's text.
    NotifyParent(WM_ROOM_FILE_DELETED, reinterpret_cast<LPARAM>(path.GetString()));
    if (CWnd* main = GetIBasicSetting() ? GetIBasicSetting()->GetMainWnd() : nullptr)
      main->SendMessage(kFileDeletedMessage, 0, reinterpret_cast<LPARAM>(&path));
  }
  return TRUE;
}

// Returns -1 for null or for an entity not in the shown list.
int CMediaRoom::FindListIndex(ENTITY* entity) {
  if (!entity) return -1;
  const auto it = std::find(m_arrListEntity.begin(), m_arrListEntity.end(), entity);
  return it == m_arrListEntity.end() ? -1 : static_cast<int>(it - m_arrListEntity.begin());
}

bool CMediaRoom::IsHDEntity(MEDIAENTITY* media) {
  if (!media || media->m_nMediaKind != MO_MEDIA_VIDEO) return false;
  // A negative value means not yet known; the first query caches 0 or 1, creating the GUI object
  // if needed.
  if (media->m_nHDVideo < 0) {
    if (!m_pmoMediaClip) m_pmoMediaClip = MakeMediaObject();
    media->m_nHDVideo = ConversionPolicy::IsHDVideoFile(media->m_strFileName, m_pmoMediaClip.get()) ? 1 : 0;
  }
  return media->m_nHDVideo == 1;
}

bool CMediaRoom::NeedsConversion(MEDIAENTITY* media) {
  return IsHDEntity(media) && !ConversionPolicy::IsShadowFileReady(media->m_strFileName);
}

// Stores the answer on every video entity with this stored name, so later IsHDEntity calls skip
// the file check.
void CMediaRoom::SetHDAnswer(const CString& name, bool hd) {
  for (ENTITY* entity : m_arrEntity) {
    auto* media = dynamic_cast<MEDIAENTITY*>(entity);
    if (media && media->m_strFileName == name && media->m_nMediaKind == MO_MEDIA_VIDEO) media->m_nHDVideo = hd ? 1 : 0;
  }
}

void CMediaRoom::RemovePendingThumbnail(ENTITY* entity) {
  // This lock is shared with the thumbnail queue, so removing the entry cannot interleave with
  // taking it.
  CAutoLock lock(m_csThumbQueue);
  m_lstPendingThumb.remove_if([entity](const PendingThumb& p) { return p.entity == entity; });
  m_mapThumbTicket.erase(entity);
}

BOOL CMediaRoom::ConfirmDeleteFile(ENTITY* entity) {
  auto* media = dynamic_cast<MEDIAENTITY*>(entity);
  if (!media) return FALSE;
  const CString path = DecryptMediaName(media->m_strFileName);
  CString text;
  // A denied path only shows a message and returns FALSE, without asking the user anything.
  if (IsPermissionDenied(path)) {
    text.Format(LoadResString(IDS_DELETE_PERMISSION_DENIED).GetString(), path.GetString());
    DumpMessageBox(text.GetString(), MB_OK);
    return FALSE;
  }
  // The library's own items reference the file too: only someone else's hold
  // makes it "in use".
  int own = 0;
  // Counts the room's own entities that hold a reference to the same file; this is passed on so
  // they are not taken for other holders.
  for (ENTITY* each : m_arrEntity)
    if (auto* item = dynamic_cast<MEDIAENTITY*>(each);
        item && item->m_bHoldsFileRef && IsSameMediaFile(DecryptMediaName(item->m_strFileName), path))
      ++own;
  text.Format(
      LoadResString(IsFileHeldByOthers(path, own) ? IDS_DELETE_LOCKED_FILE : IDS_DELETE_FILE_CONFIRM).GetString(),
      path.GetString());
  // Redraw is switched on while the question is shown and switched off again only on Yes; after No
  // the list is left redrawing.
  if (m_pList) m_pList->SetRedraw(TRUE);
  if (DumpMessageBox(text.GetString(), MB_YESNO) != IDYES) return FALSE;
  if (m_pList) m_pList->SetRedraw(FALSE);
  return TRUE;
}

