#include "rooms/templates/text_room.h"

#include <algorithm>

#include "host_sdk/storage/title_template.h"

CTextRoom::CTextRoom(CWnd* parent, CTessellor* layout, const RECT* rect, UINT id)
    : CVirtualTemplateRoom(parent, layout, rect, id) {
  m_strReportIcon = L"ROOM_REPORT_ICON_TITLE";
}

CTextRoom::~CTextRoom() { DestroyWindow(); }

int CTextRoom::FindTemplateByName(const CString& name, BOOL inList) {
  const auto matches = [&name](ENTITY* entity) {
    return dynamic_cast<TITLE_TEMPLATE_ENTITY*>(entity) && name == entity->m_szName;
  };
  if (!inList) return std::any_of(m_arrEntity.begin(), m_arrEntity.end(), matches) ? 1 : 0;
  const int shown = std::min(GetItemCount(TRUE), static_cast<int>(m_arrListEntity.size()));
  for (int i = 0; i < shown; ++i)
    if (matches(m_arrListEntity[static_cast<std::size_t>(i)])) return i;
  return -1;
}

void CTextRoom::EnsureTemplateVisible(int templateIndex) {
  for (std::size_t i = 0; i < m_arrListEntity.size(); ++i)
    if (auto* item = dynamic_cast<TITLE_TEMPLATE_ENTITY*>(m_arrListEntity[i]);
        item && item->m_nTemplateIndex == templateIndex) {
      EnsureVisible(static_cast<int>(i));
      return;
    }
}

void CTextRoom::DeleteCustomTemplate(int index) {
  ENTITY* entity = nullptr;
  if (!GetEntity(index, &entity, TRUE)) return;
  auto* item = dynamic_cast<TITLE_TEMPLATE_ENTITY*>(entity);
  if (!item || item->m_nTemplateType != 1) return;
  const int templateIndex = item->m_nTemplateIndex;
  if (m_pTitleTemplate && !m_pTitleTemplate->DelTemplate(templateIndex)) return;
  DeleteItem(index);
  // The host's list moved the later templates up by one.
  for (ENTITY* other : m_arrEntity)
    if (auto* later = dynamic_cast<TITLE_TEMPLATE_ENTITY*>(other);
        later && later->m_nTemplateIndex > templateIndex)
      --later->m_nTemplateIndex;
  RefreshItems();
}
