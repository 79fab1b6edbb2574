// Media entities made from files, and the records in which the host keeps
// the room's items in its project.

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <vector>

#include "host_sdk/core/background_work.h"
#include "host_sdk/core/file_ops.h"
#include "host_sdk/core/files.h"
#include "host_sdk/gdi/gdi.h"
#include "host_sdk/media/conversion_policy.h"
#include "host_sdk/media/media_name.h"
#include "host_sdk/media/scene_manager.h"
#include "host_sdk/media/trevalin_helper.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "rooms/media/media_host_ops.h"
#include "rooms/media/media_import.h"
#include "rooms/media/media_room.h"
#include "rooms/media/media_vro_import.h"

namespace {

constexpr int kMaxDisplayName = 79;
// Readers of a host list: at most this many (the GUI thread and pool jobs), one per this many records.
constexpr std::size_t kRecordReaders = 4;
constexpr std::size_t kRecordsPerReader = 16;
// Width / height of a photo that counts as wide (16:9).
constexpr double kWideLow = 1.72;
constexpr double kWideHigh = 1.82;

int Info(IMediaObject* clip, int item) {
  int value = 0;
  return clip->GetMediaInfo(item, &value) >= 0 ? value : 0;
}

std::int64_t Info64(IMediaObject* clip, int item) {
  std::int64_t value = 0;
  return clip->GetMediaInfo(item, &value) >= 0 ? value : 0;
}

CString FileStem(const CString& path) {
  const std::filesystem::path file(WideToUtf8(path.View()));
  return CString(Utf8ToWide(file.stem().string()).c_str());
}

}  // namespace

void CMediaRoom::FillFromEngine(MEDIAENTITY* media, IMediaObject* clip) {
  media->m_nMediaSubtype = Info(clip, MO_INFOTYPE_MEDIASUBTYPE);
  media->m_nVideoSubtype = Info(clip, MO_INFOTYPE_VIDEOSUBTYPE);
  media->m_nAudioSubtype = Info(clip, MO_INFOTYPE_AUDIOSUBTYPE);
  media->m_llFileSize = Info64(clip, MO_INFOTYPE_FILESIZE);
  media->m_llDuration = clip->GetCNSDuration();
  const int stereo = clip->GetSourceStereoMode();
  media->m_nStereoMode = stereo == MO_STEREO_NONE ? MO_STEREO_2D : stereo;
  if (auto* video = dynamic_cast<VIDEOENTITY*>(media)) {
    video->m_nWidth = Info(clip, MO_INFOTYPE_WIDTH);
    video->m_nHeight = Info(clip, MO_INFOTYPE_HEIGHT);
    video->m_nInfo16 = Info(clip, MO_INFOTYPE_FRAMERATE_NUM);
    video->m_nInfo17 = Info(clip, MO_INFOTYPE_FRAMERATE_DEN);
    clip->GetMediaInfo(MO_INFOTYPE_FRAMERATE, &video->m_fInfo18);
    const int scan = Info(clip, MO_INFOTYPE_SCAN);
    video->m_nVideoMode = scan == 1 || scan == 2 ? scan : 0;
    video->m_nInfo20 = Info(clip, MO_INFOTYPE_VIDEO_BITRATE);
    video->m_nInfo10 = Info(clip, MO_INFOTYPE_BITRATE);
    video->m_llLength = Info64(clip, MO_INFOTYPE_LENGTH);
    video->m_llLength2 = video->m_llLength;
    video->m_llSoundLength = Info(clip, MO_INFOTYPE_HAS_AUDIO) ? video->m_llLength : 0;
    video->m_llInPoint = 0;
    video->m_llOutPoint = video->m_llLength;
    video->m_nDisplayAspectX = Info(clip, MO_INFOTYPE_ASPECT_X);
    video->m_nDisplayAspectY = Info(clip, MO_INFOTYPE_ASPECT_Y);
  } else if (auto* photo = dynamic_cast<IMAGEENTITY*>(media)) {
    photo->m_nWidth = Info(clip, MO_INFOTYPE_WIDTH);
    photo->m_nHeight = Info(clip, MO_INFOTYPE_HEIGHT);
    photo->m_nInfo15 = Info(clip, MO_INFOTYPE_PHOTO_DEPTH);
    const double ratio = photo->m_nHeight > 0 ? static_cast<double>(photo->m_nWidth) / photo->m_nHeight : 0.0;
    photo->m_nAspectClass = ratio >= kWideLow && ratio <= kWideHigh ? 2 : 1;
  } else if (auto* audio = dynamic_cast<AUDIOENTITY*>(media)) {
    audio->m_llLength = Info64(clip, MO_INFOTYPE_LENGTH);
    audio->m_llLength2 = Info64(clip, MO_INFOTYPE_AUDIO_SAMPLES);
    audio->m_nInfo4096 = Info(clip, MO_INFOTYPE_AUDIO_CHANNELS);
    audio->m_nInfo4097 = Info(clip, MO_INFOTYPE_AUDIO_SAMPLERATE);
    audio->m_nInfo4098 = Info(clip, MO_INFOTYPE_AUDIO_BITS);
    audio->m_nInfo4099 = Info(clip, MO_INFOTYPE_AUDIO_BITRATE);
    audio->m_nInfo10 = Info(clip, MO_INFOTYPE_BITRATE);
  }
}

