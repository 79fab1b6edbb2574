// Real media files imported through the panel of the real libLibrary.so: a
// transport stream by its programs, a clip once however often it is given,
// a photo, and files nothing can read.

#include <QImage>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>

#include "test_support/plugin/library_panel_fixture.h"
#include "test_support/media/media_fixtures.h"
#include "host_sdk/media/media_name.h"
#include "host_sdk/ui/controls_combo.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "rooms/media/media_room_item.h"
#include "library_panel/command_ids.h"

namespace library_test {
namespace {

namespace fs = std::filesystem;
using host_sdk_media_test::ClipSpec;
using host_sdk_media_test::ClipStream;
using host_sdk_media_test::WriteClip;

class LibraryMediaImportTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    ASSERT_NE(CreateInitialized(), nullptr);
  }
  qv::test::TempFolder media_;
  ScriptedModalPresenter presenter;
  ScopedModalPresenter scoped_{&presenter};
};

TEST_F(LibraryMediaImportTest, ImportsStreamsByProgramAndEachFileOnceOnTheImportWorker) {
  const fs::path ts = media_.path() / "three.ts";
  WriteClip(ts, host_sdk_media_test::ThreeProgramStream());
  const fs::path clip = media_.path() / "clip.mp4";
  ClipSpec withSound;
  withSound.withAudio = true;
  WriteClip(clip, withSound);
  const fs::path photo = media_.path() / "photo.png";
  QImage picture(64, 48, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  ASSERT_TRUE(picture.save(QString::fromStdString(photo.string())));

  CStringArray paths;
  for (const fs::path& p : {ts, clip, photo, clip}) paths.Add(CString(p.wstring().c_str()));
  library_->ImportFiles(paths, 0, 1);
  RunImportToEnd();
  EXPECT_EQ(library_->GetMediaClipCount(), 5) << "three programs, the clip once and the photo";

  // Imported again: nothing more; a transport stream never also as one file.
  CStringArray again;
  again.Add(CString(ts.wstring().c_str()));
  library_->ImportFiles(again, 0, 1);
  RunImportToEnd();
  EXPECT_EQ(library_->GetMediaClipCount(), 5);
}

// With the hidden folder of background pictures open once they are in
// (folder-tag mode 2), an ordinary import stays an ordinary item: listed under
// all items and handed to the host's records.
TEST_F(LibraryMediaImportTest, AnImportWhileTheBackgroundsFolderIsOpenStaysAnOrdinaryItem) {
  auto photo = [this](const char* name) {
    const fs::path path = media_.path() / name;
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::green);
    EXPECT_TRUE(picture.save(QString::fromStdString(path.string())));
    return path;
  };
  auto combo = [this](int entry) {
    auto* folders = dynamic_cast<CGComboBox*>(library_->GetDlgItem(panel_cmd::kFolderCombo));
    ASSERT_NE(folders, nullptr);
    folders->SetCurSel(entry);
    library_->SendMessage(WM_COMMAND, MAKEWPARAM(panel_cmd::kFolderCombo, CBN_SELCHANGE), 0);
  };
  auto listed = [this](const fs::path& file) {
    const CString wanted(file.wstring().c_str());
    for (int i = 0; i < library_->GetItemCount(TRUE, kRoomMedia); ++i) {
      ENTITY* entity = nullptr;
      if (!library_->GetEntity(i, &entity, kRoomMedia, TRUE) || !entity || entity->m_nRoomKind != ROOM_KIND_MEDIA)
        continue;
      if (DecryptMediaName(static_cast<MEDIAENTITY*>(entity)->m_strFileName) == wanted) return true;
    }
    return false;
  };
  auto inRecords = [this](const fs::path& file) {
    std::vector<MEDIA_ROOM_ITEM*> out;
    EXPECT_EQ(library_->CollectMediaEntries(&out), 1);
    bool found = false;
    for (const MEDIA_ROOM_ITEM* record : out)
      if (record->nKind != MEDIA_ROOM_ITEM::kFolder && std::wstring(record->szFile) == file.wstring()) found = true;
    for (MEDIA_ROOM_ITEM* record : out) delete record;  // the record owns its arrays
    return found;
  };

  library_->ShowRoom(kRoomMedia);
  combo(2);  // the background pictures' folder: its first opening brings them in (mode 1)
  RunImportToEnd();
  ImportFilesToEnd({photo("first.png")});  // the import that ends mode 1
  ImportFilesToEnd({photo("second.png")});  // an ordinary import in mode 2

  combo(0);  // all items
  EXPECT_TRUE(listed(media_.path() / "second.png"));
  EXPECT_TRUE(inRecords(media_.path() / "second.png"));
  // Imported again: already there, nothing added.
  const int count = library_->GetMediaClipCount();
  ImportFilesToEnd({media_.path() / "second.png"});
  EXPECT_EQ(library_->GetMediaClipCount(), count);
}

