// The folder combo, the filter combo, the folder counts and the panel's
// answers to the folder manager's messages: drop on a folder, the fixed
// choices, new, deleted and renamed folders, and the search for the folder
// that holds the selected item.

#include <cwchar>

#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/core/window.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/controls_combo.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "library_frame/library_entity.h"
#include "library_panel/library_panel.h"
#include "library_frame/room_base.h"

namespace {

constexpr int kFavouritesCategory = 99;
constexpr int kMediaAllCategory = 119;
constexpr int kMaxName = 260;
constexpr UINT kAddEffectFavourite = 1842;
constexpr UINT kAddTransitionFavourite = 1846;

// Whether an entity of the room counts in a folder: template rooms count only
// their own templates of the host's aspect.
bool Counts(int room, ENTITY* entity) {
  if (room != kRoomTitles && room != kRoomPiPObjects && room != kRoomParticles) return true;
  const auto* item = room == kRoomTitles
                         ? static_cast<BASE_TEMPLATE_ENTITY*>(dynamic_cast<TITLE_TEMPLATE_ENTITY*>(entity))
                         : static_cast<BASE_TEMPLATE_ENTITY*>(dynamic_cast<PIPOBJECT_ENTITY*>(entity));
  if (!item) return false;
  const BOOL wide = GetDefaultSetting()->IsProject16x9();
  return wide ? item->m_b16x9 == 1 : item->m_b16x9 == 0;
}

}  // namespace

void CLibrary_imp::FillFolderCombo() {
  if (!m_pFolderCombo || !m_pFolderMgr) return;
  const int selected = m_pFolderCombo->GetCurSel();
  m_pFolderCombo->ResetContent();
  m_nFixedFolderEntries = 0;
  m_pFolderCombo->AddString(LoadResString(IDS_FOLDER_ALL_ITEMS));
  ++m_nFixedFolderEntries;
  if (GetLibraryCurrentRoom() == kRoomMedia) {
    m_pFolderCombo->AddString(LoadResString(IDS_FOLDER_COLOR_BOARDS));
    m_pFolderCombo->AddString(LoadResString(IDS_FOLDER_BACKGROUNDS));
    m_nFixedFolderEntries += 2;
  }
  const int count = m_pFolderMgr->GetFolderCount();
  for (int i = 0; i < count; ++i) {
    const CFolderData* record = m_pFolderMgr->GetFolderText(i);
    if (!record) continue;
    const int at = m_pFolderCombo->InsertString(i + m_nFixedFolderEntries, record->m_szName);
    m_pFolderCombo->SetItemData(at, static_cast<DWORD_PTR>(_wtoi(record->m_szKey)));
  }
  if (selected < 0) return;
  m_pFolderCombo->SetCurSel(selected < m_pFolderCombo->GetCount() ? selected : 0);
}

void CLibrary_imp::RefillFilterCombo() {
  if (!m_pFilterCombo) return;
  m_pFilterCombo->ResetContent();
  wchar_t name[kMaxName] = {};
  int id = 0;
  for (int i = 0; GetItemInfo(i, &id, name, kMaxName, kRoomCurrent); ++i) {
    const int at = m_pFilterCombo->InsertString(i, name);
    m_pFilterCombo->SetItemData(at, static_cast<DWORD_PTR>(id));
  }
  ReselectFilterCombo(FALSE);
}

void CLibrary_imp::ReselectFilterCombo(BOOL pump) {
  if (!m_pFilterCombo) return;
  const int category = GetCategory(kRoomCurrent);
  wchar_t name[kMaxName] = {};
  int id = 0;
  for (int i = 0;; ++i) {
    if (pump) GetWndHelper()->PumpMessage(L"CLibrary::UpdateUIFilter");
    if (!GetItemInfo(i, &id, name, kMaxName, kRoomCurrent)) break;
    if (id != category) continue;
    const int at = m_pFilterCombo->FindStringExact(-1, name);
    if (at >= 0) m_pFilterCombo->SetCurSel(at);
    return;
  }
}

int CLibrary_imp::CountFolder(const CString& name) {
  int index = GetLibraryCurrentRoom();
  if (index == kRoomColorBoards) index = kRoomMedia;
  if (!RoomAt(index)) return 0;
  int count = 0;
  const int total = GetItemCount(FALSE, index);
  for (int i = 0; i < total; ++i) {
    ENTITY* entity = nullptr;
    if (!GetEntity(i, &entity, index, FALSE) || !entity) continue;
    if (Counts(index, entity) && entity->HasFolderKey(name)) ++count;
  }
  return count;
}

