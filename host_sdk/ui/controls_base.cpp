/*
 * Builds and manages windows that carry skins. MakeControl turns one skin entry into a control of
 * its type. CGCtrlHelper keeps these controls by id in creation order and moves or shows them
 * after each layout. CGBaseWnd ties a window to its own layout opened from a skin file and lays it
 * out again on a new size or layout state. CGBaseDlg adds modal and modeless dialogs over a
 * replaceable modal loop and a test hook, CGLayerBaseWnd animates alpha with a timer, and CFadeWnd
 * fills another window's rectangle with one colour.
 */
#include "host_sdk/ui/controls_base.h"

#include <algorithm>
#include <cwchar>

#include "host_sdk/ui/controls_button.h"
#include "host_sdk/ui/controls_combo.h"
#include "host_sdk/ui/controls_draw.h"
#include "host_sdk/ui/controls_edit.h"
#include "host_sdk/ui/controls_input.h"
#include "host_sdk/ui/controls_static.h"
#include "host_sdk/gdi/gdi_objects.h"
#include "host_sdk/core/message_loop.h"
#include "host_sdk/core/trace.h"

namespace {

// "#RRGGBB"; false for anything else.
bool ParseColour(const CString& text, COLORREF& out) {
  // Only seven characters starting with '#' are accepted; any other length or a non-hex digit
  // returns false and leaves out unchanged.
  if (text.GetLength() != 7 || text[0] != L'#') return false;
  unsigned value = 0;
  for (int i = 1; i < 7; ++i) {
    const wchar_t c = text[i];
    int digit;
    if (c >= L'0' && c <= L'9')
      digit = c - L'0';
    else if (c >= L'a' && c <= L'f')
      digit = c - L'a' + 10;
    else if (c >= L'A' && c <= L'F')
      digit = c - L'A' + 10;
    else
      return false;
    // For "#1A2B3C" the loop builds 0x1A2B3C, which is split below into red 0x1A, green 0x2B and
    // blue 0x3C.
    value = value * 16 + static_cast<unsigned>(digit);
  }
  out = RGB(static_cast<BYTE>(value >> 16), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value));
  return true;
}

UINT Alignment(const CString& align) {
  if (align.CompareNoCase(L"left") == 0) return DT_LEFT;
  if (align.CompareNoCase(L"right") == 0) return DT_RIGHT;
  // Any other value, including an empty one, centres the text.
  return DT_CENTER;
}

HBITMAP Picture(CTessellor* layout, const TAG_INFO& info, std::size_t index) {
  // A missing slot or an empty name gives no picture rather than an error.
  if (index >= info.images.size() || info.images[index].IsEmpty()) return nullptr;
  HBITMAP bitmap = nullptr;
  return layout->LoadImageW(info.images[index], &bitmap) ? bitmap : nullptr;
}

