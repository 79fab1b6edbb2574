#pragma once
// The library panel the host holds: CLibrary is what the host drives,
// CLibrary_imp its one implementation. The host gets it from CreateLibrary and
// gives it back to ReleaseLibrary; both sides share one window system, so the
// panel window is a child in the host's own window tree.

#include <memory>

#include "host_sdk/core/types.h"
#include "host_sdk/ui/controls_base.h"
#include "library_frame/library_observers.h"

class CLibToolTipWnd;

class CLibrary : public CGBaseWnd, public IShadowObserver {
 public:
  static constexpr UINT kPanelId = 27;
  // Sent to the host's main window when a video's shadow file is ready;
  // wParam is the video's wide path.
  static constexpr UINT kMsgShadowReady = 2053;

  // Creates the panel window from "skin_Library.xml" as a child of parent.
  CLibrary(CWnd* parent, CTessellor* layout, const RECT& rect);
  ~CLibrary() override;
};

class CLibrary_imp : public CLibrary {
 public:
  CLibrary_imp(CWnd* parent, CTessellor* layout, const RECT& rect);
  ~CLibrary_imp() override;

  // Saves the panel's files into the host's application-data folder, then
  // tears the panel's windows down.
  BOOL DestroyWindow() override;

  bool OnShadowFileState(const CString& name, int state) override;

 private:
  void SaveFiles();

  CTessellor* m_pLayoutMgr = nullptr;
  CString m_strDefaultFolder;
  int m_bSelectImported = 1;
  int m_bImportIdle = 1;
  std::unique_ptr<CLibToolTipWnd> m_pDownloadTip;
  std::unique_ptr<CLibToolTipWnd> m_pPresetTip;
};
