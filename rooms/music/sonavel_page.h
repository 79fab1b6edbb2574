#pragma once
// The music page: the library's second exported object beside the panel. The
// host gets it from CreateSonavelPage, creates its window as a child of its
// own, drives it through CSonavelPage's operations, hears of the user's
// actions by WM_NOTIFY (a bare NMHDR with the codes below) and gives it back
// to ReleaseSonavelPage.
//
// The host's code depends on the order of the operations (their slots), so
// new operations go only at the end.

#include "host_sdk/core/types.h"
#include "host_sdk/ui/controls_base.h"

class ENTITY;

// WM_NOTIFY codes the page sends the host's main window.
inline constexpr UINT SONAVEL_NOTIFY_DRAG_PLACEABLE = 2031;
inline constexpr UINT SONAVEL_NOTIFY_ADD_TO_TRACK = 2036;
inline constexpr UINT SONAVEL_NOTIFY_CLOSE = 10536;
inline constexpr UINT SONAVEL_NOTIFY_SELECTION_CHANGED = 10537;
inline constexpr UINT SONAVEL_NOTIFY_RIGHT_CLICK = 10540;

// Messages the host may send the page.
inline constexpr UINT WM_SONAVEL_APPLY_DURATION = 2226;
inline constexpr UINT WM_SONAVEL_RESET_DURATION = 6040;
inline constexpr UINT WM_SONAVEL_LOAD_DURATION = 10539;

class CSonavelPage : public CGBaseDlg {
 public:
  static constexpr UINT kTemplateId = 5395;

  CSonavelPage(CWnd* parent, CTessellor* layout, const RECT& rect);
  ~CSonavelPage() override;

  using CWnd::Create;
  // The dialog's window, a child of parent; runs OnInitDialog.
  virtual BOOL Create(UINT templateId, CWnd* parent) = 0;

  // Nothing without the window. Showing applies the stored duration; hiding stores it.
  virtual void ShowPage(int show) = 0;
  // Always empty.
  virtual CString GetText() = 0;
  // The composer room's items (0, -1 or null before the window exists).
  virtual int GetItemCount() = 0;
  virtual int GetSelectedCount() = 0;
  virtual int GetNextSelected(int start, ENTITY** entity) = 0;
  virtual int GetEntityAt(int index, ENTITY** entity) = 0;
  virtual void MoveToRect(const RECT& parentRect) = 0;
  virtual int GetHotItem() = 0;
  // The drag picture of an item and the cursor's offset inside it; the caller owns it.
  virtual HBITMAP DrawItem(int index, POINT* offset) = 0;
  virtual int SelectRange(int first, int last, int keep) = 0;
  // Non-zero greys "add to the music track" in the room's menu.
  virtual void SetMenuCommandFlag(int flag) = 0;
};
