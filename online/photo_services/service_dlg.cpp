/*
 * Shared base for the photo service dialogs. It builds skinned controls from spec tables, wraps
 * access to controls by id, and creates hidden HTML page views. It also keeps the page counter and
 * the previous/next buttons in step with the page numbers the page reports. WindowProc handles
 * cancel requests, edit keys and the network timer before the base dialog sees any message. The
 * total's text "/ N", written by OnTotalPageInfo, is parsed back by UpdatePageButtons, so the two
 * must keep the same format.
 */
#include "online/photo_services/service_dlg.h"

#include <algorithm>
#include <cwchar>
#include <filesystem>

#include "host_sdk/core/files.h"
#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/storage/languages.h"
#include "host_sdk/ui/controls_button.h"
#include "host_sdk/ui/controls_combo.h"
#include "host_sdk/ui/controls_common.h"
#include "host_sdk/ui/controls_edit.h"
#include "host_sdk/ui/controls_static.h"
#include "host_sdk/ui/menus_dialogs.h"

namespace service_dlg {

namespace {

// Labels drawn straight on the dialogs' dark skin: the plain look's dark
// text would not read there. (Plain buttons, check boxes included, draw their
// own light face under their text.)
constexpr COLORREF kDialogText = RGB(0xE6, 0xE8, 0xEB);

}  // namespace

CString Num(int value) {
  CString s;
  s.Format(L"%d", value);
  return s;
}

// Uses the error_code overload, so a missing path or a filesystem error gives false rather than an
// exception.
bool IsFile(const CString& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(WideToUtf8(path.View()), ec);
}

// Keeps everything up to and including the last slash of either kind: "C:\a\b.rc" gives "C:\a\".
// With no slash, both finds return -1, so Left(0) gives an empty string.
CString FolderOf(const CString& path) {
  const int slash = std::max(path.ReverseFind(L'/'), path.ReverseFind(L'\\'));
  return path.Left(slash + 1);
}

// Prefers fileName in the folder of the current localised resource file. It returns fallback when
// there is no such path or no such file there.
CString LocalisedPage(const CString& fileName, const CString& fallback) {
  const CString localised = GetMUICurRCPath();
  if (localised.IsEmpty()) return fallback;
  const CString candidate = FolderOf(localised) + fileName;
  return IsFile(candidate) ? candidate : fallback;
}

}  // namespace service_dlg

using namespace service_dlg;

// Opens at (100,100) with the fixed kWidth by kHeight size; the layout may move it later.
ServiceDlg::ServiceDlg(CWnd* parent, UINT templateId, CTessellor* layout, LPCWSTR skinFile,
                       const PagingIds& paging)
    : CGBaseDlg(parent, templateId, layout, skinFile, CRect(100, 100, 100 + kWidth, 100 + kHeight)),
      paging_(paging) {}

// The bold font is created lazily by SetBoldFont and owned by this dialog.
ServiceDlg::~ServiceDlg() {
  if (boldFont_) DeleteObject(boldFont_);
}

BOOL ServiceDlg::PreTranslateMessage(MSG* msg) { return CWnd::PreTranslateMessage(msg); }

// Only the network timer is routed to OnTimer here; every other timer id falls through to the base
// dialog.
LRESULT ServiceDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PROGRESS_CANCEL:
      m_bCancel = true;
      return 0;
    case WM_EDIT_KEY:
      OnEditKey(static_cast<UINT>(wParam), static_cast<UINT>(lParam));
      return 1;
    case WM_TIMER:
      if (wParam == kNetworkTimer) {
        OnTimer(wParam);
        return 0;
      }
      break;
    default:
      break;
  }
  return CGBaseDlg::WindowProc(message, wParam, lParam);
}

void ServiceDlg::SetLayoutState(int state) {
  CGBaseWnd::SetLayoutState(state);
  Invalidate();
}

// ---------------------------------------------------------------------------
// Controls

void ServiceDlg::MakeControls(std::span<const CtrlSpec> specs) {
  // Each control is owned by ctrls_, so it lives as long as the dialog; a zero caption id gives an
  // empty caption.
  for (const CtrlSpec& spec : specs) {
    const CString caption = spec.caption ? LoadResString(spec.caption) : CString();
    const DWORD visible = WS_CHILD | WS_VISIBLE;
    switch (spec.kind) {
      case Kind::Button:
      case Kind::Check:
      case Kind::Radio: {
        auto button = std::make_unique<CGButton>();
        // BS_RADIOBUTTON does not check itself when clicked, so radios change state only through
        // SetCheck.
        const DWORD type = spec.kind == Kind::Check   ? BS_AUTOCHECKBOX
                           : spec.kind == Kind::Radio ? BS_RADIOBUTTON
                                                      : BS_PUSHBUTTON;
        button->Create(caption, visible | WS_TABSTOP | type, spec.rect, this, spec.id);
        ctrls_.push_back(std::move(button));
        break;
      }
      case Kind::Combo: {
        auto combo = std::make_unique<CGComboBox>();
        combo->Create(visible | WS_TABSTOP, spec.rect, this, spec.id);
        ctrls_.push_back(std::move(combo));
        break;
      }
      case Kind::Edit:
      case Kind::Password: {
        auto edit = std::make_unique<CGEdit>();
        edit->MyCreate(visible | WS_TABSTOP | (spec.kind == Kind::Password ? ES_PASSWORD : 0), spec.rect, this,
                       spec.id);
        ctrls_.push_back(std::move(edit));
        break;
      }
      case Kind::Static: {
        auto text = std::make_unique<CGStatic>();
        text->Create(caption, visible | SS_LEFT, spec.rect, this, spec.id);
        text->SetTextColor(kDialogText);
        ctrls_.push_back(std::move(text));
        break;
      }
    }
  }
}

