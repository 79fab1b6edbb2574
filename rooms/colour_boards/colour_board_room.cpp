/*
 * Keeps solid-colour board entities in m_arrEntity and mirrors the ones that are boards into
 * m_arrListEntity, which is the sorted order a virtual list control shows. AddBoard builds an
 * entity through CreateBoardEntity, stores it and calls RefreshItems, which rebuilds the mirror,
 * sets the virtual count and sorts again. The list asks for text through LVN_GETDISPINFOW,
 * answered by ColumnText, and for pictures through DrawItem (view mode 0) or GetItemBitmap (view
 * mode 1). Deletion goes from DeleteSelected through DeleteItem to DeleteEntity. Serialize stores
 * only colour and time, so loading rebuilds each board through AddBoard.
 */
#include "rooms/colour_boards/colour_board_room.h"

#include <algorithm>
#include <ctime>

#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/gdi/gdi.h"
#include "host_sdk/gdi/image_utils.h"
#include "host_sdk/storage/archive.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/controls_edit.h"
#include "host_sdk/ui/controls_input.h"
#include "host_sdk/ui/menus_dialogs.h"

namespace {

// Written before the state block only when the host's settings ask for tagged state files; loading
// does not read it.
constexpr wchar_t kStateTag[] = L"ColorBoardRoom";
// Names are cut to this many characters when a board is created and when it is renamed, and the
// rename edit is limited to it.
constexpr int kMaxBoardName = 79;
// Report columns in order: name, red, green, blue, date; FillReportRow fills this many per row.
constexpr int kColumnCount = 5;
constexpr UINT kColumnTexts[kColumnCount] = {IDS_BOARD_COL_NAME, IDS_BOARD_COL_RED, IDS_BOARD_COL_GREEN,
                                             IDS_BOARD_COL_BLUE, IDS_BOARD_COL_DATE};
// Extra pixel rows below the icon in DrawItem, where the caption is drawn.
constexpr int kCaptionHeight = 19;
// The shine image is stretched over the poster grown by this margin on every side.
constexpr int kShineMargin = 6;

// Context menu commands, carried out by the panel.
constexpr UINT kCmdAddToTimeline = 1838;
// Rename is enabled only with exactly one board selected; the add command is always greyed in this
// room.
constexpr UINT kCmdRename = 1840;

// Table order is kept in m_arrEntity, because ResetDefaultBoards adds the entries in turn. The
// colours are all distinct, so AddBoard drops none of them.
constexpr COLORREF kDefaultBoards[CColorBoardRoom::kDefaultBoardCount] = {
    RGB(0, 0, 0),       RGB(33, 26, 59),    RGB(33, 15, 53),    RGB(56, 0, 71),     RGB(94, 32, 73),
    RGB(185, 128, 161), RGB(95, 64, 140),   RGB(51, 53, 128),   RGB(31, 1, 255),    RGB(4, 48, 239),
    RGB(0, 120, 255),   RGB(0, 175, 255),   RGB(116, 204, 250), RGB(113, 124, 230), RGB(182, 186, 224),
    RGB(172, 62, 63),   RGB(172, 88, 64),   RGB(193, 164, 36),  RGB(60, 126, 52),   RGB(19, 228, 4),
    RGB(123, 248, 6),   RGB(160, 220, 106), RGB(255, 255, 165), RGB(255, 255, 76),  RGB(255, 254, 3),
    RGB(252, 153, 0),   RGB(255, 104, 3),   RGB(255, 111, 92),  RGB(247, 32, 48),   RGB(170, 0, 1),
    RGB(255, 255, 255)};

// dynamic_cast gives null for an entity that is not a colour board; every caller checks for it and
// skips that entity.
const COLORBOARDENTITY* Board(const ENTITY* entity) { return dynamic_cast<const COLORBOARDENTITY*>(entity); }

// The board's creation day in local time, day first.
CString DateText(__time64_t time) {
  // tm_mon counts from 0 and tm_year from 1900, hence the +1 and +1900: 7 March 2024 gives
  // "07/03/2024". If the conversion fails, the text is empty.
  const std::time_t t = static_cast<std::time_t>(time);
  std::tm local{};
  if (!localtime_r(&t, &local)) return CString();
  CString text;
  text.Format(L"%02d/%02d/%d", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
  return text;
}

// Above 0 exactly when a's value is the greater one in an ascending list.
template <typename Value>
int Compare(ENTITY* a, ENTITY* b, CLibListCtrl* list, Value value) {
  // A non-board entity or a null list compares equal (0). Descending order flips the sign: red 10
  // against 20 gives -1 ascending and 1 descending.
  const COLORBOARDENTITY* first = Board(a);
  const COLORBOARDENTITY* second = Board(b);
  if (!first || !second || !list) return 0;
  const auto x = value(first);
  const auto y = value(second);
  const int order = x > y ? 1 : x < y ? -1 : 0;
  return list->SortAscending() ? order : -order;
}

}  // namespace

// View mode 0 draws full icons through DrawItem and mode 1 draws small framed swatches; sort
// column 0 is the name.
CColorBoardRoom::CColorBoardRoom(CWnd* parent, CTessellor* layout, const RECT* rect, UINT id)
    : CVirtualRoom(parent, layout, rect, id) {
  m_nViewMode = 0;
  m_nSortColumn = 0;
}

CColorBoardRoom::~CColorBoardRoom() { DestroyWindow(); }

// Order matters: the room window first, then the layout (falling back to the room's manager), the
// list, label editing, the draw callback and the columns, and last ResizeRoom, which replaces the
// widths given here.
BOOL CColorBoardRoom::Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect,
                             CWnd* parent, UINT id, UINT secondId, CTessellor* layout, int reserved) {
  if (!CreateRoomWindow(parent, layout, &rect, id)) return FALSE;
  m_pLayout = layout ? layout : GetLayoutManager();
  if (windowName) SetWindowTextW(windowName);
  if (!CreateList(className, windowName, style, rect, parent, id, secondId, m_pLayout, reserved, FALSE))
    return FALSE;
  // In-place label editing is what lets F2 and EditLabel start a rename.
  m_pList->ModifyStyle(0, LVS_EDITLABELS);
  static constexpr struct {
    UINT text;
    int format;
    int width;
  } kColumns[] = {{IDS_BOARD_COL_NAME, LVCFMT_LEFT, 155},
                  {IDS_BOARD_COL_RED, LVCFMT_CENTER, 95},
                  {IDS_BOARD_COL_GREEN, LVCFMT_CENTER, 95},
                  {IDS_BOARD_COL_BLUE, LVCFMT_CENTER, 95},
                  {IDS_BOARD_COL_DATE, LVCFMT_CENTER, 95}};
  m_pList->SetDrawItemCallback(&CVirtualRoom::ItemBitmapCallback, this);
  int column = 0;
  for (const auto& c : kColumns)
    m_pList->InsertColumn(column++, LoadResString(c.text).GetString(), c.format, c.width);
  RECT created = rect;
  ResizeRoom(&created);
  return TRUE;
}

