/*
 * Builds skinned windows from a skin written into a temporary folder and checks what they do.
 * SetUp writes the skin and five 8x8 button face pictures, makes a manager over that folder, swaps
 * in a missing-tag handler that fails the test, and creates an 800x600 parent. The tests cover
 * controls made by type, skin attributes reaching controls, placement after a resize, sub-views
 * and layout states, painting, modal dialogs, fading layered windows and a fade overlay's
 * stacking. Time runs on a VirtualClock driving the MessageLoop, so fades move only when a test
 * advances the clock.
 */
#include "host_sdk/ui/controls_base.h"

#include <gtest/gtest.h>

#include <QImage>

#include "host_sdk/core/clock.h"
#include "host_sdk/ui/controls_button.h"
#include "host_sdk/ui/controls_combo.h"
#include "host_sdk/ui/controls_edit.h"
#include "host_sdk/ui/controls_input.h"
#include "host_sdk/ui/controls_static.h"
#include "host_sdk/gdi/gdi.h"
#include "host_sdk/gdi/gdi_qt.h"
#include "host_sdk/core/message_loop.h"
#include "host_sdk/ui/tests/support/control_parent.h"
#include "test_support/files/temp_folder.h"

namespace {

using host_sdk::MessageLoop;
using host_sdk::VirtualClock;
using qv::test::TempFolder;
using host_sdk_test::Click;
using host_sdk_test::ControlParent;
using Lines = std::vector<std::string>;

// MAIN (state 0) has nine controls, control 110 inside sub-view EXTRA and a plain tag ROOMLIST;
// SECOND (state 1) reuses id 101 and adds 201. Attributes such as tooltip, textcolor, group,
// align, hand, hint and digits are unknown to the parser and so land in each item's attributes.
constexpr char kSkin[] = R"(<?xml version="1.0" encoding="utf-8"?>
<skin width="400" height="300">
  <view name="MAIN" state="0" color="#203040">
    <control id="101" type="button" name="OK" rect="R-90,B-34,+80,+26" text="OK" faces="btn" tooltip="Close it"/>
    <control id="102" type="check" name="BOX" rect="10,10,+120,+20" text="Option" textcolor="#FF8000"/>
    <control id="103" type="radio" name="R1" rect="10,40,+120,+20" text="One" group="true" align="left"/>
    <control id="104" type="radio" name="R2" rect="10,60,+120,+20" text="Two"/>
    <control id="105" type="combo" name="CHOOSER" rect="10,90,+150,+24"/>
    <control id="106" type="static" name="LINK" rect="10,120,+150,+20" text="Web" hand="true" ellipsis="true"/>
    <control id="107" type="edit" name="SEARCH" rect="10,150,+150,+22" hint="Search" digits="true"/>
    <control id="108" type="spintime" name="LENGTH" rect="10,180,+150,+22"/>
    <control id="109" type="scrollbar" name="BAR" rect="R-16,0,R,B-40"/>
    <subview name="EXTRA">
      <control id="110" type="button" name="MORE" rect="200,10,+80,+26" text="More"/>
    </subview>
    <tag name="ROOMLIST" rect="10,10,R-20,B-40"/>
  </view>
  <view name="SECOND" state="1" color="#102030">
    <control id="101" type="button" name="OK" rect="10,10,+80,+26" text="OK"/>
    <control id="201" type="button" name="NEXT" rect="100,10,+80,+26" text="Next"/>
  </view>
</skin>
)";

class SkinnedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_sdk::ResetInputState();
    TempFolder::Write(folder / "skin_Test.xml", kSkin);
    for (const char* face : {"btn_normal", "btn_hot", "btn_pressed", "btn_disabled", "btn_checked"}) {
      std::filesystem::create_directories(folder / "images");
      QImage image(8, 8, QImage::Format_RGB32);
      // QColor(0, 200, 0) is 0x00C800, the colour the paint test reads back inside the OK button.
      image.fill(QColor(0, 200, 0));
      ASSERT_TRUE(image.save(QString::fromStdString((folder / "images" / (std::string(face) + ".png")).string())));
    }
    // The folder text ends with a separator, as a skin folder does.
    manager = std::make_unique<CTessellor>(CString(Utf8ToWide(folder.path().string() + "/")));
    // The earlier handler is kept so that TearDown can put it back.
    previousHandler = CTessellor::SetMissingTagHandler([](const CString& skin, const CString& tag) {
      ADD_FAILURE() << "missing tag " << WideToUtf8(tag.View()) << " in " << WideToUtf8(skin.View());
    });
    ASSERT_TRUE(parent.CreateTop(CRect(0, 0, 800, 600)));
  }
  void TearDown() override { CTessellor::SetMissingTagHandler(previousHandler); }

  // Window rectangle turned into the parent's client coordinates, so it compares directly with a
  // resolved skin rectangle.
  CRect PlaceOf(UINT id, CWnd& wnd) {
    CRect r;
    wnd.GetDlgItem(static_cast<int>(id))->GetWindowRect(&r);
    wnd.ScreenToClient(&r);
    return r;
  }

  TempFolder folder;
  VirtualClock clock;
  MessageLoop loop{clock};
  std::unique_ptr<CTessellor> manager;
  CTessellor::MissingTagHandler previousHandler;
  ControlParent parent;
};

TEST_F(SkinnedTest, MakesTheSkinsControlsByTypeAndPlacesThemAtTheirTags) {
  CGBaseWnd wnd(manager.get(), L"skin_Test.xml", &parent, 5240, CRect(0, 0, 400, 300), WS_CHILD | WS_VISIBLE);
  ASSERT_TRUE(IsWindow(wnd.m_hWnd));
  EXPECT_NE(wnd.GetCtrl<CGButton>(101), nullptr);
  EXPECT_NE(dynamic_cast<CGRadioButton*>(wnd.GetDlgItem(103)), nullptr);
  EXPECT_NE(wnd.GetCtrl<CGComboBox>(105), nullptr);
  EXPECT_NE(wnd.GetCtrl<CGStatic>(106), nullptr);
  EXPECT_NE(wnd.GetCtrl<CGEdit>(107), nullptr);
  EXPECT_NE(wnd.GetCtrl<CGSpinTimeEdit>(108), nullptr);
  EXPECT_NE(wnd.GetCtrl<CGScrollBar>(109), nullptr);
  // A control of another type than asked for gives null.
  EXPECT_EQ(wnd.GetCtrl<CGComboBox>(101), nullptr);  // not a combo box
  // Ten: MAIN's nine plus 110 in the shown sub-view EXTRA; the tag ROOMLIST is not a control.
  EXPECT_EQ(wnd.GetCtrls().size(), 10u);

  // Attributes of the skin reach the controls.
  auto* ok = wnd.GetCtrl<CGButton>(101);
  EXPECT_EQ(ok->GetTooltip(), CString(L"Close it"));
  CString text;
  ok->GetWindowText(text);
  EXPECT_EQ(text, CString(L"OK"));
  EXPECT_EQ(wnd.GetCtrl<CGButton>(102)->GetTextColor(), RGB(0xFF, 0x80, 0x00));
  EXPECT_TRUE(wnd.GetCtrl<CGStatic>(106)->IsHandCursor());
  EXPECT_TRUE(wnd.GetCtrl<CGEdit>(107)->IsDigitsOnly());
  EXPECT_EQ(wnd.GetCtrl<CGEdit>(107)->GetHintText(), CString(L"Search"));
  EXPECT_EQ(wnd.GetCtrl<CGButton>(103)->GetAlignment(), static_cast<UINT>(DT_LEFT));

  // At 400x300: "R-90" is 310, "+80" is 390, "B-34" is 266 and "+26" is 292.
  EXPECT_EQ(PlaceOf(101, wnd), CRect(310, 266, 390, 292));
  // "R-16,0,R,B-40" gives 384, 0, 400 and 260.
  EXPECT_EQ(PlaceOf(109, wnd), CRect(384, 0, 400, 260));
  // A new size lays the skin out again.
  wnd.MoveWindowPos(CRect(0, 0, 500, 350), TRUE);
  // The same rules at 500x350: 410, 316, 490 and 342.
  EXPECT_EQ(PlaceOf(101, wnd), CRect(410, 316, 490, 342));
  EXPECT_EQ(PlaceOf(109, wnd), CRect(484, 0, 500, 310));

  // Check boxes flip; radio buttons of one group exclude each other.
  Click(*wnd.GetDlgItem(102), 3, 3);
  EXPECT_EQ(wnd.GetCtrl<CGButton>(102)->GetCheck(), BST_CHECKED);
  Click(*wnd.GetDlgItem(103), 3, 3);
  Click(*wnd.GetDlgItem(104), 3, 3);
  // 103 carries group="true" and 104 follows it; the test expects clicking 104 to clear 103.
  EXPECT_EQ(wnd.GetCtrl<CGButton>(103)->GetCheck(), BST_UNCHECKED);
  EXPECT_EQ(wnd.GetCtrl<CGButton>(104)->GetCheck(), BST_CHECKED);

  // Every skin control is destroyed, so the window has no children left.
  wnd.DestroyCtrl();
  EXPECT_EQ(wnd.GetDlgItem(101), nullptr);
  EXPECT_TRUE(wnd.GetChildren().empty());
}