// The control a skin entry declares, created as a child of parent.
std::unique_ptr<CWnd> MakeControl(CWnd* parent, CTessellor* layout, const TAG_INFO& info) {
  // Every control is a tab stop; visibility and grouping come from the entry.
  const DWORD style = WS_CHILD | (info.visible ? WS_VISIBLE : 0) | WS_TABSTOP |
                      (info.Attr(L"group").CompareNoCase(L"true") == 0 ? WS_GROUP : 0);
  const CString& type = info.ctrlType;
  COLORREF colour = 0;
  const bool hasColour = ParseColour(info.Attr(L"textcolor"), colour);
  const CString tip = info.Attr(L"tooltip");
  auto images = [&](std::size_t i) { return Picture(layout, info, i); };

  if (type == L"button" || type == L"check" || type == L"radio") {
    std::unique_ptr<CGButton> button =
        type == L"radio" ? std::make_unique<CGRadioButton>() : std::make_unique<CGButton>();
    const DWORD kind = type == L"check" ? BS_AUTOCHECKBOX : 0;
    // When Create fails the object is dropped and null is returned, and CreateCtrl then skips that
    // entry.
    if (!button->Create(info.text, style | kind, info.rect, parent, info.ctrlId)) return nullptr;
    button->SetImages(images(0), images(1), images(2), images(3), images(4));
    // Alignment is applied only when the attribute is present, so an absent one does not force
    // Alignment's centre.
    if (!info.Attr(L"align").IsEmpty()) button->SetAlignment(Alignment(info.Attr(L"align")));
    if (hasColour) button->SetTextColor(colour);
    if (!tip.IsEmpty()) button->SetTooltip(tip);
    return button;
  }
  if (type == L"combo") {
    auto combo = std::make_unique<CGComboBox>();
    if (!combo->Create(style, info.rect, parent, info.ctrlId)) return nullptr;
    combo->SetImages(images(0), images(1));
    if (hasColour) combo->SetTextColor(colour);
    if (!tip.IsEmpty()) combo->SetTooltip(tip);
    return combo;
  }
  if (type == L"static") {
    DWORD align = SS_LEFT;
    // Static text defaults to left, and "center" or "right" replaces that.
    if (info.Attr(L"align").CompareNoCase(L"center") == 0) align = SS_CENTER;
    if (info.Attr(L"align").CompareNoCase(L"right") == 0) align = SS_RIGHT;
    auto text = std::make_unique<CGStatic>();
    if (!text->Create(info.text, style | align, info.rect, parent, info.ctrlId)) return nullptr;
    text->SetBkImage(images(0));
    if (hasColour) text->SetTextColor(colour);
    if (info.Attr(L"ellipsis").CompareNoCase(L"true") == 0) text->EnableEndEllipsis(TRUE);
    if (info.Attr(L"hand").CompareNoCase(L"true") == 0) text->SetHandCursor(TRUE);
    return text;
  }
  if (type == L"edit" || type == L"spintime") {
    std::unique_ptr<CGEdit> edit =
        type == L"spintime" ? std::make_unique<CGSpinTimeEdit>() : std::make_unique<CGEdit>();
    const DWORD extra = (info.Attr(L"digits").CompareNoCase(L"true") == 0 ? ES_NUMBER : 0) |
                        (info.Attr(L"password").CompareNoCase(L"true") == 0 ? ES_PASSWORD : 0) | ES_AUTOHSCROLL;
    if (!edit->Create(style | extra, info.rect, parent, info.ctrlId)) return nullptr;
    // Only plain edits take the entry's text.
    if (type == L"edit" && !info.text.IsEmpty()) edit->SetWindowText(info.text);
    edit->SetBkImage(images(0));
    if (hasColour) edit->SetTextColor(colour);
    if (!info.Attr(L"hint").IsEmpty()) edit->SetHintText(info.Attr(L"hint"));
    return edit;
  }
  if (type == L"scrollbar") {
    const DWORD orientation = info.Attr(L"orientation").CompareNoCase(L"horizontal") == 0 ? GSBS_HORIZONTAL : 0;
    auto bar = std::make_unique<CGScrollBar>();
    if (!bar->Create(style | orientation, info.rect, parent, info.ctrlId)) return nullptr;
    bar->SetImages(images(0), images(1), images(2), images(3));
    return bar;
  }
  // An unknown type is logged and makes no control.
  ddumpf(L"skin control %u of unknown type %s", info.ctrlId, type.GetString());
  return nullptr;
}

host_sdk::ModalLoopRunner& Runner() {
  // Function-local statics are built on first use, so the runner and hook can be set no matter the
  // order of static initialisation.
  static host_sdk::ModalLoopRunner runner;
  return runner;
}

std::function<void(CGBaseDlg&)>& DialogHook() {
  static std::function<void(CGBaseDlg&)> hook;
  return hook;
}

}  // namespace

// ---------------------------------------------------------------------------
// CGCtrlHelper

CGCtrlHelper::~CGCtrlHelper() = default;

