// The rooms' folders: the swap of a room's folders in and out of the folder
// manager, the saved membership applied to the items, and the handlers by
// which the user picks a folder.

#include <algorithm>

#include "host_sdk/core/files.h"
#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/media/content_pack.h"
#include "host_sdk/ui/controls_combo.h"
#include "library_panel/library_panel.h"
#include "library_frame/library_strings.h"
#include "library_frame/room_base.h"
#include "rooms/media/media_room.h"

namespace {

constexpr int kMediaFolderCategory = 119;
constexpr int kSelectNone = -1;
constexpr int kSelectColourBoards = -2;
constexpr int kSelectBackgrounds = -3;

}  // namespace

// --- the swap between slots and the folder manager ----------------------------

void CLibrary_imp::SaveFolderManagerState(int index) {
  if (!m_pFolderMgr || index < 0 || index >= kRoomCount) return;
  LibraryRoomSlot& slot = m_rooms[index == kRoomColorBoards ? kRoomMedia : index];
  slot.folders.clear();
  slot.SELECTIDX = m_pFolderMgr->GetSelectionState();
  const int count = m_pFolderMgr->GetFolderCount();
  for (int i = 0; i < count; ++i)
    if (const CFolderData* record = m_pFolderMgr->GetFolderText(i)) slot.folders.push_back(*record);
  slot.visibleAtSave = m_pFolderMgr->IsWindowVisible() ? 1 : 0;
}

void CLibrary_imp::DropRemovedFolders(int index) {
  if (index < 0 || index >= kRoomCount) return;
  // Category folders are rebuilt from the room each time.
  std::erase_if(m_rooms[index].folders, [](const CFolderData& record) { return record.m_bProtected != 0; });
}

int CLibrary_imp::LoadRoomFolders(int index) {
  if (!m_pFolderMgr || index < 0 || index >= kRoomCount) return 0;
  m_pFolderMgr->ClearFolders();
  DropRemovedFolders(index);
  m_folders.AddCategoryFolders(index);
  if (CVirtualRoom* room = RoomAt(index)) m_rooms[index].foldersBeforeCategories = !room->IsCategoriesReady();
  // The colour boards take no drops; they share the media room's folders.
  m_pFolderMgr->SetDropEnabled(index == kRoomColorBoards ? 0 : 1);
  if (index == kRoomColorBoards) index = kRoomMedia;
  LibraryRoomSlot& slot = m_rooms[index];
  for (const CFolderData& record : slot.folders) m_pFolderMgr->InsertFolder(record, -1);
  // A saved folder index opens that folder at once (message 2086).
  m_pFolderMgr->SelectFolder(slot.SELECTIDX, TRUE);
  // A saved index that names no folder (none made yet, or a shorter list)
  // opened nothing: the room stays on all its items rather than an empty list.
  const int chosen = m_pFolderMgr->GetSelectionState();

  const int current = GetLibraryCurrentRoom();
  const bool media = index == kRoomMedia;
  if (m_pFolderCombo) {
    m_pFolderCombo->ResetContent();
    m_pFolderCombo->AddString(LoadResString(IDS_FOLDER_ALL_ITEMS));
    m_folders.SetFixedEntries(1);
    if (media) {
      m_pFolderCombo->AddString(LoadResString(IDS_FOLDER_COLOR_BOARDS));
      m_pFolderCombo->AddString(LoadResString(IDS_FOLDER_BACKGROUNDS));
      m_folders.SetFixedEntries(3);
    }
    const int count = m_pFolderMgr->GetFolderCount();
    for (int i = 0; i < count; ++i) {
      const CFolderData* record = m_pFolderMgr->GetFolderText(i);
      if (!record) continue;
      const int at = m_pFolderCombo->AddString(record->m_szName);
      m_pFolderCombo->SetItemData(at, static_cast<DWORD_PTR>(_wtoi(record->m_szKey)));
    }
    int selection = 0;
    CVirtualRoom* shown = RoomAt(current);
    if (current == kRoomColorBoards)
      selection = 1;
    else if (chosen == kSelectBackgrounds && shown && shown->GetCurrentFolder() == MARKER_FOLDER_KEY)
      selection = 2;
    else if (chosen == kSelectNone)
      selection = 0;
    else
      selection = std::max(0, chosen + m_folders.FixedEntries());
    m_pFolderCombo->SetCurSel(selection);
  }
  if (index == kRoomPiPObjects || index == kRoomParticles)
    if (CVirtualRoom* room = RoomAt(index)) room->SetShowAll(chosen == kSelectNone ? TRUE : FALSE);
  if (slot.SELECTIDX == kSelectColourBoards) {
    ApplyButtonBar(kRoomColorBoards);
    SelectRange(-1, -1, FALSE, kRoomCurrent, TRUE);
    SetLibraryCurrentRoom(kRoomColorBoards);
    if (CVirtualRoom* mediaRoom = RoomAt(kRoomMedia)) mediaRoom->ShowWindow(SW_HIDE);
    if (CVirtualRoom* boards = RoomAt(kRoomColorBoards)) boards->ShowWindow(SW_SHOW);
  }
  return 0;
}

