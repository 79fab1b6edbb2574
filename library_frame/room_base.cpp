/*
 * Base of the library rooms: a skinned window that holds an owner-data list, in which item i shows
 * the store's shown entity i, a skinned scroll bar kept in step with the list's vertical scroll,
 * and a folder button. The constructor only records the creation arguments. CreateRoomWindow then
 * makes the window and CreateList the list, after which MoveRoom or ResizeRoom lays out the list
 * and sizes its icons. List notifications become room messages sent to the parent through
 * NotifyParent. The virtual hooks here return empty defaults for derived rooms to override.
 */
#include "library_frame/room_base.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "host_sdk/storage/archive.h"
#include "host_sdk/ui/controls_draw.h"
#include "host_sdk/gdi/gdi.h"
#include "host_sdk/core/os_version.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/storage/settings.h"

namespace {

// These are the state bits that a sort, or a SelectRange call without keep, clears on every item
// at once.
constexpr UINT kAllItemStates = LVIS_SELECTED | LVIS_FOCUSED | LVIS_CUT | LVIS_DROPHILITED;
// Vertical room of an icon's caption line under the icon.
constexpr int kIconCaptionHeight = 19;
// Vertical gap between rows of icons.
constexpr int kIconRowGap = 27;
constexpr UINT kFolderButtonTip = 11537;
// Systems from this version on report the hot item reliably when the mouse leaves it.
constexpr int kReliableHotTrackOSVersion = 10;

bool IsReportView(const CListCtrl& list) { return list.GetViewType() == LVS_REPORT; }

// Height of a list's item 0; 0 when it has none.
int FirstItemHeight(const CListCtrl& list) {
  CRect rect;
  // In report view all rows share one height, so item 0's bounds serve as the row height for
  // paging and scrolling.
  if (list.GetItemCount() <= 0 || !list.GetItemRect(0, &rect, LVIR_BOUNDS)) return 0;
  return rect.Height();
}

}  // namespace

// Only records the creation arguments; CreateRoomWindow falls back to each of them when it is
// passed a null or zero value.
CVirtualRoom::CVirtualRoom(CWnd* parent, CTessellor* layout, const RECT* rect, UINT id)
    : m_pCreateParent(parent),
      m_pCreateLayout(layout),
      m_rcCreate(rect ? CRect(*rect) : CRect()),
      m_nCreateId(id) {
  // Seeds std::rand, which GetRandomEntity uses to pick an item.
  std::srand(static_cast<unsigned>(std::time(nullptr)));
}

// For example, CreateRoomWindow(nullptr, nullptr, nullptr, 0) creates the window with exactly the
// parent, layout, rectangle and id given to the constructor.
BOOL CVirtualRoom::CreateRoomWindow(CWnd* parent, CTessellor* layout, const RECT* rect, UINT id) {
  return CreateSkinned(layout ? layout : m_pCreateLayout, kRoomSkinFile, parent ? parent : m_pCreateParent,
                       id ? id : m_nCreateId, rect ? CRect(*rect) : m_rcCreate, kRoomWindowStyle);
}

CVirtualRoom::~CVirtualRoom() {
  // Normally done by DestroyWindow; a worker must never outlive the room.
  EndThumbnailWork();
  // Entities DestroyWindow did not free stay as they were: the derived room
  // that could destroy them is gone by now.
  m_store.SetDestroy([](ENTITY*) {});
}

// ---------------------------------------------------------------------------
// Simple operations

BOOL CVirtualRoom::SetItemMetrics(int iconWidth, int iconHeight, int smallIconWidth, int smallIconHeight,
                                  CRect poster, CRect maxPoster) {
  // Only stores the sizes; the next ResizeRoom applies them to the list's icon rectangles and
  // spacing.
  m_nIconWidth = iconWidth;
  m_nIconHeight = iconHeight;
  m_nSmallIconWidth = smallIconWidth;
  m_nSmallIconHeight = smallIconHeight;
  m_rcPoster = poster;
  m_rcMaxPoster = maxPoster;
  return TRUE;
}

// The hooks from here to Serialize show, report and store nothing; derived rooms override the ones
// they use.
int CVirtualRoom::FillToolTip(CLibToolTipWnd*) { return 0; }

BOOL CVirtualRoom::GetItemInfo(int, int*, wchar_t*, int) { return FALSE; }

int CVirtualRoom::QueryRoomState(int) { return 0; }

int CVirtualRoom::GetViewMode() { return m_nViewMode; }

void CVirtualRoom::OnRoomShown() {}

int CVirtualRoom::GetCategory() { return m_nCategory; }

// Returns the previous category, and refreshes the items only when the category actually changes.
int CVirtualRoom::SetCategory(int category) {
  const int old = m_nCategory;
  m_nCategory = category;
  if (category != old) RefreshItems();
  return old;
}

int CVirtualRoom::GetSortColumn() { return m_nSortColumn; }

BOOL CVirtualRoom::IsSortAscending() { return m_bSortAscending; }

void CVirtualRoom::InitSortCallbacks() {}

void CVirtualRoom::SetStripBitmaps(HBITMAP base, HBITMAP shine, HBITMAP select, HBITMAP shadow4x3,
                                   HBITMAP shadow16x9) {
  // For each source, CopyBitmap's result is stored after the bitmap held before is deleted; a null
  // source leaves the slot empty. DestroyWindow deletes these stored bitmaps.
  const std::pair<HBITMAP*, HBITMAP> copies[] = {{&m_hStripBase, base},
                                                 {&m_hStripShine, shine},
                                                 {&m_hStripSelect, select},
                                                 {&m_hStripShadow4x3, shadow4x3},
                                                 {&m_hStripShadow16x9, shadow16x9}};
  for (const auto& [member, source] : copies) {
    if (*member) DeleteObject(*member);
    *member = source ? CopyBitmap(source) : nullptr;
  }
}

