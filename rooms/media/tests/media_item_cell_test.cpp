// The pictures the media room hands its list: the icon-view cell over the
// panel's strip images, and the report view's type icons from the skin.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include "host_sdk/gdi/gdi_qt.h"
#include "host_sdk/gdi/image_utils.h"
#include "host_sdk/storage/settings.h"
#include "rooms/media/media_room.h"
#include "rooms/media/tests/support/media_entities.h"
#include "test_support/plugin/room_host.h"

namespace rooms_test {
namespace {

const QColor kBase(10, 20, 30);
const QColor kShine(200, 210, 60);

HBITMAP Solid(const QColor& colour, int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(colour);
  return host_sdk::BitmapFromImage(image);
}

// A frame image: a solid ring as wide as the nine-part edges, magenta inside.
HBITMAP Ring() {
  QImage image(20, 20, QImage::Format_RGB32);
  image.fill(kShine);
  for (int y = 6; y < 14; ++y)
    for (int x = 6; x < 14; ++x) image.setPixelColor(x, y, QColor(255, 0, 255));
  return host_sdk::BitmapFromImage(image);
}

QImage Take(HBITMAP bitmap) {
  QImage image = host_sdk::ImageFromBitmap(bitmap);
  if (bitmap) DeleteObject(bitmap);
  return image;
}

bool Same(const QColor& a, const QColor& b) { return (a.rgb() & 0xFFFFFF) == (b.rgb() & 0xFFFFFF); }

class MediaItemCellTest : public ::testing::Test {
 protected:
  MediaItemCellTest() : room(host.Make<CMediaRoom>(CMediaRoom::kRoomId, 1456, L"MediaRoom")) {
    HBITMAP base = Solid(kBase, 8, 8);
    HBITMAP shine = Ring();
    room->SetStripBitmaps(base, shine, nullptr, nullptr, nullptr);
    DeleteObject(base);
    DeleteObject(shine);
  }
  ~MediaItemCellTest() override { GetDefaultSetting()->showShadowIndication = FALSE; }

  void SetState(int item, bool selected, bool hot) {
    room->List()->SetItemState(item, selected ? LVIS_SELECTED : 0, LVIS_SELECTED);
    room->List()->SetHotItem(hot ? item : -1);
  }