// The backgrounds folder opened for the first time lists its own pictures
// (none in this host) at once, not the items of the folder shown before.
TEST_F(LibraryMediaImportTest, TheBackgroundsFolderListsOnlyItsPicturesFromItsFirstOpening) {
  const fs::path photo = media_.path() / "photo.png";
  QImage picture(64, 48, QImage::Format_RGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(picture.save(QString::fromStdString(photo.string())));
  ImportFilesToEnd({photo});
  library_->ShowRoom(kRoomMedia);
  ASSERT_EQ(library_->GetItemCount(TRUE, kRoomMedia), 1);

  auto* folders = dynamic_cast<CGComboBox*>(library_->GetDlgItem(panel_cmd::kFolderCombo));
  ASSERT_NE(folders, nullptr);
  folders->SetCurSel(2);
  library_->SendMessage(WM_COMMAND, MAKEWPARAM(panel_cmd::kFolderCombo, CBN_SELCHANGE), 0);
  EXPECT_EQ(library_->GetItemCount(TRUE, kRoomMedia), 0) << "the photo is no background picture";
  RunImportToEnd();
  EXPECT_EQ(library_->GetItemCount(TRUE, kRoomMedia), 0);
}

// The host empties the room while an import runs: a file of the import's
// list that the room held when the import began comes in again at its turn.
TEST_F(LibraryMediaImportTest, AFileTheHostRemovedDuringAnImportIsImportedAtItsTurn) {
  std::vector<fs::path> clips;
  for (const char* name : {"kept.mp4", "later.mp4"}) {
    clips.push_back(media_.path() / name);
    WriteClip(clips.back(), ClipSpec{});
  }
  ImportFilesToEnd({clips[0]});
  ASSERT_EQ(library_->GetMediaClipCount(), 1);

  CStringArray paths;
  for (const fs::path& clip : {clips[1], clips[0]}) paths.Add(CString(clip.wstring().c_str()));
  library_->ImportFiles(paths, 0, 1);
  ASSERT_EQ(library_->GetImportCount(), 0) << "the import runs";
  library_->DeleteAllItems(kRoomMedia, 0);
  RunImportToEnd();
  EXPECT_EQ(library_->GetMediaClipCount(), 2) << "both files of the list";
}

// The host reloads its records (a project opened) while a menu-started import
// runs, again and again: the import goes on to its end, each file once.
TEST_F(LibraryMediaImportTest, ReloadingTheRecordsDuringAnImportKeepsEachFileOnce) {
  std::vector<fs::path> clips;
  for (int i = 0; i < 3; ++i) {
    clips.push_back(media_.path() / ("clip" + std::to_string(i) + ".mp4"));
    WriteClip(clips.back(), ClipSpec{});
  }
  ImportFilesToEnd({clips[0]});
  std::vector<MEDIA_ROOM_ITEM*> records;
  ASSERT_EQ(library_->CollectMediaEntries(&records), 1);

  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    CStringArray paths;
    for (const fs::path& clip : clips) paths.Add(CString(clip.wstring().c_str()));
    library_->ImportFiles(paths, 0, 1);
    ASSERT_EQ(library_->GetImportCount(), 0) << "the import runs";
    EXPECT_EQ(library_->ReloadMediaRoom(&records), 1);
    host_.Advance(10);
    EXPECT_EQ(library_->ReloadMediaRoom(&records), 1);
    RunImportToEnd();
    EXPECT_EQ(library_->GetMediaClipCount(), 3);
  }
  for (MEDIA_ROOM_ITEM* record : records) delete record;
}

