/*
 * Unit tests of CMediaRoom. Most build videos, photos and sounds in memory with the support
 * helpers and add them straight to a room, so no file needs to exist. Only the import, progress
 * and last-imported tests write real files to a temp folder. Each MediaRoomTest gets a fresh
 * RoomHost and room; tests drive views, scene lists, records, in-use marks and selection through
 * public calls and read them back. Tests that change the process-wide OS version or current frame
 * rate reset it at their end.
 */
#include "host_sdk/core/message_loop.h"
#include "rooms/media/media_room.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <unistd.h>

#include "host_sdk/core/files.h"
#include "host_sdk/core/os_version.h"
#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/media/frame_time.h"
#include "host_sdk/media/media_name.h"
#include "test_support/files/temp_folder.h"
#include "test_support/media/media_fixtures.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "rooms/media/tests/support/media_entities.h"
#include "test_support/plugin/room_host.h"

namespace rooms_test {
namespace {

class MediaRoomTest : public ::testing::Test {
 protected:
  // Each test gets a new host and room, so no item, view or folder carries over between tests.
  MediaRoomTest() : room(host.Make<CMediaRoom>(CMediaRoom::kRoomId, 1456, L"MediaRoom")) {}

  RoomHost host;
  std::unique_ptr<Open<CMediaRoom>> room;
};

// The version is set before the room is made, with a fresh host per case, because the test reads
// the limit of a newly created room. Below version 5 the limit is 800; from version 5 on it is
// 2500.
TEST(MediaRoomCreateTest, ItemLimitFollowsTheSystemVersion) {
  struct LimitCase {
    const char* name;
    int version;
    int limit;
  };
  const LimitCase cases[] = {{"old system", 4, 800}, {"version 5", 5, 2500}, {"current", 10, 2500}};
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetOSVersion(c.version);
    RoomHost host;
    auto room = host.Make<CMediaRoom>(CMediaRoom::kRoomId, 1456, L"MediaRoom");
    EXPECT_EQ(room->GetItemLimit(), c.limit);
  }
  // Resets the version so later tests are unaffected.
  SetOSVersion(0);
}

TEST_F(MediaRoomTest, StartsInTheFileViewWithEveryCategoryAndTheDefaultAnswers) {
  EXPECT_EQ(room->GetMediaView(), CMediaRoom::kFileView);
  EXPECT_EQ(room->GetCategory(), CMediaRoom::kAllCategories);
  EXPECT_EQ(room->GetRawConvertAnswer(), 3);
  EXPECT_EQ(room->GetMediaRoomType(), 0);
  room->SetMediaRoomType(1);
  EXPECT_EQ(room->GetMediaRoomType(), 1);
  EXPECT_EQ(room->GetFolderTagMode(), 0);
}

TEST_F(MediaRoomTest, TheMarkerFolderStaysOutOfTheAllItemsViewAndTheHostRecords) {
  room->Add(Video(L"/v/a.mp4"));
  IMAGEENTITY* background = Photo(L"/bg/sky.jpg");
  background->AddFolderKey(MARKER_FOLDER_KEY);
  // The background's aspect class follows the project's 16:9 setting: 2 when it is set, 1
  // otherwise.
  background->m_nAspectClass = GetDefaultSetting()->IsProject16x9() ? 2 : 1;
  room->Add(background);
  // Only the video counts, because an item in the marker folder is left out of the all-items view.
  EXPECT_EQ(room->GetItemCount(TRUE), 1);
  // Returns false while the current folder is not the marker folder.
  EXPECT_FALSE(room->RefreshIfMarkerFolder());

  room->SetShowAll(FALSE);
  room->SetCurrentFolder(MARKER_FOLDER_KEY);
  // Inside the marker folder the refresh returns true, and the background becomes the one item
  // shown.
  EXPECT_TRUE(room->RefreshIfMarkerFolder());
  EXPECT_EQ(room->GetItemCount(TRUE), 1);
  EXPECT_EQ(room->Shown()[0], background);

  MediaRoomItemList records;
  // The export leaves the background out as well: one record, the video.
  room->ExportEntityRecords(&records);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_STREQ(records[0]->szFile, L"/v/a.mp4");
  for (MEDIA_ROOM_ITEM* record : records) delete record;
}

TEST_F(MediaRoomTest, RecordsCarryKindNameFoldersAndScenes) {
  VIDEOENTITY* video = room->Add(Video(L"/v/clip.m2ts|2", 500));
  video->AddFolderKey(L"Holiday");
  video->m_nStereoMode = 3;
  ASSERT_TRUE(room->AddScene(L"/v/clip.m2ts|2", 10, 20, L"Intro", nullptr));
  room->Add(Audio(L"/a/song.wav"));
  room->Add(Photo(L"/p/pic.png"));

  MediaRoomItemList records;
  room->ExportEntityRecords(&records);
  // Three records, because the scene rides inside its video's record.
  ASSERT_EQ(records.size(), 3u);
  const MEDIA_ROOM_ITEM& first = *records[0];
  EXPECT_EQ(first.nKind, MEDIA_ROOM_ITEM::kVideo);
  EXPECT_EQ(first.bImport, 1);
  EXPECT_STREQ(first.szFile, L"/v/clip.m2ts|2");  // the media name, not decoded
  EXPECT_EQ(first.nStereoMode, 3);
  ASSERT_EQ(first.nFolderKeyCount, 1u);
  EXPECT_STREQ(first.pFolderKeys[0], L"Holiday");
  ASSERT_EQ(first.nSceneCount, 1u);
  EXPECT_STREQ(first.pScenes[0].szName, L"Intro");
  EXPECT_EQ(first.pScenes[0].llInPoint, 10);
  EXPECT_EQ(first.pScenes[0].llOutPoint, 20);
  EXPECT_EQ(records[1]->nKind, MEDIA_ROOM_ITEM::kAudio);
  // An item with no folder keys or scenes leaves those pointers null.
  EXPECT_EQ(records[1]->pFolderKeys, nullptr);
  EXPECT_EQ(records[2]->nKind, MEDIA_ROOM_ITEM::kPhoto);
  EXPECT_EQ(records[2]->pScenes, nullptr);
  for (MEDIA_ROOM_ITEM* record : records) delete record;
  // A null list is accepted.
  room->ExportEntityRecords(nullptr);
}

TEST_F(MediaRoomTest, AddSceneChecksTheRangeAndAlwaysTellsThePanel) {
  room->Add(Video(L"/v/a.mp4", 100));
  struct SceneCase {
    const char* name;
    const wchar_t* file;
    std::int64_t start, end;
    BOOL result;
  };
  // The video was added with 100. A range ending at 100 is accepted. An empty range, one ending at
  // 101, a negative start and another file are all refused. Adding the same scene again succeeds
  // without a second copy.
  const SceneCase cases[] = {{"inside", L"/v/a.mp4", 0, 100, TRUE},
                             {"empty range", L"/v/a.mp4", 50, 50, FALSE},
                             {"past the end", L"/v/a.mp4", 50, 101, FALSE},
                             {"negative start", L"/v/a.mp4", -1, 10, FALSE},
                             {"another file", L"/v/b.mp4", 0, 10, FALSE},
                             {"the same scene again, from the file view", L"/v/a.mp4", 0, 100, TRUE}};
  for (const SceneCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts in the file view with no sent messages, so the view and the notification
    // checked belong to this call alone.
    room->SetMediaView(CMediaRoom::kFileView, nullptr);
    host.host.MainWindow().Clear();
    EXPECT_EQ(room->AddScene(c.file, c.start, c.end, L"s", nullptr), c.result);
    // The panel is notified only when the call succeeds.
    EXPECT_EQ(host.CountSent(WM_ROOM_ALWAYS_NOTIFY) > 0, c.result != FALSE);
    // An added scene, or one that was there, is shown with its video's scenes.
    EXPECT_EQ(room->GetMediaView(), c.result ? CMediaRoom::kSceneView : CMediaRoom::kFileView);
  }
  // The count of 2 is the video plus its single scene.
  EXPECT_EQ(room->GetMediaCount(), 2) << "the scene found again is not added twice";
}

TEST_F(MediaRoomTest, MediaCountAddsTheScenesOfEveryVideo) {
  room->Add(Video(L"/v/a.mp4"));
  room->Add(Video(L"/v/b.mp4"));
  room->Add(Photo(L"/p/c.jpg"));
  // Two videos, one photo, then 3 + 4 scenes: 2 + 1 + 7 = 10. Removing a's 3 scenes leaves 7.
  for (int i = 0; i < 3; ++i) room->AddScene(L"/v/a.mp4", i, i + 1, L"s", nullptr);
  for (int i = 0; i < 4; ++i) room->AddScene(L"/v/b.mp4", i, i + 1, L"s", nullptr);
  EXPECT_EQ(room->GetMediaCount(), 10);
  room->RemoveAllScenes(L"/v/a.mp4");
  EXPECT_EQ(room->GetMediaCount(), 7);
}

TEST_F(MediaRoomTest, SceneViewListsTheScenesOfOneVideoUntilTheFileViewReturns) {
  room->Add(Video(L"/v/a.mp4"));
  room->AddScene(L"/v/a.mp4", 0, 5, L"one", nullptr);
  room->AddScene(L"/v/a.mp4", 5, 9, L"two", nullptr);
  room->SwitchView(CMediaRoom::kSceneView, L"/v/a.mp4");
  EXPECT_EQ(room->GetMediaView(), CMediaRoom::kSceneView);
  // The scene view of a.mp4 lists its two scenes; back in the file view, only the one video shows.
  EXPECT_EQ(room->GetItemCount(TRUE), 2);
  // A folder cannot be cleared while scenes are shown.
  EXPECT_FALSE(room->ClearCurrentFolder());
  room->SwitchView(CMediaRoom::kFileView, nullptr);
  EXPECT_EQ(room->GetItemCount(TRUE), 1);
  room->SetCurrentFolder(L"x");
  // Once in the file view, a folder set by name can be cleared.
  EXPECT_TRUE(room->ClearCurrentFolder());
  EXPECT_TRUE(room->GetCurrentFolder().IsEmpty());
}

TEST_F(MediaRoomTest, VideoModeAndAspectReachEveryMatchingVideoAndItsScenes) {
  VIDEOENTITY* first = room->Add(Video(L"/v/Stream.ts|1", 100, 1));
  VIDEOENTITY* second = room->Add(Video(L"/v/stream.ts|2", 100, 2));
  VIDEOENTITY* other = room->Add(Video(L"/v/other.ts"));
  room->AddScene(L"/v/Stream.ts|1", 0, 10, L"s", nullptr);
  // The match ignores case and the |index suffix. Both programs of stream.ts and the first one's
  // scene change, while other.ts keeps 0.
  EXPECT_TRUE(room->SetVideoModeByFile(L"/V/STREAM.TS", 2));
  EXPECT_EQ(first->m_nVideoMode, 2);
  EXPECT_EQ(first->m_arrScenes[0]->m_nVideoMode, 2);
  EXPECT_EQ(second->m_nVideoMode, 2);
  EXPECT_EQ(other->m_nVideoMode, 0);
  EXPECT_TRUE(room->SetDisplayAspectByFile(L"/v/stream.ts", 16, 9));
  EXPECT_EQ(first->m_arrScenes[0]->m_nDisplayAspectX, 16);
  EXPECT_EQ(second->m_nDisplayAspectY, 9);
  // An unknown file and a null name both return false.
  EXPECT_FALSE(room->SetVideoModeByFile(L"/v/none.ts", 1));
  EXPECT_FALSE(room->SetVideoModeByFile(nullptr, 1));
}

TEST_F(MediaRoomTest, FindEntityIndexByFileMatchesWithoutCaseOrByAnIndexedName) {
  room->Add(Photo(L"/p/a.jpg"));
  room->Add(Video(L"/v/rec.vro|3"));
  struct FindCase {
    const char* name;
    const wchar_t* path;
    BOOL inList;
    int index;
  };
  // Matching ignores case, and a |index name matches its path without the suffix. inList TRUE
  // gives the position in the shown list. A partial path or a null path gives -1.
  const FindCase cases[] = {{"same name other case", L"/P/A.JPG", FALSE, 0},
                            {"indexed name holds the path", L"/v/rec.vro", FALSE, 1},
                            {"list position", L"/v/rec.vro", TRUE, 1},
                            {"plain name does not hold", L"/p/a", FALSE, -1},
                            {"no path", nullptr, FALSE, -1}};
  for (const FindCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(room->FindEntityIndexByFile(c.path, c.inList), c.index);
  }
  // The second argument 0 still removes the indexed entry; a second call finds nothing and returns
  // false.
  EXPECT_TRUE(room->RemoveEntitiesByFile(L"/v/rec.vro", 0));
  EXPECT_EQ(room->GetItemCount(FALSE), 1);
  EXPECT_FALSE(room->RemoveEntitiesByFile(L"/v/rec.vro", 0));
}

TEST_F(MediaRoomTest, InUseMarksSkipTheMarkerFolderAndMatchTheProgram) {
  // EncryptMediaName with 1 names program 1, which the record below must match.
  VIDEOENTITY* stream = room->Add(Video(EncryptMediaName(L"/v/s.ts", 1).GetString(), 100, 1));
  stream->m_nMediaSubtype = MEDIA_FORMAT_TRANSPORT_STREAM;
  IMAGEENTITY* background = room->Add(Photo(L"/bg/b.jpg"));
  background->AddFolderKey(MARKER_FOLDER_KEY);

  MEDIA_IN_USE_RECORD record{.strPath = L"/V/S.TS", .nProgramIndex = 2};
  // The path matches without case, but program 2 does not.
  EXPECT_FALSE(room->SetInUseMark(&record, 3));
  record.nProgramIndex = 1;
  EXPECT_TRUE(room->SetInUseMark(&record, 3));
  EXPECT_EQ(stream->m_nInUse, 3);
  MEDIA_IN_USE_RECORD hidden{.strPath = L"/bg/b.jpg"};
  // The marker folder's item is not marked, even on an exact path.
  EXPECT_FALSE(room->SetInUseMark(&hidden, 1));
  EXPECT_EQ(background->m_nInUse, 0);
  // A recording's segments are told apart by the index the name carries.
  VIDEOENTITY* segment = room->Add(Video(L"/v/r.vro|2"));
  // With subtype 6, the |2 in the name is compared with the record's segment index, so 1 fails and
  // 2 marks the item.
  segment->m_nMediaSubtype = 6;
  MEDIA_IN_USE_RECORD recording{.strPath = L"/v/r.vro", .nSegmentIndex = 1};
  EXPECT_FALSE(room->SetInUseMark(&recording, 5));
  recording.nSegmentIndex = 2;
  EXPECT_TRUE(room->SetInUseMark(&recording, 5));
  EXPECT_EQ(segment->m_nInUse, 5);
  room->ClearInUseMarks();
  EXPECT_EQ(stream->m_nInUse, 0);
  EXPECT_EQ(segment->m_nInUse, 0);
}

TEST_F(MediaRoomTest, ShadowStateFollowsReadyAndClear) {
  VIDEOENTITY* video = room->Add(Video(L"/v/hd.mp4"));
  struct ShadowCase {
    const char* name;
    BOOL ready, clear;
    int state;
  };
  // Neither flag gives 1, ready alone gives 2, and ready with clear gives 0.
  const ShadowCase cases[] = {
      {"wanted", FALSE, FALSE, 1}, {"ready", TRUE, FALSE, 2}, {"cleared", TRUE, TRUE, 0}};
  for (const ShadowCase& c : cases) {
    SCOPED_TRACE(c.name);
    room->SetShadowStateByFile(L"/v/hd.mp4", c.ready, c.clear);
    EXPECT_EQ(video->m_nShadowState, c.state);
  }
  // The stored name must match exactly.
  room->SetShadowStateByFile(L"/V/HD.MP4", TRUE, FALSE);
  EXPECT_EQ(video->m_nShadowState, 0);
}

TEST_F(MediaRoomTest, FindVideoByFileTellsProgramsAndPhotosApart) {
  room->Add(Video(L"/v/s.ts|1", 100, 1));
  IMAGEENTITY* photo = room->Add(Photo(L"/p/a.jpg"));
  // A photo is returned on its path whatever program numbers are passed. A stream is returned only
  // for the program it holds, 1 here.
  EXPECT_EQ(room->FindVideoByFile(L"/p/a.jpg", 9, 9), photo);
  EXPECT_NE(room->FindVideoByFile(L"/v/s.ts", 0, 1), nullptr);
  EXPECT_EQ(room->FindVideoByFile(L"/v/s.ts", 0, 2), nullptr);
  EXPECT_EQ(room->FindVideoByFile(nullptr, 0, 0), nullptr);
}

TEST_F(MediaRoomTest, CollectMediaEntitiesSaysWhenVideosAndPhotosAreBothThere) {
  room->Add(Video(L"/v/a.mp4"));
  room->Add(Audio(L"/a/b.wav"));
  std::vector<ENTITY*> list;
  BOOL both = FALSE;
  // The sound is left out of the list. both turns TRUE only once a photo joins the video.
  room->CollectMediaEntities(&list, &both);
  EXPECT_EQ(list.size(), 1u);
  EXPECT_FALSE(both);
  room->Add(Photo(L"/p/c.jpg"));
  list.clear();
  room->CollectMediaEntities(&list, &both);
  EXPECT_EQ(list.size(), 2u);
  EXPECT_TRUE(both);
}

TEST_F(MediaRoomTest, RemoveMissingFilesKeepsFilesThatExist) {
  // The folder is named after the process id, so runs in other processes do not share files.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("rooms_media_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path present = folder / "present.jpg";
  // Only present.jpg is written; gone.jpg never exists.
  std::ofstream(present) << "x";
  room->Add(Photo(CString(present.wstring().c_str()).GetString()));
  room->Add(Photo(CString((folder / "gone.jpg").wstring().c_str()).GetString()));
  // The first call removes gone.jpg and returns true; the second finds nothing and returns false.
  EXPECT_TRUE(room->RemoveMissingFiles());
  ASSERT_EQ(room->GetItemCount(FALSE), 1);
  EXPECT_FALSE(room->RemoveMissingFiles());
  std::filesystem::remove_all(folder);
}

TEST_F(MediaRoomTest, ClearMediaEmptiesTheRoomAndReturnsToTheFileView) {
  room->Add(Video(L"/v/a.mp4"));
  room->AddScene(L"/v/a.mp4", 0, 5, L"s", nullptr);
  room->Add(Photo(L"/p/b.jpg"));
  room->SwitchView(CMediaRoom::kSceneView, L"/v/a.mp4");
  ASSERT_EQ(room->GetMediaView(), CMediaRoom::kSceneView);
  room->SetCurrentFolder(L"f");
  // Clearing works from the scene view with a folder set, and resets both the view and the folder.
  EXPECT_TRUE(room->ClearMedia(FALSE));
  EXPECT_EQ(room->GetItemCount(FALSE), 0);
  EXPECT_EQ(room->GetMediaView(), CMediaRoom::kFileView);
  EXPECT_TRUE(room->GetCurrentFolder().IsEmpty());
  // The shared up-one-level item outlives the clearing.
  EXPECT_NE(room->GetUpOneLevelItem(), nullptr);
}

TEST_F(MediaRoomTest, OwnerCallbackGetsTheRoomThePathsAndTheOwner) {
  struct Seen {
    CMediaRoom* room = nullptr;
    CStringArray* paths = nullptr;
  } seen;
  CStringArray paths;
  room->HandOver(&paths);  // no callback: nothing happens
  // A captureless lambda converts to the room's function-pointer callback. The owner pointer comes
  // back as its void* argument.
  room->SetOwnerCallback(
      [](CMediaRoom* r, CStringArray* p, void* owner) {
        static_cast<Seen*>(owner)->room = r;
        static_cast<Seen*>(owner)->paths = p;
      },
      &seen);
  room->HandOver(&paths);
  EXPECT_EQ(seen.room, room.get());
  EXPECT_EQ(seen.paths, &paths);
}

TEST_F(MediaRoomTest, FormatTextsNameKnownCodesAndReportUnknownOnes) {
  struct FormatCase {
    const char* name;
    int code, kind;
    bool result;
    UINT string;
  };
  // Code 8 gives different texts for video and audio. An unknown code yields the unknown-format
  // text filled in with the code, here 1.
  const FormatCase cases[] = {{"video file format", 8, 1, true, 5705},
                              {"photo format", 14, 2, true, 17143},
                              {"audio shares a text", 8, 3, true, 954},
                              {"unknown audio code", 1, 3, false, IDS_FORMAT_UNKNOWN}};
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.name);
    CString text;
    EXPECT_EQ(GetMediaFormatText(c.code, &text, c.kind), c.result);
    CString expected = LoadResString(c.string);
    // The unknown-format text is a format string, filled with the code and 0.
    if (!c.result) expected.Format(LoadResString(c.string).GetString(), c.code, 0);
    EXPECT_EQ(text, expected);
  }
  CString untouched = L"same";
  // For kind 4 the call fails and leaves the text as it was.
  EXPECT_FALSE(GetMediaFormatText(1, &untouched, 4));
  EXPECT_EQ(untouched, L"same");
  CString codec;
  EXPECT_TRUE(GetVideoCodecText(12, &codec));
  EXPECT_EQ(codec, LoadResString(11814));
  // Code 13 has no codec text.
  EXPECT_FALSE(GetVideoCodecText(13, &codec));
}

