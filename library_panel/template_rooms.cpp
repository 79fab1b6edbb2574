/*
 * Carries out the host's template-room operations, reading rooms and the folder manager through
 * ITemplateRoomsHost and asking it to select items, refresh rooms and open folders. The title,
 * PiP-object and particle rooms are the template rooms. The title list is awaited either by a 100
 * ms timer on the host window or by pumping messages until it is ready.
 */
#include "library_panel/template_rooms.h"

#include "host_sdk/core/window.h"
#include "host_sdk/storage/title_template.h"
#include "library_frame/folder_manager.h"
#include "library_frame/room_base.h"
#include "library_panel/room_slots.h"
#include "rooms/media/media_room_panel.h"
#include "rooms/templates/template_room_panel.h"

namespace {

// How often the timer looks at the host's title list.
constexpr UINT kTitleListPollMs = 100;

bool IsTemplateRoomIndex(int room) { return room == kRoomTitles || room == kRoomPiPObjects || room == kRoomParticles; }

}  // namespace

void CTemplateRooms::SelectTemplateByName(const CString& name, int room) {
  const int index = RoomSlots::Resolve(room);
  // The title room always takes the choice. PiP objects and particles take it only when the host's
  // select option is non-zero, and any other room never does.
  const bool allowed = index == kRoomTitles ||
                       ((index == kRoomPiPObjects || index == kRoomParticles) && m_host.TemplatesSelectOption() != 0);
  CVirtualRoom* target = allowed ? m_host.TemplatesRoomAt(index) : nullptr;
  if (!target) return;
  const int position = TemplateRoomFindByPath(target, name);
  if (position < 0) return;
  m_host.TemplatesSelect(position, kRoomCurrent);
  target->EnsureVisible(position);
}

BOOL CTemplateRooms::IsSelectedFolderUser() {
  CLibraryFolderMgr* folders = m_host.TemplatesFolderManager();
  if (!folders) return TRUE;
  const CFolderData* folder = folders->GetFolderText(folders->GetSelectionState());
  // Only a selected folder with an empty key reads FALSE; an unknown selection counts as a user
  // folder.
  return folder && folder->m_szKey[0] == 0 ? FALSE : TRUE;
}

BOOL CTemplateRooms::IsSelectedFolderDownloaded() {
  CLibraryFolderMgr* folders = m_host.TemplatesFolderManager();
  const int current = RoomSlots::Current();
  if (!IsTemplateRoomIndex(current) || !folders) return FALSE;
  const CFolderData* folder = folders->GetFolderText(folders->GetSelectionState());
  if (!folder) return FALSE;
  const int downloaded = TemplateRoomDownloadedCategory(m_host.TemplatesRoomAt(current));
  // The key, read as a number, must equal the room's downloaded category, so key 7 against
  // category 7 gives TRUE; a negative category never matches.
  return downloaded >= 0 && _wtoi(folder->m_szKey) == downloaded ? TRUE : FALSE;
}

BOOL CTemplateRooms::ApplyTemplateRoomType() {
  CVirtualRoom* room = m_host.TemplatesRoomAt(kRoomCurrent);
  const int downloaded = TemplateRoomDownloadedCategory(room);
  // A negative category means the room has no downloaded folder, so nothing is opened.
  if (downloaded < 0) return FALSE;
  m_host.TemplatesSelectFolderOfKey(downloaded);
  return TRUE;
}

void CTemplateRooms::OpenSelectedFolder() {
  CLibraryFolderMgr* folders = m_host.TemplatesFolderManager();
  const int current = RoomSlots::Current();
  CVirtualRoom* room = m_host.TemplatesRoomAt(current);
  if (!IsTemplateRoomIndex(current) || !room || !folders) return;
  // Opens the folder at position 1, then shows the room's items of that folder's category as a
  // folder view with no named folder.
  folders->SelectFolder(1, TRUE);
  const CFolderData* folder = folders->GetFolderText(1);
  room->SetShowAll(FALSE);
  if (folder) room->SetCategory(_wtoi(folder->m_szKey));
  room->SetFolderView(TRUE);
  room->SetCurrentFolder(CString());
  room->RefreshItems();
}

