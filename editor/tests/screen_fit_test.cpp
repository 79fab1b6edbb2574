/*
 * Tests FitOnScreen, which places a window of a wanted client size inside a screen's available
 * area after allowing for the frame margins. A table of cases runs as parameterised tests. A
 * fixture test then checks that the real main window opens inside the smaller offscreen screen and
 * can still be narrowed to 500 pixels.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QLayout>
#include <QToolButton>

#include "editor/main_window.h"
#include "editor/screen_fit.h"
#include "support/editor_fixture.h"

namespace qv::test {
namespace {

struct FitCase {
  const char* name;
  QSize wanted;
  QSize minimum;
  QRect avail;
  QMargins frame;
  QPoint framePos;
  QSize clientSize;
};

// In the first case the 1503 x 975 window fits in 1920 x 1080 and is centred at x = (1920 - 1503)
// / 2 = 208 and y = (1080 - 975) / 2 = 52. With frame margins of 4, 30, 4, 4, the client gets 1366
// - 8 = 1358 by 768 - 34 = 734. With the task bar at the top, y = 40 + (984 - 975) / 2 = 44. When
// even the minimum is too large, the minimum is kept at the area's origin.
const FitCase kFitCases[] = {
    {"RoomEnoughIsCentred", {1503, 975}, {257, 268}, {0, 0, 1920, 1080}, {}, {208, 52}, {1503, 975}},
    {"LaptopScreenShrinksToIt", {1503, 975}, {257, 268}, {0, 0, 1366, 768}, {}, {0, 0}, {1366, 768}},
    {"FrameIsLeftRoom", {1503, 975}, {257, 268}, {0, 0, 1366, 768}, {4, 30, 4, 4}, {0, 0}, {1358, 734}},
    {"TaskBarAtTopShiftsDown", {1503, 975}, {257, 268}, {0, 40, 1280, 984}, {}, {0, 44}, {1280, 975}},
    {"SecondScreenKeepsItsOrigin", {800, 600}, {257, 268}, {1920, 0, 1280, 1024}, {}, {2160, 212}, {800, 600}},
    {"TooSmallOverhangsRightAndBelow", {1503, 975}, {400, 300}, {0, 0, 320, 240}, {}, {0, 0}, {400, 300}},
};

class FitOnScreenTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitOnScreenTest, PlacesWindowInsideUsableArea) {
  const FitCase& c = GetParam();
  const ScreenPlacement p = FitOnScreen(c.wanted, c.minimum, c.avail, c.frame);
  EXPECT_EQ(p.framePos, c.framePos);
  EXPECT_EQ(p.clientSize, c.clientSize);
}

INSTANTIATE_TEST_SUITE_P(Cases, FitOnScreenTest, ::testing::ValuesIn(kFitCases),
                         [](const auto& info) { return std::string(info.param.name); });

class MainWindowFitTest : public EditorTest {};

// The offscreen screen is far smaller than the window's design size, like a
// laptop's: the window must open on it whole, with its menu and caption
// reachable, and still shrink further.
TEST_F(MainWindowFitTest, OpensInsideSmallScreenAndShrinks) {
  Start();
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  const QRect avail = screen->availableGeometry();
  // The check below only means something when the screen is narrower than the design width of
  // 1503.
  ASSERT_LT(avail.width(), 1503) << "the test needs a screen smaller than the window";
  const QRect frame = main().frameGeometry();
  EXPECT_TRUE(avail.contains(frame)) << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                     << frame.height() << " outside " << avail.width() << "x" << avail.height();
  EXPECT_LE(main().minimumSizeHint().width(), 400);

  // Narrowed, the tool buttons keep their size instead of piling up.
  main().resize(500, 400);
  // activate() applies the layout at once, so the widths read below reflect the new size.
  main().layout()->activate();
  EXPECT_EQ(main().width(), 500);
  const auto buttons = main().TabControl1->findChildren<QToolButton*>();
  ASSERT_FALSE(buttons.isEmpty());
  for (const QToolButton* b : buttons) {
    EXPECT_GE(b->width(), b->minimumWidth()) << b->objectName().toStdString();
  }
}

}  // namespace
}  // namespace qv::test
