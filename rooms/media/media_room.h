#pragma once
// CMediaRoom: the panel's first room, the user's video, photo and audio files
// with the scenes of the videos. It also stands in for the colour-board button
// (its media room type tells which of the two the panel showed last).
//
// Built so far: creation, the list fill of the file and scene views, the
// panel's look-ups and edits by file (in-use marks, shadow state, video mode,
// display aspect, stereo mode), scenes added by range, the item records for
// the host, frame-rate conversion, folder tagging mode and the store-only
// settings.
// Not built yet: importing files (ImportEntity and ImportEntityRecords add
// nothing), the media engine object (none exists, so GetProgramCount answers
// "not a multi-program stream"), item drawing beyond a plain cell, thumbnails,
// photo rotation, audio extraction and the EXIF text.

#include <memory>
#include <vector>

#include "host_sdk/core/types.h"
#include "host_sdk/media/frame_time.h"
#include "host_sdk/media/media_object.h"
#include "host_sdk/media/media_probe.h"
#include "host_sdk/media/wave_extract.h"
#include "library_frame/library_strings.h"
#include "library_frame/room_base.h"
#include "rooms/media/media_import.h"

class CGProgressDlg;

inline constexpr int kMediaRoomRecordText = 260;

// One scene of a video in a host record.
struct MEDIA_ROOM_SCENE {
  wchar_t szName[kMediaRoomRecordText] = {};
  std::int64_t llInPoint = 0;
  std::int64_t llOutPoint = 0;
};

// One item of the media room as the host keeps it in its project. The
// arrays are new[]'d by the writer and released by FreeMediaRoomItem.
struct MEDIA_ROOM_ITEM {
  enum Kind { kVideo = 0, kAudio = 1, kPhoto = 2, kFolder = 3 };
  int nKind = kVideo;
  int bImport = 1;
  wchar_t szFile[kMediaRoomRecordText] = {};  // media name, not decoded
  wchar_t szName[kMediaRoomRecordText] = {};
  int nStereoMode = 1;
  wchar_t (*pFolderKeys)[kMediaRoomRecordText] = nullptr;
  unsigned nFolderKeyCount = 0;
  MEDIA_ROOM_SCENE* pScenes = nullptr;
  unsigned nSceneCount = 0;
  int nReserved = 0;
};
using MediaRoomItemList = std::vector<MEDIA_ROOM_ITEM*>;
// Frees a record and its arrays.
void FreeMediaRoomItem(MEDIA_ROOM_ITEM* item);

// What the host says of one file it uses (the panel's in-use look-up).
struct MEDIA_IN_USE_RECORD {
  CString strPath;
  int nProgramIndex = 0;
  int nReserved = 0;  // the host's; the room does not read it
  int nSegmentIndex = 0;
};

class CMediaRoom : public CVirtualRoom {
 public:
  static constexpr UINT kRoomId = 1451;
  static constexpr int kFileView = 1;
  static constexpr int kSceneView = 2;
  static constexpr int kAllCategories = 119;
  // Hands the paths of a finished hand-over to the owner (the panel).
  using OwnerCallback = void (*)(CMediaRoom* room, CStringArray* paths, void* owner);
  // Progress of a host-record import: progress, file, context.
  using ImportProgressCallback = void (*)(int progress, const wchar_t* file, int context);

  CMediaRoom(CWnd* parent, CTessellor* layout, const RECT* rect, UINT id);
  ~CMediaRoom() override;

