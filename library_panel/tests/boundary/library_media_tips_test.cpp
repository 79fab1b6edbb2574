// The media room's item tip in the real libLibrary.so: the pointer rests on
// an item, its tip names the file; when the items move under the resting
// pointer (one deleted, the list scrolled by the wheel, the list sorted anew
// after a rename) the tip follows the item now under it or goes, never
// naming another item's file.

#include <QImage>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "host_sdk/media/media_name.h"
#include "host_sdk/ui/controls_input.h"
#include "host_sdk/ui/listview.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "test_support/plugin/library_panel_fixture.h"
#include "test_support/plugin/panel_keys_fixture.h"
#include "rooms/media/media_room.h"
#include "rooms/media/media_room_item.h"

namespace library_test {
namespace {

namespace fs = std::filesystem;

constexpr int kPhotos = 40;  // more than a page: the wheel has somewhere to go

class MediaTipTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    ASSERT_NE(CreateInitialized(), nullptr);
    CStringArray paths;
    for (int i = 0; i < kPhotos; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "photo%02d.png", i);
      const fs::path path = media_.path() / name;
      QImage picture(32, 24, QImage::Format_RGB32);
      picture.fill(QColor(6 * i, 90, 200));
      ASSERT_TRUE(picture.save(QString::fromStdString(path.string())));
      paths.Add(CString(path.wstring().c_str()));
    }
    library_->ImportFiles(paths, 0, 1);
    RunImportToEnd();
    library_->ShowRoom(kRoomMedia);
    CVirtualRoom* room = Room(CMediaRoom::kRoomId);
    ASSERT_NE(room, nullptr);
    list_ = dynamic_cast<CListCtrl*>(room->GetDlgItem(CMediaRoom::kRoomId));
    ASSERT_NE(list_, nullptr);
    ASSERT_EQ(list_->GetItemCount(), kPhotos);
  }

  // The file of the list item, as its tip names it.
  CString FileAt(int index) {
    ENTITY* entity = nullptr;
    if (!library_->GetEntity(index, &entity, kRoomMedia, TRUE) || !entity) return CString();
    return DecryptMediaName(static_cast<MEDIAENTITY*>(entity)->m_strFileName);
  }

  // The pointer comes to rest on the item's middle; its tip shows.
  CPoint RestOn(int index) {
    CRect cell;
    EXPECT_TRUE(list_->GetItemRect(index, &cell, LVIR_ICON));
    const CPoint at = cell.CenterPoint();
    POINT screen = at;
    list_->ClientToScreen(&screen);
    host_sdk::SetCursorScreenPos(screen);
    list_->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
    host_.Advance(list_->GetHoverTime());
    return at;
  }

  // A shown tip names the file of the item under the pointer.
  void ExpectTipFollowsOrGoes(const char* after) {
    const CString tip = list_->GetInfoTipText();
    if (tip.IsEmpty()) return;
    const int hot = list_->GetHotItem();
    ASSERT_GE(hot, 0) << after << ": a tip over no item: " << tip.GetString();
    EXPECT_EQ(tip.Find(FileAt(hot)), 0) << after << ": the tip names " << tip.GetString() << " over "
                                          << FileAt(hot).GetString();
  }

  qv::test::TempFolder media_;
  CListCtrl* list_ = nullptr;
  ScriptedModalPresenter presenter_;
  ScopedModalPresenter scoped_{&presenter_};
};

TEST_F(MediaTipTest, TheTipFollowsTheItemUnderTheRestingPointerOrGoes) {
  const struct {
    const char* name;
    std::function<void(CPoint)> change;
  } cases[] = {
      {"the item deleted",
       [this](CPoint) {
         library_->SelectRange(0, 0, FALSE, kRoomMedia, FALSE);
         library_->DeleteSelected(kRoomMedia, 0);
         host_.Pump();
       }},
      {"the wheel turned",
       [this](CPoint at) {
         POINT screen = at;
         list_->ClientToScreen(&screen);
         list_->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-3 * WHEEL_DELTA)),
                            MAKELPARAM(screen.x, screen.y));
         ASSERT_NE(list_->HitTest(at), 0) << "the list did not scroll";
         host_.Pump();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CPoint at = RestOn(0);
    ASSERT_EQ(list_->GetHotItem(), 0);
    ASSERT_EQ(list_->GetInfoTipText().Find(FileAt(0)), 0) << "the tip names the item's file";
    c.change(at);
    ExpectTipFollowsOrGoes(c.name);
  }
  EXPECT_TRUE(presenter_.Failures().empty());
}

