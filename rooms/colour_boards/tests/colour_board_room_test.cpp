/*
 * Drives CColorBoardRoom through a RoomHost test double that records the messages the room sends
 * to its main window, so tests can count them with CountSent and reset them with Clear. Entities()
 * gives the storage order and Shown() the sorted list order. The tests cover adding boards and the
 * duplicate rule, the default set, the state block format and round trip, deleting, drawing,
 * column widths, report texts and tips, renaming, keys, the context menu and dragging.
 */
#include "rooms/colour_boards/colour_board_room.h"

#include <gtest/gtest.h>

#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/storage/archive.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/controls_edit.h"
#include "host_sdk/ui/controls_input.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "test_support/plugin/room_host.h"

namespace rooms_test {
namespace {

// Each test gets a fresh host and room with the room's own id and a second id of 1460.
class ColourBoardRoomTest : public ::testing::Test {
 protected:
  ColourBoardRoomTest() : room(host.Make<CColorBoardRoom>(CColorBoardRoom::kRoomId, 1460, L"ColorBoardRoom")) {}

  // Storage order; the cast assumes every entity is a colour board.
  std::vector<COLORREF> Colours() {
    std::vector<COLORREF> colours;
    for (ENTITY* entity : room->Entities())
      colours.push_back(static_cast<COLORBOARDENTITY*>(entity)->m_crColor);
    return colours;
  }
  // The order the list shows, after sorting.
  std::vector<std::wstring> ShownNames() {
    std::vector<std::wstring> names;
    for (ENTITY* entity : room->Shown()) names.push_back(entity->m_szName);
    return names;
  }
  // Sets the value IsTaggedStateFile reports to Serialize.
  void SetTagged(BOOL tagged) { host.host.BasicSetting().record.bTaggedStateFile = tagged; }

