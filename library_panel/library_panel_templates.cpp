// The interface operations that reach the template rooms, the community
// pages and the folder manager: room resolution and the calls each makes.

#include "host_sdk/core/window.h"
#include "host_sdk/storage/title_template.h"
#include "library_panel/library_panel.h"
#include "library_frame/room_base.h"
#include "rooms/templates/template_room_panel.h"

namespace {

// The timer is killed in OnTitleListTimer once the title list is ready or there is no title
// template.
constexpr UINT_PTR kTitleListTimerId = 3;

bool IsTemplateRoomIndex(int room) { return room == kRoomTitles || room == kRoomPiPObjects || room == kRoomParticles; }

}  // namespace

void CLibrary_imp::SelectTemplateByName(const CString& name, int room) {
  const int index = ResolveRoom(room);
  // The title room is always allowed; the PiP and particle rooms only when m_nTemplateSelectOption
  // is nonzero.
  const bool allowed = index == kRoomTitles ||
                       ((index == kRoomPiPObjects || index == kRoomParticles) && m_nTemplateSelectOption != 0);
  CVirtualRoom* target = allowed ? RoomAt(index) : nullptr;
  if (!target) return;
  const int position = TemplateRoomFindByPath(target, name);
  // A name that is not found leaves the selection and the scroll position unchanged.
  if (position < 0) return;
  SelectRange(position, position, FALSE, kRoomCurrent, TRUE);
  target->EnsureVisible(position);
}

BOOL CLibrary_imp::IsSelectedFolderUser() {
  if (!m_pFolderMgr) return TRUE;
  const CFolderData* folder = m_pFolderMgr->GetFolderText(m_pFolderMgr->GetSelectionState());
  // Returns FALSE only for a folder record whose key is empty; no manager, no record or a
  // non-empty key all give TRUE.
  return folder && folder->m_szKey[0] == 0 ? FALSE : TRUE;
}

BOOL CLibrary_imp::IsSelectedFolderDownloaded() {
  const int current = GetCurrentRoom();
  if (!IsTemplateRoomIndex(current) || !m_pFolderMgr) return FALSE;
  const CFolderData* folder = m_pFolderMgr->GetFolderText(m_pFolderMgr->GetSelectionState());
  if (!folder) return FALSE;
  const int downloaded = TemplateRoomDownloadedCategory(RoomAt(current));
  // A key of "7" matches a downloaded category of 7. A negative category never matches.
  return downloaded >= 0 && _wtoi(folder->m_szKey) == downloaded ? TRUE : FALSE;
}

BOOL CLibrary_imp::ApplyTemplateRoomType() {
  CVirtualRoom* room = RoomAt(kRoomCurrent);
  const int downloaded = TemplateRoomDownloadedCategory(room);
  // A negative category leaves the folder choice untouched.
  if (downloaded < 0) return FALSE;
  m_folders.SelectFolderOfKey(downloaded);
  return TRUE;
}

void CLibrary_imp::OpenSelectedFolder() {
  const int current = GetCurrentRoom();
  CVirtualRoom* room = RoomAt(current);
  if (!IsTemplateRoomIndex(current) || !room || !m_pFolderMgr) return;
  // The folder at position 1 is selected, and its category, folder view and empty current folder
  // are set before the single refresh at the end.
  m_pFolderMgr->SelectFolder(1, TRUE);
  const CFolderData* folder = m_pFolderMgr->GetFolderText(1);
  room->SetShowAll(FALSE);
  if (folder) room->SetCategory(_wtoi(folder->m_szKey));
  room->SetFolderView(TRUE);
  room->SetCurrentFolder(CString());
  room->RefreshItems();
}

BOOL CLibrary_imp::GetFolderAt(int x, int y, CWnd** list, CFolderData* folder) {
  if (!m_pFolderMgr) return FALSE;
  CFolderData* record = nullptr;
  if (!m_pFolderMgr->GetFolderAtPoint(x, y, nullptr, &record) || !record) return FALSE;
  CVirtualRoom* room = RoomAt(kRoomCurrent);
  // An empty key is accepted even without a room; a non-empty key must be one of the current
  // room's user categories. Each output is written only when its pointer is given.
  if (record->m_szKey[0] != 0 && (!room || !room->IsUserCategory(record->m_szKey))) return FALSE;
  if (list) *list = m_pFolderMgr->GetList();
  if (folder) *folder = *record;
  return TRUE;
}

void CLibrary_imp::RefreshTemplateRooms() {
  // The count is read before the refreshes, which can change the selection.
  const int selected = GetSelectedCount(kRoomCurrent);
  const BOOL mediaRefreshed = MediaRoomRefreshIfMarkerFolder(RoomAt(kRoomMedia));
  for (int index : {kRoomTitles, kRoomPiPObjects, kRoomParticles}) RefreshRoom(index, FALSE);
  for (int index : {kRoomCommunityA, kRoomCommunityB}) RefreshRoom(index, TRUE);
  const int current = GetCurrentRoom();
  if (selected <= 0) return;
  // The first item is selected again only when something was selected, and only in titles, PiP, or
  // a media room that was refreshed.
  if (current != kRoomTitles && current != kRoomPiPObjects && !(current == kRoomMedia && mediaRefreshed)) return;
  CVirtualRoom* room = RoomAt(current);
  if (!room) return;
  const int first = room->FindFirstItemOfRoomType();
  if (first < 0) return;
  SelectRange(first, first, FALSE, kRoomCurrent, TRUE);
  room->EnsureVisible(first);
}

void CLibrary_imp::OnTitleListTimer() {
  // Without the host's title list there is nothing to wait for.
  if (m_pTitleTemplate && !m_pTitleTemplate->IsTemplateListReady()) return;
  KillTimer(kTitleListTimerId);
  if (!m_pTitleTemplate) return;
  CVirtualRoom* titles = RoomAt(kRoomTitles);
  if (GetCurrentRoom() != kRoomTitles || !titles) return;
  titles->InitCategories();
  // Pending messages are pumped before the search so the categories set up above can settle.
  GetWndHelper()->PumpMessage(L"CLibrary::ShowRoom");
  const int first = titles->FindFirstItemOfRoomType();
  if (first < 0) return;
  SelectRange(first, first, FALSE, kRoomTitles, TRUE);
  titles->EnsureVisible(first);
}
