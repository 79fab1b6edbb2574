/*
 * Tests of the list view control: its geometry, mouse and keyboard selection, hot tracking and
 * hover, owner data, sorted items, label editing, header tracking and behaviour when the parent
 * destroys it mid-notification. SetUp creates the parent window, and each test must then call
 * MakeList, or create the list itself, before touching `list`. Input is driven through the
 * host_sdk_test helpers, and time moves only when the VirtualClock is advanced. The results are
 * checked against both the list's own state and the notification lines that parent.Take() hands
 * back, with `chg i old>new` using S for selected, F for focused and - for neither.
 */
#include "host_sdk/ui/listview.h"

#include <gtest/gtest.h>

#include "host_sdk/core/clock.h"
#include "host_sdk/ui/controls_edit.h"
#include "host_sdk/ui/controls_tooltip.h"
#include "host_sdk/gdi/image_list.h"
#include "host_sdk/core/message_loop.h"
#include "host_sdk/ui/tests/support/control_parent.h"

namespace {

using host_sdk::MessageLoop;
using host_sdk::VirtualClock;
using host_sdk_test::Click;
using host_sdk_test::ControlParent;
using host_sdk_test::Down;
using host_sdk_test::Key;
using host_sdk_test::Move;
using host_sdk_test::Up;
using Lines = std::vector<std::string>;

class ListViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Reset first, so each test starts from the same input state whatever earlier tests left
    // behind.
    host_sdk::ResetInputState();
    ASSERT_TRUE(parent.CreateTop());
  }

  // A 400 x 300 list at (10, 10) with count items named "item <i>".
  void MakeList(DWORD style, int count, DWORD exStyle = 0) {
    // The client area is 400 x 300, and the later geometry expectations are all worked from these
    // two numbers.
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | style, CRect(10, 10, 410, 310), &parent, 77));
    list.SetExtendedStyle(exStyle);
    // An owner-data list holds only a count; its texts and item data come from the parent, as the
    // owner-data test shows with "item 3.1" and 1004.
    if (style & LVS_OWNERDATA) {
      list.SetItemCount(count);
    } else {
      for (int i = 0; i < count; ++i) {
        CString text;
        text.Format(L"item %d", i);
        list.InsertItem(i, text);
      }
    }
    // Report columns are 150 + 100 + 200 = 450 wide in all, which is why rows measure 450 and the
    // horizontal range ends at 449.
    if ((style & LVS_TYPEMASK) == LVS_REPORT) {
      list.InsertColumn(0, L"Name", LVCFMT_LEFT, 150);
      list.InsertColumn(1, L"Size", LVCFMT_RIGHT, 100);
      list.InsertColumn(2, L"Date", LVCFMT_LEFT, 200);
    } else {
      // With cells 120 wide, 400 / 120 gives three cells a row, and rows are 110 apart.
      list.SetIconSpacing(120, 110);
    }
    // Drains the notifications raised while building, so each test sees only the lines its own
    // actions cause.
    parent.Take();
  }

  // Centre of an item's label.
  CPoint At(int item) const {
    RECT r;
    list.GetItemRect(item, &r, LVIR_LABEL);
    // The label centre lies on the item under every view, so clicks made through it hit the item,
    // and in report view they also hit the label that starts a rename.
    return CRect(r).CenterPoint();
  }
  void ClickItem(int item, WPARAM keys = 0) {
    const CPoint p = At(item);
    Click(list, p.x, p.y, keys);
  }
  std::vector<int> Selected() const {
    std::vector<int> out;
    // Starting from -1 searches from before the first item, and the loop stops when GetNextItem
    // returns -1.
    for (int i = list.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = list.GetNextItem(i, LVNI_SELECTED))
      out.push_back(i);
    return out;
  }

  VirtualClock clock;
  // Members are built in declaration order, so the clock already exists when the loop takes it.
  MessageLoop loop{clock};
  ControlParent parent;
  CListCtrl list;
};

// ---------------------------------------------------------------------------
// Geometry

