// The layout manager on small skins of the test's own: edge rules, views and
// states, sub-views, painting, pictures, lookups across layouts and the
// errors a broken skin gives.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host_sdk/core/files.h"
#include "host_sdk/gdi/gdi.h"
#include "host_sdk/gdi/gdi_qt.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/skin.h"
#include "test_support/files/temp_folder.h"

namespace {

// Rect edges take four forms. A plain number counts from the view's near edge, R and B count back
// from its far edges, C is its centre, and + gives a size added to the left or top edge. Tag
// rectangles are in the view's own coordinates, and the view's margins scale too.
const char* kMainSkin = R"(<?xml version="1.0" encoding="utf-8"?>
<skin width="200" height="100">
  <view name="MAIN" state="0" rect="10,10,R-10,B-10" color="#102030">
    <tag name="FRAMED" rect="0,0,R,B" frame="#00FF00"/>
    <tag name="FAR" rect="R-20,B-10,R,B" fill="#FF0000"/>
    <tag name="CENTRE" rect="C-5,C-5,+10,+10"/>
    <tag name="NEAR" rect="4,4,+8,+6" image="dot.png"/>
    <tag name="LEFT_OF_ORIGIN" rect="-28,2,+22,+22"/>
    <tag name="NO_PICTURE" rect="1,1,2,2"/>
    <subview name="EXTRA" visible="0">
      <tag name="EXTRA_FILL" rect="2,2,12,12" fill="#0000FF"/>
      <control id="77" type="button" name="EXTRA_BUTTON" rect="2,2,12,12" faces="btn"/>
    </subview>
    <control id="5" type="static" name="LABEL" rect="20,20,+50,+16" text="Hello" textcolor="#FFFFFF"/>
  </view>
  <view name="SECOND" state="3">
    <tag name="ONLY_IN_SECOND" rect="1,2,3,4"/>
  </view>
</skin>
)";

class SkinTest : public ::testing::Test {
 protected:
  SkinTest() {
    qv::test::TempFolder::Write(folder / "skin_Main.xml", kMainSkin);
    std::filesystem::create_directories(folder / "images");
    QImage dot(3, 2, QImage::Format_RGB32);
    dot.fill(0xFF336699);
    dot.save(QString::fromStdString((folder / "images" / "dot.png").string()));
    previous = CTessellor::SetMissingTagHandler(
        [this](const CString& skin, const CString& tag) { missing.push_back(WideToUtf8((skin + L"/" + tag).Str())); });
    // The manager is created only after the skin and picture are written, so OpenSkin finds both,
    // and the handler is in place before any lookup can miss.
    manager = std::make_unique<CTessellor>(FromPath(folder.path()));
    layout = manager->OpenSkin(L"skin_Main.xml");
  }
  ~SkinTest() override { CTessellor::SetMissingTagHandler(previous); }

  void WriteSkin(const std::string& name, const std::string& text) {
    qv::test::TempFolder::Write(folder / name, text);
  }

  qv::test::TempFolder folder;
  CTessellor::MissingTagHandler previous;
  std::vector<std::string> missing;
  std::unique_ptr<CTessellor> manager;
  std::unique_ptr<CTessellor> layout;
};

// Example for the scaled FAR case: parent 300 by 200 at scale 2 makes the view margins 20, giving
// a 260 by 160 view. FAR is then 260-40 to 260 across and 160-20 to 160 down, which is
// 220,140,260,160.
TEST_F(SkinTest, EdgesFollowTheParentRectangleAndScale) {
  struct Case {
    const char* name;
    const wchar_t* tag;
    CRect parent;
    double scale;
    CRect expected;
  } cases[] = {
      {"far edges, design size", L"FAR", CRect(0, 0, 200, 100), 1, CRect(160, 70, 180, 80)},
      {"far edges, wider parent", L"FAR", CRect(0, 0, 300, 200), 1, CRect(260, 170, 280, 180)},
      {"far edges, parent elsewhere", L"FAR", CRect(50, 50, 250, 150), 1, CRect(160, 70, 180, 80)},
      {"centre", L"CENTRE", CRect(0, 0, 300, 200), 1, CRect(135, 85, 145, 95)},
      {"size after near edges", L"NEAR", CRect(0, 0, 300, 200), 1, CRect(4, 4, 12, 10)},
      {"left of the origin", L"LEFT_OF_ORIGIN", CRect(0, 0, 200, 100), 1, CRect(-28, 2, -6, 24)},
      {"scaled twice", L"FAR", CRect(0, 0, 300, 200), 2, CRect(220, 140, 260, 160)},
      {"scaled sizes", L"NEAR", CRect(0, 0, 300, 200), 2, CRect(8, 8, 24, 20)},
  };
  for (const Case& c : cases) {
    // The third case gives the same answer as the first because tag rectangles are relative to the
    // view, so moving the parent does not move them.
    ASSERT_EQ(layout->RefreshLayout(c.parent, c.scale, c.scale, FALSE), 0) << c.name;
    CRect r;
    ASSERT_TRUE(layout->GetRectTag(c.tag, r)) << c.name;
    EXPECT_EQ(r, c.expected) << c.name;
  }
  EXPECT_TRUE(missing.empty());
}

