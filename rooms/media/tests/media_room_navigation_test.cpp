// The media room's list fill, views and selection, over entities made by
// the tests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_sdk/core/resources.h"
#include "host_sdk/core/resource_ids.h"
#include "test_support/files/temp_folder.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "rooms/media/media_room.h"
#include "rooms/media/tests/support/media_entities.h"
#include "test_support/plugin/room_host.h"

namespace rooms_test {
namespace {

class MediaRoomListTest : public ::testing::Test {
 protected:
  MediaRoomListTest() : room(host.Make<CMediaRoom>(CMediaRoom::kRoomId, 1456, L"MediaRoom")) {}
  // Some cases switch the project to 4:3, so 16:9 is set again for the next test.
  ~MediaRoomListTest() override { GetDefaultSetting()->project16x9 = TRUE; }

  // The shown display names in list order, joined with commas.
  std::string Shown() {
    // Names come from the display name, so files given with a path show with that path.
    std::string names;
    for (ENTITY* entity : room->Shown()) {
      if (!names.empty()) names += ",";
      names += WideToUtf8(CString(entity->m_szName).View());
    }
    return names;
  }
  void Select(std::initializer_list<int> items) {
    // Both ends before the list clear the selection; each item is then added with the selection
    // kept.
    room->SelectRange(-1, -1, FALSE);
    for (int item : items) room->SelectRange(item, item, TRUE);
  }
  // A video with n scenes named "<name>1".."<name>n".
  VIDEOENTITY* VideoWithScenes(const wchar_t* file, int n) {
    VIDEOENTITY* video = room->Add(Video(file, 1000));
    for (int i = 0; i < n; ++i) {
      CString name;
      name.Format(L"%s%d", file, i + 1);
      // Scene i spans frames i*10 to i*10+10, so the second scene is 10..20, as FindSceneIndex
      // looks up later.
      room->AddScene(file, i * 10, i * 10 + 10, name, nullptr);
    }
    // Adding shows the scenes; the cases start from the file view.
    room->SetMediaView(CMediaRoom::kFileView, nullptr);
    return video;
  }