TEST_F(ListViewTest, IconViewGridRectanglesAndHitTests) {
  MakeList(LVS_ICON, 20);
  CImageList icons;
  ASSERT_TRUE(icons.Create(48, 40, ILC_COLOR32, 0, 1));
  list.SetImageList(&icons, LVSIL_NORMAL);

  // 400 / 120 = 3 cells a row; item 4 sits in row 1, column 1.
  RECT r;
  ASSERT_TRUE(list.GetItemRect(4, &r, LVIR_BOUNDS));
  // Column 1 and row 1 put the cell at x 120..240 and y 110; its height is the 40-pixel icon plus
  // the label strip.
  EXPECT_EQ(CRect(r), CRect(120, 110, 240, 110 + 40 + CListCtrl::kIconLabelHeight));
  ASSERT_TRUE(list.GetItemRect(4, &r, LVIR_ICON));
  // The 48-pixel icon is centred in the 120-pixel cell: (120 - 48) / 2 = 36, so it spans 156..204.
  EXPECT_EQ(CRect(r), CRect(156, 110, 204, 150));
  ASSERT_TRUE(list.GetItemRect(4, &r, LVIR_LABEL));
  EXPECT_EQ(CRect(r), CRect(120, 150, 240, 169));
  // Index 20 is one past the last of twenty items.
  EXPECT_FALSE(list.GetItemRect(20, &r, LVIR_BOUNDS));

  UINT flags = 0;
  EXPECT_EQ(list.HitTest(CPoint(180, 120), &flags), 4);
  EXPECT_EQ(flags, LVHT_ONITEMICON);
  EXPECT_EQ(list.HitTest(CPoint(130, 160), &flags), 4);
  EXPECT_EQ(flags, LVHT_ONITEMLABEL);
  // y 200 lies below this cell's label, which ends at 169, and above the next row, which starts at
  // 220.
  EXPECT_EQ(list.HitTest(CPoint(130, 200), &flags), -1);  // the gap below a cell
  EXPECT_EQ(flags, LVHT_NOWHERE);
  // x 370 lies beyond the three columns, which end at 3 * 120 = 360.
  EXPECT_EQ(list.HitTest(CPoint(370, 20)), -1);  // right of the third column
  EXPECT_EQ(list.HitTest(CPoint(20, 20 + 6 * 110)), -1);  // below the client area

  // Seven rows of 110 pixels over a 300 pixel page.
  SCROLLINFO si;
  ASSERT_TRUE(list.GetScrollInfo(SB_VERT, &si));
  EXPECT_EQ(si.nMin, 0);
  // Twenty items in rows of three make 7 rows, and 7 * 110 = 770 pixels, so the inclusive maximum
  // is 769.
  EXPECT_EQ(si.nMax, 769);
  EXPECT_EQ(si.nPage, 300u);
  EXPECT_EQ(si.nPos, 0);
  RECT view;
  list.GetViewRect(&view);
  EXPECT_EQ(CRect(view), CRect(0, 0, 360, 770));
  EXPECT_EQ(list.GetCountPerPage(), 20);
}

TEST_F(ListViewTest, IconViewScrollsInPixelsAndEnsureVisibleShowsTheWholeItem) {
  MakeList(LVS_ICON, 20);
  // Item 19: row 6, its bottom at 660 + 51.
  EXPECT_TRUE(list.EnsureVisible(19, FALSE));
  // The item's bottom at 711 is scrolled to the page bottom: 711 - 300 = 411.
  EXPECT_EQ(list.GetScrollPos(SB_VERT), 711 - 300);
  RECT r;
  list.GetItemRect(19, &r, LVIR_BOUNDS);
  EXPECT_EQ(r.bottom, 300);
  // At position 411, row 3 (y 330..440) is the first one in view, and its first item is 3 * 3 = 9.
  EXPECT_EQ(list.GetTopIndex(), 9);  // row 3 is partly in view

  // A partly visible item stays where it is with partialOK.
  list.Scroll(CSize(0, -(711 - 300) + 40));
  // With the view at 40, item 0 (0..51) is still partly visible, so partialOK leaves the position
  // alone.
  EXPECT_TRUE(list.EnsureVisible(0, TRUE));
  EXPECT_EQ(list.GetScrollPos(SB_VERT), 40);
  EXPECT_TRUE(list.EnsureVisible(0, FALSE));
  EXPECT_EQ(list.GetScrollPos(SB_VERT), 0);

  // The wheel scrolls a row a notch and the hot item follows the view.
  list.EnsureVisible(0, FALSE);
  POINT screen{20 + 10, 20 + 10};  // item 0 at the list's (10, 10) in the parent at (10, 10)
  // The wheel position is given in screen coordinates; one negative notch scrolls down one row of
  // 110.
  list.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)),
                   MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)));
  EXPECT_EQ(list.GetScrollPos(SB_VERT), 110);
  // The mouse has not moved, but the view has, so the point now lies over row 1, column 0, which
  // is item 3.
  EXPECT_EQ(list.GetHotItem(), 3);

  list.Scroll(CSize(0, 5000));
  // The oversized scroll is clamped to view height minus page, 770 - 300.
  EXPECT_EQ(list.GetScrollPos(SB_VERT), 770 - 300);
  POINT origin;
  ASSERT_TRUE(list.GetOrigin(&origin));
  EXPECT_EQ(origin.y, 470);
  // Fewer items pull the view back.
  list.DeleteItem(19);
  list.DeleteItem(18);
  // Eighteen items make 6 rows, or 660 pixels, so the clamped position drops to 660 - 300 = 360.
  EXPECT_EQ(list.GetScrollPos(SB_VERT), 660 - 300);
}

