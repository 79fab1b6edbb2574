// DVD-VR recordings (".VRO") through the panel of the real libLibrary.so:
// one item per segment from the import worker, the host's records of them,
// the segment index in the events of the source stereo mode, and a
// recording's file that deleting with files leaves alone.

#include <filesystem>
#include <thread>

#include "test_support/plugin/library_panel_fixture.h"
#include "host_sdk/media/frame_time.h"
#include "host_sdk/media/media_name.h"
#include "host_sdk/media/media_object.h"
#include "test_support/media/media_fixtures.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "library_frame/library_entity.h"
#include "rooms/media/media_room_item.h"
#include "library_panel/command_ids.h"
#include "rooms/media/media_room.h"

namespace library_test {
namespace {

namespace fs = std::filesystem;
using host_sdk_media_test::ClipSpec;
using host_sdk_media_test::ClipStream;
using host_sdk_media_test::Picture;

// Builds one segment of a test recording: a solid colour lasting `frames` frames, with the default
// clip stream unless another is given.
ClipSpec Solid(unsigned rgb, int frames, ClipStream size = ClipStream{}) {
  return host_sdk_media_test::SolidClip(rgb, frames, size);
}

class LibraryMediaVroTest : public PanelTest {
 protected:
  // The rate is 25 before the recordings are imported, so each segment's frames count one to one.
  // The first recording's segments of 25 and 30 frames become the stretches 0–25 and 25–55. The
  // second segment's own stream gives it width 720.
  void SetUp() override {
    PanelTest::SetUp();
    SetCurrentFrameRate(25.0);
    ASSERT_NE(CreateInitialized(), nullptr);
    library_->ShowRoom(kRoomMedia);
    // Two recordings, each with its own clock, and a disc of one.
    host_sdk_media_test::WriteDvdVrRecording(recording_, {Solid(0xD02020, 25), Solid(0x2020D0, 30, ClipStream{720, 576, 64, 45})});
    host_sdk_media_test::WriteDvdVrRecording(single_, {Solid(0x20D020, 20)});
  }

  // The presenter must have seen no failed or unanswered modal request. The rate is set to 29.97
  // only after the panel is gone.
  void TearDown() override {
    EXPECT_TRUE(presenter_.Failures().empty());
    EXPECT_EQ(presenter_.Pending(), 0u);
    PanelTest::TearDown();
    SetCurrentFrameRate(29.97);
  }

  // Clearing the main window's record after the import means later checks see only what the test's
  // own steps caused.
  void Import(std::initializer_list<fs::path> files) {
    ImportFilesToEnd(files);
    host_.MainWindow().Clear();
  }

  // The listed items of one file, in list order.
  std::vector<VIDEOENTITY*> ItemsOf(const fs::path& file) {
    std::vector<VIDEOENTITY*> found;
    // Each segment's item stores the path mixed with its segment index. Decrypting gives back the
    // bare path, so every segment of the file matches `wanted`.
    const CString wanted(file.wstring().c_str());
    for (int i = 0; i < library_->GetItemCount(TRUE, kRoomMedia); ++i) {
      ENTITY* entity = nullptr;
      // The plug-in's types are its own: told by the room kind, not by RTTI.
      if (!library_->GetEntity(i, &entity, kRoomMedia, TRUE) || !entity || entity->m_nRoomKind != ROOM_KIND_MEDIA)
        continue;
      auto* media = static_cast<MEDIAENTITY*>(entity);
      // Only video media of this file is kept. Other rooms' entities and other media kinds are
      // skipped.
      if (media->m_nMediaKind == MO_MEDIA_VIDEO && DecryptMediaName(media->m_strFileName) == wanted)
        found.push_back(static_cast<VIDEOENTITY*>(media));
    }
    return found;
  }

  // Finds an item by pointer identity among the listed media items. It gives -1 when the item is
  // not listed.
  int ListIndex(const ENTITY* item) {
    for (int i = 0; i < library_->GetItemCount(TRUE, kRoomMedia); ++i) {
      ENTITY* entity = nullptr;
      if (library_->GetEntity(i, &entity, kRoomMedia, TRUE) && entity == item) return i;
    }
    return -1;
  }