  RoomHost host;
  std::unique_ptr<Open<CMediaRoom>> room;
};

TEST_F(MediaRoomListTest, AFreshRoomStartsWithItsDefaultsAndResetsItsSwitches) {
  EXPECT_EQ(room->GetViewMode(), 0);
  EXPECT_EQ(room->GetCategory(), CMediaRoom::kAllCategories);
  EXPECT_EQ(room->GetSortColumn(), 0);
  EXPECT_TRUE(room->IsSortAscending());
  EXPECT_EQ(room->GetMediaView(), CMediaRoom::kFileView);
  EXPECT_TRUE(room->GetCurrentFolder().IsEmpty());
  EXPECT_EQ(room->GetRoomType(), ROOM_KIND_MEDIA);
  // Both switches exist after a start; shadow files are on again whatever was stored.
  BoolReg disable(HKEY_LOCAL_MACHINE, QNV_REG_PATH(), L"DisableKRQShadow", TRUE);
  // Both switches are read after the fixture's room has started.
  BoolReg dump(HKEY_CURRENT_USER, QNV_REG_PATH(), L"DumpMediaRoomMsg", TRUE);
  EXPECT_TRUE(disable.Load());
  // The start has set DisableKRQShadow to FALSE.
  EXPECT_FALSE(static_cast<BOOL>(disable));
  EXPECT_TRUE(dump.Load());
  disable = TRUE;
  dump = TRUE;
  // A second start with both switches TRUE sets DisableKRQShadow back to FALSE but leaves
  // DumpMediaRoomMsg as stored.
  auto again = host.Make<CMediaRoom>(CMediaRoom::kRoomId, 1456, L"MediaRoom");
  ASSERT_TRUE(disable.Load());
  EXPECT_FALSE(static_cast<BOOL>(disable));
  ASSERT_TRUE(dump.Load());
  EXPECT_TRUE(static_cast<BOOL>(dump));
  // DumpMediaRoomMsg is set back to FALSE so later tests do not carry it.
  dump = FALSE;
}

TEST_F(MediaRoomListTest, TheFileViewFiltersByCategoryFolderAndTheHiddenFolder) {
  // Seven entities: the F folder holds v, a and p. The hidden marker folder holds two photos and a
  // video, and s is the only stereo item.
  room->Add(Video(L"v"))->AddFolderKey(L"F");
  room->Add(Video(L"s"))->m_nStereoMode = 2;
  room->Add(Audio(L"a"))->AddFolderKey(L"F");
  room->Add(Photo(L"p"))->AddFolderKey(L"F");
  room->Add(Photo(L"bw", 2))->AddFolderKey(MARKER_FOLDER_KEY);
  room->Add(Photo(L"bn", 1))->AddFolderKey(MARKER_FOLDER_KEY);
  room->Add(Video(L"bv"))->AddFolderKey(MARKER_FOLDER_KEY);
  struct ListCase {
    const char* name;
    int category;
    BOOL showAll;
    const wchar_t* folder;
    BOOL wide;
    const char* shown;
  };
  // Category values: 119 for all, 2 video, 1 audio, 4 photo, 48 stereo, and 6 = 2 + 4 for videos
  // with photos. Items under the marker key stay out of the all-items view. Inside it, the photo
  // added with 2 shows in a 16:9 project and the one added with 1 in a 4:3 project; its video
  // shows in neither.
  const ListCase cases[] = {
      {"every category, all but the hidden folder", 119, TRUE, L"", TRUE, "a,p,s,v"},
      {"videos", 2, TRUE, L"", TRUE, "s,v"},
      {"audio", 1, TRUE, L"", TRUE, "a"},
      {"photos", 4, TRUE, L"", TRUE, "p"},
      {"stereo media only", 48, TRUE, L"", TRUE, "s"},
      {"videos and photos", 6, TRUE, L"", TRUE, "p,s,v"},
      {"one folder", 119, FALSE, L"F", TRUE, "a,p,v"},
      {"one folder, photos", 4, FALSE, L"F", TRUE, "p"},
      {"hidden folder of a 16:9 project", 119, FALSE, MARKER_FOLDER_KEY, TRUE, "bw"},
      {"hidden folder of a 4:3 project", 119, FALSE, MARKER_FOLDER_KEY, FALSE, "bn"},
      {"hidden folder, videos asked", 2, FALSE, MARKER_FOLDER_KEY, TRUE, ""},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.name);
    GetDefaultSetting()->project16x9 = c.wide;
    room->SetShowAll(c.showAll);
    room->SetCurrentFolder(c.folder);
    room->SetCategory(c.category);
    room->RefreshItems();
    EXPECT_EQ(Shown(), c.shown);
    // The list control must hold exactly as many rows as the shown array.
    EXPECT_EQ(room->List()->GetItemCount(), static_cast<int>(room->Shown().size()));
  }
}

TEST_F(MediaRoomListTest, CategoriesAreNamedAndNumberedForThePanel) {
  struct CategoryCase {
    int index;
    BOOL result;
    int value;
    UINT name;
  };
  // Indexes 0 to 4 name the five categories. 5 and -1 return FALSE and leave both outputs as they
  // were.
  const CategoryCase cases[] = {{0, TRUE, 119, IDS_MEDIA_CATEGORY_ALL},  {1, TRUE, 2, IDS_MEDIA_CATEGORY_VIDEO},
                                {2, TRUE, 1, IDS_MEDIA_CATEGORY_AUDIO}, {3, TRUE, 4, IDS_MEDIA_CATEGORY_PHOTO},
                                {4, TRUE, 48, IDS_MEDIA_CATEGORY_3D},   {5, FALSE, -7, 0},
                                {-1, FALSE, -7, 0}};
  for (const CategoryCase& c : cases) {
    SCOPED_TRACE(c.index);
    int value = -7;
    wchar_t text[64] = L"untouched";
    EXPECT_EQ(room->GetItemInfo(c.index, &value, text, 64), c.result);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(CString(text), c.result ? LoadResString(c.name) : CString(L"untouched"));
  }
  // A short buffer gets as much as fits, terminated.
  int value = 0;
  // The buffer starts without a terminator, so the check below shows that one was written.
  wchar_t shortText[3] = {L'x', L'x', L'x'};
  ASSERT_TRUE(room->GetItemInfo(0, &value, shortText, 3));
  // A 3-element buffer takes two characters and the terminator.
  EXPECT_EQ(CString(shortText), LoadResString(IDS_MEDIA_CATEGORY_ALL).Left(2));
}

TEST_F(MediaRoomListTest, TheUpOneLevelItemLeadsTheSceneViewAndIsNeverSelected) {
  VIDEOENTITY* video = VideoWithScenes(L"clip", 3);
  room->SwitchView(CMediaRoom::kSceneView, L"clip");
  ASSERT_EQ(room->GetMediaView(), CMediaRoom::kSceneView);
  EXPECT_EQ(room->GetSceneVideo(), video);
  EXPECT_EQ(Shown(), "..,clip1,clip2,clip3");
  EXPECT_EQ(room->GetItemCount(TRUE), 3);  // the scenes, not the list items

  struct SelectionCase {
    const char* name;
    std::initializer_list<int> items;
    int count;
    int first;
  };
  // The up-one-level item at index 0 is left out of both the count and the first selected item.
  // Selecting it with scene 2 counts one and reports 2.
  const SelectionCase cases[] = {{"only the up-one-level item", {0}, 0, -1},
                                 {"it and a scene", {0, 2}, 1, 2},
                                 {"two scenes", {1, 3}, 2, 1},
                                 {"nothing", {}, 0, -1}};
  for (const SelectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    Select(c.items);
    EXPECT_EQ(room->GetSelectedCount(), c.count);
    ENTITY* entity = nullptr;
    EXPECT_EQ(room->GetNextSelected(-1, &entity), c.first);
    if (c.first >= 0) {
      EXPECT_EQ(entity, room->Shown()[static_cast<std::size_t>(c.first)]);
    }
  }

  // Neither deletion nor clearing frees it.
  EXPECT_FALSE(room->DeleteListItem(0, FALSE));
  EXPECT_EQ(room->Shown().front(), room->GetUpOneLevelItem());
  room->ClearMedia(FALSE);
  // After clearing, the item still exists with its name "..".
  ASSERT_NE(room->GetUpOneLevelItem(), nullptr);
  EXPECT_STREQ(room->GetUpOneLevelItem()->m_szName, L"..");
}

TEST_F(MediaRoomListTest, SelectRangeChecksItsEnds) {
  for (const wchar_t* file : {L"a", L"b", L"c", L"d"}) room->Add(Photo(file));
  struct RangeCase {
    const char* name;
    int first, last;
    BOOL keep;
    BOOL result;
    int selected;
  };
  // Each case starts with items 0..1 selected. Reversed ends return FALSE and keep those 2. A
  // range wholly outside 0..3 clears the selection, -2..9 is clamped to all 4, and a kept
  // selection grows from 2 to 3.
  const RangeCase cases[] = {{"reversed ends change nothing", 5, 2, FALSE, FALSE, 2},
                             {"both ends before the list clear it", -3, -1, FALSE, TRUE, 0},
                             {"both ends after the list clear it", 4, 9, FALSE, TRUE, 0},
                             {"ends beyond the list are clamped", -2, 9, FALSE, TRUE, 4},
                             {"kept selection grows", 3, 3, TRUE, TRUE, 3}};
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    room->SelectRange(0, 1, FALSE);
    EXPECT_EQ(room->SelectRange(c.first, c.last, c.keep), c.result);
    EXPECT_EQ(room->GetSelectedCount(), c.selected);
  }
  room->SelectRange(0, 3, FALSE);
  room->DeselectAll();
  EXPECT_EQ(room->GetSelectedCount(), 0);
}