MEDIAENTITY* CMediaRoom::ReadEntity(IMediaObject* clip, const CString& name, const wchar_t* displayName,
                                    BOOL withScenes, int* loaded) {
  if (loaded) *loaded = MO_E_FAIL;
  if (!clip) return nullptr;
  int index = -1;
  const CString path = DecryptMediaName(name, &index);
  const int result = clip->LoadClip(path);
  if (loaded) *loaded = result;
  if (result < 0) return nullptr;
  const bool programs = clip->GetProgramCount() > 1;
  if (index >= 0 && programs) clip->SetTransportStreamProgIdx(index);
  MEDIAENTITY* media = nullptr;
  switch (Info(clip, MO_INFOTYPE_MEDIATYPE)) {
    case MO_MEDIA_VIDEO: {
      auto* video = new VIDEOENTITY();
      video->m_nProgramIndex = programs ? std::max(index, 0) : 0;
      media = video;
      break;
    }
    case MO_MEDIA_PHOTO:
      media = new IMAGEENTITY();
      break;
    case MO_MEDIA_AUDIO:
      media = new AUDIOENTITY();
      break;
    default:
      clip->Unload();
      return nullptr;
  }
  media->m_nRoomKind = ROOM_KIND_MEDIA;
  media->m_nMediaKind = Info(clip, MO_INFOTYPE_MEDIATYPE);
  media->m_strFileName = name;
  FillFromEngine(media, clip);
  VRO_CACHE_INFO segment{};
  auto* recording = dynamic_cast<VIDEOENTITY*>(media);
  // One segment of a recording: the index the name carries (the first without one).
  if (recording && IsDvdVrEntity(*media) && clip->GetVROCacheInfo(std::max(index, 0), &segment) >= 0)
    ApplyVroSegment(*recording, segment, 0);
  else
    recording = nullptr;
  clip->Unload();
  GetFileCreateTime(path, &media->m_ftCreated);
  const CString shown = displayName && *displayName ? CString(displayName) : FileStem(path);
  CopyEditObjectName(media->m_szName, shown.Left(kMaxDisplayName).GetString());
  if (auto* video = dynamic_cast<VIDEOENTITY*>(media); video && withScenes) {
    SceneManager store(name);
    std::vector<SceneManager::Mark> marks;
    if (store.GetAllCustomScene(marks))
      for (const SceneManager::Mark& mark : marks)
        if (!recording || (mark.first >= video->m_llInPoint && mark.first < video->m_llOutPoint))
          video->m_bCustomScenesPending = 1;
  }
  return media;
}