// The handle is stored as given and, unlike the strip bitmaps, is not deleted by DestroyWindow.
void CVirtualRoom::SetRoomBackground(HBITMAP background) { m_hRoomBackground = background; }

BOOL CVirtualRoom::IsModified() { return m_bModified; }

// Returns the previous setting, so a caller can switch notices off around a batch of changes and
// then restore them.
BOOL CVirtualRoom::EnableNotify(BOOL on) {
  const BOOL old = m_bNotify;
  m_bNotify = on;
  return old;
}

BOOL CVirtualRoom::IsNotifyEnabled() { return m_bNotify; }

int CVirtualRoom::QueryItemState() { return 0; }

BOOL CVirtualRoom::DeleteEntity(ENTITY*) { return FALSE; }

HBITMAP CVirtualRoom::GetItemBitmap(int) { return nullptr; }

void CVirtualRoom::FillReportRow(int, ENTITY*) {}

void CVirtualRoom::RefreshOnlineState() {}

int CVirtualRoom::CreateThumbnail(ENTITY*) { return 0; }

void CVirtualRoom::Serialize(CArchive&) {}

void CVirtualRoom::NotifyParent(UINT message, LPARAM lParam) {
  // WM_ROOM_ALWAYS_NOTIFY gets through even while notices are off; nothing is sent when there is
  // no live notify window.
  if (!m_bNotify && message != WM_ROOM_ALWAYS_NOTIFY) return;
  if (!m_pNotifyWnd || !m_pNotifyWnd->GetSafeHwnd()) return;
  // wParam carries the room's control id, so one parent can tell its rooms apart.
  m_pNotifyWnd->SendMessage(message, static_cast<WPARAM>(GetDlgCtrlID()), lParam);
}

// ---------------------------------------------------------------------------
// The list and its entities

BOOL CVirtualRoom::CreateList(LPCWSTR, LPCWSTR, DWORD, const RECT&, CWnd* parent, UINT id, UINT, CTessellor*,
                              int, BOOL plainList) {
  // The room takes the list's id as its own control id, which NotifyParent later sends as wParam.
  SetDlgCtrlID(static_cast<int>(id));
  CRect rect;
  // The list's rectangle comes from the skin tag that plainList selects; without a layout it stays
  // empty until ResizeRoom places the list.
  if (CTessellor* layout = GetLayout()) layout->GetRectTag(plainList ? L"ROOMLIST" : L"ROOMMCLIST", rect);

  auto list = std::make_unique<CLibListCtrl>();
  list->SetLabelBkMode(0);
  list->SetTextColor(RGB(0xFF, 0xFF, 0xFF));
  // With LVS_OWNERDATA the list keeps only an item count: SetVirtualItemCount sets it, and
  // GetEntity maps an item index to the store's shown entity.
  if (!list->Create(WS_CHILD | WS_VISIBLE | LVS_OWNERDATA | LVS_AUTOARRANGE | LVS_SORTASCENDING, rect, this,
                    id))
    return FALSE;
  // m_pList is set only once Create succeeds, so each check of m_pList sees either no list or a
  // created one.
  m_pList = std::move(list);

  CString text;
  text.Format(L"%d", id);
  m_pList->SetWindowTextW(text);
  m_pList->SetFont(GetIBasicSetting()->GetStandardFont());
  m_pList->ModifyStyleEx(0, WS_EX_NOPARENTNOTIFY);
  m_pList->SetExtendedStyle(m_pList->GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP);
  m_pList->SetItemTextStatus(CRect(6, 68, 95, 83), 1);
  m_pList->EnableFadeIn(TRUE);

  // Both controls are looked up among the skin's controls and are not owned by the room;
  // DestroyWindow only clears the pointers.
  m_pScrollBar = GetCtrl<CGScrollBar>(IDC_ROOM_SCROLLBAR);
  m_pFolderButton = GetCtrl<CGButton>(IDC_ROOM_FOLDER_BUTTON);
  if (m_pFolderButton) m_pFolderButton->SetTooltip(LoadResString(kFolderButtonTip));

  // Notices go to the parent passed here, which need not be the window the room was created under.
  m_pNotifyWnd = parent;
  ResetListScrollInfo();
  InitSortCallbacks();
  return TRUE;
}

void CVirtualRoom::SetVirtualItemCount(int count) {
  if (m_pList) m_pList->SetItemCount(count);
}

void CVirtualRoom::DetachEntity(ENTITY* entity) { m_store.Detach(entity); }

// With fromList TRUE, the index is into the shown entities and must be below both the list's count
// and the store's shown count. With FALSE, it is into all entities the store holds, shown or not.
// A negative index or a null out-pointer gives FALSE.
BOOL CVirtualRoom::GetEntity(int index, ENTITY** entity, BOOL fromList) {
  if (!entity || index < 0) return FALSE;
  if (fromList) {
    if (!m_pList || index >= m_pList->GetItemCount()) return FALSE;
    // The two counts should agree; a room that let them drift gets no entity.
    if (index >= m_store.ShownCount()) return FALSE;
    *entity = m_store.ShownAt(index);
    return TRUE;
  }
  if (index >= m_store.Count()) return FALSE;
  *entity = m_store.At(index);
  return TRUE;
}

