// What a user of the demo host sees of the panel's room area: the room beside
// the folder manager inside the panel, at the size the host made the panel and
// after the host resized it.

#include <string>

#include "test_support/plugin/library_panel_fixture.h"
#include "library_frame/folder_manager.h"
#include "rooms/templates/text_room.h"

namespace library_test {
namespace {

class RoomAreaTest : public PanelTest {
 protected:
  CRect InPanel(CWnd* wnd) const {
    CRect rect;
    wnd->GetWindowRect(&rect);
    library_->ScreenToClient(&rect);
    return rect;
  }
};

TEST_F(RoomAreaTest, RoomWithItsFolderManagerStaysInsideThePanel) {
  struct Case {
    const char* name;
    CRect resizeTo;  // empty: the panel keeps the size it was made with
  };
  const Case cases[] = {{"AsMade", CRect()}, {"Resized", CRect(0, 0, 900, 640)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CRect made(0, 0, 880, 860);
    library_ = create_(&host_.MainWindow(), layout_.get(), &made);
    ASSERT_NE(library_, nullptr);
    ASSERT_EQ(library_->Initialize(), 1);
    if (!c.resizeTo.IsRectEmpty()) library_->MoveWindow(c.resizeTo, TRUE);
    CRect client;
    library_->GetClientRect(&client);

    // The folder manager opens beside the title room.
    library_->ShowRoom(kRoomTitles);
    CWnd* folders = library_->GetDlgItem(static_cast<int>(kFolderMgrId));
    CWnd* room = library_->GetDlgItem(CTextRoom::kRoomId);
    ASSERT_TRUE(folders->IsWindowVisible());
    ASSERT_TRUE(room->IsWindowVisible());
    const CRect folderRect = InPanel(folders);
    const CRect roomRect = InPanel(room);
    // Left of the room list, below the button bar, a side column, not the whole area.
    EXPECT_EQ(folderRect.left, 50);
    EXPECT_EQ(folderRect.top, 36);
    EXPECT_EQ(folderRect.bottom, client.bottom);
    EXPECT_LT(folderRect.Width(), client.Width() / 2);
    EXPECT_EQ(roomRect, CRect(folderRect.right, 36, client.right, client.bottom));
    // Its add and remove buttons at its bottom, inside it.
    for (UINT id : {11532u, 11533u}) {
      const CRect button = InPanel(folders->GetDlgItem(static_cast<int>(id)));
      CRect inside;
      inside.IntersectRect(button, folderRect);
      EXPECT_EQ(inside, button) << id;
      EXPECT_GT(button.top, folderRect.bottom - 50) << id;
    }

    release_(library_);
    library_ = nullptr;
  }
}

}  // namespace
}  // namespace library_test
