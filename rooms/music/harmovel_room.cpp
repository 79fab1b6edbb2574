/*
 * Runs the composer room. It asks the music engine for a song's info and a render plan of
 * variations for one duration, renders the wave files on the shared background worker, and then
 * adds one composer entity per rendered file to the list. A request counter, captured by each
 * render's completion callback, makes results from an older FillVariationList call disappear
 * silently, and DestroyWindow cancels any render still owned by the room. DrawItem paints each
 * list cell (strip, frame, thumbnail and caption). OnNotify routes the list's notifications to
 * handlers, which pass drags, clicks and menus on to the page.
 */
#include "rooms/music/harmovel_room.h"

#include <algorithm>
#include <array>
#include <memory>
#include <cwchar>

#include "host_sdk/core/background_work.h"
#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/gdi/gdi.h"
#include "host_sdk/gdi/image_utils.h"
#include "host_sdk/media/frame_time.h"
#include "host_sdk/music/melodrith_helper.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/controls_input.h"
#include "host_sdk/ui/menus_dialogs.h"

namespace {

// DrawItem makes each cell this many pixels taller than the icon, to leave room for the name band
// below the poster.
constexpr int kCaptionHeight = 19;
// The selection or hover frame extends 6 pixels beyond the poster on every side. The same edge
// width is passed to StretchImage.
constexpr int kFrameEdge = 6;
constexpr int kTipCapacity = 1024;
constexpr int kNameCapacity = kEditObjectNameLength - 1;

// The engine hands texts back whole; the room keeps what its fields hold.
CString Fit(const CString& text, int capacity) { return text.Left(std::max(capacity - 1, 0)); }

// Returns null when the entity is not a composer entity, so callers must check before reading
// composer fields.
COMPOSERENTITY* Composer(ENTITY* entity) { return dynamic_cast<COMPOSERENTITY*>(entity); }

}  // namespace

CHarmovel::CHarmovel(CWnd* parent, CTessellor* layout, const RECT* rect, UINT id)
    : CVirtualRoom(parent, layout, rect, id) {
  m_nCategory = 0;
}

CHarmovel::~CHarmovel() {
  // Renders are cancelled before the thumbnails go. The room owns these bitmap copies, so it
  // deletes them and clears the handles.
  DestroyWindow();
  for (HBITMAP* thumb : {&m_hComposerThumb, &m_hCatalogueThumb}) {
    if (*thumb) DeleteObject(*thumb);
    *thumb = nullptr;
  }
}

BOOL CHarmovel::Create(const RECT& rect, CWnd* parent, CTessellor* layout) {
  if (!layout) return FALSE;
  // A room whose window already exists is reused. Only a room without a window creates one.
  if (!GetSafeHwnd() && !CreateRoomWindow(parent, nullptr, &rect, 0)) return FALSE;
  // The id is read before CreateList, which renames the control, so it can be restored below.
  const UINT roomId = static_cast<UINT>(GetDlgCtrlID());
  SetWindowTextW(L"Harmovel");
  if (!CreateList(L"", L"Harmovel", WS_CHILD | WS_VISIBLE, rect, parent, kListId, kListId + 1, layout, 0, TRUE))
    return FALSE;
  // The base names the room after its list; the page knows the room by its own id.
  SetDlgCtrlID(static_cast<int>(roomId));
  m_pLayout = layout;
  // The list calls the static ItemImage with this room as context to get each cell's bitmap.
  m_pList->SetDrawItemCallback(&CHarmovel::ItemImage, this);

  // The thumbnails are the room skin's pictures; the room keeps copies.
  if (CTessellor* own = GetLayout()) {
    // The bitmaps are copied so the destructor deletes only the room's own copies and never the
    // skin's pictures.
    if (HBITMAP thumb = own->LoadImageTag(L"ROOM_MEDIA_HARMOVELTHUMBNAIL")) m_hComposerThumb = CopyBitmap(thumb);
    if (HBITMAP thumb = own->LoadImageTag(L"ROOM_MEDIA_MELODRITHTHUMBNAIL")) m_hCatalogueThumb = CopyBitmap(thumb);
    own->GetRectTag(L"IDC_LIBRARY_SUBICON", m_rcSubIcon);
  }
  m_pList->SetSubIconRect(m_rcSubIcon, 0);
  m_pList->InsertColumn(0, LoadResString(IDS_MUSIC_COL_NAME).GetString(), LVCFMT_LEFT, kNameColumnWidth);
  // Only one item can be selected at a time, and the single column has no header.
  m_pList->ModifyStyle(0, LVS_SINGLESEL | LVS_NOCOLUMNHEADER);
  m_pList->SetSortArrow(0, TRUE);

  if (m_pFolderButton) m_pFolderButton->ShowWindow(SW_HIDE);
  if (CTessellor* own = GetLayout()) own->ShowSubview(L"ROOM_FOLDERMGR_SUBVIEW", FALSE);
  // View mode 0 makes GetItemBitmap draw full cells through DrawItem.
  SetViewMode(0);
  // ResizeRoom takes a mutable pointer, so the const rect is copied first.
  RECT copy = rect;
  ResizeRoom(&copy);
  return TRUE;
}

