// The demo host on the display: started as a program at two window sizes,
// its first frame must show the plug-in's panel (the skin's toolbar, the
// room buttons with the media room's checked, the room) beside the event
// log; run in this process with the plug-in loaded, Qt's mouse events must
// reach the panel's room buttons and the panel's events the log.

#include <algorithm>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <atomic>
#include <memory>
#include <thread>
#include <set>

#include <functional>

#include <QApplication>
#include <QColor>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFile>
#include <QImage>
#include <QInputDialog>
#include <QKeyEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QTimer>
#include <QWheelEvent>

#include "host/library_host_demo.h"
#include "host_sdk/core/background_work.h"
#include "host/library_host_loop.h"
#include "host/library_host_presenter.h"
#include "host/library_host_samples.h"
#include "host/library_host_scenes.h"
#include "host/library_host_view.h"
#include "host_sdk/core/files.h"
#include "host_sdk/core/message_loop.h"
#include "test_support/display/qt_waits.h"
#include "test_support/files/temp_folder.h"
#include "host_sdk/gdi/gdi.h"
#include "host_sdk/music/melodrith_helper.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/controls_static.h"
#include "host_sdk/ui/dialog_wrappers.h"
#include "host_sdk/media/frame_time.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "library_panel/library_contract.h"
#include "test_support/display/demo_host_fixture.h"
#include "test_support/media/media_fixtures.h"
#include "test_support/display/pixels.h"
#include "library_frame/folder_manager.h"
#include "library_panel/command_ids.h"
#include "rooms/media/media_room.h"
#include "rooms/templates/text_room.h"
#include "library_frame/room_base.h"
#include "rooms/effects/effect_room.h"
#include "rooms/effects/transition_room.h"
#include "rooms/templates/particle_room.h"
#include "rooms/templates/pip_object_room.h"

namespace {

// One application for the whole run, gone before the process's own exit
// handlers run (Qt's globals go with them).
class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // The browser views of the online tests need it before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    app_ = std::make_unique<QApplication>(argc_, argv_);
  }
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

// The program's environment with its data folder (LibraryHost/) below home.
QProcessEnvironment DataHomeIn(const std::filesystem::path& home) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(home.string()));
  return environment;
}

TEST(LibraryHostDisplay, ShowsThePluginsPanelBesideTheEventLogAtTwoSizes) {
  qv::test::TempFolder dataHome;
  const QSize sizes[] = {QSize(1000, 640), QSize(1400, 900)};
  for (const QSize& size : sizes) {
    // Kept in the build folder so the pictures can be looked at.
    const QString shot = QStringLiteral("library_host_%1x%2.png").arg(size.width()).arg(size.height());
    QFile::remove(shot);
    QProcess host;
    host.setProcessChannelMode(QProcess::ForwardedChannels);
    // A data folder of the test's own: the user's stays as it is.
    host.setProcessEnvironment(DataHomeIn(dataHome.path()));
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

// Runs act on the file dialog once it is the active modal window (a
// zero-length timer of the dialog's own loop).
void WhenModalFileDialog(std::function<void(QFileDialog&)> act) {
  auto* timer = new QTimer(qApp);
  timer->setInterval(0);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    auto* modal = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!modal || !modal->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    act(*modal);
  });
  timer->start();
}

class HostInputTest : public test_display::DemoHostFixture {
 protected:
  void SetUp() override {
    DemoHostFixture::SetUp();
    Start(1000, 640);
    // The music page reads its catalogue at start with the host's window
    // disabled; a click before it is done goes nowhere.
    loop.RunUntil([&] { return main->IsWindowEnabled() != FALSE; });
  }
  void TearDown() override {
    DemoHostFixture::TearDown();
    EXPECT_TRUE(presenter.Failures().empty());
  }

  bool Logged(const CString& start) {
    for (const CString& line : main->Log().Lines())
      if (line.Left(start.GetLength()) == start) return true;
    return false;
  }
};

TEST_F(HostInputTest, RoomButtonClicksSwitchRoomsAndReachTheLog) {
  ASSERT_EQ(main->Panel()->GetCurrentRoom(), 0);
  Click(CentreOf(panel_cmd::kRoomButtonTitles));
  EXPECT_EQ(main->Panel()->GetCurrentRoom(), 3);
  EXPECT_TRUE(Logged(L"2025 room changed  room 3"));
  EXPECT_TRUE(Logged(L"2117 room buttons reset  room 3"));
  EXPECT_TRUE(main->Panel()->GetDlgItem(CTextRoom::kRoomId)->IsWindowVisible());
  EXPECT_FALSE(main->Panel()->GetDlgItem(CMediaRoom::kRoomId)->IsWindowVisible());

  Click(CentreOf(panel_cmd::kRoomButtonTransitions));
  EXPECT_EQ(main->Panel()->GetCurrentRoom(), 4);
  EXPECT_TRUE(Logged(L"2025 room changed  room 4"));

  // The host moves the panel when its window changes size; the log keeps its width.
  view.resize(1300, 700);
  driver.Pump();
  CRect panel;
  main->Panel()->GetWindowRect(&panel);
  EXPECT_EQ(panel.Width(), 1300 - library_host::HostMainWnd::kLogWidth);
  CRect log;
  main->Log().GetWindowRect(&log);
  EXPECT_EQ(log.left, panel.right);
  EXPECT_EQ(log.Width(), library_host::HostMainWnd::kLogWidth);
}