TEST_F(MediaRoomListTest, TheSceneViewNeedsAVideoWithScenesAndFallsBackOnTheSelection) {
  room->Add(Video(L"plain"));
  VIDEOENTITY* other = VideoWithScenes(L"other", 2);
  room->Add(Photo(L"photo"));
  struct ViewCase {
    const char* name;
    std::initializer_list<int> selected;  // list positions: other 0, photo 1, plain 2
    BOOL result;
    VIDEOENTITY* shown;
  };
  // Asking for the scenes of plain, which has none, fails when nothing is selected. With other and
  // photo selected, other is shown in its place.
  const ViewCase cases[] = {{"no scenes and nothing selected", {}, FALSE, nullptr},
                            {"a selected video with scenes stands in", {0, 1}, TRUE, other}};
  for (const ViewCase& c : cases) {
    SCOPED_TRACE(c.name);
    room->SetMediaView(CMediaRoom::kFileView, nullptr);
    ASSERT_EQ(Shown(), "other,photo,plain");
    Select(c.selected);
    EXPECT_EQ(room->SetMediaView(CMediaRoom::kSceneView, room->Shown()[2]), c.result);
    EXPECT_EQ(room->GetSceneVideo(), c.shown);
    EXPECT_EQ(room->GetMediaView(), c.result ? CMediaRoom::kSceneView : CMediaRoom::kFileView);
  }
  // Views that do not exist, or a scene view without a video.
  EXPECT_FALSE(room->SetMediaView(3, nullptr));
  // The scene view needs a video, so a null one fails.
  EXPECT_FALSE(room->SetMediaView(CMediaRoom::kSceneView, nullptr));
  // A folder cannot be left while scenes are shown.
  room->SetShowAll(FALSE);
  // ClearCurrentFolder returns FALSE and the scene view stays.
  EXPECT_FALSE(room->ClearCurrentFolder());
  EXPECT_EQ(room->GetMediaView(), CMediaRoom::kSceneView);
  room->SetShowAll(TRUE);

  // Back in the file view, the video whose scenes were shown is selected alone.
  host.host.MainWindow().Clear();
  // The main window's messages were cleared first, so only the notices of this switch are counted.
  EXPECT_TRUE(room->SetMediaView(CMediaRoom::kFileView, nullptr));
  EXPECT_EQ(room->GetSceneVideo(), nullptr);
  ENTITY* selected = nullptr;
  EXPECT_EQ(room->GetSelectedCount(), 1);
  room->GetNextSelected(-1, &selected);
  EXPECT_EQ(selected, other);
  // Exactly one view-changed notice is sent.
  EXPECT_EQ(host.CountSent(CMediaRoom::kNotifyViewChanged), 1);
}

