// Finding a media item by its file, through the real libLibrary.so, while
// the room lists fewer items than it holds (a category is chosen): steps
// that act on the list get a list position, steps that ask whether the room
// has a file look at every item.

#include <QImage>

#include <filesystem>
#include <memory>
#include <vector>

#include "test_support/plugin/library_panel_fixture.h"
#include "host_sdk/media/media_name.h"
#include "host_sdk/media/media_object.h"
#include "host_sdk/media/scene_manager.h"
#include "test_support/media/media_fixtures.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "rooms/media/media_room_item.h"
#include "library_panel/command_ids.h"
#include "rooms/media/media_room.h"

namespace library_test {
namespace {

namespace fs = std::filesystem;

class LibraryMediaLookupTest : public PanelTest {
 protected:
  // Holds a photo and two clips, in that order; lists only the clips.
  void SetUp() override {
    PanelTest::SetUp();
    ASSERT_NE(CreateInitialized(), nullptr);
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::yellow);
    ASSERT_TRUE(picture.save(QString::fromStdString(photo_.string())));
    for (const fs::path& clip : {first_, second_}) {
      host_sdk_media_test::ClipSpec spec;
      spec.frames = 10;
      host_sdk_media_test::WriteClip(clip, spec);
    }
    // The second clip has marks, so it has scenes to show.
    SceneManager marks(Name(second_));
    ASSERT_TRUE(marks.AddCustomScene(3, 0));
    ASSERT_TRUE(marks.AddCustomScene(6, 0));
    ASSERT_TRUE(marks.WriteToRV());
    library_->ShowRoom(kRoomMedia);
    // The host's setting under which an import reads the files' scene marks.
    GetDefaultSetting()->useHostFileDialog = TRUE;
    ImportFilesToEnd({photo_});
    ImportFilesToEnd({first_});
    ImportFilesToEnd({second_});
    ASSERT_EQ(library_->GetMediaClipCount(), 3);
    library_->SetCategory(CMediaRoom::kCategoryVideo, kRoomMedia);
    ASSERT_EQ(library_->GetItemCount(TRUE, kRoomMedia), 2);
    ASSERT_EQ(ListPositionOf(second_), 1);
  }
  void TearDown() override {
    GetDefaultSetting()->useHostFileDialog = useHostDialog_;
    PanelTest::TearDown();
  }

  static CString Name(const fs::path& file) { return EncryptMediaName(CString(file.wstring().c_str()), -1); }

  int ListPositionOf(const fs::path& file) {
    for (int i = 0; i < library_->GetItemCount(TRUE, kRoomMedia); ++i) {
      ENTITY* entity = nullptr;
      if (library_->GetEntity(i, &entity, kRoomMedia, TRUE) && entity && entity->m_nRoomKind == ROOM_KIND_MEDIA &&
          DecryptMediaName(static_cast<MEDIAENTITY*>(entity)->m_strFileName) == CString(file.wstring().c_str()))
        return i;
    }
    return -1;
  }

  qv::test::TempFolder media_;
  const fs::path photo_ = media_.path() / "photo.png";
  const fs::path first_ = media_.path() / "first.mp4";
  const fs::path second_ = media_.path() / "second.mp4";
  ScriptedModalPresenter presenter_;
  ScopedModalPresenter scoped_{&presenter_};
  const BOOL useHostDialog_ = GetDefaultSetting()->useHostFileDialog;
};

TEST_F(LibraryMediaLookupTest, TheHostsLookUpAnswersTheListPosition) {
  EXPECT_EQ(library_->FindMediaByName(second_.wstring().c_str()), 1);
  EXPECT_EQ(library_->FindMediaByName(photo_.wstring().c_str()), -1) << "held, but not listed";
}

TEST_F(LibraryMediaLookupTest, RemovingByPathTakesTheListedItem) {
  EXPECT_TRUE(library_->RemoveMediaByPath(second_.wstring().c_str(), 0));
  EXPECT_EQ(ListPositionOf(second_), -1);
  EXPECT_EQ(library_->GetMediaClipCount(), 2);
}

TEST_F(LibraryMediaLookupTest, ShowScenesOpensTheSelectedVideo) {
  library_->SelectRange(1, 1, FALSE, kRoomMedia, FALSE);
  Command(panel_cmd::kMediaShowScenes);
  // The scene view of the second clip: its two scenes, after the way back.
  ASSERT_EQ(library_->GetItemCount(TRUE, kRoomMedia), 2);
  ENTITY* back = nullptr;
  ASSERT_TRUE(library_->GetEntity(0, &back, kRoomMedia, TRUE));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::wstring(back->m_szName), L"..");
  ENTITY* scene = nullptr;
  ASSERT_TRUE(library_->GetEntity(1, &scene, kRoomMedia, TRUE));
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(DecryptMediaName(static_cast<MEDIAENTITY*>(scene)->m_strFileName), CString(second_.wstring().c_str()));
}

// A file the room holds but does not list is not imported a second time,
// by the user's import nor by the host's records.
TEST_F(LibraryMediaLookupTest, ImportsSeeEveryItemNotOnlyTheListedOnes) {
  ImportFilesToEnd({photo_});
  EXPECT_EQ(library_->GetMediaClipCount(), 3);

  library_->DeleteAllItems(kRoomMedia, 0);
  ASSERT_EQ(library_->GetMediaClipCount(), 0);
  std::vector<MEDIA_ROOM_ITEM*> records;
  for (int i = 0; i < 2; ++i) {
    auto* record = new MEDIA_ROOM_ITEM();
    record->nKind = MEDIA_ROOM_ITEM::kPhoto;
    record->bImport = 1;
    WriteRecordText(record->szFile, Name(photo_));
    records.push_back(record);
  }
  EXPECT_EQ(library_->ReloadMediaRoom(&records), 1);
  EXPECT_EQ(library_->GetMediaClipCount(), 1) << "the same record twice is one item";
  library_->SetCategory(CMediaRoom::kAllCategories, kRoomMedia);
  EXPECT_EQ(ListPositionOf(photo_), 0);
  for (MEDIA_ROOM_ITEM* record : records) delete record;
}

}  // namespace
}  // namespace library_test
