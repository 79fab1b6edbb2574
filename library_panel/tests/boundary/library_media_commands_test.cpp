// The panel's media item commands on clips generated for the test and
// imported by the panel's own import worker, through the real libLibrary.so:
// deleting with files (the host deletes the files it is told of), the
// properties dialog, the source stereo mode and the item event.

#include <filesystem>
#include <thread>

#include "test_support/plugin/library_panel_fixture.h"
#include "host_sdk/core/message_loop.h"
#include "host_sdk/core/os_version.h"
#include "host_sdk/media/media_name.h"
#include "host_sdk/media/media_object.h"
#include "test_support/media/media_fixtures.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "library_frame/library_entity.h"
#include "rooms/media/media_room.h"
#include "rooms/media/media_room_item.h"
#include "library_panel/command_ids.h"

namespace library_test {
namespace {

namespace fs = std::filesystem;
using host_sdk_media_test::ClipSpec;
using host_sdk_media_test::ClipStream;
using host_sdk_media_test::WriteClip;

class LibraryMediaCommandsTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    ASSERT_NE(CreateInitialized(), nullptr);
    library_->ShowRoom(kRoomMedia);
  }

  void TearDown() override {
    EXPECT_TRUE(presenter_.Failures().empty());
    EXPECT_EQ(presenter_.Pending(), 0u);
    PanelTest::TearDown();
  }

  fs::path Clip(const char* name, const ClipSpec& spec = ClipSpec{}) {
    const fs::path path = media_.path() / name;
    WriteClip(path, spec);
    return path;
  }

  // A transport stream with three programs: three items of one file.
  fs::path ThreePrograms(const char* name) { return Clip(name, host_sdk_media_test::ThreeProgramStream()); }

  void Import(std::initializer_list<fs::path> files) {
    ImportFilesToEnd(files);
    host_.MainWindow().Clear();
  }

  // The listed media items of one file, in list order.
  std::vector<int> ItemsOf(const fs::path& file) {
    std::vector<int> found;
    const CString wanted(file.wstring().c_str());
    for (int i = 0; i < library_->GetItemCount(TRUE, kRoomMedia); ++i) {
      MEDIAENTITY* item = ItemAt(i);
      if (item && DecryptMediaName(item->m_strFileName) == wanted) found.push_back(i);
    }
    return found;
  }

  MEDIAENTITY* ItemAt(int index) {
    ENTITY* entity = nullptr;
    if (!library_->GetEntity(index, &entity, kRoomMedia, TRUE) || !entity) return nullptr;
    // The plug-in's types are its own: tell them by the room kind, not by RTTI.
    return entity->m_nRoomKind == ROOM_KIND_MEDIA ? static_cast<MEDIAENTITY*>(entity) : nullptr;
  }

  void Select(std::initializer_list<int> items) {
    library_->SelectRange(-1, -1, FALSE, kRoomMedia, FALSE);
    for (int i : items) library_->SelectRange(i, i, TRUE, kRoomMedia, FALSE);
    host_.MainWindow().Clear();
  }



  qv::test::TempFolder media_;
  ScriptedModalPresenter presenter_;
  ScopedModalPresenter scoped_{&presenter_};
};

TEST_F(LibraryMediaCommandsTest, DeleteWithFilesAsksPerFileAndNeverDeletesDiscOrSharedFiles) {
  const fs::path ts = ThreePrograms("three.ts");
  const fs::path clip = Clip("clip.mp4");
  ClipSpec disc;
  disc.container = "vob";
  disc.videoCodec = "mpeg2video";
  const fs::path vob = Clip("VTS_01_1.VOB", disc);
  Import({ts, clip, vob});
  ASSERT_EQ(ItemsOf(ts).size(), 3u);
  ASSERT_EQ(ItemsOf(clip).size(), 1u);
  ASSERT_EQ(ItemsOf(vob).size(), 1u);
  const int total = library_->GetMediaClipCount();

  // Answered No: the item and its file stay.
  Select({ItemsOf(clip)[0]});
  presenter_.ExpectMessageBox(IDNO);
  Command(panel_cmd::kMediaDeleteWithFiles);
  EXPECT_EQ(library_->GetMediaClipCount(), total);
  EXPECT_TRUE(EventsOf(panel_event::kRoomText).empty());

  // One program of the stream, the disc file and the clip: only the clip's
  // file is asked about and handed to the host for deletion (event 2042 and
  // message 6043); the other two leave the library only.
  Select({ItemsOf(ts)[1], ItemsOf(vob)[0], ItemsOf(clip)[0]});
  presenter_.ExpectMessageBox(IDYES);
  Command(panel_cmd::kMediaDeleteWithFiles);
  ASSERT_FALSE(presenter_.Seen().empty());
  EXPECT_NE(std::wstring(presenter_.Seen().back().text.GetString()).find(L"clip.mp4"), std::wstring::npos);
  const std::vector<Event> deleted = EventsOf(panel_event::kRoomText);
  ASSERT_EQ(deleted.size(), 1u);
  EXPECT_EQ(deleted[0].text, clip.wstring());
  EXPECT_EQ(host_.MainWindow().Messages(CMediaRoom::kFileDeletedMessage).size(), 1u);
  EXPECT_EQ(library_->GetMediaClipCount(), total - 3);
  EXPECT_EQ(ItemsOf(ts).size(), 2u);
  EXPECT_TRUE(ItemsOf(vob).empty());
}

