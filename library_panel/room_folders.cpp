/*
 * Keeps the folder manager, the folder combo and the current room in step. It fills the combo,
 * counts each folder's items and adds a room's category folders. It also handles the manager's
 * messages for dropping, choosing, adding, deleting, renaming, moving and searching folders.
 * OnFolderManagerMessage routes each message to its handler. The combo holds m_nFixedEntries fixed
 * choices before one entry per folder: "all items", plus colour boards and backgrounds in the
 * media room. So a combo index is the folder index plus m_nFixedEntries. The colour-board room
 * uses the media room's folders and items.
 */
#include "library_panel/room_folders.h"

#include <cwchar>

#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/core/window.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/controls_combo.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "library_frame/folder_manager.h"
#include "library_frame/library_entity.h"
#include "library_frame/room_base.h"
#include "library_panel/command_ids.h"
#include "library_panel/room_slots.h"

namespace {

constexpr int kFavouritesCategory = 99;
constexpr int kMediaAllCategory = 119;
constexpr int kMaxName = 260;

// Whether an entity of the room counts in a folder: template rooms count only
// their own templates of the host's aspect.
bool Counts(int room, ENTITY* entity) {
  // Rooms other than titles, PiP objects and particles count every entity.
  if (room != kRoomTitles && room != kRoomPiPObjects && room != kRoomParticles) return true;
  // In titles only title templates count, and in PiP objects and particles only PiP-object
  // entities. Any other type does not count.
  const auto* item = room == kRoomTitles
                         ? static_cast<BASE_TEMPLATE_ENTITY*>(dynamic_cast<TITLE_TEMPLATE_ENTITY*>(entity))
                         : static_cast<BASE_TEMPLATE_ENTITY*>(dynamic_cast<PIPOBJECT_ENTITY*>(entity));
  if (!item) return false;
  const BOOL wide = GetDefaultSetting()->IsProject16x9();
  // The template's aspect must match the project: m_b16x9 must be 1 in a 16:9 project and 0
  // otherwise.
  return wide ? item->m_b16x9 == 1 : item->m_b16x9 == 0;
}

}  // namespace

void CRoomFolders::FillFolderCombo() {
  CLibraryFolderMgr* folders = m_host.FolderManager();
  CGComboBox* combo = m_host.FolderCombo();
  if (!combo || !folders) return;
  // The old selection is kept by position, not by folder. After the refill that position is chosen
  // again, or the first entry if the list got shorter. No selection stays none.
  const int selected = combo->GetCurSel();
  combo->ResetContent();
  m_nFixedEntries = 0;
  combo->AddString(LoadResString(IDS_FOLDER_ALL_ITEMS));
  ++m_nFixedEntries;
  if (GetLibraryCurrentRoom() == kRoomMedia) {
    combo->AddString(LoadResString(IDS_FOLDER_COLOR_BOARDS));
    combo->AddString(LoadResString(IDS_FOLDER_BACKGROUNDS));
    m_nFixedEntries += 2;
  }
  const int count = folders->GetFolderCount();
  for (int i = 0; i < count; ++i) {
    const CFolderData* record = folders->GetFolderText(i);
    if (!record) continue;
    const int at = combo->InsertString(i + m_nFixedEntries, record->m_szName);
    // The item data holds the folder key as a number, so a folder with an empty key gets 0.
    combo->SetItemData(at, static_cast<DWORD_PTR>(_wtoi(record->m_szKey)));
  }
  if (selected < 0) return;
  combo->SetCurSel(selected < combo->GetCount() ? selected : 0);
}

int CRoomFolders::CountFolder(const CString& name) {
  int index = GetLibraryCurrentRoom();
  // The colour boards show the media room's items, so the count uses the media room.
  if (index == kRoomColorBoards) index = kRoomMedia;
  CVirtualRoom* room = m_slots.At(index);
  if (!room) return 0;
  int count = 0;
  const int total = room->GetItemCount(FALSE);
  for (int i = 0; i < total; ++i) {
    ENTITY* entity = nullptr;
    if (!room->GetEntity(i, &entity, FALSE) || !entity) continue;
    // Only folder-key membership is counted here. RecountFolders adds the category items for
    // protected folders.
    if (Counts(index, entity) && entity->HasFolderKey(name)) ++count;
  }
  return count;
}

