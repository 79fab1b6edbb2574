// The list-view control: mouse, keys, hover and label editing.

#include <algorithm>
#include <cstdlib>

#include "host_sdk/ui/controls_edit.h"
#include "host_sdk/ui/controls_input.h"
#include "host_sdk/ui/controls_tooltip.h"
#include "host_sdk/ui/listview.h"

namespace {

// This is the delay armed on release after a plain click on the label of the focused item that is
// also the only selection.
constexpr UINT kEditDelayMs = 500;
constexpr UINT kLabelEditId = 1;

// Translates the modifier bits of a mouse message. Those bits carry no Alt state, so LVKF_ALT is
// never set here.
UINT KeyFlags(WPARAM keys) {
  UINT flags = 0;
  if (keys & MK_CONTROL) flags |= LVKF_CONTROL;
  if (keys & MK_SHIFT) flags |= LVKF_SHIFT;
  return flags;
}

// The modifiers held as the key came, for the parent that reads them from
// the notification rather than asking the key state itself.
UINT HeldKeyFlags() {
  // GetKeyState is negative while a key is down, so each held modifier sets its flag.
  UINT flags = 0;
  if (GetKeyState(static_cast<int>(VK_MENU)) < 0) flags |= LVKF_ALT;
  if (GetKeyState(static_cast<int>(VK_CONTROL)) < 0) flags |= LVKF_CONTROL;
  if (GetKeyState(static_cast<int>(VK_SHIFT)) < 0) flags |= LVKF_SHIFT;
  return flags;
}

}  // namespace

// The in-place editor of a label: Enter keeps the text, Escape drops it, and
// losing the focus keeps it.
class ListLabelEdit : public CEdit {
 public:
  explicit ListLabelEdit(CListCtrl& list) : list_(list) {}

  // Enter and Escape are acted on at key-down, where Enter commits and Escape cancels. Their
  // WM_CHAR is swallowed so the edit never receives the character.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
      list_.EndLabelEdit(wParam == VK_RETURN);
      return 0;
    }
    if (message == WM_CHAR && (wParam == VK_RETURN || wParam == VK_ESCAPE)) return 0;
    // Default focus handling runs first. The edit then commits only if its window still exists and
    // it is still the list's current editor, so an editor that is already being retired does not
    // end a newer one.
    if (message == WM_KILLFOCUS) {
      const HWND self = m_hWnd;
      CEdit::WindowProc(message, wParam, lParam);
      if (IsWindow(self) && list_.edit_.get() == this) list_.EndLabelEdit(true);
      return 0;
    }
    return CEdit::WindowProc(message, wParam, lParam);
  }

 private:
  CListCtrl& list_;
};

// ---------------------------------------------------------------------------
// Mouse

