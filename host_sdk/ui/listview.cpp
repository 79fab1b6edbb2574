// The list-view control: items, states, columns, look and notifications.

#include "host_sdk/ui/listview.h"

#include <algorithm>

#include "host_sdk/ui/controls_edit.h"
#include "host_sdk/ui/controls_input.h"
#include "host_sdk/gdi/gdi_objects.h"

namespace {

// Copies at most length - 1 characters and always terminates: "hello" into length 3 gives "he". A
// null buffer or a length of 0 or less writes nothing.
void CopyText(const CString& text, LPWSTR buffer, int length) {
  if (!buffer || length <= 0) return;
  const int n = std::min(text.GetLength(), length - 1);
  std::copy_n(text.GetString(), n, buffer);
  buffer[n] = 0;
}

// Moves an index that refers to an item when an item is inserted (delta 1)
// or removed (delta -1) at position at.
void ShiftIndex(int& index, int at, int delta) {
  // A negative index means "none". Removing the referenced item sets it to -1, and indexes at or
  // after the position shift. Inserting at 2 turns 2 into 3 and leaves 1 alone; removing at 2
  // turns 2 into -1 and 5 into 4.
  if (index < 0) return;
  if (delta < 0 && index == at) {
    index = -1;
  } else if (index >= at) {
    index += delta;
  }
}

}  // namespace

CListCtrl::CListCtrl() = default;

CListCtrl::~CListCtrl() {
  DestroyWindow();
  // The background bitmap belongs to the list and is deleted with it.
  if (background_) ::DeleteObject(static_cast<HGDIOBJ>(background_));
}

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  // Creates the window as a SysListView32-class CWnd.
  return CWnd::Create(L"SysListView32", L"", style, rect, parent, id);
}

bool CListCtrl::Notify(NMHDR& header, UINT code, LRESULT* result) {
  // Returns whether the window outlived the parent's handling; callers stop using members when it
  // is false. The parent's answer is stored only when result is given.
  const HWND self = m_hWnd;
  const LRESULT r = host_sdk::SendNotify(*this, header, code);
  if (result) *result = r;
  return IsWindow(self) != FALSE;
}

// ---------------------------------------------------------------------------
// Items

int CListCtrl::GetItemCount() const { return static_cast<int>(states_.size()); }

BOOL CListCtrl::SetItemCount(int count) { return SetItemCountEx(count); }

BOOL CListCtrl::SetItemCountEx(int count, DWORD) {
  if (count < 0) return FALSE;
  // Negative counts are refused. For lists without owner data the count is only a hint, and
  // nothing changes.
  if (!IsOwnerData()) return TRUE;  // other lists only reserve room
  // An edit on an item about to vanish is cancelled first.
  if (editItem_ >= count) CancelEditLabel();
  // Owner data may now show other items under the same indexes.
  HideInfoTip();
  // New items start with no state bits, and every index at or past the new count is reset to -1.
  states_.resize(static_cast<std::size_t>(count), 0);
  if (focusItem_ >= count) focusItem_ = -1;
  if (selectionMark_ >= count) selectionMark_ = -1;
  if (hotItem_ >= count) hotItem_ = -1;
  if (pressItem_ >= count) pressItem_ = -1;
  ClampScroll();
  Invalidate();
  UpdateScrollState();
  return TRUE;
}

int CListCtrl::InsertItem(int index, LPCWSTR text, int image) {
  LVITEMW item;
  item.mask = LVIF_TEXT | LVIF_IMAGE;
  item.iItem = index;
  item.pszText = const_cast<LPWSTR>(text);
  item.iImage = image;
  return InsertItem(&item);
}