void CGCtrlHelper::CreateCtrl(CWnd* parent, CTessellor* layout) {
  if (!parent || !layout) return;
  for (const TAG_INFO& info : layout->GetControls()) {
    // Ids already made are skipped, so a later call after a view change adds only new controls,
    // and an entry that failed before is tried again.
    if (ctrls_.count(info.ctrlId)) continue;
    std::unique_ptr<CWnd> made = MakeControl(parent, layout, info);
    if (!made) continue;
    // The skin's visibility is recorded so that PlaceCtrl can tell a skin change from a change
    // made by code.
    ctrls_[info.ctrlId] = Made{std::move(made), info.visible != FALSE};
    // order_ keeps the creation order for GetCtrls, since the map is sorted by id.
    order_.push_back(info.ctrlId);
  }
}

void CGCtrlHelper::PlaceCtrl(CTessellor* layout) {
  if (!layout) return;
  for (const TAG_INFO& info : layout->GetControls()) {
    auto it = ctrls_.find(info.ctrlId);
    // Controls never made, or whose window is gone, are left alone.
    if (it == ctrls_.end() || !it->second.wnd->m_hWnd) continue;
    CWnd& wnd = *it->second.wnd;
    if (info.hasRect) {
      CRect now;
      wnd.GetWindowRect(&now);
      // GetWindowRect gives screen coordinates, so the rectangle is moved into the parent's client
      // coordinates before it is compared with the tag.
      if (CWnd* parent = wnd.GetParent()) parent->ScreenToClient(&now);
      if (now != info.rect) wnd.MoveWindow(info.rect);
    }
    const bool visible = info.visible != FALSE;
    // The control is shown or hidden only when the skin's flag changes, so a control hidden by
    // code stays hidden across layouts.
    if (visible != it->second.skinVisible) {
      it->second.skinVisible = visible;
      wnd.ShowWindow(visible ? SW_SHOW : SW_HIDE);
    }
  }
}

void CGCtrlHelper::DestroyCtrl() {
  for (auto& [id, made] : ctrls_) made.wnd->DestroyWindow();
  // Clearing the map deletes the control objects after their windows are gone.
  ctrls_.clear();
  order_.clear();
}

CWnd* CGCtrlHelper::GetCtrl(UINT id) const {
  auto it = ctrls_.find(id);
  // A control whose window was destroyed counts as absent.
  return it == ctrls_.end() || !it->second.wnd->m_hWnd ? nullptr : it->second.wnd.get();
}

std::vector<CWnd*> CGCtrlHelper::GetCtrls() const {
  std::vector<CWnd*> out;
  for (UINT id : order_)
    if (CWnd* w = GetCtrl(id)) out.push_back(w);
  return out;
}

// ---------------------------------------------------------------------------
// CGBaseWnd

CGBaseWnd::CGBaseWnd(CTessellor* layout, LPCWSTR skinFile, CWnd* parent, UINT id, const RECT& rect, DWORD style) {
  CreateSkinned(layout, skinFile, parent, id, rect, style);
}

CGBaseWnd::~CGBaseWnd() {
  // The window goes first, then the controls, then the owned region.
  DestroyWindow();
  DestroyCtrl();
  if (region_) ::DeleteObject(static_cast<HGDIOBJ>(region_));
}

BOOL CGBaseWnd::CreateSkinned(CTessellor* layout, LPCWSTR skinFile, CWnd* parent, UINT id, const RECT& rect,
                              DWORD style, DWORD exStyle) {
  // If a window already exists, nothing is opened or created again.
  if (m_hWnd) return FALSE;
  manager_ = layout;
  if (layout && skinFile && *skinFile) {
    layout_ = layout->OpenSkin(skinFile);
    // The listener places the controls each time this layout is refreshed.
    layout_->SetLayoutListener([this] { PlaceCtrl(layout_.get()); });
  }
  if (!CreateEx(exStyle, L"GBaseWnd", L"", style, rect, parent, id)) return FALSE;
  if (!(style & WS_CHILD)) host_sdk::RegisterTopWindow(this);
  if (layout_) {
    // Layout runs before the controls are made so they are created at their laid-out rectangles;
    // the listener fires here but finds no controls yet.
    Relayout();
    CreateCtrl(this, layout_.get());
  }
  return TRUE;
}

