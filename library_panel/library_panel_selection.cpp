// Selection tracking and the interface operations that forward a request to
// one room and then look at the selection again.

#include "host_sdk/core/opener.h"
#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/net/community_addresses.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/controls_button.h"
#include "host_sdk/ui/controls_combo.h"
#include "library_frame/library_entity.h"
#include "library_panel/library_panel.h"
#include "library_frame/room_base.h"
#include "library_panel/command_ids.h"
#include "rooms/templates/particle_room.h"
#include "rooms/templates/pip_object_room.h"
#include "rooms/templates/text_room.h"

namespace {

// The three room kinds are compared with the last selected entity's m_nRoomKind in
// OnRoomSelectionChanged, and kPiPSubTypeDrawing with a PiP entity's m_nPipType there.
constexpr int kRoomKindPiPObject = 0x4000;
constexpr int kRoomKindTemplatePack = 0x200000;
constexpr int kRoomKindEffectEntry = 0x1000000;
constexpr int kPiPSubTypeDrawing = 10;

}  // namespace

// Walks the current room's selection by passing each returned position back to GetNextSelected,
// starting from -1, and stops at the first negative position; entities are kept in the order of
// that walk.
std::vector<ENTITY*> CLibrary_imp::CollectSelection() {
  std::vector<ENTITY*> selection;
  ENTITY* entity = nullptr;
  for (int at = GetNextSelected(-1, &entity, kRoomCurrent); at >= 0;
       at = GetNextSelected(at, &entity, kRoomCurrent)) {
    selection.push_back(entity);
    // Reset on every pass so an entity from one pass is never carried into the next.
    entity = nullptr;
  }
  return selection;
}

// Both the snapshot and the item count are stored before any event is sent, so the next call
// compares against this one. The command rules are applied on every call, even with notify FALSE.
// With notify and variant set, kSelectionRefreshed is sent whether or not anything changed;
// without variant, each event is sent only for what did change.
int CLibrary_imp::CheckSelectionChange(BOOL notify, BOOL variant) {
  std::vector<ENTITY*> previous;
  // The swap moves the old snapshot out without copying it, and the next line refills the member.
  previous.swap(m_selectionSnapshot);
  m_selectionSnapshot = CollectSelection();
  // Vectors compare element by element, so the same entities in another order count as a change.
  const bool selectionChanged = previous != m_selectionSnapshot;

  const int count = GetItemCount(TRUE, kRoomCurrent);
  const bool countChanged = count != m_nLastItemCount;
  m_nLastItemCount = count;

  ApplyCommandRules();
  if (notify) {
    if (variant) {
      NotifyHost(panel_event::kSelectionRefreshed);
    } else {
      if (selectionChanged) NotifyHost(panel_event::kSelectionChanged);
      if (countChanged) NotifyHost(panel_event::kItemCountChanged);
    }
  }
  // The result is always 1, so UpdateCommands also always returns 1.
  return 1;
}

void CLibrary_imp::ApplyCommandRules() { ApplyEnableRules(); }

void CLibrary_imp::OpenAddress(const CString& address) {
  // An empty address, or no default browser, makes the call do nothing and report nothing.
  if (address.IsEmpty() || !IsDefaultBrowserExists(TRUE)) return;
  ::OpenAddress(address);
}