TEST_F(SkinnedTest, SubviewsLayoutStatesAndHiddenControls) {
  CGBaseWnd wnd(manager.get(), L"skin_Test.xml", &parent, 1, CRect(0, 0, 400, 300), WS_CHILD | WS_VISIBLE);
  CWnd* more = wnd.GetDlgItem(110);
  ASSERT_NE(more, nullptr);
  EXPECT_TRUE(more->IsWindowVisible());
  wnd.GetLayout()->ShowSubview(L"EXTRA", FALSE);
  EXPECT_FALSE(more->IsWindowVisible());
  wnd.GetLayout()->ShowSubview(L"EXTRA", TRUE);
  EXPECT_TRUE(more->IsWindowVisible());

  // A control hidden by code stays hidden when the skin is laid out again.
  wnd.GetDlgItem(102)->ShowWindow(SW_HIDE);
  wnd.MoveWindowPos(CRect(0, 0, 420, 300), TRUE);
  EXPECT_FALSE(wnd.GetDlgItem(102)->IsWindowVisible());

  // Another state's view brings its own controls and places the shared ones anew.
  EXPECT_TRUE(wnd.SetLayoutState(1));
  ASSERT_NE(wnd.GetDlgItem(201), nullptr);
  // SECOND places OK at "10,10,+80,+26", which is 10, 10, 90, 36.
  EXPECT_EQ(PlaceOf(101, wnd), CRect(10, 10, 90, 36));
  EXPECT_FALSE(wnd.SetLayoutState(7));

  CRect view;
  // No tag means the current view, SECOND, which has no rect and so fills the 640x480 parent.
  EXPECT_TRUE(wnd.GetParentViewRect(nullptr, CRect(0, 0, 640, 480), &view));
  EXPECT_EQ(view, CRect(0, 0, 640, 480));
  CRect tag;
  EXPECT_FALSE(wnd.GetParentViewRect(L"MAIN", CRect(0, 0, 640, 480), &view));  // not the current view
  wnd.SetLayoutState(0);
  // The window is 420x300 since the move above, so "10,10,R-20,B-40" gives 10, 10, 400, 260.
  EXPECT_TRUE(wnd.GetLayout()->GetRectTag(L"ROOMLIST", tag));
  EXPECT_EQ(tag, CRect(10, 10, 400, 260));
}

TEST_F(SkinnedTest, PaintsItsSkinViewAndItsControls) {
  CGBaseWnd wnd(manager.get(), L"skin_Test.xml", &parent, 1, CRect(0, 0, 400, 300), WS_CHILD | WS_VISIBLE);
  QImage image(400, 300, QImage::Format_RGB32);
  image.fill(Qt::white);
  CImageDC dc(image);
  host_sdk::PaintWindowTree(wnd, dc);
  // 250, 200 lies outside every control, and ROOMLIST has no fill, so only the view colour shows;
  // the mask drops the alpha byte.
  EXPECT_EQ(image.pixel(250, 200) & 0xFFFFFF, 0x203040u);  // the view's colour
  // 320, 280 lies inside the OK button (310..390, 266..292), painted with the green btn pictures.
  EXPECT_EQ(image.pixel(320, 280) & 0xFFFFFF, 0x00C800u);  // the OK button's face picture
}

// ---------------------------------------------------------------------------

class TestDialog : public CGBaseDlg {
 public:
  using CGBaseDlg::CGBaseDlg;
  // Records that the dialog ran its initialisation.
  BOOL OnInitDialog() override {
    initialised = true;
    return TRUE;
  }
  bool initialised = false;
};

