// A host's calls into the media room while a menu-started import runs,
// through the real libLibrary.so: a reload of the room from the host's
// records and the thumbnail start and stop wait until the import has ended,
// round after round, without an abort or a hang.

#include <QImage>

#include <filesystem>
#include <string>
#include <vector>

#include "test_support/plugin/library_panel_fixture.h"
#include "host_sdk/core/background_work.h"
#include "host_sdk/core/message_loop.h"
#include "test_support/media/media_fixtures.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "rooms/media/media_room_item.h"
#include "library_panel/command_ids.h"
#include "rooms/media/media_room.h"

namespace library_test {
namespace {

namespace fs = std::filesystem;
using host_sdk_media_test::ClipSpec;
using host_sdk_media_test::WriteClip;

class MediaImportHostCallsWorkerTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    ASSERT_NE(CreateInitialized(), nullptr);
    GetDefaultSetting()->useHostFileDialog = FALSE;
  }

  fs::path Clip(const std::string& name) {
    const fs::path path = media_.path() / name;
    if (!fs::exists(path)) WriteClip(path, ClipSpec{});
    return path;
  }

  // The user's import through the menu, its file dialog answered with the files.
  void ImportFromTheMenu(const std::vector<fs::path>& files) {
    std::vector<CString> names;
    for (const fs::path& file : files) names.push_back(CString(file.wstring().c_str()));
    presenter_.Expect(ModalRequest::Kind::OpenFile, ModalAnswer::Files(names));
    library_->SendMessage(WM_COMMAND, MAKEWPARAM(panel_cmd::kImportFiles, 0), 0);
  }

  // The host's records naming the files.
  static std::vector<MEDIA_ROOM_ITEM*> Records(const std::vector<fs::path>& files) {
    std::vector<MEDIA_ROOM_ITEM*> records;
    for (const fs::path& file : files) {
      auto* record = new MEDIA_ROOM_ITEM();
      record->nKind = MEDIA_ROOM_ITEM::kVideo;
      WriteRecordText(record->szFile, CString(file.wstring().c_str()));
      WriteRecordText(record->szName, CString(file.stem().wstring().c_str()));
      records.push_back(record);
    }
    return records;
  }

  void WaitForThumbnails() {
    const void* room = Room(CMediaRoom::kRoomId);
    ASSERT_NE(room, nullptr);
    host_sdk::MessageLoop::Current()->RunUntil([room] { return !host_sdk::BackgroundWork::Shared().Busy(room); });
  }

  qv::test::TempFolder media_;
  ScriptedModalPresenter presenter_;
  ScopedModalPresenter scoped_{&presenter_};
};

TEST_F(MediaImportHostCallsWorkerTest, AReloadDuringAnImportWaitsForItsEndAndKeepsTheHostsRecords) {
  const std::vector<fs::path> imported = {Clip("a.mp4"), Clip("b.mp4")};
  const fs::path fromHost = Clip("host.mp4");
  ImportFromTheMenu(imported);
  ASSERT_EQ(library_->GetImportCount(), 0) << "the import runs";

  std::vector<MEDIA_ROOM_ITEM*> records = Records({fromHost, imported[0]});
  EXPECT_EQ(library_->ReloadMediaRoom(&records), 1);
  // The host may free its records at once: the panel keeps its own copy.
  for (MEDIA_ROOM_ITEM* record : records) delete record;
  records.clear();
  EXPECT_EQ(library_->GetMediaClipCount(), 0) << "the reload ran inside the import";

  RunImportToEnd();
  // The import's two files, and the host's file once the import had ended;
  // the record of an imported file stays one item.
  EXPECT_EQ(library_->GetMediaClipCount(), 3);
  EXPECT_GE(library_->FindMediaByName(CString(fromHost.wstring().c_str())), 0);
}

TEST_F(MediaImportHostCallsWorkerTest, RepeatedReloadsAndThumbnailStopsDuringImportsEndCleanly) {
  std::vector<fs::path> files;
  for (int i = 0; i < 4; ++i) files.push_back(Clip("clip" + std::to_string(i) + ".mp4"));
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    ImportFromTheMenu(files);
    ASSERT_EQ(library_->GetImportCount(), 0) << "the import runs";
    std::vector<MEDIA_ROOM_ITEM*> records = Records({files[round % 4]});
    EXPECT_EQ(library_->ReloadMediaRoom(&records), 1);
    library_->StopMediaThumbnails();
    host_.Advance(10);
    library_->StartMediaThumbnails();
    EXPECT_EQ(library_->ReloadMediaRoom(&records), 1);
    library_->StopMediaThumbnails();
    for (MEDIA_ROOM_ITEM* record : records) delete record;
    RunImportToEnd();
    EXPECT_EQ(library_->GetMediaClipCount(), 4);
    // The stop asked last holds after the end; a start makes the rest.
    library_->StartMediaThumbnails();
    WaitForThumbnails();
  }
}

// Many records are read by helpers on the shared pool beside the GUI thread;
// the room still takes them in the host's order, each once.
TEST_F(MediaImportHostCallsWorkerTest, AReloadOfManyRecordsKeepsTheHostsOrder) {
  std::vector<fs::path> photos;
  for (int i = 0; i < 40; ++i) {
    photos.push_back(media_.path() / ("photo" + std::to_string(100 + i) + ".png"));
    QImage picture(32, 24, QImage::Format_RGB32);
    picture.fill(QColor(i * 6, 40, 200 - i * 4));
    ASSERT_TRUE(picture.save(QString::fromStdString(photos.back().string())));
  }
  // Backwards, so the host's order is not the order of the names.
  std::vector<fs::path> order(photos.rbegin(), photos.rend());
  order.push_back(photos[3]);  // the same file twice stays one item
  std::vector<MEDIA_ROOM_ITEM*> records = Records(order);
  for (MEDIA_ROOM_ITEM* record : records) record->nKind = MEDIA_ROOM_ITEM::kPhoto;
  EXPECT_EQ(library_->ReloadMediaRoom(&records), 1);
  for (MEDIA_ROOM_ITEM* record : records) delete record;

  std::vector<MEDIA_ROOM_ITEM*> kept;
  ASSERT_EQ(library_->CollectMediaEntries(&kept), 1);
  std::vector<std::wstring> names;
  for (MEDIA_ROOM_ITEM* record : kept) {
    if (record->nKind != MEDIA_ROOM_ITEM::kFolder) names.push_back(ReadRecordText(record->szName).GetString());
    delete record;
  }
  std::vector<std::wstring> expected;
  for (auto it = photos.rbegin(); it != photos.rend(); ++it) expected.push_back(it->stem().wstring());
  EXPECT_EQ(names, expected);
  WaitForThumbnails();
}

}  // namespace
}  // namespace library_test
