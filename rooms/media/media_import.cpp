/*
 * Brings one chosen file into the media room by the road its extension picks. DVD-VR recordings
 * enter by segments, TV recordings through a converter, and raw photos become a JPEG that is then
 * imported. Every other file is tried as transport-stream programs first and then as one ordinary
 * file. BuildMediaEntity loads the file into the engine and reads its info into an audio, photo or
 * video entity, and it returns null when the file is refused. Finished entities, folder keys and
 * messages go through IMediaImportTarget. MediaImportServices keeps the raw-conversion answer and
 * converter between calls.
 */
#include "rooms/media/media_import.h"

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <string>

#include "host_sdk/core/file_ops.h"
#include "host_sdk/core/files.h"
#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/core/trace.h"
#include "host_sdk/media/conversion_policy.h"
#include "host_sdk/media/frame_time.h"
#include "host_sdk/media/media_name.h"
#include "host_sdk/media/media_object.h"
#include "host_sdk/media/protected_content.h"
#include "host_sdk/media/scene_manager.h"
#include "host_sdk/storage/settings.h"
#include "rooms/media/media_vro_import.h"

namespace {

constexpr int kDisplayNameLength = 80;

std::wstring Lower(std::wstring text) {
  std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
  return text;
}

// The extension keeps its dot and is lowercased, so "Clip.MP4" gives ".mp4" and a name with no
// extension gives an empty string.
std::wstring ExtensionOf(const CString& path) { return Lower(ToPath(path).extension().wstring()); }

void SetDisplayName(MEDIAENTITY& entity, const CString& name) {
  // 80 characters with the 80th forced to 0: at most 79 are kept.
  CopyEditObjectName(entity.m_szName, name.Left(kDisplayNameLength - 1).GetString());
}

template <class T>
bool Info(IMediaObject& engine, int item, T* out) {
  // A negative engine result counts as failure, and the caller's value is then left as it was.
  return engine.GetMediaInfo(item, out) >= 0;
}

// A failed query reads as 0, the same as a real 0.
int IntInfo(IMediaObject& engine, int item) {
  int value = 0;
  return Info(engine, item, &value) ? value : 0;
}

std::int64_t LongInfo(IMediaObject& engine, int item) {
  std::int64_t value = 0;
  return Info(engine, item, &value) ? value : 0;
}

}  // namespace

// The extension must include its dot; the comparison ignores case but must match whole.
BOOL IsRawImageExtension(const CString& extension) {
  static const wchar_t* const kRaw[] = {L".arw", L".cr2", L".cr3", L".crw", L".dcr", L".dng", L".erf",
                                        L".k25", L".kdc", L".mef", L".mos", L".mrw", L".nef", L".nrw",
                                        L".orf", L".pef", L".raf", L".raw", L".rw2", L".sr2", L".srf",
                                        L".x3f"};
  const std::wstring ext = Lower(extension.GetString());
  return std::any_of(std::begin(kRaw), std::end(kRaw), [&](const wchar_t* r) { return ext == r; });
}

MediaImportRoute GetMediaImportRoute(const CString& path) {
  const std::wstring ext = ExtensionOf(path);
  // The ".vro" check comes first, and a name that fits no list takes the general road.
  if (ext == L".vro") return MediaImportRoute::kDvdVr;
  if (ext == L".dvr-ms" || ext == L".wtv") return MediaImportRoute::kTvRecording;
  if (IsRawImageExtension(ext.c_str())) return MediaImportRoute::kRawPhoto;
  return MediaImportRoute::kGeneral;
}

// If "IMG_1.jpg" already exists in the folder, the name becomes "IMG_1 (2).jpg" and then "(3)" and
// on; an error while checking counts as free.
CString RawPhotoOutputName(const CString& folder, const CString& rawPath) {
  const std::filesystem::path dir = ToPath(folder);
  const std::wstring stem = ToPath(rawPath).stem().wstring();
  std::filesystem::path candidate = dir / (stem + L".jpg");
  std::error_code ec;
  for (int n = 2; std::filesystem::exists(candidate, ec); ++n) {
    candidate = dir / (stem + L" (" + std::to_wstring(n) + L").jpg");
  }
  return FromPath(candidate);
}

