// The rooms' folders: the swap of a room's folders in and out of the folder
// manager, the saved membership applied to the items, and the handlers by
// which the user picks a folder.

#include "library_panel/room_folders.h"

#include <algorithm>
#include <cwchar>

#include "host_sdk/core/files.h"
#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/media/content_pack.h"
#include "host_sdk/ui/controls_combo.h"
#include "library_frame/folder_manager.h"
#include "library_frame/library_strings.h"
#include "library_frame/room_base.h"
#include "library_panel/command_ids.h"
#include "library_panel/room_slots.h"
#include "rooms/media/media_room.h"
#include "rooms/media/media_room_panel.h"

namespace {

constexpr int kMediaFolderCategory = 119;
constexpr int kSelectNone = -1;
constexpr int kSelectColourBoards = -2;
constexpr int kSelectBackgrounds = -3;
constexpr int kRecordNameLength = 260;

}  // namespace

// --- the swap between slots and the folder manager ----------------------------

void CRoomFolders::SaveFolderManagerState(int index) {
  CLibraryFolderMgr* folders = m_host.FolderManager();
  if (!folders || index < 0 || index >= kRoomCount) return;
  LibraryRoomSlot& slot = m_slots[index == kRoomColorBoards ? kRoomMedia : index];
  slot.folders.clear();
  slot.SELECTIDX = folders->GetSelectionState();
  const int count = folders->GetFolderCount();
  for (int i = 0; i < count; ++i)
    if (const CFolderData* record = folders->GetFolderText(i)) slot.folders.push_back(*record);
  slot.visibleAtSave = folders->IsWindowVisible() ? 1 : 0;
}

void CRoomFolders::DropRemovedFolders(int index) {
  if (index < 0 || index >= kRoomCount) return;
  // Category folders are rebuilt from the room each time.
  std::erase_if(m_slots[index].folders, [](const CFolderData& record) { return record.m_bProtected != 0; });
}

int CRoomFolders::LoadRoomFolders(int index) {
  CLibraryFolderMgr* folders = m_host.FolderManager();
  if (!folders || index < 0 || index >= kRoomCount) return 0;
  folders->ClearFolders();
  DropRemovedFolders(index);
  AddCategoryFolders(index);
  if (CVirtualRoom* room = m_slots.At(index))
    m_slots[index].foldersBeforeCategories = !room->IsCategoriesReady();
  // The colour boards take no drops; they share the media room's folders.
  folders->SetDropEnabled(index == kRoomColorBoards ? 0 : 1);
  if (index == kRoomColorBoards) index = kRoomMedia;
  LibraryRoomSlot& slot = m_slots[index];
  for (const CFolderData& record : slot.folders) folders->InsertFolder(record, -1);
  // A saved folder index opens that folder at once (message 2086).
  folders->SelectFolder(slot.SELECTIDX, TRUE);
  // A saved index that names no folder (none made yet, or a shorter list)
  // opened nothing: the room stays on all its items rather than an empty list.
  const int chosen = folders->GetSelectionState();

  const int current = GetLibraryCurrentRoom();
  const bool media = index == kRoomMedia;
  if (CGComboBox* combo = m_host.FolderCombo()) {
    combo->ResetContent();
    combo->AddString(LoadResString(IDS_FOLDER_ALL_ITEMS));
    m_nFixedEntries = 1;
    if (media) {
      combo->AddString(LoadResString(IDS_FOLDER_COLOR_BOARDS));
      combo->AddString(LoadResString(IDS_FOLDER_BACKGROUNDS));
      m_nFixedEntries = 3;
    }
    const int count = folders->GetFolderCount();
    for (int i = 0; i < count; ++i) {
      const CFolderData* record = folders->GetFolderText(i);
      if (!record) continue;
      const int at = combo->AddString(record->m_szName);
      combo->SetItemData(at, static_cast<DWORD_PTR>(_wtoi(record->m_szKey)));
    }
    int selection = 0;
    CVirtualRoom* shown = m_slots.At(current);
    if (current == kRoomColorBoards)
      selection = 1;
    else if (chosen == kSelectBackgrounds && shown && shown->GetCurrentFolder() == MARKER_FOLDER_KEY)
      selection = 2;
    else if (chosen == kSelectNone)
      selection = 0;
    else
      selection = std::max(0, chosen + m_nFixedEntries);
    combo->SetCurSel(selection);
  }
  if (index == kRoomPiPObjects || index == kRoomParticles)
    if (CVirtualRoom* room = m_slots.At(index)) room->SetShowAll(chosen == kSelectNone ? TRUE : FALSE);
  if (slot.SELECTIDX == kSelectColourBoards) {
    m_host.FoldersApplyButtonBar(kRoomColorBoards);
    m_host.FoldersSelect(-1, -1, TRUE);
    SetLibraryCurrentRoom(kRoomColorBoards);
    if (CVirtualRoom* mediaRoom = m_slots.At(kRoomMedia)) mediaRoom->ShowWindow(SW_HIDE);
    if (CVirtualRoom* boards = m_slots.At(kRoomColorBoards)) boards->ShowWindow(SW_SHOW);
  }
  return 0;
}

