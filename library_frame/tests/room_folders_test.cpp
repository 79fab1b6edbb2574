/*
 * Checks the room's folder bookkeeping: each entity keeps an ordered list of folder keys, and
 * adding, removing, renaming and per-key membership edit those lists and raise the room's
 * folder-data-changed flag. The fixture fills the room with four shown entities, one of them in
 * the category "!", and clears the host's main window so later counts of sent messages start from
 * each test's own calls. Tests select rows by index through Select, then read back key lists by
 * entity name and compare the room's refresh counter to tell a silent change from one that refills
 * the list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library_frame/room_base.h"
#include "test_support/frame/test_room.h"

namespace library_frame_test {
namespace {

class RoomFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Rows 0 to 3 hold a, !b, c and d in this order, and the tests address them by these indices.
    room().AddShown({L"a", L"!b", L"c", L"d"});
    f.host.MainWindow().Clear();
  }
  TestRoom& room() { return *f.room; }
  // Copies the key list of the entity Find returns, so comparisons see the keys in their stored
  // order.
  std::vector<CString> Keys(const wchar_t* name) { return room().Find(name)->m_lstFolderKeys; }
  // Clears the whole selection with the -1, -1 range first, so each call replaces the selection
  // instead of extending it, then selects each listed row on its own.
  void Select(std::initializer_list<int> items) {
    room().SelectRange(-1, -1, FALSE);
    for (int i : items) room().SelectRange(i, i, TRUE);
  }

  RoomFixture f;
};

// The second argument of AddSelectedToFolder names a category whose selected entities are skipped;
// an empty category skips none, so a and !b both take Trips here.
TEST_F(RoomFoldersTest, AddingSelectedItemsSkipsThoseInTheFilterCategory) {
  EXPECT_FALSE(room().IsFolderDataChanged());
  Select({0, 1});
  room().AddSelectedToFolder(L"Trips", L"");
  EXPECT_EQ(Keys(L"a"), std::vector<CString>{L"Trips"});
  EXPECT_EQ(Keys(L"!b"), std::vector<CString>{L"Trips"});
  // m_strLastFolderKey records the key most recently added to the entity; a skipped entity keeps
  // its earlier one, as the later check on !b shows.
  EXPECT_EQ(room().Find(L"a")->m_strLastFolderKey, L"Trips");
  EXPECT_TRUE(room().IsFolderDataChanged());

  // "!b" is in category "!": the filter leaves it alone.
  Select({0, 1, 2});
  // Rows a, !b and c are selected; with "!" as the filter only a and c take Work, and a appends it
  // after Trips.
  room().AddSelectedToFolder(L"Work", L"!");
  EXPECT_EQ(Keys(L"a"), (std::vector<CString>{L"Trips", L"Work"}));
  EXPECT_EQ(Keys(L"!b"), std::vector<CString>{L"Trips"});
  EXPECT_EQ(room().Find(L"!b")->m_strLastFolderKey, L"Trips");
  EXPECT_EQ(Keys(L"c"), std::vector<CString>{L"Work"});
  // Adding is silent: nothing refreshed, nothing sent.
  EXPECT_EQ(f.CountSent(WM_ROOM_ITEMS_CHANGED), 0);

  // Adding again never doubles a key; letter case makes another key.
  Select({0});
  room().AddSelectedToFolder(L"Work", L"");
  room().AddSelectedToFolder(L"work", L"");
  EXPECT_EQ(Keys(L"a"), (std::vector<CString>{L"Trips", L"Work", L"work"}));
}

// Unlike adding, removal refills the list once and raises the changed flag.
TEST_F(RoomFoldersTest, RemovingSelectedItemsFromAFolderRefreshes) {
  Select({0, 2});
  room().AddSelectedToFolder(L"Trips", L"");
  // Clearing the flag here means the later true check can only come from the removal.
  room().SetFolderDataChanged(FALSE);
  Select({2});
  const int refreshes = room().refreshCount;
  room().RemoveSelectedFromFolder(L"Trips");
  EXPECT_EQ(Keys(L"a"), std::vector<CString>{L"Trips"});
  EXPECT_TRUE(Keys(L"c").empty());
  EXPECT_EQ(room().refreshCount, refreshes + 1);
  EXPECT_TRUE(room().IsFolderDataChanged());
}

TEST_F(RoomFoldersTest, RenamingTheCurrentFolderFollowsItOtherwiseOnlyTells) {
  Select({0, 1});
  room().AddSelectedToFolder(L"Trips", L"");
  Select({1, 3});
  room().AddSelectedToFolder(L"Work", L"");
  // Making Trips current with show-all off and refreshing leaves only Trips members, a and !b, in
  // the list, which the later ShownNames check relies on.
  room().SetCurrentFolder(L"Trips");
  room().SetShowAll(FALSE);
  room().RefreshItems();
  room().SetFolderDataChanged(FALSE);
  // Clearing the window again keeps the set-up's messages out of the later count of one.
  f.host.MainWindow().Clear();

  // Another folder: keys change, the panel hears 2092, the room is not refilled.
  const int refreshes = room().refreshCount;
  room().RenameFolderKey(L"Work", L"Job");
  EXPECT_EQ(Keys(L"!b"), (std::vector<CString>{L"Trips", L"Job"}));
  EXPECT_EQ(Keys(L"d"), std::vector<CString>{L"Job"});
  EXPECT_EQ(room().refreshCount, refreshes);
  EXPECT_EQ(f.CountSent(WM_ROOM_ITEMS_CHANGED), 1);
  EXPECT_TRUE(room().IsFolderDataChanged());

  // The current folder: the room stays on it under its new name.
  room().RenameFolderKey(L"Trips", L"Holidays");
  EXPECT_EQ(room().GetCurrentFolder(), L"Holidays");
  // Renaming the current folder refills once, and the list is still a and !b because the current
  // folder followed the rename to Holidays.
  EXPECT_EQ(room().refreshCount, refreshes + 1);
  EXPECT_EQ(room().ShownNames(), (std::vector<std::wstring>{L"a", L"!b"}));

  // Into a key the item already holds: one copy, at the tail.
  room().RenameFolderKey(L"Job", L"Holidays");
  // !b held Holidays then Job; renaming Job to Holidays leaves a single Holidays, and d's lone Job
  // becomes Holidays.
  EXPECT_EQ(Keys(L"!b"), std::vector<CString>{L"Holidays"});
  EXPECT_EQ(Keys(L"d"), std::vector<CString>{L"Holidays"});
}

// RemoveFolderKey also reaches an entity that was added without a refresh.
TEST_F(RoomFoldersTest, RemovingAKeyReachesEveryEntityAndAlwaysRefreshes) {
  room().Add(L"not listed")->AddFolderKey(L"Trips");
  room().Find(L"a")->AddFolderKey(L"Trips");
  room().SetFolderDataChanged(FALSE);
  int refreshes = room().refreshCount;
  room().RemoveFolderKey(L"Trips");
  EXPECT_TRUE(Keys(L"a").empty());
  EXPECT_TRUE(Keys(L"not listed").empty());
  EXPECT_EQ(room().refreshCount, refreshes + 1);
  EXPECT_TRUE(room().IsFolderDataChanged());

  // A key no entity holds still refreshes, and the folder's removal still counts.
  room().SetFolderDataChanged(FALSE);
  refreshes = room().refreshCount;
  room().RemoveFolderKey(L"Nobody");
  EXPECT_EQ(room().refreshCount, refreshes + 1);
  EXPECT_TRUE(room().IsFolderDataChanged());
}

// The room holds a, !b, c, d, then a second c at index 4; SetFolderMembership changes only the c
// at index 2.
TEST_F(RoomFoldersTest, MembershipByKeyChangesOnlyTheFirstMatch) {
  room().Add(L"c");  // a second entity with the key "c"
  room().SetFolderMembership(L"c", L"Trips", TRUE);
  const auto& entities = room().Entities();
  EXPECT_EQ(entities[2]->m_lstFolderKeys, std::vector<CString>{L"Trips"});
  EXPECT_TRUE(entities[4]->m_lstFolderKeys.empty());
  EXPECT_TRUE(room().IsFolderDataChanged());

  room().SetFolderMembership(L"C", L"Trips", FALSE);  // keys compare exactly
  EXPECT_EQ(entities[2]->m_lstFolderKeys, std::vector<CString>{L"Trips"});
  room().SetFolderMembership(L"c", L"Trips", FALSE);
  EXPECT_TRUE(entities[2]->m_lstFolderKeys.empty());
}

// The base class's category and folder-view hooks, reached through a CVirtualRoom reference: no
// name and zero items for the category, which counts as the user's, deletion succeeds with no
// keys, and folder view is a plain flag.
TEST_F(RoomFoldersTest, BaseHooksAnswerTheirDefaults) {
  CString name = L"unchanged";
  CVirtualRoom& base = room();
  EXPECT_FALSE(base.GetCategoryName(L"1", name));
  EXPECT_EQ(name, L"unchanged");
  EXPECT_EQ(base.CountCategoryItems(L"1"), 0);
  EXPECT_TRUE(base.IsUserCategory(L"1"));
  CStringArray keys;
  EXPECT_TRUE(base.DeleteCategory(L"1", &keys));
  EXPECT_TRUE(keys.IsEmpty());
  EXPECT_FALSE(base.IsFolderView());
  base.SetFolderView(TRUE);
  EXPECT_TRUE(base.IsFolderView());
}

}  // namespace
}  // namespace library_frame_test
