#pragma once
// The panel's status observer: follows the length of the host's production
// and enables or resets the room buttons that need a production.

#include <cstdint>

#include "host_sdk/core/window.h"
#include "library_frame/library_observers.h"

// The host's editing engine as far as the panel asks it.
class CZelmarWrapper {
 public:
  virtual ~CZelmarWrapper() = default;
  // The engine the host installed, null when there is none.
  static CZelmarWrapper* Inst();
  static void SetInst(CZelmarWrapper* engine);
  // False when the length cannot be read.
  virtual bool GetProductionDuration(std::int64_t* length) = 0;
};

// What the observer needs of the panel.
class ILibStatusPanel {
 public:
  virtual ~ILibStatusPanel() = default;
  virtual CWnd* GetPanelWnd() = 0;
  virtual void EnableRoomButton(UINT id, BOOL enable) = 0;
  // The host's option that also allows room button 3771.
  virtual BOOL IsSecondProductionRoomAllowed() = 0;
  virtual int GetVisiblePopupId() = 0;
  virtual void ShowRoom(int room) = 0;
  virtual void ResetRoomButtons() = 0;
  virtual void SelectRange(int first, int last, int flag, int anchor, int notify) = 0;
};

class CLibStatusObserver : public CStatusObserver {
 public:
  static constexpr UINT kRoomButtonA = 3766;
  static constexpr UINT kRoomButtonB = 3771;

  explicit CLibStatusObserver(ILibStatusPanel* panel) : m_pPanel(panel) {}
  HRESULT OnStatusChanged() override;
  HRESULT OnStatusText(const wchar_t*) override { return E_NOTIMPL; }
  HRESULT OnStatusProgress(int) override { return E_NOTIMPL; }

 private:
  ILibStatusPanel* m_pPanel;
};