void CRoomFolders::RecountFolders() {
  CLibraryFolderMgr* folders = m_host.FolderManager();
  if (!folders) return;
  CVirtualRoom* room = m_slots.At(kRoomCurrent);
  const int count = folders->GetFolderCount();
  for (int i = 0; i < count; ++i) {
    CFolderData* record = folders->GetFolderText(i);
    if (!record) continue;
    record->m_nEntityCount = CountFolder(record->m_szName);
    // For a protected folder the category's items are added to the folder-key members. For
    // example, 3 tagged items plus 5 in category 12 give 8.
    if (record->m_bProtected && room) record->m_nEntityCount += room->CountCategoryItems(record->m_szKey);
  }
  // With no folders nothing is redrawn.
  if (count > 0) folders->RedrawFolders(0, count - 1, nullptr);
}

void CRoomFolders::AddCategoryFolders(int index) {
  CLibraryFolderMgr* folders = m_host.FolderManager();
  // The media and colour-board rooms get no category folders.
  if (!folders || index == kRoomMedia || index == kRoomColorBoards) return;
  CVirtualRoom* room = m_slots.At(index);
  if (!room) return;
  // Only these rooms number their categories; the others list names alone.
  const bool keyed = index == kRoomEffects || index == kRoomTitles || index == kRoomTransitions ||
                     index == kRoomPiPObjects || index == kRoomParticles;
  wchar_t name[kMaxName] = {};
  int id = 0;
  // Categories are asked for from index 0 upward until GetItemInfo fails. Each one becomes a
  // protected folder at the end of the list.
  for (int i = 0; room->GetItemInfo(i, &id, name, kMaxName); ++i) {
    CFolderData record;
    wcsncpy(record.m_szName, name, kMaxName - 1);
    record.m_bProtected = 1;
    if (keyed) {
      // Keyed rooms store the category id as decimal text, so id 12 becomes key "12", and start
      // the count at that category's items. The other rooms set no key.
      swprintf(record.m_szKey, kMaxName, L"%d", id);
      record.m_nEntityCount = room->CountCategoryItems(record.m_szKey);
    }
    folders->InsertFolder(record, -1);
  }
}

void CRoomFolders::SelectFolderOfKey(int key) {
  CLibraryFolderMgr* folders = m_host.FolderManager();
  if (!folders) return;
  CVirtualRoom* room = m_slots.At(kRoomCurrent);
  const int count = folders->GetFolderCount();
  for (int i = 0; i < count; ++i) {
    const CFolderData* found = folders->GetFolderText(i);
    // Only the first protected folder whose key converts to key is chosen. A user folder is
    // skipped even when its key text matches.
    if (!found || !found->m_bProtected || _wtoi(found->m_szKey) != key) continue;
    // The notification may refill the manager; keep the folder's own copy.
    const CFolderData record = *found;
    folders->SelectFolder(i, m_host.FoldersTemplateSelectOption() != 0 ? TRUE : FALSE);
    if (room) {
      room->SetShowAll(FALSE);
      room->SetCategory(key);
      room->SetFolderView(TRUE);
      room->SetCurrentFolder(record.m_szName);
    }
    return;
  }
}

LRESULT CRoomFolders::OnFolderDrop(CFolderData* folder) {
  CLibraryFolderMgr* folders = m_host.FolderManager();
  // Without a manager the result is E_FAIL. A null folder or no current room returns 0 without a
  // redraw.
  if (!folders) return E_FAIL;
  CVirtualRoom* room = m_slots.At(kRoomCurrent);
  if (!folder || !room) return 0;
  const int current = GetLibraryCurrentRoom();
  // A drop on the favourites category (key 99) sends an add-favourite command, but only in the
  // effects and transitions rooms. Other rooms do nothing here.
  if (folder->m_bProtected && _wtoi(folder->m_szKey) == kFavouritesCategory) {
    if (current == kRoomEffects)
      m_host.FoldersWindow().SendMessage(WM_COMMAND, panel_cmd::kEffectFavouriteAdd, 0);
    if (current == kRoomTransitions)
      m_host.FoldersWindow().SendMessage(WM_COMMAND, panel_cmd::kTransitionFavouriteAdd, 0);
  } else if (folder->m_bProtected) {
    // A protected folder accepts a drop only when the room calls its category a user one. Other
    // categories ignore the drop but are still redrawn.
    if (room->IsUserCategory(folder->m_szKey)) {
      m_host.FoldersPreAction(22);
      room->AddSelectedToFolder(folder->m_szName, folder->m_szKey);
      // The count adds both kinds of membership, as RecountFolders does.
      folder->m_nEntityCount = room->CountCategoryItems(folder->m_szKey) + CountFolder(folder->m_szName);
    }
  } else {
    m_host.FoldersPreAction(22);
    room->AddSelectedToFolder(folder->m_szName, CString());
    folder->m_nEntityCount = CountFolder(folder->m_szName);
  }
  folders->RedrawFolders(0, folders->GetFolderCount() - 1, nullptr);
  return 0;
}

