#pragma once
// Menus, message boxes, file and folder dialogs and the progress dialog; the
// host's dialog wrappers are in dialog_wrappers.h.
//
// Everything modal goes through one presenter (IModalPresenter): tests install
// a ScriptedModalPresenter that answers from a script and fails on a modal it
// was not told about; the demo host installs one that shows Qt dialogs and
// menus. Without a presenter a modal raises UnexpectedModal. Only the answer
// crosses the presenter: menus turn it into WM_COMMAND for their owner, the
// progress dialog's Cancel into message 6145 to its parent.

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

#include "host_sdk/core/resources.h"
#include "host_sdk/core/types.h"

class CWnd;
class CTessellor;

// --- message box types and answers
inline constexpr UINT MB_OK = 0x0;
inline constexpr UINT MB_OKCANCEL = 0x1;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
inline constexpr UINT MB_YESNOCANCEL = 0x3;
inline constexpr UINT MB_YESNO = 0x4;
inline constexpr UINT MB_RETRYCANCEL = 0x5;
inline constexpr UINT MB_TYPEMASK = 0xF;
inline constexpr UINT MB_ICONERROR = 0x10;
inline constexpr UINT MB_ICONQUESTION = 0x20;
inline constexpr UINT MB_ICONWARNING = 0x30;
inline constexpr UINT MB_ICONINFORMATION = 0x40;
inline constexpr UINT MB_SETFOREGROUND = 0x10000;
inline constexpr UINT MB_TOPMOST = 0x40000;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// --- popup menu flags
inline constexpr UINT TPM_LEFTALIGN = 0x0000;
inline constexpr UINT TPM_LEFTBUTTON = 0x0000;
inline constexpr UINT TPM_TOPALIGN = 0x0000;
inline constexpr UINT TPM_RIGHTBUTTON = 0x0002;
inline constexpr UINT TPM_CENTERALIGN = 0x0004;
inline constexpr UINT TPM_RIGHTALIGN = 0x0008;
inline constexpr UINT TPM_VCENTERALIGN = 0x0010;
inline constexpr UINT TPM_BOTTOMALIGN = 0x0020;
inline constexpr UINT TPM_NONOTIFY = 0x0080;
inline constexpr UINT TPM_RETURNCMD = 0x0100;

// --- file dialog flags
inline constexpr DWORD OFN_READONLY = 0x00000001;
inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
inline constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
inline constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
inline constexpr DWORD OFN_EXPLORER = 0x00080000;
inline constexpr DWORD OFN_ENABLESIZING = 0x00800000;

// The message a progress dialog sends its parent when the user cancels.
inline constexpr UINT WM_PROGRESS_CANCEL = 6145;

// ---------------------------------------------------------------------------
// What a modal asks for and what the presenter answers.

struct ModalRequest {
  enum class Kind { MessageBox, OpenFile, SaveFile, Folder, Menu, Dialog };
  Kind kind = Kind::MessageBox;
  CString name;      // dialog wrappers: the wrapper's class name
  CString title;     // caption
  CString text;      // message box text
  UINT flags = 0;    // MB_*, OFN_* or TPM_* flags
  HWND owner = nullptr;
  // File dialogs: filter as (caption, patterns) pairs, starting folder,
  // file name and default extension.
  std::vector<std::pair<CString, CString>> filter;
  CString initialFolder;
  CString fileName;
  CString defaultExt;
  // Menus: the entries with their current states, and where.
  std::vector<MenuItemTemplate> menu;
  CPoint point;
  // Dialog wrappers: their arguments in the order the wrapper takes them.
  std::vector<CString> texts;
  std::vector<std::int64_t> values;
};

struct ModalAnswer {
  // Message boxes: IDOK, IDYES, ...; file and folder dialogs: IDOK or IDCANCEL;
  // menus: the chosen command or 0; dialog wrappers: the dialog's result.
  INT_PTR result = 0;
  std::vector<CString> paths;        // chosen files, or the chosen folder
  BOOL option = FALSE;               // folder dialog: include sub-folders
  std::vector<CString> texts;        // dialog wrapper outputs
  std::vector<std::int64_t> values;  // dialog wrapper outputs

  static ModalAnswer Result(INT_PTR r) {
    ModalAnswer a;
    a.result = r;
    return a;
  }
  static ModalAnswer Files(std::vector<CString> chosen) {
    ModalAnswer a;
    a.result = chosen.empty() ? IDCANCEL : IDOK;
    a.paths = std::move(chosen);
    return a;
  }
};

class CGProgressDlg;

