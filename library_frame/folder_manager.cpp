/*
 * Builds the folder panel of a library room: CLibraryFolderMgr is a skinned child window holding
 * three radios for fixed choices, add and remove buttons, and a one-column report list, CFolderLC.
 * Each list item carries a heap copy of a CFolderData that the manager owns and frees in
 * RemoveFolderAt and ClearFolders. The selection is kept as one number, -1, -2 or -3 for the
 * radios or else a list index, which SetSelectionState applies and GetSelectionState reads back.
 * Renames run inside CFolderLC through a modal loop around a sibling edit, end in CommitRename and
 * reach the owner through OnRenamed; every notification is a SendMessage carrying kFolderMgrId.
 */
#include "library_frame/folder_manager.h"

#include <algorithm>
#include <cwchar>

#include "host_sdk/ui/controls_draw.h"
#include "host_sdk/ui/controls_input.h"
#include "host_sdk/gdi/image_utils.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/core/resource_ids.h"

namespace {

// The popup menu resource, and the two command ids in it that ShowContextMenu grays and tests.
constexpr UINT kMenuId = 16013;
constexpr UINT kCmdRename = 16014;
constexpr UINT kCmdDelete = 16015;
// The limit counts wchar_t including the terminator: edits accept 79 characters and CopyName
// stores at most 79.
constexpr int kNameChars = 80;
constexpr int kListBkColor = RGB(0x42, 0x44, 0x45);  // 0x454442

// A longer text is cut to 79 characters, not refused. The buffer is always terminated at index n
// and at index 79.
void CopyName(wchar_t (&dest)[260], const CString& text) {
  const std::size_t n = std::min<std::size_t>(text.GetLength(), kNameChars - 1);
  std::wmemcpy(dest, text.GetString(), n);
  dest[n] = L'\0';
  dest[kNameChars - 1] = L'\0';
}

}  // namespace

// ---------------------------------------------------------------------------

// The in-place edit: Enter and Escape end the rename; losing the focus (a
// click elsewhere) commits it.
class CFolderLC::RenameEdit : public CGEdit {
 public:
  explicit RenameEdit(CFolderLC& list) : list_(list) {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Outside a rename the edit behaves as a plain CGEdit.
    if (list_.m_bRenaming) {
      if (message == WM_KEYDOWN && wParam == VK_RETURN) {
        // A refused name keeps the edit open and the key is not dispatched.
        list_.EndRename(true);
        return 0;
      }
      if (message == WM_KEYDOWN && wParam == VK_ESCAPE) {
        list_.EndRename(false);
        return 0;
      }
      // The character messages that follow the Enter and Escape key-downs are dropped, so the edit
      // does not act on keys that have already ended the rename.
      if (message == WM_CHAR && (wParam == VK_RETURN || wParam == VK_ESCAPE)) return 0;
      if (message == WM_KILLFOCUS) {
        // The base handler runs first so the edit finishes losing focus. If the commit is refused,
        // CommitRename turns renaming back on and the edit stays visible; otherwise the edit hides
        // itself.
        const LRESULT r = CGEdit::WindowProc(message, wParam, lParam);
        if (list_.m_bRenaming) list_.EndRename(true);
        if (list_.m_bRenaming) return r;
        ShowWindow(SW_HIDE);
        return r;
      }
    }
    return CGEdit::WindowProc(message, wParam, lParam);
  }

 private:
  CFolderLC& list_;
};

CFolderLC::CFolderLC() = default;

CFolderLC::~CFolderLC() {
  // The edit is a child of the owner, not of the list, so it is destroyed on its own before the
  // list window.
  m_edit.reset();
  DestroyWindow();
}

