// The template rooms of the loaded plug-in list the templates that ship in
// the program's "system/Templates" folder, and the title room lists the
// host's own title template list.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "host_sdk/core/template_folders.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/storage/title_template.h"
#include "host_sdk/ui/listview.h"
#include "test_support/plugin/template_rooms_fixture.h"

namespace library_test {
namespace {

using LibraryTemplateRoomsTest = TemplateRoomsFixture;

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
    ShowAndLoad(c.room, FALSE);
    EXPECT_EQ(Names(c.room), c.names);
    // The first visit opens the room's saved first folder, its first category:
    // every shipped template is shown in a 16:9 project, the link online is not.
    EXPECT_EQ(library_->GetItemCount(TRUE, c.room), static_cast<int>(c.names.size()) - 1);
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

// A refresh recounts each folder by the templates in it that fit the
// project's aspect; the link to more templates online is never counted.
TEST_F(LibraryTemplateRoomsTest, ARefreshCountsTheFoldersTemplatesOfTheProjectsAspect) {
  const std::filesystem::path file = appData_.path() / "LibraryFolderData" / "ParticleFolder.xml";
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << R"(<FOLDERS VERSION="1.0" OPEN="1" SELECTIDX="-1"><FOLDER NAME="Mine"/></FOLDERS>)";
  ASSERT_NE(CreateInitialized(), nullptr);
  library_->StartBackgroundLoading();
  ShowAndLoad(kRoomParticles, FALSE);
  auto* manager = library_->GetDlgItem(static_cast<int>(kFolderMgrId));
  ASSERT_NE(manager, nullptr);
  auto* list = dynamic_cast<CListCtrl*>(manager->GetDlgItem(static_cast<int>(kFolderListId)));
  ASSERT_NE(list, nullptr);
  auto mine = [list]() -> const CFolderData* {
    for (int i = 0; i < list->GetItemCount(); ++i)
      if (list->GetItemText(i, 0) == L"Mine") return reinterpret_cast<const CFolderData*>(list->GetItemData(i));
    return nullptr;
  };
  ASSERT_NE(mine(), nullptr);

  // Every item of the room goes into the folder.
  for (int i = 0; i < library_->GetItemCount(FALSE, kRoomParticles); ++i) {
    ENTITY* entity = nullptr;
    ASSERT_TRUE(library_->GetEntity(i, &entity, kRoomParticles, FALSE));
    entity->m_lstFolderKeys.push_back(L"Mine");
  }
  struct AspectCase {
    const char* name;
    BOOL wide;
    int count;
  };
  const AspectCase cases[] = {{"16:9 project", TRUE, 2}, {"4:3 project", FALSE, 0}};
  for (const AspectCase& c : cases) {
    SCOPED_TRACE(c.name);
    defaults_.project16x9 = c.wide;
    library_->RefreshRoom(kRoomParticles, FALSE);
    ASSERT_NE(mine(), nullptr);
    EXPECT_EQ(mine()->m_nEntityCount, c.count);
  }
  defaults_.project16x9 = TRUE;
}

}  // namespace
}  // namespace library_test