void CLibrary_imp::RecountFolders() {
  if (!m_pFolderMgr) return;
  CVirtualRoom* room = RoomAt(kRoomCurrent);
  const int count = m_pFolderMgr->GetFolderCount();
  for (int i = 0; i < count; ++i) {
    CFolderData* record = m_pFolderMgr->GetFolderText(i);
    if (!record) continue;
    record->m_nEntityCount = CountFolder(record->m_szName);
    if (record->m_bProtected && room) record->m_nEntityCount += room->CountCategoryItems(record->m_szKey);
  }
  if (count > 0) m_pFolderMgr->RedrawFolders(0, count - 1, nullptr);
}

void CLibrary_imp::AddCategoryFolders(int index) {
  if (!m_pFolderMgr || index == kRoomMedia || index == kRoomColorBoards) return;
  CVirtualRoom* room = RoomAt(index);
  if (!room) return;
  // Only these rooms number their categories; the others list names alone.
  const bool keyed = index == kRoomEffects || index == kRoomTitles || index == kRoomTransitions ||
                     index == kRoomPiPObjects || index == kRoomParticles;
  wchar_t name[kMaxName] = {};
  int id = 0;
  for (int i = 0; room->GetItemInfo(i, &id, name, kMaxName); ++i) {
    CFolderData record;
    wcsncpy(record.m_szName, name, kMaxName - 1);
    record.m_bProtected = 1;
    if (keyed) {
      swprintf(record.m_szKey, kMaxName, L"%d", id);
      record.m_nEntityCount = room->CountCategoryItems(record.m_szKey);
    }
    m_pFolderMgr->InsertFolder(record, -1);
  }
}

void CLibrary_imp::SelectFolderOfKey(int key) {
  if (!m_pFolderMgr) return;
  CVirtualRoom* room = RoomAt(kRoomCurrent);
  const int count = m_pFolderMgr->GetFolderCount();
  for (int i = 0; i < count; ++i) {
    const CFolderData* found = m_pFolderMgr->GetFolderText(i);
    if (!found || !found->m_bProtected || _wtoi(found->m_szKey) != key) continue;
    // The notification may refill the manager; keep the folder's own copy.
    const CFolderData record = *found;
    m_pFolderMgr->SelectFolder(i, m_nTemplateSelectOption != 0 ? TRUE : FALSE);
    if (room) {
      room->SetShowAll(FALSE);
      room->SetCategory(key);
      room->SetFolderView(TRUE);
      room->SetCurrentFolder(record.m_szName);
    }
    return;
  }
}

LRESULT CLibrary_imp::OnFolderDrop(CFolderData* folder) {
  if (!m_pFolderMgr) return E_FAIL;
  CVirtualRoom* room = RoomAt(kRoomCurrent);
  if (!folder || !room) return 0;
  const int current = GetLibraryCurrentRoom();
  if (folder->m_bProtected && _wtoi(folder->m_szKey) == kFavouritesCategory) {
    if (current == kRoomEffects) SendMessage(WM_COMMAND, kAddEffectFavourite, 0);
    if (current == kRoomTransitions) SendMessage(WM_COMMAND, kAddTransitionFavourite, 0);
  } else if (folder->m_bProtected) {
    if (room->IsUserCategory(folder->m_szKey)) {
      PreAction(22);
      room->AddSelectedToFolder(folder->m_szName, folder->m_szKey);
      folder->m_nEntityCount = room->CountCategoryItems(folder->m_szKey) + CountFolder(folder->m_szName);
    }
  } else {
    PreAction(22);
    room->AddSelectedToFolder(folder->m_szName, CString());
    folder->m_nEntityCount = CountFolder(folder->m_szName);
  }
  m_pFolderMgr->RedrawFolders(0, m_pFolderMgr->GetFolderCount() - 1, nullptr);
  return 0;
}

LRESULT CLibrary_imp::OnFolderAllItems() {
  if (!m_pFolderMgr || !m_pFolderCombo || !m_pFilterCombo || !RoomAt(kRoomMedia)) return 0;
  m_pFolderCombo->SetCurSel(0);
  const int current = GetLibraryCurrentRoom();
  if (current == kRoomMedia || current == kRoomColorBoards) {
    ShowRoom(kRoomMedia);
    m_pFilterCombo->SetCurSel(0);
    if (CVirtualRoom* media = RoomAt(kRoomMedia)) media->SetCategory(kMediaAllCategory);
    MediaShowFileList();
  }
  CVirtualRoom* room = RoomAt(kRoomCurrent);
  if (room && !room->IsShowAll()) {
    SelectRange(-1, -1, FALSE, kRoomCurrent, TRUE);
    room->SetShowAll(TRUE);
    room->SetFolderView(FALSE);
    room->SetCurrentFolder(CString());
    room->RefreshItems();
  }
  SelectFirstItem(room);
  m_pFolderMgr->SetSelectionState(-1);
  return 0;
}

LRESULT CLibrary_imp::OnFolderColourBoards() {
  if (!m_pFolderMgr) return E_FAIL;
  ShowRoom(kRoomColorBoards);
  if (m_pFolderCombo) m_pFolderCombo->SetCurSel(1);
  m_pFolderMgr->SetSelectionState(-2);
  NotifyHost(kEventRoomChanged);
  return 0;
}

