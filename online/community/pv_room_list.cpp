// The community room's result list: at most five items of the last category
// query, their pictures, hover tip, context menu and drag start.

#include <algorithm>

#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/gdi/gdi.h"
#include "host_sdk/gdi/image_utils.h"
#include "host_sdk/net/community_login.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/listview.h"
#include "host_sdk/ui/controls_input.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "library_frame/lib_tool_tip.h"
#include "online/community/plaventa_query.h"
#include "online/community/pv_pages.h"
#include "online/community/pv_room.h"

namespace {

constexpr int kNameChars = 80;
constexpr int kThumbWidth = 80;
constexpr int kThumbHeight = 60;
constexpr int kCaptionHeight = 19;
constexpr int kShineBorder = 6;
constexpr int kTypePiPOrParticle = 10;
constexpr int kTypeTitle = 12;
// Commands greyed out in the context menu of the result list.
constexpr UINT kGreyedCommands[] = {11176, 11177, 11429, 11175, 16047};

}  // namespace

// Only entities this room created have these kinds; ClearItems deletes only these and FillToolTip,
// DrawItem and GetSelectedCount handle only these.
bool CPVRoom::IsOwnKind(const ENTITY* entity) {
  return entity && (entity->m_nRoomKind == ROOM_KIND_COMMUNITY_PIP || entity->m_nRoomKind == ROOM_KIND_COMMUNITY_TITLE);
}

int CPVRoom::FillListFromQuery() {
  // Returns 0 without a worker or before any query finished; the earlier items then stay.
  if (!m_pQuery || !m_bQueryDone) return 0;
  ClearItems();
  // Takes at most the first five clips; a null clip is skipped and not counted as an item.
  for (int i = 0; i < m_pQuery->GetCount() && i < kMaxItems; ++i)
    if (const PlaventaInfoClip* clip = m_pQuery->GetClipAt(i)) m_arrEntity.push_back(CreateEntityFromClip(*clip));
  RefreshItems();
  // WM_PV_LIST_FILLED goes first, then the general room notice.
  NotifyParent(WM_PV_LIST_FILLED, 0);
  NotifyParent(WM_ROOM_ALWAYS_NOTIFY, 0);
  return 1;
}

PV_ENTITY* CPVRoom::CreateEntityFromClip(PlaventaInfoClip clip) {
  auto* entity = new PV_ENTITY();
  entity->m_Info = clip;
  entity->m_nPageMode = m_nContentType;
  // Objects and particles become community PiP items of type 10; every other content type becomes
  // a title of type 12.
  const bool objects = m_nContentType == kPiPObjects || m_nContentType == kParticles;
  entity->m_nRoomKind = objects ? ROOM_KIND_COMMUNITY_PIP : ROOM_KIND_COMMUNITY_TITLE;
  entity->SetType(static_cast<EDIT_OBJECT_TYPE>(objects ? kTypePiPOrParticle : kTypeTitle));
  const CString name = clip.Title.Left(kNameChars);
  // The name is cut to 80 characters and further to the buffer size minus one for the terminator;
  // a 100-character title keeps 80 characters when the buffer holds more than 80.
  const int length = std::min(name.GetLength(), static_cast<int>(std::size(entity->m_szName)) - 1);
  std::copy(name.GetString(), name.GetString() + length, entity->m_szName);
  entity->m_szName[length] = 0;
  // A thumbnail that is not a picture leaves the item without one.
  if (HBITMAP picture = LTLoadDIBFromFile(clip.ThumbnailFile)) {
    // The 80 x 60 copy goes to InsertThumbnail only when an image manager is set, else it is
    // deleted; the decoded original is deleted in every case.
    if (HBITMAP copy = CopyBitmap(picture, kThumbWidth, kThumbHeight)) {
      if (m_pImageMgr)
        InsertThumbnail(copy, entity);
      else
        DeleteObject(copy);
    }
    DeleteObject(picture);
  }
  return entity;
}

void CPVRoom::ClearItems() {
  // List rows and the virtual count go first, so the list no longer refers to entities about to be
  // deleted.
  if (m_pList) m_pList->DeleteAllItems();
  m_arrListEntity.clear();
  SetVirtualItemCount(0);
  while (!m_arrEntity.empty()) {
    ENTITY* entity = m_arrEntity.front();
    m_arrEntity.erase(m_arrEntity.begin());
    // Entities of other kinds leave the array but are not deleted here.
    if (IsOwnKind(entity)) DeleteEntity(entity);
  }
}

BOOL CPVRoom::DeleteEntity(ENTITY* entity) {
  if (!entity) return FALSE;
  // The entity is taken out of the thumbnail queues and the image store before it is freed, and
  // m_pLastAdded is cleared so it does not point at freed memory.
  RemoveFromThumbnailQueues(entity);
  RemoveThumbnail(entity);
  if (m_pLastAdded == entity) m_pLastAdded = nullptr;
  delete entity;
  return TRUE;
}

