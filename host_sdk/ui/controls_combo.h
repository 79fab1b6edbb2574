#pragma once
// The skinned combo box: a list of strings with item data, the current
// selection shown on its face, and a check mark. A click on the face sends
// CBN_FACECLICKED (1025); then the list opens (through the modal presenter,
// as a menu of the strings with the current one checked, command = index + 1)
// and a choice that changes the selection sends CBN_SELCHANGE (1). Up and
// Down step through the strings, F4 opens the list.

#include <vector>

#include "host_sdk/ui/controls_common.h"
#include "host_sdk/ui/controls_tooltip.h"

class CDC;

class CGComboBox : public CControlWnd {
 public:
  ~CGComboBox() override;
  using CWnd::Create;
  virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  int AddString(LPCWSTR text);
  // index -1 appends; returns the new index, CB_ERR beyond the end.
  int InsertString(int index, LPCWSTR text);
  // Returns the strings left, CB_ERR for a bad index.
  int DeleteString(UINT index);
  void ResetContent();
  int GetCount() const { return static_cast<int>(items_.size()); }
  // -1 clears the selection (and answers CB_ERR, as the host does).
  int SetCurSel(int index);
  int GetCurSel() const { return cur_; }
  int SetItemData(int index, DWORD_PTR data);
  // CB_ERR for a bad index.
  DWORD_PTR GetItemData(int index) const;
  int GetLBText(int index, CString& text) const;
  CString GetLBText(int index) const;
  int GetLBTextLen(int index) const;
  // The first string after startAfter (-1: from the top, wrapping round)
  // that starts with the text, ignoring case; CB_ERR when none.
  int FindString(int startAfter, LPCWSTR prefix) const;
  int FindStringExact(int startAfter, LPCWSTR text) const;
  // FindString, then selects it (no notification); CB_ERR when none.
  int SelectString(int startAfter, LPCWSTR prefix);
  void SetCheck(BOOL check);
  BOOL GetCheck() const { return check_ ? TRUE : FALSE; }
  void SetTextColor(COLORREF color);
  COLORREF GetTextColor() const { return textColor_; }
  // Face pictures (not owned): normal and hot; null: a plain face.
  void SetImages(HBITMAP normal, HBITMAP hot = nullptr);
  void SetTooltip(const CString& text) { tip_.SetText(text); }
  // Opens the list; returns the chosen index, or -1 when dismissed.
  int ShowDropDown();

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnPaint(CDC& dc) override;

 private:
  struct Item {
    CString text;
    DWORD_PTR data = 0;
  };
  // Selects and tells the parent when the selection changed.
  void Choose(int index);
  int Find(int startAfter, LPCWSTR text, bool exact) const;
  void ShowCurrentText();

  std::vector<Item> items_;
  int cur_ = -1;
  bool check_ = false;
  bool hot_ = false;
  COLORREF textColor_ = RGB(0x1E, 0x22, 0x28);
  HBITMAP images_[2] = {nullptr, nullptr};
  host_sdk::ToolTipTracker tip_;
};
