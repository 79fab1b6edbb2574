// The template rooms of the loaded plug-in list the templates that ship in
// the program's "system/Templates" folder, and the title room lists the
// host's own title template list.

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "host/tests/library_panel_fixture.h"
#include "host_sdk/core/template_folders.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/storage/title_template.h"

namespace library_test {
namespace {

class LibraryTemplateRoomsTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    // The program folder is the build folder, which holds "system/".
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

  // Shows the room and lets its loading check run until its loader is done.
  // The bound only keeps a broken loader from hanging the run.
  void ShowAndLoad(int room) {
    library_->ShowRoom(room);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (library_->GetItemCount(FALSE, room) == 0) {
      ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "room " << room << " never finished loading";
      std::this_thread::yield();
      host_.Advance(50);
    }
  }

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

  host_sdk::test::TempFolder folders_;
  CDefaultSetting defaults_;
  // The host's list outlives the panel (TearDown releases the panel first).
  CTitleTemplate titles_;
};

TEST_F(LibraryTemplateRoomsTest, ObjectRoomsLoadThreadsListTheShippedTemplates) {
  ASSERT_NE(CreateInitialized(), nullptr);
  library_->StartBackgroundLoading();
  const std::wstring more = L"More Templates Online";
  struct RoomCase {
    const char* name;
    int room;
    std::vector<std::wstring> names;
  };
  const RoomCase cases[] = {
      {"picture-in-picture objects", 5, {L"Drawn Heart", more, L"Soft Vignette", L"Star Frame"}},
      {"particles", 8, {L"Fireflies", more, L"Snowfall"}},
  };
  for (const RoomCase& c : cases) {
    SCOPED_TRACE(c.name);
    ShowAndLoad(c.room);
    EXPECT_EQ(Names(c.room), c.names);
    // Every shipped template is shown in a 16:9 project.
    EXPECT_EQ(library_->GetItemCount(TRUE, c.room), static_cast<int>(c.names.size()));
  }
}

TEST_F(LibraryTemplateRoomsTest, TitleRoomListsTheHostsTitleTemplates) {
  ASSERT_NE(CreateInitialized(), nullptr);
  library_->SetTitleTemplate(&titles_);
  library_->StartBackgroundLoading();
  library_->ShowRoom(3);
  EXPECT_EQ(Names(3),
            (std::vector<std::wstring>{L"Lower Third", L"More Templates Online", L"Opening Title"}));
  // Found by its list file, as the host asks.
  TITLE_TEMPLATE_ITEM item;
  ASSERT_TRUE(titles_.GetTemplateItem(0, &item));
  EXPECT_GE(library_->FindTitles(item.strFilePath.GetString(), TRUE, 3), 0);
}

}  // namespace
}  // namespace library_test