COMPOSERENTITY* CHarmovel::CreateComposerEntity(const CString& name, const CString& info1,
                                                const CString& songName, const CString& displayName,
                                                const CString& info3, const CString& track, int placeable) {
  auto* entity = new COMPOSERENTITY();
  entity->m_nRoomKind = ROOM_KIND_COMPOSER;
  CopyEditObjectName(entity->m_szName, name.Left(kNameCapacity).GetString());
  entity->m_strInfo1 = info1;
  entity->m_strSongName = songName;
  entity->m_strDisplayName = displayName;
  entity->m_strInfo3 = info3;
  entity->m_strTrack = track;
  entity->m_nPlaceable = placeable;
  // Frames at the duration in force now; a later duration makes new items.
  entity->m_llFrames = static_cast<std::int64_t>(static_cast<double>(GetOneSecondFrameCount()) * m_fDuration);
  return entity;
}

void CHarmovel::AddEntity(COMPOSERENTITY* entity) {
  // m_arrEntity keeps the order in which items were added. m_arrListEntity is the displayed order,
  // which may be sorted later. The virtual item count follows the displayed array.
  m_arrEntity.push_back(entity);
  m_arrListEntity.push_back(entity);
  SetVirtualItemCount(static_cast<int>(m_arrListEntity.size()));
}