TEST_F(ListViewTest, ReportViewRowsColumnsAndScrolling) {
  MakeList(LVS_REPORT, 40, LVS_EX_FULLROWSELECT);
  ASSERT_NE(list.GetHeaderCtrl(), nullptr);
  EXPECT_TRUE(list.GetHeaderCtrl()->IsWindowVisible());
  EXPECT_EQ(list.GetHeaderCtrl()->GetItemCount(), 3);

  // Header 24, rows of 18 (no small pictures); (300 - 24) / 18 = 15 rows a page.
  RECT r;
  ASSERT_TRUE(list.GetItemRect(3, &r, LVIR_BOUNDS));
  // Row 3's top is 24 + 3 * 18 = 78, and the row spans the full 450 of the columns.
  EXPECT_EQ(CRect(r), CRect(0, 24 + 3 * 18, 450, 24 + 4 * 18));
  // (300 - 24) / 18 is 15.33, and only whole rows count, giving 15.
  EXPECT_EQ(list.GetCountPerPage(), 15);
  CRect cell;
  ASSERT_TRUE(list.GetSubItemRect(3, 2, LVIR_BOUNDS, cell));
  // Column 2 starts after 150 + 100 = 250 and ends at 450.
  EXPECT_EQ(cell, CRect(250, 78, 450, 96));

  LVHITTESTINFO hit;
  hit.pt = CPoint(200, 80);
  // x 200 falls in column 1 (150..250), and y 80 falls in row 3 (78..96).
  EXPECT_EQ(list.SubItemHitTest(&hit), 3);
  EXPECT_EQ(hit.iSubItem, 1);
  EXPECT_EQ(list.HitTest(CPoint(200, 10)), -1);  // on the header

  SCROLLINFO si;
  list.GetScrollInfo(SB_VERT, &si);
  // Vertical scrolling in report view is counted in rows, so the maximum is 40 - 1.
  EXPECT_EQ(si.nMax, 39);
  EXPECT_EQ(si.nPage, 15u);
  list.GetScrollInfo(SB_HORZ, &si);
  EXPECT_EQ(si.nMax, 449);
  EXPECT_EQ(si.nPage, 400u);

  EXPECT_TRUE(list.EnsureVisible(30, FALSE));
  // Showing item 30 as the bottom row of a 15-row page puts 30 - 15 + 1 = 16 at the top.
  EXPECT_EQ(list.GetTopIndex(), 16);
  // -36 pixels is two rows of 18, so the top index moves from 16 to 14.
  list.Scroll(CSize(0, -2 * 18));  // pixels become rows
  EXPECT_EQ(list.GetTopIndex(), 14);
  // 80 pixels are asked for, but the horizontal range allows only 450 - 400 = 50.
  list.Scroll(CSize(80, 0));
  list.GetItemRect(14, &r, LVIR_BOUNDS);
  EXPECT_EQ(CRect(r), CRect(-50, 24, 400, 42));  // horizontal scroll stops at 450 - 400

  // Small pictures set the row height; without a header rows start at the top.
  CImageList small;
  ASSERT_TRUE(small.Create(20, 26, ILC_COLOR32, 0, 1));
  list.SetImageList(&small, LVSIL_SMALL);
  list.ModifyStyle(0, LVS_NOCOLUMNHEADER);
  // Sent so that the list lays itself out again after the image list and style changes.
  list.SendMessage(WM_SIZE);
  list.EnsureVisible(0, FALSE);
  list.GetItemRect(1, &r, LVIR_ICON);
  // The 26-pixel-high small images make the rows 26 high, and with no header row 1 starts at y 26,
  // still shifted left by the 50-pixel horizontal scroll.
  EXPECT_EQ(CRect(r), CRect(-50, 26, -30, 52));
  EXPECT_FALSE(list.GetHeaderCtrl()->IsWindowVisible());
}