int CListCtrl::InsertItem(const LVITEMW* item) {
  // Owner-data lists and sub-item inserts are refused. The index is clamped to 0..count: -5
  // becomes 0, and 99 with 3 items becomes 3.
  if (!item || IsOwnerData() || item->iSubItem != 0) return -1;
  const int count = GetItemCount();
  int index = std::clamp(item->iItem, 0, count);
  ItemData data;
  if (item->mask & LVIF_TEXT) {
    // The callback marker makes GetItemText ask the parent; a null text is stored as empty.
    if (item->pszText == LPSTR_TEXTCALLBACKW)
      data.callbackText = true;
    else
      data.texts.emplace_back(item->pszText ? item->pszText : L"");
  }
  if (item->mask & LVIF_IMAGE) data.image = item->iImage;
  if (item->mask & LVIF_PARAM) data.data = item->lParam;
  // Sorted lists place a new item by its text, ignoring case.
  const DWORD style = GetStyle();
  // Sorted lists ignore the requested index. They scan for the first item that sorts after the
  // key, so equal keys go after existing ones: ascending "a", "c" with key "B" gives index 1.
  // Items with callback text keep the requested index.
  if ((style & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) && !data.callbackText) {
    const CString key = data.texts.empty() ? CString() : data.texts.front();
    const bool ascending = (style & LVS_SORTASCENDING) != 0;
    index = 0;
    while (index < count) {
      const CString other = items_[static_cast<std::size_t>(index)].texts.empty()
                                ? CString()
                                : items_[static_cast<std::size_t>(index)].texts.front();
      const int c = _wcsicmp(other, key);
      if (ascending ? c > 0 : c < 0) break;
      ++index;
    }
  }
  items_.insert(items_.begin() + index, std::move(data));
  states_.insert(states_.begin() + index, 0);
  // Shifts every stored index so it still names the same item.
  for (int* ref : {&focusItem_, &selectionMark_, &hotItem_, &editItem_, &pressItem_}) ShiftIndex(*ref, index, 1);
  if (item->mask & LVIF_STATE) {
    // The focus bit is kept out of the direct write and goes through SetFocusItem, which takes it
    // from the old item and notifies.
    const UINT mask = item->stateMask & ~LVIS_FOCUSED;
    states_[static_cast<std::size_t>(index)] = item->state & mask;
    if (item->stateMask & item->state & LVIS_FOCUSED) SetFocusItem(index);
  }
  Invalidate();
  UpdateScrollState();
  return index;
}

BOOL CListCtrl::DeleteItem(int index) {
  if (index < 0 || index >= GetItemCount()) return FALSE;
  // Cancelling the edit can run notifications that change the list, hence the second range check.
  if (editItem_ == index) CancelEditLabel();
  if (index >= GetItemCount()) return FALSE;
  // The items under the pointer move up: the tip may name another's.
  HideInfoTip();
  states_.erase(states_.begin() + index);
  // Owner-data lists keep only states, not item data.
  if (!IsOwnerData()) items_.erase(items_.begin() + index);
  for (int* ref : {&focusItem_, &selectionMark_, &hotItem_, &editItem_, &pressItem_}) ShiftIndex(*ref, index, -1);
  ClampScroll();
  Invalidate();
  UpdateScrollState();
  return TRUE;
}

BOOL CListCtrl::DeleteAllItems() {
  // Cancels any edit, clears every index and scrolls back to the top.
  CancelEditLabel();
  HideInfoTip();
  states_.clear();
  items_.clear();
  focusItem_ = selectionMark_ = hotItem_ = pressItem_ = -1;
  scrollY_ = topIndex_ = 0;
  Invalidate();
  UpdateScrollState();
  return TRUE;
}

BOOL CListCtrl::SetItemText(int index, int subItem, LPCWSTR text) {
  if (IsOwnerData() || index < 0 || index >= GetItemCount() || subItem < 0) return FALSE;
  ItemData& data = items_[static_cast<std::size_t>(index)];
  // For sub-item 0 the marker turns asking the parent on or off. The text vector grows to reach
  // subItem, leaving empty texts in between, and the marker or a null pointer stores an empty
  // text.
  if (subItem == 0) data.callbackText = text == LPSTR_TEXTCALLBACKW;
  if (data.texts.size() <= static_cast<std::size_t>(subItem)) data.texts.resize(static_cast<std::size_t>(subItem) + 1);
  data.texts[static_cast<std::size_t>(subItem)] = text && text != LPSTR_TEXTCALLBACKW ? text : L"";
  InvalidateItem(index);
  return TRUE;
}