void CHarmovel::FillVariationList() {
  // The newest request wins: an older render stops at its next block.
  host_sdk::BackgroundWork::Shared().CancelOwner(this, false);
  // The completion callback compares this number with m_nRequest, so only the newest request adds
  // items.
  const int request = ++m_nRequest;
  // With the job cleared, IsRendering and RenderProgress report nothing until a new render is
  // submitted.
  m_job = host_sdk::JobHandle();
  DeleteAllItems();
  SetVirtualItemCount(0);
  MelodrithHelper* engine = MelodrithHelper::Inst();
  CString info1, songName, info3;
  int tracks = 0;
  // If the engine has no info for the title, the room stays empty and is only refreshed.
  if (!engine->GetMelodrithInfo(m_nTitleIndex, info1, songName, info3, tracks)) {
    RefreshItems();
    return;
  }
  // The three texts are cut to 99 characters and shared with the completion callback, which runs
  // after this frame has returned.
  auto texts = std::make_shared<std::array<CString, 3>>(std::array<CString, 3>{
      Fit(info1, kEngineTextCapacity), Fit(songName, kEngineTextCapacity), Fit(info3, kEngineTextCapacity)});

  // Arranging is quick; rendering the files is not, so that goes to the worker.
  auto plan = std::make_shared<MelodrithHelper::RenderPlan>();
  int count = 0;
  bool asWritten = false;
  int placeable = 1;
  // When the engine offers a variation selector for the duration, its plan is used and every item
  // is placeable. Otherwise, a single-track song gets the plan as written, with placeable taken
  // from the engine's entity info.
  if (engine->GetVariationSelector(m_fDuration, count)) {
    engine->GetRenderPlan(*plan, false);
  } else if (tracks == 1 && engine->GetRenderPlan(*plan, true)) {
    asWritten = true;
    int seconds = 0;
    engine->GetEntityInfo(m_nTitleIndex, placeable, seconds);
  }
  // An empty plan has nothing to render, so the room stays empty.
  if (plan->arrangements.empty()) {
    RefreshItems();
    return;
  }
  // Each rendered arrangement fills its slot with a file path. A slot that is still empty marks
  // where rendering stopped.
  auto paths = std::make_shared<std::vector<CString>>(plan->arrangements.size());
  // The plan, paths and texts are held by shared_ptr, so they outlive this call and stay valid for
  // both the worker and the completion callback.
  m_job = host_sdk::BackgroundWork::Shared().Submit(
      this,
      [engine, plan, paths](host_sdk::JobContext& job) {
        // Sizes are summed first so progress counts bytes across the whole plan. For example,
        // items of 1000 and 3000 bytes give a total of 4000. Halfway through the second item,
        // progress is 1000 + 3000 * 1/2 = 2500 of 4000.
        std::vector<std::int64_t> sizes;
        std::int64_t total = 0;
        for (std::size_t i = 0; i < plan->arrangements.size(); ++i) {
          sizes.push_back(static_cast<std::int64_t>(engine->PlanItemBytes(*plan, static_cast<int>(i))));
          total += sizes.back();
        }
        std::int64_t before = 0;
        job.SetProgress(0, total);
        for (std::size_t i = 0; i < plan->arrangements.size() && !job.Cancelled(); ++i) {
          host_sdk::music::WaveRenderer::RenderControl control;
          control.cancel = &job.CancelFlag();
          const std::int64_t size = sizes[i];
          // before and size are captured by value because they change on every pass. job is
          // captured by reference and lives for the whole worker call.
          control.progress = [&job, before, size, total](std::int64_t done, std::int64_t of) {
            if (of > 0) job.SetProgress(before + size * done / of, total);
          };
          // A variation that cannot be rendered ends the list there, as it stands.
          if (!engine->RenderPlanItem(*plan, static_cast<int>(i), (*paths)[i], control)) break;
          before += size;
          job.SetProgress(before, total);
        }
        // Renders are pruned only when the job ran to the end without cancelling.
        if (!job.Cancelled()) engine->PruneRenders(*paths);
      },
      [this, request, plan, paths, texts, asWritten, placeable](bool cancelled) {
        // A cancelled render, or one overtaken by a newer request, adds nothing.
        if (cancelled || request != m_nRequest) return;
        m_job = host_sdk::JobHandle();
        AddRenderedItems(*plan, *paths, *texts, asWritten, placeable);
      });
}

// Adds items in plan order up to the first empty path. Varied items are always placeable, while a
// song as written takes its engine value. A varied list is sorted by name only when every path
// rendered.
void CHarmovel::AddRenderedItems(const MelodrithHelper::RenderPlan& plan, const std::vector<CString>& paths,
                                 const std::array<CString, 3>& texts, bool asWritten, int placeable) {
  bool complete = true;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (paths[i].IsEmpty()) {
      complete = false;
      break;
    }
    const CString& name = plan.names[i];
    AddEntity(CreateComposerEntity(name, texts[0], texts[1], name, texts[2], paths[i], asWritten ? placeable : 1));
    if (!asWritten) EnsureVisible(static_cast<int>(m_arrListEntity.size()) - 1);
  }
  if (!asWritten && complete) {
    // Only the displayed order is sorted. wcscmp compares code points, so case affects the order,
    // and stable_sort keeps equal names in their plan order.
    std::stable_sort(m_arrListEntity.begin(), m_arrListEntity.end(),
                     [](ENTITY* a, ENTITY* b) { return std::wcscmp(a->m_szName, b->m_szName) < 0; });
    EnsureVisible(0);
  }
  if (m_pList) m_pList->Invalidate(FALSE);
  RefreshItems();
  // Tells the page that the items of the last request are now in the room.
  NotifyParent(WM_HARMOVEL_ITEMS_READY, 0);
}

// Returns true only while a submitted render exists and has not finished. The completion callback
// clears the handle.
bool CHarmovel::IsRendering() const { return m_job.Valid() && !m_job.Finished(); }

std::pair<std::int64_t, std::int64_t> CHarmovel::RenderProgress() const {
  return m_job.Valid() ? m_job.Progress() : std::pair<std::int64_t, std::int64_t>{0, 0};
}

BOOL CHarmovel::DestroyWindow() {
  // Nothing of a render may run against a room that is going.
  host_sdk::BackgroundWork::Shared().CancelOwner(this, true);
  m_job = host_sdk::JobHandle();
  return CVirtualRoom::DestroyWindow();
}

