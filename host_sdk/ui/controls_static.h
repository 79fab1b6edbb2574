#pragma once
// Skinned static text and the skinned scroll bar.
//
// A CGStatic shows its text (SS_LEFT / SS_CENTER / SS_RIGHT, cut with an
// ellipsis when enabled) in its colour over its background picture, and a
// click on it (button down and up inside) sends WM_STATIC_CLICKED (2925) to
// the parent with wParam the control id and lParam its handle. With the hand
// cursor on, the cursor turns into a hand over it.
//
// A CGScrollBar keeps a range, a position, a step and a thumb given as
// (total, visible): the thumb takes visible / total of the track and the
// position runs from the minimum to the maximum less the visible part.
// The bar stands upright unless GSBS_HORIZONTAL is in its style. Dragging
// the thumb, clicking the track (a page) and the wheel (a step per notch) move it and send WM_SCROLLBAR_MOVED (2425) to the parent; SetPos
// does not.

#include "host_sdk/ui/controls_common.h"

class CDC;

class CGStatic : public CControlWnd {
 public:
  // "Keep the colour it has" for the optional colours.
  static constexpr COLORREF CLR_DEFAULT_TEXT = 0xFF000000;

  ~CGStatic() override;
  using CWnd::Create;
  virtual BOOL Create(LPCWSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id);

  // Not owned; stretched over the control.
  void SetBkImage(HBITMAP bitmap);
  HBITMAP GetBkImage() const { return bkImage_; }
  void EnableEndEllipsis(BOOL enable);
  BOOL IsEndEllipsis() const { return ellipsis_ ? TRUE : FALSE; }
  // The text colour; the hot and pressed colours are the host's too but a
  // static shows only the normal one, and the disabled one when disabled.
  void SetTextColor(COLORREF normal, COLORREF hot = CLR_DEFAULT_TEXT, COLORREF pressed = CLR_DEFAULT_TEXT,
                    COLORREF disabled = CLR_DEFAULT_TEXT);
  COLORREF GetTextColor() const { return textColor_; }
  COLORREF GetDisabledTextColor() const { return disabledColor_; }
  void SetHandCursor(BOOL hand);
  BOOL IsHandCursor() const { return hand_ ? TRUE : FALSE; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnPaint(CDC& dc) override;

 private:
  HBITMAP bkImage_ = nullptr;
  bool ellipsis_ = false;
  bool hand_ = false;
  bool pressed_ = false;
  COLORREF textColor_ = RGB(0x1E, 0x22, 0x28);
  COLORREF disabledColor_ = RGB(0x9A, 0x9E, 0xA6);
};

class CGScrollBar : public CControlWnd {
 public:
  static constexpr int kMinThumb = 16;

  ~CGScrollBar() override;
  using CWnd::Create;
  // Upright unless GSBS_HORIZONTAL is in the style.
  virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  BOOL Create(LPCWSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);

  void SetRange(int minimum, int maximum, BOOL redraw = TRUE);
  void GetRange(int& minimum, int& maximum) const;
  void SetThumbLength(int total, int visible);
  void GetThumbLength(int& total, int& visible) const;
  void SetStepSize(int step);
  int GetStepSize() const { return step_; }
  // Kept between the minimum and GetMaxPos().
  void SetPos(int pos, BOOL redraw = TRUE);
  int GetPos() const { return pos_; }
  int GetMaxPos() const;
  // Track and thumb pictures (not owned), stretched; null: plain.
  void SetImages(HBITMAP track, HBITMAP thumb, HBITMAP thumbHot = nullptr, HBITMAP thumbPressed = nullptr);
  // The parent's background under the bar (not owned), drawn first; null: none.
  void SetParentBK(HBITMAP background);
  // Places the bar and gives it its pictures at once: the four pictures in
  // the skin's order (track, thumb, thumb hot, thumb pressed), the parent's
  // background, and the pictures' sizes (the thumb's sets the shortest thumb).
  BOOL Customize(const RECT& rect, const HBITMAP images[4], HBITMAP background, const SIZE sizes[4]);
  // The thumb's rectangle in client coordinates.
  CRect GetThumbRect() const;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnPaint(CDC& dc) override;

 private:
  bool Vertical() const { return (GetStyle() & GSBS_HORIZONTAL) == 0; }
  int TrackLength() const;
  int ThumbLength() const;
  int PageSize() const;
  // Moves by the user: the position changes and the parent hears of it.
  void MoveTo(int pos);
  int Along(LPARAM lp) const;
  void DrawBarPicture(CDC& dc, HBITMAP picture, const CRect& rect) const;

  int min_ = 0;
  int max_ = 100;
  int total_ = 1;
  int visible_ = 1;
  int step_ = 1;
  int pos_ = 0;
  HBITMAP parentBk_ = nullptr;
  int minThumb_ = kMinThumb;
  bool hot_ = false;
  int dragOffset_ = -1;  // where in the thumb it was grabbed, -1 when not dragging
  HBITMAP images_[4] = {nullptr, nullptr, nullptr, nullptr};
};