// buffer must hold kDispInfoTextCapacity characters and is cleared first, so an unfilled answer
// reads empty. Returns false, leaving answer untouched, when the window was destroyed during the
// notification.
bool CListCtrl::DispInfo(int index, int subItem, UINT mask, LVITEMW& answer, wchar_t* buffer) const {
  NMLVDISPINFOW info;
  info.item.mask = mask;
  info.item.iItem = index;
  info.item.iSubItem = subItem;
  info.item.pszText = buffer;
  info.item.cchTextMax = kDispInfoTextCapacity;
  buffer[0] = 0;
  auto* self = const_cast<CListCtrl*>(this);
  if (!self->Notify(info.hdr, LVN_GETDISPINFOW)) return false;
  answer = info.item;
  return true;
}

CString CListCtrl::GetItemText(int index, int subItem) const {
  if (index < 0 || index >= GetItemCount() || subItem < 0) return CString();
  // Owner-data lists always ask the parent; other lists ask only for sub-item 0 marked with the
  // callback marker.
  const bool ask = IsOwnerData() || (subItem == 0 && items_[static_cast<std::size_t>(index)].callbackText);
  if (ask) {
    wchar_t buffer[kDispInfoTextCapacity];
    LVITEMW answer;
    if (!DispInfo(index, subItem, LVIF_TEXT, answer, buffer) || !answer.pszText ||
        answer.pszText == LPSTR_TEXTCALLBACKW)
      return CString();
    // The parent may point at its own text instead of filling the buffer.
    if (answer.pszText == buffer) return CString(buffer);
    return CString(answer.pszText);
  }
  const ItemData& data = items_[static_cast<std::size_t>(index)];
  // A sub-item that has no stored text reads as empty.
  return static_cast<std::size_t>(subItem) < data.texts.size() ? data.texts[static_cast<std::size_t>(subItem)]
                                                                 : CString();
}

int CListCtrl::GetItemText(int index, int subItem, LPWSTR buffer, int length) const {
  const CString text = GetItemText(index, subItem);
  CopyText(text, buffer, length);
  // Returns the number of characters copied, not counting the terminator.
  return buffer && length > 0 ? std::min(text.GetLength(), length - 1) : 0;
}

BOOL CListCtrl::SetItemData(int index, DWORD_PTR data) {
  if (IsOwnerData() || index < 0 || index >= GetItemCount()) return FALSE;
  items_[static_cast<std::size_t>(index)].data = static_cast<LPARAM>(data);
  return TRUE;
}

DWORD_PTR CListCtrl::GetItemData(int index) const {
  LVITEMW item;
  item.mask = LVIF_PARAM;
  item.iItem = index;
  // Goes through GetItem, so owner-data lists ask the parent. Any failure gives 0.
  return GetItem(&item) ? static_cast<DWORD_PTR>(item.lParam) : 0;
}

BOOL CListCtrl::SetItem(const LVITEMW* item) {
  if (!item || item->iItem < 0 || item->iItem >= GetItemCount()) return FALSE;
  // The state is applied first, with its notifications; the count is checked again because a
  // handler may have removed items. Owner-data lists stop after the state.
  if (item->mask & LVIF_STATE) SetItemState(item->iItem, item->state, item->stateMask);
  if (IsOwnerData()) return TRUE;
  if (item->iItem >= GetItemCount()) return FALSE;
  if (item->mask & LVIF_TEXT) SetItemText(item->iItem, item->iSubItem, item->pszText);
  ItemData& data = items_[static_cast<std::size_t>(item->iItem)];
  // Image and data belong to sub-item 0 only, while the text goes to whatever sub-item is named.
  if (item->iSubItem == 0) {
    if (item->mask & LVIF_IMAGE) data.image = item->iImage;
    if (item->mask & LVIF_PARAM) data.data = item->lParam;
  }
  InvalidateItem(item->iItem);
  return TRUE;
}