LRESULT CPVRoom::RefreshItems() {
  // The list shows the same pointers as m_arrEntity; the copy owns nothing.
  m_arrListEntity = m_arrEntity;
  SetVirtualItemCount(static_cast<int>(m_arrListEntity.size()));
  // The base keeps the scroll bar and tells the panel the count changed.
  return CVirtualRoom::RefreshItems();
}

int CPVRoom::FillToolTip(CLibToolTipWnd* tip) {
  if (!tip) return 0;
  ENTITY* entity = nullptr;
  // Only the hot item of this room's kind gets a tip; 0 means no tip is shown.
  if (!GetEntity(GetHotItem(), &entity, TRUE) || !IsOwnKind(entity)) return 0;
  const PlaventaInfoClip& info = static_cast<PV_ENTITY*>(entity)->m_Info;
  tip->SetOpenTarget(info.PipUrl);
  tip->SetDescriptionText(info.PipType);
  tip->SetTitleText(info.Title);
  tip->SetDownloadCount(info.DownloadCount);
  tip->SetRating(info.RatingScore);
  return 1;
}

BOOL CPVRoom::GetItemInfo(int index, int* id, wchar_t* text, int capacity) {
  // Only the two entries 0 and 1 exist; any other index gives FALSE with nothing written.
  if (index != 0 && index != 1) return FALSE;
  if (id) *id = index;
  if (text && capacity > 0) {
    const CString value = LoadResString(index == 0 ? IDS_TEMPLATE_CUSTOM : IDS_TEMPLATE_DOWNLOADED);
    // The text is cut to fit with its terminator: capacity 5 keeps the first 4 characters.
    const int length = std::min(value.GetLength(), capacity - 1);
    std::copy(value.GetString(), value.GetString() + length, text);
    text[length] = 0;
  }
  return TRUE;
}

int CPVRoom::GetSelectedCount() {
  int count = 0;
  ENTITY* entity = nullptr;
  for (int i = GetNextSelected(-1, &entity); i >= 0; i = GetNextSelected(i, &entity))
    count += IsOwnKind(entity) ? 1 : 0;
  return count;
}

HBITMAP CPVRoom::DrawItem(int index, POINT* dragOffset) {
  if (dragOffset) {
    CRect icon;
    if (m_pList && m_pList->GetItemRect(index, &icon, LVIR_ICON)) {
      // The drag image is held at the centre of the item's icon.
      dragOffset->x = icon.Width() / 2;
      dragOffset->y = icon.Height() / 2;
    }
  }
  // An index outside the list draws as unselected.
  const UINT state = m_pList && index >= 0 && index < m_pList->GetItemCount()
                         ? m_pList->GetItemState(index, LVIS_SELECTED)
                         : 0;
  const int width = std::max(m_nIconWidth, 1);
  // The tile is the icon plus a 19 px caption strip, at least 1 x 1 so the DIB can be made.
  const int height = std::max(m_nIconHeight + kCaptionHeight, 1);
  HBITMAP bitmap = CreateDIBSection32(width, height);
  CDC dc;
  // When no DC can be made, the bitmap comes back unpainted, or null if it could not be made.
  if (!bitmap || !dc.CreateCompatibleDC(nullptr)) return bitmap;
  HGDIOBJ old = dc.SelectObject(static_cast<HGDIOBJ>(bitmap));
  if (m_hStripBase) StretchBitImage(dc, 0, 0, width, height, m_hStripBase, kStretchSmooth);
  CRect poster = m_rcPoster;
  if (GetDefaultSetting()->IsProject16x9()) ChangeDisplayCanvasTo16_9(&poster);
  // A selected or hot item gets the shine frame, the poster grown by 6 px on each side.
  if (m_hStripShine && ((state & LVIS_SELECTED) || (m_pList && m_pList->GetHotItem() == index))) {
    CRect frame = poster;
    frame.InflateRect(kShineBorder, kShineBorder);
    StretchImage(dc, frame.left, frame.top, frame.Width(), frame.Height(), m_hStripShine, kShineBorder);
  }
  DrawThumbnailShadow(dc, poster.left, poster.top, poster.Width(), poster.Height());
  ENTITY* entity = nullptr;
  if (GetEntity(index, &entity, TRUE) && IsOwnKind(entity)) {
    if (m_pImageMgr)
      m_pImageMgr->Paint(&dc, poster.left, poster.top, poster.Width(), poster.Height(), entity->m_ImageInfo);
    CRect label;
    GetItemLabelRect(&label);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0xFF, 0xFF, 0xFF));
    HGDIOBJ oldFont = dc.SelectObject(static_cast<HGDIOBJ>(GetIBasicSetting()->GetStandardFont()));
    dc.DrawText(CString(entity->m_szName), &label, DT_CENTER | DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE);
    dc.SelectObject(oldFont);
  }
  dc.SelectObject(old);
  return bitmap;
}