TEST_F(SkinTest, ViewRectangleStatesAndViewTags) {
  CRect view;
  ASSERT_TRUE(layout->GetViewRect(&view));
  // Example: the skin is 200 by 100 and the view rule leaves 10 on each side, which gives
  // 10,10,190,90.
  EXPECT_EQ(view, CRect(10, 10, 190, 90));  // before any layout: the skin's own size
  layout->RefreshLayout(CRect(100, 100, 400, 300));
  ASSERT_TRUE(layout->GetViewRect(&view));
  // Unlike tag rectangles, the view rectangle is reported in the parent's coordinates, inset by 10
  // from 100,100,400,300.
  EXPECT_EQ(view, CRect(110, 110, 390, 290));
  CRect inParent;
  ASSERT_TRUE(layout->CalcViewRect(CRect(0, 0, 50, 40), &inParent));
  EXPECT_EQ(inParent, CRect(10, 10, 40, 30));
  EXPECT_EQ(layout->GetViewTag(), CString(L"MAIN"));

  // Tags of other views are found too (a dialog places all its pages at set-up).
  CRect second;
  EXPECT_TRUE(layout->GetRectTag(L"ONLY_IN_SECOND", second));
  EXPECT_EQ(second, CRect(1, 2, 3, 4));
  // An unknown state is refused and the current state stays 0.
  EXPECT_FALSE(layout->SetLayoutState(9));
  EXPECT_EQ(layout->GetLayoutState(), 0);
  ASSERT_TRUE(layout->SetLayoutState(3));
  EXPECT_EQ(layout->GetViewTag(), CString(L"SECOND"));
  ASSERT_TRUE(layout->GetViewRect(&view));
  EXPECT_EQ(view, CRect(100, 100, 400, 300));  // a view without a rule fills its parent
  EXPECT_EQ(layout->GetLayoutStates(), (std::vector<int>{0, 3}));
}

TEST_F(SkinTest, SubviewsHideTheirTagsAndControls) {
  int relayouts = 0;
  // The listener counts relayouts that the layout announces to its owner.
  layout->SetLayoutListener([&] { ++relayouts; });
  TAG_INFO button;
  ASSERT_TRUE(layout->QueryControl(77, &button));
  EXPECT_FALSE(button.visible);
  EXPECT_EQ(button.subview, CString(L"EXTRA"));
  // The faces attribute names a base, and the layout derives five picture names from it, the
  // second being btn_hot.png.
  EXPECT_EQ(button.images.size(), 5u);
  EXPECT_EQ(button.images[1], CString(L"btn_hot.png"));
  ASSERT_TRUE(layout->ShowSubview(L"EXTRA", TRUE));
  // Showing a sub-view triggers one relayout by itself, without RefreshLayout being called.
  EXPECT_EQ(relayouts, 1);
  ASSERT_TRUE(layout->QueryControl(77, &button));
  EXPECT_TRUE(button.visible);
  EXPECT_TRUE(layout->IsSubviewVisible(L"EXTRA"));
  EXPECT_FALSE(layout->ShowSubview(L"NOT_THERE", TRUE));
  EXPECT_EQ(missing, (std::vector<std::string>{"skin_Main.xml/NOT_THERE"}));

  const std::vector<TAG_INFO> controls = layout->GetControls();
  // Controls come back in document order, so the sub-view's control 77 is listed before LABEL.
  ASSERT_EQ(controls.size(), 2u);
  EXPECT_EQ(controls[0].ctrlId, 77u);
  EXPECT_EQ(controls[1].ctrlId, 5u);
  EXPECT_EQ(controls[1].text, CString(L"Hello"));
  EXPECT_EQ(controls[1].Attr(L"textcolor"), CString(L"#FFFFFF"));
  // Example: +50 and +16 are sizes, so the right edge is 20 + 50 = 70 and the bottom is 20 + 16 =
  // 36.
  EXPECT_EQ(controls[1].rect, CRect(20, 20, 70, 36));

  layout->RefreshLayout(CRect(0, 0, 200, 100), FALSE);
  // RefreshLayout notifies the listener only when its last argument is TRUE.
  EXPECT_EQ(relayouts, 1);
  layout->RefreshLayout(CRect(0, 0, 200, 100), TRUE);
  EXPECT_EQ(relayouts, 2);
}

