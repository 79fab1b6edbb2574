/*
 * Routes message boxes, file and folder dialogs and popup menus through one process-wide presenter
 * instead of real windows. Each caller fills a ModalRequest, PresentModal hands it to the
 * presenter, and the returned answer is turned into the usual return values.
 * ScriptedModalPresenter answers from a queue of expected steps, keeping every request and failure
 * for later checks. CGMenu keeps a menu as an editable vector of item templates, and
 * TrackPopupMenu sends it as a request. CGProgressDlg keeps its state under a mutex and tells the
 * presenter after each change it should show.
 */
#include "host_sdk/ui/menus_dialogs.h"

#include <algorithm>
#include <atomic>
#include <functional>

#include "host_sdk/core/message_loop.h"
#include "host_sdk/core/trace.h"
#include "host_sdk/core/window.h"

namespace {

// Atomic so one thread can install the presenter while another presents; it is stored as a plain
// pointer and never deleted here.
std::atomic<IModalPresenter*> g_presenter{nullptr};

const wchar_t* KindName(ModalRequest::Kind k) {
  switch (k) {
    case ModalRequest::Kind::MessageBox: return L"message box";
    case ModalRequest::Kind::OpenFile: return L"open-file dialog";
    case ModalRequest::Kind::SaveFile: return L"save-file dialog";
    case ModalRequest::Kind::Folder: return L"folder dialog";
    case ModalRequest::Kind::Menu: return L"menu";
    case ModalRequest::Kind::Dialog: return L"dialog";
  }
  // Reached only for a value outside the listed kinds.
  return L"modal";
}

// Example: a message box titled T with text Hi becomes: message box "T" "Hi", with the name
// inserted after the kind when set.
std::string Describe(const ModalRequest& r) {
  CString d(KindName(r.kind));
  if (!r.name.IsEmpty()) d += L" " + r.name;
  if (!r.title.IsEmpty()) d += L" \"" + r.title + L"\"";
  if (!r.text.IsEmpty()) d += L" \"" + r.text + L"\"";
  return WideToUtf8(d.View());
}

HWND HandleOf(CWnd* wnd) { return wnd ? wnd->GetSafeHwnd() : nullptr; }

// Depth-first search that returns the first match in menu order; popups and separators never
// match, even when their id equals the one sought.
const MenuItemTemplate* FindCommand(const std::vector<MenuItemTemplate>& items, UINT id) {
  for (const auto& item : items) {
    if (item.IsPopup()) {
      if (const MenuItemTemplate* found = FindCommand(item.items, id)) return found;
    } else if (!item.IsSeparator() && item.id == id) {
      return &item;
    }
  }
  return nullptr;
}

}  // namespace

void SetModalPresenter(IModalPresenter* presenter) { g_presenter.store(presenter); }
IModalPresenter* GetModalPresenter() { return g_presenter.load(); }

ModalAnswer PresentModal(const ModalRequest& request) {
  IModalPresenter* presenter = GetModalPresenter();
  // Throws rather than making up an answer, so a modal that nobody set up stops the caller.
  if (!presenter) throw UnexpectedModal("no presenter for " + Describe(request));
  return presenter->Present(request);
}

// ---------------------------------------------------------------------------

void ScriptedModalPresenter::Expect(ModalRequest::Kind kind, ModalAnswer answer, const CString& name) {
  std::lock_guard lock(mutex_);
  script_.push_back(Step{kind, name, std::move(answer)});
}