TEST_F(MediaRoomListTest, DeletingInAFolderTakesItemsOutOfItUnlessFilesGo) {
  struct DeleteCase {
    const char* name;
    BOOL showAll;
    BOOL deleteFiles;
    int left;           // entities in the room afterwards
    bool stillInFolder; // the kept entity still carries the folder key
  };
  // With the folder shown alone, deleting only takes the item out of the folder, and both entities
  // remain. With all items shown, the entity goes. In both cases the other photo keeps its key and
  // is the only one shown.
  const DeleteCase cases[] = {{"inside a folder: out of the folder", FALSE, FALSE, 2, false},
                              {"all items shown: deleted", TRUE, FALSE, 1, false}};
  for (const DeleteCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty room with both photos in folder F.
    room->ClearMedia(FALSE);
    room->Add(Photo(L"/p/a.jpg"))->AddFolderKey(L"F");
    IMAGEENTITY* kept = room->Add(Photo(L"/p/b.jpg"));
    kept->AddFolderKey(L"F");
    room->SetShowAll(c.showAll);
    room->SetCurrentFolder(L"F");
    room->RefreshItems();
    ASSERT_EQ(Shown(), "/p/a.jpg,/p/b.jpg");
    Select({0});
    EXPECT_TRUE(room->DeleteSelected(c.deleteFiles));
    EXPECT_EQ(room->GetItemCount(FALSE), c.left);
    EXPECT_TRUE(kept->HasFolderKey(L"F"));
    EXPECT_EQ(Shown(), "/p/b.jpg");
  }
}