BOOL CListCtrl::GetItem(LVITEMW* item) const {
  if (!item || item->iItem < 0 || item->iItem >= GetItemCount() || item->iSubItem < 0) return FALSE;
  const int index = item->iItem;
  // The state read is limited to the caller's stateMask.
  if (item->mask & LVIF_STATE) item->state = states_[static_cast<std::size_t>(index)] & item->stateMask;
  const UINT asked = item->mask & (LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM);
  // Owner data: one request to the parent covers every field asked for. If the window was
  // destroyed, the answer is FALSE.
  if (IsOwnerData() && asked) {
    wchar_t buffer[kDispInfoTextCapacity];
    LVITEMW answer;
    if (!DispInfo(index, item->iSubItem, asked, answer, buffer)) return FALSE;
    if (asked & LVIF_TEXT) {
      const wchar_t* text = answer.pszText && answer.pszText != LPSTR_TEXTCALLBACKW ? answer.pszText : L"";
      CopyText(CString(text), item->pszText, item->cchTextMax);
    }
    if (asked & LVIF_IMAGE) item->iImage = answer.iImage;
    if (asked & LVIF_PARAM) item->lParam = answer.lParam;
    return TRUE;
  }
  // Text goes through GetItemText, which may still ask the parent for callback text.
  if (asked & LVIF_TEXT) CopyText(GetItemText(index, item->iSubItem), item->pszText, item->cchTextMax);
  const ItemData& data = items_[static_cast<std::size_t>(index)];
  if (asked & LVIF_IMAGE) item->iImage = data.image;
  if (asked & LVIF_PARAM) item->lParam = data.data;
  return TRUE;
}

// ---------------------------------------------------------------------------
// States

UINT CListCtrl::GetItemState(int index, UINT mask) const {
  if (index < 0 || index >= GetItemCount()) return 0;
  return states_[static_cast<std::size_t>(index)] & mask;
}

bool CListCtrl::ChangeState(int index, UINT state, UINT mask) {
  // An index out of range counts as done, so loops go on. False comes only when the window was
  // destroyed by the notification.
  if (index < 0 || index >= GetItemCount()) return true;
  UINT& slot = states_[static_cast<std::size_t>(index)];
  const UINT old = slot;
  // Only the masked bits change: old SELECTED|FOCUSED with state 0 and mask FOCUSED gives
  // SELECTED. No change means no notification.
  const UINT now = (old & ~mask) | (state & mask);
  if (now == old) return true;
  slot = now;
  // Keeps focusItem_ in step with the focus bit.
  if (now & LVIS_FOCUSED)
    focusItem_ = index;
  else if (focusItem_ == index)
    focusItem_ = -1;
  InvalidateItem(index);
  NMLISTVIEW info;
  info.iItem = index;
  info.uNewState = now;
  info.uOldState = old;
  info.uChanged = LVIF_STATE;
  // Item data is reported only for lists that store it.
  if (!IsOwnerData()) info.lParam = items_[static_cast<std::size_t>(index)].data;
  return Notify(info.hdr, LVN_ITEMCHANGED);
}

bool CListCtrl::SetFocusItem(int index) {
  // The old focus item loses the bit first; the call stops if that destroys the window.
  if (focusItem_ >= 0 && focusItem_ != index && !ChangeState(focusItem_, 0, LVIS_FOCUSED)) return false;
  return ChangeState(index, LVIS_FOCUSED, LVIS_FOCUSED);
}

