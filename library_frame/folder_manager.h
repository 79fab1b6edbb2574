#pragma once
// The folder manager beside a room: three fixed views, the room's folders in
// a one-column list with renaming, and the add and remove buttons. It changes
// no room itself; every user action becomes a message to its owner (wParam
// kFolderMgrId) which applies it.

#include <memory>

#include "host_sdk/ui/controls_base.h"
#include "host_sdk/ui/controls_button.h"
#include "host_sdk/ui/controls_edit.h"
#include "host_sdk/ui/list_ctrl.h"

// One folder of a room, as the panel's folder files store it.
struct CFolderData {
  wchar_t m_szName[260] = {};
  // The room category's number as text for a built-in folder, empty for a user folder.
  wchar_t m_szKey[260] = {};
  int m_bProtected = 0;
  int m_nEntityCount = 0;
};

// lParam of WM_FOLDER_RENAMED; valid during the send.
struct FOLDER_RENAME_INFO {
  int bByCommand = 0;
  CString strOldName;
  CString strNewName;
};

inline constexpr UINT kFolderMgrId = 11531;
inline constexpr UINT kFolderListId = 4181;
inline constexpr UINT kFolderEditId = 12288;
// Its controls in the skin: the three views, add and remove.
inline constexpr UINT kFolderRadio1Id = 11535;
inline constexpr UINT kFolderRadio2Id = 11536;
inline constexpr UINT kFolderRadio3Id = 16689;
inline constexpr UINT kFolderAddId = 11532;
inline constexpr UINT kFolderRemoveId = 11533;

// Messages to the owner (wParam kFolderMgrId).
inline constexpr UINT WM_FOLDER_SELECT = 2086;        // lParam: selection state
inline constexpr UINT WM_FOLDER_DRAGOVER = 2087;      // lParam: CFolderData*
inline constexpr UINT WM_FOLDER_RADIO1 = 2088;
inline constexpr UINT WM_FOLDER_RADIO2 = 2089;
inline constexpr UINT WM_FOLDER_ADD = 2090;
inline constexpr UINT WM_FOLDER_DELETING = 2091;      // lParam: index
inline constexpr UINT WM_FOLDER_RENAMED = 2096;       // lParam: FOLDER_RENAME_INFO*
inline constexpr UINT WM_FOLDER_RENAME_DONE = 2101;
inline constexpr UINT WM_FOLDER_RADIO3 = 2106;
inline constexpr UINT WM_FOLDER_MOVED = 2107;         // lParam: selected index after the move

class CLibraryFolderMgr;

class CFolderLC : public CGListCtrl {
 public:
  CFolderLC();
  ~CFolderLC() override;

  BOOL CreateList(CLibraryFolderMgr* owner, CTessellor* layout, const RECT& rect, UINT id);
  // Renames the item in place; returns when the rename has ended.
  void RunRenameEdit(int index);
  BOOL IsRenaming() const { return m_bRenaming; }
  CGEdit* GetRenameEdit() const { return m_edit.get(); }
  // The single selected index, -1 unless exactly one item is selected.
  int SingleSelected() const;
  CFolderData* Record(int index) const;
  void UpdateProtectedRange();

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  class RenameEdit;
  friend class CLibraryFolderMgr;
  friend class RenameEdit;
  // Enter: false when the new name is refused and the edit stays.
  bool CommitRename();
  void EndRename(bool commit);

  int m_bSelChanged = 0;
  CLibraryFolderMgr* m_pOwner = nullptr;
  int m_bRenaming = 0;
  std::unique_ptr<CGEdit> m_edit;
  HBITMAP m_hRowBk = nullptr;
  int m_renameIndex = -1;
};

class CLibraryFolderMgr : public CGBaseWnd {
 public:
  CLibraryFolderMgr(CWnd* owner, CTessellor* layout, const RECT& rect);
  ~CLibraryFolderMgr() override;

  void InsertFolder(const CFolderData& record, int position);
  void RemoveFolderAt(int index);
  void ClearFolders();
  int GetFolderCount() const;
  CFolderData* GetFolderText(int index) const;
  void SetSelectionState(int state);
  int GetSelectionState() const;
  void SelectFolder(int state, BOOL notify);
  BOOL HasFolderName(LPCWSTR name) const;
  void StartRename(int index);
  void DragOverAt(int x, int y);
  BOOL GetFolderAtPoint(int x, int y, BOOL* changed, CFolderData** record);
  void SetMediaRoomLayout(BOOL mediaRoom);
  void ShowRadioButton2(int command);
  void ShowRadioButton3(int command);
  void RefreshLayout(const RECT& rect);
  void ClearFolderHover();
  void RedrawFolders(int first, int last, CDC* dc);
  BOOL HasListFocus() const;
  int IsRenaming() const { return m_pList ? m_pList->IsRenaming() : 0; }
  CFolderLC* GetList() const { return m_pList.get(); }
  int IsDropEnabled() const { return m_bDropEnabled; }
  void SetDropEnabled(int enabled) { m_bDropEnabled = enabled; }

  virtual void MoveToRect(const RECT& rect, BOOL repaint);
  virtual LRESULT NotifyOwner(UINT message, LPARAM param);
  void MoveWindowPos(const RECT& rect, BOOL repaint = TRUE) override;
  void PlaceButtons();

  static void DrawFolderText(CDC* dc, int item, const RECT* rect, CWnd* context);

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  friend class CFolderLC;
  void InitControls();
  void CreateFolderList();
  void RemoveFolder();
  void ShowContextMenu();
  void OnRenameStarted(int index);
  void OnRenamed();
  void MoveSelectedTo(int target);
  void OnKeyDown(UINT key);

  CTessellor* m_pLayoutMgr;
  std::unique_ptr<CFolderLC> m_pList;
  CWnd* m_pOwner;
  CGRadioButton* m_pRadio1 = nullptr;
  CGRadioButton* m_pRadio2 = nullptr;
  CGRadioButton* m_pRadio3 = nullptr;
  CGButton* m_pAddButton = nullptr;
  CGButton* m_pRemoveButton = nullptr;
  CString m_strOldName;
  CString m_strNewName;
  CString m_strListTag = L"LISTCTRL_MEDIAROOM";
  CString m_strAddTag = L"LIBRARYMGR_BUTTONREADD_MEDIAROOM";
  CString m_strRemoveTag = L"LIBRARYMGR_BUTTONREMOVE_MEDIAROOM";
  int m_bDropEnabled = 1;
  int m_bRenameByCommand = 0;
  HBITMAP m_hListBk = nullptr;
};