void CListCtrl::OnButtonDown(UINT message, WPARAM keys, CPoint point) {
  // Any label edit is committed, the pending edit timer and candidate are dropped, the tip is
  // hidden and the list takes focus. Each of these can run other code, so the window is rechecked
  // after them.
  const HWND self = m_hWnd;
  if (edit_) EndLabelEdit(true);
  if (!IsWindow(self)) return;
  KillTimer(kEditTimer);
  editCandidate_ = -1;
  HideInfoTip();
  if (CWnd::GetFocus() != this) SetFocus();
  if (!IsWindow(self)) return;

  const bool ctrl = (keys & MK_CONTROL) != 0;
  const bool shift = (keys & MK_SHIFT) != 0;
  const bool single = (GetStyle() & LVS_SINGLESEL) != 0;
  const bool left = message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK;
  const bool dbl = message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK;
  UINT hitFlags = 0;
  const int item = HitTest(point, &hitFlags);

  // The press is recorded for OnButtonUp and OnMouseMove, and capture makes sure the release
  // arrives even outside the list.
  pressButton_ = left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
  pressItem_ = item;
  pressPoint_ = point;
  pressDeferSelect_ = false;
  pressEditCandidate_ = false;
  dragging_ = false;
  ::SetCapture(m_hWnd);

  bool alive = true;
  if (left) {
    // A later in-place edit is possible only after a single left click with no modifiers, in
    // LVS_EDITLABELS style, on the label of the item that is already focused and is the sole
    // selection.
    pressEditCandidate_ = !dbl && item >= 0 && !ctrl && !shift && (GetStyle() & LVS_EDITLABELS) &&
                          (hitFlags & LVHT_ONITEMLABEL) && item == focusItem_ &&
                          GetItemState(item, LVIS_SELECTED) && GetSelectedCount() == 1;
    // Clicking empty space clears the selection unless Ctrl or Shift is held, in which case the
    // selection is left as it was.
    if (item < 0) {
      if (!ctrl && !shift) alive = DeselectAllExcept(-1);
    } else if (single) {
      if (ctrl && GetItemState(item, LVIS_SELECTED))
        alive = FocusAndSet(item, 0, LVIS_SELECTED);
      else
        alive = SelectOnly(item, true);
      selectionMark_ = item;
    } else if (shift) {
      // The range runs from the selection mark, or from item 0 when there is no mark. The mark
      // itself is left unchanged, so repeated Shift-clicks pivot around the same anchor.
      const int anchor = selectionMark_ >= 0 ? selectionMark_ : 0;
      alive = SelectRange(anchor, item, ctrl, item) && FocusAndSet(item, LVIS_SELECTED, LVIS_SELECTED);
    } else if (ctrl) {
      const UINT selected = GetItemState(item, LVIS_SELECTED);
      // Ctrl-click toggles only this item's selection, focuses it and moves the anchor to it.
      alive = FocusAndSet(item, selected ? 0 : LVIS_SELECTED, LVIS_SELECTED);
      selectionMark_ = item;
    } else if (GetItemState(item, LVIS_SELECTED) && GetSelectedCount() > 1) {
      // Keep the group for a drag; a click without one narrows it on the way up.
      alive = SetFocusItem(item);
      pressDeferSelect_ = true;
      selectionMark_ = item;
    } else {
      alive = SelectOnly(item, true);
      selectionMark_ = item;
    }
  } else {
    if (item >= 0) {
      // A right press on a selected item only focuses it and keeps the current selection. On an
      // unselected item it makes that item the only selection. On empty space the selection is
      // cleared unless Ctrl is held.
      alive = GetItemState(item, LVIS_SELECTED) ? SetFocusItem(item) : SelectOnly(item, true);
      selectionMark_ = item;
    } else if (!ctrl) {
      alive = DeselectAllExcept(-1);
    }
  }
  if (!alive || !IsWindow(self)) return;
  OnItemPressed(item);
  if (!IsWindow(self)) return;

  // A left double-click sets suppressClick_ so the matching release sends no NM_CLICK. Activation
  // follows only if the NM_DBLCLK notification succeeds and an item was hit.
  if (dbl && left) {
    suppressClick_ = true;
    NMITEMACTIVATE info;
    info.iItem = item;
    info.ptAction = point;
    info.uKeyFlags = KeyFlags(keys);
    if (!Notify(info.hdr, NM_DBLCLK)) return;
    if (item >= 0) OnItemActivated(item);
  }
}

void CListCtrl::OnButtonUp(UINT message, WPARAM keys, CPoint point) {
  const bool left = message == WM_LBUTTONUP;
  const UINT expected = left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
  // A release is handled only for the button that started the press. For example, a right release
  // after a left press is ignored, and clearing pressButton_ stops a second release from being
  // handled.
  if (pressButton_ != expected) return;
  pressButton_ = 0;
  if (::GetCapture() == m_hWnd) ReleaseCapture();
  // Ending a drag sends no click notification.
  if (dragging_) {
    dragging_ = false;
    OnDragEnd(point);
    return;
  }
  const HWND self = m_hWnd;
  if (left) {
    // The group that was kept at the press in case of a drag is now narrowed to the pressed item.
    // The index is checked again because items may have been removed in the meantime.
    if (pressDeferSelect_ && pressItem_ >= 0 && pressItem_ < GetItemCount()) {
      pressDeferSelect_ = false;
      if (!SelectOnly(pressItem_, true) || !IsWindow(self)) return;
    }
    if (std::exchange(suppressClick_, false)) return;
    const int item = HitTest(point);
    // The edit timer is armed only when the release falls on the same item as the press, with
    // editCandidate_ naming that item.
    if (pressEditCandidate_ && item == pressItem_) {
      editCandidate_ = item;
      SetTimer(kEditTimer, kEditDelayMs);
    }
    NMITEMACTIVATE info;
    info.iItem = item;
    info.ptAction = point;
    info.uKeyFlags = KeyFlags(keys);
    Notify(info.hdr, NM_CLICK);
  } else {
    NMITEMACTIVATE info;
    info.iItem = HitTest(point);
    info.ptAction = point;
    info.uKeyFlags = KeyFlags(keys);
    Notify(info.hdr, NM_RCLICK);
  }
}