  // Clears every selection first, so exactly one item ends up selected. Clearing the record
  // afterwards keeps the selection's own events out of the test's checks.
  void Select(const ENTITY* item) {
    library_->SelectRange(-1, -1, FALSE, kRoomMedia, FALSE);
    const int at = ListIndex(item);
    ASSERT_GE(at, 0);
    library_->SelectRange(at, at, TRUE, kRoomMedia, FALSE);
    host_.MainWindow().Clear();
  }



  // The members start in declaration order. `media_` must come before the two paths built from its
  // folder, and `presenter_` before `scoped_`, which installs it for the fixture's lifetime.
  qv::test::TempFolder media_;
  const fs::path recording_ = media_.path() / "VR_MOVIE.VRO";
  const fs::path single_ = media_.path() / "one.vro";
  ScriptedModalPresenter presenter_;
  ScopedModalPresenter scoped_{&presenter_};
};

TEST_F(LibraryMediaVroTest, ARecordingBecomesOneItemPerSegmentAndComesBackFromTheHostsRecords) {
  // The second import of the same file adds nothing. The clip count stays at the two segments.
  Import({recording_, recording_});
  EXPECT_EQ(library_->GetMediaClipCount(), 2) << "two segments, the file once";
  struct Expected {
    const wchar_t* name;
    int index;
    std::int64_t in, out;
    int width;
  };
  // Only the later segment's name carries the index suffix. The stretches follow the 25 and 30
  // frames at 25 fps.
  const Expected expected[] = {{L"VR_MOVIE.VRO", 0, 0, 25, 320}, {L"VR_MOVIE.VRO (1)", 1, 25, 55, 720}};
  const auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    const std::vector<VIDEOENTITY*> items = ItemsOf(recording_);
    ASSERT_EQ(items.size(), std::size(expected));
    for (std::size_t i = 0; i < items.size(); ++i) {
      const Expected& e = expected[i];
      EXPECT_EQ(std::wstring(items[i]->m_szName), e.name);
      EXPECT_EQ(items[i]->m_strFileName, EncryptMediaName(CString(recording_.wstring().c_str()), e.index));
      EXPECT_EQ(items[i]->m_nMediaSubtype, MEDIA_FORMAT_DVD_VR);
      EXPECT_EQ(items[i]->m_llInPoint, e.in);
      EXPECT_EQ(items[i]->m_llOutPoint, e.out);
      EXPECT_EQ(items[i]->m_nWidth, e.width);
    }
  };
  check("imported");