int CVirtualRoom::FindFirstItemOfRoomType() {
  if (!m_pList) return -1;
  const int first = m_store.FirstShownOfKind(GetRoomType());
  // A first index at or past the list's count is reported as -1.
  return first < m_pList->GetItemCount() ? first : -1;
}

BOOL CVirtualRoom::GetRandomEntity(ENTITY** entity, int* index) {
  if (!entity) return FALSE;
  *entity = nullptr;
  const int first = FindFirstItemOfRoomType();
  const int count = m_pList ? m_pList->GetItemCount() : 0;
  if (first < 0 || first >= count) return FALSE;
  // Picks from the first item of the room's own type through to the last item. For example, with
  // first = 2 and 10 items, picked is 2 + rand() % 8, which lies between 2 and 9.
  const int picked = first + std::rand() % (count - first);
  ENTITY* found = nullptr;
  if (!GetEntity(picked, &found, TRUE) || !found) return FALSE;
  *entity = found;
  if (index) *index = picked;
  return TRUE;
}

// Returns the list's count for fromList TRUE when a list exists; otherwise it returns the store's
// count of all entities.
int CVirtualRoom::GetItemCount(BOOL fromList) {
  if (fromList && m_pList) return m_pList->GetItemCount();
  return m_store.Count();
}

// ---------------------------------------------------------------------------
// Selection

int CVirtualRoom::GetNextSelected(int after, ENTITY** entity) {
  // Walks the list's selected items that follow after and returns the first one whose entry in
  // m_arrListEntity is non-null. A selected index past that array's end ends the walk. An after
  // value below -1 is treated as -1, which starts the walk at the top.
  if (!m_pList) return -1;
  const int shown = static_cast<int>(m_arrListEntity.size());
  for (int i = m_pList->GetNextItem(std::max(after, -1), LVNI_SELECTED); i >= 0;
       i = m_pList->GetNextItem(i, LVNI_SELECTED)) {
    if (i >= shown) break;
    ENTITY* found = m_arrListEntity[static_cast<std::size_t>(i)];
    if (!found) continue;
    if (entity) *entity = found;
    return i;
  }
  return -1;
}

int CVirtualRoom::GetSelectedCount() {
  int count = 0;
  // Counts through GetNextSelected, so only selected items that have an entity are counted.
  for (int i = GetNextSelected(-1, nullptr); i >= 0; i = GetNextSelected(i, nullptr)) ++count;
  return count;
}

// Unless keep is set, every item's state bits are cleared first. A range lying wholly before item
// 0, or wholly past the last item, selects nothing but still returns TRUE; any other range is
// clipped to the list. For example, first = -3 and last = 2 in a 5-item list selects items 0 to 2.
// A single-selection list gets only the range's first item.
BOOL CVirtualRoom::SelectRange(int first, int last, BOOL keep) {
  if (!m_pList || last < first) return FALSE;
  if (!keep) m_pList->SetItemState(-1, 0, kAllItemStates);
  const int count = m_pList->GetItemCount();
  if ((first < 0 && last < 0) || (first >= count && last >= count)) return TRUE;
  const int start = std::max(first, 0);
  if (m_pList->GetStyle() & LVS_SINGLESEL) {
    m_pList->SetItemState(start, LVIS_SELECTED, LVIS_SELECTED);
  } else {
    for (int i = start; i <= std::min(last, count - 1); ++i)
      m_pList->SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
  }
  return TRUE;
}

BOOL CVirtualRoom::SelectAll() {
  if (!m_pList || (m_pList->GetStyle() & LVS_SINGLESEL)) return FALSE;
  // Redraw is off for the one call that selects every item (index -1), and the list is repainted
  // once afterwards.
  m_pList->SetRedraw(FALSE);
  const BOOL result = m_pList->SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
  m_pList->SetRedraw(TRUE);
  m_pList->Invalidate(FALSE);
  return result;
}

BOOL CVirtualRoom::ClearAllSelection() {
  // Returns the result of the last SetItemState call: the loop stops at the first failure, and an
  // empty list gives FALSE.
  if (!m_pList) return FALSE;
  BOOL result = FALSE;
  const int count = m_pList->GetItemCount();
  for (int i = 0; i < count; ++i) {
    result = m_pList->SetItemState(i, 0, LVIS_SELECTED);
    if (!result) break;
  }
  return result;
}

// Clears only the selected bit, and only on selected items; focus and the other states stay as
// they are.
void CVirtualRoom::DeselectAll() {
  if (!m_pList) return;
  for (int i = m_pList->GetNextItem(-1, LVNI_SELECTED); i >= 0; i = m_pList->GetNextItem(i, LVNI_SELECTED))
    m_pList->SetItemState(i, 0, LVIS_SELECTED);
}

// Sends any pending selection-changed notice without waiting for a click.
void CVirtualRoom::FlushSelectionNotify() { OnListClick(); }

// ---------------------------------------------------------------------------
// Deletion

BOOL CVirtualRoom::DeleteSelected(int) {
  // After item i is deleted, the later items shift down by one, so the walk resumes after i - 1 in
  // order to see the item now at i. The walk stops at the first item DeleteItem refuses, and the
  // parent is told of the change once, at the end.
  for (int i = GetNextSelected(-1, nullptr); i >= 0; i = GetNextSelected(i - 1, nullptr)) {
    if (!DeleteItem(i)) break;
  }
  NotifyParent(WM_ROOM_ITEMS_CHANGED, 0);
  return TRUE;
}