void CRoomFolders::ApplyFolderMembership(int index) {
  if (m_slots.At(index)) m_slots[index].ApplyMembership();
}

void CRoomFolders::OnRoomLoaded(UINT roomId) {
  const int current = RoomSlots::Current();
  ApplyFolderMembership(current);
  if (current == kRoomPiPObjects) ApplyFolderMembership(kRoomParticles);
  // A first showing that came before the room took in its templates listed
  // folders of categories it did not have yet, with other categories' counts.
  CVirtualRoom* room = m_slots.At(current);
  if (!room || static_cast<UINT>(room->GetDlgCtrlID()) != roomId || !room->IsCategoriesReady() ||
      !m_slots[current].foldersBeforeCategories)
    return;
  LoadRoomFolders(current);
  RecountFolders();
  m_host.FoldersRefillFilterCombo();
}

// --- choosing a folder --------------------------------------------------------

void CRoomFolders::ShowAllItems(CVirtualRoom* room) {
  if (room && !room->IsShowAll()) {
    m_host.FoldersSelect(-1, -1, TRUE);
    room->SetShowAll(TRUE);
    room->SetFolderView(FALSE);
    room->SetCurrentFolder(CString());
    room->RefreshItems();
  }
  SelectFirstItem(room);
}

void CRoomFolders::SelectFirstItem(CVirtualRoom* room) {
  if (!room || m_host.FoldersPopupVisible()) return;
  const int first = room->FindFirstItemOfRoomType();
  if (first < 0) return;
  m_host.FoldersSelect(first, first, TRUE);
  room->EnsureVisible(first);
}

void CRoomFolders::OnFolderChosen(int folder) {
  CLibraryFolderMgr* folders = m_host.FolderManager();
  if (!folders) return;
  const CFolderData* found = folders->GetFolderText(folder);
  if (!found) return;
  const CFolderData record = *found;
  if (GetLibraryCurrentRoom() == kRoomColorBoards) m_host.FoldersShowRoom(kRoomMedia);
  const int current = GetLibraryCurrentRoom();
  CVirtualRoom* room = m_slots.At(current);
  if (!room) return;
  room->SetShowAll(FALSE);
  room->SetCurrentFolder(record.m_szName);
  room->SetFolderView(record.m_bProtected);
  if (current != kRoomMedia) {
    room->SetCategory(_wtoi(record.m_szKey));
  } else {
    if (CGComboBox* filter = m_host.FilterCombo()) filter->SetCurSel(0);
    room->SetCategory(kMediaFolderCategory);
  }
  m_host.FoldersSelect(-1, -1, FALSE);
  room->RefreshItems();
  SelectFirstItem(room);
  if (CGComboBox* combo = m_host.FolderCombo()) combo->SetCurSel(folder + m_nFixedEntries);
  // Coming from the backgrounds, the media room's tools are hidden.
  if (current == kRoomMedia) m_host.FoldersApplyButtonBar(kRoomMedia);
  m_host.FoldersRefreshSelection();
}