void CGBaseWnd::Relayout() {
  if (!layout_ || !m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  // A null constant rectangle means the client area is used.
  const CRect parent = constParent_.IsRectNull() ? client : constParent_;
  layout_->RefreshLayout(parent, TRUE);
  Invalidate();
}

void CGBaseWnd::MoveWindowPos(const RECT& rect, BOOL repaint) { MoveWindow(rect, repaint); }

BOOL CGBaseWnd::GetParentViewRect(LPCWSTR viewTag, const RECT& parentRect, RECT* viewRect) const {
  if (!layout_ || !viewRect) return FALSE;
  // A null or empty tag accepts the current view; any other tag must match it exactly.
  if (viewTag && *viewTag && layout_->GetViewTag() != viewTag) return FALSE;
  return layout_->CalcViewRect(parentRect, viewRect);
}

void CGBaseWnd::SetConstParentRect(const RECT& rect) {
  constParent_ = CRect(rect);
  Relayout();
}

CRect CGBaseWnd::GetParentRect() const {
  if (!constParent_.IsRectNull()) return constParent_;
  CRect client;
  GetClientRect(&client);
  return client;
}

void CGBaseWnd::UpdateWndSize() {
  if (!layout_) return;
  layout_->RefreshLayout(GetParentRect(), TRUE);
  CRect view;
  // If the layout gives no view rectangle, the window stays where it is.
  if (layout_->GetViewRect(&view)) MoveWindow(view);
}

void CGBaseWnd::PaintView(CDC* dc, int, int) {
  if (layout_ && dc) layout_->PaintView(dc);
}

void CGBaseWnd::GetMinMaxSafeRect(RECT* minRect, RECT* maxRect) {
  if (minRect) *minRect = CRect();
  if (maxRect) *maxRect = CRect();
}

BOOL CGBaseWnd::SetLayoutState(int state) {
  if (!layout_ || !layout_->SetLayoutState(state)) return FALSE;
  // A view may bring controls the earlier one did not have.
  CreateCtrl(this, layout_.get());
  Relayout();
  return TRUE;
}

int CGBaseWnd::GetLayoutState() const { return layout_ ? layout_->GetLayoutState() : 0; }

void CGBaseWnd::SetWindowRgn(HRGN region, BOOL redraw) {
  // The window owns its region, so the old one is deleted unless the same handle is set again.
  if (region_ && region_ != region) ::DeleteObject(static_cast<HGDIOBJ>(region_));
  region_ = region;
  if (redraw) Invalidate();
}

LRESULT CGBaseWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      // WM_SIZE is handled entirely here, and the base procedure does not see it.
      Relayout();
      return 0;
    case WM_ERASEBKGND:
      // Reporting the background as erased leaves the whole client area to the skin's painting.
      return 1;
    default:
      return CControlWnd::WindowProc(message, wParam, lParam);
  }
}

void CGBaseWnd::OnPaint(CDC& dc) { PaintView(&dc, 1, 0); }

// ---------------------------------------------------------------------------
// CGBaseDlg

namespace host_sdk {

void SetModalLoopRunner(ModalLoopRunner runner) { Runner() = std::move(runner); }

void RunModalLoop(const std::function<bool()>& done) {
  // A runner that has been set replaces the thread's loop; with neither a runner nor a loop, the
  // call returns at once.
  if (Runner()) {
    Runner()(done);
    return;
  }
  if (MessageLoop* loop = MessageLoop::Current()) loop->RunUntil(done);
}

void SetModalDialogHook(std::function<void(CGBaseDlg&)> hook) { DialogHook() = std::move(hook); }

}  // namespace host_sdk

CGBaseDlg::CGBaseDlg(CWnd* parent, UINT templateId, CTessellor* layout, LPCWSTR skinFile, const RECT& rect)
    : parent_(parent), templateId_(templateId), manager_(layout), skin_(skinFile), rect_(rect) {}

CGBaseDlg::~CGBaseDlg() { DestroyWindow(); }

