/*
 * Tests the library tool tip window built from the skin layout (star rating, download count,
 * item-kind controls, the open button and its window outline), and the loading page's frame
 * animation and painting. SkinnedTest points the skin folder at the system skins before making the
 * layout, and installs a handler that turns any missing skin tag into a test failure, putting the
 * previous handler back in TearDown. ToolTipTest adds a recording launcher so an open is captured
 * rather than started, and loads the three star bitmaps that Stars() compares each star image
 * against. TearDown destroys the tip before the launcher is cleared and the skin handler is
 * restored.
 */
#include "library_frame/lib_tool_tip.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "test_support/host/test_host.h"
#include "test_support/host/recording_launcher.h"
#include "host_sdk/gdi/gdi_paint_tree.h"
#include "host_sdk/gdi/gdi_qt.h"
#include "host_sdk/core/opener.h"
#include "host_sdk/ui/skin.h"
#include "library_frame/loading_page.h"

namespace {

class SkinnedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetSkinFolder(CString(QV_SYSTEM_DIR) + L"/skins/");
    // The previous handler is kept so TearDown can restore it for tests that run later.
    previousMissing_ = CTessellor::SetMissingTagHandler([](const CString& file, const CString& tag) {
      ADD_FAILURE() << "missing tag " << WideToUtf8(tag.GetString()) << " in " << WideToUtf8(file.GetString());
    });
    layout_ = std::make_unique<CTessellor>(GetSkinFolder());
  }
  void TearDown() override { CTessellor::SetMissingTagHandler(previousMissing_); }

  test_host::TestHost host_;
  std::unique_ptr<CTessellor> layout_;
  CTessellor::MissingTagHandler previousMissing_;
};

class ToolTipTest : public SkinnedTest {
 protected:
  void SetUp() override {
    SkinnedTest::SetUp();
    SetLauncher(&launcher_);
    // CRect(100, 100, 360, 232) makes the tip 260 by 132 pixels, the sizes the outline test uses.
    tip_ = std::make_unique<CLibToolTipWnd>(layout_.get(), L"skin_Library_ToolTips_Preset.xml", &host_.MainWindow(), 0,
                                            CRect(100, 100, 360, 232), TRUE, 0, 255);
    empty_ = layout_->LoadImageTag(L"IDC_PV_TOOLTIPS_IMAGE_STAR_0");
    half_ = layout_->LoadImageTag(L"IDC_PV_TOOLTIPS_IMAGE_STAR_1");
    full_ = layout_->LoadImageTag(L"IDC_PV_TOOLTIPS_IMAGE_STAR_2");
  }
  void TearDown() override {
    tip_.reset();
    SetLauncher(nullptr);
    SkinnedTest::TearDown();
  }
  // Stars as text: F full, H half, E empty.
  std::string Stars() const {
    std::string out;
    for (int i = 1; i <= 5; ++i) {
      HBITMAP b = tip_->GetStarImage(i);
      // '?' marks a bitmap that is none of the three, so a wrong or null image shows up in the
      // string.
      out += b == full_ ? 'F' : b == half_ ? 'H' : b == empty_ ? 'E' : '?';
    }
    return out;
  }
  // Sends the tip the WM_COMMAND a click on its open button produces.
  void ClickOpen() { tip_->SendMessage(WM_COMMAND, MAKEWPARAM(CLibToolTipWnd::kOpenId, BN_CLICKED), 0); }

  test_host::RecordingLauncher launcher_;
  std::unique_ptr<CLibToolTipWnd> tip_;
  HBITMAP empty_ = nullptr;
  HBITMAP half_ = nullptr;
  HBITMAP full_ = nullptr;
};

