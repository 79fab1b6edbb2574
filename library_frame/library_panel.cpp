/*
 * Creates the library panel window from its skin file as a child of the host window. The
 * implementation class adds two tooltip windows, one for presets and one for downloads, and
 * records the layout manager and the host's default folder. On DestroyWindow the panel first
 * creates its data folder under the application-data path, then destroys its controls and finally
 * its own window. A shadow-file state of 1 is forwarded to the host's main window; any other state
 * is ignored.
 */
#include "library_frame/library_panel.h"

#include "host_sdk/core/files.h"
#include "host_sdk/storage/settings.h"
#include "library_frame/lib_tool_tip.h"
#include "library_frame/library_strings.h"

namespace {

constexpr DWORD kPanelStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
constexpr int kMaxPath = 260;

// Each tip is parented to the panel, shares the panel's rectangle and fades in as it moves; the
// panel owns it through the returned pointer.
std::unique_ptr<CLibToolTipWnd> MakeToolTip(CTessellor* layout, LPCWSTR skin, CWnd* panel, const RECT& rect) {
  auto tip = std::make_unique<CLibToolTipWnd>(layout, skin, panel, 0, rect, TRUE, RGB(0, 0, 0), 255);
  tip->SetMoveFadeInMode(TRUE);
  return tip;
}

}  // namespace

CLibrary::CLibrary(CWnd* parent, CTessellor* layout, const RECT& rect)
    : CGBaseWnd(layout, L"skin_Library.xml", parent, kPanelId, rect, kPanelStyle) {}

CLibrary::~CLibrary() = default;

CLibrary_imp::CLibrary_imp(CWnd* parent, CTessellor* layout, const RECT& rect) : CLibrary(parent, layout, rect) {
  m_pPresetTip = MakeToolTip(layout, L"skin_Library_ToolTips_Preset.xml", this, rect);
  m_pDownloadTip = MakeToolTip(layout, L"skin_Library_ToolTips_Download.xml", this, rect);
  m_pLayoutMgr = layout;
  m_strDefaultFolder = GetDefaultSetting()->GetDefaultFolder();
  m_bSelectImported = 1;
  m_bImportIdle = 1;
}

CLibrary_imp::~CLibrary_imp() {
  m_pPresetTip.reset();
  m_pDownloadTip.reset();
}

void CLibrary_imp::SaveFiles() {
  wchar_t buffer[kMaxPath] = {};
  // Nothing is created when the host cannot report its application-data path.
  if (!WAGetApplicationDataPath(buffer, kMaxPath)) return;
  CreateDir(CString(buffer) + LIBRARY_FOLDER_DATA_DIR);
}

BOOL CLibrary_imp::DestroyWindow() {
  SaveFiles();
  DestroyCtrl();
  return CGBaseWnd::DestroyWindow();
}

bool CLibrary_imp::OnShadowFileState(const CString& name, int state) {
  // Every state returns true, including those ignored here.
  if (state != 1) return true;
  // SendMessage waits until the host has handled the message, so the pointer into name's buffer
  // stays valid for as long as the host reads it.
  if (CWnd* host = GetIBasicSetting()->GetMainWnd())
    host->SendMessage(kMsgShadowReady, reinterpret_cast<WPARAM>(name.GetString()), 0);
  return true;
}
