#pragma once
// The panel with the program's shipped templates: the module path is the
// build folder (which holds "system/"), the user's and the public documents lie
// in a temporary folder, and the host's default settings and title list are
// the fixture's own.

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "host_sdk/core/template_folders.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/storage/title_template.h"
#include "test_support/files/temp_folder.h"
#include "test_support/plugin/library_panel_fixture.h"

namespace library_test {

class TemplateRoomsFixture : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    SetModulePath(CString(QV_SYSTEM_DIR) + L"/..");
    SetDocumentsPath(CString((folders_.path() / "Documents").wstring().c_str()));
    SetCommonDocumentsPath(CString((folders_.path() / "Public/Documents").wstring().c_str()));
    SetDefaultSetting(&defaults_);
  }
  void TearDown() override {
    PanelTest::TearDown();
    SetDefaultSetting(nullptr);
    SetModulePath(CString());
    SetDocumentsPath(CString());
    SetCommonDocumentsPath(CString());
  }

  // Shows the room and runs the GUI thread until its load has come back: until
  // the shown list has items, or with shownItems FALSE the room at all (a room
  // that opens an empty folder). The bound only keeps a broken loader from
  // hanging the run.
  void ShowAndLoad(int room, BOOL shownItems = TRUE) {
    library_->ShowRoom(room);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (library_->GetItemCount(shownItems, room) == 0) {
      ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "room " << room << " never finished loading";
      std::this_thread::yield();
      host_.Advance(50);
    }
  }

  // The names of every item of the room, sorted.
  std::vector<std::wstring> Names(int room) {
    std::vector<std::wstring> names;
    const int count = library_->GetItemCount(FALSE, room);
    for (int i = 0; i < count; ++i) {
      ENTITY* entity = nullptr;
      if (library_->GetEntity(i, &entity, room, FALSE) && entity) names.emplace_back(entity->m_szName);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // The list of a room window (room and list share the id).
  CWnd* ListOf(UINT roomId) {
    CWnd* room = library_->GetDlgItem(static_cast<int>(roomId));
    return room ? room->GetDlgItem(static_cast<int>(roomId)) : nullptr;
  }

  qv::test::TempFolder folders_;
  CDefaultSetting defaults_;
  // The host's list outlives the panel (TearDown releases the panel first).
  CTitleTemplate titles_;
};

}  // namespace library_test
