// User folders of a room: a folder is a key text, and an entity belongs to it
// while the key is in the entity's folder-key list. Keys compare exactly.

#include "library_frame/room_base.h"

CString CVirtualRoom::GetCurrentFolder() { return m_strCurrentFolder; }

void CVirtualRoom::SetCurrentFolder(CString folderKey) { m_strCurrentFolder = std::move(folderKey); }

void CVirtualRoom::AddSelectedToFolder(CString folderKey, CString filterKey) {
  ENTITY* entity = nullptr;
  for (int i = GetNextSelected(-1, &entity); i >= 0; i = GetNextSelected(i, &entity)) {
    if (!filterKey.IsEmpty() && IsEntityInCategory(entity, filterKey)) continue;
    entity->m_strLastFolderKey = folderKey;
    entity->AddFolderKey(folderKey);
    m_bFolderDataChanged = TRUE;
  }
}

void CVirtualRoom::RemoveSelectedFromFolder(CString folderKey) {
  ENTITY* entity = nullptr;
  for (int i = GetNextSelected(-1, &entity); i >= 0; i = GetNextSelected(i, &entity)) {
    if (entity->HasFolderKey(folderKey)) m_bFolderDataChanged = TRUE;
    entity->RemoveFolderKey(folderKey);
  }
  RefreshItems();
}

void CVirtualRoom::RemoveFolderKey(CString folderKey) {
  m_store.RemoveFolderKey(folderKey);
  // The folder goes even when it held no item.
  m_bFolderDataChanged = TRUE;
  RefreshItems();
}

void CVirtualRoom::RenameFolderKey(CString oldKey, CString newKey) {
  m_store.RenameFolderKey(oldKey, newKey);
  // The rename itself is a folder edit even when no item is filed there yet.
  m_bFolderDataChanged = TRUE;
  if (m_strCurrentFolder == oldKey) {
    m_strCurrentFolder = newKey;
    RefreshItems();
  } else {
    NotifyParent(WM_ROOM_ITEMS_CHANGED, 0);
  }
}

void CVirtualRoom::SetFolderMembership(CString entityKey, CString folderKey, BOOL add) {
  for (ENTITY* entity : m_arrEntity) {
    CString key;
    if (!GetEntityKey(key, entity) || key != entityKey) continue;
    if (add)
      entity->AddFolderKey(folderKey);
    else
      entity->RemoveFolderKey(folderKey);
    m_bFolderDataChanged = TRUE;
    return;
  }
}

BOOL CVirtualRoom::GetEntityKey(CString&, ENTITY*) { return FALSE; }

BOOL CVirtualRoom::GetCategoryName(CString, CString&) { return FALSE; }

void CVirtualRoom::SetFolderView(BOOL folderView) { m_bFolderView = folderView; }

BOOL CVirtualRoom::IsFolderView() { return m_bFolderView; }

int CVirtualRoom::CountCategoryItems(CString) { return 0; }

BOOL CVirtualRoom::IsEntityInCategory(ENTITY*, CString) { return FALSE; }

BOOL CVirtualRoom::IsUserCategory(CString) { return TRUE; }

BOOL CVirtualRoom::DeleteCategory(CString, CStringArray*) { return TRUE; }

void CVirtualRoom::InitCategories() {}

void CVirtualRoom::ShowFolderButton(int showCommand, int checkState) {
  if (!m_pFolderButton) return;
  m_pFolderButton->ShowWindow(showCommand);
  m_pFolderButton->SetCheck(checkState);
}

void CVirtualRoom::OnFolderButton() { NotifyParent(WM_ROOM_FOLDER_BUTTON, 0); }
