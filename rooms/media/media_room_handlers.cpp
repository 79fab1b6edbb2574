// The media room's list handlers that show its items: report texts, the
// information tip, the context menu, the Delete key and in-place renames.

#include <algorithm>
#include <cwchar>
#include <vector>

#include "host_sdk/core/resource_ids.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/controls_input.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "rooms/media/media_commands.h"
#include "rooms/media/media_item_texts.h"
#include "rooms/media/media_room.h"

namespace {

void CopyOut(wchar_t* out, int capacity, const CString& text) {
  if (!out || capacity <= 0) return;
  std::wcsncpy(out, text.GetString(), static_cast<std::size_t>(capacity - 1));
  out[capacity - 1] = L'\0';
}

bool FileDeletionAllowed() {
  const CDefaultSetting* setting = GetDefaultSetting();
  return setting && setting->AllowFileDeletion();
}

}  // namespace

BOOL CMediaRoom::GetSubItemText(int item, int subItem, wchar_t* text, CWnd* context) {
  auto* room = dynamic_cast<CMediaRoom*>(context);
  ENTITY* entity = nullptr;
  if (!room || !text || !room->GetEntity(item, &entity, TRUE) || !entity) return FALSE;
  const bool up = room->IsUpOneLevel(entity);
  auto* media = dynamic_cast<MEDIAENTITY*>(entity);
  if (!media) return FALSE;
  CopyOut(text, CLibListCtrl::kSubItemTextCapacity, MediaSubItemText(*media, subItem, up));
  return TRUE;
}

LRESULT CMediaRoom::OnGetDispInfo(NMLVDISPINFOW* info) {
  if (!info || !(info->item.mask & LVIF_TEXT) || !info->item.pszText) return 0;
  ENTITY* entity = nullptr;
  auto* media = GetEntity(info->item.iItem, &entity, TRUE) ? dynamic_cast<MEDIAENTITY*>(entity) : nullptr;
  if (!media) return 0;
  CopyOut(info->item.pszText, info->item.cchTextMax,
          MediaSubItemText(*media, info->item.iSubItem, IsUpOneLevel(entity)));
  return 0;
}

std::unique_ptr<CGMenu> CMediaRoom::BuildContextMenu() {
  std::vector<const MEDIAENTITY*> selected;
  ENTITY* entity = nullptr;
  for (int i = GetNextSelected(-1, &entity); i >= 0; i = GetNextSelected(i, &entity))
    if (auto* media = dynamic_cast<const MEDIAENTITY*>(entity); media && !IsUpOneLevel(entity))
      selected.push_back(media);
  if (selected.empty()) return nullptr;
  auto menu = std::make_unique<CGMenu>();
  if (!menu->LoadSubMenu(IDR_MENU_MEDIA_ROOM, 0)) return nullptr;
  ApplyMediaMenuRules(*menu, SummarizeMediaSelection(selected), m_nMediaView == kSceneView, FileDeletionAllowed());
  return menu;
}

LRESULT CMediaRoom::OnRightClick() {
  std::unique_ptr<CGMenu> menu = BuildContextMenu();
  if (!menu || !m_pNotifyWnd) return 0;
  POINT at{};
  GetCursorPos(&at);
  menu->TrackPopupMenu(0, at.x, at.y, m_pNotifyWnd);
  return 0;
}

LRESULT CMediaRoom::OnGetInfoTip(NMLVGETINFOTIPW* tip) {
  if (!tip) return 0;
  ENTITY* entity = nullptr;
  auto* media = GetEntity(tip->iItem, &entity, TRUE) ? dynamic_cast<MEDIAENTITY*>(entity) : nullptr;
  if (!media || IsUpOneLevel(entity)) return 0;
  const CString shown = m_pList ? m_pList->GetItemText(tip->iItem, 0) : CString();
  const CDefaultSetting* setting = GetDefaultSetting();
  CopyOut(tip->pszText, tip->cchTextMax,
          MediaInfoTip(*media, shown, setting && setting->ShowShadowIndication()));
  return 0;
}

LRESULT CMediaRoom::OnBeginLabelEdit(const NMLVDISPINFOW* info) {
  ENTITY* entity = nullptr;
  // The up-one-level item keeps its name.
  if (!info || !GetEntity(info->item.iItem, &entity, TRUE) || !entity || IsUpOneLevel(entity)) return TRUE;
  m_bModified = TRUE;
  return FALSE;
}

LRESULT CMediaRoom::OnEndLabelEdit(const NMLVDISPINFOW* info) {
  m_bModified = FALSE;
  ENTITY* entity = nullptr;
  if (!info || !info->item.pszText || !GetEntity(info->item.iItem, &entity, TRUE) || !entity ||
      IsUpOneLevel(entity))
    return FALSE;
  CString name(info->item.pszText);
  name.Trim();
  if (name.IsEmpty()) return FALSE;  // an empty name keeps the old one
  CopyOut(entity->m_szName, static_cast<int>(std::size(entity->m_szName)), name);
  if (m_pList) m_pList->RedrawItems(info->item.iItem, info->item.iItem);
  NotifyParent(WM_ROOM_ITEMS_CHANGED, 0);
  return TRUE;
}

void CMediaRoom::OnKeyDown(UINT key, bool shiftHeld) {
  if (key != VK_DELETE || GetSelectedCount() <= 0) return;
  std::vector<const MEDIAENTITY*> selected;
  std::vector<const MEDIAENTITY*> all;
  ENTITY* entity = nullptr;
  for (int i = GetNextSelected(-1, &entity); i >= 0; i = GetNextSelected(i, &entity))
    if (auto* media = dynamic_cast<const MEDIAENTITY*>(entity); media && !IsUpOneLevel(entity))
      selected.push_back(media);
  for (ENTITY* each : m_arrEntity)
    if (auto* media = dynamic_cast<const MEDIAENTITY*>(each)) all.push_back(media);
  if (selected.empty()) return;
  DeleteSelected(MediaDeleteRemovesFiles(shiftHeld, FileDeletionAllowed(), selected, all) ? TRUE : FALSE);
}

void CMediaRoom::ResizeRoom(RECT* rect) {
  CVirtualRoom::ResizeRoom(rect);
  if (!m_pList || !m_pList->GetSafeHwnd()) return;
  CRect client;
  m_pList->GetClientRect(&client);
  for (int column = 0; column < kMediaReportColumns; ++column)
    m_pList->SetColumnWidth(column, MediaReportColumnWidth(column, client.Width()));
}