// Only the first selected row after start that has an entity is examined. A later placeable row
// does not count.
int CHarmovel::FindSelectedPlaceable(int start) {
  if (!m_pList) return -1;
  ENTITY* entity = nullptr;
  const int row = GetNextSelected(start, &entity);
  if (row < 0) return -1;
  const COMPOSERENTITY* composer = Composer(entity);
  return composer && composer->m_nPlaceable ? row : -1;
}

// Returns the engine's filter name for the index. The id argument is not used, and the text is
// copied only when a buffer with capacity above zero is given, truncated to capacity - 1
// characters plus a terminator.
BOOL CHarmovel::GetItemInfo(int index, int*, wchar_t* text, int capacity) {
  CString name;
  const BOOL found = MelodrithHelper::Inst()->EnumFilter(index, name);
  if (text && capacity > 0) {
    const CString fitted = Fit(name, capacity);
    std::wmemcpy(text, fitted.GetString(), static_cast<std::size_t>(fitted.GetLength()));
    text[fitted.GetLength()] = L'\0';
  }
  return found;
}

BOOL CHarmovel::DeleteEntity(ENTITY* entity) {
  if (!entity) return FALSE;
  // The room deletes the entity itself and reports success for every non-null entity.
  delete entity;
  return TRUE;
}

void CHarmovel::ResizeRoom(RECT* rect) {
  if (!rect) return;
  CVirtualRoom::ResizeRoom(rect);
  if (!m_pList) return;
  // Redraw is turned off around the width change so the list repaints once afterwards, and the
  // report rows are then refilled in displayed order.
  m_pList->SetRedraw(FALSE);
  m_pList->SetColumnWidth(0, kNameColumnWidth);
  m_pList->SetRedraw(TRUE);
  m_pList->Invalidate(FALSE);
  for (int i = 0, n = static_cast<int>(m_arrListEntity.size()); i < n; ++i)
    FillReportRow(i, m_arrListEntity[static_cast<std::size_t>(i)]);
}

// Acts as the list's static draw callback. It fails when the room is not a CHarmovel, when there
// is no output pointer, or when no bitmap could be made.
BOOL CHarmovel::ItemImage(int index, HBITMAP* bitmap, CWnd* room) {
  auto* self = dynamic_cast<CHarmovel*>(room);
  if (!self || !bitmap) return FALSE;
  *bitmap = self->GetItemBitmap(index);
  return *bitmap ? TRUE : FALSE;
}

HBITMAP CHarmovel::GetItemBitmap(int index) {
  ENTITY* entity = nullptr;
  // The index is checked against m_arrEntity, and GetEntity must resolve it before anything is
  // drawn.
  if (index < 0 || index >= static_cast<int>(m_arrEntity.size()) || !GetEntity(index, &entity, TRUE) || !entity)
    return nullptr;
  if (m_nViewMode == 0) return DrawItem(index, nullptr);
  // Only modes 0 and 1 draw. Mode 1 produces a small icon: a black square inside a 1-pixel white
  // border, so a 16x16 icon has black at (1,1) over 14x14.
  if (m_nViewMode != 1) return nullptr;
  const int width = std::max(m_nSmallIconWidth, 1);
  const int height = std::max(m_nSmallIconHeight, 1);
  HBITMAP bitmap = CreateDIBSection32(width, height);
  if (!bitmap) return nullptr;
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  HGDIOBJ old = dc.SelectObject(static_cast<HGDIOBJ>(bitmap));
  dc.FillSolidRect(0, 0, width, height, RGB(0xFF, 0xFF, 0xFF));
  dc.FillSolidRect(1, 1, width - 2, height - 2, RGB(0, 0, 0));
  dc.SelectObject(old);
  return bitmap;
}