// A null colour becomes black (0) and a null name an empty one, cut to the name limit. The caller
// owns the new entity; AddBoard hands it to m_arrEntity and DeleteEntity frees it.
COLORBOARDENTITY* CColorBoardRoom::CreateBoardEntity(const COLORREF* colour, __time64_t created,
                                                     const wchar_t* name) {
  auto* board = new COLORBOARDENTITY();
  board->m_nRoomKind = ROOM_KIND_COLORBOARD;
  board->m_crColor = colour ? *colour : 0;
  board->m_tmCreated = created;
  CopyEditObjectName(board->m_szName, CString(name ? name : L"").Left(kMaxBoardName).GetString());
  return board;
}

// The duplicate check searches every stored board, not only the shown ones. A repeated colour
// returns TRUE and leaves the existing board's name and time unchanged. With no name,
// RGB(10,20,30) is named "10,20,30". Each add rebuilds and re-sorts the whole list.
BOOL CColorBoardRoom::AddBoard(COLORREF colour, __time64_t created, const wchar_t* name, int) {
  if (FindColor(colour, FALSE)) return TRUE;
  CString text(name ? name : L"");
  if (text.IsEmpty()) text.Format(L"%d,%d,%d", GetRValue(colour), GetGValue(colour), GetBValue(colour));
  m_arrEntity.push_back(CreateBoardEntity(&colour, created, text.GetString()));
  RefreshItems();
  return TRUE;
}

// Every default board gets the current time and the "r,g,b" name, because AddBoard is given no
// name.
void CColorBoardRoom::ResetDefaultBoards() {
  DeleteAllItems();
  m_arrListEntity.clear();
  for (COLORREF colour : kDefaultBoards) AddBoard(colour, _time64(nullptr), nullptr, 0);
}

