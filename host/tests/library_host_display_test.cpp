// The demo host on the display: started as a program, its first frame must
// show the panel (many colours, the skin's toolbar, the colour boards); run
// in this process, Qt's mouse, wheel and key events must reach the windows
// as the host's messages.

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
#include "host_sdk/core/message_loop.h"
#include "host_sdk/gdi/gdi.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/controls_static.h"
#include "host_sdk/ui/dialog_wrappers.h"
#include "host_sdk/ui/menus_dialogs.h"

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

TEST(LibraryHostDisplay, ShowsThePanelWithItsControlsAndList) {
  // Kept in the build folder so the picture can be looked at.
  const QString shot = QStringLiteral("library_host_smoke.png");
  QFile::remove(shot);
  QProcess host;
  host.setProcessChannelMode(QProcess::ForwardedChannels);
  host.start(QStringLiteral(LIBRARY_HOST_PROGRAM), {QStringLiteral("--screenshot"), shot});
  ASSERT_TRUE(host.waitForStarted(-1));
  ASSERT_TRUE(host.waitForFinished(-1));
  ASSERT_EQ(host.exitStatus(), QProcess::NormalExit);
  ASSERT_EQ(host.exitCode(), 0);

  QImage image(shot);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), QSize(1000, 640));
  QSet<QRgb> colours;
  for (int y = 0; y < image.height(); y += 4)
    for (int x = 0; x < image.width(); x += 4) colours.insert(image.pixel(x, y) & 0xFFFFFF);
  EXPECT_GT(colours.size(), 50);  // not blank: text, pictures and boards
  // The skin's toolbar strip along the top and the first colour board.
  EXPECT_EQ(image.pixel(600, 2) & 0xFFFFFF, 0x2B2F36u);
  bool board = false;
  for (int y = 40; y < 200 && !board; ++y)
    for (int x = 60; x < 300 && !board; ++x) board = (image.pixel(x, y) & 0xFFFFFF) == 0xF49A3Cu;
  EXPECT_TRUE(board);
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
    view.SetResizeHandler([this](int w, int h) { main.MoveWindow(0, 0, w, h); });
    ASSERT_TRUE(main.CreateMain(&layout, CRect(0, 0, 1000, 640)));
    view.resize(1000, 640);
    view.show();
    driver.Pump();
  }
  void TearDown() override {
    SetIBasicSetting(nullptr);
    EXPECT_TRUE(presenter.Failures().empty());
  }

  CLibListCtrl& List() { return main.Panel()->Room()->List(); }
  // The centre of an item's picture on the screen (the view).
  QPointF ItemAt(int item) {
    RECT r;
    List().GetItemRect(item, &r, LVIR_ICON);
    CRect rect(r);
    List().ClientToScreen(&rect);
    return QPointF(rect.CenterPoint().x, rect.CenterPoint().y);
  }
  void Click(QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, modifiers);
    QApplication::sendEvent(&view, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, modifiers);
    QApplication::sendEvent(&view, &release);
  }
  std::vector<int> Selected() {
    std::vector<int> out;
    for (int i = List().GetNextItem(-1, LVNI_SELECTED); i >= 0; i = List().GetNextItem(i, LVNI_SELECTED))
      out.push_back(i);
    return out;
  }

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

TEST_F(HostInputTest, MouseKeysAndWheelBecomeMessages) {
  Click(ItemAt(2));
  EXPECT_EQ(Selected(), (std::vector<int>{2}));
  EXPECT_EQ(CWnd::GetFocus(), &List());
  Click(ItemAt(5), Qt::ShiftModifier);
  EXPECT_EQ(Selected(), (std::vector<int>{2, 3, 4, 5}));

  QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
  QApplication::sendEvent(&view, &right);
  EXPECT_EQ(Selected(), (std::vector<int>{6}));

  const QPointF over = ItemAt(0);
  QMouseEvent move(QEvent::MouseMove, over, over, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&view, &move);
  EXPECT_EQ(List().GetHotItem(), 0);

  // A lower window scrolls; the room's scroll bar follows once the loop ran.
  view.resize(1000, 300);
  QWheelEvent wheel(over, over, QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&view, &wheel);
  const int position = List().GetScrollPos(SB_VERT);
  EXPECT_GT(position, 0);
  driver.Pump();
  auto* bar = main.Panel()->Room()->GetCtrl<CGScrollBar>(5240);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetPos(), position);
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
