#pragma once
// The effect and transition rooms of the loaded panel over an editing engine
// of a small catalogue: one video effect, one transition, one 3D transition.

#include <memory>
#include <vector>

#include "host_sdk/dsp/dsp_engine.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "library_frame/library_entity.h"
#include "test_support/plugin/library_panel_fixture.h"

namespace library_test {

class DspRoomsFixture : public PanelTest {
 protected:
  std::unique_ptr<host_sdk::DspEngine> engine_ = std::make_unique<host_sdk::DspEngine>(host_sdk::ParseDspCatalogue(
      R"({"dsps": [
        {"id": "FX", "name": "Negative", "kind": 10, "category": 0, "chain": "negate"},
        {"id": "TR", "name": "Fade", "kind": 20, "category": 50, "xfade": "fade"},
        {"id": "TR3D", "name": "Wipe", "kind": 20, "category": 58, "3d": true, "xfade": "wipeleft"}]})"));

  // The panel created and initialised with the host's engine handed over and
  // its background loading started, as a host starts it.
  CLibrary* Loaded(host_sdk::DspEngine* engine) {
    CLibrary* library = CreateInitialized();
    if (!library) return nullptr;
    library->SetDspRoomContext(engine);
    library->StartBackgroundLoading();
    return library;
  }

  // The list of a room window (room and list share the id).
  CWnd* ListOf(UINT roomId) {
    CWnd* room = library_->GetDlgItem(static_cast<int>(roomId));
    return room ? room->GetDlgItem(static_cast<int>(roomId)) : nullptr;
  }

  // The shown list's position of the DSP with that id; -1 when absent.
  int ListPositionOf(int room, const char* id) {
    for (int i = 0; i < library_->GetItemCount(TRUE, room); ++i) {
      ENTITY* entity = nullptr;
      if (!library_->GetEntity(i, &entity, room, TRUE) || !entity) continue;
      if (entity->m_nRoomKind != ROOM_KIND_EFFECT && entity->m_nRoomKind != ROOM_KIND_TRANSITION) continue;
      if (static_cast<DSPENTITY*>(entity)->m_strId == id) return i;
    }
    return -1;
  }

  // A right-click on the room's list as the list reports it; the presenter
  // chooses `choose` (0: none) in the menu. Returns the menu shown, if any.
  std::vector<MenuItemTemplate> RightClickMenu(ScriptedModalPresenter& presenter, UINT roomId, UINT choose) {
    CWnd* room = library_->GetDlgItem(static_cast<int>(roomId));
    CWnd* list = ListOf(roomId);
    EXPECT_NE(list, nullptr);
    if (!list) return {};
    presenter.Reset();
    presenter.ExpectMenu(choose);
    NMHDR header{};
    header.hwndFrom = list->m_hWnd;
    header.idFrom = roomId;
    header.code = NM_RCLICK;
    room->SendMessage(WM_NOTIFY, roomId, reinterpret_cast<LPARAM>(&header));
    host_.Pump();
    const std::vector<ModalRequest> seen = presenter.Seen();
    return seen.empty() ? std::vector<MenuItemTemplate>{} : seen.back().menu;
  }
};

}  // namespace library_test
