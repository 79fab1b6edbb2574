/*
 * Records each added button and the slot where it first stood, in panel client coordinates.
 * FitToHeight marks which slots fit and then calls Relayout. Relayout shows button i + offset in
 * slot i, clearing slots past the last button. The scroll calls move the offset and relayout, and
 * Relayout clamps the offset to the number of slots that do not fit.
 */
#include "library_frame/library_button_bar.h"

#include "host_sdk/core/window.h"

namespace {
// Room kept free below the buttons for the two scroll buttons.
constexpr int kScrollButtonsHeight = 23;
}  // namespace

void LibraryButtonBar::AddButton(CWnd* button, BOOL wanted) {
  if (!button) return;
  m_buttons.push_back(button);
  CRect rect;
  button->GetWindowRect(&rect);
  // Without a panel, the rectangle stays in screen coordinates.
  if (m_pPanel) m_pPanel->ScreenToClient(&rect);
  m_rcUnion.UnionRect(m_rcUnion, rect);
  m_slots.push_back(CBtnPosition{button, rect, TRUE, wanted});
}

void LibraryButtonBar::FitToHeight(int limit) {
  // With a union bottom of 300 and a limit of 280, slots ending below 257 are hidden. When
  // everything fits, no room is reserved.
  if (limit < m_rcUnion.bottom) limit -= kScrollButtonsHeight;
  for (CBtnPosition& slot : m_slots) {
    if (slot.rect.bottom > limit) {
      slot.bVisible = FALSE;
      if (slot.pButton) slot.pButton->ShowWindow(SW_HIDE);
    } else {
      slot.bVisible = TRUE;
      if (slot.pButton && slot.bWanted) slot.pButton->ShowWindow(SW_SHOW);
    }
  }
  Relayout();
}

void LibraryButtonBar::Relayout() {
  const int hidden = SlotCount() - CountVisible();
  // The offset never exceeds the number of slots that do not fit, so the last button can reach the
  // last visible slot.
  if (hidden < m_nOffset) m_nOffset = hidden;
  for (CBtnPosition& slot : m_slots)
    if (slot.pButton) slot.pButton->ShowWindow(SW_HIDE);
  for (int i = 0; i < SlotCount(); ++i) {
    // With offset 2, slot 0 shows the third button added.
    const int b = i + m_nOffset;
    CBtnPosition& slot = m_slots[static_cast<std::size_t>(i)];
    if (b < 0 || b >= static_cast<int>(m_buttons.size())) {
      // Past the last button: the slot stays empty rather than naming one shown elsewhere.
      slot.pButton = nullptr;
      continue;
    }
    CWnd* button = m_buttons[static_cast<std::size_t>(b)];
    button->MoveWindow(&slot.rect, TRUE);
    button->ShowWindow(slot.bVisible ? SW_SHOW : SW_HIDE);
    slot.pButton = button;
  }
}

int LibraryButtonBar::CountVisible() const {
  int n = 0;
  for (const CBtnPosition& slot : m_slots)
    if (slot.bVisible) ++n;
  return n;
}

void LibraryButtonBar::SetButtonWanted(CWnd* button, BOOL wanted) {
  for (CBtnPosition& slot : m_slots)
    if (slot.pButton == button) slot.bWanted = wanted;
}

BOOL LibraryButtonBar::CanScrollBack() const {
  return CountVisible() < SlotCount() && m_nOffset > 0 ? TRUE : FALSE;
}

BOOL LibraryButtonBar::CanScrollForward() const {
  const int visible = CountVisible();
  // With 5 slots, 3 visible and offset 2, forward is false, since 3 is not below 3.
  return visible < SlotCount() && visible < SlotCount() - m_nOffset ? TRUE : FALSE;
}

void LibraryButtonBar::ScrollBack() {
  if (m_nOffset > 0) --m_nOffset;
  Relayout();
}

void LibraryButtonBar::ScrollForward() {
  // Not clamped here; Relayout limits the offset.
  ++m_nOffset;
  Relayout();
}