TEST_F(MediaRoomTest, FrameRateChangeGivesFilesTheirWholeLengthAndConvertsScenes) {
  SetCurrentFrameRate(29.97);
  VIDEOENTITY* video = room->Add(Video(L"/v/a.mp4", 300));
  video->m_llDuration = 20'000'000;  // two seconds
  video->m_llInPoint = 7;
  video->m_llSoundLength = 1;
  room->AddScene(L"/v/a.mp4", 30, 60, L"s", nullptr);
  AUDIOENTITY* audio = room->Add(Audio(L"/a/b.wav"));
  audio->m_llDuration = 10'000'000;
  IMAGEENTITY* photo = room->Add(Photo(L"/p/c.jpg"));
  photo->m_llDuration = 0;

  // Durations are in 100 ns units, so 20,000,000 is 2 s. At 25 fps the video becomes 50 frames
  // long, its in point returns to 0, and its out point and sound length become 50. The audio's 1 s
  // gives 25.
  ASSERT_TRUE(SetCurrentFrameRate(25.0));
  room->ConvertFrameRate();
  EXPECT_EQ(video->m_llLength, 50);
  EXPECT_EQ(video->m_llInPoint, 0);
  EXPECT_EQ(video->m_llOutPoint, 50);
  EXPECT_EQ(video->m_llSoundLength, 50);
  // Scenes keep their place in time: their frame numbers are converted from 29.97 to 25 rather
  // than reset.
  EXPECT_EQ(video->m_arrScenes[0]->m_llInPoint, FrameNumToFrameNum(30, 29.97, 25.0));
  EXPECT_EQ(video->m_arrScenes[0]->m_llOutPoint, FrameNumToFrameNum(60, 29.97, 25.0));
  EXPECT_EQ(audio->m_llLength, 25);
  EXPECT_EQ(audio->m_llLength2, 25);
  // Puts back the rate the test started from.
  SetCurrentFrameRate(29.97);
}