void CLibrary_imp::ApplyFolderMembership(int index) {
  if (RoomAt(index)) m_rooms[index].ApplyMembership();
}

void CLibrary_imp::OnRoomLoaded(UINT roomId) {
  const int current = RoomSlots::Current();
  ApplyFolderMembership(current);
  if (current == kRoomPiPObjects) ApplyFolderMembership(kRoomParticles);
  // A first showing that came before the room took in its templates listed
  // folders of categories it did not have yet, with other categories' counts.
  CVirtualRoom* room = RoomAt(current);
  if (!room || static_cast<UINT>(room->GetDlgCtrlID()) != roomId || !room->IsCategoriesReady() ||
      !m_rooms[current].foldersBeforeCategories)
    return;
  LoadRoomFolders(current);
  m_folders.RecountFolders();
  RefillFilterCombo();
}

// --- choosing a folder --------------------------------------------------------

void CLibrary_imp::SelectFirstItem(CVirtualRoom* room) {
  if (!room || IsPopupVisible()) return;
  const int first = room->FindFirstItemOfRoomType();
  if (first < 0) return;
  SelectRange(first, first, FALSE, kRoomCurrent, TRUE);
  room->EnsureVisible(first);
}

void CLibrary_imp::OnFolderChosen(int folder) {
  if (!m_pFolderMgr) return;
  const CFolderData* found = m_pFolderMgr->GetFolderText(folder);
  if (!found) return;
  const CFolderData record = *found;
  if (GetLibraryCurrentRoom() == kRoomColorBoards) ShowRoom(kRoomMedia);
  const int current = GetLibraryCurrentRoom();
  CVirtualRoom* room = RoomAt(current);
  if (!room) return;
  room->SetShowAll(FALSE);
  room->SetCurrentFolder(record.m_szName);
  room->SetFolderView(record.m_bProtected);
  if (current != kRoomMedia) {
    room->SetCategory(_wtoi(record.m_szKey));
  } else {
    if (m_pFilterCombo) m_pFilterCombo->SetCurSel(0);
    room->SetCategory(kMediaFolderCategory);
  }
  SelectRange(-1, -1, FALSE, kRoomCurrent, FALSE);
  room->RefreshItems();
  SelectFirstItem(room);
  if (m_pFolderCombo) m_pFolderCombo->SetCurSel(folder + m_folders.FixedEntries());
  // Coming from the backgrounds, the media room's tools are hidden.
  if (current == kRoomMedia) ApplyButtonBar(kRoomMedia);
  CheckSelectionChange(TRUE, TRUE);
}