class IModalPresenter {
 public:
  virtual ~IModalPresenter() = default;
  virtual ModalAnswer Present(const ModalRequest& request) = 0;
  // A progress dialog changed (shown, hidden, moved on); for display only.
  virtual void ProgressChanged(const CGProgressDlg& /*dialog*/) {}
  // A progress dialog is going away; the presenter forgets it.
  virtual void ProgressGone(const CGProgressDlg& /*dialog*/) {}
};

class UnexpectedModal : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// The presenter stays the caller's; null removes it.
void SetModalPresenter(IModalPresenter* presenter);
IModalPresenter* GetModalPresenter();
// Presents through the current presenter; UnexpectedModal without one.
ModalAnswer PresentModal(const ModalRequest& request);

// Installs a presenter for a scope and puts the previous one back.
class ScopedModalPresenter {
 public:
  explicit ScopedModalPresenter(IModalPresenter* presenter) : previous_(GetModalPresenter()) { SetModalPresenter(presenter); }
  ~ScopedModalPresenter() { SetModalPresenter(previous_); }
  ScopedModalPresenter(const ScopedModalPresenter&) = delete;
  ScopedModalPresenter& operator=(const ScopedModalPresenter&) = delete;

 private:
  IModalPresenter* previous_;
};

// Answers modals from a script, in order. A modal of another kind (or name),
// one beyond the script, or a menu answer naming a command that is missing,
// grey or disabled is recorded as a failure and raises UnexpectedModal.
class ScriptedModalPresenter : public IModalPresenter {
 public:
  // The next modal must be of this kind (and, when name is given, this wrapper).
  void Expect(ModalRequest::Kind kind, ModalAnswer answer, const CString& name = CString());
  void ExpectMessageBox(int answer) { Expect(ModalRequest::Kind::MessageBox, ModalAnswer::Result(answer)); }
  void ExpectMenu(UINT command) { Expect(ModalRequest::Kind::Menu, ModalAnswer::Result(command)); }

  ModalAnswer Present(const ModalRequest& request) override;

  // Every modal presented, in order.
  std::vector<ModalRequest> Seen() const;
  std::size_t Pending() const;
  std::vector<std::string> Failures() const;
  // Forgets the script, what was seen and the failures.
  void Reset();

 private:
  struct Step {
    ModalRequest::Kind kind;
    CString name;
    ModalAnswer answer;
  };
  mutable std::mutex mutex_;
  std::deque<Step> script_;
  std::vector<ModalRequest> seen_;
  std::vector<std::string> failures_;
};

// ---------------------------------------------------------------------------
// Message boxes. The caption defaults to the host's name.

int DumpMessageBox(LPCWSTR text, UINT type = MB_OK, LPCWSTR caption = nullptr);
int AfxMessageBox(LPCWSTR text, UINT type = MB_OK);
int AfxMessageBox(UINT stringId, UINT type = MB_OK);
int MessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

// ---------------------------------------------------------------------------
// Popup menu of the host.

class CGMenu {
 public:
  CGMenu() = default;
  explicit CGMenu(std::vector<MenuItemTemplate> items) : items_(std::move(items)) {}

  // The whole menu resource; FALSE when the id is unknown.
  BOOL LoadMenu(UINT resourceId);
  // Sub-menu pos of a menu resource as a menu of its own.
  BOOL LoadSubMenu(UINT resourceId, int pos);
  // A copy of sub-menu pos; an empty menu when there is none.
  CGMenu GetSubMenu(int pos) const;

  int GetMenuItemCount() const { return static_cast<int>(items_.size()); }
  // The command id at pos; 0 for separators, -1 for sub-menus and beyond the end.
  UINT GetMenuItemID(int pos) const;
  // MF_BYCOMMAND (searching sub-menus) or MF_BYPOSITION; the item's flags, or
  // (UINT)-1 when there is no such item.
  UINT GetMenuState(UINT item, UINT flags) const;
  // MF_ENABLED / MF_GRAYED / MF_DISABLED; returns the previous state or (UINT)-1.
  UINT EnableMenuItem(UINT item, UINT flags);
  // MF_CHECKED / MF_UNCHECKED; returns the previous state or (UINT)-1.
  UINT CheckMenuItem(UINT item, UINT flags);
  BOOL AppendMenu(UINT flags, UINT_PTR id = 0, LPCWSTR text = nullptr);
  BOOL RemoveMenu(UINT item, UINT flags);
  BOOL DeleteMenu(UINT item, UINT flags) { return RemoveMenu(item, flags); }

  // Shows the menu at (x, y) in screen coordinates. The chosen command is
  // posted to owner as WM_COMMAND, or returned with TPM_RETURNCMD (0 when
  // dismissed). Without TPM_RETURNCMD the result is TRUE when a command was chosen.
  BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT* ignored = nullptr);

  const std::vector<MenuItemTemplate>& Items() const { return items_; }

 private:
  MenuItemTemplate* Find(UINT item, UINT flags);
  const MenuItemTemplate* Find(UINT item, UINT flags) const;

  std::vector<MenuItemTemplate> items_;
};