// Removes list item index and frees the entity it showed. The entity comes from m_arrListEntity
// when the index lies within it, and otherwise from the item's lParam. It is freed through
// DeleteEntity only when it is found in m_arrEntity, after it has left the thumbnail queues and
// been cleared from m_pLastAdded.
BOOL CVirtualRoom::DeleteItem(int index) {
  if (!m_pList || index < 0 || index >= m_pList->GetItemCount()) return FALSE;
  ENTITY* entity = nullptr;
  if (index < static_cast<int>(m_arrListEntity.size())) {
    entity = m_arrListEntity[static_cast<std::size_t>(index)];
  } else {
    LVITEM item;
    item.mask = LVIF_PARAM;
    item.iItem = index;
    if (!m_pList->GetItem(&item)) return FALSE;
    entity = reinterpret_cast<ENTITY*>(item.lParam);
  }
  m_pList->DeleteItem(index);
  // Keep item i showing shown entity i.
  if (index < static_cast<int>(m_arrListEntity.size()))
    m_arrListEntity.erase(m_arrListEntity.begin() + index);
  // The owner-data count follows the new size of the shown array.
  SetVirtualItemCount(static_cast<int>(m_arrListEntity.size()));

  auto it = entity ? std::find(m_arrEntity.begin(), m_arrEntity.end(), entity) : m_arrEntity.end();
  if (it != m_arrEntity.end()) {
    RemoveFromThumbnailQueues(entity);
    m_arrEntity.erase(it);
    if (m_pLastAdded == entity) m_pLastAdded = nullptr;
    DeleteEntity(entity);
  }
  return TRUE;
}

BOOL CVirtualRoom::DeleteAllItems() {
  // The thumbnail queues and m_pLastAdded are cleared before the store frees the entities, so
  // neither keeps pointing at freed entities.
  ClearThumbnailQueues();
  m_pLastAdded = nullptr;
  m_store.Clear();
  if (m_pList) m_pList->DeleteAllItems();
  return TRUE;
}

// ---------------------------------------------------------------------------
// View mode and sorting

int CVirtualRoom::SetViewMode(int mode) {
  // Only the LVS_TYPEMASK bits of mode reach the list's style. Returns the previous mode, mode
  // itself when it is unchanged, or 0 when there is no list.
  if (!m_pList) return 0;
  if (mode == m_nViewMode) return mode;
  m_pList->ModifyStyle(LVS_TYPEMASK, static_cast<DWORD>(mode) & LVS_TYPEMASK);
  const int old = m_nViewMode;
  m_nViewMode = mode;
  m_pList->SetSortArrow(m_nSortColumn, m_bSortAscending);
  return old;
}

int CVirtualRoom::SortByColumn(int column, BOOL ascending) {
  if (!m_pList) return -1;
  const BOOL direction = ascending ? TRUE : FALSE;
  m_pList->SetSortArrow(column, direction);
  // The arrow is updated even for a column with no compare function; in that case the items keep
  // their order.
  if (RoomCompareFunc compare = m_store.CompareOf(column)) SortItems(compare, m_pList.get());
  const int old = m_nSortColumn;
  // Returns the previous sort column when the store accepts the new sort state, and the column
  // passed otherwise.
  return m_store.SetSortState(column, direction) ? old : column;
}

// Selection is kept by entity rather than by index. The selected entities are collected first, all
// item states are cleared after the shown order changes, and each entity is then reselected at its
// new position. Entities no longer shown are skipped.
void CVirtualRoom::SortItems(RoomCompareFunc compare, CLibListCtrl* list) {
  if (!m_pList || !compare) return;
  std::vector<ENTITY*> selected;
  ENTITY* entity = nullptr;
  for (int i = GetNextSelected(-1, &entity); i >= 0; i = GetNextSelected(i, &entity))
    selected.push_back(entity);

  m_pList->SetRedraw(FALSE);
  m_store.SortShown([compare, list](ENTITY* a, ENTITY* b) { return compare(a, b, list); });
  // The list's indexes now show other entities: told so, it lets go of what it
  // showed of the old ones there (the tip over the pointer, a painted picture).
  m_pList->SetItemCountEx(m_pList->GetItemCount());

  m_pList->SetItemState(-1, 0, kAllItemStates);
  std::vector<int> positions;
  for (ENTITY* chosen : selected) {
    const int position = m_store.ShownIndexOf(chosen);
    if (position < 0) continue;
    m_pList->SetItemState(position, LVIS_SELECTED, LVIS_SELECTED);
    positions.push_back(position);
  }
  if (!positions.empty()) {
    // Brings the first reselected item into view and then the last, so the last one wins when they
    // do not fit together.
    m_pList->EnsureVisible(positions.front(), FALSE);
    m_pList->EnsureVisible(positions.back(), FALSE);
  }
  m_pList->SetRedraw(TRUE);
  m_pList->Invalidate(FALSE);
}