// The item an import ends on is the one of its items the list shows last,
// sounds included, whether or not the thumbnail worker has made its poster
// yet; older items do not count.
TEST_F(MediaRoomTest, LastImportedIsThePendingItemTheListShowsLast) {
  qv::test::TempFolder temp;
  // An item added before the imports, which must never be picked.
  IMAGEENTITY* older = room->Add(Photo(L"/p/z.jpg"));
  for (const char* name : {"b.png", "c.png"}) {
    QImage picture(32, 24, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(QString::fromStdString((temp.path() / name).string())));
  }
  host_sdk_media_test::WriteWav(temp.path() / "d.wav");
  // Imported in the order c, d, b, so import order and name order differ.
  for (const char* name : {"c.png", "d.wav", "b.png"})
    ASSERT_TRUE(room->ImportEntity(FromPath(temp.path() / name), nullptr, 0, nullptr, FALSE)) << name;
  auto itemOf = [&](const char* name) -> ENTITY* {
    const CString path = FromPath(temp.path() / name);
    for (ENTITY* entity : room->Entities())
      if (static_cast<MEDIAENTITY*>(entity)->m_strFileName == path) return entity;
    return nullptr;
  };
  ENTITY* const b = itemOf("b.png");
  ENTITY* const sound = itemOf("d.wav");
  ASSERT_NE(b, nullptr);
  ASSERT_NE(sound, nullptr);

  struct Case {
    const char* name;
    bool postersMade;
    BOOL ascending;
    ENTITY* picked;
  };
  // Ascending by name, the list reads b.png, c.png, d.wav, z.jpg. z.jpg is last but was not
  // imported, so the sound is picked. Descending, b.png ends the list.
  const Case cases[] = {{"by name ascending: the sound", false, TRUE, sound},
                        {"by name descending", false, FALSE, b},
                        {"posters made, ascending", true, TRUE, sound},
                        {"posters made, descending", true, FALSE, b}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    if (k.postersMade) {
      // The worker takes its items off the queue as it makes their posters.
      room->StartThumbnailThread();
      host_sdk::MessageLoop::Current()->RunUntil([&] { return !room->IsThumbnailWorkPending(); });
      ASSERT_EQ(room->GetPendingThumbnailCount(), 0);
    }
    room->DeselectAll();
    room->SortByColumn(0, k.ascending);
    // The pick follows the current sort, so it comes after SortByColumn. SelectLastImported then
    // selects the picked item.
    room->PickLastImported();
    room->SelectLastImported(0);
    ENTITY* selected = nullptr;
    ASSERT_GE(room->GetNextSelected(-1, &selected), 0);
    EXPECT_EQ(selected, k.picked);
    EXPECT_NE(selected, older);
  }
  // The item joins what the user had selected.
  room->DeselectAll();
  const int olderIndex = room->FindListIndex(older);
  room->SelectRange(olderIndex, olderIndex, TRUE);
  room->SelectLastImported(0);
  // The older selection is kept alongside the picked item, giving 2.
  EXPECT_EQ(room->GetSelectedCount(), 2);
  // An item that went is never picked.
  room->RemoveEntitiesByFile(FromPath(temp.path() / "b.png"));
  room->SortByColumn(0, FALSE);
  room->PickLastImported();
  room->DeselectAll();
  room->SelectLastImported(0);
  ENTITY* selected = nullptr;
  ASSERT_GE(room->GetNextSelected(-1, &selected), 0);
  EXPECT_EQ(static_cast<MEDIAENTITY*>(selected)->m_strFileName, FromPath(temp.path() / "c.png"));
}

