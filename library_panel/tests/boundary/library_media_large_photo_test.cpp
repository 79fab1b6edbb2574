// Photos of the sizes cameras make, imported through the panel of the real
// libLibrary.so: each gets its poster (its cell shows the picture, not the
// room's placeholder), and a picture whose data cannot be decoded is named
// to the user in one message once the posters are made.

#include <QColor>
#include <QImage>

#include <chrono>
#include <filesystem>
#include <string>

#include "host_sdk/core/background_work.h"
#include "host_sdk/gdi/gdi.h"
#include "host_sdk/gdi/gdi_qt.h"
#include "host_sdk/gdi/image_mgr.h"
#include "host_sdk/ui/list_ctrl.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "rooms/media/media_room.h"
#include "test_support/media/media_fixtures.h"
#include "test_support/files/temp_folder.h"
#include "test_support/plugin/library_panel_fixture.h"

namespace library_test {
namespace {

namespace fs = std::filesystem;

// Pixels of the cell within a few steps of the colour (JPEG keeps a plain
// colour to within a step or two).
int CountNear(const QImage& cell, QColor colour) {
  int count = 0;
  for (int y = 0; y < cell.height(); ++y)
    for (int x = 0; x < cell.width(); ++x) {
      const QColor p = cell.pixelColor(x, y);
      if (std::abs(p.red() - colour.red()) <= 6 && std::abs(p.green() - colour.green()) <= 6 &&
          std::abs(p.blue() - colour.blue()) <= 6)
        ++count;
    }
  return count;
}

class LibraryMediaLargePhotoTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    ASSERT_NE(Create(), nullptr);
    // The host's picture store, where the posters go.
    library_->SetHostContext(&images_);
    ASSERT_EQ(library_->Initialize(), 1);
  }

  QImage Cell(const CString& name) {
    CVirtualRoom* room = Room(CMediaRoom::kRoomId);
    CListCtrl* list = nullptr;
    for (CWnd* child = room->GetWindow(GW_CHILD); child && !list; child = child->GetWindow(GW_HWNDNEXT))
      list = dynamic_cast<CListCtrl*>(child);
    if (!list) return QImage();
    for (int i = 0; i < list->GetItemCount(); ++i)
      if (list->GetItemText(i, 0) == name) {
        HBITMAP bitmap = room->GetItemBitmap(i);
        QImage cell = host_sdk::ImageFromBitmap(bitmap);
        if (bitmap) ::DeleteObject(static_cast<HGDIOBJ>(bitmap));
        return cell;
      }
    return QImage();
  }

  qv::test::TempFolder folder_;
  const fs::path media_ = folder_.path();
  CImageMgr images_;
  ScriptedModalPresenter presenter;
  ScopedModalPresenter scoped_{&presenter};
};

TEST_F(LibraryMediaLargePhotoTest, CameraSizedPhotosGetTheirPosterAndAnUnreadableOneIsNamed) {
  struct Photo {
    const char* name;
    int width, height;
    unsigned rgb;
  };
  const Photo photos[] = {
      {"camera_54mp.jpg", 9000, 6000, 0xC81E1E},
      {"camera_108mp.jpg", 12000, 9000, 0x1E3CC8},
      {"portrait_54mp.jpg", 6000, 9000, 0x1EB43C},
  };
  for (const Photo& p : photos) host_sdk_media_test::WriteLargeJpeg(media_ / p.name, p.width, p.height, p.rgb);
  const fs::path broken = media_ / "broken.jpg";
  host_sdk_media_test::WriteUndecodableJpeg(broken, 640, 480);

  presenter.ExpectMessageBox(IDOK);
  ImportFilesToEnd({media_ / photos[0].name, broken, media_ / photos[1].name, media_ / photos[2].name});
  ASSERT_EQ(library_->GetMediaClipCount(), 4) << "each reads as a photo of its size";
  library_->ShowRoom(0);
  CVirtualRoom* room = Room(CMediaRoom::kRoomId);
  ASSERT_NE(room, nullptr);
  // The posters come back through the room's timer, and the message follows
  // the last one at the timer's next tick.
  // Camera-size posters: minutes, not the default minute, under the thread
  // checker beside other tests.
  ASSERT_TRUE(host_.AdvanceUntil([&] { return !host_sdk::BackgroundWork::Shared().Busy(room); }, 10,
                                 std::chrono::seconds(240)));
  for (int tick = 0; tick < 4; ++tick) {
    host_.Advance(50);
    host_.Pump();
  }

  SIZE poster{};
  ASSERT_NE(library_->GetRoomPosterSize(&poster), nullptr);
  ASSERT_GT(poster.cx, 0);
  for (const Photo& p : photos) {
    SCOPED_TRACE(p.name);
    const QImage cell = Cell(CString(p.name));
    ASSERT_FALSE(cell.isNull());
    // The poster, the photo fitted into the poster size, is of the photo's colour.
    const bool wide = 3 * p.width >= 4 * p.height;
    const int area = wide ? poster.cx * (poster.cx * p.height / p.width) : poster.cy * (poster.cy * p.width / p.height);
    EXPECT_GT(CountNear(cell, QColor::fromRgb(p.rgb)), area * 8 / 10) << "the cell shows no poster of the photo";
  }
  EXPECT_TRUE(presenter.Failures().empty());
  ASSERT_EQ(presenter.Seen().size(), 1u) << "one message, for the unreadable picture only";
  EXPECT_EQ(presenter.Seen()[0].kind, ModalRequest::Kind::MessageBox);
  // The plug-in's texts are English only (its string table has no other language).
  EXPECT_EQ(std::wstring(presenter.Seen()[0].text.GetString()),
            L"These pictures cannot be read, so the library shows no picture of them. The files may be damaged.\n\n" +
                broken.wstring());
}

}  // namespace
}  // namespace library_test