TEST_F(MediaRoomListTest, DeletingTheLastSceneReturnsToTheFileView) {
  VIDEOENTITY* video = VideoWithScenes(L"clip", 2);
  room->SwitchView(CMediaRoom::kSceneView, L"clip");
  // Index 1 is the first scene, because the up-one-level item holds 0.
  Select({1});
  room->DeleteSelected(FALSE);
  // One scene is left, so the scene view stays.
  EXPECT_EQ(room->GetMediaView(), CMediaRoom::kSceneView);
  EXPECT_EQ(Shown(), "..,clip2");
  ASSERT_EQ(video->m_arrScenes.size(), 1u);
  Select({1});
  room->DeleteSelected(FALSE);
  EXPECT_TRUE(video->m_arrScenes.empty());
  // With no scenes left, the room returns to the file view and shows the video again.
  EXPECT_EQ(room->GetMediaView(), CMediaRoom::kFileView);
  EXPECT_EQ(Shown(), "clip");
}

TEST_F(MediaRoomListTest, DestroyingASceneOrAVideoTakesWhatBelongsToIt) {
  VIDEOENTITY* video = VideoWithScenes(L"clip", 3);
  VIDEOENTITY* middle = video->m_arrScenes[1];
  // FALSE searches every scene and finds 10..20 at index 1. TRUE looks only at shown items, and
  // the file view shows no scenes.
  EXPECT_EQ(room->FindSceneIndex(video, 10, 20, FALSE), 1);
  EXPECT_EQ(room->FindSceneIndex(video, 10, 20, TRUE), -1);  // not shown
  EXPECT_TRUE(room->DestroyEntity(middle, FALSE));
  ASSERT_EQ(video->m_arrScenes.size(), 2u);
  EXPECT_EQ(room->FindSceneIndex(video, 10, 20, FALSE), -1);
  // One entity in the room, while the media count covers the video and its two remaining scenes.
  EXPECT_EQ(room->GetItemCount(FALSE), 1);
  EXPECT_EQ(room->GetMediaCount(), 3);
  // Removing every scene of "clip" leaves a media count of 1. An unknown file returns FALSE.
  EXPECT_TRUE(room->RemoveAllScenes(L"clip"));
  EXPECT_EQ(room->GetMediaCount(), 1);
  EXPECT_FALSE(room->RemoveAllScenes(L"none"));
  // A null entity returns FALSE.
  EXPECT_FALSE(room->DestroyEntity(nullptr, FALSE));
}