// With inList the answer is the position in the shown, sorted order, not the storage order.
int CColorBoardRoom::FindColor(COLORREF colour, BOOL inList) {
  const auto has = [colour](const ENTITY* entity) {
    const COLORBOARDENTITY* board = Board(entity);
    return board && board->m_crColor == colour;
  };
  if (!inList) return std::any_of(m_arrEntity.begin(), m_arrEntity.end(), has) ? 1 : 0;
  const auto it = std::find_if(m_arrListEntity.begin(), m_arrListEntity.end(), has);
  return it == m_arrListEntity.end() ? -1 : static_cast<int>(it - m_arrListEntity.begin());
}

// Redraw is off so the list repaints once after the whole batch.
BOOL CColorBoardRoom::DeleteSelected(int) {
  if (m_pList) m_pList->SetRedraw(FALSE);
  // After item i is deleted, later items move up one place, so the search starts again from i-1.
  // With a, b and c where a and b are selected: a goes at 0, b is now at 0 and is found again,
  // then c at 0 is not selected and the loop ends. A failed delete stops the loop so it cannot
  // repeat the same index forever.
  for (int i = GetNextSelected(-1, nullptr); i >= 0; i = GetNextSelected(i - 1, nullptr))
    if (!DeleteItem(i)) break;
  if (m_pList) m_pList->SetRedraw(TRUE);
  return TRUE;
}

void CColorBoardRoom::Serialize(CArchive& archive) {
  if (archive.IsStoring()) {
    if (GetIBasicSetting()->IsTaggedStateFile()) archive << CString(kStateTag);
    std::vector<const COLORBOARDENTITY*> boards;
    for (const ENTITY* entity : m_arrEntity)
      if (const COLORBOARDENTITY* board = Board(entity)) boards.push_back(board);
    // The count covers only board entities, so it matches the number of records written after it.
    archive << static_cast<DWORD>(boards.size());
    for (const COLORBOARDENTITY* board : boards) {
      archive << static_cast<DWORD>(board->m_crColor);
      archive << static_cast<std::int64_t>(board->m_tmCreated);
    }
    return;
  }
  // Loading replaces everything the room held before.
  DeleteAllItems();
  m_arrListEntity.clear();
  DWORD count = 0;
  archive >> count;
  // Twelve bytes a board: a damaged count fails here, before any board.
  archive.CheckCount(count, 12);
  for (DWORD i = 0; i < count; ++i) {
    DWORD colour = 0;
    std::int64_t created = 0;
    archive >> colour >> created;
    // Each loaded board goes through AddBoard with no name: names come back as "r,g,b" and a
    // repeated colour is added once.
    AddBoard(colour, created, nullptr, 0);
  }
  // Sent on every load so the panel updates.
  NotifyParent(WM_ROOM_ALWAYS_NOTIFY, 0);
}

