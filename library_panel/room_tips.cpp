/*
 * Shows a rich tool tip beside a room's hot item. The community rooms use the download tip and the
 * others use the preset tip; both are made at construction. A hover hides, refills and places the
 * tip, then starts the host window's timer. Each tick either follows the hot entity or, when there
 * is no hot item, keeps the tip only while the cursor is on it.
 */
#include "library_panel/room_tips.h"

#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/controls_input.h"
#include "library_frame/lib_tool_tip.h"
#include "library_frame/room_base.h"
#include "library_panel/room_slots.h"

namespace {

// The tip's top below an icon-view item's top.
constexpr int kIconViewTipOffset = 86;
constexpr int kTipLift = 3;

bool HostRunsAutoTest() { return GetIBasicSetting()->IsAutoTest() != FALSE; }

std::unique_ptr<CLibToolTipWnd> MakeToolTip(CTessellor* layout, LPCWSTR skin, CWnd* parent, const RECT& rect) {
  auto tip = std::make_unique<CLibToolTipWnd>(layout, skin, parent, 0, rect, TRUE, RGB(0, 0, 0), 255);
  tip->SetMoveFadeInMode(TRUE);
  return tip;
}

}  // namespace

CRoomTips::CRoomTips(IRoomTipsHost& host, CTessellor* layout, const RECT& rect)
    : m_host(host),
      m_pPresetTip(MakeToolTip(layout, L"skin_Library_ToolTips_Preset.xml", &host.TipsWindow(), rect)),
      m_pDownloadTip(MakeToolTip(layout, L"skin_Library_ToolTips_Download.xml", &host.TipsWindow(), rect)) {}

CRoomTips::~CRoomTips() {
  m_pPresetTip.reset();
  m_pDownloadTip.reset();
}

CLibToolTipWnd* CRoomTips::CurrentTip() const {
  const int current = GetLibraryCurrentRoom();
  return current == kRoomCommunityA || current == kRoomCommunityB ? m_pDownloadTip.get() : m_pPresetTip.get();
}

void CRoomTips::Hide() {
  m_host.TipsWindow().KillTimer(kTimerId);
  // Hides both tips, so one left shown before a room switch also goes, and stops the keep-alive
  // timer first.
  for (CLibToolTipWnd* tip : {m_pPresetTip.get(), m_pDownloadTip.get()})
    if (tip && tip->m_hWnd) tip->ShowWindow(SW_HIDE);
}

void CRoomTips::Show() {
  if (HostRunsAutoTest()) return;
  CVirtualRoom* room = m_host.TipsRoom();
  CLibToolTipWnd* tip = CurrentTip();
  if (!room || !tip || !tip->m_hWnd) return;
  CRect item;
  // A negative result means there is no hot item to place the tip beside.
  if (room->GetHotItemRect(&item) < 0) return;
  if (!room->FillToolTip(tip)) {
    Hide();
    return;
  }
  CRect rect;
  tip->GetWindowRect(&rect);
  const int left = item.left + m_rcShift.Width();
  // A non-zero view mode puts the tip under the item; mode 0 puts it 86 below the item's top. An
  // item with top 200 in mode 0 gives 286, lifted by 3 to 283, at the item's left plus the shift
  // width.
  const int top = room->GetViewMode() != 0 ? item.bottom : item.top + kIconViewTipOffset;
  rect = CRect(CPoint(left, top - kTipLift), rect.Size());
  // The tip is a top-level layer: its rectangle is on the screen.
  tip->MoveWindowPos(rect, TRUE);
  tip->ShowWindow(SW_SHOW);
}

LRESULT CRoomTips::OnHoverDue() {
  // The timer restarts even when Show finds nothing to show.
  Hide();
  Show();
  m_host.TipsWindow().SetTimer(kTimerId, kTimerMs);
  return 0;
}

BOOL CRoomTips::IsCursorOnTip() const {
  CLibToolTipWnd* tip = CurrentTip();
  if (!tip || !tip->m_hWnd) return FALSE;
  POINT cursor{};
  GetCursorPos(&cursor);
  CRect rect;
  tip->GetWindowRect(&rect);
  return rect.PtInRect(cursor);
}

LRESULT CRoomTips::OnMouseLeft(LPARAM keep) {
  if (!keep) return 0;
  CLibToolTipWnd* tip = CurrentTip();
  // The hover survives only when the cursor has left the list onto the visible tip.
  const bool onTip = tip && tip->m_hWnd && tip->IsWindowVisible() && IsCursorOnTip();
  // The room passes a pointer-sized variable; non-null keeps its hover.
  *reinterpret_cast<void**>(keep) = onTip ? static_cast<void*>(&m_host.TipsWindow()) : nullptr;
  return 0;
}

LRESULT CRoomTips::OnTemplateInfoArrived() {
  CLibToolTipWnd* tip = CurrentTip();
  CVirtualRoom* room = m_host.TipsRoom();
  // Only refreshes a tip that is already shown for a hot item; it never shows a hidden tip.
  if (!tip || !tip->m_hWnd || !tip->IsWindowVisible() || !room) return 0;
  CRect item;
  if (room->GetHotItemRect(&item) < 0) return 0;
  room->FillToolTip(tip);
  tip->Invalidate();
  return 0;
}

void CRoomTips::KeepOrHide() {
  if (HostRunsAutoTest()) return;
  CLibToolTipWnd* tip = CurrentTip();
  if (!tip || !tip->m_hWnd || !tip->IsWindowVisible()) {
    Hide();
    return;
  }
  if (IsCursorOnTip()) return;
  Hide();
  // With the cursor off the tip, the room is told that the mouse left its list.
  if (CVirtualRoom* room = m_host.TipsRoom()) room->SendListMouseLeave();
}

void CRoomTips::OnTimer() {
  CVirtualRoom* room = m_host.TipsRoom();
  if (!room || room->GetHotItem() < 0) {
    KeepOrHide();
    m_pHotEntity = nullptr;
    return;
  }
  m_host.TipsDropGoneEntities();
  ENTITY* entity = nullptr;
  // The hot entity changes only when the room gives a non-null entity; a failed lookup keeps the
  // previous one.
  if (room->GetEntity(room->GetHotItem(), &entity, TRUE) && entity && entity != m_pHotEntity) m_pHotEntity = entity;
}