BOOL CFolderLC::CreateList(CLibraryFolderMgr* owner, CTessellor* layout, const RECT& rect, UINT id) {
  m_pOwner = owner;
  // Without a layout, m_hRowBk keeps its earlier value.
  if (layout) m_hRowBk = layout->LoadImageTag(L"ListCtrlReportItemBK");
  GLISTCTRL_INIT_INFO info;
  info.pParent = owner;
  info.nID = id;
  info.rcWindow = rect;
  info.nScrollBarWidth = 16;
  // The rooms' scroll bar pictures, so the strip matches the dark skin.
  if (layout) {
    info.hScrollTrack = layout->LoadImageTag(L"LIBRARYMGR_SCROLL_TRACK");
    info.hScrollThumb = layout->LoadImageTag(L"LIBRARYMGR_SCROLL_THUMB");
  }
  info.dwStyle = LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_EDITLABELS | LVS_SHOWSELALWAYS;
  // If creation fails, FALSE is returned and no edit is made.
  if (!MyCreate(&info)) return FALSE;
  SetItemBkBitmap(m_hRowBk);
  SetItemBkColor(kListBkColor);
  // Drag reordering starts on; LVN_BEGINDRAG in the manager turns it off for protected folders.
  EnableDragSwitch(TRUE);

  auto edit = std::make_unique<RenameEdit>(*this);
  // The edit is 100x20 unless the skin's edit background bitmap supplies its size.
  CRect editRect(0, 0, 100, 20);
  HBITMAP editBk = layout ? layout->LoadImageTag(L"ROOM_FOLDERMGR_EDIT_BK") : nullptr;
  if (editBk) {
    BITMAP bm{};
    if (::GetObject(editBk, sizeof(bm), &bm)) editRect = CRect(0, 0, bm.bmWidth, bm.bmHeight);
  }
  // A sibling above the list: the list is disabled while the edit runs, and
  // input never reaches the children of a disabled window.
  edit->MyCreate(WS_CHILD, editRect, owner, kFolderEditId);
  edit->SetBkImage(editBk);
  if (IBasicSetting* s = GetIBasicSetting()) edit->SetFont(s->GetStandardFont(), FALSE);
  edit->SetTextColor(RGB(255, 255, 255));
  edit->SetParentBK(FALSE);
  // The same limit is applied to the native label edit in OnNotify.
  edit->LimitText(kNameChars - 1);
  edit->ShowWindow(SW_HIDE);
  m_edit = std::move(edit);
  return TRUE;
}

int CFolderLC::SingleSelected() const {
  // Returns -1 unless exactly one item is selected, so several selected items block rename, delete
  // and move.
  if (!m_hWnd || GetSelectedCount() != 1) return -1;
  return GetNextItem(-1, LVNI_SELECTED);
}

CFolderData* CFolderLC::Record(int index) const {
  if (!m_hWnd || index < 0 || index >= GetItemCount()) return nullptr;
  // The item data is the CFolderData pointer that InsertFolder attached.
  return reinterpret_cast<CFolderData*>(GetItemData(index));
}

// Finds the first protected record and the run of protected records right after it. Example:
// protected at 0, 1, 2 and then a user folder gives (0, 2); a single protected item at 0 gives (0,
// -1), because last is set only for a run longer than one; no protected item gives (-1, -1).
void CFolderLC::UpdateProtectedRange() {
  int first = -1;
  int last = -1;
  const int count = GetItemCount();
  for (int i = 0; i < count; ++i) {
    const CFolderData* r = Record(i);
    if (r && r->m_bProtected) {
      first = i;
      break;
    }
  }
  if (first >= 0) {
    // Protected records after the first gap are not counted in the range.
    int j = first + 1;
    while (j < count && Record(j) && Record(j)->m_bProtected) ++j;
    if (j - 1 > first) last = j - 1;
  }
  SetProtectedRange(first, last);
}

void CFolderLC::RunRenameEdit(int index) {
  CFolderData* record = Record(index);
  if (!record || !m_edit || m_bRenaming) return;
  // The handle is kept by value because the list may be destroyed during the loop; IsWindow(self)
  // is checked before any member is touched again.
  const HWND self = m_hWnd;
  const bool hadFocus = CWnd::GetFocus() == this;
  // With the list disabled, clicks cannot reach it while the sibling edit takes input; redraw
  // stays off until the loop ends.
  EnableWindow(FALSE);
  SetRedraw(FALSE);
  m_renameIndex = index;
  m_edit->SetWindowTextW(record->m_szName);
  m_bRenaming = 1;
  // The owner records the old name here, and CommitRename compares the new text against it.
  if (m_pOwner) m_pOwner->OnRenameStarted(index);

  CRect bounds;
  // The item's bounds go from list client coordinates to screen coordinates and then into the edit
  // parent's coordinates, so the edit covers the row.
  GetItemRect(index, &bounds, LVIR_BOUNDS);
  ClientToScreen(&bounds);
  if (CWnd* parent = m_edit->GetParent()) parent->ScreenToClient(&bounds);
  m_edit->MoveWindow(bounds, TRUE);
  m_edit->ShowWindow(SW_SHOW);
  m_edit->SetFocus();
  m_edit->SetSel(0, -1);
  CRect text;
  m_edit->GetClientRect(&text);
  // The text area is set 5 px in from the left and right and 3 px down from the top of the edit's
  // client area.
  text.left += 5;
  text.right -= 5;
  text.top += 3;
  m_edit->SetRect(&text);

  // The loop ends with the rename, or when the list goes away; nothing the
  // loop meets is swallowed (a request to quit reaches the outer loop).
  host_sdk::RunModalLoop([&] { return !IsWindow(self) || !m_bRenaming; });
  // The list was destroyed during the loop, so no member may be used.
  if (!IsWindow(self)) return;
  // Undoes the setup in reverse order; focus goes back to the list only if it had focus at the
  // start.
  m_bRenaming = 0;
  if (m_edit->IsWindowVisible()) m_edit->ShowWindow(SW_HIDE);
  m_renameIndex = -1;
  SetRedraw(TRUE);
  EnableWindow(TRUE);
  Invalidate();
  if (hadFocus) SetFocus();
}

