/*
 * Exercises the skinned controls one by one through synthetic mouse and key messages, checking
 * what each control shows and stores and which lines its ControlParent logs. Each log line names a
 * notification and the control's id, so a test proves both that a user action was told and that a
 * change made by code was not. Two tests paint into a QImage through CImageDC and count pixels to
 * check drawing. SetUp resets the global input state before creating the parent, and the virtual
 * clock lets the tooltip delay be stepped exactly.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <QImage>

#include "host_sdk/core/clock.h"
#include "host_sdk/ui/controls_button.h"
#include "host_sdk/ui/controls_combo.h"
#include "host_sdk/ui/controls_edit.h"
#include "host_sdk/ui/controls_static.h"
#include "host_sdk/ui/controls_tooltip.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "host_sdk/core/message_loop.h"
#include "host_sdk/gdi/gdi_qt.h"
#include "host_sdk/gdi/image_utils.h"
#include "host_sdk/ui/controls_draw.h"
#include "host_sdk/ui/tests/support/control_parent.h"

namespace {

using host_sdk::MessageLoop;
using host_sdk::VirtualClock;
using host_sdk_test::Click;
using host_sdk_test::ControlParent;
using host_sdk_test::Down;
using host_sdk_test::Key;
using host_sdk_test::Move;
using host_sdk_test::Type;
using host_sdk_test::Up;
using Lines = std::vector<std::string>;

class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_sdk::ResetInputState();
    ASSERT_TRUE(parent.CreateTop());
  }

  VirtualClock clock;
  MessageLoop loop{clock};
  ControlParent parent;
};

// ---------------------------------------------------------------------------
// Buttons

TEST_F(ControlsTest, ButtonClicksOnlyWhenReleasedInside) {
  CGButton button;
  ASSERT_TRUE(button.Create(L"Go", WS_CHILD | WS_VISIBLE, CRect(10, 10, 90, 40), &parent, 31));
  Click(button, 5, 5);
  EXPECT_EQ(parent.Take(), (Lines{"cmd 31 0"}));

  Down(button, 5, 5);
  EXPECT_TRUE(button.IsPressed());
  Move(button, 200, 5, MK_LBUTTON);  // dragged off: shown released, no click
  EXPECT_FALSE(button.IsPressed());
  Up(button, 200, 5);
  EXPECT_TRUE(parent.Take().empty());

  // Space (down and up) and Enter press the focused button.
  button.SetFocus();
  Key(button, VK_SPACE);
  // Enter is sent as a bare key down and still clicks, so it needs no key up.
  button.SendMessage(WM_KEYDOWN, VK_RETURN);
  EXPECT_EQ(parent.Take(), (Lines{"cmd 31 0", "cmd 31 0"}));

  button.EnableWindow(FALSE);
  // Disabling alone changes the face; no mouse message is needed.
  EXPECT_EQ(button.GetFace(), CGButton::Face::Disabled);
}

TEST_F(ControlsTest, ButtonFacesAndAutoCheck) {
  CGButton box;
  ASSERT_TRUE(box.Create(L"Box", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, CRect(0, 0, 80, 20), &parent, 32));
  EXPECT_EQ(box.GetFace(), CGButton::Face::Normal);
  // A move without buttons makes the box hot; WM_MOUSELEAVE returns it to Normal.
  Move(box, 3, 3);
  EXPECT_EQ(box.GetFace(), CGButton::Face::Hot);
  box.SendMessage(WM_MOUSELEAVE);
  EXPECT_EQ(box.GetFace(), CGButton::Face::Normal);
  // An auto-check box flips its own check on each click; once it is checked and not hovered, it
  // shows the Checked face rather than Normal.
  Click(box, 3, 3);
  EXPECT_EQ(box.GetCheck(), BST_CHECKED);
  box.SendMessage(WM_MOUSELEAVE);
  EXPECT_EQ(box.GetFace(), CGButton::Face::Checked);
  Click(box, 3, 3);
  EXPECT_EQ(box.GetCheck(), BST_UNCHECKED);

  // Colours by face and check: (normal, hot, pressed, disabled) unchecked, then checked.
  box.SetTextColor(CGButton::Colors{1, 2, 3, 4}, CGButton::Colors{11, 12, 13, 14});
  box.SetCheck(BST_CHECKED);
  // Checked and neither hot nor pressed picks the first checked colour, 11, and hovering picks 12.
  // Unchecking while still hot drops to the unchecked hot colour, 2, and disabling gives 4.
  EXPECT_EQ(box.GetFaceTextColor(), 11u);
  Move(box, 3, 3);
  EXPECT_EQ(box.GetFaceTextColor(), 12u);
  box.SetCheck(BST_UNCHECKED);
  EXPECT_EQ(box.GetFaceTextColor(), 2u);
  box.EnableWindow(FALSE);
  EXPECT_EQ(box.GetFaceTextColor(), 4u);
  CGButton plain;
  ASSERT_TRUE(plain.Create(L"Plain", WS_CHILD | WS_VISIBLE, CRect(0, 30, 80, 50), &parent, 33));
  Click(plain, 3, 3);
  EXPECT_EQ(plain.GetCheck(), BST_UNCHECKED);  // only code checks a push button
  plain.SetCheck(BST_CHECKED);
  EXPECT_EQ(plain.GetCheck(), BST_CHECKED);
}

TEST_F(ControlsTest, ToolTipShowsAfterTheMouseRestsAndHidesWhenItLeaves) {
  CGButton button;
  ASSERT_TRUE(button.Create(L"Folder", WS_CHILD | WS_VISIBLE, CRect(0, 0, 40, 40), &parent, 34));
  button.SetTooltip(L"Folder manager");
  host_sdk::SetCursorScreenPos(POINT{5, 5});
  Move(button, 5, 5);
  // One millisecond short of kDelayMs no text is shown; the last millisecond brings it.
  clock.Advance(CGToolTipWnd::kDelayMs - 1);
  EXPECT_TRUE(CGToolTipWnd::Instance().GetText().IsEmpty());
  clock.Advance(1);
  EXPECT_EQ(CGToolTipWnd::Instance().GetText(), CString(L"Folder manager"));
  CRect tip;
  CGToolTipWnd::Instance().GetWindowRect(&tip);
  // The tip's top-left lands 20 pixels below the resting point (5, 5).
  EXPECT_EQ(tip.TopLeft(), CPoint(5, 25));
  button.SendMessage(WM_MOUSELEAVE);
  // Leaving the button hides the tip at once and clears its text.
  EXPECT_TRUE(CGToolTipWnd::Instance().GetText().IsEmpty());
}

// A list item's info tip comes as several lines: each is shown on a line of
// its own, the tip as wide as the widest line.
TEST_F(ControlsTest, ToolTipShowsEachLineOfItsText) {
  struct Case {
    const char* name;
    const wchar_t* text;
    std::vector<const wchar_t*> lines;
  };
  // The trailing break in the last case adds no empty line, while the space before its first break
  // stays part of that line's width.
  const Case cases[] = {
      {"OneLine", L"Folder manager", {L"Folder manager"}},
      {"ThreeLines", L"Name: 3D spin\nCategory: Lighting\nType: 3D effect",
       {L"Name: 3D spin", L"Category: Lighting", L"Type: 3D effect"}},
      {"EndsWithABreak", L"Name: Recent \nItems: 3\n", {L"Name: Recent ", L"Items: 3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CGToolTipWnd& tip = CGToolTipWnd::Instance();
    tip.ShowText(c.text, POINT{10, 10});
    CRect rect;
    tip.GetWindowRect(&rect);
    const HFONT font = tip.GetFont();
    const int lineHeight = GetFontHeight(font);
    int widest = 0;
    for (const wchar_t* line : c.lines) widest = std::max(widest, host_sdk::TextWidth(line, font));
    // Height is one font line per text line plus 8, and width is the widest line plus 8, a 4-pixel
    // margin on each side that the paint check below skips. Three lines of height h give 3h + 8.
    EXPECT_EQ(rect.Height(), lineHeight * static_cast<int>(c.lines.size()) + 8);
    EXPECT_EQ(rect.Width(), widest + 8);

    // Every line's band holds text.
    QImage canvas(rect.Width(), rect.Height(), QImage::Format_RGB32);
    {
      CImageDC dc(canvas);
      tip.OnPaint(dc);
    }
    // Each band of lineHeight rows, starting at y = 4, must hold more than 10 dark pixels (gray
    // below 100), showing that text was drawn on that line and not just space left for it.
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      int dark = 0;
      const int top = 4 + static_cast<int>(i) * lineHeight;
      for (int y = top; y < top + lineHeight; ++y)
        for (int x = 4; x < rect.Width() - 4; ++x) dark += qGray(canvas.pixel(x, y)) < 100;
      EXPECT_GT(dark, 10) << "line " << i;
    }
    // The tip is one shared instance, so it is hidden before the next case reuses it.
    tip.Hide();
  }
}

TEST_F(ControlsTest, RadioButtonsCheckOneOfTheirGroup) {
  // WS_GROUP starts a group: a, b and c form one group, and d starts another.
  CGRadioButton a, b, c, d;
  ASSERT_TRUE(a.Create(L"A", WS_CHILD | WS_VISIBLE | WS_GROUP, CRect(0, 0, 80, 20), &parent, 41));
  ASSERT_TRUE(b.Create(L"B", WS_CHILD | WS_VISIBLE, CRect(0, 20, 80, 40), &parent, 42));
  ASSERT_TRUE(c.Create(L"C", WS_CHILD | WS_VISIBLE, CRect(0, 40, 80, 60), &parent, 43));
  ASSERT_TRUE(d.Create(L"D", WS_CHILD | WS_VISIBLE | WS_GROUP, CRect(0, 60, 80, 80), &parent, 44));
  d.SetCheck(BST_CHECKED);
  a.SetCheck(BST_CHECKED);
  // Clicking b checks it, unchecks a in its own group and tells the parent with id 42.
  Click(b, 3, 3);
  EXPECT_EQ(parent.Take(), (Lines{"cmd 42 0"}));
  EXPECT_EQ(a.GetCheck(), BST_UNCHECKED);
  EXPECT_EQ(b.GetCheck(), BST_CHECKED);
  EXPECT_EQ(c.GetCheck(), BST_UNCHECKED);
  EXPECT_EQ(d.GetCheck(), BST_CHECKED);  // another group
  Click(b, 3, 3);  // clicking the checked one keeps it and still tells
  EXPECT_EQ(b.GetCheck(), BST_CHECKED);
  EXPECT_EQ(parent.Take(), (Lines{"cmd 42 0"}));
  // With no alignment style given, the text is aligned left.
  EXPECT_EQ(a.GetAlignment(), static_cast<UINT>(DT_LEFT));
}

// ---------------------------------------------------------------------------
// Combo box

TEST_F(ControlsTest, ComboBoxStringsDataAndSearch) {
  CGComboBox combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 120, 24), &parent, 51));
  EXPECT_EQ(combo.AddString(L"Alpha"), 0);
  EXPECT_EQ(combo.AddString(L"beta"), 1);
  // Inserting at 1 shifts beta to 2, so the list is Alpha, Alpine, beta; an index past the end, 9,
  // is refused with CB_ERR.
  EXPECT_EQ(combo.InsertString(1, L"Alpine"), 1);
  EXPECT_EQ(combo.InsertString(9, L"nope"), CB_ERR);
  // SetItemData answers 0 on success; GetItemData of a missing index gives CB_ERR cast to
  // DWORD_PTR.
  EXPECT_EQ(combo.SetItemData(2, 77), 0);
  EXPECT_EQ(combo.GetItemData(2), 77u);
  EXPECT_EQ(combo.GetItemData(5), static_cast<DWORD_PTR>(CB_ERR));

  // SelectString matches a prefix without regard to case; a start of -1 searches from the top and
  // finds Alpha at 0.
  EXPECT_EQ(combo.SelectString(-1, L"al"), 0);
  EXPECT_EQ(combo.SelectString(0, L"AL"), 1);  // searches after the start
  // From 1 the search tries beta at 2, then wraps to Alpha at 0.
  EXPECT_EQ(combo.SelectString(1, L"al"), 0);  // and wraps round
  EXPECT_EQ(combo.FindStringExact(-1, L"ALPINE"), 1);
  // A failed search leaves the earlier selection, 0, and the face text follows the selection.
  EXPECT_EQ(combo.SelectString(-1, L"gamma"), CB_ERR);
  EXPECT_EQ(combo.GetCurSel(), 0);
  CString face;
  combo.GetWindowText(face);
  EXPECT_EQ(face, CString(L"Alpha"));

  // DeleteString answers the count left. Deleting above the selection moves it from 2 down to 1,
  // and deleting the selected item leaves no selection, -1.
  combo.SetCurSel(2);
  EXPECT_EQ(combo.DeleteString(0), 2);
  EXPECT_EQ(combo.GetCurSel(), 1);
  EXPECT_EQ(combo.DeleteString(1), 1);
  EXPECT_EQ(combo.GetCurSel(), -1);
  EXPECT_EQ(combo.SetCurSel(-1), CB_ERR);
  combo.ResetContent();
  EXPECT_EQ(combo.GetCount(), 0);
  EXPECT_TRUE(parent.Take().empty());  // code changes are not told
}

TEST_F(ControlsTest, ComboBoxClickTellsThenOpensAndAChoiceTells) {
  CGComboBox combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 120, 24), &parent, 52));
  combo.AddString(L"One");
  combo.AddString(L"Two");
  combo.AddString(L"Three");
  combo.SetCurSel(0);
  ScriptedModalPresenter presenter;
  ScopedModalPresenter scope(&presenter);

  // The parent hears of the click before the list opens, and may refill it.
  parent.answerMessage[WM_COMMAND] = [&](WPARAM wp, LPARAM) {
    // The handler runs before the menu is built, so the added Four appears as a fourth entry.
    if (HIWORD(wp) == CBN_FACECLICKED) combo.AddString(L"Four");
    return LRESULT{0};
  };
  // The scripted answer 3 chooses the third entry, making the selection index 2; the answer 0
  // below means the menu was dismissed.
  presenter.ExpectMenu(3);
  Click(combo, 10, 10);
  EXPECT_EQ(parent.Take(), (Lines{"cmd 52 1025", "cmd 52 1"}));
  EXPECT_EQ(combo.GetCurSel(), 2);
  const std::vector<ModalRequest> seen = presenter.Seen();
  const ModalRequest& shown = seen.back();
  ASSERT_EQ(shown.menu.size(), 4u);
  // The entry selected when the menu opened, 0, is checked, and the menu opens at (0, 24), just
  // under the 24-pixel-high face.
  EXPECT_EQ(shown.menu[0].flags & MF_CHECKED, MF_CHECKED);
  EXPECT_EQ(shown.menu[3].text, CString(L"Four"));
  EXPECT_EQ(shown.point, CPoint(0, 24));

  // Dismissed, or the same entry again: no selection change.
  parent.answerMessage.clear();
  presenter.ExpectMenu(0);
  presenter.ExpectMenu(3);
  Click(combo, 10, 10);
  Click(combo, 10, 10);
  // Each click still tells the parent of the face click, but neither adds a selection change.
  EXPECT_EQ(parent.Take(), (Lines{"cmd 52 1025", "cmd 52 1025"}));

  // Down moves the selection from 2 to 3 and tells the parent; at the last item it neither moves
  // nor tells.
  combo.SendMessage(WM_KEYDOWN, VK_DOWN);
  EXPECT_EQ(combo.GetCurSel(), 3);
  combo.SendMessage(WM_KEYDOWN, VK_DOWN);  // already the last
  EXPECT_EQ(parent.Take(), (Lines{"cmd 52 1"}));
  // Every scripted answer was used and none failed to match.
  EXPECT_TRUE(presenter.Failures().empty());
  EXPECT_EQ(presenter.Pending(), 0u);
}

// ---------------------------------------------------------------------------
// Static and scroll bar

TEST_F(ControlsTest, StaticClickSendsItsOwnMessage) {
  CGStatic link;
  ASSERT_TRUE(link.Create(L"Sign in", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 20), &parent, 61));
  link.SetHandCursor(TRUE);
  LPARAM handle = 0;
  // The handler records the LPARAM, which must carry the static's own window handle.
  parent.answerMessage[WM_STATIC_CLICKED] = [&](WPARAM, LPARAM lp) {
    handle = lp;
    return LRESULT{0};
  };
  // With the hand cursor turned on, hovering shows IDC_HAND.
  Move(link, 4, 4);
  EXPECT_EQ(CursorShapeId(GetCursor()), IDC_HAND);
  Click(link, 4, 4);
  EXPECT_EQ(parent.Take(), (Lines{"static 61"}));
  EXPECT_EQ(handle, reinterpret_cast<LPARAM>(link.m_hWnd));
  Down(link, 4, 4);
  Up(link, 300, 4);  // released elsewhere
  EXPECT_TRUE(parent.Take().empty());
}

TEST_F(ControlsTest, ScrollBarPositionsFollowRangeThumbAndUser) {
  CGScrollBar bar;
  ASSERT_TRUE(bar.Create(L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 16, 200), &parent, 5240));  // upright
  // Rows 0..40 with 15 visible: positions 0..25.
  bar.SetRange(0, 40);
  bar.SetThumbLength(40, 15);
  bar.SetStepSize(1);
  EXPECT_EQ(bar.GetMaxPos(), 25);
  // Positions past the maximum clamp, so 99 becomes 25.
  bar.SetPos(99);
  EXPECT_EQ(bar.GetPos(), 25);
  // The thumb is 15/40 of the 200-pixel track, 75 pixels. At the last position, 25, it ends at the
  // bottom, so its top is 200 - 75 = 125.
  EXPECT_EQ(bar.GetThumbRect(), CRect(0, 125, 16, 200));
  EXPECT_TRUE(parent.Take().empty());  // code moves are not told

  bar.SetPos(0);
  // A page is the visible count, so position 0 moves to 15.
  Click(bar, 8, 150);  // below the thumb: a page
  EXPECT_EQ(bar.GetPos(), 15);
  // A delta of minus two notches with step size 1 moves two steps, from 15 to 17.
  bar.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-2 * WHEEL_DELTA)), 0);
  EXPECT_EQ(bar.GetPos(), 17);
  EXPECT_EQ(parent.Take(), (Lines{"scrollbar 5240", "scrollbar 5240"}));

  // Dragging the thumb to the bottom.
  const CRect thumb = bar.GetThumbRect();
  // Pressing 2 pixels into the thumb and dragging far past the track's end clamps to the last
  // position, 25, and the whole drag logs a single line.
  Down(bar, 8, thumb.top + 2);
  Move(bar, 8, 400, MK_LBUTTON);
  Up(bar, 8, 400);
  EXPECT_EQ(bar.GetPos(), 25);
  EXPECT_EQ(parent.Take(), (Lines{"scrollbar 5240"}));

  // The thumb's picture sets the shortest thumb.
  const HBITMAP none[4] = {nullptr, nullptr, nullptr, nullptr};
  const SIZE sizes[4] = {{16, 8}, {16, 90}, {16, 90}, {16, 90}};
  // 15 of 4000 would give a thumb under one pixel on the 200-pixel track; the picture size raises
  // it to 90.
  bar.SetThumbLength(4000, 15);
  ASSERT_TRUE(bar.Customize(CRect(0, 0, 16, 200), none, nullptr, sizes));
  EXPECT_EQ(bar.GetThumbRect().Height(), 90);

  // The empty state: the thumb fills the track, nothing moves.
  bar.SetRange(0, 100);
  // Total and visible both at 1 leave nothing to scroll: the maximum is 0 and the thumb fills the
  // track.
  bar.SetThumbLength(1, 1);
  EXPECT_EQ(bar.GetMaxPos(), 0);
  EXPECT_EQ(bar.GetPos(), 0);
  EXPECT_EQ(bar.GetThumbRect(), CRect(0, 0, 16, 200));
}

// A thumb picture with rounded ends is drawn with its ends at their own size
// and only its middle stretched; with nothing to scroll no thumb is drawn.
TEST_F(ControlsTest, ScrollBarKeepsThePicturesEndsAndHidesAThumbWithNothingToScroll) {
  QImage thumbPicture(16, 32, QImage::Format_RGB32);
  thumbPicture.fill(QColor(0, 255, 0));
  // The 32-pixel thumb picture has 8 red rows on top, 8 blue rows at the bottom and 16 green rows
  // between.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) {
      thumbPicture.setPixelColor(x, y, QColor(255, 0, 0));
      thumbPicture.setPixelColor(x, 31 - y, QColor(0, 0, 255));
    }
  QImage trackPicture(16, 32, QImage::Format_RGB32);
  trackPicture.fill(QColor(40, 40, 40));
  const HBITMAP thumb = host_sdk::BitmapFromImage(thumbPicture);
  const HBITMAP track = host_sdk::BitmapFromImage(trackPicture);

  struct Case {
    const char* name;
    int total;
    int visible;
    bool thumbShown;
  };
  // 1000 rows with 500 visible give a 150-pixel thumb on the 300-pixel track; 1 of 1 leaves
  // nothing to scroll.
  const Case cases[] = {{"HalfInView", 1000, 500, true}, {"AllInView", 1, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CGScrollBar bar;
    ASSERT_TRUE(bar.Create(L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 16, 300), &parent, 5240));
    bar.SetImages(track, thumb, nullptr, nullptr);
    bar.SetRange(0, c.total);
    bar.SetThumbLength(c.total, c.visible);
    QImage canvas(16, 300, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
      CImageDC dc(canvas);
      bar.OnPaint(dc);
    }
    auto count = [&](QColor colour) {
      int n = 0;
      // The lambda tallies the pixels of column 8 that match a colour.
      for (int y = 0; y < canvas.height(); ++y) n += canvas.pixelColor(8, y) == colour;
      return n;
    };
    if (!c.thumbShown) {
      // All 300 rows show the track colour, so no thumb was drawn.
      EXPECT_EQ(count(QColor(40, 40, 40)), 300);
      continue;
    }
    const CRect r = bar.GetThumbRect();
    EXPECT_EQ(r.Height(), 150);
    // Exactly 8 red and 8 blue rows mean the ends kept their picture height, while the green
    // middle stretched from 16 to 134 rows.
    EXPECT_EQ(count(QColor(255, 0, 0)), 8);
    EXPECT_EQ(count(QColor(0, 0, 255)), 8);
    EXPECT_EQ(canvas.pixelColor(8, r.top), QColor(255, 0, 0));
    EXPECT_EQ(canvas.pixelColor(8, r.top + 8), QColor(0, 255, 0));
    EXPECT_EQ(canvas.pixelColor(8, r.bottom - 1), QColor(0, 0, 255));
    // r.bottom is one past the thumb, so the track shows there.
    EXPECT_EQ(canvas.pixelColor(8, r.bottom), QColor(40, 40, 40));
  }
  DeleteObject(thumb);
  DeleteObject(track);
}


// ---------------------------------------------------------------------------
// Edits

TEST_F(ControlsTest, EditTypingKeepsTheLimitAndTellsEveryChange) {
  CEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 20), &parent, 71));
  edit.LimitText(5);
  edit.SetFocus();
  parent.Take();
  // Only 5 of the 7 characters fit: each stored one logs EN_CHANGE, and each of the 2 refused ones
  // logs EN_MAXTEXT.
  Type(edit, L"abcdefg");
  CString text;
  edit.GetWindowText(text);
  EXPECT_EQ(text, CString(L"abcde"));
  Lines log = parent.Take();
  EXPECT_EQ(std::count(log.begin(), log.end(), "cmd 71 768"), 5);  // EN_CHANGE
  EXPECT_EQ(std::count(log.begin(), log.end(), "cmd 71 1281"), 2);  // EN_MAXTEXT

  Key(edit, VK_LEFT);
  // Left moves the caret from 5 to 4; Left with Shift then selects 3..4, the d.
  Key(edit, VK_LEFT, /*shift=*/true);
  int start, end;
  edit.GetSel(start, end);
  EXPECT_EQ(start, 3);
  EXPECT_EQ(end, 4);
  Type(edit, L"X");  // replaces the selection
  edit.GetWindowText(text);
  EXPECT_EQ(text, CString(L"abcXe"));
  // Backspace removes X, leaving abce with the caret at 3; Delete then removes the e.
  Type(edit, std::wstring(1, static_cast<wchar_t>(VK_BACK)));
  Key(edit, VK_DELETE);
  edit.GetWindowText(text);
  EXPECT_EQ(text, CString(L"abc"));

  edit.SetReadOnly(TRUE);
  // A read-only edit ignores typing.
  Type(edit, L"zz");
  edit.GetWindowText(text);
  EXPECT_EQ(text, CString(L"abc"));
  parent.Take();
  parent.SetFocus();
  EXPECT_EQ(parent.Take(), (Lines{"cmd 71 512"}));  // EN_KILLFOCUS
}