// Returns 0 in every case. An unchanged selection exits at once, so a repeated notification runs
// no PreAction, sets no tooltip and opens no page. Only the last selected entity decides what
// happens, and the closing CheckSelectionChange stores the new snapshot so the same selection is
// skipped next time.
LRESULT CLibrary_imp::OnRoomSelectionChanged(UINT roomId) {
  const std::vector<ENTITY*> selection = CollectSelection();
  if (selection == m_selectionSnapshot) return 0;
  PreAction(5);
  // In the PiP room the tooltip is reset to the general edit text on each change and is only
  // replaced below when the last entity is a drawing, so it follows the latest selection.
  if (GetCurrentRoom() == kRoomPiPObjects && m_pButton11188)
    m_pButton11188->SetTooltip(LoadResString(IDS_TIP_PIP_EDIT));

  ENTITY* last = selection.empty() ? nullptr : selection.back();
  if (last) {
    const int kind = last->m_nRoomKind;
    if (kind == kRoomKindPiPObject) {
      // A failed cast leaves the general tooltip in place.
      auto* pip = dynamic_cast<PIPOBJECT_ENTITY*>(last);
      if (pip && pip->m_nPipType == kPiPSubTypeDrawing && m_pButton11188)
        m_pButton11188->SetTooltip(LoadResString(IDS_TIP_PIP_EDIT_DRAWING));
    } else if (kind == kRoomKindTemplatePack) {
      // For a template-pack entry, the selection is cleared in each of the PiP, particle and title
      // rooms that is visible, and then a page is chosen by the room that sent the message.
      for (int index : {kRoomPiPObjects, kRoomParticles, kRoomTitles}) {
        CVirtualRoom* room = RoomAt(index);
        if (room && room->IsWindowVisible()) room->DeselectAll();
      }
      // With an empty name no page opens, but the deselection above has already happened.
      if (last->m_szName[0] != 0) {
        const CString language = GetDefaultSetting()->GetLanguage();
        const BOOL wide = GetDefaultSetting()->IsProject16x9();
        CString address;
        // If roomId matches none of the three rooms, the address stays empty and OpenAddress does
        // nothing.
        if (roomId == CTextRoom::kRoomId)
          address = CPVURLMgr::GetTitlePageAddress(wide, language);
        else if (roomId == CPiPObjectRoom::kRoomId)
          address = CPVURLMgr::GetPiPPageAddress(wide, language);
        else if (roomId == CParticleRoom::kRoomId)
          address = CPVURLMgr::GetParticlePageAddress(wide, language);
        OpenAddress(address);
      }
    } else if (kind == kRoomKindEffectEntry) {
      if (CVirtualRoom* effects = RoomAt(kRoomEffects)) effects->DeselectAll();
      // The effects page is on the community site, configured like its other addresses.
      const CString site = CPVURLMgr::GetServerAddress(CPVURLMgr::SITE_BASE);
      if (site.IsEmpty())
        AfxMessageBox(IDS_MORE_EFFECTS_NOT_CONFIGURED, MB_OK);
      else
        OpenAddress(site + L"/effects/");
    }
  }
  // The selection is read again here, so any deselection done above is what the host hears about.
  CheckSelectionChange(TRUE, FALSE);
  return 0;
}

void CLibrary_imp::OnFilterComboChanged() {
  // Only the media room with a filter combo reacts; no current choice (-1) and an unchanged
  // category are ignored.
  if (GetCurrentRoom() != kRoomMedia || !m_pFilterCombo) return;
  const int selected = m_pFilterCombo->GetCurSel();
  if (selected < 0) return;
  const int category = static_cast<int>(m_pFilterCombo->GetItemData(selected));
  if (category == GetCategory(kRoomCurrent)) return;
  // When SetCategory switches the category it has already notified the host and checked the
  // selection, so these two calls repeat that step and kCategoryChanged can reach the host twice.
  SetCategory(category, GetCurrentRoom());
  NotifyHost(panel_event::kCategoryChanged);
  CheckSelectionChange(TRUE, FALSE);
}

int CLibrary_imp::UpdateCommands() { return CheckSelectionChange(TRUE, FALSE); }

// A missing room returns 0 without a check. The check runs only when the room's notifications are
// enabled, and notify is passed through, so ShowRoom can pass FALSE and update the snapshot
// without sending an event.
int CLibrary_imp::SelectRange(int first, int last, BOOL keep, int room, BOOL notify) {
  CVirtualRoom* target = RoomAt(ResolveRoom(room));
  if (!target) return 0;
  const int result = target->SelectRange(first, last, keep);
  if (target->IsNotifyEnabled()) CheckSelectionChange(notify, FALSE);
  return result;
}

int CLibrary_imp::SelectAll(int room) {
  CVirtualRoom* target = RoomAt(ResolveRoom(room));
  if (!target) return 0;
  const int result = target->SelectAll();
  if (target->IsNotifyEnabled()) CheckSelectionChange(TRUE, FALSE);
  return result;
}

// Unlike the select calls, the check runs even when the room is missing; the result is always 0.
int CLibrary_imp::DeleteSelected(int room, int flag) {
  if (CVirtualRoom* target = RoomAt(ResolveRoom(room))) target->DeleteSelected(flag);
  CheckSelectionChange(TRUE, FALSE);
  return 0;
}

// Media goes through MediaDeleteAllEntities. Indices from kRoomColorBoards through
// kRoomTransitions use the room's own DeleteAllItems, so that range depends on how the indices are
// ordered. Any other room gives 0.
int CLibrary_imp::DeleteAllItems(int room, int flag) {
  const int index = ResolveRoom(room);
  int result = 0;
  if (index == kRoomMedia) {
    result = MediaDeleteAllEntities(flag);
  } else if (index >= kRoomColorBoards && index <= kRoomTransitions) {
    if (CVirtualRoom* target = RoomAt(index)) result = target->DeleteAllItems();
  }
  CheckSelectionChange(TRUE, FALSE);
  return result;
}