ModalAnswer ScriptedModalPresenter::Present(const ModalRequest& request) {
  std::lock_guard lock(mutex_);
  // Recorded before any check, so Seen also lists requests that failed.
  seen_.push_back(request);
  std::string failure;
  if (script_.empty()) {
    failure = "unexpected " + Describe(request);
  } else {
    const Step& next = script_.front();
    // A step with an empty name matches any name of the same kind.
    if (next.kind != request.kind || (!next.name.IsEmpty() && next.name != request.name)) {
      failure = "expected " + WideToUtf8(KindName(next.kind)) +
                (next.name.IsEmpty() ? std::string() : " " + WideToUtf8(next.name.View())) + ", got " +
                Describe(request);
    } else if (request.kind == ModalRequest::Kind::Menu && next.answer.result != 0) {
      const MenuItemTemplate* item = FindCommand(request.menu, static_cast<UINT>(next.answer.result));
      if (!item) failure = "menu has no command " + std::to_string(next.answer.result);
      else if (item->flags & (MF_GRAYED | MF_DISABLED))
        failure = "menu command " + std::to_string(next.answer.result) + " is not enabled";
    }
  }
  if (!failure.empty()) {
    // On failure the step stays queued, so Pending still counts it.
    failures_.push_back(failure);
    throw UnexpectedModal(failure);
  }
  ModalAnswer answer = std::move(script_.front().answer);
  script_.pop_front();
  return answer;
}

std::vector<ModalRequest> ScriptedModalPresenter::Seen() const {
  std::lock_guard lock(mutex_);
  return seen_;
}

std::size_t ScriptedModalPresenter::Pending() const {
  std::lock_guard lock(mutex_);
  return script_.size();
}

std::vector<std::string> ScriptedModalPresenter::Failures() const {
  std::lock_guard lock(mutex_);
  return failures_;
}

// Clears the script, the log and the failures together.
void ScriptedModalPresenter::Reset() {
  std::lock_guard lock(mutex_);
  script_.clear();
  seen_.clear();
  failures_.clear();
}

// ---------------------------------------------------------------------------

int MessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  ModalRequest r;
  r.kind = ModalRequest::Kind::MessageBox;
  r.owner = owner;
  r.text = text ? text : L"";
  // A null caption becomes "Library".
  r.title = caption ? caption : L"Library";
  r.flags = type;
  return static_cast<int>(PresentModal(r).result);
}

int DumpMessageBox(LPCWSTR text, UINT type, LPCWSTR caption) {
  // Logs the text, then behaves as an ownerless MessageBox.
  ddumpf(L"DumpMessageBox: %s", text ? text : L"");
  return MessageBox(nullptr, text, caption, type);
}

int AfxMessageBox(LPCWSTR text, UINT type) { return MessageBox(nullptr, text, nullptr, type); }

int AfxMessageBox(UINT stringId, UINT type) { return AfxMessageBox(LoadResString(stringId).GetString(), type); }

// ---------------------------------------------------------------------------

BOOL CGMenu::LoadMenu(UINT resourceId) {
  MenuTemplate t;
  // On failure items_ keeps its previous contents.
  if (!LoadMenuResource(resourceId, t)) return FALSE;
  items_ = std::move(t.items);
  return TRUE;
}

BOOL CGMenu::LoadSubMenu(UINT resourceId, int pos) {
  CGMenu whole;
  // Any failure, including a position that is not a popup, returns FALSE and leaves items_
  // untouched.
  if (!whole.LoadMenu(resourceId) || pos < 0 || pos >= whole.GetMenuItemCount() ||
      !whole.items_[static_cast<std::size_t>(pos)].IsPopup())
    return FALSE;
  items_ = std::move(whole.items_[static_cast<std::size_t>(pos)].items);
  return TRUE;
}

CGMenu CGMenu::GetSubMenu(int pos) const {
  // An out-of-range position or a non-popup item gives an empty menu.
  if (pos < 0 || pos >= GetMenuItemCount() || !items_[static_cast<std::size_t>(pos)].IsPopup()) return CGMenu();
  return CGMenu(items_[static_cast<std::size_t>(pos)].items);
}

UINT CGMenu::GetMenuItemID(int pos) const {
  // Returns -1 for a bad position or a popup, and 0 for a separator.
  if (pos < 0 || pos >= GetMenuItemCount()) return static_cast<UINT>(-1);
  const MenuItemTemplate& item = items_[static_cast<std::size_t>(pos)];
  if (item.IsPopup()) return static_cast<UINT>(-1);
  return item.IsSeparator() ? 0 : item.id;
}

const MenuItemTemplate* CGMenu::Find(UINT item, UINT flags) const {
  // By position only the top level is searched; item is unsigned, so a negative position wraps to
  // a large value and fails the bound check.
  if (flags & MF_BYPOSITION)
    return item < items_.size() ? &items_[item] : nullptr;
  return FindCommand(items_, item);
}