// ---------------------------------------------------------------------------
// Selection by mouse: the state changes and clicks the parent sees, in order.

struct ClickCase {
  const char* name;
  DWORD style;
  // These clicks run before parent.Take(), so only the clicks of the case itself reach `expected`.
  std::vector<std::pair<int, WPARAM>> before;  // clicks that set the scene (item, keys)
  int item;                                    // -1: the empty space right of the items
  WPARAM keys;
  Lines expected;
  // The indexes expected selected after the click, in ascending order as Selected() returns them.
  std::vector<int> selected;
};

// Lets gtest print the case name instead of the raw bytes of the struct when a case fails.
void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.name; }

class ListClickTest : public ListViewTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ListClickTest, NotifiesInOrder) {
  const ClickCase& c = GetParam();
  MakeList(LVS_REPORT | c.style, 6);
  for (const auto& [item, keys] : c.before) ClickItem(item, keys);
  parent.Take();
  if (c.item >= 0)
    ClickItem(c.item, c.keys);
  else
    Click(list, 200, 200, c.keys);  // no row there: six rows end at 132
  EXPECT_EQ(parent.Take(), c.expected);
  EXPECT_EQ(Selected(), c.selected);
}

// In ShiftClickBackwards the mark stays at 3, so the range becomes 1..3 and items 4 and 5 are
// dropped; in ClickInsideAGroup the narrowing to one item happens only at button up.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListClickTest,
    ::testing::Values(
        ClickCase{"PlainClickSelectsAndFocuses", 0, {}, 2, 0, {"chg 2 ->SF", "click 2"}, {2}},
        ClickCase{"PlainClickMovesTheSelection",
                  0,
                  {{0, 0}},
                  2,
                  0,
                  {"chg 0 SF>F", "chg 0 F>-", "chg 2 ->SF", "click 2"},
                  {2}},
        ClickCase{"CtrlClickAdds", 0, {{0, 0}}, 2, MK_CONTROL, {"chg 0 SF>S", "chg 2 ->SF", "click 2"}, {0, 2}},
        ClickCase{"CtrlClickTakesAway",
                  0,
                  {{0, 0}, {2, MK_CONTROL}},
                  0,
                  MK_CONTROL,
                  {"chg 2 SF>S", "chg 0 S>F", "click 0"},
                  {2}},
        ClickCase{"ShiftClickSelectsFromTheMark",
                  0,
                  {{1, 0}},
                  3,
                  MK_SHIFT,
                  {"chg 2 ->S", "chg 1 SF>S", "chg 3 ->SF", "click 3"},
                  {1, 2, 3}},
        ClickCase{"ShiftClickBackwardsDropsWhatIsOutside",
                  0,
                  {{3, 0}, {5, MK_SHIFT}},
                  1,
                  MK_SHIFT,
                  {"chg 2 ->S", "chg 4 S>-", "chg 5 SF>F", "chg 5 F>-", "chg 1 ->SF", "click 1"},
                  {1, 2, 3}},
        ClickCase{"CtrlShiftClickAddsARange",
                  0,
                  {{0, 0}, {2, MK_CONTROL}},
                  4,
                  MK_CONTROL | MK_SHIFT,
                  {"chg 3 ->S", "chg 2 SF>S", "chg 4 ->SF", "click 4"},
                  {0, 2, 3, 4}},
        ClickCase{"ClickOnNothingClearsTheSelection",
                  0,
                  {{0, 0}, {1, MK_SHIFT}},
                  -1,
                  0,
                  {"chg 0 S>-", "chg 1 SF>F", "click -1"},
                  {}},
        ClickCase{"CtrlClickOnNothingKeepsIt", 0, {{0, 0}}, -1, MK_CONTROL, {"click -1"}, {0}},
        ClickCase{"SingleSelectionIgnoresShift",
                  LVS_SINGLESEL,
                  {{1, 0}},
                  3,
                  MK_SHIFT,
                  {"chg 1 SF>F", "chg 1 F>-", "chg 3 ->SF", "click 3"},
                  {3}},
        ClickCase{"ClickInsideAGroupNarrowsItOnTheWayUp",
                  0,
                  {{0, 0}, {2, MK_SHIFT}},
                  1,
                  0,
                  {"chg 2 SF>S", "chg 1 S>SF", "chg 0 S>-", "chg 2 S>-", "click 1"},
                  {1}}),
    [](const ::testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

TEST_F(ListViewTest, GroupSurvivesTheButtonGoingDownAndDragsWhole) {
  MakeList(LVS_REPORT, 6);
  ClickItem(0);
  ClickItem(2, MK_SHIFT);
  parent.Take();
  const CPoint p = At(1);
  Down(list, p.x, p.y);
  // Pressing on a member of a multiple selection leaves the group intact while the button is down.
  EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 2}));
  // A 3-pixel move stays under the drag distance, while the 12-pixel move below starts a drag.
  Move(list, p.x + 3, p.y, MK_LBUTTON);  // within the drag distance
  EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 2}));
  Move(list, p.x + 12, p.y, MK_LBUTTON);
  Up(list, p.x + 12, p.y);
  // The drag moves the focus to 1 but keeps all three selected, and no click line follows the
  // drag.
  EXPECT_EQ(parent.Take(), (Lines{"chg 2 SF>S", "chg 1 S>SF", "drag 1"}));
  EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 2}));
}