LRESULT CRoomFolders::OnFolderAllItems() {
  CLibraryFolderMgr* folders = m_host.FolderManager();
  CGComboBox* combo = m_host.FolderCombo();
  CGComboBox* filter = m_host.FilterCombo();
  // The media room must exist even when another room is shown.
  if (!folders || !combo || !filter || !m_slots.At(kRoomMedia)) return 0;
  combo->SetCurSel(0);
  const int current = GetLibraryCurrentRoom();
  // From the media side, the list returns to the media room with the filter reset, the all-media
  // category and the file view.
  if (current == kRoomMedia || current == kRoomColorBoards) {
    m_host.FoldersShowRoom(kRoomMedia);
    filter->SetCurSel(0);
    if (CVirtualRoom* media = m_slots.At(kRoomMedia)) media->SetCategory(kMediaAllCategory);
    ShowMediaFileList();
  }
  ShowAllItems(m_slots.At(kRoomCurrent));
  // -1 marks that no folder is chosen; -2 below marks the colour boards.
  folders->SetSelectionState(-1);
  return 0;
}

LRESULT CRoomFolders::OnFolderColourBoards() {
  CLibraryFolderMgr* folders = m_host.FolderManager();
  CGComboBox* combo = m_host.FolderCombo();
  if (!folders) return E_FAIL;
  m_host.FoldersShowRoom(kRoomColorBoards);
  if (combo) combo->SetCurSel(1);
  folders->SetSelectionState(-2);
  m_host.FoldersNotifyHost(panel_event::kRoomChanged);
  return 0;
}

LRESULT CRoomFolders::OnNewFolder() {
  CLibraryFolderMgr* folders = m_host.FolderManager();
  CGComboBox* combo = m_host.FolderCombo();
  if (!folders || !combo) return 0;
  const CString base = LoadResString(IDS_NEW_FOLDER_NAME);
  CString name = base;
  // Tries the base name first, then base_0, base_1 and so on, until the manager has no folder of
  // that name. With base and base_0 taken, it picks base_1.
  for (int n = 0; folders->HasFolderName(name); ++n) name.Format(L"%s_%d", base.GetString(), n);
  CFolderData record;
  wcsncpy(record.m_szName, name.GetString(), kMaxName - 1);
  folders->InsertFolder(record, -1);
  const int at = combo->AddString(name);
  // The new folder has no key, so its combo entry's item data is 0.
  combo->SetItemData(at, 0);
  folders->StartRename(folders->GetFolderCount() - 1);
  m_host.FoldersNotifyHost(panel_event::kPreAction);
  return 0;
}

LRESULT CRoomFolders::OnFolderDeleting(int position) {
  CLibraryFolderMgr* folders = m_host.FolderManager();
  CGComboBox* combo = m_host.FolderCombo();
  if (!folders) return E_FAIL;
  const CFolderData* found = folders->GetFolderText(position);
  CVirtualRoom* room = m_slots.At(kRoomCurrent);
  if (!found || !combo) return 0;
  // The name is copied before the room or the combo changes.
  const CString name = found->m_szName;
  if (room) room->RemoveFolderKey(name);
  // The folder's combo entry sits m_nFixedEntries past its position in the manager.
  combo->DeleteString(static_cast<UINT>(position + m_nFixedEntries));
  combo->SetCurSel(0);
  folders->SelectFolder(-1, TRUE);
  if (!room) return 0;
  room->SetShowAll(TRUE);
  room->SetCurrentFolder(CString());
  room->RefreshItems();
  return 0;
}

LRESULT CRoomFolders::OnFolderRenamed(const FOLDER_RENAME_INFO* info) {
  CVirtualRoom* room = m_slots.At(kRoomCurrent);
  // An unchanged name is ignored. Otherwise the room renames the items' folder keys.
  if (info && room && info->strOldName != info->strNewName)
    room->RenameFolderKey(info->strOldName, info->strNewName);
  return 0;
}

LRESULT CRoomFolders::OnFolderMoved(int position) {
  CGComboBox* combo = m_host.FolderCombo();
  FillFolderCombo();
  // The moved folder is reselected at its new combo position. A negative position selects all
  // items.
  if (combo) combo->SetCurSel(position < 0 ? 0 : position + m_nFixedEntries);
  return 0;
}

BOOL CRoomFolders::FolderHolds(const CFolderData& folder, ENTITY* entity) {
  // An item belongs to a folder when it carries the folder's name as a folder key. For a keyed
  // folder, it also belongs when it is a PiP object or title template in the category that the key
  // resolves to.
  if (entity->HasFolderKey(folder.m_szName)) return TRUE;
  if (folder.m_szKey[0] == 0) return FALSE;
  wchar_t category[kMaxName] = {};
  int id = 0;
  if (!m_host.FoldersCategoryInfo(_wtoi(folder.m_szKey), &id, category, kMaxName)) return FALSE;
  if (auto* pip = dynamic_cast<PIPOBJECT_ENTITY*>(entity))
    return pip->m_strCategory.CompareNoCase(category) == 0;
  if (auto* title = dynamic_cast<TITLE_TEMPLATE_ENTITY*>(entity)) return title->m_strCategory == category;
  return FALSE;
}