TEST_F(MediaRoomListTest, ClickingASceneIconOpensTheScenesAndTheUpItemLeadsBack) {
  VideoWithScenes(L"clip", 1);
  room->Add(Photo(L"photo"));
  // A click with nothing selected only tells the panel.
  room->SelectRange(-1, -1, FALSE);
  host.host.MainWindow().Clear();
  // With nothing selected, a click sends one WM_ROOM_ALWAYS_NOTIFY and stays in the file view.
  room->OnClick();
  EXPECT_EQ(host.CountSent(WM_ROOM_ALWAYS_NOTIFY), 1);
  EXPECT_EQ(room->GetMediaView(), CMediaRoom::kFileView);

  // The up-one-level item, clicked with nothing selected, returns.
  room->SwitchView(CMediaRoom::kSceneView, L"clip");
  room->SelectRange(-1, -1, FALSE);
  // Puts the up-one-level item, at index 0 of the scene view, under the pointer.
  room->List()->SetHotItem(0);
  host.host.MainWindow().Clear();
  // The click leaves the scenes and sends one view-entered notice.
  room->OnClick();
  EXPECT_EQ(room->GetMediaView(), CMediaRoom::kFileView);
  EXPECT_EQ(host.CountSent(CMediaRoom::kNotifyViewEntered), 1);

  // The pressed entity decides whether activation reaches the panel.
  room->SelectRange(1, 1, FALSE);
  room->List()->SetHotItem(1);
  room->OnItemPressed();
  EXPECT_EQ(room->GetPressedEntity(), room->Shown()[1]);
  host.host.MainWindow().Clear();
  room->OnItemActivate();
  // Activation after pressing the photo sends one activate notice.
  EXPECT_EQ(host.CountSent(CMediaRoom::kNotifyActivate), 1);
  room->SelectRange(0, 0, FALSE);
  host.host.MainWindow().Clear();
  // With the selection moved to item 0 and no new press, activation sends none.
  room->OnItemActivate();
  EXPECT_EQ(host.CountSent(CMediaRoom::kNotifyActivate), 0);
}

TEST_F(MediaRoomListTest, RemovingFilesThatAreGoneLeavesTheSceneView) {
  VideoWithScenes(L"/nowhere/gone.mp4", 2);
  room->SwitchView(CMediaRoom::kSceneView, L"/nowhere/gone.mp4");
  // The video's path does not exist, so it and its scenes go. The room leaves the scene view with
  // no entities left.
  EXPECT_TRUE(room->RemoveMissingFiles());
  EXPECT_EQ(room->GetMediaView(), CMediaRoom::kFileView);
  EXPECT_EQ(room->GetItemCount(FALSE), 0);
}

TEST_F(MediaRoomListTest, DeleteCategoryListsTheFilesOfAFolderAndKeepsThem) {
  room->Add(Photo(L"/p/a.jpg"))->AddFolderKey(L"F");
  room->Add(Photo(L"/p/b.jpg"));
  room->Add(Video(L"/v/c.mp4|1"))->AddFolderKey(L"F");
  CStringArray files;
  // Returns TRUE and lists the files carrying key F in the order they were added, including the
  // "|1" suffix as stored.
  EXPECT_TRUE(room->DeleteCategory(L"F", &files));
  ASSERT_EQ(files.GetSize(), 2);
  EXPECT_EQ(files[0], L"/p/a.jpg");
  EXPECT_EQ(files[1], L"/v/c.mp4|1");
  // All three entities stay in the room.
  EXPECT_EQ(room->GetItemCount(FALSE), 3);
}

}  // namespace
}  // namespace rooms_test

namespace rooms_test {
namespace {

TEST_F(MediaRoomListTest, TheThumbnailTimerHandsOneFinishedEntityAPerTickToThePanel) {
  IMAGEENTITY* first = room->Add(Photo(L"a"));
  IMAGEENTITY* second = room->Add(Photo(L"b"));
  // Both entities queue as ready. Each tick of the timer hands one to the panel.
  room->OnThumbnailReady(first);
  room->OnThumbnailReady(second);
  host.host.MainWindow().Clear();
  // Three ticks for two entities, so the last tick finds the queue empty and sends nothing.
  for (int tick = 0; tick < 3; ++tick) room->OnThumbnailTimer(kThumbnailTimerId, kThumbnailTimerMs);
  const std::vector<test_host::HostMessage> made = host.Sent(CMediaRoom::kNotifyThumbnailMade);
  ASSERT_EQ(made.size(), 2u);
  // lParam carries the entity pointer, in the order the entities became ready.
  EXPECT_EQ(made[0].lParam, reinterpret_cast<LPARAM>(first));
  EXPECT_EQ(made[1].lParam, reinterpret_cast<LPARAM>(second));
  EXPECT_EQ(room->GetReadyThumbnailCount(), 0);
}

}  // namespace
}  // namespace rooms_test