// A file whose own name ends like an index ("|<digits>") is that file after
// the host's records bring it back, not another file with a program index.
TEST_F(LibraryMediaImportTest, AFileNamedLikeAnIndexComesBackFromTheRecordsAsItself) {
  const fs::path written = media_.path() / "take.mp4";
  WriteClip(written, ClipSpec{});
  const fs::path clip = media_.path() / "take|12";
  fs::rename(written, clip);
  const auto listed = [this, &clip] {
    int found = 0;
    for (int i = 0; i < library_->GetItemCount(TRUE, kRoomMedia); ++i) {
      ENTITY* entity = nullptr;
      if (!library_->GetEntity(i, &entity, kRoomMedia, TRUE) || !entity || entity->m_nRoomKind != ROOM_KIND_MEDIA)
        continue;
      int index = 0;
      const CString path = DecryptMediaName(static_cast<MEDIAENTITY*>(entity)->m_strFileName, &index);
      if (path == CString(clip.wstring().c_str()) && index == -1) ++found;
    }
    return found;
  };
  ImportFilesToEnd({clip});
  EXPECT_EQ(listed(), 1);

  std::vector<MEDIA_ROOM_ITEM*> records;
  ASSERT_EQ(library_->CollectMediaEntries(&records), 1);
  library_->DeleteAllItems(kRoomMedia, 0);
  ASSERT_EQ(library_->GetMediaClipCount(), 0);
  EXPECT_EQ(library_->ReloadMediaRoom(&records), 1);
  EXPECT_EQ(listed(), 1);
  EXPECT_EQ(library_->GetMediaClipCount(), 1);
  EXPECT_TRUE(presenter.Seen().empty()) << "nothing refused";
  for (MEDIA_ROOM_ITEM* record : records) delete record;
}

// What is selected once an import ends follows its option: 1 selects the
// item imported last, 0 keeps what the user had selected.
TEST_F(LibraryMediaImportTest, AnImportSelectsAsItsOptionSays) {
  const auto photo = [this](const std::string& name) {
    const fs::path path = media_.path() / name;
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    EXPECT_TRUE(picture.save(QString::fromStdString(path.string())));
    return path;
  };
  const auto selected = [this] {
    std::vector<std::wstring> names;
    ENTITY* entity = nullptr;
    for (int i = library_->GetNextSelected(-1, &entity, kRoomMedia); i >= 0;
         i = library_->GetNextSelected(i, &entity, kRoomMedia))
      if (entity) names.push_back(entity->m_szName);
    return names;
  };
  struct Case {
    const char* name;
    int option;
    std::vector<std::wstring> after;
  };
  const Case cases[] = {
      {"select the imported", 1, {L"c1.png"}},
      {"keep the selection", 0, {L"a0.png", L"b0.png"}},
  };
  library_->ShowRoom(kRoomMedia);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    library_->DeleteAllItems(kRoomMedia, 0);
    const std::string n = std::to_string(c.option);
    ImportFilesToEnd({photo("a" + n + ".png"), photo("b" + n + ".png")});
    ASSERT_EQ(library_->GetItemCount(TRUE, kRoomMedia), 2);
    library_->SelectRange(0, 1, FALSE, kRoomMedia, FALSE);
    ASSERT_EQ(selected().size(), 2u);

    CStringArray paths;
    for (const fs::path& p : {photo("c" + n + ".png")}) paths.Add(CString(p.wstring().c_str()));
    library_->ImportFiles(paths, 0, c.option);
    RunImportToEnd();
    std::vector<std::wstring> got = selected();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.after);
  }
}

}  // namespace
}  // namespace library_test
