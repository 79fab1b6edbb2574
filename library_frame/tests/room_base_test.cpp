/*
 * Tests the room base window through a TestRoom hosted by RoomFixture, which records the messages
 * the room sends to its parent: list creation and layout, notification gating, selection reporting
 * and ranges, entity lookup, deletion, sorting, renaming, random picks, icon sizing, hover tips,
 * scroll bar sync, view mode and destruction. The room keeps every entity in one array and the
 * listed ones in a second array that backs the owner-data list, and many checks confirm list
 * count, shown array and full array stay in step. List events are simulated by filling a
 * notification header so it appears to come from the room's list and sending it to the room as
 * WM_NOTIFY.
 */
#include "library_frame/room_base.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_sdk/ui/controls_draw.h"
#include "test_support/frame/test_room.h"

namespace library_frame_test {
namespace {

class RoomBaseTest : public ::testing::Test {
 protected:
  // Sends the room a notification as if its list had sent it.
  LRESULT NotifyFromList(NMHDR& header, UINT code) {
    // hwndFrom and idFrom are set to the list's so the room handles it as its own list's
    // notification; callers fill only the extra fields the case needs (iSubItem, iItem or wVKey).
    header.hwndFrom = room().List()->GetSafeHwnd();
    header.idFrom = kTestRoomId;
    header.code = code;
    return room().SendMessage(WM_NOTIFY, kTestRoomId, reinterpret_cast<LPARAM>(&header));
  }
  void ClickColumn(int column) {
    NMLISTVIEW click;
    click.iSubItem = column;
    NotifyFromList(click.hdr, LVN_COLUMNCLICK);
  }
  void HotTrack(int item) {
    NMLISTVIEW track;
    track.iItem = item;
    NotifyFromList(track.hdr, LVN_HOTTRACK);
  }

  TestRoom& room() { return *f.room; }