BOOL CTemplateRooms::GetFolderAt(int x, int y, CWnd** list, CFolderData* folder) {
  CLibraryFolderMgr* folders = m_host.TemplatesFolderManager();
  if (!folders) return FALSE;
  CFolderData* record = nullptr;
  if (!folders->GetFolderAtPoint(x, y, nullptr, &record) || !record) return FALSE;
  CVirtualRoom* room = m_host.TemplatesRoomAt(kRoomCurrent);
  // A keyed folder counts only when it is a user category of the current room; an empty key always
  // counts.
  if (record->m_szKey[0] != 0 && (!room || !room->IsUserCategory(record->m_szKey))) return FALSE;
  if (list) *list = folders->GetList();
  if (folder) *folder = *record;
  return TRUE;
}

void CTemplateRooms::RefreshTemplateRooms() {
  CVirtualRoom* shown = m_host.TemplatesRoomAt(kRoomCurrent);
  // The selection is counted before the rooms refresh, and only a room that had one gets its first
  // item selected again.
  const int selected = shown ? shown->GetSelectedCount() : 0;
  const BOOL mediaRefreshed = MediaRoomRefreshIfMarkerFolder(m_host.TemplatesRoomAt(kRoomMedia));
  for (int index : {kRoomTitles, kRoomPiPObjects, kRoomParticles}) m_host.TemplatesRefreshRoom(index, FALSE);
  for (int index : {kRoomCommunityA, kRoomCommunityB}) m_host.TemplatesRefreshRoom(index, TRUE);
  const int current = RoomSlots::Current();
  if (selected <= 0) return;
  // Only the title and PiP-object rooms get the first item reselected, plus the media room when
  // its marker-folder refresh ran; particles never do.
  if (current != kRoomTitles && current != kRoomPiPObjects && !(current == kRoomMedia && mediaRefreshed)) return;
  CVirtualRoom* room = m_host.TemplatesRoomAt(current);
  if (!room) return;
  const int first = room->FindFirstItemOfRoomType();
  if (first < 0) return;
  m_host.TemplatesSelect(first, kRoomCurrent);
  room->EnsureVisible(first);
}

int CTemplateRooms::StartTitleListWait() {
  if (CTitleTemplate* list = m_host.TemplatesTitleTemplate()) list->InitAllTemplateList();
  // Returns the SetTimer result, which is zero when the timer could not be made.
  return static_cast<int>(m_host.TemplatesWindow().SetTimer(kTitleListTimerId, kTitleListPollMs));
}

void CTemplateRooms::WaitForTitleList() {
  CTitleTemplate* list = m_host.TemplatesTitleTemplate();
  if (!list || list->IsTemplateListReady()) return;
  list->InitAllTemplateList();
  while (!list->IsTemplateListReady()) GetWndHelper()->PumpMessage(L"CLibrary::Wait InitAllTemplateList");
}

void CTemplateRooms::OnTitleListTimer() {
  // Without the host's title list there is nothing to wait for.
  CTitleTemplate* list = m_host.TemplatesTitleTemplate();
  if (list && !list->IsTemplateListReady()) return;
  m_host.TemplatesWindow().KillTimer(kTitleListTimerId);
  if (!list) return;
  CVirtualRoom* titles = m_host.TemplatesRoomAt(kRoomTitles);
  // The timer stops once the list is ready, but the title room only updates when it is still the
  // current room.
  if (RoomSlots::Current() != kRoomTitles || !titles) return;
  titles->InitCategories();
  GetWndHelper()->PumpMessage(L"CLibrary::ShowRoom");
  const int first = titles->FindFirstItemOfRoomType();
  if (first < 0) return;
  m_host.TemplatesSelect(first, kRoomTitles);
  titles->EnsureVisible(first);
}