TEST_F(SkinTest, PaintsTheViewOfAState) {
  QImage canvas(200, 100, QImage::Format_RGB32);
  canvas.fill(Qt::white);
  CImageDC dc(canvas);
  SIZE painted{};
  ASSERT_EQ(layout->SDPaintView(&dc, CRect(0, 0, 200, 100), 0, &painted), 0);
  auto at = [&](int x, int y) { return canvas.pixel(x, y) & 0xFFFFFF; };
  // The painted size is the view's size, and the pixel checks show the view is drawn with its
  // top-left at the canvas origin.
  EXPECT_EQ(CSize(painted), CSize(180, 80));
  EXPECT_EQ(at(0, 0), 0x00FF00u);    // the frame
  EXPECT_EQ(at(5, 5), 0x102030u);    // the view's colour; the hidden sub-view is not painted
  // FAR spans 160 to 180 across and 70 to 80 down in view coordinates, so 170,75 lies inside it.
  EXPECT_EQ(at(170, 75), 0xFF0000u); // the filled tag
  EXPECT_EQ(at(185, 50), 0xFFFFFFu); // nothing outside the view
  layout->ShowSubview(L"EXTRA", TRUE);
  ASSERT_EQ(layout->PaintView(&dc), 0);
  EXPECT_EQ(at(5, 5), 0x0000FFu);
  // An unknown state returns -1, and a null device context returns -2.
  EXPECT_EQ(layout->SDPaintView(&dc, CRect(0, 0, 200, 100), 7), -1);
  EXPECT_EQ(layout->SDPaintView(nullptr, CRect(0, 0, 200, 100), 0), -2);
}

TEST_F(SkinTest, MissingTagsAnswerFalseAndAreReported) {
  CRect r(1, 2, 3, 4);
  EXPECT_FALSE(layout->GetRectTag(L"NOPE", r));
  // A failed lookup clears the rectangle instead of leaving the caller's old value.
  EXPECT_TRUE(r.IsRectNull());
  HBITMAP bitmap = reinterpret_cast<HBITMAP>(1);
  EXPECT_FALSE(layout->LoadImageTag(L"NO_PICTURE", &bitmap));
  // A tag that exists but has no picture still counts as a miss and hands back a null bitmap.
  EXPECT_EQ(bitmap, nullptr);
  EXPECT_FALSE(layout->QueryTag(L"NOPE2", nullptr));
  EXPECT_FALSE(layout->HasTag(L"NOPE3"));  // asking whether it exists is not a miss
  // Misses are reported in the order they happen, each as skin file and tag name.
  EXPECT_EQ(missing, (std::vector<std::string>{"skin_Main.xml/NOPE", "skin_Main.xml/NO_PICTURE",
                                               "skin_Main.xml/NOPE2"}));
}

TEST_F(SkinTest, PicturesBelongToTheManager) {
  HBITMAP first = nullptr;
  ASSERT_TRUE(layout->LoadImageTag(L"NEAR", &first));
  EXPECT_EQ(host_sdk::ImageFromBitmap(first).pixel(2, 1) & 0xFFFFFF, 0x336699u);
  // The manager hands out the same handle for the same tag instead of loading a new bitmap each
  // time.
  EXPECT_EQ(layout->LoadImageTag(L"NEAR"), first);
  // A caller that deletes it anyway gets a live one next time.
  DeleteObject(first);
  HBITMAP again = layout->LoadImageTag(L"NEAR");
  EXPECT_EQ(GetObjectType(again), OBJ_BITMAP);
  HBITMAP scaled = nullptr;
  // Passing a rectangle scales the 3 by 2 picture to 6 by 4.
  ASSERT_TRUE(layout->LoadImageW(L"dot", &scaled, CRect(0, 0, 6, 4)));
  CBitmap wrapper;
  wrapper.Attach(scaled);
  EXPECT_EQ(wrapper.GetSize(), CSize(6, 4));
  // Detach hands the handle back before the wrapper's destructor runs, so the wrapper does not
  // free a bitmap the manager owns.
  wrapper.Detach();
  // A name that climbs out of the images folder is refused, just like a file that does not exist.
  EXPECT_FALSE(layout->LoadImageW(L"../skin_Main.xml", &scaled));
  EXPECT_FALSE(layout->LoadImageW(L"absent.png", &scaled));
  // The manager frees its pictures when the last layout under it goes.
  layout.reset();
  manager.reset();
  // Type 0 shows the handle is no longer a live object once the manager is gone.
  EXPECT_EQ(GetObjectType(again), 0u);
}