void CListCtrl::OnMouseMove(WPARAM keys, CPoint point) {
  host_sdk::TrackMouseLeave(*this);

  // The drag test only counts while the button that started the press is still down according to
  // the message's key bits.
  const bool held = pressButton_ == WM_LBUTTONDOWN ? (keys & MK_LBUTTON) != 0
                                                   : pressButton_ == WM_RBUTTONDOWN && (keys & MK_RBUTTON) != 0;
  // A drag begins once the pointer moves more than kDragDistance in either axis from the press
  // point. Clearing the deferred selection and the edit candidate stops the later release from
  // narrowing the selection or arming an edit.
  if (held && !dragging_ && pressItem_ >= 0 &&
      (std::abs(point.x - pressPoint_.x) > kDragDistance || std::abs(point.y - pressPoint_.y) > kDragDistance)) {
    dragging_ = true;
    pressDeferSelect_ = false;
    pressEditCandidate_ = false;
    if (::GetCapture() == m_hWnd) ReleaseCapture();
    NMLISTVIEW info;
    info.iItem = pressItem_;
    info.ptAction = pressPoint_;
    // The item's data is filled in only when the list stores its own items and the pressed index
    // still exists.
    if (!IsOwnerData() && pressItem_ < GetItemCount()) info.lParam = items_[static_cast<std::size_t>(pressItem_)].data;
    const HWND self = m_hWnd;
    if (!Notify(info.hdr, pressButton_ == WM_LBUTTONDOWN ? LVN_BEGINDRAG : LVN_BEGINRDRAG)) return;
    if (!IsWindow(self)) return;
    OnDragStarted(pressItem_);
    if (IsWindow(self)) OnDragMove(point);
    return;
  }
  // While dragging, a true result from OnDragMove consumes the move. Otherwise the move falls
  // through to hot tracking.
  if (dragging_ && OnDragMove(point)) return;

  // While a label is being edited, no item becomes hot.
  const int item = editItem_ >= 0 ? -1 : HitTest(point);
  NMLISTVIEW info;
  info.iItem = item;
  info.ptAction = point;
  LRESULT answer = 0;
  if (!Notify(info.hdr, LVN_HOTTRACK, &answer)) return;
  // A nonzero answer to LVN_HOTTRACK keeps the current hot item. The hover timer is restarted on
  // every move either way.
  if (answer == 0 && item != hotItem_) {
    HideInfoTip();
    SetHotItem(item);
  }
  StartHover(point);
}

void CListCtrl::StartHover(CPoint point) {
  hoverPoint_ = point;
  // Re-arming the timer on every move means NM_HOVER fires only once the pointer has rested for
  // hoverTime_.
  SetTimer(kHoverTimer, hoverTime_);
}

void CListCtrl::OnMouseLeave() {
  KillTimer(kHoverTimer);
  SetHotItem(-1);
  HideInfoTip();
}

void CListCtrl::OnHoverTimer() {
  // Hover does nothing during a label edit. A tip appears only with LVS_EX_INFOTIP set and an item
  // under the pointer.
  if (editItem_ >= 0) return;
  NMHDR hover;
  LRESULT answer = 0;
  if (!Notify(hover, NM_HOVER, &answer)) return;
  if ((exStyle_ & LVS_EX_INFOTIP) && hotItem_ >= 0) ShowInfoTip();
}

void CListCtrl::ShowInfoTip() {
  // The parent writes the tip into a 1024-character buffer. The last character is forced to zero
  // so text without a terminator stays bounded. Empty text shows no tip, and the tip is placed
  // kTipOffset below the cursor.
  wchar_t buffer[1024] = {0};
  NMLVGETINFOTIPW tip;
  tip.pszText = buffer;
  tip.cchTextMax = 1024;
  tip.iItem = hotItem_;
  if (!IsOwnerData()) tip.lParam = items_[static_cast<std::size_t>(hotItem_)].data;
  if (!Notify(tip.hdr, LVN_GETINFOTIPW)) return;
  buffer[1023] = 0;
  infoTip_ = buffer;
  if (infoTip_.IsEmpty()) return;
  POINT cursor;
  GetCursorPos(&cursor);
  cursor.y += kTipOffset;
  CGToolTipWnd::Instance().ShowText(infoTip_, cursor);
}

void CListCtrl::HideInfoTip() {
  // The shared tooltip is hidden only when this list put text in it, so a tip shown for another
  // owner is left alone.
  if (infoTip_.IsEmpty()) return;
  infoTip_.Empty();
  CGToolTipWnd::Instance().Hide();
}

// ---------------------------------------------------------------------------
// Keys

