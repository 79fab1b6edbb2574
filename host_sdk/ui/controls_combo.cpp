/*
 * Keeps a combo box's strings and item data in items_ and the selected index in cur_. Each change
 * to the selection copies the current string into the window text through ShowCurrentText, and
 * OnPaint draws that text on the face. A click, or F4, opens the list through the modal presenter
 * as a menu; the chosen command goes through Choose, which selects the item and notifies the
 * parent only when the index changes. Because parent handlers and the modal loop may destroy the
 * control, the window handle is saved and checked before members are used again.
 */
#include "host_sdk/ui/controls_combo.h"

#include "host_sdk/ui/controls_draw.h"
#include "host_sdk/ui/controls_input.h"
#include "host_sdk/ui/menus_dialogs.h"

using host_sdk::SendCommand;

namespace {

constexpr int kArrowWidth = 18;
constexpr UINT kKeyF4 = 0x73;

}  // namespace

CGComboBox::~CGComboBox() { DestroyWindow(); }

BOOL CGComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(L"COMBOBOX", L"", style, rect, parent, id);
}

void CGComboBox::ShowCurrentText() {
  // Goes to the default handler directly, so the text is stored without passing through this
  // class's WindowProc.
  CWnd::DefWindowProc(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(cur_ >= 0 ? items_[cur_].text.GetString() : L""));
}

int CGComboBox::AddString(LPCWSTR text) { return InsertString(-1, text); }

int CGComboBox::InsertString(int index, LPCWSTR text) {
  // index may equal GetCount(), which appends; only values below -1 or past the end fail.
  if (index < -1 || index > GetCount()) return CB_ERR;
  if (index == -1) index = GetCount();
  items_.insert(items_.begin() + index, Item{text ? text : L"", 0});
  // Shifts the selection so that it still names the same string. Example: cur_ 2 and an insert at
  // 1 make cur_ 3. No selection (-1) never shifts.
  if (cur_ >= index) ++cur_;
  Invalidate();
  return index;
}

int CGComboBox::DeleteString(UINT index) {
  // The unsigned index turns a negative argument into a huge one, which is rejected here.
  if (index >= items_.size()) return CB_ERR;
  items_.erase(items_.begin() + index);
  const int i = static_cast<int>(index);
  // Deleting the selected string clears the selection, and a selection after it moves down by one.
  if (cur_ == i)
    cur_ = -1;
  else if (cur_ > i)
    --cur_;
  ShowCurrentText();
  return GetCount();
}

void CGComboBox::ResetContent() {
  items_.clear();
  cur_ = -1;
  ShowCurrentText();
}

int CGComboBox::SetCurSel(int index) {
  // Any out-of-range index, below -1 included, clears the selection instead of failing.
  if (index < -1 || index >= GetCount()) index = -1;
  cur_ = index;
  ShowCurrentText();
  return index < 0 ? CB_ERR : index;
}

int CGComboBox::SetItemData(int index, DWORD_PTR data) {
  if (index < 0 || index >= GetCount()) return CB_ERR;
  items_[index].data = data;
  return 0;
}

DWORD_PTR CGComboBox::GetItemData(int index) const {
  // CB_ERR cast to the unsigned type has all bits set, which is what a bad index returns.
  if (index < 0 || index >= GetCount()) return static_cast<DWORD_PTR>(CB_ERR);
  return items_[index].data;
}

int CGComboBox::GetLBText(int index, CString& text) const {
  if (index < 0 || index >= GetCount()) return CB_ERR;
  text = items_[index].text;
  return text.GetLength();
}

CString CGComboBox::GetLBText(int index) const {
  CString text;
  GetLBText(index, text);
  return text;
}

int CGComboBox::GetLBTextLen(int index) const {
  return index >= 0 && index < GetCount() ? items_[index].text.GetLength() : CB_ERR;
}

int CGComboBox::Find(int startAfter, LPCWSTR text, bool exact) const {
  const int count = GetCount();
  if (count == 0 || !text) return CB_ERR;
  const CString wanted(text);
  // Searching starts one past startAfter and wraps. Example: with 5 strings and startAfter 3, the
  // order is 4, 0, 1, 2, 3.
  const int start = startAfter < 0 || startAfter >= count ? 0 : startAfter + 1;
  for (int n = 0; n < count; ++n) {
    const int i = (start + n) % count;
    const CString& s = items_[i].text;
    // A prefix match compares the first wanted.GetLength() characters. A string shorter than the
    // prefix matches only if it equals the prefix without regard to case.
    if (exact ? s.CompareNoCase(wanted) == 0 : s.Left(wanted.GetLength()).CompareNoCase(wanted) == 0) return i;
  }
  return CB_ERR;
}

int CGComboBox::FindString(int startAfter, LPCWSTR prefix) const { return Find(startAfter, prefix, false); }

int CGComboBox::FindStringExact(int startAfter, LPCWSTR text) const { return Find(startAfter, text, true); }

