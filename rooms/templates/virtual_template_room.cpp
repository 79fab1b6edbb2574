#include "rooms/templates/virtual_template_room.h"

#include <algorithm>

#include "host_sdk/core/resources.h"
#include "host_sdk/gdi/gdi.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/menus_dialogs.h"

namespace {

BASE_TEMPLATE_ENTITY* Template(ENTITY* entity) { return dynamic_cast<BASE_TEMPLATE_ENTITY*>(entity); }

}  // namespace

CVirtualTemplateRoom::CVirtualTemplateRoom(CWnd* parent, CTessellor* layout, const RECT* rect, UINT id)
    : CVirtualRoom(parent, layout, rect, id) {}

CVirtualTemplateRoom::~CVirtualTemplateRoom() { DestroyWindow(); }

BOOL CVirtualTemplateRoom::Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect,
                                  CWnd* parent, UINT id, UINT secondId, CTessellor* layout, int reserved) {
  if (!CreateRoomWindow(parent, layout, &rect, id)) return FALSE;
  m_pLayout = layout ? layout : GetLayoutManager();
  if (windowName) SetWindowTextW(windowName);
  return CreateList(className, windowName, style, rect, parent, id, secondId, m_pLayout, reserved, FALSE);
}

void CVirtualTemplateRoom::StartLoadThread() {
  // Reading the template lists is not built yet; the room stays empty.
}

void CVirtualTemplateRoom::AddTemplateFolder(const CString&) {
  // Reading a template folder is not built yet: nothing is added, and the
  // room's last added stays as it was.
}

BOOL CVirtualTemplateRoom::RemoveItemAt(int index, BOOL) { return DeleteItem(index); }

bool CVirtualTemplateRoom::IsSelectedCustom() {
  if (GetSelectedCount() != 1) return false;
  ENTITY* entity = nullptr;
  if (GetNextSelected(-1, &entity) < 0) return false;
  const BASE_TEMPLATE_ENTITY* item = Template(entity);
  return item && item->m_nTemplateType == 1;
}

void CVirtualTemplateRoom::SetPendingFolderTags(const CStringArray& folders) {
  m_arrPendingFolderTags.Copy(folders);
}

int CVirtualTemplateRoom::FindTemplateContaining(const CString& text) {
  const int shown = std::min(GetItemCount(TRUE), static_cast<int>(m_arrListEntity.size()));
  for (int i = 0; i < shown; ++i) {
    ENTITY* entity = m_arrListEntity[static_cast<std::size_t>(i)];
    if (Template(entity) && CString(entity->m_szName).Find(text.GetString()) >= 0) return i;
  }
  // The template may exist for the other aspect only: say which one is in use.
  const BOOL wide = GetDefaultSetting() ? GetDefaultSetting()->IsProject16x9() : TRUE;
  CString message;
  message.Format(LoadResString(kNoTemplateFoundString).GetString(), wide ? L"16:9" : L"4:3",
                 wide ? L"4:3" : L"16:9");
  AfxMessageBox(message.GetString(), MB_OK);
  return -1;
}

BASE_TEMPLATE_ENTITY* CVirtualTemplateRoom::FindTemplateByKey(const CString& key) {
  for (ENTITY* entity : m_arrEntity)
    if (BASE_TEMPLATE_ENTITY* item = Template(entity); item && key.CompareNoCase(item->m_szTemplateKey) == 0)
      return item;
  return nullptr;
}

void CVirtualTemplateRoom::UploadSelectedTemplate() {
  // The upload wizard is not built yet.
}

BOOL CVirtualTemplateRoom::GetEntityKey(CString& key, ENTITY* entity) {
  BASE_TEMPLATE_ENTITY* item = Template(entity);
  if (!item || item->m_nRoomKind != GetRoomType()) return FALSE;
  key = item->m_szTemplateKey;
  return TRUE;
}

BOOL CVirtualTemplateRoom::DeleteCategory(CString folderKey, CStringArray* keys) {
  if (!keys) return TRUE;
  for (ENTITY* entity : m_arrEntity) {
    BASE_TEMPLATE_ENTITY* item = Template(entity);
    if (item && item->HasFolderKey(folderKey) && item->m_szTemplateKey[0]) keys->Add(item->m_szTemplateKey);
  }
  return TRUE;
}

HBITMAP CVirtualTemplateRoom::DrawItem(int index, POINT* dragOffset) { return DrawPlainItem(index, dragOffset); }

LRESULT CVirtualTemplateRoom::RefreshItems() {
  m_arrListEntity.clear();
  for (ENTITY* entity : m_arrEntity)
    if (Template(entity) && (m_bShowAll || entity->HasFolderKey(m_strCurrentFolder)))
      m_arrListEntity.push_back(entity);
  SetVirtualItemCount(static_cast<int>(m_arrListEntity.size()));
  return CVirtualRoom::RefreshItems();
}

BOOL CVirtualTemplateRoom::DeleteEntity(ENTITY* entity) {
  if (!entity) return FALSE;
  RemoveThumbnail(entity);
  if (m_pLastAdded == entity) m_pLastAdded = nullptr;
  delete entity;
  return TRUE;
}
