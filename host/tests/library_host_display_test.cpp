// The demo host on the display: started as a program at two window sizes,
// its first frame must show the plug-in's panel (the skin's toolbar, the
// room buttons with the media room's checked, the room) beside the event
// log; run in this process with the plug-in loaded, Qt's mouse events must
// reach the panel's room buttons and the panel's events the log.

#include <algorithm>
#include <gtest/gtest.h>

#include <memory>

#include <functional>

#include <QApplication>
#include <QColor>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QImage>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QTimer>
#include <QWheelEvent>

#include "host/library_host_demo.h"
#include "host/library_host_loop.h"
#include "host/library_host_presenter.h"
#include "host/library_host_view.h"
#include "host_sdk/core/files.h"
#include "host_sdk/core/message_loop.h"
#include "host_sdk/core/tests/support/temp_folder.h"
#include "host_sdk/gdi/gdi.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/controls_static.h"
#include "host_sdk/ui/dialog_wrappers.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "library_frame/library_contract.h"

namespace {

// One application for the whole run, gone before the process's own exit
// handlers run (Qt's globals go with them).
class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { app_ = std::make_unique<QApplication>(argc_, argv_); }
  void TearDown() override { app_.reset(); }

 private:
  int argc_ = 1;
  char name_[19] = "host_display_tests";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
};

// The test framework owns the environment.
const ::testing::Environment* const kQt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

std::uint32_t Rgb(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFFu; }

TEST(LibraryHostDisplay, ShowsThePluginsPanelBesideTheEventLogAtTwoSizes) {
  const QSize sizes[] = {QSize(1000, 640), QSize(1400, 900)};
  for (const QSize& size : sizes) {
    // Kept in the build folder so the pictures can be looked at.
    const QString shot = QStringLiteral("library_host_%1x%2.png").arg(size.width()).arg(size.height());
    QFile::remove(shot);
    QProcess host;
    host.setProcessChannelMode(QProcess::ForwardedChannels);
    host.start(QStringLiteral(LIBRARY_HOST_PROGRAM),
               {QStringLiteral("--size"), QStringLiteral("%1x%2").arg(size.width()).arg(size.height()),
                QStringLiteral("--screenshot"), shot});
    ASSERT_TRUE(host.waitForStarted(-1));
    ASSERT_TRUE(host.waitForFinished(-1));
    ASSERT_EQ(host.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(host.exitCode(), 0);

    QImage image(shot);
    ASSERT_FALSE(image.isNull());
    ASSERT_EQ(image.size(), size);
    const int panelWidth = size.width() - library_host::HostMainWnd::kLogWidth;
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 4)
      for (int x = 0; x < panelWidth; x += 4) colours.insert(Rgb(image, x, y));
    EXPECT_GT(colours.size(), 20) << shot.toStdString();  // icons, combos, the room
    // The skin's toolbar runs the panel's whole width, and no further.
    EXPECT_EQ(Rgb(image, panelWidth / 2, 2), 0x2B2F36u) << shot.toStdString();
    EXPECT_EQ(Rgb(image, panelWidth - 20, 2), 0x2B2F36u) << shot.toStdString();
    // The music page holds the top of the rest (captions, songs, variations),
    // the log pane what is below it.
    const int musicBottom = std::min(size.height(), library_host::HostMainWnd::kMusicHeight);
    QSet<QRgb> musicColours;
    for (int y = 0; y < musicBottom; y += 4)
      for (int x = panelWidth; x < size.width(); x += 4) musicColours.insert(Rgb(image, x, y));
    EXPECT_GT(musicColours.size(), 10) << shot.toStdString();
    EXPECT_EQ(Rgb(image, panelWidth + 2, musicBottom + 6), 0x16181Cu) << shot.toStdString();
    // The media room's button is the checked one: a blue face behind its icon.
    bool checked = false;
    for (int y = 42; y < 78 && !checked; ++y)
      for (int x = 4; x < 46 && !checked; ++x)
        checked = qBlue(image.pixel(x, y)) > 0xC0 && qRed(image.pixel(x, y)) < 0x60;
    EXPECT_TRUE(checked) << shot.toStdString();
  }
}