TEST_F(ListViewTest, RightButtonAndDoubleClick) {
  MakeList(LVS_REPORT, 6);
  ClickItem(0);
  ClickItem(1, MK_CONTROL);
  parent.Take();
  // On a selected item the selection stays; on another it moves.
  const CPoint p0 = At(0);
  host_sdk_test::RightClick(list, p0.x, p0.y);
  // Item 0 is already selected, so a right click only moves the focus there and keeps item 1.
  EXPECT_EQ(parent.Take(), (Lines{"chg 1 SF>S", "chg 0 S>SF", "rclick 0"}));
  const CPoint p3 = At(3);
  host_sdk_test::RightClick(list, p3.x, p3.y);
  EXPECT_EQ(parent.Take(), (Lines{"chg 0 SF>F", "chg 1 S>-", "chg 0 F>-", "chg 3 ->SF", "rclick 3"}));

  host_sdk_test::DoubleClick(list, p3.x, p3.y);
  // The first press of the pair reports a click, and the second reports the double click.
  EXPECT_EQ(parent.Take(), (Lines{"click 3", "dblclk 3"}));
}

// ---------------------------------------------------------------------------
// Keyboard

TEST_F(ListViewTest, KeysMoveFocusAndSelection) {
  MakeList(LVS_REPORT, 40);
  list.SetFocus();
  Key(list, VK_DOWN);  // nothing focused yet: the first item
  // 40 is VK_DOWN, reported to the parent before the focus lands on item 0.
  EXPECT_EQ(parent.Take(), (Lines{"keydown 40", "chg 0 ->SF"}));
  Key(list, VK_DOWN);
  Key(list, VK_DOWN, /*shift=*/true);
  EXPECT_EQ(Selected(), (std::vector<int>{1, 2}));
  // With Ctrl only the focus moves, to 3, and the selection stays at 1..2.
  Key(list, VK_DOWN, false, /*ctrl=*/true);  // the focus alone moves
  EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), 3);
  EXPECT_EQ(Selected(), (std::vector<int>{1, 2}));
  Key(list, VK_SPACE, false, true);  // and takes the item in
  EXPECT_EQ(Selected(), (std::vector<int>{1, 2, 3}));
  parent.Take();

  Key(list, VK_END);
  EXPECT_EQ(Selected(), (std::vector<int>{39}));
  // End shows item 39 as the bottom row: 40 - 15 = 25 at the top.
  EXPECT_EQ(list.GetTopIndex(), 40 - 15);
  Key(list, VK_PRIOR);
  // Page Up moves to the top row of the page, 39 - 14 = 25.
  EXPECT_EQ(Selected(), (std::vector<int>{39 - 14}));
  Key(list, VK_HOME);
  EXPECT_EQ(list.GetTopIndex(), 0);
  Key(list, VK_UP);  // nothing above the first
  EXPECT_EQ(Selected(), (std::vector<int>{0}));
}

