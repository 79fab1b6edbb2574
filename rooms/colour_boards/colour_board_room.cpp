#include "rooms/colour_boards/colour_board_room.h"

#include <algorithm>

#include "host_sdk/core/resources.h"
#include "host_sdk/gdi/gdi.h"
#include "host_sdk/storage/archive.h"
#include "host_sdk/storage/settings.h"

namespace {

constexpr wchar_t kStateTag[] = L"ColorBoardRoom";
constexpr int kMaxBoardName = 79;

constexpr COLORREF kDefaultBoards[CColorBoardRoom::kDefaultBoardCount] = {
    RGB(0, 0, 0),       RGB(33, 26, 59),    RGB(33, 15, 53),    RGB(56, 0, 71),     RGB(94, 32, 73),
    RGB(185, 128, 161), RGB(95, 64, 140),   RGB(51, 53, 128),   RGB(31, 1, 255),    RGB(4, 48, 239),
    RGB(0, 120, 255),   RGB(0, 175, 255),   RGB(116, 204, 250), RGB(113, 124, 230), RGB(182, 186, 224),
    RGB(172, 62, 63),   RGB(172, 88, 64),   RGB(193, 164, 36),  RGB(60, 126, 52),   RGB(19, 228, 4),
    RGB(123, 248, 6),   RGB(160, 220, 106), RGB(255, 255, 165), RGB(255, 255, 76),  RGB(255, 254, 3),
    RGB(252, 153, 0),   RGB(255, 104, 3),   RGB(255, 111, 92),  RGB(247, 32, 48),   RGB(170, 0, 1),
    RGB(255, 255, 255)};

const COLORBOARDENTITY* Board(const ENTITY* entity) { return dynamic_cast<const COLORBOARDENTITY*>(entity); }

// Above 0 exactly when a's value is the greater one in an ascending list.
template <typename Value>
int Compare(ENTITY* a, ENTITY* b, CLibListCtrl* list, Value value) {
  const COLORBOARDENTITY* first = Board(a);
  const COLORBOARDENTITY* second = Board(b);
  if (!first || !second || !list) return 0;
  const auto x = value(first);
  const auto y = value(second);
  const int order = x > y ? 1 : x < y ? -1 : 0;
  return list->SortAscending() ? order : -order;
}

}  // namespace

CColorBoardRoom::CColorBoardRoom(CWnd* parent, CTessellor* layout, const RECT* rect, UINT id)
    : CVirtualRoom(parent, layout, rect, id) {
  m_nViewMode = 0;
  m_nSortColumn = 0;
}

CColorBoardRoom::~CColorBoardRoom() { DestroyWindow(); }

BOOL CColorBoardRoom::Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect,
                             CWnd* parent, UINT id, UINT secondId, CTessellor* layout, int reserved) {
  if (!CreateRoomWindow(parent, layout, &rect, id)) return FALSE;
  m_pLayout = layout ? layout : GetLayoutManager();
  if (windowName) SetWindowTextW(windowName);
  if (!CreateList(className, windowName, style, rect, parent, id, secondId, m_pLayout, reserved, FALSE))
    return FALSE;
  m_pList->ModifyStyle(0, LVS_EDITLABELS);
  static constexpr struct {
    UINT text;
    int format;
    int width;
  } kColumns[] = {{754, LVCFMT_LEFT, 155},
                  {755, LVCFMT_CENTER, 95},
                  {756, LVCFMT_CENTER, 95},
                  {757, LVCFMT_CENTER, 95},
                  {759, LVCFMT_CENTER, 95}};
  int column = 0;
  for (const auto& c : kColumns)
    m_pList->InsertColumn(column++, LoadResString(c.text).GetString(), c.format, c.width);
  return TRUE;
}

COLORBOARDENTITY* CColorBoardRoom::CreateBoardEntity(const COLORREF* colour, __time64_t created,
                                                     const wchar_t* name) {
  auto* board = new COLORBOARDENTITY();
  board->m_nRoomKind = ROOM_KIND_COLORBOARD;
  board->m_crColor = colour ? *colour : 0;
  board->m_tmCreated = created;
  CopyEditObjectName(board->m_szName, CString(name ? name : L"").Left(kMaxBoardName).GetString());
  return board;
}

BOOL CColorBoardRoom::AddBoard(COLORREF colour, __time64_t created, const wchar_t* name, int) {
  if (FindColor(colour, FALSE)) return TRUE;
  CString text(name ? name : L"");
  if (text.IsEmpty()) text.Format(L"%d,%d,%d", GetRValue(colour), GetGValue(colour), GetBValue(colour));
  m_arrEntity.push_back(CreateBoardEntity(&colour, created, text.GetString()));
  RefreshItems();
  return TRUE;
}

void CColorBoardRoom::ResetDefaultBoards() {
  DeleteAllItems();
  m_arrListEntity.clear();
  for (COLORREF colour : kDefaultBoards) AddBoard(colour, _time64(nullptr), nullptr, 0);
}

int CColorBoardRoom::FindColor(COLORREF colour, BOOL inList) {
  const auto has = [colour](const ENTITY* entity) {
    const COLORBOARDENTITY* board = Board(entity);
    return board && board->m_crColor == colour;
  };
  if (!inList) return std::any_of(m_arrEntity.begin(), m_arrEntity.end(), has) ? 1 : 0;
  const auto it = std::find_if(m_arrListEntity.begin(), m_arrListEntity.end(), has);
  return it == m_arrListEntity.end() ? -1 : static_cast<int>(it - m_arrListEntity.begin());
}

BOOL CColorBoardRoom::DeleteSelected(int) {
  if (m_pList) m_pList->SetRedraw(FALSE);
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
    archive << static_cast<DWORD>(boards.size());
    for (const COLORBOARDENTITY* board : boards) {
      archive << static_cast<DWORD>(board->m_crColor);
      archive << static_cast<std::int64_t>(board->m_tmCreated);
    }
    return;
  }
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
    AddBoard(colour, created, nullptr, 0);
  }
  NotifyParent(WM_ROOM_ALWAYS_NOTIFY, 0);
}

HBITMAP CColorBoardRoom::DrawItem(int index, POINT* dragOffset) {
  ENTITY* entity = nullptr;
  if (!GetEntity(index, &entity, TRUE) || !Board(entity)) return nullptr;
  if (dragOffset) {
    dragOffset->x = m_nIconWidth / 2;
    dragOffset->y = m_nIconHeight / 2;
  }
  const int width = std::max(m_nIconWidth, 1);
  const int height = std::max(m_nIconHeight + 19, 1);
  HBITMAP bitmap = CreateBitmap(width, height, 1, 32, nullptr);
  CDC dc;
  if (!bitmap || !dc.CreateCompatibleDC(nullptr)) return bitmap;
  HGDIOBJ old = dc.SelectObject(bitmap);
  dc.FillSolidRect(&m_rcPoster, Board(entity)->m_crColor);
  dc.SelectObject(old);
  return bitmap;
}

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
  if (m_pLastAdded == entity) m_pLastAdded = nullptr;
  delete entity;
  return TRUE;
}

void CColorBoardRoom::InitSortCallbacks() {
  m_mapSortFunc[0] = [](ENTITY* a, ENTITY* b, CLibListCtrl* list) -> int {
    const COLORBOARDENTITY* first = Board(a);
    const COLORBOARDENTITY* second = Board(b);
    if (!first || !second || !list) return 0;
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