HBITMAP CColorBoardRoom::DrawItem(int index, POINT* dragOffset) {
  ENTITY* entity = nullptr;
  // Returns nullptr for an index with no board; the caller owns any bitmap returned.
  if (!GetEntity(index, &entity, TRUE) || !Board(entity)) return nullptr;
  const COLORBOARDENTITY* board = Board(entity);
  // The drag hot spot is the centre of the icon, excluding the caption strip.
  if (dragOffset) {
    dragOffset->x = m_nIconWidth / 2;
    dragOffset->y = m_nIconHeight / 2;
  }
  // max(...,1) keeps the bitmap at least 1x1 when the icon sizes are zero.
  const int width = std::max(m_nIconWidth, 1);
  const int height = std::max(m_nIconHeight + kCaptionHeight, 1);
  HBITMAP bitmap = CreateBitmap(width, height, 1, 32, nullptr);
  CDC dc;
  // If no DC can be made, the bitmap is returned blank.
  if (!bitmap || !dc.CreateCompatibleDC(nullptr)) return bitmap;
  HGDIOBJ old = dc.SelectObject(bitmap);
  if (m_hStripBase) StretchImage(dc, 0, 0, width, height, m_hStripBase, 0);
  // An item is lit when it is selected or under the mouse.
  const bool lit = (m_pList && (m_pList->GetItemState(index, LVIS_SELECTED) & LVIS_SELECTED)) ||
                   (m_pList && m_pList->GetHotItem() == index);
  if (lit && m_hStripShine) {
    CRect shine(m_rcPoster);
    shine.InflateRect(kShineMargin, kShineMargin);
    StretchImage(dc, shine.left, shine.top, shine.Width(), shine.Height(), m_hStripShine, kShineMargin);
  }
  // The paint order is base strip, shine, shadow, poster colour, then the caption on top.
  DrawThumbnailShadow(dc, m_rcPoster.left, m_rcPoster.top, m_rcPoster.Width(), m_rcPoster.Height());
  dc.FillSolidRect(&m_rcPoster, board->m_crColor);
  RECT caption{};
  GetItemLabelRect(&caption);
  HGDIOBJ oldFont = nullptr;
  if (HFONT font = GetIBasicSetting()->GetStandardFont()) oldFont = dc.SelectObject(font);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(RGB(255, 255, 255));
  dc.DrawText(CString(board->m_szName), &caption, DT_CENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
  // The font is put back before the bitmap is deselected, so the DC returns to its first state.
  if (oldFont) dc.SelectObject(oldFont);
  dc.SelectObject(old);
  return bitmap;
}

// The mirror is rebuilt in storage order and then sorted by the current column and direction, so
// the shown order never depends on insertion order.
LRESULT CColorBoardRoom::RefreshItems() {
  if (m_pList) m_pList->DeleteAllItems();
  m_arrListEntity.clear();
  for (ENTITY* entity : m_arrEntity)
    if (Board(entity)) m_arrListEntity.push_back(entity);
  SetVirtualItemCount(static_cast<int>(m_arrListEntity.size()));
  SortByColumn(GetSortColumn(), IsSortAscending());
  return CVirtualRoom::RefreshItems();
}

BOOL CColorBoardRoom::DeleteEntity(ENTITY* entity) {
  if (!entity) return FALSE;
  RemoveThumbnail(entity);
  // m_pLastAdded is cleared so it does not point at freed memory.
  if (m_pLastAdded == entity) m_pLastAdded = nullptr;
  delete entity;
  return TRUE;
}

void CColorBoardRoom::InitSortCallbacks() {
  m_mapSortFunc[0] = [](ENTITY* a, ENTITY* b, CLibListCtrl* list) -> int {
    const COLORBOARDENTITY* first = Board(a);
    const COLORBOARDENTITY* second = Board(b);
    if (!first || !second || !list) return 0;
    // StrCmpLogicalW compares digit runs as numbers: "0,0,0" comes before "0,120,255" because 0 <
    // 120. Descending swaps the arguments.
    return list->SortAscending() ? StrCmpLogicalW(first->m_szName, second->m_szName)
                                 : StrCmpLogicalW(second->m_szName, first->m_szName);
  };
  m_mapSortFunc[1] = [](ENTITY* a, ENTITY* b, CLibListCtrl* list) {
    return Compare(a, b, list, [](const COLORBOARDENTITY* e) { return GetRValue(e->m_crColor); });
  };
  m_mapSortFunc[2] = [](ENTITY* a, ENTITY* b, CLibListCtrl* list) {
    return Compare(a, b, list, [](const COLORBOARDENTITY* e) { return GetGValue(e->m_crColor); });
  };
  m_mapSortFunc[3] = [](ENTITY* a, ENTITY* b, CLibListCtrl* list) {
    return Compare(a, b, list, [](const COLORBOARDENTITY* e) { return GetBValue(e->m_crColor); });
  };
  m_mapSortFunc[4] = [](ENTITY* a, ENTITY* b, CLibListCtrl* list) {
    return Compare(a, b, list, [](const COLORBOARDENTITY* e) { return e->m_tmCreated; });
  };
}

// Out-of-range indexes and a missing list return FALSE without touching anything.
BOOL CColorBoardRoom::DeleteItem(int index) {
  if (!m_pList || index < 0 || index >= static_cast<int>(m_arrListEntity.size())) return FALSE;
  // The entity is taken before the mirror entry is erased, and it is freed last, after the list
  // and the mirror no longer hold it.
  ENTITY* entity = m_arrListEntity[static_cast<std::size_t>(index)];
  m_pList->DeleteItem(index);
  m_arrListEntity.erase(m_arrListEntity.begin() + index);
  DetachEntity(entity);
  SetVirtualItemCount(static_cast<int>(m_arrListEntity.size()));
  DeleteEntity(entity);
  return TRUE;
}

HBITMAP CColorBoardRoom::GetItemBitmap(int index) {
  // Mode 0 draws the full icon and mode 1 draws the framed swatch; any other mode gives nullptr.
  if (m_nViewMode == 0) return DrawItem(index, nullptr);
  if (m_nViewMode != 1) return nullptr;
  ENTITY* entity = nullptr;
  if (!GetEntity(index, &entity, TRUE) || !Board(entity)) return nullptr;
  const int width = std::max(m_nSmallIconWidth, 1);
  const int height = std::max(m_nSmallIconHeight, 1);
  HBITMAP bitmap = CreateBitmap(width, height, 1, 32, nullptr);
  CDC dc;
  if (!bitmap || !dc.CreateCompatibleDC(nullptr)) return bitmap;
  HGDIOBJ old = dc.SelectObject(bitmap);
  CRect rect(0, 0, width, height);
  // A white ring, then a black ring one pixel in, then the colour: (0,0) is white, (1,1) black and
  // (2,2) the board colour.
  dc.FillSolidRect(&rect, RGB(255, 255, 255));
  rect.DeflateRect(1, 1);
  dc.FillSolidRect(&rect, RGB(0, 0, 0));
  rect.DeflateRect(1, 1);
  dc.FillSolidRect(&rect, Board(entity)->m_crColor);
  dc.SelectObject(old);
  return bitmap;
}

CString CColorBoardRoom::ColumnText(const COLORBOARDENTITY* board, int column, int width) const {
  if (!board) return CString();
  CString text;
  switch (column) {
    case 0:
      text = board->m_szName;
      // Only the name is fitted to a width, and only when the width is positive; an unknown column
      // gives empty text.
      return width > 0 ? StringFitWidth(text, width) : text;
    case 1:
      text.Format(L"%d", GetRValue(board->m_crColor));
      return text;
    case 2:
      text.Format(L"%d", GetGValue(board->m_crColor));
      return text;
    case 3:
      text.Format(L"%d", GetBValue(board->m_crColor));
      return text;
    case 4:
      return DateText(board->m_tmCreated);
    default:
      return text;
  }
}

void CColorBoardRoom::FillReportRow(int index, ENTITY* entity) {
  const COLORBOARDENTITY* board = Board(entity);
  if (!m_pList || !board) return;
  // In report view the name fits the first column, otherwise the icon width.
  const int nameWidth = m_nViewMode == 1 ? m_pList->GetColumnWidth(0) : m_nIconWidth;
  for (int column = 0; column < kColumnCount; ++column)
    m_pList->SetItemText(index, column, ColumnText(board, column, column == 0 ? nameWidth : 0));
}

void CColorBoardRoom::ResizeRoom(RECT* rect) {
  if (!rect) return;
  // The base places the room window itself, so it gets the rectangle as given.
  const CRect atOrigin(0, 0, rect->right - rect->left, rect->bottom - rect->top);
  CVirtualRoom::ResizeRoom(rect);
  if (!m_pList) return;
  m_pList->SetRedraw(FALSE);
  // The view is switched to report for the duration so column widths can be set, then restored.
  const DWORD view = m_pList->GetStyle() & LVS_TYPEMASK;
  m_pList->ModifyStyle(LVS_TYPEMASK, LVS_REPORT);
  // Width and factors at single precision, their product at double: 1000
  // pixels give a name column of 289, as the widths have always been.
  const double width = static_cast<float>(atOrigin.Width());
  const int name = static_cast<int>(width * static_cast<double>(0.29f));
  const int component = static_cast<int>(width * static_cast<double>(0.18f));
  m_pList->SetColumnWidth(0, name);
  for (int column = 1; column <= 3; ++column) m_pList->SetColumnWidth(column, component);
  // The date gets the remainder, so the columns fill the width. For 600: name 173, components 108
  // each, date 600-173-324 = 103. For 1: all zero except a date of 1.
  m_pList->SetColumnWidth(4, atOrigin.Width() - name - 3 * component);
  m_pList->ModifyStyle(LVS_TYPEMASK, view);
  m_pList->SetRedraw(TRUE);
  // The header is repainted once redraw is back on, so it shows the new widths.
  if (CHeaderCtrl* header = m_pList->GetHeaderCtrl()) header->Invalidate(TRUE);
}

// --- list notifications -------------------------------------------------------

BOOL CColorBoardRoom::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  // Only notifications from this room's own list are handled here; the rest, and any unlisted
  // code, go to the base.
  if (m_pList && header && header->hwndFrom == m_pList->GetSafeHwnd()) {
    LRESULT answer = 0;
    bool handled = true;
    switch (header->code) {
      case LVN_BEGINDRAG:
        answer = OnBeginDrag(reinterpret_cast<const NMLISTVIEW*>(lParam));
        break;
      case NM_RCLICK:
        answer = OnRightClick();
        break;
      case LVN_BEGINLABELEDITW:
        answer = OnBeginLabelEdit(reinterpret_cast<const NMLVDISPINFO*>(lParam));
        break;
      case LVN_ENDLABELEDITW:
        answer = OnEndLabelEdit(reinterpret_cast<const NMLVDISPINFO*>(lParam));
        break;
      case LVN_KEYDOWN:
        // A key pressed after a click on a board reaches the list, not the room.
        OnKeyDown(reinterpret_cast<const NMLVKEYDOWN*>(lParam)->wVKey);
        break;
      case LVN_GETINFOTIPW:
        answer = OnGetInfoTip(reinterpret_cast<NMLVGETINFOTIP*>(lParam));
        break;
      case LVN_GETDISPINFOW:
        answer = OnGetDispInfo(reinterpret_cast<NMLVDISPINFO*>(lParam));
        break;
      default:
        handled = false;
        break;
    }
    if (handled) {
      if (result) *result = answer;
      return TRUE;
    }
  }
  return CVirtualRoom::OnNotify(wParam, lParam, result);
}