MenuItemTemplate* CGMenu::Find(UINT item, UINT flags) {
  // Reuses the const search; the result points into items_, which this object owns.
  return const_cast<MenuItemTemplate*>(static_cast<const CGMenu*>(this)->Find(item, flags));
}

UINT CGMenu::GetMenuState(UINT item, UINT flags) const {
  const MenuItemTemplate* found = Find(item, flags);
  return found ? found->flags : static_cast<UINT>(-1);
}

UINT CGMenu::EnableMenuItem(UINT item, UINT flags) {
  MenuItemTemplate* found = Find(item, flags);
  if (!found) return static_cast<UINT>(-1);
  const UINT previous = found->flags & (MF_GRAYED | MF_DISABLED);
  // Only the grayed and disabled bits are replaced, so MF_ENABLED (no bits) clears both. Example:
  // an item with MF_DISABLED given MF_GRAYED ends grayed and the call returns MF_DISABLED.
  found->flags = (found->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  return previous;
}

UINT CGMenu::CheckMenuItem(UINT item, UINT flags) {
  MenuItemTemplate* found = Find(item, flags);
  if (!found) return static_cast<UINT>(-1);
  const UINT previous = found->flags & MF_CHECKED;
  // Same scheme as EnableMenuItem, for the check bit alone.
  found->flags = (found->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
  return previous;
}

BOOL CGMenu::AppendMenu(UINT flags, UINT_PTR id, LPCWSTR text) {
  MenuItemTemplate item;
  // MF_BYPOSITION only picks how items are looked up, so it is not stored.
  item.flags = flags & ~(MF_BYPOSITION);
  item.id = (flags & MF_SEPARATOR) ? 0 : static_cast<UINT>(id);
  item.text = text ? text : L"";
  items_.push_back(std::move(item));
  return TRUE;
}

BOOL CGMenu::RemoveMenu(UINT item, UINT flags) {
  if (flags & MF_BYPOSITION) {
    if (item >= items_.size()) return FALSE;
    items_.erase(items_.begin() + item);
    return TRUE;
  }
  // By command, in sub-menus too.
  std::function<bool(std::vector<MenuItemTemplate>&)> remove = [&](std::vector<MenuItemTemplate>& list) {
    for (auto it = list.begin(); it != list.end(); ++it) {
      if (it->IsPopup()) {
        if (remove(it->items)) return true;
      } else if (!it->IsSeparator() && it->id == item) {
        list.erase(it);
        return true;
      }
    }
    return false;
  };
  return remove(items_) ? TRUE : FALSE;
}

BOOL CGMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT*) {
  ModalRequest r;
  r.kind = ModalRequest::Kind::Menu;
  r.flags = flags;
  r.owner = HandleOf(owner);
  r.menu = items_;
  r.point = CPoint(x, y);
  // The presenter's result is taken as the chosen command id, 0 meaning none.
  const UINT command = static_cast<UINT>(PresentModal(r).result);
  // With TPM_RETURNCMD the id is returned and nothing is posted.
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(command);
  if (command == 0) return FALSE;
  // The command is posted, not sent, so the owner handles it after this call returns.
  if (owner) ::PostMessage(owner->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), 0), 0);
  return TRUE;
}

// ---------------------------------------------------------------------------

std::vector<std::pair<CString, CString>> ParseFileFilter(const CString& filter) {
  std::vector<std::pair<CString, CString>> pairs;
  std::vector<CString> parts;
  CString current;
  for (int i = 0; i < filter.GetLength(); ++i) {
    if (filter[i] == L'|') {
      parts.push_back(current);
      current.Empty();
    } else {
      current += filter[i];
    }
  }
  if (!current.IsEmpty()) parts.push_back(current);
  // Example: "Text|*.txt|All|*.*||" splits into Text, *.txt, All, *.* and two empty parts; the
  // pairs are (Text,*.txt) and (All,*.*), then the empty pair stops the loop. An odd part left
  // over at the end is dropped.
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].IsEmpty() && parts[i + 1].IsEmpty()) break;  // the closing "||"
    pairs.emplace_back(parts[i], parts[i + 1]);
  }
  return pairs;
}

