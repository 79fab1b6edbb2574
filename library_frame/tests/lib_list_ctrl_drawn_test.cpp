/*
 * Paints the owner-drawn list control into a QImage and samples pixels to check selection frames,
 * rows the callback refuses, icon-view caption insets, blocked header dividers, key notifications
 * and hot-item tracking. The draw callback gives each row a 16x16 green board unless the row is in
 * g_undrawn.
 */
#include "library_frame/lib_list_ctrl_drawn.h"

#include <gtest/gtest.h>

#include <QImage>
#include <set>

#include "test_support/host/test_host.h"
#include "host_sdk/gdi/gdi_paint_tree.h"
#include "host_sdk/gdi/gdi_qt.h"
#include "host_sdk/gdi/image_utils.h"

namespace {

// Background fill for the image, so pixels the list never painted can be told apart.
constexpr QRgb kFill = 0xFF123456;
// Kept global because the draw callback is a plain function pointer. SetUp clears it.
std::set<int> g_undrawn;

BOOL DrawItem(int item, HBITMAP* bitmap, CWnd*) {
  // Returning FALSE refuses the row, which is then left with only the tiled background.
  if (g_undrawn.count(item)) return FALSE;
  *bitmap = CreateColorBoardImage(RGB(0, 200, 0), 16, 16);
  return TRUE;
}

class DrawnListTest : public ::testing::Test {
 protected:
  void SetUp() override { g_undrawn.clear(); }
  void Make(DWORD view, const CRect& rect) {
    ASSERT_TRUE(list_.Create(WS_CHILD | WS_VISIBLE | view, rect, &host_.MainWindow(), 77));
    list_.SetDrawItemCallback(&DrawItem, &host_.MainWindow());
  }
  QImage Paint() {
    CRect client;
    list_.GetClientRect(&client);
    QImage image(client.Width(), client.Height(), QImage::Format_RGB32);
    image.fill(kFill);
    CImageDC dc(image);
    host_sdk::PaintWindowTree(list_, dc);
    return image;
  }
  CRect Bounds(int i) {
    CRect r;
    list_.GetItemRect(i, &r, LVIR_BOUNDS);
    return r;
  }
  // Counts a pixel as part of the selection frame when it is strongly blue, with little red or
  // green.
  static bool IsFrame(QRgb p) { return qBlue(p) > 200 && qRed(p) < 40 && qGreen(p) < 40; }