// A file's load fills the part of the import's progress the panel gave it:
// the dialog shows when the file opens and ends at the range's end.
TEST_F(MediaRoomTest, LoadProgressFillsTheFilesRangeOfTheImport) {
  qv::test::TempFolder temp;
  struct Case {
    const char* name;
    int start;
    int end;
    bool cancelledBefore;  // a cancel left over from an earlier file
  };
  // The dialog's position starts at start and should reach end. The last case starts with a cancel
  // already set.
  const Case cases[] = {{"whole import", 0, 100, false},
                        {"second of two files", 50, 100, false},
                        {"middle", 20, 60, false},
                        {"a spent cancel is cleared when the file opens", 0, 100, true}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path clip = temp.path() / ("clip" + std::to_string(n++) + ".mp4");
    host_sdk_media_test::WriteClip(clip, host_sdk_media_test::ClipSpec{});
    CGProgressDlg dialog(host.layout.get(), CString(), host.Panel(), L"Import");
    dialog.SetRange(0, 100);
    dialog.SetPos(c.start);
    dialog.SetCanceled(c.cancelledBefore ? TRUE : FALSE);
    room->SetProgressRange(c.start, c.end);
    ASSERT_TRUE(room->ImportEntity(CString(clip.wstring().c_str()), nullptr, 0, &dialog, FALSE));
    // The file's load shows the dialog, moves it to the range's end and leaves it not cancelled.
    EXPECT_TRUE(dialog.IsWindowVisible());
    EXPECT_EQ(dialog.GetPos(), c.end);
    EXPECT_FALSE(dialog.IsCanceled());
  }
}