void CRoomFolders::OnFolderClicked(int folder) {
  // The folder was already chosen, but the list may show other items now.
  CLibraryFolderMgr* folders = m_host.FolderManager();
  if (folders && folder >= 0 && folder < folders->GetFolderCount()) m_host.FoldersRefreshSelection();
}

void CRoomFolders::OnFolderComboChanged() {
  CLibraryFolderMgr* folders = m_host.FolderManager();
  CGComboBox* combo = m_host.FolderCombo();
  CGComboBox* filter = m_host.FilterCombo();
  if (!folders || !combo || !filter) return;
  const int entry = combo->GetCurSel();
  const int current = GetLibraryCurrentRoom();
  if (entry == 1 && current == kRoomMedia) {
    // The colour boards, as the folder manager's second fixed choice.
    m_host.FoldersShowRoom(kRoomColorBoards);
    combo->SetCurSel(1);
    folders->SetSelectionState(kSelectColourBoards);
    m_host.FoldersNotifyHost(panel_event::kRoomChanged);
    return;
  }
  if (entry == 0) {
    // All items of the room.
    if (current == kRoomMedia || current == kRoomColorBoards) {
      if (current == kRoomColorBoards) m_host.FoldersShowRoom(kRoomMedia);
      filter->SetCurSel(0);
      if (CVirtualRoom* media = m_slots.At(kRoomMedia)) media->SetCategory(kMediaFolderCategory);
    }
    ShowAllItems(m_slots.At(GetLibraryCurrentRoom()));
    folders->SetSelectionState(kSelectNone);
    // Coming from the backgrounds, the media room's tools are hidden.
    if (GetLibraryCurrentRoom() == kRoomMedia) m_host.FoldersApplyButtonBar(kRoomMedia);
    return;
  }
  if (entry == 2 && (current == kRoomMedia || current == kRoomColorBoards)) {
    ShowBackgroundsFolder();
    return;
  }
  const int folder = entry - m_nFixedEntries;
  const CFolderData* found = folders->GetFolderText(folder);
  if (!found) return;
  const CFolderData record = *found;
  if (current == kRoomColorBoards) m_host.FoldersShowRoom(kRoomMedia);
  CVirtualRoom* room = m_slots.At(GetLibraryCurrentRoom());
  if (!room) return;
  room->SetShowAll(FALSE);
  room->SetCurrentFolder(record.m_szName);
  room->SetFolderView(record.m_bProtected);
  if (GetLibraryCurrentRoom() != kRoomMedia) {
    room->SetCategory(_wtoi(record.m_szKey));
  } else {
    filter->SetCurSel(0);
    room->SetCategory(kMediaFolderCategory);
  }
  room->DeselectAll();
  room->RefreshItems();
  SelectFirstItem(room);
  folders->SelectFolder(folder, FALSE);
  if (GetLibraryCurrentRoom() == kRoomMedia) m_host.FoldersApplyButtonBar(kRoomMedia);
  m_host.FoldersRefreshSelection();
}

