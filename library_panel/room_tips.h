#pragma once
// The rich tool tip beside a room's hot item: which of the panel's two tips
// the current room uses, where it goes, and the timer that keeps it while the
// mouse is on the item or on the tip.

#include <memory>

#include "host_sdk/core/types.h"
#include "host_sdk/core/window.h"

class CLibToolTipWnd;
class CTessellor;
class CVirtualRoom;
class ENTITY;

// What the tips need of the panel.
class IRoomTipsHost {
 public:
  // The tips' parent; its timer keeps a shown tip.
  virtual CWnd& TipsWindow() = 0;
  // The room shown now; null without one.
  virtual CVirtualRoom* TipsRoom() = 0;
  // Forgets the entities the panel keeps (the hot one among them) once no
  // room holds them any more.
  virtual void TipsDropGoneEntities() = 0;

 protected:
  ~IRoomTipsHost() = default;
};

class CRoomTips {
 public:
  static constexpr UINT_PTR kTimerId = 4;

  CRoomTips(IRoomTipsHost& host, CTessellor* layout, const RECT& rect);
  ~CRoomTips();
  CRoomTips(const CRoomTips&) = delete;
  CRoomTips& operator=(const CRoomTips&) = delete;

  // How far right of its item a tip goes (the skin's shift rectangle's width).
  void SetShift(const CRect& shift) { m_rcShift = shift; }
  void Hide();
  // The room's messages: the pointer rested on an item, left the list (keep
  // points at the room's flag), a template's information arrived.
  LRESULT OnHoverDue();
  LRESULT OnMouseLeft(LPARAM keep);
  LRESULT OnTemplateInfoArrived();
  void OnTimer();

  // The entity under the pointer at the last tick; not owned.
  ENTITY* HotEntity() const { return m_pHotEntity; }
  void ForgetHotEntity() { m_pHotEntity = nullptr; }

 private:
  static constexpr UINT kTimerMs = 100;
  CLibToolTipWnd* CurrentTip() const;
  void Show();
  BOOL IsCursorOnTip() const;
  void KeepOrHide();

  IRoomTipsHost& m_host;
  std::unique_ptr<CLibToolTipWnd> m_pPresetTip;
  std::unique_ptr<CLibToolTipWnd> m_pDownloadTip;
  CRect m_rcShift;
  ENTITY* m_pHotEntity = nullptr;
};
