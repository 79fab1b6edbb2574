#pragma once
// Skinned buttons. A CGButton is pressed by the left button (going down and
// coming up inside it) or by Space or Enter while it has the focus, and then
// tells its parent with WM_COMMAND / BN_CLICKED. It shows one of its pictures
// by state (normal, hot, pressed, disabled, checked), or a plain face without
// pictures. BS_AUTOCHECKBOX buttons flip their check when clicked. A tool tip
// shows after the mouse rested on it.
//
// A CGRadioButton checks itself when clicked and unchecks the other radio
// buttons of its group (the siblings from the last WS_GROUP window before it
// up to the next one), then sends BN_CLICKED.

#include "host_sdk/ui/controls_common.h"
#include "host_sdk/ui/controls_tooltip.h"
#include "host_sdk/gdi/gdi_dc.h"

class CGButton : public CControlWnd {
 public:
  enum class Face { Normal, Hot, Pressed, Disabled, Checked };

  ~CGButton() override;
  using CWnd::Create;
  virtual BOOL Create(LPCWSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id);

  void SetCheck(int check);
  int GetCheck() const { return check_; }
  void SetTooltip(const CString& text) { tip_.SetText(text); }
  CString GetTooltip() const { return tip_.Text(); }
  // Text colours by face: one for all, or a set for the unchecked and one
  // for the checked button.
  struct Colors {
    COLORREF normal;
    COLORREF hot;
    COLORREF pressed;
    COLORREF disabled;
  };
  void SetTextColor(COLORREF normal);
  void SetTextColor(const Colors& unchecked, const Colors& checked);
  COLORREF GetTextColor() const { return colors_[0].normal; }
  // Pictures by state, not owned (the skin keeps them); a missing one falls
  // back to the normal picture.
  void SetImages(HBITMAP normal, HBITMAP hot = nullptr, HBITMAP pressed = nullptr, HBITMAP disabled = nullptr,
                 HBITMAP checked = nullptr);
  // The text's alignment: DT_LEFT, DT_CENTER or DT_RIGHT.
  void SetAlignment(UINT align);
  UINT GetAlignment() const { return align_; }

  Face GetFace() const;
  // The text colour of the face shown now.
  COLORREF GetFaceTextColor() const { return FaceTextColor(GetFace()); }
  bool IsHot() const { return hot_; }
  bool IsPressed() const { return pressed_ && inside_; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnPaint(CDC& dc) override;

 protected:
  // A completed press: the check of an auto check box flips, then BN_CLICKED.
  virtual void OnClicked();
  HBITMAP FacePicture(Face face) const;
  COLORREF FaceTextColor(Face face) const;

 private:
  int check_ = BST_UNCHECKED;
  bool hot_ = false;
  bool pressed_ = false;
  bool inside_ = false;
  bool keyPressed_ = false;
  UINT align_ = DT_CENTER;
  Colors colors_[2] = {{RGB(0x1E, 0x22, 0x28), RGB(0x1E, 0x22, 0x28), RGB(0x1E, 0x22, 0x28), RGB(0x9A, 0x9E, 0xA6)},
                       {RGB(0x1E, 0x22, 0x28), RGB(0x1E, 0x22, 0x28), RGB(0x1E, 0x22, 0x28), RGB(0x9A, 0x9E, 0xA6)}};
  HBITMAP images_[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
  host_sdk::ToolTipTracker tip_;
};

class CGRadioButton : public CGButton {
 public:
  BOOL Create(LPCWSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) override;
  void OnPaint(CDC& dc) override;

 protected:
  void OnClicked() override;
};
