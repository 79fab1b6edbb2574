#pragma once
// The few calls the panel makes that only one room class answers. The frame
// never includes a room's header (the rooms build on the frame), so each room
// module defines its own calls here in a file of its own; every call takes
// the room as the panel holds it and does nothing (or answers the neutral
// value) for a null room.

#include <cstdint>
#include <memory>
#include <vector>

#include "host_sdk/core/types.h"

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

// --- the media room (rooms/media/media_room_panel.cpp)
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
void MediaRoomImportRecords(CVirtualRoom* room, std::vector<MEDIA_ROOM_ITEM*>* records);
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

// --- the colour board room (rooms/colour_boards/colour_board_room_panel.cpp)
BOOL ColorBoardRoomAdd(CVirtualRoom* room, COLORREF colour, __time64_t created, int importValue);
void ColorBoardRoomResetDefaults(CVirtualRoom* room);

// --- the effect and transition rooms (rooms/effects/dsp_room_panel.cpp)
// Adds the item at the list position to the favourites, or takes it out.
void DspRoomSetFavourite(CVirtualRoom* room, int index, BOOL add);

// --- the template rooms (rooms/templates/template_room_panel.cpp)
// FALSE for a room that is not a template room.
BOOL TemplateRoomIs(CVirtualRoom* room);
void TemplateRoomUploadSelected(CVirtualRoom* room);
void TemplateRoomSetPendingFolderTags(CVirtualRoom* room, const std::vector<CString>& folderKeys);
void TemplateRoomAddFolder(CVirtualRoom* room, const CString& folder);
// The list position of the first template whose name holds the text; -1 none.
int TemplateRoomFindByPath(CVirtualRoom* room, const CString& text);
// The category of downloaded templates; -1 for a room that is not a template room.
int TemplateRoomDownloadedCategory(CVirtualRoom* room);
void TitleRoomDeleteCustomTemplate(CVirtualRoom* room, int index);

// --- the community pages (online/community/pv_room_panel.cpp)
// 0 picture-in-picture objects, 3 particles; -1 for another room.
int CommunityRoomContentType(CVirtualRoom* room);