// The host's own rooms: each button opens a page over the room area that says
// what the room would hold; a library room's button closes it again.
TEST_F(HostInputTest, HostRoomButtonsOpenAPageThatSaysWhatTheRoomHolds) {
  const struct {
    UINT button;
    UINT page;
  } rooms[] = {{panel_cmd::kHostRoomButton1, 45},
               {panel_cmd::kHostRoomButton2, 46},
               {panel_cmd::kHostRoomButton3, 3772},
               {panel_cmd::kHostRoomButton4, 4878}};
  for (const auto& r : rooms) {
    SCOPED_TRACE(r.button);
    Click(CentreOf(r.button));
    driver.Pump();
    CWnd* page = main->Panel()->GetDlgItem(static_cast<int>(r.page));
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->IsWindowVisible());
    EXPECT_EQ(main->Panel()->GetVisiblePopupId(), static_cast<int>(r.page));
    // The page is drawn over the room: its title in light text on its own face.
    CRect rect;
    page->GetWindowRect(&rect);
    view.Compose();
    const QImage& frame = view.Frame();
    QSet<QRgb> colours;
    for (int y = rect.top + 20; y < rect.top + 120; ++y)
      for (int x = rect.left + 20; x < rect.left + 400; ++x) colours.insert(frame.pixel(x, y) & 0xFFFFFFu);
    frame.save(QStringLiteral("library_host_page_%1.png").arg(r.page));
    EXPECT_TRUE(colours.contains(0x252930u));
    EXPECT_GT(colours.size(), 8) << "no text on the page";
    Click(CentreOf(panel_cmd::kRoomButtonMedia));
    driver.Pump();
    EXPECT_FALSE(page->IsWindowVisible());
    EXPECT_EQ(main->Panel()->GetVisiblePopupId(), 0);
    EXPECT_TRUE(main->Panel()->GetDlgItem(CMediaRoom::kRoomId)->IsWindowVisible());
  }
}

// A host page over the room area takes the room's filter, folders and
// buttons with it, so the toolbar does not show the previous room's texts;
// the room's button brings them back.
TEST_F(HostInputTest, AHostPageHidesThePreviousRoomsFilterAndButtons) {
  // The media room's filter, folder combo, sort menu and buttons.
  const UINT roomOnly[] = {panel_cmd::kFilterCombo, panel_cmd::kFolderCombo, panel_cmd::kSortViewMenu,
                           panel_cmd::kMediaAddMenu, panel_cmd::kDetectScenes};
  for (UINT page : {panel_cmd::kHostRoomButton1, panel_cmd::kHostRoomButton2}) {
    SCOPED_TRACE(page);
    for (UINT id : roomOnly) ASSERT_TRUE(main->Panel()->GetDlgItem(static_cast<int>(id))->IsWindowVisible()) << id;
    Click(CentreOf(page));
    driver.Pump();
    for (UINT id : roomOnly) EXPECT_FALSE(main->Panel()->GetDlgItem(static_cast<int>(id))->IsWindowVisible()) << id;
    Click(CentreOf(panel_cmd::kRoomButtonMedia));
    driver.Pump();
  }
}

// The create button of the picture-in-picture and particle rooms asks the
// host for its designer; this host has none and says so, rather than the
// button lighting up and nothing following.
TEST_F(HostInputTest, TheTemplateRoomsCreateButtonSaysTheHostHasNoDesigner) {
  const struct {
    const char* name;
    UINT roomButton;
    const wchar_t* kind;
  } rooms[] = {{"picture-in-picture", panel_cmd::kRoomButtonPiPObjects, L"picture-in-picture"},
               {"particles", panel_cmd::kRoomButtonParticles, L"particle"}};
  for (const auto& r : rooms) {
    SCOPED_TRACE(r.name);
    Click(CentreOf(r.roomButton));
    driver.Pump();
    CWnd* create = main->Panel()->GetDlgItem(panel_cmd::kMoreTemplates);
    ASSERT_NE(create, nullptr);
    ASSERT_TRUE(create->IsWindowVisible());
    presenter.Reset();
    presenter.ExpectMessageBox(IDOK);
    Click(CentreOf(panel_cmd::kMoreTemplates));
    driver.Pump();
    const auto seen = presenter.Seen();
    ASSERT_EQ(seen.size(), 1u) << "the button changed nothing";
    EXPECT_GE(seen[0].text.Find(r.kind), 0) << WideToUtf8(seen[0].text.View());
    EXPECT_GE(seen[0].text.Find(L"no designer"), 0) << WideToUtf8(seen[0].text.View());
  }
}