// ---------------------------------------------------------------------------

class HostInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_sdk::ResetInputState();
    font.CreatePointFont(90, L"Arial");
    basic.standardFont = font;
    basic.layoutManager = &layout;
    SetIBasicSetting(&basic);
    SetApplicationDataPath(CString(Utf8ToWide(appData.path().string())) + L"/");
    view.SetResizeHandler([this](int w, int h) { main.MoveWindow(0, 0, w, h); });
    ASSERT_TRUE(main.CreateMain(CRect(0, 0, 1000, 640)));
    basic.mainWnd = &main;
    ASSERT_TRUE(main.LoadPanel(library_host::DefaultPluginPath(), &layout)) << main.Error();
    view.resize(1000, 640);
    view.show();
    driver.Pump();
  }
  void TearDown() override {
    main.ReleasePanel();
    basic.mainWnd = nullptr;
    SetIBasicSetting(nullptr);
    SetApplicationDataPath(CString());
    EXPECT_TRUE(presenter.Failures().empty());
  }

  // The centre of one of the panel's controls on the screen (the view).
  QPointF CentreOf(UINT id) {
    CWnd* control = main.Panel()->GetDlgItem(static_cast<int>(id));
    EXPECT_NE(control, nullptr) << id;
    CRect rect;
    if (control) control->GetWindowRect(&rect);
    return QPointF(rect.CenterPoint().x, rect.CenterPoint().y);
  }
  void Click(QPointF at) {
    QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &release);
  }
  bool Logged(const CString& start) {
    for (const CString& line : main.Log().Lines())
      if (line.Left(start.GetLength()) == start) return true;
    return false;
  }

  host_sdk::test::TempFolder appData;
  host_sdk::MessageLoop loop;
  CTessellor layout{CString(Utf8ToWide(QV_SYSTEM_DIR "/skins/"))};
  CFont font;
  IBasicSetting basic;
  ScriptedModalPresenter presenter;
  ScopedModalPresenter scope{&presenter};
  library_host::HostView view;
  library_host::LoopDriver driver{loop, view};
  library_host::HostMainWnd main;
};

TEST_F(HostInputTest, RoomButtonClicksSwitchRoomsAndReachTheLog) {
  ASSERT_EQ(main.Panel()->GetCurrentRoom(), 0);
  Click(CentreOf(1984));
  EXPECT_EQ(main.Panel()->GetCurrentRoom(), 3);
  EXPECT_TRUE(Logged(L"2025  room 3  sel 0"));
  EXPECT_TRUE(Logged(L"2117  room 3"));
  EXPECT_TRUE(main.Panel()->GetDlgItem(1452)->IsWindowVisible());
  EXPECT_FALSE(main.Panel()->GetDlgItem(1451)->IsWindowVisible());

  Click(CentreOf(1985));
  EXPECT_EQ(main.Panel()->GetCurrentRoom(), 4);
  EXPECT_TRUE(Logged(L"2025  room 4"));

  // The host moves the panel when its window changes size; the log keeps its width.
  view.resize(1300, 700);
  driver.Pump();
  CRect panel;
  main.Panel()->GetWindowRect(&panel);
  EXPECT_EQ(panel.Width(), 1300 - library_host::HostMainWnd::kLogWidth);
  CRect log;
  main.Log().GetWindowRect(&log);
  EXPECT_EQ(log.left, panel.right);
  EXPECT_EQ(log.Width(), library_host::HostMainWnd::kLogWidth);
}

// ---------------------------------------------------------------------------
// The demo host's Qt stand-ins for the host's dialogs, driven the way a user
// would: each test acts on the dialog once it is the active modal window.

// Runs act on the active modal window once it is a T, from inside its own
// event loop; the poll is a zero-length timer of that loop, not a wait.
template <class T>
void WhenModal(std::function<void(T&)> act) {
  auto* timer = new QTimer(qApp);
  timer->setInterval(0);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    auto* modal = qobject_cast<T*>(QApplication::activeModalWidget());
    if (!modal || !modal->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    act(*modal);
  });
  timer->start();
}

class QtDialogTest : public ::testing::Test {
 protected:
  library_host::QtModalPresenter presenter{nullptr};
  ScopedModalPresenter scope{&presenter};
};