CString DefaultDisplayName(const CString& path) { return FromPath(ToPath(path).filename()); }

// The name is decoded first, so a program or segment mark never shows in the message.
CString ProtectedFileMessage(const CString& mediaName) {
  const std::filesystem::path path = ToPath(DecryptMediaName(mediaName));
  return FormatResString(IDS_IMPORT_PROTECTED_FILE, FromPath(path.stem()).GetString(),
                         FromPath(path.extension()).GetString(), LoadResString(IDS_THIS_PROGRAM).GetString());
}

// Failures are joined one per line inside a single message.
CString RawConversionFailedMessage(const std::vector<RawConversionFailure>& failures) {
  CString lines;
  for (const RawConversionFailure& failure : failures) {
    if (!lines.IsEmpty()) lines += L"\n";
    lines += FormatResString(IDS_RAW_CONVERT_FAILED_LINE, failure.rawPath.GetString(), failure.why.GetString());
  }
  return FormatResString(IDS_RAW_CONVERT_FAILED, lines.GetString());
}

void IMediaImportTarget::RawPhotoNotConverted(const CString& rawPath, const CString& why) {
  ShowMessage(RawConversionFailedMessage({{rawPath, why}}), 0);
}

// A reason of 0 leaves out the middle line.
CString ImportFailedMessage(const CString& path, UINT reason) {
  CString text;
  if (reason)
    text.Format(L"%s \n %s\n%s", LoadResString(IDS_IMPORT_FAILED).GetString(), LoadResString(reason).GetString(),
                path.GetString());
  else
    text.Format(L"%s\n%s", LoadResString(IDS_IMPORT_FAILED).GetString(), path.GetString());
  return text;
}

