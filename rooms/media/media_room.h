#pragma once
// CMediaRoom: the panel's first room, the user's video, photo and audio files
// with the scenes of the videos. It shows either the file view (its media
// entities, narrowed by category and user folder) or the scene view (an
// up-one-level item, then the scenes of one video). It also stands in for the
// colour-board button (its media room type tells which of the two the panel
// showed last).
//
// Media engine objects: one per thread. The GUI thread opens files with
// m_pmoMediaClip; the thumbnail worker makes posters with m_pmoThumbClip,
// which it creates (or takes over from an earlier run) itself. Imports that
// run on another thread, and the readers of a host list, open files with
// objects of their own.
//
// Imports go by the file's road (media_import.h); audio extraction, photo
// rotation and the EXIF text are in media_room_actions.cpp. The menu rules,
// item texts and cell layout are in media_commands.h, media_item_texts.h
// and media_item_draw.h; media_room_handlers.cpp calls them. A DVD-VR recording
// becomes one item per segment (media_vro_import.h).

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "host_sdk/core/types.h"
#include "host_sdk/media/frame_time.h"
#include "host_sdk/media/media_object.h"
#include "host_sdk/media/wave_extract.h"
#include "host_sdk/storage/settings.h"
#include "library_frame/library_strings.h"
#include "library_frame/room_base.h"
#include "rooms/media/media_import.h"
#include "rooms/media/media_room_item.h"

class CGProgressDlg;
class CGMenu;

// What the host says of one file it uses (the panel's in-use look-up).
struct MEDIA_IN_USE_RECORD {
  CString strPath;
  int nProgramIndex = 0;
  int nReserved = 0;  // the host's; the room does not read it
  int nSegmentIndex = 0;
};

// A scene range collected while custom scene marks become scenes.
struct RV_SCENE_ENTITY {
  std::uint32_t nReserved1 = 0;
  std::uint32_t nReserved2 = 0;
  std::int64_t llStart = 0;
  std::int64_t llEnd = 0;
};

using MediaObjectFactory = std::function<std::unique_ptr<IMediaObject>()>;

class CMediaRoom : public CVirtualRoom {
 public:
  static constexpr UINT kRoomId = 1451;
  static constexpr int kFileView = 1;
  static constexpr int kSceneView = 2;
  // Category bits.
  static constexpr int kCategoryAudio = 1;
  static constexpr int kCategoryVideo = 2;
  static constexpr int kCategoryPhoto = 4;
  static constexpr int kCategoryStereo = 0x10 | 0x20;
  static constexpr int kAllCategories = 119;
  // Notifications to the panel.
  static constexpr UINT kNotifyActivate = 2048;
  static constexpr UINT kNotifyViewEntered = 2077;
  static constexpr UINT kNotifyThumbnailMade = 2085;
  static constexpr UINT kNotifyViewChanged = 2093;
  // Longest display name a rename keeps.
  static constexpr int kMaxNameLength = 79;
  // Message to the application's main window after a file was deleted.
  static constexpr UINT kFileDeletedMessage = 6043;
  // The thumbnail timer repaints the whole list every this many ticks.
  static constexpr int kFullRepaintTicks = 40;

  // Hands the paths of a finished hand-over to the owner (the panel).
  using OwnerCallback = void (*)(CMediaRoom* room, CStringArray* paths, void* owner);
  // Progress of a host-record import: progress, file, context.
  using ImportProgressCallback = void (*)(int progress, const wchar_t* file, int context);

  // How every room makes its engine objects; null restores the libav one.
  // Set it while no room works (tests set it before making the room).
  static void SetMediaObjectFactory(MediaObjectFactory factory);
  static std::unique_ptr<IMediaObject> MakeMediaObject();

  CMediaRoom(CWnd* parent, CTessellor* layout, const RECT* rect, UINT id);
  ~CMediaRoom() override;

