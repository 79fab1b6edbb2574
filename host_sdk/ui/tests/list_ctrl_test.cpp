#include "host_sdk/ui/list_ctrl.h"

#include <gtest/gtest.h>

#include <QImage>

#include "host_sdk/core/clock.h"
#include "host_sdk/ui/controls_edit.h"
#include "host_sdk/gdi/gdi.h"
#include "host_sdk/gdi/gdi_qt.h"
#include "host_sdk/gdi/image_list.h"
#include "host_sdk/core/message_loop.h"
#include "host_sdk/ui/tests/support/control_parent.h"

namespace {

using host_sdk::MessageLoop;
using host_sdk::VirtualClock;
using host_sdk_test::Click;
using host_sdk_test::ControlParent;
using host_sdk_test::Down;
using host_sdk_test::Move;
using host_sdk_test::Up;
using Lines = std::vector<std::string>;

constexpr int kIconW = 100;
constexpr int kIconH = 60;

// Item pictures of one colour each (red rising with the index); remembers
// every handle it gave out.
struct Pictures {
  std::vector<HBITMAP> given;
  bool enabled = true;
  static BOOL Callback(int item, HBITMAP* out, CWnd* context) {
    auto* self = reinterpret_cast<Pictures*>(static_cast<void*>(context));
    if (!self->enabled || !out) return FALSE;
    *out = CreateColorBoardImage(RGB(static_cast<BYTE>(40 + item * 20), 0, 0), kIconW, kIconH + 19);
    self->given.push_back(*out);
    return TRUE;
  }
};

class LibListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_sdk::ResetInputState();
    ASSERT_TRUE(parent.CreateTop(CRect(0, 0, 600, 400)));
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_OWNERDATA | LVS_AUTOARRANGE, CRect(0, 0, 400, 300), &parent,
                            1451));
    ASSERT_TRUE(icons.Create(kIconW, kIconH, ILC_COLOR32, 0, 1));
    list.SetImageList(&icons, LVSIL_NORMAL);
    list.SetIconSpacing(kIconW + 20, kIconH + 27);
    list.SetDrawItemCallback(&Pictures::Callback, reinterpret_cast<CWnd*>(static_cast<void*>(&pictures)));
    list.SetItemCount(12);
    loop.PumpPending();
    parent.Take();
  }

  QImage Paint() {
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    CImageDC dc(image);
    host_sdk::PaintWindowTree(list, dc);
    return image;
  }

  VirtualClock clock;
  MessageLoop loop{clock};
  ControlParent parent;
  Pictures pictures;
  CImageList icons;
  CLibListCtrl list;
};

TEST_F(LibListTest, TellsItsParentOfScrollingKeysLeavingAndPresses) {
  // Posted, so the parent hears of it once the loop runs; and only on a change.
  list.EnsureVisible(11, FALSE);
  EXPECT_TRUE(parent.Take().empty());
  loop.PumpPending();
  EXPECT_EQ(parent.Take(), (Lines{"scroll"}));
  list.EnsureVisible(11, FALSE);
  loop.PumpPending();
  EXPECT_TRUE(parent.Take().empty());

  list.SendMessage(WM_KEYUP, VK_DELETE);
  list.SendMessage(WM_MOUSELEAVE);
  list.EnsureVisible(0, FALSE);
  Click(list, 10, 10);
  host_sdk_test::DoubleClick(list, 10, 10);
  loop.PumpPending();
  EXPECT_EQ(parent.Take(), (Lines{"keyup 46", "leave", "chg 0 ->SF", "pressed 0", "click 0", "pressed 0", "click 0",
                                  "pressed 0", "dblclk 0", "activate 0", "scroll"}));
}

TEST_F(LibListTest, PicturesComeFromTheCallbackAndAreDeletedAfterDrawing) {
  const QImage image = Paint();
  // Item 1 sits in the second cell, its picture centred in the cell.
  RECT icon;
  list.GetItemRect(1, &icon, LVIR_ICON);
  EXPECT_EQ(CRect(icon), CRect(130, 0, 230, 60));
  EXPECT_EQ(image.pixel(icon.left + 5, icon.top + 5) & 0xFFFFFF, 0x3C0000u);  // red 40 + 20
  EXPECT_EQ(image.pixel(icon.left + 5, icon.top + kIconH + 10) & 0xFFFFFF, 0x3C0000u);  // the caption part
  ASSERT_FALSE(pictures.given.empty());
  for (HBITMAP h : pictures.given) EXPECT_EQ(GetObjectType(static_cast<HGDIOBJ>(h)), 0u);

  // Without a picture the item falls back to the plain look: no red.
  pictures.enabled = false;
  const QImage plain = Paint();
  EXPECT_EQ(plain.pixel(icon.left + 5, icon.top + 5) & 0xFF0000, 0xFF0000u);
}

