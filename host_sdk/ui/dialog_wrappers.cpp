/*
 * Describes modal dialogs as requests for the host to present. Each wrapper's constructor fills a
 * ModalRequest with kind, name, owner handle and lists of texts and values in a fixed order;
 * DoModal hands it to PresentModal and keeps the ModalAnswer, which subclasses read back. The
 * static MakeAnswer and RequestScenes build and read the same layouts from the presenting side, so
 * both sides must agree on the order. A scene request holds two fixed texts and seven fixed
 * values, then a name and a start/end pair per scene.
 */
#include "host_sdk/ui/dialog_wrappers.h"

#include <algorithm>

#include "host_sdk/core/window.h"

namespace {

HWND HandleOf(CWnd* wnd) { return wnd ? wnd->GetSafeHwnd() : nullptr; }

// The fixed values of a scene detection request before its scenes.
constexpr std::size_t kSceneRequestValues = 7;
// The fixed texts of a scene detection request before its scene names.
constexpr std::size_t kSceneRequestTexts = 2;

// Scenes from names and start/end pairs; a name without its pair is left out.
std::vector<SCENCE_CLIP> ScenesFrom(const std::vector<CString>& texts, std::size_t firstText,
                                    const std::vector<std::int64_t>& values, std::size_t firstValue) {
  // Texts [A, B] with values [1, 2, 3] give A (1, 2); B has no full pair and is left out.
  std::vector<SCENCE_CLIP> scenes;
  for (std::size_t t = firstText, v = firstValue; t < texts.size() && v + 1 < values.size(); ++t, v += 2)
    scenes.push_back(SCENCE_CLIP{texts[t], values[v], values[v + 1]});
  return scenes;
}

}  // namespace

CHostDialogWrapper::CHostDialogWrapper(const CString& name, CWnd* parent) {
  request_.kind = ModalRequest::Kind::Dialog;
  request_.name = name;
  // No parent gives no owner handle.
  request_.owner = HandleOf(parent);
}

INT_PTR CHostDialogWrapper::DoModal() {
  answer_ = PresentModal(request_);
  return answer_.result;
}

CFilePropertyDlgWrapper::CFilePropertyDlgWrapper(const CString& heading1, const CString& text1,
                                                 const CString& heading2, const CString& text2,
                                                 const CString& heading3, const CString& text3, CWnd* parent,
                                                 CTessellor*)
    : CHostDialogWrapper(L"CFilePropertyDlgWrapper", parent) {
  request_.texts = {heading1, text1, heading2, text2, heading3, text3};
}

CYesNoToAllDlgWrapper::CYesNoToAllDlgWrapper(const CString& title, const CString& text, CWnd* parent)
    : CHostDialogWrapper(L"CYesNoToAllDlgWrapper", parent) {
  request_.title = title;
  request_.text = text;
}

CSearchMediaDlgWrapper::CSearchMediaDlgWrapper(CTessellor*, const CString& name, CWnd* parent, int option)
    : CHostDialogWrapper(L"CSearchMediaDlgWrapper", parent) {
  request_.texts = {name};
  request_.values = {option};
}

CFile3DModeDlgWrapper::CFile3DModeDlgWrapper(CWnd* parent, CTessellor*, int commonMode, int mediaKind,
                                             int mediaSubtype, const CString& path, BOOL multipleSelected)
    : CHostDialogWrapper(L"CFile3DModeDlgWrapper", parent) {
  request_.texts = {path};
  // Order matters to the presenting side: common mode, media kind, subtype, then the
  // multiple-selection flag as 0 or 1.
  request_.values = {commonMode, mediaKind, mediaSubtype, multipleSelected};
}

// ---------------------------------------------------------------------------