LRESULT CRoomFolders::OnFindFolder(BOOL forward) {
  CLibraryFolderMgr* folders = m_host.FolderManager();
  if (!folders) return E_FAIL;
  const int count = folders->GetFolderCount();
  const int chosen = folders->GetSelectionState();
  // The search starts next to the chosen folder and runs to the end in one direction without
  // wrapping. With none chosen (-1), forward starts at 0 and backward at the last folder. For
  // example, with 5 folders and folder 2 chosen, forward checks 3 to 4 and backward checks 1 to 0.
  const int from = forward ? chosen + 1 : (chosen < 0 ? count - 1 : chosen - 1);
  const int to = forward ? count - 1 : 0;
  ENTITY* entity = nullptr;
  // Only the first selected item is searched for. With no selection the not-found message is
  // shown.
  if (CVirtualRoom* shown = m_slots.At(kRoomCurrent)) shown->GetNextSelected(-1, &entity);
  int found = -1;
  if (entity && from >= 0 && from < count) {
    for (int i = from; forward ? i <= to : i >= to; i += forward ? 1 : -1) {
      const CFolderData* record = folders->GetFolderText(i);
      if (!record) break;
      if (FolderHolds(*record, entity)) {
        found = i;
        break;
      }
    }
  }
  if (found < 0) {
    AfxMessageBox(forward ? IDS_NO_LATER_FOLDER : IDS_NO_EARLIER_FOLDER, MB_OK);
    return 0;
  }
  // The record is copied because selecting may refill the manager.
  const CFolderData record = *folders->GetFolderText(found);
  CVirtualRoom* room = m_slots.At(kRoomCurrent);
  folders->SelectFolder(found, TRUE);
  if (!room) return 0;
  room->SetShowAll(FALSE);
  if (record.m_bProtected) {
    room->SetCategory(_wtoi(record.m_szKey));
    room->SetFolderView(TRUE);
  } else {
    room->SetFolderView(FALSE);
  }
  room->SetCurrentFolder(record.m_szName);
  room->RefreshItems();
  // After the refresh, the searched item is looked for among the listed items and selected on its
  // own if it is listed.
  const int count2 = room->GetItemCount(TRUE);
  for (int i = 0; i < count2; ++i) {
    ENTITY* listed = nullptr;
    if (room->GetEntity(i, &listed, TRUE) && listed == entity) {
      room->SelectRange(i, i, FALSE);
      break;
    }
  }
  return 0;
}

// Returns TRUE and stores the handler's result for a message it handles. It returns FALSE and
// leaves result untouched for any other message.
BOOL CRoomFolders::OnFolderManagerMessage(UINT message, LPARAM lParam, LRESULT* result) {
  switch (message) {
    case WM_FOLDER_DRAGOVER:
      *result = OnFolderDrop(reinterpret_cast<CFolderData*>(lParam));
      return TRUE;
    case WM_FOLDER_RADIO1:
      *result = OnFolderAllItems();
      return TRUE;
    case WM_FOLDER_RADIO2:
      *result = OnFolderColourBoards();
      return TRUE;
    case WM_FOLDER_ADD:
      *result = OnNewFolder();
      return TRUE;
    case WM_FOLDER_DELETING:
      *result = OnFolderDeleting(static_cast<int>(lParam));
      return TRUE;
    case WM_ROOM_ITEMS_CHANGED:
      // Forgotten as soon as they go, before a new item can take their address.
      m_host.FoldersDropGoneEntities();
      RecountFolders();
      *result = 0;
      return TRUE;
    case WM_FOLDER_RENAMED:
      *result = OnFolderRenamed(reinterpret_cast<const FOLDER_RENAME_INFO*>(lParam));
      return TRUE;
    case WM_FOLDER_RENAME_DONE:
      // After a rename the combo is rebuilt so that it shows the new name.
      FillFolderCombo();
      *result = 0;
      return TRUE;
    case WM_FOLDER_MOVED:
      *result = OnFolderMoved(static_cast<int>(lParam));
      return TRUE;
    case kMsgFindNextFolder:
      *result = OnFindFolder(TRUE);
      return TRUE;
    case kMsgFindPreviousFolder:
      *result = OnFindFolder(FALSE);
      return TRUE;
    default:
      return FALSE;
  }
}