  RoomFixture f;
};

TEST_F(RoomBaseTest, CreatesAnOwnerDataListBetweenFolderButtonAndScrollBar) {
  ASSERT_NE(room().List(), nullptr);
  ASSERT_NE(room().ScrollBar(), nullptr);
  EXPECT_TRUE(room().List()->GetStyle() & LVS_OWNERDATA);
  CString text;
  room().List()->GetWindowTextW(text);
  EXPECT_EQ(text, L"1451");
  CRect list;
  room().List()->GetWindowRect(&list);
  room().ScreenToClient(&list);
  CRect bar;
  room().ScrollBar()->GetWindowRect(&bar);
  room().ScreenToClient(&bar);
  // The list fills the room's full 300-pixel height, starts right of the left edge and ends where
  // the scroll bar begins, which ends at the room's right edge, 400.
  EXPECT_EQ(list.top, 0);
  EXPECT_EQ(list.bottom, 300);
  EXPECT_GT(list.left, 0);
  EXPECT_EQ(list.right, bar.left);
  EXPECT_EQ(bar.right, 400);
}

TEST_F(RoomBaseTest, NotifyParentReachesTheHostOnlyWhileOnExceptTheAlwaysMessage) {
  room().AddShown({L"a", L"b"});
  // Adding shown items sends one WM_ROOM_ITEMS_CHANGED carrying the room id in wParam and 0 in
  // lParam.
  auto refreshed = f.Sent(WM_ROOM_ITEMS_CHANGED);
  ASSERT_EQ(refreshed.size(), 1u);
  EXPECT_EQ(refreshed[0].wParam, kTestRoomId);
  EXPECT_EQ(refreshed[0].lParam, 0);

  // EnableNotify returns the previous state, TRUE here and FALSE when turned back on. While off,
  // RefreshItems sends nothing but WM_ROOM_ALWAYS_NOTIFY still goes through with its lParam.
  EXPECT_TRUE(room().EnableNotify(FALSE));
  EXPECT_FALSE(room().IsNotifyEnabled());
  room().RefreshItems();
  room().NotifyParent(WM_ROOM_ALWAYS_NOTIFY, 7);
  EXPECT_EQ(f.CountSent(WM_ROOM_ITEMS_CHANGED), 1);
  ASSERT_EQ(f.CountSent(WM_ROOM_ALWAYS_NOTIFY), 1);
  EXPECT_EQ(f.Sent(WM_ROOM_ALWAYS_NOTIFY)[0].lParam, 7);

  EXPECT_FALSE(room().EnableNotify(TRUE));
  room().RefreshItems();
  EXPECT_EQ(f.CountSent(WM_ROOM_ITEMS_CHANGED), 2);
}

TEST_F(RoomBaseTest, SelectionChangeIsReportedOnTheClickThatFollowsIt) {
  room().AddShown({L"a", L"b", L"c"});
  // Selecting alone sends nothing; the change is reported on the next NM_CLICK, once per change.
  room().SelectRange(1, 1, FALSE);
  EXPECT_EQ(f.CountSent(WM_ROOM_SELECTION_CHANGED), 0);
  NMHDR click;
  NotifyFromList(click, NM_CLICK);
  EXPECT_EQ(f.CountSent(WM_ROOM_SELECTION_CHANGED), 1);
  // Nothing changed since: the next click says nothing.
  NotifyFromList(click, NM_CLICK);
  EXPECT_EQ(f.CountSent(WM_ROOM_SELECTION_CHANGED), 1);

  // A key release reports it too, but not the Delete key.
  room().SelectRange(2, 2, FALSE);
  NMLVKEYDOWN key;
  key.wVKey = VK_DELETE;
  // Releasing Delete leaves the change to item 2 unreported; the later release of the Down key
  // reports the pending change, raising the count to 2.
  NotifyFromList(key.hdr, LVN_LIST_KEYUP);
  EXPECT_EQ(f.CountSent(WM_ROOM_SELECTION_CHANGED), 1);
  room().SelectRange(0, 0, FALSE);
  key.wVKey = VK_DOWN;
  NotifyFromList(key.hdr, LVN_LIST_KEYUP);
  EXPECT_EQ(f.CountSent(WM_ROOM_SELECTION_CHANGED), 2);
}

struct RangeCase {
  const char* name;
  std::vector<int> before;
  int first, last;
  BOOL keep;
  BOOL result;
  std::vector<int> after;
};

TEST_F(RoomBaseTest, SelectRangeCases) {
  room().AddShown({L"0", L"1", L"2", L"3", L"4", L"5"});
  // Each case first clears with -1,-1 and builds its starting selection with keep TRUE. The range
  // is clipped to items 0 to 5, a range starting past the end clears, and first greater than last
  // returns FALSE with the selection untouched.
  const RangeCase cases[] = {
      {"range", {}, 1, 3, FALSE, TRUE, {1, 2, 3}},
      {"replaces", {0, 5}, 2, 3, FALSE, TRUE, {2, 3}},
      {"keeps", {0, 5}, 2, 3, TRUE, TRUE, {0, 2, 3, 5}},
      {"clipped at both ends", {}, -4, 99, FALSE, TRUE, {0, 1, 2, 3, 4, 5}},
      {"minus one to minus one clears", {1, 2}, -1, -1, FALSE, TRUE, {}},
      {"beyond the end clears", {1}, 6, 9, FALSE, TRUE, {}},
      {"reversed changes nothing", {1, 4}, 2, 1, FALSE, FALSE, {1, 4}},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    room().SelectRange(-1, -1, FALSE);
    for (int i : c.before) room().SelectRange(i, i, TRUE);
    EXPECT_EQ(room().SelectRange(c.first, c.last, c.keep), c.result);
    EXPECT_EQ(room().Selected(), c.after);
  }
}

TEST_F(RoomBaseTest, SingleSelectionStyleSelectsOnlyTheFirstAndRefusesSelectAll) {
  room().AddShown({L"0", L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8", L"9"});
  EXPECT_TRUE(room().SelectAll());
  EXPECT_EQ(room().GetSelectedCount(), 10);
  // With LVS_SINGLESEL a range 3 to 9 selects only its first item, 3, and SelectAll refuses.
  room().List()->ModifyStyle(0, LVS_SINGLESEL);
  EXPECT_TRUE(room().SelectRange(3, 9, FALSE));
  EXPECT_EQ(room().Selected(), std::vector<int>{3});
  EXPECT_FALSE(room().SelectAll());
}

TEST_F(RoomBaseTest, NextSelectedWalksSelectedItemsWithTheirEntities) {
  room().AddShown({L"a", L"b", L"c", L"d"});
  room().SelectRange(1, 1, FALSE);
  room().SelectRange(3, 3, TRUE);
  ENTITY* entity = nullptr;
  // Starting from -1 walks from the beginning; each call returns the next selected index and fills
  // its entity, and -1 follows the last.
  EXPECT_EQ(room().GetNextSelected(-1, &entity), 1);
  EXPECT_STREQ(entity->m_szName, L"b");
  EXPECT_EQ(room().GetNextSelected(1, &entity), 3);
  EXPECT_STREQ(entity->m_szName, L"d");
  EXPECT_EQ(room().GetNextSelected(3, &entity), -1);
  EXPECT_EQ(room().GetSelectedCount(), 2);
  room().DeselectAll();
  EXPECT_EQ(room().GetSelectedCount(), 0);
}

TEST_F(RoomBaseTest, GetEntityChecksBothArraysBounds) {
  room().AddShown({L"a", L"b"});
  // Add puts an entity in the full array only. GetEntity with TRUE indexes the shown array and
  // with FALSE the full one, each bounds-checked; a null out pointer returns FALSE.
  room().Add(L"hidden");  // in the room, not listed
  ENTITY* entity = nullptr;
  EXPECT_TRUE(room().GetEntity(1, &entity, TRUE));
  EXPECT_STREQ(entity->m_szName, L"b");
  EXPECT_FALSE(room().GetEntity(2, &entity, TRUE));
  EXPECT_TRUE(room().GetEntity(2, &entity, FALSE));
  EXPECT_STREQ(entity->m_szName, L"hidden");
  EXPECT_FALSE(room().GetEntity(3, &entity, FALSE));
  EXPECT_FALSE(room().GetEntity(-1, &entity, FALSE));
  EXPECT_FALSE(room().GetEntity(0, nullptr, FALSE));
  EXPECT_EQ(room().GetItemCount(TRUE), 2);
  EXPECT_EQ(room().GetItemCount(FALSE), 3);

  // A list count ahead of the shown array gives no entity instead of reading past it.
  room().SetVirtualItemCount(5);
  EXPECT_FALSE(room().GetEntity(3, &entity, TRUE));
}

TEST_F(RoomBaseTest, DeleteSelectedDeletesThroughTheRoomAndKeepsListAndArraysInStep) {
  room().AddShown({L"a", L"b", L"c", L"d", L"e"});
  room().SelectRange(1, 2, FALSE);
  room().SelectRange(4, 4, TRUE);
  // Clearing the host's message record makes the items-changed count start at zero for this
  // delete.
  f.host.MainWindow().Clear();
  // Items 1, 2 and 4 are deleted through the room in ascending order, both arrays and the list
  // shrink to a and d, the selection empties and one items-changed message goes out.
  EXPECT_TRUE(room().DeleteSelected(0));
  EXPECT_EQ(room().Log(), (std::vector<std::wstring>{L"delete b", L"delete c", L"delete e"}));
  EXPECT_EQ(room().ShownNames(), (std::vector<std::wstring>{L"a", L"d"}));
  EXPECT_EQ(room().AllNames(), (std::vector<std::wstring>{L"a", L"d"}));
  EXPECT_EQ(room().List()->GetItemCount(), 2);
  EXPECT_EQ(room().GetSelectedCount(), 0);
  EXPECT_EQ(f.CountSent(WM_ROOM_ITEMS_CHANGED), 1);
}

TEST_F(RoomBaseTest, DeleteItemAndDeleteAll) {
  room().AddShown({L"a", L"b", L"c"});
  room().Add(L"hidden");
  // DeleteItem indexes the shown array: 3 is past its three items even though the full array has a
  // fourth.
  EXPECT_FALSE(room().DeleteItem(3));
  EXPECT_FALSE(room().DeleteItem(-1));
  EXPECT_TRUE(room().DeleteItem(0));
  EXPECT_EQ(room().ShownNames(), (std::vector<std::wstring>{L"b", L"c"}));
  EXPECT_EQ(room().List()->GetItemCount(), 2);
  ENTITY* entity = nullptr;
  ASSERT_TRUE(room().GetEntity(0, &entity, TRUE));
  EXPECT_STREQ(entity->m_szName, L"b");

  room().ClearLog();
  // DeleteAllItems also deletes the entity that was never listed, after the shown ones.
  EXPECT_TRUE(room().DeleteAllItems());
  EXPECT_EQ(room().Log(), (std::vector<std::wstring>{L"delete b", L"delete c", L"delete hidden"}));
  EXPECT_TRUE(room().ShownNames().empty());
  EXPECT_EQ(room().List()->GetItemCount(), 0);
  EXPECT_FALSE(room().GetEntity(0, &entity, TRUE));
}

TEST_F(RoomBaseTest, PanelStateStartsAsThePanelExpects) {
  EXPECT_TRUE(room().IsShowAll());
  EXPECT_EQ(room().GetRoomValue(), 0);
  EXPECT_EQ(room().GetLastAdded(), nullptr);
  EXPECT_EQ(room().GetDragItem(), -1) << "no drag image before a drag";
  EXPECT_FALSE(room().IsCategoriesReady()) << "no folder file is written before the categories exist";

  room().SetRoomValue(7);
  EXPECT_EQ(room().GetRoomValue(), 7);
}

TEST_F(RoomBaseTest, LastAddedIsNeverAnEntityThatLeftTheRoom) {
  room().AddShown({L"a", L"b"});
  // The last added stays as long as it is in the room; deleting it, or deleting everything, resets
  // it to null.
  ASSERT_EQ(room().GetLastAdded(), room().Find(L"b"));
  room().DeleteItem(0);
  EXPECT_EQ(room().GetLastAdded(), room().Find(L"b")) << "another item went";
  room().DeleteItem(room().IndexOf(L"b"));
  EXPECT_EQ(room().GetLastAdded(), nullptr);

  room().AddShown({L"c"});
  ASSERT_NE(room().GetLastAdded(), nullptr);
  room().DeleteAllItems();
  EXPECT_EQ(room().GetLastAdded(), nullptr);
}

TEST_F(RoomBaseTest, ColumnClicksSortAscendingThenReverseKeepingTheSelection) {
  room().AddShown({L"delta", L"alpha", L"charlie", L"bravo"});
  room().SelectRange(room().IndexOf(L"charlie"), room().IndexOf(L"charlie"), FALSE);

  // The first click on a column sorts ascending and the selection follows its item, so charlie
  // moves to index 2; clicking the same column again reverses, putting charlie at 1.
  ClickColumn(0);
  EXPECT_EQ(f.CountSent(WM_ROOM_COLUMN_CLICKED), 1);
  EXPECT_EQ(room().ShownNames(), (std::vector<std::wstring>{L"alpha", L"bravo", L"charlie", L"delta"}));
  EXPECT_EQ(room().GetSortColumn(), 0);
  EXPECT_TRUE(room().IsSortAscending());
  EXPECT_EQ(room().Selected(), std::vector<int>{2});
  EXPECT_EQ(room().List()->GetSortArrowColumn(), 0);

  ClickColumn(0);
  EXPECT_EQ(room().ShownNames(), (std::vector<std::wstring>{L"delta", L"charlie", L"bravo", L"alpha"}));
  EXPECT_FALSE(room().IsSortAscending());
  EXPECT_EQ(room().Selected(), std::vector<int>{1});

  // Another column sorts ascending; without a comparator the order stays.
  ClickColumn(2);
  EXPECT_EQ(room().GetSortColumn(), 2);
  EXPECT_TRUE(room().IsSortAscending());
  EXPECT_EQ(room().ShownNames(), (std::vector<std::wstring>{L"delta", L"charlie", L"bravo", L"alpha"}));
  EXPECT_EQ(f.CountSent(WM_ROOM_COLUMN_CLICKED), 3);
}

TEST_F(RoomBaseTest, SortByColumnReturnsThePreviousColumn) {
  room().AddShown({L"b", L"a"});
  // Returns the previously sorted column, -1 before any sort; the same column twice returns
  // itself.
  EXPECT_EQ(room().SortByColumn(0, TRUE), -1);
  EXPECT_EQ(room().SortByColumn(0, TRUE), 0);
  EXPECT_EQ(room().SortByColumn(3, TRUE), 0);
  EXPECT_EQ(room().GetSortColumn(), 3);
}

TEST_F(RoomBaseTest, RenamingStoresAtMost79CharactersAndSortsAgain) {
  room().AddShown({L"b", L"c", L"d"});
  room().SortByColumn(0, TRUE);
  room().SelectRange(2, 2, FALSE);  // "d"
  const std::wstring longName = L"a" + std::wstring(99, L'z');
  // Given a name, RenameItem returns no edit control, stores the first 79 characters and sorts
  // again, so the name starting with "a" moves to index 0.
  EXPECT_EQ(room().RenameItem(2, longName.c_str()), nullptr);
  ENTITY* entity = nullptr;
  ASSERT_TRUE(room().GetEntity(0, &entity, TRUE));
  EXPECT_EQ(std::wstring(entity->m_szName), longName.substr(0, 79));
  // The renamed item moved to the top and is still the one selected.
  EXPECT_EQ(room().Selected(), std::vector<int>{0});

  // Out of range: nothing.
  EXPECT_EQ(room().RenameItem(3, L"x"), nullptr);
  EXPECT_EQ(room().RenameItem(-1, L"x"), nullptr);
}

TEST_F(RoomBaseTest, RenamingWithoutANameStartsTheInPlaceEdit) {
  room().AddShown({L"a", L"b"});
  // A null name opens the list's in-place editor on that item and returns its edit control;
  // cancelling keeps the list out of edit mode for later tests.
  CEdit* edit = room().RenameItem(1, nullptr);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(room().List()->GetEditingItem(), 1);
  EXPECT_EQ(room().List()->GetEditControl(), edit);
  room().List()->CancelEditLabel();
}

TEST_F(RoomBaseTest, RandomEntityComesFromTheRoomsOwnItems) {
  room().AddShown({L"x", L"y", L"z"});
  for (ENTITY* entity : room().Entities()) entity->m_nRoomKind = ROOM_KIND_EFFECT;
  // Seeded with non-null and -5 so the test sees that a failed pick nulls the entity but leaves
  // the index untouched.
  ENTITY* entity = reinterpret_cast<ENTITY*>(1);
  int index = -5;
  EXPECT_FALSE(room().GetRandomEntity(&entity, &index));
  EXPECT_EQ(entity, nullptr);
  EXPECT_EQ(index, -5);

  // With y as the first media item at index 1, picks always land between 1 and 2, so z is eligible
  // though its kind is effect.
  room().Find(L"y")->m_nRoomKind = ROOM_KIND_MEDIA;
  EXPECT_EQ(room().FindFirstItemOfRoomType(), 1);
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(room().GetRandomEntity(&entity, &index));
    EXPECT_GE(index, 1);
    EXPECT_LE(index, 2);
  }
}

struct SpacingCase {
  const char* name;
  int iconWidth;
  int listWidth;
  LONG cx;
};

TEST_F(RoomBaseTest, IconSpacingSharesTheSpareWidth) {
  // The list width is shared among the icons that fit. A zero list width or one narrower than an
  // icon still gives a positive spacing, zero icon width gives 0, and cy stays 97 for icon height
  // 70 in every case.
  const SpacingCase cases[] = {
      {"3 columns, 40 spare", 120, 400, 133},
      {"4 columns, nothing spare", 100, 400, 125},
      {"narrower than one icon", 120, 50, 170},
      {"no width", 120, 0, 240},
      {"no icon width", 0, 400, 0},
  };
  for (const SpacingCase& c : cases) {
    SCOPED_TRACE(c.name);
    room().SetIconSize(c.iconWidth, 70);
    SIZE spacing{};
    EXPECT_EQ(room().CalcIconSpacing(&spacing, c.listWidth, 300), &spacing);
    EXPECT_EQ(spacing.cx, c.cx);
    EXPECT_EQ(spacing.cy, 97);
  }
  EXPECT_EQ(room().CalcIconSpacing(nullptr, 400, 300), nullptr);
}

TEST_F(RoomBaseTest, SizingBuildsTheListsBackgroundAndIconLayout) {
  CRect client;
  room().List()->GetClientRect(&client);
  // The list's background bitmap is built at its client size.
  HBITMAP background = room().List()->GetBackGroundBitmap();
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(host_sdk::BitmapSize(background), client.Size());
  // Sized twice before the next paint: the background fits the last size.
  CRect roomRect;
  room().GetWindowRect(&roomRect);
  CRect larger(0, 0, roomRect.Width() + 50, roomRect.Height() + 20);
  CRect smaller(0, 0, roomRect.Width() - 40, roomRect.Height() - 30);
  room().ResizeRoom(&larger);
  // Two resizes before any paint leave a background of the last size, not the first.
  room().ResizeRoom(&smaller);
  CRect resized;
  room().List()->GetClientRect(&resized);
  EXPECT_EQ(host_sdk::BitmapSize(room().List()->GetBackGroundBitmap()), resized.Size());
  EXPECT_NE(resized.Size(), client.Size());
  CRect original(0, 0, roomRect.Width(), roomRect.Height());
  room().ResizeRoom(&original);
  EXPECT_EQ(room().List()->GetIconRect(0), CRect(0, 0, 100, 80));
  EXPECT_EQ(room().List()->GetIconRect(1), CRect(0, 0, 24, 22));

  // The small layout takes its sizes from the skin's tags.
  room().SetLargeIcons(FALSE);
  EXPECT_EQ(room().List()->GetIconRect(0), CRect(0, 0, 104, 82));
  SIZE spacing{};
  room().CalcIconSpacing(&spacing, client.Width(), client.Height());
  // The spacing applied to the list equals what CalcIconSpacing gives for the list's client size.
  EXPECT_EQ(room().List()->GetIconSpacing(), CSize(spacing));
  room().SetLargeIcons(TRUE);
  EXPECT_EQ(room().List()->GetIconRect(0), CRect(0, 0, 136, 104));
}

TEST_F(RoomBaseTest, LabelRectSitsUnderThePoster) {
  room().SetPoster(CRect(8, 6, 96, 72));
  RECT rect;
  EXPECT_EQ(room().GetItemLabelRect(&rect), &rect);
  // The label keeps the poster's left and right, starts 6 pixels below its bottom (72 + 6 = 78)
  // and is 17 pixels tall (78 + 17 = 95).
  EXPECT_EQ(CRect(rect), CRect(8, 78, 96, 95));
  EXPECT_EQ(room().GetItemLabelRect(nullptr), nullptr);
}

TEST_F(RoomBaseTest, HoverTipFollowsTheHotItemOnTheVirtualClock) {
  room().AddShown({L"a", L"b"});
  // Off: tracking changes nothing.
  HotTrack(1);
  f.host.Advance(300);
  EXPECT_EQ(f.CountSent(WM_ROOM_HOVER_DUE), 0);
  EXPECT_EQ(f.CountSent(WM_ROOM_HOVER_CANCELLED), 0);

  room().EnableHoverTip(TRUE);
  // Hot-tracking sends a cancel for any earlier tip and starts a 300 ms timer; the tip is due at
  // exactly 300 ms and the timer then stops. Tracking the same item again starts nothing.
  HotTrack(1);
  EXPECT_EQ(f.CountSent(WM_ROOM_HOVER_CANCELLED), 1);
  f.host.Advance(299);
  EXPECT_EQ(f.CountSent(WM_ROOM_HOVER_DUE), 0);
  f.host.Advance(1);
  EXPECT_EQ(f.CountSent(WM_ROOM_HOVER_DUE), 1);
  EXPECT_FALSE(room().IsHoverTimerRunning());
  // The same item again: nothing new.
  HotTrack(1);
  f.host.Advance(300);
  EXPECT_EQ(f.CountSent(WM_ROOM_HOVER_DUE), 1);

  // Leaving the list: the panel keeps its tip by answering through the pointer.
  f.host.MainWindow().OnMessage(WM_ROOM_MOUSE_LEFT, [](WPARAM, LPARAM lParam) -> LRESULT {
    *reinterpret_cast<void**>(lParam) = reinterpret_cast<void*>(1);
    return 0;
  });
  const int cancelled = f.CountSent(WM_ROOM_HOVER_CANCELLED);
  room().SendMessage(WM_LIST_MOUSELEAVE, kTestRoomId, 0);
  EXPECT_EQ(f.CountSent(WM_ROOM_MOUSE_LEFT), 1);
  EXPECT_EQ(f.CountSent(WM_ROOM_HOVER_CANCELLED), cancelled);
  f.host.MainWindow().OnMessage(WM_ROOM_MOUSE_LEFT, [](WPARAM, LPARAM) -> LRESULT { return 0; });
  room().SendMessage(WM_LIST_MOUSELEAVE, kTestRoomId, 0);
  EXPECT_EQ(f.CountSent(WM_ROOM_HOVER_CANCELLED), cancelled + 1);

  // A pending hover is cancelled when the tip is turned off.
  HotTrack(0);
  EXPECT_TRUE(room().IsHoverTimerRunning());
  room().EnableHoverTip(FALSE);
  EXPECT_FALSE(room().IsHoverTimerRunning());
  f.host.Advance(300);
  EXPECT_EQ(f.CountSent(WM_ROOM_HOVER_DUE), 1);
  room().SendMessage(WM_LIST_MOUSELEAVE, kTestRoomId, 0);
  EXPECT_EQ(f.CountSent(WM_ROOM_MOUSE_LEFT), 2);
}

TEST_F(RoomBaseTest, FolderButtonAndForwardedMessagesReachThePanel) {
  // A folder-button click becomes WM_ROOM_FOLDER_BUTTON to the parent, and
  // WM_PV_TEMPLATE_INFO_READY is relayed unchanged.
  room().SendMessage(WM_COMMAND, MAKEWPARAM(IDC_ROOM_FOLDER_BUTTON, BN_CLICKED), 0);
  EXPECT_EQ(f.CountSent(WM_ROOM_FOLDER_BUTTON), 1);
  room().SendMessage(WM_PV_TEMPLATE_INFO_READY, 0, 0);
  EXPECT_EQ(f.CountSent(WM_PV_TEMPLATE_INFO_READY), 1);
}

TEST_F(RoomBaseTest, ScrollBarFollowsTheListAndMovesIt) {
  std::vector<std::wstring> names;
  for (int i = 0; i < 40; ++i) names.push_back(L"item " + std::to_wstring(i));
  room().AddShown(names);
  // Without pumping, the list's posted scroll updates would not have reached the bar yet.
  f.host.Pump();  // the list posts its scroll news
  int minimum = 0;
  int maximum = 0;
  room().ScrollBar()->GetRange(minimum, maximum);
  SCROLLINFO info;
  info.fMask = SIF_ALL;
  room().List()->GetScrollInfo(SB_VERT, &info);
  ASSERT_GT(info.nMax, 0);
  EXPECT_EQ(minimum, info.nMin);
  EXPECT_EQ(maximum, info.nMax);
  EXPECT_EQ(room().ScrollBar()->GetStepSize(), 80 + 19);

  // The user drags the bar: the list follows.
  room().ScrollBar()->SetPos(120);
  room().SendMessage(WM_SCROLLBAR_MOVED, IDC_ROOM_SCROLLBAR, 0);
  EXPECT_EQ(room().List()->GetScrollPos(SB_VERT), room().ScrollBar()->GetPos());

  // An empty list resets the bar.
  room().DeleteAllItems();
  room().RefreshItems();
  room().ScrollBar()->GetRange(minimum, maximum);
  EXPECT_EQ(minimum, 0);
  EXPECT_EQ(maximum, 100);
  EXPECT_EQ(room().ScrollBar()->GetPos(), 0);
}

TEST_F(RoomBaseTest, ViewModeSwitchesTheListAndReturnsThePrevious) {
  // No mode is set at first, so -1; each SetViewMode returns the previous mode, 1 giving a report
  // view and 0 an icon view.
  EXPECT_EQ(room().GetViewMode(), -1);
  EXPECT_EQ(room().SetViewMode(1), -1);
  EXPECT_EQ(room().List()->GetViewType(), LVS_REPORT);
  EXPECT_EQ(room().SetViewMode(1), 1);
  EXPECT_EQ(room().SetViewMode(0), 1);
  EXPECT_EQ(room().List()->GetViewType(), LVS_ICON);
}

TEST_F(RoomBaseTest, DestroyingReleasesEntitiesAndTheList) {
  room().AddShown({L"a", L"b"});
  room().Add(L"c");
  // Destroying deletes every entity, shown ones first then the unlisted one, and drops the list.
  EXPECT_TRUE(room().DestroyWindow());
  EXPECT_EQ(room().Log(), (std::vector<std::wstring>{L"delete a", L"delete b", L"delete c"}));
  EXPECT_EQ(room().List(), nullptr);
  EXPECT_EQ(room().GetSafeHwnd(), nullptr);
}

}  // namespace
}  // namespace library_frame_test