// With a null name, the list starts its own label editing on the item and returns the edit
// control. With a name, the name is written into the entity, the item is repainted, and the room
// is resorted by its current column so the item moves to its sorted place; nullptr is returned.
CEdit* CVirtualRoom::RenameItem(int index, const wchar_t* name) {
  if (!m_pList || index < 0 || index >= m_pList->GetItemCount()) return nullptr;
  if (!name) {
    m_pList->EnsureVisible(index, FALSE);
    m_pList->SetFocus();
    return m_pList->EditLabel(index);
  }
  ENTITY* entity = nullptr;
  if (GetEntity(index, &entity, TRUE) && entity) {
    CopyEditObjectName(entity->m_szName, name);
    m_pList->Update(index);
    SortByColumn(GetSortColumn(), IsSortAscending());
  }
  return nullptr;
}

LRESULT CVirtualRoom::RefreshItems() {
  // Brings the scroll bar in line with the list, then tells the parent the items changed.
  UpdateScrollBar(m_pList.get());
  NotifyParent(WM_ROOM_ITEMS_CHANGED, 0);
  return 0;
}

int CVirtualRoom::GetHotItem() { return m_pList ? m_pList->GetHotItem() : -1; }

void CVirtualRoom::EnsureVisible(int index) {
  if (m_pList) m_pList->EnsureVisible(index, FALSE);
}

void CVirtualRoom::RedrawAllItems() {
  if (m_pList) m_pList->RedrawItems(0, m_pList->GetItemCount());
}

// ---------------------------------------------------------------------------
// Size, layout and scrolling

LRESULT CVirtualRoom::MoveRoom(const RECT* rect, BOOL repaint, int) {
  if (!rect) return 0;
  MoveWindow(rect, repaint);
  // ResizeRoom takes a writable rectangle, hence the copy. The scroll bar is matched only after
  // the list has its new size.
  RECT copy = *rect;
  ResizeRoom(&copy);
  UpdateScrollBar(m_pList.get());
  return 0;
}

LRESULT CVirtualRoom::MoveRoomXY(int x, int y, int width, int height, BOOL repaint, int passed) {
  const RECT rect = CRect(x, y, x + width, y + height);
  return MoveRoom(&rect, repaint, passed);
}

void CVirtualRoom::ResizeRoom(RECT* rect) {
  if (!rect) return;
  MoveWindowPos(*rect, FALSE);
  CTessellor* layout = GetLayout();
  if (!m_pList || !layout) return;

  CRect scrollBar;
  CRect folderButton;
  layout->GetRectTag(L"ROOMSCROLLBAR", scrollBar);
  layout->GetRectTag(L"IDC_LIBRARY_BUTTON_FOLDERMGR", folderButton);
  // In the room's own coordinates: between the folder button and the scroll bar, the room's height.
  const CRect room(*rect);
  // For example, an 800 x 400 room with a 30-pixel folder button tag and a 16-pixel scroll bar tag
  // gives the list (30, 0, 784, 400).
  const CRect listRect(folderButton.Width(), 0, room.Width() - scrollBar.Width(), room.Height());
  m_pList->MoveWindow(&listRect, TRUE);

  m_pList->SetIconRect(0, 0, m_nIconWidth, m_nIconHeight, 0);
  m_pList->SetIconRect(0, 0, m_nSmallIconWidth, m_nSmallIconHeight, 1);
  // Hit testing covers the icon together with its caption line below it.
  m_pList->SetJitterHitTest(m_nIconWidth, m_nIconHeight + kIconCaptionHeight);

  // One blank image in each list gives the list items their icon sizes.
  m_ilNormal.DeleteImageList();
  if (m_ilNormal.Create(m_nIconWidth, m_nIconHeight, ILC_COLOR8, 0, 1)) m_ilNormal.SetImageCount(1);
  m_pList->SetImageList(&m_ilNormal, LVSIL_NORMAL);
  m_ilSmall.DeleteImageList();
  if (m_ilSmall.Create(m_nSmallIconWidth, m_nSmallIconHeight, ILC_COLOR8, 0, 1)) m_ilSmall.SetImageCount(1);
  m_pList->SetImageList(&m_ilSmall, LVSIL_SMALL);

  const int width = listRect.Width();
  const int height = listRect.Height();
  // Made on the list's first paint: hidden rooms and repeated resizes cost
  // nothing, and the picture's memory is made ready on the pool meanwhile.
  m_pList->SetBackGroundMaker([this](int cx, int cy) { return CreateBackgroundBitmap(cx, cy); }, width, height);
  PrepareDIBSection32(width, height);
  SIZE spacing;
  CalcIconSpacing(&spacing, width, height);
  m_pList->SetIconSpacing(spacing.cx, spacing.cy);
  // ApplyIconSize later recomputes the spacing from these stored sizes.
  m_nListWidth = width;
  m_nListHeight = height;
}

HBITMAP CVirtualRoom::CreateBackgroundBitmap(int width, int height) {
  // Returns nullptr for an empty size or when the 32-bit DIB cannot be made; without a ROOM_BK
  // tile the DIB is returned untiled.
  if (width <= 0 || height <= 0) return nullptr;
  HBITMAP bitmap = CreateDIBSection32(width, height);
  if (!bitmap) return nullptr;
  CTessellor* layout = GetLayout();
  HBITMAP tile = layout ? layout->LoadImageTag(L"ROOM_BK") : nullptr;
  if (tile) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    HGDIOBJ old = dc.SelectObject(static_cast<HGDIOBJ>(bitmap));
    host_sdk::TileBitmap(dc, tile, CRect(0, 0, width, height));
    dc.SelectObject(old);
  }
  return bitmap;
}