TEST_F(LibraryMediaCommandsTest, PropertiesShowTheSelectedItemsFacts) {
  const fs::path clip = Clip("facts.mp4");
  Import({clip});
  ASSERT_EQ(ItemsOf(clip).size(), 1u);
  Select({ItemsOf(clip)[0]});
  presenter_.Expect(ModalRequest::Kind::Dialog, ModalAnswer::Result(IDOK), L"CFilePropertyDlgWrapper");
  Command(panel_cmd::kFileProperties);
  ASSERT_EQ(presenter_.Seen().size(), 1u);
  const ModalRequest asked = presenter_.Seen().back();
  std::wstring all;
  for (const CString& text : asked.texts) all += std::wstring(text.GetString()) + L"\n";
  EXPECT_NE(all.find(L"facts.mp4"), std::wstring::npos) << std::string(all.begin(), all.end());
  EXPECT_NE(all.find(L"320"), std::wstring::npos) << "the picture width";
}

TEST_F(LibraryMediaCommandsTest, StereoModeCommandAsksOnceAndTellsTheHostPerChangedItem) {
  struct Case {
    const char* name;
    int answer;             // the mode chosen; 0 dismisses the dialog
    int commonModeShown;    // what the dialog is opened with
    bool hostRetries;       // the host answers event 2108 with a retry request
    std::vector<UINT> events;
    int modeAfter;
  };
  const Case cases[] = {
      {"dismissed", 0, 1, false, {}, 1},
      {"side by side",
       2,
       1,
       false,
       {panel_event::kStereoModeChanging, panel_event::kStereoModeChanged, panel_event::kVideoStereoModeChanged},
       2},
      {"the same mode again", 2, 2, false, {}, 2},
      {"back to plain", 1, 2, false, {panel_event::kStereoModeChanged, panel_event::kVideoStereoModeChanged}, 1},
      {"the host holds the item back", 2, 1, true, {panel_event::kStereoModeChanging}, 1},
      // The retry request was used up by the item it held back.
      {"side by side after that",
       2,
       1,
       false,
       {panel_event::kStereoModeChanging, panel_event::kStereoModeChanged, panel_event::kVideoStereoModeChanged},
       2},
  };
  const fs::path clip = Clip("stereo.mp4");
  Import({clip});
  ASSERT_EQ(ItemsOf(clip).size(), 1u);
  const int at = ItemsOf(clip)[0];
  bool retry = false;
  host_.MainWindow().OnNotifyCode(panel_event::kStereoModeChanging, [&](const NMHDR&, LPARAM) -> LRESULT {
    if (retry) library_->RequestRetry();
    return 0;
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    retry = c.hostRetries;
    Select({at});
    presenter_.Reset();
    presenter_.Expect(ModalRequest::Kind::Dialog, ModalAnswer::Result(c.answer), L"CFile3DModeDlgWrapper");
    Command(panel_cmd::kSourceMode3D);
    ASSERT_EQ(presenter_.Seen().size(), 1u);
    const ModalRequest asked = presenter_.Seen().back();
    ASSERT_GE(asked.values.size(), 4u);
    EXPECT_EQ(asked.values[0], c.commonModeShown);
    EXPECT_EQ(asked.values[1], 1) << "a video";
    EXPECT_EQ(asked.values[3], 0) << "one item selected";
    EXPECT_EQ(Codes(), c.events);
    for (const Event& e : EventsOf(panel_event::kStereoModeChanged)) {
      EXPECT_EQ(e.text, clip.wstring());
      EXPECT_EQ(e.param2, c.answer);
    }
    EXPECT_EQ(ItemAt(at)->m_nStereoMode, c.modeAfter);
  }
}

// The host releases the panel while "extract audio" waits for its job: the
// release stops the job, and the wait touches neither the room nor the panel
// afterwards (it used to free the job a second time).
TEST_F(LibraryMediaCommandsTest, ReleasingThePanelWhileAudioIsExtractedStopsTheJobFirst) {
  ClipSpec spec;
  spec.frames = 250;
  spec.withAudio = true;
  const fs::path clip = Clip("talk.mp4", spec);
  Import({clip});
  ASSERT_EQ(ItemsOf(clip).size(), 1u);
  Select({ItemsOf(clip)[0]});
  const fs::path wave = media_.path() / "talk.wav";
  presenter_.Reset();
  presenter_.Expect(ModalRequest::Kind::SaveFile, ModalAnswer::Files({CString(wave.wstring().c_str())}));
  auto* room = static_cast<CMediaRoom*>(Room(CMediaRoom::kRoomId));
  ASSERT_NE(room, nullptr);
  bool releasedWhileWaiting = false;
  // Runs at the first turn of the extraction's message loop.
  host_sdk::MessageLoop::Current()->PostTask([&] {
    releasedWhileWaiting = room->GetExtractJob() != nullptr;
    Release();
  });
  Command(panel_cmd::kExtractAudio);
  EXPECT_TRUE(releasedWhileWaiting);
  EXPECT_EQ(library_, nullptr);
  // Stopped or done by then, the job left no half-written file behind.
  EXPECT_FALSE(fs::exists(wave.string() + ".part"));
}

TEST_F(LibraryMediaCommandsTest, ItemEventNamesTheFileItsProgramAndStereoMode) {
  const fs::path ts = ThreePrograms("programs.ts");
  const fs::path clip = Clip("single.mp4");
  Import({ts, clip});
  ASSERT_EQ(ItemsOf(ts).size(), 3u);
  ASSERT_EQ(ItemsOf(clip).size(), 1u);
  struct Case {
    const char* name;
    fs::path file;
    int item;
  };
  const Case cases[] = {
      {"the clip", clip, ItemsOf(clip)[0]},
      {"the stream's first program", ts, ItemsOf(ts)[0]},
      {"the stream's last program", ts, ItemsOf(ts)[2]},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* item = ItemAt(c.item);
    ASSERT_NE(item, nullptr);
    item->m_nStereoMode = 3;
    host_.MainWindow().Clear();
    library_->SendMessage(panel_msg::kForwardMediaItem, 0, reinterpret_cast<LPARAM>(static_cast<ENTITY*>(item)));
    const std::vector<Event> events = EventsOf(panel_event::kMediaItem);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].text, c.file.wstring());
    EXPECT_EQ(events[0].param0, static_cast<VIDEOENTITY*>(static_cast<MEDIAENTITY*>(item))->m_nProgramIndex);
    EXPECT_EQ(events[0].param1, -1);
    EXPECT_EQ(events[0].param2, 3);
  }
}