void ServiceDlg::SetBoldFont(std::initializer_list<UINT> ids) {
  if (!boldFont_) {
    LOGFONTW bold{};
    const CString face = LoadResString(IDS_BOLD_FONT_FACE);
    // Copies at most LF_FACESIZE-1 characters; bold is zero-initialised, so the name stays
    // terminated.
    std::wcsncpy(bold.lfFaceName, face.GetString(), LF_FACESIZE - 1);
    // Converts points to pixels at 96 DPI, so 9 points gives -12. The negative height selects the
    // font by character height.
    bold.lfHeight = -(_wtoi(LoadResString(IDS_BOLD_FONT_POINTS)) * 96 / 72);
    bold.lfWeight = 700;
    boldFont_ = CreateFontIndirectW(&bold);
  }
  for (UINT id : ids) {
    // Ids with no control, or whose control is not a CControlWnd, are skipped.
    if (auto* c = dynamic_cast<CControlWnd*>(GetDlgItem(static_cast<int>(id)))) c->SetFont(boldFont_);
  }
}

void ServiceDlg::ShowCtrl(UINT id, BOOL show) {
  if (CWnd* c = GetDlgItem(static_cast<int>(id))) c->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void ServiceDlg::ShowCtrls(std::span<const UINT> ids, BOOL show) {
  for (UINT id : ids) ShowCtrl(id, show);
}

void ServiceDlg::EnableCtrl(UINT id, BOOL enable) {
  if (CWnd* c = GetDlgItem(static_cast<int>(id))) c->EnableWindow(enable);
}

int ServiceDlg::GetCheck(UINT id) const {
  auto* button = dynamic_cast<CGButton*>(GetDlgItem(static_cast<int>(id)));
  return button ? button->GetCheck() : 0;
}

void ServiceDlg::SetCheck(UINT id, int check) {
  if (auto* button = dynamic_cast<CGButton*>(GetDlgItem(static_cast<int>(id)))) button->SetCheck(check);
}

CString ServiceDlg::CtrlText(UINT id) const {
  CString text;
  if (CWnd* c = GetDlgItem(static_cast<int>(id))) c->GetWindowTextW(text);
  return text;
}

void ServiceDlg::SetCtrlText(UINT id, const CString& text) {
  if (CWnd* c = GetDlgItem(static_cast<int>(id))) c->SetWindowTextW(text);
}

// ---------------------------------------------------------------------------
// Page views and their counter

CFlickrHtmlCtrl* ServiceDlg::MakePageView(int passKeys, const CString& pageFolder, const CString& page,
                                          const wchar_t* tag, BOOL borderless) {
  // This default rect is kept unless a layout exists to supply the rect tagged by tag.
  CRect rect(20, 96, kWidth - 20, kHeight - 60);
  if (CTessellor* layout = GetLayout()) layout->GetRectTag(tag, rect);
  auto* view = new CFlickrHtmlCtrl(passKeys);
  view->SetPageFolder(pageFolder);
  CreateHtmlViewInRect(view, rect, this, borderless);
  view->Navigate(page);
  // Views start hidden; the caller shows the one for the current source.
  view->ShowWindow(SW_HIDE);
  return view;
}

void ServiceDlg::UpdatePageButtons() {
  // _wtoi gives 0 for empty or non-numeric text.
  const int current = _wtoi(CtrlText(paging_.page));
  const CString totalText = CtrlText(paging_.total);
  const int slash = totalText.Find(L'/');
  // "/ 7" gives " 7", which trims to 7. With no slash, as after OnPageUnreachable, the total is 0.
  // For page 3 of 7 both buttons are enabled, and at 7 of 7 next is disabled. With both values at
  // 0, both buttons are disabled.
  const int total = slash < 0 ? 0 : _wtoi(CString(totalText.Mid(slash + 1)).Trim());
  EnableCtrl(paging_.prev, current > 1);
  EnableCtrl(paging_.next, current < total);
}

void ServiceDlg::OnTotalPageInfo(const CString& payload) {
  CString total;
  total.Format(L"/ %s", payload);
  SetCtrlText(paging_.total, total);
  UpdatePageButtons();
}

void ServiceDlg::OnCurPageInfo(const CString& payload) {
  SetCtrlText(paging_.page, payload);
  UpdatePageButtons();
}

// Clearing both texts makes the page and the total 0, which disables both paging buttons before
// the service is reported unreachable.
void ServiceDlg::OnPageUnreachable() {
  SetCtrlText(paging_.page, L"");
  SetCtrlText(paging_.total, L"");
  UpdatePageButtons();
  TellServiceUnreachable(m_bTellingUnreachable);
}
