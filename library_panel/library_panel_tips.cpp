// The rich tool tip beside a room's hot item: which of the panel's two tips
// the current room uses, where it goes, and the timer that keeps it while the
// mouse is on the item or on the tip.

#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/controls_input.h"
#include "library_frame/lib_tool_tip.h"
#include "library_panel/library_panel.h"
#include "library_frame/room_base.h"

namespace {

// The tip's top below an icon-view item's top.
constexpr int kIconViewTipOffset = 86;
constexpr int kTipLift = 3;

bool HostRunsAutoTest() { return GetIBasicSetting()->IsAutoTest() != FALSE; }

}  // namespace

CLibToolTipWnd* CLibrary_imp::CurrentTip() const {
  const int current = GetLibraryCurrentRoom();
  return current == kRoomCommunityA || current == kRoomCommunityB ? m_pDownloadTip.get() : m_pPresetTip.get();
}

void CLibrary_imp::HideTips() {
  KillTimer(kTipTimerId);
  for (CLibToolTipWnd* tip : {m_pPresetTip.get(), m_pDownloadTip.get()})
    if (tip && tip->m_hWnd) tip->ShowWindow(SW_HIDE);
}

void CLibrary_imp::ShowTip() {
  if (HostRunsAutoTest()) return;
  CVirtualRoom* room = RoomAt(kRoomCurrent);
  CLibToolTipWnd* tip = CurrentTip();
  if (!room || !tip || !tip->m_hWnd) return;
  CRect item;
  if (room->GetHotItemRect(&item) < 0) return;
  if (!room->FillToolTip(tip)) {
    HideTips();
    return;
  }
  CRect rect;
  tip->GetWindowRect(&rect);
  const int left = item.left + m_rcToolTipShift.Width();
  const int top = room->GetViewMode() != 0 ? item.bottom : item.top + kIconViewTipOffset;
  rect = CRect(CPoint(left, top - kTipLift), rect.Size());
  // The tip is a top-level layer: its rectangle is on the screen.
  tip->MoveWindowPos(rect, TRUE);
  tip->ShowWindow(SW_SHOW);
}

LRESULT CLibrary_imp::OnRoomHoverDue() {
  HideTips();
  ShowTip();
  SetTimer(kTipTimerId, kTipTimerMs);
  return 0;
}

BOOL CLibrary_imp::IsCursorOnTip() const {
  CLibToolTipWnd* tip = CurrentTip();
  if (!tip || !tip->m_hWnd) return FALSE;
  POINT cursor{};
  GetCursorPos(&cursor);
  CRect rect;
  tip->GetWindowRect(&rect);
  return rect.PtInRect(cursor);
}

LRESULT CLibrary_imp::OnRoomMouseLeft(LPARAM keep) {
  if (!keep) return 0;
  CLibToolTipWnd* tip = CurrentTip();
  const bool onTip = tip && tip->m_hWnd && tip->IsWindowVisible() && IsCursorOnTip();
  // The room passes a pointer-sized variable; non-null keeps its hover.
  *reinterpret_cast<void**>(keep) = onTip ? static_cast<void*>(this) : nullptr;
  return 0;
}

LRESULT CLibrary_imp::OnTemplateInfoArrived() {
  CLibToolTipWnd* tip = CurrentTip();
  CVirtualRoom* room = RoomAt(kRoomCurrent);
  if (!tip || !tip->m_hWnd || !tip->IsWindowVisible() || !room) return 0;
  CRect item;
  if (room->GetHotItemRect(&item) < 0) return 0;
  room->FillToolTip(tip);
  tip->Invalidate();
  return 0;
}

void CLibrary_imp::KeepOrHideTip() {
  if (HostRunsAutoTest()) return;
  CLibToolTipWnd* tip = CurrentTip();
  if (!tip || !tip->m_hWnd || !tip->IsWindowVisible()) {
    HideTips();
    return;
  }
  if (IsCursorOnTip()) return;
  HideTips();
  if (CVirtualRoom* room = RoomAt(kRoomCurrent)) room->SendListMouseLeave();
}

void CLibrary_imp::OnTipTimer() {
  CVirtualRoom* room = RoomAt(kRoomCurrent);
  if (!room || room->GetHotItem() < 0) {
    KeepOrHideTip();
    m_pTipEntity = nullptr;
    return;
  }
  DropGoneEntities();
  ENTITY* entity = nullptr;
  if (room->GetEntity(room->GetHotItem(), &entity, TRUE) && entity && entity != m_pTipEntity)
    m_pTipEntity = entity;
}