void CMediaRoom::AttachEntity(MEDIAENTITY* media) {
  // No placeholder is stored: an item without poster is drawn with the
  // room's placeholder picture, which saves a copy per item of a long list.
  TakeFileReference(media);
}

MEDIAENTITY* CMediaRoom::CreateEntityFromFile(const wchar_t* file, const wchar_t* displayName, void*, int*,
                                              BOOL withScenes) {
  m_strImportError.Empty();
  if (!file || !*file) return nullptr;
  const CString name(file);
  m_nLoadStage = 0;
  // Imports may run off the GUI thread: they open the file with an object of
  // their own there.
  int loaded = MO_E_FAIL;
  MEDIAENTITY* media = ReadEntity(m_pmoMediaClip.get(), name, displayName, withScenes, &loaded);
  if (!media && (loaded == MO_E_WRONG_THREAD || !m_pmoMediaClip)) {
    std::unique_ptr<IMediaObject> own = MakeMediaObject();
    media = ReadEntity(own.get(), name, displayName, withScenes, &loaded);
  }
  if (!media) {
    m_strImportError = DecryptMediaName(name);
    return nullptr;
  }
  AttachEntity(media);
  return media;
}

CString CMediaRoom::ImportFolderKey() const {
  // Folder tagging: mode 2 never files an import under the hidden folder.
  if (m_nFolderTagMode == 2 && m_strCurrentFolder == MARKER_FOLDER_KEY) return CString();
  return m_strCurrentFolder;
}

void CMediaRoom::AdoptEntity(MEDIAENTITY* media) {
  if (const CString folder = ImportFolderKey(); !folder.IsEmpty()) media->AddFolderKey(folder);
  for (const CString& key : m_lstExtraFolderKeys) media->AddFolderKey(key);
  m_arrEntity.push_back(media);
  if (media->m_nMediaKind != MO_MEDIA_AUDIO) QueueThumbnail(media);
  m_pLastImported = media;
  m_lstImportedNow.push_back(media);
}

BOOL CMediaRoom::ImportGeneralEntity(const wchar_t* file, const wchar_t* displayName, int reserved,
                                     CGProgressDlg* progress, BOOL withScenes) {
  // The import shows its own refusals.
  return ImportEntity(file, displayName, reserved, progress, withScenes);
}

namespace {

// What the import road made of one host record, read off the GUI thread.
struct RecordRead {
  struct Made {
    std::unique_ptr<MEDIAENTITY> entity;
    bool ordinaryFile = true;
  };
  std::vector<Made> made;
  std::vector<std::pair<CString, UINT>> messages;  // refusals, told in list order
  bool parseNeeded = false;
  bool shadowNeeded = false;
};

// The import road's target for one record: it keeps what was made and what
// would be told, and touches nothing of the room.
class RecordTarget final : public IMediaImportTarget {
 public:
  RecordTarget(const std::vector<CString>& known, const CString& folder, RecordRead& out)
      : known_(known), folder_(folder), out_(out) {}
  bool IsImported(const CString& mediaName) override {
    for (const CString& name : known_)
      if (MediaNameMatches(name, mediaName)) return true;
    for (const RecordRead::Made& m : out_.made)
      if (MediaNameMatches(m.entity->m_strFileName, mediaName)) return true;
    return false;
  }
  std::vector<CString> FolderKeysFor(bool) override {
    if (folder_.IsEmpty()) return {};
    return {folder_};
  }
  void Add(std::unique_ptr<MEDIAENTITY> entity) override { out_.made.push_back({std::move(entity), true}); }
  void AddProgramOrSegment(std::unique_ptr<MEDIAENTITY> entity) override {
    out_.made.push_back({std::move(entity), false});
  }
  void ShowMessage(const CString& text, UINT flags) override { out_.messages.emplace_back(text, flags); }

