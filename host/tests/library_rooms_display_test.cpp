// The demo host on the display, each of the effect, transition and template
// rooms in turn as a user opens them with the room buttons: the first cells
// of the room show a picture (not the bare cell background) and a caption.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include <chrono>
#include <memory>
#include <thread>

#include "host/library_host_demo.h"
#include "host_sdk/core/background_work.h"
#include "host/library_host_loop.h"
#include "host/library_host_view.h"
#include "host_sdk/core/files.h"
#include "host_sdk/core/message_loop.h"
#include "host_sdk/core/template_folders.h"
#include "test_support/files/temp_folder.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/storage/title_template.h"
#include "host_sdk/ui/listview.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "library_panel/library_panel.h"
#include "test_support/display/demo_host_fixture.h"
#include "test_support/display/pixels.h"
#include "library_panel/command_ids.h"
#include "rooms/effects/effect_room.h"
#include "rooms/effects/transition_room.h"
#include "rooms/templates/particle_room.h"
#include "rooms/templates/pip_object_room.h"
#include "rooms/templates/text_room.h"

namespace {

// The binary's one QApplication comes from its environment in library_host_display_test.cpp.

class RoomsOnScreenTest : public test_display::DemoHostFixture {
 protected:
  void SetUp() override {
    DemoHostFixture::SetUp();
    SetDefaultSetting(&defaults);
    SetModulePath(CString(Utf8ToWide(QV_SYSTEM_DIR "/..")));
    SetDocumentsPath(CString(Utf8ToWide((folders.path() / "Documents").string())));
    SetCommonDocumentsPath(CString(Utf8ToWide((folders.path() / "Public").string())));
    host_sdk::UseSettingsFolder(appData.path() / "settings");
    // A host hands over its title list; without it the title room has nothing to show.
    Start(1200, 800, [this](CLibrary& panel) {
      panel.SetTitleTemplate(&titles);
      panel.StartBackgroundLoading();
    });
  }
  void TearDown() override {
    DemoHostFixture::TearDown();
    SetDefaultSetting(nullptr);
    SetModulePath(CString());
  }

  void ClickButton(UINT id) { Click(CentreOf(id)); }

  qv::test::TempFolder folders;
  CDefaultSetting defaults;
  CTitleTemplate titles;
};

using test_display::ColoursIn;
using test_display::LightPixelsIn;

TEST_F(RoomsOnScreenTest, EachRoomShowsPicturesAndCaptionsInItsFirstCells) {
  struct RoomCase {
    const char* name;
    UINT button;
    int room;
    UINT id;  // the room window and its list
  };
  const RoomCase cases[] = {
      {"effects", panel_cmd::kRoomButtonEffects, kRoomEffects, CEffectRoom::kRoomId},
      {"titles", panel_cmd::kRoomButtonTitles, kRoomTitles, CTextRoom::kRoomId},
      {"transitions", panel_cmd::kRoomButtonTransitions, kRoomTransitions, CTransitionRoom::kRoomId},
      {"picture-in-picture", panel_cmd::kRoomButtonPiPObjects, kRoomPiPObjects, CPiPObjectRoom::kRoomId},
      {"particles", panel_cmd::kRoomButtonParticles, kRoomParticles, CParticleRoom::kRoomId}};
  for (const RoomCase& c : cases) {
    SCOPED_TRACE(c.name);
    ClickButton(c.button);
    ASSERT_EQ(main->Panel()->GetCurrentRoom(), c.room);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (main->Panel()->GetItemCount(TRUE, c.room) < 2) {
      ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "the room never filled";
      driver.Pump();
      QApplication::processEvents();
      std::this_thread::yield();
    }
    // Thumbnails come from the rooms' workers; give them their hops back.
    for (int i = 0; i < 50; ++i) {
      driver.Pump();
      QApplication::processEvents();
    }
    view.Compose();
    const QImage frame = view.Frame();
    frame.save(QStringLiteral("library_room_%1.png").arg(c.room));
    CWnd* room = main->Panel()->GetDlgItem(static_cast<int>(c.id));
    ASSERT_NE(room, nullptr);
    auto* list = dynamic_cast<CListCtrl*>(room->GetDlgItem(static_cast<int>(c.id)));
    ASSERT_NE(list, nullptr);
    for (int item = 0; item < 2; ++item) {
      SCOPED_TRACE(item);
      CRect cell;
      ASSERT_TRUE(list->GetItemRect(item, &cell, LVIR_BOUNDS));
      list->ClientToScreen(&cell);
      EXPECT_GT(ColoursIn(frame, cell), 12) << "no picture in the cell";
      const CRect caption(cell.left, cell.bottom - 24, cell.right, cell.bottom);
      EXPECT_GT(LightPixelsIn(frame, caption), 10) << "no caption under the cell";
    }
  }
}

}  // namespace
