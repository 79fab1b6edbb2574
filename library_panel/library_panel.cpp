// The panel's lifecycle: construction, teardown and the shadow-file observer.

#include "library_panel/library_panel.h"
#include "library_panel/folder_files.h"
#include "library_panel/library_state_panel.h"

#include "host_sdk/core/files.h"
#include "host_sdk/media/shadow_mgr.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "library_frame/library_button_bar.h"
#include "library_frame/library_strings.h"
#include "library_frame/room_base.h"

namespace {

constexpr DWORD kPanelStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
constexpr int kMaxPath = 260;

}  // namespace

CLibrary::CLibrary(CWnd* parent, CTessellor* layout, const RECT& rect)
    : CGBaseWnd(layout, L"skin_Library.xml", parent, kPanelId, rect, kPanelStyle) {}

CLibrary::~CLibrary() = default;

CLibrary_imp::CLibrary_imp(CWnd* parent, CTessellor* layout, const RECT& rect)
    : CLibrary(parent, layout, rect) {
  m_pTips = std::make_unique<CRoomTips>(static_cast<IRoomTipsHost&>(*this), layout, rect);
  m_pLayoutMgr = layout;
  m_import.SetDefaultFolder(GetDefaultSetting()->GetDefaultFolder());
  ResetLibraryCurrentRoom();
}

CLibrary_imp::~CLibrary_imp() {
  // ShadowMgr::Inst() can return null, and then nothing is detached; otherwise detaching here
  // keeps the manager from calling OnShadowFileState on a panel being destroyed.
  if (ShadowMgr* shadows = ShadowMgr::Inst()) shadows->DetachObserver(this);
  // The tips are freed here, in the body, so they go before any member is destroyed implicitly.
  m_pTips.reset();
}

void CLibrary_imp::AdoptWorker(std::unique_ptr<CWinThread> worker, CEvent* stop) {
  // A null worker is ignored; the stop event is only kept beside the thread, not owned.
  if (worker) m_workers.push_back(Worker{std::move(worker), stop});
}

void CLibrary_imp::JoinWorkers() {
  // Every worker stops before anything it may reach goes. The waits keep
  // handling what the workers send to this thread, so a worker blocked in a
  // send to the panel or the host can finish.
  m_import.StopImportWorker();
  m_import.DropDeferredHostCalls();
  for (Worker& worker : m_workers) WaitThreadTerminated(worker.thread, worker.stop, TRUE, FALSE, 10);
  m_workers.clear();
  for (const LibraryRoomSlot& slot : m_rooms)
    if (slot.room) slot.room->StopThumbnailThread();
  StopRoomLoaders();
}

BOOL CLibrary_imp::DestroyWindow() {
  // Workers are joined first, so none of them reaches the rooms or the files while those are saved
  // and torn down.
  JoinWorkers();

  m_folders.SaveFolderManagerState(GetLibraryCurrentRoom());
  wchar_t buffer[kMaxPath] = {};
  // If the data path cannot be read, nothing is saved, but teardown still goes on.
  if (WAGetApplicationDataPath(buffer, kMaxPath)) {
    CreateDir(CString(buffer) + LIBRARY_FOLDER_DATA_DIR);
    SaveRoomFolderFiles(m_rooms, buffer);
    WriteLibraryStateFile(buffer, {m_pColorBoardRoom.get(), m_pEffectRoom.get(), m_pTransitionRoom.get()});
  }

  // These are the skin's controls, not owned, so they are only forgotten, not deleted.
  m_pSortViewButton = nullptr;
  m_pSceneButton = nullptr;
  m_pTemplateButton = nullptr;
  for (int i = 0; i < 6; ++i) m_roomButtons[i] = nullptr;  // 1982 to 2019
  m_pFilterCombo = nullptr;

  m_import.DestroyProgressDialog();
  // Each bitmap is deleted once and nulled, so a later pass skips it.
  for (HBITMAP& bitmap : m_stripBitmaps) {
    if (bitmap) DeleteObject(bitmap);
    bitmap = nullptr;
  }
  DestroyRooms();
  // Runs after DestroyRooms because the slots point at the rooms just destroyed.
  m_rooms.ForgetRooms();
  if (m_pFolderMgr) {
    m_pFolderMgr->ClearFolders();
    m_pFolderMgr->DestroyWindow();
    m_pFolderMgr.reset();
  }
  m_pButtonBar.reset();
  DestroyCtrl();
  return CGBaseWnd::DestroyWindow();
}

bool CLibrary_imp::OnShadowFileState(const CString& name, int state) {
  // Every state other than 1 is ignored, but the call still returns true.
  if (state != 1) return true;
  MediaSetShadowState(name, TRUE, FALSE);
  if (CWnd* host = GetIBasicSetting()->GetMainWnd())
    host->SendMessage(kMsgShadowReady, reinterpret_cast<WPARAM>(name.GetString()), 0);
  return true;
}
