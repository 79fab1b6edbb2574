// The media room's answers to the panel's own calls.

#include <cwchar>

#include "rooms/media/media_room_panel.h"
#include "rooms/media/media_room.h"

namespace {

// The dynamic_cast gives null both for a null room and for a room of any other type. Each wrapper
// below tests that result, so the panel can call them on whichever room it holds.
CMediaRoom* Media(CVirtualRoom* room) { return dynamic_cast<CMediaRoom*>(room); }

}  // namespace

BOOL MediaRoomImport(CVirtualRoom* room, const CString& mediaName, int importValue, CGProgressDlg* progress,
                     BOOL defaultYes) {
  CMediaRoom* media = Media(room);
  // The display name is passed as null. Another room answers FALSE without importing anything.
  return media ? media->ImportEntity(mediaName, nullptr, importValue, progress, defaultYes) : FALSE;
}

void MediaRoomSetProgressRange(CVirtualRoom* room, int start, int end) {
  if (CMediaRoom* media = Media(room)) media->SetProgressRange(start, end);
}

void MediaRoomFinishImport(CVirtualRoom* room) {
  if (CMediaRoom* media = Media(room)) {
    media->DetachPreview();
    media->PickLastImported();
  }
}

void MediaRoomSelectLastImported(CVirtualRoom* room, int value) {
  if (CMediaRoom* media = Media(room)) media->SelectLastImported(value);
}

int MediaRoomGetFolderTagMode(CVirtualRoom* room) {
  CMediaRoom* media = Media(room);
  return media ? media->GetFolderTagMode() : 0;
}

void MediaRoomSetFolderTagMode(CVirtualRoom* room, int mode) {
  if (CMediaRoom* media = Media(room)) media->SetFolderTagMode(mode);
}

void MediaRoomSetRestoreSelection(CVirtualRoom* room, BOOL restore) {
  if (CMediaRoom* media = Media(room)) media->SetRestoreSelection(restore);
}

void MediaRoomResetRawAnswer(CVirtualRoom* room) {
  if (CMediaRoom* media = Media(room)) media->SetRawConvertAnswer(3);
}

int MediaRoomGetItemLimit(CVirtualRoom* room) {
  CMediaRoom* media = Media(room);
  return media ? media->GetItemLimit() : 0;
}

IMediaProbe* MediaRoomGetProbe(CVirtualRoom* room) {
  CMediaRoom* media = Media(room);
  // This returns the room's own object, which stays owned by the room. The caller must not free
  // it; MediaRoomMakeProbe is the call that hands over ownership.
  return media ? media->GetMediaObject() : nullptr;
}

std::unique_ptr<IMediaProbe> MediaRoomMakeProbe(CVirtualRoom* room) {
  // The room is checked only so that another room gets null. The new object comes from a static
  // factory, so it does not depend on the room's state, and the caller owns it.
  if (!Media(room)) return nullptr;
  return CMediaRoom::MakeMediaObject();
}

BOOL MediaRoomGetProgramCount(CVirtualRoom* room, const CString& path, int* count) {
  CMediaRoom* media = Media(room);
  // With a null count, GetProgramCount is never called and the answer is FALSE. Any other result
  // is reduced to exactly TRUE or FALSE.
  return media && count && media->GetProgramCount(path, count) ? TRUE : FALSE;
}

void MediaRoomCollectEntities(CVirtualRoom* room, std::vector<ENTITY*>* entities, BOOL* bothKinds) {
  CMediaRoom* media = Media(room);
  if (media && entities) media->CollectMediaEntities(entities, bothKinds);
}

void MediaRoomSetShadowState(CVirtualRoom* room, const CString& mediaName, BOOL ready, BOOL clear) {
  if (CMediaRoom* media = Media(room)) media->SetShadowStateByFile(mediaName, ready, clear);
}