namespace rooms_test {
namespace {

TEST_F(MediaRoomListTest, DeletingAFileAsksFirstAndTellsThePanelAndTheHost) {
  qv::test::TempFolder folder;
  const auto file = folder / "keep.jpg";
  // A real file on disk, so deleting it has something to remove.
  qv::test::TempFolder::Write(file, "picture");
  const CString path(file.wstring().c_str());
  room->Add(Photo(path.GetString()));
  ScriptedModalPresenter presenter;
  ScopedModalPresenter scoped(&presenter);
  struct AnswerCase {
    const char* name;
    int answer;
    int left;     // items in the room afterwards
    int told;     // deletions reported to the panel and the host
  };
  // Answering IDNO keeps the item and reports nothing. Answering IDYES removes it and sends one of
  // each deletion message.
  const AnswerCase cases[] = {{"the user keeps the file", IDNO, 1, 0}, {"the user deletes it", IDYES, 0, 1}};
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Scripts the answer to the next message box.
    presenter.Expect(ModalRequest::Kind::MessageBox, ModalAnswer::Result(c.answer));
    host.host.MainWindow().Clear();
    Select({0});
    room->DeleteSelected(TRUE);
    EXPECT_EQ(room->GetItemCount(FALSE), c.left);
    EXPECT_EQ(host.CountSent(WM_ROOM_FILE_DELETED), c.told);
    EXPECT_EQ(host.CountSent(CMediaRoom::kFileDeletedMessage), c.told);
  }
  ASSERT_EQ(presenter.Seen().size(), 2u);
  // The first prompt names the file's path and offers Yes and No.
  EXPECT_GE(presenter.Seen()[0].text.Find(path.GetString()), 0);
  EXPECT_TRUE(presenter.Seen()[0].flags & MB_YESNO);
  // Every scripted answer was used as expected.
  EXPECT_TRUE(presenter.Failures().empty());
}

TEST_F(MediaRoomListTest, StereoModeReachesTheMatchingProgramsOrStopsAtTheFirst) {
  struct StereoCase {
    const char* name;
    int program;
    int all;
    int first, second, photo;  // stereo modes afterwards
  };
  // Program 0 with all 0 sets both videos to 3, because S.mp4 and s.mp4 match without regard to
  // case. all -1 stops at the first match. Program 1 changes nothing. The photo keeps its mode of
  // 1 throughout.
  const StereoCase cases[] = {{"every video of the program", 0, 0, 3, 3, 1},
                              {"the first video only", 0, -1, 3, 1, 1},
                              {"another program", 1, 0, 1, 1, 1}};
  for (const StereoCase& c : cases) {
    SCOPED_TRACE(c.name);
    room->ClearMedia(FALSE);
    VIDEOENTITY* first = room->Add(Video(L"/v/S.mp4"));
    VIDEOENTITY* second = room->Add(Video(L"/v/s.mp4"));
    IMAGEENTITY* photo = room->Add(Photo(L"/p/s.jpg"));
    room->SetStereoModeByFile(3, L"/v/s.mp4", c.program, c.all);
    EXPECT_EQ(first->m_nStereoMode, c.first);
    EXPECT_EQ(second->m_nStereoMode, c.second);
    EXPECT_EQ(photo->m_nStereoMode, c.photo);
  }
  room->ClearMedia(FALSE);
  IMAGEENTITY* photo = room->Add(Photo(L"/p/s.jpg"));
  // An upper-case path still finds the photo, which takes mode 2.
  room->SetStereoModeByFile(2, L"/P/S.JPG", 0, 0);
  EXPECT_EQ(photo->m_nStereoMode, 2);
}

}  // namespace
}  // namespace rooms_test
