#include "rooms/colour_boards/colour_board_room.h"

#include <gtest/gtest.h>

#include "host_sdk/storage/archive.h"
#include "host_sdk/storage/settings.h"
#include "rooms/test_support/room_host.h"

namespace rooms_test {
namespace {

class ColourBoardRoomTest : public ::testing::Test {
 protected:
  ColourBoardRoomTest() : room(host.Make<CColorBoardRoom>(1455, 1460, L"ColorBoardRoom")) {}

  std::vector<COLORREF> Colours() {
    std::vector<COLORREF> colours;
    for (ENTITY* entity : room->Entities())
      colours.push_back(static_cast<COLORBOARDENTITY*>(entity)->m_crColor);
    return colours;
  }
  std::vector<std::wstring> ShownNames() {
    std::vector<std::wstring> names;
    for (ENTITY* entity : room->Shown()) names.push_back(entity->m_szName);
    return names;
  }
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
  EXPECT_EQ(room->GetItemCount(TRUE), 2);
}

TEST_F(ColourBoardRoomTest, LongNamesAreCutToSeventyNineCharacters) {
  const std::wstring longName(120, L'x');
  room->AddBoard(RGB(5, 5, 5), 0, longName.c_str(), 0);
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
  EXPECT_EQ(colours[8], RGB(31, 1, 255));
  EXPECT_EQ(colours.back(), RGB(255, 255, 255));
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

  auto other = host.Make<CColorBoardRoom>(1455, 1460, L"ColorBoardRoom");
  other->AddBoard(RGB(7, 7, 7), 0, nullptr, 0);
  host.host.MainWindow().Clear();
  CArchive in(out.Bytes());
  other->Serialize(in);
  EXPECT_TRUE(in.AtEnd());
  ASSERT_EQ(other->Entities().size(), 2u);
  auto* first = static_cast<COLORBOARDENTITY*>(other->Entities()[0]);
  EXPECT_EQ(first->m_crColor, RGB(1, 2, 3));
  EXPECT_EQ(first->m_tmCreated, 1700000000);
  EXPECT_STREQ(first->m_szName, L"1,2,3");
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
  EXPECT_EQ(room->Entities().size(), 1u);
}

TEST_F(ColourBoardRoomTest, ATruncatedBlockIsAnError) {
  CArchive out;
  out << static_cast<DWORD>(3) << static_cast<DWORD>(RGB(1, 1, 1));
  CArchive in(out.Bytes());
  EXPECT_THROW(room->Serialize(in), CArchiveException);
}

TEST_F(ColourBoardRoomTest, DeleteSelectedRemovesOnlyTheSelectedBoards) {
  room->AddBoard(RGB(1, 0, 0), 0, L"a", 0);
  room->AddBoard(RGB(2, 0, 0), 0, L"b", 0);
  room->AddBoard(RGB(3, 0, 0), 0, L"c", 0);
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
  EXPECT_EQ(offset.x, 68);
  EXPECT_EQ(offset.y, 52);
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  HGDIOBJ old = dc.SelectObject(bitmap);
  EXPECT_EQ(dc.GetPixel(20, 20), RGB(200, 10, 20));
  dc.SelectObject(old);
  DeleteObject(bitmap);
  EXPECT_EQ(room->DrawItem(1, nullptr), nullptr);
}

}  // namespace
}  // namespace rooms_test