TEST_F(LibraryMediaCommandsTest, ReloadSelectsTheItemWithTheNameTheHostSetOnce) {
  const fs::path first = Clip("first.mp4");
  const fs::path wanted = Clip("wanted.mp4");
  const fs::path last = Clip("last.mp4");
  Import({first, wanted, last});
  ASSERT_EQ(ItemsOf(wanted).size(), 1u);
  const CString name = ItemAt(ItemsOf(wanted)[0])->m_szName;
  ASSERT_FALSE(name.IsEmpty());
  std::vector<MEDIA_ROOM_ITEM*> records;
  ASSERT_EQ(library_->CollectMediaEntries(&records), 1);

  struct Case {
    const char* name;
    const wchar_t* selectName;  // null: the host sets none before the reload
    bool selectsWanted;
  };
  const Case cases[] = {
      {"the named item", name.GetString(), true},
      {"the name was used up", nullptr, false},
      {"a name no item has", L"nowhere.mp4", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    library_->DeleteAllItems(kRoomMedia, 0);
    ASSERT_EQ(library_->GetMediaClipCount(), 0);
    if (c.selectName) library_->SetSelectName(c.selectName);
    ASSERT_EQ(library_->ReloadMediaRoom(&records), 1);
    EXPECT_EQ(library_->GetMediaClipCount(), 3);
    ENTITY* selected = nullptr;
    const int at = library_->GetNextSelected(-1, &selected, kRoomMedia);
    if (c.selectsWanted) {
      EXPECT_EQ(library_->GetSelectedCount(kRoomMedia), 1);
      ASSERT_GE(at, 0);
      EXPECT_EQ(std::vector<int>{at}, ItemsOf(wanted));
    } else {
      EXPECT_LT(at, 0);
    }
  }
  for (MEDIA_ROOM_ITEM* record : records) delete record;
}

// On an old system the room holds 800 items; the import worker checks before
// each file and stops with a message once the room is full.
TEST_F(LibraryMediaCommandsTest, ImportWorkerStopsWithTheLimitMessageOnceTheRoomIsFull) {
  struct OldSystem {
    OldSystem() { SetOSVersion(4); }
    ~OldSystem() { SetOSVersion(0); }
  } oldSystem;
  // The limit is fixed when the room is made.
  Release();
  ASSERT_NE(CreateInitialized(), nullptr);
  library_->ShowRoom(kRoomMedia);

  // A project of 800 clips: names of one generated clip (hard links, so
  // each is a file of its own name), read back as records.
  const fs::path clip = Clip("base.mp4");
  std::vector<MEDIA_ROOM_ITEM*> records;
  for (int i = 0; i < 800; ++i) {
    const fs::path link = media_.path() / ("copy" + std::to_string(i) + ".mp4");
    fs::create_hard_link(clip, link);
    auto* record = new MEDIA_ROOM_ITEM();
    WriteRecordText(record->szFile, EncryptMediaName(CString(link.wstring().c_str()), -1));
    WriteRecordText(record->szName, CString(link.filename().wstring().c_str()));
    records.push_back(record);
  }
  ASSERT_EQ(library_->ReloadMediaRoom(&records), 1);
  for (MEDIA_ROOM_ITEM* record : records) delete record;
  ASSERT_EQ(library_->GetMediaClipCount(), 800);

  presenter_.ExpectMessageBox(IDOK);
  Import({Clip("one more.mp4")});
  EXPECT_EQ(library_->GetMediaClipCount(), 800);
  ASSERT_EQ(presenter_.Seen().size(), 1u);
  const std::wstring text = presenter_.Seen().back().text.GetString();
  EXPECT_NE(text.find(L"800"), std::wstring::npos) << std::string(text.begin(), text.end());
}

// The media room's preview keeps what was said about the open clip until it
// loads the clip again; a stereo mode change loads it again, and an idle
// preview stays idle.
TEST_F(LibraryMediaCommandsTest, StereoModeChangeReloadsThePreviewClip) {
  const fs::path clip = Clip("preview.mp4");
  Import({clip});
  ASSERT_EQ(ItemsOf(clip).size(), 1u);
  auto* room = static_cast<CMediaRoom*>(Room(CMediaRoom::kRoomId));
  ASSERT_NE(room, nullptr);
  IMediaObject* preview = room->GetMediaObject();
  ASSERT_NE(preview, nullptr);
  const CString path(clip.wstring().c_str());

  struct Case {
    const char* name;
    bool loaded;
    int mode;
  };
  const Case cases[] = {{"nothing loaded", false, 2}, {"clip loaded", true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Selecting lets the room close its preview, so the clip is opened after.
    Select({ItemsOf(clip)[0]});
    preview->Unload();
    if (c.loaded) {
      ASSERT_GE(preview->LoadClip(path), 0);
      preview->SetSourceStereoMode(MO_STEREO_TOP_BOTTOM);
    }
    presenter_.Expect(ModalRequest::Kind::Dialog, ModalAnswer::Result(c.mode), L"CFile3DModeDlgWrapper");
    Command(panel_cmd::kSourceMode3D);
    ASSERT_EQ(EventsOf(panel_event::kStereoModeChanged).size(), 1u);
    if (!c.loaded) {
      EXPECT_TRUE(preview->GetClipName().IsEmpty());
      continue;
    }
    EXPECT_EQ(preview->GetClipName(), path);
    EXPECT_EQ(preview->GetSourceStereoMode(), MO_STEREO_2D) << "read from the file again";
  }
}

TEST_F(LibraryMediaCommandsTest, HostValuesAAndBReachTheMediaRoomApart) {
  auto* room = static_cast<CMediaRoom*>(Room(CMediaRoom::kRoomId));
  ASSERT_NE(room, nullptr);
  library_->SetMediaRoomValueA(7);
  library_->SetMediaRoomValueB(-3);
  EXPECT_EQ(room->GetHostValueA(), 7);
  EXPECT_EQ(room->GetHostValueB(), -3);
  library_->SetMediaRoomValueB(0);
  EXPECT_EQ(room->GetHostValueA(), 7);
  EXPECT_EQ(room->GetHostValueB(), 0);
}

}  // namespace
}  // namespace library_test