// Loads the clip and picks the program, then reads the kind and builds the matching entity with
// its own checks. Any refusal returns null, and reason is set only for too-short AVCHD and an MP4
// with no video.
std::unique_ptr<MEDIAENTITY> BuildMediaEntity(IMediaObject& engine, const MediaEntitySource& source, UINT* reason) {
  if (reason) *reason = 0;
  int programIndex = -1;
  const CString path = DecryptMediaName(source.mediaName, &programIndex);
  if (engine.LoadClip(path, 0, 0, 0) < 0) {
    ddumpf(L"m_pmoMediaClip->LoadClip %s  Fail and return", path.GetString());
    return nullptr;
  }
  ddumpf(L"m_pmoMediaClip->LoadClip %s  Success", path.GetString());
  // A load starts at the first program; the name says which one this entity is.
  if (programIndex > 0 && programIndex < engine.GetProgramCount()) engine.SetTransportStreamProgIdx(programIndex);
  int kind = 0;
  // A failed query or a kind outside 1 to 3 stops the engine and unloads it.
  if (!Info(engine, MO_INFOTYPE_MEDIATYPE, &kind) || kind < 1 || kind > 3) {
    engine.SetStillStopping(FALSE);
    engine.Unload();
    return nullptr;
  }
  const IBasicSetting* host = GetIBasicSetting();
  const CString displayName = source.displayName.IsEmpty() ? DefaultDisplayName(path) : source.displayName;

  std::unique_ptr<MEDIAENTITY> entity;
  if (kind == MO_MEDIA_AUDIO) {
    auto audio = std::make_unique<AUDIOENTITY>();
    audio->m_nMediaSubtype = IntInfo(engine, MO_INFOTYPE_MEDIASUBTYPE);
    audio->m_nAudioSubtype = IntInfo(engine, MO_INFOTYPE_AUDIOSUBTYPE);
    // Without host settings, the subtype support checks are skipped.
    if (host && !host->IsAudioSubTypeSupport(audio->m_nAudioSubtype)) return nullptr;
    audio->m_llLength = LongInfo(engine, MO_INFOTYPE_LENGTH);
    audio->m_llLength2 = LongInfo(engine, MO_INFOTYPE_AUDIO_SAMPLES);
    audio->m_nInfo4100 = IntInfo(engine, MO_INFOTYPE_AUDIO_STREAMS);
    audio->m_nInfo4096 = IntInfo(engine, MO_INFOTYPE_AUDIO_CHANNELS);
    audio->m_nInfo4097 = IntInfo(engine, MO_INFOTYPE_AUDIO_SAMPLERATE);
    audio->m_nInfo4098 = IntInfo(engine, MO_INFOTYPE_AUDIO_BITS);
    audio->m_nInfo4099 = IntInfo(engine, MO_INFOTYPE_AUDIO_BITRATE);
    audio->m_nInfo10 = IntInfo(engine, MO_INFOTYPE_BITRATE);
    audio->m_llDuration = engine.GetCNSDuration();
    entity = std::move(audio);
  } else if (kind == MO_MEDIA_PHOTO) {
    auto photo = std::make_unique<IMAGEENTITY>();
    photo->m_nMediaSubtype = IntInfo(engine, MO_INFOTYPE_MEDIASUBTYPE);
    photo->m_nWidth = IntInfo(engine, MO_INFOTYPE_WIDTH);
    photo->m_nHeight = IntInfo(engine, MO_INFOTYPE_HEIGHT);
    // An image narrower or shorter than 2 pixels is refused.
    if (photo->m_nWidth < 2 || photo->m_nHeight < 2) return nullptr;
    photo->m_nInfo15 = IntInfo(engine, MO_INFOTYPE_PHOTO_DEPTH);
    if (!source.folderKey.IsEmpty()) {
      const float ratio = static_cast<float>(photo->m_nWidth) / static_cast<float>(photo->m_nHeight);
      // The class is set only when the file goes to a folder; 1920x1080 gives 1.78 and class 2,
      // while 1440x1080 gives 1.33 and class 1.
      photo->m_nAspectClass = (ratio >= 1.72f && ratio <= 1.82f) ? 2 : 1;
    }
    entity = std::move(photo);
  } else {
    auto video = std::make_unique<VIDEOENTITY>();
    int format = 0;
    if (Info(engine, MO_INFOTYPE_MEDIASUBTYPE, &format)) {
      ddumpf(L"MO_INFOTYPE_MEDIASUBTYPE %d ", format);
    } else {
      ddumpf(L"MO_INFOTYPE_MEDIASUBTYPE Fail");
    }
    const int videoSubtype = IntInfo(engine, MO_INFOTYPE_VIDEOSUBTYPE);
    const int audioSubtype = IntInfo(engine, MO_INFOTYPE_AUDIOSUBTYPE);
    video->m_nMediaSubtype = format;
    video->m_nVideoSubtype = videoSubtype;
    video->m_nAudioSubtype = audioSubtype;
    // Formats 2 and 8 skip the format check, but they still face the video-subtype check below.
    if (host && format != 2 && format != 8 && !host->IsVideoFormatSubTypeSupport(format, videoSubtype)) {
      ddumpf(L"IsVideoFormatSubTypeSupport == FALSE %d ", format);
      return nullptr;
    }
    if (host && !host->IsVideoSubTypeSupport(videoSubtype)) {
      ddumpf(L"IsVideoSubTypeSupport == FALSE %d ", videoSubtype);
      return nullptr;
    }
    std::int64_t length = 0;
    const bool haveLength = Info(engine, MO_INFOTYPE_LENGTH, &length);
    // A length the engine could not report never leads to this refusal.
    if (videoSubtype == VIDEO_SUBTYPE_AVCHD && haveLength && length < GetOneSecondFrameCount()) {
      ddumpf(L"reject AVCHD bcz duration less than 1 sec");
      if (reason) *reason = IDS_IMPORT_VIDEO_TOO_SHORT;
      return nullptr;
    }
    if (format == MEDIA_FORMAT_MP4) {
      BOOL hasVideo = FALSE;
      BOOL hasAudio = FALSE;
      if (engine.QueryRenderableStream(&hasVideo, &hasAudio) < 0 || !hasVideo) {
        if (reason) *reason = IDS_IMPORT_NO_VIDEO_STREAM;
        return nullptr;
      }
    }
    if (host && !host->IsAudioSubTypeSupport(audioSubtype)) {
      ddumpf(L"IsAudioSubTypeSupport == FALSE %d ", audioSubtype);
      return nullptr;
    }
    video->m_nWidth = IntInfo(engine, MO_INFOTYPE_WIDTH);
    video->m_nHeight = IntInfo(engine, MO_INFOTYPE_HEIGHT);
    // A width or height of 0 refuses the file.
    if (video->m_nWidth == 0 || video->m_nHeight == 0) return nullptr;
    video->m_nInfo16 = IntInfo(engine, MO_INFOTYPE_FRAMERATE_NUM);
    video->m_nInfo17 = IntInfo(engine, MO_INFOTYPE_FRAMERATE_DEN);
    float rate = 0.0f;
    if (Info(engine, MO_INFOTYPE_FRAMERATE, &rate)) video->m_fInfo18 = rate;
    const int scan = IntInfo(engine, MO_INFOTYPE_SCAN);
    const bool hasSound = IntInfo(engine, MO_INFOTYPE_HAS_AUDIO) != 0;
    // The entity spans the whole file, with a length of 0 when the engine gave none.
    video->m_llLength = length;
    video->m_llLength2 = length;
    video->m_llInPoint = 0;
    video->m_llOutPoint = length;
    video->m_llSoundLength = hasSound ? length : 0;
    video->m_llDuration = engine.GetCNSDuration();
    // A negative program index from the engine is stored as 0.
    video->m_nProgramIndex = std::max(engine.GetCurrentProgramIndex(), 0);
    video->m_nInfo20 = IntInfo(engine, MO_INFOTYPE_VIDEO_BITRATE);
    video->m_nInfo4100 = IntInfo(engine, MO_INFOTYPE_AUDIO_STREAMS);
    video->m_nInfo4096 = IntInfo(engine, MO_INFOTYPE_AUDIO_CHANNELS);
    video->m_nInfo4097 = IntInfo(engine, MO_INFOTYPE_AUDIO_SAMPLERATE);
    video->m_nInfo4098 = IntInfo(engine, MO_INFOTYPE_AUDIO_BITS);
    video->m_nInfo4099 = IntInfo(engine, MO_INFOTYPE_AUDIO_BITRATE);
    video->m_nInfo10 = IntInfo(engine, MO_INFOTYPE_BITRATE);
    video->m_nInfo16388 = IntInfo(engine, MO_INFOTYPE_VIDEO_STREAMS);
    video->m_nInfo19 = scan;
    // Only scan values 1 and 2 carry into the video mode, and any other scan gives 0.
    video->m_nVideoMode = (scan == 1 || scan == 2) ? scan : 0;
    entity = std::move(video);
  }

  entity->m_nRoomKind = ROOM_KIND_MEDIA;
  entity->m_nMediaKind = kind;
  entity->m_strFileName = source.mediaName;
  // An engine answer of 0 keeps the entity's own default stereo mode.
  if (const int stereo = engine.GetSourceStereoMode()) entity->m_nStereoMode = stereo;
  entity->m_llFileSize = LongInfo(engine, MO_INFOTYPE_FILESIZE);
  // Names are cut to 79 characters.
  SetDisplayName(*entity, displayName);
  if (!source.folderKey.IsEmpty()) entity->AddFolderKey(source.folderKey);

  if (auto* video = dynamic_cast<VIDEOENTITY*>(entity.get())) {
    if (video->m_nStereoMode != 0 && video->m_nStereoMode != 1) {
      double ratio = 0.0;
      if (engine.GetDisplayAspectRatio(&ratio) >= 0 && ratio > 0.0) {
        // Kept as a fraction of thousandths, reduced no further.
        video->m_nDisplayAspectX = static_cast<int>(ratio * 1000.0 + 0.5);
        video->m_nDisplayAspectY = 1000;
      }
    } else {
      video->m_nDisplayAspectX = IntInfo(engine, MO_INFOTYPE_ASPECT_X);
      video->m_nDisplayAspectY = IntInfo(engine, MO_INFOTYPE_ASPECT_Y);
    }
    if (ConversionPolicy::CheckHDCriterionAndAspectRatio(video->m_nWidth, video->m_nHeight, video->m_nDisplayAspectX,
                                                         video->m_nDisplayAspectY)) {
      // The shadow state is written only for videos that pass the check, where it is 2 if the
      // shadow file is ready and 1 if not.
      video->m_nShadowState = ConversionPolicy::IsShadowFileReady(source.mediaName) ? 2 : 1;
    }
    if (source.withScenes) {
      SceneManager scenes(path, &engine);
      std::vector<SceneManager::Mark> marks;
      // Pending is set only when the scene manager succeeds and finds at least one mark.
      video->m_bCustomScenesPending = scenes.GetAllCustomScene(marks) && !marks.empty();
    }
  }
  GetFileCreateTime(path, &entity->m_ftCreated);
  return entity;
}

