#pragma once
// The host's own dialogs that the plug-in runs modally: file properties, the
// yes/no-to-all question, media search, the source stereo mode, scene
// detection, the upload wizard, the community sign-in page, and the colour
// dialog.
//
// Each wrapper presents one ModalRequest of kind Dialog named after its class
// (menus_dialogs.h), with its arguments as texts and values in the order the
// wrapper takes them; DoModal returns the presenter's result. What a dialog
// hands back beyond its result travels in the answer's texts and values, as
// each class below says; the MakeAnswer helpers build such answers for
// scripted presenters.

#include <vector>

#include "host_sdk/core/types.h"
#include "host_sdk/ui/menus_dialogs.h"

class CWnd;
class CTessellor;

class CHostDialogWrapper {
 public:
  CHostDialogWrapper(const CString& name, CWnd* parent);
  virtual ~CHostDialogWrapper() = default;
  // The dialog the wrapper shows now (the wrapper itself: each has one page).
  CHostDialogWrapper* GetCurrentDlg() { return this; }
  virtual INT_PTR DoModal();
  // What the last DoModal answered.
  const ModalAnswer& Answer() const { return answer_; }

 protected:
  ModalRequest request_;
  ModalAnswer answer_;
};

// Three sections of heading and text: texts = the six in order.
class CFilePropertyDlgWrapper : public CHostDialogWrapper {
 public:
  CFilePropertyDlgWrapper(const CString& heading1, const CString& text1, const CString& heading2,
                          const CString& text2, const CString& heading3, const CString& text3, CWnd* parent,
                          CTessellor* layout);
};

// Answers of the yes/no-to-all question (DoModal's result; -1 when it could not be shown).
inline constexpr int kAnswerYesToAll = 0;
inline constexpr int kAnswerYes = 1;
inline constexpr int kAnswerNoToAll = 2;
inline constexpr int kAnswerNo = 3;

// title and text as the request's own.
class CYesNoToAllDlgWrapper : public CHostDialogWrapper {
 public:
  CYesNoToAllDlgWrapper(const CString& title, const CString& text, CWnd* parent);
};

// texts = {name to search for}, values = {option}.
class CSearchMediaDlgWrapper : public CHostDialogWrapper {
 public:
  CSearchMediaDlgWrapper(CTessellor* layout, const CString& name, CWnd* parent, int option);
};

// texts = {path}, values = {common mode, media kind, media subtype, several
// selected}. Result: the stereo mode chosen, or 0 when dismissed.
class CFile3DModeDlgWrapper : public CHostDialogWrapper {
 public:
  CFile3DModeDlgWrapper(CWnd* parent, CTessellor* layout, int commonMode, int mediaKind, int mediaSubtype,
                        const CString& path, BOOL multipleSelected);
};

// One scene of a video: its name and its first and last frame.
struct SCENCE_CLIP {
  CString strName;
  LONGLONG llStart = 0;
  LONGLONG llEnd = 0;
  bool operator==(const SCENCE_CLIP&) const = default;
};

// Finds the scenes of a video, starting from the scenes it has.
// texts = {video name, skin file, then each scene's name};
// values = {start, end, the video's four values, media clip count, then each
// scene's start and end}. On IDOK the answer's texts and values hold the
// scenes found the same way (names; start and end pairs) and replace the list;
// any other result leaves the list alone.
class CSceneDetectDlgWrapper : public CHostDialogWrapper {
 public:
  CSceneDetectDlgWrapper(const CString& name, LONGLONG start, LONGLONG end, LONGLONG value1, LONGLONG value2,
                         LONGLONG value3, LONGLONG value4, std::vector<SCENCE_CLIP>& scenes,
                         CTessellor* layout, int mediaClipCount, CWnd* parent, CWnd* fadeWnd,
                         const CString& skinFile);
  INT_PTR DoModal() override;

  // The scenes a request starts with, for presenters.
  static std::vector<SCENCE_CLIP> RequestScenes(const ModalRequest& request);
  static ModalAnswer MakeAnswer(INT_PTR result, const std::vector<SCENCE_CLIP>& scenes);

 private:
  std::vector<SCENCE_CLIP>& scenes_;
};

// Uploads a template folder to the community.
// texts = {template folder}, values = {dialog template id, content kind (-1 until set)}.
class CUploadWizardWrapper : public CHostDialogWrapper {
 public:
  CUploadWizardWrapper(UINT dialogId, CWnd* parent, CTessellor* layout);
  CUploadWizardWrapper* GetCurrentDlg() { return this; }
  void SetTemplateFolder(const CString& folder);
  // 0 picture-in-picture, 1 title, 3 particle.
  void SetContentKind(int kind);
};

// The community sign-in page. texts = {}, values = {}. On IDOK the answer's
// texts hold the account signed in with.
class CPlaventaLoginPage : public CHostDialogWrapper {
 public:
  explicit CPlaventaLoginPage(CTessellor* layout, CWnd* parent = nullptr);
  // The account of the last sign-in ended with IDOK; empty otherwise.
  CString GetAccount() const;
  static ModalAnswer MakeAnswer(INT_PTR result, const CString& account);
};

// --- the colour dialog
inline constexpr DWORD CC_RGBINIT = 0x00000001;
inline constexpr DWORD CC_FULLOPEN = 0x00000002;
inline constexpr DWORD CC_PREVENTFULLOPEN = 0x00000004;
inline constexpr DWORD CC_ANYCOLOR = 0x00000100;

// values = {initial colour, CC_* flags}. On IDOK the answer's first value is
// the colour chosen.
class CColorDialog : public CHostDialogWrapper {
 public:
  explicit CColorDialog(COLORREF initial = 0, DWORD flags = 0, CWnd* parent = nullptr);
  // The colour chosen by the last DoModal that ended with IDOK, else the initial one.
  COLORREF GetColor() const { return color_; }
  INT_PTR DoModal() override;
  static ModalAnswer MakeAnswer(INT_PTR result, COLORREF color);

 private:
  COLORREF color_;
};