HBITMAP CPVRoom::GetItemBitmap(int index) {
  ENTITY* entity = nullptr;
  if (!m_pList || !GetEntity(index, &entity, TRUE) || !IsOwnKind(entity)) return nullptr;
  // View mode 0 draws the full tile; mode 1 copies the skin's small report icon; any other mode
  // gives no bitmap.
  if (m_nViewMode == 0) return DrawItem(index, nullptr);
  if (m_nViewMode != 1) return nullptr;
  CTessellor* skin = GetLayout();
  HBITMAP icon = skin ? skin->LoadImageTag(L"ROOM_REPORT_ICON_PIP") : nullptr;
  if (!icon) return nullptr;
  const int width = std::max(m_nSmallIconWidth, 1);
  const int height = std::max(m_nSmallIconHeight, 1);
  HBITMAP bitmap = CreateDIBSection32(width, height);
  CDC target;
  CDC source;
  if (bitmap && target.CreateCompatibleDC(nullptr) && source.CreateCompatibleDC(nullptr)) {
    HGDIOBJ oldTarget = target.SelectObject(static_cast<HGDIOBJ>(bitmap));
    HGDIOBJ oldSource = source.SelectObject(static_cast<HGDIOBJ>(icon));
    target.BitBlt(0, 0, width, height, &source, 0, 0, SRCCOPY);
    source.SelectObject(oldSource);
    target.SelectObject(oldTarget);
  }
  return bitmap;
}

void CPVRoom::FillReportRow(int, ENTITY*) {}

LRESULT CPVRoom::OnListRightClick() {
  FlushSelectionNotify();
  // Pending selection changes are reported first so the panel sees the current selection with the
  // menu notice.
  if (m_bNotify) NotifyParent(WM_ROOM_CONTEXT_MENU, 0);
  if (GetSelectedCount() > 0 && GetNextSelected(-1, nullptr) >= 0) {
    CGMenu menu;
    if (menu.LoadSubMenu(IDR_MENU_TEMPLATE_ROOM, 0)) {
      menu.EnableMenuItem(10711, MF_BYCOMMAND | MF_ENABLED);
      for (UINT command : kGreyedCommands) menu.EnableMenuItem(command, MF_BYCOMMAND | MF_GRAYED);
      if (m_bNotify) {
        POINT pt{};
        GetCursorPos(&pt);
        // The popup is shown only while notifications are on, and its owner is the parent, so
        // chosen commands go to the panel.
        menu.TrackPopupMenu(0, pt.x, pt.y, GetParent());
      }
    }
  }
  return 0;
}

void CPVRoom::DeselectForDrag() {
  if (!m_pList) return;
  ENTITY* entity = nullptr;
  for (int i = GetNextSelected(-1, &entity); i >= 0; i = GetNextSelected(i, &entity))
    if (entity->m_nRoomKind == ROOM_KIND_TITLE_EFFECT || entity->m_nRoomKind == ROOM_KIND_TEMPLATE_PACK)
      m_pList->SetItemState(i, 0, LVIS_SELECTED);
  for (int i = 0; i < static_cast<int>(m_arrListEntity.size()); ++i)
    if (m_arrListEntity[static_cast<std::size_t>(i)] &&
        m_arrListEntity[static_cast<std::size_t>(i)]->m_nRoomKind == 0x80000)
      m_pList->SetItemState(i, 0, LVIS_SELECTED);
}

LRESULT CPVRoom::OnBeginDrag(const NMLISTVIEW* info) {
  // E_FAIL only for a missing notification; any other case returns 0.
  if (!info) return E_FAIL;
  m_nDragItem = info->iItem;
  m_ptDrag = info->ptAction;
  DeselectForDrag();
  // The panel hears of a drag only when items of this room's kind are still selected after the
  // deselection.
  if (GetSelectedCount() > 0) {
    if (m_pList) m_pList->KillAniTimer();
    NotifyParent(WM_ROOM_DRAG_BEGUN, 0);
  }
  return 0;
}

BOOL CPVRoom::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  // Only drag and right-click notifications from our own list are handled here; all else goes to
  // the base.
  if (m_pList && header && header->hwndFrom == m_pList->GetSafeHwnd()) {
    if (header->code == LVN_BEGINDRAG) {
      const LRESULT answer = OnBeginDrag(reinterpret_cast<const NMLISTVIEW*>(lParam));
      if (result) *result = answer;
      return TRUE;
    }
    if (header->code == NM_RCLICK) {
      const LRESULT answer = OnListRightClick();
      if (result) *result = answer;
      return TRUE;
    }
  }
  return CVirtualRoom::OnNotify(wParam, lParam, result);
}