  // The room window, its list, skin images, report columns and the GUI
  // thread's engine object. 0 when the list cannot be made or no layout
  // manager is given.
  virtual BOOL Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                      UINT id, UINT secondId, CTessellor* layout, int reserved);
  BOOL DestroyWindow() override;

  // --- overrides of the room base
  BOOL GetItemInfo(int index, int* value, wchar_t* text, int capacity) override;
  int GetSelectedCount() override;
  int GetItemCount(BOOL listItems) override;
  BOOL SelectRange(int first, int last, BOOL keep) override;
  int GetNextSelected(int after, ENTITY** entity) override;
  BOOL DeleteSelected(int deleteFiles) override;
  int SortByColumn(int column, BOOL ascending) override;
  void InitSortCallbacks() override;
  LRESULT RefreshItems() override;
  void DeselectAll() override;
  void SetCurrentFolder(CString folderKey) override;
  BOOL GetEntityKey(CString& key, ENTITY* entity) override;
  BOOL DeleteCategory(CString folderKey, CStringArray* files) override;
  HBITMAP DrawItem(int index, POINT* dragOffset) override;
  HBITMAP GetItemBitmap(int index) override;
  void FillReportRow(int index, ENTITY* entity) override;
  // On the GUI thread: makes and applies the entity's thumbnail at once.
  int CreateThumbnail(ENTITY* entity) override;
  std::shared_ptr<const ThumbnailInput> SnapshotForThumbnail(ENTITY* entity) override;
  std::shared_ptr<ThumbnailResult> MakeThumbnail(const ThumbnailInput& input) override;
  void ApplyThumbnail(ENTITY* entity, ThumbnailResult* result) override;
  LRESULT OnThumbnailTimer(UINT_PTR timerId, UINT elapseMs) override;
  int GetRoomType() override { return ROOM_KIND_MEDIA; }
  // The base's way of freeing an entity: DestroyEntity without file deletion.
  BOOL DeleteEntity(ENTITY* entity) override;

  // --- the room's own operations
  virtual BOOL ImportEntity(const wchar_t* file, const wchar_t* displayName, int reserved,
                            CGProgressDlg* progress, BOOL withScenes);
  virtual BOOL ImportGeneralEntity(const wchar_t* file, const wchar_t* displayName, int reserved,
                                   CGProgressDlg* progress, BOOL withScenes);
  // Deletes the list items that show the file; TRUE when any went.
  virtual BOOL RemoveEntitiesByFile(const wchar_t* file, int unused = 0);
  virtual BOOL DeleteListItem(int index, BOOL deleteFile);
  virtual BOOL ClearMedia(BOOL deleteFiles);
  // A new entity of the file's kind, filled from the media engine; null (with
  // the reason in GetImportError) when the engine cannot read it.
  virtual MEDIAENTITY* CreateEntityFromFile(const wchar_t* file, const wchar_t* displayName, void* reserved,
                                            int* reserved2, BOOL withScenes);
  const CString& GetImportError() const { return m_strImportError; }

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
  VIDEOENTITY* GetSceneVideo() const { return m_pSceneVideo; }
  // The GUI thread's engine object; null before Create.
  IMediaObject* GetMediaObject() const { return m_pmoMediaClip.get(); }
  int GetRawConvertAnswer() const { return m_nRawConvertAnswer; }
  void SetRawConvertAnswer(int answer) { m_nRawConvertAnswer = answer; }
  ENTITY* GetUpOneLevelItem() const { return m_pUpOneLevel.get(); }
  ENTITY* GetPressedEntity() const { return m_pPressedEntity; }
  // Two values the host hands the room through the panel.
  void SetHostValueA(int value) { m_nHostValueA = value; }
  void SetHostValueB(int value) { m_nHostValueB = value; }
  int GetHostValueA() const { return m_nHostValueA; }
  int GetHostValueB() const { return m_nHostValueB; }

  // --- import
  void SetProgressRange(int start, int end);
  int GetProgressRangeStart() const { return m_nProgressRangeStart; }
  int GetProgressRangeEnd() const { return m_nProgressRangeEnd; }
  void DetachPreview();
  void PickLastImported();
  void SelectLastImported(int value);
  void SetRestoreSelection(BOOL restore) { m_bRestoreSelection = restore; }
  void SetListRedraw(BOOL on) {
    if (m_pList) m_pList->SetRedraw(on);
  }
  // Rebuilds items from host records (media records with the import flag)
  // by the road of imported files; gives the media names that want a shadow
  // file, for the panel to register.
  std::vector<CString> ImportEntityRecords(MediaRoomItemList* list);
  // Appends one record per media entity that the host keeps.
  void ExportEntityRecords(MediaRoomItemList* list);

  // --- views, folders and categories
  std::unique_ptr<IMAGEENTITY> CreateUpOneLevelItem();
  BOOL SetMediaView(int view, ENTITY* video);
  void SwitchView(int mode, const wchar_t* file);
  BOOL ClearCurrentFolder();
  void ClearSelectedMediaText();
  BOOL RefreshIfMarkerFolder();
  int GetFolderTagMode() const { return m_nFolderTagMode; }
  void SetFolderTagMode(int mode) { m_nFolderTagMode = mode; }
  BOOL MatchesCategory(ENTITY* entity);

  // --- list handlers (the room's message map)
  LRESULT OnItemPressed();
  LRESULT OnClick();
  LRESULT OnItemActivate();
  LRESULT OnBeginDrag(const NMLISTVIEW* drag, LRESULT* result);

  // --- thumbnails, scenes and entity release
  BOOL RenderPoster(ENTITY* entity, IMediaObject* clip, BOOL sceneFrame);
  static HBITMAP StretchBitmap(HBITMAP* out, HBITMAP source, int width, int height);
  VIDEOENTITY* CreateSceneEntity(VIDEOENTITY* video, std::int64_t inPoint, std::int64_t outPoint,
                                 const wchar_t* displayName);
  int FindSceneIndex(VIDEOENTITY* video, std::int64_t inPoint, std::int64_t outPoint, BOOL inList);
  // Makes the entity's thumbnail again, then a video's scene posters.
  BOOL RefreshSceneThumbnails(MEDIAENTITY* entity);
  BOOL RemoveAllScenes(const CString& videoFile);
  // One message naming the photos whose pictures could not be decoded since
  // the last one (their items keep the placeholder).
  void TellUnreadablePictures();
  BOOL DestroyEntity(ENTITY* entity, BOOL deleteFile);
  int FindListIndex(ENTITY* entity);
  void RemovePendingThumbnail(ENTITY* entity);
  // The entity's HD answer, probed at its first need and kept on it; only
  // videos are asked.
  bool IsHDEntity(MEDIAENTITY* media);
  // Whether the file still waits for its shadow file (an HD video without one).
  bool NeedsConversion(MEDIAENTITY* media);
  // The import's probe answer for the entities of a file.
  void SetHDAnswer(const CString& name, bool hd);
  BOOL ConfirmDeleteFile(ENTITY* entity);
  // Whether deleting the entity while the leaving items go may take its file
  // from the disc: one rule for every road to file deletion.
  bool MayDeleteFileOf(ENTITY* entity, const std::vector<ENTITY*>& leaving);
  // Of the leaving items, those whose file may go, one item per file.
  std::vector<ENTITY*> FilesThatMayGo(const std::vector<ENTITY*>& leaving);
  // DeleteListItem once the file deletion has been decided.
  BOOL RemoveListItem(int index, BOOL deleteFile);
  BOOL AddScene(const CString& videoFile, std::int64_t start, std::int64_t end, const CString& name,
                void* reserved);
  // The video whose scenes a file's scenes are: the first entity of exactly
  // that name, null when there is none or it is not a video.
  VIDEOENTITY* SceneVideoOf(const CString& videoFile);
  enum class SceneAdded { kAdded, kAlreadyThere, kRefused };
  // One scene of the range on the video: none for a range it has already,
  // none beyond the video's in and out points. Leaves the view as it is.
  SceneAdded PutScene(VIDEOENTITY* video, std::int64_t start, std::int64_t end, const CString& name);

  // --- items by file (the panel's look-ups and edits)
  BOOL RemoveMissingFiles();
  bool GetProgramCount(const CString& file, int* count);
  void SetShadowStateByFile(const CString& path, BOOL ready, BOOL clear);
  bool SetVideoModeByFile(const wchar_t* path, int value);
  bool SetDisplayAspectByFile(const wchar_t* path, int x, int y);
  void SetStereoModeByFile(int mode, const wchar_t* file, int programIndex, int all);
  void CollectMediaEntities(std::vector<ENTITY*>* list, BOOL* bothKinds);
  void CollectSelectedMediaEntities(std::vector<ENTITY*>* list, BOOL* bothKinds);
  int GetMediaCount();
  // inList: the position among the listed items; else the index in the
  // room's entity array. -1 when no item is of the file.
  int FindEntityIndexByFile(const wchar_t* path, BOOL inList);
  BOOL SetInUseMark(const MEDIA_IN_USE_RECORD* record, int count);
  void ClearInUseMarks();
  ENTITY* FindVideoByFile(const wchar_t* path, int programIndex, int segmentIndex);
  void ConvertFrameRate();
  void RenameSelectedToFileNames();
  void RotateSelectedPhotos(int direction);
  void ExtractAudio(const CString& waveFile, CGProgressDlg* progress);

  // --- list handlers for texts, the context menu, keys and renames
  static BOOL GetSubItemText(int item, int subItem, wchar_t* text, CWnd* context);
  // Where a video's scene mark lies in its cell; the list reports the cursor over it as the hot sub-item.
  BOOL GetSubIconRect(int index, RECT* out);
  static BOOL GetSubIconRectCallback(int index, RECT* out, CWnd* window);
  // Builds the context menu for the selection; null when none shows.
  std::unique_ptr<CGMenu> BuildContextMenu();
  LRESULT OnRightClick();
  // The list's texts: the name under the icon, the report cells.
  LRESULT OnGetDispInfo(NMLVDISPINFOW* info);
  LRESULT OnGetInfoTip(NMLVGETINFOTIPW* tip);
  LRESULT OnBeginLabelEdit(const NMLVDISPINFOW* info);
  LRESULT OnEndLabelEdit(const NMLVDISPINFOW* info);
  // F2 renames, Ctrl+A selects all, Delete removes the selection (with Shift
  // also the files where allowed).
  void OnKeyDown(UINT key, bool shiftHeld, bool ctrlHeld);
  // The base's layout, then the report columns fitted to the list.
  void ResizeRoom(RECT* rect) override;

  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  bool IsUpOneLevel(const ENTITY* entity) const { return entity && entity == m_pUpOneLevel.get(); }
  // The report view's type icon of a list item.
  HBITMAP DrawReportIcon(int index, const MEDIAENTITY& media);
  // Appends a new entity to the room and queues its thumbnail.
  void AdoptEntity(MEDIAENTITY* entity);
  // The folder an import files its entities under: the open one, except the
  // hidden folder of background pictures once they are in (mode 2). Empty
  // when none.
  CString ImportFolderKey() const;
  // Fills the media fields of an entity from the loaded file.
  static void FillFromEngine(MEDIAENTITY* entity, IMediaObject* clip);
  // A new entity of the file's kind read with the given engine object (of
  // the calling thread); touches nothing of the room. Null when the engine
  // cannot read the file; *loaded (when given) receives the load's result.
  static MEDIAENTITY* ReadEntity(IMediaObject* clip, const CString& mediaName, const wchar_t* displayName,
                                 BOOL withScenes, int* loaded);
  // What CreateEntityFromFile adds to what ReadEntity read: the file
  // reference. Any thread: the references have a lock of their own.
  void AttachEntity(MEDIAENTITY* entity);
  void FitPoster(unsigned x, unsigned y, int* width, int* height) const;

  HBITMAP m_hAudioThumb = nullptr;
  HBITMAP m_hSceneOpenIcon = nullptr;
  HBITMAP m_hSceneCloseIcon = nullptr;
  HBITMAP m_hSceneNormalIcon = nullptr;
  HBITMAP m_hMoreIcon = nullptr;
  HBITMAP m_hMediaIcon = nullptr;
  HBITMAP m_hInUseIcon = nullptr;
  HBITMAP m_hShadowConvertingIcon = nullptr;
  HBITMAP m_hShadowReadyIcon = nullptr;
  HBITMAP m_h3DIcon = nullptr;
  HBITMAP m_hReportVideoIcon = nullptr;
  HBITMAP m_hReportMusicIcon = nullptr;
  HBITMAP m_hReportPhotoIcon = nullptr;
  HBITMAP m_hReportFolderIcon = nullptr;
  HBITMAP m_hReportFolderUpIcon = nullptr;
  CRect m_rcSubIconLarge;
  CRect m_rcSubIconDetail;
  CRect m_rcInUseIcon;
  CRect m_rc3DSubIcon;
  VIDEOENTITY* m_pSceneVideo = nullptr;
  ENTITY* m_pLastImported = nullptr;
  // What the panel's running (or last) import added, sounds included; the
  // thumbnail queue cannot tell, its worker empties it as posters are made.
  std::vector<ENTITY*> m_lstImportedNow;
  ENTITY* m_pPressedEntity = nullptr;
  int m_nMediaView = kFileView;
  OwnerCallback m_pfnHostCallback = nullptr;
  void* m_pHostCallbackOwner = nullptr;
  int m_nHostValueA = 0;
  int m_nHostValueB = 0;
  std::atomic<int> m_nLoadStage{0};  // written by the engine's events on the loading thread
  int m_nExtractState = 0;
  ImportProgressCallback m_pfnImportProgress = nullptr;
  int m_nImportProgressContext = 0;
  int m_nImportProgressScale = 0;
  int m_nItemLimit = 0;
  std::unique_ptr<IMediaObject> m_pmoMediaClip;  // GUI thread
  std::unique_ptr<IMediaObject> m_pmoThumbClip;  // the thumbnail worker (see the top)
  int m_nProgressRangeStart = 0;
  int m_nProgressRangeEnd = 100;
  int m_nMediaRoomType = 0;
  int m_nTimerTicks = 0;
  BOOL m_bRestoreSelection = FALSE;
  int m_nFolderTagMode = 0;
  BoolReg m_regDisableShadow;
  int m_nRawConvertAnswer = 3;
  std::vector<RV_SCENE_ENTITY> m_lstSceneRanges;
  BoolReg m_regDumpMsg;
  CString m_strImportError;
  std::vector<CString> m_lstExtraFolderKeys;
  std::unique_ptr<IMAGEENTITY> m_pUpOneLevel;
  ENTITY* m_pPicked = nullptr;
  // Photos the thumbnails could not decode: those still to tell, and every
  // one told (each file is told once while the room lives).
  std::vector<CString> m_lstUnreadableToTell;
  std::vector<CString> m_lstToldUnreadable;

  // --- import roads, host operations, audio and photos
  // (media_host_ops.cpp, media_room_actions.cpp, media_room_import.cpp)
 public:
  friend class CMediaRoomImportTarget;
  friend class CMediaRoomImportRun;
  // The job writing a wave file; null when none runs.
  const host_sdk::WaveExtractJob* GetExtractJob() const { return m_pExtractJob.get(); }
  // The entity's reference on its file (m_bHoldsFileRef): taken at most
  // once, given back at most once. Any thread: the references have a lock of
  // their own and an entity is touched by one thread at a time.
  static void TakeFileReference(MEDIAENTITY* entity);
  static void ReleaseFileReference(MEDIAENTITY* entity);

  // --- DVD-VR recordings (media_room_vro.cpp)
 public:
  // The import of a ".VRO" file by its segments (all, or the one the name
  // carries); FALSE for any other file.
  BOOL ImportVroFile(const wchar_t* file, const wchar_t* displayName, int reserved, CGProgressDlg* progress,
                     BOOL withScenes);
  // A new entity of one segment of the recording file (the name may carry
  // the segment index), placed at baseFrame plus the segment's place; null
  // when the engine cannot read it.
  MEDIAENTITY* CreateVroSegmentEntity(const wchar_t* file, const wchar_t* displayName, const VRO_CACHE_INFO* info,
                                      std::int64_t baseFrame, const wchar_t* text);
  // Whether the item's file is a DVD-VR recording of two or more segments.
  bool IsMultiSegmentDvdVr(const MEDIAENTITY* entity);

  // --- work handed to the room's own thread (media_room_thread.cpp)
  // The list, the view, the selection and the entity array are the GUI
  // thread's; an import worker reaches them only through this. Runs fn at
  // once on the room window's thread (or when the room has no window), else
  // sends it there and waits. FALSE when the window went away first.
  bool RunOnRoomThread(const std::function<void()>& fn);
  static constexpr UINT kMsgRunOnRoomThread = WM_APP + 0x1451;

 protected:
  // What an import on the panel's worker asks of the user; sent to the room
  // window, so the message box and the dialog come up on the GUI thread.
  struct RawQuestion {
    CString rawPath;
    CString jpegPath;
    int answer = -1;  // the dialog's; -1 not shown
  };
  struct ImportMessage {
    const CString& text;
    UINT flags;
  };
  static constexpr UINT kMsgImportMessageBox = WM_APP + 0x0451;  // lParam: const ImportMessage*
  static constexpr UINT kMsgAskRawConversion = WM_APP + 0x0452;  // lParam: RawQuestion*
  // Any thread: the message box with the text (DumpMessageBox with the flags).
  void ShowImportMessage(const CString& text, UINT flags = 0);
  // Any thread: the yes/no-to-all question of a raw conversion; the
  // dialog's answer, -1 when it could not be shown.
  int AskRawConversion(const CString& rawPath, const CString& jpegPath);
  // The GUI thread's side of the two messages above.
  LRESULT OnImportRequest(UINT message, LPARAM lParam);

  // The project rate the scenes' marks are counted in.
  double m_dSceneMarkRate = GetCurrentFrameRate();
  // Shared with ExtractAudio's wait, which outlives the room when the room
  // goes during it; m_pLife expires then, so the wait touches nothing of it.
  std::shared_ptr<host_sdk::WaveExtractJob> m_pExtractJob;
  std::shared_ptr<int> m_pLife = std::make_shared<int>(0);
  std::unique_ptr<MediaImportServices> m_pImportServices;
};

// Texts of the engine's format codes (kind 1 file format, 2 image, 3 audio).
bool GetMediaFormatText(int code, CString* text, int kind);
bool GetVideoCodecText(int code, CString* text);
// The photo's camera information for the properties dialog.
CString GetExifSummaryText(CMediaRoom* room, const CString& path);