HBITMAP CHarmovel::DrawItem(int index, POINT* dragOffset) {
  if (!m_pList) return nullptr;
  // The drag offset is the cursor position saved by OnBeginDrag, converted to list coordinates,
  // minus the item icon's top-left corner.
  if (dragOffset) {
    CPoint cursor = m_ptDrag;
    m_pList->ScreenToClient(&cursor);
    CRect icon;
    m_pList->GetItemRect(index, &icon, LVIR_ICON);
    dragOffset->x = cursor.x - icon.left;
    dragOffset->y = cursor.y - icon.top;
  }
  ENTITY* entity = nullptr;
  if (!GetEntity(index, &entity, TRUE) || !entity) return nullptr;
  const COMPOSERENTITY* composer = Composer(entity);
  const UINT state = m_pList->GetItemState(index, LVIS_SELECTED | LVIS_FOCUSED);

  const int width = std::max(m_nIconWidth, 1);
  const int height = std::max(m_nIconHeight + kCaptionHeight, 1);
  HBITMAP bitmap = CreateDIBSection32(width, height);
  if (!bitmap) return nullptr;
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  HGDIOBJ old = dc.SelectObject(static_cast<HGDIOBJ>(bitmap));

  // The base strip over the whole cell: the skin's strips are small tiles,
  // and a plain copy left the rest of the cell unpainted around a square.
  if (m_hStripBase) StretchBltHBitmap(dc.m_hDC, 0, 0, width, height, m_hStripBase, SRCCOPY);
  // The select and shine strips are frames whose inside is the skin's
  // transparency key: drawn as frames around the poster, the key never shows.
  HBITMAP frame = (state & LVIS_SELECTED) ? m_hStripSelect : m_pList->GetHotItem() == index ? m_hStripShine : nullptr;
  if (frame) {
    CRect around = m_rcPoster;
    around.InflateRect(kFrameEdge, kFrameEdge);
    StretchImage(dc.m_hDC, around.left, around.top, around.Width(), around.Height(), frame, kFrameEdge);
  }
  CDC source;
  source.CreateCompatibleDC(nullptr);

  // A placeable composer entity shows the composer thumbnail. Any other entity, or a non-composer
  // one, shows the catalogue thumbnail.
  HBITMAP thumb = composer && composer->m_nPlaceable ? m_hComposerThumb : m_hCatalogueThumb;
  DrawThumbnailShadow(dc.m_hDC, m_rcPoster.left, m_rcPoster.top, m_rcPoster.Width(), m_rcPoster.Height());
  if (thumb) {
    BITMAP bm{};
    ::GetObject(thumb, sizeof(bm), &bm);
    HGDIOBJ oldSource = source.SelectObject(static_cast<HGDIOBJ>(thumb));
    // COLORONCOLOR drops pixels when shrinking rather than blending them, so the thumbnail keeps
    // its colours.
    dc.SetStretchBltMode(COLORONCOLOR);
    dc.StretchBlt(m_rcPoster.left, m_rcPoster.top, m_rcPoster.Width(), m_rcPoster.Height(), &source, 0, 0,
                  bm.bmWidth, std::abs(bm.bmHeight), SRCCOPY);
    source.SelectObject(oldSource);
  }

  HGDIOBJ oldFont = nullptr;
  if (HFONT font = GetIBasicSetting()->GetStandardFont()) oldFont = dc.SelectObject(static_cast<HGDIOBJ>(font));
  dc.SetTextColor(RGB(0xFF, 0xFF, 0xFF));
  dc.SetBkMode(TRANSPARENT);
  const int posterWidth = m_rcPoster.Width();
  // The caption band covers the middle 80% of the poster width, from 2 to 18 pixels below the
  // poster, which is inside the 19-pixel caption. For example, a 100-wide poster at left 10 gives
  // x 20..100.
  CRect band(m_rcPoster.left + static_cast<int>(0.1 * posterWidth), m_rcPoster.bottom + 2,
             m_rcPoster.left + static_cast<int>(0.9 * posterWidth), m_rcPoster.bottom + 18);
  // DT_NOPREFIX shows an ampersand in a name as written instead of underlining the next character.
  dc.DrawText(CString(entity->m_szName), &band, DT_CENTER | DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE);
  if (oldFont) dc.SelectObject(oldFont);
  dc.SelectObject(old);
  return bitmap;
}

LRESULT CHarmovel::OnBeginDrag() {
  // The cursor position is saved before the selection check, so DrawItem measures the drag offset
  // from this press.
  GetCursorPos(&m_ptDrag);
  if (GetSelectedCount() <= 0) return 0;
  // When the first selected row is placeable, the list's animation timer stops and the page gets a
  // placeable drag. Otherwise, the page only hears of a selection change.
  if (FindSelectedPlaceable(-1) >= 0) {
    if (m_pList) m_pList->KillAniTimer();
    NotifyParent(WM_HARMOVEL_DRAG_PLACEABLE, 0);
  } else {
    NotifyParent(WM_ROOM_SELECTION_CHANGED, 0);
  }
  return 0;
}