BOOL CListCtrl::SetItemState(int index, UINT state, UINT mask) {
  // Index -1 applies the change to every item.
  const bool single = (GetStyle() & LVS_SINGLESEL) != 0;
  if (index == -1) {
    // The focus belongs to one item at most: it can be taken from all, not given to all.
    const bool selecting = (mask & state & LVIS_SELECTED) != 0;
    // A single-selection list refuses selecting all items. A focus bit being set is dropped from
    // the mask, so -1 can only take focus away.
    if (single && selecting) return FALSE;
    UINT applied = mask;
    if (state & LVIS_FOCUSED) applied &= ~LVIS_FOCUSED;
    // Owner data: the bits are changed in bulk, with a single LVN_ITEMCHANGED for iItem -1. Its
    // old state is taken as the opposite of the new state.
    if (IsOwnerData()) {
      bool changed = false;
      for (UINT& s : states_) {
        const UINT now = (s & ~applied) | (state & applied);
        if (now != s) {
          changed = true;
          s = now;
        }
      }
      // If the focus bit was cleared, focusItem_ no longer names a focused item and is reset.
      if (focusItem_ >= 0 && !(states_[static_cast<std::size_t>(focusItem_)] & LVIS_FOCUSED)) focusItem_ = -1;
      if (!changed) return TRUE;
      Invalidate();
      NMLISTVIEW info;
      info.iItem = -1;
      info.uNewState = state & applied;
      info.uOldState = ~state & applied;
      info.uChanged = LVIF_STATE;
      Notify(info.hdr, LVN_ITEMCHANGED);
      return TRUE;
    }
    // Other lists change item by item, each with its own notification, and stop when the window is
    // gone.
    for (int i = 0; i < GetItemCount(); ++i)
      if (!ChangeState(i, state, applied)) return FALSE;
    return TRUE;
  }
  if (index < 0 || index >= GetItemCount()) return FALSE;
  // Selecting in a single-selection list first deselects the others. Setting focus first takes it
  // from the previous item.
  if (mask & state & LVIS_SELECTED && single && !DeselectAllExcept(index)) return FALSE;
  if (mask & state & LVIS_FOCUSED && focusItem_ >= 0 && focusItem_ != index &&
      !ChangeState(focusItem_, 0, LVIS_FOCUSED))
    return FALSE;
  return ChangeState(index, state, mask) ? TRUE : FALSE;
}

BOOL CListCtrl::SetItemState(int index, const LVITEMW* item) {
  return item ? SetItemState(index, item->state, item->stateMask) : FALSE;
}

// Each deselection notifies; the loop stops if the window was destroyed.
bool CListCtrl::DeselectAllExcept(int keep) {
  for (int i = 0; i < GetItemCount(); ++i) {
    if (i == keep || !(states_[static_cast<std::size_t>(i)] & LVIS_SELECTED)) continue;
    if (!ChangeState(i, 0, LVIS_SELECTED)) return false;
  }
  return true;
}

bool CListCtrl::SelectOnly(int index, bool focus) {
  if (!DeselectAllExcept(index)) return false;
  const UINT bits = LVIS_SELECTED | (focus ? LVIS_FOCUSED : 0);
  // The focus bit is optional and set together with the selection.
  return SetItemState(index, bits, bits) != FALSE;
}

bool CListCtrl::FocusAndSet(int index, UINT state, UINT mask) {
  // Like SetFocusItem, but the other bits change in the same step with one notification.
  if (focusItem_ >= 0 && focusItem_ != index && !ChangeState(focusItem_, 0, LVIS_FOCUSED)) return false;
  return ChangeState(index, state | LVIS_FOCUSED, mask | LVIS_FOCUSED);
}

bool CListCtrl::SelectRange(int from, int to, bool keepOthers, int skip) {
  // The ends may come in either order: 5 to 2 selects 2..5. Items outside are deselected unless
  // keepOthers is set, and skip is left untouched.
  if (from > to) std::swap(from, to);
  for (int i = 0; i < GetItemCount(); ++i) {
    if (i == skip) continue;
    const bool inside = i >= from && i <= to;
    if (inside) {
      if (!ChangeState(i, LVIS_SELECTED, LVIS_SELECTED)) return false;
    } else if (!keepOthers && !ChangeState(i, 0, LVIS_SELECTED)) {
      return false;
    }
  }
  return true;
}

