// How many of the shown room's items each folder of the folder manager holds.

#include "host_sdk/storage/settings.h"
#include "library_frame/folder_manager.h"
#include "library_frame/library_entity.h"
#include "library_frame/library_panel.h"
#include "library_frame/room_base.h"

// Counts only the room's full item set, not just the shown items. In the titles, PiP objects and
// particles rooms, a template counts only when its aspect matches the project; without settings
// the project is taken as 16:9. In any other room, every entity counts.
int CLibrary_imp::CountFolderItems(const CString& name) {
  // The colour boards share the media room's folders.
  int room = GetCurrentRoom();
  if (room == kRoomColorBoards) room = kRoomMedia;
  if (!RoomAt(room)) return 0;
  const CDefaultSetting* defaults = GetDefaultSetting();
  const bool wide = defaults ? defaults->IsProject16x9() != FALSE : true;
  auto counts = [room, wide](ENTITY* entity) {
    const BASE_TEMPLATE_ENTITY* templ = nullptr;
    if (room == kRoomTitles)
      templ = dynamic_cast<TITLE_TEMPLATE_ENTITY*>(entity);
    else if (room == kRoomPiPObjects || room == kRoomParticles)
      templ = dynamic_cast<PIPOBJECT_ENTITY*>(entity);
    else
      return true;
    // Templates made for the other aspect are not offered, so not counted.
    return templ && (templ->m_b16x9 != 0) == wide;
  };
  int count = 0;
  const int items = GetItemCount(FALSE, room);
  for (int i = 0; i < items; ++i) {
    ENTITY* entity = nullptr;
    if (!GetEntity(i, &entity, room, FALSE) || !entity || !counts(entity)) continue;
    if (entity->HasFolderKey(name)) ++count;
  }
  return count;
}

// Protected folders add the room's own category items for their key on top of the entities tagged
// with the folder's name.
void CLibrary_imp::RecountFolders() {
  if (!m_pFolderMgr) return;
  CVirtualRoom* room = RoomAt(GetCurrentRoom() == kRoomColorBoards ? kRoomMedia : kRoomCurrent);
  const int folders = m_pFolderMgr->GetFolderCount();
  for (int i = 0; i < folders; ++i) {
    CFolderData* record = m_pFolderMgr->GetFolderText(i);
    if (!record) continue;
    int count = CountFolderItems(record->m_szName);
    if (record->m_bProtected && room) count += room->CountCategoryItems(record->m_szKey);
    // The stored count is replaced on each pass; it is not accumulated.
    record->m_nEntityCount = count;
  }
  // All folders are redrawn in one call, and only when there is at least one.
  if (folders > 0) m_pFolderMgr->RedrawFolders(0, folders - 1, nullptr);
}