// Removes the item at index from the resolved room: media through MediaRemoveItemAt, colour
// boards, effects and transitions through DeleteItem, and titles through TemplateRemoveItemAt.
// Other rooms, or a missing room, give 0, and the check runs in every case.
int CLibrary_imp::ImportEntityIntoRoom(int index, int room, int flag) {
  const int target = ResolveRoom(room);
  int result = 0;
  CVirtualRoom* owner = RoomAt(target);
  if (owner) {
    switch (target) {
      case kRoomMedia:
        result = MediaRemoveItemAt(index, flag);
        break;
      case kRoomColorBoards:
      case kRoomEffects:
      case kRoomTransitions:
        result = owner->DeleteItem(index);
        break;
      case kRoomTitles:
        result = TemplateRemoveItemAt(owner, index);
        break;
      default:
        break;
    }
  }
  CheckSelectionChange(TRUE, FALSE);
  return result;
}

int CLibrary_imp::SetCategory(int category, int room) {
  const int index = ResolveRoom(room);
  const int current = GetCategory(index);
  // An equal category returns at once with no event and no check.
  if (category == current) return current;
  // The category is set on the current room; without it nothing happens at
  // all, as with every operation on a missing room.
  CVirtualRoom* target = RoomAt(GetCurrentRoom());
  if (!target) return -1;
  // The result is the category the current room had before the switch, or -1 when there is no
  // current room.
  const int previous = target->SetCategory(category);
  if (MediaViewKind() == 2) MediaShowFileList();
  // When the resolved room is current the combo choice is only reselected; otherwise the combo is
  // refilled.
  if (index == GetCurrentRoom())
    ReselectFilterCombo(FALSE);
  else
    RefillFilterCombo();
  NotifyHost(panel_event::kCategoryChanged);
  CheckSelectionChange(TRUE, FALSE);
  return previous;
}

int CLibrary_imp::RunRoomDefault() {
  // The default of the effect and transition rooms is their add-to-favourites
  // command for the selection.
  const int current = GetCurrentRoom();
  if (current == kRoomEffects || current == kRoomTransitions) {
    RunItemCommand(current == kRoomEffects ? panel_cmd::kEffectFavouriteAdd
                                           : panel_cmd::kTransitionFavouriteAdd);
    return 0;
  }
  // For any other room the result is the room index less 4; the effect and transition rooms return
  // 0 after running their command.
  return current - 4;
}

void CLibrary_imp::ClearMediaSearch() {
  if (!RoomAt(kRoomMedia)) return;
  // Outside view kind 2 only the media folder is cleared, and no selection check runs.
  if (MediaViewKind() != 2) {
    m_folders.ClearMediaFolder();
    return;
  }
  MediaShowFileList();
  CheckSelectionChange(TRUE, FALSE);
}

int CLibrary_imp::RemoveMissingMedia(int flag) {
  int removed = 0;
  // Removal happens only with flag 0 and a media room present; the count is reduced to 1 or 0, and
  // the check runs either way.
  if (flag == 0 && RoomAt(kRoomMedia)) removed = MediaRemoveMissingFiles();
  CheckSelectionChange(TRUE, FALSE);
  return removed ? 1 : 0;
}

void CLibrary_imp::CollectSelectedFolderKeys() { m_community.CollectSelectedFolderKeys(); }

// Searches every item of every room slot by pointer identity, so its cost grows with the total
// item count. Null is never found.
BOOL CLibrary_imp::IsEntityInRooms(const ENTITY* entity) {
  if (!entity) return FALSE;
  for (const LibraryRoomSlot& slot : m_rooms) {
    if (!slot.room) continue;
    const int count = slot.room->GetItemCount(FALSE);
    for (int i = 0; i < count; ++i) {
      ENTITY* held = nullptr;
      if (slot.room->GetEntity(i, &held, FALSE) && held == entity) return TRUE;
    }
  }
  return FALSE;
}

// The last download and the hover entity are each dropped on their own once no room holds them, so
// later callers never get a pointer the rooms have let go of.
void CLibrary_imp::DropGoneEntities() {
  if (m_community.LastDownload() && !IsEntityInRooms(m_community.LastDownload())) m_community.ForgetLastDownload();
  if (m_pTips->HotEntity() && !IsEntityInRooms(m_pTips->HotEntity())) m_pTips->ForgetHotEntity();
}

// Pruning first means the result is either null or an entity that some room still held at the
// check.
ENTITY* CLibrary_imp::GetLastDownload() {
  DropGoneEntities();
  return m_community.LastDownload();
}