LRESULT CColorBoardRoom::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The key is handled here and still passed on to the base.
  if (message == WM_KEYDOWN) OnKeyDown(static_cast<UINT>(wParam));
  return CVirtualRoom::WindowProc(message, wParam, lParam);
}

LRESULT CColorBoardRoom::OnBeginDrag(const NMLISTVIEW* drag) {
  // The item and cursor are recorded even with nothing selected, but the panel hears of a drag
  // only when boards are selected.
  m_nDragItem = drag ? drag->iItem : -1;
  GetCursorPos(&m_ptDrag);
  if (GetSelectedCount() > 0) {
    if (m_pList) m_pList->KillAniTimer();
    NotifyParent(WM_ROOM_DRAG_BEGUN, 0);
  }
  return 0;
}

LRESULT CColorBoardRoom::OnRightClick() {
  // Pending selection news is flushed first, so the panel sees the current selection before the
  // menu.
  FlushSelectionNotify();
  const int selected = GetSelectedCount();
  // No menu appears without a selection or without a window to receive its commands.
  if (selected <= 0 || !m_pNotifyWnd) return 0;
  CGMenu menu;
  if (!menu.LoadSubMenu(IDR_MENU_COLOR_BOARD_ROOM, 0)) return 0;
  menu.EnableMenuItem(kCmdRename, MF_BYCOMMAND | (selected == 1 ? MF_ENABLED : MF_GRAYED));
  menu.EnableMenuItem(kCmdAddToTimeline, MF_BYCOMMAND | MF_GRAYED);
  NotifyParent(WM_ROOM_CONTEXT_MENU, 0);
  POINT at{};
  GetCursorPos(&at);
  // The chosen command goes to m_pNotifyWnd, the panel.
  menu.TrackPopupMenu(0, at.x, at.y, m_pNotifyWnd);
  return 0;
}