bool CFolderLC::CommitRename() {
  // Cleared first so the modal loop ends; it is set again only when the name is refused.
  m_bRenaming = 0;
  CFolderData* record = Record(m_renameIndex);
  // With no record or no owner, the rename simply ends and nothing changes.
  if (!record || !m_pOwner) return true;
  CString text;
  m_edit->GetWindowTextW(text);
  const CString oldName = m_pOwner->m_strOldName;
  // Empty text or the unchanged name ends the rename without any change or notification.
  if (text.IsEmpty() || text == oldName) return true;
  const int count = GetItemCount();
  for (int i = 0; i < count; ++i) {
    const CFolderData* other = Record(i);
    // This check is case-sensitive and skips the row being renamed, whereas HasFolderName, used
    // for native label edits, ignores case.
    if (i != m_renameIndex && other && text == CString(other->m_szName)) {
      // On refusal renaming stays on, the edit shows the old name again with all of it selected,
      // and false tells EndRename to leave the edit visible.
      m_bRenaming = 1;
      AfxMessageBox(IDS_FOLDER_NAME_EXISTS, MB_OK);
      m_edit->SetWindowTextW(oldName);
      m_edit->SetFocus();
      m_edit->SetSel(0, -1);
      return false;
    }
  }
  // The stored name may be cut to 79 characters, and that stored form, not the typed text, is what
  // the owner gets as the new name.
  CopyName(record->m_szName, text);
  SetItemText(m_renameIndex, 0, record->m_szName);
  m_pOwner->m_strNewName = record->m_szName;
  m_pOwner->OnRenamed();
  return true;
}

void CFolderLC::EndRename(bool commit) {
  // Ignored when no rename is running.
  if (!m_bRenaming) return;
  if (commit) {
    if (!CommitRename()) return;
  } else {
    m_bRenaming = 0;
  }
  if (m_edit) m_edit->ShowWindow(SW_HIDE);
}

LRESULT CFolderLC::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // F2 and Delete go to the owner only while neither the rename edit nor the native label edit is
  // running; otherwise the base list handles them.
  if (message == WM_KEYDOWN && m_pOwner && !m_bRenaming && GetEditingItem() < 0 &&
      (wParam == VK_F2 || wParam == VK_DELETE)) {
    m_pOwner->OnKeyDown(static_cast<UINT>(wParam));
    return 0;
  }
  return CGListCtrl::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------------------

