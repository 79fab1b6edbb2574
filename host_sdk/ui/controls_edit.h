#pragma once
// Edit controls: the plain single-line edit (CEdit), the skinned edit of the
// host's control library (CGEdit) and its time edit in frames (CGSpinTimeEdit).
//
// A CEdit keeps its text as the window text, a caret and a selection. Typing
// replaces the selection (within the text limit; ES_NUMBER takes digits only;
// ES_READONLY takes nothing); every change of the text, typed or set, sends
// EN_CHANGE to the parent; focus changes send EN_SETFOCUS / EN_KILLFOCUS.

#include <cstdint>

#include "host_sdk/ui/controls_common.h"

class CDC;

class CEdit : public CControlWnd {
 public:
  // Single-line edits hold at most this many characters unless limited.
  static constexpr int kDefaultLimit = 30000;

  ~CEdit() override;
  using CWnd::Create;
  virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  // 0 restores the default limit. Longer text already there is kept.
  void LimitText(int maxChars = 0);
  void SetLimitText(UINT maxChars) { LimitText(static_cast<int>(maxChars)); }
  UINT GetLimitText() const { return static_cast<UINT>(limit_); }
  // start -1 removes the selection; end -1 selects to the end.
  void SetSel(int start, int end, BOOL noScroll = FALSE);
  void GetSel(int& start, int& end) const;
  DWORD GetSel() const;
  // Replaces the selection (or inserts at the caret) as if typed, within the limit.
  void ReplaceSel(LPCWSTR text, BOOL canUndo = FALSE);
  void Clear();
  BOOL SetReadOnly(BOOL readOnly = TRUE);
  // The rectangle the text is drawn in (client coordinates); empty: the client area.
  void SetRect(const RECT* rect);
  void GetRect(RECT* rect) const;
  int GetCaretPos() const { return caret_; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnPaint(CDC& dc) override;

 protected:
  // Whether a typed character may go in (digits only with ES_NUMBER).
  virtual bool AcceptsChar(wchar_t ch) const;
  // The text as drawn (password edits show bullets).
  CString DisplayText() const;
  // The caret position closest to x (client coordinates).
  virtual int PositionFromX(int x) const;
  CString Text() const;
  // Stores text without moving the caret; sends EN_CHANGE.
  void StoreText(const CString& text);
  // The text with its selection and (when focused) the caret.
  void DrawEditText(CDC& dc, COLORREF color);

  int caret_ = 0;
  int anchor_ = 0;
  CRect textRect_;

 private:
  void MoveCaret(int pos, bool extend);
  void InsertText(const CString& text);
  void DeleteSelectionOrChar(bool forward);

  int limit_ = kDefaultLimit;
  bool selecting_ = false;
};

// The skinned edit: a background picture or the parent's background, a text
// colour, a grey hint shown while it is empty and unfocused, and every key
// that goes down reported to the parent as WM_EDIT_KEY (wParam the control
// id, lParam the key code) before the edit handles it.
class CGEdit : public CEdit {
 public:
  BOOL MyCreate(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  void SetTextColor(COLORREF color);
  COLORREF GetTextColor() const { return textColor_; }
  // TRUE: no background of its own, the parent's shows through.
  void SetParentBK(BOOL useParent);
  BOOL GetParentBK() const { return parentBk_ ? TRUE : FALSE; }
  // The background picture (not owned); null: a plain fill.
  void SetBkImage(HBITMAP bitmap);
  HBITMAP GetBkImage() const { return bkImage_; }
  void SetHintText(const CString& hint);
  CString GetHintText() const { return hint_; }
  void SetDigitsOnly(BOOL digitsOnly);
  BOOL IsDigitsOnly() const { return (GetStyle() & ES_NUMBER) ? TRUE : FALSE; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnPaint(CDC& dc) override;

 private:
  COLORREF textColor_ = RGB(0, 0, 0);
  bool parentBk_ = false;
  HBITMAP bkImage_ = nullptr;
  CString hint_;
};

// A time in frames, shown as hours, minutes, seconds and frames (display type
// 1 and above, ';' before the frames in drop-frame mode) or as a plain frame
// count (display type 0). Typing edits the text; on Enter, before a step and
// when the focus leaves, the text is read back and shown again. Typed text
// that is no time, or a time outside the minimum and maximum, is refused: the
// value stays, its text shows again and the parent hears EN_VALUE_REFUSED at
// once (GetRefusedText names what was typed), or, when a click took the focus
// away, as soon as that click is over. Enter reaches the parent as
// WM_EDIT_KEY after the text was read back, so the parent takes the value
// then; EN_KILLFOCUS likewise comes after. Up and Down (and the spin buttons
// at the right edge) step by one second.
class CGSpinTimeEdit : public CGEdit {
 public:
  static constexpr int kSpinWidth = 14;

  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) override;
  // Frames per second of the time code (nominal 30 in drop-frame mode).
  void SetFrameRate(int framesPerSecond);
  int GetFrameRate() const { return fps_; }
  void SetFrameDisplayType(int type);
  int GetFrameDisplayType() const { return displayType_; }
  void SetDropFrameMode(BOOL dropFrame);
  BOOL GetDropFrameMode() const { return dropFrame_ ? TRUE : FALSE; }
  void SetMinTimeLength(std::int64_t frames);
  void SetMaxTimeLength(std::int64_t frames);
  std::int64_t GetMinTimeLength() const { return min_; }
  std::int64_t GetMaxTimeLength() const { return max_; }
  // Kept within the minimum and maximum.
  void SetTotalFrameNum(std::int64_t frames);
  std::int64_t GetTotalFrameNum() const { return frames_; }
  // The text of the last refusal.
  CString GetRefusedText() const { return refused_; }

  // The text for a frame count, and back (-1 when the text is not a time).
  CString FormatFrames(std::int64_t frames) const;
  std::int64_t ParseFrames(const CString& text) const;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnPaint(CDC& dc) override;

 protected:
  bool AcceptsChar(wchar_t ch) const override;

 private:
  // Reads the typed text back; leaving: the focus is going.
  void Commit(bool leaving = false);
  void Step(int seconds);
  void Show();

  int fps_ = 30;
  int displayType_ = 1;
  bool dropFrame_ = false;
  std::int64_t min_ = 0;
  std::int64_t max_ = INT64_MAX;
  std::int64_t frames_ = 0;
  CString refused_;
};