// Fits as many icons in a row as the width allows, at least one, and shares the leftover width
// among the columns. When each column's share would be under 3 pixels, a whole icon width is added
// to the leftover. For example, width 500 with 120-pixel icons gives 4 columns, 20 spare and cx =
// 125. Width 490 leaves 10 spare, only 2 per column, so spare becomes 130 and cx = 152.
SIZE* CVirtualRoom::CalcIconSpacing(SIZE* spacing, int width, int) {
  if (!spacing) return nullptr;
  const int iconWidth = m_nIconWidth;
  spacing->cy = m_nIconHeight + kIconRowGap;
  if (iconWidth <= 0) {
    // No icon width to share the row among.
    spacing->cx = 0;
    return spacing;
  }
  // A negative width counts as 0, which still yields one column.
  const unsigned available = static_cast<unsigned>(std::max(width, 0));
  const unsigned w = static_cast<unsigned>(iconWidth);
  const unsigned columns = std::max(available / w, 1u);
  unsigned spare = available % w;
  if (spare / columns < 3) spare += w;
  spacing->cx = static_cast<LONG>(w + spare / columns);
  return spacing;
}

void CVirtualRoom::UpdateScrollBar(CListCtrl* list) {
  if (!list || !m_pScrollBar) return;
  SCROLLINFO info;
  info.fMask = SIF_ALL;
  list->GetScrollInfo(SB_VERT, &info);
  // With nothing to scroll, the bar is parked at 0 over a 0 to 100 range, and the list's own
  // scroll information is reset to a single empty page.
  if (info.nMax <= 0 || info.nPage == 0 || list->GetItemCount() == 0) {
    m_pScrollBar->SetRange(0, 100);
    m_pScrollBar->SetThumbLength(1, 1);
    m_pScrollBar->SetPos(0);
    SCROLLINFO reset;
    reset.fMask = SIF_ALL;
    reset.nMin = 0;
    reset.nMax = 0;
    reset.nPage = 1;
    reset.nPos = 0;
    list->SetScrollInfo(SB_VERT, &reset);
    return;
  }
  if (!IsReportView(*list)) {
    // In icon views the list scrolls in pixels, so the bar takes the list's range and page
    // directly and steps by one icon plus its caption.
    m_pScrollBar->SetRange(info.nMin, info.nMax);
    m_pScrollBar->SetThumbLength(info.nMax - info.nMin, static_cast<int>(info.nPage));
    m_pScrollBar->SetStepSize(m_nIconHeight + kIconCaptionHeight);
  } else {
    // In report view positions count rows: the range is widened by one and the page is the number
    // of whole rows below the header. For example, a 300-pixel client, a 24-pixel header and
    // 20-pixel rows give 13 rows.
    CRect listRect;
    list->GetClientRect(&listRect);
    CRect headerRect;
    if (CHeaderCtrl* header = list->GetHeaderCtrl()) header->GetWindowRect(&headerRect);
    const int rowHeight = FirstItemHeight(*list);
    const int rows = rowHeight > 0 ? (listRect.Height() - headerRect.Height()) / rowHeight : 0;
    m_pScrollBar->SetRange(info.nMin, info.nMax + 1);
    m_pScrollBar->SetThumbLength(info.nMax - info.nMin + 1, rows);
    m_pScrollBar->SetStepSize(1);
  }
  m_pScrollBar->SetPos(info.nPos);
}

void CVirtualRoom::OnScrollBarMoved(CGScrollBar* scrollBar) {
  if (!scrollBar || !m_pList) return;
  // The list is scrolled by the distance between the bar's position and the list's own position.
  const int difference = scrollBar->GetPos() - m_pList->GetScrollPos(SB_VERT);
  if (difference == 0) return;
  if (!IsReportView(*m_pList)) {
    m_pList->Scroll(CSize(0, difference));
  } else if (m_pList->GetItemCount() > 0) {
    // In report view the positions are rows while Scroll takes pixels, so the row difference is
    // multiplied by the row height.
    m_pList->Scroll(CSize(0, difference * FirstItemHeight(*m_pList)));
  }
}

void CVirtualRoom::ResetListScrollInfo() {
  if (!m_pList) return;
  SCROLLINFO reset;
  reset.fMask = SIF_ALL;
  reset.nPage = 1;
  m_pList->SetScrollInfo(SB_VERT, &reset);
}

void CVirtualRoom::SetListRedraw(BOOL redraw) {
  if (m_pList) m_pList->SetRedraw(redraw);
}

void CVirtualRoom::SendListMouseLeave() {
  if (m_pList) m_pList->SendMessage(WM_MOUSELEAVE);
}

// Returns the hot item, or -1 without a list. The screen rectangle is written only when there is a
// hot item whose bounds can be read.
int CVirtualRoom::GetHotItemRect(RECT* rect) {
  if (!m_pList) return -1;
  const int hot = m_pList->GetHotItem();
  CRect bounds;
  if (rect && hot >= 0 && m_pList->GetItemRect(hot, &bounds, LVIR_BOUNDS)) {
    m_pList->ClientToScreen(&bounds);
    *rect = bounds;
  }
  return hot;
}

RECT* CVirtualRoom::GetItemLabelRect(RECT* rect) {
  if (!rect) return nullptr;
  // The label strip spans the poster's width and runs from 6 to 23 pixels below its bottom; for
  // example, a poster ending at 100 gives 106 to 123.
  rect->left = m_rcPoster.left;
  rect->right = m_rcPoster.right;
  rect->top = m_rcPoster.bottom + 6;
  rect->bottom = m_rcPoster.bottom + 23;
  return rect;
}

