/*
 * Gives the host's controls a shared font slot and the functions that report to a parent. SetFont
 * sends WM_SETFONT so that WindowProc is the single place where the font is stored. A missing font
 * resolves to the standard font on each query. The notify helpers send their message to the
 * parent, or to the owner when there is no parent, and return what that window answered.
 */
#include "host_sdk/ui/controls_common.h"

#include "host_sdk/storage/settings.h"

void CControlWnd::SetFont(HFONT font, BOOL redraw) {
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw);
}

HFONT CControlWnd::GetFont() const { return font_ ? font_ : GetIBasicSetting()->GetStandardFont(); }

LRESULT CControlWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETFONT) {
    font_ = reinterpret_cast<HFONT>(wParam);
    // lParam is the redraw flag passed to SetFont.
    if (lParam) Invalidate();
    return 0;
  }
  if (message == WM_GETFONT) return reinterpret_cast<LRESULT>(GetFont());
  return CWnd::WindowProc(message, wParam, lParam);
}

namespace host_sdk {

CWnd* NotifyTarget(const CWnd& control) {
  if (CWnd* parent = control.GetParent()) return parent;
  return control.GetOwner();
}

LRESULT SendNotify(CWnd& control, NMHDR& header, UINT code) {
  CWnd* target = NotifyTarget(control);
  if (!target) return 0;
  const int id = control.GetDlgCtrlID();
  header.hwndFrom = control.m_hWnd;
  // The id is sent both in wParam and in the header, so handlers can read either.
  header.idFrom = static_cast<UINT_PTR>(id);
  header.code = code;
  return ::SendMessage(target->m_hWnd, WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&header));
}

LRESULT SendCommand(CWnd& control, UINT code) {
  CWnd* target = NotifyTarget(control);
  if (!target) return 0;
  const int id = control.GetDlgCtrlID();
  // The id and code are each cut to 16 bits for the low and high words of wParam.
  return ::SendMessage(target->m_hWnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), static_cast<WORD>(code)),
                       reinterpret_cast<LPARAM>(control.m_hWnd));
}

LRESULT SendControlMessage(CWnd& control, UINT message) {
  CWnd* target = NotifyTarget(control);
  if (!target) return 0;
  return ::SendMessage(target->m_hWnd, message, static_cast<WPARAM>(control.GetDlgCtrlID()),
                       reinterpret_cast<LPARAM>(control.m_hWnd));
}

}  // namespace host_sdk