TEST_F(QtDialogTest, ColourDialogStartsFromTheColourAndAnswersTheChoice) {
  CColorDialog dialog(RGB(0x10, 0x20, 0x30), CC_RGBINIT | CC_FULLOPEN, nullptr);
  QColor shown;
  WhenModal<QColorDialog>([&](QColorDialog& d) {
    shown = d.currentColor();
    d.setCurrentColor(QColor(0x3C, 0x9A, 0xF4));
    d.accept();
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(shown, QColor(0x10, 0x20, 0x30));
  EXPECT_EQ(dialog.GetColor(), RGB(0x3C, 0x9A, 0xF4));

  WhenModal<QColorDialog>([](QColorDialog& d) { d.reject(); });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(dialog.GetColor(), RGB(0x3C, 0x9A, 0xF4));
}

TEST_F(QtDialogTest, SceneDialogEditsTheScenesAndRefusesBadFrames) {
  std::vector<SCENCE_CLIP> scenes = {{L"Intro", 0, 99}, {L"Beach", 100, 450}};
  CSceneDetectDlgWrapper dialog(L"holiday.mp4", 0, 900, 0, 0, 0, 0, scenes, nullptr, 1, nullptr, nullptr,
                                L"skin_SceneDetection.xml");
  int rows = 0;
  int warnings = 0;
  bool stayedOpen = false;
  WhenModal<QDialog>([&](QDialog& d) {
    auto* table = d.findChild<QTableWidget*>(QStringLiteral("scenes"));
    auto* buttons = d.findChild<QDialogButtonBox*>();
    if (!table || !buttons) {
      ADD_FAILURE() << "not the scene dialog";
      d.reject();
      return;
    }
    rows = table->rowCount();
    table->item(1, 2)->setText(QStringLiteral("5000"));  // beyond the video's end
    WhenModal<QMessageBox>([&](QMessageBox& box) {
      ++warnings;
      box.accept();
    });
    buttons->button(QDialogButtonBox::Ok)->click();
    stayedOpen = d.isVisible();
    table->item(1, 2)->setText(QStringLiteral("450"));
    table->item(0, 0)->setText(QStringLiteral("Opening"));
    for (QAbstractButton* b : buttons->buttons())
      if (b->text() == QStringLiteral("Add")) b->click();
    buttons->button(QDialogButtonBox::Ok)->click();
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(warnings, 1);
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(scenes,
            (std::vector<SCENCE_CLIP>{{L"Opening", 0, 99}, {L"Beach", 100, 450}, {L"Scene 3", 0, 900}}));

  WhenModal<QDialog>([](QDialog& d) { d.reject(); });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(scenes.size(), 3u);
}

TEST_F(QtDialogTest, PropertiesShowEachSectionWithoutCarriageReturns) {
  CFilePropertyDlgWrapper dialog(L"General", L"Path: /v/a.mp4\r\nSize: 2.00 MB\r\n", L"Video",
                                 L"Codec: H.264\r\n", L"", L"", nullptr, nullptr);
  QStringList texts;
  WhenModal<QDialog>([&](QDialog& d) {
    for (QLabel* label : d.findChildren<QLabel*>()) texts << label->text();
    d.accept();
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(texts, (QStringList{QStringLiteral("General"), QStringLiteral("Path: /v/a.mp4\nSize: 2.00 MB"),
                                QStringLiteral("Video"), QStringLiteral("Codec: H.264")}));
}

TEST_F(QtDialogTest, LoginPageAnswersTheAccount) {
  CPlaventaLoginPage login(nullptr);
  WhenModal<QInputDialog>([](QInputDialog& d) {
    d.setTextValue(QStringLiteral("  maker@example.org "));
    d.accept();
  });
  EXPECT_EQ(login.DoModal(), IDOK);
  EXPECT_EQ(login.GetAccount(), L"maker@example.org");
  // No account is no sign-in.
  WhenModal<QInputDialog>([](QInputDialog& d) { d.accept(); });
  EXPECT_EQ(login.DoModal(), IDCANCEL);
  EXPECT_EQ(login.GetAccount(), L"");
}

}  // namespace