BOOL CGBaseDlg::Make() {
  // A window made earlier, for example by CreateModeless, is reused.
  if (m_hWnd) return TRUE;
  // An empty skin name passes null, so no skin is opened.
  return CreateSkinned(manager_, skin_.IsEmpty() ? nullptr : skin_.GetString(), parent_, templateId_, rect_,
                       WS_POPUP | WS_CAPTION, WS_EX_DLGMODALFRAME);
}

BOOL CGBaseDlg::CreateModeless() {
  if (!Make()) return FALSE;
  ShowWindow(SW_SHOW);
  host_sdk::BringWindowToTop(this);
  OnInitDialog();
  return TRUE;
}

INT_PTR CGBaseDlg::DoModal() {
  // A dialog that is already running modally cannot be entered again.
  if (modal_) return -1;
  ended_ = false;
  result_ = IDCANCEL;
  if (!Make()) return -1;
  const HWND self = m_hWnd;
  CWnd* owner = parent_;
  while (owner && owner->GetParent()) owner = owner->GetParent();
  const HWND ownerHandle = owner ? owner->m_hWnd : nullptr;
  // Only an owner that was enabled before the dialog is enabled again afterwards.
  const bool ownerWasEnabled = owner && owner->IsWindowEnabled();
  if (owner) owner->EnableWindow(FALSE);
  modal_ = true;
  ShowWindow(SW_SHOW);
  host_sdk::BringWindowToTop(this);
  SetFocus();
  // The hook sees only dialogs whose OnInitDialog returned TRUE and whose window still exists.
  if (OnInitDialog() && IsWindow(self) && DialogHook()) DialogHook()(*this);
  // The loop ends when EndDialog has run or when the window was destroyed some other way.
  if (IsWindow(self) && !ended_) host_sdk::RunModalLoop([&] { return ended_ || !IsWindow(self); });
  // The owner is found again from its handle, because it may have been destroyed during the loop.
  if (CWnd* o = CWnd::FromHandle(ownerHandle); o && ownerWasEnabled) o->EnableWindow(TRUE);
  // If the dialog's window is gone, no more members are touched and result_ is returned as it
  // stands.
  if (!IsWindow(self)) return result_;
  modal_ = false;
  DestroyWindow();
  return result_;
}

void CGBaseDlg::EndDialog(INT_PTR result) {
  result_ = result;
  // While modal, only the flag is set and DoModal destroys the window after its loop; a modeless
  // dialog is destroyed here.
  ended_ = true;
  if (!modal_) DestroyWindow();
}

LRESULT CGBaseDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Only commands not sent by a control (lParam 0, notification code 0) are turned into OnOK or
  // OnCancel.
  if (message == WM_COMMAND && lParam == 0 && HIWORD(wParam) == 0) {
    if (LOWORD(wParam) == IDOK) {
      OnOK();
      return 0;
    }
    if (LOWORD(wParam) == IDCANCEL) {
      OnCancel();
      return 0;
    }
  }
  if (message == WM_CLOSE) {
    OnCancel();
    return 0;
  }
  // Escape cancels in the same way as WM_CLOSE.
  if (message == WM_KEYDOWN && wParam == VK_ESCAPE) {
    OnCancel();
    return 0;
  }
  return CGBaseWnd::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------------------
// CGLayerBaseWnd

CGLayerBaseWnd::CGLayerBaseWnd(CTessellor* layout, LPCWSTR skinFile, CWnd* parent, UINT id, const RECT& rect,
                               BOOL fade, COLORREF colorKey, BYTE alpha) {
  CreateLayered(layout, skinFile, parent, id, rect, fade, colorKey, alpha);
}

CGLayerBaseWnd::~CGLayerBaseWnd() { DestroyWindow(); }

BOOL CGLayerBaseWnd::CreateLayered(CTessellor* layout, LPCWSTR skinFile, CWnd* parent, UINT id, const RECT& rect,
                                   BOOL fade, COLORREF, BYTE alpha) {
  fade_ = fade != FALSE;
  // The current and target alpha both start at the given value.
  target_ = alpha_ = alpha;
  return CreateSkinned(layout, skinFile, parent, id, rect, WS_POPUP, WS_EX_LAYERED | WS_EX_TOOLWINDOW);
}