void CVirtualRoom::SetLargeIcons(BOOL large) {
  m_bLargeIcons = large;
  ApplyIconSize();
}

// Reads the large or normal poster, icon and sub-icon tags from m_pLayout, leaves the small-icon
// sizes alone, and recomputes the spacing with the list size that ResizeRoom last stored.
void CVirtualRoom::ApplyIconSize() {
  if (!m_pLayout) return;
  CRect poster;
  CRect icon;
  CRect subIcon;
  m_pLayout->GetRectTag(m_bLargeIcons ? L"IDC_LIBRARY_POSTER_LARGE" : L"IDC_LIBRARY_POSTER", poster);
  m_pLayout->GetRectTag(m_bLargeIcons ? L"IDC_LIBRARY_ICONVIEW_ICON_LARGE" : L"IDC_LIBRARY_ICONVIEW_ICON",
                        icon);
  m_pLayout->GetRectTag(m_bLargeIcons ? L"IDC_LIBRARY_SUBICON_LARGE" : L"IDC_LIBRARY_SUBICON", subIcon);
  m_rcPoster = poster;
  m_nIconWidth = icon.Width();
  m_nIconHeight = icon.Height();
  if (!m_pList) return;
  m_pList->SetIconRect(0, 0, m_nIconWidth, m_nIconHeight, 0);
  m_pList->SetSubIconRect(subIcon, 0);
  SIZE spacing;
  CalcIconSpacing(&spacing, m_nListWidth, m_nListHeight);
  m_pList->SetIconSpacing(spacing.cx, spacing.cy);
  m_pList->SetRedraw(TRUE);
  m_pList->Invalidate(TRUE);
}

// Static callback for the list. It returns TRUE only when room really is a CVirtualRoom and that
// room's GetItemBitmap yields a bitmap.
BOOL CVirtualRoom::ItemBitmapCallback(int index, HBITMAP* bitmap, CWnd* room) {
  auto* owner = dynamic_cast<CVirtualRoom*>(room);
  if (!owner || !bitmap) return FALSE;
  *bitmap = owner->GetItemBitmap(index);
  return *bitmap ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------
// Hover tip

void CVirtualRoom::EnableHoverTip(BOOL on) {
  // Turning the tip off first cancels any pending hover timer and tells the parent.
  if (!on) CancelHover();
  m_bHoverTip = on;
}

void CVirtualRoom::CancelHover() {
  KillTimer(kHoverTimerId);
  NotifyParent(WM_ROOM_HOVER_CANCELLED, 0);
}

// Starts a new hover countdown whenever the hot item changes; when the countdown ends, OnTimer
// sends WM_ROOM_HOVER_DUE.
LRESULT CVirtualRoom::OnHotTrack(const NMLISTVIEW* track) {
  if (!track || !m_bHoverTip || !m_pList) return 0;
  const int item = track->iItem;
  if (item == m_nHoverItem) return 0;
  // On systems before version 10, outside report view, a change to no hot item is ignored while
  // the pointer is still inside the hovered item's bounds, so that item's countdown keeps running.
  if (m_nHoverItem >= 0 && item < 0 && GetOSVersion() < kReliableHotTrackOSVersion &&
      !IsReportView(*m_pList)) {
    CRect bounds;
    if (m_pList->GetItemRect(m_nHoverItem, &bounds, LVIR_BOUNDS) && bounds.PtInRect(track->ptAction))
      return 0;
  }
  m_nHoverItem = item;
  CancelHover();
  // Moving onto no item (-1) only cancels the countdown.
  if (item != -1) SetTimer(kHoverTimerId, kHoverTimerMs);
  return 0;
}

LRESULT CVirtualRoom::OnHoverLeave() {
  if (!m_bHoverTip) return 0;
  m_nHoverItem = -1;
  void* keep = nullptr;
  // The parent may set keep through the pointer in lParam to keep the tip; the tip is cancelled
  // only when keep stays null.
  NotifyParent(WM_ROOM_MOUSE_LEFT, reinterpret_cast<LPARAM>(&keep));
  if (!keep) CancelHover();
  return 0;
}

// ---------------------------------------------------------------------------
// Messages

LRESULT CVirtualRoom::OnListClick() {
  // Selection changes flagged in OnItemChanged are reported here once, on the click that ends
  // them.
  if (m_bSelChangePending) NotifyParent(WM_ROOM_SELECTION_CHANGED, 0);
  m_bSelChangePending = FALSE;
  return 0;
}

LRESULT CVirtualRoom::OnListKeyUp(const NMLVKEYDOWN* key) {
  if (!key) return E_FAIL;
  // A key-up of Delete drops the pending change without reporting it; any other key reports it.
  if (m_bSelChangePending && key->wVKey != VK_DELETE) NotifyParent(WM_ROOM_SELECTION_CHANGED, 0);
  m_bSelChangePending = FALSE;
  return 0;
}

LRESULT CVirtualRoom::OnItemChanged(const NMLISTVIEW* change) {
  if (!change) return E_FAIL;
  // Only changes to the selected bit count, and only while notices are enabled.
  if (m_bNotify && (change->uChanged & LVIF_STATE) &&
      ((change->uNewState ^ change->uOldState) & LVIS_SELECTED))
    m_bSelChangePending = TRUE;
  return 0;
}

LRESULT CVirtualRoom::OnColumnClick(const NMLISTVIEW* click) {
  if (!click) return E_FAIL;
  NotifyParent(WM_ROOM_COLUMN_CLICKED, 0);
  const int column = click->iSubItem;
  // Clicking the sorted column again flips its direction; clicking another column sorts it
  // ascending.
  if (column == m_nSortColumn)
    SortByColumn(column, IsSortAscending() ? FALSE : TRUE);
  else
    SortByColumn(column, TRUE);
  return 0;
}

LRESULT CVirtualRoom::OnInfoArrived() {
  NotifyParent(WM_PV_TEMPLATE_INFO_READY, 0);
  return 0;
}

LRESULT CVirtualRoom::OnListScrolled() {
  UpdateScrollBar(m_pList.get());
  return 0;
}

LRESULT CVirtualRoom::OnScrollBarNotify() {
  OnScrollBarMoved(m_pScrollBar);
  return 0;
}

void CVirtualRoom::OnSize() {
  CRect client;
  GetClientRect(&client);
  CRect view;
  // When GetParentViewRect fails, the previous parent rectangle is kept.
  if (GetParentViewRect(nullptr, client, &view)) SetConstParentRect(view);
}

void CVirtualRoom::OnTimer(UINT_PTR timerId) {
  if (timerId == kThumbnailTimerId) {
    // The thumbnail timer goes to the thumbnail work. The hover timer fires once: it is killed
    // before the parent is told the hover is due.
    OnThumbnailTimer(kThumbnailTimerId, kThumbnailTimerMs);
  } else if (timerId == kHoverTimerId) {
    KillTimer(kHoverTimerId);
    NotifyParent(WM_ROOM_HOVER_DUE, 0);
  }
}

BOOL CVirtualRoom::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The folder button's click is handled by the room itself; every other command goes to the base
  // class.
  if (LOWORD(wParam) == IDC_ROOM_FOLDER_BUTTON && HIWORD(wParam) == BN_CLICKED) {
    OnFolderButton();
    return TRUE;
  }
  return CGBaseWnd::OnCommand(wParam, lParam);
}

