// What the panel tells its host: WM_NOTIFY events and the pre-action message.

#include "host_sdk/storage/settings.h"
#include "library_panel/command_ids.h"
#include "library_panel/library_panel.h"

namespace {

// Pre-actions that the host hears of while the media room is current.
bool IsHostPreAction(WPARAM action) { return action == 6 || action == 9 || action == 10 || action == 11; }

}  // namespace

void CLibrary_imp::NotifyHost(UINT code, const wchar_t* text, int param0, int param1, int param2) {
  CWnd* host = GetIBasicSetting()->GetMainWnd();
  if (!host || !host->m_hWnd) return;
  LibraryNotify notify;
  notify.hdr.hwndFrom = m_hWnd;
  notify.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
  notify.hdr.code = code;
  notify.nRoom = GetCurrentRoom();
  notify.nSelCount = GetSelectedCount(kRoomCurrent);
  notify.strText = text ? text : L"";
  notify.nParam1 = param1;
  notify.nParam0 = param0;
  notify.nParam2 = param2;
  // The host may have gone while the record was built (a re-entrant call).
  host = GetIBasicSetting()->GetMainWnd();
  if (!host) return;
  host->SendMessage(WM_NOTIFY, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&notify));
}

void CLibrary_imp::PreAction(int action) {
  SendMessage(kMsgPreAction, static_cast<WPARAM>(action), action == 5 || action == 9 ? 0 : 1);
}

LRESULT CLibrary_imp::OnPreAction(WPARAM action, LPARAM /*lParam*/) {
  if (GetCurrentRoom() == kRoomMedia && IsHostPreAction(action)) NotifyHost(panel_event::kPreAction);
  return 0;
}