LRESULT CHarmovel::OnContextMenu() {
  FlushSelectionNotify();
  // The page hears of the right click before the menu opens, and also when nothing is selected.
  if (m_pNotifyWnd) NotifyParent(WM_HARMOVEL_RIGHT_CLICK, 0);
  const int selected = GetSelectedCount();
  if (selected < 1) return 0;
  CGMenu menu;
  if (!menu.LoadSubMenu(IDR_MENU_COMPOSER_ROOM, 0)) return 0;
  menu.EnableMenuItem(ID_HARMOVEL_ADD_TO_TRACK, MF_BYCOMMAND | MF_ENABLED);
  // Add to track is greyed when the first selected row is not placeable, or when the page has set
  // the grey flag.
  if (FindSelectedPlaceable(-1) == -1 || m_nGreyAddCommand)
    menu.EnableMenuItem(ID_HARMOVEL_ADD_TO_TRACK, MF_BYCOMMAND | MF_GRAYED);
  menu.EnableMenuItem(ID_HARMOVEL_PROPERTIES, MF_BYCOMMAND | (selected == 1 ? MF_ENABLED : MF_GRAYED));
  // Without a notify window the menu is never shown. Its commands go to that window, not to the
  // room.
  if (!m_pNotifyWnd) return 0;
  CPoint cursor;
  GetCursorPos(&cursor);
  menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, m_pNotifyWnd);
  return 0;
}

LRESULT CHarmovel::OnInfoTip(NMLVGETINFOTIP* tip) {
  if (!tip) return E_FAIL;
  const int index = tip->iItem;
  if (index < 0 || index >= static_cast<int>(m_arrListEntity.size())) return 0;
  ENTITY* entity = nullptr;
  // If the index no longer resolves to an entity, every list item is redrawn and no tip is given.
  if (!GetEntity(index, &entity, TRUE) || !entity) {
    if (m_pList) m_pList->RedrawItems(0, m_pList->GetItemCount());
    return 0;
  }
  const COMPOSERENTITY* composer = Composer(entity);
  if (!composer) return 0;
  CString text;
  const std::pair<UINT, const CString*> lines[] = {{IDS_MUSIC_COL_NAME, &composer->m_strDisplayName},
                                                   {IDS_MUSIC_TIP_STYLE, &composer->m_strInfo1},
                                                   {IDS_MUSIC_TIP_SONG, &composer->m_strSongName}};
  for (const auto& [label, value] : lines) {
    CString line;
    line.Format(L"%s: %s\n", LoadResString(label), *value);
    text += line;
  }
  // The tip is capped at 1023 characters, and then again at the list's buffer size minus one for
  // the terminator.
  text = Fit(text, kTipCapacity);
  if (tip->pszText && tip->cchTextMax > 0) {
    const CString fitted = Fit(text, tip->cchTextMax);
    std::wmemcpy(tip->pszText, fitted.GetString(), static_cast<std::size_t>(fitted.GetLength()));
    tip->pszText[fitted.GetLength()] = L'\0';
  }
  return 0;
}

BOOL CHarmovel::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  // Only notifications from this room's own list are handled here. Anything else, or any code not
  // listed below, goes to the base class.
  if (m_pList && header && header->hwndFrom == m_pList->GetSafeHwnd()) {
    LRESULT answer = 0;
    bool handled = true;
    switch (header->code) {
      case LVN_BEGINDRAG:
        answer = OnBeginDrag();
        break;
      case NM_CLICK:
        answer = OnListClick();
        break;
      case NM_DBLCLK:
        // A double click only notifies the page and answers 0.
        NotifyParent(WM_HARMOVEL_DOUBLE_CLICK, 0);
        break;
      case LVN_ITEMCHANGED:
        answer = OnItemChanged(reinterpret_cast<const NMLISTVIEW*>(lParam));
        break;
      case NM_RCLICK:
        answer = OnContextMenu();
        break;
      case LVN_GETINFOTIP:
        answer = OnInfoTip(reinterpret_cast<NMLVGETINFOTIP*>(lParam));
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