int CListCtrl::GetNextItem(int start, UINT flags) const {
  const UINT direction = flags & (LVNI_ABOVE | LVNI_BELOW | LVNI_TOLEFT | LVNI_TORIGHT);
  // Direction flags go to NeighbourItem. Otherwise the scan runs forward from start + 1 for an
  // item with all the wanted bits; start -1 begins at 0, and with no state flags the next item is
  // returned.
  if (direction) return NeighbourItem(start, direction);
  const UINT want = flags & (LVNI_FOCUSED | LVNI_SELECTED | LVNI_CUT | LVNI_DROPHILITED);
  for (int i = std::max(start + 1, 0); i < GetItemCount(); ++i)
    if ((states_[static_cast<std::size_t>(i)] & want) == want) return i;
  return -1;
}

UINT CListCtrl::GetSelectedCount() const {
  return static_cast<UINT>(
      std::count_if(states_.begin(), states_.end(), [](UINT s) { return (s & LVIS_SELECTED) != 0; }));
}

int CListCtrl::SetSelectionMark(int index) {
  // An index out of range is stored as -1. The previous mark is returned.
  return std::exchange(selectionMark_, index >= -1 && index < GetItemCount() ? index : -1);
}

// ---------------------------------------------------------------------------
// Columns

int CListCtrl::InsertColumn(int index, LPCWSTR heading, int format, int width, int subItem) {
  LVCOLUMNW column;
  column.mask = LVCF_TEXT | LVCF_FMT;
  column.pszText = const_cast<LPWSTR>(heading);
  column.fmt = format;
  // -1 for the width or the sub-item leaves that field unset.
  if (width != -1) {
    column.mask |= LVCF_WIDTH;
    column.cx = width;
  }
  if (subItem != -1) {
    column.mask |= LVCF_SUBITEM;
    column.iSubItem = subItem;
  }
  return InsertColumn(index, &column);
}

int CListCtrl::InsertColumn(int index, const LVCOLUMNW* column) {
  if (!column || index < 0) return -1;
  // A negative index is refused, and an index past the end appends. An unset sub-item defaults to
  // the column's position, and the sort column shifts right.
  index = std::min(index, GetColumnCount());
  Column c;
  if (column->mask & LVCF_TEXT) c.heading = column->pszText ? column->pszText : L"";
  if (column->mask & LVCF_FMT) c.format = column->fmt & LVCFMT_JUSTIFYMASK;
  // A negative width is stored as 0; the format keeps only its justification bits.
  if (column->mask & LVCF_WIDTH) c.width = std::max(column->cx, 0);
  c.subItem = (column->mask & LVCF_SUBITEM) ? column->iSubItem : index;
  columns_.insert(columns_.begin() + index, c);
  if (sortColumn_ >= index) ++sortColumn_;
  Invalidate();
  if (header_) header_->Invalidate();
  UpdateScrollState();
  return index;
}

BOOL CListCtrl::DeleteColumn(int index) {
  if (index < 0 || index >= GetColumnCount()) return FALSE;
  columns_.erase(columns_.begin() + index);
  // Deleting the sorted column removes the arrow; a later sorted column moves left.
  if (sortColumn_ == index)
    sortColumn_ = -1;
  else if (sortColumn_ > index)
    --sortColumn_;
  Invalidate();
  if (header_) header_->Invalidate();
  UpdateScrollState();
  return TRUE;
}

BOOL CListCtrl::SetColumnWidth(int index, int width) {
  if (index < 0 || index >= GetColumnCount()) return FALSE;
  columns_[static_cast<std::size_t>(index)].width = std::max(width, 0);
  // A new width changes the content width, so the scroll position is clamped again.
  ClampScroll();
  Invalidate();
  if (header_) header_->Invalidate();
  UpdateScrollState();
  return TRUE;
}

int CListCtrl::GetColumnWidth(int index) const {
  return index >= 0 && index < GetColumnCount() ? columns_[static_cast<std::size_t>(index)].width : 0;
}

