// The interface operations that address rooms, views, items and the
// selection through the room base class, and the panel's stored host values.
// An operation that addresses a missing room returns its neutral value and
// does nothing else.

#include "host_sdk/ui/controls_button.h"
#include "host_sdk/ui/skin.h"
#include "library_panel/library_panel.h"
#include "library_frame/room_base.h"
#include "library_panel/command_ids.h"

int CLibrary_imp::ResolveRoom(int room) const { return RoomSlots::Resolve(room); }

CVirtualRoom* CLibrary_imp::RoomAt(int room) const { return m_rooms.At(room); }

// Media and colour boards both map to the media room. Any other value ignores the room asked for
// and gives the library's current room; for example, kRoomTitles while particles is current yields
// the particles room.
CVirtualRoom* CLibrary_imp::MediaOrCurrentRoom(int room) const {
  return room == kRoomMedia || room == kRoomColorBoards ? RoomAt(kRoomMedia)
                                                        : RoomAt(GetLibraryCurrentRoom());
}

void CLibrary_imp::SetHostContext(CImageMgr* imageMgr) { m_pHostContext = imageMgr; }

void CLibrary_imp::RefreshRoom(int room, BOOL rebuild) {
  const int index = ResolveRoom(room);
  CVirtualRoom* target = RoomAt(index);
  if (!target) return;
  // A rebuild re-creates categories only in the titles, PiP and both community rooms. Every room
  // refreshes its items, and then the folder counts are recomputed.
  if (rebuild && (index == kRoomTitles || index == kRoomPiPObjects || index == kRoomCommunityA ||
                  index == kRoomCommunityB))
    target->InitCategories();
  target->RefreshItems();
  m_folders.RecountFolders();
}

// Returns the flag ImportSetInsertRequest stores as 1 or 0.
int CLibrary_imp::IsInsertRequestActive() { return m_bInsertRequest; }
int CLibrary_imp::IsInsertRequestVariant() { return m_bInsertVariant; }
void CLibrary_imp::RequestRetry() { m_bRetryRequest = 1; }

void CLibrary_imp::SetHostText(const wchar_t* text) {
  // A null text is stored as empty, and the same text becomes the import's default folder.
  m_strHostText = text ? text : L"";
  m_import.SetDefaultFolder(m_strHostText);
}

void CLibrary_imp::EnableMediaButton(BOOL enable) {
  if (CGRadioButton* button = RoomButton(panel_cmd::kHostRoomButton2)) button->EnableWindow(enable);
}

void CLibrary_imp::IgnoreHostValue(int /*value*/) {}

void CLibrary_imp::SetHostOptions(int v1, int v2, int v3, int v4, int v5, int v6, int v7) {
  // The seven values are kept in argument order.
  m_hostOptions = {v1, v2, v3, v4, v5, v6, v7};
}

void CLibrary_imp::SetRoomValue(int value) {
  if (CVirtualRoom* room = RoomAt(kRoomCurrent)) room->SetRoomValue(value);
}

HBITMAP CLibrary_imp::DrawHotItem(POINT* dragOffset) {
  CVirtualRoom* room = RoomAt(kRoomCurrent);
  // A negative drag index means no item is being dragged, and null is returned.
  if (!room || room->GetDragItem() < 0) return nullptr;
  return room->DrawItem(room->GetDragItem(), dragOffset);
}

int CLibrary_imp::GetViewRect(RECT* rect) {
  CTessellor* layout = GetLayout();
  // Returns 0 without a layout or a target rect, and otherwise the layout's own result.
  return layout && rect ? layout->GetViewRect(rect) : 0;
}

int CLibrary_imp::GetSettingDialogRect(RECT* rect) {
  // Returns 1 in every case, even when a missing layout or rect leaves rect unwritten.
  if (CTessellor* layout = GetLayout(); layout && rect) layout->GetRectTag(L"SETTINGDIALOG", rect);
  return 1;
}

BOOL CLibrary_imp::HitTest(int x, int y) {
  CRect rect;
  // GetWindowRect gives screen coordinates, so x and y are tested as screen coordinates.
  GetWindowRect(&rect);
  return rect.PtInRect(POINT{x, y}) ? TRUE : FALSE;
}

int CLibrary_imp::GetLibraryMode() { return m_nLibraryMode; }

// Mode is not range-checked, and the result is always 1.
int CLibrary_imp::SetLibraryMode(int mode) {
  m_nLibraryMode = mode;
  return 1;
}