CLibraryFolderMgr::CLibraryFolderMgr(CWnd* owner, CTessellor* layout, const RECT& rect)
    : m_pLayoutMgr(layout), m_pOwner(owner) {
  // Creates the window from the skin file, with the owner as parent and kFolderMgrId as its id.
  CreateSkinned(layout, L"skin_LibraryFolderMgr.xml", owner, kFolderMgrId, rect,
                WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
  // Made with the whole room area; its skin places it in its owner at once,
  // not only at the owner's first resize (a host may never resize it).
  if (m_hWnd && owner && owner->m_hWnd) {
    CRect client;
    owner->GetClientRect(&client);
    SetConstParentRect(client);
    UpdateWndSize();
  }
  // A 10x10 solid image in the list colour, which PlaceButtons sets as the list background after
  // every move.
  m_hListBk = CreateColorBoardImage(kListBkColor, 10, 10);
  InitControls();
}

CLibraryFolderMgr::~CLibraryFolderMgr() {
  // The folder records are freed before the list goes, since the only pointers to them are in its
  // item data.
  ClearFolders();
  m_pList.reset();
  DestroyCtrl();
  if (m_hListBk) ::DeleteObject(m_hListBk);
  DestroyWindow();
}

void CLibraryFolderMgr::InitControls() {
  // The order matters: the list needs the layout's list tag, and PlaceButtons needs the controls
  // fetched. The panel starts on all items (-1) and tells the owner.
  CreateFolderList();
  if (m_pList) m_pList->ShowWindow(SW_SHOW);
  m_pRadio1 = GetCtrl<CGRadioButton>(kFolderRadio1Id);
  m_pRadio2 = GetCtrl<CGRadioButton>(kFolderRadio2Id);
  m_pRadio3 = GetCtrl<CGRadioButton>(kFolderRadio3Id);
  const UINT captions[3] = {IDS_FOLDER_ALL_ITEMS, IDS_FOLDER_COLOR_BOARDS, IDS_FOLDER_BACKGROUNDS};
  CGRadioButton* radios[3] = {m_pRadio1, m_pRadio2, m_pRadio3};
  for (int i = 0; i < 3; ++i) {
    if (!radios[i]) continue;
    radios[i]->SetWindowTextW(LoadResString(captions[i]));
    radios[i]->SetAlignment(DT_LEFT);
  }
  m_pAddButton = GetCtrl<CGButton>(kFolderAddId);
  m_pRemoveButton = GetCtrl<CGButton>(kFolderRemoveId);
  PlaceButtons();
  SelectFolder(-1, TRUE);
  // SetSelectionState already disables remove for -1; this leaves it disabled again.
  if (m_pRemoveButton) m_pRemoveButton->EnableWindow(FALSE);
}

void CLibraryFolderMgr::CreateFolderList() {
  CTessellor* layout = GetLayout();
  CRect rect;
  // Without a layout or the list tag no list is made, and every later m_pList check then makes
  // list operations do nothing.
  if (!layout || !layout->GetRectTag(m_strListTag, rect)) return;
  auto list = std::make_unique<CFolderLC>();
  if (!list->CreateList(this, layout, rect, kFolderListId)) return;
  list->SetDrawTextCallback(&CLibraryFolderMgr::DrawFolderText, this);
  list->SetTextColor(RGB(255, 255, 255));
  list->ModifyStyle(0, LVS_NOSORTHEADER);
  // The column leaves out 16 px, the scroll-bar width set in CreateList.
  list->InsertColumn(0, L"", LVCFMT_LEFT, rect.Width() - 16);
  m_pList = std::move(list);
}

void CLibraryFolderMgr::InsertFolder(const CFolderData& record, int position) {
  if (!m_pList) return;
  // The manager owns this copy; a negative position appends.
  auto* copy = new CFolderData(record);
  int at = position < 0 ? m_pList->GetItemCount() : position;
  // A protected record whose key parses as 99 is always put first, and any position is then
  // clamped to the item count.
  if (copy->m_bProtected && _wtoi(copy->m_szKey) == 99) at = 0;
  at = std::min(at, m_pList->GetItemCount());
  CString name(copy->m_szName);
  const int index = m_pList->InsertItem(at, name.Left(259));
  // If the insert fails, the copy is freed so nothing leaks.
  if (index < 0) {
    delete copy;
    return;
  }
  m_pList->SetItemData(index, reinterpret_cast<DWORD_PTR>(copy));
  m_pList->UpdateProtectedRange();
}

void CLibraryFolderMgr::RemoveFolderAt(int index) {
  if (!m_pList) return;
  // The record is read before DeleteItem, because the item data goes away with the item.
  CFolderData* record = m_pList->Record(index);
  if (index < 0 || index >= m_pList->GetItemCount()) return;
  m_pList->DeleteItem(index);
  delete record;
  m_pList->UpdateProtectedRange();
}

void CLibraryFolderMgr::ClearFolders() {
  if (!m_pList || !m_pList->m_hWnd) return;
  const int count = m_pList->GetItemCount();
  for (int i = 0; i < count; ++i) {
    // Each row's data is zeroed after its record is freed, so no row holds a freed pointer until
    // DeleteAllItems runs.
    delete m_pList->Record(i);
    m_pList->SetItemData(i, 0);
  }
  m_pList->DeleteAllItems();
  m_pList->UpdateProtectedRange();
}

int CLibraryFolderMgr::GetFolderCount() const { return m_pList ? m_pList->GetItemCount() : 0; }

CFolderData* CLibraryFolderMgr::GetFolderText(int index) const { return m_pList ? m_pList->Record(index) : nullptr; }

void CLibraryFolderMgr::SetSelectionState(int state) {
  // An index of -1 clears the selected state of every item.
  if (m_pList) m_pList->SetItemState(-1, 0, LVIS_SELECTED);
  for (CGRadioButton* r : {m_pRadio1, m_pRadio2, m_pRadio3})
    if (r) r->SetCheck(BST_UNCHECKED);
  if (m_pAddButton) m_pAddButton->EnableWindow(FALSE);
  if (m_pRemoveButton) m_pRemoveButton->EnableWindow(FALSE);
  // Drops stay allowed only for all items (-1) or a folder index; DragOverAt and GetFolderAtPoint
  // check this flag.
  m_bDropEnabled = 0;
  // -1 checks the first radio and allows add and drops; -2 and -3 only check their radio; an index
  // allows add and drops, and allows remove only for a user folder.
  if (state == -1) {
    if (m_pRadio1) m_pRadio1->SetCheck(BST_CHECKED);
    if (m_pAddButton) m_pAddButton->EnableWindow(TRUE);
    m_bDropEnabled = 1;
  } else if (state == -2) {
    if (m_pRadio2) m_pRadio2->SetCheck(BST_CHECKED);
  } else if (state == -3) {
    if (m_pRadio3) m_pRadio3->SetCheck(BST_CHECKED);
  } else if (state >= 0) {
    if (m_pAddButton) m_pAddButton->EnableWindow(TRUE);
    m_bDropEnabled = 1;
    const CFolderData* record = GetFolderText(state);
    // An index with no record returns before the list selection is set.
    if (!record) return;
    if (!record->m_bProtected && m_pRemoveButton) m_pRemoveButton->EnableWindow(TRUE);
  }
  if (m_pList) m_pList->SetItemState(state, LVIS_SELECTED, LVIS_SELECTED);
}

int CLibraryFolderMgr::GetSelectionState() const {
  // A missing radio counts as all items. After the radios come the list's first selected item,
  // which is -1 when none is selected.
  if (!m_pRadio1 || !m_pRadio2 || !m_pRadio3 || m_pRadio1->GetCheck() == BST_CHECKED) return -1;
  if (m_pRadio2->GetCheck() == BST_CHECKED) return -2;
  if (m_pRadio3->GetCheck() == BST_CHECKED) return -3;
  return m_pList ? m_pList->GetNextItem(-1, LVNI_SELECTED) : -1;
}

void CLibraryFolderMgr::SelectFolder(int state, BOOL notify) {
  SetSelectionState(state);
  if (notify) NotifyOwner(WM_FOLDER_SELECT, state);
}

BOOL CLibraryFolderMgr::HasFolderName(LPCWSTR name) const {
  const int count = GetFolderCount();
  for (int i = 0; i < count; ++i) {
    const CFolderData* r = GetFolderText(i);
    // The name test ignores case.
    if (r && CString(r->m_szName).CompareNoCase(name) == 0) return TRUE;
  }
  return FALSE;
}

void CLibraryFolderMgr::StartRename(int index) {
  if (!m_pList) return;
  // Marks this rename as started by code rather than by a key or menu command.
  m_bRenameByCommand = 0;
  m_pList->EnsureVisible(index, FALSE);
  m_pList->Invalidate();
  m_pList->RunRenameEdit(index);
}

void CLibraryFolderMgr::DragOverAt(int x, int y) {
  if (!m_pList) return;
  CPoint pt(x, y);
  m_pList->ScreenToClient(&pt);
  // Hover follows the pointer even while drops are off; the owner hears only about a real folder
  // while drops are allowed, with the record as lParam.
  const int item = m_pList->HitTest(pt);
  m_pList->SetHotItem(item);
  if (item >= 0 && m_bDropEnabled) {
    if (CFolderData* r = GetFolderText(item)) NotifyOwner(WM_FOLDER_DRAGOVER, reinterpret_cast<LPARAM>(r));
  }
}

BOOL CLibraryFolderMgr::GetFolderAtPoint(int x, int y, BOOL* changed, CFolderData** record) {
  // The outputs are cleared first, so callers can read them after a FALSE return.
  if (changed) *changed = FALSE;
  if (record) *record = nullptr;
  if (!m_pList || !m_bDropEnabled) return FALSE;
  CPoint pt(x, y);
  m_pList->ScreenToClient(&pt);
  const int item = m_pList->HitTest(pt);
  CFolderData* r = GetFolderText(item);
  if (!r) return FALSE;
  // changed is TRUE only when the pointer moves to a different row. Example: dragging from row 2
  // onto row 3 reports TRUE once, then FALSE while it stays on row 3.
  if (changed) *changed = m_pList->GetHotItem() != item;
  m_pList->SetHotItem(item);
  if (record) *record = r;
  return TRUE;
}

void CLibraryFolderMgr::SetMediaRoomLayout(BOOL mediaRoom) {
  // Only the tags change here; PlaceButtons then moves the controls to the new rectangles.
  if (mediaRoom) {
    m_strListTag = L"LISTCTRL_MEDIAROOM";
    m_strAddTag = L"LIBRARYMGR_BUTTONREADD_MEDIAROOM";
    m_strRemoveTag = L"LIBRARYMGR_BUTTONREMOVE_MEDIAROOM";
  } else {
    m_strListTag = L"LISTCTRL";
    m_strAddTag = L"LIBRARYMGR_BUTTONREADD";
    m_strRemoveTag = L"LIBRARYMGR_BUTTONREMOVE";
  }
  PlaceButtons();
}

void CLibraryFolderMgr::ShowRadioButton2(int command) {
  if (m_pRadio2) m_pRadio2->ShowWindow(command);
}

void CLibraryFolderMgr::ShowRadioButton3(int command) {
  if (m_pRadio3) m_pRadio3->ShowWindow(command);
}

void CLibraryFolderMgr::RefreshLayout(const RECT& rect) {
  SetConstParentRect(rect);
  UpdateWndSize();
  PlaceButtons();
}

void CLibraryFolderMgr::ClearFolderHover() {
  if (!m_pList) return;
  m_pList->SetHotItem(-1);
  m_pList->Invalidate();
}

void CLibraryFolderMgr::RedrawFolders(int first, int last, CDC* /*dc*/) {
  if (m_pList) m_pList->RedrawItems(first, last);
}

BOOL CLibraryFolderMgr::HasListFocus() const { return m_pList && CWnd::GetFocus() == m_pList.get(); }

void CLibraryFolderMgr::MoveToRect(const RECT& rect, BOOL repaint) { MoveWindowPos(rect, repaint); }

LRESULT CLibraryFolderMgr::NotifyOwner(UINT message, LPARAM param) {
  // Without a live owner the result is 0. Otherwise SendMessage waits for the owner and returns
  // its result.
  if (!m_pOwner || !m_pOwner->m_hWnd) return 0;
  return m_pOwner->SendMessage(message, kFolderMgrId, param);
}

void CLibraryFolderMgr::MoveWindowPos(const RECT& rect, BOOL repaint) {
  CGBaseWnd::MoveWindowPos(rect, repaint);
  PlaceButtons();
}

void CLibraryFolderMgr::PlaceButtons() {
  CTessellor* layout = GetLayout();
  if (!layout) return;
  CRect r;
  if (m_pList && layout->GetRectTag(m_strListTag, r)) {
    // The list is never placed shorter than 110 px, whatever the skin's rectangle says.
    if (r.Height() < 110) r.bottom = r.top + 110;
    m_pList->MoveWindow(r, TRUE);
    m_pList->SetBackGroundBitmap(m_hListBk);
  }
  if (m_pAddButton && layout->GetRectTag(m_strAddTag, r)) m_pAddButton->MoveWindow(r, TRUE);
  if (m_pRemoveButton && layout->GetRectTag(m_strRemoveTag, r)) m_pRemoveButton->MoveWindow(r, TRUE);
}

void CLibraryFolderMgr::DrawFolderText(CDC* dc, int item, const RECT* rect, CWnd* context) {
  // A static callback: context is the manager registered in CreateFolderList, and if the cast
  // fails nothing is drawn.
  auto* self = dynamic_cast<CLibraryFolderMgr*>(context);
  if (!dc || !rect || !self) return;
  const CFolderData* r = self->GetFolderText(item);
  if (!r) return;
  HFONT font = self->m_pList ? self->m_pList->GetFont() : nullptr;
  const CRect label(*rect);
  // The name is shortened to the width less 25 px, and the count follows it in the form "  (n)".
  const CString name = StringFitWidth(CString(r->m_szName), label.Width() - 25, TRUE, font);
  CString text;
  text.Format(L"%s  (%d)", name, r->m_nEntityCount);
  // Protected folders are drawn in amber and user folders in white.
  host_sdk::DrawControlText(*dc, text, label, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, font,
                            r->m_bProtected ? RGB(0xFF, 0xC8, 0x00) : RGB(0xFF, 0xFF, 0xFF));
}

void CLibraryFolderMgr::RemoveFolder() {
  if (!m_pList) return;
  const int index = m_pList->SingleSelected();
  CFolderData* record = GetFolderText(index);
  if (!record) return;
  // Protected folders are refused with a message, and anything but Yes at the prompt cancels.
  if (record->m_bProtected) {
    AfxMessageBox(L"Protected", MB_OK);
    return;
  }
  if (AfxMessageBox(IDS_CONFIRM_DELETE_FOLDER, MB_YESNO) != IDYES) return;
  // The owner is told the index before the record is freed, so it can still read the row.
  NotifyOwner(WM_FOLDER_DELETING, index);
  RemoveFolderAt(index);
  SelectFolder(-1, TRUE);
  if (m_pRemoveButton) m_pRemoveButton->EnableWindow(FALSE);
}

void CLibraryFolderMgr::OnKeyDown(UINT key) {
  if (!m_pList) return;
  const int index = m_pList->SingleSelected();
  const CFolderData* record = GetFolderText(index);
  // The key is ignored for a protected folder or when not exactly one folder is selected.
  if (!record || record->m_bProtected) return;
  if (key == VK_F2) {
    m_bRenameByCommand = 1;
    m_pList->RunRenameEdit(index);
  } else if (key == VK_DELETE) {
    RemoveFolder();
  }
}

void CLibraryFolderMgr::ShowContextMenu() {
  if (!m_pList) return;
  const int index = m_pList->SingleSelected();
  const CFolderData* record = GetFolderText(index);
  if (!record) return;
  CGMenu menu;
  if (!menu.LoadSubMenu(kMenuId, 0)) return;
  if (record->m_bProtected) {
    menu.EnableMenuItem(kCmdRename, MF_BYCOMMAND | MF_GRAYED);
    menu.EnableMenuItem(kCmdDelete, MF_BYCOMMAND | MF_GRAYED);
  }
  POINT pt{};
  GetCursorPos(&pt);
  // TPM_RETURNCMD returns the chosen command directly; a dismissed menu gives 0, which matches
  // neither case.
  const UINT cmd = static_cast<UINT>(menu.TrackPopupMenu(TPM_RETURNCMD, pt.x, pt.y, this));
  if (cmd == kCmdRename && !record->m_bProtected) {
    m_bRenameByCommand = 1;
    m_pList->RunRenameEdit(index);
  } else if (cmd == kCmdDelete && !record->m_bProtected) {
    RemoveFolder();
  }
}

void CLibraryFolderMgr::OnRenameStarted(int index) {
  // Saves the name that CommitRename compares against and that OnRenamed reports as the old one.
  if (const CFolderData* r = GetFolderText(index)) m_strOldName = r->m_szName;
}

void CLibraryFolderMgr::OnRenamed() {
  // First a plain completion message, then the rename info. The info lives on the stack, so the
  // owner must copy it while SendMessage is running; both names are cleared for the next rename.
  NotifyOwner(WM_FOLDER_RENAME_DONE, 0);
  FOLDER_RENAME_INFO info;
  info.bByCommand = m_bRenameByCommand;
  info.strOldName = m_strOldName;
  info.strNewName = m_strNewName;
  NotifyOwner(WM_FOLDER_RENAMED, reinterpret_cast<LPARAM>(&info));
  m_strOldName.Empty();
  m_strNewName.Empty();
}

void CLibraryFolderMgr::MoveSelectedTo(int target) {
  if (!m_pList) return;
  const int from = m_pList->SingleSelected();
  CFolderData* moving = GetFolderText(from);
  const CFolderData* onto = GetFolderText(target);
  // Moves only between two different user folders.
  if (!moving || !onto || from == target || moving->m_bProtected || onto->m_bProtected) return;
  const CString text = m_pList->GetItemText(from, 0);
  // DeleteItem does not free the record; its pointer is attached to the new row. The target is
  // used as an index after the deletion: with rows A B C D E, moving B onto D gives A C D B E, and
  // moving D onto B gives A D B C E.
  m_pList->DeleteItem(from);
  const int index = m_pList->InsertItem(target, text);
  m_pList->SetItemData(index, reinterpret_cast<DWORD_PTR>(moving));
  m_pList->SetItemState(index, LVIS_SELECTED, LVIS_SELECTED);
  m_pList->UpdateProtectedRange();
  // The owner gets the moved folder's new index, which stays selected.
  NotifyOwner(WM_FOLDER_MOVED, m_pList->SingleSelected());
}

LRESULT CLibraryFolderMgr::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      // The whole client area of the owner becomes the parent rectangle, then the skin relays out
      // and the list and buttons are placed.
      if (m_pOwner && m_pOwner->m_hWnd) {
        CRect client;
        m_pOwner->GetClientRect(&client);
        SetConstParentRect(client);
        Relayout();
        PlaceButtons();
        Invalidate();
      }
      return CGBaseWnd::WindowProc(message, wParam, lParam);
    case WM_KEYDOWN:
      // Keys sent to the manager's own window go to OnKeyDown, which acts only on F2 and Delete,
      // and are not passed to the base handler.
      OnKeyDown(static_cast<UINT>(wParam));
      return 0;
    default:
      return CGBaseWnd::WindowProc(message, wParam, lParam);
  }
}