 private:
  const std::vector<CString>& known_;
  const CString& folder_;
  RecordRead& out_;
};

// One record through the road of an imported file, with the checks the
// panel's import makes on a video afterwards.
void ReadRecord(const MEDIA_ROOM_ITEM& record, IMediaObject& engine, const std::vector<CString>& known,
                const CString& folder, RecordRead& out) {
  const CString name = ReadRecordText(record.szFile);
  MediaImportServices services;  // no question can be asked: raw photos wait for a file import
  RecordTarget target(known, folder, out);
  if (!ImportMediaFile(target, engine, name, ReadRecordText(record.szName), TRUE, services, nullptr)) return;
  const CString path = DecryptMediaName(name);
  if (IsAudioFile(path) || IsImageFile(path)) return;
  out.parseNeeded = ConversionPolicy::IsStreamParseNeeded(name, &engine) != FALSE;
  out.shadowNeeded = ConversionPolicy::IsConversionNeeded(name, &engine) != FALSE;
}

}  // namespace

std::vector<CString> CMediaRoom::ImportEntityRecords(MediaRoomItemList* list) {
  std::vector<CString> shadows;
  if (!list) return shadows;
  m_pLastImported = nullptr;
  m_lstImportedNow.clear();
  SetMediaView(kFileView, nullptr);
  StopThumbnailThread();

  std::vector<const MEDIA_ROOM_ITEM*> wanted;
  for (const MEDIA_ROOM_ITEM* record : *list)
    if (record && record->bImport && record->nKind >= MEDIA_ROOM_ITEM::kVideo &&
        record->nKind <= MEDIA_ROOM_ITEM::kPhoto)
      wanted.push_back(record);
  std::vector<CString> known;
  for (ENTITY* entity : m_arrEntity)
    if (auto* media = dynamic_cast<MEDIAENTITY*>(entity)) known.push_back(media->m_strFileName);
  const CString folder = ImportFolderKey();

  // Reading the files is most of the work: this thread and a few pool jobs
  // share it, each with an engine object of its own; the room takes the
  // entities in list order afterwards.
  std::vector<RecordRead> read(wanted.size());
  std::atomic<std::size_t> next{0};
  const auto reader = [&] {
    std::unique_ptr<IMediaObject> engine = MakeMediaObject();
    for (std::size_t i = next++; i < wanted.size(); i = next++) ReadRecord(*wanted[i], *engine, known, folder, read[i]);
  };
  const std::size_t helpers =
      std::min<std::size_t>(kRecordReaders, (wanted.size() + kRecordsPerReader - 1) / kRecordsPerReader);
  std::vector<char> owners(helpers > 0 ? helpers - 1 : 0);
  for (char& owner : owners) host_sdk::BackgroundWork::Shared().Submit(&owner, [&](host_sdk::JobContext&) { reader(); });
  reader();
  // A helper that has not started is not needed any more; a running one ends its record.
  for (char& owner : owners) host_sdk::BackgroundWork::Shared().CancelOwner(&owner, true);

  const int counted = static_cast<int>(wanted.size());
  for (std::size_t taken = 0; taken < wanted.size(); ++taken) {
    const MEDIA_ROOM_ITEM* record = wanted[taken];
    RecordRead& got = read[taken];
    // Progress counts the records that are imported, not the folder records.
    if (m_pfnImportProgress && counted > 0)
      m_pfnImportProgress(m_nImportProgressScale * static_cast<int>(taken + 1) / counted,
                          DecryptMediaName(ReadRecordText(record->szFile)).GetString(), m_nImportProgressContext);
    for (const auto& [text, flags] : got.messages) ShowImportMessage(text, flags);
    m_lstExtraFolderKeys.clear();
    if (record->pFolderKeys)
      for (unsigned i = 0; i < record->nFolderKeyCount; ++i)
        m_lstExtraFolderKeys.push_back(ReadRecordText(record->pFolderKeys[i]));
    for (RecordRead::Made& made : got.made) {
      // A file the room has already (or the same record twice) is one item.
      if (FindEntityIndexByFile(made.entity->m_strFileName, FALSE) >= 0) continue;
      MEDIAENTITY* media = made.entity.release();
      if (made.ordinaryFile) {
        AttachEntity(media);
        AdoptEntity(media);
      } else {
        AdoptEntity(media);
        if (MatchesCategory(media)) TakeFileReference(media);
      }
    }
    const CString name = ReadRecordText(record->szFile);
    // The record's scenes go to its file's video, new or in the room before,
    // by the rules of an added scene: one per range, none beyond the clip.
    if (record->pScenes)
      if (VIDEOENTITY* video = SceneVideoOf(name))
        for (unsigned i = 0; i < record->nSceneCount; ++i) {
          const MEDIA_ROOM_SCENE& scene = record->pScenes[i];
          PutScene(video, scene.llInPoint, scene.llOutPoint, ReadRecordText(scene.szName));
        }
    if (got.parseNeeded) {
      ConversionPolicy::GenerateSplitterPath(name);
      TrevalinHelper::AddTask(name, TREVALIN_TASK_STREAM_PARSE);
    }
    if (got.shadowNeeded) shadows.push_back(name);
  }
  m_lstExtraFolderKeys.clear();
  RefreshItems();
  StartThumbnailThread();
  return shadows;
}