void CLibrary_imp::SetSelectName(const wchar_t* name) { m_import.SetSelectName(name); }
void CLibrary_imp::SetImportOption(int option) { m_import.SetSelectImported(option); }
void CLibrary_imp::SetTemplateSelectOption(int option) { m_nTemplateSelectOption = option; }

int CLibrary_imp::GetImportCount() { return m_import.GetImportCount(); }

void CLibrary_imp::SelectTemplateByKey(int kind, const CString& folder) { m_community.SelectTemplateByKey(kind, folder); }

void CLibrary_imp::SelectTemplateByName(const CString& name, int room) { m_templates.SelectTemplateByName(name, room); }
BOOL CLibrary_imp::IsSelectedFolderUser() { return m_templates.IsSelectedFolderUser(); }
BOOL CLibrary_imp::IsSelectedFolderDownloaded() { return m_templates.IsSelectedFolderDownloaded(); }
BOOL CLibrary_imp::ApplyTemplateRoomType() { return m_templates.ApplyTemplateRoomType(); }
void CLibrary_imp::OpenSelectedFolder() { m_templates.OpenSelectedFolder(); }
BOOL CLibrary_imp::GetFolderAt(int x, int y, CWnd** list, CFolderData* folder) {
  return m_templates.GetFolderAt(x, y, list, folder);
}
void CLibrary_imp::RefreshTemplateRooms() { m_templates.RefreshTemplateRooms(); }

ENTITY* CLibrary_imp::DownloadPVFile(const CString& address, const CString& progressText) {
  return m_community.DownloadPVFile(address, progressText);
}

void CLibrary_imp::StartMediaThumbnails() {
  // The import starts the thumbnails once at its end; the host's wish waits.
  if (m_import.DeferThumbnails(true)) return;
  if (CVirtualRoom* media = RoomAt(kRoomMedia)) media->StartThumbnailThread();
}

void CLibrary_imp::StopMediaThumbnails() {
  // The import holds back a stop in the same way as a start.
  if (m_import.DeferThumbnails(false)) return;
  if (CVirtualRoom* media = RoomAt(kRoomMedia)) media->StopThumbnailThread();
}

void CLibrary_imp::ImportThumbnails(bool start) {
  if (start)
    StartMediaThumbnails();
  else
    StopMediaThumbnails();
}

void CLibrary_imp::SwitchRoomAndCategory(int room, int category) {
  // Returns early only when the room, the popup state and the category all already match. Any
  // difference runs the full switch with pre-action 1 and ends with the host's room-changed event.
  if (room == GetLibraryCurrentRoom() && !IsPopupVisible() && GetCategory(room) == category) return;
  PreAction(1);
  ShowRoom(room);
  SetCategory(category, room);
  CheckCurrentRoomButton();
  ResetRoomButtons();
  NotifyHost(panel_event::kRoomChanged);
}

void CLibrary_imp::SetFolderMgrValue(int x, int y) { m_folders.DropSelectionAt(x, y); }

void CLibrary_imp::ClearFolderMgr() {
  if (m_pFolderMgr) m_pFolderMgr->ClearFolders();
}

void CLibrary_imp::RefreshOnlineState() {
  // PiP, particles and titles refresh whether shown or not. A community room refreshes only while
  // it is current and no popup covers it.
  for (int index : {kRoomPiPObjects, kRoomParticles, kRoomTitles})
    if (CVirtualRoom* room = RoomAt(index)) room->RefreshOnlineState();
  const int current = GetLibraryCurrentRoom();
  if (!IsPopupVisible() && (current == kRoomCommunityA || current == kRoomCommunityB))
    if (CVirtualRoom* room = RoomAt(current)) room->RefreshOnlineState();
}

void CLibrary_imp::RedrawRoom(int room) {
  if (CVirtualRoom* target = RoomAt(room)) target->RedrawAllItems();
}

CWnd* CLibrary_imp::GetSceneDetectDialog() { return m_pSceneDlg; }
CWnd* CLibrary_imp::GetImportDialog() { return m_pImportDlg; }

SIZE* CLibrary_imp::GetRoomPosterSize(SIZE* size) {
  // A null size returns null; otherwise a missing current room leaves the size at zero.
  if (!size) return size;
  *size = SIZE{0, 0};
  if (CVirtualRoom* room = RoomAt(kRoomCurrent)) *size = room->GetPosterSize();
  return size;
}

int CLibrary_imp::GetItemCount(BOOL fromList, int room) {
  CVirtualRoom* target = RoomAt(room);
  return target ? target->GetItemCount(fromList) : 0;
}