// --media: the host says which files stayed out and why, and the items keep
// the names the import command gives them (with their extensions).
TEST_F(HostInputTest, HandedFolderNamesWhatStayedOutAndKeepsExtensions) {
  const std::filesystem::path folder = library_host::EnsureSampleMedia(appData.path());
  ASSERT_FALSE(folder.empty());
  const int samples = static_cast<int>(library_host::MediaFilesIn(folder).size());
  std::ofstream(folder / "notes.txt") << "not media";
  std::ofstream(folder / "broken.mp4") << "not a video at all";
  // The panel's own import road tells the user of the damaged file once.
  presenter.ExpectMessageBox(IDOK);
  const library_host::MediaHandOver handed = library_host::HandMediaToPanel(main->Panel(), folder);
  EXPECT_EQ(presenter.Pending(), 0u);
  ASSERT_EQ(presenter.Seen().size(), 1u);
  EXPECT_NE(WideToUtf8(presenter.Seen()[0].text.GetString()).find("broken.mp4"), std::string::npos);
  EXPECT_EQ(handed.handed, samples + 1);
  EXPECT_EQ(handed.imported, samples);
  ASSERT_EQ(handed.leftOut.size(), 2u);
  EXPECT_EQ(handed.leftOut[0].first.filename(), "broken.mp4");
  EXPECT_NE(handed.leftOut[0].second.find("refused"), std::string::npos);
  EXPECT_EQ(handed.leftOut[1].first.filename(), "notes.txt");
  EXPECT_NE(handed.leftOut[1].second.find("not a media file"), std::string::npos);

  MediaRoomItemList records;
  main->Panel()->CollectMediaEntries(&records);
  int named = 0;
  for (MEDIA_ROOM_ITEM* record : records) {
    if (record->nKind != MEDIA_ROOM_ITEM::kFolder) {
      const std::filesystem::path file(WideToUtf8(ReadRecordText(record->szFile).GetString()));
      EXPECT_EQ(WideToUtf8(ReadRecordText(record->szName).GetString()), file.filename().string());
      ++named;
    }
    delete record;
  }
  EXPECT_EQ(named, samples);
}

// The import command's file dialog opens on the filter that shows every
// importable file, not on the first (sound files only).
TEST_F(HostInputTest, ImportDialogOpensOnTheFilterOfEveryImportableFile) {
  library_host::QtModalPresenter qt(&view);
  ScopedModalPresenter useQt(&qt);
  QString shown;
  QStringList filters;
  WhenModalFileDialog([&](QFileDialog& d) {
    shown = d.selectedNameFilter();
    filters = d.nameFilters();
    d.reject();
  });
  main->Panel()->SendMessage(WM_COMMAND, MAKEWPARAM(panel_cmd::kImportFiles, BN_CLICKED), 0);
  ASSERT_GE(filters.size(), 4);
  EXPECT_NE(shown, filters.front());
  for (const char* pattern : {"*.mp4", "*.jpg", "*.wav"}) EXPECT_TRUE(shown.contains(pattern)) << pattern;
}

// ---------------------------------------------------------------------------
// The demo host's Qt stand-ins for the host's dialogs, driven the way a user
// would: each test acts on the dialog once it is the active modal window.