LRESULT CLibrary_imp::OnNewFolder() {
  if (!m_pFolderMgr || !m_pFolderCombo) return 0;
  const CString base = LoadResString(IDS_NEW_FOLDER_NAME);
  CString name = base;
  for (int n = 0; m_pFolderMgr->HasFolderName(name); ++n) name.Format(L"%s_%d", base.GetString(), n);
  CFolderData record;
  wcsncpy(record.m_szName, name.GetString(), kMaxName - 1);
  m_pFolderMgr->InsertFolder(record, -1);
  const int at = m_pFolderCombo->AddString(name);
  m_pFolderCombo->SetItemData(at, 0);
  m_pFolderMgr->StartRename(m_pFolderMgr->GetFolderCount() - 1);
  NotifyHost(kEventPreAction);
  return 0;
}

LRESULT CLibrary_imp::OnFolderDeleting(int position) {
  if (!m_pFolderMgr) return E_FAIL;
  const CFolderData* found = m_pFolderMgr->GetFolderText(position);
  CVirtualRoom* room = RoomAt(kRoomCurrent);
  if (!found || !m_pFolderCombo) return 0;
  const CString name = found->m_szName;
  if (room) room->RemoveFolderKey(name);
  m_pFolderCombo->DeleteString(static_cast<UINT>(position + m_nFixedFolderEntries));
  m_pFolderCombo->SetCurSel(0);
  m_pFolderMgr->SelectFolder(-1, TRUE);
  if (!room) return 0;
  room->SetShowAll(TRUE);
  room->SetCurrentFolder(CString());
  room->RefreshItems();
  return 0;
}

LRESULT CLibrary_imp::OnFolderRenamed(const FOLDER_RENAME_INFO* info) {
  CVirtualRoom* room = RoomAt(kRoomCurrent);
  if (info && room && info->strOldName != info->strNewName)
    room->RenameFolderKey(info->strOldName, info->strNewName);
  return 0;
}

LRESULT CLibrary_imp::OnFolderMoved(int position) {
  FillFolderCombo();
  if (m_pFolderCombo) m_pFolderCombo->SetCurSel(position < 0 ? 0 : position + m_nFixedFolderEntries);
  return 0;
}

BOOL CLibrary_imp::FolderHolds(const CFolderData& folder, ENTITY* entity) {
  if (entity->HasFolderKey(folder.m_szName)) return TRUE;
  if (folder.m_szKey[0] == 0) return FALSE;
  wchar_t category[kMaxName] = {};
  int id = 0;
  if (!GetItemInfo(_wtoi(folder.m_szKey), &id, category, kMaxName, kRoomCurrent)) return FALSE;
  if (auto* pip = dynamic_cast<PIPOBJECT_ENTITY*>(entity))
    return pip->m_strCategory.CompareNoCase(category) == 0;
  if (auto* title = dynamic_cast<TITLE_TEMPLATE_ENTITY*>(entity)) return title->m_strCategory == category;
  return FALSE;
}

LRESULT CLibrary_imp::OnFindFolder(BOOL forward) {
  if (!m_pFolderMgr) return E_FAIL;
  const int count = m_pFolderMgr->GetFolderCount();
  const int chosen = m_pFolderMgr->GetSelectionState();
  const int from = forward ? chosen + 1 : (chosen < 0 ? count - 1 : chosen - 1);
  const int to = forward ? count - 1 : 0;
  ENTITY* entity = nullptr;
  GetNextSelected(-1, &entity, kRoomCurrent);
  int found = -1;
  if (entity && from >= 0 && from < count) {
    for (int i = from; forward ? i <= to : i >= to; i += forward ? 1 : -1) {
      const CFolderData* record = m_pFolderMgr->GetFolderText(i);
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
  const CFolderData record = *m_pFolderMgr->GetFolderText(found);
  CVirtualRoom* room = RoomAt(kRoomCurrent);
  m_pFolderMgr->SelectFolder(found, TRUE);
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
  const int count2 = GetItemCount(TRUE, kRoomCurrent);
  for (int i = 0; i < count2; ++i) {
    ENTITY* listed = nullptr;
    if (GetEntity(i, &listed, kRoomCurrent, TRUE) && listed == entity) {
      room->SelectRange(i, i, FALSE);
      break;
    }
  }
  return 0;
}

BOOL CLibrary_imp::OnFolderManagerMessage(UINT message, LPARAM lParam, LRESULT* result) {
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
      RecountFolders();
      *result = 0;
      return TRUE;
    case WM_FOLDER_RENAMED:
      *result = OnFolderRenamed(reinterpret_cast<const FOLDER_RENAME_INFO*>(lParam));
      return TRUE;
    case WM_FOLDER_RENAME_DONE:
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