BOOL CListCtrl::GetColumn(int index, LVCOLUMNW* column) const {
  if (!column || index < 0 || index >= GetColumnCount()) return FALSE;
  const Column& c = columns_[static_cast<std::size_t>(index)];
  if (column->mask & LVCF_FMT) column->fmt = c.format;
  if (column->mask & LVCF_WIDTH) column->cx = c.width;
  if (column->mask & LVCF_SUBITEM) column->iSubItem = c.subItem;
  if (column->mask & LVCF_TEXT) CopyText(c.heading, column->pszText, column->cchTextMax);
  return TRUE;
}

BOOL CListCtrl::SetColumn(int index, const LVCOLUMNW* column) {
  if (!column || index < 0 || index >= GetColumnCount()) return FALSE;
  Column& c = columns_[static_cast<std::size_t>(index)];
  if (column->mask & LVCF_FMT) c.format = column->fmt & LVCFMT_JUSTIFYMASK;
  if (column->mask & LVCF_SUBITEM) c.subItem = column->iSubItem;
  if (column->mask & LVCF_TEXT) c.heading = column->pszText ? column->pszText : L"";
  // A width change goes through SetColumnWidth, which repaints and clamps.
  if (column->mask & LVCF_WIDTH) return SetColumnWidth(index, column->cx);
  Invalidate();
  if (header_) header_->Invalidate();
  return TRUE;
}

// ---------------------------------------------------------------------------
// Styles and look

DWORD CListCtrl::SetExtendedStyle(DWORD exStyle) {
  Invalidate();
  // Stores the new extended style without checking it and returns the previous one.
  return std::exchange(exStyle_, exStyle);
}

CImageList* CListCtrl::GetImageList(int which) const {
  // There are three image-list slots; any other index gives null.
  return which >= 0 && which < 3 ? imageLists_[which] : nullptr;
}

CSize CListCtrl::SetIconSpacing(int cx, int cy) {
  const CSize old = GetIconSpacing();
  spacing_ = CSize(cx, cy);
  ClampScroll();
  Invalidate();
  UpdateScrollState();
  return old;
}

BOOL CListCtrl::SetBkColor(COLORREF color) {
  bkColor_ = color;
  Invalidate();
  return TRUE;
}

BOOL CListCtrl::SetTextColor(COLORREF color) {
  textColor_ = color;
  Invalidate();
  return TRUE;
}

BOOL CListCtrl::SetTextBkColor(COLORREF color) {
  textBkColor_ = color;
  Invalidate();
  return TRUE;
}

void CListCtrl::SetDrawItemCallback(LISTDRAWITEMPROC callback, CWnd* context) {
  drawItem_ = callback;
  drawItemContext_ = context;
  Invalidate();
}

HBITMAP CListCtrl::ItemBitmap(int index) const {
  HBITMAP bitmap = nullptr;
  // With no callback, or a FALSE answer, there is no picture; otherwise the bitmap the callback
  // filled in is returned.
  if (!drawItem_ || !drawItem_(index, &bitmap, drawItemContext_)) return nullptr;
  return bitmap;
}

void CListCtrl::SetSortArrow(int column, BOOL ascending) {
  // A column out of range removes the arrow.
  sortColumn_ = column >= 0 && column < GetColumnCount() ? column : -1;
  sortAscending_ = ascending != FALSE;
  if (header_) header_->Invalidate();
}

// ---------------------------------------------------------------------------
// Messages