void CRoomFolders::ShowBackgroundsFolder() {
  CLibraryFolderMgr* folders = m_host.FolderManager();
  auto* media = static_cast<CMediaRoom*>(m_slots.At(kRoomMedia));
  if (!folders || !media) return;
  if (GetLibraryCurrentRoom() != kRoomMedia) m_host.FoldersShowRoom(kRoomMedia);
  media->SetCurrentFolder(MARKER_FOLDER_KEY);
  media->SetShowAll(FALSE);
  media->SetFolderView(FALSE);
  media->SetCategory(kMediaFolderCategory);
  // The list shows the folder at once, also while (or when nothing) comes in.
  m_host.FoldersSelect(-1, -1, TRUE);
  media->RefreshItems();
  if (media->GetFolderTagMode() == 0) {
    // First use: the host's background pictures join the media room.
    media->SetFolderTagMode(1);
    auto addBoth = [this](const CString& base) {
      if (!PathIsDirectory(base)) return;
      m_host.FoldersAddFolderFiles(base + L"16_9");
      m_host.FoldersAddFolderFiles(base + L"4_3");
    };
    addBoth(WAGetModulePath() + L"Background/");
    if (CContentPackHelper::IsContentPackExist())
      for (const CString& path : CContentPackHelper::GetContentPath(L"Background")) addBoth(path);
    m_host.FoldersStartImport(1);
  }
  const int first = media->FindFirstItemOfRoomType();
  if (first >= 0) {
    m_host.FoldersSelect(first, first, TRUE);
    media->EnsureVisible(first);
  }
  m_host.FoldersRefreshSelection();
  // The backgrounds are pictures to place, not media to import or filter.
  m_host.FoldersApplyButtonBar(kRoomColorBoards);
  if (CGComboBox* combo = m_host.FolderCombo()) combo->SetCurSel(2);
  folders->SetSelectionState(kSelectBackgrounds);
}

int CRoomFolders::ClearMediaFolder() {
  auto* media = static_cast<CMediaRoom*>(m_slots.At(kRoomMedia));
  return media ? media->ClearCurrentFolder() : 0;
}

void CRoomFolders::ShowMediaFileList() {
  if (auto* media = static_cast<CMediaRoom*>(m_slots.At(kRoomMedia)))
    media->SwitchView(CMediaRoom::kFileView, nullptr);
}

void CRoomFolders::DropSelectionAt(int x, int y) {
  CLibraryFolderMgr* folders = m_host.FolderManager();
  if (!folders) return;
  CFolderData* record = nullptr;
  if (folders->GetFolderAtPoint(x, y, nullptr, &record) && record)
    folders->NotifyOwner(WM_FOLDER_DRAGOVER, reinterpret_cast<LPARAM>(record));
  auto* media = static_cast<CMediaRoom*>(m_slots.At(kRoomMedia));
  if (RoomSlots::Current() == kRoomMedia && media) media->ClearSelectedMediaText();
}

// --- the media room's folders in the host's records ---------------------------

void CRoomFolders::AddRecordFolders(const std::vector<MEDIA_ROOM_ITEM*>& records) {
  // The manager is reloaded from the slot below: folders made since the last
  // room switch go into the slot first.
  const bool shown = RoomSlots::Current() == kRoomMedia;
  if (shown) SaveFolderManagerState(kRoomMedia);
  std::vector<CFolderData>& folders = m_slots[kRoomMedia].folders;
  for (const MEDIA_ROOM_ITEM* record : records) {
    CString name;
    if (!MediaRoomRecordFolderName(record, &name)) continue;
    const bool known = std::any_of(folders.begin(), folders.end(), [&name](const CFolderData& folder) {
      return name.CompareNoCase(folder.m_szName) == 0;
    });
    if (known) continue;
    CFolderData folder;
    const CString kept = name.Left(kRecordNameLength - 1);
    std::wmemcpy(folder.m_szName, kept.GetString(), static_cast<std::size_t>(kept.GetLength()));
    folders.push_back(folder);
  }
  if (shown) {
    LoadRoomFolders(kRoomMedia);
    RecountFolders();
  }
}

void CRoomFolders::AppendFolderRecords(std::vector<MEDIA_ROOM_ITEM*>* records) {
  SaveFolderManagerState(GetLibraryCurrentRoom());
  for (const CFolderData& folder : m_slots[kRoomMedia].folders)
    MediaRoomAppendFolderRecord(records, folder.m_szName);
}