int CGComboBox::SelectString(int startAfter, LPCWSTR prefix) {
  const int found = FindString(startAfter, prefix);
  if (found == CB_ERR) return CB_ERR;
  SetCurSel(found);
  return found;
}

void CGComboBox::SetCheck(BOOL check) {
  check_ = check != FALSE;
  Invalidate();
}

void CGComboBox::SetTextColor(COLORREF color) {
  textColor_ = color;
  Invalidate();
}

void CGComboBox::SetImages(HBITMAP normal, HBITMAP hot) {
  images_[0] = normal;
  images_[1] = hot;
  Invalidate();
}

void CGComboBox::Choose(int index) {
  // Out-of-range indexes and the current selection are ignored, so no CBN_SELCHANGE is sent for a
  // choice that changes nothing.
  if (index < 0 || index >= GetCount() || index == cur_) return;
  SetCurSel(index);
  SendCommand(*this, CBN_SELCHANGE);
}

int CGComboBox::ShowDropDown() {
  if (items_.empty()) return -1;
  ModalRequest request;
  request.kind = ModalRequest::Kind::Menu;
  request.name = L"CGComboBox";
  request.owner = m_hWnd;
  for (int i = 0; i < GetCount(); ++i)
    request.menu.push_back(
        MenuItemTemplate{static_cast<UINT>(i + 1), items_[i].text, i == cur_ ? MF_CHECKED : MF_STRING, {}});
  CRect window;
  GetWindowRect(&window);
  // GetWindowRect gives screen coordinates, so the menu opens below the box's lower-left corner.
  request.point = CPoint(window.left, window.bottom);
  const HWND self = m_hWnd;
  const INT_PTR chosen = PresentModal(request).result;
  // The control may have been destroyed or its strings changed during the modal loop, so the
  // handle and the range are checked again.
  if (!IsWindow(self) || chosen < 1 || chosen > GetCount()) return -1;
  Choose(static_cast<int>(chosen - 1));
  return static_cast<int>(chosen - 1);
}

LRESULT CGComboBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      tip_.Cancel(*this);
      const HWND self = m_hWnd;
      if (CWnd::GetFocus() != this) SetFocus();
      // Setting the focus runs focus handlers that may destroy the control.
      if (!IsWindow(self)) return 0;
      SendCommand(*this, CBN_FACECLICKED);
      if (IsWindow(self)) ShowDropDown();
      return 0;
    }
    case WM_MOUSEMOVE: {
      host_sdk::TrackMouseLeave(*this);
      if (!hot_) Invalidate();
      hot_ = true;
      tip_.OnMouseMove(*this);
      return 0;
    }
    case WM_MOUSELEAVE:
      tip_.Cancel(*this);
      if (hot_) Invalidate();
      hot_ = false;
      return 0;
    case WM_KEYDOWN:
      // All keys are consumed. Down with no selection (-1) selects string 0; Up at 0 or -1 does
      // nothing.
      if (wParam == VK_UP && cur_ > 0) Choose(cur_ - 1);
      else if (wParam == VK_DOWN && cur_ + 1 < GetCount()) Choose(cur_ + 1);
      else if (wParam == kKeyF4) ShowDropDown();
      return 0;
    case WM_TIMER:
      if (tip_.OnTimer(*this, wParam)) return 0;
      break;
    default:
      break;
  }
  return CControlWnd::WindowProc(message, wParam, lParam);
}

void CGComboBox::OnPaint(CDC& dc) {
  CRect client;
  GetClientRect(&client);
  const bool enabled = IsWindowEnabled() != FALSE;
  // Uses the hot picture while the mouse is over the box if one is set, otherwise the normal one;
  // with neither, a flat face is drawn.
  if (HBITMAP picture = hot_ && images_[1] ? images_[1] : images_[0]) {
    host_sdk::StretchBitmap(dc, picture, client);
  } else {
    dc.FillSolidRect(&client, hot_ && enabled ? host_sdk::kControlFaceHot : host_sdk::kWindowFill);
    CBrush border(host_sdk::kControlBorder);
    dc.FrameRect(&client, &border);
    host_sdk::DrawArrow(dc, CRect(client.right - kArrowWidth, client.top, client.right, client.bottom), false,
                        enabled ? host_sdk::kControlText : host_sdk::kControlTextDisabled);
  }
  CRect text = client;
  text.DeflateRect(6, 0);
  // The text is kept 6 pixels from each side and clear of the arrow strip, and a check mark pushes
  // it 14 pixels further right.
  text.right -= kArrowWidth;
  if (check_) {
    host_sdk::DrawControlText(dc, L"\x2713", text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, GetFont(),
                              enabled ? host_sdk::kHighlight : host_sdk::kControlTextDisabled);
    text.left += 14;
  }
  CString current;
  GetWindowText(current);
  host_sdk::DrawControlText(dc, current, text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX,
                            GetFont(), enabled ? textColor_ : host_sdk::kControlTextDisabled);
}
