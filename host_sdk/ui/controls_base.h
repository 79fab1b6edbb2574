#pragma once
// Skinned window bases: CGBaseWnd (child windows: rooms, pages, panels),
// CGBaseDlg (dialogs), CGLayerBaseWnd (translucent, fading top-level windows)
// and CFadeWnd (a translucent overlay over another window); CGCtrlHelper
// keeps the controls a skin declares.
//
// A skinned window opens its skin file under the layout manager it is given,
// makes the controls of the skin's current view (buttons, radio and check
// buttons, combo boxes, statics, edits, time edits, scroll bars) as children
// with their pictures, texts, tips and alignment, and places them at their
// tags whenever the skin is laid out again (a new size, a new layout state, a
// sub-view shown or hidden). Code reaches them by id: GetDlgItem(id) or
// GetCtrl<CGButton>(id). Painting draws the skin's view.
//
// Windows created in a constructor see the base's message handling until the
// derived constructor has run, as in the host's toolkit.

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "host_sdk/ui/controls_common.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "host_sdk/ui/skin.h"

class CGCtrlHelper {
 public:
  CGCtrlHelper() = default;
  virtual ~CGCtrlHelper();
  CGCtrlHelper(const CGCtrlHelper&) = delete;
  CGCtrlHelper& operator=(const CGCtrlHelper&) = delete;

  // Makes the controls of the layout's current view as children of parent.
  void CreateCtrl(CWnd* parent, CTessellor* layout);
  // Moves the controls to their tags and follows the skin's visibility
  // (a control code hid stays hidden until the skin's own flag changes).
  void PlaceCtrl(CTessellor* layout);
  // Destroys every control made from the skin.
  void DestroyCtrl();
  CWnd* GetCtrl(UINT id) const;
  template <class T>
  T* GetCtrl(UINT id) const {
    return dynamic_cast<T*>(GetCtrl(id));
  }
  std::vector<CWnd*> GetCtrls() const;

 private:
  struct Made {
    std::unique_ptr<CWnd> wnd;
    bool skinVisible = true;
  };
  std::map<UINT, Made> ctrls_;
  std::vector<UINT> order_;
};

class CGBaseWnd : public CControlWnd, public CGCtrlHelper {
 public:
  CGBaseWnd() = default;
  // Creates the window at once (see CreateSkinned).
  CGBaseWnd(CTessellor* layout, LPCWSTR skinFile, CWnd* parent, UINT id, const RECT& rect, DWORD style);
  ~CGBaseWnd() override;

  // Opens the skin under the layout manager (SkinError when it cannot be
  // read), creates the window (a child with WS_CHILD, else a top-level window
  // owned by parent), lays the skin out for its size and makes its controls.
  BOOL CreateSkinned(CTessellor* layout, LPCWSTR skinFile, CWnd* parent, UINT id, const RECT& rect, DWORD style,
                     DWORD exStyle = 0);
  // The window's own layout of its skin (null without a skin), and the manager it was opened under.
  CTessellor* GetLayout() const { return layout_.get(); }
  CTessellor* GetLayoutManager() const { return manager_; }

  // Moves the window to the rectangle (parent coordinates); the skin is laid
  // out again for the new size.
  virtual void MoveWindowPos(const RECT& rect, BOOL repaint = TRUE);
  // Where the skin's view lies in a rectangle of the parent (the view tag
  // names the view; empty: the current one).
  BOOL GetParentViewRect(LPCWSTR viewTag, const RECT& parentRect, RECT* viewRect) const;
  // The parent rectangle the skin is laid out in; once set, a new size keeps it.
  void SetConstParentRect(const RECT& rect);
  CRect GetConstParentRect() const { return constParent_; }
  CRect GetParentRect() const;
  // Lays the skin out for the parent rectangle and moves the window to its view.
  void UpdateWndSize();
  // Paints the skin's current view at the context's origin.
  virtual void PaintView(CDC* dc, int erase = 1, int reserved = 0);
  // The smallest (first) and largest (second) rectangle the window wants;
  // all zero: no limit.
  virtual void GetMinMaxSafeRect(RECT* minRect, RECT* maxRect);
  // Selects the skin view of a layout state and lays it out again.
  BOOL SetLayoutState(int state);
  int GetLayoutState() const;
  // The outline of the window (owned); null: the whole rectangle.
  void SetWindowRgn(HRGN region, BOOL redraw = TRUE);
  HRGN GetWindowRgn() const { return region_; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnPaint(CDC& dc) override;

 protected:
  // Lays the skin out for the parent rectangle (the constant one when set).
  void Relayout();

 private:
  CTessellor* manager_ = nullptr;
  std::unique_ptr<CTessellor> layout_;
  CRect constParent_;
  HRGN region_ = nullptr;
};

// ---------------------------------------------------------------------------

// A skinned dialog: a top-level window owned by its parent. DoModal disables
// the owner, shows the dialog, calls OnInitDialog, runs the modal loop until
// EndDialog, then enables the owner again and destroys the window. IDOK and
// IDCANCEL commands (and WM_CLOSE) end it through OnOK / OnCancel.
class CGBaseDlg : public CGBaseWnd {
 public:
  CGBaseDlg(CWnd* parent, UINT templateId, CTessellor* layout, LPCWSTR skinFile, const RECT& rect);
  ~CGBaseDlg() override;