  RoomHost host;
  std::unique_ptr<Open<CColorBoardRoom>> room;
};

TEST_F(ColourBoardRoomTest, AddBoardKeepsOneBoardPerColourAndNamesItByItsComponents) {
  EXPECT_TRUE(room->AddBoard(RGB(10, 20, 30), 100, nullptr, 0));
  EXPECT_TRUE(room->AddBoard(RGB(1, 2, 3), 200, L"Sky", 0));
  // The same colour again, even with another name, adds nothing.
  EXPECT_TRUE(room->AddBoard(RGB(10, 20, 30), 300, L"Again", 0));
  ASSERT_EQ(room->Entities().size(), 2u);
  auto* first = static_cast<COLORBOARDENTITY*>(room->Entities()[0]);
  EXPECT_STREQ(first->m_szName, L"10,20,30");
  EXPECT_EQ(first->m_tmCreated, 100);
  EXPECT_EQ(first->m_nRoomKind, ROOM_KIND_COLORBOARD);
  EXPECT_STREQ(room->Entities()[1]->m_szName, L"Sky");
  // GetItemCount(TRUE) counts the shown items, two after the duplicate is dropped.
  EXPECT_EQ(room->GetItemCount(TRUE), 2);
}

TEST_F(ColourBoardRoomTest, LongNamesAreCutToSeventyNineCharacters) {
  const std::wstring longName(120, L'x');
  room->AddBoard(RGB(5, 5, 5), 0, longName.c_str(), 0);
  // 120 characters go in and 79 remain.
  EXPECT_EQ(std::wstring(room->Entities()[0]->m_szName), std::wstring(79, L'x'));
}

TEST_F(ColourBoardRoomTest, FindColorAnswersPositionOrPresence) {
  room->AddBoard(RGB(0, 0, 200), 0, L"b", 0);
  room->AddBoard(RGB(200, 0, 0), 0, L"a", 0);
  // Sorted by name: "a" is shown first although it came second.
  EXPECT_EQ(room->FindColor(RGB(200, 0, 0), TRUE), 0);
  EXPECT_EQ(room->FindColor(RGB(0, 0, 200), TRUE), 1);
  EXPECT_EQ(room->FindColor(RGB(1, 1, 1), TRUE), -1);
  EXPECT_EQ(room->FindColor(RGB(0, 0, 200), FALSE), 1);
  EXPECT_EQ(room->FindColor(RGB(1, 1, 1), FALSE), 0);
}

TEST_F(ColourBoardRoomTest, DefaultBoardsReplaceWhatWasThere) {
  room->AddBoard(RGB(9, 9, 9), 0, L"old", 0);
  room->ResetDefaultBoards();
  const auto colours = Colours();
  ASSERT_EQ(colours.size(), 31u);
  EXPECT_EQ(colours.front(), RGB(0, 0, 0));
  // Index 8 is the ninth table entry, which shows the table order is kept.
  EXPECT_EQ(colours[8], RGB(31, 1, 255));
  EXPECT_EQ(colours.back(), RGB(255, 255, 255));
  // The board added before the reset is gone.
  EXPECT_EQ(room->FindColor(RGB(9, 9, 9), FALSE), 0);
  // Shown in natural order of their names.
  const auto names = ShownNames();
  EXPECT_EQ(names[0], L"0,0,0");
  EXPECT_EQ(names[1], L"0,120,255");
  EXPECT_EQ(names.back(), L"255,255,255");
}

TEST_F(ColourBoardRoomTest, StateBlockRoundTripsColoursAndTimesButNotNames) {
  room->AddBoard(RGB(1, 2, 3), 1700000000, L"Named", 0);
  room->AddBoard(RGB(4, 5, 6), -5, nullptr, 0);
  SetTagged(FALSE);
  CArchive out;
  room->Serialize(out);
  // Count, then colour and 64-bit time per board.
  EXPECT_EQ(out.Bytes().size(), 4u + 2 * 12u);

  auto other = host.Make<CColorBoardRoom>(CColorBoardRoom::kRoomId, 1460, L"ColorBoardRoom");
  // This board is replaced by the loaded ones.
  other->AddBoard(RGB(7, 7, 7), 0, nullptr, 0);
  // Cleared so only the load's notification is counted.
  host.host.MainWindow().Clear();
  CArchive in(out.Bytes());
  other->Serialize(in);
  EXPECT_TRUE(in.AtEnd());
  ASSERT_EQ(other->Entities().size(), 2u);
  auto* first = static_cast<COLORBOARDENTITY*>(other->Entities()[0]);
  EXPECT_EQ(first->m_crColor, RGB(1, 2, 3));
  EXPECT_EQ(first->m_tmCreated, 1700000000);
  // The stored name "Named" is not saved, so it comes back as "1,2,3".
  EXPECT_STREQ(first->m_szName, L"1,2,3");
  // A negative time survives the 64-bit field.
  EXPECT_EQ(static_cast<COLORBOARDENTITY*>(other->Entities()[1])->m_tmCreated, -5);
  // Loading always tells the panel, even with notifications off.
  EXPECT_EQ(host.CountSent(WM_ROOM_ALWAYS_NOTIFY), 1);
}

TEST_F(ColourBoardRoomTest, TaggedStateBlockStartsWithTheRoomTag) {
  room->AddBoard(RGB(1, 2, 3), 0, nullptr, 0);
  SetTagged(TRUE);
  CArchive out;
  room->Serialize(out);
  CArchive in(out.Bytes());
  CString tag;
  in >> tag;
  EXPECT_EQ(tag, L"ColorBoardRoom");
  DWORD count = 0;
  in >> count;
  EXPECT_EQ(count, 1u);
}

TEST_F(ColourBoardRoomTest, ALoadedRepeatedColourIsAddedOnce) {
  CArchive out;
  out << static_cast<DWORD>(2) << static_cast<DWORD>(RGB(1, 1, 1)) << std::int64_t{1}
      << static_cast<DWORD>(RGB(1, 1, 1)) << std::int64_t{2};
  CArchive in(out.Bytes());
  room->Serialize(in);
  // The repeated colour in the second record is dropped by AddBoard.
  EXPECT_EQ(room->Entities().size(), 1u);
}

TEST_F(ColourBoardRoomTest, ATruncatedBlockIsAnError) {
  CArchive out;
  // A count of 3 needs 36 bytes but only 4 follow, so CheckCount throws before any board is added.
  out << static_cast<DWORD>(3) << static_cast<DWORD>(RGB(1, 1, 1));
  CArchive in(out.Bytes());
  EXPECT_THROW(room->Serialize(in), CArchiveException);
}

TEST_F(ColourBoardRoomTest, DeleteSelectedRemovesOnlyTheSelectedBoards) {
  room->AddBoard(RGB(1, 0, 0), 0, L"a", 0);
  room->AddBoard(RGB(2, 0, 0), 0, L"b", 0);
  room->AddBoard(RGB(3, 0, 0), 0, L"c", 0);
  // Shown positions 0 and 1 are "a" and "b".
  room->SelectRange(0, 1, FALSE);
  EXPECT_TRUE(room->DeleteSelected(0));
  EXPECT_EQ(ShownNames(), std::vector<std::wstring>{L"c"});
  EXPECT_EQ(Colours(), std::vector<COLORREF>{RGB(3, 0, 0)});
}

TEST_F(ColourBoardRoomTest, DrawItemPaintsTheBoardColourInThePoster) {
  room->AddBoard(RGB(200, 10, 20), 0, nullptr, 0);
  POINT offset{};
  HBITMAP bitmap = room->DrawItem(0, &offset);
  ASSERT_NE(bitmap, nullptr);
  // Half the icon width and height of the host's icon size.
  EXPECT_EQ(offset.x, 68);
  EXPECT_EQ(offset.y, 52);
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  HGDIOBJ old = dc.SelectObject(bitmap);
  EXPECT_EQ(dc.GetPixel(20, 20), RGB(200, 10, 20));
  dc.SelectObject(old);
  DeleteObject(bitmap);
  // Index 1 has no board, so no bitmap is made.
  EXPECT_EQ(room->DrawItem(1, nullptr), nullptr);
}


// A list notification as the list sends it to the room.
template <class Info>
LRESULT SendFromList(CColorBoardRoom& room, CListCtrl* list, UINT code, Info& info) {
  // The header names the list as sender, which is what OnNotify checks before handling the
  // message.
  info.hdr.hwndFrom = list->m_hWnd;
  info.hdr.idFrom = static_cast<UINT_PTR>(list->GetDlgCtrlID());
  info.hdr.code = code;
  return room.SendMessage(WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info));
}

TEST_F(ColourBoardRoomTest, ReportColumnsShareTheRoomWidth) {
  // 29 % for the name, 18 % for each component, the rest for the date.
  struct Case {
    int width;
    std::vector<int> columns;
  };
  // For width 1, every factor rounds down to 0 and the date takes the single pixel.
  const Case cases[] = {{1000, {289, 180, 180, 180, 171}}, {600, {173, 108, 108, 108, 103}}, {1, {0, 0, 0, 0, 1}}};
  for (const Case& c : cases) {
    // The left and top offsets must not change the widths, since only the width is used.
    RECT rect{10, 20, 10 + c.width, 320};
    room->ResizeRoom(&rect);
    std::vector<int> widths;
    for (int column = 0; column < 5; ++column) widths.push_back(room->List()->GetColumnWidth(column));
    EXPECT_EQ(widths, c.columns) << c.width;
  }
  // The view the list had stays.
  EXPECT_EQ(room->List()->GetStyle() & LVS_TYPEMASK, LVS_ICON);
}

TEST_F(ColourBoardRoomTest, ReportTextsAndTipsTellTheComponentsAndTheDay) {
  std::tm day{};
  day.tm_year = 2024 - 1900;
  day.tm_mon = 2;
  day.tm_mday = 7;
  // Noon with tm_isdst -1 lets mktime settle daylight time without moving the date; tm_mon 2 is
  // March.
  day.tm_hour = 12;
  day.tm_isdst = -1;
  room->AddBoard(RGB(12, 34, 56), std::mktime(&day), L"Sea", 0);
  CListCtrl* list = room->List();
  EXPECT_EQ(list->GetItemText(0, 0), L"Sea");
  EXPECT_EQ(list->GetItemText(0, 1), L"12");
  EXPECT_EQ(list->GetItemText(0, 2), L"34");
  EXPECT_EQ(list->GetItemText(0, 3), L"56");
  EXPECT_EQ(list->GetItemText(0, 4), L"07/03/2024");

  wchar_t buffer[512] = {};
  NMLVGETINFOTIPW tip;
  tip.pszText = buffer;
  tip.cchTextMax = 512;
  tip.iItem = 0;
  SendFromList(*room, list, LVN_GETINFOTIPW, tip);
  // No name line: "Sea" fits, so it is not shortened.
  const CString expected = LoadResString(IDS_BOARD_COL_RED) + L": 12 " + LoadResString(IDS_BOARD_COL_GREEN) +
                           L": 34 " + LoadResString(IDS_BOARD_COL_BLUE) + L": 56\n" +
                           LoadResString(IDS_BOARD_COL_DATE) + L": 07/03/2024\n";
  EXPECT_EQ(CString(buffer), expected);
  // A tip that does not fit is cut, never overrun.
  wchar_t small[6] = {L'x', L'x', L'x', L'x', L'x', L'x'};
  tip.pszText = small;
  // Slot 5 stays untouched: four characters plus a terminator fill slots 0 to 4.
  tip.cchTextMax = 5;
  SendFromList(*room, list, LVN_GETINFOTIPW, tip);
  EXPECT_EQ(CString(small), expected.Left(4));
  EXPECT_EQ(small[5], L'x');
}

TEST_F(ColourBoardRoomTest, RenamingKeepsSeventyNineCharactersAndSortsAgain) {
  room->AddBoard(RGB(1, 0, 0), 0, L"b", 0);
  room->AddBoard(RGB(2, 0, 0), 0, L"c", 0);
  // Shown position 1 is "c".
  room->SelectRange(1, 1, FALSE);
  host.host.MainWindow().Clear();
  // F2 edits the one selected board, its name in the edit.
  room->SendMessage(WM_KEYDOWN, VK_F2, 0);
  CEdit* edit = room->List()->GetEditControl();
  ASSERT_NE(edit, nullptr);
  CString text;
  edit->GetWindowText(text);
  EXPECT_EQ(text, L"c");
  EXPECT_EQ(edit->GetLimitText(), 79u);
  EXPECT_TRUE(room->IsModified());

  edit->SetWindowText(CString(std::wstring(100, L'a').c_str()));
  edit->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_FALSE(room->IsModified());
  EXPECT_EQ(host.CountSent(WM_ROOM_RENAMED), 1);
  // Sorted by name again: the renamed board comes first now.
  EXPECT_EQ(ShownNames(), (std::vector<std::wstring>{std::wstring(79, L'a'), L"b"}));
}

TEST_F(ColourBoardRoomTest, KeysSelectAllAndDeleteTheSelection) {
  room->AddBoard(RGB(1, 0, 0), 0, L"a", 0);
  room->AddBoard(RGB(2, 0, 0), 0, L"b", 0);
  room->AddBoard(RGB(3, 0, 0), 0, L"c", 0);
  host.host.MainWindow().Clear();
  // F2 edits nothing while no single board is selected.
  room->SendMessage(WM_KEYDOWN, VK_F2, 0);
  EXPECT_EQ(room->List()->GetEditControl(), nullptr);

  // The host double's key state is what GetKeyState reports, standing for Ctrl being held.
  host_sdk::SetKeyDown(VK_CONTROL, true);
  room->SendMessage(WM_KEYDOWN, 'A', 0);
  host_sdk::SetKeyDown(VK_CONTROL, false);
  EXPECT_EQ(room->GetSelectedCount(), 3);
  EXPECT_GE(host.CountSent(WM_ROOM_SELECTION_CHANGED), 1);

  room->SelectRange(0, 1, FALSE);
  host.host.MainWindow().Clear();
  room->SendMessage(WM_KEYDOWN, VK_DELETE, 0);
  EXPECT_EQ(Colours(), std::vector<COLORREF>{RGB(3, 0, 0)});
  std::vector<UINT> told;
  for (const auto& m : host.host.MainWindow().Received())
    if (m.message == WM_ROOM_DELETING || m.message == WM_ROOM_ALWAYS_NOTIFY) told.push_back(m.message);
  ASSERT_FALSE(told.empty());
  // DELETING comes first and ALWAYS_NOTIFY last.
  EXPECT_EQ(told.front(), WM_ROOM_DELETING);
  EXPECT_EQ(told.back(), static_cast<UINT>(WM_ROOM_ALWAYS_NOTIFY));
  // Delete with nothing selected does nothing.
  host.host.MainWindow().Clear();
  room->SelectRange(-1, -1, FALSE);
  room->SendMessage(WM_KEYDOWN, VK_DELETE, 0);
  EXPECT_EQ(host.CountSent(WM_ROOM_DELETING), 0);
}

TEST_F(ColourBoardRoomTest, TheContextMenuOffersRenameForOneBoardOnly) {
  room->AddBoard(RGB(1, 0, 0), 0, L"a", 0);
  room->AddBoard(RGB(2, 0, 0), 0, L"b", 0);
  ScriptedModalPresenter presenter;
  ScopedModalPresenter scope(&presenter);
  struct Case {
    const char* name;
    int last;
    UINT renameState;
    UINT chosen;  // a greyed command cannot be chosen: the menu is dismissed
  };
  // 1840 is the rename command and 1838 the add command; 0 dismisses the menu.
  const Case cases[] = {{"one board", 0, MF_ENABLED, 1840}, {"two boards", 1, MF_GRAYED, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    presenter.Reset();
    host.host.MainWindow().Clear();
    room->SelectRange(0, c.last, FALSE);
    presenter.ExpectMenu(c.chosen);
    NMITEMACTIVATE click;
    SendFromList(*room, room->List(), NM_RCLICK, click);
    // Pumped so the command posted by the menu reaches the panel.
    host.host.Pump();
    ASSERT_EQ(presenter.Seen().size(), 1u);
    CGMenu shown(presenter.Seen()[0].menu);
    EXPECT_EQ(shown.GetMenuState(1840, MF_BYCOMMAND) & MF_GRAYED, c.renameState);
    EXPECT_EQ(shown.GetMenuState(1838, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
    EXPECT_EQ(host.CountSent(WM_ROOM_CONTEXT_MENU), 1);
    // The chosen command goes to the panel.
    const auto commands = host.Sent(WM_COMMAND);
    ASSERT_EQ(commands.size(), c.chosen ? 1u : 0u);
    if (c.chosen) {
      EXPECT_EQ(LOWORD(commands[0].wParam), c.chosen);
    }
    EXPECT_TRUE(presenter.Failures().empty());
  }
  // No menu without a selection.
  presenter.Reset();
  room->SelectRange(-1, -1, FALSE);
  NMITEMACTIVATE click;
  SendFromList(*room, room->List(), NM_RCLICK, click);
  EXPECT_TRUE(presenter.Seen().empty());
}

TEST_F(ColourBoardRoomTest, TheReportIconIsTheColourInABlackAndWhiteFrame) {
  room->AddBoard(RGB(200, 10, 20), 0, nullptr, 0);
  // Mode 1 gives the framed swatch.
  room->SetViewMode(1);
  HBITMAP bitmap = room->GetItemBitmap(0);
  ASSERT_NE(bitmap, nullptr);
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  HGDIOBJ old = dc.SelectObject(bitmap);
  EXPECT_EQ(dc.GetPixel(0, 0), RGB(255, 255, 255));
  EXPECT_EQ(dc.GetPixel(1, 1), RGB(0, 0, 0));
  EXPECT_EQ(dc.GetPixel(2, 2), RGB(200, 10, 20));
  // White at (23,21) can only be the outer ring, since everything inside is black or the board
  // colour.
  EXPECT_EQ(dc.GetPixel(23, 21), RGB(255, 255, 255));
  dc.SelectObject(old);
  DeleteObject(bitmap);
  EXPECT_EQ(room->GetItemBitmap(1), nullptr);
}

TEST_F(ColourBoardRoomTest, ADragTellsThePanelOnlyWithBoardsSelected) {
  room->AddBoard(RGB(1, 0, 0), 0, L"a", 0);
  room->AddBoard(RGB(2, 0, 0), 0, L"b", 0);
  NMLISTVIEW drag;
  drag.iItem = 1;
  SendFromList(*room, room->List(), LVN_BEGINDRAG, drag);
  EXPECT_EQ(room->GetDragItem(), 1);
  // Without a selection the item is still recorded but the panel is not told.
  EXPECT_EQ(host.CountSent(WM_ROOM_DRAG_BEGUN), 0);
  room->SelectRange(1, 1, FALSE);
  SendFromList(*room, room->List(), LVN_BEGINDRAG, drag);
  EXPECT_EQ(host.CountSent(WM_ROOM_DRAG_BEGUN), 1);
}

}  // namespace
}  // namespace rooms_test