  RoomHost host;
  std::unique_ptr<Open<CMediaRoom>> room;
};

// With no poster size known every picture fills the poster rectangle
// (8, 6)-(128, 96), so the frame's left edge covers x 4..9 at any height.
TEST_F(MediaItemCellTest, TheFrameShowsOnASelectedOrHotItemButOnlyWhenHotOnTheUpOneLevelItem) {
  VIDEOENTITY* clip = room->Add(Video(L"clip"));
  room->Add(Photo(L"photo"));
  room->Add(Audio(L"tune"));
  room->AddScene(L"clip", 0, 10, L"first", nullptr);

  struct Case {
    const char* name;
    bool sceneView;
    const wchar_t* item;  // display name; ".." the up-one-level item
    bool selected, hot, framed;
  };
  const Case cases[] = {
      {"video, plain", false, L"clip", false, false, false},
      {"video, selected", false, L"clip", true, false, true},
      {"video, hot", false, L"clip", false, true, true},
      {"photo, selected", false, L"photo", true, false, true},
      {"audio, hot", false, L"tune", false, true, true},
      {"audio, plain", false, L"tune", false, false, false},
      {"scene, selected", true, L"first", true, false, true},
      {"up one level, selected", true, L"..", true, false, false},
      {"up one level, hot", true, L"..", false, true, true},
      {"up one level, selected and hot", true, L"..", true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.sceneView != (room->GetMediaView() == CMediaRoom::kSceneView))
      room->SwitchView(c.sceneView ? CMediaRoom::kSceneView : CMediaRoom::kFileView, L"clip");
    int item = -1;
    for (std::size_t i = 0; i < room->Shown().size(); ++i)
      if (CString(room->Shown()[i]->m_szName) == c.item) item = static_cast<int>(i);
    ASSERT_GE(item, 0);
    SetState(item, c.selected, c.hot);
    const QImage cell = Take(room->GetItemBitmap(item));
    ASSERT_EQ(cell.size(), QSize(136, 104 + 19));
    EXPECT_TRUE(Same(cell.pixelColor(2, 60), kBase)) << "the strip lies under the whole cell";
    for (const QPoint at : {QPoint(5, 50), QPoint(68, 3), QPoint(130, 50)})
      EXPECT_EQ(Same(cell.pixelColor(at), kShine), c.framed) << at.x() << "," << at.y();
    // The frame leaves the picture inside it alone.
    EXPECT_FALSE(Same(cell.pixelColor(68, 51), kShine));
  }
  EXPECT_EQ(clip->m_arrScenes.size(), 1u);
}

TEST_F(MediaItemCellTest, TheShadowMarkFollowsTheHostSetting) {
  VIDEOENTITY* clip = room->Add(Video(L"clip"));
  clip->m_nShadowState = 2;
  // The mark sits at the poster rectangle's left edge, at the picture's bottom.
  const QPoint inMark(8 + 10, 96 - 10);
  SetState(0, false, false);
  GetDefaultSetting()->showShadowIndication = FALSE;
  const QImage off = Take(room->GetItemBitmap(0));
  GetDefaultSetting()->showShadowIndication = TRUE;
  const QImage on = Take(room->GetItemBitmap(0));
  clip->m_nShadowState = 0;
  const QImage none = Take(room->GetItemBitmap(0));
  EXPECT_NE(on.pixel(inMark), off.pixel(inMark));
  EXPECT_EQ(none.pixel(inMark), off.pixel(inMark));
}

// The report view shows the skin's type icon of the item, drawn with magenta
// left out, over the small icon size.
TEST_F(MediaItemCellTest, TheReportViewShowsTheTypeIconOfEachKind) {
  VIDEOENTITY* clip = room->Add(Video(L"clip"));
  room->Add(Photo(L"photo"));
  room->Add(Audio(L"tune"));
  VIDEOENTITY* withScenes = room->Add(Video(L"marked"));
  withScenes->m_bCustomScenesPending = 1;
  room->SetViewMode(1);
  ASSERT_EQ(room->GetViewMode(), 1);

  struct Case {
    const char* name;
    const wchar_t* item;
    const wchar_t* tag;
    bool sceneDetail;
  };
  const Case cases[] = {{"video", L"clip", L"IDC_IMG_REPORT_VIDEO", false},
                        {"photo", L"photo", L"IDC_IMG_REPORT_PHOTO", false},
                        {"audio", L"tune", L"IDC_IMG_REPORT_MUSIC", false},
                        {"video with scenes to come", L"marked", L"IDC_IMG_REPORT_VIDEO", true}};
  const wchar_t* const allTags[] = {L"IDC_IMG_REPORT_VIDEO", L"IDC_IMG_REPORT_PHOTO", L"IDC_IMG_REPORT_MUSIC",
                                    L"IDC_IMG_REPORT_FOLDER_U"};
  const CRect detail = [&] {
    CRect rect;
    host.layout->GetRectTag(L"IDC_LIBRARY_SUBICON_DETAIL", rect);
    return rect;
  }();
  ASSERT_FALSE(detail.IsRectEmpty());
  // Does every non-magenta pixel of the skin image show where it was copied?
  auto shows = [&](const QImage& drawn, const wchar_t* tag) {
    // The skin keeps its pictures: copied, not taken.
    const QImage icon = host_sdk::ImageFromBitmap(host.layout->LoadImageTag(tag));
    if (icon.isNull()) return false;
    int compared = 0;
    for (int y = 0; y < std::min(icon.height(), drawn.height()); ++y)
      for (int x = 0; x < std::min(icon.width(), drawn.width()); ++x) {
        const QColor p = icon.pixelColor(x, y);
        if (Same(p, QColor(255, 0, 255))) continue;
        if (!Same(drawn.pixelColor(x, y), p)) return false;
        ++compared;
      }
    return compared > 0;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int item = -1;
    for (std::size_t i = 0; i < room->Shown().size(); ++i)
      if (CString(room->Shown()[i]->m_szName) == c.item) item = static_cast<int>(i);
    ASSERT_GE(item, 0);
    const QImage drawn = Take(room->GetItemBitmap(item));
    ASSERT_EQ(drawn.size(), QSize(24, 22));
    // The scene box covers the icon where the skin puts it.
    if (!c.sceneDetail) {
      for (const wchar_t* tag : allTags) EXPECT_EQ(shows(drawn, tag), tag == CString(c.tag)) << WideToUtf8(tag);
    }
    for (const QPoint at : {QPoint(detail.left, detail.top), QPoint(detail.right - 1, detail.bottom - 1)})
      EXPECT_EQ(Same(drawn.pixelColor(at), QColor(255, 235, 133)), c.sceneDetail);
  }

  // In the scene view the up-one-level item leads; drawing its icon drops its selection.
  room->AddScene(L"clip", 0, 10, L"first", nullptr);
  room->SwitchView(CMediaRoom::kSceneView, L"clip");
  ASSERT_EQ(room->Shown().front(), room->GetUpOneLevelItem());
  room->List()->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  room->List()->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  const QImage up = Take(room->GetItemBitmap(0));
  ASSERT_EQ(up.size(), QSize(24, 22));
  EXPECT_TRUE(shows(up, L"IDC_IMG_REPORT_FOLDER_U"));
  EXPECT_FALSE(shows(up, L"IDC_IMG_REPORT_VIDEO"));
  EXPECT_EQ(room->List()->GetItemState(0, LVIS_SELECTED), 0u);
  EXPECT_EQ(room->List()->GetItemState(1, LVIS_SELECTED), static_cast<UINT>(LVIS_SELECTED));

  // Nothing past the list, nor in views other than icons and report.
  EXPECT_EQ(room->GetItemBitmap(static_cast<int>(room->Shown().size())), nullptr);
  room->SetViewMode(2);
  EXPECT_EQ(room->GetItemBitmap(1), nullptr);
  EXPECT_EQ(clip->m_arrScenes.size(), 1u);
}

}  // namespace
}  // namespace rooms_test