std::vector<CString> MediaRoomImportRecords(CVirtualRoom* room, std::vector<MEDIA_ROOM_ITEM*>* records) {
  CMediaRoom* media = Media(room);
  return media ? media->ImportEntityRecords(records) : std::vector<CString>();
}

void MediaRoomExportRecords(CVirtualRoom* room, std::vector<MEDIA_ROOM_ITEM*>* records) {
  if (CMediaRoom* media = Media(room)) media->ExportEntityRecords(records);
}

void MediaRoomAppendFolderRecord(std::vector<MEDIA_ROOM_ITEM*>* records, const CString& name) {
  if (!records) return;
  // The new record is owned through a raw pointer in the list until MediaRoomFreeRecord deletes
  // it.
  auto* item = new MEDIA_ROOM_ITEM();  // value-initialised: every text and count zero
  item->nKind = MEDIA_ROOM_ITEM::kFolder;
  item->bImport = 1;
  item->nStereoMode = 0;
  // Left keeps at most kMediaRoomRecordText - 1 characters, so the last element of szName keeps
  // its zero from value-initialisation. That zero ends the text, since wmemcpy copies no
  // terminator of its own.
  const CString shown = name.Left(kMediaRoomRecordText - 1);
  std::wmemcpy(item->szName, shown.GetString(), static_cast<std::size_t>(shown.GetLength()));
  records->push_back(item);
}

void MediaRoomSetHDAnswer(CVirtualRoom* room, const CString& name, BOOL hd) {
  // Any nonzero BOOL becomes true, not just TRUE.
  if (CMediaRoom* media = Media(room)) media->SetHDAnswer(name, hd != FALSE);
}

MEDIA_ROOM_ITEM* MediaRoomCopyRecord(const MEDIA_ROOM_ITEM* record) {
  if (!record) return nullptr;
  auto* copy = new MEDIA_ROOM_ITEM();
  copy->nKind = record->nKind;
  copy->bImport = record->bImport;
  // The whole fixed array is copied, including anything after the text's end. An unterminated
  // field therefore reaches the copy unchanged.
  std::copy(std::begin(record->szFile), std::end(record->szFile), copy->szFile);
  std::copy(std::begin(record->szName), std::end(record->szName), copy->szName);
  copy->nStereoMode = record->nStereoMode;
  copy->nReserved = record->nReserved;
  // Keys are copied only when both the pointer and the count are set. Otherwise the copy keeps a
  // null pointer and a zero count, and the two records never share an array.
  if (record->pFolderKeys && record->nFolderKeyCount) {
    copy->pFolderKeys = std::make_unique<wchar_t[][kMediaRoomRecordText]>(record->nFolderKeyCount);
    for (unsigned i = 0; i < record->nFolderKeyCount; ++i)
      std::copy(std::begin(record->pFolderKeys[i]), std::end(record->pFolderKeys[i]), copy->pFolderKeys[i]);
    copy->nFolderKeyCount = record->nFolderKeyCount;
  }
  // Scenes follow the same rule as the folder keys. The copy owns its own scene array, so either
  // record can be freed without touching the other.
  if (record->pScenes && record->nSceneCount) {
    copy->pScenes = std::make_unique<MEDIA_ROOM_SCENE[]>(record->nSceneCount);
    std::copy(record->pScenes.get(), record->pScenes.get() + record->nSceneCount, copy->pScenes.get());
    copy->nSceneCount = record->nSceneCount;
  }
  return copy;
}

BOOL MediaRoomRecordFolderName(const MEDIA_ROOM_ITEM* record, CString* name) {
  if (!record || record->nKind != MEDIA_ROOM_ITEM::kFolder || !name) return FALSE;
  // The host's field need not end within itself.
  *name = ReadRecordText(record->szName);
  return TRUE;
}

int MediaRoomGetView(CVirtualRoom* room) {
  CMediaRoom* media = Media(room);
  // Another room answers kFileView, the same as a media room showing its file list.
  return media ? media->GetMediaView() : CMediaRoom::kFileView;
}