LRESULT CListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      // The header is created as a hidden child kHeaderHeight tall and then laid out.
      header_ = std::make_unique<CHeaderCtrl>();
      header_->Create(L"SysHeader32", L"", WS_CHILD, CRect(0, 0, 0, kHeaderHeight), this, 0);
      LayoutHeader();
      break;
    }
    case WM_SIZE:
      LayoutHeader();
      ClampScroll();
      Invalidate();
      UpdateScrollState();
      break;
    case WM_DESTROY:
      KillTimer(kHoverTimer);
      KillTimer(kEditTimer);
      if (::GetCapture() == m_hWnd) ReleaseCapture();
      break;
    case WM_SETREDRAW: {
      // The base handles WM_SETREDRAW first; turning redraw back on then repaints and refreshes
      // the scroll state.
      const LRESULT r = CControlWnd::WindowProc(message, wParam, lParam);
      if (wParam) {
        Invalidate();
        UpdateScrollState();
      }
      return r;
    }
    case LVM_SCROLL:
      // wParam and lParam carry the horizontal and vertical scroll amounts.
      return Scroll(CSize(static_cast<int>(wParam), static_cast<int>(lParam)));
    case LVM_GETITEMW:
      return GetItem(reinterpret_cast<LVITEMW*>(lParam));
    default:
      break;
  }
  // The header layout is refreshed before each mouse message so hit tests see current positions.
  if (message >= WM_MOUSEMOVE && message <= WM_MBUTTONDBLCLK) {
    const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    LayoutHeader();
    switch (message) {
      case WM_MOUSEMOVE:
        OnMouseMove(wParam, point);
        return 0;
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
      case WM_RBUTTONDOWN:
      case WM_RBUTTONDBLCLK:
        OnButtonDown(message, wParam, point);
        return 0;
      case WM_LBUTTONUP:
      case WM_RBUTTONUP:
        OnButtonUp(message, wParam, point);
        return 0;
      default:
        break;
    }
  }
  switch (message) {
    case WM_MOUSEWHEEL: {
      // One notch toward the user gives +1: three rows down in report view, or one icon-spacing
      // row in icon view. The wheel position is in screen coordinates, hence ScreenToClient.
      const int notches = -GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
      if (IsReportView())
        Scroll(CSize(0, notches * 3 * RowHeight()));
      else
        Scroll(CSize(0, notches * GetIconSpacing().cy));
      // The item under the mouse changed with the view.
      POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ScreenToClient(&at);
      // The hot item is left alone while a label is being edited.
      if (editItem_ < 0) SetHotItem(HitTest(CPoint(at)));
      return 0;
    }
    case WM_MOUSELEAVE:
      OnMouseLeave();
      return 0;
    case WM_KEYDOWN:
      LayoutHeader();
      OnKeyDown(static_cast<UINT>(wParam));
      return 0;
    case WM_TIMER:
      if (wParam == kHoverTimer) {
        // Both timers are one-shot and are killed on their first tick.
        KillTimer(kHoverTimer);
        OnHoverTimer();
        return 0;
      }
      if (wParam == kEditTimer) {
        KillTimer(kEditTimer);
        const int item = std::exchange(editCandidate_, -1);
        // The delayed edit starts only if the candidate is still the focused, selected item.
        if (item >= 0 && item == focusItem_ && GetItemState(item, LVIS_SELECTED)) EditLabel(item);
        return 0;
      }
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // The focus item is repainted when the list gains or loses focus.
      if (focusItem_ >= 0) InvalidateItem(focusItem_);
      return 0;
    default:
      break;
  }
  return CControlWnd::WindowProc(message, wParam, lParam);
}

BOOL CListCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  // Only notifications from this list's own header are handled here.
  if (!header || !header_ || header->hwndFrom != header_->m_hWnd) return CControlWnd::OnNotify(wParam, lParam, result);
  const auto* info = reinterpret_cast<NMHEADERW*>(lParam);
  if (header->code == HDN_ITEMCLICKW) {
    // LVS_NOSORTHEADER suppresses LVN_COLUMNCLICK; iSubItem carries the header item's position.
    if (!(GetStyle() & LVS_NOSORTHEADER)) {
      NMLISTVIEW click;
      click.iItem = -1;
      click.iSubItem = info->iItem;
      Notify(click.hdr, LVN_COLUMNCLICK);
    }
    *result = 0;
    return TRUE;
  }
  // Every other header notification goes on to the list's parent, whose
  // answer stands (a nonzero answer to HDN_BEGINTRACK keeps the width).
  NMHEADERW forward = *info;
  CWnd* target = host_sdk::NotifyTarget(*this);
  forward.hdr.hwndFrom = header_->m_hWnd;
  *result = target ? ::SendMessage(target->m_hWnd, WM_NOTIFY, wParam, reinterpret_cast<LPARAM>(&forward)) : 0;
  return TRUE;
}
