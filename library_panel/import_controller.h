#pragma once
// The panel's media import: the clip and scene imports as jobs of the
// background pool, their timers and progress dialog, the files waiting to be
// imported, the start sequence, and the commands that start an import (the
// file and folder dialogs, scene detection; import_commands.cpp). The panel
// owns one and forwards its host operations and commands here; the controller
// reaches the panel only through IImportHost.

#include <memory>
#include <vector>

#include "host_sdk/core/background_work.h"
#include "host_sdk/core/threads.h"
#include "host_sdk/core/types.h"
#include "host_sdk/ui/dialog_wrappers.h"
#include "rooms/media/media_room_panel.h"

class CFadeWnd;
class CGProgressDlg;
class CTessellor;
class CVirtualRoom;
class CWnd;
class IShadowObserver;

// What an import needs of the panel it runs for.
class IImportHost {
 public:
  // The panel's window: the import's timers, disabling it while a run lasts,
  // and the questions the job sends to the GUI thread.
  virtual CWnd& ImportWindow() = 0;
  // Told when the shadow file of an imported HD video is ready.
  virtual IShadowObserver* ImportShadowObserver() = 0;
  virtual CVirtualRoom* ImportMediaRoom() = 0;
  virtual int ImportMediaClipCount() = 0;
  virtual BOOL ImportShowsMediaRoom() = 0;
  virtual void ImportNotifyHost(UINT code, const wchar_t* text = nullptr) = 0;
  virtual void ImportPreAction(int action, int param) = 0;
  // The import changed the media room's items: check the selection again.
  virtual void ImportSelectionChanged() = 0;
  // The media room's list was refreshed without an import: the panel compares
  // the selection with the one it saw last.
  virtual void ImportCompareSelection() = 0;
  // The scene dialog and the scene import it starts are the host's insert
  // request while they last.
  virtual void ImportSetInsertRequest(bool active) = 0;
  // The host's thumbnail start or stop that waited for the import, run at its end.
  virtual void ImportThumbnails(bool start) = 0;
  // The host's records were taken into the media room: their folders join
  // the room's, and the selection is compared afresh.
  virtual void ImportRecordsReloaded(const std::vector<MEDIA_ROOM_ITEM*>& records) = 0;

 protected:
  ~IImportHost() = default;
};

class CImportController {
 public:
  explicit CImportController(IImportHost& host);
  ~CImportController();
  CImportController(const CImportController&) = delete;
  CImportController& operator=(const CImportController&) = delete;

  // TRUE while a clip or scene import runs; a second start is refused then.
  BOOL IsImportRunning() const;
  // The start sequence over the pending files; FALSE when nothing started.
  BOOL StartClipImport();
  int StartImport(int value);
  void ImportFiles(const CStringArray& paths, int value, int option);
  int ImportFolder(const wchar_t* folder);
  void AddFolderFiles(const wchar_t* folder);
  // The files chosen by the user (or handed over by the media room) become
  // the pending ones, imported and selected; FALSE when nothing started.
  BOOL ImportChosen(const CStringArray& paths);
  // Adds the scenes of that video to the media room.
  void StartSceneImport(const CString& video, const std::vector<SCENCE_CLIP>& scenes);
  // The commands: the file dialog and the folder dialog import what the user
  // chose; scene detection shows the scene dialog for the media room's one
  // selected video and imports the scenes it answers.
  void ImportFilesCommand();
  void ImportFolderCommand();
  void DetectScenes();
  // TRUE (after telling the user) when the media room holds no more items.
  BOOL MediaRoomFull();
  // Registers the shadow files the media room's HD videos still lack and
  // marks the ready ones.
  void CreateShadowFiles();
  // Runs the loop until a running import has finished, then hides the dialog.
  int FinishImportThread();
  // Release: cancels the import job and waits for it.
  void StopImportWorker();
  // TRUE when the timer is one of the import's.
  bool OnTimer(UINT_PTR id);
  // Downloaded files join a queue that is imported (with the start sequence)
  // as soon as no import runs; a running import keeps its own pending list.
  void ImportDownloadedFiles(const std::vector<CString>& downloaded);
  void StartQueuedDownloads();
  void SetSelectName(const wchar_t* name);
  // The name to select after the host's next reload; it is used once.
  CString TakeSelectName();
  int GetImportCount();
  // Whether an import selects what it added.
  void SetSelectImported(int option) { m_bSelectImported = option; }
  int SelectsImported() const { return m_bSelectImported; }
  // The value the host's last ImportFiles gave.
  int ImportValue() const { return m_nImportValue; }
  // Forgets the clips and scenes the last imports added.
  void ForgetAdded();