TEST_F(SkinnedTest, ModalDialogDisablesItsOwnerUntilItEnds) {
  TestDialog dialog(&parent, 16658, manager.get(), L"skin_Test.xml", CRect(100, 100, 500, 400));
  bool ownerWasDisabled = false;
  // The hook runs once the dialog is shown modally, while the owner should be disabled.
  host_sdk::SetModalDialogHook([&](CGBaseDlg& shown) {
    ownerWasDisabled = !parent.IsWindowEnabled();
    EXPECT_TRUE(shown.IsWindowVisible());
    // The OK button of the skin ends it through a command.
    shown.PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  host_sdk::SetModalDialogHook(nullptr);
  EXPECT_TRUE(dialog.initialised);
  EXPECT_TRUE(ownerWasDisabled);
  EXPECT_TRUE(parent.IsWindowEnabled());
  // DoModal destroys the dialog's window before it returns, and the owner is enabled again.
  EXPECT_FALSE(IsWindow(dialog.m_hWnd));

  // Closing is a cancel.
  host_sdk::SetModalDialogHook([](CGBaseDlg& shown) { shown.PostMessage(WM_CLOSE); });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  host_sdk::SetModalDialogHook(nullptr);
}

TEST_F(SkinnedTest, LayeredWindowFadesInOverItsSteps) {
  CGLayerBaseWnd tip(manager.get(), L"skin_Test.xml", &parent, 0, CRect(10, 10, 210, 110), TRUE, 0, 255);
  tip.SetMoveFadeInMode(TRUE);
  tip.ShowLayered(TRUE);
  EXPECT_TRUE(tip.IsWindowVisible());
  EXPECT_EQ(tip.GetAlpha(), 0);
  clock.Advance(CGLayerBaseWnd::kFadeStepMs * 4);
  // Halfway through the eight steps: 255 * 4 / 8 = 127.5, with the half dropped.
  EXPECT_EQ(tip.GetAlpha(), 127);
  clock.Advance(CGLayerBaseWnd::kFadeStepMs * 4);
  EXPECT_EQ(tip.GetAlpha(), 255);
  EXPECT_FALSE(tip.IsFading());

  tip.MoveWindowPos(CRect(50, 50, 250, 150), TRUE);  // a move fades in again
  EXPECT_TRUE(tip.IsFading());
  clock.Advance(CGLayerBaseWnd::kFadeStepMs * 8);
  // Hiding fades out, so the window stays visible until the steps have passed.
  tip.ShowLayered(FALSE);
  EXPECT_TRUE(tip.IsWindowVisible());  // fading out
  clock.Advance(CGLayerBaseWnd::kFadeStepMs * 8);
  EXPECT_FALSE(tip.IsWindowVisible());
}

TEST_F(SkinnedTest, FadeOverlayCoversItsWindowBelowTheOneInFront) {
  CFadeWnd fade(&parent, RGB(0x7F, 0x7F, 0x7F));
  CRect covered;
  fade.GetWindowRect(&covered);
  // The overlay covers its whole 800x600 window.
  EXPECT_EQ(covered, CRect(0, 0, 800, 600));
  CGBaseWnd front(manager.get(), L"skin_Test.xml", &parent, 0, CRect(100, 100, 300, 200), WS_POPUP | WS_VISIBLE);
  fade.SetShowWnd(&front);
  const std::vector<CWnd*> tops = host_sdk::TopWindows();
  auto index = [&](CWnd* w) { return std::find(tops.begin(), tops.end(), w) - tops.begin(); };
  // A smaller index in TopWindows means further back, so the overlay lies between the parent and
  // the window in front.
  EXPECT_LT(index(&parent), index(&fade));
  EXPECT_LT(index(&fade), index(&front));
  // Screen 250, 120 is client 150, 20 of the 200x100 window, where no control lies.
  EXPECT_EQ(host_sdk::WindowFromScreenPoint(POINT{250, 120}), &front);  // no control there
  // Client 20, 50 falls in radio 103 at 10, 40, 130, 60, so the control is hit, not its window.
  EXPECT_EQ(host_sdk::WindowFromScreenPoint(POINT{120, 150}), front.GetDlgItem(103));
  // Outside the window in front, the overlay takes the point.
  EXPECT_EQ(host_sdk::WindowFromScreenPoint(POINT{700, 500}), &fade);
}

}  // namespace
