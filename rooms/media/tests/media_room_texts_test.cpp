// The media room's texts as the list asks for them: information tips through
// the list's notification, and the column comparators the list sorts with.

#include <gtest/gtest.h>

#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/ui/controls_common.h"
#include "rooms/media/media_room.h"
#include "rooms/media/tests/support/media_entities.h"
#include "test_support/plugin/room_host.h"

namespace rooms_test {
namespace {

class TextsRoom : public CMediaRoom {
 public:
  using CMediaRoom::CMediaRoom;
  RoomCompareFunc Comparator(int column) { return m_mapSortFunc[column]; }
};

class MediaRoomTextsTest : public ::testing::Test {
 protected:
  MediaRoomTextsTest() : room(host.Make<TextsRoom>(1451, 1456, L"MediaRoom")) {}

  // The tip the list shows for the item, and the notification's answer.
  CString Tip(int item) {
    wchar_t text[128] = {};
    NMLVGETINFOTIPW tip{};
    tip.iItem = item;
    tip.pszText = text;
    tip.cchTextMax = static_cast<int>(std::size(text));
    host_sdk::SendNotify(*room->List(), tip.hdr, LVN_GETINFOTIPW);
    return CString(text);
  }

  RoomHost host;
  std::unique_ptr<Open<TextsRoom>> room;
};

TEST_F(MediaRoomTextsTest, TheTipNamesTheFileOrSaysWhereGoingUpLeads) {
  room->Add(Video(L"/v/clip.mp4"));
  room->AddScene(L"/v/clip.mp4", 0, 10, L"first", nullptr);
  room->SwitchView(CMediaRoom::kSceneView, L"/v/clip.mp4");
  ASSERT_EQ(room->Shown().front(), room->GetUpOneLevelItem());
  struct Case {
    const char* name;
    int item;
    CString starts;  // the tip's first line
  };
  const Case cases[] = {{"up one level", 0, LoadResString(IDS_MEDIA_UP_ONE_LEVEL_TIP)},
                        {"a scene", 1, L"/v/clip.mp4\n"},
                        {"past the list", 2, L""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CString tip = Tip(c.item);
    if (c.starts.IsEmpty())
      EXPECT_TRUE(tip.IsEmpty());
    else
      EXPECT_EQ(tip.Left(c.starts.GetLength()), c.starts);
  }
  EXPECT_FALSE(LoadResString(IDS_MEDIA_UP_ONE_LEVEL_TIP).IsEmpty());
}

// Without the list there is no direction to sort in: every comparator answers 0.
TEST_F(MediaRoomTextsTest, ComparatorsWithoutAListLeaveTheOrder) {
  std::unique_ptr<VIDEOENTITY> a(Video(L"/v/a.mp4", 100));
  std::unique_ptr<VIDEOENTITY> b(Video(L"/v/b.mp4", 50));
  a->m_llFileSize = 10;
  b->m_llFileSize = 5;
  for (int column = 0; column < 5; ++column) {
    SCOPED_TRACE(column);
    RoomCompareFunc compare = room->Comparator(column);
    ASSERT_NE(compare, nullptr);
    EXPECT_EQ(compare(a.get(), b.get(), nullptr), 0);
    EXPECT_EQ(compare(b.get(), a.get(), nullptr), 0);
  }
  // With the list, the same pair does order (ascending: a is the longer, larger one).
  room->SortByColumn(2, TRUE);
  EXPECT_EQ(room->Comparator(2)(a.get(), b.get(), room->List()), 1);
}

}  // namespace
}  // namespace rooms_test