// Pictures read ahead are the ones handed out, without reading the file
// again; a manager that goes while it reads ahead leaves nothing behind.
TEST_F(SkinTest, PicturesAWorkerReadAheadAreHandedOutWithoutReadingTheFileAgain) {
  // Destroying a manager right after starting its read-ahead must not leave work running against
  // it.
  auto leaving = std::make_unique<CTessellor>(FromPath(folder.path()));
  leaving->PreloadPictures();
  leaving.reset();

  manager->PreloadPictures();
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (manager->PreloadingPictures() && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
  ASSERT_FALSE(manager->PreloadingPictures());
  // Removing the file proves the next picture comes from memory.
  std::filesystem::remove(folder / "images" / "dot.png");
  HBITMAP dot = layout->LoadImageTag(L"NEAR");
  ASSERT_NE(dot, nullptr);
  EXPECT_EQ(host_sdk::ImageFromBitmap(dot).pixel(2, 1) & 0xFFFFFF, 0x336699u);
  // Read ahead once, handed out once: another size needs the file.
  HBITMAP scaled = nullptr;
  EXPECT_FALSE(layout->LoadImageW(L"dot", &scaled, CRect(0, 0, 6, 4)));
}

TEST_F(SkinTest, LookupsReachEveryLayoutUnderTheManager) {
  WriteSkin("skin_Panel.xml", R"(<skin width="100" height="100"><view name="P">
      <tag name="PANEL_ONLY" rect="1,1,5,5"/><tag name="SHARED" rect="0,0,10,10"/></view></skin>)");
  WriteSkin("skin_Room.xml", R"(<skin width="100" height="100"><view name="R">
      <tag name="SHARED" rect="0,0,20,20"/></view></skin>)");
  auto panel = manager->OpenSkin(L"skin_Panel.xml");
  auto room = manager->OpenSkin(L"skin_Room.xml");
  CRect r;
  // The room layout finds PANEL_ONLY through the shared manager even though its own skin lacks it.
  ASSERT_TRUE(room->GetRectTag(L"PANEL_ONLY", r));
  EXPECT_EQ(r, CRect(1, 1, 5, 5));
  ASSERT_TRUE(room->GetRectTag(L"SHARED", r));
  EXPECT_EQ(r, CRect(0, 0, 20, 20));  // its own skin first
  ASSERT_TRUE(manager->GetRectTag(L"SHARED", r));
  // The fixture opened skin_Main.xml first, and it has no SHARED tag, so the panel's definition,
  // opened next, is found before the room's.
  EXPECT_EQ(r, CRect(0, 0, 10, 10));  // the manager: in the order the skins were opened
  ASSERT_TRUE(manager->GetRectTag(L"FAR", r));
  panel.reset();
  EXPECT_FALSE(room->GetRectTag(L"PANEL_ONLY", r));
  // The manager itself has no view, so it cannot be laid out and returns -1.
  EXPECT_EQ(manager->RefreshLayout(CRect(0, 0, 10, 10)), -1);
}

TEST_F(SkinTest, HostLoadImageTagUsesTheHostsLayoutManager) {
  HBITMAP bitmap = nullptr;
  IBasicSetting settings;
  SetIBasicSetting(&settings);
  // With no layout manager in the settings, the host-level lookup fails.
  EXPECT_FALSE(LoadImageTag(L"NEAR", &bitmap));
  settings.layoutManager = manager.get();
  EXPECT_TRUE(LoadImageTag(L"NEAR", &bitmap));
  EXPECT_EQ(bitmap, layout->LoadImageTag(L"NEAR"));
  // Clearing the settings pointer keeps later tests from reaching this test's local object.
  SetIBasicSetting(nullptr);
}

TEST_F(SkinTest, BrokenSkinsFailWithFileLineAndReason) {
  struct Case {
    const char* name;
    const char* body;
    const char* reason;
  } cases[] = {
      {"not well-formed", "<skin width='1' height='1'><view name='V'>", "line"},
      {"wrong root", "<layout/>", "not <skin>"},
      {"no size", "<skin><view name='V'/></skin>", "width and a height"},
      {"no view", "<skin width='1' height='1'/>", "needs a view"},
      {"unknown element", "<skin width='1' height='1'><view name='V'><box name='B'/></view></skin>", "<box>"},
      {"three edges", "<skin width='1' height='1'><view name='V'><tag name='T' rect='1,2,3'/></view></skin>",
       "four edges"},
      {"bad edge", "<skin width='1' height='1'><view name='V'><tag name='T' rect='1,2,Q,4'/></view></skin>",
       "bad rectangle edge"},
      {"far edge across", "<skin width='1' height='1'><view name='V'><tag name='T' rect='1,R,3,4'/></view></skin>",
       "wrong axis"},
      {"size on the left", "<skin width='1' height='1'><view name='V'><tag name='T' rect='+1,2,3,4'/></view></skin>",
       "right and bottom"},
      {"twice", "<skin width='1' height='1'><view name='V'><tag name='T'/><tag name='T'/></view></skin>", "twice"},
      {"two views, one state", "<skin width='1' height='1'><view name='A'/><view name='B'/></skin>", "state 0"},
      {"control without rectangle", "<skin width='1' height='1'><view name='V'><control id='1' type='button'/></view></skin>",
       "needs a rectangle"},
      {"unknown control", "<skin width='1' height='1'><view name='V'><control id='1' type='knob' rect='0,0,1,1'/></view></skin>",
       "unknown control type"},
      {"bad colour", "<skin width='1' height='1'><view name='V' color='red'/></skin>", "bad colour"},
      {"picture path", "<skin width='1' height='1'><view name='V'><tag name='T' image='../x.png'/></view></skin>",
       "plain file names"},
      {"far edge beyond int", "<skin width='1' height='1'><view name='V'><tag name='T' rect='0,0,R2147483647,4'/></view></skin>",
       "out of range"},
      {"edge beyond any screen", "<skin width='1' height='1'><view name='V' rect='-2000000,0,R,B'/></skin>", "out of range"},
      {"size beyond int", "<skin width='1' height='1'><view name='V'><tag name='T' rect='0,0,+99999999999,4'/></view></skin>",
       "bad rectangle size"},
      {"nested sub-views",
       "<skin width='1' height='1'><view name='V'><subview name='A'><subview name='B'/></subview></view></skin>",
       "do not nest"},
  };
  // Every case reuses one file name, and a fresh manager opens it each time, so an earlier success
  // or failure is never reused.
  for (const Case& c : cases) {
    WriteSkin("skin_Bad.xml", c.body);
    CTessellor fresh(FromPath(folder.path()));
    try {
      fresh.OpenSkin(L"skin_Bad.xml");
      ADD_FAILURE() << c.name << ": no error";
    } catch (const SkinError& e) {
      const std::string what = e.what();
      // The error text must name the file as well as the reason, so a broken skin can be found
      // from the message alone.
      EXPECT_NE(what.find("skin_Bad.xml"), std::string::npos) << c.name << ": " << what;
      EXPECT_NE(what.find(c.reason), std::string::npos) << c.name << ": " << what;
    }
  }
  EXPECT_THROW(manager->OpenSkin(L"skin_Absent.xml"), SkinError);
  // Skin names that climb out of the skin folder are refused like absent files.
  EXPECT_THROW(manager->OpenSkin(L"../skin_Main.xml"), SkinError);
}

TEST(SkinFolder, EndsWithASeparator) {
  SetSkinFolder(L"/somewhere/skins");
  // A folder given without a trailing separator gets one appended.
  EXPECT_EQ(GetSkinFolder(), CString(L"/somewhere/skins/"));
  SetSkinFolder(L"");
  // An empty folder falls back to system/skins/ under the module path.
  EXPECT_EQ(GetSkinFolder(), WAGetModulePath() + L"system/skins/");
}

}  // namespace