  // The host keeps one record per segment, named with its index, and reloads them.
  std::vector<MEDIA_ROOM_ITEM*> records;
  // The records belong to the test and are freed at the end. Record 1 holds the path mixed with
  // index 1.
  ASSERT_EQ(library_->CollectMediaEntries(&records), 1);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(ReadRecordText(records[1]->szFile), EncryptMediaName(CString(recording_.wstring().c_str()), 1));
  EXPECT_EQ(records[1]->nKind, MEDIA_ROOM_ITEM::kVideo);
  // With the room emptied, reloading from the records alone must rebuild both segments with the
  // same names, stretches and widths.
  library_->DeleteAllItems(kRoomMedia, 0);
  ASSERT_EQ(library_->GetMediaClipCount(), 0);
  ASSERT_EQ(library_->ReloadMediaRoom(&records), 1);
  EXPECT_EQ(library_->GetMediaClipCount(), 2);
  check("reloaded");
  for (MEDIA_ROOM_ITEM* record : records) delete record;
}

TEST_F(LibraryMediaVroTest, StereoModeEventsNameTheSegment) {
  Import({recording_});
  const std::vector<VIDEOENTITY*> items = ItemsOf(recording_);
  ASSERT_EQ(items.size(), 2u);
  // Only the second segment is selected, so only it may change mode. The scripted dialog answers
  // side by side.
  Select(items[1]);
  presenter_.Expect(ModalRequest::Kind::Dialog, ModalAnswer::Result(MO_STEREO_SIDE_BY_SIDE), L"CFile3DModeDlgWrapper");
  Command(panel_cmd::kSourceMode3D);
  struct Told {
    UINT code;
    int mode;
  };
  // The changing event carries mode 0 and the changed event carries the new mode. Both name the
  // bare path and segment 1.
  for (const Told& told : {Told{panel_event::kStereoModeChanging, 0},
                           Told{panel_event::kStereoModeChanged, MO_STEREO_SIDE_BY_SIDE}}) {
    SCOPED_TRACE(told.code);
    const std::vector<Event> events = EventsOf(told.code);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].text, recording_.wstring()) << "the path, without the index";
    EXPECT_EQ(events[0].param0, 0) << "no program";
    EXPECT_EQ(events[0].param1, 1) << "the segment";
    EXPECT_EQ(events[0].param2, told.mode);
  }
  EXPECT_EQ(items[1]->m_nStereoMode, MO_STEREO_SIDE_BY_SIDE);
  EXPECT_EQ(items[0]->m_nStereoMode, MO_STEREO_2D);
}

TEST_F(LibraryMediaVroTest, DeletingWithFilesLeavesTheRecordingsFile) {
  CDefaultSetting* setting = GetDefaultSetting();
  const BOOL was = setting->allowFileDeletion;
  // Deletion with files is switched on for this test and put back at its end.
  setting->allowFileDeletion = TRUE;
  Import({single_});
  const std::vector<VIDEOENTITY*> items = ItemsOf(single_);
  ASSERT_EQ(items.size(), 1u);
  Select(items[0]);
  Command(panel_cmd::kMediaDeleteWithFiles);
  EXPECT_TRUE(ItemsOf(single_).empty()) << "the item leaves the library";
  // The item goes, but the recording's file is never passed on. No room text event, no
  // file-deleted message, and the file still exists.
  EXPECT_TRUE(EventsOf(panel_event::kRoomText).empty()) << "no file is handed over for deletion";
  EXPECT_TRUE(host_.MainWindow().Messages(CMediaRoom::kFileDeletedMessage).empty());
  EXPECT_TRUE(fs::exists(single_));
  setting->allowFileDeletion = was;
}

// The project's frame rate changes: each segment keeps its stretch of the
// recording, counted in the new rate, and comes back when the rate does.
TEST_F(LibraryMediaVroTest, SegmentsKeepTheirPlaceWhenTheProjectsRateChanges) {
  Import({recording_});
  struct Stretch {
    double rate;
    std::int64_t in0, out0, in1, out1;
  };
  // At 29.97, each bound is the 25 fps frame number converted to the new rate. The second
  // segment's in point equals the first one's out point. Going back to 25 must give the original
  // 0–25 and 25–55.
  const Stretch stretches[] = {{29.97, 0, FrameNumToFrameNum(25, 25.0, 29.97), FrameNumToFrameNum(25, 25.0, 29.97),
                                FrameNumToFrameNum(55, 25.0, 29.97)},
                               {25.0, 0, 25, 25, 55}};
  for (const Stretch& s : stretches) {
    SCOPED_TRACE(s.rate);
    SetCurrentFrameRate(s.rate);
    library_->UpdateMediaFrameRanges();
    const std::vector<VIDEOENTITY*> items = ItemsOf(recording_);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->m_llInPoint, s.in0);
    EXPECT_EQ(items[0]->m_llOutPoint, s.out0);
    EXPECT_EQ(items[1]->m_llInPoint, s.in1);
    EXPECT_EQ(items[1]->m_llOutPoint, s.out1);
    // The length follows the converted bounds: out minus in.
    EXPECT_EQ(items[1]->m_llLength, s.out1 - s.in1);
  }
}

}  // namespace
}  // namespace library_test
