#include "rooms/effects/virtual_dsp_room.h"

#include <algorithm>

#include "host_sdk/gdi/gdi.h"
#include "host_sdk/storage/archive.h"
#include "host_sdk/storage/settings.h"

namespace {

DSPENTITY* Dsp(ENTITY* entity) { return dynamic_cast<DSPENTITY*>(entity); }

// Ids are 8-bit texts; the lists and folder files keep them wide.
CString Wide(const char* id) {
  CString wide;
  for (const char* c = id; c && *c; ++c) wide += static_cast<wchar_t>(static_cast<unsigned char>(*c));
  return wide;
}

}  // namespace

CVirtualDspRoom::CVirtualDspRoom(CWnd* parent, CTessellor* layout, const RECT* rect, UINT id)
    : CVirtualRoom(parent, layout, rect, id) {}

CVirtualDspRoom::~CVirtualDspRoom() { DestroyWindow(); }

BOOL CVirtualDspRoom::Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect,
                             CWnd* parent, UINT id, UINT secondId, CTessellor* layout, int reserved) {
  if (!CreateRoomWindow(parent, layout, &rect, id)) return FALSE;
  m_pLayout = layout ? layout : GetLayoutManager();
  if (windowName) SetWindowTextW(windowName);
  if (!CreateList(className, windowName, style, rect, parent, id, secondId, m_pLayout, reserved, FALSE))
    return FALSE;
  if (CTessellor* skin = GetLayout()) {
    m_h3DIcon = skin->LoadImageTag(L"ROOM_MEDIA_SUBICON_3D");
    skin->GetRectTag(L"IDC_LIBRARY_3D_SUBICON", m_rc3DSubIcon);
  }
  return TRUE;
}

BOOL CVirtualDspRoom::DestroyWindow() {
  m_h3DIcon = nullptr;  // the skin's picture
  return CVirtualRoom::DestroyWindow();
}

void CVirtualDspRoom::StartLoadThread() {
  // The list loaders are not built yet; the room stays empty.
}

BYTE* CVirtualDspRoom::RenderThumbnail(const char*, int*, int*, BOOL, BOOL) {
  // No thumbnail cache or renderer yet.
  return nullptr;
}

BOOL CVirtualDspRoom::FindEntityById(ENTITY** entity, int* position, const char* id) {
  if (!id) return FALSE;
  for (std::size_t i = 0; i < m_arrEntity.size(); ++i) {
    DSPENTITY* dsp = Dsp(m_arrEntity[i]);
    if (!dsp || dsp->m_strId != id) continue;
    if (entity) *entity = dsp;
    if (position) *position = static_cast<int>(i);
    return TRUE;
  }
  return FALSE;
}

int CVirtualDspRoom::FindById(const char* id, BOOL inList) {
  const auto has = [id](ENTITY* entity) {
    DSPENTITY* dsp = Dsp(entity);
    return id && dsp && dsp->m_strId == id;
  };
  if (!inList) return std::any_of(m_arrEntity.begin(), m_arrEntity.end(), has) ? 1 : 0;
  const int shown = std::min(GetItemCount(TRUE), static_cast<int>(m_arrListEntity.size()));
  for (int i = 0; i < shown; ++i)
    if (has(m_arrListEntity[static_cast<std::size_t>(i)])) return i;
  return -1;
}

BOOL CVirtualDspRoom::IsInCustomList(const char* id) {
  if (!id) return FALSE;
  const CString wide = Wide(id);
  return std::any_of(m_arrCustomIds.begin(), m_arrCustomIds.end(),
                     [&wide](const CString& saved) { return saved == wide; })
             ? TRUE
             : FALSE;
}

void CVirtualDspRoom::SetCustomListMember(const char* id, BOOL add) {
  if (!id) return;
  const CString wide = Wide(id);
  for (int i = 0; i < m_arrCustomIds.GetSize(); ++i)
    if (m_arrCustomIds[i] == wide) {
      if (!add) m_arrCustomIds.RemoveAt(i);
      add = FALSE;
      break;
    }
  if (add) m_arrCustomIds.Add(wide);
  if (GetCategory() == kCustomCategory) {
    RefreshItems();
    NotifyParent(WM_ROOM_ALWAYS_NOTIFY, 0);
  }
}

void CVirtualDspRoom::SetCustomListMemberAt(int index, BOOL add) {
  ENTITY* entity = nullptr;
  if (!GetEntity(index, &entity, TRUE)) return;
  if (DSPENTITY* dsp = Dsp(entity)) SetCustomListMember(dsp->m_strId.GetString(), add);
}

BOOL CVirtualDspRoom::GetEntityKey(CString& key, ENTITY* entity) {
  if (!entity || (entity->m_nRoomKind != ROOM_KIND_EFFECT && entity->m_nRoomKind != ROOM_KIND_TRANSITION))
    return FALSE;
  DSPENTITY* dsp = Dsp(entity);
  if (!dsp) return FALSE;
  key = Wide(dsp->m_strId.GetString());
  return TRUE;
}

BOOL CVirtualDspRoom::DeleteCategory(CString folderKey, CStringArray* keys) {
  if (!keys) return TRUE;
  for (ENTITY* entity : m_arrEntity)
    if (DSPENTITY* dsp = Dsp(entity); dsp && dsp->HasFolderKey(folderKey))
      keys->Add(Wide(dsp->m_strId.GetString()));
  return TRUE;
}

HBITMAP CVirtualDspRoom::DrawItem(int index, POINT* dragOffset) { return DrawPlainItem(index, dragOffset); }

LRESULT CVirtualDspRoom::RefreshItems() {
  m_arrListEntity.clear();
  const int kind = GetRoomType();
  for (ENTITY* entity : m_arrEntity) {
    DSPENTITY* dsp = Dsp(entity);
    if (!dsp || dsp->m_nRoomKind != kind) continue;
    if (GetCategory() == kCustomCategory && !IsInCustomList(dsp->m_strId.GetString())) continue;
    if (!m_bShowAll && !dsp->HasFolderKey(m_strCurrentFolder)) continue;
    m_arrListEntity.push_back(dsp);
  }
  SetVirtualItemCount(static_cast<int>(m_arrListEntity.size()));
  return CVirtualRoom::RefreshItems();
}

BOOL CVirtualDspRoom::DeleteEntity(ENTITY* entity) {
  if (!entity) return FALSE;
  RemoveThumbnail(entity);
  if (m_pLastAdded == entity) m_pLastAdded = nullptr;
  delete entity;
  return TRUE;
}

void CVirtualDspRoom::SerializeCustomList(CArchive& archive, const wchar_t* tag) {
  if (archive.IsStoring()) {
    if (GetIBasicSetting()->IsTaggedStateFile()) archive << CString(tag);
    archive << static_cast<int>(m_arrCustomIds.GetSize());
    for (const CString& id : m_arrCustomIds) archive << id;
    return;
  }
  m_arrCustomIds.RemoveAll();
  int count = 0;
  archive >> count;
  for (int i = 0; i < count; ++i) {
    CString id;
    archive >> id;
    m_arrCustomIds.Add(id);
  }
}
