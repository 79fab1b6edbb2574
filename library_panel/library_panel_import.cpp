// Media import as the panel meets it: its host operations (run by the import
// controller), what the controller asks of the panel, and the operations that
// hand media records to and from the host.

#include <cstdint>

#include "library_frame/room_base.h"
#include "library_panel/command_ids.h"
#include "library_panel/library_panel.h"
#include "rooms/media/media_room_panel.h"

namespace {

// Adding a scene may refresh the room's list, so the GUI thread does it.
struct SceneToAdd {
  // All four fields go unchanged to MediaRoomAddScene when kMsgAddScene arrives with this record's
  // address in lParam.
  CString video;
  std::int64_t start = 0;
  std::int64_t end = 0;
  CString name;
};

}  // namespace

// --- start: the controller's -------------------------------------------------

int CLibrary_imp::StartImport(int value) { return m_import.StartImport(value); }
// Each of these forwards unchanged to the import controller.
void CLibrary_imp::ImportFiles(const CStringArray& paths, int value, int option) {
  m_import.ImportFiles(paths, value, option);
}
int CLibrary_imp::ImportFolder(const wchar_t* folder) { return m_import.ImportFolder(folder); }
void CLibrary_imp::AddFolderFiles(const wchar_t* folder) { m_import.AddFolderFiles(folder); }
int CLibrary_imp::FinishImportThread() { return m_import.FinishImportThread(); }
void CLibrary_imp::RunWithDefaultFolder(const wchar_t* folder) { m_import.ImportFolderAsDefault(folder); }
void CLibrary_imp::CreateShadowFiles() { m_import.CreateShadowFiles(); }

// --- what the import asks of the panel ---------------------------------------

CVirtualRoom* CLibrary_imp::ImportMediaRoom() { return RoomAt(kRoomMedia); }
int CLibrary_imp::ImportMediaClipCount() { return GetMediaClipCount(); }
BOOL CLibrary_imp::ImportShowsMediaRoom() { return GetCurrentRoom() == kRoomMedia; }
void CLibrary_imp::ImportNotifyHost(UINT code, const wchar_t* text) { NotifyHost(code, text); }
void CLibrary_imp::ImportPreAction(int action, int param) { SendMessage(kMsgPreAction, action, param); }
void CLibrary_imp::ImportSelectionChanged() { CheckSelectionChange(TRUE, FALSE); }
void CLibrary_imp::ImportCompareSelection() { OnRoomSelectionChanged(static_cast<UINT>(GetDlgCtrlID())); }
// Stored as 1 or 0; IsInsertRequestActive returns it to the host.
void CLibrary_imp::ImportSetInsertRequest(bool active) { m_bInsertRequest = active ? 1 : 0; }

void CLibrary_imp::MediaHandOver(CVirtualRoom* room, CStringArray* paths, void* owner) {
  auto* panel = static_cast<CLibrary_imp*>(owner);
  // A static callback, so owner must be the panel. A hand-over for any room other than this
  // panel's media room, or with no paths, is dropped.
  if (!room || !panel || room != panel->RoomAt(kRoomMedia) || !paths || paths->IsEmpty()) return;
  panel->m_import.ImportChosen(*paths);
}

// --- GUI side -----------------------------------------------------------------

LRESULT CLibrary_imp::OnImportMessage(UINT message, WPARAM /*wParam*/, LPARAM lParam) {
  // kMsgImportBegin disables the whole panel before telling the host. kMsgImportCapacity answers
  // with the controller's full test. kMsgAddScene adds one scene to the media room and returns 0
  // for a null record. Any other message returns 0.
  switch (message) {
    case kMsgImportBegin:
      EnableWindow(FALSE);
      NotifyHost(panel_event::kImportBegin);
      return 0;
    case kMsgImportCapacity:
      return m_import.MediaRoomFull();
    case kMsgAddScene: {
      const auto* scene = reinterpret_cast<const SceneToAdd*>(lParam);
      return scene && MediaRoomAddScene(RoomAt(kRoomMedia), scene->video, scene->start, scene->end, scene->name);
    }
    default:
      return 0;
  }
}

void CLibrary_imp::OnTimer(UINT_PTR id) {
  // The import controller gets first claim on every timer id, and a timer it handles goes no
  // further.
  if (m_import.OnTimer(id)) return;
  if (id == CTemplateRooms::kTitleListTimerId) {
    m_templates.OnTitleListTimer();
  }
}

// --- records for the host ------------------------------------------------------------

int CLibrary_imp::ReloadMediaRoom(std::vector<MEDIA_ROOM_ITEM*>* records) {
  return m_import.ReloadMediaRoom(records);
}

void CLibrary_imp::ImportRecordsReloaded(const std::vector<MEDIA_ROOM_ITEM*>& records) {
  m_folders.AddRecordFolders(records);
  // The snapshot describes the selection from before the reload, so it is emptied once the records
  // are replaced.
  m_selectionSnapshot.clear();
}

int CLibrary_imp::CollectMediaEntries(std::vector<MEDIA_ROOM_ITEM*>* records) {
  CVirtualRoom* media = RoomAt(kRoomMedia);
  if (!media) return 0;
  std::vector<MEDIA_ROOM_ITEM*> discarded;
  // With no caller vector the records still go through export and folder append, into a local
  // vector whose entries are freed below. The result is 1 either way and 0 only without a media
  // room.
  std::vector<MEDIA_ROOM_ITEM*>* target = records ? records : &discarded;
  MediaRoomExportRecords(media, target);
  m_folders.AppendFolderRecords(target);
  for (MEDIA_ROOM_ITEM* record : discarded) MediaRoomFreeRecord(record);
  return 1;
}
