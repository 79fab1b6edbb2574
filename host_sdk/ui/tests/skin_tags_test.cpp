// The skins of system/skins against what the library's windows ask of them:
// every skin file named, every layout tag, picture, sub-view, control and
// layout state. A tag asked for and missing fails here.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host_sdk/core/clock.h"
#include "host_sdk/core/message_loop.h"
#include "host_sdk/gdi/gdi.h"
#include "host_sdk/gdi/gdi_qt.h"
#include "host_sdk/ui/controls_base.h"
#include "host_sdk/ui/controls_button.h"
#include "host_sdk/ui/controls_combo.h"
#include "host_sdk/ui/controls_edit.h"
#include "host_sdk/ui/skin.h"
#include "host_sdk/ui/tests/support/control_parent.h"

namespace {

// Pairs a control id with the type string that the skin's TAG_INFO::ctrlType must equal.
struct Control {
  UINT id;
  const wchar_t* type;
};

// Lists what one skin file must provide. Each rect tag needs a non-empty rectangle, each image tag
// a loadable bitmap, each subview tag the Subview kind, and each control its type and a non-empty
// rectangle. Each listed state must both exist and paint.
struct SkinNeeds {
  const wchar_t* file;
  std::vector<const wchar_t*> rects;
  std::vector<const wchar_t*> images;
  std::vector<const wchar_t*> subviews;
  std::vector<Control> controls;
  std::vector<int> states;
};

// Returns the twelve animation frame tag names. The static array is copied into a fresh vector on
// every call, so the lists built from it can change independently.
std::vector<const wchar_t*> Waits() {
  static const wchar_t* names[] = {L"IDC_WAIT_1", L"IDC_WAIT_2", L"IDC_WAIT_3",  L"IDC_WAIT_4",
                                   L"IDC_WAIT_5", L"IDC_WAIT_6", L"IDC_WAIT_7",  L"IDC_WAIT_8",
                                   L"IDC_WAIT_9", L"IDC_WAIT_10", L"IDC_WAIT_11", L"IDC_WAIT_12"};
  return std::vector<const wchar_t*>(std::begin(names), std::end(names));
}

// The five strip pictures are needed by both skin_Library.xml and skin_SonavelPage.xml, and Join
// appends them to each skin's own list.
const std::vector<const wchar_t*> kStrips = {L"ROOM_STRIPBITMAP_BASE", L"ROOM_STRIPBITMAP_SHINE",
                                             L"ROOM_STRIPBITMAP_SELECT", L"ROOM_STRIPBITMAP_SHADOW16_9",
                                             L"ROOM_STRIPBITMAP_SHADOW4_3"};

// Takes the first list by value, so appending to it never alters the caller's vector.
std::vector<const wchar_t*> Join(std::vector<const wchar_t*> a, const std::vector<const wchar_t*>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The nine controls both tooltip skins need. The preset skin adds 16363 and 16364 on top of them
// in the lambda below.
const std::vector<Control> kTipControls = {{16266, L"static"}, {16216, L"static"}, {16267, L"static"},
                                           {16271, L"static"}, {16272, L"static"}, {16273, L"static"},
                                           {16274, L"static"}, {16275, L"static"}, {16215, L"button"}};

// Holds one entry per skin file. EveryNamedSkinFileIsThereAndNothingElse requires these names to
// match the .xml files of the skins folder exactly, so adding or removing a skin file means
// changing this list too.
std::vector<SkinNeeds> Needs() {
  return {
      {L"skin_Library.xml",
       {L"ROOM", L"ROOMLIST", L"SETTINGDIALOG", L"IDC_LIBRARY_ICONVIEW_ICON_LARGE", L"IDC_LIBRARY_ICONVIEW_ICON",
        L"IDC_LIBRARY_REPORTVIEW_ICON", L"IDC_LIBRARY_POSTER_LARGE", L"IDC_LIBRARY_POSTER", L"IDC_LIBRARY_MAXPOSTER",
        L"IDC_LIBRARY_SUBICON_LARGE", L"IDC_LIBRARY_SUBICON", L"IDC_LIBRARY_TOOLTIPS_SHIFT_RECT"},
       Join({L"ROOM"}, kStrips),
       {},
       {{1982, L"radio"},  {1983, L"radio"},  {1984, L"radio"},  {1985, L"radio"},  {10557, L"radio"},
        {16262, L"radio"}, {2017, L"radio"},  {2019, L"radio"},  {3771, L"radio"},  {3766, L"radio"},
        {3802, L"radio"},  {1949, L"button"}, {11167, L"button"}, {1948, L"button"}, {2694, L"button"},
        {10758, L"button"}, {11173, L"button"}, {11174, L"button"}, {11187, L"button"}, {11188, L"button"},
        {16256, L"button"}, {17005, L"button"}, {16135, L"button"}, {16136, L"button"}, {1981, L"combo"},
        {16226, L"combo"}, {16730, L"static"}},
       {0}},
      {L"skin_VirtualRoom.xml",
       {L"ROOMLIST", L"ROOMMCLIST", L"ROOMSCROLLBAR", L"IDC_LIBRARY_BUTTON_FOLDERMGR", L"IDC_LIBRARY_POSTER_LARGE",
        L"IDC_LIBRARY_POSTER", L"IDC_LIBRARY_ICONVIEW_ICON_LARGE", L"IDC_LIBRARY_ICONVIEW_ICON",
        L"IDC_LIBRARY_SUBICON_LARGE", L"IDC_LIBRARY_SUBICON", L"IDC_LIBRARY_SUBICON_DETAIL", L"IDC_LIBRARY_CHECKEDICON",
        L"IDC_LIBRARY_3D_SUBICON", L"IDC_LIBRARY_ATI_SUBICON", L"IDC_LIBRARY_INTEL_CM_SUBICON"},
       {L"ROOM_BK", L"ROOM_MEDIA_AUDIOTHUMBNAIL", L"ROOM_MEDIA_SUBICON_SCNOPEN", L"ROOM_MEDIA_SUBICON_SCNCLOSE",
        L"ROOM_MEDIA_SUBICON_SCNNORMAL", L"ROOM_MEDIA_SUBICON_MEDIACHECKED", L"ROOM_MEDIA_SUBICON_SHADOW_CONVERTING",
        L"ROOM_MEDIA_SUBICON_SHADOW_READY", L"ROOM_MEDIA_SUBICON_3D", L"ROOM_MEDIA_UPONELEVEL", L"IDC_STATIC_MORE_EFFECT",
        L"IDC_STATIC_MEDIA_ICON", L"IDC_STATIC_MORE_TRANSITION", L"IDC_IMG_REPORT_VIDEO", L"IDC_IMG_REPORT_MUSIC",
        L"IDC_IMG_REPORT_PHOTO", L"IDC_IMG_REPORT_FOLDER", L"IDC_IMG_REPORT_FOLDER_U", L"IDC_STATIC_POU_PIP",
        L"IDC_STATIC_POU_PIP_16_9", L"IDC_STATIC_POU_TEXT", L"IDC_STATIC_POU_TEXT_16_9", L"IDC_STATIC_PVICON",
        L"IDC_STATIC_PVICON_16_9", L"ROOM_REPORT_ICON_EFFECT", L"ROOM_REPORT_ICON_TRANSITION",
        L"ROOM_REPORT_ICON_TITLE", L"ROOM_REPORT_ICON_PIP", L"ROOM_REPORT_ICON_PARTICLE", L"IDC_EFFECT_CUDA_ICON",
        L"IDC_EFFECT_ATI_ICON", L"IDC_EFFECT_INTEL_CM_ICON", L"ROOM_EFFECT_EFXTHUMBNAIL_LARGE",
        L"ROOM_TRANSITION_TRTHUMBNAILA", L"ROOM_TRANSITION_TRTHUMBNAILB", L"IDC_STATIC_CONSTANT_GAIN",
        L"IDC_STATIC_CONSTANT_POWER", L"AUDIO_TRANS_CONSTANT_GAIN_ANI", L"AUDIO_TRANS_CONSTANT_POWER_ANI",
        L"ROOM_MEDIA_HARMOVELTHUMBNAIL", L"ROOM_MEDIA_MELODRITHTHUMBNAIL"},
       {L"ROOM_FOLDERMGR_SUBVIEW"},
       {{5240, L"scrollbar"}, {16282, L"button"}},
       {0}},
      {L"skin_LibraryFolderMgr.xml",
       {L"LISTCTRL", L"LISTCTRL_MEDIAROOM", L"LIBRARYMGR_BUTTONREADD", L"LIBRARYMGR_BUTTONREADD_MEDIAROOM",
        L"LIBRARYMGR_BUTTONREMOVE", L"LIBRARYMGR_BUTTONREMOVE_MEDIAROOM"},
       {L"ListCtrlReportItemBK", L"ROOM_FOLDERMGR_EDIT_BK"},
       {},
       {{11535, L"radio"}, {11536, L"radio"}, {16689, L"radio"}, {11532, L"button"}, {11533, L"button"}},
       {0}},
      {L"skin_Library_Loading_Page.xml", {L"IDC_ICON_ANIMATION"}, Waits(), {}, {}, {0}},
      {L"skin_Library_ToolTips_Preset.xml",
       {},
       {L"IDC_PV_TOOLTIPS_IMAGE_STAR_0", L"IDC_PV_TOOLTIPS_IMAGE_STAR_1", L"IDC_PV_TOOLTIPS_IMAGE_STAR_2"},
       {},
       [] {
         // The copy keeps kTipControls unchanged for the download tooltip skin, which uses it as
         // it stands.
         std::vector<Control> c = kTipControls;
         c.push_back({16363, L"static"});
         c.push_back({16364, L"static"});
         return c;
       }(),
       {0}},
      {L"skin_Library_ToolTips_Download.xml",
       {},
       {L"IDC_PV_TOOLTIPS_IMAGE_STAR_0", L"IDC_PV_TOOLTIPS_IMAGE_STAR_1", L"IDC_PV_TOOLTIPS_IMAGE_STAR_2"},
       {},
       kTipControls,
       {0}},
      {L"skin_ProgressDlgEx_edit.xml", {}, {}, {}, {{2, L"button"}}, {0}},
      {L"skin_SceneDetection.xml", {}, {}, {}, {{1, L"button"}, {2, L"button"}}, {0}},
      {L"skin_Library_PVPage_Up.xml",
       {L"IDC_PVROOM_HTMLCTRL_INFORMATION_LOGIN", L"IDC_PVROOM_HTMLCTRL_INFORMATION_LOGOUT"},
       {},
       {},
       {{16257, L"combo"}, {16258, L"combo"}, {16259, L"combo"}, {16292, L"static"}, {16312, L"static"},
        {16313, L"static"}, {16342, L"static"}},
       {0}},
      {L"skin_Library_PVPage_Down.xml",
       {},
       {},
       {L"PVROOM_LOGIN_BOTTOM", L"PVROOM_LOGOUT_BOTTOM"},
       {{16202, L"edit"}, {16201, L"button"}, {16206, L"button"}, {16207, L"button"}, {16293, L"static"},
        {16339, L"static"}},
       {0}},
      {L"skin_SonavelPage.xml",
       {L"LISTCTRL_SONG", L"LISTCTRL_VARIATION", L"MCTSCROLLBAR", L"IDC_LIBRARY_CLOSE_HARMOVEL",
        L"IDC_LIBRARY_ICONVIEW_ICON", L"IDC_LIBRARY_REPORTVIEW_ICON", L"IDC_LIBRARY_POSTER"},
       Join({L"ROOM_BK", L"IDC_CHAPTER_LC_BK", L"MCTSCROLLBAR"}, kStrips),
       {},
       {{3953, L"button"}, {3898, L"spintime"}, {3903, L"combo"}, {3935, L"static"}, {3936, L"static"},
        {3937, L"static"}, {3938, L"static"}, {5413, L"static"}, {3958, L"button"}},
       {0}},
      {L"skin_FlickrDlg.xml",
       {L"HTML_RECT", L"HTML_RECT_SET", L"HTML_RECT_POPULAR", L"HTML_RECT_TERM_OF_USE"},
       {},
       {},
       {},
       {0, 1, 2, 3, 4}},
      {L"skin_PicasaDlg.xml",
       {L"HTML_RECT", L"HTML_RECT_SET", L"HTML_RECT_POPULAR", L"HTML_RECT_TERM_OF_USE"},
       {},
       {},
       {},
       {0, 1, 2, 3}},
      {L"skin_FreeSoundDlg.xml", {L"HTML_RECT", L"HTML_TAG_RECT", L"HTML_LEGAL_RECT"}, {}, {}, {}, {1, 2, 3}},
  };
}

// QV_SYSTEM_DIR is pasted into a narrow string literal with "/skins/" at compile time, then
// widened. The trailing separator lets OpenSkin take bare file names.
CString SkinFolder() { return CString(Utf8ToWide(QV_SYSTEM_DIR "/skins/")); }

// Fails the test for every tag asked for and not found.
class SkinTagsTest : public ::testing::Test {
 protected:
  // Installs a handler that turns every missing-tag report into a non-fatal failure naming skin
  // and tag. A lookup that only returns false in a branch the test does not check still fails the
  // test.
  SkinTagsTest() : manager(SkinFolder()) {
    previous = CTessellor::SetMissingTagHandler([](const CString& skin, const CString& tag) {
      ADD_FAILURE() << WideToUtf8(skin.Str()) << " lacks " << WideToUtf8(tag.Str());
    });
  }
  // Puts the earlier handler back, so the handler's lambda never outlives this fixture's tests.
  ~SkinTagsTest() override { CTessellor::SetMissingTagHandler(previous); }
  CTessellor manager;
  CTessellor::MissingTagHandler previous;
};

TEST_F(SkinTagsTest, EverySkinHasWhatItsWindowsAskFor) {
  // ASSERT inside this loop ends the whole test, not just the current skin, so one skin that fails
  // to open hides the checks of all later skins.
  for (const SkinNeeds& needs : Needs()) {
    SCOPED_TRACE(WideToUtf8(needs.file));
    std::unique_ptr<CTessellor> layout;
    ASSERT_NO_THROW(layout = manager.OpenSkin(needs.file));
    for (const wchar_t* tag : needs.rects) {
      CRect r;
      EXPECT_TRUE(layout->GetRectTag(tag, r)) << WideToUtf8(tag);
      // r is only meaningful when the lookup succeeded. A tag present with a zero-size rectangle
      // fails here.
      EXPECT_FALSE(r.IsRectEmpty()) << WideToUtf8(tag);
    }
    for (const wchar_t* tag : needs.images) {
      HBITMAP bitmap = nullptr;
      EXPECT_TRUE(layout->LoadImageTag(tag, &bitmap)) << WideToUtf8(tag);
      // GetObjectType gives OBJ_BITMAP only for a live bitmap handle, so a null or freed handle
      // fails here even if LoadImageTag returned true.
      EXPECT_EQ(GetObjectType(bitmap), OBJ_BITMAP) << WideToUtf8(tag);
    }
    for (const wchar_t* subview : needs.subviews) {
      TAG_INFO info;
      ASSERT_TRUE(layout->QueryTag(subview, &info)) << WideToUtf8(subview);
      EXPECT_EQ(info.kind, SkinItemKind::Subview) << WideToUtf8(subview);
    }
    for (const Control& control : needs.controls) {
      TAG_INFO info;
      ASSERT_TRUE(layout->QueryControl(control.id, &info)) << control.id;
      // Wraps the expected type in CString so the comparison is by text, not by pointer.
      EXPECT_EQ(info.ctrlType, CString(control.type)) << control.id;
      EXPECT_FALSE(info.rect.IsRectEmpty()) << control.id;
    }
    const std::vector<int> states = layout->GetLayoutStates();
    // Each state in the list must appear among the layout's states. Their order does not matter.
    for (int state : needs.states)
      EXPECT_NE(std::find(states.begin(), states.end(), state), states.end()) << "state " << state;
    // Each state's view paints.
    QImage canvas(800, 600, QImage::Format_RGB32);
    CImageDC dc(canvas);
    // SDPaintView returns 0 on success. Painting every required state at 800 by 600 catches states
    // that exist but cannot be drawn.
    for (int state : needs.states) EXPECT_EQ(layout->SDPaintView(&dc, CRect(0, 0, 800, 600), state), 0) << state;
  }
}

// Walks every .xml in the folder, not only the ones in Needs. Every picture named by any tag or
// control must load by name.
TEST_F(SkinTagsTest, EveryPictureAndFaceExists) {
  for (const auto& entry : std::filesystem::directory_iterator(QV_SYSTEM_DIR "/skins")) {
    if (entry.path().extension() != ".xml") continue;
    SCOPED_TRACE(entry.path().filename().string());
    std::unique_ptr<CTessellor> layout = manager.OpenSkin(CString(Utf8ToWide(entry.path().filename().string())));
    for (const CString& name : layout->GetTagNames()) {
      TAG_INFO info;
      ASSERT_TRUE(layout->QueryTag(name, &info));
      for (const CString& image : info.images) {
        HBITMAP bitmap = nullptr;
        // Tag names come from the layout itself, so QueryTag failing for one of them would mean
        // the layout lists a tag it cannot answer for.
        EXPECT_TRUE(layout->LoadImageW(image, &bitmap)) << WideToUtf8(image.Str());
      }
    }
    for (const TAG_INFO& control : layout->GetControls())
      for (const CString& image : control.images) {
        HBITMAP bitmap = nullptr;
        EXPECT_TRUE(layout->LoadImageW(image, &bitmap)) << control.ctrlId << " " << WideToUtf8(image.Str());
      }
  }
}

TEST_F(SkinTagsTest, EveryNamedSkinFileIsThereAndNothingElse) {
  std::set<std::wstring> present;
  for (const auto& entry : std::filesystem::directory_iterator(QV_SYSTEM_DIR "/skins"))
    if (entry.path().extension() == ".xml") present.insert(Utf8ToWide(entry.path().filename().string()));
  std::set<std::wstring> named;
  for (const SkinNeeds& needs : Needs()) named.insert(needs.file);
  // Comparing sets catches both a skin file named in Needs but absent and a file on disk that
  // Needs does not mention.
  EXPECT_EQ(present, named);
}

// Loads the tag's picture and reads its size. A failed GetObject yields an empty CSize, so a
// missing picture shows up as a size mismatch.
CSize PictureSize(CTessellor& layout, const wchar_t* tag) {
  HBITMAP bitmap = layout.LoadImageTag(tag);
  BITMAP bm;
  return GetObject(bitmap, sizeof bm, &bm) ? CSize(bm.bmWidth, bm.bmHeight) : CSize();
}

// Reads the tag's rectangle size as the layout currently places it, ignoring whether the lookup
// succeeded.
CSize RectSize(CTessellor& layout, const wchar_t* tag) {
  CRect r;
  layout.GetRectTag(tag, r);
  return r.Size();
}

// The rooms copy these pictures byte for byte into buffers of the poster
// sizes; a size that does not match would leave them blank.
TEST_F(SkinTagsTest, SamplePicturesHaveThePosterSizes) {
  std::unique_ptr<CTessellor> panel = manager.OpenSkin(L"skin_Library.xml");
  std::unique_ptr<CTessellor> room = manager.OpenSkin(L"skin_VirtualRoom.xml");
  // The poster sizes come from the panel skin, while the pictures come from the room skin, so the
  // two files must agree.
  const CSize max = RectSize(*panel, L"IDC_LIBRARY_MAXPOSTER");
  const CSize poster = RectSize(*panel, L"IDC_LIBRARY_POSTER_LARGE");
  // The effect thumbnail must be as wide as the max poster and 60 times as tall. For a max poster
  // of 120 by 90 it must be 120 by 5400.
  EXPECT_EQ(PictureSize(*room, L"ROOM_EFFECT_EFXTHUMBNAIL_LARGE"), CSize(max.cx, max.cy * 60));
  for (const wchar_t* tag : {L"ROOM_TRANSITION_TRTHUMBNAILA", L"ROOM_TRANSITION_TRTHUMBNAILB",
                             L"IDC_STATIC_CONSTANT_GAIN", L"IDC_STATIC_CONSTANT_POWER"})
    EXPECT_EQ(PictureSize(*room, tag), max) << WideToUtf8(tag);
  // Animated strips must be one poster tall and a whole number of posters wide, at least two. With
  // a 100-wide poster, 400 passes, while 100 fails the ratio check and 250 fails the remainder
  // check.
  for (const wchar_t* tag : {L"AUDIO_TRANS_CONSTANT_GAIN_ANI", L"AUDIO_TRANS_CONSTANT_POWER_ANI"}) {
    const CSize strip = PictureSize(*room, tag);
    EXPECT_EQ(strip.cy, poster.cy) << WideToUtf8(tag);
    EXPECT_GT(strip.cx / poster.cx, 1) << WideToUtf8(tag);
    EXPECT_EQ(strip.cx % poster.cx, 0) << WideToUtf8(tag);
  }
  // The report icons must match the report view rectangle declared in the panel skin.
  const CSize report = RectSize(*panel, L"IDC_LIBRARY_REPORTVIEW_ICON");
  for (const wchar_t* tag : {L"ROOM_REPORT_ICON_EFFECT", L"ROOM_REPORT_ICON_TRANSITION", L"ROOM_REPORT_ICON_TITLE",
                             L"ROOM_REPORT_ICON_PIP", L"ROOM_REPORT_ICON_PARTICLE"})
    EXPECT_EQ(PictureSize(*room, tag), report) << WideToUtf8(tag);
  EXPECT_EQ(PictureSize(*room, L"ROOM_MEDIA_SUBICON_3D"), RectSize(*room, L"IDC_LIBRARY_3D_SUBICON"));
  EXPECT_EQ(PictureSize(*room, L"ROOM_MEDIA_SUBICON_MEDIACHECKED"), RectSize(*room, L"IDC_LIBRARY_CHECKEDICON"));
  for (const wchar_t* tag : {L"ROOM_MEDIA_SUBICON_SCNOPEN", L"ROOM_MEDIA_SUBICON_SCNCLOSE",
                             L"ROOM_MEDIA_SUBICON_SCNNORMAL"})
    EXPECT_EQ(PictureSize(*room, tag), RectSize(*room, L"IDC_LIBRARY_SUBICON_LARGE")) << WideToUtf8(tag);

  std::unique_ptr<CTessellor> loading = manager.OpenSkin(L"skin_Library_Loading_Page.xml");
  // Every loading frame must be exactly the size of the animation rectangle.
  for (const wchar_t* tag : Waits())
    EXPECT_EQ(PictureSize(*loading, tag), RectSize(*loading, L"IDC_ICON_ANIMATION")) << WideToUtf8(tag);
}

// Tags that several skins declare must say the same everywhere, whichever
// skin a lookup reaches first.
TEST_F(SkinTagsTest, SharedTagsAgreeAcrossSkins) {
  // Tags that several skins declare, which must agree in rectangle and pictures wherever they
  // appear.
  const wchar_t* shared[] = {L"IDC_LIBRARY_ICONVIEW_ICON_LARGE", L"IDC_LIBRARY_ICONVIEW_ICON",
                             L"IDC_LIBRARY_REPORTVIEW_ICON", L"IDC_LIBRARY_POSTER_LARGE", L"IDC_LIBRARY_POSTER",
                             L"IDC_LIBRARY_SUBICON_LARGE", L"IDC_LIBRARY_SUBICON", L"ROOM_BK",
                             L"ROOM_STRIPBITMAP_BASE", L"ROOM_STRIPBITMAP_SHINE", L"ROOM_STRIPBITMAP_SELECT",
                             L"ROOM_STRIPBITMAP_SHADOW16_9", L"ROOM_STRIPBITMAP_SHADOW4_3"};
  std::vector<std::unique_ptr<CTessellor>> layouts;
  for (const SkinNeeds& needs : Needs()) layouts.push_back(manager.OpenSkin(needs.file));
  // Most skins lack most of these tags, so the failing handler is replaced with one that ignores
  // misses while probing. It is restored below.
  auto previousHandler = CTessellor::SetMissingTagHandler([](const CString&, const CString&) {});
  for (const wchar_t* tag : shared) {
    std::optional<TAG_INFO> first;
    for (const auto& layout : layouts) {
      TAG_INFO info;
      // The probe is made per layout, so a miss in this skin cannot be answered by another layout
      // under a shared manager.
      CTessellor probe(SkinFolder());  // looks in this skin only: a fresh manager with one layout
      std::unique_ptr<CTessellor> alone = probe.OpenSkin(layout->GetSkinFile());
      // HasTag skips skins without the tag. QueryTag is still checked because it fills info.
      if (!alone->HasTag(tag) || !alone->QueryTag(tag, &info)) continue;
      // The first skin in Needs order that declares the tag becomes the reference that the others
      // must match.
      if (!first) {
        first = info;
        continue;
      }
      EXPECT_EQ(info.rect, first->rect) << WideToUtf8(tag) << " in " << WideToUtf8(info.skinFile.Str());
      EXPECT_EQ(info.images, first->images) << WideToUtf8(tag) << " in " << WideToUtf8(info.skinFile.Str());
    }
  }
  CTessellor::SetMissingTagHandler(previousHandler);
}

// Relative luminance and contrast ratio as the usual readability rules define them.
double Luminance(QColor c) {
  // Linearises one sRGB channel given in the 0 to 1 range, with a straight segment below the
  // 0.03928 threshold and a 2.4 power curve above it.
  auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double Contrast(QColor a, QColor b) {
  const double la = Luminance(a), lb = Luminance(b);
  // The ratio runs from 1 for equal colours to 21 for black on white, where (1 + 0.05) / (0 +
  // 0.05) is 21.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Averages each channel over all pixels and truncates the result to an int. The face is judged by
// its mean colour, not pixel by pixel.
QColor MeanColour(const QImage& image) {
  double r = 0, g = 0, b = 0;
  const double count = static_cast<double>(image.width()) * image.height();
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      r += qRed(p);
      g += qGreen(p);
      b += qBlue(p);
    }
  return QColor(static_cast<int>(r / count), static_cast<int>(g / count), static_cast<int>(b / count));
}

// Every control that draws text over a skin picture draws it in a colour that
// reads on that picture: combo boxes and edits always, buttons when the skin
// gives them a caption or its alignment.
TEST_F(SkinTagsTest, EveryControlsTextReadsOnItsFace) {
  host_sdk::VirtualClock clock;
  host_sdk::MessageLoop loop{clock};
  host_sdk_test::ControlParent parent;
  ASSERT_TRUE(parent.CreateTop(CRect(0, 0, 800, 600)));
  int checked = 0;
  for (const auto& entry : std::filesystem::directory_iterator(QV_SYSTEM_DIR "/skins")) {
    if (entry.path().extension() != ".xml") continue;
    const CString file(Utf8ToWide(entry.path().filename().string()));
    // Building the window from the skin creates its child controls, which GetDlgItem then finds by
    // id.
    CGBaseWnd wnd(&manager, file, &parent, 1, CRect(0, 0, 800, 600), WS_CHILD | WS_VISIBLE);
    for (const TAG_INFO& info : wnd.GetLayout()->GetControls()) {
      if (info.images.empty()) continue;
      // Inputs always show text. Buttons, radios and checks only count when the skin gives them a
      // caption or an alignment attribute.
      const bool input = info.ctrlType == L"combo" || info.ctrlType == L"edit" || info.ctrlType == L"spintime";
      const bool captioned = (info.ctrlType == L"button" || info.ctrlType == L"radio" || info.ctrlType == L"check") &&
                             (!info.text.IsEmpty() || !info.Attr(L"align").IsEmpty());
      if (!input && !captioned) continue;
      CWnd* control = wnd.GetDlgItem(static_cast<int>(info.ctrlId));
      if (!control) continue;  // a control of another layout state
      COLORREF text = 0;
      // The text colour is read from whichever of the three control classes the child is. Any
      // other class is skipped.
      if (auto* combo = dynamic_cast<CGComboBox*>(control))
        text = combo->GetTextColor();
      else if (auto* edit = dynamic_cast<CGEdit*>(control))
        text = edit->GetTextColor();
      else if (auto* button = dynamic_cast<CGButton*>(control))
        text = button->GetTextColor();
      else
        continue;
      HBITMAP face = nullptr;
      // The first picture of the control is taken as its face.
      ASSERT_TRUE(wnd.GetLayout()->LoadImageW(info.images.front(), &face));
      const QColor faceColour = MeanColour(host_sdk::ImageFromBitmap(face));
      const QColor textColour(GetRValue(text), GetGValue(text), GetBValue(text));
      // Uses a 4.5 to 1 threshold. For example, a mid-grey face with black text passes, while grey
      // text on a similar grey fails.
      EXPECT_GE(Contrast(textColour, faceColour), 4.5)
          << WideToUtf8(file.Str()) << " control " << info.ctrlId << " text " << textColour.name().toStdString()
          << " on " << faceColour.name().toStdString();
      ++checked;
    }
  }
  // Guards against the filters above skipping everything, which would otherwise let the test pass
  // while checking nothing.
  EXPECT_GT(checked, 8);
}

// The room's folder button shows its picture at the picture's own size in the
// middle of the strip beside the list, however tall the room is.
TEST_F(SkinTagsTest, RoomFolderButtonKeepsItsPicturesSize) {
  host_sdk::VirtualClock clock;
  host_sdk::MessageLoop loop{clock};
  host_sdk_test::ControlParent parent;
  ASSERT_TRUE(parent.CreateTop(CRect(0, 0, 800, 900)));
  // Two room heights show that the button's size does not stretch with the room, while its
  // position follows the room's middle.
  for (int height : {300, 824}) {
    SCOPED_TRACE(height);
    CGBaseWnd room(&manager, L"skin_VirtualRoom.xml", &parent, 1, CRect(0, 0, 600, height), WS_CHILD | WS_VISIBLE);
    CWnd* button = room.GetDlgItem(16282);
    ASSERT_NE(button, nullptr);
    TAG_INFO info;
    ASSERT_TRUE(room.GetLayout()->QueryControl(16282, &info));
    HBITMAP face = nullptr;
    ASSERT_TRUE(room.GetLayout()->LoadImageW(info.images.front(), &face));
    BITMAP bm{};
    ASSERT_TRUE(GetObject(face, sizeof bm, &bm));
    CRect place;
    button->GetWindowRect(&place);
    // The window rect is in screen coordinates, so it is converted to the room's client
    // coordinates before comparing with the layout rectangle.
    room.ScreenToClient(&place);
    CRect strip;
    ASSERT_TRUE(room.GetLayout()->GetRectTag(L"IDC_LIBRARY_BUTTON_FOLDERMGR", strip));
    EXPECT_EQ(place.Size(), CSize(bm.bmWidth, bm.bmHeight));
    EXPECT_EQ(place.Width(), strip.Width());
    // The button's vertical middle must be the room's middle, using integer division. At height
    // 300 with a 40-pixel button, top must be 130, because 130 + 20 = 150.
    EXPECT_EQ(place.top + place.Height() / 2, height / 2);
  }
}

}  // namespace

