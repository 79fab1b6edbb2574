// The template rooms of the loaded plug-in as a user meets them: the cells
// the list paints in both views, Delete on a template whose script lies in
// a sub-folder, and a template that arrived before the room first loaded.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "host/tests/library_panel_fixture.h"
#include "host/tests/library_room_pixels.h"
#include "host_sdk/core/template_folders.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/storage/title_template.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "host_sdk/ui/listview.h"

namespace library_test {
namespace {

namespace fs = std::filesystem;

class TemplateRoomsUserTest : public PanelTest {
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

  // Shows the room and runs the GUI thread until its load has come back.
  void ShowAndLoad(int room) {
    library_->ShowRoom(room);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (library_->GetItemCount(TRUE, room) == 0) {
      ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "room " << room << " never finished loading";
      std::this_thread::yield();
      host_.Advance(50);
    }
  }

  CWnd* ListOf(UINT roomId) {
    CWnd* room = library_->GetDlgItem(static_cast<int>(roomId));
    return room ? room->GetDlgItem(static_cast<int>(roomId)) : nullptr;
  }

  // A custom template package in the user's template folder.
  fs::path WriteCustomObject(const std::string& name, const std::string& script) {
    const fs::path folder = folders_.path() / "Documents" / ToPath(DEFAULT_CUSTOM_PINP_TEMPLATE) / name;
    fs::create_directories((folder / script).parent_path());
    std::ofstream(folder / "objectTemplate.xml")
        << "<TEMPLATE_MGR><TEMPLATE_LIST><TEMPLATE FILENAME=\"Object.png\" SCRIPTNAME=\"" << script
        << "\" ASPECTRATIO=\"16:9\" TYPE=\"custom\" ALIAS=\"" << name
        << "\" CATEGORY=\"Frames\"/></TEMPLATE_LIST></TEMPLATE_MGR>";
    for (const fs::path& file : {fs::path("Object.png"), fs::path(script), fs::path("Thumb.jpg")})
      std::ofstream(folder / file) << "x";
    return folder;
  }

  host_sdk::test::TempFolder folders_;
  CDefaultSetting defaults_;
  CTitleTemplate titles_;
};

// Each template room paints its first cell: a picture (many colours) and a
// caption in icon view, the name in the Details view's row.
TEST_F(TemplateRoomsUserTest, TemplateRoomsPaintThePictureAndNameOfTheirItemsInBothViews) {
  ASSERT_NE(CreateInitialized(), nullptr);
  library_->SetTitleTemplate(&titles_);
  library_->StartBackgroundLoading();
  struct RoomCase {
    const char* name;
    int room;
    UINT id;
  };
  const RoomCase cases[] = {{"titles", kRoomTitles, 1452}, {"picture-in-picture", kRoomPiPObjects, 10555},
                            {"particles", kRoomParticles, 16875}};
  for (const RoomCase& c : cases) {
    SCOPED_TRACE(c.name);
    ShowAndLoad(c.room);
    auto* list = dynamic_cast<CListCtrl*>(ListOf(c.id));
    ASSERT_NE(list, nullptr);

    library_->SetViewMode(0, kRoomCurrent);
    CRect cell;
    ASSERT_TRUE(list->GetItemRect(0, &cell, LVIR_BOUNDS));
    QImage icons = PaintedWindow(*list);
    EXPECT_GT(ColoursIn(icons, cell), 12) << "no picture in the first cell";
    CRect caption(cell.left, cell.bottom - 24, cell.right, cell.bottom);
    EXPECT_GT(LightPixelsIn(icons, caption), 10) << "no caption under the first cell";

    library_->SetViewMode(1, kRoomCurrent);
    ASSERT_TRUE(list->GetItemRect(0, &cell, LVIR_BOUNDS));
    QImage rows = PaintedWindow(*list);
    EXPECT_GT(LightPixelsIn(rows, cell), 10) << "a blank Details row";
    library_->SetViewMode(0, kRoomCurrent);
  }
}

// Delete on a custom template, whose script lies in a sub-folder, deletes the
// whole template folder, so the template does not come back next time.
TEST_F(TemplateRoomsUserTest, DeleteKeyRemovesATemplateWithItsScriptInASubFolderFromDisk) {
  const fs::path folder = WriteCustomObject("Nested", "scripts/Script.xml");
  ScriptedModalPresenter presenter;
  ScopedModalPresenter scope(&presenter);
  ASSERT_NE(CreateInitialized(), nullptr);
  library_->StartBackgroundLoading();
  ShowAndLoad(kRoomPiPObjects);
  library_->SwitchRoomAndCategory(kRoomPiPObjects, 1);  // the custom templates
  host_.Pump();
  int at = -1;
  for (int i = 0; i < library_->GetItemCount(TRUE, kRoomPiPObjects); ++i) {
    ENTITY* entity = nullptr;
    if (library_->GetEntity(i, &entity, kRoomPiPObjects, TRUE) && entity && CString(entity->m_szName) == L"Nested")
      at = i;
  }
  ASSERT_GE(at, 0);
  library_->SelectRange(at, at, FALSE, kRoomPiPObjects, FALSE);
  CWnd* list = ListOf(10555);
  ASSERT_NE(list, nullptr);
  list->SetFocus();
  presenter.ExpectMessageBox(IDYES);
  list->SendMessage(WM_KEYDOWN, VK_DELETE, 0);
  host_.Pump();
  EXPECT_TRUE(presenter.Failures().empty());
  EXPECT_FALSE(fs::exists(folder)) << "the template folder stayed on disk";
  for (int i = 0; i < library_->GetItemCount(FALSE, kRoomPiPObjects); ++i) {
    ENTITY* entity = nullptr;
    ASSERT_TRUE(library_->GetEntity(i, &entity, kRoomPiPObjects, FALSE));
    EXPECT_NE(CString(entity->m_szName), CString(L"Nested"));
  }
}

// A template the host hands over before the room has loaded keeps its
// category in the room's category list once the load is taken in.
TEST_F(TemplateRoomsUserTest, ATemplateAddedBeforeTheFirstLoadKeepsItsCategory) {
  const fs::path folder = WriteCustomObject("Early", "Script.xml");
  // Moved out of the user's folder, so only the host's hand-over brings it.
  const fs::path elsewhere = folders_.path() / "Downloads" / "Early";
  fs::create_directories(elsewhere.parent_path());
  fs::rename(folder, elsewhere);
  std::ofstream(elsewhere / "objectTemplate.xml")
      << "<TEMPLATE_MGR><TEMPLATE_LIST><TEMPLATE FILENAME=\"Object.png\" SCRIPTNAME=\"Script.xml\" "
         "ASPECTRATIO=\"16:9\" TYPE=\"downloaded\" ALIAS=\"Early\" CATEGORY=\"Ribbons\"/></TEMPLATE_LIST>"
         "</TEMPLATE_MGR>";
  ASSERT_NE(CreateInitialized(), nullptr);
  library_->SelectTemplateByKey(kRoomPiPObjects, CString(elsewhere.wstring().c_str()) + L"/");
  library_->StartBackgroundLoading();
  ShowAndLoad(kRoomPiPObjects);
  std::vector<std::wstring> categories;
  wchar_t name[128] = {};
  for (int key = 0; key < 40; ++key) {
    int id = 0;
    if (library_->GetItemInfo(key, &id, name, 128, kRoomPiPObjects)) categories.emplace_back(name);
  }
  EXPECT_NE(std::find(categories.begin(), categories.end(), L"Ribbons"), categories.end());
}

}  // namespace
}  // namespace library_test
