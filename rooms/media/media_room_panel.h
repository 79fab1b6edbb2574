#pragma once
// What the panel asks of the media room beyond what every room answers. The
// panel includes this from above; every call takes the room as the panel
// holds it and does nothing (or answers the neutral value) for a null room or
// another room.

#include <cstdint>
#include <memory>
#include <vector>

#include "host_sdk/core/types.h"

// What became of each raw picture the user agreed to convert, sent to the
// panel when the import has ended: converted (lParam: the raw picture's path
// and its copy's, a line each) or not (lParam: the raw picture's path).
inline constexpr UINT kRawPhotoConvertedNotice = 2160;
inline constexpr UINT kRawPhotoNotConvertedNotice = 2161;

class CGProgressDlg;
class CVirtualRoom;
class ENTITY;
class IMediaProbe;
class VIDEOENTITY;
struct MEDIA_ROOM_ITEM;
struct MediaImportBatch;
namespace host_sdk {
class JobContext;
}

// An import of files into the media room: ImportFile runs on the import's
// pool thread and builds a file's entities into a batch without touching the
// room; Adopt and End run on the room's thread.
class IMediaImportRun {
 public:
  virtual ~IMediaImportRun() = default;
  // Pool thread: TRUE when the file is imported (or was there already). The
  // file's load moves the job's progress value within [rangeStart, rangeEnd).
  virtual BOOL ImportFile(const CString& mediaName, host_sdk::JobContext& job, int rangeStart, int rangeEnd,
                          std::shared_ptr<MediaImportBatch>* batch) = 0;
  // The room takes the batch's entities (a file it has meanwhile is skipped).
  virtual void Adopt(const std::shared_ptr<MediaImportBatch>& batch) = 0;
  // Once at the end: the list is refreshed and the thumbnails start.
  virtual void End() = 0;
  // The entities in a batch.
  static int BatchSize(const MediaImportBatch* batch);
};

// Begins an import into the media room (GUI thread); null for another room.
std::unique_ptr<IMediaImportRun> MediaRoomBeginImport(CVirtualRoom* room, BOOL withScenes);
// Imports one media name; TRUE when an item was added.
BOOL MediaRoomImport(CVirtualRoom* room, const CString& mediaName, int importValue, CGProgressDlg* progress,
                     BOOL defaultYes);
void MediaRoomSetProgressRange(CVirtualRoom* room, int start, int end);
// After an import: the preview lets go and the last imported item is picked.
void MediaRoomFinishImport(CVirtualRoom* room);
void MediaRoomSelectLastImported(CVirtualRoom* room, int value);
int MediaRoomGetFolderTagMode(CVirtualRoom* room);
void MediaRoomSetFolderTagMode(CVirtualRoom* room, int mode);
void MediaRoomSetRestoreSelection(CVirtualRoom* room, BOOL restore);
void MediaRoomResetRawAnswer(CVirtualRoom* room);
int MediaRoomGetItemLimit(CVirtualRoom* room);
IMediaProbe* MediaRoomGetProbe(CVirtualRoom* room);
// An engine object of the calling thread (the room's own answers only on the
// GUI thread); null for a null room.
std::unique_ptr<IMediaProbe> MediaRoomMakeProbe(CVirtualRoom* room);
BOOL MediaRoomGetProgramCount(CVirtualRoom* room, const CString& path, int* count);
// The room's videos and photos (not the marker folder's); bothKinds is set
// when both kinds are among them.
void MediaRoomCollectEntities(CVirtualRoom* room, std::vector<ENTITY*>* entities, BOOL* bothKinds);
void MediaRoomSetShadowState(CVirtualRoom* room, const CString& mediaName, BOOL ready, BOOL clear);
// The media names that want a shadow file, for the panel to register.
std::vector<CString> MediaRoomImportRecords(CVirtualRoom* room, std::vector<MEDIA_ROOM_ITEM*>* records);
void MediaRoomExportRecords(CVirtualRoom* room, std::vector<MEDIA_ROOM_ITEM*>* records);
// A folder record (kind 3) with the name, zero-initialised otherwise.
void MediaRoomAppendFolderRecord(std::vector<MEDIA_ROOM_ITEM*>* records, const CString& name);
// The name of a folder record; FALSE for other kinds.
BOOL MediaRoomRecordFolderName(const MEDIA_ROOM_ITEM* record, CString* name);
// Frees a record made by the media room.
void MediaRoomFreeRecord(MEDIA_ROOM_ITEM* record);
// Keeps the import's HD probe answer on the file's entities.
void MediaRoomSetHDAnswer(CVirtualRoom* room, const CString& name, BOOL hd);
// A deep copy of a host's record (null for null), freed with MediaRoomFreeRecord.
MEDIA_ROOM_ITEM* MediaRoomCopyRecord(const MEDIA_ROOM_ITEM* record);
BOOL MediaRoomAddScene(CVirtualRoom* room, const CString& videoFile, std::int64_t start, std::int64_t end,
                       const CString& name);
// TRUE when the room showed its marker folder and refreshed itself.
BOOL MediaRoomRefreshIfMarkerFolder(CVirtualRoom* room);
void MediaRoomRemoveScenes(CVirtualRoom* room, const CString& videoFile);
void MediaRoomRefreshSceneThumbnails(CVirtualRoom* room, VIDEOENTITY* video);
// Loads the preview's clip again (after its stereo mode changed); nothing when none is loaded.
void MediaRoomReloadPreview(CVirtualRoom* room);
int MediaRoomGetView(CVirtualRoom* room);
void MediaRoomShowScenes(CVirtualRoom* room, const CString& file);
void MediaRoomSetInUseMark(CVirtualRoom* room, WPARAM value, LPARAM record);
void MediaRoomClearInUseMarks(CVirtualRoom* room);
void MediaRoomRenameSelectedToFileNames(CVirtualRoom* room);
void MediaRoomRotateSelectedPhotos(CVirtualRoom* room, int direction);
void MediaRoomExtractAudio(CVirtualRoom* room, const CString& waveFile, CGProgressDlg* progress);
CString MediaRoomExifSummary(CVirtualRoom* room, const CString& path);
BOOL MediaRoomFormatText(int code, CString* text, int kind);
BOOL MediaRoomCodecText(int code, CString* text);
