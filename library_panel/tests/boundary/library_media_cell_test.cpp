// The pictures the real libLibrary.so draws for an imported photo: the cell
// over the panel's strip images, framed while selected, and the report
// view's type icon from the skin.

#include <QColor>
#include <QImage>

#include <filesystem>
#include <thread>

#include "test_support/plugin/library_panel_fixture.h"
#include "host_sdk/gdi/gdi.h"
#include "host_sdk/gdi/gdi_qt.h"
#include "host_sdk/ui/list_ctrl.h"
#include "rooms/media/media_room.h"

namespace library_test {
namespace {

namespace fs = std::filesystem;

// The skin's colours: the strip under every cell, the shine frame's band,
// and the ink of the report icons.
constexpr QRgb kStripBase = 0x1D2025;
constexpr QRgb kShine = 0xA9B8CC;
constexpr QRgb kInk = 0xE6E8EB;

int Count(const QImage& image, QRgb colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) == colour) ++count;
  return count;
}

QImage Take(HBITMAP bitmap) {
  QImage image = host_sdk::ImageFromBitmap(bitmap);
  if (bitmap) ::DeleteObject(static_cast<HGDIOBJ>(bitmap));
  return image;
}

class MediaCellTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    ASSERT_NE(CreateInitialized(), nullptr);
    const fs::path photo = media_.path() / "photo.png";
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(QString::fromStdString(photo.string())));
    ImportFilesToEnd({photo});
    library_->ShowRoom(0);
    room_ = Room(CMediaRoom::kRoomId);
    ASSERT_NE(room_, nullptr);
    for (CWnd* child = room_->GetWindow(GW_CHILD); child && !list_; child = child->GetWindow(GW_HWNDNEXT))
      list_ = dynamic_cast<CListCtrl*>(child);
    ASSERT_NE(list_, nullptr);
    ASSERT_EQ(list_->GetItemCount(), 1);
  }

  qv::test::TempFolder media_;
  CVirtualRoom* room_ = nullptr;
  CListCtrl* list_ = nullptr;
};

TEST_F(MediaCellTest, ACellLiesOnTheStripAndIsFramedOnlyWhileSelectedOrHot) {
  struct Case {
    const char* name;
    bool selected;
    bool hot;
    bool framed;
  };
  const Case cases[] = {{"plain", false, false, false},
                        {"selected", true, false, true},
                        {"under the cursor", false, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    list_->SetItemState(0, c.selected ? LVIS_SELECTED : 0, LVIS_SELECTED);
    list_->SetHotItem(c.hot ? 0 : -1);
    const QImage cell = Take(room_->GetItemBitmap(0));
    ASSERT_FALSE(cell.isNull());
    EXPECT_EQ(cell.pixel(0, 0) & 0xFFFFFF, kStripBase);
    EXPECT_EQ(cell.pixel(cell.width() - 1, cell.height() - 1) & 0xFFFFFF, kStripBase);
    // The band runs all round the picture: four sides of about 90 pixels or more.
    if (c.framed)
      EXPECT_GT(Count(cell, kShine), 4 * 80);
    else
      EXPECT_EQ(Count(cell, kShine), 0);
  }
}

TEST_F(MediaCellTest, TheReportViewShowsThePhotosTypeIcon) {
  room_->SetViewMode(1);
  const QImage icon = Take(room_->GetItemBitmap(0));
  ASSERT_FALSE(icon.isNull());
  EXPECT_LT(icon.width(), 40) << "the small icon, not a cell";
  EXPECT_GT(Count(icon, kInk), 10) << "the skin's glyph is drawn";
}

}  // namespace
}  // namespace library_test
