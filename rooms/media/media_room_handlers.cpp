// The media room's list handlers that show its items: report texts, the
// information tip, the context menu, the Delete key and in-place renames.

#include <algorithm>
#include <cwchar>
#include <vector>

#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/controls_edit.h"
#include "host_sdk/ui/controls_input.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "rooms/media/media_commands.h"
#include "rooms/media/media_item_texts.h"
#include "rooms/media/media_room.h"

namespace {

// Copies at most capacity-1 characters and always writes a terminator at out[capacity-1], so a
// long text is cut: capacity 4 with "media" gives "med". A null buffer or a capacity of zero or
// less writes nothing.
void CopyOut(wchar_t* out, int capacity, const CString& text) {
  if (!out || capacity <= 0) return;
  std::wcsncpy(out, text.GetString(), static_cast<std::size_t>(capacity - 1));
  out[capacity - 1] = L'\0';
}

// Without a default setting, file deletion counts as not allowed.
bool FileDeletionAllowed() {
  const CDefaultSetting* setting = GetDefaultSetting();
  return setting && setting->AllowFileDeletion();
}

}  // namespace

// The context window must be a CMediaRoom. The caller's buffer must hold
// CLibListCtrl::kSubItemTextCapacity characters, since that capacity is used rather than one
// passed in. The up-one-level state is worked out before the media cast and handed to
// MediaSubItemText.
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

// Only the up-one-level row gets fixed texts here: its name in column 0 and an empty text in every
// column from 1 up to kMediaReportColumns-1. Indexes outside the list's item count are ignored.
void CMediaRoom::FillReportRow(int index, ENTITY* entity) {
  if (!entity || !m_pList || index < 0 || index >= m_pList->GetItemCount()) return;
  // Media items answer through the sub-item callback; only going up has fixed texts.
  if (!IsUpOneLevel(entity)) return;
  m_pList->SetItemText(index, 0, entity->m_szName);
  for (int column = 1; column < kMediaReportColumns; ++column) m_pList->SetItemText(index, column, L"");
}

// Answers only text requests that come with a buffer, cut to the list's cchTextMax. The return
// value is 0 on every path.
LRESULT CMediaRoom::OnGetDispInfo(NMLVDISPINFOW* info) {
  if (!info || !(info->item.mask & LVIF_TEXT) || !info->item.pszText) return 0;
  ENTITY* entity = nullptr;
  auto* media = GetEntity(info->item.iItem, &entity, TRUE) ? dynamic_cast<MEDIAENTITY*>(entity) : nullptr;
  if (!media) return 0;
  CopyOut(info->item.pszText, info->item.cchTextMax,
          MediaSubItemText(*media, info->item.iSubItem, IsUpOneLevel(entity)));
  return 0;
}

// Returns nullptr, and so no menu is shown, when no media item other than up-one-level is selected
// or the menu resource fails to load. selected.front() is the first selected item in list order.
std::unique_ptr<CGMenu> CMediaRoom::BuildContextMenu() {
  std::vector<const MEDIAENTITY*> selected;
  ENTITY* entity = nullptr;
  for (int i = GetNextSelected(-1, &entity); i >= 0; i = GetNextSelected(i, &entity))
    if (auto* media = dynamic_cast<const MEDIAENTITY*>(entity); media && !IsUpOneLevel(entity))
      selected.push_back(media);
  if (selected.empty()) return nullptr;
  auto menu = std::make_unique<CGMenu>();
  if (!menu->LoadSubMenu(IDR_MENU_MEDIA_ROOM, 0)) return nullptr;
  MediaMenuSelection selection = SummarizeMediaSelection(selected);
  // A file holding several recordings is not the item's alone: no showing or deleting it.
  selection.firstIsMultiSegmentDvdVr = IsMultiSegmentDvdVr(selected.front());
  ApplyMediaMenuRules(*menu, selection, m_nMediaView == kSceneView, FileDeletionAllowed());
  return menu;
}

LRESULT CMediaRoom::OnRightClick() {
  // The pending selection notice goes out first, so the parent sees the current selection before
  // the context-menu notice.
  FlushSelectionNotify();
  if (m_pNotifyWnd) NotifyParent(WM_ROOM_CONTEXT_MENU, 0);
  std::unique_ptr<CGMenu> menu = BuildContextMenu();
  if (!menu || !m_pNotifyWnd) return 0;
  POINT at{};
  GetCursorPos(&at);
  // The menu opens at the cursor, and its commands go to m_pNotifyWnd.
  menu->TrackPopupMenu(0, at.x, at.y, m_pNotifyWnd);
  return 0;
}