  virtual INT_PTR DoModal();
  // Modeless: creates the window and calls OnInitDialog.
  BOOL CreateModeless();
  void EndDialog(INT_PTR result);
  bool IsModalRunning() const { return modal_; }
  UINT GetTemplateId() const { return templateId_; }
  CWnd* GetDialogParent() const { return parent_; }

  virtual BOOL OnInitDialog() { return TRUE; }
  virtual void OnOK() { EndDialog(IDOK); }
  virtual void OnCancel() { EndDialog(IDCANCEL); }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  BOOL Make();

  CWnd* parent_;
  UINT templateId_;
  CTessellor* manager_;
  CString skin_;
  CRect rect_;
  bool modal_ = false;
  bool ended_ = false;
  INT_PTR result_ = 0;
};

namespace host_sdk {

// How a modal dialog waits for its end: the message loop of the thread by
// default; the demo host runs its toolkit's events too. The hook sees each
// dialog once it is shown (tests drive and end dialogs there).
using ModalLoopRunner = std::function<void(const std::function<bool()>& done)>;
void SetModalLoopRunner(ModalLoopRunner runner);
void RunModalLoop(const std::function<bool()>& done);
void SetModalDialogHook(std::function<void(CGBaseDlg&)> hook);

}  // namespace host_sdk

// ---------------------------------------------------------------------------

// A translucent top-level window that can fade in when shown (and out when
// hidden). The three values: fade (nonzero: fade in and out), colour key
// (unused here, 0), and the alpha when fully shown.
class CGLayerBaseWnd : public CGBaseWnd {
 public:
  static constexpr UINT_PTR kFadeTimer = 0x4C30;
  static constexpr UINT kFadeStepMs = 25;
  static constexpr int kFadeSteps = 8;

  CGLayerBaseWnd() = default;
  CGLayerBaseWnd(CTessellor* layout, LPCWSTR skinFile, CWnd* parent, UINT id, const RECT& rect, BOOL fade,
                 COLORREF colorKey, BYTE alpha);
  ~CGLayerBaseWnd() override;

  BOOL CreateLayered(CTessellor* layout, LPCWSTR skinFile, CWnd* parent, UINT id, const RECT& rect, BOOL fade,
                     COLORREF colorKey, BYTE alpha);
  // Shows with a fade when fading is on; hides with a fade out.
  BOOL ShowLayered(BOOL show);
  // With it on, a move of the visible window fades it in again from clear.
  void SetMoveFadeInMode(BOOL on) { moveFadeIn_ = on != FALSE; }
  BOOL GetMoveFadeInMode() const { return moveFadeIn_ ? TRUE : FALSE; }
  void SetAlpha(BYTE alpha);
  BYTE GetTargetAlpha() const { return target_; }
  // The alpha it is drawn with now.
  BYTE GetAlpha() const { return alpha_; }
  bool IsFading() const { return step_ >= 0; }

  void MoveWindowPos(const RECT& rect, BOOL repaint = TRUE) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void StartFade(bool in);

  bool fade_ = false;
  bool moveFadeIn_ = false;
  bool fadingIn_ = true;
  BYTE target_ = 255;
  BYTE alpha_ = 255;
  int step_ = -1;
};

// A translucent overlay of one colour over another window's rectangle,
// shown at once, kept below the window given to SetShowWnd.
class CFadeWnd : public CControlWnd {
 public:
  CFadeWnd(CWnd* covered, COLORREF color, BYTE alpha = 128);
  ~CFadeWnd() override;
  // The window that shows in front of the overlay.
  void SetShowWnd(CWnd* front);
  CWnd* GetShowWnd() const { return CWnd::FromHandle(front_); }
  COLORREF GetColor() const { return color_; }
  BYTE GetAlpha() const { return alpha_; }
  // Follows the covered window's rectangle again.
  void Cover();
  void OnPaint(CDC& dc) override;

 private:
  HWND covered_;
  HWND front_ = nullptr;
  COLORREF color_;
  BYTE alpha_;
};