  // The folder the import dialogs open in.
  const CString& DefaultFolder() const { return m_strDefaultFolder; }
  void SetDefaultFolder(const CString& folder) { m_strDefaultFolder = folder; }
  // Imports the folder's media files (not its subfolders') at once, without a
  // dialog, with the folder as the default one meanwhile.
  void ImportFolderAsDefault(const wchar_t* folder);
  // The host's reload of the media room from its records (it waits while an
  // import runs); selects the item of the name the host set.
  int ReloadMediaRoom(std::vector<MEDIA_ROOM_ITEM*>* records);

  // The host's calls that wait for a running import: a reload of the media
  // room from a copy of its records (the host may free its own at once; a
  // later reload replaces an earlier one), and the last thumbnail start or
  // stop. TRUE when an import runs and the call waits for its end.
  BOOL DeferReload(const std::vector<MEDIA_ROOM_ITEM*>& records);
  BOOL DeferThumbnails(bool start);
  // Runs the waiting calls once no import runs; release drops them.
  void RunDeferredHostCalls();
  void DropDeferredHostCalls();

  // Shared with the panel's other long runs (downloads, audio extraction).
  // The layout makes the scene dialog too.
  void CreateProgressDialog(CTessellor* layout, CWnd* parent);
  void DestroyProgressDialog() { m_pProgressDlg.reset(); }
  CGProgressDlg* ProgressDialog() const { return m_pProgressDlg.get(); }

 private:
  struct ClipImportPlan {
    std::vector<CString> paths;
    int limit = -1;    // the media room's item limit; -1 none
    int existing = 0;  // its items when the import began
    IMediaImportRun* run = nullptr;
    CVirtualRoom* media = nullptr;  // only to make an engine object of the job's thread
  };
  const void* ImportOwner() const { return &m_importJob; }
  void RunClipImport(host_sdk::JobContext& job, const ClipImportPlan& plan);
  void ShowImportStep(const CString& path, int at, int next);
  void CancelImportJob();
  void BeginImportState();
  void EndImportJob();
  void BeginSceneImportOnGui(int count);
  void AddImportedScene(const CString& video, const SCENCE_CLIP& scene, int at);
  void PrepareProgressDialog(const CString& title, const CString& firstMessage, BOOL showCancel);
  void MirrorProgress();
  void FinishClipImport();
  void FinishSceneImport();
  void AfterClipImport();

  IImportHost& m_host;
  CTessellor* m_pLayout = nullptr;
  std::unique_ptr<CGProgressDlg> m_pProgressDlg;
  std::unique_ptr<CFadeWnd> m_pFadeWnd;  // over the host while the scene dialog shows

  // What the next import takes, and how it selects what it added.
  CStringArray m_pendingPaths;
  std::vector<CString> m_downloadQueue;
  int m_nImportValue = 0;
  int m_bSelectImported = 1;
  int m_nStartImportValue = 0;

  // Import state, all of it the GUI thread's but the idle flag and the name
  // to select (under m_csImport): the job, the room's side of a clip import,
  // and the step the progress dialog shows.
  CCriticalSection m_csImport;
  int m_bImportIdle = 1;
  CString m_strSelectName;
  host_sdk::JobHandle m_importJob;
  std::unique_ptr<IMediaImportRun> m_pImportRun;
  bool m_bImportRunning = false;
  bool m_bImportCancelled = false;
  int m_nImportStepAt = 0;
  int m_nImportStepEnd = 100;
  UINT_PTR m_nClipTimer = 0;
  UINT_PTR m_nSceneTimer = 0;
  std::vector<CString> m_shadowPending;
  std::vector<CString> m_mediaClips;  // names the clip import added
  std::vector<SCENCE_CLIP> m_sceneClips;  // scenes the scene import added

  CString m_strDefaultFolder;
  std::vector<MEDIA_ROOM_ITEM*> m_deferredRecords;
  bool m_bReloadDeferred = false;
  int m_nDeferredThumbnails = 0;  // 1: start, 2: stop
};