// ---------------------------------------------------------------------------
// Import of one file by its road

namespace {

// The target's folder keys go onto the entity before it is handed over, and the flag picks between
// the ordinary list and the program or segment list.
void AddEntity(IMediaImportTarget& target, std::unique_ptr<MEDIAENTITY> entity, bool ordinaryFile) {
  for (const CString& key : target.FolderKeysFor(ordinaryFile)) entity->AddFolderKey(key);
  if (ordinaryFile)
    target.Add(std::move(entity));
  else
    target.AddProgramOrSegment(std::move(entity));
}

// With index 2, "news.ts" becomes "news.ts (2)". Index 0 keeps the name, and so does a name whose
// program was asked for by itself.
CString NumberedName(const CString& displayName, int index, bool nameCarriesIndex) {
  if (index == 0 || nameCarriesIndex) return displayName;
  CString name;
  name.Format(L"%s (%d)", displayName.GetString(), index);
  return name;
}

bool ExistingFile(const CString& path) {
  std::error_code ec;
  // An error and a path that is no regular file both count as missing.
  return std::filesystem::is_regular_file(ToPath(path), ec);
}

}  // namespace

// A name the target already holds counts as success, with no message. The refusal reason is passed
// back even when the later protected-content check is what fails.
BOOL ImportGeneralFile(IMediaImportTarget& target, IMediaObject& engine, const CString& mediaName,
                       const CString& displayName, BOOL withScenes, UINT* reason) {
  if (target.IsImported(mediaName)) return TRUE;
  MediaEntitySource source;
  source.mediaName = mediaName;
  source.displayName = displayName;
  const std::vector<CString> keys = target.FolderKeysFor(true);
  if (!keys.empty()) source.folderKey = keys.front();
  source.withScenes = withScenes;
  UINT refused = 0;
  auto entity = BuildMediaEntity(engine, source, &refused);
  if (reason) *reason = refused;
  if (!entity) {
    target.ShowMessage(ImportFailedMessage(DecryptMediaName(mediaName), refused), kImportFailedBoxFlags);
    return FALSE;
  }
  if (IsDRMFile(mediaName, &engine)) {
    // The entity goes unlisted, so it never holds a file reference.
    target.ShowMessage(ProtectedFileMessage(mediaName), 0);
    if (reason) *reason = IDS_IMPORT_PROTECTED_FILE;
    return FALSE;
  }
  AddEntity(target, std::move(entity), true);
  return TRUE;
}