void CListCtrl::OnKeyDown(UINT key) {
  // The parent sees the key first, and a false result from Notify stops all handling. On an empty
  // list, keys do nothing further.
  NMLVKEYDOWN info;
  info.wVKey = static_cast<WORD>(key);
  info.flags = HeldKeyFlags();
  if (!Notify(info.hdr, LVN_KEYDOWN)) return;
  const int count = GetItemCount();
  if (count == 0) return;
  const int focus = focusItem_;
  const bool ctrl = GetKeyState(static_cast<int>(VK_CONTROL)) < 0;
  int target = -1;
  switch (key) {
    case VK_UP:
      // With no focused item, movement keys go to item 0. At an edge NeighbourItem returns -1, and
      // then nothing moves.
      target = focus < 0 ? 0 : NeighbourItem(focus, LVNI_ABOVE);
      break;
    case VK_DOWN:
      target = focus < 0 ? 0 : NeighbourItem(focus, LVNI_BELOW);
      break;
    case VK_LEFT:
    case VK_RIGHT:
      // In report view, Left and Right scroll sideways by one row height instead of moving the
      // focus.
      if (IsReportView()) {
        Scroll(CSize(key == VK_LEFT ? -RowHeight() : RowHeight(), 0));
        return;
      }
      target = focus < 0 ? 0 : NeighbourItem(focus, key == VK_LEFT ? LVNI_TOLEFT : LVNI_TORIGHT);
      break;
    case VK_HOME:
      target = 0;
      break;
    case VK_END:
      target = count - 1;
      break;
    case VK_PRIOR:
    case VK_NEXT: {
      int step;
      if (IsReportView()) {
        // A page is one row less than a full page, but at least 1; in icon view it is the visible
        // rows times items per row. The result is clamped, so with 50 items, focus 45 and a step
        // of 9, Page Down goes to 49.
        step = std::max(GetCountPerPage() - 1, 1);
      } else {
        const int rows = std::max(1, static_cast<int>(GetItemArea().Height() / std::max<LONG>(1, GetIconSpacing().cy)));
        step = rows * ItemsPerRow();
      }
      const int from = std::max(focus, 0);
      target = std::clamp(key == VK_PRIOR ? from - step : from + step, 0, count - 1);
      break;
    }
    case VK_SPACE:
      if (focus < 0) return;
      // Ctrl+Space toggles the focused item when multiple selection is allowed; otherwise Space
      // makes it the only selection. The anchor moves to the focus either way.
      if (ctrl && !(GetStyle() & LVS_SINGLESEL)) {
        ChangeState(focus, GetItemState(focus, LVIS_SELECTED) ? 0 : LVIS_SELECTED, LVIS_SELECTED);
        selectionMark_ = focus;
      } else {
        SelectOnly(focus, true);
        selectionMark_ = focus;
      }
      return;
    default:
      return;
  }
  if (target >= 0) MoveFocusByKey(target);
}

void CListCtrl::MoveFocusByKey(int target) {
  // Shift extends from the anchor, or from the focus or 0 when there is none, and stores that
  // anchor so later Shift moves keep it. Ctrl alone moves only the focus. Otherwise the target
  // becomes the only selection and the new anchor.
  const bool ctrl = GetKeyState(static_cast<int>(VK_CONTROL)) < 0;
  const bool shift = GetKeyState(static_cast<int>(VK_SHIFT)) < 0;
  const bool single = (GetStyle() & LVS_SINGLESEL) != 0;
  const HWND self = m_hWnd;
  bool alive;
  if (!single && shift) {
    const int anchor = selectionMark_ >= 0 ? selectionMark_ : std::max(focusItem_, 0);
    selectionMark_ = anchor;
    alive = SelectRange(anchor, target, ctrl, target) && FocusAndSet(target, LVIS_SELECTED, LVIS_SELECTED);
  } else if (!single && ctrl) {
    alive = SetFocusItem(target);
  } else {
    alive = SelectOnly(target, true);
    selectionMark_ = target;
  }
  if (alive && IsWindow(self)) EnsureVisible(target, FALSE);
}

// ---------------------------------------------------------------------------
// Label editing

CEdit* CListCtrl::GetEditControl() const { return edit_.get(); }