BOOL CVirtualRoom::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  // Only the list's notifications are handled here, along with a null header, which answers
  // E_FAIL. Other windows' notifications, and list codes not handled here, go to the base class.
  if (m_pList && (!header || header->hwndFrom == m_pList->GetSafeHwnd())) {
    LRESULT answer = 0;
    bool handled = true;
    const UINT code = header ? header->code : 0;
    if (!header) {
      answer = E_FAIL;
    } else if (code == NM_CLICK) {
      answer = OnListClick();
    } else if (code == LVN_LIST_KEYUP) {
      answer = OnListKeyUp(reinterpret_cast<const NMLVKEYDOWN*>(lParam));
    } else if (code == LVN_ITEMCHANGED) {
      answer = OnItemChanged(reinterpret_cast<const NMLISTVIEW*>(lParam));
    } else if (code == LVN_HOTTRACK) {
      answer = OnHotTrack(reinterpret_cast<const NMLISTVIEW*>(lParam));
    } else if (code == LVN_COLUMNCLICK) {
      answer = OnColumnClick(reinterpret_cast<const NMLISTVIEW*>(lParam));
    } else {
      handled = false;
    }
    if (handled) {
      if (result) *result = answer;
      return TRUE;
    }
  }
  return CGBaseWnd::OnNotify(wParam, lParam, result);
}

LRESULT CVirtualRoom::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      OnSize();
      return 0;
    case WM_TIMER:
      // After the room handles WM_TIMER, the message still reaches the base window procedure.
      OnTimer(static_cast<UINT_PTR>(wParam));
      break;
    case WM_LIST_MOUSELEAVE:
      return OnHoverLeave();
    case WM_PV_TEMPLATE_INFO_READY:
      return OnInfoArrived();
    case WM_LIST_SCROLLCHANGED:
      return OnListScrolled();
    case WM_SCROLLBAR_MOVED:
      return OnScrollBarNotify();
    default:
      break;
  }
  return CGBaseWnd::WindowProc(message, wParam, lParam);
}

BOOL CVirtualRoom::DestroyWindow() {
  // The thumbnail work stops first, before the list and the entities it could touch are destroyed.
  // The list goes before DeleteAllItems, so no list window is left showing the entities being
  // freed.
  EndThumbnailWork();
  KillTimer(kHoverTimerId);
  if (m_pList) {
    m_pList->DestroyWindow();
    m_pList.reset();
  }
  DeleteAllItems();
  DestroyCtrl();
  m_pScrollBar = nullptr;
  m_pFolderButton = nullptr;
  for (HBITMAP* strip :
       {&m_hStripBase, &m_hStripShine, &m_hStripSelect, &m_hStripShadow16x9, &m_hStripShadow4x3}) {
    if (*strip) DeleteObject(*strip);
    *strip = nullptr;
  }
  m_mapSortFunc.clear();
  return CGBaseWnd::DestroyWindow();
}

// Makes the drag image for an item: a blank 32-bit bitmap of the icon size, at least 1 x 1, with
// the drag point at the icon's centre. Returns nullptr when the item has no entity.
HBITMAP CVirtualRoom::DrawPlainItem(int index, POINT* dragOffset) {
  ENTITY* entity = nullptr;
  if (!GetEntity(index, &entity, TRUE) || !entity) return nullptr;
  if (dragOffset) {
    dragOffset->x = m_nIconWidth / 2;
    dragOffset->y = m_nIconHeight / 2;
  }
  return CreateBitmap(std::max(m_nIconWidth, 1), std::max(m_nIconHeight, 1), 1, 32, nullptr);
}
