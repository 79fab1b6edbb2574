// The media room's keys through the real libLibrary.so, as a user presses
// them after clicking an item: the list has the focus and tells the room of
// each key, with Ctrl and Shift as they are held at that moment.

#include <algorithm>
#include <any>
#include <filesystem>
#include <string>
#include <vector>

#include "host_sdk/storage/settings.h"
#include "rooms/media/media_room.h"
#include "rooms/media/media_room_item.h"
#include "test_support/media/media_fixtures.h"
#include "test_support/plugin/panel_keys_fixture.h"

namespace library_test {
namespace {

namespace fs = std::filesystem;

class MediaListKeysTest : public PanelKeysTest {
 protected:
  void SetUp() override {
    PanelKeysTest::SetUp();
    wasAllowed_ = GetDefaultSetting()->allowFileDeletion;
    GetDefaultSetting()->allowFileDeletion = TRUE;
    ASSERT_NE(CreateInitialized(), nullptr);
    host_.MainWindow().SetMessageCapture(CMediaRoom::kFileDeletedMessage, [](WPARAM, LPARAM lParam) {
      return std::any(std::wstring(reinterpret_cast<const CString*>(lParam)->GetString()));
    });
    for (const char* name : {"first.mp4", "second.mp4", "third.mp4"}) {
      clips_.push_back(media_.path() / name);
      host_sdk_media_test::WriteClip(clips_.back(), host_sdk_media_test::ClipSpec{});
    }
    // Handed over in records, as a host opens its project: an import run
    // would leave the host's window disabled until the host enables it again.
    MediaRoomItemList records;
    for (const fs::path& clip : clips_) {
      auto* record = new MEDIA_ROOM_ITEM();
      WriteRecordText(record->szFile, CString(clip.wstring().c_str()));
      WriteRecordText(record->szName, CString(clip.filename().wstring().c_str()));
      records.push_back(record);
    }
    const int reloaded = library_->ReloadMediaRoom(&records);
    for (MEDIA_ROOM_ITEM* record : records) delete record;
    ASSERT_EQ(reloaded, 1);
    ShowRoomAndItsList(kRoomMedia, CMediaRoom::kRoomId);
    ASSERT_EQ(list_->GetItemCount(), 3);
  }

  void TearDown() override {
    EXPECT_TRUE(presenter_.Failures().empty());
    EXPECT_EQ(presenter_.Pending(), 0u);
    PanelKeysTest::TearDown();
    GetDefaultSetting()->allowFileDeletion = wasAllowed_;
  }

  int Selected() const { return library_->GetSelectedCount(kRoomMedia); }

  std::vector<std::wstring> HandedOver() {
    std::vector<std::wstring> files;
    for (const test_host::HostMessage& m : host_.MainWindow().Messages(CMediaRoom::kFileDeletedMessage))
      files.push_back(std::any_cast<std::wstring>(m.captured));
    return files;
  }

  std::vector<CString> Names() const {
    std::vector<CString> names;
    for (int i = 0; i < list_->GetItemCount(); ++i) names.push_back(list_->GetItemText(i, 0));
    return names;
  }

  qv::test::TempFolder media_;
  std::vector<fs::path> clips_;
  ScriptedModalPresenter presenter_;
  ScopedModalPresenter scoped_{&presenter_};
  BOOL wasAllowed_ = FALSE;
};

TEST_F(MediaListKeysTest, CtrlASelectsEveryItem) {
  ClickItem(0);
  ASSERT_EQ(Selected(), 1);
  host_.MainWindow().Clear();
  Press('A', VK_CONTROL);
  EXPECT_EQ(Selected(), 3);
  EXPECT_FALSE(Codes().empty()) << "the host did not hear of the new selection";
}

// Delete takes the item from the library; Shift+Delete also offers to take
// its file, which the host then gets.
TEST_F(MediaListKeysTest, ShiftDecidesWhetherDeleteTakesTheFile) {
  struct Case {
    const char* name;
    UINT modifier;
    bool withFile;
  };
  const Case cases[] = {{"Delete", 0, false}, {"Shift+Delete", VK_SHIFT, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = list_->GetItemCount();
    ClickItem(0);
    ASSERT_EQ(Selected(), 1);
    const CString name = list_->GetItemText(0, 0);
    const fs::path* file = nullptr;
    for (const fs::path& clip : clips_)
      if (name.Find(CString(clip.stem().wstring().c_str())) == 0) file = &clip;
    ASSERT_NE(file, nullptr) << name.GetString();
    presenter_.Reset();
    host_.MainWindow().Clear();
    if (c.withFile) presenter_.ExpectMessageBox(IDYES);

    Press(VK_DELETE, c.modifier);

    EXPECT_EQ(list_->GetItemCount(), before - 1);
    const std::vector<CString> names = Names();
    EXPECT_EQ(std::count(names.begin(), names.end(), name), 0);
    EXPECT_EQ(presenter_.Pending(), 0u) << "the question about the file was not asked";
    EXPECT_EQ(HandedOver(), c.withFile ? std::vector<std::wstring>{file->wstring()} : std::vector<std::wstring>{});
    presenter_.Reset();
  }
}

}  // namespace
}  // namespace library_test