void CMediaRoom::ExportEntityRecords(MediaRoomItemList* list) {
  if (!list) return;
  for (ENTITY* entity : m_arrEntity) {
    auto* media = dynamic_cast<MEDIAENTITY*>(entity);
    if (!media || media->m_nRoomKind == 0 || media->HasFolderKey(MARKER_FOLDER_KEY)) continue;
    // A name that does not fit the field would come back as another file.
    if (media->m_strFileName.GetLength() > kMediaRoomRecordText - 1) continue;
    auto item = std::make_unique<MEDIA_ROOM_ITEM>();
    item->bImport = 1;
    WriteRecordText(item->szFile, media->m_strFileName);
    WriteRecordText(item->szName, CString(media->m_szName), kMaxDisplayName);
    item->nStereoMode = media->m_nStereoMode;
    if (!media->m_lstFolderKeys.empty()) {
      item->nFolderKeyCount = static_cast<unsigned>(media->m_lstFolderKeys.size());
      item->pFolderKeys = std::make_unique<wchar_t[][kMediaRoomRecordText]>(item->nFolderKeyCount);
      for (unsigned i = 0; i < item->nFolderKeyCount; ++i)
        WriteRecordText(item->pFolderKeys[i], media->m_lstFolderKeys[i]);
    }
    item->nKind = media->m_nMediaKind == 2   ? MEDIA_ROOM_ITEM::kPhoto
                  : media->m_nMediaKind == 3 ? MEDIA_ROOM_ITEM::kAudio
                                             : MEDIA_ROOM_ITEM::kVideo;
    if (auto* video = dynamic_cast<VIDEOENTITY*>(media); video && !video->m_arrScenes.empty()) {
      item->nSceneCount = static_cast<unsigned>(video->m_arrScenes.size());
      item->pScenes = std::make_unique<MEDIA_ROOM_SCENE[]>(item->nSceneCount);
      for (unsigned i = 0; i < item->nSceneCount; ++i) {
        const VIDEOENTITY* scene = video->m_arrScenes[i];
        if (!scene) continue;
        WriteRecordText(item->pScenes[i].szName, CString(scene->m_szName));
        item->pScenes[i].llInPoint = scene->m_llInPoint;
        item->pScenes[i].llOutPoint = scene->m_llOutPoint;
      }
    }
    list->push_back(item.release());
  }
}