// Returns 0 for a file that is no multi-program transport stream, so the caller falls back to an
// ordinary import. Returns 1 when any program is present or added, and -1 when none could be
// built.
int ImportTransportStreamPrograms(IMediaImportTarget& target, IMediaObject& engine, const CString& mediaName,
                                  const CString& displayName, BOOL withScenes) {
  int wanted = -1;
  const CString path = DecryptMediaName(mediaName, &wanted);
  if (engine.LoadClip(path, 0, 0, 0) < 0) return 0;
  int kind = 0;
  int format = 0;
  engine.GetMediaInfo(MO_INFOTYPE_MEDIATYPE, &kind);
  engine.GetMediaInfo(MO_INFOTYPE_MEDIASUBTYPE, &format);
  const int count = engine.GetProgramCount();
  // A wanted index past the program count also returns 0, so the name then goes to the ordinary
  // import.
  if (kind != MO_MEDIA_VIDEO || format != MEDIA_FORMAT_TRANSPORT_STREAM || count <= 0 || wanted >= count) {
    if (format == MEDIA_FORMAT_TRANSPORT_STREAM) engine.SetStillStopping(FALSE);
    return 0;
  }
  const CString name = displayName.IsEmpty() ? DefaultDisplayName(path) : displayName;
  int added = 0;
  for (int i = 0; i < count; ++i) {
    // With a wanted index, only that program is considered.
    if (wanted >= 0 && i != wanted) continue;
    const CString programName = EncryptMediaName(path, i);
    if (target.IsImported(programName)) {
      ++added;
      continue;
    }
    MediaEntitySource source;
    source.mediaName = programName;
    source.displayName = NumberedName(name, i, wanted >= 0);
    source.withScenes = withScenes;
    // BuildMediaEntity loads the file again for each program, and a program it refuses is skipped
    // quietly.
    if (auto entity = BuildMediaEntity(engine, source, nullptr)) {
      AddEntity(target, std::move(entity), false);
      ++added;
    }
  }
  engine.SetStillStopping(FALSE);
  // Counted as imported when any program was added: the whole file is never
  // imported again as one ordinary file.
  return added > 0 ? 1 : -1;
}