// The user's own road: a click on the item, the pointer resting there until
// its tip shows, F2, a new name typed and Enter; the rename sorts the list
// anew under the resting pointer.
class MediaRenameTipTest : public PanelKeysTest {
 protected:
  void SetUp() override {
    PanelKeysTest::SetUp();
    ASSERT_NE(CreateInitialized(), nullptr);
    // Handed over in records, as a host opens its project (an import run
    // leaves the host's window disabled until the host enables it again).
    MediaRoomItemList records;
    for (const char* name : {"apple.png", "berry.png", "cherry.png"}) {
      const fs::path path = media_.path() / name;
      QImage picture(32, 24, QImage::Format_RGB32);
      picture.fill(Qt::darkGreen);
      ASSERT_TRUE(picture.save(QString::fromStdString(path.string())));
      auto* record = new MEDIA_ROOM_ITEM();
      WriteRecordText(record->szFile, CString(path.wstring().c_str()));
      WriteRecordText(record->szName, CString(path.filename().wstring().c_str()));
      records.push_back(record);
    }
    const int reloaded = library_->ReloadMediaRoom(&records);
    for (MEDIA_ROOM_ITEM* record : records) delete record;
    ASSERT_EQ(reloaded, 1);
    ShowRoomAndItsList(kRoomMedia, CMediaRoom::kRoomId);
    ASSERT_EQ(list_->GetItemCount(), 3);
    library_->SortByColumn(0, TRUE, kRoomMedia);
  }
  void TearDown() override {
    EXPECT_TRUE(presenter_.Failures().empty());
    PanelKeysTest::TearDown();
  }

  CString FileAt(int index) {
    ENTITY* entity = nullptr;
    if (!library_->GetEntity(index, &entity, kRoomMedia, TRUE) || !entity) return CString();
    return DecryptMediaName(static_cast<MEDIAENTITY*>(entity)->m_strFileName);
  }

  qv::test::TempFolder media_;
  ScriptedModalPresenter presenter_;
  ScopedModalPresenter scoped_{&presenter_};
};

TEST_F(MediaRenameTipTest, TheTipFollowsTheListSortedAnewAfterF2) {
  ClickItem(0);
  ASSERT_EQ(library_->GetSelectedCount(kRoomMedia), 1);
  const CString renamed = FileAt(0);
  ASSERT_GE(renamed.Find(L"apple"), 0);
  // The pointer stays on the item until its tip shows.
  host_.Advance(list_->GetHoverTime());
  ASSERT_EQ(list_->GetHotItem(), 0);
  ASSERT_EQ(list_->GetInfoTipText().Find(renamed), 0) << "no tip for the item: " << list_->GetInfoTipText().GetString();

  Press(VK_F2);
  ASSERT_EQ(list_->GetEditingItem(), 0);
  for (wchar_t c : std::wstring(L"zucchini")) router_.Char(c);
  Press(VK_RETURN);
  host_.Pump();
  ASSERT_EQ(list_->GetEditingItem(), -1);
  ASSERT_EQ(list_->GetItemText(2, 0), CString(L"zucchini")) << "the rename did not sort the list";
  const CString under = FileAt(0);
  ASSERT_GE(under.Find(L"berry"), 0);

  // A tip still shown names the item now under the pointer, or it went.
  const CString tip = list_->GetInfoTipText();
  if (!tip.IsEmpty()) {
    const int hot = list_->GetHotItem();
    ASSERT_GE(hot, 0) << "a tip over no item: " << tip.GetString();
    EXPECT_EQ(tip.Find(FileAt(hot)), 0) << "the tip names " << tip.GetString() << " over " << FileAt(hot).GetString();
  }

  // The pointer, nudged within the cell as a resting hand does, stays until
  // the tip shows again: the one of the item the sort brought under it.
  CRect cell;
  ASSERT_TRUE(list_->GetItemRect(0, &cell, LVIR_ICON));
  list_->ClientToScreen(&cell);
  router_.MouseMove(cell.CenterPoint() + CPoint(1, 1), 0);
  host_.Advance(list_->GetHoverTime());
  ASSERT_EQ(list_->GetHotItem(), 0);
  EXPECT_EQ(list_->GetInfoTipText().Find(under), 0)
      << "after the sort the tip names \"" << list_->GetInfoTipText().GetString() << "\" over " << under.GetString();
}

}  // namespace
}  // namespace library_test