LRESULT CColorBoardRoom::OnBeginLabelEdit(const NMLVDISPINFO* info) {
  // Stays TRUE while a name is being edited; OnEndLabelEdit clears it even when the edit is
  // cancelled.
  m_bModified = TRUE;
  ENTITY* entity = nullptr;
  CEdit* edit = m_pList ? m_pList->GetEditControl() : nullptr;
  if (edit && info && GetEntity(info->item.iItem, &entity, TRUE) && Board(entity)) {
    edit->LimitText(kMaxBoardName);
    edit->SetWindowText(entity->m_szName);
  }
  return 0;
}

LRESULT CColorBoardRoom::OnEndLabelEdit(const NMLVDISPINFO* info) {
  m_bModified = FALSE;
  // A null text means the edit was cancelled, so the name is kept.
  if (!info || !info->item.pszText) return 0;
  ENTITY* entity = nullptr;
  if (!GetEntity(info->item.iItem, &entity, TRUE) || !Board(entity)) return 0;
  NotifyParent(WM_ROOM_RENAMED, 0);
  CopyEditObjectName(entity->m_szName, CString(info->item.pszText).Left(kMaxBoardName).GetString());
  // Sorts again because the new name may change the order when the list is sorted by name.
  SortByColumn(GetSortColumn(), IsSortAscending());
  return 0;
}