  // The room window and its list; fixes the item limit. 0 on failure.
  BOOL Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
              UINT secondId, CTessellor* layout, int reserved);
  BOOL DestroyWindow() override;

  // --- room hooks
  int GetRoomType() override { return ROOM_KIND_MEDIA; }
  HBITMAP DrawItem(int index, POINT* dragOffset) override;
  LRESULT RefreshItems() override;
  BOOL DeleteEntity(ENTITY* entity) override;
  BOOL GetEntityKey(CString& key, ENTITY* entity) override;
  void InitSortCallbacks() override;

  // --- set-up by the panel
  void SetOwnerCallback(OwnerCallback callback, void* owner);
  // Calls the owner callback with the paths; nothing without one.
  void HandOver(CStringArray* paths);
  void SetMediaRoomType(int type) { m_nMediaRoomType = type; }
  int GetMediaRoomType() const { return m_nMediaRoomType; }
  void SetImportProgressCallback(ImportProgressCallback callback, int context, int scale);
  ImportProgressCallback GetImportProgressCallback() const { return m_pfnImportProgress; }
  int GetImportProgressContext() const { return m_nImportProgressContext; }
  int GetImportProgressScale() const { return m_nImportProgressScale; }

  // --- state the panel reads
  int GetItemLimit() const { return m_nItemLimit; }
  int GetMediaView() const { return m_nMediaView; }
  // The media engine object; null while none is available.
  IMediaProbe* GetMediaObject() const { return m_pMediaObject; }
  int GetRawConvertAnswer() const { return m_nRawConvertAnswer; }
  void SetRawConvertAnswer(int answer) { m_nRawConvertAnswer = answer; }

  // --- import
  BOOL ImportEntity(const CString& mediaName, const MEDIA_ROOM_ITEM* record, int importValue,
                    CGProgressDlg* progress, BOOL defaultYes);
  void SetProgressRange(int start, int end);
  int GetProgressRangeStart() const { return m_nProgressRangeStart; }
  int GetProgressRangeEnd() const { return m_nProgressRangeEnd; }
  void DetachPreview();
  void PickLastImported();
  void SelectLastImported(int value);
  int GetFolderTagMode() const { return m_nFolderTagMode; }
  void SetFolderTagMode(int mode) { m_nFolderTagMode = mode; }
  void SetRestoreSelection(BOOL restore) { m_bRestoreSelection = restore; }
  void ImportEntityRecords(MediaRoomItemList* list);
  void ExportEntityRecords(MediaRoomItemList* list);

  // --- scenes and views
  BOOL AddScene(const CString& videoFile, std::int64_t start, std::int64_t end, const CString& name,
                void* reserved);
  void RemoveAllScenes(const CString& videoFile);
  BOOL ClearCurrentFolder();
  void SwitchView(int mode, const CString& file);
  bool GetProgramCount(const CString& file, int* count);
  void SetShadowStateByFile(const CString& path, BOOL ready, BOOL clear);
  void RefreshSceneThumbnails(VIDEOENTITY* video);

  // --- items by file
  BOOL RemoveMissingFiles();
  BOOL DeleteAllEntities(BOOL deleteFlag);
  BOOL RemoveItemAt(int index, BOOL flag);
  bool SetVideoModeByFile(const wchar_t* path, int value);
  bool SetDisplayAspectByFile(const wchar_t* path, int x, int y);
  void SetStereoModeByFile(int value, const wchar_t* path, int programIndex, int segmentIndex);
  void CollectMediaEntities(std::vector<ENTITY*>* list, BOOL* both);
  void CollectSelectedMediaEntities(std::vector<ENTITY*>* list, BOOL* both);
  int GetMediaCount();
  bool RemoveEntitiesByFile(const wchar_t* path, int unused);
  int FindEntityIndexByFile(const wchar_t* path, BOOL inArray);
  BOOL SetInUseMark(const MEDIA_IN_USE_RECORD* record, int count);
  void ClearInUseMarks();
  ENTITY* FindVideoByFile(const wchar_t* path, int programIndex, int segmentIndex);
  void ConvertFrameRate();
  void RenameSelectedToFileNames();
  void RotateSelectedPhotos(int direction);
  void ClearSelectedMediaText();
  BOOL RefreshIfMarkerFolder();
  void ExtractAudio(const CString& waveFile, CGProgressDlg* progress);

 protected:
  // Media entities of m_arrEntity that the file view lists now.
  bool IsListed(const MEDIAENTITY* entity) const;
  void DeleteScenes(VIDEOENTITY* video);

  int m_nMediaView = kFileView;
  VIDEOENTITY* m_pSceneVideo = nullptr;
  ENTITY* m_pLastImported = nullptr;
  ENTITY* m_pPicked = nullptr;
  OwnerCallback m_pfnHostCallback = nullptr;
  void* m_pHostCallbackOwner = nullptr;
  ImportProgressCallback m_pfnImportProgress = nullptr;
  int m_nImportProgressContext = 0;
  int m_nImportProgressScale = 0;
  int m_nItemLimit = 0;
  IMediaProbe* m_pMediaObject = nullptr;  // not owned
  int m_nProgressRangeStart = 0;
  int m_nProgressRangeEnd = 100;
  int m_nMediaRoomType = 0;
  BOOL m_bRestoreSelection = FALSE;
  int m_nFolderTagMode = 0;
  int m_nRawConvertAnswer = 3;

  // --- import, scenes, host operations, texts, commands, audio and photos
  // (media_host_ops.cpp, media_room_actions.cpp, media_room_import.cpp)
 public:
  // The job writing a wave file; null when none runs.
  const host_sdk::WaveExtractJob* GetExtractJob() const { return m_pExtractJob.get(); }

 protected:
  // The project rate the scenes' marks are counted in.
  double m_dSceneMarkRate = GetCurrentFrameRate();
  std::unique_ptr<host_sdk::WaveExtractJob> m_pExtractJob;
  // The engine the imports read files with, made on the first import's thread.
  std::unique_ptr<IMediaObject> m_pImportEngine;
  std::unique_ptr<MediaImportServices> m_pImportServices;
  // The folder names of the host record being imported; empty otherwise.
  std::vector<CString> m_lstExtraFolderKeys;
};

// Texts of the engine's format codes (kind 1 file format, 2 image, 3 audio).
bool GetMediaFormatText(int code, CString* text, int kind);
bool GetVideoCodecText(int code, CString* text);
// The photo's EXIF summary for the properties dialog; empty while not built.
CString GetExifSummaryText(CMediaRoom* room, const CString& path);