TEST_F(LibListTest, APaintedInPictureStaysUntilTheItemIsRedrawn) {
  HBITMAP frame = CreateColorBoardImage(RGB(0, 0, 200), kIconW, kIconH + 19);
  ASSERT_TRUE(list.DrawItemIcon(1, frame, 0, 0, kIconW, kIconH + 19, 0, nullptr));
  ::DeleteObject(static_cast<HGDIOBJ>(frame));  // the list keeps its own copy
  RECT icon;
  list.GetItemRect(1, &icon, LVIR_ICON);
  EXPECT_EQ(Paint().pixel(icon.left + 5, icon.top + 5) & 0xFFFFFF, 0x0000C8u);
  EXPECT_EQ(Paint().pixel(icon.left + 5, icon.top + 5) & 0xFFFFFF, 0x0000C8u);
  list.RedrawItems(0, list.GetItemCount());
  EXPECT_EQ(Paint().pixel(icon.left + 5, icon.top + 5) & 0xFFFFFF, 0x3C0000u);
}

TEST_F(LibListTest, CaptionAreaJitterHitAndHotSubItem) {
  list.SetItemTextStatus(CRect(6, 68, 95, 83), 1);
  RECT label;
  list.GetItemRect(1, &label, LVIR_LABEL);
  EXPECT_EQ(CRect(label), CRect(136, 68, 225, 83));
  // The edit of a rename sits on the caption area.
  CEdit* edit = list.EditLabel(1);
  ASSERT_NE(edit, nullptr);
  CRect placed;
  edit->GetWindowRect(&placed);
  EXPECT_EQ(placed.TopLeft(), CPoint(136, 68));
  list.CancelEditLabel();

  // Only the caption line and the icon hit, unless the whole picture does.
  EXPECT_EQ(list.HitTest(CPoint(128, 30)), -1);  // left of the icon, inside the cell
  list.SetJitterHitTest(kIconW, kIconH + 19);
  EXPECT_EQ(list.HitTest(CPoint(132, 75)), 1);
  EXPECT_EQ(list.HitTest(CPoint(128, 30)), -1);  // still outside the picture

  // The sub-icon sits at the picture's bottom right corner.
  static const auto subIcon = [](int item, RECT* r, CWnd*) -> BOOL {
    if (item % 2 == 0) return FALSE;
    *r = CRect(kIconW - 16, kIconH - 16, kIconW, kIconH);
    return TRUE;
  };
  list.SetGetSubIconRectCallback(subIcon, nullptr);
  Move(list, 130 + kIconW - 8, kIconH - 8);
  EXPECT_EQ(list.GetHotItem(), 1);
  EXPECT_EQ(list.GetHotSubItem(), 1);
  Move(list, 140, 10);
  EXPECT_EQ(list.GetHotSubItem(), -1);
  Move(list, 10 + kIconW - 8, kIconH - 8);  // item 0 has no sub-icon
  EXPECT_EQ(list.GetHotSubItem(), -1);
  list.SendMessage(WM_MOUSELEAVE);
  EXPECT_EQ(list.GetHotItem(), -1);
}

TEST_F(LibListTest, NewItemsFadeInOnTheAnimationTimer) {
  list.EnableFadeIn(TRUE);
  list.SetItemCount(20);
  EXPECT_TRUE(list.IsAnimating());
  clock.Advance(CLibListCtrl::kFadeTickMs * (CLibListCtrl::kFadeTicks - 1));
  EXPECT_TRUE(list.IsAnimating());
  clock.Advance(CLibListCtrl::kFadeTickMs);
  EXPECT_FALSE(list.IsAnimating());

  list.SetItemCount(30);
  EXPECT_TRUE(list.IsAnimating());
  list.KillAniTimer();
  EXPECT_FALSE(list.IsAnimating());
  list.SetItemCount(10);  // fewer items: nothing to fade
  EXPECT_FALSE(list.IsAnimating());
}

TEST_F(LibListTest, ReportRowsUseTheSubItemTextCallback) {
  list.ModifyStyle(LVS_TYPEMASK, LVS_REPORT);
  list.InsertColumn(0, L"Name", LVCFMT_LEFT, 200);
  list.InsertColumn(1, L"Kind", LVCFMT_LEFT, 150);
  static const auto text = [](int item, int column, wchar_t* out, CWnd*) -> BOOL {
    swprintf(out, CLibListCtrl::kSubItemTextCapacity, L"r%dc%d", item, column);
    return TRUE;
  };
  list.SetDrawSubItemCallback(text, nullptr);
  list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  const QImage image = Paint();
  // The text of row 0 is drawn in the text colour (black) somewhere in column 1.
  bool dark = false;
  for (int x = 205; x < 345; ++x)
    for (int y = 26; y < 40; ++y)
      if ((image.pixel(x, y) & 0xFF) < 0x60) dark = true;
  EXPECT_TRUE(dark);
}

// ---------------------------------------------------------------------------
// CGListCtrl

class GListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_sdk::ResetInputState();
    ASSERT_TRUE(parent.CreateTop(CRect(0, 0, 600, 400)));
    GLISTCTRL_INIT_INFO info;
    info.pParent = &parent;
    info.nID = 4181;
    info.rcWindow = CRect(10, 10, 210, 110);  // 184 wide items, a 16 pixel strip
    info.dwStyle = LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SHOWSELALWAYS;
    ASSERT_TRUE(list.MyCreate(&info));
    list.InsertColumn(0, L"", LVCFMT_LEFT, 184);
    for (int i = 0; i < 10; ++i) {
      CString name;
      name.Format(L"Folder %d", i);
      list.InsertItem(i, name);
    }
    parent.Take();
  }

  VirtualClock clock;
  MessageLoop loop{clock};
  ControlParent parent;
  CGListCtrl list;
};

TEST_F(GListTest, ItsScrollBarSitsInTheStripAndMovesWithTheList) {
  EXPECT_EQ(list.GetItemArea(), CRect(0, 0, 184, 100));
  CGScrollBar* bar = list.GetScrollBar();
  ASSERT_NE(bar, nullptr);
  CRect r;
  bar->GetWindowRect(&r);
  EXPECT_EQ(r, CRect(194, 10, 210, 110));
  // Ten rows of 18, five whole ones to a page: positions 0..5.
  EXPECT_EQ(bar->GetMaxPos(), 5);
  list.EnsureVisible(9, FALSE);
  EXPECT_EQ(bar->GetPos(), 5);

  // Moving the bar scrolls the list.
  Click(*bar, 8, 2);  // above the thumb: a page up
  EXPECT_EQ(list.GetTopIndex(), 0);
  EXPECT_EQ(bar->GetPos(), 0);
  EXPECT_EQ(list.HitTest(CPoint(190, 5)), -1);  // the strip holds no items
}

TEST_F(GListTest, DraggingOneItemOntoAnotherAsksForASwitch) {
  list.EnableDragSwitch(TRUE);
  Down(list, 20, 18 + 5);  // item 1
  Move(list, 20, 3 * 18 + 5, MK_LBUTTON);
  EXPECT_EQ(list.GetDropTarget(), 3);
  EXPECT_EQ(list.GetHotItem(), 3);
  Up(list, 20, 3 * 18 + 5);
  EXPECT_EQ(parent.Take(), (Lines{"chg 1 ->SF", "drag 1", "switch 1>3"}));
  EXPECT_EQ(list.GetDropTarget(), -1);

  // Dropped on itself or with switching off: no switch.
  Down(list, 20, 2 * 18 + 5);
  Move(list, 28, 2 * 18 + 6, MK_LBUTTON);
  Up(list, 28, 2 * 18 + 6);
  list.EnableDragSwitch(FALSE);
  Down(list, 20, 18 + 5);
  Move(list, 20, 4 * 18 + 5, MK_LBUTTON);
  Up(list, 20, 4 * 18 + 5);
  for (const std::string& line : parent.Take()) EXPECT_EQ(line.rfind("switch", 0), std::string::npos) << line;
}

TEST_F(GListTest, NegativeIndexesClearButNeverSelectEveryItem) {
  list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_FALSE(list.SetItemState(-2, LVIS_SELECTED, LVIS_SELECTED));
  EXPECT_FALSE(list.SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED));
  EXPECT_EQ(list.GetSelectedCount(), 1u);
  EXPECT_TRUE(list.SetItemState(-1, 0, LVIS_SELECTED));
  EXPECT_EQ(list.GetSelectedCount(), 0u);
  // No header: the first row starts at the top, the header takes no room.
  CRect header;
  list.GetHeaderCtrl()->GetClientRect(&header);
  EXPECT_EQ(header.Height(), 0);
  RECT row;
  list.GetItemRect(0, &row, LVIR_BOUNDS);
  EXPECT_EQ(row.top, 0);
}

TEST_F(GListTest, RowsAreDrawnOverTheirBackgroundWithTheTextCallback) {
  list.SetItemBkColor(RGB(0x45, 0x44, 0x42));
  static int drawnRows = 0;
  drawnRows = 0;
  list.SetDrawTextCallback(
      [](CDC* dc, int, const RECT* rect, CWnd*) {
        ++drawnRows;
        dc->FillSolidRect(rect->left + 2, rect->top + 2, 4, 4, RGB(0xFF, 0xC8, 0x00));
      },
      nullptr);
  QImage image(200, 100, QImage::Format_RGB32);
  image.fill(Qt::white);
  CImageDC dc(image);
  host_sdk::PaintWindowTree(list, dc);
  EXPECT_EQ(drawnRows, 6);  // five whole rows and part of the sixth
  EXPECT_EQ(image.pixel(100, 10) & 0xFFFFFF, 0x454442u);
  EXPECT_EQ(image.pixel(3, 3) & 0xFFFFFF, 0xFFC800u);
  list.SetProtectedRange(0, 2);
  int first = 9, last = 9;
  list.GetProtectedRange(first, last);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 2);
}

}  // namespace