TEST_F(ControlsTest, SkinnedEditReportsKeysAndTakesDigitsOnly) {
  CGEdit edit;
  ASSERT_TRUE(edit.MyCreate(WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 20), &parent, 10766));
  edit.SetDigitsOnly(TRUE);
  edit.SetHintText(L"Search");
  edit.SetFocus();
  parent.Take();
  // With digits only, the a is dropped, leaving 12.
  Type(edit, L"1a2");
  edit.SendMessage(WM_KEYDOWN, VK_RETURN);
  CString text;
  edit.GetWindowText(text);
  EXPECT_EQ(text, CString(L"12"));
  Lines log = parent.Take();
  // Enter reaches the parent as an editkey line carrying the id and key code 13.
  EXPECT_EQ(log.back(), "editkey 10766 13");
  EXPECT_EQ(edit.GetHintText(), CString(L"Search"));
}

TEST_F(ControlsTest, SpinTimeEditShowsAndReadsTimeCodes) {
  CGSpinTimeEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 120, 22), &parent, 3898));
  edit.SetFrameRate(30);
  edit.SetMinTimeLength(5 * 30);
  edit.SetMaxTimeLength(3600 * 30);
  // Five seconds at 30 frames a second is 150 frames.
  EXPECT_EQ(edit.GetTotalFrameNum(), 150);  // raised to the minimum
  // 61 seconds and 7 frames at 30 frames a second is 1837 frames, shown as 00:01:01:07.
  edit.SetTotalFrameNum(30 * 61 + 7);
  CString text;
  edit.GetWindowText(text);
  EXPECT_EQ(text, CString(L"00:01:01:07"));
  // 4000 seconds clamp to the one-hour maximum.
  edit.SetTotalFrameNum(4000 * 30);
  EXPECT_EQ(edit.GetTotalFrameNum(), 3600 * 30);

  // Drop frame: the first two frame numbers of most minutes are skipped.
  edit.SetDropFrameMode(TRUE);
  struct {
    std::int64_t frames;
    const wchar_t* text;
  } cases[] = {{1800, L"00:01:00;02"}, {17982, L"00:10:00;00"}, {1799, L"00:00:59;29"}, {3600, L"00:02:00;04"}};
  for (const auto& c : cases) {
    EXPECT_EQ(edit.FormatFrames(c.frames), CString(c.text)) << c.frames;
    EXPECT_EQ(edit.ParseFrames(c.text), c.frames) << c.frames;
  }
  edit.SetDropFrameMode(FALSE);
  EXPECT_EQ(edit.ParseFrames(L"1:02:03"), (62 * 30) + 3);  // fewer fields count from the frames
  EXPECT_EQ(edit.ParseFrames(L"1:x"), -1);
  // Bare digits fill the fields from the right, two to a field.
  EXPECT_EQ(edit.ParseFrames(L"00001200"), 12 * 30);
  // 000012 ends in frame 12, and 10000 splits into 1, 00, 00: one minute, or 1800 frames. Nine
  // digits exceed the four two-digit fields and fail.
  EXPECT_EQ(edit.ParseFrames(L"000012"), 12);
  EXPECT_EQ(edit.ParseFrames(L"10000"), 60 * 30);
  EXPECT_EQ(edit.ParseFrames(L"12"), 12);
  EXPECT_EQ(edit.ParseFrames(L"123456789"), -1);

  // Typed text is read back when the focus leaves, then EN_KILLFOCUS.
  edit.SetFocus();
  edit.SetSel(0, -1);
  Type(edit, L"00:00:06:00");
  parent.Take();
  parent.SetFocus();
  // Six seconds read back as 180 frames only once the focus leaves.
  EXPECT_EQ(edit.GetTotalFrameNum(), 180);
  EXPECT_EQ(parent.Take().back(), "cmd 3898 512");

  // A time outside the range, or no time at all, is refused at once: the value
  // stays and shows again, the parent hears it, and nothing is clamped.
  const std::string refused = "cmd 3898 " + std::to_string(EN_VALUE_REFUSED);
  struct {
    const char* name;
    const wchar_t* typed;
    bool leave;  // leaves the edit; else presses Enter
  } refusals[] = {{"below the minimum, leaving", L"00:00:01:00", true},
                  {"above the maximum, Enter", L"02:00:00:00", false},
                  {"no time, Enter", L"1:2:3:4:5", false}};
  // One second is 30 frames, under the 150 minimum; two hours exceed the one-hour maximum; five
  // fields are no time code. Each run starts from the accepted 180.
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.name);
    edit.SetFocus();
    edit.SetSel(0, -1);
    Type(edit, r.typed);
    parent.Take();
    if (r.leave)
      parent.SetFocus();
    else
      edit.SendMessage(WM_KEYDOWN, VK_RETURN);
    EXPECT_EQ(edit.GetTotalFrameNum(), 180);
    edit.GetWindowText(text);
    EXPECT_EQ(text, CString(L"00:00:06:00"));
    // The typed text is kept as the refused text, while the edit shows the last accepted value
    // again.
    EXPECT_EQ(edit.GetRefusedText(), CString(r.typed));
    const Lines log = parent.Take();
    const auto at = std::find(log.begin(), log.end(), refused);
    ASSERT_NE(at, log.end());
    // The parent hears Enter (or the focus leaving) after the refusal.
    EXPECT_EQ(log.back(), r.leave ? "cmd 3898 512" : "editkey 3898 13");
  }

  // Enter reads the text back before the parent hears the key.
  edit.SetFocus();
  edit.SetSel(0, -1);
  Type(edit, L"00:00:05:00");
  edit.SendMessage(WM_KEYDOWN, VK_RETURN);
  // Five seconds equal the minimum, 150 frames, and are accepted.
  EXPECT_EQ(edit.GetTotalFrameNum(), 150);
  EXPECT_EQ(parent.Take().back(), "editkey 3898 13");

  // Up adds 30 frames here, from 150 to 180.
  Key(edit, VK_UP);
  EXPECT_EQ(edit.GetTotalFrameNum(), 180);
  // Display type 0 shows the bare frame count.
  edit.SetFrameDisplayType(0);
  edit.GetWindowText(text);
  EXPECT_EQ(text, CString(L"180"));
}

}  // namespace