// An import through the Qt dialogs queues the progress window's changes; once
// those dialogs have gone (a test's end, the host's exit) the changes still
// waiting must not reach them, and the next dialog opens and answers.
TEST_F(HostInputTest, ADialogAfterAnImportWhoseDialogsHaveGoneOpensAndAnswers) {
  const std::filesystem::path folder = library_host::EnsureSampleMedia(appData.path());
  ASSERT_FALSE(folder.empty());
  const std::filesystem::path clip = folder / "harbour.mp4";
  const CString clipName(Utf8ToWide(clip.string()).c_str());
  {
    auto qt = std::make_unique<library_host::QtModalPresenter>(&view);
    ScopedModalPresenter useQt(qt.get());
    WhenModalFileDialog([&](QFileDialog& d) {
      d.selectFile(QString::fromStdString(clip.string()));
      static_cast<QDialog&>(d).accept();
    });
    main->Panel()->SendMessage(WM_COMMAND, MAKEWPARAM(panel_cmd::kImportFiles, BN_CLICKED), 0);
    loop.RunUntil([&] { return main->Panel()->FindMediaByName(clipName) >= 0; });
  }
  ASSERT_GE(main->Panel()->FindMediaByName(clipName), 0);

  library_host::QtModalPresenter presenter{nullptr};
  ScopedModalPresenter scope{&presenter};
  CColorDialog dialog(RGB(0x10, 0x20, 0x30), CC_RGBINIT | CC_FULLOPEN, nullptr);
  int progressWindows = -1;
  test_display::WhenModal<QColorDialog>([&](QColorDialog& d) {
    progressWindows = 0;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (qobject_cast<QProgressDialog*>(top)) ++progressWindows;
    d.setCurrentColor(QColor(0x3C, 0x9A, 0xF4));
    d.accept();
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.GetColor(), RGB(0x3C, 0x9A, 0xF4));
  EXPECT_EQ(progressWindows, 0) << "a progress window of the dialogs that have gone";
}

class QtDialogTest : public ::testing::Test {
 protected:
  library_host::QtModalPresenter presenter{nullptr};
  ScopedModalPresenter scope{&presenter};
};

TEST_F(QtDialogTest, ColourDialogStartsFromTheColourAndAnswersTheChoice) {
  CColorDialog dialog(RGB(0x10, 0x20, 0x30), CC_RGBINIT | CC_FULLOPEN, nullptr);
  QColor shown;
  test_display::WhenModal<QColorDialog>([&](QColorDialog& d) {
    shown = d.currentColor();
    d.setCurrentColor(QColor(0x3C, 0x9A, 0xF4));
    d.accept();
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(shown, QColor(0x10, 0x20, 0x30));
  EXPECT_EQ(dialog.GetColor(), RGB(0x3C, 0x9A, 0xF4));

  test_display::WhenModal<QColorDialog>([](QColorDialog& d) { d.reject(); });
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
  test_display::WhenModal<QDialog>([&](QDialog& d) {
    auto* table = d.findChild<QTableWidget*>(QStringLiteral("scenes"));
    auto* buttons = d.findChild<QDialogButtonBox*>();
    if (!table || !buttons) {
      ADD_FAILURE() << "not the scene dialog";
      d.reject();
      return;
    }
    rows = table->rowCount();
    table->item(1, 2)->setText(QStringLiteral("5000"));  // beyond the video's end
    test_display::WhenModal<QMessageBox>([&](QMessageBox& box) {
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

  test_display::WhenModal<QDialog>([](QDialog& d) { d.reject(); });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(scenes.size(), 3u);
}

// The sample clips open on a black lead-in of 8 frames, then a colour wash:
// two scenes, the second from frame 8.
TEST(HostSceneDetection, FindsTheCutOfTheSampleClip) {
  qv::test::TempFolder data;
  const std::filesystem::path samples = library_host::EnsureSampleMedia(data.path());
  ASSERT_FALSE(samples.empty());
  std::atomic<bool> cancel{false};
  const library_host::SceneCuts cuts = library_host::DetectSceneCuts(samples / "harbour.mp4", 0.3, cancel);
  EXPECT_TRUE(cuts.error.empty()) << cuts.error;
  EXPECT_EQ(cuts.starts, std::vector<std::int64_t>{8});
  EXPECT_GT(cuts.frames, 8);
  EXPECT_FALSE(library_host::DetectSceneCuts(samples / "missing.mp4", 0.3, cancel).error.empty());
}

// The scene dialog detects the clip's scenes on a background job (its finish
// comes back through the host's loop) and lists them for the user to keep.
TEST(HostSceneDetection, SceneDialogListsTheDetectedScenes) {
  qv::test::TempFolder data;
  const std::filesystem::path samples = library_host::EnsureSampleMedia(data.path());
  ASSERT_FALSE(samples.empty());
  const std::filesystem::path clip = samples / "harbour.mp4";
  std::atomic<bool> cancel{false};
  const std::int64_t last = library_host::DetectSceneCuts(clip, 0.3, cancel).frames - 1;

  host_sdk::MessageLoop loop;
  library_host::HostView view;
  library_host::LoopDriver driver{loop, view};
  library_host::QtModalPresenter presenter{nullptr};
  ScopedModalPresenter scope{&presenter};
  std::vector<SCENCE_CLIP> scenes;
  CSceneDetectDlgWrapper dialog(CString(Utf8ToWide(clip.string()).c_str()), 0, last, 0, 0, 0, 0, scenes, nullptr, 1,
                                nullptr, nullptr, L"skin_SceneDetection.xml");
  int rows = -1;
  test_display::WhenModal<QDialog>([&](QDialog& d) {
    auto* table = d.findChild<QTableWidget*>(QStringLiteral("scenes"));
    auto* status = d.findChild<QLabel*>(QStringLiteral("status"));
    auto* buttons = d.findChild<QDialogButtonBox*>();
    if (!table || !status || !buttons) {
      ADD_FAILURE() << "not the scene dialog";
      d.reject();
      return;
    }
    for (QAbstractButton* b : buttons->buttons())
      if (b->text() == QStringLiteral("Detect scenes")) b->click();
    // Polled from the dialog's own loop until the job's finish has run.
    auto* poll = new QTimer(&d);
    poll->setInterval(0);
    QObject::connect(poll, &QTimer::timeout, [poll, status, table, buttons, &rows] {
      if (!status->text().endsWith(QStringLiteral("found"))) return;
      poll->stop();
      rows = table->rowCount();
      buttons->button(QDialogButtonBox::Ok)->click();
    });
    poll->start();
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(rows, 2);
  // The cut after 8 frames of the 25 fps clip is 0.32 s in: frame 10 of the project's 29.97.
  EXPECT_EQ(scenes, (std::vector<SCENCE_CLIP>{{L"Scene 1", 0, 9}, {L"Scene 2", 10, last}}));
}

// The scenes of a clip whose rate is not the project's land at the clip's
// moments: a 25 fps clip of 8 s cut at 4.0 s, in a 30 fps project, is
// frames 0-119 and 120-240, whichever rate counts the clip's own frames.
TEST(HostSceneDetection, ScenesOfAClipAtAnotherRateLandAtItsMomentsInTheProject) {
  qv::test::TempFolder data;
  const std::filesystem::path clip = data.path() / "cut.mp4";
  host_sdk_media_test::ClipSpec spec;
  spec.fps = 25;
  spec.frames = 200;
  spec.blackFrames = 100;  // black, then at 4.0 s a plain colour
  spec.picture = host_sdk_media_test::Picture::kSolid;
  spec.solidRgb = 0x30A0E0;
  host_sdk_media_test::WriteClip(clip, spec);
  ASSERT_TRUE(SetCurrentFrameRate(30.0));
  struct RateBack {
    ~RateBack() { SetCurrentFrameRate(29.97); }
  } rateBack;

  host_sdk::MessageLoop loop;
  library_host::HostView view;
  library_host::LoopDriver driver{loop, view};
  library_host::QtModalPresenter presenter{nullptr};
  ScopedModalPresenter scope{&presenter};
  std::vector<SCENCE_CLIP> scenes;
  // The panel hands the video's range in the project's frames: 8 s at 30 fps.
  CSceneDetectDlgWrapper dialog(CString(Utf8ToWide(clip.string()).c_str()), 0, 240, 0, 0, 0, 0, scenes, nullptr, 1,
                                nullptr, nullptr, L"skin_SceneDetection.xml");
  test_display::WhenModal<QDialog>([](QDialog& d) {
    auto* status = d.findChild<QLabel*>(QStringLiteral("status"));
    auto* buttons = d.findChild<QDialogButtonBox*>();
    if (!status || !buttons) {
      ADD_FAILURE() << "not the scene dialog";
      d.reject();
      return;
    }
    for (QAbstractButton* b : buttons->buttons())
      if (b->text() == QStringLiteral("Detect scenes")) b->click();
    auto* poll = new QTimer(&d);
    poll->setInterval(0);
    QObject::connect(poll, &QTimer::timeout, [poll, status, buttons] {
      if (!status->text().endsWith(QStringLiteral("found"))) return;
      poll->stop();
      buttons->button(QDialogButtonBox::Ok)->click();
    });
    poll->start();
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(scenes, (std::vector<SCENCE_CLIP>{{L"Scene 1", 0, 119}, {L"Scene 2", 120, 240}}));
}

// The search dialog searches: files under the folder whose name holds the
// text, found by a background job.
TEST(HostSearchDialog, FindsTheFilesWhoseNameHoldsTheText) {
  qv::test::TempFolder data;
  std::filesystem::create_directories(data.path() / "trip" / "day2");
  for (const char* name : {"trip/Beach.mp4", "trip/day2/beach_sunset.jpg", "trip/forest.mp4"})
    std::ofstream(data.path() / name) << "x";
  host_sdk::MessageLoop loop;
  library_host::HostView view;
  library_host::LoopDriver driver{loop, view};
  library_host::QtModalPresenter presenter{nullptr};
  ScopedModalPresenter scope{&presenter};
  CSearchMediaDlgWrapper dialog(nullptr, L"beach", nullptr, 0);
  QStringList found;
  test_display::WhenModal<QDialog>([&](QDialog& d) {
    auto* folder = d.findChild<QLineEdit*>(QStringLiteral("folder"));
    auto* results = d.findChild<QListWidget*>(QStringLiteral("results"));
    auto* status = d.findChild<QLabel*>(QStringLiteral("status"));
    auto* buttons = d.findChild<QDialogButtonBox*>();
    if (!folder || !results || !status || !buttons) {
      ADD_FAILURE() << "not the search dialog";
      d.reject();
      return;
    }
    folder->setText(QString::fromStdString(data.path().string()));
    for (QAbstractButton* b : buttons->buttons())
      if (b->text() == QStringLiteral("Search")) b->click();
    auto* poll = new QTimer(&d);
    poll->setInterval(0);
    QObject::connect(poll, &QTimer::timeout, [poll, status, results, &found, &d] {
      if (!status->text().endsWith(QStringLiteral("found"))) return;
      poll->stop();
      for (int i = 0; i < results->count(); ++i) found << QFileInfo(results->item(i)->text()).fileName();
      d.reject();
    });
    poll->start();
  });
  dialog.DoModal();
  found.sort();
  EXPECT_EQ(found, (QStringList{QStringLiteral("Beach.mp4"), QStringLiteral("beach_sunset.jpg")}));
}

// The music catalogue dialog: a style lists its songs, a picked song says
// what it is, and unticking it takes it off the music page.
TEST(HostMusicCatalogue, StylesListTheirSongsAndAnUntickedSongLeavesThePage) {
  host_sdk::SetSettingsStore(std::make_shared<host_sdk::SettingsStore>());
  qv::test::TempFolder data;
  MelodrithHelper engine(CString(Utf8ToWide((data.path() / "Melodrith").string()).c_str()));
  ASSERT_TRUE(engine.InitCaller());
  MelodrithHelper::SetInst(&engine);
  auto songsOf = [&engine](int style) {
    engine.SetSearchType(MELODRITH_SEARCH_ALL);
    engine.SetStyleFilter(style);
    engine.RefreshStyleSelector();
    QStringList names;
    CString name;
    for (int i = 0; engine.EnumComposerFilter(i, name); ++i) names << QString::fromStdWString(name.Str());
    return names;
  };
  QStringList styleNames{QStringLiteral("All styles")};
  CString style;
  for (int i = 0; engine.EnumFilter(i, style); ++i) styleNames << QString::fromStdWString(style.Str());
  ASSERT_GE(styleNames.size(), 3);
  const QStringList secondStyle = songsOf(1);
  ASSERT_GE(secondStyle.size(), 2);

  library_host::QtModalPresenter presenter{nullptr};
  ScopedModalPresenter scope{&presenter};
  QString title;
  QStringList listedStyles;
  QStringList listedSongs;
  QString details;
  test_display::WhenModal<QDialog>([&](QDialog& d) {
    title = d.windowTitle();
    auto* styles = d.findChild<QListWidget*>(QStringLiteral("styles"));
    auto* songs = d.findChild<QListWidget*>(QStringLiteral("songs"));
    auto* about = d.findChild<QLabel*>(QStringLiteral("details"));
    auto* buttons = d.findChild<QDialogButtonBox*>();
    if (!styles || !songs || !about || !buttons) {
      ADD_FAILURE() << "not the music catalogue dialog";
      d.reject();
      return;
    }
    for (int i = 0; i < styles->count(); ++i) listedStyles << styles->item(i)->text();
    styles->setCurrentRow(2);
    QListWidgetItem* first = nullptr;
    for (int i = 0; i < songs->count(); ++i) {
      if (songs->item(i)->isHidden()) continue;
      listedSongs << songs->item(i)->text();
      if (!first) first = songs->item(i);
    }
    if (!first) {
      d.reject();
      return;
    }
    songs->setCurrentItem(first);
    details = about->text();
    d.grab().save(QStringLiteral("library_host_music_catalogue.png"));
    first->setCheckState(Qt::Unchecked);
    buttons->button(QDialogButtonBox::Ok)->click();
  });
  EXPECT_EQ(engine.PopMelodrithDialog(), MELODRITH_CATALOGUE_CHANGED);
  EXPECT_EQ(title, QStringLiteral("Music catalogue"));
  EXPECT_EQ(listedStyles, styleNames);
  EXPECT_EQ(listedSongs, secondStyle);
  EXPECT_TRUE(details.contains(secondStyle.front()) && details.contains(styleNames[2])) << details.toStdString();
  EXPECT_EQ(songsOf(1), secondStyle.mid(1));

  // Cancel changes nothing.
  test_display::WhenModal<QDialog>([](QDialog& d) { d.reject(); });
  EXPECT_EQ(engine.PopMelodrithDialog(), IDCANCEL);
  EXPECT_EQ(songsOf(1), secondStyle.mid(1));
  MelodrithHelper::SetInst(nullptr);
  host_sdk::SetSettingsStore(std::make_shared<host_sdk::SettingsStore>());
}

TEST_F(QtDialogTest, PropertiesShowEachSectionWithoutCarriageReturns) {
  CFilePropertyDlgWrapper dialog(L"General", L"Path: /v/a.mp4\r\nSize: 2.00 MB\r\n", L"Video",
                                 L"Codec: H.264\r\n", L"", L"", nullptr, nullptr);
  QStringList texts;
  test_display::WhenModal<QDialog>([&](QDialog& d) {
    for (QLabel* label : d.findChildren<QLabel*>()) texts << label->text();
    d.accept();
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(texts, (QStringList{QStringLiteral("General"), QStringLiteral("Path: /v/a.mp4\nSize: 2.00 MB"),
                                QStringLiteral("Video"), QStringLiteral("Codec: H.264")}));
}

TEST_F(QtDialogTest, LoginPageAnswersTheAccount) {
  CPlaventaLoginPage login(nullptr);
  test_display::WhenModal<QInputDialog>([](QInputDialog& d) {
    d.setTextValue(QStringLiteral("  maker@example.org "));
    d.accept();
  });
  EXPECT_EQ(login.DoModal(), IDOK);
  EXPECT_EQ(login.GetAccount(), L"maker@example.org");
  // No account is no sign-in.
  test_display::WhenModal<QInputDialog>([](QInputDialog& d) { d.accept(); });
  EXPECT_EQ(login.DoModal(), IDCANCEL);
  EXPECT_EQ(login.GetAccount(), L"");
}

}  // namespace

// ---------------------------------------------------------------------------
// The demo host as a user meets it over two runs: every room shows items, the
// host imports media, an item dragged onto a folder lands in it, and after a
// restart the items and the folder are still there.

class HostWalkTest : public test_display::DemoHostFixture {
 protected:
  void SetUp() override {
    DemoHostFixture::SetUp();
    // The program's folder: the catalogue and the shipped templates beside it.
    SetModulePath(CString(Utf8ToWide(QV_SYSTEM_DIR "/../")));
  }
  void TearDown() override {
    DemoHostFixture::TearDown();
    SetModulePath(CString());
  }

  void Start() { DemoHostFixture::Start(1200, 760); }

  CRect RectOf(CWnd* wnd) {
    CRect rect;
    if (wnd) wnd->GetWindowRect(&rect);
    return rect;
  }
  QPointF Centre(const CRect& rect) { return QPointF(rect.CenterPoint().x, rect.CenterPoint().y); }
  void Send(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, at, at, button, held, Qt::NoModifier);
    QApplication::sendEvent(&view, &event);
    driver.Pump();
  }
  // A click that lets the host's loop run after each event.
  void Click(QPointF at) {
    Send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
  }
  void Drag(QPointF from, QPointF to) {
    Send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int step = 1; step <= 8; ++step)
      Send(QEvent::MouseMove, from + (to - from) * step / 8.0, Qt::NoButton, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
  }
  // Distinct colours of the frame inside a rectangle of the view.
  int ColoursIn(const CRect& rect) {
    view.Compose();
    return test_display::ColoursIn(view.Frame(), rect);
  }
  // The media room's records as the host would keep them.
  struct Kept {
    int items = 0;
    std::vector<std::wstring> folders;
    std::vector<std::wstring> keysOfItems;
  };
  Kept Records() {
    MediaRoomItemList records;
    Panel()->CollectMediaEntries(&records);
    Kept kept;
    for (MEDIA_ROOM_ITEM* record : records) {
      if (record->nKind == MEDIA_ROOM_ITEM::kFolder) {
        kept.folders.push_back(std::wstring(ReadRecordText(record->szName).GetString()));
      } else {
        ++kept.items;
        for (unsigned k = 0; record->pFolderKeys && k < record->nFolderKeyCount; ++k)
          kept.keysOfItems.push_back(std::wstring(ReadRecordText(record->pFolderKeys[k]).GetString()));
      }
      delete record;
    }
    return kept;
  }
};

TEST_F(HostWalkTest, RoomsImportDragIntoAFolderAndRestartKeepTheUsersWork) {
  Start();
  // Import: the host hands its media folder to the panel.
  const std::filesystem::path samples = library_host::EnsureSampleMedia(appData.path());
  ASSERT_FALSE(samples.empty());
  const int files = library_host::HandMediaToPanel(Panel(), samples).imported;
  ASSERT_GT(files, 0);
  driver.Pump();

  // Each room, by its button, shows items; its first cell is a picture.
  const struct {
    UINT button;
    int room;
    UINT roomId;
    int atLeast;
  } rooms[] = {{panel_cmd::kRoomButtonEffects, 2, CEffectRoom::kRoomId, 1},
               {panel_cmd::kRoomButtonTitles, 3, CTextRoom::kRoomId, 2},
               {panel_cmd::kRoomButtonTransitions, 4, CTransitionRoom::kRoomId, 1},
               {panel_cmd::kRoomButtonPiPObjects, 5, CPiPObjectRoom::kRoomId, 1},
               {panel_cmd::kRoomButtonParticles, 8, CParticleRoom::kRoomId, 1},
               {panel_cmd::kRoomButtonMedia, 0, CMediaRoom::kRoomId, files}};
  for (const auto& r : rooms) {
    SCOPED_TRACE(r.button);
    Click(Centre(RectOf(Panel()->GetDlgItem(static_cast<int>(r.button)))));
    ASSERT_EQ(Panel()->GetCurrentRoom(), r.room);
    EXPECT_GE(Panel()->GetItemCount(TRUE, r.room), r.atLeast);
    CWnd* room = Panel()->GetDlgItem(static_cast<int>(r.roomId));
    ASSERT_NE(room, nullptr);
    const CRect list = RectOf(room->GetDlgItem(static_cast<int>(r.roomId)));
    const CRect firstCell(list.left, list.top, list.left + 140, list.top + 120);
    view.Frame().save(QStringLiteral("library_host_walk_room%1.png").arg(r.room));
    // The template rooms' cells are checked by the rooms' own display test.
    if (r.room == 0 || r.room == 2 || r.room == 4) {
      EXPECT_GT(ColoursIn(firstCell), 12) << "the first cell shows no picture";
    }
  }
  // The shipped titles, from the host's title list.
  EXPECT_EQ(Panel()->GetItemCount(TRUE, 3), 2);

  // The folder manager beside the media room, and a new folder in it.
  CWnd* mediaRoom = Panel()->GetDlgItem(CMediaRoom::kRoomId);
  Click(Centre(RectOf(mediaRoom->GetDlgItem(IDC_ROOM_FOLDER_BUTTON))));
  CWnd* folders = Panel()->GetDlgItem(kFolderMgrId);
  ASSERT_NE(folders, nullptr);
  ASSERT_TRUE(folders->IsWindowVisible());
  // The name edit runs until Enter, which waits in the queue (posted between
  // press and release, so the press's own pass does not take it).
  const QPointF add = Centre(RectOf(folders->GetDlgItem(kFolderAddId)));
  Send(QEvent::MouseButtonPress, add, Qt::LeftButton, Qt::LeftButton);
  CWnd* edit = folders->GetDlgItem(kFolderEditId);
  ASSERT_NE(edit, nullptr);
  edit->PostMessage(WM_KEYDOWN, VK_RETURN, 0);
  Send(QEvent::MouseButtonRelease, add, Qt::LeftButton, Qt::NoButton);
  const Kept before = Records();
  ASSERT_EQ(before.folders.size(), 1u);
  EXPECT_TRUE(before.keysOfItems.empty());

  // Drag the first item onto the folder.
  const CRect list = RectOf(mediaRoom->GetDlgItem(CMediaRoom::kRoomId));
  const QPointF item(list.left + 70, list.top + 50);
  QPointF folderAt;
  const CRect folderList = RectOf(folders);
  for (int y = folderList.top; y < folderList.bottom && folderAt.isNull(); y += 3)
    for (int x = folderList.left + 8; x < folderList.right && folderAt.isNull(); x += 8)
      if (Panel()->GetFolderAt(x, y, nullptr, nullptr)) folderAt = QPointF(x, y);
  ASSERT_FALSE(folderAt.isNull()) << "the folder is not on the screen";
  Drag(item, folderAt);
  view.Frame().save(QStringLiteral("library_host_walk_dropped.png"));
  const Kept dropped = Records();
  ASSERT_EQ(dropped.keysOfItems.size(), 1u) << "the dropped item is not in the folder";
  EXPECT_EQ(dropped.keysOfItems.front(), dropped.folders.front());

  // Restart: the host keeps the media room's records in its project.
  Stop();
  Start();
  const Kept after = Records();
  EXPECT_EQ(after.items, files);
  EXPECT_EQ(after.folders, dropped.folders);
  EXPECT_EQ(after.keysOfItems, dropped.keysOfItems);
  EXPECT_EQ(Panel()->GetItemCount(TRUE, 0), files);
  view.Frame().save(QStringLiteral("library_host_walk_restarted.png"));
}

// The first start on a fresh data folder fills the media room with the
// samples, even after the program ran once for a screenshot there; the next
// start shows the same items from the project, each once.
TEST_F(HostWalkTest, AFirstStartShowsTheSamplesAndTheNextStartTheSameOnce) {
  const std::filesystem::path home = appData.path() / "home";
  const std::filesystem::path dataDir = home / "LibraryHost";
  QProcess shot;
  shot.setProcessChannelMode(QProcess::ForwardedChannels);
  shot.setProcessEnvironment(DataHomeIn(home));
  const QString picture = QString::fromStdString((appData.path() / "first.png").string());
  shot.start(QStringLiteral(LIBRARY_HOST_PROGRAM), {QStringLiteral("--screenshot"), picture});
  ASSERT_TRUE(shot.waitForStarted(-1));
  ASSERT_TRUE(shot.waitForFinished(-1));
  ASSERT_EQ(shot.exitCode(), 0);
  SetApplicationDataPath(CString(Utf8ToWide(dataDir.string())) + L"/");

  auto names = [this] {
    std::multiset<std::wstring> shown;
    for (int i = 0; i < Panel()->GetItemCount(TRUE, kRoomMedia); ++i) {
      ENTITY* entity = nullptr;
      if (Panel()->GetEntity(i, &entity, kRoomMedia, TRUE) && entity) shown.insert(entity->m_szName);
    }
    return shown;
  };
  // The media room's first row of cells, each with its picture once the posters are in.
  auto cellsWithPictures = [this](int cells) {
    const CRect list = RectOf(Panel()->GetDlgItem(CMediaRoom::kRoomId)->GetDlgItem(CMediaRoom::kRoomId));
    int pictured = 0;
    for (int pass = 0; pass < 2000 && pictured < cells; ++pass) {
      driver.Pump();
      pictured = 0;
      for (int i = 0; i < cells; ++i) {
        const CRect cell(list.left + 15 + i * 140, list.top + 10, list.left + 125 + i * 140, list.top + 90);
        if (cell.right <= list.right && ColoursIn(cell) > 12) ++pictured;
      }
      std::this_thread::yield();
    }
    return pictured;
  };

  std::multiset<std::wstring> first;
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start == 0 ? "first start" : "second start");
    Start();
    main->HandStartMedia(dataDir, {}, true);
    driver.Pump();
    ASSERT_EQ(Panel()->GetCurrentRoom(), kRoomMedia);
    const std::multiset<std::wstring> shown = names();
    const std::size_t samples = library_host::MediaFilesIn(dataDir / "sample_media").size();
    EXPECT_GE(samples, 5u);
    EXPECT_EQ(shown.size(), samples);
    EXPECT_EQ(std::set<std::wstring>(shown.begin(), shown.end()).size(), shown.size()) << "an item twice";
    if (start == 0) first = shown;
    EXPECT_EQ(shown, first);
    EXPECT_EQ(cellsWithPictures(4), 4) << "the media room's cells show no pictures";
    view.Frame().save(QString::fromStdString("library_host_start" + std::to_string(start + 1) + ".png"));
    Stop();
  }
}

// A colour board's name outlives the program: the host keeps it beside the
// panel's state file, whose layout has no place for it.
TEST_F(HostWalkTest, ThePanelShowsBeforeTheDspCatalogueAndItsRoomsFillWhenItArrives) {
  main = std::make_unique<library_host::HostMainWnd>();
  ASSERT_TRUE(main->CreateMain(CRect(0, 0, 1200, 760)));
  basic.mainWnd = main.get();
  ASSERT_TRUE(main->LoadPanel(library_host::DefaultPluginPath(), &layout)) << main->Error();
  // The panel is up and painted while the catalogue is still on its way.
  EXPECT_FALSE(main->DspCatalogueArrived());
  ASSERT_NE(Panel(), nullptr);
  EXPECT_TRUE(Panel()->IsWindowVisible());
  driver.Pump();
  EXPECT_GT(ColoursIn(RectOf(Panel())), 1);

  loop.RunUntil([&] { return main->DspCatalogueArrived() || !host_sdk::BackgroundWork::Shared().Busy(main.get()); });
  ASSERT_TRUE(main->DspCatalogueArrived());
  // The effect room lists the catalogue's effects once it has arrived. The
  // user clicks on the screen the start left: what the arrival posted has
  // run and the music page has read its catalogue (the host's window is
  // disabled meanwhile).
  loop.RunUntil([&] { return loop.PostedCount() == 0 && main->IsWindowEnabled(); });
  Click(Centre(RectOf(Panel()->GetDlgItem(panel_cmd::kRoomButtonEffects))));
  ASSERT_EQ(Panel()->GetCurrentRoom(), 2);
  EXPECT_GE(Panel()->GetItemCount(TRUE, 2), 1);
}

TEST_F(HostWalkTest, ColourBoardNamesSurviveARestart) {
  Start();
  ASSERT_GE(Panel()->GetItemCount(TRUE, kRoomColorBoards), 2);
  auto boardAt = [this](int index) {
    ENTITY* entity = nullptr;
    EXPECT_TRUE(Panel()->GetEntity(index, &entity, kRoomColorBoards, TRUE));
    return entity ? static_cast<const COLORBOARDENTITY*>(entity) : nullptr;
  };
  const COLORREF colour = boardAt(0)->m_crColor;
  Panel()->RenameItem(0, L"Sunset orange", kRoomColorBoards);
  const COLORREF untouched = boardAt(Panel()->FindColorBoard(colour, TRUE, kRoomColorBoards) == 0 ? 1 : 0)->m_crColor;
  const std::wstring untouchedName = boardAt(Panel()->FindColorBoard(untouched, TRUE, kRoomColorBoards))->m_szName;

  Stop();
  std::ifstream cfg(appData.path() / "library.cfg", std::ios::binary);
  const std::string state((std::istreambuf_iterator<char>(cfg)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(state.empty());
  const std::string utf16("S\0u\0n\0s\0e\0t\0", 12);
  EXPECT_EQ(state.find(utf16), std::string::npos) << "the state file's layout took the name";
  EXPECT_EQ(state.find("Sunset"), std::string::npos) << "the state file's layout took the name";

  Start();
  const int index = Panel()->FindColorBoard(colour, TRUE, kRoomColorBoards);
  ASSERT_GE(index, 0);
  EXPECT_STREQ(boardAt(index)->m_szName, L"Sunset orange");
  EXPECT_EQ(std::wstring(boardAt(Panel()->FindColorBoard(untouched, TRUE, kRoomColorBoards))->m_szName),
            untouchedName);
}