LRESULT CMediaRoom::OnGetInfoTip(NMLVGETINFOTIPW* tip) {
  if (!tip) return 0;
  ENTITY* entity = nullptr;
  if (!GetEntity(tip->iItem, &entity, TRUE) || !entity) {
    // The list and the room disagree about the item: show the list as it is.
    if (m_pList) m_pList->RedrawItems(0, m_pList->GetItemCount());
    return 0;
  }
  if (IsUpOneLevel(entity)) {
    CopyOut(tip->pszText, tip->cchTextMax, LoadResString(IDS_MEDIA_UP_ONE_LEVEL_TIP));
    return 0;
  }
  auto* media = dynamic_cast<MEDIAENTITY*>(entity);
  if (!media) return 0;
  // The tip is built from the text the list shows in column 0, not from the entity's own name.
  const CString shown = m_pList ? m_pList->GetItemText(tip->iItem, 0) : CString();
  const CDefaultSetting* setting = GetDefaultSetting();
  CopyOut(tip->pszText, tip->cchTextMax,
          MediaInfoTip(*media, shown, setting && setting->ShowShadowIndication()));
  return 0;
}

// Returning TRUE refuses the edit, as the list-view label-edit notice expects. An accepted edit
// sets m_bModified until the edit ends and starts the box with the entity's name, limited to
// kMaxNameLength characters.
LRESULT CMediaRoom::OnBeginLabelEdit(const NMLVDISPINFOW* info) {
  ENTITY* entity = nullptr;
  // The up-one-level item keeps its name.
  if (!info || !GetEntity(info->item.iItem, &entity, TRUE) || !entity || IsUpOneLevel(entity)) return TRUE;
  if (CEdit* edit = m_pList ? m_pList->GetEditControl() : nullptr) {
    m_bModified = TRUE;
    edit->LimitText(kMaxNameLength);
    edit->SetWindowText(entity->m_szName);
  }
  return FALSE;
}

LRESULT CMediaRoom::OnEndLabelEdit(const NMLVDISPINFOW* info) {
  m_bModified = FALSE;
  ENTITY* entity = nullptr;
  // A null pszText means the edit was cancelled, and the name stays as it was.
  if (!info || !info->item.pszText || !GetEntity(info->item.iItem, &entity, TRUE) || !entity ||
      IsUpOneLevel(entity))
    return FALSE;
  NotifyParent(WM_ROOM_RENAMED, 0);
  // The length cap counts the terminator and is the smaller of kMaxNameLength+1 and the field's
  // size. The method returns FALSE, so the list does not store the text itself; the new name shows
  // after the re-sort by the current column and direction.
  CopyOut(entity->m_szName, std::min<int>(kMaxNameLength + 1, static_cast<int>(std::size(entity->m_szName))),
          CString(info->item.pszText));
  SortByColumn(GetSortColumn(), IsSortAscending());
  return FALSE;
}

void CMediaRoom::OnKeyDown(UINT key, bool shiftHeld, bool ctrlHeld) {
  // F2 starts a rename only when exactly one item other than up-one-level is selected. The row is
  // scrolled into view and the list takes focus before the edit opens.
  if (key == VK_F2 && GetSelectedCount() == 1) {
    ENTITY* entity = nullptr;
    const int index = GetNextSelected(-1, &entity);
    if (index < 0 || !m_pList) return;
    EnsureVisible(index);
    m_pList->SetFocus();
    m_pList->EditLabel(index);
    return;
  }
  if (key == 'A' && ctrlHeld) {
    SelectAll();
    NotifyParent(WM_ROOM_SELECTION_CHANGED, 0);
    // The parent was just told of the new selection, so the pending notice is dropped to avoid a
    // second one.
    m_bSelChangePending = FALSE;
    return;
  }
  if (key != VK_DELETE || GetSelectedCount() <= 0) return;
  std::vector<const MEDIAENTITY*> selected;
  std::vector<const MEDIAENTITY*> all;
  ENTITY* entity = nullptr;
  for (int i = GetNextSelected(-1, &entity); i >= 0; i = GetNextSelected(i, &entity))
    if (auto* media = dynamic_cast<const MEDIAENTITY*>(entity); media && !IsUpOneLevel(entity))
      selected.push_back(media);
  // MediaDeleteRemovesFiles sees every media entity of the room, not only the listed ones, along
  // with Shift and the deletion setting.
  for (ENTITY* each : m_arrEntity)
    if (auto* media = dynamic_cast<const MEDIAENTITY*>(each)) all.push_back(media);
  if (selected.empty()) return;
  const bool deleteFiles = MediaDeleteRemovesFiles(shiftHeld, FileDeletionAllowed(), selected, all);
  // WM_ROOM_DELETING is sent when all items are shown or no folder is open; inside a folder
  // WM_ROOM_LEAVING_FOLDER is sent instead.
  NotifyParent(m_bShowAll || m_strCurrentFolder.IsEmpty() ? WM_ROOM_DELETING : WM_ROOM_LEAVING_FOLDER, 0);
  DeleteSelected(deleteFiles ? TRUE : FALSE);
  NotifyParent(WM_ROOM_ALWAYS_NOTIFY, 0);
}

void CMediaRoom::ResizeRoom(RECT* rect) {
  // The base class resizes first, so the client rectangle read below already has the new size that
  // every column width is computed from.
  CVirtualRoom::ResizeRoom(rect);
  if (!m_pList || !m_pList->GetSafeHwnd()) return;
  CRect client;
  m_pList->GetClientRect(&client);
  for (int column = 0; column < kMediaReportColumns; ++column)
    m_pList->SetColumnWidth(column, MediaReportColumnWidth(column, client.Width()));
}