LRESULT CColorBoardRoom::OnGetInfoTip(NMLVGETINFOTIP* tip) {
  if (!tip) return 0;
  ENTITY* entity = nullptr;
  const COLORBOARDENTITY* board = GetEntity(tip->iItem, &entity, TRUE) ? Board(entity) : nullptr;
  if (!board) {
    // For an item with no board, the list is repainted and the tip left as is.
    RedrawAllItems();
    return 0;
  }
  CString text;
  // A shortened name shows whole in the tip.
  const CString shown = m_pList ? m_pList->GetItemText(tip->iItem, 0) : CString();
  if (shown.GetLength() > 1 && shown.Mid(1).Find(L"..") >= 0)
    text += FormatWide(L"%s: %s\n", LoadResString(IDS_BOARD_COL_NAME), CString(board->m_szName));
  text += FormatWide(L"%s: %d ", LoadResString(IDS_BOARD_COL_RED), static_cast<int>(GetRValue(board->m_crColor)));
  text += FormatWide(L"%s: %d ", LoadResString(IDS_BOARD_COL_GREEN), static_cast<int>(GetGValue(board->m_crColor)));
  text += FormatWide(L"%s: %d\n", LoadResString(IDS_BOARD_COL_BLUE), static_cast<int>(GetBValue(board->m_crColor)));
  text += FormatWide(L"%s: %s\n", LoadResString(IDS_BOARD_COL_DATE), DateText(board->m_tmCreated));
  if (tip->pszText && tip->cchTextMax > 0) {
    // The text is cut to cchTextMax-1 characters plus the terminator. With 5, four characters and
    // a NUL are written and nothing beyond.
    const int count = std::min(text.GetLength(), tip->cchTextMax - 1);
    std::copy_n(text.GetString(), count, tip->pszText);
    tip->pszText[count] = L'\0';
  }
  return 0;
}

LRESULT CColorBoardRoom::OnGetDispInfo(NMLVDISPINFO* info) {
  // Only text requests with a usable buffer are answered.
  if (!info || !(info->item.mask & LVIF_TEXT) || !info->item.pszText || info->item.cchTextMax <= 0) return 0;
  ENTITY* entity = nullptr;
  if (!GetEntity(info->item.iItem, &entity, TRUE) || !Board(entity)) return 0;
  int width = 0;
  // Only the name column passes a width, so only names are shortened.
  if (info->item.iSubItem == 0) width = m_nViewMode == 1 && m_pList ? m_pList->GetColumnWidth(0) : m_nIconWidth;
  const CString text = ColumnText(Board(entity), info->item.iSubItem, width);
  const int count = std::min(text.GetLength(), info->item.cchTextMax - 1);
  std::copy_n(text.GetString(), count, info->item.pszText);
  info->item.pszText[count] = L'\0';
  return 0;
}

void CColorBoardRoom::OnKeyDown(UINT key) {
  if (!m_pList) return;
  const int selected = GetSelectedCount();
  // F2 renames only when exactly one board is selected.
  if (key == VK_F2 && selected == 1) {
    const int item = GetNextSelected(-1, nullptr);
    EnsureVisible(item);
    m_pList->SetFocus();
    m_pList->EditLabel(item);
  } else if (key == 'A' && (GetKeyState(VK_CONTROL) & 0x8000)) {
    SelectAll();
    NotifyParent(WM_ROOM_SELECTION_CHANGED, 0);
    // Cleared because the selection change has just been sent directly.
    m_bSelChangePending = FALSE;
  } else if (key == VK_DELETE && selected > 0) {
    // The panel is told before and after the deletion.
    NotifyParent(WM_ROOM_DELETING, 0);
    DeleteSelected(0);
    NotifyParent(WM_ROOM_ALWAYS_NOTIFY, 0);
  }
}