// The list reports the cursor over a video's scene mark through this
// rectangle: every video has one, in its picture's bottom-right corner.
TEST_F(MediaRoomTest, EveryVideoAndOnlyAVideoReportsASceneMarkRectangle) {
  room->Add(Video(L"/v/a.mp4"));
  room->Add(Photo(L"/p/b.jpg"));
  struct Case {
    const char* name;
    const wchar_t* file;
    bool reported;
  };
  const Case cases[] = {{"video", L"/v/a.mp4", true}, {"photo", L"/p/b.jpg", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int index = -1;
    for (std::size_t i = 0; i < room->Shown().size(); ++i)
      if (static_cast<MEDIAENTITY*>(room->Shown()[i])->m_strFileName == c.file) index = static_cast<int>(i);
    ASSERT_GE(index, 0);
    RECT mark{};
    // The static callback takes the room as its context pointer. It reports a rectangle, non-empty
    // and not left of 0, only for the video.
    EXPECT_EQ(CMediaRoom::GetSubIconRectCallback(index, &mark, room.get()) != FALSE, c.reported);
    if (!c.reported) continue;
    EXPECT_GT(mark.right, mark.left);
    EXPECT_GT(mark.bottom, mark.top);
    EXPECT_GE(mark.left, 0);
  }
  RECT out{};
  // Index 5 lies past the two shown items, and a panel pointer is not a media room, so both calls
  // return false.
  EXPECT_FALSE(CMediaRoom::GetSubIconRectCallback(5, &out, room.get())) << "outside the list";
  EXPECT_FALSE(CMediaRoom::GetSubIconRectCallback(0, &out, host.Panel())) << "not a media room";
}

TEST_F(MediaRoomTest, WhatIsNotBuiltAnswersNeutrally) {
  int count = 7;
  // The count is set to -1 even when the file is missing.
  EXPECT_FALSE(room->GetProgramCount(L"/v/missing.ts", &count));
  EXPECT_EQ(count, -1);
  room->PickLastImported();
  room->SelectLastImported(0);
  // Nothing was imported, so nothing is selected.
  EXPECT_EQ(room->GetSelectedCount(), 0);
  // A photo that cannot be read still gets its seven caption lines.
  const CString exif = GetExifSummaryText(room.get(), L"/p/a.jpg");
  EXPECT_EQ(std::count(exif.GetString(), exif.GetString() + exif.GetLength(), L'\n'), 7);
  // The first line is a caption, then ": ", then the line end directly after. Its colon therefore
  // sits two characters before the first "\r\n".
  EXPECT_EQ(exif.Find(L": \r\n"), exif.Find(L"\r\n") - 2) << "caption, blank, no value";
}

}  // namespace
}  // namespace rooms_test