// Sets reason to 0 before anything else. The file must still exist after any shortcut is resolved,
// and the name to keep is chosen before the route is picked. Each road checks IsImported before
// doing any work.
BOOL ImportMediaFile(IMediaImportTarget& target, IMediaObject& engine, const CString& mediaName,
                     const CString& displayName, BOOL withScenes, MediaImportServices& services, UINT* reason) {
  if (reason) *reason = 0;
  if (mediaName.IsEmpty()) return FALSE;
  int index = -1;
  const CString chosen = DecryptMediaName(mediaName, &index);
  const CString path = ExpandShortcut(chosen);
  if (!ExistingFile(path)) {
    // Gone since it was chosen: told like a file that cannot be read.
    target.ShowMessage(ImportFailedMessage(DecryptMediaName(mediaName), 0), kImportFailedBoxFlags);
    return FALSE;
  }
  // A symbolic link keeps the name the user chose, so that deleting the item's
  // file takes the link and never what it points at; a desktop link is no
  // media and gives way to its target.
  std::error_code ec;
  // An error from the comparison counts as not equivalent, so the resolved path is kept.
  const bool throughLinks = std::filesystem::equivalent(ToPath(chosen), ToPath(path), ec) && !ec;
  const CString kept = throughLinks ? chosen : path;
  // Encoded again: a path that itself ends in "|<digits>" keeps its mark.
  const CString name = EncryptMediaName(kept, index);
  switch (GetMediaImportRoute(path)) {
    case MediaImportRoute::kDvdVr: {
      if (target.IsImported(name)) return TRUE;
      // A recording is imported by its segments, never as one ordinary file.
      return ImportDvdVrSegments(target, engine, name, displayName, withScenes);
    }
    case MediaImportRoute::kTvRecording: {
      if (target.IsImported(name)) return TRUE;
      // Without a converter, or when the converter reports no conversion, the file fails with no
      // message.
      if (!services.tvConverter) return FALSE;
      const auto converted = services.tvConverter->Convert(path, services.tvConverterSetting);
      if (!converted.converted) return FALSE;
      for (const CString& output : converted.outputs) {
        std::error_code ec;
        // Outputs of 1024 bytes or less are skipped. Each import's result is ignored, so this road
        // returns TRUE after any conversion.
        if (std::filesystem::file_size(ToPath(output), ec) > 1024 && !ec) {
          ImportGeneralFile(target, engine, EncryptMediaName(output, -1), CString(), FALSE, nullptr);
        }
      }
      return TRUE;
    }
    case MediaImportRoute::kRawPhoto: {
      if (target.IsImported(name)) return TRUE;
      const CString output = RawPhotoOutputName(services.defaultFolder, path);
      // A folder whose free space cannot be told has none for the JPEG either.
      ULONGLONG freeBytes = 0;
      std::error_code ec;
      const std::uintmax_t rawSize = std::filesystem::file_size(ToPath(path), ec);
      // The folder needs at least as many free bytes as the raw file holds.
      if (!host_sdk::QueryFreeSpace(FromPath(ToPath(output).parent_path()), &freeBytes) || ec ||
          freeBytes < rawSize) {
        target.Notify(kImportNoticeText, LoadResString(IDS_RAW_CONVERT_NO_SPACE));
        if (reason) *reason = IDS_RAW_CONVERT_NO_SPACE;
        return FALSE;
      }
      // Once the answer is 2, the converter is released and every later raw file fails without a
      // question.
      if (services.rawAnswer == 2) {
        services.rawConverter.reset();
        return FALSE;
      }
      if (services.rawAnswer != 0) {
        // Below 0: the question could not be shown, so it is asked again next time.
        const int answer = services.askRawConversion ? services.askRawConversion(path, output) : -1;
        if (answer < 0) {
          services.rawAnswer = 3;
          return FALSE;
        }
        // An answer of 0 is kept, so later files convert without asking. An answer of 1 converts
        // this file and asks again next time, and 2 or 3 is kept and stops this file. Answers
        // above 3 convert without being kept.
        if (answer <= 3) services.rawAnswer = answer;
        if (answer == 2 || answer == 3) return FALSE;
      }
      // The converter is created on first use and kept for later files; if creation fails, the
      // file ends with IDS_RAW_NO_DECODER.
      if (!services.rawConverter) services.rawConverter = host_sdk::CreateRawPhotoConverter();
      UINT failed = IDS_RAW_NO_DECODER;
      if (services.rawConverter) {
        const std::wstring ext = ExtensionOf(path);
        switch (services.rawConverter->ExportImage(path, output, ext == L".arw" || ext == L".orf")) {
          case host_sdk::RawExport::kWritten: {
            const BOOL imported =
                ImportGeneralFile(target, engine, EncryptMediaName(output, -1), displayName, FALSE, reason);
            // The target hears of the conversion only when importing the JPEG succeeds.
            if (imported) target.RawPhotoConverted(path, output);
            return imported;
          }
          case host_sdk::RawExport::kNotRaw: failed = IDS_RAW_NOT_RAW; break;
          case host_sdk::RawExport::kDamaged: failed = IDS_RAW_DAMAGED; break;
          case host_sdk::RawExport::kNotWritten: failed = IDS_RAW_NOT_WRITTEN; break;
        }
      }
      // The user said yes: a conversion that comes to nothing is told, never dropped.
      const CString why = failed == IDS_RAW_NOT_WRITTEN
                              ? FormatResString(IDS_RAW_NOT_WRITTEN, FromPath(ToPath(output).parent_path()).GetString())
                              : LoadResString(failed);
      target.RawPhotoNotConverted(path, why);
      if (reason) *reason = failed;
      return FALSE;
    }
    case MediaImportRoute::kGeneral:
      break;
  }
  // A transport stream with programs is handled entirely by its programs, and only a result of 0
  // falls through to the ordinary import.
  if (target.IsImported(name)) return TRUE;
  const int programs = ImportTransportStreamPrograms(target, engine, name, displayName, withScenes);
  if (programs != 0) return programs > 0;
  return ImportGeneralFile(target, engine, name, displayName, withScenes, reason);
}