void CLibrary_imp::OnFolderComboChanged() {
  if (!m_pFolderMgr || !m_pFolderCombo || !m_pFilterCombo) return;
  const int entry = m_pFolderCombo->GetCurSel();
  const int current = GetLibraryCurrentRoom();
  if (entry == 1 && current == kRoomMedia) {
    // The colour boards, as the folder manager's second fixed choice.
    ShowRoom(kRoomColorBoards);
    m_pFolderCombo->SetCurSel(1);
    m_pFolderMgr->SetSelectionState(kSelectColourBoards);
    NotifyHost(kEventRoomChanged);
    return;
  }
  if (entry == 0) {
    // All items of the room.
    if (current == kRoomMedia || current == kRoomColorBoards) {
      if (current == kRoomColorBoards) ShowRoom(kRoomMedia);
      m_pFilterCombo->SetCurSel(0);
      if (CVirtualRoom* media = RoomAt(kRoomMedia)) media->SetCategory(kMediaFolderCategory);
    }
    CVirtualRoom* room = RoomAt(GetLibraryCurrentRoom());
    if (room && !room->IsShowAll()) {
      SelectRange(-1, -1, FALSE, kRoomCurrent, TRUE);
      room->SetShowAll(TRUE);
      room->SetFolderView(FALSE);
      room->SetCurrentFolder(CString());
      room->RefreshItems();
    }
    SelectFirstItem(room);
    m_pFolderMgr->SetSelectionState(kSelectNone);
    // Coming from the backgrounds, the media room's tools are hidden.
    if (GetLibraryCurrentRoom() == kRoomMedia) ApplyButtonBar(kRoomMedia);
    return;
  }
  if (entry == 2 && (current == kRoomMedia || current == kRoomColorBoards)) {
    ShowBackgroundsFolder();
    return;
  }
  const int folder = entry - m_folders.FixedEntries();
  const CFolderData* found = m_pFolderMgr->GetFolderText(folder);
  if (!found) return;
  const CFolderData record = *found;
  if (current == kRoomColorBoards) ShowRoom(kRoomMedia);
  CVirtualRoom* room = RoomAt(GetLibraryCurrentRoom());
  if (!room) return;
  room->SetShowAll(FALSE);
  room->SetCurrentFolder(record.m_szName);
  room->SetFolderView(record.m_bProtected);
  if (GetLibraryCurrentRoom() != kRoomMedia) {
    room->SetCategory(_wtoi(record.m_szKey));
  } else {
    m_pFilterCombo->SetCurSel(0);
    room->SetCategory(kMediaFolderCategory);
  }
  room->DeselectAll();
  room->RefreshItems();
  SelectFirstItem(room);
  m_pFolderMgr->SelectFolder(folder, FALSE);
  if (GetLibraryCurrentRoom() == kRoomMedia) ApplyButtonBar(kRoomMedia);
  CheckSelectionChange(TRUE, TRUE);
}

void CLibrary_imp::ShowBackgroundsFolder() {
  auto* media = static_cast<CMediaRoom*>(m_pMediaRoom.get());
  if (!m_pFolderMgr || !media) return;
  if (GetLibraryCurrentRoom() != kRoomMedia) ShowRoom(kRoomMedia);
  media->SetCurrentFolder(MARKER_FOLDER_KEY);
  media->SetShowAll(FALSE);
  media->SetFolderView(FALSE);
  media->SetCategory(kMediaFolderCategory);
  // The list shows the folder at once, also while (or when nothing) comes in.
  SelectRange(-1, -1, FALSE, kRoomCurrent, TRUE);
  media->RefreshItems();
  if (media->GetFolderTagMode() == 0) {
    // First use: the host's background pictures join the media room.
    media->SetFolderTagMode(1);
    auto addBoth = [this](const CString& base) {
      if (!PathIsDirectory(base)) return;
      AddFolderFiles(base + L"16_9");
      AddFolderFiles(base + L"4_3");
    };
    addBoth(WAGetModulePath() + L"Background/");
    if (CContentPackHelper::IsContentPackExist())
      for (const CString& path : CContentPackHelper::GetContentPath(L"Background")) addBoth(path);
    StartImport(1);
  }
  const int first = media->FindFirstItemOfRoomType();
  if (first >= 0) {
    SelectRange(first, first, FALSE, kRoomCurrent, TRUE);
    media->EnsureVisible(first);
  }
  CheckSelectionChange(TRUE, TRUE);
  // The backgrounds are pictures to place, not media to import or filter.
  ApplyButtonBar(kRoomColorBoards);
  if (m_pFolderCombo) m_pFolderCombo->SetCurSel(2);
  m_pFolderMgr->SetSelectionState(kSelectBackgrounds);
}