void MediaRoomShowScenes(CVirtualRoom* room, const CString& file) {
  if (CMediaRoom* media = Media(room)) media->SwitchView(CMediaRoom::kSceneView, file);
}

void MediaRoomSetInUseMark(CVirtualRoom* room, WPARAM value, LPARAM record) {
  if (CMediaRoom* media = Media(room))
    media->SetInUseMark(reinterpret_cast<const MEDIA_IN_USE_RECORD*>(value), static_cast<int>(record));
}

void MediaRoomClearInUseMarks(CVirtualRoom* room) {
  if (CMediaRoom* media = Media(room)) media->ClearInUseMarks();
}

void MediaRoomRenameSelectedToFileNames(CVirtualRoom* room) {
  if (CMediaRoom* media = Media(room)) media->RenameSelectedToFileNames();
}

void MediaRoomRotateSelectedPhotos(CVirtualRoom* room, int direction) {
  if (CMediaRoom* media = Media(room)) media->RotateSelectedPhotos(direction);
}

void MediaRoomExtractAudio(CVirtualRoom* room, const CString& waveFile, CGProgressDlg* progress) {
  if (CMediaRoom* media = Media(room)) media->ExtractAudio(waveFile, progress);
}

CString MediaRoomExifSummary(CVirtualRoom* room, const CString& path) {
  CMediaRoom* media = Media(room);
  // The summary comes from a free function that is given the room. Another room answers an empty
  // string.
  return media ? GetExifSummaryText(media, path) : CString();
}

BOOL MediaRoomFormatText(int code, CString* text, int kind) {
  // A null text pointer answers FALSE without looking the code up.
  return text && GetMediaFormatText(code, text, kind) ? TRUE : FALSE;
}

BOOL MediaRoomCodecText(int code, CString* text) {
  return text && GetVideoCodecText(code, text) ? TRUE : FALSE;
}

// Deleting the record also frees its folder-key and scene arrays, because the record owns them
// through unique_ptr members.
void MediaRoomFreeRecord(MEDIA_ROOM_ITEM* record) { delete record; }

BOOL MediaRoomAddScene(CVirtualRoom* room, const CString& videoFile, std::int64_t start, std::int64_t end,
                       const CString& name) {
  CMediaRoom* media = Media(room);
  // The scene is added with a null final argument. Another room answers FALSE.
  return media ? media->AddScene(videoFile, start, end, name, nullptr) : FALSE;
}

void MediaRoomRemoveScenes(CVirtualRoom* room, const CString& videoFile) {
  if (CMediaRoom* media = Media(room)) media->RemoveAllScenes(videoFile);
}

void MediaRoomRefreshSceneThumbnails(CVirtualRoom* room, VIDEOENTITY* video) {
  if (CMediaRoom* media = Media(room)) media->RefreshSceneThumbnails(video);
}

void MediaRoomReloadPreview(CVirtualRoom* room) {
  CMediaRoom* media = Media(room);
  // The preview is the room's own media object. For a null room, another room, or a room without
  // that object, nothing happens.
  IMediaObject* preview = media ? media->GetMediaObject() : nullptr;
  if (!preview) return;
  const CString clip = preview->GetClipName();
  // An empty clip name means no clip is loaded, so there is nothing to reload. A name longer than
  // MAX_PATH is also left alone.
  if (clip.IsEmpty() || clip.GetLength() > MAX_PATH) return;
  // The name was copied into a local before Unload, so the same clip can be loaded again after
  // unloading.
  preview->Unload();
  preview->LoadClip(clip);
}

BOOL MediaRoomRefreshIfMarkerFolder(CVirtualRoom* room) {
  CMediaRoom* media = Media(room);
  // Another room answers FALSE and is not refreshed.
  return media ? media->RefreshIfMarkerFolder() : FALSE;
}