CSceneDetectDlgWrapper::CSceneDetectDlgWrapper(const CString& name, LONGLONG start, LONGLONG end,
                                               LONGLONG value1, LONGLONG value2, LONGLONG value3,
                                               LONGLONG value4, std::vector<SCENCE_CLIP>& scenes, CTessellor*,
                                               int mediaClipCount, CWnd* parent, CWnd*,
                                               const CString& skinFile)
    : CHostDialogWrapper(L"CSceneDetectDlgWrapper", parent), scenes_(scenes) {
  request_.texts = {name, skinFile};
  request_.values = {start, end, value1, value2, value3, value4, mediaClipCount};
}

INT_PTR CSceneDetectDlgWrapper::DoModal() {
  // The scenes as they are when the dialog opens.
  request_.texts.resize(kSceneRequestTexts);
  request_.values.resize(kSceneRequestValues);
  for (const SCENCE_CLIP& scene : scenes_) {
    request_.texts.push_back(scene.strName);
    request_.values.push_back(scene.llStart);
    request_.values.push_back(scene.llEnd);
  }
  const INT_PTR result = CHostDialogWrapper::DoModal();
  // The answer carries scenes from index 0; on any result other than IDOK the caller's scenes stay
  // untouched.
  if (result == IDOK) scenes_ = ScenesFrom(answer_.texts, 0, answer_.values, 0);
  return result;
}

std::vector<SCENCE_CLIP> CSceneDetectDlgWrapper::RequestScenes(const ModalRequest& request) {
  // The presenting side reads scenes after the fixed texts and values.
  return ScenesFrom(request.texts, kSceneRequestTexts, request.values, kSceneRequestValues);
}

ModalAnswer CSceneDetectDlgWrapper::MakeAnswer(INT_PTR result, const std::vector<SCENCE_CLIP>& scenes) {
  ModalAnswer answer = ModalAnswer::Result(result);
  for (const SCENCE_CLIP& scene : scenes) {
    answer.texts.push_back(scene.strName);
    answer.values.push_back(scene.llStart);
    answer.values.push_back(scene.llEnd);
  }
  return answer;
}

// ---------------------------------------------------------------------------

CUploadWizardWrapper::CUploadWizardWrapper(UINT dialogId, CWnd* parent, CTessellor*)
    : CHostDialogWrapper(L"CUploadWizardWrapper", parent) {
  // Folder starts empty and content kind -1; the setters write into these slots, so the lists must
  // keep this length.
  request_.texts = {CString()};
  request_.values = {dialogId, -1};
}

void CUploadWizardWrapper::SetTemplateFolder(const CString& folder) { request_.texts[0] = folder; }

void CUploadWizardWrapper::SetContentKind(int kind) { request_.values[1] = kind; }

// ---------------------------------------------------------------------------

CPlaventaLoginPage::CPlaventaLoginPage(CTessellor*, CWnd* parent)
    : CHostDialogWrapper(L"CPlaventaLoginPage", parent) {}

CString CPlaventaLoginPage::GetAccount() const {
  // Empty unless the dialog ended with IDOK and sent an account text.
  return answer_.result == IDOK && !answer_.texts.empty() ? answer_.texts.front() : CString();
}

ModalAnswer CPlaventaLoginPage::MakeAnswer(INT_PTR result, const CString& account) {
  ModalAnswer answer = ModalAnswer::Result(result);
  answer.texts = {account};
  return answer;
}

// ---------------------------------------------------------------------------

CColorDialog::CColorDialog(COLORREF initial, DWORD flags, CWnd* parent)
    : CHostDialogWrapper(L"CColorDialog", parent), color_(initial) {
  request_.values = {initial, flags};
}

INT_PTR CColorDialog::DoModal() {
  // On any result other than IDOK, or an answer without values, the initial colour stays.
  const INT_PTR result = CHostDialogWrapper::DoModal();
  // Only the low three bytes are a colour.
  if (result == IDOK && !answer_.values.empty())
    color_ = static_cast<COLORREF>(answer_.values.front()) & 0xFFFFFF;
  return result;
}

ModalAnswer CColorDialog::MakeAnswer(INT_PTR result, COLORREF color) {
  ModalAnswer answer = ModalAnswer::Result(result);
  answer.values = {color};
  return answer;
}