TEST_F(ListViewTest, IconViewArrowsFollowTheGrid) {
  MakeList(LVS_ICON, 8);  // rows of three: 0 1 2 / 3 4 5 / 6 7
  list.SetFocus();
  ClickItem(1);
  Key(list, VK_DOWN);
  EXPECT_EQ(Selected(), (std::vector<int>{4}));
  Key(list, VK_RIGHT);
  Key(list, VK_RIGHT);  // the row ends at 5
  EXPECT_EQ(Selected(), (std::vector<int>{5}));
  // Row 2 holds only 6 and 7, so Down from column 2 lands on 7, the last item.
  Key(list, VK_DOWN);  // the shorter last row: its last item
  EXPECT_EQ(Selected(), (std::vector<int>{7}));
  // Up from 7 goes to 4 in the same column, not back to 5.
  Key(list, VK_UP);
  EXPECT_EQ(Selected(), (std::vector<int>{4}));
}

// ---------------------------------------------------------------------------
// Hot tracking and hover

TEST_F(ListViewTest, HotItemFollowsTheMouseUnlessTheParentObjects) {
  MakeList(LVS_ICON, 8, LVS_EX_INFOTIP);
  // Makes the parent record the hot-track lines as well.
  parent.logHot = true;
  const CPoint p2 = At(2);
  Move(list, p2.x, p2.y);
  EXPECT_EQ(list.GetHotItem(), 2);
  Move(list, 380, 20);
  EXPECT_EQ(list.GetHotItem(), -1);
  EXPECT_EQ(parent.Take(), (Lines{"hot 2", "hot -1"}));

  // Resting for the hover time: NM_HOVER, then the tip of the hot item.
  parent.answer[LVN_GETINFOTIPW] = [](NMHDR* h) {
    auto* tip = reinterpret_cast<NMLVGETINFOTIPW*>(h);
    wcscpy(tip->pszText, L"tip text");
    return LRESULT{0};
  };
  Move(list, p2.x, p2.y);
  // One millisecond short of the hover time, only the hot-item line has come.
  clock.Advance(CListCtrl::kDefaultHoverTimeMs - 1);
  EXPECT_EQ(parent.Take(), (Lines{"hot 2"}));
  clock.Advance(1);
  EXPECT_EQ(parent.Take(), (Lines{"hover", "infotip 2"}));
  EXPECT_EQ(list.GetInfoTipText(), CString(L"tip text"));
  EXPECT_EQ(CGToolTipWnd::Instance().GetText(), CString(L"tip text"));

  // A nonzero answer keeps the hot item where it was.
  parent.answer[LVN_HOTTRACK] = [](NMHDR*) { return LRESULT{1}; };
  const CPoint p5 = At(5);
  Move(list, p5.x, p5.y);
  EXPECT_EQ(list.GetHotItem(), 2);

  list.SendMessage(WM_MOUSELEAVE);
  EXPECT_EQ(list.GetHotItem(), -1);
  // Leaving clears both the list's tip text and the shared tooltip.
  EXPECT_TRUE(list.GetInfoTipText().IsEmpty());
  EXPECT_TRUE(CGToolTipWnd::Instance().GetText().IsEmpty());
  clock.Advance(1000);
  EXPECT_EQ(parent.Take(), (Lines{"hot 5"}));  // no hover after the mouse left
}

// ---------------------------------------------------------------------------
// Owner data