BOOL CLibraryFolderMgr::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Only button clicks are handled here.
  if (HIWORD(wParam) != BN_CLICKED) return CGBaseWnd::OnCommand(wParam, lParam);
  switch (LOWORD(wParam)) {
    case kFolderRadio1Id:
      NotifyOwner(WM_FOLDER_RADIO1, 0);
      return TRUE;
    case kFolderRadio2Id:
      NotifyOwner(WM_FOLDER_RADIO2, 0);
      return TRUE;
    case kFolderRadio3Id:
      NotifyOwner(WM_FOLDER_RADIO3, 0);
      return TRUE;
    case kFolderAddId:
      NotifyOwner(WM_FOLDER_ADD, 0);
      return TRUE;
    case kFolderRemoveId:
      // Remove is handled in the panel; the other buttons are only passed on to the owner.
      RemoveFolder();
      return TRUE;
    default:
      return CGBaseWnd::OnCommand(wParam, lParam);
  }
}

BOOL CLibraryFolderMgr::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* hdr = reinterpret_cast<NMHDR*>(lParam);
  // Only notifications from the panel's own list are handled.
  if (!hdr || !m_pList || hdr->hwndFrom != m_pList->m_hWnd) return CGBaseWnd::OnNotify(wParam, lParam, result);
  CFolderLC& list = *m_pList;
  switch (hdr->code) {
    case LVN_ITEMCHANGED: {
      const auto* info = reinterpret_cast<const NMLISTVIEW*>(lParam);
      // Any item change clears the hover; m_bSelChanged records a selection change and is cleared
      // again by the next click.
      list.SetHotItem(-1);
      if ((info->uChanged & LVIF_STATE) && ((info->uOldState ^ info->uNewState) & LVIS_SELECTED))
        list.m_bSelChanged = 1;
      return TRUE;
    }
    case NM_CLICK: {
      // A click always chooses: a changed selection or the same one again.
      list.m_bSelChanged = 0;
      // The selection state and the owner's notice follow the single selected item, or -1.
      const int index = list.SingleSelected();
      SetSelectionState(index);
      NotifyOwner(WM_FOLDER_SELECT, index);
      return TRUE;
    }
    case NM_RCLICK: {
      const int index = list.SingleSelected();
      SetSelectionState(index);
      NotifyOwner(WM_FOLDER_SELECT, index);
      // The menu opens only when exactly one folder is selected.
      if (index >= 0) ShowContextMenu();
      return TRUE;
    }
    case LVN_BEGINDRAG: {
      const auto* info = reinterpret_cast<const NMLISTVIEW*>(lParam);
      const CFolderData* r = GetFolderText(info->iItem);
      // A protected folder cannot be dragged, so it never starts a reorder.
      list.EnableDragSwitch(r && !r->m_bProtected);
      return TRUE;
    }
    case LVN_LIST_DRAGSWITCH: {
      const auto* info = reinterpret_cast<const NMLISTVIEW*>(lParam);
      // iItem is the row the dragged folder was dropped on.
      MoveSelectedTo(info->iItem);
      return TRUE;
    }
    case LVN_GETINFOTIPW: {
      auto* tip = reinterpret_cast<NMLVGETINFOTIPW*>(lParam);
      const CFolderData* r = GetFolderText(tip->iItem);
      // The tip is cut to the buffer size less one and always terminated.
      if (r && tip->pszText && tip->cchTextMax > 0) {
        CString text;
        text.Format(L"%s: %s \n%s: %s\n%s: %d", LoadResString(IDS_FOLDER_TIP_NAME), CString(r->m_szName),
                    LoadResString(IDS_FOLDER_TIP_KIND),
                    LoadResString(r->m_bProtected ? IDS_FOLDER_KIND_BUILT_IN : IDS_FOLDER_KIND_USER),
                    LoadResString(IDS_FOLDER_TIP_ITEMS), r->m_nEntityCount);
        const int n = std::min(text.GetLength(), tip->cchTextMax - 1);
        std::wmemcpy(tip->pszText, text.GetString(), n);
        tip->pszText[n] = L'\0';
      }
      return TRUE;
    }
    case LVN_BEGINLABELEDITW: {
      auto* info = reinterpret_cast<NMLVDISPINFOW*>(lParam);
      const CFolderData* r = GetFolderText(info->item.iItem);
      CEdit* edit = list.GetEditControl();
      // The native label edit gets the same 79-character limit.
      if (edit) edit->LimitText(kNameChars - 1);
      if (!r || r->m_bProtected) {
        *result = TRUE;  // built-in folders keep their names
        return TRUE;
      }
      if (edit) edit->SetWindowTextW(r->m_szName);
      m_strOldName = r->m_szName;
      *result = FALSE;
      // FALSE lets the label edit begin, with the old name saved for OnRenamed.
      return TRUE;
    }
    case LVN_ENDLABELEDITW: {
      auto* info = reinterpret_cast<NMLVDISPINFOW*>(lParam);
      *result = FALSE;
      // Because the result stays FALSE, the list never applies the text itself; a new name is
      // written below only once it passes the checks.
      CFolderData* r = GetFolderText(info->item.iItem);
      // A null text means the label edit was cancelled.
      if (!r || !info->item.pszText) return TRUE;
      const CString text(info->item.pszText);
      // An empty name shows a message and the old name stays.
      if (text.CompareNoCase(L"") == 0) {
        AfxMessageBox(IDS_FOLDER_NAME_EMPTY, MB_OK);
        return TRUE;
      }
      // HasFolderName includes the edited row, so a name equal to any folder's name, ignoring
      // case, is refused.
      if (HasFolderName(text)) {
        AfxMessageBox(IDS_FOLDER_NAME_EXISTS, MB_OK);
        return TRUE;
      }
      // The name is stored cut to the limit and reported to the owner through OnRenamed.
      CopyName(r->m_szName, text);
      list.SetItemText(info->item.iItem, 0, r->m_szName);
      m_strNewName = r->m_szName;
      OnRenamed();
      return TRUE;
    }
    default:
      return CGBaseWnd::OnNotify(wParam, lParam, result);
  }
}