BOOL CLibrary_imp::GetEntity(int index, ENTITY** entity, int room, BOOL fromList) {
  CVirtualRoom* target = RoomAt(room);
  return target ? target->GetEntity(index, entity, fromList) : FALSE;
}

BOOL CLibrary_imp::GetRandomEntity(ENTITY** entity, int* index, int room) {
  CVirtualRoom* target = RoomAt(room);
  return target ? target->GetRandomEntity(entity, index) : FALSE;
}

int CLibrary_imp::GetSelectedCount(int room) {
  CVirtualRoom* target = RoomAt(room);
  return target ? target->GetSelectedCount() : 0;
}

// Callers in this panel pass -1 to get the first selected item. A result of -1 means none was
// found or the room is missing.
int CLibrary_imp::GetNextSelected(int after, ENTITY** entity, int room) {
  CVirtualRoom* target = RoomAt(room);
  return target ? target->GetNextSelected(after, entity) : -1;
}

int CLibrary_imp::SetIconView() {
  CVirtualRoom* room = RoomAt(kRoomCurrent);
  // Returns 0 when the room is already in icon view (mode 0) or there is no current room, so no
  // pre-action is sent for a no-op.
  if (!room || room->GetViewMode() == 0) return 0;
  PreAction(4);
  return SetViewMode(0, kRoomCurrent);
}

void CLibrary_imp::SetReportView() {
  CVirtualRoom* room = RoomAt(kRoomCurrent);
  if (!room || room->GetViewMode() == 1) return;
  PreAction(4);
  SetViewMode(1, kRoomCurrent);
  // Large icons are turned off after the switch, on the same room object found before it.
  room->SetLargeIcons(FALSE);
}

// The argument is ignored. Returns the current room's mode, or -1 when there is none.
int CLibrary_imp::GetViewMode(int /*ignored*/) {
  CVirtualRoom* room = RoomAt(kRoomCurrent);
  return room ? room->GetViewMode() : -1;
}

int CLibrary_imp::SetViewMode(int mode, int room) {
  const int index = ResolveRoom(room);
  // Media and colour boards share one view mode: both are set and the media room's result is
  // returned. Any other room value sets the current room; for example, kRoomTitles while particles
  // is current changes particles.
  if (index == kRoomMedia || index == kRoomColorBoards) {
    if (CVirtualRoom* boards = RoomAt(kRoomColorBoards)) boards->SetViewMode(mode);
    CVirtualRoom* media = RoomAt(kRoomMedia);
    return media ? media->SetViewMode(mode) : -1;
  }
  CVirtualRoom* current = RoomAt(kRoomCurrent);
  return current ? current->SetViewMode(mode) : -1;
}

BOOL CLibrary_imp::GetItemInfo(int index, int* id, wchar_t* text, int capacity, int room) {
  // Routed the same way as GetCategory below, so room values other than media or colour boards
  // read the current room.
  CVirtualRoom* target = MediaOrCurrentRoom(ResolveRoom(room));
  return target ? target->GetItemInfo(index, id, text, capacity) : FALSE;
}

int CLibrary_imp::GetCategory(int room) {
  CVirtualRoom* target = MediaOrCurrentRoom(ResolveRoom(room));
  return target ? target->GetCategory() : -1;
}

int CLibrary_imp::SortByColumn(int column, BOOL ascending, int room) {
  CVirtualRoom* target = RoomAt(room);
  return target ? target->SortByColumn(column, ascending) : -1;
}

int CLibrary_imp::GetSortColumn(int room) {
  CVirtualRoom* target = RoomAt(room);
  return target ? target->GetSortColumn() : -1;
}

int CLibrary_imp::IsSortAscending(int room) {
  CVirtualRoom* target = RoomAt(room);
  return target ? target->IsSortAscending() : -1;
}

void CLibrary_imp::RenameItem(int index, const wchar_t* name, int room) {
  const int target = ResolveRoom(room);
  // Renaming is allowed only in the media and colour-board rooms; any other room ignores it.
  if (target != kRoomMedia && target != kRoomColorBoards) return;
  if (CVirtualRoom* owner = RoomAt(target)) owner->RenameItem(index, name);
}

BOOL CLibrary_imp::IsModified(int room) {
  CVirtualRoom* target = RoomAt(room);
  const BOOL roomModified = target ? target->IsModified() : FALSE;
  const BOOL foldersModified = m_pFolderMgr ? m_pFolderMgr->IsRenaming() : FALSE;
  // A bitwise or of two BOOLs: TRUE when the room is modified or a folder rename is in progress.
  return roomModified | foldersModified;
}