TEST_F(ListViewTest, OwnerDataAsksTheParentAndKeepsStatesByIndex) {
  MakeList(LVS_REPORT | LVS_OWNERDATA, 10);
  EXPECT_EQ(list.GetItemCount(), 10);
  EXPECT_EQ(list.GetItemText(3, 1), CString(L"item 3.1"));
  // The parent answers each item's data as 1000 plus its index.
  EXPECT_EQ(list.GetItemData(4), 1004u);
  EXPECT_FALSE(list.SetItemText(3, 0, L"nope"));
  // An owner-data list refuses to store text or insert items, since its content belongs to the
  // parent.
  EXPECT_EQ(list.InsertItem(0, L"nope"), -1);

  list.SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
  // Index -1 applies the state to every item with one notification for -1, not one for each item.
  EXPECT_EQ(parent.Take(), (Lines{"chg -1 ->S"}));
  EXPECT_EQ(list.GetSelectedCount(), 10u);
  list.SetItemState(-1, 0, LVIS_SELECTED);
  EXPECT_EQ(parent.Take(), (Lines{"chg -1 S>-"}));

  list.SetItemState(2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  list.SetItemState(8, LVIS_SELECTED, LVIS_SELECTED);
  // Shrinking the count drops the states of items past the new end.
  list.SetItemCount(5);  // item 8 is gone, item 2 stays chosen
  EXPECT_EQ(Selected(), (std::vector<int>{2}));
  EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), 2);
  list.DeleteItem(0);  // states move up with their items
  EXPECT_EQ(Selected(), (std::vector<int>{1}));
  EXPECT_EQ(list.GetItemCount(), 4);

  LVITEMW item;
  wchar_t buffer[32];
  item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
  item.iItem = 1;
  item.pszText = buffer;
  // Six characters of room hold five letters and the terminator, so "item 1" arrives cut to "item
  // ".
  item.cchTextMax = 6;  // the answer is cut to the caller's buffer
  item.stateMask = LVIS_SELECTED;
  ASSERT_TRUE(list.SendMessage(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  EXPECT_STREQ(buffer, L"item ");
  EXPECT_EQ(item.lParam, 1001);
  EXPECT_EQ(item.state, LVIS_SELECTED);
}

// ---------------------------------------------------------------------------
// Items of an ordinary list

TEST_F(ListViewTest, SortedInsertAndDeleteKeepIndexesStraight) {
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SORTASCENDING, CRect(0, 0, 300, 200), &parent, 5));
  list.InsertItem(0, L"pear");
  list.InsertItem(0, L"Apple");
  // With ascending sort the index given is ignored, and each item goes to its sorted place.
  list.InsertItem(9, L"fig");
  EXPECT_EQ(list.GetItemText(0, 0), CString(L"Apple"));
  EXPECT_EQ(list.GetItemText(1, 0), CString(L"fig"));
  EXPECT_EQ(list.GetItemText(2, 0), CString(L"pear"));
  list.SetItemData(2, 42);
  // Column 3 is stored even though the list has no columns, and unset columns read back empty.
  list.SetItemText(2, 3, L"far column");
  EXPECT_EQ(list.GetItemText(2, 3), CString(L"far column"));
  EXPECT_EQ(list.GetItemText(2, 2), CString());

  list.SetItemState(2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  list.SetSelectionMark(2);
  // Deleting item 0 moves selection, focus, selection mark and data of the item at 2 down to index
  // 1.
  list.DeleteItem(0);
  EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 1);
  EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), 1);
  EXPECT_EQ(list.GetSelectionMark(), 1);
  EXPECT_EQ(list.GetItemData(1), 42u);
  // Deleting the focused item leaves no focus and no selection mark.
  list.DeleteItem(1);
  EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), -1);
  EXPECT_EQ(list.GetSelectionMark(), -1);
  EXPECT_TRUE(list.DeleteAllItems());
  EXPECT_EQ(list.GetItemCount(), 0);
}

// ---------------------------------------------------------------------------
// Label editing

TEST_F(ListViewTest, LabelEditBeginsWithTheEditThereAndEndsWithTheText) {
  MakeList(LVS_REPORT | LVS_EDITLABELS, 5);
  int limitSeen = 0;
  parent.answer[LVN_BEGINLABELEDITW] = [&](NMHDR*) {
    // The parent may limit the edit before it shows.
    CEdit* edit = list.GetEditControl();
    if (edit) {
      edit->LimitText(5);
      limitSeen = static_cast<int>(edit->GetLimitText());
    }
    return LRESULT{0};
  };
  parent.answer[LVN_ENDLABELEDITW] = [](NMHDR*) { return LRESULT{TRUE}; };
  CEdit* edit = list.EditLabel(2);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(limitSeen, 5);
  EXPECT_EQ(list.GetEditingItem(), 2);
  EXPECT_EQ(CWnd::GetFocus(), edit);
  host_sdk_test::Type(*edit, L"renamed");  // "item 2" is selected, typing replaces it
  Key(*edit, VK_RETURN);
  // The limit of 5 cuts "renamed" to "renam", and the parent's TRUE answer lets the list store it.
  EXPECT_EQ(parent.Take(), (Lines{"beginedit 2 item 2", "endedit 2 renam"}));
  EXPECT_EQ(list.GetItemText(2, 0), CString(L"renam"));
  EXPECT_EQ(list.GetEditControl(), nullptr);
  EXPECT_EQ(CWnd::GetFocus(), &list);

  // Escape cancels: a null text, nothing stored.
  edit = list.EditLabel(3);
  ASSERT_NE(edit, nullptr);
  host_sdk_test::Type(*edit, L"x");
  Key(*edit, VK_ESCAPE);
  // Escape reports a null text, and nothing is stored even though "x" was typed.
  EXPECT_EQ(parent.Take(), (Lines{"beginedit 3 item 3", "endedit 3 (null)"}));
  EXPECT_EQ(list.GetItemText(3, 0), CString(L"item 3"));

  // A refusal leaves no edit behind.
  parent.answer[LVN_BEGINLABELEDITW] = [](NMHDR*) { return LRESULT{1}; };
  EXPECT_EQ(list.EditLabel(1), nullptr);
  EXPECT_EQ(list.GetEditingItem(), -1);
  // A refused edit is destroyed, leaving only the header as a child.
  EXPECT_EQ(list.GetChildren().size(), 1u);  // the header only
}