void CGLayerBaseWnd::SetAlpha(BYTE alpha) {
  target_ = alpha;
  // During a fade only the target changes, and the running fade ends at the new value.
  if (!IsFading()) alpha_ = alpha;
  Invalidate();
}

void CGLayerBaseWnd::StartFade(bool in) {
  fadingIn_ = in;
  step_ = 0;
  // A fade in starts from clear and a fade out starts from the target; step_ set to 0 marks a fade
  // as running.
  alpha_ = in ? 0 : target_;
  SetTimer(kFadeTimer, kFadeStepMs);
}

BOOL CGLayerBaseWnd::ShowLayered(BOOL show) {
  const BOOL was = (GetStyle() & WS_VISIBLE) ? TRUE : FALSE;
  if (show) {
    host_sdk::BringWindowToTop(this);
    // A fade in starts only when the window was hidden, so showing a visible window does not
    // restart it.
    if (!was && fade_) StartFade(true);
    ShowWindow(SW_SHOWNA);
  } else if (was) {
    if (fade_) {
      // The window stays visible while it fades out, and the last timer step hides it.
      StartFade(false);
    } else {
      ShowWindow(SW_HIDE);
    }
  }
  // The result tells whether the window was visible before the call.
  return was;
}

void CGLayerBaseWnd::MoveWindowPos(const RECT& rect, BOOL repaint) {
  CGBaseWnd::MoveWindowPos(rect, repaint);
  // With this mode on, every move of a visible window restarts the fade from clear.
  if (moveFadeIn_ && fade_ && (GetStyle() & WS_VISIBLE)) StartFade(true);
}

LRESULT CGLayerBaseWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kFadeTimer) {
    ++step_;
    // With target 200 at step 3 this gives 200 * 3 / 8 = 75, so alpha is 75 when fading in and 125
    // when fading out; the step is capped at kFadeSteps.
    const int reached = target_ * std::min(step_, static_cast<int>(kFadeSteps)) / kFadeSteps;
    alpha_ = static_cast<BYTE>(fadingIn_ ? reached : target_ - reached);
    Invalidate(FALSE);
    if (step_ >= kFadeSteps) {
      KillTimer(kFadeTimer);
      // step_ set to -1 marks no fade running, which IsFading reads.
      step_ = -1;
      if (!fadingIn_) {
        ShowWindow(SW_HIDE);
        // After a fade out the alpha goes back to the target, ready for the next show.
        alpha_ = target_;
      }
    }
    return 0;
  }
  return CGBaseWnd::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------------------
// CFadeWnd

CFadeWnd::CFadeWnd(CWnd* covered, COLORREF color, BYTE alpha)
    : covered_(covered ? covered->m_hWnd : nullptr), color_(color), alpha_(alpha) {
  CRect r;
  // With no window to cover, the overlay starts with an empty rectangle.
  if (covered) covered->GetWindowRect(&r);
  if (CreateEx(WS_EX_LAYERED | WS_EX_TOOLWINDOW, L"FadeWnd", L"", WS_POPUP | WS_VISIBLE, r, covered, 0))
    host_sdk::RegisterTopWindow(this);
}

CFadeWnd::~CFadeWnd() { DestroyWindow(); }

void CFadeWnd::Cover() {
  // The covered window is looked up again from its handle at each call.
  if (CWnd* covered = CWnd::FromHandle(covered_)) {
    CRect r;
    covered->GetWindowRect(&r);
    MoveWindow(r);
  }
}

void CFadeWnd::SetShowWnd(CWnd* front) {
  front_ = front ? front->m_hWnd : nullptr;
  Cover();
  // The overlay is raised first and the front window after it, so the front window ends up above
  // the overlay.
  host_sdk::BringWindowToTop(this);
  if (front) host_sdk::BringWindowToTop(front);
}

void CFadeWnd::OnPaint(CDC& dc) {
  CRect client;
  GetClientRect(&client);
  // The whole client area is filled with the one colour.
  dc.FillSolidRect(&client, color_);
}