CGFileDialog::CGFileDialog(BOOL openFileDialog, LPCWSTR defaultExt, LPCWSTR fileName, DWORD flags, LPCWSTR filter,
                           CWnd* parent)
    : open_(openFileDialog),
      defaultExt_(defaultExt),
      fileName_(fileName),
      flags_(flags),
      filter_(filter),
      parent_(parent) {}

ModalRequest CGFileDialog::MakeRequest() const {
  ModalRequest r;
  r.kind = open_ ? ModalRequest::Kind::OpenFile : ModalRequest::Kind::SaveFile;
  r.name = name_;
  r.flags = flags_;
  r.owner = HandleOf(parent_);
  r.filter = ParseFileFilter(filter_);
  r.initialFolder = initialFolder_;
  r.fileName = fileName_;
  r.defaultExt = defaultExt_;
  return r;
}

INT_PTR CGFileDialog::DoModal() {
  paths_.clear();
  ModalAnswer a = PresentModal(MakeRequest());
  // A cancel, or an OK with no paths, returns IDCANCEL with paths_ already cleared, so no stale
  // paths remain.
  if (a.result != IDOK || a.paths.empty()) return IDCANCEL;
  // Without OFN_ALLOWMULTISELECT only the first returned path is kept.
  if (!(flags_ & OFN_ALLOWMULTISELECT)) a.paths.resize(1);
  paths_ = std::move(a.paths);
  return IDOK;
}

CString CGFileDialog::GetFileName() const {
  const CString path = GetPathName();
  // Either slash separates; with neither, ReverseFind gives -1 and the whole path is returned.
  // Example: "C:\a/b.txt" gives "b.txt".
  const int slash = std::max(path.ReverseFind(L'/'), path.ReverseFind(L'\\'));
  return path.Mid(slash + 1);
}

CGFolderDialog::CGFolderDialog(CWnd* parent, const CString& initialFolder)
    : parent_(parent), initialFolder_(initialFolder) {}

INT_PTR CGFolderDialog::DoModal() {
  ModalRequest r;
  r.kind = ModalRequest::Kind::Folder;
  // A fixed name that scripted steps can match.
  r.name = L"CGFolderDialog";
  r.owner = HandleOf(parent_);
  r.initialFolder = initialFolder_;
  const ModalAnswer a = PresentModal(r);
  // On cancel folder_ and recursive_ keep their earlier values.
  if (a.result != IDOK || a.paths.empty()) return IDCANCEL;
  folder_ = a.paths.front();
  recursive_ = a.option;
  return IDOK;
}

// ---------------------------------------------------------------------------

CGProgressDlg::CGProgressDlg(CTessellor* layout, const CString& skinFile, CWnd* parent, const CString& title)
    : layout_(layout), skin_(skinFile), parent_(parent), title_(title) {}

CGProgressDlg::~CGProgressDlg() {
  // Tells the presenter the dialog is going away, so it can drop its reference.
  if (IModalPresenter* p = GetModalPresenter()) p->ProgressGone(*this);
}

void CGProgressDlg::Changed() {
  if (IModalPresenter* p = GetModalPresenter()) p->ProgressChanged(*this);
}

void CGProgressDlg::SetRange(int lower, int upper) {
  {
    std::lock_guard lock(mutex_);
    lower_ = lower;
    // Example: SetRange(10, 5) gives the range 10..10 and moves the position to 10.
    upper_ = std::max(lower, upper);
    pos_ = std::clamp(pos_, lower_, upper_);
  }
  Changed();
}

void CGProgressDlg::GetRange(int& lower, int& upper) const {
  std::lock_guard lock(mutex_);
  lower = lower_;
  upper = upper_;
}

void CGProgressDlg::SetStep(int step) {
  std::lock_guard lock(mutex_);
  // Changes no display, so no notification is sent.
  step_ = step;
}