TEST_F(ListViewTest, ClickOnTheLabelOfTheChosenItemStartsEditingLater) {
  MakeList(LVS_REPORT | LVS_EDITLABELS, 5);
  ClickItem(1);
  parent.Take();
  ClickItem(1);
  EXPECT_EQ(list.GetEditControl(), nullptr);
  // A second click on the already chosen item's label starts the rename only after a delay, not at
  // once.
  clock.Advance(500);
  ASSERT_NE(list.GetEditControl(), nullptr);
  EXPECT_EQ(parent.Take(), (Lines{"click 1", "beginedit 1 item 1"}));
  // Focus going elsewhere keeps the text.
  parent.SetFocus();
  // Losing the focus ends the edit with the text unchanged, and the text is kept.
  EXPECT_EQ(parent.Take(), (Lines{"endedit 1 item 1"}));

  // A double click is no rename.
  const CPoint p = At(1);
  host_sdk_test::DoubleClick(list, p.x, p.y);
  // The double click cancels the rename the first of its clicks would have started.
  clock.Advance(1000);
  EXPECT_EQ(list.GetEditControl(), nullptr);
}

// ---------------------------------------------------------------------------
// Header

TEST_F(ListViewTest, HeaderClicksAndColumnResizing) {
  MakeList(LVS_REPORT, 3);
  CHeaderCtrl& header = *list.GetHeaderCtrl();
  // x 160 lies in column 1, which spans 150..250.
  Click(header, 160, 10);
  EXPECT_EQ(parent.Take(), (Lines{"column 1"}));

  // Dragging the first divider (at 150) resizes the column.
  Down(header, 151, 10);
  Move(header, 181, 10, MK_LBUTTON);
  Up(header, 181, 10);
  // The width follows where the pointer ended, past the divider at 150.
  EXPECT_EQ(list.GetColumnWidth(0), 181);
  EXPECT_EQ(parent.Take(), (Lines{"begintrack 0", "endtrack 0"}));
  // A parent that refuses the track keeps the width.
  parent.answer[HDN_BEGINTRACKW] = [](NMHDR*) { return LRESULT{1}; };
  Down(header, 181, 10);
  Move(header, 120, 10, MK_LBUTTON);
  Up(header, 120, 10);
  EXPECT_EQ(list.GetColumnWidth(0), 181);
  EXPECT_EQ(parent.Take(), (Lines{"begintrack 0"}));

  list.ModifyStyle(0, LVS_NOSORTHEADER);
  // With no sort header, clicks on a column no longer notify the parent.
  Click(header, 300, 10);
  EXPECT_TRUE(parent.Take().empty());
}

// ---------------------------------------------------------------------------
// Re-entrancy

TEST_F(ListViewTest, AParentThatDestroysTheListInsideANotificationIsSafe) {
  MakeList(LVS_REPORT, 5);
  parent.answer[LVN_ITEMCHANGED] = [&](NMHDR*) {
    // Destroys the list from inside its first item-changed notification.
    list.DestroyWindow();
    return LRESULT{0};
  };
  ClickItem(0);
  ClickItem(2);
  EXPECT_FALSE(IsWindow(list.m_hWnd));
  // The first click's notification is the last line: the list stops handling the click once it is
  // destroyed, and the second click finds no window.
  EXPECT_EQ(parent.Take(), (Lines{"chg 0 ->SF"}));
}

}  // namespace