  test_host::TestHost host_;
  CMCliblistctrl list_;
};

TEST_F(DrawnListTest, AdjacentSelectedRowsShareOneFrame) {
  Make(LVS_REPORT | LVS_NOCOLUMNHEADER, CRect(0, 0, 300, 200));
  list_.InsertColumn(0, L"Title", LVCFMT_LEFT, 200);
  for (int i = 0; i < 5; ++i) list_.InsertItem(i, L"row");
  list_.SetIconRect(0, 0, 16, 16, 1);
  list_.SetBackGroundBitmap(CreateColorBoardImage(RGB(128, 128, 128), 10, 10));
  for (int i : {1, 2, 3}) list_.SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
  const QImage image = Paint();
  const int x = 150;  // past the text
  // The block's outer edges only.
  EXPECT_TRUE(IsFrame(image.pixel(x, Bounds(1).top)));
  EXPECT_FALSE(IsFrame(image.pixel(x, Bounds(1).bottom - 1)));
  EXPECT_FALSE(IsFrame(image.pixel(x, Bounds(2).top)));
  EXPECT_FALSE(IsFrame(image.pixel(x, Bounds(2).bottom - 1)));
  EXPECT_FALSE(IsFrame(image.pixel(x, Bounds(3).top)));
  EXPECT_TRUE(IsFrame(image.pixel(x, Bounds(3).bottom - 1)));
  for (int i : {1, 2, 3}) {
    const int y = Bounds(i).CenterPoint().y;
    EXPECT_TRUE(IsFrame(image.pixel(Bounds(i).left, y))) << i;
    EXPECT_TRUE(IsFrame(image.pixel(Bounds(i).right - 1, y))) << i;
    // Inside: the background with a faint blue wash.
    const QRgb inside = image.pixel(x, y);
    EXPECT_GT(qBlue(inside), qRed(inside)) << i;
    // Inside the frame the grey 128 background is tinted, so blue exceeds red while red stays
    // above 90.
    EXPECT_GT(qRed(inside), 90) << i;
  }
  // Unselected rows show the plain background.
  EXPECT_EQ(image.pixel(x, Bounds(0).CenterPoint().y), qRgb(128, 128, 128));
  EXPECT_EQ(image.pixel(x, Bounds(4).top), qRgb(128, 128, 128));
}

TEST_F(DrawnListTest, RowsTheCallbackRefusesAndListsWithoutBackgroundStayUndrawn) {
  Make(LVS_REPORT | LVS_NOCOLUMNHEADER, CRect(0, 0, 300, 200));
  list_.InsertColumn(0, L"Title", LVCFMT_LEFT, 200);
  for (int i = 0; i < 3; ++i) list_.InsertItem(i, L"row");
  list_.SetIconRect(0, 0, 16, 16, 1);
  QImage image = Paint();
  // Without a background bitmap the list draws nothing, and the original fill shows through.
  EXPECT_EQ(image.pixel(5, Bounds(0).CenterPoint().y), kFill);

  list_.SetBackGroundBitmap(CreateColorBoardImage(RGB(128, 128, 128), 10, 10));
  g_undrawn = {1};
  list_.Invalidate();
  image = Paint();
  // Drawn rows carry the callback's picture; the refused one only the tiled background.
  CRect icon;
  list_.GetItemRect(0, &icon, LVIR_ICON);
  EXPECT_EQ(image.pixel(icon.left + 4, Bounds(0).top + 4), qRgb(0, 200, 0));
  list_.GetItemRect(1, &icon, LVIR_ICON);
  EXPECT_EQ(image.pixel(icon.left + 4, Bounds(1).top + 4), qRgb(128, 128, 128));
  EXPECT_EQ(list_.RedrawItems(2, 1, nullptr), FALSE);
}

TEST_F(DrawnListTest, IconViewCaptionIsInsetByATenthOfTheItemHeight) {
  Make(LVS_ICON, CRect(0, 0, 400, 300));
  list_.SetIconSpacing(100, 100);
  list_.InsertItem(0, L"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
  list_.SetIconRect(0, 4, 48, 52, 0);
  list_.SetListTextColor(RGB(255, 255, 255));
  list_.SetBackGroundBitmap(CreateColorBoardImage(RGB(0, 0, 0), 10, 10));
  const QImage image = Paint();
  const CRect b = Bounds(0);
  // The caption may not light any pixel within height/10 columns of either side of the item. The
  // test requires that inset to be more than 2 pixels.
  const int inset = b.Height() / 10;
  ASSERT_GT(inset, 2);
  // The picture sits centred horizontally at the icon rectangle's top.
  EXPECT_EQ(image.pixel(b.left + b.Width() / 2, b.top + 4 + 8), qRgb(0, 200, 0));
  int whiteInside = 0;
  for (int y = b.top + 4 + 16; y < b.top + 4 + 16 + 20 && y < image.height(); ++y) {
    for (int x = b.left; x < b.right; ++x) {
      const bool lit = qRed(image.pixel(x, y)) > 60;
      if (x < b.left + inset || x >= b.right - inset)
        EXPECT_FALSE(lit) << x << "," << y;
      else
        whiteInside += lit;
    }
  }
  EXPECT_GT(whiteInside, 0);
}

TEST_F(DrawnListTest, ColumnDividersCannotBeDraggedAndKeysAreReported) {
  Make(LVS_REPORT, CRect(0, 0, 300, 200));
  list_.InsertColumn(0, L"Title", LVCFMT_LEFT, 120);
  // Returning 1 for both the wide and narrow begin-track and divider-double-click codes blocks the
  // change, so the column keeps its width of 120.
  for (UINT code : {HDN_BEGINTRACKW, HDN_BEGINTRACKA, HDN_DIVIDERDBLCLICKW, HDN_DIVIDERDBLCLICKA}) {
    NMHEADERW info;
    info.iItem = 0;
    EXPECT_EQ(host_sdk::SendNotify(*list_.GetHeaderCtrl(), info.hdr, code), 1) << code;
  }
  EXPECT_EQ(list_.GetColumnWidth(0), 120);

  host_.MainWindow().SetNotifyCapture([](const NMHDR& header, LPARAM lParam) {
    if (header.code != LVN_LIST_KEYUP) return std::any();
    // Stores the virtual key from the list's key-up notification, so the test can check it was
    // VK_DELETE.
    return std::any(static_cast<int>(reinterpret_cast<const NMLISTKEYUP*>(lParam)->wVKey));
  });
  list_.SendMessage(WM_KEYUP, VK_DELETE, 0);
  ASSERT_EQ(host_.MainWindow().CountNotify(LVN_LIST_KEYUP), 1);
  for (const auto& m : host_.MainWindow().Received())
    if (m.isNotify && m.header.code == LVN_LIST_KEYUP) {
      EXPECT_EQ(std::any_cast<int>(m.captured), int(VK_DELETE));
    }
}

TEST_F(DrawnListTest, HotItemFollowsTheMouseAndClearsOnLeave) {
  Make(LVS_REPORT | LVS_NOCOLUMNHEADER, CRect(0, 0, 300, 200));
  list_.InsertColumn(0, L"Title", LVCFMT_LEFT, 200);
  for (int i = 0; i < 3; ++i) list_.InsertItem(i, L"row");
  list_.SetIconRect(0, 0, 16, 16, 1);
  // The hot-spot rectangle covers the icon as part 1. The mouse over the icon gives item 1, part
  // 1. Elsewhere in a row the part is -1, and leaving the list clears the hot item to -1.
  list_.SetHotSpotRect(CRect(0, 0, 16, 16), 1);
  CRect icon;
  list_.GetItemRect(1, &icon, LVIR_ICON);
  list_.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(icon.left + 2, icon.top + 2));
  EXPECT_EQ(list_.GetHotItemIndex(), 1);
  EXPECT_EQ(list_.GetHotPart(), 1);
  EXPECT_GE(host_.MainWindow().CountNotify(NM_HOVER), 1);
  list_.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(150, Bounds(2).CenterPoint().y));
  EXPECT_EQ(list_.GetHotItemIndex(), 2);
  EXPECT_EQ(list_.GetHotPart(), -1);
  list_.SendMessage(WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(list_.GetHotItemIndex(), -1);
}

}  // namespace