CEdit* CListCtrl::EditLabel(int index) {
  const HWND self = m_hWnd;
  // Any open edit is committed first and the retired editor object is freed. The window and the
  // index are rechecked after the scroll and the text read, before the index is used.
  if (edit_) EndLabelEdit(true);
  if (!IsWindow(self) || index < 0 || index >= GetItemCount()) return nullptr;
  KillTimer(kEditTimer);
  retiredEdit_.reset();
  EnsureVisible(index, FALSE);
  const CString text = GetItemText(index, 0);
  if (!IsWindow(self) || index >= GetItemCount()) return nullptr;

  CRect place = ItemLabelRect(index);
  // The editor is made at least kMinRowHeight tall even when the label row is shorter.
  if (place.Height() < kMinRowHeight) place.bottom = place.top + kMinRowHeight;
  auto edit = std::make_unique<ListLabelEdit>(*this);
  // The editor is created without WS_VISIBLE and shown only after the parent has not refused the
  // edit.
  if (!edit->Create(WS_CHILD | ES_AUTOHSCROLL, place, this, kLabelEditId)) return nullptr;
  edit->SetFont(GetFont(), FALSE);
  // The limit leaves room for the terminator in the notification buffer, which holds
  // kDispInfoTextCapacity characters.
  edit->LimitText(kDispInfoTextCapacity - 1);
  edit->SetWindowText(text);
  edit_ = std::move(edit);
  editItem_ = index;

  // The parent sees the edit control already there and may adjust it.
  wchar_t buffer[kDispInfoTextCapacity];
  const int n = std::min(text.GetLength(), kDispInfoTextCapacity - 1);
  std::copy_n(text.GetString(), n, buffer);
  buffer[n] = 0;
  NMLVDISPINFOW info;
  info.item.mask = LVIF_TEXT | LVIF_STATE | LVIF_PARAM;
  info.item.iItem = index;
  info.item.pszText = buffer;
  info.item.cchTextMax = kDispInfoTextCapacity;
  info.item.state = GetItemState(index, ~0u);
  if (!IsOwnerData()) info.item.lParam = items_[static_cast<std::size_t>(index)].data;
  LRESULT refused = 0;
  if (!Notify(info.hdr, LVN_BEGINLABELEDITW, &refused)) return nullptr;
  // edit_ can be empty here if the edit was ended during the notification.
  if (!edit_) return nullptr;
  // A nonzero reply refuses the edit, so the editor is destroyed and no item counts as being
  // edited.
  if (refused) {
    editItem_ = -1;
    std::unique_ptr<CEdit> gone = std::move(edit_);
    gone->DestroyWindow();
    return nullptr;
  }
  edit_->ShowWindow(SW_SHOW);
  edit_->SetSel(0, -1);
  edit_->SetFocus();
  InvalidateItem(index);
  return edit_.get();
}

void CListCtrl::CancelEditLabel() { EndLabelEdit(false); }

void CListCtrl::EndLabelEdit(bool commit) {
  // endingEdit_ blocks re-entry, for example from the editor's WM_KILLFOCUS when it is hidden. The
  // text and the focus are read before hiding.
  if (!edit_ || endingEdit_) return;
  endingEdit_ = true;
  const int item = editItem_;
  CString text;
  edit_->GetWindowText(text);
  const bool hadFocus = CWnd::GetFocus() == edit_.get();
  edit_->ShowWindow(SW_HIDE);

  std::vector<wchar_t> buffer(text.GetString(), text.GetString() + text.GetLength() + 1);
  NMLVDISPINFOW info;
  info.item.mask = LVIF_TEXT;
  info.item.iItem = item;
  // Cancelling sends a null pszText with zero capacity. Committing passes a copy of the text with
  // its terminator.
  info.item.pszText = commit ? buffer.data() : nullptr;
  info.item.cchTextMax = commit ? static_cast<int>(buffer.size()) : 0;
  if (!IsOwnerData() && item >= 0 && item < GetItemCount()) {
    info.item.mask |= LVIF_PARAM;
    info.item.lParam = items_[static_cast<std::size_t>(item)].data;
  }
  LRESULT keep = 0;
  if (!Notify(info.hdr, LVN_ENDLABELEDITW, &keep)) return;
  endingEdit_ = false;
  editItem_ = -1;
  // The item's text is stored only for a commit that the parent accepts with a nonzero reply, on a
  // list that holds its own items, and for an index that still exists.
  if (commit && keep && !IsOwnerData() && item >= 0 && item < GetItemCount()) SetItemText(item, 0, buffer.data());
  // The edit may be in the middle of its own handler: its window goes now,
  // the object with the next edit or the list.
  retiredEdit_ = std::move(edit_);
  // The object stays in retiredEdit_ until the next EditLabel resets it.
  retiredEdit_->DestroyWindow();
  // Focus returns to the list only if the editor held it.
  if (hadFocus) SetFocus();
  InvalidateItem(item);
}
