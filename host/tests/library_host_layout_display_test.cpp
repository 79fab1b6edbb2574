// The demo host's window as a user sees it at its default size and after a
// resize: the room fills the panel up to its right edge, and every control of
// the music page in the right-hand column is inside the window.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QScreen>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "host/library_host_demo.h"
#include "host_sdk/core/background_work.h"
#include "host/library_host_loop.h"
#include "host/library_host_presenter.h"
#include "host/library_host_view.h"
#include "host/library_host_window.h"
#include "host_sdk/core/files.h"
#include "host_sdk/core/message_loop.h"
#include "test_support/display/qt_waits.h"
#include "test_support/files/temp_folder.h"
#include "host_sdk/gdi/gdi.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "library_panel/library_contract.h"
#include "rooms/music/sonavel_page.h"
#include "test_support/display/demo_host_fixture.h"
#include "rooms/media/media_room.h"
#include "rooms/templates/text_room.h"
#include "library_panel/command_ids.h"

namespace {

// The application comes from the environment the program's other display
// test file installs.

CRect OnScreen(CWnd* wnd) {
  CRect rect;
  wnd->GetWindowRect(&rect);
  return rect;
}

class HostWindowLayoutTest : public test_display::DemoHostFixture {
 protected:
  void SetUp() override {
    DemoHostFixture::SetUp();
    Start(1400, 860);
  }
};

TEST_F(HostWindowLayoutTest, RoomsFillThePanelAndTheMusicPageFitsItsColumn) {
  struct Case {
    const char* name;
    int width;
    int height;
  };
  const Case cases[] = {{"Default", 1400, 860}, {"Resized", 1240, 760}, {"Wider", 1600, 900}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view.resize(c.width, c.height);
    driver.Pump();
    CRect client;
    main->GetClientRect(&client);
    ASSERT_EQ(client, CRect(0, 0, c.width, c.height));

    // The shown room ends at the panel's right edge, with nothing unused beside it.
    CLibrary* panel = main->Panel();
    const CRect panelRect = OnScreen(panel);
    for (int room : {kRoomMedia, kRoomTitles}) {
      panel->ShowRoom(room);
      CWnd* shown = panel->GetDlgItem(room == kRoomMedia ? CMediaRoom::kRoomId : CTextRoom::kRoomId);
      ASSERT_TRUE(shown && shown->IsWindowVisible()) << room;
      const CRect roomRect = OnScreen(shown);
      EXPECT_EQ(roomRect.right, panelRect.right) << room;
      EXPECT_EQ(roomRect.bottom, panelRect.bottom) << room;
      EXPECT_GT(roomRect.Width(), panelRect.Width() / 2) << room;
    }

    // Each control of the music page lies in the page and in the window.
    CSonavelPage* page = main->MusicPage();
    ASSERT_NE(page, nullptr);
    const CRect pageRect = OnScreen(page);
    EXPECT_EQ(pageRect.right, client.right);
    int controls = 0;
    for (CWnd* child = page->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
      if (!child->IsWindowVisible()) continue;
      ++controls;
      CRect rect = OnScreen(child);
      CRect inside;
      inside.IntersectRect(rect, pageRect);
      EXPECT_EQ(inside, rect) << "control " << child->GetDlgCtrlID();
    }
    EXPECT_GT(controls, 8);
  }
}

// The demo host started as the program starts it, on the screen the test runs
// on (the display tests' X server, and the offscreen screens of other sizes
// CTest runs this test on): the window lies in the screen's available area
// with its frame, and each control of the music page and the panel's
// toolbar's combos and rightmost button are in the window and on the screen:
// at once where the screen holds the host's smallest layout, by scrolling the
// window where it does not, with the panel never narrower than it asks.
class HostOnScreenTest : public test_display::DemoHostFixture {};

TEST_F(HostOnScreenTest, WindowFitsTheScreenAndReachesEveryMusicPageControl) {
  StartInWindow();
  ASSERT_FALSE(HasFatalFailure());
  const QRect available = window->screen()->availableGeometry();
  const QRect frame = window->frameGeometry();
  SCOPED_TRACE(QStringLiteral("screen %1x%2, window %3x%4")
                   .arg(available.width()).arg(available.height()).arg(frame.width()).arg(frame.height())
                   .toStdString());
  EXPECT_TRUE(available.contains(frame));
  const QSize frameExtra = frame.size() - window->size();
  if (available.width() >= library_host::kDefaultWindowSize.width() + frameExtra.width() &&
      available.height() >= library_host::kDefaultWindowSize.height() + frameExtra.height()) {
    EXPECT_EQ(window->size(), library_host::kDefaultWindowSize);
  }

  // The host's main window takes what the view shows, the music page its right-hand column.
  CRect client;
  main->GetClientRect(&client);
  EXPECT_EQ(client, CRect(0, 0, view.width(), view.height()));
  CSonavelPage* page = main->MusicPage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(OnScreen(page).right, client.right);

  // The panel has at least the room it asks for, scrolled or not.
  CRect panelLeast;
  main->Panel()->GetMinMaxSafeRect(&panelLeast, nullptr);
  EXPECT_GE(OnScreen(main->Panel()).Width(), panelLeast.Width());
  EXPECT_GE(OnScreen(main->Panel()).Height(), panelLeast.Height());

  const CSize least = main->MinimumClientSize();
  const bool roomy = window->width() >= least.cx && window->height() >= least.cy;
  if (roomy) {
    EXPECT_EQ(window->VisibleArea(), QRect(0, 0, view.width(), view.height()));
  }
  std::vector<CWnd*> controls;
  for (CWnd* child = page->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
    if (child->IsWindowVisible()) controls.push_back(child);
  EXPECT_GT(controls.size(), 8u);
  // The toolbar's two combos and its rightmost button.
  for (int id : {panel_cmd::kFilterCombo, panel_cmd::kFolderCombo, panel_cmd::kSortViewMenu}) {
    controls.push_back(main->Panel()->GetDlgItem(id));
    ASSERT_NE(controls.back(), nullptr) << id;
  }
  for (CWnd* control : controls) {
    const CRect rect = OnScreen(control);
    const QRect shown(rect.left, rect.top, rect.Width(), rect.Height());
    if (!roomy) {
      window->ensureVisible(shown.center().x(), shown.center().y(), shown.width() / 2 + 1, shown.height() / 2 + 1);
    }
    const QRect onScreen(view.mapToGlobal(shown.topLeft()), shown.size());
    EXPECT_TRUE(window->VisibleArea().contains(shown) && available.contains(onScreen))
        << "control " << control->GetDlgCtrlID() << " at " << rect.left << "," << rect.top << " " << rect.Width()
        << "x" << rect.Height();
  }
}

// The file dialog's types read as the host names them, each pattern list once.
TEST(HostFileDialog, FilterCaptionsNameTheirPatternsOnce) {
  library_host::QtModalPresenter presenter{nullptr};
  ScopedModalPresenter scope{&presenter};
  ModalRequest request;
  request.kind = ModalRequest::Kind::OpenFile;
  request.filter = {{L"Audio Files (*.mp3;*.wav)", L"*.mp3;*.wav"},
                    {L"Photo Files", L"*.jpg;*.png"},
                    {L"All Media Files (*.*)", L"*.*"}};
  QStringList shown;
  test_display::WhenModal<QFileDialog>([&shown](QFileDialog& dialog) {
    shown = dialog.nameFilters();
    dialog.reject();
  });
  PresentModal(request);
  EXPECT_EQ(shown.join(QStringLiteral(" | ")).toStdString(),
            "Audio Files (*.mp3 *.wav) | Photo Files (*.jpg *.png) | All Media Files (*.*)");
}

// Under root the browser engine ends the program unless told to run its pages
// without the sandbox; a choice already in the environment stays.
TEST(HostBrowserViews, RootRunsThemWithoutTheSandboxUnlessTheEnvironmentSaysOtherwise) {
  const char* saved = std::getenv("QTWEBENGINE_DISABLE_SANDBOX");
  const std::string before = saved ? saved : "";
  struct Case {
    const char* name;
    const char* given;  // null: not set
    const char* expected;
  };
  const bool root = ::geteuid() == 0;
  const Case cases[] = {{"Unset", nullptr, root ? "1" : nullptr}, {"ChosenByTheUser", "0", "0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.given)
      ::setenv("QTWEBENGINE_DISABLE_SANDBOX", c.given, 1);
    else
      ::unsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    library_host::AllowBrowserViewsWithoutSandboxForRoot();
    const char* now = std::getenv("QTWEBENGINE_DISABLE_SANDBOX");
    if (c.expected)
      EXPECT_STREQ(now, c.expected);
    else
      EXPECT_EQ(now, nullptr);
  }
  if (saved)
    ::setenv("QTWEBENGINE_DISABLE_SANDBOX", before.c_str(), 1);
  else
    ::unsetenv("QTWEBENGINE_DISABLE_SANDBOX");
}

}  // namespace

