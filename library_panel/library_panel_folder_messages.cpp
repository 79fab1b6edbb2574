// The filter combo, and what the folders part (room_folders.cpp) asks of the
// panel that is more than a call.

#include <cwchar>

#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/core/window.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/controls_combo.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "library_frame/library_entity.h"
#include "library_panel/library_panel.h"
#include "library_frame/room_base.h"

namespace {

// Buffer size in wide characters for one category name, passed to GetItemInfo as the capacity.
constexpr int kMaxName = 260;

}  // namespace

// Rebuilds the combo from the current room's categories and keeps each category id as the entry's
// item data. The loop ends at the first index GetItemInfo refuses, and the reselection after it
// runs without pumping messages.
void CLibrary_imp::RefillFilterCombo() {
  if (!m_pFilterCombo) return;
  m_pFilterCombo->ResetContent();
  wchar_t name[kMaxName] = {};
  int id = 0;
  for (int i = 0; GetItemInfo(i, &id, name, kMaxName, kRoomCurrent); ++i) {
    const int at = m_pFilterCombo->InsertString(i, name);
    m_pFilterCombo->SetItemData(at, static_cast<DWORD_PTR>(id));
  }
  ReselectFilterCombo(FALSE);
}

void CLibrary_imp::ReselectFilterCombo(BOOL pump) {
  if (!m_pFilterCombo) return;
  const int category = GetCategory(kRoomCurrent);
  wchar_t name[kMaxName] = {};
  int id = 0;
  for (int i = 0;; ++i) {
    // Messages are pumped before each lookup, so the panel keeps serving messages while it
    // searches.
    if (pump) GetWndHelper()->PumpMessage(L"CLibrary::UpdateUIFilter");
    if (!GetItemInfo(i, &id, name, kMaxName, kRoomCurrent)) break;
    if (id != category) continue;
    // The entry is found by exact text, so of two entries with the same name the first is
    // selected. If no category id matches, the combo keeps its selection.
    const int at = m_pFilterCombo->FindStringExact(-1, name);
    if (at >= 0) m_pFilterCombo->SetCurSel(at);
    return;
  }
}

BOOL CLibrary_imp::FoldersCategoryInfo(int index, int* id, wchar_t* text, int capacity) {
  return GetItemInfo(index, id, text, capacity, kRoomCurrent);
}

void CLibrary_imp::FoldersSelect(int first, int last, BOOL notify) {
  SelectRange(first, last, FALSE, kRoomCurrent, notify);
}
