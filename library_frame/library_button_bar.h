#pragma once
// The panel's column of room buttons. Each button added gets a slot where it
// first stood; when not every slot fits the panel's height, the buttons move
// through the fixed slots by an offset, and the panel's two scroll buttons
// change that offset.

#include <vector>

#include "host_sdk/core/types.h"

class CWnd;

// One slot of the button column.
struct CBtnPosition {
  CWnd* pButton = nullptr;  // the button the slot shows now
  CRect rect;               // in the panel's client coordinates
  BOOL bVisible = TRUE;     // the slot fits the panel
  BOOL bWanted = TRUE;      // the button is to be shown when its slot fits
};

class LibraryButtonBar {
 public:
  explicit LibraryButtonBar(CWnd* panel) : m_pPanel(panel) {}

  // Null windows are ignored.
  void AddButton(CWnd* button, BOOL wanted);
  // limit: the bottom of the panel's client area.
  void FitToHeight(int limit);
  void Relayout();
  int CountVisible() const;
  void SetButtonWanted(CWnd* button, BOOL wanted);
  BOOL CanScrollBack() const;
  BOOL CanScrollForward() const;
  void ScrollBack();
  void ScrollForward();

  int GetOffset() const { return m_nOffset; }
  const std::vector<CBtnPosition>& Slots() const { return m_slots; }
  const CRect& UnionRect() const { return m_rcUnion; }

 private:
  int SlotCount() const { return static_cast<int>(m_slots.size()); }

  CWnd* m_pPanel;
  std::vector<CWnd*> m_buttons;  // in the order added
  std::vector<CBtnPosition> m_slots;
  int m_nOffset = 0;
  CRect m_rcUnion;
};