void CGProgressDlg::SetPos(int pos) {
  bool pump = false;
  {
    std::lock_guard lock(mutex_);
    pos_ = std::clamp(pos, lower_, upper_);
    pump = peek_;
  }
  // The lock is released before notifying and pumping, so callbacks can read state through the
  // getters.
  Changed();
  if (pump && host_sdk::MessageLoop::Current()) GetWndHelper()->PumpMessage(L"CGProgressDlg::SetPos");
}

int CGProgressDlg::GetPos() const {
  std::lock_guard lock(mutex_);
  return pos_;
}

void CGProgressDlg::StepIt() {
  int next = 0;
  {
    std::lock_guard lock(mutex_);
    // Example: range 0..100, step 30, position 90 gives 120, which wraps to 0; exactly 100 stays
    // at 100.
    next = pos_ + step_;
    // The bar starts over once it passes the end.
    if (next > upper_) next = lower_;
  }
  SetPos(next);
}

void CGProgressDlg::SetTitleLabel(const CString& text) {
  {
    std::lock_guard lock(mutex_);
    title_ = text;
  }
  Changed();
}

CString CGProgressDlg::GetTitleLabel() const {
  std::lock_guard lock(mutex_);
  return title_;
}

void CGProgressDlg::SetMessageText(const CString& text, int) {
  {
    std::lock_guard lock(mutex_);
    message_ = text;
  }
  Changed();
}

void CGProgressDlg::SetMessageText2(const CString& text, const CString& detail) {
  {
    std::lock_guard lock(mutex_);
    message_ = text;
    message2_ = detail;
  }
  Changed();
}

CString CGProgressDlg::GetMessageText() const {
  std::lock_guard lock(mutex_);
  return message_;
}

CString CGProgressDlg::GetMessageText2() const {
  std::lock_guard lock(mutex_);
  return message2_;
}

void CGProgressDlg::ShowCancelBtn(BOOL show) {
  {
    std::lock_guard lock(mutex_);
    cancelShown_ = show != FALSE;
  }
  Changed();
}

BOOL CGProgressDlg::IsCancelBtnShown() const {
  std::lock_guard lock(mutex_);
  return cancelShown_ ? TRUE : FALSE;
}

BOOL CGProgressDlg::ShowWindow(int command) {
  bool was = false;
  {
    std::lock_guard lock(mutex_);
    was = visible_;
    // Any command other than SW_HIDE counts as shown; the previous visibility is returned.
    visible_ = command != SW_HIDE;
  }
  Changed();
  return was ? TRUE : FALSE;
}

BOOL CGProgressDlg::IsWindowVisible() const {
  std::lock_guard lock(mutex_);
  return visible_ ? TRUE : FALSE;
}

void CGProgressDlg::SetNeedPeekMessage(BOOL peek) {
  std::lock_guard lock(mutex_);
  peek_ = peek != FALSE;
}

BOOL CGProgressDlg::GetNeedPeekMessage() const {
  std::lock_guard lock(mutex_);
  return peek_ ? TRUE : FALSE;
}

BOOL CGProgressDlg::IsCanceled() const {
  std::lock_guard lock(mutex_);
  return canceled_ ? TRUE : FALSE;
}

void CGProgressDlg::SetCanceled(BOOL canceled) {
  std::lock_guard lock(mutex_);
  canceled_ = canceled != FALSE;
}

void CGProgressDlg::EnableParentWnd(BOOL enable) {
  {
    std::lock_guard lock(mutex_);
    // The flag is stored even when there is no parent window to enable.
    parentEnabled_ = enable != FALSE;
  }
  if (parent_ && parent_->GetSafeHwnd()) parent_->EnableWindow(enable);
}

BOOL CGProgressDlg::IsParentEnabled() const {
  std::lock_guard lock(mutex_);
  return parentEnabled_ ? TRUE : FALSE;
}

void CGProgressDlg::PressCancel() {
  SetCanceled(TRUE);
  // The flag is set before the message is sent, so a parent handler already sees IsCanceled as
  // TRUE.
  if (parent_) ::SendMessage(parent_->GetSafeHwnd(), WM_PROGRESS_CANCEL, 0, 0);
}