// ---------------------------------------------------------------------------
// File and folder dialogs.

// Filter text "caption|patterns|caption|patterns||" as pairs.
std::vector<std::pair<CString, CString>> ParseFileFilter(const CString& filter);

class CGFileDialog {
 public:
  CGFileDialog(BOOL openFileDialog, LPCWSTR defaultExt = nullptr, LPCWSTR fileName = nullptr, DWORD flags = 0,
               LPCWSTR filter = nullptr, CWnd* parent = nullptr);
  virtual ~CGFileDialog() = default;

  void SetInitialFolder(const CString& folder) { initialFolder_ = folder; }
  // IDOK with at least one path, else IDCANCEL.
  virtual INT_PTR DoModal();
  CString GetPathName() const { return paths_.empty() ? CString() : paths_.front(); }
  CString GetFileName() const;
  // Every chosen path (several with OFN_ALLOWMULTISELECT).
  const std::vector<CString>& GetPathNames() const { return paths_; }
  DWORD GetFlags() const { return flags_; }

 protected:
  ModalRequest MakeRequest() const;
  CString name_ = L"CGFileDialog";

 private:
  BOOL open_;
  CString defaultExt_;
  CString fileName_;
  DWORD flags_;
  CString filter_;
  CWnd* parent_;
  CString initialFolder_;
  std::vector<CString> paths_;
};

// The host's own file dialog (with its dialog template).
class CRVFileDialogWrapper : public CGFileDialog {
 public:
  CRVFileDialogWrapper(BOOL openFileDialog, DWORD flags, LPCWSTR filter, CWnd* parent, UINT templateId)
      : CGFileDialog(openFileDialog, nullptr, nullptr, flags, filter, parent), templateId_(templateId) {
    name_ = L"CRVFileDialogWrapper";
  }
  UINT GetTemplateId() const { return templateId_; }

 private:
  UINT templateId_;
};

class CGFolderDialog {
 public:
  explicit CGFolderDialog(CWnd* parent, const CString& initialFolder = CString());
  // IDOK with a folder, else IDCANCEL.
  INT_PTR DoModal();
  CString GetFolderPath() const { return folder_; }
  // The dialog's "include sub-folders" option.
  BOOL GetRecursive() const { return recursive_; }

 private:
  CWnd* parent_;
  CString initialFolder_;
  CString folder_;
  BOOL recursive_ = FALSE;
};

// ---------------------------------------------------------------------------
// The progress dialog (modeless). Its state may be changed from worker
// threads; the presenter hears of every change.

class CGProgressDlg {
 public:
  CGProgressDlg(CTessellor* layout, const CString& skinFile, CWnd* parent, const CString& title);
  ~CGProgressDlg();
  CGProgressDlg(const CGProgressDlg&) = delete;
  CGProgressDlg& operator=(const CGProgressDlg&) = delete;

  void SetRange(int lower, int upper);
  void GetRange(int& lower, int& upper) const;
  void SetStep(int step);
  // Clamped to the range.
  void SetPos(int pos);
  int GetPos() const;
  void StepIt();
  void SetTitleLabel(const CString& text);
  CString GetTitleLabel() const;
  // The first message line; the flag is the host's redraw hint.
  void SetMessageText(const CString& text, int redraw = 1);
  void SetMessageText2(const CString& text, const CString& detail);
  CString GetMessageText() const;
  CString GetMessageText2() const;
  void ShowCancelBtn(BOOL show);
  BOOL IsCancelBtnShown() const;
  BOOL ShowWindow(int command);  // SW_HIDE (0) hides, anything else shows
  BOOL IsWindowVisible() const;
  // With peeking on, SetPos on the GUI thread also pumps pending messages.
  void SetNeedPeekMessage(BOOL peek);
  BOOL GetNeedPeekMessage() const;
  BOOL IsCanceled() const;
  void SetCanceled(BOOL canceled);
  void EnableParentWnd(BOOL enable);
  BOOL IsParentEnabled() const;
  CWnd* GetParent() const { return parent_; }

  // The user pressed Cancel: the cancel state is set and the parent gets
  // message 6145 (sent, on the GUI thread).
  void PressCancel();

 private:
  void Changed();

  mutable std::mutex mutex_;
  CTessellor* layout_;
  CString skin_;
  CWnd* parent_;
  CString title_;
  CString message_;
  CString message2_;
  int lower_ = 0;
  int upper_ = 100;
  int step_ = 10;
  int pos_ = 0;
  bool cancelShown_ = true;
  bool visible_ = false;
  bool peek_ = true;
  bool canceled_ = false;
  bool parentEnabled_ = true;
};
