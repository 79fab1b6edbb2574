/*
 * Keeps one process-wide engine pointer in an atomic, so Inst and SetInst may be called from
 * different threads. On each status change the observer reads the production length, enables room
 * buttons 3766 and 3771 from it, and, when there is no production, leaves popup 3772 or 4878 for
 * room 0. Every call ends by clearing the panel's selection.
 */
#include "library_frame/lib_status_observer.h"

#include <atomic>

namespace {
std::atomic<CZelmarWrapper*> g_engine{nullptr};
constexpr UINT kMsgShowAll = 2088;
}  // namespace

CZelmarWrapper* CZelmarWrapper::Inst() { return g_engine.load(); }
void CZelmarWrapper::SetInst(CZelmarWrapper* engine) { g_engine.store(engine); }

HRESULT CLibStatusObserver::OnStatusChanged() {
  if (!m_pPanel) return 0;
  std::int64_t length = 0;
  CZelmarWrapper* engine = CZelmarWrapper::Inst();
  if (engine && engine->GetProductionDuration(&length)) {
    m_pPanel->EnableRoomButton(kRoomButtonA, length > 0);
    m_pPanel->EnableRoomButton(kRoomButtonB, length > 0 && m_pPanel->IsSecondProductionRoomAllowed());
  } else {
    // A failed read counts as no production, whatever the engine may have written into length.
    length = 0;
  }
  // The buttons are not disabled on this path. When there is no production, only the two named
  // popups are closed and their buttons reset.
  if (length <= 0) {
    const int popup = m_pPanel->GetVisiblePopupId();
    if (popup == 3772 || popup == 4878) {
      m_pPanel->ShowRoom(0);
      if (CWnd* wnd = m_pPanel->GetPanelWnd(); wnd && wnd->m_hWnd) wnd->SendMessage(kMsgShowAll, 0, 0);
      m_pPanel->ResetRoomButtons();
    }
  }
  m_pPanel->SelectRange(-1, -1, 0, -1, 0);
  return 0;
}