TEST_F(ToolTipTest, RatingShowsFullHalfAndEmptyStarsAndIgnoresOutOfRange) {
  EXPECT_EQ(Stars(), "EEEEE");
  struct Case {
    float rating;
    const char* stars;
    float stored;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Each star takes 1 point: 3.2 gives three full stars since .2 earns no half, 3.5 and 4.75 add
  // one half, and 0.5 gives a single half. The out-of-range values 5.5, -1, NaN and infinity are
  // refused and leave the stored 4.75 and its stars, so they must come right after the 4.75 case.
  for (const Case& c : {Case{3.2f, "FFFEE", 3.2f}, Case{3.5f, "FFFHE", 3.5f}, Case{4.75f, "FFFFH", 4.75f},
                        Case{5.5f, "FFFFH", 4.75f}, Case{-1.0f, "FFFFH", 4.75f}, Case{nan, "FFFFH", 4.75f},
                        Case{inf, "FFFFH", 4.75f}, Case{5.0f, "FFFFF", 5.0f}, Case{0.0f, "EEEEE", 0.0f},
                        Case{0.5f, "HEEEE", 0.5f}}) {
    SCOPED_TRACE(c.rating);
    tip_->SetRating(c.rating);
    EXPECT_EQ(Stars(), c.stars);
    EXPECT_EQ(tip_->GetRating(), c.stored);
  }
}

TEST_F(ToolTipTest, DownloadCountIsWrittenOnlyWhenItChanges) {
  CWnd* count = tip_->GetCtrl(CLibToolTipWnd::kDownloadsId);
  ASSERT_NE(count, nullptr);
  CString text;
  tip_->SetDownloadCount(42);
  count->GetWindowTextW(text);
  EXPECT_EQ(text, L"42");
  // Overwriting the text shows that a second SetDownloadCount with the same value does not write;
  // a changed value, even negative, is written as is.
  count->SetWindowTextW(L"marker");
  tip_->SetDownloadCount(42);
  count->GetWindowTextW(text);
  EXPECT_EQ(text, L"marker");
  tip_->SetDownloadCount(-7);
  count->GetWindowTextW(text);
  EXPECT_EQ(text, L"-7");
}

TEST_F(ToolTipTest, ItemKindSwitchesStarsKindLinesAndOpen) {
  auto visible = [&](UINT id) { return (tip_->GetCtrl(id)->GetStyle() & WS_VISIBLE) != 0; };
  auto anyStar = [&] {
    bool any = false;
    for (UINT i = 0; i < 5; ++i) any = any || visible(CLibToolTipWnd::kFirstStarId + i);
    return any;
  };
  CWnd* open = tip_->GetCtrl(CLibToolTipWnd::kOpenId);
  // Kind 2 hides all five stars and kind line A, shows kind line B and disables open.
  tip_->SetItemKind(2);
  EXPECT_FALSE(anyStar());
  EXPECT_FALSE(visible(CLibToolTipWnd::kKindAId));
  EXPECT_TRUE(visible(CLibToolTipWnd::kKindBId));
  EXPECT_FALSE(open->IsWindowEnabled());
  tip_->SetItemKind(7);  // unknown kinds change nothing
  EXPECT_TRUE(visible(CLibToolTipWnd::kKindBId));
  tip_->SetItemKind(1);
  EXPECT_TRUE(visible(CLibToolTipWnd::kKindAId));
  EXPECT_FALSE(visible(CLibToolTipWnd::kKindBId));
  EXPECT_FALSE(open->IsWindowEnabled());
  // Kind 0 brings the stars back, hides line A and enables open again.
  tip_->SetItemKind(0);
  for (UINT i = 0; i < 5; ++i) EXPECT_TRUE(visible(CLibToolTipWnd::kFirstStarId + i));
  EXPECT_FALSE(visible(CLibToolTipWnd::kKindAId));
  EXPECT_TRUE(open->IsWindowEnabled());
}

// Clicking with no target, a file URL or a plain path with shell text launches nothing; only the
// https address is passed, as the second of two launcher arguments.
TEST_F(ToolTipTest, OpenStartsOnlyWebAddressesThroughTheOpener) {
  ClickOpen();  // no target
  tip_->SetOpenTarget(L"file:///etc/passwd");
  ClickOpen();
  tip_->SetOpenTarget(L"/home/user/preset.qvp; rm -rf ~");
  ClickOpen();
  EXPECT_TRUE(launcher_.launched.empty());
  tip_->SetOpenTarget(L"https://example.com/item?id=7");
  ClickOpen();
  ASSERT_EQ(launcher_.launched.size(), 1u);
  ASSERT_EQ(launcher_.launched[0].size(), 2u);
  EXPECT_EQ(launcher_.launched[0][1], "https://example.com/item?id=7");
}

TEST_F(ToolTipTest, OutlineCutsTwoPixelsAtEachCorner) {
  HRGN region = tip_->GetWindowRgn();
  ASSERT_NE(region, nullptr);
  // Matches the 260 by 132 tip made in set-up.
  const int w = 260, h = 132;
  struct Point {
    int x, y;
    bool in;
  };
  // At each corner the corner pixel and its two neighbours along the edges are cut: at top-left
  // (0,0), (1,0) and (0,1) are out while (2,0), (1,1) and (0,2) are in; the bottom-right likewise
  // loses (w-1,h-1) and (w-2,h-1) but keeps (w-3,h-1).
  for (const Point& p : {Point{0, 0, false}, Point{1, 0, false}, Point{0, 1, false}, Point{2, 0, true},
                         Point{1, 1, true}, Point{0, 2, true}, Point{w - 1, 0, false}, Point{w - 3, 0, true},
                         Point{w - 1, h - 1, false}, Point{w - 2, h - 1, false}, Point{w - 3, h - 1, true},
                         Point{0, h - 3, true}, Point{0, h - 2, false}, Point{1, h - 2, true},
                         Point{w / 2, h / 2, true}}) {
    EXPECT_EQ(PtInRegion(region, p.x, p.y) != FALSE, p.in) << p.x << "," << p.y;
  }
  // A new size gets a new outline.
  tip_->MoveWindowPos(CRect(100, 100, 200, 150), FALSE);
  region = tip_->GetWindowRgn();
  EXPECT_FALSE(PtInRegion(region, 99, 49));
  EXPECT_TRUE(PtInRegion(region, 97, 49));
  EXPECT_FALSE(PtInRegion(region, 150, 60));
}

// ---------------------------------------------------------------------------

class LoadingPageTest : public SkinnedTest {};

// On the host's virtual clock 99 ms leave the frame unchanged and the 100th advances it; twelve
// frames wrap from 11 to 0. Animate(FALSE) holds frame 1 through 500 ms, and after Animate(TRUE)
// one 100 ms step moves it to 2.
TEST_F(LoadingPageTest, FramesAdvanceEvery100MsAndWrapAround) {
  CLibraryLoadingPage page(&host_.MainWindow(), layout_.get(), CRect(0, 0, 584, 334));
  std::vector<int> seen{page.GetFrameIndex()};
  for (int i = 0; i < 13; ++i) {
    host_.Advance(99);
    EXPECT_EQ(page.GetFrameIndex(), seen.back());
    host_.Advance(1);
    seen.push_back(page.GetFrameIndex());
    EXPECT_EQ(page.GetCurrentFrame(), page.GetFrame(seen.back()));
  }
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0, 1}));
  page.Animate(FALSE);
  host_.Advance(500);
  EXPECT_EQ(page.GetFrameIndex(), 1);
  page.Animate(TRUE);
  host_.Advance(100);
  EXPECT_EQ(page.GetFrameIndex(), 2);
}

TEST_F(LoadingPageTest, FrameIsCentredWithMagentaTransparent) {
  CLibraryLoadingPage page(&host_.MainWindow(), layout_.get(), CRect(0, 0, 584, 334));
  CRect client;
  page.GetClientRect(&client);
  const CRect at = page.GetAnimationRect();
  EXPECT_EQ(at.Width(), 48);
  // A 48-pixel frame is centred by integer halving of the spare width and height of the client
  // rect.
  EXPECT_EQ(at.left, (client.Width() - 48) / 2);
  EXPECT_EQ(at.top, (client.Height() - 48) / 2);
  QImage image(client.Width(), client.Height(), QImage::Format_RGB32);
  image.fill(Qt::black);
  {
    CImageDC dc(image);
    host_sdk::PaintWindowTree(page, dc);
  }
  // No pixel may be magenta, so the frame's magenta must be drawn as transparent rather than
  // copied.
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      ASSERT_NE(image.pixel(x, y) & 0xFFFFFF, 0xFF00FFu) << x << "," << y;
  // Away from the frame the page's own colour shows.
  EXPECT_EQ(image.pixel(5, 5) & 0xFFFFFF, 0x17191Du);
}

}  // namespace
